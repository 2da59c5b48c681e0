// The replication messages field by field: what each writer puts on the wire, and that the
// readers take the same fields back.

#include "comm/ReplicationCodec.h"
#include "comm/MessageWriter.h"
#include "comm/ReceivedMessage.h"
#include "comm/SyncResult.h"

#include "MessageTestSupport.h"
#include "archive/tests/ProbeObject.h"

#include "archive/ObjectElement.h"
#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using archive_test::ProbeObject;
using comm_test::written;
using testing_support::bytes;
namespace Codec = Comm::ReplicationCodec;

// The probe element: type code 60100, the value, a null name.
QByteArray probeElement(int value)
{
    return bytes({0xEA, 0xC4, 0, 0, 0, value, 0xFF, 0xFF, 0xFF, 0xFF});
}

class ReplicationCodecTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ProbeObject::registerClass(); }

    InStream &load(const QByteArray &data)
    {
        Comm::loadReceivedData(received, data);
        return received.in();
    }

    Comm::ReceivedMessage received;
};

TEST_F(ReplicationCodecTest, CommitWithItsRecords)
{
    const ProbeObject probe(5);
    const QByteArray data = written([&](OutStream &out) {
        Codec::writeCommitHead(out, 0x01020304);
        Codec::writeObjectRecord(out, 0x00030007, Codec::RecordModified, 9, &probe);
        Codec::writeObjectRecord(out, 0x00030008, Codec::RecordAdded, 1, &probe);
        Codec::writeRemovedRecord(out, 0x00020005, 0x0A);
        Codec::writeEndOfList(out);
    });
    EXPECT_BYTES(data,
                 bytes({
                     0, 0, 0, 0, // kind 0, commit
                     1, 2, 3, 4, // commit time
                     0, 3, 0, 7, // key: array 3, object 7
                     1, // operation: modified
                     0, 0, 0, 9, // sequence
                 }) + probeElement(5) +
                     bytes({
                         0, 3, 0, 8, // key: array 3, object 8
                         2, // operation: added
                         0, 0, 0, 1, // sequence
                     }) +
                     probeElement(5) +
                     bytes({
                         0, 2, 0, 5, // key: array 2, object 5
                         3, // operation: removed
                         0, 0, 0, 0x0A, // the removed object's sequence
                         0xFF, 0xFF, 0xFF, 0xFF, // end of the records
                     }));

    InStream &in = load(data);
    EXPECT_EQ(Codec::readWord(in), uint32_t(Comm::CommitMessage));
    EXPECT_EQ(Codec::readWord(in), 0x01020304u);
    EXPECT_EQ(Codec::readWord(in), 0x00030007u);
    Codec::CommitRecord modified = Codec::readRecordAfterKey(in);
    EXPECT_EQ(modified.operation, Codec::RecordModified);
    EXPECT_EQ(modified.sequence, 9u);
    ASSERT_NE(modified.object, nullptr);
    EXPECT_EQ(static_cast<ProbeObject &>(*modified.object).value, 5);
    EXPECT_EQ(Codec::readWord(in), 0x00030008u);
    EXPECT_EQ(Codec::readRecordAfterKey(in).operation, Codec::RecordAdded);
    EXPECT_EQ(Codec::readWord(in), 0x00020005u);
    const Codec::CommitRecord removed = Codec::readRecordAfterKey(in);
    EXPECT_EQ(removed.operation, Codec::RecordRemoved);
    EXPECT_EQ(removed.sequence, 0x0Au);
    EXPECT_EQ(removed.object, nullptr);
    EXPECT_EQ(Codec::readWord(in), Codec::EndOfList);
    EXPECT_TRUE(in.isOpen());
    EXPECT_EQ(in.bytesLeft(), 0u);
}

