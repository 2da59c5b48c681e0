/*
 * Builds outgoing coprocessor packets and decodes fields of packets in either direction.
 * buildCoprocessorPacket lets makeCoprocessorHeader check the size and fill in the magic, total
 * length, command and sequence id, then appends the payload. The multi-byte fields are stored low
 * byte first, and the readers use the same offsets.
 */
#include "hardware/TrevokUsbPacket.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace Hardware {

namespace P = CoprocessorProtocol;

namespace {

// One process-wide counter: ids run 0 to 254 and start again, never 255 (the unsolicited mark).
std::mutex sequenceLock;
uint32_t sequenceCounter = 0;

// The lock makes reading and advancing the counter one step, so two threads building packets at
// once do not draw the same id.
uint8_t nextSequenceId()
{
    std::lock_guard<std::mutex> lock(sequenceLock);
    const uint8_t id = uint8_t(sequenceCounter % P::NotAReply);
    ++sequenceCounter;
    return id;
}

} // namespace

uint16_t Trevok_USB_Packet::command() const
{
    // Low byte first: 0x34 then 0x12 gives 0x1234. The length is not consulted, so for a packet
    // shorter than its header this is whatever the buffer holds.
    return uint16_t(data[P::CommandOffset] | data[P::CommandOffset + 1] << 8);
}

uint8_t Trevok_USB_Packet::sequenceId() const
{
    return data[P::SequenceOffset];
}

int Trevok_USB_Packet::payloadLength() const
{
    return length > P::HeaderBytes ? length - P::HeaderBytes : 0;
}

int makeCoprocessorHeader(uint8_t *buffer, int capacity, uint16_t command, int payloadLength)
{
    const long total = long(P::HeaderBytes) + payloadLength;
    // Every check comes before the first write, so a refused buffer keeps its contents.
    if (buffer == nullptr || payloadLength < 0 || total > capacity || total > 0xFFFF) {
        std::puts("failed to construct header");
        std::fflush(stdout);
        return 0;
    }
    buffer[0] = uint8_t(P::PacketMagic);
    buffer[1] = uint8_t(P::PacketMagic >> 8);
    buffer[2] = uint8_t(P::PacketMagic >> 16);
    buffer[3] = uint8_t(P::PacketMagic >> 24);
    buffer[P::LengthOffset] = uint8_t(total);
    buffer[P::LengthOffset + 1] = uint8_t(total >> 8);
    buffer[P::CommandOffset] = uint8_t(command);
    buffer[P::CommandOffset + 1] = uint8_t(command >> 8);
    buffer[P::SequenceOffset] = nextSequenceId();
    return int(total);
}

bool buildCoprocessorPacket(Trevok_USB_Packet &packet, uint16_t command, const uint8_t *payload, int payloadLength)
{
    const int total = makeCoprocessorHeader(packet.data.data(), int(packet.data.size()), command, payloadLength);
    if (total == 0)
        return false;
    // With no payload the pointer is not touched and may be null. Bytes past the new total keep
    // their old contents; length marks where the packet ends.
    if (payloadLength > 0)
        std::memcpy(packet.data.data() + P::HeaderBytes, payload, size_t(payloadLength));
    packet.length = total;
    return true;
}

} // namespace Hardware
