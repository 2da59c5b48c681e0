#pragma once
// Names and VLAN ids of the panel network's interfaces on the FPGA's network device "nerin0",
// one 802.1Q VLAN sub-interface per endpoint of a trunk (trunk letters "A" to "D" for trunks 1 to
// 4):
//
//   channel c of trunk t   "nerin0.t<letter>c<c>"    t << 9 | 0x100 | c
//   direct endpoint        "nerin0.t<letter>direct"  t << 9
//   the trunk's own port   "nerin0.t<letter>p"       t << 9 | 0xFA
//
// VLAN id layout: bits 11-9 the trunk (1-4), bit 8 set for a channel, bits 3-0 the channel.
// Pure functions; any thread.

#include <QString>
#include <QtGlobal>

namespace IoEth {

// One endpoint of a trunk: a channel number (1-15), or the trunk's direct endpoint.
struct TrunkEndpoint
{
    int number = 0;
    bool direct = false;

    static TrunkEndpoint channel(int number) { return {number, false}; }
    static TrunkEndpoint directEndpoint() { return {0, true}; }
    bool operator==(const TrunkEndpoint &other) const { return number == other.number && direct == other.direct; }
};

QString trunkEndpointInterfaceName(int trunk, TrunkEndpoint endpoint);
quint16 trunkEndpointVlanId(int trunk, TrunkEndpoint endpoint);
quint16 trunkPortVlanId(int trunk);
// The channel of the id's low four bits, or the direct endpoint when they are 0.
TrunkEndpoint vlanEndpoint(quint16 vlanId);
// The trunk number of an id: bits 11-9.
int vlanTrunkBits(quint16 vlanId);
// A panel descriptor's port: the port's low eight bits with the sub-port from bit 4.
quint16 portWithSubPort(quint16 port, quint16 subPort);
// "Trunk A" to "Trunk D" for 1 to 4, "Unknown Trunk" otherwise.
QString trunkName(int trunk);

// Older spellings of the same, kept for the code written against them.
using Channel = TrunkEndpoint;
inline QString interfaceName(int trunk, Channel channel)
{
    return trunkEndpointInterfaceName(trunk, channel);
}
inline quint16 vlanId(int trunk, Channel channel)
{
    return trunkEndpointVlanId(trunk, channel);
}

} // namespace IoEth

namespace Hardware {

// The trunk's own interface: "nerin0.t<letter>p".
QString trunkInterfaceName(int trunk);
inline quint16 trunkVlanId(int trunk)
{
    return IoEth::trunkPortVlanId(trunk);
}

} // namespace Hardware
