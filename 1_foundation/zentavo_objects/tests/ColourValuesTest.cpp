/*
 * Fixes the binary layout, defaults, comparison and arithmetic of the colour value records.
 * Writing is checked against hand-made bytes in big-endian order, and reading against streams
 * built for a given version, so that layouts from older versions keep loading. The two read
 * helpers share one path that also demands that no bytes are left over, which catches a field that
 * is read too short or skipped. Tests of damaged input expect an exception for impossible counts
 * and clamping for colour components out of range.
 */
#include "ObjectTestSupport.h"

#include "zentavo_objects/ColourCorrection.h"
#include "zentavo_objects/ColourCurves.h"
#include "zentavo_objects/ColourGains.h"
#include "zentavo_objects/ColourParameters.h"
#include "zentavo_objects/ColourReplace.h"
#include "zentavo_objects/ColourSpace.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/TypeCodes.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using object_test::BytesInStream;
using object_test::streamOf;
using testing_support::bytes;

// Reads a value from the bytes at the version and checks that nothing is left over.
template<class T> T readAt(const QByteArray &data, uint16_t version, T value = T())
{
    // The value comes in by copy, so a caller can pass one filled beforehand and see which fields
    // the reader leaves untouched.
    BytesInStream in(data, version);
    in.stream() >> value;
    EXPECT_EQ(in.stream().bytesLeft(), 0u) << "version " << version;
    return value;
}

// Writer and reader both use the current version here; a layout error they share would go
// unnoticed, which is why the tests also compare bytes.
template<class T> T valueRoundTrip(const T &value)
{
    return readAt<T>(streamOf([&](OutStream &out) { out << value; }), ProjectStreamVersion);
}

TEST(ColourGainsTest, StreamsTheFourGainsInOrder)
{
    ColourGains gains;
    EXPECT_EQ(gains, (ColourGains{}));
    EXPECT_EQ(gains.intensity, 0xFFFF);
    // Eight different bytes make a swapped field or a swapped byte order visible: 0x1234 must
    // appear as 0x12, 0x34.
    gains.red = 0x1234;
    gains.green = 0x5678;
    gains.blue = 0x9ABC;
    gains.intensity = 0xDEF0;
    EXPECT_BYTES(streamOf([&](OutStream &out) { out << gains; }),
                 bytes({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}));
    EXPECT_EQ(valueRoundTrip(gains), gains);
    EXPECT_NE(gains, ColourGains());
    gains.reset();
    EXPECT_EQ(gains, ColourGains());
}

TEST(ColourCorrectionTest, ResetKeepsTwelveHuesAndTwoOffsets)
{
    ColourCorrection correction;
    EXPECT_EQ(correction.colours.size(), 12u);
    EXPECT_EQ(correction.rgbOffsets.size(), 2u);
    EXPECT_FALSE(correction.enabled);

    // Both lists are given wrong sizes, one too short and one too long, because reset has to
    // restore the lengths as well as the values.
    correction.colours.resize(3);
    correction.rgbOffsets.resize(5);
    correction.colours[1].hue = 15;
    correction.enabled = true;
    EXPECT_TRUE(correction.differs(ColourCorrection()));
    correction.reset();
    EXPECT_EQ(correction.colours.size(), 12u);
    EXPECT_EQ(correction.rgbOffsets.size(), 2u);
    EXPECT_EQ(correction, ColourCorrection());
    EXPECT_FALSE(correction.differs(ColourCorrection()));
}

TEST(ColourCorrectionTest, WritesCountEntriesOffsetsAndFlag)
{
    ColourCorrection correction;
    correction.colours[0] = {-300, 250, 1};
    correction.colours[11] = {1, 2, 3};
    correction.rgbOffsets[ColourCorrection::WhiteOffsets] = {10, 20, 30};
    correction.rgbOffsets[ColourCorrection::BlackOffsets] = {-1, -2, -3};
    correction.enabled = true;

    // The 16-bit count 12 comes first, then three signed 16-bit numbers per hue. Negative numbers
    // are in two's complement: -300 is 65536 - 300 = 65236, or 0xFED4.
    QByteArray expected = bytes({0x00, 0x0C, 0xFE, 0xD4, 0x00, 0xFA, 0x00, 0x01});
    // The ten entries between the first and the last are still zero, at three 16-bit numbers or 6
    // bytes each.
    for (int i = 1; i < 11; ++i)
        expected += QByteArray(6, '\0');
    expected += bytes({0x00, 0x01, 0x00, 0x02, 0x00, 0x03});
    // The white offsets go before the black ones, and the enabled flag closes the record as a
    // single byte.
    expected += bytes({0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFD, 0x01});
    EXPECT_BYTES(streamOf([&](OutStream &out) { out << correction; }), expected);
    EXPECT_EQ(valueRoundTrip(correction), correction);
}

