/*
 * Checks the exact bytes that values, archive objects and message openings take on a message
 * stream, and that reading gives the same values back. Input bytes come either from written(),
 * which returns a finished message without an envelope, or from a literal byte list.
 * Comm::loadReceivedData then puts them into a ReceivedMessage, whose in() is the reading stream
 * and whose buffer() shows how far reading got. A failed read leaves that stream closed, so a test
 * loads again before it goes on reading. The last tests turn to MessageWriter, where
 * Comm::beginMessage has to come before the fields.
 */
#include "comm/MessageInImpl.h"
#include "comm/MessageOutImpl.h"
#include "comm/MessageWriter.h"
#include "comm/ReceivedMessage.h"

#include "MessageTestSupport.h"
#include "archive/tests/ProbeObject.h"

#include "archive/ObjectElement.h"
#include "archive/TypeCodes.h"
#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using archive_test::ProbeObject;
using comm_test::written;
using testing_support::bytes;

// Its sixteen bytes all differ, so a swapped or reordered byte shows up when the start of a
// message is compared.
const QUuid DatabaseUuid("{00112233-4455-6677-8899-aabbccddeeff}");

class MessageStreamTest : public ::testing::Test
{
protected:
    // Reading an object element has to turn code 60100 into a ProbeObject, and the tag mismatch
    // text needs the class name, so the class is registered before the first test runs.
    static void SetUpTestSuite() { ProbeObject::registerClass(); }

    // GoogleTest builds a new fixture for each test, so a stream closed by one test cannot affect
    // another. Within a test, successive loads reuse this one object.
    Comm::ReceivedMessage received;
};

