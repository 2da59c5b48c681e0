/*
 * The tests pin the path from a sampled light to a display colour: a spectrum is summed against
 * the matching table to XYZ, its uv is compared with a white, and the angle and distance become
 * hue and saturation, then RGB. Expected values come from published chromaticities, from Wien's
 * law, or from running a conversion forwards and back. The black body tests also run the path in
 * reverse, from XYZ to a temperature and its spectrum. The helpers below build the two kinds of
 * light used throughout, a black body and a single lit sample.
 */
#include "vortan_core/ColourScience.h"

#include "vortan_core/ColourMatchingTables.h"

#include "TestSpectra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The colour table is the 10-degree observer tabulated at 4 nm, not the published 1 nm table, so
// published chromaticities hold only to about this.
constexpr double PublishedTolerance = 1e-3;

Spectrum blackBody(uint32_t temperatureK)
{
    Spectrum s;
    makeBlackBodySpectrum(s, temperatureK);
    return s;
}

// All light at the one sample of wavelengthNm.
Spectrum monochromatic(int wavelengthNm)
{
    Spectrum s;
    // A new Spectrum holds inf in its samples, so the zeros must go in before one sample is lit;
    // otherwise the XYZ sums would not be finite.
    s.samples.fill(0);
    // Integer division drops a wavelength between two samples to the lower one, so callers should
    // pass wavelengths that lie on the sample grid.
    s[(wavelengthNm - Spectrum::FirstWavelengthNm) / Spectrum::StepNm] = 1;
    return s;
}

CieYxy chromaticity(const Spectrum &s)
{
    return xyzToYxy(spectrumToXyz(s));
}

TEST(ColourConversions, XyzYxyRoundTrips)
{
    const CieYxy equal = xyzToYxy({1, 1, 1});
    EXPECT_DOUBLE_EQ(equal.Y, 1);
    EXPECT_DOUBLE_EQ(equal.x, 1.0 / 3);
    EXPECT_DOUBLE_EQ(equal.y, 1.0 / 3);

    const CieXyz colours[] = {{1, 1, 1}, {0.9505, 1.0, 1.089}, {0.2, 0.7, 0.05}, {41.2, 21.3, 1.9}};
    // X and Z are rebuilt as Y times a ratio of chromaticities, so their tolerance scales with Y:
    // for Y = 21.3 it is 2.13e-11.
    for (const CieXyz &c : colours) {
        const CieXyz back = yxyToXyz(xyzToYxy(c));
        EXPECT_NEAR(back.X, c.X, 1e-12 * c.Y) << c.X;
        EXPECT_DOUBLE_EQ(back.Y, c.Y) << c.X;
        EXPECT_NEAR(back.Z, c.Z, 1e-12 * c.Y) << c.X;
    }
    // Black has no chromaticity: x is 0 / 0, and the NaN is passed on instead of being replaced by
    // a white point. Code that may meet black has to test for it.
    const CieYxy zero = xyzToYxy({0, 0, 0});
    EXPECT_TRUE(std::isnan(zero.x));
}

TEST(ColourConversions, PublishedD65WhitePoint)
{
    // By hand, X = 0.3127 / 0.3290 = 0.95046 and Z = (1 - 0.3127 - 0.3290) / 0.3290 = 1.08906. The
    // four-digit chromaticity leaves Z about 0.0002 from the published value, within the
    // tolerance.
    const CieXyz d65 = yxyToXyz({1.0, 0.3127, 0.3290});
    EXPECT_NEAR(d65.X, 0.95047, PublishedTolerance);
    EXPECT_NEAR(d65.Z, 1.08883, PublishedTolerance);
    // The denominator X + 15Y + 3Z is 19.2175, so u' = 3.802 / 19.2175 = 0.1978 and v' = 9 /
    // 19.2175 = 0.4683.
    const CieUv uv = xyzToUv({0.9505, 1.0, 1.089});
    EXPECT_NEAR(uv.u, 0.1978, 1e-4);
    EXPECT_NEAR(uv.v, 0.4683, 1e-4);
}

