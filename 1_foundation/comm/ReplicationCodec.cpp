/*
 * Writes and reads the fields of the replication messages, with writers and readers agreeing on
 * order and width. Words travel as quint32. A list item starts with its key or index, and
 * EndOfList in that place closes the list, which is why the AfterKey and AfterIndex readers begin
 * past a word their caller has already read. A change to a writer needs the same change in its
 * reader, and in the peer.
 */
#include "comm/ReplicationCodec.h"

#include "archive/InStream.h"
#include "archive/ObjectElement.h"
#include "archive/OutStream.h"

namespace Comm {
namespace ReplicationCodec {

uint32_t readWord(InStream &in)
{
    quint32 value = 0;
    in >> value;
    return value;
}

bool readFlag(InStream &in)
{
    bool value = false;
    in >> value;
    return value;
}

void writeEndOfList(OutStream &out)
{
    out << quint32(EndOfList);
}

void writeArrayId(OutStream &out, uint32_t arrayId)
{
    out << quint32(arrayId);
}

void writeKind(OutStream &out, MessageKind kind)
{
    out << quint32(kind);
}

void writeRequestHead(OutStream &out, MessageKind kind, uint32_t requestId)
{
    out << quint32(kind) << quint32(requestId);
}

void writeCommitHead(OutStream &out, uint32_t commitTime)
{
    out << quint32(CommitMessage) << quint32(commitTime);
}

void writeIdChange(OutStream &out, MessageKind kind, uint32_t key)
{
    out << quint32(kind) << quint32(key);
}

void writeObjectRecord(OutStream &out, uint32_t key, RecordOperation operation, uint32_t sequence,
                       const Archive::ObjectBase *object)
{
    // The operation is written as a quint8, and readRecordAfterKey reads it through the type of
    // CommitRecord::operation; the two must have the same width.
    out << quint32(key) << quint8(operation) << quint32(sequence);
    Archive::writeObjectElement(out, object);
}

void writeRemovedRecord(OutStream &out, uint32_t key, uint32_t sequence)
{
    out << quint32(key) << quint8(RecordRemoved) << quint32(sequence);
}

CommitRecord readRecordAfterKey(InStream &in)
{
    CommitRecord record;
    in >> record.operation;
    switch (record.operation) {
    case RecordModified:
    case RecordAdded:
        record.sequence = readWord(in);
        record.object = Archive::readObjectElement(in);
        break;
    case RecordRemoved:
        record.sequence = readWord(in);
        break;
    // With an unknown operation the layout of the rest is unknown too, so nothing more is read;
    // the caller has to test operation before it reads on.
    default:
        break;
    }
    return record;
}

void writeArrayChecksum(OutStream &out, uint32_t arrayId, uint32_t checksum)
{
    out << quint32(arrayId) << quint32(checksum);
}

void writeSlotState(OutStream &out, uint32_t index, const SlotState &slot)
{
    out << quint32(index) << quint32(slot.sequence) << quint32(slot.stamp) << slot.empty;
}

SlotState readSlotStateAfterIndex(InStream &in)
{
    SlotState slot;
    // Separate statements fix the order of the reads; as arguments of one call they could run in
    // another order than writeSlotState wrote them.
    slot.sequence = readWord(in);
    slot.stamp = readWord(in);
    slot.empty = readFlag(in);
    return slot;
}

void writeExchangeEntry(OutStream &out, uint32_t index, uint32_t remoteSequence, bool localNewer)
{
    out << quint32(index) << quint32(remoteSequence) << localNewer;
}

ExchangeEntry readExchangeEntryAfterIndex(InStream &in)
{
    ExchangeEntry entry;
    entry.remoteSequence = readWord(in);
    entry.localNewer = readFlag(in);
    return entry;
}

void writeExchangedObject(OutStream &out, uint32_t sequence, uint32_t stamp, const Archive::ObjectBase *object)
{
    out << quint32(sequence) << quint32(stamp);
    Archive::writeObjectElement(out, object);
}

ExchangedObject readExchangedObject(InStream &in)
{
    ExchangedObject exchanged;
    exchanged.sequence = readWord(in);
    exchanged.stamp = readWord(in);
    exchanged.object = Archive::readObjectElement(in);
    return exchanged;
}

void writeReplyEntry(OutStream &out, uint32_t index, uint32_t sequence, uint32_t stamp,
                     const Archive::ObjectBase *object)
{
    out << quint32(index);
    // What follows the index has the layout readExchangedObject reads, so a reader takes the index
    // first and leaves the rest to that function.
    writeExchangedObject(out, sequence, stamp, object);
}

void writeStatus(OutStream &out, uint32_t status)
{
    out << quint32(status);
}

void writeAbandonedExchange(OutStream &out, uint32_t requestId, uint32_t status)
{
    // The list ends right after the head, so a reader of ordinary replies finds no objects and
    // goes straight on to the status.
    writeRequestHead(out, ObjectExchangeReply, requestId);
    writeEndOfList(out);
    writeStatus(out, status);
}

} // namespace ReplicationCodec
} // namespace Comm
