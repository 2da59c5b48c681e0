// Cards that stop announcing themselves are removed with their panels at the third online check;
// removal and reboot unstage a node's fixture and remember it for the node's rediscovery.

#include "panel_comms/BlockTransferHandler.h"
#include "panel_comms/PanelController.h"

#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <mutex>

void PanelController::checkPanelsOnline()
{
    std::set<NodeAddress> collected;
    {
        WriteLocker locked(m_panelsLock);
        std::lock_guard<RecursiveMutex> archiveLocked(m_archiveMutex);
        try {
            Archive::EditTransaction transaction;
            bool removed = false;
            // A root comes before its sub-devices and they share its count, so a silent card's nodes
            // go together.
            for (PanelMap::iterator node = m_panels.begin(); node != m_panels.end();) {
                if (node->first.isRootNode())
                    --node->second.common->onlineCountdown;
                if (node->second.common->onlineCountdown <= 0)
                    removed = removePanel(node, collected) || removed;
                else
                    ++node;
            }
            if (removed)
                transaction.commit();
            else
                transaction.abort();
        } catch (const Archive::archive_exception &) { }
    }
    if (!collected.empty())
        rebootPanels(collected);
}

bool PanelController::removePanel(PanelMap::iterator &node, std::set<NodeAddress> &collected)
{
    const NodeAddress address = node->first;
    bool removed = false;
    if (node->second.panelId == -1) {
        m_pendingPanels.erase(address);
    } else if (const std::shared_ptr<const Panel> panel = committedPanel(node->second.panelId)) {
        removed = true;
        if (node->second.fixtureId != -1)
            raiseConnectivity(*panel, false);
        releasePanel(node, *panel);
    }
    finishPanelTransfers(node, collected);
    const PanelMap::iterator gone = node++;
    dropNodeTransactions(address);
    m_panels.erase(gone);
    return removed;
}

void PanelController::releasePanel(PanelMap::iterator node, const Panel &panel)
{
    PanelEntry &entry = node->second;
    const std::shared_ptr<CommonData> common = entry.common;
    if (entry.layoutState == LayoutConfigured)
        stageFixture(entry.fixtureId, -1, Panel::Interface(),
                     common->protocolVersion >= 3 ? std::optional<NodeAddress>(node->first) : std::nullopt);
    else if (entry.layoutState & LayoutClassOneAssigned)
        stageClassOneFixture(entry.fixtureId, -1, Panel::Interface());
    if (entry.layoutState & LayoutAssigned)
        common->assignment -= 1;
    if (entry.fixtureId != -1)
        m_fixtureNodes[node->first] = quint32(entry.fixtureId);
    Archive::removeObject(PANEL_ARRAY_ID, Archive::getPendingObject(PANEL_ARRAY_ID, panel.id()));
}

void PanelController::rebootPanels(const std::set<NodeAddress> &nodes)
{
    const ParameterWrites reboot{{RebootPid, QByteArray(1, char(RebootValue))}};
    std::set<NodeAddress> collected;
    {
        WriteLocker locked(m_panelsLock);
        std::lock_guard<RecursiveMutex> archiveLocked(m_archiveMutex);
        try {
            Archive::EditTransaction transaction;
            for (const NodeAddress &address : nodes) {
                const PanelMap::iterator node = m_panels.find(address);
                if (node == m_panels.end())
                    continue;
                const std::shared_ptr<const Panel> panel = committedPanel(node->second.panelId);
                if (!panel || !panel->hasParameter(PID(2, 0), true))
                    continue;
                const std::shared_ptr<CommonData> common = node->second.common;
                sendParameterWrite(address, panel->interface,
                                   PanelNetwork::takeTransactionNumber(common->writeTransactionNumber), reboot, {},
                                   common->protocolVersion);
                finishPanelTransfers(node, collected);
                if (address.isRootNode()) {
                    for (PanelMap::iterator sub = std::next(node); sub != m_panels.end() && !sub->first.isRootNode();) {
                        const std::shared_ptr<const Panel> subPanel = committedPanel(sub->second.panelId);
                        if (!subPanel) {
                            ++sub;
                            continue;
                        }
                        finishPanelTransfers(sub, collected);
                        releasePanel(sub, *subPanel);
                        sub = m_panels.erase(sub);
                    }
                }
                releasePanel(node, *panel);
                m_panels.erase(node);
            }
            transaction.commit();
        } catch (const Archive::archive_exception &) { }
    }
    if (!collected.empty())
        rebootPanels(collected);
}
