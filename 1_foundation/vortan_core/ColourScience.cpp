/*
 * Reduces spectra and tristimulus values to chromaticities and reads those as hue, saturation and
 * display colour around a white. A spectrum is summed against the colour-matching table into XYZ
 * and projected to u'v'; its direction from the white then selects a segment of the locus hue
 * table, which is computed once and shared. The temperature fit runs the other way, from a colour
 * to a black-body spectrum.
 */
#include "vortan_core/ColourScience.h"

#include "vortan_core/ColourMatchingTables.h"

#include <cmath>
#include <limits>

namespace {

constexpr double DegreesPerRadian = 180.0 / SinglePrecisionPi;

// Planck's constant times the speed of light (J m) and Boltzmann's constant (J/K).
constexpr double PlanckTimesLightSpeed = 1.9864847851996e-25;
constexpr double Boltzmann = 1.3807e-23;

// Share of a turn to add to the principal arctangent: 1/2 when white lies right of the point,
// else 1 when it lies above it.
double quadrantTurns(const CieUv &white, const CieUv &point)
{
    if (white.u > point.u)
        return 0.5;
    if (white.v > point.v)
        return 1.0;
    return 0.0;
}

// The arctangent alone covers only -90 to 90 degrees, so callers add quadrantTurns. Equal u gives
// an infinite slope and a quarter turn; two equal points give NaN.
double slopeAngleRadians(const CieUv &white, const CieUv &point)
{
    return std::atan((point.v - white.v) / (point.u - white.u));
}

// An angle difference in degrees brought into 0 ... 360 by one turn.
double normalisedDegrees(double degrees)
{
    // One turn is enough: an angle of about 0 to 360 less a reference of -90 to 90 stays within
    // about -90 to 450.
    if (degrees < 0)
        return degrees + 360;
    if (degrees > 360)
        return degrees - 360;
    return degrees;
}

double distance(const CieUv &a, const CieUv &b)
{
    return std::hypot(a.u - b.u, a.v - b.v);
}

std::array<LocusHuePoint, LocusHueTableSize> computeLocusHueTable()
{
    std::array<LocusHuePoint, LocusHueTableSize> table{};
    const auto &cmf = colourMatchingTable();
    // Entry k holds sample 81 - k: 700 nm (sample 80) at entry 1 down to 400 nm (sample 5) at 76.
    for (int k = 1; k <= 76; ++k)
        table[k].uv = xyzToUv(cmf[81 - k]);
    const CieUv purple = table[76].uv + (table[1].uv - table[76].uv) * 0.25;
    table[77].uv = purple;
    table[0].uv = purple;
    table[78].uv = table[1].uv;

    // Between consecutive anchors (700, 576, 516, 484 and 400 nm) the hue grows by 60 degrees in
    // proportion to the arc length along the locus.
    const struct
    {
        // These are table entries, not samples: entry 32 is sample 81 - 32 = 49, at 380 + 4 * 49 =
        // 576 nm.
        int first, last;
        double firstHue;
    } arcs[] = {{1, 32, 0}, {32, 47, 60}, {47, 55, 120}, {55, 76, 180}};
    for (const auto &arc : arcs) {
        double total = 0;
        for (int k = arc.first; k < arc.last; ++k)
            total += distance(table[k].uv, table[k + 1].uv);
        double length = 0;
        table[arc.first].hueDegrees = arc.firstHue;
        for (int k = arc.first + 1; k < arc.last; ++k) {
            length += distance(table[k - 1].uv, table[k].uv);
            table[k].hueDegrees = arc.firstHue + 60 * length / total;
        }
        // The end is set directly rather than from the running sum, so rounding cannot shift an
        // anchor, and the next arc starts at the same hue.
        table[arc.last].hueDegrees = arc.firstHue + 60;
    }
    table[77].hueDegrees = 300;
    table[78].hueDegrees = 360;
    table[0].hueDegrees = -60;
    return table;
}

// The display colour of a chromaticity around white, before the final inversion.
CieXyz invertedDisplayColour(const CieUv &point, const Spectrum &white)
{
    // When no segment matches, hsv keeps its default-constructed values and the colour comes from
    // those.
    HueSaturationValue hsv;
    uvToHueSaturation(point, white, hsv);
    return hsv.toInvertedRgb();
}

} // namespace

