#pragma once
// Packet sockets for protocols that the unit speaks below IP (DHCP before it has an address, ARP).

#include "os/net/MacAddress.h"

#include <cstdint>

// A close-on-exec AF_PACKET datagram socket for the ethertype (host order) on the interface with
// that kernel index, bound to it (and to the peer's hardware address when one is given). Frames
// travel without their link-layer header; the destination is given per send. -1 on failure.
int openRawSocket(uint16_t ethertype, int kernelIndex, const MacAddress *peer = nullptr);
