// The VIC name table against the list the unit has always shown, transcribed here once as it
// stands: code, then the name in quotes, entries separated by "; ".

#include "hardware/VideoTimingNames.h"
#include "hardware/CeaVicTimings.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Checks the lookup from VIC codes to display names against a literal that serves as the
// reference. The literal is parsed into a map from code to name, the table under test is copied
// into a second map, and the two must be equal, so a missing, extra or changed entry fails. Single
// codes are then looked up around the edges of the named ranges, and a few are read once more
// through vicName. Spacing matters, since the comparison is exact to the character: "25Hz" stands
// beside "50 Hz" in the same list.
const char listedNames[] =
    R"list(1 "640x480p @ 59.94/60Hz"; 2 "720x480p @ 59.94/60Hz"; 3 "720x480p @ 59.94/60Hz"; 4 "1280x720p @ 59.94/60Hz"; 5 "1920x1080i @ 59.94/60Hz"; 6 "720(1440)x480i @ 59.94/60Hz"; 7 "720(1440)x480i @ 59.94/60Hz"; 8 "720(1440)x240p @ 59.94/60Hz"; 9 "720(1440)x240p @ 59.94/60Hz"; 10 "(2880)x480i @ 59.94/60Hz"; 11 "(2880)x480i @ 59.94/60Hz"; 12 "(2880)x240p @ 59.94/60Hz"; 13 "(2880)x240p @ 59.94/60Hz"; 14 "1440x480p @ 59.94/60Hz"; 15 "1440x480p @ 59.94/60Hz"; 16 "1920x1080p @ 59.94/60Hz"; 17 "720x576p @ 50Hz"; 18 "720x576p @ 50Hz"; 19 "1280x720p @ 50Hz"; 20 "1920x1080i @ 50Hz"; 21 "720(1440)x576i @ 50Hz"; 22 "720(1440)x576i @ 50Hz"; 23 "720(1440)x288p @ 50Hz"; 24 "720(1440)x288p @ 50Hz"; 25 "(2880)x576i @ 50Hz"; 26 "(2880)x576i @ 50Hz"; 27 "(2880)x288p @ 50Hz"; 28 "(2880)x288p @ 50Hz"; 29 "1440x576p @ 50Hz"; 30 "1440x576p @ 50Hz"; 31 "1920x1080p @ 50Hz"; 32 "1920x1080p @ 23.98/24Hz"; 33 "1920x1080p @ 25Hz"; 34 "1920x1080p @ 29.97/30Hz"; 35 "(2880)x480p @ 59.94/60Hz"; 36 "(2880)x480p @ 59.94/60Hz"; 37 "(2880)x576p @ 50Hz"; 38 "(2880)x576p @ 50Hz"; 39 "1920x1080i(1250 Total) @ 50Hz"; 40 "1920x1080i @ 100Hz"; 41 "1280x720p @ 100Hz"; 42 "720x576p @ 100Hz"; 43 "720x576p @ 100Hz"; 44 "720(1440)x576i @ 100Hz"; 45 "720(1440)x576i @ 100Hz"; 46 "1920x1080i @ 119.88/120Hz"; 47 "1280x720p @ 119.88/120Hz"; 48 "720x480p @ 119.88/120Hz"; 49 "720x480p @ 119.88/120Hz"; 50 "720(1440)x480i @ 119.88/120Hz"; 51 "720(1440)x480i @ 119.88/120Hz"; 52 "720x576p @ 200Hz"; 53 "720x576p @ 200Hz"; 54 "720(1440)x576i @ 200Hz"; 55 "720(1440)x576i @ 200Hz"; 56 "720x480p @ 239.76/240Hz"; 57 "720x480p @ 239.76/240Hz"; 58 "720(1440)x480i @ 239.76/240Hz"; 59 "720(1440)x480i @ 239.76/240Hz"; 60 "1280x720p @ 23.98/24Hz"; 61 "1280x720p @ 25Hz"; 62 "1280x720p @ 29.97/30Hz"; 63 "1920x1080 @ 119.88/120Hz"; 64 "1920x1080 @ 100Hz"; 65 "TODO"; 66 "TODO"; 67 "TODO"; 68 "TODO"; 69 "TODO"; 70 "TODO"; 71 "TODO"; 72 "TODO"; 73 "TODO"; 74 "TODO"; 75 "TODO"; 76 "TODO"; 77 "TODO"; 78 "TODO"; 79 "1680x720p @ 23.98/24 Hz"; 80 "1680x720p @ 25Hz"; 81 "1680x720p @ 29.97/30 Hz"; 82 "1680x720p @ 50 Hz"; 83 "1680x720p @ 59.94/60 Hz"; 84 "1680x720p @ 100 Hz"; 85 "1680x720p @ 119.88/120 Hz"; 86 "2560x1080p @ 23.98/24 Hz"; 87 "2560x1080p @ 25Hz"; 88 "2560x1080p @ 29.97/30 Hz"; 89 "2560x1080p @ 50 Hz"; 90 "2560x1080p @ 59.94/60 Hz"; 91 "2560x1080p @ 100 Hz"; 92 "2560x1080p @ 119.88/120 Hz"; 93 "3840x2160p @ 23.98/24 Hz"; 94 "3840x2160p @ 25Hz"; 95 "3840x2160p @ 29.97/30 Hz"; 96 "3840x2160p @ 50 Hz"; 97 "3840x2160p @ 59.94/60 Hz"; 98 "4096x2160p @ 23.98/24 Hz"; 99 "4096x2160p @ 25Hz"; 100 "4096x2160p @ 29.97/30 Hz"; 101 "4096x2160p @ 50 Hz"; 102 "4096x2160p @ 59.94/60 Hz"; 103 "3840x2160p @ 23.98/24 Hz"; 104 "3840x2160p @ 25Hz"; 105 "3840x2160p @ 29.97/30 Hz"; 106 "3840x2160p @ 50 Hz"; 107 "3840x2160p @ 59.94/60 Hz"; 108 "1280x720p @ 47.96/48 Hz"; 109 "1280x720p @ 47.96/48 Hz"; 110 "1680x720p @ 47.96/48 Hz"; 111 "1920x1080p @ 47.96/48 Hz"; 112 "1920x1080p @ 47.96/48 Hz"; 113 "2560x1080p @ 47.96/48 Hz"; 114 "3840x2160p @ 47.96/48 Hz"; 115 "4096x2160p @ 47.96/48 Hz"; 116 "3840x2160p @ 47.96/48 Hz"; 117 "3840x2160p @ 100 Hz"; 118 "3840x2160p @ 119.88/120 Hz"; 119 "3840x2160p @ 100 Hz"; 120 "3840x2160p @ 119.88/120 Hz"; 121 "5120x2160p @ 23.98/24 Hz"; 122 "5120x2160p @ 25Hz"; 123 "5120x2160p @ 29.97/30 Hz"; 124 "5120x2160p @ 47.96/48 Hz"; 125 "5120x2160p @ 50 Hz"; 126 "5120x2160p @ 59.94/60 Hz"; 127 "5120x2160p @ 100 Hz"; 193 "5120x2160p @ 119.88/120 Hz"; 194 "7680x4320p @ 23.98/24 Hz"; 195 "7680x4320p @ 25Hz"; 196 "7680x4320p @ 29.97/30 Hz"; 197 "7680x4320p @ 47.96/48 Hz"; 198 "7680x4320p @ 50 Hz"; 199 "7680x4320p @ 59.94/60 Hz"; 200 "7680x4320p @ 100 Hz"; 201 "7680x4320p @ 119.88/120 Hz"; 202 "7680x4320p @ 23.98/24 Hz"; 203 "7680x4320p @ 25Hz"; 204 "7680x4320p @ 29.97/30 Hz"; 205 "7680x4320p @ 47.96/48 Hz"; 206 "7680x4320p @ 50 Hz"; 207 "7680x4320p @ 59.94/60 Hz "; 208 "7680x4320p @ 100 Hz"; 209 "7680x4320p @ 119.88/120 Hz"; 210 "10240x4320p @ 23.98/24 Hz"; 211 "10240x4320p @ 25Hz"; 212 "10240x4320p @ 29.97/30 Hz"; 213 "10240x4320p @ 47.96/48 Hz"; 214 "10240x4320p @ 50 Hz"; 215 "10240x4320p @ 59.94/60 Hz"; 216 "10240x4320p @ 100 Hz"; 217 "10240x4320p @ 119.88/120 Hz"; 218 "4096x2160p @ 100 Hz"; 219 "4096x2160p @ 119.88/120 Hz".)list";

