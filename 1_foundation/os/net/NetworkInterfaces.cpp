#include "os/net/NetworkInterfaces.h"

#include "os/net/Interface.h"
#include "os/net/InterfaceControl.h"
#include "os/net/KernelNetworkBackend.h"
#include "os/net/RouteTable.h"

#include <net/if.h>
#include <sysfs/libsysfs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

struct InterfaceTable
{
    std::vector<std::unique_ptr<Interface>> interfaces;
    bool initialised = false;
};

InterfaceTable &table()
{
    static InterfaceTable *instance = new InterfaceTable;
    return *instance;
}

Interface *at(int index)
{
    auto &interfaces = table().interfaces;
    if (index < 0 || size_t(index) >= interfaces.size())
        return nullptr;
    return interfaces[size_t(index)].get();
}

// Appends the network devices of sysfs that are not loopback devices.
bool readSysfsInterfaces(NetworkBackend &backend)
{
    char mountPath[SYSFS_PATH_MAX];
    if (sysfs_get_mnt_path(mountPath, sizeof mountPath) != 0)
        return false;
    sysfs_class *netClass = sysfs_open_class("net");
    if (!netClass)
        return false;
    dlist *devices = sysfs_get_class_devices(netClass);
    if (devices) {
        sysfs_class_device *device;
        dlist_for_each_data(devices, device, sysfs_class_device)
        {
            sysfs_attribute *flagsAttribute = sysfs_get_classdev_attr(device, "flags");
            unsigned flags = 0;
            if (!flagsAttribute || !flagsAttribute->value || std::sscanf(flagsAttribute->value, "0x%x", &flags) != 1)
                continue;
            if (flags & IFF_LOOPBACK)
                continue;
            const std::string name(device->name, strnlen(device->name, IFNAMSIZ - 1));
            auto &interfaces = table().interfaces;
            interfaces.push_back(std::make_unique<Interface>(
                int(interfaces.size()), name, readInterfaceKernelIndex(name), readInterfaceMac(name), backend));
        }
    }
    sysfs_close_class(netClass);
    return true;
}

} // namespace

bool networkInterfacesInit()
{
    return networkInterfacesInit(KernelNetworkBackend::instance());
}

bool networkInterfacesInit(NetworkBackend &backend)
{
    InterfaceTable &state = table();
    if (state.initialised)
        return true;
    const bool controlSocketOpen = openInterfaceControlSocket();
    if (!readSysfsInterfaces(backend))
        return false;
    if (state.interfaces.empty()) {
        std::srand(unsigned(std::time(nullptr)));
    } else {
        const MacAddress &mac = state.interfaces.front()->mac();
        uint32_t seed;
        std::memcpy(&seed, mac.data() + 2, sizeof seed);
        std::srand(seed);
    }
    state.initialised = true;
    return controlSocketOpen;
}

void shutdownNetworkInterfaces()
{
    InterfaceTable &state = table();
    for (auto &interface : state.interfaces)
        interface->stop();
    state.interfaces.clear();
    closeInterfaceControlSocket();
    state.initialised = false;
}

bool restartInterface(int index, const InterfaceConfig &config, InterfaceEventCallback callback)
{
    Interface *interface = at(index);
    if (!interface)
        return false;
    interface->stop();
    return interface->start(config, callback);
}

bool stopInterface(int index)
{
    Interface *interface = at(index);
    if (!interface)
        return false;
    interface->stop();
    return true;
}

void forceInterfaceLink(int index, bool up)
{
    if (Interface *interface = at(index))
        interface->forceLink(up);
}

Interface *networkInterface(int index)
{
    return at(index);
}

int networkInterfaceCount()
{
    return int(table().interfaces.size());
}

bool networkInterfaceName(int index, std::string *name)
{
    const Interface *interface = at(index);
    if (!interface)
        return false;
    *name = interface->name();
    return true;
}

int findNetworkInterface(const std::string &name)
{
    const auto &interfaces = table().interfaces;
    for (size_t i = 0; i < interfaces.size(); ++i) {
        if (interfaces[i]->name() == name)
            return int(i);
    }
    return -1;
}

int findNetworkInterfaceByMac(const MacAddress &mac)
{
    const auto &interfaces = table().interfaces;
    for (size_t i = 0; i < interfaces.size(); ++i) {
        if (interfaces[i]->mac() == mac)
            return int(i);
    }
    return -1;
}

MacAddress networkInterfaceMac(int index)
{
    const Interface *interface = at(index);
    return interface ? interface->mac() : MacAddress{};
}

std::vector<MacAddress> networkInterfaceMacs()
{
    std::vector<MacAddress> macs;
    for (const auto &interface : table().interfaces)
        macs.push_back(interface->mac());
    return macs;
}

uint32_t networkInterfaceAddress(int index)
{
    const Interface *interface = at(index);
    return interface ? readInterfaceAddress(interface->name()) : 0;
}

uint32_t networkInterfaceNetmask(int index)
{
    const Interface *interface = at(index);
    return interface ? readInterfaceNetmask(interface->name()) : 0;
}

bool networkInterfaceIsUp(int index)
{
    const Interface *interface = at(index);
    unsigned flags = 0;
    if (!interface || !readInterfaceFlags(interface->name(), &flags))
        return false;
    return (flags & IFF_RUNNING) && readInterfaceAddress(interface->name()) != 0;
}

bool networkInterfaceInSubnet(uint32_t address, int index)
{
    if (!at(index))
        return false;
    const uint32_t netmask = networkInterfaceNetmask(index);
    return (address & netmask) == (networkInterfaceAddress(index) & netmask);
}

uint32_t networkInterfaceGateway(int index)
{
    const Interface *interface = at(index);
    return interface ? defaultGatewayFromRouteFile("/proc/net/route", interface->name()) : 0;
}

bool networkInterfaceGatewayValid(int index, uint32_t *gateway)
{
    *gateway = networkInterfaceGateway(index);
    if (*gateway == 0)
        return false;
    const uint32_t address = networkInterfaceAddress(index);
    const uint32_t netmask = networkInterfaceNetmask(index);
    const uint32_t host = *gateway & ~netmask;
    return *gateway != address && host != 0 && host != ~netmask && (*gateway & netmask) == (address & netmask);
}

uint32_t networkInterfaceDhcpServer(int index)
{
    const Interface *interface = at(index);
    return interface ? interface->dhcpServer() : 0;
}
