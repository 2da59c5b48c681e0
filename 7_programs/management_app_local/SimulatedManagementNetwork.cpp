#include "management_app_local/SimulatedManagementNetwork.h"

#include "os/net/NetworkInterfaces.h"

#include <QCoreApplication>
#include <QTimer>

SimulatedManagementNetwork::SimulatedManagementNetwork() : m_index(findNetworkInterface("lo"))
{
    if (m_index < 0)
        m_index = 0;
}

bool SimulatedManagementNetwork::restart(const InterfaceConfig &, InterfaceEventCallback callback)
{
    // The loopback interface has its link and its address already: its link is reported once the
    // caller has finished the restart, as the interface's own thread would. One event only: an
    // address change after it would take the service down and up again.
    if (callback) {
        const int index = m_index;
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [callback, index] { callback(index, InterfaceEvent::ETH_LINK_UP); });
    }
    return true;
}
