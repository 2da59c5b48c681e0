/*
 * Fixes the layout at eight ports and four loops and hands questions about a port's loop, partner
 * or state to inherited pair helpers.
 */
#include "platform_definitions/BrisalPlatformDefinition.h"

BrisalPlatformDefinition::BrisalPlatformDefinition()
{
    // The Nerin constructor has already set this mask to 0, so the assignment replaces it, while
    // features keeps its Nerin value.
    lowLatencyRestrictions = PlatformFeature::SourceScaling;
}

quint32 BrisalPlatformDefinition::outputCount() const
{
    return 8;
}

quint32 BrisalPlatformDefinition::redundantLoopCount() const
{
    return 4;
}

quint32 BrisalPlatformDefinition::loopOfPort(quint32 port) const
{
    return pairedLoopOfPort(port);
}

quint32 BrisalPlatformDefinition::primaryPort(quint32 port, quint32 enabledLoops) const
{
    return pairedPrimaryPort(port, enabledLoops);
}

quint32 BrisalPlatformDefinition::secondaryPort(quint32 port) const
{
    return pairedSecondaryPort(port);
}

CableLoopState BrisalPlatformDefinition::loopState(const OutputPortKey &key, const OutputPortInfo &info) const
{
    return pairLoopState(key, info);
}
