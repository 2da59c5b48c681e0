#pragma once
// Names and VLAN ids of the Ethernet I/O card's outputs on the panel-network device "nerin0":
// channel c of trunk t is "nerin0.t<letter>c<c>" (letters "A" to "D" for trunks 1 to 4), its
// direct port "nerin0.t<letter>direct", the trunk itself "nerin0.t<letter>p". Pure functions; any
// thread.

#include <QString>
#include <QtGlobal>

namespace IoEth {

// One output of a trunk: a channel number, or the trunk's direct port.
struct Channel
{
    int number = 0;
    bool direct = false;
};

// trunk 1 to 4.
QString interfaceName(int trunk, Channel channel);
// trunk x 512 + 256 + channel for a channel, trunk x 512 + number for the direct port.
quint16 vlanId(int trunk, Channel channel);

} // namespace IoEth

namespace Hardware {

// The trunk's own interface: "nerin0.t<letter>p".
QString trunkInterfaceName(int trunk);
// trunk x 512 + 250.
quint16 trunkVlanId(int trunk);

} // namespace Hardware
