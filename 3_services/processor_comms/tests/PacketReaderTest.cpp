// The incremental reader over a connected socket pair: frames in pieces, bad magic, skipped
// types, refused payloads and a peer that goes away.

#include "processor_comms/PacketReader.h"
#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/FileTransferPackets.h"
#include "processor_comms/MessagePackets.h"
#include "processor_comms/PacketFraming.h"
#include "processor_comms/SystemPackets.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

using testing_support::bytes;

class PacketReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        m_reading = Socket(pair[0]);
        ASSERT_TRUE(m_reading.setOptions(SocketOption::NonBlocking, 1));
        m_writing = pair[1];
    }
    void TearDown() override
    {
        m_reading.close();
        if (m_writing >= 0)
            ::close(m_writing);
    }

    void send(const QByteArray &data)
    {
        ASSERT_EQ(::write(m_writing, data.constData(), size_t(data.size())), data.size());
    }
    void closeWriter()
    {
        ::close(m_writing);
        m_writing = -1;
    }

    // Reads as a connection does: until no packet comes. Returns the types read; sets open.
    std::vector<int> readAll(bool *open = nullptr)
    {
        std::vector<int> types;
        for (;;) {
            std::unique_ptr<ProcessorCommsPacket> packet;
            const bool usable = m_reader.readPacket(m_reading, packet);
            if (open)
                *open = usable;
            if (!usable || !packet)
                return types;
            types.push_back(packet->type());
            m_last = std::move(packet);
        }
    }

    Socket m_reading;
    int m_writing = -1;
    PacketReader m_reader;
    std::unique_ptr<ProcessorCommsPacket> m_last;
};

QByteArray frameOf(const ProcessorCommsPacket &packet)
{
    return packetToByteArray(packet);
}

TEST_F(PacketReaderTest, FramesDirectlyBehindEachOtherComeOutInOrder)
{
    ConnectResponsePacket response;
    response.result = 3;
    response.text = QStringLiteral("x");
    send(frameOf(DisconnectPacket()) + frameOf(response));
    EXPECT_EQ(readAll(), (std::vector<int>{3, 2}));
    EXPECT_EQ(static_cast<ConnectResponsePacket &>(*m_last).text, QStringLiteral("x"));
}

TEST_F(PacketReaderTest, FramesReadAheadWaitInTheReaderUntilItIsCalledAgain)
{
    // The three frames come in one receive; the socket is empty after the first call.
    send(frameOf(RebootPacket()) + frameOf(ShutdownPacket()) + frameOf(DisconnectPacket()) +
         frameOf(RemoteIdPacket()).left(10));
    std::vector<int> types;
    for (int call = 0; call < 3; ++call) {
        std::unique_ptr<ProcessorCommsPacket> packet;
        ASSERT_TRUE(m_reader.readPacket(m_reading, packet));
        ASSERT_TRUE(packet);
        types.push_back(packet->type());
        EXPECT_EQ(m_reading.waitReadable(0), 0);
        EXPECT_EQ(m_reader.hasBufferedFrame(), call < 2) << call;
    }
    EXPECT_EQ(types, (std::vector<int>{17, 12, 3}));
    // The start of the fourth frame is kept, and completes with the rest.
    EXPECT_EQ(m_reader.received(), 10u);
    EXPECT_TRUE(readAll().empty());
    send(frameOf(RemoteIdPacket()).mid(10));
    EXPECT_EQ(readAll(), std::vector<int>{205});
    EXPECT_EQ(m_reader.received(), 0u);
}

TEST_F(PacketReaderTest, FramesOfTheLargestSizeAmongSmallOnesReadWholeInAnyPieces)
{
    AlertMessagePacket large;
    large.title = QString(32763, QLatin1Char('t')); // a payload of 65534 bytes, the most it can be
    QByteArray stream;
    for (int i = 0; i < 2; ++i)
        stream += frameOf(RebootPacket()) + frameOf(large);
    ASSERT_EQ(stream.size(), 2 * (8 + 8 + 65534));
    for (int piece : {int(stream.size()), 40000, 4097}) {
        std::vector<int> types;
        for (int offset = 0; offset < stream.size(); offset += piece) {
            send(stream.mid(offset, piece));
            const std::vector<int> read = readAll();
            types.insert(types.end(), read.begin(), read.end());
        }
        EXPECT_EQ(types, (std::vector<int>{17, 8, 17, 8})) << piece;
        EXPECT_EQ(static_cast<AlertMessagePacket &>(*m_last).title, large.title);
        EXPECT_EQ(m_reader.received(), 0u);
    }
}

