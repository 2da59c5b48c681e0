/*
 * Returns fixed answers for a four-output unit with one video input; the canvas plays no part in
 * its low-latency rule.
 */
#include "platform_definitions/FerroPlatformDefinition.h"

namespace {

constexpr VideoInputKey ferroDvi1{VideoInputKey::Dvi, 0};

} // namespace

FerroPlatformDefinition::FerroPlatformDefinition()
{
    features = Features;
    // Low latency takes no feature away here, although it is always on.
    lowLatencyRestrictions = 0;
}

quint32 FerroPlatformDefinition::outputCount() const
{
    return 4;
}

quint32 FerroPlatformDefinition::redundantLoopCount() const
{
    // Must stay half of outputCount: ports 0 and 1 share loop 0, ports 2 and 3 share loop 1.
    return 2;
}

bool FerroPlatformDefinition::isVideoInputSupported(const VideoInputKey &key) const
{
    return key == ferroDvi1;
}

std::vector<VideoInputKey> FerroPlatformDefinition::videoInputs() const
{
    return {ferroDvi1};
}

std::vector<VideoInputKey> FerroPlatformDefinition::genlockSources() const
{
    return {ferroDvi1};
}

quint32 FerroPlatformDefinition::maximumFrameRateMultiplier() const
{
    return 1;
}

bool FerroPlatformDefinition::isLowLatencyRequired(const CanvasProperties &) const
{
    return true;
}
