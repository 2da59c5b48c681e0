#pragma once
// What every frame of the panel network shares (Ethernet type 0x8944): the frame types, the check
// a received frame passes before it is handled, the header of the frames the unit builds, the
// transaction numbers, and the parameter request frames (type 5, operations 0 and 2). Field
// access with bounds is PanelMessage.h's; this header adds the rules of the unit's own side.
//
// Frames live in plain byte buffers; multi-byte numbers are big-endian. Pure functions over the
// caller's bytes (any thread); takeTransactionNumber is atomic.

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/NodeAddress.h"
#include "zentavo_objects/PID.h"

#include "os/net/MacAddress.h"

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <set>
#include <utility>
#include <vector>

namespace PanelNetwork {

constexpr quint16 EtherType = 0x8944;
constexpr int HighestProtocolVersion = 4;

enum FrameType : quint8 {
    AnnouncementFrame = 3,
    AssignmentFrame = 4,
    ParameterFrame = 5,
    BlockFrame = 6,
    TopologyFrame = 7,
};

// Operations of parameter frames (byte 6).
enum ParameterOperation : quint8 {
    ReadOperation = 0,
    ValuesOperation = 1,
    WriteOperation = 2,
    AcknowledgeOperation = 3,
};

constexpr size_t ParameterHeaderSize = 8;
// The buffer of one parameter request, and the most a request may hold so that it leaves a port
// whose payloads are at most 1500 bytes.
constexpr size_t RequestBufferSize = 1512;
constexpr size_t MaximumRequestSize = 1500;
constexpr int MaximumRequestItems = 255;
// A value's length byte of 255 reads as the error marker of a reply item (0xFF), so a value holds
// at most 254 bytes.
constexpr int MaximumValueSize = 254;

// One write of a parameter request: the PID and its raw value.
using ParameterWrite = std::pair<PID, QByteArray>;
using ParameterWrites = std::vector<ParameterWrite>;

// A received frame is handled only when it holds at least its 4-byte header and at least as many
// bytes as its length field says, starts with 1 and has a protocol version of at most 4.
bool isAcceptableFrame(const quint8 *frame, size_t size);
inline quint8 frameType(const quint8 *frame)
{
    return frame[1] & 0x0F;
}
inline int frameVersion(const quint8 *frame)
{
    return frame[1] >> 4;
}
// The 11-bit length field (bytes 2-3).
inline int frameLength(const quint8 *frame)
{
    return (frame[2] & 7) << 8 | frame[3];
}

// The byte of a block transfer reply whose value above 99 ends the transfer: byte 8 up to
// version 2, byte 11 from version 3.
size_t blockStatusByte(int version);

// The node address of a received frame: the source MAC (first byte already cleared) and the sub
// slot of byte 5.
NodeAddress replyNodeAddress(const MacAddress &source, quint8 subSlot);

// Takes the next number of a transaction counter by compare-and-swap: the counter's value plus
// one, 1 after 255 (so 0 is never used again after the first wrap).
quint8 takeTransactionNumber(std::atomic<quint32> &counter);

// The neighbour address stored for a node: the reported address for a root node; for a
// sub-device (node >> 8 with bits 63-56 set to 0xFF) + low byte of its sub slot + link index.
quint64 linkAddress(NodeAddress node, quint64 reported, int linkIndex);

// The size of one item of a read request (2 bytes below version 2, 3 from version 2) and of a
// write request (the same plus the length byte and the value).
size_t readItemSize(int version);
size_t writeItemSize(int version, const QByteArray &value);

// A read request (operation 0) for the PIDs in order: empty when there are more than 255.
QByteArray buildReadRequest(int version, quint8 transaction, quint8 subSlot, const std::set<PID> &pids);
// A write request (operation 2) in list order: empty when there are more than 255 writes, a value
// is longer than 254 bytes or the request would not fit the 1512-byte buffer.
QByteArray buildWriteRequest(int version, quint8 transaction, quint8 subSlot, const ParameterWrites &writes);

// The PID of item i of a request (its instance 0 below version 2); the default PID when there is
// no such item.
PID requestItemPid(const QByteArray &request, int i);
int requestItemCount(const QByteArray &request);

// A FixTemplateKey as the 32-bit number the frames carry: manufacturer × 65536 + family × 256 +
// product.
constexpr quint32 templateKeyValue(const FixTemplateKey &key)
{
    return quint32(key.manufacturerId) << 16 | quint32(key.familyId) << 8 | key.productId;
}
constexpr FixTemplateKey templateKeyFromValue(quint32 value)
{
    return FixTemplateKey(quint8(value), quint8(value >> 8), quint16(value >> 16));
}

// A big-endian 64-bit number at the bytes given.
quint64 readBigEndian64(const quint8 *bytes);

} // namespace PanelNetwork