CieYxy xyzToYxy(const CieXyz &xyz)
{
    const double sum = xyz.X + xyz.Y + xyz.Z;
    return {xyz.Y, xyz.X / sum, xyz.Y / sum};
}

CieXyz yxyToXyz(const CieYxy &yxy)
{
    // Y / y equals the sum X + Y + Z, which is why multiplying x and 1 - x - y by it gives X and
    // Z.
    const double scale = yxy.Y / yxy.y;
    return {yxy.x * scale, yxy.Y, (1 - yxy.x - yxy.y) * scale};
}

CieUv xyzToUv(const CieXyz &xyz)
{
    const double d = xyz.X + 15 * xyz.Y + 3 * xyz.Z;
    return {4 * xyz.X / d, 9 * xyz.Y / d};
}

void fillBlackBodySpectrum(Spectrum &spectrum, uint32_t temperatureK)
{
    for (int i = 0; i < SpectrumSampleCount; ++i) {
        const double lambda = Spectrum::wavelengthNm(i) * 1e-9;
        // At 0 K the exponent is infinite, so the sample comes out as 0.
        const double exponent = PlanckTimesLightSpeed / ((lambda * Boltzmann) * temperatureK);
        spectrum[i] = 1.0 / ((std::exp(exponent) - 1) * std::pow(lambda, 5));
    }
}

void makeBlackBodySpectrum(Spectrum &spectrum, uint32_t temperatureK)
{
    spectrum.reset();
    fillBlackBodySpectrum(spectrum, temperatureK);
}

CieXyz spectrumToXyz(const Spectrum &spectrum)
{
    const auto &cmf = colourMatchingTable();
    CieXyz sum;
    // A sample left at infinity makes these sums infinite or NaN, so the spectrum must be fully
    // set.
    for (int i = 0; i < SpectrumSampleCount; ++i) {
        sum.X += spectrum[i] * cmf[i].X;
        sum.Y += spectrum[i] * cmf[i].Y;
        sum.Z += spectrum[i] * cmf[i].Z;
    }
    return sum;
}

CieUv spectrumToUv(const Spectrum &spectrum)
{
    return xyzToUv(spectrumToXyz(spectrum));
}

BlackBodyFit fitBlackBodySpectrum(Spectrum &out, const CieXyz &colour)
{
    BlackBodyFit fit;
    const double tiny = 1e-12;
    // Black would otherwise reach xyzToYxy with a zero sum and divide 0 by 0.
    if (std::fabs(colour.X) <= tiny || std::fabs(colour.Y) <= tiny || std::fabs(colour.Z) <= tiny) {
        out[0] = std::numeric_limits<double>::infinity();
        return fit;
    }
    const CieYxy yxy = xyzToYxy(colour);
    const auto &rows = isotemperatureTable();
    const auto distanceFromLine = [&yxy](const IsotemperatureRow &row) {
        return (yxy.x - row.x) * row.dx + (yxy.y - row.y) * row.dy;
    };
    // Only the previous row's value is kept, because the search just needs the first pair of
    // neighbouring rows between which the sign changes.
    double previous = distanceFromLine(rows[0]);
    for (int i = 1; i < IsotemperatureRowCount; ++i) {
        const double current = distanceFromLine(rows[i]);
        // The sign bit, so that -0.0 counts as negative.
        if (std::signbit(current) != std::signbit(previous)) {
            const double before = rows[i - 1].reciprocalTemperature;
            const double after = rows[i].reciprocalTemperature;
            // Interpolates linearly in 1/T. With previous = 0.003, current = -0.001 and rows at
            // 1.5e-4 and 1.75e-4, r lies three quarters of the way, at 1.6875e-4, which gives 5926
            // K.
            const double gap = previous - current;
            // A point on two lines at once (both distances zero) lies on the earlier one.
            const double r = gap != 0 ? (after - before) * previous / gap + before : before;
            const double temperature = std::round(1 / r);
            // The limits are applied before the conversion to an integer, so an infinite 1 / r
            // from r = 0 becomes 11000.
            if (temperature <= 2000)
                fit.temperatureK = 2000;
            else if (temperature > 11000)
                fit.temperatureK = 11000;
            else
                fit.temperatureK = uint32_t(temperature);
            fillBlackBodySpectrum(out, fit.temperatureK);
            fit.found = true;
            return fit;
        }
        previous = current;
    }
    out[0] = std::numeric_limits<double>::infinity();
    return fit;
}

