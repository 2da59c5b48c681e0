#include "comm/TcpMessageConduit.h"

#include "comm/MessagePacket.h"

#include "MessageTestSupport.h"

#include "os/threads/Clock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using comm_test::buildMessage;
using comm_test::RecordingReceiver;

const QUuid TcpDatabase("{7c90000-0000-0000-0000-000000000002}");
// The bound of a wait for something that must happen: reached only on a failure.
constexpr int TcpWaitMs = 30000;

// A bare TCP client that writes whatever bytes a test gives it: a peer that does not follow the
// protocol.
class RawPeer
{
public:
    explicit RawPeer(uint16_t port)
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~RawPeer() { close(m_fd); }
    bool connected() const { return m_connected; }
    void setNoDelay()
    {
        const int on = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    // False, never SIGPIPE, once the conduit has closed the connection.
    bool write(const QByteArray &bytes)
    {
        return ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // True when the other side closed the connection within the time-out.
    bool closedByPeer(int timeoutMs)
    {
        timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        char byte;
        return recv(m_fd, &byte, 1, 0) == 0;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

class TcpMessageConduitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.setReceiver(&atServer);
        port = server.listen();
        ASSERT_NE(port, 0);
    }
    void TearDown() override
    {
        server.setReceiver(nullptr);
        client.setReceiver(nullptr);
    }

    void connectPair()
    {
        ASSERT_TRUE(client.connectToPeer(QStringLiteral("127.0.0.1"), port, TcpWaitMs));
        ASSERT_TRUE(server.acceptPeer(TcpWaitMs));
    }

    // Until the server's receiving thread has taken every packet the client sent, at most TcpWaitMs.
    bool serverHasTakenAllSent()
    {
        const uint64_t deadline = monotonicMs() + TcpWaitMs;
        while (server.packetsTaken() < client.packetsSent()) {
            if (monotonicMs() >= deadline)
                return false;
            sleepMs(1);
        }
        return server.packetsTaken() == client.packetsSent();
    }

    Comm::TcpMessageConduit server{4096};
    Comm::TcpMessageConduit client;
    RecordingReceiver atServer;
    uint16_t port = 0;
};

TEST_F(TcpMessageConduitTest, AMessageOfSeveralBlocksArrivesOnceAndWhole)
{
    connectPair();
    Comm::MessageWriter writer;
    buildMessage(writer, TcpDatabase, 0, 2500); // three blocks
    ASSERT_TRUE(client.send(QVariant(), writer));
    ASSERT_TRUE(atServer.waitForCount(1, TcpWaitMs));
    const auto messages = atServer.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, Comm::joinedMessage(writer.buffer()));
    // The server names the client by the client's address and port, and the other way round.
    EXPECT_EQ(messages[0].second, server.peerName());
    EXPECT_EQ(client.peerName(), QVariant(QStringLiteral("127.0.0.1:%1").arg(port)));
}

TEST_F(TcpMessageConduitTest, BothDirectionsAndConcurrentSendersKeepMessagesApart)
{
    RecordingReceiver atClient;
    client.setReceiver(&atClient);
    connectPair();
    constexpr int PerThread = 40;
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t)
        senders.emplace_back([this, t] {
            for (int i = 0; i < PerThread; ++i) {
                Comm::MessageWriter writer;
                buildMessage(writer, TcpDatabase, quint32(t), 100 + 700 * (i % 4), char('a' + t));
                EXPECT_TRUE((t == 0 ? server : client).send(QVariant(), writer));
            }
        });
    for (std::thread &sender : senders)
        sender.join();
    ASSERT_TRUE(atServer.waitForCount(2 * PerThread, TcpWaitMs));
    ASSERT_TRUE(atClient.waitForCount(PerThread, TcpWaitMs));
    for (const auto &message : atServer.messages()) {
        const char fill = char('a' + message.first.at(19));
        EXPECT_EQ(message.first.mid(20), QByteArray(message.first.size() - 20, fill));
    }
}

