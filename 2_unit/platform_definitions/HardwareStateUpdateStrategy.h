#pragma once
// Keeps the hardware's side of the project's PanelNetworkState up to date, once a second: the
// link flag of every output port (single-trunk platforms), the link flag of every trunk and the
// distribution mode of every trunk set to detect it (0 "Sorel", 1 "Tarvo"). One subclass per
// hardware family; createHardwareStateUpdateStrategy picks it by the class of the definition, and
// updateHardwareState runs one step inside one edit transaction, committed only when something
// changed.
//
// Main thread (the poll timer, the transaction and the strategy). A strategy keeps no state of its
// own besides its share of the definition.

#include "platform_definitions/PlatformDefinition.h"

#include "zentavo_objects/PortActivity.h"

#include <memory>

class PanelNetworkState;

class HardwareStateUpdateStrategy
{
public:
    explicit HardwareStateUpdateStrategy(std::shared_ptr<const PlatformDefinition> definition);
    virtual ~HardwareStateUpdateStrategy();

    // Each returns true when it changed the object.
    virtual bool updateTrunkLinkStates(PanelNetworkState &network) = 0;
    virtual bool updateAuxiliaryState(PanelNetworkState &network) = 0;
    virtual bool updateTrunkDistributionModes(PanelNetworkState &network, const PortActivity &activity) = 0;
    virtual bool isPortLinkUp(quint32 port) = 0;

    // On a platform with one trunk: the flag {port, 0} of every port of the definition follows
    // isPortLinkUp, created when missing. Platforms with several trunks keep no port flags here.
    bool updatePortLinkStates(PanelNetworkState &network);

    const PlatformDefinition &definition() const { return *m_definition; }

private:
    std::shared_ptr<const PlatformDefinition> m_definition;
};

// A NerinStateUpdateStrategy for a Nerin-family definition, a TavikStateUpdateStrategy for a
// Tavik-family one, else (an empty pointer too) none.
std::unique_ptr<HardwareStateUpdateStrategy>
createHardwareStateUpdateStrategy(const std::shared_ptr<const PlatformDefinition> &definition);

// One step against the current project database's PanelNetworkState {0, 9, 3}: the port links,
// the trunk links, the auxiliary state and the trunk modes, always all four, then a commit only
// when one of them changed something. Skipped without a strategy or without the object; a
// database failure ends the step silently (the next second tries again).
void updateHardwareState(const std::unique_ptr<HardwareStateUpdateStrategy> &strategy, const PortActivity &activity);
