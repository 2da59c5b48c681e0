/*
 * Tests the colour correction stages: the colour space conversions beneath them, each corrector by
 * itself, and the list a preset builds from its enabled stages. Results are held against plain
 * reference formulas written in the tests, published values or numbers worked out by hand. The
 * fast paths get special attention: applying a block of colours, rejecting colours by an estimate
 * and the bit-level conversions must agree with the slow way. The tests that build a list from a
 * preset keep a project database alive, because the preset fetches its lookup table from there.
 */
#include "ProjectTestDatabase.h"

#include "zentavo_objects/ColourCurveCorrector.h"
#include "zentavo_objects/ColourLut1dData.h"
#include "zentavo_objects/ColourLut3dData.h"
#include "zentavo_objects/ColourLutColourCorrector.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/ColourReplaceCorrector.h"
#include "zentavo_objects/CorrectorColour.h"
#include "zentavo_objects/CorrectorLattice.h"
#include "zentavo_objects/FourteenWayColourCorrector.h"

#include "vortan_core/CubicSplineCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <typeinfo>
#include <vector>

namespace {

using namespace CorrectorColour;
using object_test::ProjectTestDatabase;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The output starts at -9, a value no expectation here contains, so a corrector that leaves a
// channel unwritten fails the comparison.
Rgbf applied(const ColourCorrector &corrector, const Rgbf &in)
{
    Rgbf out{-9.0f, -9.0f, -9.0f};
    corrector.apply(in, out);
    return out;
}

::testing::AssertionResult near(const Rgbf &actual, const Rgbf &expected, float tolerance)
{
    // Written as <= and joined with &&, so a NaN in either colour makes the comparison false and
    // the result a failure. Testing for > and failing on that would let NaN pass.
    if (std::fabs(actual.red - expected.red) <= tolerance && std::fabs(actual.green - expected.green) <= tolerance &&
        std::fabs(actual.blue - expected.blue) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.red << ", " << actual.green << ", " << actual.blue
                                         << ") is not within " << tolerance << " of (" << expected.red << ", "
                                         << expected.green << ", " << expected.blue << ")";
}

// Points of the lattice and a few off it, inside 0 to 1.
std::vector<Rgbf> samples()
{
    // 6 * 5 * 4 = 120 colours. Values such as 0.0625 and 0.9375 are whole sixteenths; 0.3 or 0.77
    // fall between them.
    std::vector<Rgbf> colours;
    for (float r : {0.0f, 0.0625f, 0.3f, 0.5f, 0.77f, 1.0f})
        for (float g : {0.0f, 0.2f, 0.5f, 0.9375f, 1.0f})
            for (float b : {0.0f, 0.1f, 0.55f, 1.0f})
                colours.push_back({r, g, b});
    return colours;
}

// Runs the table in both directions. For (1, 0, 0.5) the red sector gives 60 * (0 - 0.5) = -30,
// which wraps to 330; for (0.5, 0.25, 0.25) the saturation is 0.25 / 0.5. Greys have no hue and
// must report 0.
TEST(CorrectorColourTest, HsvHexcone)
{
    const struct
    {
        Rgbf rgb;
        Hsv hsv;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 1}},
        {{1, 1, 0}, {60, 1, 1}},
        {{0, 1, 0}, {120, 1, 1}},
        {{0, 1, 1}, {180, 1, 1}},
        {{0, 0, 1}, {240, 1, 1}},
        {{1, 0, 1}, {300, 1, 1}},
        {{0.5f, 0.25f, 0.25f}, {0, 0.5f, 0.5f}},
        {{1, 0, 0.5f}, {330, 1, 1}},
        {{0.4f, 0.4f, 0.4f}, {0, 0, 0.4f}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const auto &c : cases) {
        const Hsv hsv = rgbToHsv(c.rgb);
        EXPECT_NEAR(hsv.hue, c.hsv.hue, 1e-4f) << c.rgb.red << " " << c.rgb.green << " " << c.rgb.blue;
        EXPECT_NEAR(hsv.saturation, c.hsv.saturation, 1e-6f);
        EXPECT_NEAR(hsv.value, c.hsv.value, 1e-6f);
        // Starts from the table's HSV, not from the value just computed, so errors in the two
        // directions cannot cancel out.
        EXPECT_TRUE(near(hsvToRgb(c.hsv), c.rgb, 1e-6f));
    }
    // A hue rounded up to a full turn is red, not magenta.
    EXPECT_TRUE(near(hsvToRgb({360.0f, 1.0f, 1.0f}), {1, 0, 0}, 1e-6f));
    // Black gives 0.0001 rather than 0, which keeps a quotient of two luminances, like the gain
    // worked out in EntriesMoveTheirAnchors, free of a zero divisor.
    EXPECT_FLOAT_EQ(hsvLuminance({0, 0, 0}), 0.0001f);
    EXPECT_NEAR(hsvLuminance({0, 0, 1}), 1.0f, 1e-5f);
    // Full green has the weight 0.7152, raised to 1 / 2.35: about 0.867.
    EXPECT_NEAR(hsvLuminance({120, 1, 1}), std::pow(0.7152f, 0.42553192f), 1e-5f);
}

// Published CIE L*a*b* (D65) of sRGB colours; the conversion's four-digit matrix keeps them
// within 0.05.
TEST(CorrectorColourTest, SrgbToLabMatchesPublishedValues)
{
    const struct
    {
        Rgbf rgb;
        Lab lab;
    } cases[] = {
        {{1, 1, 1}, {100.0f, 0.0f, 0.0f}},          {{0, 0, 0}, {0.0f, 0.0f, 0.0f}},
        {{1, 0, 0}, {53.24f, 80.09f, 67.20f}},      {{0, 1, 0}, {87.73f, -86.18f, 83.18f}},
        {{0, 0, 1}, {32.30f, 79.19f, -107.86f}},    {{1, 1, 0}, {97.14f, -21.55f, 94.48f}},
        {{0.5f, 0.5f, 0.5f}, {53.39f, 0.0f, 0.0f}},
    };
    for (const auto &c : cases) {
        const Lab lab = rgbToLab(c.rgb);
        // Names the colour in each failure, since the three checks below would otherwise show bare
        // numbers.
        SCOPED_TRACE(testing::Message() << c.rgb.red << " " << c.rgb.green << " " << c.rgb.blue);
        EXPECT_NEAR(lab.lightness, c.lab.lightness, 0.05f);
        EXPECT_NEAR(lab.a, c.lab.a, 0.05f);
        EXPECT_NEAR(lab.b, c.lab.b, 0.05f);
    }
}

// The hexcone's way back by selects against its plain form (a floor and a switch on the sector),
// to the bit: hues in steps of 0.01 degrees and the floats either side of each sector's start.
TEST(CorrectorColourTest, HsvToRgbIsThePlainFormToTheBit)
{
    // The reference. Hue 90 at full saturation and value gives h = 1.5, sector 1 and f = 0.5,
    // hence p = 0, q = 0.5 and the colour (0.5, 1, 0).
    const auto plain = [](const Hsv &c) {
        const float v = c.value;
        // Greys leave early with the three channels equal to the value itself, with no products
        // that could round differently.
        if (c.saturation == 0.0f)
            return Rgbf{v, v, v};
        float h = c.hue / 60.0f;
        // Hue 360 gives h = 6, which would fall through to the last sector and come out by its
        // formula; taking off a whole turn puts it back in sector 0.
        if (h >= 6.0f)
            h -= 6.0f;
        const float sector = std::floor(h);
        const float f = h - sector;
        // p is the lowest channel, q the one falling across the sector and t the one rising. The
        // order of the operations matters as much as the formula, because the comparison is made
        // on bits.
        const float p = v * (1.0f - c.saturation);
        const float q = v * (1.0f - c.saturation * f);
        const float t = v * (1.0f - c.saturation * (1.0f - f));
        switch (int(sector)) {
        case 0:
            return Rgbf{v, t, p};
        case 1:
            return Rgbf{q, v, p};
        case 2:
            return Rgbf{p, v, t};
        case 3:
            return Rgbf{p, q, v};
        case 4:
            return Rgbf{t, p, v};
        default:
            return Rgbf{v, p, q};
        }
    };
    std::vector<float> hues;
    for (int i = 0; i <= 36000; ++i)
        hues.push_back(float(i) / 100.0f);
    // At a sector's start f jumps back to 0 and another pair of channels is chosen, so the
    // neighbouring floats are where a select on the wrong side of a boundary would show. The last
    // start is 360, which includes a hue just above the full turn.
    for (int sector = 0; sector <= 6; ++sector) {
        const float start = 60.0f * float(sector);
        hues.push_back(std::nextafter(start, 0.0f));
        hues.push_back(std::nextafter(start, 400.0f));
    }
    // Equal to 0 but with the sign bit set, which could surface as a negative zero in the result.
    hues.push_back(-0.0f);
    for (const float hue : hues)
        for (const float saturation : {0.0f, 1e-7f, 0.3f, 1.0f})
            for (const float value : {0.0f, 0.45f, 1.0f}) {
                const Rgbf fast = hsvToRgb({hue, saturation, value});
                const Rgbf expected = plain({hue, saturation, value});
                // Compares bytes because == would take 0 and -0 as equal. ASSERT stops at the
                // first mismatch; there are over 400,000 combinations.
                ASSERT_EQ(std::memcmp(&fast, &expected, sizeof fast), 0) << hue << " " << saturation << " " << value;
            }
}

// The companding with its own cube root against the plain formula with the correctly rounded
// root, to the bit: every seventh float from below the knee to past the largest ratio linear
// light gives (1.0001), every float at the knee, and the ends of the float range.
TEST(CorrectorColourTest, LabCurveIsThePlainFormulaToTheBit)
{
    // Above the knee the cube root is taken in long double and then rounded to float. Below it a
    // straight line applies; the two pieces meet at about 0.2069.
    const auto plain = [](float u) {
        return u > 0.00885645167f ? float(std::cbrt(static_cast<long double>(u))) : 7.787037f * u + 0.13793103448f;
    };
    // Copies the bytes instead of casting the pointer, which the language's aliasing rules forbid.
    const auto bitsOf = [](float u) {
        uint32_t bits;
        std::memcpy(&bits, &u, sizeof bits);
        return bits;
    };
    const auto floatOf = [](uint32_t bits) {
        float u;
        std::memcpy(&u, &bits, sizeof u);
        return u;
    };
    const uint32_t knee = bitsOf(0.00885645167f);
    // Differences are counted and just the first value is remembered, so one failure line reports
    // the extent instead of a message per float.
    uint32_t differing = 0;
    float first = 0.0f;
    const auto check = [&](float u) {
        // Checks two functions at once: labCurve() against the formula, and labCurveOfRatio()
        // against labCurve().
        if (bitsOf(labCurve(u)) == bitsOf(plain(u)) && bitsOf(labCurveOfRatio(u)) == bitsOf(labCurve(u)))
            return;
        if (differing++ == 0)
            first = u;
    };
    // Positive floats have the same order as their bit patterns read as integers, so adding 7 to
    // the bits moves on by exactly seven representable values.
    for (uint32_t bits = bitsOf(0.008f); bits <= bitsOf(1.02f); bits += 7)
        check(floatOf(bits));
    // 64 floats on either side of the knee, without gaps, since a comparison there decides which
    // of the two pieces is used.
    for (uint32_t bits = knee - 64; bits <= knee + 64; ++bits)
        check(floatOf(bits));
    // Outside the usual range of ratios: zeros of both signs, a negative value, the smallest
    // denormal and very large numbers.
    for (const float u : {0.0f, -0.0f, -1.0f, std::numeric_limits<float>::denorm_min(), 1e-30f, 8.0f, 1e29f})
        check(u);
    EXPECT_EQ(differing, 0u) << "first at " << first;
    // The largest finite float, infinity and NaN are checked apart from the loop. Comparing bits
    // would be no use for NaN, which has many patterns.
    EXPECT_EQ(labCurve(std::numeric_limits<float>::max()), std::cbrt(std::numeric_limits<float>::max()));
    EXPECT_EQ(labCurve(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(labCurve(NaN)));
}

// The replacement stage rejects colours by an estimate of L*a*b* with a margin of one unit; the
// estimate must stay well inside it over the whole colour cube, dark colours included.
TEST(CorrectorColourTest, EstimatedLabStaysWithinItsMargin)
{
    // 65 steps per channel, 1/64 apart, make 274,625 colours.
    constexpr int N = 65;
    float worst = 0.0f;
    for (int r = 0; r < N; ++r)
        for (int g = 0; g < N; ++g)
            for (int b = 0; b < N; ++b) {
                // The steps are even in sRGB and made linear afterwards. Even steps in linear
                // light would leave few samples among the dark colours.
                const Rgbf linear{srgbToLinear(r / float(N - 1)), srgbToLinear(g / float(N - 1)),
                                  srgbToLinear(b / float(N - 1))};
                const Lab exact = linearToLab(linear);
                // The same conversion with another channel function plugged in, so any difference
                // comes from the estimated curve alone.
                const Lab estimate = linearToLabWith<estimatedLabChannel>(linear);
                worst = std::max({worst, std::fabs(exact.lightness - estimate.lightness),
                                  std::fabs(exact.a - estimate.a), std::fabs(exact.b - estimate.b)});
            }
    // 0.03 is a small part of the one-unit margin. If a faster estimate breaks this bound, the
    // margin of the quick rejection has to be looked at again.
    EXPECT_LT(worst, 0.03f);
    // 0.005 lies below the knee of 0.00886, on the straight piece, where no root is taken and the
    // values must be identical. Above it the error is bounded relative to the result.
    EXPECT_EQ(approximateLabCurve(0.005f), labCurve(0.005f));
    for (const float u : {0.01f, 0.2f, 1.0f, 8.0f, 1000.0f})
        EXPECT_NEAR(approximateLabCurve(u), labCurve(u), 2.3e-5f * labCurve(u)) << u;
    EXPECT_TRUE(std::isnan(approximateLabCurve(std::numeric_limits<float>::quiet_NaN())));
}

// Walks from the source colour towards red and compares the weight with two ramps worked out here,
// one over the a*b* distance and one over the lightness distance, multiplied together.
TEST(ColourReplaceCorrectorTest, WeightsFollowTheTolerancesAndSoftEdge)
{
    ColourReplace settings;
    settings.source = QColor(128, 128, 128);
    settings.colourTolerance = 100; // radius 20 in a*b*
    settings.brightnessTolerance = 500; // radius 50 in L*
    settings.softness = 500; // colour edge from 10 to 30
    const ColourReplaceCorrector corrector(settings);
    // The same division by 255 that turns the 8-bit source into floats, so the distance to the
    // source is 0 and the weight 1.
    const Rgbf grey{128 / 255.0f, 128 / 255.0f, 128 / 255.0f};
    EXPECT_FLOAT_EQ(corrector.weight(grey), 1.0f);

    // Find colours at chosen a*b* distances from grey by walking towards red.
    auto distance = [&](const Rgbf &c) {
        const Lab a = rgbToLab(c);
        const Lab b = rgbToLab(grey);
        return std::hypot(a.a - b.a, a.b - b.b);
    };
    // Radius 20 with a softness of 0.5 spreads the edge over 20 * (1 - 0.5) = 10 to 20 * (1 + 0.5)
    // = 30.
    const float inner = 10.0f;
    const float outer = 30.0f;
    for (float red = grey.red; red <= 1.0f; red += 0.001f) {
        const Rgbf c{red, grey.green, grey.blue};
        const float d = distance(c);
        const float lightnessWeight = [&] {
            // Moving towards red changes the lightness too, so its ramp has to be counted: radius
            // 50 with the same softness runs from 25 to 75.
            const float dl = std::fabs(rgbToLab(c).lightness - rgbToLab(grey).lightness);
            return dl < 25.0f ? 1.0f : (dl < 75.0f ? 1.0f - (dl - 25.0f) / 50.0f : 0.0f);
        }();
        // Full weight up to the inner radius, then a straight fall to 0: a distance of 20 gives 1
        // - 10 / 20 = 0.5.
        const float expected = d < inner ? 1.0f : d < outer ? 1.0f - (d - inner) / (outer - inner) : 0.0f;
        ASSERT_NEAR(corrector.weight(c), expected * lightnessWeight, 1e-5f) << "at distance " << d;
    }

    const struct
    {
        const char *what;
        // Tenths of a percent. A tolerance of 0 must reject even the source colour itself, which
        // is the colour the first two rows use.
        qint16 colourTolerance, brightnessTolerance, softness;
        Rgbf colour;
        float weight;
    } cases[] = {
        {"no colour tolerance selects nothing", 0, 500, 100, grey, 0.0f},
        {"no brightness tolerance selects nothing", 100, 0, 100, grey, 0.0f},
        {"hard edge inside", 100, 500, 0, {0.55f, grey.green, grey.blue}, 1.0f},
        {"hard edge outside", 100, 500, 0, {0.9f, grey.green, grey.blue}, 0.0f},
        {"far in lightness", 1000, 100, 0, {1, 1, 1}, 0.0f},
    };
    for (const auto &c : cases) {
        // Starts from the settings above, so the source stays the same grey and the row changes
        // just the three values it names.
        ColourReplace s = settings;
        s.colourTolerance = c.colourTolerance;
        s.brightnessTolerance = c.brightnessTolerance;
        s.softness = c.softness;
        EXPECT_FLOAT_EQ(ColourReplaceCorrector(s).weight(c.colour), c.weight) << c.what;
    }
}

// The quick rejection may only drop colours the exact weight gives 0. Colours found on rays from
// the source just inside and just outside an edge's outer radius (the only radius of a hard edge),
// for the colour edge and, along the greys, the brightness edge, weigh what their exact L*a*b*
// distances give, one at a time and as a block at once.
TEST(ColourReplaceCorrectorTest, QuickRejectionKeepsTheExactWeightAtTheEdges)
{
    struct Case
    {
        const char *what;
        QColor source;
        qint16 colourTolerance, brightnessTolerance, softness;
        bool brightnessEdge; // else the colour edge
    };
    // The edge not being tested has a tolerance of 1000, a radius of 200 in a*b* or 100 in L*, to
    // keep it out of the way; exactWeight() still multiplies in its share. With a softness of 1000
    // the inner radius is 0 and the outer one twice the radius: 24 for a tolerance of 60.
    const Case cases[] = {
        {"soft colour edge", QColor(128, 128, 128), 100, 1000, 500, false},
        {"hard colour edge", QColor(200, 90, 40), 150, 1000, 0, false},
        {"small hard colour edge", QColor(40, 60, 160), 20, 1000, 0, false},
        {"widest soft colour edge", QColor(90, 160, 90), 60, 1000, 1000, false},
        {"soft brightness edge", QColor(128, 128, 128), 1000, 200, 500, true},
        {"hard brightness edge", QColor(100, 100, 100), 1000, 150, 0, true},
        {"small hard brightness edge", QColor(60, 60, 60), 1000, 30, 0, true},
    };
    // Distances past the outer radius: just inside and just outside it, and across the margin
    // the quick test keeps.
    const float offsets[] = {-0.3f,    -0.05f,   -0.02f,  -0.01f, -0.005f, -0.002f, -0.001f,
                             -0.0005f, -0.0002f, 0.0002f, 0.002f, 0.02f,   0.5f,    0.99f};
    // For a hard edge inner equals outer. The second comparison is then false whenever it is
    // reached, so the division by outer - inner = 0 does not happen.
    const auto at = [](float distance, float inner, float outer) {
        return distance < inner ? 1.0f : distance < outer ? 1.0f - (distance - inner) / (outer - inner) : 0.0f;
    };
    for (const Case &c : cases) {
        ColourReplace settings;
        settings.source = c.source;
        settings.colourTolerance = c.colourTolerance;
        settings.brightnessTolerance = c.brightnessTolerance;
        settings.softness = c.softness;
        // Makes applyAll() write the weight into each channel, which is how the block path can be
        // compared with weight().
        settings.viewMatte = true;
        const ColourReplaceCorrector corrector(settings);
        const Rgbf source{float(c.source.redF()), float(c.source.greenF()), float(c.source.blueF())};
        const Lab sourceLab = rgbToLab(source);
        const float softness = c.softness / 1000.0f;
        // Tolerances are in tenths: 100 becomes a radius of 20 in a*b* but 10 in L*. The factor 2
        // belongs to the colour radius alone.
        const float colourRadius = 2.0f * c.colourTolerance / 10.0f;
        const float brightnessRadius = c.brightnessTolerance / 10.0f;
        const auto exactWeight = [&](const Rgbf &colour) {
            const Lab lab = rgbToLab(colour);
            const float chroma = std::hypot(lab.a - sourceLab.a, lab.b - sourceLab.b);
            const float brightness = std::fabs(lab.lightness - sourceLab.lightness);
            return at(chroma, colourRadius * (1 - softness), colourRadius * (1 + softness)) *
                at(brightness, brightnessRadius * (1 - softness), brightnessRadius * (1 + softness));
        };
        // The distance that the case is about, used both to find the test colours and to say in a
        // failure how far past the edge a colour lies.
        const auto edgeDistance = [&](const Rgbf &colour) {
            const Lab lab = rgbToLab(colour);
            return c.brightnessEdge ? std::fabs(lab.lightness - sourceLab.lightness)
                                    : std::hypot(lab.a - sourceLab.a, lab.b - sourceLab.b);
        };
        // For the first case 20 * (1 + 0.5) = 30. Beyond this distance the exact weight is 0, so
        // this is where the quick rejection may start.
        const float outer = (c.brightnessEdge ? brightnessRadius : colourRadius) * (1 + softness);
        std::vector<Rgbf> ends;
        // The sources of the brightness cases are greys, and rays to white and black stay on the
        // greys, so the a*b* distance hardly changes. The colour cases aim at 27 points: corners,
        // edge middles, face middles and the centre of the cube.
        if (c.brightnessEdge)
            ends = {{1, 1, 1}, {0, 0, 0}};
        else
            for (float r : {0.0f, 0.5f, 1.0f})
                for (float g : {0.0f, 0.5f, 1.0f})
                    for (float b : {0.0f, 0.5f, 1.0f})
                        ends.push_back({r, g, b});
        std::vector<Rgbf> colours;
        for (const Rgbf &end : ends) {
            const auto along = [&](float t) {
                return Rgbf{source.red + t * (end.red - source.red), source.green + t * (end.green - source.green),
                            source.blue + t * (end.blue - source.blue)};
            };
            for (const float offset : offsets) {
                const float wanted = outer + offset;
                // This ray ends before reaching the wanted distance, so there is nothing to search
                // for on it.
                if (edgeDistance(end) <= wanted)
                    continue;
                // Bisection along the ray: the distance at low stays below the wanted one and at
                // high it does not. It starts out true, as the source has distance 0 and the end
                // was checked above. 60 halvings go beyond what the float passed to along() can
                // resolve.
                double low = 0.0;
                double high = 1.0;
                for (int step = 0; step < 60; ++step) {
                    const double middle = (low + high) / 2;
                    (edgeDistance(along(float(middle))) < wanted ? low : high) = middle;
                }
                // Takes the lower bound, so the colour lies at the wanted distance or a hair
                // closer to the source.
                colours.push_back(along(float(low)));
            }
        }
        // Guards against a case in which all rays were skipped, which would otherwise pass without
        // checking anything.
        ASSERT_FALSE(colours.empty()) << c.what;
        std::vector<Rgbf> matte(colours.size());
        // A single call for the whole list, so the block path meets neighbouring colours with
        // different outcomes.
        corrector.applyAll(colours.data(), matte.data(), colours.size());
        for (size_t i = 0; i < colours.size(); ++i) {
            const Rgbf &colour = colours[i];
            const float expected = exactWeight(colour);
            const float distance = edgeDistance(colour);
            EXPECT_NEAR(corrector.weight(colour), expected, 1e-4f)
                << c.what << ": " << distance - outer << " past the outer radius";
            EXPECT_NEAR(matte[i].red, expected, 1e-4f)
                << c.what << ", many at once: " << distance - outer << " past the outer radius";
        }
    }
}

TEST(ColourReplaceCorrectorTest, ReplacesMatteAndStrength)
{
    ColourReplace settings;
    settings.enabled = true;
    settings.source = QColor(255, 0, 0);
    settings.target = QColor(0, 0, 255);
    settings.applyToHue = true;
    settings.applyToSaturation = true;
    settings.applyToBrightness = true;
    // The source colour itself becomes the target.
    EXPECT_TRUE(near(applied(ColourReplaceCorrector(settings), {1, 0, 0}), {0, 0, 1}, 1e-5f));
    // Only the hue moves: red takes blue's hue and keeps its saturation and value.
    settings.applyToSaturation = false;
    // With brightness off as well, the target's value of about 0.5 must not come through. The
    // expected full blue has kept the 1 of the input.
    settings.applyToBrightness = false;
    settings.target = QColor(0, 0, 128);
    EXPECT_TRUE(near(applied(ColourReplaceCorrector(settings), {1, 0, 0}), {0, 0, 1}, 1e-5f));
    // A colour far from the source is left alone (only clamped).
    EXPECT_TRUE(near(applied(ColourReplaceCorrector(settings), {0, 1.5f, NaN}), {0, 1, 0}, 1e-6f));

    // A strength of 0 must hand back the input for selected colours too, not just for those
    // outside the tolerances.
    settings.strength = 0;
    for (const Rgbf &c : samples())
        ASSERT_TRUE(near(applied(ColourReplaceCorrector(settings), c), c, 1e-5f));
    // The strength is still 0 here, yet the matte shows the full weight: the view does not depend
    // on it.
    settings.viewMatte = true;
    const ColourReplaceCorrector matte(settings);
    for (const Rgbf &c : samples()) {
        const float w = matte.weight(c);
        ASSERT_EQ(applied(matte, c), (Rgbf{w, w, w}));
    }
    EXPECT_EQ(applied(matte, {1, 0, 0}), (Rgbf{1, 1, 1}));

    // Transform: a colour near the source moves by its distance from the source.
    ColourReplace transform;
    // The distances to the source are 10 degrees, 0.1 in saturation and 0.2 in value, and the
    // expectation takes each off the target: 200 - 10 = 190, 0.8 - 0.1 = 0.7 and 0.9 - 0.2 = 0.7.
    // The wide tolerances keep the colour fully selected.
    transform.enabled = true;
    transform.method = ColourReplaceCorrector::TransformToColour;
    transform.source = QColor::fromHsvF(0.0, 1.0, 1.0);
    transform.target = QColor::fromHsvF(200.0 / 360.0, 0.8, 0.9);
    transform.colourTolerance = 1000;
    transform.brightnessTolerance = 1000;
    transform.applyToSaturation = true;
    transform.applyToBrightness = true;
    const Rgbf near10 = hsvToRgb({10.0f, 0.9f, 0.8f});
    const Rgbf expected = hsvToRgb({190.0f, 0.7f, 0.7f});
    EXPECT_TRUE(near(applied(ColourReplaceCorrector(transform), near10), expected, 1e-4f));
}

TEST(FourteenWayColourCorrectorTest, NeutralSettingsReturnTheClampedInput)
{
    ColourCorrection settings;
    const FourteenWayColourCorrector corrector(settings);
    for (const Rgbf &c : samples())
        ASSERT_TRUE(near(applied(corrector, c), c, 2e-6f)) << c.red << " " << c.green << " " << c.blue;
    // The input is clamped channel by channel, and NaN becomes 0 instead of spreading through the
    // blend.
    EXPECT_TRUE(near(applied(corrector, {-1.0f, 2.0f, NaN}), {0, 1, 0}, 1e-6f));
    // Lies between the last anchor and the first, where the search for neighbours has to wrap
    // around.
    EXPECT_TRUE(near(applied(corrector, hsvToRgb({359.9f, 0.8f, 0.6f})), hsvToRgb({359.9f, 0.8f, 0.6f}), 1e-5f));
}

// Anchors sit 30 degrees apart: entry 0 is red, 4 green, 8 blue and 11 crimson. Hue offsets are in
// tenths of a degree, saturation and brightness in thousandths. A colour between two anchors is a
// straight blend of the two.
TEST(FourteenWayColourCorrectorTest, EntriesMoveTheirAnchors)
{
    ColourCorrection settings;
    settings.colours[0].hue = 300; // red's anchor moves to orange
    const FourteenWayColourCorrector hue(settings);
    // 300 tenths turn red by 30 degrees, right onto the place of anchor 1, so for now both anchors
    // are orange.
    EXPECT_TRUE(near(hue.anchor(0), hsvToRgb({30, 1, 1}), 1e-6f));
    EXPECT_TRUE(near(applied(hue, {1, 0, 0}), hsvToRgb({30, 1, 1}), 1e-5f));
    // Halfway between red and orange the colour lies halfway between their anchors.
    EXPECT_TRUE(near(applied(hue, hsvToRgb({15, 1, 1})), hsvToRgb({30, 1, 1}), 1e-5f));
    // A hue just below a full turn blends crimson (11) and red (0).
    const Rgbf almostRed = applied(hue, hsvToRgb({359.9f, 1, 1}));
    const Rgbf crimson = hsvToRgb({330, 1, 1});
    const Rgbf orange = hsvToRgb({30, 1, 1});
    // 359.9 is 29.9 degrees past crimson's 330, out of the 30 to the next anchor, so the moved red
    // anchor gets almost the whole weight.
    const float u = 29.9f / 30.0f;
    EXPECT_TRUE(near(almostRed,
                     {(1 - u) * crimson.red + u * orange.red, (1 - u) * crimson.green + u * orange.green,
                      (1 - u) * crimson.blue + u * orange.blue},
                     1e-4f));
    // -390 degrees is one whole turn and another -30, which ends at 330.
    settings.colours[0].hue = -3900; // wraps by whole turns
    EXPECT_TRUE(near(FourteenWayColourCorrector(settings).anchor(0), hsvToRgb({330, 1, 1}), 1e-5f));

    // A desaturated anchor keeps the luminance of the saturated one.
    ColourCorrection pale;
    pale.colours[4].saturation = -500;
    const FourteenWayColourCorrector paler(pale);
    // Taking saturation away lightens the colour. Scaling by the quotient of the two luminances
    // brings it back, so the gain here is below 1.
    const float gain = hsvLuminance({120, 1, 1}) / hsvLuminance({120, 0.5f, 1});
    const Rgbf raw = hsvToRgb({120, 0.5f, 1});
    EXPECT_TRUE(near(paler.anchor(4), {raw.red * gain, raw.green * gain, raw.blue * gain}, 1e-6f));
    ColourCorrection brighter;
    // -250 thousandths bring blue's value from 1 down to 0.75.
    brighter.colours[8].brightness = -250;
    EXPECT_TRUE(near(applied(FourteenWayColourCorrector(brighter), {0, 0, 1}), {0, 0, 0.75f}, 1e-6f));
}

// The twelve colour entries are set to strong values that must leave no trace in a grey.
TEST(FourteenWayColourCorrectorTest, GreysReceiveOnlyWhiteAndBlack)
{
    ColourCorrection settings;
    for (auto &entry : settings.colours)
        entry = {450, -300, 200};
    // The white offsets scale the grey and the black ones add a share that fades out towards
    // white: red is v * 0.9 + 0.05 * (1 - v).
    settings.rgbOffsets[ColourCorrection::WhiteOffsets] = {-100, 0, 200};
    settings.rgbOffsets[ColourCorrection::BlackOffsets] = {50, 0, -20};
    const FourteenWayColourCorrector corrector(settings);
    // The ends also show that the result is not clamped: blue is -0.02 at v = 0 and 1.2 at v = 1.
    // Clamping is left to a later step.
    for (float v : {0.0f, 0.25f, 1.0f}) {
        const Rgbf out = applied(corrector, {v, v, v});
        EXPECT_TRUE(near(out, {v * 0.9f + 0.05f * (1 - v), v, v * 1.2f - 0.02f * (1 - v)}, 1e-6f)) << v;
    }
}

TEST(ColourCurveCorrectorTest, ChannelCurvesThenMaster)
{
    ColourCurves curves;
    const ColourCurveCorrector identity(curves);
    for (const Rgbf &c : samples())
        ASSERT_TRUE(near(applied(identity, c), c, 1e-7f));
    // Values outside 0 to 1 are brought back in before the curve, and NaN counts as 0. The
    // comparison is exact because the default curves must not alter the ends.
    EXPECT_EQ(applied(identity, {-0.5f, 1.5f, NaN}), (Rgbf{0, 1, 0}));

    curves.setControlPoints(ColourCurves::Curve::Red, {{0.0, 1.0}, {1.0, 0.0}}); // inverts red
    // Together with the inverted red this reveals the order. Red 0.25 becomes 0.75 and then 0.375;
    // with the master first it would be 0.125 and then 0.875.
    curves.setControlPoints(ColourCurves::Curve::Master, {{0.0, 0.0}, {1.0, 0.5}}); // halves all
    curves.setControlPoints(ColourCurves::Curve::Blue, {{0.0, 0.0}, {0.5, 0.8}, {1.0, 1.0}});
    const ColourCurveCorrector corrector(curves);
    // Later edits do not reach the corrector.
    curves.reset();
    // Blue is sampled at a control point, where the spline passes through 0.8, so the expected 0.4
    // needs no knowledge of its shape in between.
    const Rgbf out = applied(corrector, {0.25f, 0.6f, 0.5f});
    EXPECT_NEAR(out.red, 0.375f, 1e-6f);
    EXPECT_NEAR(out.green, 0.3f, 1e-6f);
    EXPECT_NEAR(out.blue, 0.4f, 1e-6f);
}

TEST(ColourCurveCorrectorTest, FollowsTheSplinesOfCubicSplineCurve)
{
    // Sorted points of a few kinds, and points out of order, which both take as they are.
    const std::vector<std::vector<CurveControlPoint>> red = {
        {{0.0, 0.05}, {0.5, 0.55}, {1.0, 0.95}},
        {{0.1, 0.0}, {0.2, 0.9}, {0.25, 0.2}, {0.7, 0.75}, {0.9, 1.0}},
        {{0.3, 0.4}},
        {{0.6, 0.2}, {0.1, 0.9}, {0.9, 0.5}},
    };
    // Stays the same for the different red curves, so a failure in one round points to the kind of
    // red points used there.
    const std::vector<CurveControlPoint> master = {{0.0, 0.0}, {0.3, 0.25}, {0.7, 0.8}, {1.0, 1.0}};
    for (size_t k = 0; k < red.size(); ++k) {
        SCOPED_TRACE(k);
        ColourCurves curves;
        curves.setControlPoints(ColourCurves::Curve::Master, master);
        curves.setControlPoints(ColourCurves::Curve::Red, red[k]);
        const ColourCurveCorrector corrector(curves);
        // The reference works in double on the library's curve class, red first and then master,
        // and clamps once at the end.
        CubicSplineCurve masterCurve;
        masterCurve.setPoints(master);
        CubicSplineCurve redCurve;
        redCurve.setPoints(red[k]);
        // x runs from -0.02 to 1.02 and so takes in values past both ends of the curves.
        for (int i = -20; i <= 1020; ++i) {
            const float x = float(i) / 1000.0f;
            const double expected = std::clamp(masterCurve.valueAt(redCurve.valueAt(x)), 0.0, 1.0);
            // 1.2e-7 is about the spacing of floats just above 1, so this asks for agreement to
            // roughly the last place.
            ASSERT_NEAR(applied(corrector, {x, 0.5f, 0.5f}).red, expected, 1.2e-7) << x;
        }
    }
}

TEST(ColourLutColourCorrectorTest, MixesTableAndInputByStrength)
{
    auto table = std::make_shared<ColourLut1dData>();
    table->table = {{1, 1, 1}, {0, 0, 0}}; // an inverting table
    const Rgbf in{0.2f, 0.5f, 1.0f};
    // At strength 0 the input must come back exactly, not merely closely.
    EXPECT_EQ(applied(ColourLutColourCorrector(table, 0.0f), in), in);
    EXPECT_TRUE(near(applied(ColourLutColourCorrector(table, 1.0f), in), {0.8f, 0.5f, 0.0f}, 1e-6f));
    // A quarter table and three quarters input: 0.25 * 0.8 + 0.75 * 0.2 = 0.35 for red, while
    // green sits where the table returns its input.
    EXPECT_TRUE(near(applied(ColourLutColourCorrector(table, 0.25f), in), {0.35f, 0.5f, 0.75f}, 1e-6f));
}

// Channel values on and between the curves' points, at and past the ends, and NaN.
std::vector<Rgbf> manyColours()
{
    // Many of these are control points of the curves used below, where a search for the right
    // segment could differ by one between the two paths.
    const float values[] = {NaN,  -0.1f, 0.0f,  0.05f, 0.1f, 0.15f, 0.2f,   0.25f, 0.3f, 0.4f,
                            0.5f, 0.6f,  0.65f, 0.7f,  0.8f, 0.9f,  0.999f, 1.0f,  1.2f};
    constexpr size_t N = sizeof values / sizeof values[0];
    std::vector<Rgbf> colours;
    // More than one block's worth, every value in every channel.
    for (size_t i = 0; i < 700; ++i)
        colours.push_back({values[i % N], values[(i / N + 3 * i) % N], values[(i / 7 + 5 * i) % N]});
    return colours;
}

bool sameBits(const Rgbf &a, const Rgbf &b)
{
    // Bits rather than ==, because a NaN is not equal to itself and 0 equals -0.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Runs a block through applyAll() and each colour through apply(), and asks for the same bits. The
// settings are chosen to reach different branches: curves with few and many points, points out of
// order or at one x, both replacement methods and the matte, and tables with and without a domain
// of their own.
TEST(ColourCorrectorTest, ManyColoursAtOnceAreEachColourAlone)
{
    ColourCurves curves;
    curves.setControlPoints(ColourCurves::Curve::Master, {{0.0, 0.0}, {0.3, 0.25}, {0.7, 0.8}, {1.0, 1.0}});
    curves.setControlPoints(ColourCurves::Curve::Red,
                            {{0.1, 0.0}, {0.2, 0.9}, {0.25, 0.2}, {0.7, 0.75}, {0.9, 1.0}, {0.95, 0.9}});
    curves.setControlPoints(ColourCurves::Curve::Green,
                            {{0.0, 0.1},
                             {0.1, 0.2},
                             {0.2, 0.25},
                             {0.3, 0.4},
                             {0.4, 0.5},
                             {0.5, 0.7},
                             {0.6, 0.65},
                             {0.8, 0.9},
                             {1.0, 0.95}});
    curves.setControlPoints(ColourCurves::Curve::Blue, {{0.6, 0.2}, {0.1, 0.9}, {0.9, 0.5}});
    ColourCurves twoPoints;
    twoPoints.setControlPoints(ColourCurves::Curve::Master, {{0.1, 0.2}, {0.9, 0.7}});
    twoPoints.setControlPoints(ColourCurves::Curve::Red, {{0.5, 0.5}});
    // Sorted, with two points at one x.
    ColourCurves sharedX;
    sharedX.setControlPoints(ColourCurves::Curve::Master, {{0.0, 0.1}, {0.3, 0.25}, {0.3, 0.4}, {1.0, 0.9}});
    sharedX.setControlPoints(ColourCurves::Curve::Green, {{0.2, 0.0}, {0.5, 0.6}, {0.5, 0.5}, {0.5, 0.7}, {0.8, 1.0}});
    ColourCorrection correction;
    // Gives the entries different hues and saturations, so choosing a wrong neighbour would change
    // the result.
    for (size_t i = 0; i < correction.colours.size(); ++i)
        correction.colours[i] = {qint16(i * 37 - 200), qint16(-100 + 20 * int(i)), qint16(50)};
    ColourReplace replace;
    replace.enabled = true;
    replace.source = QColor(200, 40, 40);
    replace.target = QColor(40, 40, 200);
    replace.method = ColourReplaceCorrector::TransformToColour;
    replace.applyToSaturation = true;
    ColourReplace matte = replace;
    matte.viewMatte = true;
    // Called twice because one table gets its own domain afterwards; a shared table would change
    // under both correctors. Its values go past 1 and treat the three channels differently.
    const auto makeTable = [] {
        auto table = std::make_shared<ColourLut3dData>();
        const uint32_t n = 5;
        table->resize(n);
        for (uint32_t r = 0; r < n; ++r)
            for (uint32_t g = 0; g < n; ++g)
                for (uint32_t b = 0; b < n; ++b)
                    table->at(r, g, b) = {float(g * g) / 16.0f, float(r) / 4.0f + 0.1f, float(b + r) / 8.0f};
        return table;
    };
    const std::shared_ptr<ColourLut3dData> table = makeTable();
    const std::shared_ptr<ColourLut3dData> domainTable = makeTable();
    // Negative and above 1 at some ends and narrower than 0 to 1 at others, so inputs fall both
    // inside and outside the domain.
    domainTable->domainMin = {-0.1f, 0.2f, 0.0f};
    domainTable->domainMax = {1.2f, 0.9f, 0.5f};
    const std::vector<std::shared_ptr<const ColourCorrector>> correctors = {
        std::make_shared<ColourCurveCorrector>(curves),
        std::make_shared<ColourCurveCorrector>(twoPoints),
        std::make_shared<ColourCurveCorrector>(sharedX),
        std::make_shared<ColourCurveCorrector>(ColourCurves()),
        std::make_shared<FourteenWayColourCorrector>(correction),
        std::make_shared<ColourReplaceCorrector>(replace),
        std::make_shared<ColourReplaceCorrector>(matte),
        table,
        domainTable,
        std::make_shared<ColourLutColourCorrector>(table, 0.7f),
    };
    const std::vector<Rgbf> in = manyColours();
    for (size_t k = 0; k < correctors.size(); ++k) {
        SCOPED_TRACE(k);
        std::vector<Rgbf> out(in.size());
        // The whole list in one call, so both full blocks and a remainder can occur inside
        // applyAll().
        correctors[k]->applyAll(in.data(), out.data(), in.size());
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_TRUE(sameBits(out[i], applied(*correctors[k], in[i])))
                << i << ": " << in[i].red << " " << in[i].green << " " << in[i].blue;
    }
}

// Googletest creates a new fixture, and with it a new project database, for each test, so a table
// stored in one does not reach the next.
class BuildCorrectorsTest : public ::testing::Test
{
protected:
    // Describes the built list by the dynamic types of its correctors, in order, so that a test
    // can compare stages without access to their settings.
    std::vector<std::string> classes(const ColourPreset &preset)
    {
        ColourCorrectorList list;
        preset.buildColourCorrectors(list);
        std::vector<std::string> names;
        for (const auto &corrector : list) {
            // typeid on a reference to a polymorphic object gives the actual class. Going through
            // the reference also keeps the pointer's operator out of the typeid expression.
            const ColourCorrector &c = *corrector;
            names.push_back(typeid(c).name());
        }
        return names;
    }
    // The text of name() depends on the compiler, so expected names are made with the same
    // function instead of being written out.
    static std::string nameOf(const std::type_info &type) { return type.name(); }

    ProjectTestDatabase database;
};

TEST_F(BuildCorrectorsTest, EnabledStagesInOrder)
{
    ColourPreset preset;
    EXPECT_TRUE(classes(preset).empty());
    // An empty list gives the bare lattice and shows its order: red changes slowest and blue
    // fastest. Point (3, 5, 16) is at (3 * 17 + 5) * 17 + 16 = 968.
    const std::vector<Rgbf> lattice = sampleCorrectorLattice({});
    ASSERT_EQ(lattice.size(), 17u * 17u * 17u);
    EXPECT_EQ(lattice[(3 * 17 + 5) * 17 + 16], (Rgbf{3 / 16.0f, 5 / 16.0f, 1.0f}));

    auto cube = std::make_unique<ColourLut3dData>();
    cube->resize(2);
    cube->at(1, 1, 1) = {1, 1, 1};
    // Stored at index 0, where the preset finds it without setting an id. Ownership moves to the
    // project, so the pointer is empty afterwards.
    database.add(ColourLutData::TableArrayId, std::move(cube), 0);
    preset.replace.enabled = true;
    preset.correction.enabled = true;
    preset.curves.enabled = true;
    preset.lut.enabled = true;
    preset.lut.strength = 500;
    EXPECT_EQ(
        classes(preset),
        (std::vector<std::string>{nameOf(typeid(ColourReplaceCorrector)), nameOf(typeid(FourteenWayColourCorrector)),
                                  nameOf(typeid(ColourCurveCorrector)), nameOf(typeid(ColourLutColourCorrector))}));
    // Two stages are switched off, and the remaining two must keep their order.
    preset.replace.enabled = false;
    preset.curves.enabled = false;
    EXPECT_EQ(classes(preset),
              (std::vector<std::string>{nameOf(typeid(FourteenWayColourCorrector)),
                                        nameOf(typeid(ColourLutColourCorrector))}));
    // The lattice goes through the stages and ends clamped; (1, 1, 1) is half table, half input.
    preset.correction.rgbOffsets[ColourCorrection::WhiteOffsets] = {500, 0, 0};
    // Built again because a changed preset is not seen by correctors that already exist.
    ColourCorrectorList list;
    preset.buildColourCorrectors(list);
    const std::vector<Rgbf> corrected = sampleCorrectorLattice(list);
    // White's red gain is 1.5, so this point goes above 1 on the way and has to be clamped to 1 at
    // the end.
    EXPECT_EQ(corrected.back(), (Rgbf{1, 1, 1}));
    // Grey 0.5 gets red 0.75 from the white gain; the table gives 0.5 there, mixed half and half.
    EXPECT_TRUE(near(corrected[(8 * 17 + 8) * 17 + 8], {0.625f, 0.5f, 0.5f}, 1e-6f));
}

// A table that cannot be used removes its stage without an error. Three ways are tried: nothing
// stored, a table without entries and an id past the end.
TEST_F(BuildCorrectorsTest, LeavesOutAMissingOrEmptyTable)
{
    ColourPreset preset;
    preset.lut.enabled = true;
    EXPECT_TRUE(classes(preset).empty()) << "no table stored";
    database.add(ColourLutData::TableArrayId, std::make_unique<ColourLut3dData>(), 0);
    EXPECT_TRUE(classes(preset).empty()) << "an empty table";
    preset.lut.dataId = 5;
    EXPECT_TRUE(classes(preset).empty()) << "an id beyond the array";
}

// The table stays alive with the corrector after the project replaced it.
TEST_F(BuildCorrectorsTest, CorrectorKeepsItsTable)
{
    auto ramp = std::make_unique<ColourLut1dData>();
    ramp->table = {{1, 1, 1}, {0, 0, 0}};
    database.add(ColourLutData::TableArrayId, std::move(ramp), 0);
    ColourPreset preset;
    preset.lut.enabled = true;
    ColourCorrectorList list;
    preset.buildColourCorrectors(list);
    ASSERT_EQ(list.size(), 1u);
    {
        // The braces end the transaction before the checks that follow.
        Archive::EditTransaction transaction(database.id());
        Archive::removeObject(ColourLutData::TableArrayId, Archive::getObject(ColourLutData::TableArrayId, 0));
        transaction.commit();
    }
    // Makes sure the table is really gone from the project, so the inverted colour below can come
    // only from the corrector's own hold on it.
    EXPECT_FALSE(Archive::getObject(ColourLutData::TableArrayId, 0));
    EXPECT_TRUE(near(applyColourCorrectors(list, {0.25f, 0.5f, 0.75f}), {0.75f, 0.5f, 0.25f}, 1e-6f));
}

TEST_F(BuildCorrectorsTest, LatticeIsEachPointThroughTheList)
{
    // Nine entries per side are 1/8 apart while the lattice steps by 1/16, so points fall both on
    // table entries and between them.
    const uint32_t n = 9;
    auto cube = std::make_unique<ColourLut3dData>();
    cube->resize(n);
    for (uint32_t r = 0; r < n; ++r)
        for (uint32_t g = 0; g < n; ++g)
            for (uint32_t b = 0; b < n; ++b)
                cube->at(r, g, b) = {std::pow(float(r) / (n - 1), 1.2f), float(g) / (n - 1),
                                     std::sqrt(float(b) / (n - 1))};
    database.add(ColourLutData::TableArrayId, std::move(cube), 0);
    ColourPreset preset;
    preset.replace.enabled = true;
    preset.replace.source = QColor(200, 40, 40);
    preset.replace.target = QColor(40, 40, 200);
    preset.replace.method = ColourReplaceCorrector::TransformToColour;
    preset.replace.applyToSaturation = true;
    preset.correction.enabled = true;
    for (size_t i = 0; i < preset.correction.colours.size(); ++i)
        preset.correction.colours[i] = {qint16(i * 10), qint16(-100), qint16(50)};
    preset.curves.enabled = true;
    preset.curves.setControlPoints(ColourCurves::Curve::Red, {{0.0, 0.05}, {0.5, 0.55}, {1.0, 0.95}});
    preset.lut.enabled = true;
    preset.lut.strength = 800;
    ColourCorrectorList list;
    preset.buildColourCorrectors(list);
    // With all four stages present the comparison covers each hand-over from one stage to the
    // next.
    ASSERT_EQ(list.size(), 4u);
    // Stage by stage over the whole lattice as each point alone through the list, to the bit.
    const std::vector<Rgbf> lattice = sampleCorrectorLattice(list);
    int selected = 0;
    for (int r = 0; r < CorrectorLatticeSize; ++r)
        for (int g = 0; g < CorrectorLatticeSize; ++g)
            for (int b = 0; b < CorrectorLatticeSize; ++b) {
                // Sixteenths are exact in float, so these are the very inputs the lattice started
                // from and the results can be compared exactly.
                const Rgbf point{r / 16.0f, g / 16.0f, b / 16.0f};
                // The lattice clamps after its last stage, while applying the list to a colour
                // does not promise that, so the same clamp is added here.
                const Rgbf expected = clampUnit(applyColourCorrectors(list, point));
                ASSERT_EQ(lattice[size_t((r * 17 + g) * 17 + b)], expected) << r << " " << g << " " << b;
                // Replacement is the first stage, so its weight at the untouched point is the one
                // the list used.
                selected += ColourReplaceCorrector(preset.replace).weight(point) > 0.0f ? 1 : 0;
            }
    // Both kinds of point: replaced ones and untouched ones.
    EXPECT_GT(selected, 0);
    // If the source or the tolerances change so that one kind disappears, the comparison above
    // would no longer cover both paths; these two checks report that.
    EXPECT_LT(selected, 17 * 17 * 17);
}

} // namespace