// The stream's count decides how many hue entries it holds; the record keeps its twelve.
TEST(ColourCorrectionTest, ReadsShorterAndLongerHueLists)
{
    const struct
    {
        // Here count is the number of entries in the stream and changed is how many of the
        // record's twelve take a value from it. With 10, entries 10 and 11 keep their earlier hue;
        // with 14, the last two are read and dropped.
        quint16 count;
        int changed;
    } cases[] = {{0, 0}, {10, 10}, {12, 12}, {14, 12}};
    for (const auto &c : cases) {
        const QByteArray data = streamOf([&](OutStream &out) {
            out << c.count;
            for (int i = 0; i < c.count; ++i)
                out << qint16(i + 1) << qint16(100) << qint16(-100);
            out << qint16(7) << qint16(8) << qint16(9) << qint16(-7) << qint16(-8) << qint16(-9) << true;
        });
        ColourCorrection start;
        // A hue of -5 is never written to the stream, so it marks the entries that reading did not
        // reach.
        for (ColourCorrection::ColourData &entry : start.colours)
            entry.hue = -5;
        const ColourCorrection read = readAt(data, ProjectStreamVersion, start);
        ASSERT_EQ(read.colours.size(), 12u) << c.count;
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(read.colours[size_t(i)].hue, i < c.changed ? i + 1 : -5) << c.count << " entry " << i;
        // The offsets show that surplus entries were consumed. If the reader stopped after twelve
        // of fourteen, the thirteenth entry (13, 100, -100) would land in the first offsets and
        // blue would be -100 instead of 9.
        EXPECT_EQ(read.rgbOffsets[0].blue, 9) << c.count;
        EXPECT_EQ(read.rgbOffsets[1].red, -7) << c.count;
        EXPECT_TRUE(read.enabled) << c.count;
    }
}

TEST(ColourCorrectionTest, ACountBeyondTheDataFailsBeforeReading)
{
    // The count promises 65535 entries of 6 bytes, 393210 bytes in all, while only 2 follow it.
    // The reader has to compare the two and throw.
    const QByteArray data = streamOf([](OutStream &out) { out << quint16(0xFFFF) << qint16(1); });
    BytesInStream in(data);
    ColourCorrection correction;
    EXPECT_THROW(in.stream() >> correction, std::runtime_error);
}

TEST(ColourCurvesTest, ControlPointsOfTheFourCurvesOnly)
{
    ColourCurves curves;
    // Each curve starts as the straight line from (0, 0) to (1, 1), which leaves its input
    // unchanged.
    for (int c = 0; c < 4; ++c) {
        const std::vector<CurveControlPoint> &points = curves.controlPoints(ColourCurves::Curve(c));
        ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(points[0], (CurveControlPoint{0.0, 0.0}));
        EXPECT_EQ(points[1], (CurveControlPoint{1.0, 1.0}));
    }
    // Values outside the four curves can be made by a cast. Asking for their points gives an empty
    // list, and setting them changes nothing, so neither may index the storage unchecked.
    EXPECT_TRUE(curves.controlPoints(ColourCurves::Curve(4)).empty());
    EXPECT_TRUE(curves.controlPoints(ColourCurves::Curve(-1)).empty());

    const ColourCurves before = curves;
    curves.setControlPoints(ColourCurves::Curve(4), {{0.5, 0.5}});
    EXPECT_EQ(curves, before);
    curves.setControlPoints(ColourCurves::Curve(-1), {{0.5, 0.5}});
    EXPECT_EQ(curves, before);
    EXPECT_TRUE(curves.controlPoints(ColourCurves::Curve(4)).empty());

    // Stored as given: unsorted and beyond 0 to 1.
    const std::vector<CurveControlPoint> points{{0.9, 0.1}, {0.1, 1.5}, {-0.2, 0.3}};
    curves.setControlPoints(ColourCurves::Curve::Green, points);
    EXPECT_EQ(curves.controlPoints(ColourCurves::Curve::Green), points);
    EXPECT_NE(curves, before);
    // A reset brings back the two default points of each curve, not empty lists.
    curves.reset();
    EXPECT_EQ(curves, before);
}

