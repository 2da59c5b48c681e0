/*
 * Google Test cases that pin the look-up table objects from three sides: how a colour maps through
 * them, the exact bytes they stream to, and which malformed streams they refuse. Helpers build
 * tables with predictable entries, push one colour through a table and compare results, so most
 * tests fill a table, run it and check hand-computed numbers. Streaming tests write with an output
 * stream at a chosen project version and read back at the same version, because the layout depends
 * on it. Types have to be registered before an object is created by type id or read from an object
 * file.
 */
#include "ObjectTestSupport.h"

#include "zentavo_objects/ColourLut.h"
#include "zentavo_objects/ColourLut1dData.h"
#include "zentavo_objects/ColourLut3dData.h"

#include "archive/ObjectFile.h"
#include "archive/TypeCodes.h"

#include "testing/Bytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using object_test::BytesInStream;
using object_test::failure;
using object_test::readObject;
using object_test::roundTrip;
using object_test::streamOf;
using testing_support::bytes;

// A quiet NaN compares false with everything, itself included, which is what both the mapping test
// and the domain check below use it for.
constexpr float LutNaN = std::numeric_limits<float>::quiet_NaN();

// A 3D table whose entries are their own lattice positions, over the given domain.
std::unique_ptr<ColourLut3dData> identity3d(uint32_t n, Rgbf low = {0, 0, 0}, Rgbf high = {1, 1, 1})
{
    auto table = std::make_unique<ColourLut3dData>();
    table->domainMin = low;
    table->domainMax = high;
    table->resize(n);
    // Entries are fractions from 0 to 1 whatever the domain is, so with n = 3 the middle level
    // holds 0.5. n has to be at least 2: a single level would divide zero by zero and fill the
    // table with NaN.
    for (uint32_t r = 0; r < n; ++r)
        for (uint32_t g = 0; g < n; ++g)
            for (uint32_t b = 0; b < n; ++b)
                table->at(r, g, b) = {float(r) / float(n - 1), float(g) / float(n - 1), float(b) / float(n - 1)};
    return table;
}

Rgbf mapped(const ColourCorrector &table, Rgbf in)
{
    // Starting from a value that no test expects makes an apply that leaves its output untouched
    // show up as a mismatch instead of passing by luck.
    Rgbf out{-7.0f, -7.0f, -7.0f};
    table.apply(in, out);
    return out;
}

void expectNear(const Rgbf &actual, const Rgbf &expected, float tolerance = 1e-6f)
{
    // The tolerance is absolute and applies to each channel alone, which suits values around 1.
    // Checks for exact results use EXPECT_EQ on the whole colour instead.
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
}

TEST(ColourLutTest, StreamsStrengthTableIdAndFlag)
{
    ColourLut lut;
    EXPECT_EQ(lut.strength, 1000);
    EXPECT_EQ(lut.dataId, 0u);
    EXPECT_FALSE(lut.enabled);
    lut.strength = 250;
    lut.dataId = 0x01020304;
    lut.enabled = true;
    // Seven bytes in big-endian order: strength in two (250 is 0x00FA), the table id in four and
    // the flag in one. The id's four bytes all differ, so a swapped byte order would be seen.
    const QByteArray stream = streamOf([&](OutStream &out) { out << lut; });
    EXPECT_BYTES(stream, bytes({0x00, 0xFA, 0x01, 0x02, 0x03, 0x04, 0x01}));
    // Streams up to 362 hold an id that names nothing any more.
    for (uint16_t version : {uint16_t(361), uint16_t(362), uint16_t(363), ProjectStreamVersion}) {
        // The preset 77 tells an id that was reset to 0 from one that was merely left alone. The
        // same seven bytes are fed to each version, so an old stream's id must still be consumed,
        // or the flag after it would be read from the wrong byte.
        ColourLut read;
        read.dataId = 77;
        BytesInStream in(stream, version);
        in.stream() >> read;
        EXPECT_EQ(read.strength, 250) << version;
        EXPECT_TRUE(read.enabled) << version;
        EXPECT_EQ(read.dataId, version <= 362 ? 0u : 0x01020304u) << version;
    }
    ColourLut other = lut;
    EXPECT_EQ(other, lut);
    other.enabled = false;
    EXPECT_NE(other, lut);
}

