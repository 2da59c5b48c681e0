/*
 * Checks how TestPatternProperties is stored, from streams built by hand for a range of stream
 * versions and from literal bytes for the writer. Results are compared through describe(), which
 * turns the object into one line of text, so a failed comparison shows the differing field at
 * once. writePatternComponent() supplies the encoding of a colour component that depends on the
 * version. The gradient test also captures the log, since a bad direction must be reported as well
 * as replaced.
 */
#include "ObjectTestSupport.h"

#include "zentavo_objects/TestPatternProperties.h"

#include "testing/Bytes.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using object_test::cloneOf;
using object_test::readObject;
using object_test::roundTrip;
using object_test::streamOf;
using testing_support::bytes;

// Colours are taken as 16-bit components, so a loss of the low byte shows up. The three colour
// strings go in through one arg() call, which fills %4 to %6 together.
std::string describe(const TestPatternProperties &p)
{
    const auto colour = [](const QColor &c) {
        const QRgba64 v = c.rgba64();
        return QStringLiteral("%1,%2,%3,%4").arg(v.red()).arg(v.green()).arg(v.blue()).arg(v.alpha());
    };
    return QStringLiteral("pattern %1 format %2 restricted %3 custom %4 fg %5 bg %6 orientation %7")
        .arg(p.testPattern)
        .arg(p.format)
        .arg(p.coloursRestricted)
        .arg(colour(p.customColour), colour(p.foregroundColour), colour(p.backgroundColour))
        .arg(int(p.gradientOrientation))
        .toStdString();
}

void writePatternComponent(OutStream &out, uint16_t version, quint16 value)
{
    // Up to version 421 a component is a 12-bit value in a block of its own.
    if (version <= 421) {
        out.beginType(282, true);
        // Dropping the low four bits stores 0x1234 as 0x123.
        out << quint16(value >> 4);
        out.endType(282);
    } else {
        out << value;
    }
}

TEST(TestPatternPropertiesTest, ReadsEveryLayout)
{
    // The versions sit on both sides of each layout change: 421 is the last with 12-bit
    // components, and the extra values are there at 428 and 434 but not at 427 or 435.
    const struct
    {
        uint16_t version;
        bool extraValues;
    } cases[] = {
        {1, false},  {421, false}, {427, false}, {428, true},
        {430, true}, {434, true},  {435, false}, {ProjectStreamVersion, false},
    };
    for (const auto &c : cases) {
        const QByteArray data = streamOf(
            [&](OutStream &out) {
                out << quint8(9) << quint8(3) << false;
                // Eight bytes that the expected text never mentions. A reader that failed to skip
                // them would take the colours from the wrong place.
                if (c.extraValues)
                    out << quint8(0xEE) << true << true << qint32(-5) << quint8(0xDD);
                // Red, green, blue and alpha of the custom, the foreground and then the background
                // colour.
                for (const quint16 value :
                     {0x1234, 0x5678, 0x9ABC, 0xFFFF, 0x0000, 0x1111, 0x2222, 0x3333, 0xFFFF, 0xEEEE, 0xDDDD, 0x8888})
                    writePatternComponent(out, c.version, value);
                out << quint8(Qt::Vertical);
            },
            c.version);
        const std::unique_ptr<TestPatternProperties> read = readObject<TestPatternProperties>(data, c.version);
        ASSERT_TRUE(read);
        // A 12-bit component is widened by repeating its top four bits at the bottom: 0x1234 is
        // stored as 0x123 and read as 0x1231, which is 4657. Values such as 0x1111 come back
        // unchanged.
        const std::string colours = c.version <= 421
            ? " custom 4657,22133,39609,65535 fg 0,4369,8738,13107 bg 65535,61166,56797,34952"
            : " custom 4660,22136,39612,65535 fg 0,4369,8738,13107 bg 65535,61166,56797,34952";
        EXPECT_EQ(describe(*read), "pattern 9 format 3 restricted 0" + colours + " orientation 2") << c.version;
    }
}

// The direction is one byte of the file: any other number than the two directions takes the
// default and is logged.
TEST(TestPatternPropertiesTest, UnknownGradientDirectionsTakeTheDefault)
{
    const struct
    {
        quint8 stored;
        Qt::Orientation read;
        bool logged;
    } cases[] = {{1, Qt::Horizontal, false},
                 {2, Qt::Vertical, false},
                 {0, Qt::Horizontal, true},
                 {3, Qt::Horizontal, true},
                 {255, Qt::Horizontal, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.stored));
        const QByteArray data = streamOf([&](OutStream &out) {
            out << quint8(9) << quint8(3) << false;
            for (int i = 0; i < 12; ++i)
                out << quint16(0);
            out << c.stored;
        });
        // A new capture for each case, so a message logged for one stored number cannot satisfy
        // the next.
        testing_support::LogCapture log;
        const std::unique_ptr<TestPatternProperties> read =
            readObject<TestPatternProperties>(data, ProjectStreamVersion);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->gradientOrientation, c.read);
        EXPECT_EQ(log.contains("Unknown test-pattern gradient direction"), c.logged);
    }
}

TEST(TestPatternPropertiesTest, DefaultsWriteAndReadBack)
{
    const TestPatternProperties defaults;
    EXPECT_EQ(describe(defaults),
              "pattern 7 format 2 restricted 1 custom 0,0,0,65535 fg 0,0,0,65535 bg "
              "65535,65535,65535,65535 orientation 1");
    // Literal bytes catch a change made to both the writer and the reader, which a round trip
    // would not notice.
    EXPECT_BYTES(streamOf([&](OutStream &out) { defaults.write(out); }),
                 bytes({0x07, 0x02, 0x01, // setting, format, restricted
                        0,    0,    0,    0,    0,    0,    0xFF, 0xFF, // custom
                        0,    0,    0,    0,    0,    0,    0xFF, 0xFF, // foreground
                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // background
                        0x01})); // horizontal
    EXPECT_EQ(describe(*roundTrip(defaults)), describe(defaults));

    TestPatternProperties changed;
    changed.format = 4;
    changed.coloursRestricted = false;
    // Components this small would become 0 if a colour passed through 8 bits on its way.
    changed.customColour = QColor::fromRgba64(1, 2, 3, 4);
    changed.gradientOrientation = Qt::Vertical;
    EXPECT_EQ(describe(*roundTrip(changed)), describe(changed));
    EXPECT_EQ(describe(*cloneOf(changed)), describe(changed));
}

} // namespace
