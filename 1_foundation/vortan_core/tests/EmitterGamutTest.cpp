/*
 * Checks how a hue and saturation become a chromaticity, how that point is pulled into the gamut
 * of a light engine, and how engine values, filters and raw records are turned back.
 * RecordingEngine stands in for a real emitter model: the conversion under test hands it a target,
 * the engine keeps that target and a fixed answer goes back, so a test can compare both ends of
 * the path. White is the shared reference: the tests pass white6500() to the conversions, and
 * gamut points are measured along the line from that white. The engine's capability bits decide
 * whether a conversion may ask it or has to return its empty result.
 */
#include "vortan_core/EmitterGamut.h"

#include "vortan_core/ColourScience.h"

#include "TestSpectra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace {

// Derived from the same spectrum the tests pass as the illuminant, so it can be compared with
// results to the last few bits.
CieUv whiteUv()
{
    return spectrumToUv(white6500());
}

// The BT.709 primaries in u'v': a triangle well inside the spectral locus.
std::vector<CieUv> rec709Gamut()
{
    std::vector<CieUv> corners;
    // Only the first element names std::pair; the braced ones take their type from it. The
    // luminance of 1.0 has no influence on the chromaticity.
    for (const auto &[x, y] : {std::pair{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}})
        corners.push_back(xyzToUv(yxyToXyz({1.0, x, y})));
    return corners;
}

// An emitter model that records what it is asked and answers with fixed values.
class RecordingEngine : public LightEngine
{
public:
    // The gamut goes to the base class, from where the conversions read it; the capability bits
    // tell them which of the overrides below they may call.
    explicit RecordingEngine(uint32_t capabilities, std::vector<CieUv> gamut = rec709Gamut())
        : LightEngine(std::move(gamut), capabilities)
    { }

    // The interface is const, so what is seen can be stored only because the recording fields are
    // mutable.
    int chromaticityToRgb(const CieUv &target, CieXyz &rgb, double level) const override
    {
        seenTarget = target;
        seenLevel = level;
        // Fixed and independent of the level, so a test can tell whether the caller applied the
        // value afterwards.
        rgb = {10, 20, 30};
        return 1;
    }
    int rgbToChromaticity(const CieXyz &rgb, CieUv &chromaticity) const override
    {
        seenRgb = rgb;
        chromaticity = reportedUv;
        return 1;
    }
    int chromaticityToChannels(const CieUv &target, std::vector<double> &levels, double level) const override
    {
        seenTarget = target;
        seenLevel = level;
        // Echoes the request as three levels, which lets a test read target and level from the
        // result alone.
        levels = {target.u, target.v, level};
        return 1;
    }
    bool channelChromaticity(int channel, CieUv &chromaticity, double &level) const override
    {
        // Channel 0 is the one channel this engine knows; another number takes the failure path
        // and leaves both outputs untouched.
        if (channel != 0)
            return false;
        chromaticity = reportedUv;
        level = 0.75;
        return true;
    }

    // Not mutable, unlike the fields below: a test that sets it needs an engine that is not const.
    CieUv reportedUv;
    // The start values of -1 are no real chromaticity or level, so a target that was not passed on
    // shows up in a comparison.
    mutable CieUv seenTarget{-1, -1};
    mutable double seenLevel = -1;
    mutable CieXyz seenRgb;
};

// Has the low four bits set. Tests that need an engine with less pass a single
// LightEngineCapability or 0 instead.
constexpr uint32_t allCapabilities = 15;

Spectrum flat(double transmission)
{
    Spectrum s;
    s.samples.fill(transmission);
    return s;
}

// Passes only the samples from firstNm to lastNm.
ColourFilter bandPass(const std::string &name, int firstNm, int lastNm)
{
    // Starts fully opaque and raises the samples inside the band to 1. Both ends belong to the
    // band.
    ColourFilter filter{flat(0.0), name};
    for (int i = 0; i < SpectrumSampleCount; ++i) {
        const int nm = Spectrum::wavelengthNm(i);
        if (nm >= firstNm && nm <= lastNm)
            filter.transmission[i] = 1.0;
    }
    return filter;
}