TEST_F(PacketReaderTest, AFrameSplitIntoSingleBytesReadsLikeOneWrite)
{
    FileHeaderPacket header;
    header.fileName = QStringLiteral("name");
    header.fileSize = 77;
    const QByteArray frame = frameOf(header);
    std::vector<int> types;
    for (int i = 0; i < frame.size(); ++i) {
        send(frame.mid(i, 1));
        const std::vector<int> read = readAll();
        types.insert(types.end(), read.begin(), read.end());
        if (i + 1 < frame.size()) {
            EXPECT_EQ(m_reader.received(), uint32_t(i + 1));
        }
    }
    EXPECT_EQ(types, std::vector<int>{4});
    EXPECT_EQ(static_cast<FileHeaderPacket &>(*m_last).fileSize, 77u);
    EXPECT_EQ(m_reader.received(), 0u);
}

TEST_F(PacketReaderTest, ALengthOfZeroGivesTheDefaultPacket)
{
    send(bytes({0x23, 0x05, 0x25, 0x11, 0x00, 0x02, 0x00, 0x00}));
    EXPECT_EQ(readAll(), std::vector<int>{2});
    EXPECT_EQ(static_cast<ConnectResponsePacket &>(*m_last).result, 0);
}

TEST_F(PacketReaderTest, ABadMagicDropsFourBytesAndTheNextFrameIsRead)
{
    send(bytes({0x23, 0x05, 0x25, 0x12}) + frameOf(RebootPacket()));
    bool open = false;
    EXPECT_TRUE(readAll(&open).empty());
    EXPECT_TRUE(open);
    EXPECT_EQ(readAll(), std::vector<int>{17});
}

TEST_F(PacketReaderTest, StrayBytesBeforeAFrameAreConsumedFourAtATime)
{
    // Two stray bytes shift the first frame off the four-byte windows: it is not found. Two more
    // bytes behind it bring the second frame back onto a window.
    send(bytes({0xAA, 0xBB}) + frameOf(RebootPacket()) + bytes({0, 0}) + frameOf(ShutdownPacket()));
    std::vector<int> types;
    for (int round = 0; round < 10; ++round) {
        const std::vector<int> read = readAll();
        types.insert(types.end(), read.begin(), read.end());
    }
    EXPECT_EQ(types, std::vector<int>{12});
    EXPECT_EQ(m_reader.received(), 0u);
}

TEST_F(PacketReaderTest, FramesOfReservedTypesAreSkippedWhole)
{
    for (int type : {192, 0}) {
        QByteArray frame = bytes({0x23, 0x05, 0x25, 0x11, 0x00, type, 0x00, 0x0A});
        frame.append(QByteArray(10, '\x23'));
        send(frame + frameOf(RebootPacket()));
        EXPECT_TRUE(readAll().empty()) << type;
        EXPECT_EQ(readAll(), std::vector<int>{17}) << type;
    }
}

TEST_F(PacketReaderTest, AChunkClaimingMoreThanItsPayloadIsDroppedAndTheStreamStaysInStep)
{
    // Chunk size 0xFFFF with three data bytes in a 7-byte payload.
    send(bytes({0x23, 0x05, 0x25, 0x11, 0x00, 0x05, 0x00, 0x07, 0x00, 0x00, 0xFF, 0xFF, 'a', 'b', 'c'}) +
         frameOf(RebootPacket()));
    EXPECT_TRUE(readAll().empty());
    EXPECT_EQ(readAll(), std::vector<int>{17});
}

TEST_F(PacketReaderTest, AShortPayloadReadsWithZerosAndAMissingTagIsRefused)
{
    // RemoteId with 4 of its 16 bytes: taken with zeros (an older peer sends fewer fields).
    send(bytes({0x23, 0x05, 0x25, 0x11, 0x00, 0xCD, 0x00, 0x04, 1, 2, 3, 4}) + frameOf(RebootPacket()));
    EXPECT_EQ(readAll(), (std::vector<int>{205, 17}));
    // A new-project request whose element tag lies past the end: refused, the stream stays in step.
    send(bytes({0x23, 0x05, 0x25, 0x11, 0x00, 0x80, 0x00, 0x01, 0x03}) + frameOf(RebootPacket()));
    EXPECT_TRUE(readAll().empty());
    EXPECT_EQ(readAll(), std::vector<int>{17});
}

TEST_F(PacketReaderTest, APeerClosingInTheMiddleOfAPayloadEndsTheConnection)
{
    send(frameOf(RemoteIdPacket()).left(12));
    bool open = false;
    EXPECT_TRUE(readAll(&open).empty());
    EXPECT_TRUE(open);
    closeWriter();
    EXPECT_TRUE(readAll(&open).empty());
    EXPECT_FALSE(open);
}

TEST_F(PacketReaderTest, NothingWaitingKeepsTheConnection)
{
    bool open = false;
    EXPECT_TRUE(readAll(&open).empty());
    EXPECT_TRUE(open);
}

} // namespace
