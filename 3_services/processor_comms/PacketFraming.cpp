#include "processor_comms/PacketFraming.h"

#include "processor_comms/FileTransferPackets.h"
#include "processor_comms/MessagePackets.h"
#include "processor_comms/PacketFactory.h"
#include "processor_comms/PacketNames.h"

#include "archive/BinaryInStream.h"
#include "archive/BinaryOutStream.h"
#include "comm/PacketFrame.h"
#include "vortan_core/Log.h"

#include <QBuffer>
#include <QtEndian>

#include <cstring>
#include <stdexcept>

namespace {

// Appends the packet's frame through the buffer (open on the array, at its end) and the stream
// on it; false with the array as it was when the payload could not be written or does not fit.
bool appendFrame(QByteArray &frames, QBuffer &buffer, BinaryOutStream &out, const ProcessorCommsPacket &packet)
{
    const int start = frames.size();
    const QByteArray header = Comm::PacketFrame::begin(uint16_t(packet.type()));
    bool written = buffer.write(header) == header.size();
    try {
        if (written) {
            packet.write(out);
            out.checkStatus();
        }
    } catch (const std::runtime_error &) {
        written = false;
    }
    const int payloadBytes = frames.size() - start - Comm::PacketFrame::HeaderBytes;
    if (written && payloadBytes <= Comm::PacketFrame::MaxPayloadBytes) {
        uchar *length = reinterpret_cast<uchar *>(frames.data()) + start + 6;
        qToBigEndian<quint16>(quint16(payloadBytes), length);
        return true;
    }
    if (written)
        logMessage(LogPriorities::Error, "Packet %s not sent: its payload of %d bytes does not fit a frame\n",
                   packetName(unsigned(packet.type())), payloadBytes);
    frames.resize(start);
    buffer.seek(start);
    return false;
}

} // namespace

QByteArray packetToByteArray(const ProcessorCommsPacket &packet)
{
    QByteArray frame;
    QBuffer buffer(&frame);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out(InStream::NewestVersion);
    out.setDevice(&buffer);
    appendFrame(frame, buffer, out, packet);
    return frame;
}

PacketFrameWriter::PacketFrameWriter() : m_buffer(&m_frames), m_out(InStream::NewestVersion)
{
    m_buffer.open(QIODevice::WriteOnly);
    m_out.setDevice(&m_buffer);
}

bool PacketFrameWriter::append(const ProcessorCommsPacket &packet)
{
    return appendFrame(m_frames, m_buffer, m_out, packet);
}

bool PacketFrameWriter::appendLogLine(quint32 priority, const QDateTime &time, const QString &text)
{
    // The stream's layout: the priority; the time stamp as the data stream writes it (Julian
    // day, milliseconds of the day or all ones for none, its kind of time); the text's byte length
    // (all ones for a null text) and its UTF-16 units, all big-endian.
    constexpr int FixedBytes = 4 + 8 + 4 + 1 + 4;
    const Qt::TimeSpec kind = time.timeSpec();
    const int textBytes = text.isNull() ? 0 : 2 * text.size();
    if ((kind != Qt::LocalTime && kind != Qt::UTC) || FixedBytes + textBytes > Comm::PacketFrame::MaxPayloadBytes) {
        LogMessagePacket packet;
        packet.priority = priority;
        packet.time = time;
        packet.text = text;
        return append(packet);
    }
    uchar fixed[Comm::PacketFrame::HeaderBytes + FixedBytes];
    std::memcpy(fixed, Comm::PacketFrame::Magic, 4);
    qToBigEndian<quint16>(LogMessagePacket::PacketType, fixed + 4);
    qToBigEndian<quint16>(quint16(FixedBytes + textBytes), fixed + 6);
    uchar *field = fixed + Comm::PacketFrame::HeaderBytes;
    qToBigEndian<quint32>(priority, field);
    const QTime clock = time.time();
    qToBigEndian<qint64>(time.date().toJulianDay(), field + 4);
    qToBigEndian<quint32>(clock.isValid() ? quint32(clock.msecsSinceStartOfDay()) : 0xFFFFFFFFu, field + 12);
    field[16] = uchar(kind);
    qToBigEndian<quint32>(text.isNull() ? 0xFFFFFFFFu : quint32(textBytes), field + 17);
    m_frames.append(reinterpret_cast<const char *>(fixed), int(sizeof fixed));
    const int textStart = m_frames.size();
    m_frames.resize(textStart + textBytes);
    char *units = m_frames.data() + textStart;
    const QChar *source = text.constData();
    for (int i = 0; i < text.size(); ++i)
        qToBigEndian<quint16>(source[i].unicode(), units + 2 * i);
    m_buffer.seek(m_frames.size());
    return true;
}

void PacketFrameWriter::clear()
{
    m_frames.reserve(m_frames.capacity());
    m_frames.resize(0);
    m_buffer.seek(0);
}

void writeFileChunkHeader(char *at, uint16_t chunkIndex, uint16_t size)
{
    // The frame header, then the index and the size; the data follows.
    static_assert(FileChunkHeaderBytes == Comm::PacketFrame::HeaderBytes + 4, "a chunk has two fields");
    auto *header = reinterpret_cast<uchar *>(at);
    std::memcpy(header, Comm::PacketFrame::Magic, 4);
    qToBigEndian<quint16>(FileChunkPacket::PacketType, header + 4);
    qToBigEndian<quint16>(quint16(4 + size), header + 6);
    qToBigEndian<quint16>(chunkIndex, header + 8);
    qToBigEndian<quint16>(size, header + 10);
}

bool appendFileChunkFrame(QByteArray &frames, uint16_t chunkIndex, const char *data, uint16_t size)
{
    if (size > Comm::PacketFrame::MaxPayloadBytes - 4)
        return false;
    const int start = frames.size();
    frames.resize(start + FileChunkHeaderBytes);
    writeFileChunkHeader(frames.data() + start, chunkIndex, size);
    frames.append(data, size);
    return true;
}

std::unique_ptr<ProcessorCommsPacket> packetFromPayload(int type, const QByteArray &payload)
{
    std::unique_ptr<ProcessorCommsPacket> packet = createPacket(type);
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
