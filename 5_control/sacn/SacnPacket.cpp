/*
 * Builds the sender's E1.31 packet and checks received datagrams, both by fixed byte offsets into
 * a flat buffer. A sender starts from blankPacket, fills in its identity with writeSource and then
 * changes the sequence number, START code and slots in place; setPropertyCount keeps the three
 * nested layer lengths in step with the slot count. parse copies no channel data: the DataPacket
 * it fills points into the datagram.
 */
#include "sacn/SacnPacket.h"

#include <cstring>

namespace sacn {
namespace {

constexpr uint8_t PacketIdentifier[12] = {'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
constexpr uint32_t RootVector = 4;
constexpr uint32_t FramingVector = 2;
constexpr uint8_t DmpVector = 0x02;
constexpr uint8_t AddressAndDataType = 0xA1;
constexpr uint16_t MaxPropertyValues = 513;

uint16_t read16(const uint8_t *at)
{
    return uint16_t((at[0] << 8) | at[1]);
}

uint32_t read32(const uint8_t *at)
{
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | at[3];
}

void write16(uint8_t *at, uint16_t value)
{
    at[0] = uint8_t(value >> 8);
    at[1] = uint8_t(value);
}

void write32(uint8_t *at, uint32_t value)
{
    write16(at, uint16_t(value >> 16));
    write16(at + 2, uint16_t(value));
}

// Flags 7 in the top nibble and the layer's length in the low twelve bits.
bool layerFits(const uint8_t *at, size_t length)
{
    const uint16_t field = read16(at);
    return (field >> 12) == 0x7 && (field & 0x0FFF) == length;
}

} // namespace

uint32_t groupAddress(uint16_t universe)
{
    // Universe 258 is 0x0102 and gives 239.255.1.2.
    return (239u << 24) | (255u << 16) | universe;
}

size_t setPropertyCount(Packet &packet, uint16_t count)
{
    if (count < 1)
        count = 1;
    if (count > MaxPropertyValues)
        count = MaxPropertyValues;
    const size_t size = StartCodeOffset + count;
    // Each layer's length runs from its own length field to the end of the datagram. With 513
    // values the size is 638, so the lengths are 622, 600 and 523 and the fields 0x726E, 0x7258
    // and 0x720B.
    write16(&packet[16], uint16_t(0x7000 | (size - 16)));
    write16(&packet[38], uint16_t(0x7000 | (size - 38)));
    write16(&packet[115], uint16_t(0x7000 | (size - 115)));
    write16(&packet[123], count);
    return size;
}

Packet blankPacket()
{
    Packet packet{};
    write16(&packet[0], 0x0010);
    std::memcpy(&packet[4], PacketIdentifier, sizeof PacketIdentifier);
    write32(&packet[18], RootVector);
    write32(&packet[40], FramingVector);
    packet[108] = 100;
    packet[117] = DmpVector;
    packet[118] = AddressAndDataType;
    write16(&packet[121], 1);
    setPropertyCount(packet, MaxPropertyValues);
    return packet;
}

void writeSource(Packet &packet, const std::array<uint8_t, 16> &cid, uint8_t priority, uint16_t universe,
                 const char *sourceName)
{
    std::memcpy(&packet[22], cid.data(), cid.size());
    // Clearing all 64 bytes first removes the rest of a longer earlier name, and copying at most
    // 63 leaves a closing zero.
    std::memset(&packet[44], 0, 64);
    if (sourceName)
        std::memcpy(&packet[44], sourceName, strnlen(sourceName, 63));
    packet[108] = priority;
    write16(&packet[113], universe);
}

bool parse(const uint8_t *datagram, size_t size, DataPacket *packet)
{
    // The lower bound has to come first: it makes the fixed offsets below readable and keeps the
    // size subtractions from wrapping.
    if (size < SlotsOffset || size > PacketSize)
        return false;
    if (read16(datagram) != 0x0010 || read16(datagram + 2) != 0 ||
        std::memcmp(datagram + 4, PacketIdentifier, sizeof PacketIdentifier) != 0)
        return false;
    if (!layerFits(datagram + 16, size - 16) || read32(datagram + 18) != RootVector)
        return false;
    if (!layerFits(datagram + 38, size - 38) || read32(datagram + 40) != FramingVector)
        return false;
    if (datagram[112] & PreviewBit)
        return false;
    if (!layerFits(datagram + 115, size - 115) || datagram[117] != DmpVector || datagram[118] != AddressAndDataType ||
        read16(datagram + 119) != 0 || read16(datagram + 121) != 1)
        return false;
    const uint16_t count = read16(datagram + 123);
    // A count below what the datagram holds passes; a count of 1 is the START code alone and gives
    // slotCount 0.
    if (count < 1 || count > MaxPropertyValues || count > size - StartCodeOffset || datagram[StartCodeOffset] != 0)
        return false;
    packet->universe = read16(datagram + 113);
    packet->channels = datagram + SlotsOffset;
    packet->slotCount = uint32_t(count - 1);
    return true;
}

} // namespace sacn