TEST(ColourCurvesTest, ComparisonIsExact)
{
    ColourCurves a;
    ColourCurves b;
    // Doubles just above 1.0 lie about 2.2e-16 apart, so 1.0 + 1e-15 is a different number from
    // 1.0 and a comparison with a tolerance would miss it.
    b.setControlPoints(ColourCurves::Curve::Red, {{0.0, 0.0}, {1.0, 1.0 + 1e-15}});
    EXPECT_NE(a, b);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is unequal to itself, so even a plain copy compares as different from its source. Code
    // that uses the comparison to detect changes will see one each time.
    a.setControlPoints(ColourCurves::Curve::Blue, {{nan, 0.0}});
    b = a;
    EXPECT_NE(a, b);
    a.reset();
    b.reset();
    b.enabled = true;
    EXPECT_NE(a, b);
}

TEST(ColourCurvesTest, StreamsEachCurveInAVectorBlock)
{
    ColourCurves curves;
    curves.enabled = true;
    // One emptied curve, two untouched ones and one with unsorted points cover the list forms in a
    // single stream.
    curves.setControlPoints(ColourCurves::Curve::Master, {});
    curves.setControlPoints(ColourCurves::Curve::Blue, {{0.5, 0.25}, {1.0, 0.75}, {0.0, 2.0}});
    const QByteArray written = streamOf([&](OutStream &out) { out << curves; });
    const QByteArray expected = streamOf([](OutStream &out) {
        out << true;
        out.beginType(Archive::TypeCode::Vector, true);
        out << quint32(0);
        // Curves 1 and 2 were not set, so each is written in full with its two default points;
        // defaults are not left out of the stream.
        for (int c = 1; c <= 2; ++c) {
            out.beginType(Archive::TypeCode::Vector, true);
            out << quint32(2) << 0.0 << 0.0 << 1.0 << 1.0;
        }
        out.beginType(Archive::TypeCode::Vector, true);
        out << quint32(3) << 0.5 << 0.25 << 1.0 << 0.75 << 0.0 << 2.0;
    });
    // The check after this one skips the first byte, the enabled flag. The six bytes it looks at
    // are the vector tag 6 and the 32-bit count 0 of the emptied Master curve.
    EXPECT_BYTES(written, expected);
    // The binary form of a vector block is its 16-bit tag.
    EXPECT_BYTES(written.mid(1, 6), bytes({0x00, 0x06, 0x00, 0x00, 0x00, 0x00}));

    // Reading replaces each list, whatever it held.
    ColourCurves start;
    start.setControlPoints(ColourCurves::Curve::Master, {{0.1, 0.1}, {0.2, 0.2}, {0.3, 0.3}});
    EXPECT_EQ(readAt(written, ProjectStreamVersion, start), curves);
}

TEST(ColourCurvesTest, APointCountBeyondTheDataFails)
{
    const QByteArray data = streamOf([](OutStream &out) {
        out << false;
        out.beginType(Archive::TypeCode::Vector, true);
        // A point takes 16 bytes, so 0x10000000 points need 2^32 bytes. That product is 0 in
        // 32-bit arithmetic and would then seem to fit, so the bound has to hold without such a
        // wrap.
        out << quint32(0x10000000) << 0.0 << 0.0;
    });
    BytesInStream in(data);
    ColourCurves curves;
    EXPECT_THROW(in.stream() >> curves, std::runtime_error);
}

TEST(ColourReplaceTest, DefaultsAndComparison)
{
    // The defaults matter beyond new objects: when an old stream lacks a field, the reader leaves
    // the default in place.
    const ColourReplace replace;
    EXPECT_EQ(replace.source, QColor(0, 0, 0, 255));
    EXPECT_EQ(replace.colourTolerance, 200);
    EXPECT_EQ(replace.brightnessTolerance, 500);
    EXPECT_EQ(replace.softness, 100);
    EXPECT_EQ(replace.strength, 1000);
    EXPECT_TRUE(replace.applyToHue);
    EXPECT_FALSE(replace.applyToSaturation);

    ColourReplace other = replace;
    EXPECT_EQ(other, replace);
    // The same colour in another colour model is another value.
    other.target = QColor(0, 0, 0).toHsv();
    EXPECT_NE(other, replace);
    other.reset();
    EXPECT_EQ(other, replace);
    other.viewMatte = true;
    EXPECT_NE(other, replace);
}

