/*
 * Runs one polling step that copies hardware link and trunk state into the stored network object.
 * The object is opened for editing inside a transaction and passed through four updates, whose
 * results merge into the flag that decides on the commit. The port update is shared here, while
 * the other three come from the family's subclass.
 */
#include "platform_definitions/HardwareStateUpdateStrategy.h"

#include "platform_definitions/NerinPlatformDefinition.h"
#include "platform_definitions/NerinStateUpdateStrategy.h"
#include "platform_definitions/TavikPlatformDefinition.h"
#include "platform_definitions/TavikStateUpdateStrategy.h"

#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

// The pointer must not be empty, as the port update dereferences it unchecked.
HardwareStateUpdateStrategy::HardwareStateUpdateStrategy(std::shared_ptr<const PlatformDefinition> definition)
    : m_definition(std::move(definition))
{ }

HardwareStateUpdateStrategy::~HardwareStateUpdateStrategy() = default;

bool HardwareStateUpdateStrategy::updatePortLinkStates(PanelNetworkState &network)
{
    // Only counts above 1 leave here, so a definition reporting no trunks is handled like one with
    // a single trunk.
    if (m_definition->trunkCount() > 1)
        return false;
    bool changed = false;
    for (quint32 port : m_definition->ports()) {
        const Panel::Interface key(qint32(port), 0);
        const bool linkUp = isPortLinkUp(port);
        // Writing only on a difference keeps the result false while links are steady, which spares
        // the caller a commit.
        if (network.portLinkUp(key) != linkUp) {
            network.setPortLinkUp(key, linkUp);
            changed = true;
        }
    }
    return changed;
}

std::unique_ptr<HardwareStateUpdateStrategy>
createHardwareStateUpdateStrategy(const std::shared_ptr<const PlatformDefinition> &definition)
{
    // The cast also matches derived classes, so a Brisal definition gets this strategy. Casting a
    // null pointer gives null, so an empty definition falls through both tests.
    if (dynamic_cast<const NerinPlatformDefinition *>(definition.get()))
        return std::make_unique<NerinStateUpdateStrategy>(definition);
    if (dynamic_cast<const TavikPlatformDefinition *>(definition.get()))
        return std::make_unique<TavikStateUpdateStrategy>(definition);
    return nullptr;
}

void updateHardwareState(const std::unique_ptr<HardwareStateUpdateStrategy> &strategy, const PortActivity &activity)
{
    if (!strategy)
        return;
    try {
        // Lives inside the try block, so on an exception it is destroyed before the handler runs.
        Archive::EditTransaction transaction;
        PanelNetworkState *network = Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>();
        if (!network)
            return; // nothing to update; the open transaction is aborted
        // All four, whatever the first ones found.
        bool changed = strategy->updatePortLinkStates(*network);
        // The call stands left of ||, because a true flag placed first would short-circuit and
        // skip the update.
        changed = strategy->updateTrunkLinkStates(*network) || changed;
        changed = strategy->updateAuxiliaryState(*network) || changed;
        changed = strategy->updateTrunkDistributionModes(*network, activity) || changed;
        if (changed)
            transaction.commit();
    } catch (const Archive::archive_exception &) {
        // No project database, no transaction or a failed commit: the next second tries again.
    }
}