TEST(ColourConversions, PublishedLumaRowsFromPrimaries)
{
    // The Y row of the RGB to XYZ matrix: the primaries' XYZ (Y = 1) as columns, scaled so that
    // they add up to the D65 white.
    const struct
    {
        const char *name;
        double primaries[3][2];
        double luma[3];
    } cases[] = {
        {"BT.709", {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}}, {0.2126, 0.7152, 0.0722}},
        {"BT.2020", {{0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}}, {0.2627, 0.6780, 0.0593}},
    };
    const CieXyz white = yxyToXyz({1.0, 0.3127, 0.3290});
    for (const auto &c : cases) {
        CieXyz p[3];
        for (int i = 0; i < 3; ++i)
            p[i] = yxyToXyz({1.0, c.primaries[i][0], c.primaries[i][1]});
        // Determinant of the matrix whose columns are a, b and d, expanded along the X row.
        const auto det = [](const CieXyz &a, const CieXyz &b, const CieXyz &d) {
            return a.X * (b.Y * d.Z - b.Z * d.Y) - b.X * (a.Y * d.Z - a.Z * d.Y) + d.X * (a.Y * b.Z - a.Z * b.Y);
        };
        const double d = det(p[0], p[1], p[2]);
        // Cramer's rule: putting the white in place of one primary's column and dividing by d
        // gives the amount of that primary in the white. Each primary was built with Y = 1, so
        // this amount is also its share of the luma, and the three shares add up to the white's Y
        // of 1.
        const double luma[3] = {det(white, p[1], p[2]) / d, det(p[0], white, p[2]) / d, det(p[0], p[1], white) / d};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(luma[i], c.luma[i], PublishedTolerance) << c.name << " " << i;
    }
}

TEST(ColourMatchingTable, ListedRowsAndColumnSums)
{
    const auto &cmf = colourMatchingTable();
    EXPECT_EQ(cmf[0].X, 0.000170124);
    EXPECT_EQ(cmf[0].Z, 0.000749763);
    EXPECT_EQ(cmf[100].Y, 1.32913e-05);
    int peak = 0;
    for (int i = 0; i < SpectrumSampleCount; ++i) {
        // The strict comparison keeps the first of equal maxima.
        if (cmf[i].Y > cmf[peak].Y)
            peak = i;
        // Z must be exactly zero from 564 nm upwards and positive at every sample below, so a
        // shifted or truncated column fails here even if its sum looks right.
        if (Spectrum::wavelengthNm(i) >= 564) {
            EXPECT_EQ(cmf[i].Z, 0.0) << Spectrum::wavelengthNm(i);
        } else {
            EXPECT_GT(cmf[i].Z, 0.0) << Spectrum::wavelengthNm(i);
        }
    }
    EXPECT_EQ(Spectrum::wavelengthNm(peak), 556);
    EXPECT_EQ(cmf[peak].Y, 0.999445);

    // With every sample at 1 the result is the plain sum of each column, which also shows that
    // spectrumToXyz applies no scale factor. The sums are nearly equal, so equal energy lands
    // close to one third: 29.16195 / 87.49557 = 0.33330.
    Spectrum ones;
    ones.samples.fill(1);
    const CieXyz sums = spectrumToXyz(ones);
    EXPECT_NEAR(sums.X, 29.1619521671, 1e-9);
    EXPECT_NEAR(sums.Y, 29.1654176244, 1e-9);
    EXPECT_NEAR(sums.Z, 29.168202139, 1e-9);
}

TEST(ColourMatchingTable, PublishedChromaticities)
{
    // The equal-energy white and illuminant A (a black body at 2856 K) for the 10-degree observer.
    Spectrum equalEnergy;
    equalEnergy.samples.fill(1);
    const struct
    {
        const char *name;
        Spectrum light;
        double x, y;
    } cases[] = {
        {"equal energy", equalEnergy, 1.0 / 3, 1.0 / 3},
        {"illuminant A", blackBody(2856), 0.45117, 0.40594},
    };
    for (const auto &c : cases) {
        const CieYxy xy = chromaticity(c.light);
        EXPECT_NEAR(xy.x, c.x, PublishedTolerance) << c.name;
        EXPECT_NEAR(xy.y, c.y, PublishedTolerance) << c.name;
    }
}

// The value inf marks a sample that has not been set. A single one, wherever it is, makes the
// spectrum incomplete, and reset puts it back into all of them.
TEST(Spectrum, ResetAndCompleteness)
{
    Spectrum s;
    EXPECT_FALSE(s.isComplete());
    EXPECT_EQ(s[0], inf);
    s.samples.fill(0.5);
    EXPECT_TRUE(s.isComplete());
    s[100] = inf;
    EXPECT_FALSE(s.isComplete());
    s.reset();
    for (double sample : s.samples)
        EXPECT_EQ(sample, inf);
}

