#pragma once
// The packet that carries one block of a replication message to the peer (packet type 141 of
// the processor communication), and the frame that holds a packet on a byte stream.
//
// Frame:
//   offset 0  4 bytes  magic 23 05 25 11
//   offset 4  2 bytes  packet type, big-endian
//   offset 6  2 bytes  payload length n, big-endian
//   offset 8  n bytes  payload
// Payload of a message packet:
//   offset 0   16 bytes  message id (QUuid: 32-bit, 16-bit, 16-bit fields, then 8 bytes)
//   offset 16   4 bytes  total length of the whole message, big-endian
//   offset 20   4 bytes  length m of this piece, big-endian
//   offset 24   m bytes  the piece
// All pieces of one message share its id and total; they come in order.

#include <QByteArray>
#include <QUuid>

#include <cstdint>

namespace Comm {

struct MessagePacket
{
    static constexpr uint16_t PacketType = 141;
    static constexpr int FrameHeaderBytes = 8;
    static constexpr int PayloadHeaderBytes = 24;
    static constexpr int MaxPayloadBytes = 0xFFFF;
    static constexpr uint8_t FrameMagic[4] = {0x23, 0x05, 0x25, 0x11};

    QUuid messageId;
    uint32_t totalLength = 0;
    QByteArray piece;

    // The whole frame of one message packet. The piece must fit a frame (at most
    // MaxPayloadBytes - PayloadHeaderBytes bytes); a block of a BlockBuffer always does.
    static QByteArray frame(const QUuid &messageId, uint32_t totalLength, const char *piece, int pieceLength);
    // Reads a payload; false when it is shorter than its header or its piece length disagrees
    // with the bytes that follow.
    static bool parsePayload(const QByteArray &payload, MessagePacket &packet);
};

} // namespace Comm
