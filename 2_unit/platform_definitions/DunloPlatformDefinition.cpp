/*
 * Describes a unit with a single output and a single input through constants; one DVI key serves
 * the support test, the input list and the genlock list, so a change to it reaches all three.
 */
#include "platform_definitions/DunloPlatformDefinition.h"

namespace {

constexpr VideoInputKey dunloDvi1{VideoInputKey::Dvi, 0};

} // namespace

DunloPlatformDefinition::DunloPlatformDefinition()
{
    // Both masks are inherited and the base constructor has already run, so these values are the
    // ones that stay.
    features = Features;
    lowLatencyRestrictions = LowLatencyRestrictions;
}

quint32 DunloPlatformDefinition::outputCount() const
{
    return 1;
}

bool DunloPlatformDefinition::isVideoInputSupported(const VideoInputKey &key) const
{
    return key == dunloDvi1;
}

std::vector<VideoInputKey> DunloPlatformDefinition::videoInputs() const
{
    return {dunloDvi1};
}

std::vector<VideoInputKey> DunloPlatformDefinition::genlockSources() const
{
    return {dunloDvi1};
}

quint32 DunloPlatformDefinition::maximumFrameRateMultiplier() const
{
    return 6;
}

bool DunloPlatformDefinition::isLowLatencyRequired(const CanvasProperties &canvas) const
{
    return differsFromDefaultCanvas(canvas);
}

QString DunloPlatformDefinition::message(PlatformMessage message) const
{
    return lowLatencyMessage(message);
}