TEST(ColourLutDataTest, EmptyTableCopiesAndHasNoSource)
{
    ColourLutData empty;
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(empty.id(), Archive::INVALID_OBJECT);
    EXPECT_EQ(empty.domainMin, (Rgbf{0, 0, 0}));
    EXPECT_EQ(empty.domainMax, (Rgbf{1, 1, 1}));
    EXPECT_EQ(empty.source(), ColourLutData::Source::None);
    // A file name alone does not give a table a source: without entries the answer stays None.
    empty.fileName = QStringLiteral("a.cube");
    EXPECT_EQ(empty.source(), ColourLutData::Source::None);
    // Two of these channels lie outside the 0 to 1 domain and still come back unchanged, so an
    // empty table bypasses clamping as well as interpolation.
    EXPECT_EQ(mapped(empty, {2.0f, -1.0f, 0.25f}), (Rgbf{2.0f, -1.0f, 0.25f}));
    // The base class has no concrete table to copy, so its clone is null. The 1D and 3D classes
    // return real copies, as the clone test further down checks.
    EXPECT_FALSE(empty.clone());

    ColourLut1dData fromFile;
    fromFile.table = {{0, 0, 0}, {1, 1, 1}};
    fromFile.fileName = QStringLiteral("look.cube");
    EXPECT_EQ(fromFile.source(), ColourLutData::Source::File);
    // Entries without a file name count as coming from the network; the same kind of table with a
    // name counts as a file, as just above.
    const std::unique_ptr<ColourLut3dData> posted = identity3d(2);
    EXPECT_EQ(posted->source(), ColourLutData::Source::Network);
}