// The shorter way round the circle: 359 and 1 differ by 358, and 360 - 358 gives 2. Round-trip
// tests need it because a hue near 0 may come back just below 360.
double hueDifference(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

TEST(MultiplySpectra, SampleBySampleAlsoInPlace)
{
    Spectrum a = flat(2.0);
    // One sample that differs shows that each is multiplied with its own partner: 3 * 0.25 is
    // 0.75, the others give 2 * 0.25 = 0.5. These values are exact in binary, so EXPECT_EQ is
    // right here.
    a[7] = 3.0;
    const Spectrum b = flat(0.25);
    Spectrum out;
    multiplySpectra(a, b, out);
    EXPECT_EQ(out[0], 0.5);
    EXPECT_EQ(out[7], 0.75);
    // The output is also the first operand, so a sample must not be needed again once its product
    // is written.
    multiplySpectra(a, b, a);
    EXPECT_EQ(a.samples, out.samples);
}

TEST(HueSaturationToUv, InverseOfUvToHueSaturation)
{
    // Steps of 7 degrees give 52 hues from 0 to 357, most of them off the round multiples of 10.
    for (int hue = 0; hue < 360; hue += 7) {
        for (double saturation : {0.2, 0.6, 1.0}) {
            CieUv uv;
            hueSaturationToUv({double(hue), saturation, 1}, white6500(), uv);
            HueSaturationValue back;
            uvToHueSaturation(uv, white6500(), back);
            EXPECT_NEAR(hueDifference(back.hue, hue), 0, 1e-8) << hue << " " << saturation;
            EXPECT_NEAR(back.saturation, saturation, 1e-9) << hue << " " << saturation;
        }
    }
    // Saturation 0 is the white; the ends of the table are reachable; beyond them nothing changes.
    CieUv uv{9, 9};
    // The point starts at (9, 9), far from a real chromaticity, so the check proves that the white
    // was written.
    hueSaturationToUv({123, 0, 1}, white6500(), uv);
    EXPECT_NEAR(uv.u, whiteUv().u, 1e-15);
    // Negative hues down to -60 are valid; at full saturation this one is exactly the first point
    // of the table.
    hueSaturationToUv({-60, 1, 1}, white6500(), uv);
    EXPECT_DOUBLE_EQ(uv.u, locusHueTable()[0].uv.u);
    // Just outside each end, and NaN, for which every ordered comparison is false. In these cases
    // the output keeps its old value.
    for (double hue : {-60.5, 360.5, double(NAN)}) {
        CieUv unchanged{9, 9};
        hueSaturationToUv({hue, 1, 1}, white6500(), unchanged);
        EXPECT_EQ(unchanged.u, 9) << hue;
    }
}

TEST(FromInvertedRgb, InverseOfToInvertedRgb)
{
    for (int hue = 0; hue < 360; hue += 15) {
        for (double saturation : {0.25, 0.5, 1.0}) {
            for (double value : {0.1, 0.5, 1.0}) {
                const HueSaturationValue hsv{double(hue), saturation, value};
                const HueSaturationValue back = HueSaturationValue::fromInvertedRgb(hsv.toInvertedRgb());
                EXPECT_NEAR(hueDifference(back.hue, hue), 0, 1e-9) << hue << " " << saturation << " " << value;
                EXPECT_NEAR(back.saturation, saturation, 1e-12) << hue << " " << saturation << " " << value;
                EXPECT_NEAR(back.value, value, 1e-12) << hue << " " << saturation << " " << value;
            }
        }
    }
    // Grey has no hue; black has no saturation and no value; channels above 255 count as 0.
    const HueSaturationValue grey = HueSaturationValue::fromInvertedRgb({100, 100, 100});
    // With equal channels a hue would be a division by zero, so 0 is the agreed answer.
    EXPECT_EQ(grey.hue, 0);
    EXPECT_EQ(grey.saturation, 0);
    // The channels are inverted: 100 means 255 - 100 = 155 of 255 parts of light.
    EXPECT_NEAR(grey.value, 155.0 / 255, 1e-12);
    const HueSaturationValue black = HueSaturationValue::fromInvertedRgb({300, 255, 255});
    EXPECT_EQ(black.value, 0);
    EXPECT_EQ(black.saturation, 0);
    // A negative channel would give (255 + 100) / 255, which is above 1; the value is capped at 1.
    const HueSaturationValue bright = HueSaturationValue::fromInvertedRgb({-100, 255, 255});
    EXPECT_EQ(bright.value, 1);
}

TEST(GamutEdgeRatio, SquareAroundTheWhite)
{
    const std::vector<CieUv> square = {{0.1, 0.1}, {0.3, 0.1}, {0.3, 0.3}, {0.1, 0.3}};
    // The white is the centre, so every edge is 0.1 away and the expected ratios can be worked out
    // by hand.
    const CieUv w = {0.2, 0.2};
    // The ratio is the distance of the point from the white divided by that of the edge in the
    // same direction. For (0.25, 0.24) the right edge is met first, so it is 0.05 / 0.1 = 0.5; for
    // (0.15, 0.11) it is the bottom edge, 0.09 / 0.1 = 0.9.
    const struct
    {
        CieUv point;
        double ratio;
    } cases[] = {
        {{0.25, 0.2}, 0.5}, // right edge, across the wrap of the corner angles
        {{0.3, 0.2}, 1.0},   {{0.4, 0.2}, 2.0},   {{0.2, 0.25}, 0.5}, // top
        {{0.05, 0.2}, 1.5}, // left
        {{0.2, 0.12}, 0.8}, // bottom
        {{0.25, 0.24}, 0.5}, {{0.15, 0.11}, 0.9},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(gamutEdgeRatio(w, square, c.point), c.ratio, 1e-12) << c.point.u << " " << c.point.v;

    // Without an edge to meet, with no corner or with a single one, the ratio is infinite and the
    // point counts as outside.
    EXPECT_EQ(gamutEdgeRatio(w, {}, {0.25, 0.2}), inf);
    EXPECT_EQ(gamutEdgeRatio(w, {{0.3, 0.3}}, {0.25, 0.2}), inf);
}

TEST(ClampIntoGamut, InsideStaysOutsideMovesJustInside)
{
    const std::vector<CieUv> square = {{0.1, 0.1}, {0.3, 0.1}, {0.3, 0.3}, {0.1, 0.3}};
    const CieUv w = {0.2, 0.2};
    CieUv inside = {0.25, 0.24};
    EXPECT_TRUE(clampIntoGamut(w, square, inside));
    // Exact comparison on purpose: a point inside must not be recomputed, not even with a rounding
    // error.
    EXPECT_EQ(inside.u, 0.25);
    EXPECT_EQ(inside.v, 0.24);

    CieUv outside = {0.4, 0.2};
    EXPECT_FALSE(clampIntoGamut(w, square, outside));
    // The edge is 0.1 from the white; dividing by 1.00001 stops the point a hair before it, at
    // about 0.299999. On the edge itself rounding could make it count as outside again.
    EXPECT_NEAR(outside.u, 0.2 + 0.1 / 1.00001, 1e-15);
    EXPECT_NEAR(outside.v, 0.2, 1e-15);
    EXPECT_LT(gamutEdgeRatio(w, square, outside), 1.0);

    // No usable gamut: every point moves onto the white.
    CieUv lost = {0.25, 0.2};
    EXPECT_FALSE(clampIntoGamut(w, {{0.3, 0.3}}, lost));
    EXPECT_EQ(lost.u, w.u);
    EXPECT_EQ(lost.v, w.v);
}

TEST(HsvToEngineRgb, WithoutAnEngineThePlainInvertedColour)
{
    const HueSaturationValue hsv{200, 0.7, 0.8};
    HueSaturationValue used;
    const CieXyz rgb = hsvToEngineRgb(hsv, white6500(), nullptr, used);
    // With a null engine there is no gamut to respect, so the colour and the reported hue and
    // saturation are those asked for.
    const CieXyz expected = hsv.toInvertedRgb();
    EXPECT_EQ(rgb.X, expected.X);
    EXPECT_EQ(rgb.Z, expected.Z);
    EXPECT_EQ(used.hue, 200);
    EXPECT_EQ(used.saturation, 0.7);
}

TEST(HsvToEngineRgb, TargetsInsideAndOutsideTheGamut)
{
    const RecordingEngine engine(allCapabilities);
    // Saturation 0.2 is well inside the BT.709 triangle; saturation 1 is on the spectral locus.
    const struct
    {
        // The saturation chooses the branch: the same hue is taken once inside and once outside
        // the triangle.
        double saturation;
        bool inside;
    } cases[] = {{0.2, true}, {1.0, false}};
    for (const auto &c : cases) {
        const HueSaturationValue hsv{100, c.saturation, 0.5};
        CieUv wanted;
        // The unclamped target, to compare with what the engine was asked.
        hueSaturationToUv(hsv, white6500(), wanted);
        HueSaturationValue used;
        const CieXyz rgb = hsvToEngineRgb(hsv, white6500(), &engine, used);
        // The engine's colour with the value applied: 255 - (255 - c) v.
        EXPECT_EQ(rgb.X, 132.5);
        // For the engine's answer of 20 and a value of 0.5 this is 255 - 235 * 0.5 = 137.5;
        // likewise 10 gives 132.5 and 30 gives 142.5.
        EXPECT_EQ(rgb.Y, 137.5);
        EXPECT_EQ(rgb.Z, 142.5);
        EXPECT_EQ(engine.seenLevel, 0.5);
        EXPECT_EQ(used.value, 0.5);
        // The hue survives in both cases, since clamping moves the point along its line to the
        // white.
        EXPECT_NEAR(used.hue, 100, 1e-8);
        if (c.inside) {
            EXPECT_EQ(engine.seenTarget.u, wanted.u);
            EXPECT_EQ(used.saturation, c.saturation);
        } else {
            // The engine got the clamped point, whose ratio to the edge is the inverse of the
            // clamping margin.
            EXPECT_NEAR(gamutEdgeRatio(whiteUv(), engine.gamut(), engine.seenTarget), 1 / 1.00001, 1e-9);
            // The caller is told the saturation that was reached, not the one it wanted.
            EXPECT_LT(used.saturation, 0.99);
        }
    }
    EXPECT_EQ(hsvToEngineRgbOnly({100, 0.2, 0.5}, white6500(), &engine).X, 132.5);

    // An engine that can do channels but not rgb: the conversion may not ask it and returns zeros
    // instead.
    const RecordingEngine channelsOnly(uint32_t(LightEngineCapability::ChromaticityToChannels));
    const CieXyz none = hsvToEngineRgbOnly({100, 0.2, 0.5}, white6500(), &channelsOnly);
    EXPECT_EQ(none.X, 0);
    EXPECT_EQ(none.Y, 0);
    EXPECT_EQ(none.Z, 0);
}

TEST(HsvToEngineChannels, LevelsOrAnEmptyList)
{
    const RecordingEngine engine(allCapabilities);
    std::vector<double> levels;
    HueSaturationValue used;
    // Saturation 1 lies outside the gamut, so the levels must carry the clamped target.
    hsvToEngineChannels({300, 1.0, 0.4}, white6500(), &engine, levels, used);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0], engine.seenTarget.u);
    EXPECT_EQ(levels[2], 0.4);
    EXPECT_LT(used.saturation, 1.0);

    const RecordingEngine rgbOnly(uint32_t(LightEngineCapability::ChromaticityToRgb));
    // The casts give both elements the type const LightEngine *, without which the list has no
    // common type. A null engine and one lacking the capability must behave alike.
    for (const LightEngine *without :
         {static_cast<const LightEngine *>(nullptr), &static_cast<const LightEngine &>(rgbOnly)}) {
        // Filled beforehand to show that old levels are cleared and not left for the caller to
        // use.
        std::vector<double> filled = {1, 2};
        hsvToEngineChannels({300, 1.0, 0.4}, white6500(), without, filled);
        EXPECT_TRUE(filled.empty());
    }
}

