// The unit's own prompt box, the panel requests of the client that go to the panel controller
// (the firmware reload and the panel reset), and the word on a unit without panel ports.
#include "management_app_local/LocalManagementApp.h"

#include "appengine/notifications/NotificationController.h"
#include "hardware/BoardServices.h"
#include "hardware/PanelVlans.h"
#include "main/UserInterface.h"
#include "panel_comms/PanelController.h"
#include "vortan_core/Log.h"

#include <QMessageBox>

namespace local_hooks {

UserInterface::BoxButton standardButton(QMessageBox::StandardButton standard)
{
    UserInterface::BoxButton button;
    button.standardButton = int(standard);
    return button;
}

const NotificationId &noPanelPortNotificationId()
{
    static const NotificationId id = NotificationController::createId();
    return id;
}

} // namespace local_hooks

void LocalManagementApp::checkPanelPorts()
{
    m_missingPanelPorts.clear();
    if (!isHardwareInitialised() || !m_panelInterfaceIndices.empty())
        return;
    m_missingPanelPorts = Hardware::panelInterfaceNamePatterns(Hardware::productType());
    if (!m_missingPanelPorts.isEmpty())
        logMessage(LogPriorities::Warning, "No panel port was found (looked for %s): no panel can be discovered",
                   qPrintable(m_missingPanelPorts));
}

void LocalManagementApp::postPanelPortNotification()
{
    if (m_missingPanelPorts.isEmpty())
        return;
    Notification notification;
    notification.text = [names = m_missingPanelPorts] {
        return tr("No panel port was found (looked for %1): no panel can be discovered.").arg(names);
    };
    notification.toolTip = [] { return QString(); };
    notification.level = Notification::Error;
    notification.flags = Notification::NoDismiss;
    NotificationController::post(notification, local_hooks::noPanelPortNotificationId());
}

int LocalManagementApp::promptLocalUser(const QString &title, const QString &text, int timeoutMs)
{
    UserInterface::MessageBoxRequest box;
    box.title = title;
    box.text = text;
    box.buttons = {local_hooks::standardButton(QMessageBox::Ok), local_hooks::standardButton(QMessageBox::Cancel)};
    const int timeout = timeoutMs > 0 ? timeoutMs : 0;
    switch (UserInterface::instance().showTimedMessageBox(box, timeout)) {
    case 0:
        return 1;
    case 1:
        return 2;
    case -1:
        // A box that closed by itself answers as Cancel.
        return timeout > 0 ? 2 : 0;
    default:
        return 0;
    }
}

void LocalManagementApp::reloadFirmwareOf(const Bitvector &panelIds)
{
    if (!m_panelController)
        return;
    PanelController::IdSet ids;
    for (size_t id = panelIds.find_first(); id != Bitvector::npos; id = panelIds.find_next(id)) {
        if (id >= ids.size()) {
            logMessage(LogPriorities::Warning, "Panel firmware reload: panel id %zu is beyond the last (%zu), skipped",
                       id, ids.size() - 1);
            break;
        }
        ids.set(id);
    }
    m_panelController->reloadFirmware(ids);
}

void LocalManagementApp::resetPanels(const std::set<quint64> &nodes)
{
    if (!m_panelController || nodes.empty())
        return;
    std::set<NodeAddress> addresses;
    for (quint64 node : nodes)
        addresses.insert(NodeAddress(node));
    m_panelController->rebootPanels(addresses);
}

void LocalManagementApp::sendRootNodeConfiguration(const std::set<quint64> &nodes, const QByteArray &block)
{
    if (!m_panelController || nodes.empty())
        return;
    std::set<NodeAddress> addresses;
    for (quint64 node : nodes)
        addresses.insert(NodeAddress(node));
    m_panelController->writeRootNodeConfigurations(addresses, block);
}
