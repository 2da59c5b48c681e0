/*
 * Each update answers false, meaning nothing changed, and isPortLinkUp() reads every port as down,
 * without touching the state it is given.
 */
#include "platform_definitions/TavikStateUpdateStrategy.h"

bool TavikStateUpdateStrategy::updateTrunkLinkStates(PanelNetworkState &)
{
    return false;
}

bool TavikStateUpdateStrategy::updateAuxiliaryState(PanelNetworkState &)
{
    return false;
}

bool TavikStateUpdateStrategy::updateTrunkDistributionModes(PanelNetworkState &, const PortActivity &)
{
    return false;
}

bool TavikStateUpdateStrategy::isPortLinkUp(quint32)
{
    return false;
}
