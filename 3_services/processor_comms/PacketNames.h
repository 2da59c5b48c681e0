#pragma once
// Names and classes of the packet type ids, and the trace switches of the processor comms.
// Constant tables; any thread.

#include <cstdint>

class ProcessorCommsPacket;

// Build constants gating the trace lines of the packets (compared with a packet's log class or
// the level of a line) and of the heartbeats. Both 0: no trace line is printed.
constexpr int packetDebugLevel = 0;
constexpr int heartbeatDebugLevel = 0;

// The upper-case name of a type id, "Unknown" for ids without a name (among them 204 and 209,
// which do have classes).
const char *packetName(unsigned type);
// 3 for file chunks and heartbeats, 2 for every other id.
int packetLogClass(unsigned type);
// The packets that may come from the peer in the middle of a file it uploads without ending the
// transfer: heartbeats, video thumbnails, log lines, fan status and remote-control results.
bool allowedDuringFileTransfer(const ProcessorCommsPacket &packet);
