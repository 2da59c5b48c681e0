/*
 * Converts between requested colours (hue and saturation, drive colours or stacks of filters) and
 * what a light engine can show. On the way out, the input becomes a u'v' point, the point is
 * pulled towards the white until it lies inside the gamut, and the engine turns it into a drive
 * colour or channel levels. The way back asks the engine for a chromaticity and expresses it as
 * hue and saturation around the same white. A conversion is asked of the engine only after a test
 * of the matching capability.
 */
#include "vortan_core/EmitterGamut.h"

#include "vortan_core/ColourScience.h"

#include <algorithm>
#include <limits>

namespace {

const std::vector<CieUv> &gamutOf(const LightEngine *engine)
{
    // Static because a reference is returned: the empty list must outlive the call.
    static const std::vector<CieUv> none;
    return engine ? engine->gamut() : none;
}

bool can(const LightEngine *engine, LightEngineCapability capability)
{
    return engine && engine->can(capability);
}

HueSaturationValue hueSaturationOf(const CieUv &point, const Spectrum &white)
{
    HueSaturationValue hsv;
    uvToHueSaturation(point, white, hsv);
    return hsv;
}

// The chromaticity of hsv around white, clamped into the engine's gamut.
struct Target
{
    CieUv uv;
    bool inside = true;
};

Target clampedTarget(const HueSaturationValue &hsv, const Spectrum &white, const LightEngine *engine)
{
    const CieUv w = spectrumToUv(white);
    // Starts at the white because hueSaturationToUv writes nothing for a hue outside its table;
    // such a request then ends as plain white.
    Target target{w};
    hueSaturationToUv(hsv, white, target.uv);
    target.inside = clampIntoGamut(w, gamutOf(engine), target.uv);
    return target;
}

// The hue and saturation actually shown for a clamped target, with the input's value.
HueSaturationValue usedFor(const HueSaturationValue &hsv, const Target &target, const Spectrum &white)
{
    // An inside target hands back the input itself, so no rounding from a trip through u'v' creeps
    // in.
    HueSaturationValue used = target.inside ? hsv : hueSaturationOf(target.uv, white);
    used.value = hsv.value;
    return used;
}

// The clamped chromaticity of light.
CieUv clampedChromaticity(const Spectrum &light, const Spectrum &white, const LightEngine *engine)
{
    CieUv uv = spectrumToUv(light);
    clampIntoGamut(spectrumToUv(white), gamutOf(engine), uv);
    return uv;
}

Spectrum filtered(const Spectrum &white, const std::vector<const ColourFilter *> &filters)
{
    // Works on a copy of the white, multiplied in place. Two filters passing 0.5 of a sample leave
    // 0.25 of it; an empty list leaves the white as it is.
    Spectrum light = white;
    for (const ColourFilter *filter : filters)
        multiplySpectra(light, filter->transmission, light);
    return light;
}

std::vector<const ColourFilter *> pointersTo(const std::vector<ColourFilter> &filters)
{
    // The pointers lead into the caller's vector and hold only while it is neither resized nor
    // destroyed.
    std::vector<const ColourFilter *> pointers;
    for (const ColourFilter &filter : filters)
        pointers.push_back(&filter);
    return pointers;
}

CieXyz engineRgbThrough(const std::vector<const ColourFilter *> &filters, const Spectrum &white,
                        const LightEngine *engine)
{
    CieXyz rgb;
    if (can(engine, LightEngineCapability::ChromaticityToRgb))
        engine->chromaticityToRgb(clampedChromaticity(filtered(white, filters), white, engine), rgb, 1.0);
    return rgb;
}

void engineChannelsThrough(const std::vector<const ColourFilter *> &filters, const Spectrum &white,
                           const LightEngine *engine, std::vector<double> &levels)
{
    // Cleared before the capability test, so a reused vector never keeps levels from an earlier
    // call.
    levels.clear();
    if (can(engine, LightEngineCapability::ChromaticityToChannels))
        engine->chromaticityToChannels(clampedChromaticity(filtered(white, filters), white, engine), levels, 1.0);
}

} // namespace

void multiplySpectra(const Spectrum &a, const Spectrum &b, Spectrum &out)
{
    for (int i = 0; i < SpectrumSampleCount; ++i)
        out[i] = a[i] * b[i];
}

