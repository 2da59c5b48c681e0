#pragma once
// Turning packets into frames (the layout of comm/PacketFrame.h) and payloads back into packets.
// Payloads are written and read with the binary streams on a memory buffer, stream version
// 0xFFFF, without a stream header. Stateless; any thread.

#include "processor_comms/ProcessorCommsPacket.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

// The complete frame, or an empty array when writing the payload threw or the payload does not
// fit a frame (above 65535 bytes; logged once per packet at error priority).
QByteArray packetToByteArray(const ProcessorCommsPacket &packet);

// The packet of a complete frame's type and payload: null when no class is registered for the
// type, or when the class refuses the payload (read returns false or throws). An empty payload
// gives the default packet without calling read.
std::unique_ptr<ProcessorCommsPacket> packetFromPayload(int type, const QByteArray &payload);

// Appends the frame of a file chunk, byte for byte what packetToByteArray gives for a
// FileChunkPacket with this index and data, without a packet or a stream: the file sender frames
// its chunks this way, several behind each other per send. False (nothing appended) for data
// that does not fit one frame.
bool appendFileChunkFrame(QByteArray &frames, uint16_t chunkIndex, const char *data, uint16_t size);
