#pragma once
// One packet of the coprocessor link (the layout is in CoprocessorProtocol.h): a 512-byte buffer
// and the number of bytes it holds, received or built. Received packets are shared, because a
// handler or a waiting request may keep one while the receive loop reads the next.

#include "hardware/CoprocessorProtocol.h"

#include <array>
#include <cstdint>

namespace Hardware {

struct Trevok_USB_Packet
{
    std::array<uint8_t, CoprocessorProtocol::MaxPacketBytes> data{};
    int32_t length = 0;

    uint16_t command() const;
    uint8_t sequenceId() const;
    const uint8_t *payload() const { return data.data() + CoprocessorProtocol::HeaderBytes; }
    // Bytes after the header; 0 for a packet shorter than its header.
    int payloadLength() const;
};

// Writes the header of a packet with payloadLength bytes of payload into buffer and takes the next
// sequence id. Returns the packet's total length, or 0 (with "failed to construct header" on
// standard output) when the packet does not fit the buffer's capacity or 65535 bytes; a refused
// header takes no id. Any thread.
int makeCoprocessorHeader(uint8_t *buffer, int capacity, uint16_t command, int payloadLength);

// A request packet: the header and a copy of the payload. False (nothing taken) when the packet
// would not fit the 512-byte buffer.
bool buildCoprocessorPacket(Trevok_USB_Packet &packet, uint16_t command, const uint8_t *payload, int payloadLength);

} // namespace Hardware