void hueSaturationToUv(const HueSaturationValue &hsv, const Spectrum &white, CieUv &out)
{
    const auto &table = locusHueTable();
    for (int i = 0; i + 1 < LocusHueTableSize; ++i) {
        const double from = table[i].hueDegrees;
        const double to = table[i + 1].hueDegrees;
        // Both ends are included; a hue exactly on a table entry is taken by the earlier segment,
        // with t = 1.
        if (from <= hsv.hue && hsv.hue <= to) {
            // Between entries at 0 and 10 degrees, a hue of 2.5 gives t = 0.25, a quarter of the
            // way along the segment.
            const double t = (hsv.hue - from) / (to - from);
            const CieUv locus = table[i].uv + (table[i + 1].uv - table[i].uv) * t;
            const CieUv w = spectrumToUv(white);
            out = w + (locus - w) * hsv.saturation;
            return;
        }
    }
}

double gamutEdgeRatio(const CieUv &white, const std::vector<CieUv> &gamut, const CieUv &point)
{
    const size_t n = gamut.size();
    if (n < 2)
        return std::numeric_limits<double>::infinity();
    const double turn = 2 * SinglePrecisionPi;
    double a = chromaticAngleRadians(white, point);
    double previous = chromaticAngleRadians(white, gamut[0]);
    for (size_t i = 1; i <= n; ++i) {
        double current = chromaticAngleRadians(white, gamut[i % n]);
        // Corners are expected in order of rising angle around the white, so a drop means the walk
        // passed the full turn. In degrees, with corners at 10, 130 and 250, the closing edge runs
        // from 250 to 370; a point at 5 becomes 365 and is found there, while one at 300 stays as
        // it is.
        if (previous > current) {
            current += turn;
            if (previous > a)
                a += turn;
        }
        // Open at the start and closed at the end, so a direction through a corner belongs to the
        // edge that ends there.
        if (a > previous && current >= a) {
            const CieUv &e0 = gamut[i - 1];
            const CieUv edge = gamut[i % n] - e0;
            // Each cross product is proportional to the distance from the edge's line, with a sign
            // for the side. With the white 0.2 away, a point 0.05 away on the same side gives 1 -
            // 0.25 = 0.75; 0.05 beyond the edge gives 1.25.
            return 1 - cross(edge, point - e0) / cross(edge, white - e0);
        }
        // Keeps the raised angle, so that corners after the wrap also compare lower and get their
        // turn added.
        previous = current;
    }
    return std::numeric_limits<double>::infinity();
}

bool clampIntoGamut(const CieUv &white, const std::vector<CieUv> &gamut, CieUv &point)
{
    const double ratio = gamutEdgeRatio(white, gamut, point);
    // Written as a negation so that a NaN ratio also counts as inside and leaves the point alone.
    if (!(ratio > 1))
        return true;
    // Just inside the edge; an infinite ratio leaves the white.
    point = white + (point - white) / (ratio * 1.00001);
    return false;
}

CieXyz hsvToEngineRgb(const HueSaturationValue &hsv, const Spectrum &white, const LightEngine *engine,
                      HueSaturationValue &used)
{
    // Set before the early returns, so the caller gets a defined colour on every path.
    used = hsv;
    if (!engine)
        return hsv.toInvertedRgb();
    if (!engine->can(LightEngineCapability::ChromaticityToRgb))
        return {};
    const Target target = clampedTarget(hsv, white, engine);
    used = usedFor(hsv, target, white);
    CieXyz rgb;
    engine->chromaticityToRgb(target.uv, rgb, hsv.value);
    // Drive colours are inverted, 255 being dark, so dimming scales the distance from 255: a
    // component of 55 at value 0.5 becomes 255 - 200 * 0.5 = 155, and value 0 gives 255.
    rgb.X = 255 - (255 - rgb.X) * hsv.value;
    rgb.Y = 255 - (255 - rgb.Y) * hsv.value;
    rgb.Z = 255 - (255 - rgb.Z) * hsv.value;
    return rgb;
}

CieXyz hsvToEngineRgbOnly(const HueSaturationValue &hsv, const Spectrum &white, const LightEngine *engine)
{
    HueSaturationValue used;
    return hsvToEngineRgb(hsv, white, engine, used);
}