TEST(ColourReplaceTest, StreamsTolerancesColoursFlagsAndMethod)
{
    ColourReplace replace;
    replace.colourTolerance = 150;
    replace.brightnessTolerance = 400;
    replace.softness = 50;
    replace.strength = 900;
    // Colour components are stored as 32-bit integers, red, green, blue, whereas the tolerances
    // and the method take 16 bits. Alpha is not stored.
    replace.source = QColor(10, 20, 30);
    replace.target = QColor(200, 100, 0);
    replace.enabled = true;
    // The hue flag is not set here but is written as 1, because it is on by default.
    replace.applyToBrightness = true;
    replace.method = 1;
    const QByteArray written = streamOf([&](OutStream &out) { out << replace; });
    EXPECT_BYTES(written, bytes({0x00, 0x96, 0x01, 0x90, 0x00, 0x32, 0x03, 0x84, // tolerances, softness, strength
                                 0,    0,    0,    10,   0,    0,    0,    20,   0, 0, 0, 30, // source
                                 0,    0,    0,    200,  0,    0,    0,    100,  0, 0, 0, 0, // target
                                 0x01, 0x01, 0x00, 0x01, 0x00, // enabled, hue, saturation, brightness, matte
                                 0x00, 0x01})); // method
    EXPECT_EQ(valueRoundTrip(replace), replace);
}

// Versions up to 163 hold two dropped values where the colour tolerance now stands.
TEST(ColourReplaceTest, OldStreamsKeepTheColourTolerance)
{
    // The two versions lie on either side of the change. At 163 the values 11 and 22 must both be
    // consumed and dropped: a reader that took only one would report 22 as the brightness
    // tolerance.
    for (uint16_t version : {163, 164}) {
        const QByteArray data = streamOf(
            [&](OutStream &out) {
                if (version <= 163)
                    out << qint16(11) << qint16(22);
                else
                    out << qint16(33);
                out << qint16(44) << qint16(55) << qint16(66);
                out << qint32(1) << qint32(2) << qint32(3) << qint32(4) << qint32(5) << qint32(6);
                // The hue flag is written as false because its default is true, so the check below
                // proves that it was read.
                out << true << false << true << true << false << qint16(0);
            },
            version);
        const ColourReplace read = readAt<ColourReplace>(data, version);
        // The old layout has no colour tolerance to offer, so the default of 200 stays.
        EXPECT_EQ(read.colourTolerance, version <= 163 ? 200 : 33) << version;
        EXPECT_EQ(read.brightnessTolerance, 44) << version;
        EXPECT_EQ(read.softness, 55) << version;
        EXPECT_EQ(read.strength, 66) << version;
        EXPECT_EQ(read.source, QColor(1, 2, 3)) << version;
        EXPECT_EQ(read.target, QColor(4, 5, 6)) << version;
        EXPECT_FALSE(read.applyToHue) << version;
    }
}

TEST(ColourReplaceTest, ComponentsOutsideTheByteRangeAreClamped)
{
    const QByteArray data = streamOf([](OutStream &out) {
        out << qint16(1) << qint16(2) << qint16(3) << qint16(4);
        // The source becomes (0, 255, 128) and the target (0, 255, 255). The largest 32-bit value
        // shows that clamping happens before the number is narrowed.
        out << qint32(-5) << qint32(300) << qint32(128) << qint32(0) << qint32(255) << qint32(0x7FFFFFFF);
        out << false << false << false << false << false << qint16(0);
    });
    const ColourReplace read = readAt<ColourReplace>(data, ProjectStreamVersion);
    // QColor turns invalid when a component lies outside 0 to 255, so clamping has to come before
    // the colour is built.
    EXPECT_TRUE(read.source.isValid());
    EXPECT_EQ(read.source, QColor(0, 255, 128));
    EXPECT_EQ(read.target, QColor(0, 255, 255));

    // Each of the six components at both sides of both bounds, the others distinct and in range.
    const struct
    {
        qint32 stored;
        int read;
    } bounds[] = {{-1, 0}, {0, 0}, {1, 1}, {254, 254}, {255, 255}, {256, 255}};
    // The other five components keep distinct values, which also exposes swapped ones. For
    // component 4 with 256 stored, the target must be (44, 255, 66) and the source (11, 22, 33).
    for (int component = 0; component < 6; ++component) {
        for (const auto &b : bounds) {
            SCOPED_TRACE(testing::Message() << "component " << component << " stored " << b.stored);
            int expected[6] = {11, 22, 33, 44, 55, 66};
            const QByteArray stream = streamOf([&](OutStream &out) {
                out << qint16(1) << qint16(2) << qint16(3) << qint16(4);
                for (int i = 0; i < 6; ++i)
                    out << (i == component ? b.stored : qint32(expected[i]));
                out << false << false << false << false << false << qint16(0);
            });
            expected[component] = b.read;
            const ColourReplace clamped = readAt<ColourReplace>(stream, ProjectStreamVersion);
            EXPECT_EQ(clamped.source, QColor(expected[0], expected[1], expected[2]));
            EXPECT_EQ(clamped.target, QColor(expected[3], expected[4], expected[5]));
        }
    }
}