// Runs one pattern over the whole literal. Text that does not fit the pattern is skipped without
// an error, so the caller has to check the number of entries.
std::map<int32_t, std::string> listed()
{
    std::map<int32_t, std::string> names;
    // An entry ends with "; " or with the full stop that closes the literal; the dots in 59.94 do
    // not matter, as they fall inside the quotes. For code 207 the name is captured with its
    // trailing blank. The delimiter re is needed because the pattern holds a parenthesis followed
    // by a quote, which would end a plain raw string.
    const QRegularExpression entry(QStringLiteral(R"re((\d+) "([^"]*)"(?:; |\.$))re"));
    auto matches = entry.globalMatch(QString::fromLatin1(listedNames));
    while (matches.hasNext()) {
        const QRegularExpressionMatch m = matches.next();
        // A repeated code keeps its first name, so a duplicate leaves the map one entry short and
        // shows up in the count.
        names.emplace(m.captured(1).toInt(), m.captured(2).toStdString());
    }
    return names;
}

TEST(VideoTimingNames, TheTableIsTheListedOne)
{
    const std::map<int32_t, std::string> expected = listed();
    // 127 codes from 1 to 127 and 27 from 193 to 219 make 154. The assertion is fatal, so a bad
    // parse ends the test before it can pass for a difference in the table.
    ASSERT_EQ(expected.size(), 154u) << "the transcription did not parse";

    std::map<int32_t, std::string> table;
    // The map sorts by code, so the order of the table's entries does not affect the comparison.
    for (const auto &[code, name] : vicTimingNames())
        table.emplace(code, name);
    EXPECT_EQ(table, expected);

    // Codes 1 to 127 and 193 to 219, nothing else.
    for (int32_t code = -1; code <= 256; ++code) {
        // Among the codes tried, -1, 0, 128 to 192 and 220 to 256 must give null. For the others
        // only the presence of a name is checked.
        const bool named = (code >= 1 && code <= 127) || (code >= 193 && code <= 219);
        EXPECT_EQ(vicTimingName(code) != nullptr, named) << code;
    }
    // The low byte of 0x10001 is 1, which has a name, so a lookup that narrowed the code would
    // return it. The loop cannot show this: -1 and 256 narrow to 255 and 0, which have no name
    // either.
    EXPECT_EQ(vicTimingName(0x10000 + 1), nullptr) << "no truncation to 8 bits";
}

TEST(VideoTimingNames, EdgeCases)
{
    const struct
    {
        int32_t code;
        const char *name; // null: absent
    } cases[] = {
        {39, "1920x1080i(1250 Total) @ 50Hz"},
        {93, "3840x2160p @ 23.98/24 Hz"},
        {103, "3840x2160p @ 23.98/24 Hz"}, // 16:9 and 64:27 are not told apart
        {127, "5120x2160p @ 100 Hz"},
        {128, nullptr},
        {192, nullptr},
        {193, "5120x2160p @ 119.88/120 Hz"},
        {207, "7680x4320p @ 59.94/60 Hz "}, // with its trailing blank
        {220, nullptr},
    };
    for (const auto &c : cases) {
        const char *name = vicTimingName(c.code);
        if (!c.name) {
            EXPECT_EQ(name, nullptr) << c.code;
            continue;
        }
        // Fatal, so a missing name ends the test here and the remaining rows are not run.
        ASSERT_NE(name, nullptr) << c.code;
        // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(name, c.name) << c.code;
    }
    EXPECT_STREQ(vicTimingName(65), "TODO");
    EXPECT_STREQ(vicTimingName(78), "TODO");
}

TEST(VideoTimingNames, TheEdidServicesShowThem)
{
    EXPECT_EQ(vicName(207).toStdString(), "7680x4320p @ 59.94/60 Hz ");
    EXPECT_EQ(vicName(94).toStdString(), "3840x2160p @ 25Hz");
    // Where vicTimingName gives null, vicName must still give a printable text.
    EXPECT_EQ(vicName(128).toStdString(), "????");
}

} // namespace
