#pragma once
// The hardware state of the Tavik units (Casko, Ferro, Dunlo): no hardware is read, every port
// reads as down, so the only change it makes is a port link flag going from true to false. Main
// thread.

#include "platform_definitions/HardwareStateUpdateStrategy.h"

class TavikStateUpdateStrategy : public HardwareStateUpdateStrategy
{
public:
    using HardwareStateUpdateStrategy::HardwareStateUpdateStrategy;

    bool updateTrunkLinkStates(PanelNetworkState &network) override;
    bool updateAuxiliaryState(PanelNetworkState &network) override;
    bool updateTrunkDistributionModes(PanelNetworkState &network, const PortActivity &activity) override;
    bool isPortLinkUp(quint32 port) override;
};