TEST(EngineRgbToHsv, FromTheEnginesChromaticity)
{
    RecordingEngine engine(allCapabilities);
    CieUv reported;
    // Goes forward from a known hue and saturation, so the way back through the engine has a known
    // answer.
    hueSaturationToUv({40, 0.3, 1}, white6500(), reported);
    engine.reportedUv = reported;
    const HueSaturationValue hsv = engineRgbToHsv({51, 100, 200}, white6500(), &engine);
    EXPECT_EQ(engine.seenRgb.X, 51);
    EXPECT_NEAR(hsv.hue, 40, 1e-8);
    EXPECT_NEAR(hsv.saturation, 0.3, 1e-9);
    // Hue and saturation come from the engine's chromaticity, but the value comes from the
    // smallest inverted channel: (255 - 51) / 255 = 0.8.
    EXPECT_EQ(hsv.value, (255 - 51) / 255.0);

    // Inverted, this is full red, which the plain conversion turns into hue 0 and saturation 1.
    const HueSaturationValue plain = engineRgbToHsv({0, 255, 255}, white6500(), nullptr);
    EXPECT_NEAR(hueDifference(plain.hue, 0), 0, 1e-12);
    EXPECT_EQ(plain.saturation, 1);

    const RecordingEngine cannot(uint32_t(LightEngineCapability::ChromaticityToRgb));
    const HueSaturationValue none = engineRgbToHsv({51, 100, 200}, white6500(), &cannot);
    EXPECT_EQ(none.hue, 0);
    EXPECT_EQ(none.saturation, 0);
    // An engine that cannot answer gives white at full value, not a colour guessed from the rgb.
    EXPECT_EQ(none.value, 1);
}