TEST(ColourSpaceTest, PresetsOfTheFourKinds)
{
    const struct
    {
        quint32 kind;
        quint16 values[10]; // red, green, blue, white (x, y), temperature, gamma
    } cases[] = {
        {1, {0xA3D7, 0x547A, 0x4A3D, 0x9999, 0x2666, 0x0F5C, 0x5020, 0x5439, 6504, 0x2400}},
        {2, {0xA147, 0x570A, 0x4F5C, 0x9851, 0x27AE, 0x11EB, 0x500D, 0x5439, 6504, 0x2800}},
        {3, {0xA3D7, 0x547A, 0x4CCC, 0x9999, 0x2666, 0x0F5C, 0x500D, 0x5439, 6504, 0x2599}},
        {4, {0xA3D7, 0x547A, 0x4CCC, 0x9999, 0x2666, 0x0F5C, 0x500D, 0x5439, 6504, 0x2333}},
    };
    for (const auto &c : cases) {
        // A known kind yields a complete colour space, with its own kind filled in and the flag
        // off.
        const std::optional<ColourSpace> preset = colourSpacePreset(c.kind);
        ASSERT_TRUE(preset) << c.kind;
        const quint16 got[10] = {preset->redX,  preset->redY,   preset->greenX, preset->greenY,      preset->blueX,
                                 preset->blueY, preset->whiteX, preset->whiteY, preset->temperature, preset->gamma};
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(got[i], c.values[i]) << "kind " << c.kind << " field " << i;
        EXPECT_EQ(preset->kind, c.kind);
        EXPECT_FALSE(preset->flag);

        // Applying a preset overwrites the whole value: the flag set here must be off again
        // afterwards, and the ten zero or default numbers must be replaced.
        ColourSpace space;
        space.kind = c.kind;
        space.flag = true;
        space.applyPreset();
        EXPECT_EQ(space, *preset) << c.kind;
    }
    // Kinds just below and above the four known ones have no preset. Applying it then leaves the
    // value alone, including the flag and the odd red coordinate.
    for (quint32 kind : {0u, 5u, 255u}) {
        EXPECT_FALSE(colourSpacePreset(kind)) << kind;
        ColourSpace space;
        space.kind = kind;
        space.flag = true;
        space.redX = 7;
        const ColourSpace before = space;
        space.applyPreset();
        EXPECT_EQ(space, before) << kind;
    }
}

TEST(ColourSpaceTest, StreamsKindAsAByteThenFlagAndTenValues)
{
    ColourSpace space = *colourSpacePreset(3);
    // The flag is switched on because the preset has it off, and two different leading bytes tell
    // kind and flag apart. The kind takes one byte here, so the record is 2 + 10 * 2 = 22 bytes
    // long.
    space.flag = true;
    const QByteArray written = streamOf([&](OutStream &out) { out << space; });
    EXPECT_BYTES(written, bytes({0x03, 0x01, // kind, flag
                                 0xA3, 0xD7, 0x54, 0x7A, 0x4C, 0xCC, 0x99, 0x99, 0x26, 0x66, 0x0F, 0x5C, // primaries
                                 0x50, 0x0D, 0x54, 0x39, // white
                                 0x19, 0x68, 0x25, 0x99})); // temperature 6504, gamma
    EXPECT_EQ(valueRoundTrip(space), space);
}