TEST_F(MessageStreamTest, ValuesHaveTheirDataStreamSizeAndReadBack)
{
    struct Case
    {
        const char *name;
        std::function<void(OutStream &)> write;
        // Bytes of the whole encoded value, including any length prefix, type id or flag that
        // belongs to it.
        int size;
        // Must read the whole value and no more, because the loop also checks that the buffer is
        // at its end.
        std::function<bool(InStream &)> readBack;
    };
    // UTC keeps the encoding at 13 bytes: 8 for the day, 4 for the milliseconds since midnight and
    // 1 for the time spec.
    const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7, 8), Qt::UTC);
    const Case cases[] = {
        {"int64", [](OutStream &o) { o << qint64(-2); }, 8,
         [](InStream &i) {
             qint64 v;
             i >> v;
             return v == -2;
         }},
        {"uint64", [](OutStream &o) { o << quint64(1); }, 8,
         [](InStream &i) {
             quint64 v;
             i >> v;
             return v == 1;
         }},
        {"int32", [](OutStream &o) { o << qint32(-5); }, 4,
         [](InStream &i) {
             qint32 v;
             i >> v;
             return v == -5;
         }},
        {"int16", [](OutStream &o) { o << qint16(-5); }, 2,
         [](InStream &i) {
             qint16 v;
             i >> v;
             return v == -5;
         }},
        {"uint8", [](OutStream &o) { o << quint8(200); }, 1,
         [](InStream &i) {
             quint8 v;
             i >> v;
             return v == 200;
         }},
        {"bool", [](OutStream &o) { o << true; }, 1,
         [](InStream &i) {
             // Starts as false so that a read which stores nothing fails the case.
             bool v = false;
             i >> v;
             return v;
         }},
        {"double", [](OutStream &o) { o << 2.5; }, 8,
         [](InStream &i) {
             double v;
             i >> v;
             return v == 2.5;
         }},
        {"string", [](OutStream &o) { o << QStringLiteral("ab"); }, 8,
         [](InStream &i) {
             // The 8 bytes are a 4-byte length followed by two UTF-16 units of 2 bytes each.
             QString v;
             i >> v;
             return v == QLatin1String("ab");
         }},
        {"null string", [](OutStream &o) { o << QString(); }, 4,
         [](InStream &i) {
             // Starts non-null, so isNull() proves that the read replaced the value. A null string
             // is a 4-byte length marker with no characters, distinct from an empty string, whose
             // length is 0.
             QString v("x");
             i >> v;
             return v.isNull();
         }},
        {"null byte array", [](OutStream &o) { o << QByteArray(); }, 4,
         [](InStream &i) {
             QByteArray v("x");
             i >> v;
             return v.isNull();
         }},
        {"point", [](OutStream &o) { o << QPoint(1, -2); }, 8,
         [](InStream &i) {
             QPoint v;
             i >> v;
             return v == QPoint(1, -2);
         }},
        {"pointf", [](OutStream &o) { o << QPointF(1.5, 2); }, 16,
         [](InStream &i) {
             QPointF v;
             i >> v;
             return v == QPointF(1.5, 2);
         }},
        {"uuid", [](OutStream &o) { o << DatabaseUuid; }, 16,
         [](InStream &i) {
             QUuid v;
             i >> v;
             return v == DatabaseUuid;
         }},
        {"date", [](OutStream &o) { o << QDate(2020, 1, 2); }, 8,
         [](InStream &i) {
             QDate v;
             i >> v;
             return v == QDate(2020, 1, 2);
         }},
        {"time", [](OutStream &o) { o << QTime(1, 2, 3); }, 4,
         [](InStream &i) {
             QTime v;
             i >> v;
             return v == QTime(1, 2, 3);
         }},
        {"datetime", [when](OutStream &o) { o << when; }, 13,
         [when](InStream &i) {
             QDateTime v;
             i >> v;
             return v == when;
         }},
        {"rect", [](OutStream &o) { o << QRect(1, 2, 3, 4); }, 16,
         [](InStream &i) {
             QRect v;
             i >> v;
             return v == QRect(1, 2, 3, 4);
         }},
        {"rectf", [](OutStream &o) { o << QRectF(1, 2, 3, 4); }, 32,
         [](InStream &i) {
             QRectF v;
             i >> v;
             return v == QRectF(1, 2, 3, 4);
         }},
        {"size", [](OutStream &o) { o << QSize(3, 4); }, 8,
         [](InStream &i) {
             QSize v;
             i >> v;
             return v == QSize(3, 4);
         }},
        {"sizef", [](OutStream &o) { o << QSizeF(3, 4); }, 16,
         [](InStream &i) {
             QSizeF v;
             i >> v;
             return v == QSizeF(3, 4);
         }},
        {"variant", [](OutStream &o) { o << QVariant(7); }, 9,
         [](InStream &i) {
             // The 9 bytes are a 4-byte type id, a 1-byte null flag and the 4-byte int.
             QVariant v;
             i >> v;
             return v == QVariant(7);
         }},
    };
    for (const Case &c : cases) {
        const QByteArray data = written(c.write);
        EXPECT_EQ(data.size(), c.size) << c.name;
        Comm::loadReceivedData(received, data);
        EXPECT_TRUE(c.readBack(received.in())) << c.name;
        // An open stream means no read failed, and a buffer at its end means no byte was left
        // over. With the size check, this shows that reader and writer agree on the length.
        EXPECT_TRUE(received.in().isOpen()) << c.name;
        EXPECT_TRUE(received.buffer().atEnd()) << c.name;
    }
}

// The 4-byte float is widened to 8 bytes on the wire. Widening and narrowing back loses nothing,
// so exact equality with 0.1f is the right check.
TEST_F(MessageStreamTest, FloatTravelsAsADouble)
{
    const QByteArray data = written([](OutStream &o) { o << 0.1f; });
    EXPECT_EQ(data.size(), 8);
    Comm::loadReceivedData(received, data);
    float value = 0;
    received.in() >> value;
    EXPECT_EQ(value, 0.1f);
}

TEST_F(MessageStreamTest, StringListIsACountThenTheStrings)
{
    EXPECT_BYTES(written([](OutStream &o) { o << QStringList(); }), bytes({0, 0, 0, 0}));
    const QByteArray three = written([](OutStream &o) { o << QStringList({"a", "b", "c"}); });
    // The length before each string counts bytes, not characters: "a" is one UTF-16 unit, so its
    // length is 2 and its bytes are 0, 'a'.
    EXPECT_BYTES(three, bytes({0, 0, 0, 3, // count
                               0, 0, 0, 2, 0, 'a', // "a"
                               0, 0, 0, 2, 0, 'b', // "b"
                               0, 0, 0, 2, 0, 'c'})); // "c"
    Comm::loadReceivedData(received, three);
    QStringList list;
    received.in() >> list;
    EXPECT_EQ(list, QStringList({"a", "b", "c"}));
}