TEST_F(TcpMessageConduitTest, PiecesBeforeAReceiverIsAttachedAreDropped)
{
    server.setReceiver(nullptr);
    connectPair();
    Comm::MessageWriter first;
    buildMessage(first, TcpDatabase, 1, 10);
    ASSERT_TRUE(client.send(QVariant(), first));
    // The receiving thread has taken every piece of the first message before a receiver comes.
    ASSERT_TRUE(serverHasTakenAllSent());
    server.setReceiver(&atServer);
    Comm::MessageWriter second;
    buildMessage(second, TcpDatabase, 2, 10);
    ASSERT_TRUE(client.send(QVariant(), second));
    ASSERT_TRUE(serverHasTakenAllSent());
    ASSERT_EQ(atServer.messages().size(), 1u);
    EXPECT_EQ(atServer.messages()[0].first.at(19), 2);
}

TEST_F(TcpMessageConduitTest, HostilePiecesAreDroppedAndTheConnectionGoesOn)
{
    RawPeer peer(port);
    ASSERT_TRUE(peer.connected());
    ASSERT_TRUE(server.acceptPeer(TcpWaitMs));
    const QUuid big = QUuid::createUuid();
    const QUuid changing = QUuid::createUuid();
    // 4 GiB announced against a limit of 4096 bytes, then a total that changes midway.
    ASSERT_TRUE(peer.write(Comm::MessagePacket::frame(big, 0xFFFFFFFF, "abcd", 4)));
    ASSERT_TRUE(peer.write(Comm::MessagePacket::frame(changing, 8, "abcd", 4)));
    ASSERT_TRUE(peer.write(Comm::MessagePacket::frame(changing, 9, "efgh", 4)));
    ASSERT_TRUE(peer.write(Comm::MessagePacket::frame(changing, 8, "efgh", 4)));
    // A well-formed message still gets through afterwards.
    ASSERT_TRUE(peer.write(Comm::MessagePacket::frame(QUuid::createUuid(), 2, "ok", 2)));
    ASSERT_TRUE(atServer.waitForCount(1, TcpWaitMs));
    sleepMs(50);
    ASSERT_EQ(atServer.messages().size(), 1u);
    EXPECT_EQ(atServer.messages()[0].first, QByteArray("ok"));
    EXPECT_TRUE(server.isConnected());
}

TEST_F(TcpMessageConduitTest, ABrokenFrameClosesTheConnection)
{
    RawPeer peer(port);
    ASSERT_TRUE(peer.connected());
    ASSERT_TRUE(server.acceptPeer(TcpWaitMs));
    ASSERT_TRUE(peer.write(QByteArray("GET / HTTP/1.0\r\n\r\n")));
    EXPECT_TRUE(peer.closedByPeer(TcpWaitMs));
    const uint64_t deadline = monotonicMs() + TcpWaitMs;
    while (server.isConnected() && monotonicMs() < deadline)
        sleepMs(1);
    EXPECT_FALSE(server.isConnected());
    EXPECT_TRUE(atServer.messages().empty());
}

TEST_F(TcpMessageConduitTest, AMessageArrivingByteByByteIsJoinedWhole)
{
    RawPeer peer(port);
    ASSERT_TRUE(peer.connected());
    ASSERT_TRUE(server.acceptPeer(TcpWaitMs));
    peer.setNoDelay();
    const QUuid id = QUuid::createUuid();
    const QByteArray frames =
        Comm::MessagePacket::frame(id, 8, "abcd", 4) + Comm::MessagePacket::frame(id, 8, "efgh", 4);
    // One byte per segment: the receiving side reads the frames in as many pieces as it is given.
    for (char byte : frames) {
        ASSERT_TRUE(peer.write(QByteArray(1, byte)));
        sleepMs(1);
    }
    ASSERT_TRUE(peer.write(Comm::MessagePacket::frame(QUuid::createUuid(), 2, "ok", 2)));
    ASSERT_TRUE(atServer.waitForCount(2, TcpWaitMs));
    const auto messages = atServer.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].first, QByteArray("abcdefgh"));
    EXPECT_EQ(messages[1].first, QByteArray("ok"));
    EXPECT_TRUE(server.isConnected());
}

