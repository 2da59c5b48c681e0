/*
 * Checks a four-part version value through its conversions: text in both directions, four raw
 * bytes, custom patterns, ordering and QVariant. The suffix byte packs two things: the top two
 * bits give the kind (64 RC, 128 BETA, 192 DEBUG, 0 release) and the low six bits a number from 0
 * to 63. Most expectations follow from that packing. Parsing and formatting are tested against
 * fixed tables first and then against each other over a grid of versions.
 */
#include "vortan_core/SoftwareVersion.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

std::string describe(const SoftwareVersion &v)
{
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch) + "/" +
        std::to_string(v.suffix);
}

TEST(SoftwareVersionTest, FromString)
{
    struct Case
    {
        const char *text;
        // The suffix is the kind bits ORed with the number: BETA2 is 128 | 2 = 130, DEBUG7 is 192
        // | 7 = 199. Numbers too large for a byte keep their low eight bits, so 300 becomes 300 -
        // 256 = 44.
        SoftwareVersion expected;
    } cases[] = {
        {"1.2", {1, 2, 0, 0}},
        {"1.2.3", {1, 2, 3, 0}},
        {"1.2.3 BETA2", {1, 2, 3, 130}},
        {"1.2.3.DEBUG7", {1, 2, 3, 199}},
        {"1.2 RC4", {1, 2, 0, 68}},
        {"1.2.RC4", {1, 2, 0, 68}},
        {"300.1", {44, 1, 0, 0}},
        {"0.0.256", {0, 0, 0, 0}},
        // The number is ORed into the kind bits: RC70 reads back as release candidate 6.
        {"1.0 RC70", {1, 0, 0, 70}},
        {"1.0 BETA63", {1, 0, 0, 191}},
        // Anything that does not match as a whole gives 0.0.0.
        {"1.2.3 rc2", {0, 0, 0, 0}},
        {"1.2.3 RC", {0, 0, 0, 0}},
        {"1.2.3RC2", {0, 0, 0, 0}},
        {"1", {0, 0, 0, 0}},
        {"1.2.3.4", {0, 0, 0, 0}},
        {" 1.2", {0, 0, 0, 0}},
        {"1.2 ", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"v1.2", {0, 0, 0, 0}},
    };
    // A text needs at least two numbers, the kind in capitals with its number, and a space or dot
    // before it. Failed parsing is not reported separately: it yields the same value as a real
    // 0.0.
    for (const Case &c : cases) {
        const SoftwareVersion v = SoftwareVersion::fromString(QString::fromLatin1(c.text));
        EXPECT_EQ(describe(v), describe(c.expected)) << c.text;
    }
}

TEST(SoftwareVersionTest, FixedTextForms)
{
    struct Case
    {
        SoftwareVersion version;
        // The short form leaves out a zero patch and sets a space before the suffix; the full form
        // writes the patch in any case and joins the suffix with a dot.
        const char *shortForm;
        const char *fullForm;
    } cases[] = {
        {{1, 2, 0, 0}, "1.2", "1.2.0"},
        {{0, 0, 0, 0}, "0.0", "0.0.0"},
        {{1, 2, 3, 0}, "1.2.3", "1.2.3"},
        {{1, 2, 3, 64 | 4}, "1.2.3 RC4", "1.2.3.RC4"},
        {{1, 2, 0, 128 | 1}, "1.2 BETA1", "1.2.0.BETA1"},
        {{255, 255, 255, 255}, "255.255.255 DEBUG63", "255.255.255.DEBUG63"},
        // A suffix below 64 is no suffix.
        {{1, 2, 3, 17}, "1.2.3", "1.2.3"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.version.toStdString(false), c.shortForm) << describe(c.version);
        EXPECT_EQ(c.version.toStdString(true), c.fullForm) << describe(c.version);
        // The QString and std::string forms must agree, so both are held against the same expected
        // text.
        EXPECT_EQ(c.version.toString(false), QString::fromLatin1(c.shortForm));
        EXPECT_EQ(c.version.toString(true), QString::fromLatin1(c.fullForm));
    }
}

