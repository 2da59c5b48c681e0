/*
 * Assembles frames from whatever a socket delivers and turns each complete one into a packet. The
 * count of bytes received so far is the whole state of progress: below 4 the magic is being read,
 * below 8 the rest of the header, after that the payload. It survives between calls, so a call
 * resumes where the last one ran out of data.
 */
#include "processor_comms/PacketReader.h"

#include "processor_comms/PacketFraming.h"
#include "processor_comms/PacketNames.h"

#include "comm/PacketFrame.h"
#include "vortan_core/Log.h"

using Comm::PacketFrame;

int PacketReader::receiveInto(Socket &socket, char *destination, uint32_t wanted)
{
    bool wouldBlock = false;
    const ssize_t got = socket.receive(destination, wanted, &wouldBlock);
    if (got < 0)
        return -1;
    // Zero bytes mean two things: nothing there yet when the socket would block, otherwise the
    // peer has closed the connection.
    if (got == 0)
        return wouldBlock ? 0 : -1;
    m_received += uint32_t(got);
    return 1;
}

bool PacketReader::readPacket(Socket &socket, std::unique_ptr<ProcessorCommsPacket> &packet)
{
    for (;;) {
        if (m_received < 4) {
            // The magic may come in pieces; it is judged once its four bytes are in.
            const int got = receiveInto(socket, reinterpret_cast<char *>(m_header) + m_received, 4 - m_received);
            if (got <= 0)
                return got == 0;
            if (m_received < 4)
                continue;
            if (!PacketFrame::hasMagic(m_header)) {
                if (packetDebugLevel > 1)
                    logTrace(0, "[Local]Packet read aborted: bad magic\n");
                // The four bytes are given up and the call ends as usable; the next call tests the
                // four bytes that follow.
                m_received = 0;
                return true;
            }
        }
        if (m_received < 8) {
            const int got = receiveInto(socket, reinterpret_cast<char *>(m_header) + m_received, 8 - m_received);
            if (got <= 0)
                return got == 0;
            if (m_received < 8)
                continue;
            // The length is known once all eight header bytes are in. For a length of 0 the frame
            // is already complete and no further receive is made.
            m_payload.resize(PacketFrame::payloadLength(m_header));
        }
        const uint32_t frameBytes = 8 + uint32_t(m_payload.size());
        if (m_received < frameBytes) {
            // With a length of 100 the frame has 108 bytes; after 50 of them the next byte goes to
            // payload offset 42 and 58 are wanted.
            const int got = receiveInto(socket, m_payload.data() + (m_received - 8), frameBytes - m_received);
            if (got <= 0)
                return got == 0;
            if (m_received < frameBytes)
                continue;
        }
        finishFrame(packet);
        return true;
    }
}

void PacketReader::finishFrame(std::unique_ptr<ProcessorCommsPacket> &packet)
{
    const uint16_t type = PacketFrame::type(m_header);
    if (packetDebugLevel >= packetLogClass(type))
        logTrace(0, "[Local]Read packet %s size %d\n", packetName(type), int(m_received));
    std::unique_ptr<ProcessorCommsPacket> read = packetFromPayload(type, m_payload);
    // A refused payload leaves the caller's packet as it was.
    if (read)
        packet = std::move(read);
    else if (packetDebugLevel != 0)
        logTrace(0, "Data wasn't a valid packet\n");
    m_payload.clear();
    m_lastFrameBytes = m_received;
    // Back to 0, so the next byte is taken as the start of a new header; the size was saved just
    // before.
    m_received = 0;
}
