#pragma once
// The hardware state of the Nerin board's units (Orlen, Varro): port and trunk links from the
// Ethernet I/O card's channels (IoEth::channelLinked), and on platforms with several trunks the
// distribution mode of each autodetecting trunk from the traffic of the last second. Main thread.

#include "platform_definitions/HardwareStateUpdateStrategy.h"

class NerinStateUpdateStrategy : public HardwareStateUpdateStrategy
{
public:
    // The window in which a frame on a port counts as activity.
    static constexpr qint64 ActivityWindowMs = 1000;

    using HardwareStateUpdateStrategy::HardwareStateUpdateStrategy;

    // Trunk n follows channel n; a trunk without a record is not created.
    bool updateTrunkLinkStates(PanelNetworkState &network) override;
    bool updateAuxiliaryState(PanelNetworkState &network) override; // nothing
    // Frames on the trunk's outputs (or, without any, its switch port) and none on its direct port
    // make it "Sorel" (0); the reverse "Tarvo" (1); both or neither keep the mode. Trunks whose
    // mode the user forced are left alone; nothing on single-trunk platforms.
    bool updateTrunkDistributionModes(PanelNetworkState &network, const PortActivity &activity) override;
    bool isPortLinkUp(quint32 port) override;
};