const std::array<LocusHuePoint, LocusHueTableSize> &locusHueTable()
{
    static const std::array<LocusHuePoint, LocusHueTableSize> table = computeLocusHueTable();
    return table;
}

void buildLocusHueTable()
{
    locusHueTable();
}

double chromaticAngleDegrees(const CieUv &white, const CieUv &point)
{
    // For white (0.2, 0.4) and point (0.1, 0.5) the slope is -1, so -45 degrees plus half a turn
    // gives 135.
    return slopeAngleRadians(white, point) * DegreesPerRadian + 360 * quadrantTurns(white, point);
}

double chromaticAngleRadians(const CieUv &white, const CieUv &point)
{
    return slopeAngleRadians(white, point) + 2 * SinglePrecisionPi * quadrantTurns(white, point);
}

void uvToHueSaturation(const CieUv &point, const Spectrum &white, HueSaturationValue &out)
{
    const auto &table = locusHueTable();
    const CieUv w = spectrumToUv(white);
    // The reference direction is that of 700 nm, without the quadrant correction.
    const double reference = slopeAngleRadians(w, table[1].uv) * DegreesPerRadian;
    const auto angleOf = [&](int k) {
        // Entries 1 and 78 are the same chromaticity, so a computed angle could not tell them
        // apart. Fixing them at 0 and 360 makes the segments span the full turn.
        if (k == 1)
            return 0.0;
        if (k == 78)
            return 360.0;
        return normalisedDegrees(chromaticAngleDegrees(w, table[k].uv) - reference);
    };
    const double a = normalisedDegrees(chromaticAngleDegrees(w, point) - reference);

    double start = angleOf(1);
    for (int i = 1; i <= 77; ++i) {
        const double end = angleOf(i + 1);
        // An angle on a shared border goes to the earlier segment. A NaN angle fails both
        // comparisons, so no segment is chosen.
        if (start <= a && a <= end) {
            const LocusHuePoint &s = table[i];
            const LocusHuePoint &e = table[i + 1];
            const CieUv edge = e.uv - s.uv;
            // The fraction of the segment at which the ray from the white through the point
            // crosses it. With s = (0, 0), e = (1, 0), w = (0.5, -1) and point = (0.5, -0.5), tau
            // is 0.25 / 0.5 = 0.5, halfway between the two hues.
            const double tau = cross(w - s.uv, point - w) / cross(edge, point - w);
            double hue = s.hueDegrees + tau * (e.hueDegrees - s.hueDegrees);
            // Rounding can put tau slightly below 0 in the first segment, whose hue starts at 0.
            if (hue < 0)
                hue += 360;
            out.hue = hue;
            // Compares the distances of point and white from the segment's line: 0 at the white, 1
            // on the line, above 1 beyond it. The numbers above give 1 - 0.5 / 1 = 0.5.
            out.saturation = 1 - cross(edge, point - s.uv) / cross(edge, w - s.uv);
            out.value = 1;
            return;
        }
        start = end;
    }
}

CieXyz xyzToDisplayRgb(const CieXyz &colour, const Spectrum &white)
{
    const CieXyz inverted = invertedDisplayColour(xyzToUv(colour), white);
    // A saturation above 1 must not give a negative channel.
    const auto channel = [](double c) { return c > 255 ? 0.0 : 255 - c; };
    return {channel(inverted.X), channel(inverted.Y), channel(inverted.Z)};
}

CieXyz spectrumToDisplayRgb(const Spectrum &light, const Spectrum &white)
{
    const CieXyz inverted = invertedDisplayColour(spectrumToUv(light), white);
    // An inverted channel of 260 gives -5 here, where xyzToDisplayRgb gives 0.
    return {255 - inverted.X, 255 - inverted.Y, 255 - inverted.Z};
}