// Streams up to version 38 could hold temperatures the unit no longer supports.
TEST(ColourSpaceTest, OldTemperaturesAboveElevenThousandAreCorrected)
{
    // A corrected record must hold the white point that belongs to 11000 K, not the one stored
    // beside the old temperature.
    const FixedDaylightXy white11000 = colourTemperatureToFixedXy(11000);
    const struct
    {
        // The correction needs both a version of at most 38 and a temperature above 11000. Exactly
        // 11000 keeps its stored white point, and from version 39 on even 12000 passes unchanged.
        uint16_t version;
        quint16 temperature;
        quint16 expectedTemperature;
        bool corrected;
    } cases[] = {
        {38, 12000, 11000, true},  {38, 11001, 11000, true},     {38, 11000, 11000, false},
        {39, 12000, 12000, false}, {502, 0xFFFF, 0xFFFF, false},
    };
    for (const auto &c : cases) {
        const QByteArray data = streamOf(
            [&](OutStream &out) {
                out << quint8(3) << false;
                // The primaries are simply 0 to 5, so the last check, blue y equal to 5, shows
                // that the correction does not spill into them.
                for (int i = 0; i < 6; ++i)
                    out << quint16(i);
                out << quint16(0x1111) << quint16(0x2222) << c.temperature << quint16(0x1000);
            },
            c.version);
        const ColourSpace read = readAt<ColourSpace>(data, c.version);
        EXPECT_EQ(read.temperature, c.expectedTemperature) << c.version << " " << c.temperature;
        EXPECT_EQ(read.whiteX, c.corrected ? white11000.x : 0x1111) << c.version << " " << c.temperature;
        EXPECT_EQ(read.whiteY, c.corrected ? white11000.y : 0x2222) << c.version << " " << c.temperature;
        EXPECT_EQ(read.blueY, 5);
    }
}

TEST(ColourSpaceTest, DaylightLocusAsFixedFractions)
{
    // The CIE daylight locus: x from the two cubic fits in 1/T, y = -3x² + 2.87x - 0.275.
    const auto daylight = [](double t) {
        // The two fits meet at 7000 K, which still belongs to the warm one; the list below has
        // both 7000 and 7001 to cover the switch.
        const bool warm = t <= 7000;
        const double x = (warm ? 0.244063 : 0.23704) + (warm ? 0.09911 : 0.24748) * 1e3 / t +
            (warm ? 2.9678 : 1.9018) * 1e6 / (t * t) + (warm ? -4.607 : -2.0064) * 1e9 / (t * t * t);
        return std::make_pair(x, -3 * x * x + 2.87 * x - 0.275);
    };
    // 6500 K: x 0.312779, y 0.329183, y first.
    EXPECT_EQ(colourTemperatureToFixedXy(6500), (FixedDaylightXy{21573, 20498}));
    EXPECT_NEAR(daylight(6500).first, 0.312779, 1e-6);
    EXPECT_NEAR(daylight(6500).second, 0.329183, 1e-6);

    const quint16 temperatures[] = {2000, 4000, 5000, 6504, 7000, 7001, 9300, 11000, 25000, 65535};
    for (quint16 t : temperatures) {
        const auto [x, y] = daylight(t);
        const FixedDaylightXy fixed = colourTemperatureToFixedXy(t);
        // The cast cuts off the fraction and the production code has to do the same. At 6500 K,
        // 0.329183 * 65536 is about 21573.3 and is stored as 21573.
        EXPECT_EQ(fixed.x, quint16(x * 65536)) << t;
        EXPECT_EQ(fixed.y, quint16(y * 65536)) << t;
    }
    // Below the locus' range the temperature is raised to its lowest, so 0 no longer divides by zero.
    const FixedDaylightXy lowest = colourTemperatureToFixedXy(LowestDaylightTemperatureK);
    // Even 1999 is raised, while 2000 in the list above still follows the formula itself.
    for (quint16 t : {0, 1, 1000, 1999})
        EXPECT_EQ(colourTemperatureToFixedXy(t), lowest) << t;
}