TEST(BlackBody, PeaksWhereWiensLawSays)
{
    for (uint32_t temperature : {4000u, 5000u, 6500u, 7000u}) {
        const Spectrum s = blackBody(temperature);
        EXPECT_TRUE(s.isComplete()) << temperature;
        int peak = 0;
        for (int i = 1; i < SpectrumSampleCount; ++i) {
            if (s[i] > s[peak])
                peak = i;
        }
        // Wien's law gives the peak in nm as 2.8978e6 / T, for example 579.6 nm at 5000 K and
        // 724.5 nm at 4000 K. The peak found can only be a sampled wavelength, so one step of
        // error is allowed.
        EXPECT_NEAR(Spectrum::wavelengthNm(peak), 2.8978e6 / temperature, Spectrum::StepNm) << temperature;
    }

    // fill overwrites every sample; make resets first and then fills.
    Spectrum filled;
    fillBlackBodySpectrum(filled, 3000);
    EXPECT_TRUE(filled.isComplete());
    EXPECT_EQ(filled.samples, blackBody(3000).samples);
}

TEST(BlackBodyFit, FindsTheTemperatureOfABlackBody)
{
    for (uint32_t temperature : {2000u, 2500u, 2856u, 3200u, 4000u, 5600u, 6500u, 8000u, 9300u, 11000u}) {
        Spectrum out;
        const BlackBodyFit fit = fitBlackBodySpectrum(out, spectrumToXyz(blackBody(temperature)));
        ASSERT_TRUE(fit.found) << temperature;
        EXPECT_NEAR(double(fit.temperatureK), double(temperature), 0.005 * temperature) << temperature;
        // The spectrum must match the whole-kelvin temperature that was returned, not the one
        // asked for, which may differ by up to 0.5 percent (10 K at 2000 K). The samples are
        // compared exactly, so both have to come from the same formula.
        EXPECT_EQ(out.samples, blackBody(fit.temperatureK).samples) << temperature;
    }
}

// Colours somewhat past either end are still found, but their temperature is held at 2000 or 11000
// K. Those further out are not found and report temperature 0, so callers must look at found
// before they use the temperature.
TEST(BlackBodyFit, ClampsAndFails)
{
    const struct
    {
        const char *name;
        double x, y;
        bool found;
        uint32_t temperatureK;
    } cases[] = {
        {"hotter than 100,000 K", 0.22, 0.22, true, 11000},
        {"cooler than 1,667 K", 0.58, 0.40, true, 2000},
        {"beyond the hot end", 0.15, 0.15, false, 0},
        {"beyond the cool end", 0.65, 0.38, false, 0},
    };
    for (const auto &c : cases) {
        Spectrum out;
        // The 0.25 shows which samples a failed fit touches: only the first is seen to become inf,
        // which is enough to make isComplete false, while the next keeps its old value. Old
        // samples after a failure are therefore not a result.
        out.samples.fill(0.25);
        const BlackBodyFit fit = fitBlackBodySpectrum(out, yxyToXyz({1.0, c.x, c.y}));
        EXPECT_EQ(fit.found, c.found) << c.name;
        EXPECT_EQ(fit.temperatureK, c.temperatureK) << c.name;
        if (c.found) {
            EXPECT_EQ(out.samples, blackBody(c.temperatureK).samples) << c.name;
        } else {
            EXPECT_EQ(out[0], inf) << c.name;
            EXPECT_EQ(out[1], 0.25) << c.name;
        }
    }

    // A component at or below 1e-12 fails at once.
    for (const CieXyz &c : {CieXyz{1e-13, 1, 1}, CieXyz{1, -1e-12, 1}, CieXyz{1, 1, 0}}) {
        Spectrum out;
        out.samples.fill(0.25);
        EXPECT_FALSE(fitBlackBodySpectrum(out, c).found);
        EXPECT_EQ(out[0], inf);
        EXPECT_EQ(out[100], 0.25);
    }
}

