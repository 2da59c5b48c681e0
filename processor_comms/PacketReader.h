#pragma once
// The incremental reader of the packets of one connection. It keeps the part of a frame
// received so far, so a frame may arrive in any number of pieces; it never blocks.
//
// The reader tests the stream in four-byte windows for the magic: a window that is not the magic
// is dropped whole (there is no search byte by byte). A complete frame whose type has no class,
// or whose payload its class refuses, is consumed and dropped, so the stream stays in step. A
// payload is at most 65535 bytes, sized from the header and filled in place.
//
// Used only by the thread that serves its connection.

#include "processor_comms/ProcessorCommsPacket.h"

#include "os/net/Socket.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

class PacketReader
{
public:
    // Reads what the socket holds. True while the connection is usable; false when the peer
    // closed it or it failed (the caller closes it). When a frame completed with an accepted
    // packet, packet holds it (a packet it held before is destroyed) and the call returns at once;
    // otherwise packet is left as it was. Callers pass null and call again while a packet comes
    // back.
    bool readPacket(Socket &socket, std::unique_ptr<ProcessorCommsPacket> &packet);

    // Bytes of the current frame received so far (0 to 8 + length).
    uint32_t received() const { return m_received; }
    // Size of the last frame that completed (header and payload).
    uint32_t lastFrameBytes() const { return m_lastFrameBytes; }

private:
    // 1 more bytes wanted and came, 0 would block, -1 closed or failed.
    int receiveInto(Socket &socket, char *destination, uint32_t wanted);
    void finishFrame(std::unique_ptr<ProcessorCommsPacket> &packet);

    uint32_t m_received = 0;
    uint32_t m_lastFrameBytes = 0;
    uint8_t m_header[8] = {};
    QByteArray m_payload;
};