TEST(EngineChannelToHsv, ReportedChannelOrItsLevelOnly)
{
    RecordingEngine engine(allCapabilities);
    hueSaturationToUv({250, 0.6, 1}, white6500(), engine.reportedUv);
    const HueSaturationValue channel = engineChannelToHsv(0, white6500(), &engine);
    EXPECT_NEAR(channel.hue, 250, 1e-8);
    EXPECT_NEAR(channel.saturation, 0.6, 1e-9);
    // For a channel the value is the level the engine reports, 0.75 here.
    EXPECT_EQ(channel.value, 0.75);

    // The engine answers false for channel 3; the result is then dark and without saturation, as
    // it is without an engine.
    const HueSaturationValue unknown = engineChannelToHsv(3, white6500(), &engine);
    EXPECT_EQ(unknown.saturation, 0);
    EXPECT_EQ(unknown.value, 0);
    EXPECT_EQ(engineChannelToHsv(0, white6500(), nullptr).value, 0);
}

TEST(EngineHueOutline, EveryHueClampedIntoTheGamut)
{
    // No capability at all is enough here, because the outline is worked out from the gamut alone.
    const RecordingEngine engine(0);
    const std::vector<HueSaturationValue> outline = engineHueOutline(&engine, white6500());
    ASSERT_EQ(outline.size(), 360u);
    for (int hue = 0; hue < 360; ++hue) {
        // Clamping moves along the line to the white, so the hue stays.
        EXPECT_NEAR(hueDifference(outline[hue].hue, hue), 0, 1e-6) << hue;
        // The bounds say that each full-saturation hue was pulled inwards, but not down onto the
        // white.
        EXPECT_GT(outline[hue].saturation, 0.1) << hue;
        EXPECT_LT(outline[hue].saturation, 1.0) << hue;
        EXPECT_EQ(outline[hue].value, 1) << hue;
    }
}

