/*
 * Builds and reads the payload of a message packet, leaving the surrounding frame to PacketFrame.
 * Neither direction compares the piece with the total length; that is left to whoever joins the
 * pieces.
 */
#include "comm/MessagePacket.h"

#include <QtEndian>

namespace Comm {

QByteArray MessagePacket::frame(const QUuid &messageId, uint32_t totalLength, const char *piece, int pieceLength)
{
    // The frame stores the payload length in 16 bits, so a piece may have at most 65535 - 24 =
    // 65511 bytes; other lengths give an empty array.
    if (pieceLength < 0 || pieceLength > MaxPayloadBytes - PayloadHeaderBytes)
        return QByteArray();
    QByteArray frame = PacketFrame::begin(PacketType, PayloadHeaderBytes + pieceLength);
    frame.append(messageId.toRfc4122());
    uchar lengths[8];
    qToBigEndian<quint32>(totalLength, lengths);
    qToBigEndian<quint32>(quint32(pieceLength), lengths + 4);
    frame.append(reinterpret_cast<const char *>(lengths), 8);
    if (pieceLength > 0)
        frame.append(piece, pieceLength);
    PacketFrame::finish(frame);
    return frame;
}

bool MessagePacket::parsePayload(const QByteArray &payload, MessagePacket &packet)
{
    if (payload.size() < PayloadHeaderBytes)
        return false;
    const uchar *in = reinterpret_cast<const uchar *>(payload.constData());
    const quint32 pieceLength = qFromBigEndian<quint32>(in + 20);
    // A 30-byte payload must announce a piece of 6. On a mismatch packet is left unchanged.
    if (pieceLength != quint32(payload.size() - PayloadHeaderBytes))
        return false;
    packet.messageId = QUuid::fromRfc4122(payload.left(16));
    packet.totalLength = qFromBigEndian<quint32>(in + 16);
    packet.piece = payload.mid(PayloadHeaderBytes);
    return true;
}

} // namespace Comm