// Every version without stray low suffix bits reads back from both of its text forms.
TEST(SoftwareVersionTest, ParseOfFormatIsTheIdentity)
{
    // Covers one, two and three digits and the largest byte, the places where reading or writing a
    // part could go wrong.
    const uint8_t parts[] = {0, 1, 9, 10, 99, 255};
    // Starts with the plain release; three kinds times four numbers add twelve more. Numbers stay
    // at or below 63 so that they cannot spill into the kind bits.
    std::vector<uint8_t> suffixes = {0};
    for (uint8_t kind : {64, 128, 192})
        for (uint8_t number : {0, 1, 7, 63})
            suffixes.push_back(uint8_t(kind | number));
    for (uint8_t major : parts)
        for (uint8_t minor : parts)
            for (uint8_t patch : parts)
                for (uint8_t suffix : suffixes) {
                    const SoftwareVersion v(major, minor, patch, suffix);
                    for (bool full : {false, true}) {
                        const SoftwareVersion back = SoftwareVersion::fromString(v.toString(full));
                        // Stops at the first mismatch, as one fault could otherwise fail for
                        // thousands of combinations.
                        ASSERT_EQ(describe(back), describe(v)) << v.toStdString(full);
                    }
                    ASSERT_EQ(describe(SoftwareVersion::fromByteArray(v.toByteArray())), describe(v));
                }
}

