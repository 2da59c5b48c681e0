#include "comm/MessagePacket.h"

#include <QDataStream>
#include <QtEndian>

namespace Comm {

QByteArray MessagePacket::frame(const QUuid &messageId, uint32_t totalLength, const char *piece, int pieceLength)
{
    const int payloadLength = PayloadHeaderBytes + pieceLength;
    QByteArray frame;
    frame.reserve(FrameHeaderBytes + payloadLength);
    QDataStream out(&frame, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out.writeRawData(reinterpret_cast<const char *>(FrameMagic), 4);
    out << PacketType << quint16(payloadLength) << messageId << totalLength << quint32(pieceLength);
    if (pieceLength > 0)
        out.writeRawData(piece, pieceLength);
    return frame;
}

bool MessagePacket::parsePayload(const QByteArray &payload, MessagePacket &packet)
{
    if (payload.size() < PayloadHeaderBytes)
        return false;
    const uchar *in = reinterpret_cast<const uchar *>(payload.constData());
    const quint32 pieceLength = qFromBigEndian<quint32>(in + 20);
    if (pieceLength != quint32(payload.size() - PayloadHeaderBytes))
        return false;
    packet.messageId = QUuid::fromRfc4122(payload.left(16));
    packet.totalLength = qFromBigEndian<quint32>(in + 16);
    packet.piece = payload.mid(PayloadHeaderBytes);
    return true;
}

} // namespace Comm
