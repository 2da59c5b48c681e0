#pragma once
// The process-wide table of the unit's Ethernet interfaces (every network device of sysfs but the
// loopback ones), in libsysfs order; an interface's index in it is its identity for everything
// below. Queries with an index outside the table give 0, false or an empty result; addresses
// are in host order.
//
// networkInterfacesInit, shutdownNetworkInterfaces, restartInterface, stopInterface and
// forceInterfaceLink run on one controlling thread (the main thread). The queries may run on any
// thread while the table exists.

#include "os/net/InterfaceConfig.h"
#include "os/net/MacAddress.h"

#include <cstdint>
#include <string>
#include <vector>

class Interface;
class NetworkBackend;

// Builds the table and opens the interface control socket, then seeds the C library's random
// generator (link-local candidates and DHCP transaction ids are drawn from it) from the first
// interface's MAC, or from the time when there is none. True at once when already initialised;
// false when sysfs cannot be read or the control socket cannot be created. The interfaces use
// the backend given (the kernel's by default), which must outlive the table.
bool networkInterfacesInit();
bool networkInterfacesInit(NetworkBackend &backend);
// Stops and destroys every interface, closes the control socket.
void shutdownNetworkInterfaces();

// Stops the interface and starts it again with the configuration; the result of Interface::start,
// false for an index outside the table.
bool restartInterface(int index, const InterfaceConfig &config, InterfaceEventCallback callback);
bool stopInterface(int index);
void forceInterfaceLink(int index, bool up);
// The interface itself, or null outside the table.
Interface *networkInterface(int index);

int networkInterfaceCount();
bool networkInterfaceName(int index, std::string *name);
// The first interface with exactly that name, or -1.
int findNetworkInterface(const std::string &name);
int findNetworkInterfaceByMac(const MacAddress &mac);
MacAddress networkInterfaceMac(int index);
std::vector<MacAddress> networkInterfaceMacs();
uint32_t networkInterfaceAddress(int index);
uint32_t networkInterfaceNetmask(int index);
// Running with carrier, and an address.
bool networkInterfaceIsUp(int index);
bool networkInterfaceInSubnet(uint32_t address, int index);
// The default gateway through the interface from "/proc/net/route"; 0 when none.
uint32_t networkInterfaceGateway(int index);
// The gateway, and whether it can be used: not the interface's own address, inside its subnet,
// and with a host part that is neither zero nor all ones.
bool networkInterfaceGatewayValid(int index, uint32_t *gateway);
uint32_t networkInterfaceDhcpServer(int index);
