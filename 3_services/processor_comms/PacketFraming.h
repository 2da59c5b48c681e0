#pragma once
// Turning packets into frames (the layout of comm/PacketFrame.h) and payloads back into packets.
// Payloads are written and read with the binary streams on a memory buffer, stream version
// 0xFFFF, without a stream header. Stateless; any thread.

#include "processor_comms/ProcessorCommsPacket.h"

#include "archive/BinaryOutStream.h"

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>

// The complete frame, or an empty array when writing the payload threw or the payload does not
// fit a frame (above 65535 bytes; logged once per packet at error priority).
QByteArray packetToByteArray(const ProcessorCommsPacket &packet);

// Many packets' frames behind each other in one array, for a sender that hands them to the socket
// in one send rather than one send per packet. Each frame is byte for byte what packetToByteArray
// gives for its packet; one buffer and one stream serve them all.
class PacketFrameWriter
{
public:
    PacketFrameWriter();
    PacketFrameWriter(const PacketFrameWriter &) = delete;
    PacketFrameWriter &operator=(const PacketFrameWriter &) = delete;

    // Appends the packet's frame; false with nothing appended where packetToByteArray gives an
    // empty array (logged the same way).
    bool append(const ProcessorCommsPacket &packet);
    // A LogMessagePacket's frame for the line, encoded here without a packet or a stream for the
    // time stamps of local and UTC time (a log synchronisation sends many thousands), through
    // append for the others; the same bytes either way.
    bool appendLogLine(quint32 priority, const QDateTime &time, const QString &text);
    const QByteArray &frames() const { return m_frames; }
    int size() const { return m_frames.size(); }
    // Empties the array, keeping its memory for the next frames.
    void clear();

private:
    QByteArray m_frames;
    QBuffer m_buffer;
    BinaryOutStream m_out;
};

// The packet of a complete frame's type and payload: null when no class is registered for the
// type, or when the class refuses the payload (read returns false or throws). An empty payload
// gives the default packet without calling read.
std::unique_ptr<ProcessorCommsPacket> packetFromPayload(int type, const QByteArray &payload);

// Appends the frame of a file chunk, byte for byte what packetToByteArray gives for a
// FileChunkPacket with this index and data, without a packet or a stream: the file sender frames
// its chunks this way, several behind each other per send. False (nothing appended) for data
// that does not fit one frame.
bool appendFileChunkFrame(QByteArray &frames, uint16_t chunkIndex, const char *data, uint16_t size);
// The same frame's header and fields (FileChunkHeaderBytes) written at the place, for a sender that
// reads the chunk's data straight behind them: no copy of the data.
constexpr int FileChunkHeaderBytes = 8 + 4;
void writeFileChunkHeader(char *at, uint16_t chunkIndex, uint16_t size);
