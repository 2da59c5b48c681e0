#include "os/net/ArpPacket.h"

#include "os/util/ByteOrder.h"

#include <cstring>

std::array<uint8_t, ArpPacket::Size> ArpPacket::serialize() const
{
    std::array<uint8_t, Size> bytes{};
    writeBigEndian16(&bytes[0], 1); // hardware type: Ethernet
    writeBigEndian16(&bytes[2], 0x0800); // protocol type: IPv4
    bytes[4] = 6;
    bytes[5] = 4;
    writeBigEndian16(&bytes[6], operation);
    std::memcpy(&bytes[8], senderMac.data(), 6);
    writeBigEndian32(&bytes[14], senderAddress);
    std::memcpy(&bytes[18], targetMac.data(), 6);
    writeBigEndian32(&bytes[24], targetAddress);
    return bytes;
}

bool ArpPacket::parse(const uint8_t *data, size_t length, ArpPacket *packet)
{
    if (length < Size || readBigEndian16(data) != 1 || readBigEndian16(data + 2) != 0x0800 || data[4] != 6 ||
        data[5] != 4)
        return false;
    packet->operation = readBigEndian16(data + 6);
    std::memcpy(packet->senderMac.data(), data + 8, 6);
    packet->senderAddress = readBigEndian32(data + 14);
    std::memcpy(packet->targetMac.data(), data + 18, 6);
    packet->targetAddress = readBigEndian32(data + 24);
    return true;
}
