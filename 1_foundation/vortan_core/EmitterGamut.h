#pragma once
// Colour operations for emitters whose reachable colours are limited (LightEngine): requested
// colours are kept inside the emitter's chromaticity gamut, hue and saturation are turned into
// chromaticities and back around a reference white, filters (transmission spectra) are applied to
// the white, and the filter nearest to a colour is found.
//
// Each operation with an engine computes its target chromaticity from the input and clamps it into
// the engine's gamut (around the white's chromaticity) before the engine sees it. A null engine has
// no capabilities and an empty gamut. Stateless; any thread may call (see LightEngine).

#include "vortan_core/CieUv.h"
#include "vortan_core/CieXyz.h"
#include "vortan_core/ColourFilter.h"
#include "vortan_core/HueSaturationValue.h"
#include "vortan_core/LightEngine.h"
#include "vortan_core/Spectrum.h"

#include <cstdint>
#include <vector>

constexpr uint32_t NoFilter = 0xFFFFFFFF;

// out_i = a_i b_i; out may be a or b.
void multiplySpectra(const Spectrum &a, const Spectrum &b, Spectrum &out);

// The chromaticity of a hue and saturation around white: the locus point of the hue, moved
// towards the white's chromaticity by the saturation. A hue outside -60 ... 360 leaves out as it was.
void hueSaturationToUv(const HueSaturationValue &hsv, const Spectrum &white, CieUv &out);

// How far point lies towards the gamut's edge in its direction from white: 0 at white, 1 on the
// edge, above 1 outside. +infinity with fewer than two corners or when no edge lies in that
// direction.
double gamutEdgeRatio(const CieUv &white, const std::vector<CieUv> &gamut, const CieUv &point);
// True when point lies inside (left unchanged); otherwise moves it just inside the edge (or onto
// the white when no edge is found) and returns false.
bool clampIntoGamut(const CieUv &white, const std::vector<CieUv> &gamut, CieUv &point);

// The engine's drive colour (inverted RGB) for a hue, saturation and value. used receives the hue
// and saturation of the clamped target (the input's when it was inside) and the input value.
// Without an engine, the plain inverted colour of the input; an engine that cannot turn
// chromaticities into drive colours gives (0, 0, 0).
CieXyz hsvToEngineRgb(const HueSaturationValue &hsv, const Spectrum &white, const LightEngine *engine,
                      HueSaturationValue &used);
CieXyz hsvToEngineRgbOnly(const HueSaturationValue &hsv, const Spectrum &white, const LightEngine *engine);
// The engine's channel levels for a hue, saturation and value; empty when it cannot make them.
void hsvToEngineChannels(const HueSaturationValue &hsv, const Spectrum &white, const LightEngine *engine,
                         std::vector<double> &levels);
void hsvToEngineChannels(const HueSaturationValue &hsv, const Spectrum &white, const LightEngine *engine,
                         std::vector<double> &levels, HueSaturationValue &used);

// The hue, saturation and value of an engine's drive colour (inverted RGB). Without an engine,
// HueSaturationValue::fromInvertedRgb; an engine that cannot read drive colours gives (0, 0, 1).
HueSaturationValue engineRgbToHsv(const CieXyz &rgb, const Spectrum &white, const LightEngine *engine);
// The hue and saturation of one channel's chromaticity and its level as value.
HueSaturationValue engineChannelToHsv(int channel, const Spectrum &white, const LightEngine *engine);
// For each whole hue 0 ... 359 at saturation 1, the hue and saturation the engine can reach.
std::vector<HueSaturationValue> engineHueOutline(const LightEngine *engine, const Spectrum &white);

// The engine's drive colour for the white seen through a filter (or through each filter in turn).
CieXyz filterToEngineRgb(const ColourFilter &filter, const Spectrum &white, const LightEngine *engine);
CieXyz filtersToEngineRgb(const std::vector<ColourFilter> &filters, const Spectrum &white, const LightEngine *engine);
// The engine's channel levels (at level 1) for the filtered white.
void filterToEngineChannels(const ColourFilter &filter, const Spectrum &white, const LightEngine *engine,
                            std::vector<double> &levels);
void filtersToEngineChannels(const std::vector<ColourFilter> &filters, const Spectrum &white, const LightEngine *engine,
                             std::vector<double> &levels);
// The hue and saturation of the white seen through a filter.
HueSaturationValue filterToHsv(const ColourFilter &filter, const Spectrum &white);

// The index of the filter whose filtered white lies nearest (in u'v') to the chromaticity of the
// hue and saturation; the first of equally near ones; NoFilter for an empty list.
uint32_t nearestFilter(const HueSaturationValue &hsv, const Spectrum &white, const std::vector<ColourFilter> &filters);