TEST(LocusHueTable, AnchorsAndOrder)
{
    buildLocusHueTable();
    const auto &table = locusHueTable();
    // The hues rise without a wrap because the ends are repeated outside one turn: entry 0 is the
    // purple of entry 77 at 300 - 360 = -60, and entry 78 is the red of entry 1 at 360. A search
    // between neighbours then needs no special case at red.
    const std::pair<int, double> anchors[] = {{0, -60},  {1, 0},    {32, 60},  {47, 120},
                                              {55, 180}, {76, 240}, {77, 300}, {78, 360}};
    for (const auto &[entry, hue] : anchors)
        EXPECT_EQ(table[entry].hueDegrees, hue) << entry;
    for (int k = 1; k < LocusHueTableSize; ++k)
        EXPECT_LT(table[k - 1].hueDegrees, table[k].hueDegrees) << k;

    // Entry k is the spectral colour of 704 - 4 k nm.
    for (int k : {1, 32, 47, 55, 76}) {
        const CieUv uv = spectrumToUv(monochromatic(704 - 4 * k));
        EXPECT_DOUBLE_EQ(table[k].uv.u, uv.u) << k;
        EXPECT_DOUBLE_EQ(table[k].uv.v, uv.v) << k;
    }
    // No single wavelength looks purple, so entry 77 lies on the straight line that closes the
    // locus, a quarter of the way from 400 nm (entry 76) to 700 nm (entry 1).
    const CieUv purple = table[76].uv + (table[1].uv - table[76].uv) * 0.25;
    EXPECT_DOUBLE_EQ(table[77].uv.u, purple.u);
    EXPECT_DOUBLE_EQ(table[0].uv.v, purple.v);
    EXPECT_EQ(table[78].uv.u, table[1].uv.u);
}

TEST(UvToHueSaturation, SpectralColoursSitOnTheEdge)
{
    const auto &table = locusHueTable();
    const CieUv white = spectrumToUv(white6500());
    for (int k : {1, 10, 32, 40, 47, 55, 60, 76, 77}) {
        // The value starts at 0.5 so that the check for 1 proves the call writes it.
        HueSaturationValue hsv{0, 0, 0.5};
        uvToHueSaturation(table[k].uv, white6500(), hsv);
        // Red may come back as 0 or as 360; fmod folds both to 0 before they are compared.
        EXPECT_NEAR(std::fmod(hsv.hue, 360.0), std::fmod(table[k].hueDegrees, 360.0), 1e-9) << k;
        EXPECT_NEAR(hsv.saturation, 1.0, 1e-9) << k;
        EXPECT_EQ(hsv.value, 1.0) << k;

        // Half way to the white: the same hue at saturation 0.5.
        HueSaturationValue half;
        uvToHueSaturation(white + (table[k].uv - white) * 0.5, white6500(), half);
        EXPECT_NEAR(std::fmod(half.hue, 360.0), std::fmod(table[k].hueDegrees, 360.0), 1e-9) << k;
        EXPECT_NEAR(half.saturation, 0.5, 1e-9) << k;
    }
}

// At the white itself there is no direction and so no hue. The caller has to preset the fields,
// since hue 0, saturation 0 and value 1 are what it reads back here.
TEST(UvToHueSaturation, TheWhiteItselfLeavesThePreset)
{
    HueSaturationValue hsv{0, 0, 1};
    uvToHueSaturation(spectrumToUv(white6500()), white6500(), hsv);
    EXPECT_EQ(hsv.hue, 0);
    EXPECT_EQ(hsv.saturation, 0);
    EXPECT_EQ(hsv.value, 1);
}

// The result is 255 minus each display channel. For hue 0, saturation 0.5, value 0.5 the channels
// are 0.5, 0.25 and 0.25, which gives 127.5, 191.25 and 191.25. Hues outside one turn wrap, and
// NaN counts as red. Adding 360 to -1e-20 rounds to exactly 360, so that value has to work as
// well.
TEST(HueSaturationValue, InvertedDisplayColours)
{
    const struct
    {
        double hue, saturation, value;
        CieXyz inverted;
    } cases[] = {
        {0, 1, 1, {0, 255, 255}}, // red
        {360, 1, 1, {0, 255, 255}}, // a whole turn is red again
        {60, 1, 1, {0, 0, 255}}, // yellow
        {120, 1, 1, {255, 0, 255}}, // green
        {180, 1, 1, {255, 0, 0}}, // cyan
        {240, 1, 1, {255, 255, 0}}, // blue
        {300, 1, 1, {0, 255, 0}}, // magenta
        {-60, 1, 1, {0, 255, 0}}, // -60 is 300
        {-1e-20, 1, 1, {0, 255, 255}}, // a whole turn after rounding
        {NAN, 1, 1, {0, 255, 255}},
        {30, 1, 1, {0, 127.5, 255}}, // orange
        {200, 0, 1, {0, 0, 0}}, // white
        {200, 0, 0.4, {153, 153, 153}}, // grey: the white times the value
        {0, 0.5, 0.5, {127.5, 191.25, 191.25}},
    };
    for (const auto &c : cases) {
        const CieXyz inverted = HueSaturationValue{c.hue, c.saturation, c.value}.toInvertedRgb();
        EXPECT_NEAR(inverted.X, c.inverted.X, 1e-9) << c.hue << " " << c.saturation << " " << c.value;
        EXPECT_NEAR(inverted.Y, c.inverted.Y, 1e-9) << c.hue << " " << c.saturation << " " << c.value;
        EXPECT_NEAR(inverted.Z, c.inverted.Z, 1e-9) << c.hue << " " << c.saturation << " " << c.value;
    }
}