// Holds the receiving thread inside its first delivery until the test opens the gate: meanwhile
// nothing reads the connection and the sender's socket buffer fills.
class GatedReceiver : public RecordingReceiver
{
public:
    void receiveMessage(Comm::ReceivedMessage &message, const QVariant &peer) override
    {
        {
            std::unique_lock<std::mutex> lock(m_gateMutex);
            m_held = true;
            m_gateChanged.notify_all();
            m_gateChanged.wait_for(lock, std::chrono::milliseconds(TcpWaitMs), [&] { return m_open; });
        }
        RecordingReceiver::receiveMessage(message, peer);
    }
    bool waitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(m_gateMutex);
        return m_gateChanged.wait_for(lock, std::chrono::milliseconds(TcpWaitMs), [&] { return m_held; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_gateMutex);
        m_open = true;
        m_gateChanged.notify_all();
    }

private:
    std::mutex m_gateMutex;
    std::condition_variable m_gateChanged;
    bool m_held = false;
    bool m_open = false;
};

TEST_F(TcpMessageConduitTest, SendingIntoAPeerThatDoesNotReadWaitsForRoom)
{
    GatedReceiver atClient;
    client.setReceiver(&atClient);
    connectPair();
    Comm::MessageWriter first;
    buildMessage(first, TcpDatabase, 1, 10);
    ASSERT_TRUE(server.send(QVariant(), first));
    ASSERT_TRUE(atClient.waitUntilHeld());
    // Far more than the socket buffers hold while nobody reads: the sender meets a full buffer
    // (EAGAIN) and waits for room instead of failing or dropping bytes.
    Comm::MessageWriter big;
    buildMessage(big, TcpDatabase, 2, 8 << 20, 'b');
    const QByteArray expected = Comm::joinedMessage(big.buffer());
    std::atomic<bool> sent{false};
    std::thread sender([&] { sent = server.send(QVariant(), big); });
    // Until the sender stops getting on: it waits on the full buffer (or it has finished).
    uint64_t packets = 0;
    do {
        packets = server.packetsSent();
        sleepMs(100);
    } while (!sent.load() && server.packetsSent() != packets);
    atClient.open();
    sender.join();
    EXPECT_TRUE(sent.load());
    ASSERT_TRUE(atClient.waitForCount(2, TcpWaitMs));
    const auto messages = atClient.messages();
    EXPECT_EQ(messages[1].first.size(), expected.size());
    EXPECT_TRUE(messages[1].first == expected) << "the message arrived whole";
    EXPECT_TRUE(client.isConnected() && server.isConnected());
}

TEST_F(TcpMessageConduitTest, SendFailsOnceThePeerIsGone)
{
    connectPair();
    server.disconnect();
    const uint64_t deadline = monotonicMs() + TcpWaitMs;
    while (client.isConnected() && monotonicMs() < deadline)
        sleepMs(1);
    Comm::MessageWriter writer;
    buildMessage(writer, TcpDatabase, 0, 10);
    EXPECT_FALSE(client.send(QVariant(), writer));
    // A new connection works again.
    client.disconnect();
    connectPair();
    EXPECT_TRUE(client.send(QVariant(), writer));
    EXPECT_TRUE(atServer.waitForCount(1, TcpWaitMs));
}

TEST_F(TcpMessageConduitTest, DisconnectEndsTheReceivingThreadWhileThePeerStaysSilent)
{
    {
        RawPeer peer(port);
        ASSERT_TRUE(peer.connected());
        ASSERT_TRUE(server.acceptPeer(TcpWaitMs));
        // One message, then nothing: the receiving thread waits in its next read.
        ASSERT_TRUE(peer.write(Comm::MessagePacket::frame(QUuid::createUuid(), 2, "ok", 2)));
        ASSERT_TRUE(atServer.waitForCount(1, TcpWaitMs));
        sleepMs(20);
        // Returns once the thread has ended; the peer, which never closed, sees the end.
        server.disconnect();
        EXPECT_FALSE(server.isConnected());
        EXPECT_TRUE(peer.closedByPeer(TcpWaitMs));
    }
    // The next peer is served by a new receiving thread.
    RawPeer next(port);
    ASSERT_TRUE(next.connected());
    ASSERT_TRUE(server.acceptPeer(TcpWaitMs));
    ASSERT_TRUE(next.write(Comm::MessagePacket::frame(QUuid::createUuid(), 4, "next", 4)));
    ASSERT_TRUE(atServer.waitForCount(2, TcpWaitMs));
    EXPECT_EQ(atServer.messages()[1].first, QByteArray("next"));
}

} // namespace