TEST(Filters, EngineColourOfTheFilteredWhite)
{
    const RecordingEngine engine(allCapabilities);
    const ColourFilter red = bandPass("red", 600, 700);
    const ColourFilter neutral{flat(0.5), "neutral"};

    CieXyz rgb = filterToEngineRgb(red, white6500(), &engine);
    EXPECT_EQ(rgb.X, 10);
    // Filters are converted at full level, so the engine's 10 comes back unchanged.
    EXPECT_EQ(engine.seenLevel, 1.0);
    Spectrum light;
    // Repeats the steps by hand: multiply by the transmission, take the chromaticity, clamp. The
    // target the engine saw must equal this exactly.
    multiplySpectra(white6500(), red.transmission, light);
    CieUv expected = spectrumToUv(light);
    clampIntoGamut(whiteUv(), engine.gamut(), expected);
    EXPECT_EQ(engine.seenTarget.u, expected.u);
    EXPECT_EQ(engine.seenTarget.v, expected.v);

    // Through a list the filters multiply: a neutral density does not move the chromaticity.
    rgb = filtersToEngineRgb({neutral, red}, white6500(), &engine);
    EXPECT_NEAR(engine.seenTarget.u, expected.u, 1e-15);
    EXPECT_NEAR(engine.seenTarget.v, expected.v, 1e-15);

    std::vector<double> levels;
    filterToEngineChannels(neutral, white6500(), &engine, levels);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_NEAR(levels[0], whiteUv().u, 1e-15);
    EXPECT_EQ(levels[2], 1.0);
    // The list is the other way round than above; a product of transmissions does not depend on
    // the order.
    filtersToEngineChannels({red, neutral}, white6500(), &engine, levels);
    EXPECT_NEAR(levels[1], expected.v, 1e-15);

    const RecordingEngine none(0);
    EXPECT_EQ(filterToEngineRgb(red, white6500(), &none).X, 0);
    // The levels still hold the previous result at this point, so an empty list proves the
    // clearing.
    filtersToEngineChannels({red}, white6500(), &none, levels);
    EXPECT_TRUE(levels.empty());
}

