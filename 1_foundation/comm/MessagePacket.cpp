/*
 * Builds the frame of a message packet and reads its payload back. frame and parsePayload mirror
 * each other: id, total length at offset 16, piece length at 20, piece from 24, so a layout change
 * must touch both.
 */
#include "comm/MessagePacket.h"

#include <QRandomGenerator>
#include <QtEndian>

namespace Comm {

QUuid MessagePacket::newMessageId()
{
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    QUuid id(words[0], quint16(words[1]), quint16(words[1] >> 16), uchar(words[2]), uchar(words[2] >> 8),
             uchar(words[2] >> 16), uchar(words[2] >> 24), uchar(words[3]), uchar(words[3] >> 8), uchar(words[3] >> 16),
             uchar(words[3] >> 24));
    // The version (4, random) and the variant (RFC 4122) bits, as QUuid::createUuid sets them.
    id.data3 = quint16((id.data3 & 0x0FFF) | 0x4000);
    // Keeps the low six bits and sets the top two to binary 10: 0xFF becomes 0xBF.
    id.data4[0] = uchar((id.data4[0] & 0x3F) | 0x80);
    return id;
}

QByteArray MessagePacket::frame(const QUuid &messageId, uint32_t totalLength, const char *piece, int pieceLength)
{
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
    // Comes last, once the payload has reached the length announced to begin.
    PacketFrame::finish(frame);
    return frame;
}

bool MessagePacket::parsePayload(const QByteArray &payload, MessagePacket &packet)
{
    if (payload.size() < PayloadHeaderBytes)
        return false;
    const uchar *in = reinterpret_cast<const uchar *>(payload.constData());
    const quint32 pieceLength = qFromBigEndian<quint32>(in + 20);
    // The size check above keeps this subtraction from going negative. A payload of 30 bytes must
    // announce a piece of 6; packet is not touched before this holds.
    if (pieceLength != quint32(payload.size() - PayloadHeaderBytes))
        return false;
    packet.messageId = QUuid::fromRfc4122(payload.left(16));
    packet.totalLength = qFromBigEndian<quint32>(in + 16);
    packet.piece = payload.mid(PayloadHeaderBytes);
    return true;
}

} // namespace Comm