// These wavelengths are the hue table's anchors: 576 nm is entry (704 - 576) / 4 = 32, at 60
// degrees, hence pure yellow.
TEST(DisplayColour, SpectralLightAroundTheWhite)
{
    const struct
    {
        int wavelengthNm;
        CieXyz rgb;
    } cases[] = {
        {700, {255, 0, 0}}, {576, {255, 255, 0}}, {516, {0, 255, 0}}, {484, {0, 255, 255}}, {400, {0, 0, 255}},
    };
    for (const auto &c : cases) {
        const CieXyz rgb = spectrumToDisplayRgb(monochromatic(c.wavelengthNm), white6500());
        EXPECT_NEAR(rgb.X, c.rgb.X, 1e-6) << c.wavelengthNm;
        EXPECT_NEAR(rgb.Y, c.rgb.Y, 1e-6) << c.wavelengthNm;
        EXPECT_NEAR(rgb.Z, c.rgb.Z, 1e-6) << c.wavelengthNm;
    }

    // The white's own chromaticity is white.
    const CieXyz white = spectrumToDisplayRgb(blackBody(6500), white6500());
    EXPECT_EQ(white.X, 255);
    EXPECT_EQ(white.Y, 255);
    EXPECT_EQ(white.Z, 255);
    const CieXyz xyzWhite = xyzToDisplayRgb(spectrumToXyz(white6500()), white6500());
    EXPECT_EQ(xyzWhite.Y, 255);
}

TEST(DisplayColour, BeyondTheLocusOnlyTheXyzFormClampsToZero)
{
    // Twice as far from the white as 516 nm: saturation 2 makes the inverted red and blue 510.
    const auto &table = locusHueTable();
    const CieUv white = spectrumToUv(white6500());
    const CieUv beyond = white + (table[47].uv - white) * 2.0;
    // An XYZ with that chromaticity: u' = 4X / d, v' = 9Y / d with d = 1.
    const CieXyz colour = {beyond.u / 4, beyond.v / 9, (1 - beyond.u / 4 - 15 * beyond.v / 9) / 3};
    // The inverted red of 510 would give 255 - 510 = -255, which this form raises to 0; green has
    // an inverted value of 0 and stays at 255.
    const CieXyz rgb = xyzToDisplayRgb(colour, white6500());
    EXPECT_EQ(rgb.X, 0);
    EXPECT_NEAR(rgb.Y, 255, 1e-6);
    EXPECT_EQ(rgb.Z, 0);
}

TEST(ChromaticAngle, QuadrantsInDegreesAndRadians)
{
    // Each point lies 0.1 from w along both axes, one per quadrant. Angles run from the +u axis
    // towards +v and stay within 0 to 360, so the last is 315 and not -45. The tolerances leave
    // room for a pi rounded to single precision, which shifts 315 degrees by about 9e-6.
    const CieUv w = {0.2, 0.47};
    const struct
    {
        CieUv point;
        double degrees;
    } cases[] = {
        {{0.3, 0.57}, 45},
        {{0.1, 0.57}, 135},
        {{0.1, 0.37}, 225},
        {{0.3, 0.37}, 315},
    };
    for (const auto &c : cases) {
        EXPECT_NEAR(chromaticAngleDegrees(w, c.point), c.degrees, 1e-5) << c.degrees;
        EXPECT_NEAR(chromaticAngleRadians(w, c.point), c.degrees * SinglePrecisionPi / 180, 1e-7) << c.degrees;
    }
}

} // namespace
