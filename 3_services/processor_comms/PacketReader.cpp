/*
 * Cuts packets out of a byte stream that arrives in arbitrary pieces. Unread bytes lie between
 * m_begin and m_end in one buffer; readPacket consumes from the front and calls receiveMore only
 * when no whole frame is there. A completed frame goes through finishFrame to packetFromPayload,
 * which builds the packet.
 */
#include "processor_comms/PacketReader.h"

#include "processor_comms/PacketFraming.h"
#include "processor_comms/PacketNames.h"

#include "comm/PacketFrame.h"
#include "vortan_core/Log.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>

using Comm::PacketFrame;

namespace {

// The largest frame and at least 32 KiB read ahead behind a partial one.
constexpr int ReaderBufferBytes = PacketFrame::HeaderBytes + PacketFrame::MaxPayloadBytes + 32 * 1024;

} // namespace

// The buffer and offsets start from their defaults, null and zero, and the assignment then fills
// them.
PacketReader::PacketReader(const PacketReader &other)
    : m_lastFrameBytes(other.m_lastFrameBytes), m_lastError(other.m_lastError)
{
    *this = other;
}

// Copies only the unread bytes and moves them to the front: offsets 100 and 150 in the source
// become 0 and 50 here. The new buffer still has the full size, because receiveMore computes the
// free room from ReaderBufferBytes.
PacketReader &PacketReader::operator=(const PacketReader &other)
{
    // Without this test, a self-assignment would free the buffer before copying from it.
    if (this == &other)
        return *this;
    m_lastFrameBytes = other.m_lastFrameBytes;
    m_lastError = other.m_lastError;
    m_begin = 0;
    m_end = other.m_end - other.m_begin;
    m_buffer.reset();
    if (m_end > 0) {
        m_buffer.reset(new char[ReaderBufferBytes]);
        std::memcpy(m_buffer.get(), other.m_buffer.get() + other.m_begin, size_t(m_end));
    }
    return *this;
}

// Has to follow the same conditions as readPacket, or a caller would wait for the socket while a
// frame is ready, or call again for nothing.
bool PacketReader::hasBufferedFrame() const
{
    const int available = m_end - m_begin;
    if (available < 4)
        return false;
    const auto *header = reinterpret_cast<const uint8_t *>(m_buffer.get() + m_begin);
    if (!PacketFrame::hasMagic(header))
        return true;
    return available >= PacketFrame::HeaderBytes &&
        available >= PacketFrame::HeaderBytes + PacketFrame::payloadLength(header);
}

int PacketReader::receiveMore(Socket &socket)
{
    if (!m_buffer)
        m_buffer.reset(new char[ReaderBufferBytes]);
    char *data = m_buffer.get();
    // Since this runs only when no complete frame is held, the rest is shorter than the largest
    // frame. After the move more than 32 KiB is free, so the receive never asks for zero bytes.
    if (m_begin > 0) {
        // Only the start of one frame is left: move it to the front.
        std::memmove(data, data + m_begin, size_t(m_end - m_begin));
        m_end -= m_begin;
        m_begin = 0;
    }
    bool wouldBlock = false;
    const ssize_t got = socket.receive(data + m_end, size_t(ReaderBufferBytes - m_end), &wouldBlock);
    if (got < 0) {
        // Saved at once, before another call can change errno.
        m_lastError = errno;
        return -1;
    }
    // Zero bytes mean either nothing to read now or a connection closed by the peer; only
    // wouldBlock tells them apart.
    if (got == 0) {
        m_lastError = 0;
        return wouldBlock ? 0 : -1;
    }
    m_end += int(got);
    return 1;
}

bool PacketReader::readPacket(Socket &socket, std::unique_ptr<ProcessorCommsPacket> &packet)
{
    for (;;) {
        const int available = m_end - m_begin;
        if (available >= 4) {
            const char *frame = m_buffer.get() + m_begin;
            const auto *header = reinterpret_cast<const uint8_t *>(frame);
            if (!PacketFrame::hasMagic(header)) {
                if (packetDebugLevel > 1)
                    logTrace(0, "[Local]Packet read aborted: bad magic\n");
                m_begin += 4;
                return true;
            }
            if (available >= PacketFrame::HeaderBytes) {
                const uint32_t frameBytes = PacketFrame::HeaderBytes + PacketFrame::payloadLength(header);
                if (uint32_t(available) >= frameBytes) {
                    // Consumed before parsing, so a refused payload is skipped as well. The frame
                    // pointer stays good, as bytes move only in receiveMore.
                    m_begin += int(frameBytes);
                    finishFrame(frame, frameBytes, packet);
                    return true;
                }
            }
        }
        const int got = receiveMore(socket);
        if (got < 0)
            return false;
        if (got == 0) {
            // A partial frame keeps its buffer; only a fully drained reader gives it back.
            if (m_begin == m_end) {
                m_buffer.reset();
                m_begin = m_end = 0;
            }
            return true;
        }
    }
}

void PacketReader::finishFrame(const char *frame, uint32_t frameBytes, std::unique_ptr<ProcessorCommsPacket> &packet)
{
    const uint16_t type = PacketFrame::type(reinterpret_cast<const uint8_t *>(frame));
    if (packetDebugLevel >= packetLogClass(type))
        logTrace(0, "[Local]Read packet %s size %d\n", packetName(type), int(frameBytes));
    // The payload is read in place: every packet copies what it keeps.
    const QByteArray payload =
        QByteArray::fromRawData(frame + PacketFrame::HeaderBytes, int(frameBytes) - PacketFrame::HeaderBytes);
    std::unique_ptr<ProcessorCommsPacket> read = packetFromPayload(type, payload);
    if (read)
        packet = std::move(read);
    else if (packetDebugLevel != 0)
        logTrace(0, "Data wasn't a valid packet\n");
    m_lastFrameBytes = frameBytes;
}
