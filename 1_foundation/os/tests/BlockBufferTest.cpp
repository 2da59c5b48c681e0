#include "os/util/BlockBuffer.h"

#include "testing/Bytes.h"

#include <QDataStream>

#include <gtest/gtest.h>

namespace {

using testing_support::bytes;

QByteArray pattern(int length)
{
    QByteArray data(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        data[i] = char((i * 7 + 3) & 0xFF);
    return data;
}

QList<int> usedCounts(const BlockBuffer &buffer)
{
    QList<QPair<const char *, int>> list;
    buffer.blocks(list);
    QList<int> counts;
    for (const auto &block : list)
        counts.append(block.second);
    return counts;
}

// Joins the listed blocks, as the conduit sends them.
QByteArray joined(const BlockBuffer &buffer)
{
    QList<QPair<const char *, int>> list;
    buffer.blocks(list);
    QByteArray data;
    for (const auto &block : list)
        data.append(block.first, block.second);
    return data;
}

TEST(BlockBufferTest, OnlyWriteOnlyOpensAClosedBuffer)
{
    const QIODevice::OpenMode refused[] = {
        QIODevice::ReadOnly,
        QIODevice::ReadWrite,
        QIODevice::WriteOnly | QIODevice::Append,
        QIODevice::WriteOnly | QIODevice::Truncate,
        QIODevice::WriteOnly | QIODevice::Unbuffered,
        QIODevice::NotOpen,
    };
    for (const QIODevice::OpenMode mode : refused) {
        BlockBuffer buffer;
        EXPECT_FALSE(buffer.open(mode)) << int(mode);
        EXPECT_FALSE(buffer.isOpen()) << int(mode);
        EXPECT_TRUE(usedCounts(buffer).isEmpty()) << int(mode);
    }

    BlockBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    EXPECT_EQ(buffer.openMode(), QIODevice::WriteOnly);
    EXPECT_EQ(buffer.size(), 0);
    EXPECT_EQ(usedCounts(buffer), QList<int>({0}));
}

TEST(BlockBufferTest, OpeningAnOpenBufferIsRefusedAndKeepsTheMessage)
{
    BlockBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_EQ(buffer.write("abc", 3), 3);
    EXPECT_FALSE(buffer.open(QIODevice::WriteOnly));
    EXPECT_EQ(buffer.size(), 3);
    EXPECT_BYTES(joined(buffer), QByteArray("abc"));
}

TEST(BlockBufferTest, BlocksFillToTheirPayloadBeforeTheNextStarts)
{
    struct Case
    {
        int length;
        QList<int> used;
    };
    const Case cases[] = {
        {1, {1}}, {1013, {1013}}, {1014, {1014}}, {1015, {1014, 1}}, {2028, {1014, 1014}}, {2029, {1014, 1014, 1}},
    };
    for (const Case &c : cases) {
        // The same total written at once and byte by byte gives the same chain.
        for (const bool byteByByte : {false, true}) {
            BlockBuffer buffer;
            ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
            const QByteArray data = pattern(c.length);
            if (byteByByte) {
                for (char byte : data)
                    ASSERT_EQ(buffer.write(&byte, 1), 1);
            } else {
                ASSERT_EQ(buffer.write(data), c.length);
            }
            EXPECT_EQ(buffer.size(), c.length) << c.length;
            EXPECT_EQ(buffer.pos(), c.length) << c.length;
            EXPECT_EQ(usedCounts(buffer), c.used) << c.length << " byte by byte " << byteByByte;
            EXPECT_BYTES(joined(buffer), data);
        }
    }
}

TEST(BlockBufferTest, OnlyTheEndIsASeekablePosition)
{
    BlockBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    EXPECT_TRUE(buffer.seek(0));
    ASSERT_EQ(buffer.write(pattern(1500)), 1500);
    EXPECT_TRUE(buffer.seek(1500));
    EXPECT_FALSE(buffer.seek(0));
    EXPECT_FALSE(buffer.seek(1499));
    EXPECT_FALSE(buffer.seek(1501));
    EXPECT_EQ(buffer.pos(), 1500);
}

TEST(BlockBufferTest, ReadAtWalksTheChain)
{
    BlockBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    const QByteArray data = pattern(3000);
    ASSERT_EQ(buffer.write(data), 3000);

    struct Case
    {
        int position;
        int length;
        bool complete;
    };
    const Case cases[] = {
        {0, 0, true},    {0, 1, true},    {1013, 1, true}, {1013, 2, true},  {1014, 1, true},   {1000, 1100, true},
        {0, 3000, true}, {2999, 1, true}, {3000, 0, true}, {3000, 1, false}, {2990, 20, false}, {-1, 2, false},
    };
    for (const Case &c : cases) {
        QByteArray out(qMax(c.length, 0), '\0');
        EXPECT_EQ(buffer.readAt(c.position, c.length, out.data()), c.complete) << c.position << "+" << c.length;
        if (c.complete) {
            EXPECT_BYTES(out, data.mid(c.position, c.length));
        }
    }
    // What was there is still copied when the data ends first.
    QByteArray partial(20, '\0');
    EXPECT_FALSE(buffer.readAt(2990, 20, partial.data()));
    EXPECT_BYTES(partial.left(10), data.mid(2990, 10));

    EXPECT_FALSE(buffer.readAt(0, 4, nullptr));
}

TEST(BlockBufferTest, MessageKindIsReadBehindTheUuid)
{
    // The replication code reads 4 bytes at position 16; a 19-byte message has no kind.
    BlockBuffer shortMessage;
    ASSERT_TRUE(shortMessage.open(QIODevice::WriteOnly));
    shortMessage.write(QByteArray(19, '\x01'));
    char kind[4];
    EXPECT_FALSE(shortMessage.readAt(16, 4, kind));

    BlockBuffer message;
    ASSERT_TRUE(message.open(QIODevice::WriteOnly));
    message.write(QByteArray(16, '\x01'));
    message.write(bytes({0x00, 0x00, 0x00, 0x05}));
    ASSERT_TRUE(message.readAt(16, 4, kind));
    EXPECT_BYTES(QByteArray(kind, 4), bytes({0x00, 0x00, 0x00, 0x05}));
}

TEST(BlockBufferTest, ReadingThroughTheDeviceGivesNothing)
{
    BlockBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    buffer.write("data", 4);
    EXPECT_TRUE(buffer.read(4).isEmpty());
    EXPECT_TRUE(buffer.readAll().isEmpty());
}

TEST(BlockBufferTest, SwapMovesTheChainAndLeavesAnEmptyOne)
{
    BlockBuffer first;
    ASSERT_TRUE(first.open(QIODevice::WriteOnly));
    ASSERT_EQ(first.write(pattern(1100)), 1100);

    BlockBuffer second;
    first.swap(second);
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(second.size(), 1100);
    EXPECT_BYTES(joined(second), pattern(1100));

    // The first stays open on an empty chain: nothing is written until it is opened again.
    EXPECT_TRUE(first.isOpen());
    EXPECT_EQ(first.size(), 0);
    EXPECT_EQ(first.write("x", 1), 0);
    EXPECT_EQ(first.size(), 0);
    first.close();
    ASSERT_TRUE(first.open(QIODevice::WriteOnly));
    EXPECT_EQ(first.write("x", 1), 1);
    EXPECT_EQ(first.size(), 1);

    // A closed buffer that holds a swapped-in chain starts a new message when opened.
    ASSERT_TRUE(second.open(QIODevice::WriteOnly));
    EXPECT_EQ(second.size(), 0);
    EXPECT_EQ(usedCounts(second), QList<int>({0}));
}

TEST(BlockBufferTest, CloseAndReopenStartsANewMessage)
{
    BlockBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    buffer.write(pattern(2500));
    buffer.close();
    EXPECT_FALSE(buffer.isOpen());
    EXPECT_EQ(buffer.size(), 0);
    EXPECT_TRUE(usedCounts(buffer).isEmpty());
    EXPECT_EQ(buffer.write("x", 1), -1);

    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    EXPECT_EQ(buffer.size(), 0);
    EXPECT_EQ(buffer.pos(), 0);
    buffer.write("yz", 2);
    EXPECT_BYTES(joined(buffer), QByteArray("yz"));
}

TEST(BlockBufferTest, DataStreamWritesBigEndianIntoTheBlocks)
{
    BlockBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    QDataStream stream(&buffer);
    stream << quint32(0x01020304) << quint16(0x0506);
    EXPECT_EQ(stream.status(), QDataStream::Ok);
    EXPECT_BYTES(joined(buffer), bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06}));

    // A stream on a closed buffer reports the failed write.
    buffer.close();
    stream << quint32(1);
    EXPECT_EQ(stream.status(), QDataStream::WriteFailed);
}

} // namespace