TEST(SoftwareVersionTest, FourBytes)
{
    EXPECT_EQ(SoftwareVersion(1, 2, 3, 0xC5).toByteArray(), QByteArray("\x01\x02\x03\xC5", 4));
    // The explicit length is needed because the bytes contain zeros, at which a plain C string
    // would end. Parts above 127 must come through unsigned: 200 is C8.
    EXPECT_EQ(SoftwareVersion(200, 0, 128, 0).toByteArray(), QByteArray("\xC8\x00\x80\x00", 4));

    // Missing bytes read as 0 and those after the fourth are ignored. A suffix below 64 is cleared
    // on reading, so 05 becomes 0, while 40 is kept as RC with number 0.
    struct Case
    {
        QByteArray bytes;
        SoftwareVersion expected;
    } cases[] = {
        {QByteArray("\x01\x02\x03\x05", 4), {1, 2, 3, 0}},
        {QByteArray("\x01\x02\x03\x40", 4), {1, 2, 3, 64}},
        {QByteArray("\x01\x02\x03\xFF", 4), {1, 2, 3, 255}},
        {QByteArray("\x01\x02", 2), {1, 2, 0, 0}},
        {QByteArray(), {0, 0, 0, 0}},
        {QByteArray("\x01\x02\x03\x81\x09", 5), {1, 2, 3, 0x81}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(describe(SoftwareVersion::fromByteArray(c.bytes)), describe(c.expected)) << c.bytes.toHex().data();
}

// The flag picks the long or the short name. RC is the same in both, and a release has an empty
// name.
TEST(SoftwareVersionTest, KindNames)
{
    using Kind = SoftwareVersion::Kind;
    EXPECT_EQ(SoftwareVersion::kindName(Kind::Release, true), "");
    EXPECT_EQ(SoftwareVersion::kindName(Kind::Release, false), "");
    EXPECT_EQ(SoftwareVersion::kindName(Kind::ReleaseCandidate, true), "RC");
    EXPECT_EQ(SoftwareVersion::kindName(Kind::ReleaseCandidate, false), "RC");
    EXPECT_EQ(SoftwareVersion::kindName(Kind::Beta, true), "BETA");
    EXPECT_EQ(SoftwareVersion::kindName(Kind::Beta, false), "B");
    EXPECT_EQ(SoftwareVersion::kindName(Kind::Debug, true), "DEBUG");
    EXPECT_EQ(SoftwareVersion::kindName(Kind::Debug, false), "D");
}

TEST(SoftwareVersionTest, Order)
{
    // Ascending: numbers first, then DEBUG < BETA < RC < release, then the pre-release number.
    const std::vector<SoftwareVersion> ascending = {
        {0, 9, 9, 0},        {1, 1, 255, 0},     {1, 2, 0, 0},       {1, 2, 2, 0},      {1, 2, 3, 192 | 1},
        {1, 2, 3, 192 | 63}, {1, 2, 3, 128 | 0}, {1, 2, 3, 128 | 2}, {1, 2, 3, 64 | 1}, {1, 2, 3, 64 | 4},
        {1, 2, 3, 0},        {1, 2, 4, 64 | 1},  {1, 3, 0, 192},     {2, 0, 0, 0},      {255, 255, 255, 0},
    };
    // Compares each of the 15 entries with each other and with itself, so the operators must agree
    // for all 225 pairs, not only for neighbours.
    for (size_t i = 0; i < ascending.size(); ++i)
        for (size_t j = 0; j < ascending.size(); ++j) {
            const SoftwareVersion &a = ascending[i];
            const SoftwareVersion &b = ascending[j];
            EXPECT_EQ(a < b, i < j) << describe(a) << " < " << describe(b);
            EXPECT_EQ(a == b, i == j) << describe(a) << " == " << describe(b);
            EXPECT_EQ(a >= b, i >= j);
        }

    // A suffix below 64 counts as no suffix.
    EXPECT_EQ(SoftwareVersion(1, 2, 3, 5), SoftwareVersion(1, 2, 3, 0));
    // Neither may be less than the other, to match the equality above. Otherwise sorting and
    // comparing would disagree on these two.
    EXPECT_FALSE(SoftwareVersion(1, 2, 3, 5) < SoftwareVersion(1, 2, 3, 0));
    EXPECT_FALSE(SoftwareVersion(1, 2, 3, 0) < SoftwareVersion(1, 2, 3, 5));

    std::vector<SoftwareVersion> shuffled(ascending.rbegin(), ascending.rend());
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_TRUE(std::equal(shuffled.begin(), shuffled.end(), ascending.begin()));
}

// M, m and p write the three numbers, T and t the long and short kind name, n the suffix number,
// and B and b name and number together. A part in angle brackets disappears when the fields inside
// it are all zero or empty: with 1.2.0 RC4, "M.m<.p><.B>" loses ".p" and gives "1.2.RC4". One
// non-zero field keeps the whole group, so "<M.m.p>" gives "1.0.0". A percent sign makes the next
// character literal and vanishes at the end of the pattern.
TEST(SoftwareVersionTest, Patterns)
{
    struct Case
    {
        SoftwareVersion version;
        const char *pattern;
        const char *expected;
    } cases[] = {
        {{1, 2, 0, 0}, "M.m<.p><.B>", "1.2"},
        {{1, 2, 3, 0}, "M.m<.p><.B>", "1.2.3"},
        {{1, 2, 0, 64 | 4}, "M.m<.p><.B>", "1.2.RC4"},
        {{1, 2, 0, 128 | 3}, "M.m<.p><.B>", "1.2.BETA3"},
        {{1, 2, 3, 64 | 1}, "M.m<.p><.B>", "1.2.3.RC1"},
        {{1, 2, 3, 192 | 5}, "M.m.p b", "1.2.3 D5"},
        {{1, 2, 3, 128 | 5}, "T/t/n", "BETA/B/5"},
        {{1, 2, 3, 64 | 5}, "t", "RC"},
        {{1, 2, 3, 0}, "[B][b][T][t]", "[][][][]"},
        {{1, 2, 3, 0}, "%M", "M"},
        {{1, 2, 3, 0}, "%%M", "%1"},
        {{1, 2, 3, 0}, "M%", "1"},
        {{1, 2, 3, 0}, "<.n>", ""},
        // The number is written even without a kind.
        {{1, 2, 3, 9}, "<.n>", ".9"},
        {{0, 0, 0, 0}, "<M>", ""},
        {{0, 0, 0, 64}, "<B>", "RC0"},
        {{1, 0, 0, 0}, "<M.m.p>", "1.0.0"},
        // Literals: "<" inside a group, ">" outside one; a group open at the end is dropped.
        {{1, 2, 3, 0}, "<a<M>", "a<1"},
        {{1, 2, 3, 0}, "M>m", "1>2"},
        {{1, 2, 3, 0}, "M<.m", "1"},
        {{1, 2, 3, 0}, "<%>M>", ">1"},
        {{1, 2, 3, 0}, "x", "x"},
        {{1, 2, 3, 0}, "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatSoftwareVersion(c.version, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.expected))
            << describe(c.version) << " with " << c.pattern;
}

TEST(SoftwareVersionTest, TravelsInVariants)
{
    // Looking the type up by its name must find the same id as the C++ type does, so code that
    // knows only the name can handle such values.
    EXPECT_EQ(QMetaType::type("SoftwareVersion"), qMetaTypeId<SoftwareVersion>());
    const QVariant variant = QVariant::fromValue(SoftwareVersion(4, 5, 6, 130));
    EXPECT_STREQ(variant.typeName(), "SoftwareVersion");
    EXPECT_EQ(variant.value<SoftwareVersion>(), SoftwareVersion(4, 5, 6, 130));
}

} // namespace
