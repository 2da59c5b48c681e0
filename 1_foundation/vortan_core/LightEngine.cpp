/*
 * Holds an emitter's gamut and capability bits and supplies fallbacks that report failure, so a
 * derived model overrides just the operations it can compute.
 */
#include "vortan_core/LightEngine.h"

#include <utility>

LightEngine::LightEngine(std::vector<CieUv> gamut, uint32_t capabilities)
    : gamut_(std::move(gamut)), capabilities_(capabilities)
{ }

LightEngine::~LightEngine() = default;

int LightEngine::chromaticityToRgb(const CieUv &, CieXyz &, double) const
{
    return 0;
}

int LightEngine::rgbToChromaticity(const CieXyz &, CieUv &) const
{
    return 0;
}

int LightEngine::chromaticityToChannels(const CieUv &, std::vector<double> &levels, double) const
{
    // Levels from an earlier call must not pass for a result.
    levels.clear();
    return 0;
}

bool LightEngine::channelChromaticity(int, CieUv &, double &) const
{
    return false;
}
