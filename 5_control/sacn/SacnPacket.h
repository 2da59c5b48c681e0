#pragma once
// The E1.31 data packet the sACN transport sends and receives: 638 bytes, multi-byte fields
// big-endian. A bounded reader of one received datagram and the writers of the sender's packet.

#include <array>
#include <cstddef>
#include <cstdint>

namespace sacn {

constexpr uint16_t Port = 5568;
constexpr size_t PacketSize = 638;
constexpr size_t SlotsOffset = 126;
constexpr size_t StartCodeOffset = 125;
constexpr size_t SequenceOffset = 111;
constexpr uint8_t PreviewBit = 0x80;
constexpr uint8_t PriorityStartCode = 0xDD;
// What the receiving socket asks of the kernel: room for a few hundred full packets between two
// 40 ms ticks, each holding some 2 KB of kernel memory.
constexpr int ReceiveBufferBytes = 2 * 1024 * 1024;

using Packet = std::array<uint8_t, PacketSize>;

// 239.255.hi.lo, host order.
uint32_t groupAddress(uint16_t universe);

// A blank packet: every fixed field, priority 100, 513 property values, all channels 0.
Packet blankPacket();
// Sets the property value count (1 to 513: the START code and count - 1 slots) and the three layer
// lengths to match; returns the datagram's length, StartCodeOffset + count.
size_t setPropertyCount(Packet &packet, uint16_t count);
// The sender's fields: the CID (RFC 4122 byte order), the priority, the universe, the source name
// (at most 63 characters).
void writeSource(Packet &packet, const std::array<uint8_t, 16> &cid, uint8_t priority, uint16_t universe,
                 const char *sourceName);

struct DataPacket
{
    uint16_t universe = 0;
    // Slot 1 onwards, inside the datagram.
    const uint8_t *channels = nullptr;
    uint32_t slotCount = 0;
};

// Checks a datagram as a receiver: the fixed fields, the three layer lengths against the
// datagram's length, preview bit clear, START code 0 and a property value count of 1 to 513 that
// the datagram holds. The universe is not looked up here.
bool parse(const uint8_t *datagram, size_t size, DataPacket *packet);

} // namespace sacn
