/*
 * Carries link and traffic readings from the hardware into the panel network state. Link state
 * comes straight from the channel of the same number, while a trunk's distribution mode is
 * inferred from which of its ports saw frames lately. A value is written when it differs from the
 * stored one, and the result tells the caller whether anything changed.
 */
#include "platform_definitions/NerinStateUpdateStrategy.h"

#include "zentavo_objects/PanelNetworkState.h"

#include "nerin_ioeth/IoEth.h"

namespace {

std::vector<quint32> portsOf(const PlatformDefinition &definition, OutputPortKind kind, quint32 trunk)
{
    // A kind the platform lacks has no port list; an empty vector takes its place, so the mode
    // update needs no separate case for it.
    return definition.trunkPorts(kind, trunk).value_or(std::vector<quint32>());
}

} // namespace

bool NerinStateUpdateStrategy::updateTrunkLinkStates(PanelNetworkState &network)
{
    bool changed = false;
    for (quint32 trunk = 0; trunk < definition().trunkCount(); trunk++) {
        const bool linkUp = IoEth::channelLinked(int(trunk));
        // The count test comes first, so a link is compared and set only for a trunk that already
        // has a record.
        if (network.trunks.count(trunk) != 0 && network.trunkLinkUp(trunk) != linkUp) {
            network.setTrunkLinkUp(trunk, linkUp);
            changed = true;
        }
    }
    return changed;
}

bool NerinStateUpdateStrategy::updateAuxiliaryState(PanelNetworkState &)
{
    return false;
}

bool NerinStateUpdateStrategy::updateTrunkDistributionModes(PanelNetworkState &network, const PortActivity &activity)
{
    if (definition().trunkCount() <= 1)
        return false;
    bool changed = false;
    for (quint32 trunk = 0; trunk < definition().trunkCount(); trunk++) {
        if (!network.trunkAutodetect(trunk))
            continue;
        const std::vector<quint32> outputs = portsOf(definition(), OutputPortKind::TrunkOutput, trunk);
        const std::vector<quint32> switchPorts = portsOf(definition(), OutputPortKind::TrunkSwitchPort, trunk);
        const std::vector<quint32> directPorts = portsOf(definition(), OutputPortKind::TrunkDirectPort, trunk);
        const bool throughSwitch =
            activity.anySeenWithin(outputs, ActivityWindowMs) || activity.anySeenWithin(switchPorts, ActivityWindowMs);
        const bool direct = activity.anySeenWithin(directPorts, ActivityWindowMs);
        if (throughSwitch == direct)
            continue; // both or neither: a silent trunk keeps the mode it had
        // Exactly one of the two flags is true here, so throughSwitch alone settles the mode.
        const quint32 mode = throughSwitch ? 0 : 1;
        if (network.trunkDistributionMode(trunk) != mode) {
            network.setTrunkDistributionMode(trunk, mode);
            changed = true;
        }
    }
    return changed;
}

bool NerinStateUpdateStrategy::isPortLinkUp(quint32 port)
{
    return IoEth::channelLinked(int(port));
}
