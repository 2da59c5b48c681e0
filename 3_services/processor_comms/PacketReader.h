#pragma once
// The incremental reader of the packets of one connection. It keeps the part of a frame
// received so far, so a frame may arrive in any number of pieces; it never blocks.
//
// The reader takes what the socket holds in one receive, up to a buffer of 96 KiB (the
// largest frame and 32 KiB more), and cuts the
// frames out of it: many small frames cost one system call, not three each. Bytes read ahead of
// the current frame stay in the reader, so a caller that stops before the reader is drained must
// call again without waiting for the socket (hasBufferedFrame). The buffer is released whenever
// it is drained and the socket holds nothing more.
//
// The reader tests the stream in four-byte windows for the magic: a window that is not the magic
// is dropped whole (there is no search byte by byte). A complete frame whose type has no class,
// or whose payload its class refuses, is consumed and dropped, so the stream stays in step. A
// payload is at most 65535 bytes, sized from the header.
//
// A value: a copy holds its own copy of the bytes kept (the connection moves between threads with
// its reader). Used only by the thread that serves its connection.

#include "processor_comms/ProcessorCommsPacket.h"

#include "os/net/Socket.h"

#include <cstdint>
#include <memory>

class PacketReader
{
public:
    PacketReader() = default;
    PacketReader(const PacketReader &other);
    PacketReader &operator=(const PacketReader &other);

    // Reads what the socket holds. True while the connection is usable; false when the peer
    // closed it or it failed (the caller closes it). When a frame completed with an accepted
    // packet, packet holds it (a packet it held before is destroyed) and the call returns at once;
    // otherwise packet is left as it was. A frame that completed and was dropped, or a window
    // without the magic, also ends the call. Callers pass null and call again while a packet comes
    // back.
    bool readPacket(Socket &socket, std::unique_ptr<ProcessorCommsPacket> &packet);

    // Bytes received and not yet consumed: the current frame's so far and any read ahead behind it.
    uint32_t received() const { return uint32_t(m_end - m_begin); }
    // The next readPacket completes a frame (or drops a window) from what the reader holds,
    // without the socket.
    bool hasBufferedFrame() const;
    // Size of the last frame that completed (header and payload).
    uint32_t lastFrameBytes() const { return m_lastFrameBytes; }
    // After readPacket returned false: 0 when the peer closed the connection, else the error
    // number of the receive that failed.
    int lastError() const { return m_lastError; }

private:
    // 1 bytes came, 0 would block, -1 closed or failed.
    int receiveMore(Socket &socket);
    void finishFrame(const char *frame, uint32_t frameBytes, std::unique_ptr<ProcessorCommsPacket> &packet);

    // Allocated while bytes are kept or being received, of ReaderBufferBytes.
    std::unique_ptr<char[]> m_buffer;
    int m_begin = 0;
    int m_end = 0;
    uint32_t m_lastFrameBytes = 0;
    int m_lastError = 0;
};
