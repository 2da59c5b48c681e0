#pragma once
// The VLAN interfaces of the panel network on "nerin0": one per output of the Ethernet I/O card,
// each with its MAC address from the manufacturing record and a token-bucket filter that caps
// what the host sends through it, created once per boot with "ip" and "tc" through the installed
// command runner. The two process-wide lists name the interfaces that exist, for the panel
// network code.
//
// Creation runs on the main thread at bring-up; the lists may be read from any thread once the
// bring-up has built the network interface table (they are built on the first call that finds an
// interface, under a lock).

#include "os/net/MacAddress.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

namespace IoEth {
struct TrunkEndpoint;
}

namespace Hardware {

// Product types with VLAN interfaces: four trunks of 13 interfaces, or eight ports.
constexpr int ProductTypeTrunks = 7;
constexpr bool productTypeHasPorts(int productType)
{
    return productType == 8 || productType == 9;
}

// Runs "ip link add", "tc qdisc add" and "ip link set add <mac> up" for the interface, stopping at
// the first that does not exit with 0 (logged): true when all three succeeded.
bool createPanelVlan(const QString &interfaceName, quint16 vlanId, const MacAddress &mac);
// createPanelVlan with the channel's name and VLAN id.
bool createChannelVlan(int trunk, IoEth::TrunkEndpoint channel, const MacAddress &mac);
// Every interface of the product type, stopping at the first failure. macTable holds one
// address per trunk (type 7) or per port (types 8 and 9); a shorter table fails the creation.
bool createPanelVlans(int productType, const std::vector<MacAddress> &macTable);

// The interface table indices and VLAN ids of the channel, direct and port interfaces that
// exist, in the same order; trunk interfaces are in neither. Built on first use for the product
// type given to setPanelProductType; empty lists are looked for again on the next call.
std::vector<int> panelInterfaceIndices();
std::vector<int> panelVlanIds();
// The FPGA's port identifier of each of those interfaces, in the same order, so that output port n
// of the panel network has entry n: its VLAN id (on product type 7 the forty channels of trunks A
// to D, then channel 15 of each trunk, the trunk's switch port, then the direct ports that feed
// Tarvo cards; on types 8 and 9 the port numbers 1 to 8).
std::vector<quint16> panelPortIds();
void setPanelProductType(int productType);
// The names that the lists look for on the product type, as patterns for a message:
// "nerin0.t[A-D]c[1-10], nerin0.t[A-D]c15, nerin0.t[A-D]direct" on type 7, "nerin0.port[1-8]" on
// types 8 and 9; empty for a product type without panel interfaces.
QString panelInterfaceNamePatterns(int productType);
// Forgets the lists (tests, and a new interface table).
void resetPanelInterfaceLists();

} // namespace Hardware
