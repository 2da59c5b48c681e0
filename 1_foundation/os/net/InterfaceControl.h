#pragma once
// Interface ioctls by interface name, through the process-wide control socket (an AF_INET
// datagram socket that the interface table opens and closes). Addresses in host byte order.
// Each change returns true on success; each read returns 0 (or all zero) when it fails.
// Any thread may call; the control socket only changes in networkInterfacesInit and
// shutdownNetworkInterfaces.

#include "os/net/MacAddress.h"

#include <cstdint>
#include <string>

bool openInterfaceControlSocket();
void closeInterfaceControlSocket();
int interfaceControlSocket();

// Reads the flags and writes them back with IFF_UP set, or cleared.
bool takeInterfaceUp(const std::string &name);
bool takeInterfaceDown(const std::string &name);
// Sets the address, then the netmask unless it is 0, then brings the interface up.
bool setInterfaceIp(const std::string &name, uint32_t address, uint32_t netmask);
// Removes the interface's IPv4 address.
bool clearInterfaceIp(const std::string &name);
// Adds (add true) or deletes the default route through the gateway; true at once for gateway 0.
bool setDefaultRoute(bool add, const std::string &name, uint32_t gateway);
// Adds a host route to the address through the device.
bool addRoute(uint32_t address, const std::string &name);

int readInterfaceKernelIndex(const std::string &name);
MacAddress readInterfaceMac(const std::string &name);
uint32_t readInterfaceAddress(const std::string &name);
uint32_t readInterfaceNetmask(const std::string &name);
// The kernel's IFF_* flags; false when they cannot be read.
bool readInterfaceFlags(const std::string &name, unsigned *flags);