TEST(ColourSpaceTest, GammaCurveParametersPerKind)
{
    // The last expected number is the target divided by the kind's gamma, truncated. Gammas carry
    // 12 fraction bits, so 0x1400 is 1.25, and over 2.5 it gives 0.5 * 4096 = 2048. Kind 4 has its
    // own first four numbers whatever the target. The largest target over the smallest gamma,
    // 65535 / 2.2, gives 29788 and still fits the signed 16-bit result.
    const struct
    {
        quint32 kind;
        quint16 target;
        std::array<qint16, 5> expected;
    } cases[] = {
        {3, 0x2599, {0, 0, 0, 0x2599, 4095}}, // 2.35 over 2.35, truncated just below 1.0
        {4, 0x2333, {317, 2650, 3604, 9830, 4095}},
        {1, 0x2400, {0, 0, 0, 0x2400, 4096}},
        {2, 0x2800, {0, 0, 0, 0x2800, 4096}},
        {2, 0x1400, {0, 0, 0, 0x2800, 2048}}, // 1.25 / 2.5
        {0, 0x2333, {0, 0, 0, 0x2333, 4095}},
        {9, 0x4666, {0, 0, 0, 0x2333, 8191}}, // an unknown kind is a 2.2 power curve
        {3, 0x0000, {0, 0, 0, 0x2599, 0}},
        {4, 0xFFFF, {317, 2650, 3604, 9830, 29788}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(gammaCurveParameters(c.kind, c.target), c.expected) << c.kind << " " << c.target;
}

TEST(ColourParametersTest, DefaultsAndReset)
{
    ColourParameters parameters;
    EXPECT_FALSE(parameters.luminance);
    EXPECT_FALSE(parameters.overdrive);
    EXPECT_FALSE(parameters.brightnessLimitEnabled);
    EXPECT_EQ(parameters.brightnessLimit, 10000);
    EXPECT_EQ(parameters.colourSpace, ColourSpace());
    EXPECT_EQ(parameters.lowEndBoost, 0);
    EXPECT_TRUE(parameters.umbrelEnabled);
    EXPECT_TRUE(parameters.extendedBitDepthEnabled);
    EXPECT_TRUE(parameters.calvioEnabled);

    parameters.luminance = 800;
    parameters.overdrive = true;
    parameters.calvioEnabled = false;
    // The kind survives a reset: the colour space goes back to the preset of kind 2, which undoes
    // the changed gamma, and not to the default colour space.
    parameters.colourSpace.kind = 2;
    parameters.colourSpace.gamma = 0x1234;
    EXPECT_NE(parameters, ColourParameters());
    parameters.reset();
    EXPECT_FALSE(parameters.luminance);
    EXPECT_TRUE(parameters.calvioEnabled);
    EXPECT_EQ(parameters.colourSpace, *colourSpacePreset(2));
}

TEST(ColourParametersTest, LuminanceComparesByPresenceAndValue)
{
    ColourParameters a;
    ColourParameters b;
    EXPECT_EQ(a, b);
    // A luminance of 0 is a set value and differs from none at all, so the two must not be merged
    // in a comparison.
    b.luminance = 0;
    EXPECT_NE(a, b);
    a.luminance = 0;
    EXPECT_EQ(a, b);
    a.luminance = 1;
    EXPECT_NE(a, b);
}

TEST(ColourParametersTest, LimitOverride)
{
    // The result is the record's own luminance, or the common one if it has none, capped at the
    // maximum; overdrive doubles that cap. So 1500 with overdrive and a maximum of 500 gives 1000.
    // A luminance of 0 counts as set and gives 0, not the common 600.
    const struct
    {
        std::optional<quint16> luminance;
        bool overdrive;
        quint16 common;
        quint16 maximum;
        quint16 expected;
    } cases[] = {
        {std::nullopt, false, 600, 500, 500},
        {std::nullopt, true, 600, 500, 600},
        {1500, true, 600, 500, 1000},
        {1500, false, 600, 2000, 1500},
        {0, false, 600, 500, 0},
        {std::nullopt, false, 0xFFFF, 0xFFFF, 0xFFFF},
        // Doubling saturates instead of losing the top bit in 16 bits.
        {std::nullopt, true, 0xFFFF, 0x8000, 0xFFFF},
        {40000, true, 0, 0x9000, 40000},
    };
    for (const auto &c : cases) {
        ColourParameters parameters;
        parameters.luminance = c.luminance;
        parameters.overdrive = c.overdrive;
        EXPECT_EQ(parameters.applyLimitOverride(c.common, c.maximum), c.expected)
            << c.luminance.value_or(0) << " " << c.overdrive << " " << c.common << " " << c.maximum;
    }
    // The brightness limit is not part of it.
    ColourParameters limited;
    // A limit of 100 would show at once if it took part, but the result is still the smaller of
    // 600 and 700.
    limited.brightnessLimitEnabled = true;
    limited.brightnessLimit = 100;
    EXPECT_EQ(limited.applyLimitOverride(600, 700), 600);
}

// Writes a colour parameters record in the layout of the given version.
QByteArray parametersStream(uint16_t version, std::optional<quint16> luminance)
{
    return streamOf(
        [&](OutStream &out) {
            writeValueBlock(out, *colourSpacePreset(1));
            // From 404 on the optional has a block of its own. From 320 to 403 the presence flag
            // stands bare, and before that there is only a number, so an absent luminance cannot
            // be expressed.
            if (version >= 404) {
                out.beginType(Archive::TypeCode::Optional, true);
                out << luminance.has_value();
                if (luminance)
                    out << *luminance;
            } else if (version >= 320) {
                out << luminance.has_value();
                if (luminance)
                    out << *luminance;
            } else {
                out << luminance.value_or(0);
            }
            if (version >= 180)
                out << quint16(33) << false; // low end boost, Umbrel
            if (version >= 320)
                out << true << true; // overdrive, Calvio
            // Stream order is not the order of introduction: these two fields arrived at 423 but
            // stand before the bit depth flag, which dates from 403.
            if (version >= 423)
                out << true << quint16(4000); // brightness limit enabled, limit
            if (version >= 403)
                out << false; // extended bit depth
            // The oldest streams end in four more values that the record has no field for. The
            // reader still has to consume them, or the check for leftover bytes fails.
            if (version <= 4)
                out << quint16(1) << quint16(2) << quint16(3) << quint16(4);
        },
        version);
}

TEST(ColourParametersTest, ReadsEveryStreamLayout)
{
    const struct
    {
        // The versions come mostly in pairs around a layout change, such as 179 and 180 or 422 and
        // 423. Fields a version does not have must show their defaults, so the written values
        // differ from those: 33 instead of 0, 4000 instead of 10000.
        uint16_t version;
        std::optional<quint16> written;
        std::optional<quint16> luminance;
        quint16 lowEndBoost;
        bool umbrel;
        bool overdrive;
        bool calvio;
        bool limitEnabled;
        quint16 limit;
        bool extendedBitDepth;
    } cases[] = {
        {4, 250, 250, 0, true, false, false, false, 10000, true},
        {5, 250, 250, 0, true, false, false, false, 10000, true},
        {179, 0, 0, 0, true, false, false, false, 10000, true},
        {180, 700, 700, 33, false, false, false, false, 10000, true},
        {319, 700, 700, 33, false, false, false, false, 10000, true},
        {320, std::nullopt, std::nullopt, 33, false, true, true, false, 10000, true},
        {320, 900, 900, 33, false, true, true, false, 10000, true},
        {402, 900, 900, 33, false, true, true, false, 10000, true},
        {403, 900, 900, 33, false, true, true, false, 10000, false},
        {404, std::nullopt, std::nullopt, 33, false, true, true, false, 10000, false},
        {410, 900, 900, 33, false, true, true, false, 10000, false},
        {422, 900, 900, 33, false, true, true, false, 10000, false},
        {423, 900, 900, 33, false, true, true, true, 4000, false},
        {502, std::nullopt, std::nullopt, 33, false, true, true, true, 4000, false},
    };
    // The colour space heads each layout and has to come through unchanged, whatever follows it.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        const ColourParameters read = readAt<ColourParameters>(parametersStream(c.version, c.written), c.version);
        EXPECT_EQ(read.colourSpace, *colourSpacePreset(1));
        EXPECT_EQ(read.luminance, c.luminance);
        EXPECT_EQ(read.lowEndBoost, c.lowEndBoost);
        EXPECT_EQ(read.umbrelEnabled, c.umbrel);
        EXPECT_EQ(read.overdrive, c.overdrive);
        EXPECT_EQ(read.calvioEnabled, c.calvio);
        EXPECT_EQ(read.brightnessLimitEnabled, c.limitEnabled);
        EXPECT_EQ(read.brightnessLimit, c.limit);
        EXPECT_EQ(read.extendedBitDepthEnabled, c.extendedBitDepth);
    }
}

TEST(ColourParametersTest, WritesTheCurrentLayout)
{
    ColourParameters parameters;
    parameters.colourSpace = *colourSpacePreset(4);
    parameters.luminance = 1200;
    parameters.lowEndBoost = 5;
    parameters.overdrive = true;
    parameters.brightnessLimitEnabled = true;
    parameters.brightnessLimit = 3000;
    // This is the only flag that is off, so its place at the end of the bytes can be told from the
    // four flags before it.
    parameters.extendedBitDepthEnabled = false;
    const QByteArray written = streamOf([&](OutStream &out) { out << parameters; });
    const QByteArray space = streamOf([&](OutStream &out) { out << parameters.colourSpace; });
    QByteArray expected = bytes({0x00, 0x7B}) + space; // block 123
    expected += bytes({0x00, 0x25, 0x01, 0x04, 0xB0}); // optional block: present, 1200
    expected += bytes({0x00, 0x05, 0x01, 0x01, 0x01, 0x01, 0x0B, 0xB8, 0x00}); // boost .. extended bit depth
    EXPECT_BYTES(written, expected);
    EXPECT_EQ(valueRoundTrip(parameters), parameters);
    // The second trip covers the optional block with a presence flag and no value.
    parameters.luminance.reset();
    EXPECT_EQ(valueRoundTrip(parameters), parameters);
}

} // namespace