TEST(ColourLut1dDataTest, MapsEachChannelLinearlyWithinItsDomain)
{
    ColourLut1dData table;
    // Each channel gets its own domain, so using one channel's range for another gives wrong
    // results.
    table.domainMin = {0.0f, -1.0f, 0.0f};
    table.domainMax = {1.0f, 1.0f, 4.0f};
    // Red rises, green falls, blue is a curve through three points.
    table.table = {{0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.1f}, {1.0f, 0.0f, 1.0f}};
    // Worked for "between entries": blue 3 in the domain 0 to 4 is the fraction 0.75, times two
    // steps is position 1.5, halfway between 0.1 and 1.0, which gives 0.55. Green 0.5 in -1 to 1
    // is also 0.75, halfway between 0.5 and 0, which gives 0.25. Inputs outside the domain take
    // the nearest end entry. NaN needs its own case because it passes through careless clamps and
    // must not become a table index.
    struct Case
    {
        const char *what;
        Rgbf in;
        Rgbf out;
    } cases[] = {
        {"lowest entry", {0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"middle entry", {0.5f, 0.0f, 2.0f}, {0.5f, 0.5f, 0.1f}},
        {"highest entry exactly", {1.0f, 1.0f, 4.0f}, {1.0f, 0.0f, 1.0f}},
        {"between entries", {0.25f, 0.5f, 3.0f}, {0.25f, 0.25f, 0.55f}},
        {"below the domain", {-3.0f, -2.0f, -0.5f}, {0.0f, 1.0f, 0.0f}},
        {"above the domain", {9.0f, 1.5f, 5.0f}, {1.0f, 0.0f, 1.0f}},
        {"not a number maps like the minimum", {LutNaN, LutNaN, LutNaN}, {0.0f, 1.0f, 0.0f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectNear(mapped(table, c.in), c.out);
    }
    // The highest entry comes back exactly, also for sizes whose step is not a power of two.
    for (uint32_t n : {2u, 3u, 4u, 7u, 1000u}) {
        ColourLut1dData ramp;
        for (uint32_t i = 0; i < n; ++i)
            ramp.table.push_back({float(i) * 0.37f, 1.0f, 0.0f});
        // The last entry is moved off the ramp and differs per channel, so a result blended with
        // its neighbour, even by a rounding error, fails the exact comparison.
        ramp.table.back() = {0.8125f, 0.375f, 0.1875f};
        EXPECT_EQ(mapped(ramp, {1.0f, 1.0f, 1.0f}), (Rgbf{0.8125f, 0.375f, 0.1875f})) << n;
    }
    ColourLut1dData identity;
    // Two entries are the smallest table that can map; with the default domain they reproduce any
    // input from 0 to 1.
    identity.table = {{0, 0, 0}, {1, 1, 1}};
    for (float x : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f})
        expectNear(mapped(identity, {x, 1.0f - x, x * x}), {x, 1.0f - x, x * x});
}

// Tetrahedral interpolation is exact for colours that depend linearly on the input, and gives
// the closed forms below for a single lit corner of a 2-entry cube (trilinear interpolation would
// give products of the fractions instead).
TEST(ColourLut3dDataTest, InterpolatesTetrahedrally)
{
    // Red and green get domains two units wide while the entries still run from 0 to 1, so the
    // expected output is the input's fraction of the domain: red 1.2 gives (1.2 + 0.5) / 2 = 0.85.
    // The inputs include both ends of each domain and points between lattice levels.
    const std::unique_ptr<ColourLut3dData> identity = identity3d(17, {-0.5f, 0.0f, 0.0f}, {1.5f, 2.0f, 1.0f});
    for (float r : {-0.5f, -0.1f, 0.3f, 1.2f, 1.5f})
        for (float g : {0.0f, 0.77f, 1.31f, 2.0f})
            for (float b : {0.0f, 0.05f, 0.5f, 0.999f, 1.0f}) {
                const Rgbf position{(r + 0.5f) / 2.0f, g / 2.0f, b};
                expectNear(mapped(*identity, {r, g, b}), position, 2e-6f);
            }
    // The last entry exactly at the top of the domain.
    identity->at(16, 16, 16) = {0.3f, 0.2f, 0.1f};
    // Exact equality shows that the top of the domain returns the last entry itself. The cell
    // above index 16 does not exist, so this input also guards against reading one level too far.
    EXPECT_EQ(mapped(*identity, {1.5f, 2.0f, 1.0f}), (Rgbf{0.3f, 0.2f, 0.1f}));

    struct Corner
    {
        uint32_t r, g, b;
    };
    // The expected number is the lit corner's weight. Interpolation walks from (0,0,0) to (1,1,1),
    // adding the axis with the largest fraction first. For (0.7, 0.2, 0.4) the order is red, blue,
    // green, and the weights are 1 - 0.7 = 0.3 for (0,0,0), 0.7 - 0.4 = 0.3 for (1,0,0), 0.4 - 0.2
    // = 0.2 for (1,0,1) and 0.2 for (1,1,1), which sum to 1. Corners off that path weigh nothing.
    // With equal fractions the corner between the two axes weighs zero, so either order must give
    // the same result.
    struct Case
    {
        const char *what;
        Corner lit;
        Rgbf in;
        float out;
    } cases[] = {
        {"(1,1,1) gives the smallest fraction", {1, 1, 1}, {0.7f, 0.2f, 0.4f}, 0.2f},
        {"(1,1,1) with equal fractions", {1, 1, 1}, {0.3f, 0.3f, 0.3f}, 0.3f},
        {"(0,0,0) gives one minus the largest", {0, 0, 0}, {0.7f, 0.2f, 0.4f}, 0.3f},
        {"(1,0,0) when red leads", {1, 0, 0}, {0.7f, 0.2f, 0.4f}, 0.3f},
        {"(1,0,0) when red does not lead", {1, 0, 0}, {0.2f, 0.7f, 0.4f}, 0.0f},
        {"(1,1,0) when blue is smallest", {1, 1, 0}, {0.6f, 0.5f, 0.1f}, 0.4f},
        {"(0,1,1) when red is smallest", {0, 1, 1}, {0.1f, 0.5f, 0.6f}, 0.4f},
        {"(1,0,1) when green is smallest", {1, 0, 1}, {0.6f, 0.1f, 0.5f}, 0.4f},
        {"(0,1,0) when green leads", {0, 1, 0}, {0.1f, 0.6f, 0.5f}, 0.1f},
        {"(0,0,1) when blue leads", {0, 0, 1}, {0.1f, 0.5f, 0.6f}, 0.1f},
        {"red equal to green above blue", {1, 1, 0}, {0.5f, 0.5f, 0.2f}, 0.3f},
        {"red equal to blue above green", {1, 0, 1}, {0.5f, 0.2f, 0.5f}, 0.3f},
        {"green equal to blue below red", {1, 0, 0}, {0.5f, 0.2f, 0.2f}, 0.3f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ColourLut3dData table;
        // The cases rely on resize leaving the other seven corners at zero, so the output is the
        // lit corner's weight times its entry.
        table.resize(2);
        table.at(c.lit.r, c.lit.g, c.lit.b) = {1.0f, 2.0f, -1.0f};
        const Rgbf out = mapped(table, c.in);
        // The lit entry is (1, 2, -1), so the weight comes back scaled differently in each channel
        // and mixed-up channels cannot cancel out.
        expectNear(out, {c.out, 2.0f * c.out, -c.out});
    }
}

// Fills a table with entries that differ from each other and from their positions.
void fillPattern(ColourLut3dData &table, uint32_t n)
{
    // The values are small binary fractions, which float and double both hold exactly, so
    // comparisons after streaming can be exact. Entry (1, 2, 3) is (1.25, 4, 2.875).
    table.resize(n);
    for (uint32_t r = 0; r < n; ++r)
        for (uint32_t g = 0; g < n; ++g)
            for (uint32_t b = 0; b < n; ++b)
                table.at(r, g, b) = {float(r) + 0.25f, float(g) * 2.0f, float(b) - 0.125f};
}

TEST(ColourLutDataTest, StreamFormsOfBothTables)
{
    ColourLut1dData small;
    small.fileName = QStringLiteral("a");
    small.title = QStringLiteral("t");
    small.domainMin = {0.0f, 0.0f, -1.0f};
    small.domainMax = {1.0f, 2.0f, 1.0f};
    small.table = {{0.5f, 0.25f, 1.0f}, {1.0f, 0.0f, -2.0f}};
    // The file name comes before the title, each as a four-byte length in bytes followed by
    // two-byte characters. The domain follows as six doubles, the minimum's three channels before
    // the maximum's, although the members are floats.
    const QByteArray header = bytes({
        0x00, 0x00, 0x00, 0x02, 0x00, 0x61, // "a"
        0x00, 0x00, 0x00, 0x02, 0x00, 0x74, // "t"
        0,    0,    0,    0,    0,    0,    0, 0, 0,    0, 0, 0,
        0,    0,    0,    0,    0xBF, 0xF0, 0, 0, 0,    0, 0, 0, // min 0, 0, -1
        0x3F, 0xF0, 0,    0,    0,    0,    0, 0, 0x40, 0, 0, 0,
        0,    0,    0,    0,    0x3F, 0xF0, 0, 0, 0,    0, 0, 0, // max 1, 2, 1
    });
    // The vector opens with a two-byte type code and a four-byte count; each entry is then three
    // doubles, 24 bytes, with no marker between entries.
    const QByteArray entries = bytes({
        0x00, 0x06, 0x00, 0x00, 0x00, 0x02, // vector of 2
        0x3F, 0xE0, 0,    0,    0,    0,    0, 0, 0x3F, 0xD0, 0, 0,
        0,    0,    0,    0,    0x3F, 0xF0, 0, 0, 0,    0,    0, 0, // 0.5, 0.25, 1
        0x3F, 0xF0, 0,    0,    0,    0,    0, 0, 0,    0,    0, 0,
        0,    0,    0,    0,    0xC0, 0,    0, 0, 0,    0,    0, 0, // 1, 0, -2
    });
    EXPECT_BYTES(streamOf([&](OutStream &out) { small.write(out); }), header + entries);
    const std::unique_ptr<ColourLut1dData> read1d = roundTrip(small);
    ASSERT_TRUE(read1d);
    EXPECT_EQ(read1d->table, small.table);
    EXPECT_EQ(read1d->title, small.title);
    EXPECT_EQ(read1d->domainMin, small.domainMin);
    EXPECT_EQ(read1d->domainMax, small.domainMax);

    ColourLut3dData cube;
    fillPattern(cube, 3);
    const QByteArray cubeBytes = streamOf([&](OutStream &out) { cube.write(out); });
    // Header of two empty strings and six doubles, the outer count, then the first red level:
    // its count, the first green row's count and the entry (0, 0, 0).
    const int afterHeader = 8 + 6 * 8;
    // The header ends at byte 56. Three nested vector openings of six bytes each and one 24-byte
    // entry follow, 42 bytes in all; the entry is (0.25, 0, -0.125) from fillPattern.
    EXPECT_BYTES(cubeBytes.mid(afterHeader, 6 + 6 + 6 + 24),
                 bytes({0x00, 0x06, 0, 0, 0, 3, 0x00, 0x06, 0, 0, 0, 3, 0x00, 0x06, 0,    0, 0, 3, 0x3F, 0xD0, 0,
                        0,    0,    0, 0, 0, 0, 0,    0,    0, 0, 0, 0, 0,    0xBF, 0xC0, 0, 0, 0, 0,    0,    0}));
    // The next entry in the stream is (0, 0, 1): blue varies fastest.
    EXPECT_BYTES(cubeBytes.mid(afterHeader + 42, 24),
                 bytes({0x3F, 0xD0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0xEC, 0, 0, 0, 0, 0, 0}));
    const std::unique_ptr<ColourLut3dData> read3d = roundTrip(cube);
    ASSERT_TRUE(read3d);
    EXPECT_EQ(read3d->size(), 3u);
    EXPECT_EQ(read3d->entries(), cube.entries());

    // The empty table that every new project holds reads back as the empty table, in both forms.
    const std::unique_ptr<ColourLut3dData> readEmpty = roundTrip(ColourLut3dData());
    ASSERT_TRUE(readEmpty);
    EXPECT_EQ(readEmpty->size(), 0u);
    EXPECT_TRUE(readEmpty->entries().empty());
    const std::unique_ptr<ColourLut1dData> readEmpty1d = roundTrip(ColourLut1dData());
    ASSERT_TRUE(readEmpty1d);
    EXPECT_EQ(readEmpty1d->size(), 0u);
    // The input lies partly outside the default domain, so a table that clamped after reading
    // would be told apart from one that copies.
    EXPECT_EQ(mapped(*readEmpty1d, {2.0f, -1.0f, 0.25f}), (Rgbf{2.0f, -1.0f, 0.25f})) << "and copies its input";
}

TEST(ColourLutDataTest, ClonesAreDeepCopiesWithoutId)
{
    ColourLut3dData cube;
    fillPattern(cube, 4);
    cube.setId(0);
    cube.fileName = QStringLiteral("grade.cube");
    cube.title = QStringLiteral("Grade");
    cube.domainMax = {2.0f, 2.0f, 2.0f};
    const std::unique_ptr<ColourLut3dData> copy = object_test::cloneOf(cube);
    ASSERT_TRUE(copy);
    // The original is changed after the copy is made; the clone must still hold the pattern's
    // value, which it could not if both shared their entries.
    cube.at(1, 2, 3) = {9, 9, 9};
    EXPECT_EQ(copy->at(1, 2, 3), (Rgbf{1.25f, 4.0f, 2.875f}));
    EXPECT_EQ(copy->fileName, QStringLiteral("grade.cube"));
    EXPECT_EQ(copy->title, QStringLiteral("Grade"));
    EXPECT_EQ(copy->domainMax, (Rgbf{2, 2, 2}));

    ColourLut1dData ramp;
    ramp.table = {{0, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}};
    ramp.setId(0);
    const std::unique_ptr<ColourLut1dData> rampCopy = object_test::cloneOf(ramp);
    ASSERT_TRUE(rampCopy);
    // The same check for the 1D table: its middle entry changes in the original and stays 0.5 in
    // the clone.
    ramp.table[1].red = 0.0f;
    EXPECT_EQ(rampCopy->table[1].red, 0.5f);
}

// Old binary streams hold the table's floats in four bytes. Reading them must not switch the
// stream's precision: a double that follows the table still reads as eight bytes.
TEST(ColourLutDataTest, OldStreamsHoldSinglePrecisionFloatsAndLeaveLaterDoublesAlone)
{
    // Sends the float's raw bits as a four-byte integer, so the layout does not depend on how the
    // stream itself writes floats at that version. memcpy is the well-defined way to reinterpret
    // the bits.
    auto single = [](OutStream &out, float value) {
        quint32 bits;
        std::memcpy(&bits, &value, sizeof bits);
        out << bits;
    };
    // 403 is the last version with four-byte floats, just below the switch checked at the end of
    // this test, and 363 is an older one.
    for (const uint16_t version : {uint16_t(363), uint16_t(403)}) {
        const QByteArray stream = streamOf(
            [&](OutStream &out) {
                out << QStringLiteral("old.cube") << QStringLiteral("Old");
                for (float value : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f})
                    single(out, value);
                out.beginType(Archive::TypeCode::Vector, true);
                out << quint32(2);
                for (float value : {0.1f, 0.2f, 0.3f, 0.9f, 0.8f, 0.7f})
                    single(out, value);
                out.endType(Archive::TypeCode::Vector);
                // A marker behind the table. It reads back as 1.5 with no bytes left only if the
                // table consumed exactly its own bytes and left the stream reading doubles at full
                // width.
                out << 1.5;
            },
            version);
        BytesInStream in(stream, version);
        ColourLut1dData table;
        table.read(in.stream());
        EXPECT_EQ(table.fileName, QStringLiteral("old.cube"));
        EXPECT_EQ(table.domainMax, (Rgbf{1, 1, 1}));
        EXPECT_EQ(table.table, (std::vector<Rgbf>{{0.1f, 0.2f, 0.3f}, {0.9f, 0.8f, 0.7f}}));
        double after = 0.0;
        in.stream() >> after;
        EXPECT_EQ(after, 1.5) << version;
        EXPECT_EQ(in.stream().bytesLeft(), 0u);
    }
    // From version 404 on the floats are in the stream's own eight-byte form.
    ColourLut1dData current;
    current.table = {{0.1f, 0.2f, 0.3f}, {0.9f, 0.8f, 0.7f}};
    // 0.1f has no exact binary form, but widening a float to double and narrowing it again loses
    // nothing, so the entries can be compared exactly.
    const QByteArray newer = streamOf([&](OutStream &out) { current.write(out); }, 404);
    EXPECT_EQ(readObject<ColourLut1dData>(newer, 404)->table, current.table);
}

// What no reader of table files makes is refused when read, before mapping could read outside the
// table or divide by zero.
TEST(ColourLutDataTest, RefusesTablesThatBreakTheInvariants)
{
    // Writes the fields in the order a table reads them, with no check on the domain, so a case
    // can put values here that a reader must refuse.
    auto header = [](OutStream &out, Rgbf low, Rgbf high) {
        out << QString() << QString();
        for (float value : {low.red, low.green, low.blue, high.red, high.green, high.blue})
            out << value;
    };
    // The count written and the entries that follow agree, so a case built with this helper fails
    // for its size or shape and not for missing data.
    auto entries = [](OutStream &out, uint32_t count) {
        out.beginType(Archive::TypeCode::Vector, true);
        out << quint32(count);
        for (uint32_t i = 0; i < count; ++i)
            out << 0.5f << 0.5f << 0.5f;
        out.endType(Archive::TypeCode::Vector);
    };
    // A cube of n levels whose row `shortRow` of level 0 has one entry too few.
    auto cube = [&](OutStream &out, uint32_t n, int shortRow) {
        // A shortRow of -1 matches no row and gives a regular cube. With n = 3 and shortRow = 2,
        // the last row of level 0 has two entries, so the fault appears only after two good rows.
        header(out, {0, 0, 0}, {1, 1, 1});
        out.beginType(Archive::TypeCode::Vector, true);
        out << quint32(n);
        for (uint32_t r = 0; r < n; ++r) {
            out.beginType(Archive::TypeCode::Vector, true);
            out << quint32(n);
            for (uint32_t g = 0; g < n; ++g)
                entries(out, (r == 0 && int(g) == shortRow) ? n - 1 : n);
            out.endType(Archive::TypeCode::Vector);
        }
        out.endType(Archive::TypeCode::Vector);
    };
    // Type id 263 creates the 1D table and 264 the 3D one. The error is compared as a whole, so
    // rewording a message in the readers means changing it here too.
    struct Case
    {
        const char *what;
        uint32_t typeId;
        std::function<void(OutStream &)> write;
        std::string error;
    } cases[] = {
        {"1D of one entry", 263,
         [&](OutStream &out) {
             header(out, {0, 0, 0}, {1, 1, 1});
             entries(out, 1);
         },
         "A 1D look-up table of 1 entries is outside 2 to 65536"},
        {"1D larger than a table file may be", 263,
         [&](OutStream &out) {
             header(out, {0, 0, 0}, {1, 1, 1});
             out.beginType(Archive::TypeCode::Vector, true);
             // The stream stops right after the count. Getting the range message and not one about
             // missing data shows that the range is checked first.
             out << quint32(65537);
         },
         "A 1D look-up table of 65537 entries is outside 2 to 65536"},
        {"domain minimum equal to maximum", 263,
         [&](OutStream &out) {
             // Only green is degenerate, so the check has to look at each channel. An equal
             // minimum and maximum would make the domain's width, by which mapping divides, zero.
             header(out, {0, 0.5f, 0}, {1, 0.5f, 1});
             entries(out, 2);
         },
         "Look-up table domain minimum is not below its maximum"},
        {"domain minimum above maximum", 264,
         [&](OutStream &out) {
             // No entries follow the header, so the domain has to be refused before the table's
             // vector is read.
             header(out, {0, 0, 2}, {1, 1, 1});
         },
         "Look-up table domain minimum is not below its maximum"},
        {"domain not a number", 264,
         [&](OutStream &out) {
             // Any ordering test with NaN is false, so asking whether minimum >= maximum would let
             // this domain through. The check has to demand that the minimum is below the maximum
             // and refuse everything else.
             header(out, {0, 0, 0}, {1, LutNaN, 1});
         },
         "Look-up table domain minimum is not below its maximum"},
        {"3D of one level", 264, [&](OutStream &out) { cube(out, 1, -1); },
         "A 3D look-up table of 1 entries is outside 2 to 256"},
        {"3D of 257 levels", 264,
         [&](OutStream &out) {
             header(out, {0, 0, 0}, {1, 1, 1});
             out.beginType(Archive::TypeCode::Vector, true);
             // One above the limit of 256 and again without data behind it, so the range check has
             // to come before any check of the bytes left.
             out << quint32(257);
         },
         "A 3D look-up table of 257 entries is outside 2 to 256"},
        {"3D with a short row", 264, [&](OutStream &out) { cube(out, 3, 2); },
         "A 3D look-up table row is not 3 entries long"},
        // Room for 8 entries but not for the 8 x 8 x 8 of the cube: refused by the cube's size
        // before a level is read.
        {"3D whose cube the data cannot hold", 264,
         [&](OutStream &out) {
             header(out, {0, 0, 0}, {1, 1, 1});
             out.beginType(Archive::TypeCode::Vector, true);
             out << quint32(8);
             entries(out, 64);
             out.endType(Archive::TypeCode::Vector);
         },
         "Count 512 exceeds the data left in the stream"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Creating by type id needs the types registered first. This runs once per case, so
        // repeated registration has to be harmless.
        ZentavoObjects::registerTypes();
        const QByteArray stream = streamOf(c.write);
        // Creating through the registry and reading through the base class lets one loop serve
        // both kinds of table.
        std::unique_ptr<Archive::ObjectBase> table = Archive::ClassRegistry::instance().create(c.typeId);
        BytesInStream in(stream, ProjectStreamVersion);
        EXPECT_EQ(failure([&] { table->read(in.stream()); }), c.error);
    }
    // A count that the bytes left cannot hold is refused before anything is reserved.
    const QByteArray claimsMore = streamOf([&](OutStream &out) {
        header(out, {0, 0, 0}, {1, 1, 1});
        out.beginType(Archive::TypeCode::Vector, true);
        // 256 is the largest size allowed, so the range check passes and only the missing data can
        // stop the read. Reserving first would mean room for 256 x 256 x 256, about 16.8 million
        // entries.
        out << quint32(256);
    });
    ColourLut3dData table;
    BytesInStream in(claimsMore, ProjectStreamVersion);
    EXPECT_NE(failure([&] { table.read(in.stream()); }), "no exception");
    // A refused read leaves the table empty, so it holds no half-read cube.
    EXPECT_EQ(table.size(), 0u);
}

TEST(ColourLutDataTest, TablesReadBackFromBinaryAndTextFiles)
{
    ZentavoObjects::registerTypes();
    // The directory and the files in it are removed when this object goes out of scope, also when
    // an ASSERT returns early.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto cube = std::make_unique<ColourLut3dData>();
    fillPattern(*cube, 5);
    // Angle brackets, an ampersand and quotes are characters a text format may need to escape, so
    // the title has to survive that unchanged.
    cube->title = QStringLiteral("Look <1> & \"2\"");
    cube->domainMin = {-0.125f, 0.0f, 0.0f};
    // Ownership moves into the pointer here, and cube is null afterwards; the comparisons below
    // reach the original through object.
    const Archive::ConstObjectPtr object(std::move(cube));
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        // Each form has its own file, so the second pass cannot succeed by reading what the first
        // one left behind.
        const QString path = dir.filePath(binary ? "lut.bin" : "lut.txt");
        ASSERT_TRUE(Archive::writeObjectFile(object, path, binary, ProjectStreamVersion));
        const Archive::ConstObjectPtr read = Archive::readObjectFile(path, binary, ProjectStreamVersion);
        const ColourLut3dData *table = read.as<ColourLut3dData>();
        ASSERT_TRUE(table);
        // Entries are compared exactly, so the text form must not round them either; the pattern's
        // values and -0.125 are all exact binary fractions.
        EXPECT_EQ(table->entries(), object.as<ColourLut3dData>()->entries());
        EXPECT_EQ(table->title, object.as<ColourLut3dData>()->title);
        EXPECT_EQ(table->domainMin, object.as<ColourLut3dData>()->domainMin);
    }
}

} // namespace
