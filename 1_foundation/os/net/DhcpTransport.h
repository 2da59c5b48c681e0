#pragma once
// How DHCP messages travel: before the interface has an address, as hand-built IPv4/UDP packets
// through packet sockets; once bound, through ordinary UDP sockets. Addresses in host order.

#include "os/net/DhcpMessage.h"
#include "os/net/MacAddress.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

class NetworkBackend;

namespace DhcpPorts {
constexpr uint16_t Server = 67;
constexpr uint16_t Client = 68;
} // namespace DhcpPorts

// The ethertype of the raw DHCP packets.
constexpr uint16_t EthertypeIpv4 = 0x0800;

// A raw DHCP packet: a 20-byte IPv4 header, an 8-byte UDP header and the first 300 bytes of the
// message.
constexpr size_t DhcpRawPacketSize = 328;
// The largest raw packet read.
constexpr size_t DhcpRawReceiveSize = 608;

std::array<uint8_t, DhcpRawPacketSize> buildDhcpRawPacket(const DhcpMessage &message, uint32_t sourceAddress,
                                                          uint16_t sourcePort, uint32_t destinationAddress,
                                                          uint16_t destinationPort);

// Checks a received IPv4 packet and copies its UDP payload (at most DhcpMessage::Size bytes) into
// the message. Returns the payload length, or 0 unless: the packet has a 20-byte IPv4 header
// without options, protocol UDP, destination port 68, a total length within the bytes read and at
// least the two headers, a UDP length that matches it, a valid header checksum, and a valid UDP
// checksum or none (0).
ssize_t dhcpPayloadFromRawPacket(const uint8_t *packet, size_t length, DhcpMessage &message);

// Sends the message as one raw broadcast frame through a packet socket opened for it.
void sendDhcpRaw(NetworkBackend &backend, const DhcpMessage &message, uint32_t sourceAddress, uint16_t sourcePort,
                 uint32_t destinationAddress, uint16_t destinationPort, const MacAddress &destinationMac,
                 int kernelIndex);
// Sends all 580 bytes from the source to the destination through a UDP socket of its own.
void sendDhcpUdp(NetworkBackend &backend, const DhcpMessage &message, uint32_t sourceAddress, uint16_t sourcePort,
                 uint32_t destinationAddress, uint16_t destinationPort);
// Reads one packet from a packet socket: the payload length, 0 for a packet that is not for the
// client, -1 when the read fails.
ssize_t receiveDhcpRaw(NetworkBackend &backend, DhcpMessage &message, int descriptor);
// Reads one datagram from the UDP socket into the cleared message: its length, 0 when the magic
// cookie does not match, -1 when the read fails.
ssize_t receiveDhcpUdp(NetworkBackend &backend, DhcpMessage &message, int descriptor);
