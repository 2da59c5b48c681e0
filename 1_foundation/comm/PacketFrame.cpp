#include "comm/PacketFrame.h"

#include <QtEndian>

#include <cstring>

namespace Comm {

QByteArray PacketFrame::begin(uint16_t type, int payloadBytes)
{
    QByteArray frame;
    frame.reserve(HeaderBytes + (payloadBytes > 0 ? payloadBytes : 0));
    appendHeader(frame, type, 0);
    return frame;
}

void PacketFrame::appendHeader(QByteArray &frames, uint16_t type, uint16_t payloadLength)
{
    uchar header[HeaderBytes];
    std::memcpy(header, Magic, 4);
    qToBigEndian<quint16>(type, header + 4);
    qToBigEndian<quint16>(payloadLength, header + 6);
    frames.append(reinterpret_cast<const char *>(header), HeaderBytes);
}

bool PacketFrame::finish(QByteArray &frame)
{
    const int payload = frame.size() - HeaderBytes;
    if (payload < 0 || payload > MaxPayloadBytes) {
        frame.clear();
        return false;
    }
    qToBigEndian<quint16>(quint16(payload), reinterpret_cast<uchar *>(frame.data()) + 6);
    return true;
}

bool PacketFrame::hasMagic(const uint8_t *header)
{
    return std::memcmp(header, Magic, 4) == 0;
}

uint16_t PacketFrame::type(const uint8_t *header)
{
    return qFromBigEndian<quint16>(header + 4);
}

uint16_t PacketFrame::payloadLength(const uint8_t *header)
{
    return qFromBigEndian<quint16>(header + 6);
}

} // namespace Comm