TEST_F(ReplicationCodecTest, UnknownOperationCarriesNoFieldAndACutRecordShows)
{
    InStream &in = load(bytes({
        9, // an operation this side does not know
        0, 1, 0, 2, // the next record's key
    }));
    EXPECT_EQ(Codec::readRecordAfterKey(in).operation, 9);
    EXPECT_EQ(Codec::readWord(in), 0x00010002u);
    EXPECT_TRUE(in.isOpen());

    InStream &cut = load(bytes({
        1, // operation: modified
        0, 0, 0, // a sequence cut short
    }));
    EXPECT_THROW(Codec::readRecordAfterKey(cut), std::runtime_error);
}

TEST_F(ReplicationCodecTest, IdChanges)
{
    EXPECT_BYTES(written([](OutStream &out) { Codec::writeIdChange(out, Comm::IdAllocatedMessage, 0x00010007); }),
                 bytes({
                     0, 0, 0, 1, // kind 1, id allocated
                     0, 1, 0, 7, // key: array 1, object 7
                 }));
    EXPECT_BYTES(written([](OutStream &out) { Codec::writeIdChange(out, Comm::IdReleasedMessage, 0x00020003); }),
                 bytes({
                     0, 0, 0, 2, // kind 2, id released
                     0, 2, 0, 3, // key: array 2, object 3
                 }));
}

TEST_F(ReplicationCodecTest, StateRequestAndReply)
{
    EXPECT_BYTES(written([](OutStream &out) {
                     Codec::writeRequestHead(out, Comm::StateRequest, 7);
                     Codec::writeArrayChecksum(out, 1, 0xA1A93188);
                     Codec::writeArrayChecksum(out, 3, 0x00000002);
                     Codec::writeEndOfList(out);
                 }),
                 bytes({
                     0,    0,    0,    3, // kind 3, state request
                     0,    0,    0,    7, // request id
                     0,    0,    0,    1, // array id
                     0xA1, 0xA9, 0x31, 0x88, // its state checksum
                     0,    0,    0,    3, // array id
                     0,    0,    0,    2, // its state checksum
                     0xFF, 0xFF, 0xFF, 0xFF, // end of the arrays
                 }));

    const QByteArray reply = written([](OutStream &out) {
        Codec::writeRequestHead(out, Comm::StateReply, 7);
        Codec::writeArrayId(out, 3);
        Codec::writeSlotState(out, 0, Codec::SlotState{2, 100, false});
        Codec::writeSlotState(out, 1, Codec::SlotState{4, 0, true});
        Codec::writeEndOfList(out);
        Codec::writeEndOfList(out);
    });
    EXPECT_BYTES(reply,
                 bytes({
                     0,    0,    0,    4, // kind 4, state reply
                     0,    0,    0,    7, // request id
                     0,    0,    0,    3, // array id
                     0,    0,    0,    0, // slot index
                     0,    0,    0,    2, // sequence
                     0,    0,    0,    100, // stamp
                     0, // empty: no
                     0,    0,    0,    1, // slot index
                     0,    0,    0,    4, // sequence
                     0,    0,    0,    0, // stamp
                     1, // empty: yes
                     0xFF, 0xFF, 0xFF, 0xFF, // end of the slots
                     0xFF, 0xFF, 0xFF, 0xFF, // end of the arrays
                 }));
    InStream &in = load(reply.mid(16));
    const Codec::SlotState first = Codec::readSlotStateAfterIndex(in);
    EXPECT_EQ(first.sequence, 2u);
    EXPECT_EQ(first.stamp, 100u);
    EXPECT_FALSE(first.empty);
    EXPECT_EQ(Codec::readWord(in), 1u);
    EXPECT_TRUE(Codec::readSlotStateAfterIndex(in).empty);
    EXPECT_EQ(Codec::readWord(in), Codec::EndOfList);
}

