#pragma once
// The frame that holds one packet of the processor packet protocol on a byte stream. Both the
// replication conduits of this library and the processor comms build their frames here.
//
//   offset 0  4 bytes  magic 23 05 25 11
//   offset 4  2 bytes  packet type, big-endian
//   offset 6  2 bytes  payload length n, big-endian
//   offset 8  n bytes  payload
//
// Plain functions on values; any thread.

#include <QByteArray>

#include <cstdint>

namespace Comm {

struct PacketFrame
{
    static constexpr int HeaderBytes = 8;
    static constexpr int MaxPayloadBytes = 0xFFFF;
    static constexpr uint8_t Magic[4] = {0x23, 0x05, 0x25, 0x11};

    // The header of a frame of this type with a length of 0; room for payloadBytes more is
    // reserved. The payload is appended to the array, then finish() stores its length.
    static QByteArray begin(uint16_t type, int payloadBytes = 0);
    // Stores the length of what follows the header. A payload above MaxPayloadBytes cannot be
    // described by the length field (the peer would lose step): the frame is cleared and false
    // returned.
    static bool finish(QByteArray &frame);
    // Appends a complete header, for a sender that writes the payload behind it itself.
    static void appendHeader(QByteArray &frames, uint16_t type, uint16_t payloadLength);

    // On the first 4 bytes of a header.
    static bool hasMagic(const uint8_t *header);
    // On a complete 8-byte header.
    static uint16_t type(const uint8_t *header);
    static uint16_t payloadLength(const uint8_t *header);
};

} // namespace Comm