// The code appears once, at the start: endType adds no bytes, and writeRaw puts out its two bytes
// without a length prefix.
TEST_F(MessageStreamTest, TypeBlocksAreTheirSixteenBitCode)
{
    const QByteArray data = written([](OutStream &o) {
        o.beginType(0x1234, true);
        o << quint8(9);
        o.endType(0x1234);
        o.writeRaw("ab", 2);
    });
    EXPECT_BYTES(data, bytes({0x12, 0x34, 9, 'a', 'b'}));
}

TEST_F(MessageStreamTest, NoObjectIsTheNullElement)
{
    const QByteArray data = written([](OutStream &o) {
        Archive::writeObjectElement(o, nullptr);
        // A marker after the element: the reader must stop at position 2, before this byte.
        o << quint8(0x7E);
    });
    EXPECT_BYTES(data, bytes({0x00, 0x12, 0x7E}));
    Comm::loadReceivedData(received, data);
    EXPECT_EQ(Archive::readObjectElement(received.in()), nullptr);
    EXPECT_EQ(received.buffer().pos(), 2);
}

TEST_F(MessageStreamTest, ObjectElementRoundTrips)
{
    const ProbeObject original(42, QStringLiteral("panel"));
    const QByteArray data = written([&](OutStream &o) { Archive::writeObjectElement(o, &original); });
    EXPECT_BYTES(data.left(2), bytes({0xEA, 0xC4})); // code 60100
    Comm::loadReceivedData(received, data);
    const std::unique_ptr<Archive::ObjectBase> copy = Archive::readObjectElement(received.in());
    // The cast gives null both for a missing object and for one of another class, so the ASSERT
    // below covers both before the fields are read.
    const auto *replica = dynamic_cast<const ProbeObject *>(copy.get());
    ASSERT_NE(replica, nullptr);
    EXPECT_EQ(replica->value, 42);
    EXPECT_EQ(replica->name, QStringLiteral("panel"));
}

TEST_F(MessageStreamTest, PeekTypeDoesNotConsume)
{
    Comm::loadReceivedData(received, bytes({0xEA, 0xC4, 0x00}));
    EXPECT_EQ(received.in().peekType(), 60100);
    EXPECT_EQ(received.in().peekType(), 60100);
    EXPECT_NO_THROW(received.in().beginType(60100));
    EXPECT_EQ(received.buffer().pos(), 2);
}

TEST_F(MessageStreamTest, WrongOrUnknownCodesThrow)
{
    // 0xEAC5 is 60101, one more than ProbeObject's code.
    Comm::loadReceivedData(received, bytes({0xEA, 0xC5}));
    // Caught by hand rather than with EXPECT_THROW because the text matters: it names the expected
    // tag, not the code that was found.
    try {
        received.in().beginType(ProbeObject::Code);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "Tag mismatch when trying to read opening tag ProbeObject");
    }

    // The expected code has no tag name: the registry's own lookup failure.
    Comm::loadReceivedData(received, bytes({0xEA, 0xC5}));
    try {
        received.in().beginType(60199);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &error) {
        // rfind with start position 0 can match only at the beginning, so this is a prefix check
        // and the rest of the text may vary.
        EXPECT_EQ(std::string(error.what()).rfind("Bad registry lookup", 0), 0u) << error.what();
    }

    // An element of an unknown class.
    Comm::loadReceivedData(received, bytes({0xEA, 0xC5, 0, 0}));
    EXPECT_THROW(Archive::readObjectElement(received.in()), std::runtime_error);
}

TEST_F(MessageStreamTest, ReadingPastTheEndThrowsAndClosesTheStream)
{
    // One byte short of the four that a quint32 takes.
    Comm::loadReceivedData(received, bytes({0, 0, 0}));
    EXPECT_TRUE(received.in().isOpen());
    quint32 value = 7;
    EXPECT_THROW(received.in() >> value, std::runtime_error);
    EXPECT_FALSE(received.in().isOpen());
}

