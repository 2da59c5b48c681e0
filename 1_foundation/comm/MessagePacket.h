#pragma once
// The packet that carries one block of a replication message to the peer (packet type 141 of
// the processor communication), in the frame of PacketFrame.h.
//
// Payload of a message packet:
//   offset 0   16 bytes  message id (QUuid: 32-bit, 16-bit, 16-bit fields, then 8 bytes)
//   offset 16   4 bytes  total length of the whole message, big-endian
//   offset 20   4 bytes  length m of this piece, big-endian
//   offset 24   m bytes  the piece
// All pieces of one message share its id and total; they come in order.

#include "comm/PacketFrame.h"

#include <QByteArray>
#include <QUuid>

#include <cstdint>

namespace Comm {

struct MessagePacket
{
    static constexpr uint16_t PacketType = 141;
    static constexpr int FrameHeaderBytes = PacketFrame::HeaderBytes;
    static constexpr int PayloadHeaderBytes = 24;
    static constexpr int MaxPayloadBytes = PacketFrame::MaxPayloadBytes;
    static constexpr const uint8_t *FrameMagic = PacketFrame::Magic;

    QUuid messageId;
    uint32_t totalLength = 0;
    QByteArray piece;

    // A new random (version 4) id for the next message. It comes from the process's generator,
    // seeded once from the system: QUuid::createUuid asks the system's source again for every
    // message, a system call on each replicated commit. The peer only tells messages apart by it.
    static QUuid newMessageId();
    // The whole frame of one message packet. A piece that does not fit a frame (more than
    // MaxPayloadBytes - PayloadHeaderBytes bytes) gives an empty array; a block of a BlockBuffer
    // always fits.
    static QByteArray frame(const QUuid &messageId, uint32_t totalLength, const char *piece, int pieceLength);
    // Reads a payload; false when it is shorter than its header or its piece length disagrees
    // with the bytes that follow.
    static bool parsePayload(const QByteArray &payload, MessagePacket &packet);
};

} // namespace Comm