TEST(Filters, HueOfTheFilteredWhite)
{
    // A neutral density leaves the white's chromaticity (up to the last bit).
    const HueSaturationValue neutral = filterToHsv({flat(0.3), "neutral"}, white6500());
    EXPECT_NEAR(neutral.saturation, 0, 1e-12);
    const HueSaturationValue red = filterToHsv(bandPass("red", 620, 700), white6500());
    // A red hue may fall on either side of 0, hence the difference round the circle instead of a
    // plain bound.
    EXPECT_LT(hueDifference(red.hue, 0), 20);
    EXPECT_GT(red.saturation, 0.8);
    const HueSaturationValue blue = filterToHsv(bandPass("blue", 400, 460), white6500());
    EXPECT_GT(blue.hue, 180);
    EXPECT_LT(blue.hue, 270);
}

TEST(NearestFilter, ClosestFilteredWhiteFirstOnTies)
{
    // The second and fourth filters pass the same band and are equally near to a green; the lower
    // index has to win.
    const std::vector<ColourFilter> filters = {bandPass("red", 620, 700), bandPass("green", 500, 560),
                                               bandPass("blue", 400, 460), bandPass("green again", 500, 560)};
    EXPECT_EQ(nearestFilter({0, 0.9, 1}, white6500(), filters), 0u);
    EXPECT_EQ(nearestFilter({125, 0.8, 1}, white6500(), filters), 1u);
    EXPECT_EQ(nearestFilter({240, 0.9, 1}, white6500(), filters), 2u);
    // With nothing to choose from the result is NoFilter, which a caller must test before using it
    // as an index.
    EXPECT_EQ(nearestFilter({0, 0.9, 1}, white6500(), {}), NoFilter);
}

TEST(ReadFilter, RecordsOfHostOrderDoubles)
{
    std::string bytes;
    for (int i = 0; i < SpectrumSampleCount; ++i) {
        // Sample i is i / 100, so a wrong position shows in the value. The negative one checks
        // that a transmission below 0 is read as 0.
        const double sample = i == 3 ? -0.5 : i / 100.0;
        bytes.append(reinterpret_cast<const char *>(&sample), sizeof sample);
    }
    // Eighty bytes are ten doubles, so the second record breaks off early.
    std::istringstream stream(bytes + bytes.substr(0, 80));
    ColourFilter filter;
    ASSERT_TRUE(readFilter(stream, "Lee 106", filter));
    EXPECT_EQ(filter.name, "Lee 106");
    EXPECT_EQ(filter.transmission[3], 0.0);
    EXPECT_EQ(filter.transmission[50], 0.5);
    EXPECT_EQ(filter.transmission[100], 1.0);

    // The second record ends after ten samples.
    ColourFilter partial;
    EXPECT_FALSE(readFilter(stream, "cut", partial));
    EXPECT_EQ(partial.name, "cut");
    // What was read before the end is kept, sample 9 being 9 / 100; the rest is infinite, which is
    // how an incomplete spectrum is recognised.
    EXPECT_EQ(partial.transmission[9], 0.09);
    EXPECT_EQ(partial.transmission[10], inf);
    EXPECT_FALSE(partial.transmission.isComplete());
}

TEST(ReadRaw, BytesWithoutConversion)
{
    std::istringstream stream(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9));
    uint8_t byte = 0;
    uint16_t word = 0;
    uint32_t dword = 0;
    char rest[2];
    // The reads take 1, 2 and 4 bytes one after the other, which leaves two of the nine.
    ASSERT_TRUE(readRaw8(stream, byte));
    ASSERT_TRUE(readRaw16(stream, word));
    ASSERT_TRUE(readRaw32(stream, dword));
    EXPECT_EQ(byte, 0x01);
    // Compared as memory, not as numbers, because the numeric value of the same bytes depends on
    // the byte order of the host.
    const uint8_t wordBytes[2] = {0x02, 0x03};
    const uint8_t dwordBytes[4] = {0x04, 0x05, 0x06, 0x07};
    EXPECT_EQ(std::memcmp(&word, wordBytes, 2), 0);
    EXPECT_EQ(std::memcmp(&dword, dwordBytes, 4), 0);
    EXPECT_FALSE(readRawBytes(stream, rest, 3));
}

} // namespace
