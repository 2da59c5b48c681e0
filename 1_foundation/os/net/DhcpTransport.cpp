#include "os/net/DhcpTransport.h"

#include "os/net/InternetChecksum.h"
#include "os/net/NetworkBackend.h"
#include "os/util/ByteOrder.h"

#include <cstring>

namespace {

constexpr size_t IpHeaderSize = 20;
constexpr size_t UdpHeaderSize = 8;
constexpr size_t RawPayloadSize = DhcpRawPacketSize - IpHeaderSize - UdpHeaderSize;
constexpr uint8_t ProtocolUdp = 17;

// The UDP checksum over the pseudo-header, the UDP header (with its checksum field as it is) and
// the payload; 0 when a datagram with a correct checksum field is checked.
uint16_t udpChecksum(const uint8_t *ipHeader, const uint8_t *udp, size_t udpLength)
{
    InternetChecksum sum;
    sum.add(ipHeader + 12, 8); // source and destination addresses
    sum.addWord(ProtocolUdp);
    sum.addWord(uint16_t(udpLength));
    sum.add(udp, udpLength);
    return sum.result();
}

} // namespace

std::array<uint8_t, DhcpRawPacketSize> buildDhcpRawPacket(const DhcpMessage &message, uint32_t sourceAddress,
                                                          uint16_t sourcePort, uint32_t destinationAddress,
                                                          uint16_t destinationPort)
{
    std::array<uint8_t, DhcpRawPacketSize> packet{};
    uint8_t *ip = packet.data();
    ip[0] = 0x45; // version 4, 5 words
    writeBigEndian16(ip + 2, uint16_t(DhcpRawPacketSize));
    ip[8] = 64; // time to live
    ip[9] = ProtocolUdp;
    writeBigEndian32(ip + 12, sourceAddress);
    writeBigEndian32(ip + 16, destinationAddress);
    InternetChecksum headerSum;
    headerSum.add(ip, IpHeaderSize);
    writeBigEndian16(ip + 10, headerSum.result());

    uint8_t *udp = ip + IpHeaderSize;
    const size_t udpLength = DhcpRawPacketSize - IpHeaderSize;
    writeBigEndian16(udp, sourcePort);
    writeBigEndian16(udp + 2, destinationPort);
    writeBigEndian16(udp + 4, uint16_t(udpLength));
    std::memcpy(udp + UdpHeaderSize, message.data(), RawPayloadSize);
    uint16_t checksum = udpChecksum(ip, udp, udpLength);
    // A computed 0 goes out as all ones: 0 in the field means "no checksum".
    writeBigEndian16(udp + 6, checksum == 0 ? 0xFFFF : checksum);
    return packet;
}

ssize_t dhcpPayloadFromRawPacket(const uint8_t *packet, size_t length, DhcpMessage &message)
{
    if (length < IpHeaderSize + UdpHeaderSize)
        return 0;
    const size_t totalLength = readBigEndian16(packet + 2);
    if (totalLength > length || totalLength > DhcpRawReceiveSize || totalLength < IpHeaderSize + UdpHeaderSize)
        return 0;
    if (packet[0] != 0x45 || packet[9] != ProtocolUdp)
        return 0;
    const uint8_t *udp = packet + IpHeaderSize;
    if (readBigEndian16(udp + 2) != DhcpPorts::Client)
        return 0;
    const size_t udpLength = readBigEndian16(udp + 4);
    if (udpLength != totalLength - IpHeaderSize)
        return 0;
    InternetChecksum headerSum;
    headerSum.add(packet, IpHeaderSize);
    if (headerSum.result() != 0)
        return 0;
    if (readBigEndian16(udp + 6) != 0 && udpChecksum(packet, udp, udpLength) != 0)
        return 0;

    const size_t payloadLength = udpLength - UdpHeaderSize;
    const size_t copied = payloadLength < DhcpMessage::Size ? payloadLength : DhcpMessage::Size;
    message.clear();
    std::memcpy(message.data(), udp + UdpHeaderSize, copied);
    return ssize_t(copied);
}

void sendDhcpRaw(NetworkBackend &backend, const DhcpMessage &message, uint32_t sourceAddress, uint16_t sourcePort,
                 uint32_t destinationAddress, uint16_t destinationPort, const MacAddress &destinationMac,
                 int kernelIndex)
{
    const auto packet = buildDhcpRawPacket(message, sourceAddress, sourcePort, destinationAddress, destinationPort);
    backend.sendFrameOnce(EthertypeIpv4, kernelIndex, destinationMac, packet.data(), packet.size());
}

void sendDhcpUdp(NetworkBackend &backend, const DhcpMessage &message, uint32_t sourceAddress, uint16_t sourcePort,
                 uint32_t destinationAddress, uint16_t destinationPort)
{
    backend.sendUdp(sourceAddress, sourcePort, destinationAddress, destinationPort, message.data(), DhcpMessage::Size);
}

ssize_t receiveDhcpRaw(NetworkBackend &backend, DhcpMessage &message, int descriptor)
{
    uint8_t packet[DhcpRawReceiveSize];
    const ssize_t received = backend.receive(descriptor, packet, sizeof packet);
    if (received < 0)
        return -1;
    return dhcpPayloadFromRawPacket(packet, size_t(received), message);
}

ssize_t receiveDhcpUdp(NetworkBackend &backend, DhcpMessage &message, int descriptor)
{
    message.clear();
    const ssize_t received = backend.receive(descriptor, message.data(), DhcpMessage::Size);
    if (received < 0)
        return -1;
    return message.hasMagicCookie() ? received : 0;
}
