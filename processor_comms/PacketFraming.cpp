/*
 * Converts between packet objects and the byte frames sent on a connection. Writing begins a
 * frame, streams the packet's fields behind the header and then finishes the frame; reading
 * creates the packet for a type and lets it read its own payload. Stream errors end here as an
 * empty array or a null pointer and do not reach the caller as exceptions.
 */
#include "processor_comms/PacketFraming.h"

#include "processor_comms/FileTransferPackets.h"
#include "processor_comms/PacketFactory.h"
#include "processor_comms/PacketNames.h"

#include "archive/BinaryInStream.h"
#include "archive/BinaryOutStream.h"
#include "comm/PacketFrame.h"
#include "vortan_core/Log.h"

#include <QBuffer>
#include <QtEndian>

#include <stdexcept>

QByteArray packetToByteArray(const ProcessorCommsPacket &packet)
{
    QByteArray frame = Comm::PacketFrame::begin(uint16_t(packet.type()));
    try {
        QBuffer buffer(&frame);
        // Append keeps the header that begin has already put into the frame; the fields go behind
        // it.
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        BinaryOutStream out(InStream::NewestVersion);
        out.setDevice(&buffer);
        packet.write(out);
        out.checkStatus();
    } catch (const std::runtime_error &) {
        return QByteArray();
    }
    // Measured before finish, so that the log can name the size of a payload that was refused.
    const int payloadBytes = frame.size() - Comm::PacketFrame::HeaderBytes;
    if (!Comm::PacketFrame::finish(frame)) {
        logMessage(LogPriorities::Error, "Packet %s not sent: its payload of %d bytes does not fit a frame\n",
                   packetName(unsigned(packet.type())), payloadBytes);
        return QByteArray();
    }
    return frame;
}

bool appendFileChunkFrame(QByteArray &frames, uint16_t chunkIndex, const char *data, uint16_t size)
{
    // Index and size, then the data.
    constexpr int FieldBytes = 4;
    // The four field bytes count towards the payload, so with a limit of 65535 the data may have
    // 65531 bytes. This check also keeps the sum in the next statement within 16 bits.
    if (size > Comm::PacketFrame::MaxPayloadBytes - FieldBytes)
        return false;
    Comm::PacketFrame::appendHeader(frames, FileChunkPacket::PacketType, uint16_t(FieldBytes + size));
    uchar fields[FieldBytes];
    qToBigEndian<quint16>(chunkIndex, fields);
    qToBigEndian<quint16>(size, fields + 2);
    frames.append(reinterpret_cast<const char *>(fields), FieldBytes);
    frames.append(data, size);
    return true;
}

std::unique_ptr<ProcessorCommsPacket> packetFromPayload(int type, const QByteArray &payload)
{
    std::unique_ptr<ProcessorCommsPacket> packet = createPacket(type);
    // One return serves two cases: null for an unknown type, and the default packet for an empty
    // payload.
    if (!packet || payload.isEmpty())
        return packet;
    try {
        BinaryInStream in;
        in.setVersion(InStream::NewestVersion);
        // An older peer sends fewer fields: those it leaves out read as zeros.
        in.setZerosPastEnd(true);
        in.setBytes(payload);
        if (!packet->read(in))
            return nullptr;
    } catch (const std::runtime_error &) {
        return nullptr;
    }
    return packet;
}
