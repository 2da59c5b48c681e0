#pragma once
// The model of an emitter whose reachable colours are limited: the corners of its chromaticity
// gamut in u'v' and what it can compute. A light-source model derives from it and overrides the
// operations its capabilities name; the defaults compute nothing. The emitter functions
// (EmitterGamut.h) only call it, from whichever thread calls them, so an engine must be usable
// from that thread.

#include "vortan_core/CieUv.h"
#include "vortan_core/CieXyz.h"

#include <cstdint>
#include <vector>

enum class LightEngineCapability : uint32_t {
    ChromaticityToRgb = 1,
    RgbToChromaticity = 2,
    ChromaticityToChannels = 4,
    ChannelChromaticity = 8,
};

class LightEngine
{
public:
    virtual ~LightEngine();

    // The corner points of the chromaticity polygon, in order.
    const std::vector<CieUv> &gamut() const { return gamut_; }
    // A set of LightEngineCapability bits.
    uint32_t capabilities() const { return capabilities_; }
    bool can(LightEngineCapability capability) const { return (capabilities_ & uint32_t(capability)) != 0; }

    // A drive colour (inverted RGB, 0 to 255) for target at level (0 to 1); nonzero when it made one.
    virtual int chromaticityToRgb(const CieUv &target, CieXyz &rgb, double level) const;
    // The chromaticity a drive colour gives; nonzero when it computed one.
    virtual int rgbToChromaticity(const CieXyz &rgb, CieUv &chromaticity) const;
    // One level per channel for target at level; nonzero when it made them. The default empties
    // the list.
    virtual int chromaticityToChannels(const CieUv &target, std::vector<double> &levels, double level) const;
    // The chromaticity and level of one channel; false when the engine cannot say.
    virtual bool channelChromaticity(int channel, CieUv &chromaticity, double &level) const;

protected:
    LightEngine(std::vector<CieUv> gamut, uint32_t capabilities);

private:
    std::vector<CieUv> gamut_;
    uint32_t capabilities_;
};
