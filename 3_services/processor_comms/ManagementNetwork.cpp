/*
 * Forwards each query and restart of the management interface to the interface table functions
 * under the stored index; no address or state is cached here, so a getter asks the table again on
 * every call.
 */
#include "processor_comms/ManagementNetwork.h"

#include "os/net/NetworkInterfaces.h"

ManagementNetwork::~ManagementNetwork() = default;

uint32_t SystemManagementNetwork::address() const
{
    return networkInterfaceAddress(m_index);
}

uint32_t SystemManagementNetwork::netmask() const
{
    return networkInterfaceNetmask(m_index);
}

uint32_t SystemManagementNetwork::gateway() const
{
    return networkInterfaceGateway(m_index);
}

bool SystemManagementNetwork::isUp() const
{
    return networkInterfaceIsUp(m_index);
}

bool SystemManagementNetwork::restart(const InterfaceConfig &config, InterfaceEventCallback callback)
{
    return restartInterface(m_index, config, callback);
}