void hsvToEngineChannels(const HueSaturationValue &hsv, const Spectrum &white, const LightEngine *engine,
                         std::vector<double> &levels, HueSaturationValue &used)
{
    used = hsv;
    levels.clear();
    if (!can(engine, LightEngineCapability::ChromaticityToChannels))
        return;
    const Target target = clampedTarget(hsv, white, engine);
    used = usedFor(hsv, target, white);
    // Unlike the drive colour, the levels are not scaled here; the value is only passed to the
    // engine.
    engine->chromaticityToChannels(target.uv, levels, hsv.value);
}

void hsvToEngineChannels(const HueSaturationValue &hsv, const Spectrum &white, const LightEngine *engine,
                         std::vector<double> &levels)
{
    HueSaturationValue used;
    hsvToEngineChannels(hsv, white, engine, levels, used);
}

HueSaturationValue engineRgbToHsv(const CieXyz &rgb, const Spectrum &white, const LightEngine *engine)
{
    if (!engine)
        return HueSaturationValue::fromInvertedRgb(rgb);
    if (!engine->can(LightEngineCapability::RgbToChromaticity))
        return {};
    // In inverted RGB the smallest component is the strongest one and sets the value: (55, 255,
    // 255) gives 200 / 255, about 0.78.
    const double smallest = std::min({rgb.X, rgb.Y, rgb.Z});
    const CieUv w = spectrumToUv(white);
    CieUv uv = w;
    engine->rgbToChromaticity(rgb, uv);
    clampIntoGamut(w, engine->gamut(), uv);
    HueSaturationValue hsv = hueSaturationOf(uv, white);
    hsv.value = (255 - smallest) / 255;
    return hsv;
}

HueSaturationValue engineChannelToHsv(int channel, const Spectrum &white, const LightEngine *engine)
{
    CieUv uv;
    double level = 0;
    // The capability is tested first, so the engine is not asked when it is null or cannot answer.
    if (can(engine, LightEngineCapability::ChannelChromaticity) && engine->channelChromaticity(channel, uv, level)) {
        HueSaturationValue hsv = hueSaturationOf(uv, white);
        hsv.value = level;
        return hsv;
    }
    return {0, 0, level};
}

std::vector<HueSaturationValue> engineHueOutline(const LightEngine *engine, const Spectrum &white)
{
    std::vector<HueSaturationValue> outline;
    outline.reserve(360);
    for (int hue = 0; hue < 360; ++hue) {
        // Without an engine the gamut is empty, so every entry comes from the white itself.
        const Target target = clampedTarget({double(hue), 1, 1}, white, engine);
        outline.push_back(hueSaturationOf(target.uv, white));
    }
    return outline;
}

CieXyz filterToEngineRgb(const ColourFilter &filter, const Spectrum &white, const LightEngine *engine)
{
    return engineRgbThrough({&filter}, white, engine);
}

CieXyz filtersToEngineRgb(const std::vector<ColourFilter> &filters, const Spectrum &white, const LightEngine *engine)
{
    return engineRgbThrough(pointersTo(filters), white, engine);
}

void filterToEngineChannels(const ColourFilter &filter, const Spectrum &white, const LightEngine *engine,
                            std::vector<double> &levels)
{
    engineChannelsThrough({&filter}, white, engine, levels);
}

void filtersToEngineChannels(const std::vector<ColourFilter> &filters, const Spectrum &white, const LightEngine *engine,
                             std::vector<double> &levels)
{
    engineChannelsThrough(pointersTo(filters), white, engine, levels);
}

HueSaturationValue filterToHsv(const ColourFilter &filter, const Spectrum &white)
{
    return hueSaturationOf(spectrumToUv(filtered(white, {&filter})), white);
}

uint32_t nearestFilter(const HueSaturationValue &hsv, const Spectrum &white, const std::vector<ColourFilter> &filters)
{
    // Preset to the white for hues outside the table. The target is not clamped, as no engine
    // takes part.
    CieUv target = spectrumToUv(white);
    hueSaturationToUv(hsv, white, target);
    uint32_t nearest = NoFilter;
    double nearestDistance = 0;
    for (size_t i = 0; i < filters.size(); ++i) {
        const CieUv d = spectrumToUv(filtered(white, {&filters[i]})) - target;
        const double distance = d.u * d.u + d.v * d.v;
        // The first filter is accepted through NoFilter, so the starting distance of 0 is never
        // compared. Squared distances give the same order as true ones.
        if (nearest == NoFilter || distance < nearestDistance) {
            nearest = uint32_t(i);
            nearestDistance = distance;
        }
    }
    return nearest;
}