TEST_F(MessageStreamTest, CountsBeyondTheMessageAreRefusedBeforeAllocating)
{
    // A peer announces two billion elements in a message of a few bytes.
    const QByteArray hugeList = bytes({0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
    Comm::loadReceivedData(received, hugeList);
    QStringList list;
    EXPECT_THROW(received.in() >> list, std::runtime_error);

    // Type id, null flag 0, then a count of 0x7FFFFFFF with no elements behind it: the count
    // inside a variant must be refused just like that of a plain list.
    const QByteArray hugeVariantList = bytes({0, 0, 0, 9, 0, 0x7F, 0xFF, 0xFF, 0xFF});
    Comm::loadReceivedData(received, hugeVariantList);
    QVariant variant;
    EXPECT_THROW(received.in() >> variant, std::runtime_error);

    // Loading new data makes the stream usable again.
    Comm::loadReceivedData(received, bytes({0, 0, 0, 5}));
    quint32 value = 0;
    received.in() >> value;
    EXPECT_EQ(value, 5u);
    EXPECT_TRUE(received.in().isOpen());
}

TEST_F(MessageStreamTest, CopyGoesOnWhereTheSourceStopped)
{
    QByteArray data;
    for (int i = 0; i < 24; ++i)
        data.append(char(i));
    Comm::loadReceivedData(received, data);
    QUuid uuid;
    quint32 kind = 0;
    // Takes 16 bytes of UUID and 4 of kind, which leaves the source at position 20 with four bytes
    // unread.
    received.in() >> uuid >> kind;
    ASSERT_EQ(received.buffer().pos(), 20);

    Comm::ReceivedMessage copy;
    Comm::copyReceivedMessage(copy, received.buffer());
    quint32 next = 0;
    copy.in() >> next;
    // Each byte equals its own offset, so the value shows where the copy began: offsets 20 to 23
    // hold 0x14 to 0x17.
    EXPECT_EQ(next, 0x14151617u);
    // The source is not moved by the copy's reads.
    EXPECT_EQ(received.buffer().pos(), 20);
}

TEST_F(MessageStreamTest, MessagesBeginWithTheDatabaseUuidAndTheirKind)
{
    Comm::MessageWriter writer;
    EXPECT_FALSE(writer.out().isOpen());
    Comm::beginMessage(writer, DatabaseUuid);
    EXPECT_TRUE(writer.out().isOpen());
    // Only the 16 bytes of the UUID are there, so there is no kind to report until the next four
    // are written.
    EXPECT_EQ(Comm::messageKind(writer.buffer()), -1);
    writer.out() << quint32(3);
    EXPECT_EQ(Comm::messageKind(writer.buffer()), 3);
    EXPECT_BYTES(Comm::joinedMessage(writer.buffer()), bytes({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                                              0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, // UUID
                                                              0,    0,    0,    3})); // kind

    // A second message drops the first.
    Comm::beginMessage(writer, DatabaseUuid);
    // The first message had grown to 20 bytes; 16 means that only the new UUID is left.
    EXPECT_EQ(writer.buffer().size(), 16);

    Comm::resetMessage(writer);
    EXPECT_FALSE(writer.out().isOpen());
    EXPECT_EQ(writer.buffer().size(), 0);
}

TEST_F(MessageStreamTest, AFailedMessageDoesNotSpoilTheNextOne)
{
    Comm::MessageWriter writer;
    Comm::beginMessage(writer, DatabaseUuid);
    // Writing on into a buffer that was closed underneath fails the stream.
    writer.buffer().close();
    // Unlike a failed read, this failed write does not throw: the only sign is that the stream is
    // no longer open, so a caller has to check isOpen().
    writer.out() << quint32(1);
    EXPECT_FALSE(writer.out().isOpen());

    Comm::beginMessage(writer, DatabaseUuid);
    writer.out() << quint32(1);
    EXPECT_TRUE(writer.out().isOpen());
    // The 16-byte UUID plus the 4-byte value: beginMessage reopened the buffer and cleared the
    // failure, and the lost write left no bytes behind.
    EXPECT_EQ(writer.buffer().size(), 20);
}

} // namespace