TEST_F(ReplicationCodecTest, ObjectExchangeAndItsReply)
{
    const ProbeObject probe(6);
    const QByteArray request = written([&](OutStream &out) {
        Codec::writeRequestHead(out, Comm::ObjectExchange, 8);
        Codec::writeArrayId(out, 1);
        Codec::writeExchangeEntry(out, 4, 6, true);
        Codec::writeExchangedObject(out, 7, 200, &probe);
        Codec::writeExchangeEntry(out, 5, 3, false);
        Codec::writeEndOfList(out);
        Codec::writeEndOfList(out);
    });
    EXPECT_BYTES(request,
                 bytes({
                     0, 0, 0, 5, // kind 5, object exchange
                     0, 0, 0, 8, // request id
                     0, 0, 0, 1, // array id
                     0, 0, 0, 4, // slot index
                     0, 0, 0, 6, // the answering side's sequence
                     1, // local newer
                     0, 0, 0, 7, // own sequence
                     0, 0, 0, 200, // own stamp
                 }) + probeElement(6) +
                     bytes({
                         0, 0, 0, 5, // slot index
                         0, 0, 0, 3, // the answering side's sequence
                         0, // local newer: no
                         0xFF, 0xFF, 0xFF, 0xFF, // end of the differences
                         0xFF, 0xFF, 0xFF, 0xFF, // end of the arrays
                     }));
    InStream &in = load(request.mid(12));
    EXPECT_EQ(Codec::readWord(in), 4u);
    const Codec::ExchangeEntry newer = Codec::readExchangeEntryAfterIndex(in);
    EXPECT_EQ(newer.remoteSequence, 6u);
    EXPECT_TRUE(newer.localNewer);
    Codec::ExchangedObject own = Codec::readExchangedObject(in);
    EXPECT_EQ(own.sequence, 7u);
    EXPECT_EQ(own.stamp, 200u);
    ASSERT_NE(own.object, nullptr);
    EXPECT_EQ(static_cast<ProbeObject &>(*own.object).value, 6);
    EXPECT_EQ(Codec::readWord(in), 5u);
    const Codec::ExchangeEntry older = Codec::readExchangeEntryAfterIndex(in);
    EXPECT_EQ(older.remoteSequence, 3u);
    EXPECT_FALSE(older.localNewer);

    const QByteArray emptySlot = written([](OutStream &out) { Archive::writeObjectElement(out, nullptr); });
    EXPECT_BYTES(written([](OutStream &out) {
                     Codec::writeRequestHead(out, Comm::ObjectExchangeReply, 8);
                     Codec::writeArrayId(out, 1);
                     Codec::writeReplyEntry(out, 5, 3, 90, nullptr);
                     Codec::writeEndOfList(out);
                     Codec::writeEndOfList(out);
                     Codec::writeStatus(out, Comm::SyncDone);
                 }),
                 bytes({
                     0, 0, 0, 6, // kind 6, object exchange reply
                     0, 0, 0, 8, // request id
                     0, 0, 0, 1, // array id
                     0, 0, 0, 5, // slot index
                     0, 0, 0, 3, // sequence
                     0, 0, 0, 90, // stamp
                 }) + emptySlot +
                     bytes({
                         0xFF, 0xFF, 0xFF, 0xFF, // end of the entries
                         0xFF, 0xFF, 0xFF, 0xFF, // end of the arrays
                         0, 0, 0, 0, // status: done
                     }));
    EXPECT_BYTES(written([](OutStream &out) { Codec::writeAbandonedExchange(out, 8, Comm::SyncRemoteWentBack); }),
                 bytes({
                     0, 0, 0, 6, // kind 6, object exchange reply
                     0, 0, 0, 8, // request id
                     0xFF, 0xFF, 0xFF, 0xFF, // no arrays
                     0, 0, 0, 2, // status: the answering side went back
                 }));
}

TEST_F(ReplicationCodecTest, SyncCompletion)
{
    EXPECT_BYTES(written([](OutStream &out) { Codec::writeRequestHead(out, Comm::SyncComplete, 9); }),
                 bytes({
                     0, 0, 0, 7, // kind 7, sync complete
                     0, 0, 0, 9, // request id
                 }));
    EXPECT_BYTES(written([](OutStream &out) {
                     Codec::writeRequestHead(out, Comm::SyncCompleteReply, 9);
                     Codec::writeStatus(out, Comm::SyncDone);
                 }),
                 bytes({
                     0, 0, 0, 8, // kind 8, sync complete reply
                     0, 0, 0, 9, // request id
                     0, 0, 0, 0, // status, always done
                 }));
}

} // namespace
