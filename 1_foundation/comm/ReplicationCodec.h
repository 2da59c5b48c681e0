#pragma once
// The replication messages, defined once. Every message is the 16-byte database UUID
// (beginMessage, MessageWriter.h), the 32-bit kind (MessageKind.h) and the kind's fields, all
// big-endian in the message streams' encoding. A key is ReplicationKey.h's; EndOfList
// (0xFFFFFFFF) stands in place of the next key, array id or index at the end of every list.
//
//   0 commit          commit time; records; EndOfList
//       record        key, operation (uint8: 1 modified, 2 added, 3 removed), sequence, and for
//                     1 and 2 the object element; for 3 the sequence is the removed object's
//   1, 2 id change    key (1 allocated, 2 released)
//   3 state request   request id; {array id, state checksum} per array; EndOfList
//   4 state reply     request id; per array that differs: array id, {index, sequence, stamp,
//                     empty} per slot, EndOfList; EndOfList
//   5 exchange        request id; per array: array id, {index, the answering side's sequence,
//                     local newer, and when local newer: sequence, stamp, object element} per
//                     difference, EndOfList; EndOfList
//   6 exchange reply  request id; per array: array id, {index, sequence, stamp, object element}
//                     per entry, EndOfList; EndOfList; status. Abandoned: request id, EndOfList,
//                     status
//   7 sync complete   request id
//   8 complete reply  request id, status (SyncResult.h)
//
// Writers append to a message being built. Readers take the fields at the reader's position;
// running out of bytes or a bad object element throws std::runtime_error, as the message streams
// and ObjectElement.h do.

#include "comm/MessageKind.h"
#include "comm/ReplicationKey.h"

#include <cstdint>
#include <memory>

class InStream;
class OutStream;

namespace Archive {
class ObjectBase;
}

namespace Comm {
namespace ReplicationCodec {

constexpr uint32_t EndOfList = ReplicationKey::EndOfList;

enum RecordOperation : uint8_t { RecordModified = 1, RecordAdded = 2, RecordRemoved = 3 };

// A uint32 or a bool field.
uint32_t readWord(InStream &in);
bool readFlag(InStream &in);
void writeEndOfList(OutStream &out);
// The array id that opens an array's list in kinds 4, 5 and 6.
void writeArrayId(OutStream &out, uint32_t arrayId);

// The kind; for the requests and replies of the synchronisation (kinds 3 to 8) the request id
// after it.
void writeKind(OutStream &out, MessageKind kind);
void writeRequestHead(OutStream &out, MessageKind kind, uint32_t requestId);

// Kind 0: the kind and the commit time (seconds since the Unix epoch), then its records.
void writeCommitHead(OutStream &out, uint32_t commitTime);
void writeObjectRecord(OutStream &out, uint32_t key, RecordOperation operation, uint32_t sequence,
                       const Archive::ObjectBase *object);
void writeRemovedRecord(OutStream &out, uint32_t key, uint32_t sequence);
struct CommitRecord
{
    // 0 or any other value the peer sent when unknown: no further field was read.
    uint8_t operation = 0;
    uint32_t sequence = 0;
    // Null for removals, and for an element that holds no object.
    std::unique_ptr<Archive::ObjectBase> object;
};
// The fields of a record after its key.
CommitRecord readRecordAfterKey(InStream &in);

// Kinds 1 and 2, whole.
void writeIdChange(OutStream &out, MessageKind kind, uint32_t key);

// Kind 3, after the request head: one pair per array.
void writeArrayChecksum(OutStream &out, uint32_t arrayId, uint32_t checksum);

// Kind 4, after an array id: one per slot.
struct SlotState
{
    uint32_t sequence = 0;
    uint32_t stamp = 0;
    bool empty = true;
};
void writeSlotState(OutStream &out, uint32_t index, const SlotState &slot);
SlotState readSlotStateAfterIndex(InStream &in);

// Kind 5, after an array id: one difference; when localNewer, the requester's own object follows
// (writeExchangedObject).
void writeExchangeEntry(OutStream &out, uint32_t index, uint32_t remoteSequence, bool localNewer);
struct ExchangeEntry
{
    uint32_t remoteSequence = 0;
    bool localNewer = false;
};
ExchangeEntry readExchangeEntryAfterIndex(InStream &in);

// A slot's content as kinds 5 and 6 carry it; a null object is the NULL element (an empty slot).
void writeExchangedObject(OutStream &out, uint32_t sequence, uint32_t stamp, const Archive::ObjectBase *object);
struct ExchangedObject
{
    uint32_t sequence = 0;
    uint32_t stamp = 0;
    std::unique_ptr<Archive::ObjectBase> object;
};
ExchangedObject readExchangedObject(InStream &in);
// Kind 6, after an array id: one entry.
void writeReplyEntry(OutStream &out, uint32_t index, uint32_t sequence, uint32_t stamp,
                     const Archive::ObjectBase *object);

// The status that ends kinds 6 and 8.
void writeStatus(OutStream &out, uint32_t status);
// Kind 6 when the answering side abandons the exchange: the request head, EndOfList and status.
void writeAbandonedExchange(OutStream &out, uint32_t requestId, uint32_t status);

} // namespace ReplicationCodec
} // namespace Comm
