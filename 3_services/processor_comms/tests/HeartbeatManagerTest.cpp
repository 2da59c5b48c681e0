// Heartbeat connections served on the manager's thread: listening, pairing, the watched peer,
// silence, limits against unpaired connections, and a busy main thread.

#include "CommsTestSupport.h"

#include "processor_comms/HeartbeatManager.h"
#include "processor_comms/SystemPackets.h"
#include "processor_comms/ThreadCallQueue.h"

#include "testing/LogCapture.h"
#include "testing/NetworkOfItsOwn.h"

#include <atomic>
#include <functional>
#include <numeric>
#include <thread>

namespace {

using namespace comms_test;

class HeartbeatManagerTest : public ::testing::Test
{
protected:
    HeartbeatManagerTest() : comms(&delegate, fastSettings())
    {
        delegate.comms = &comms;
        heartbeatPort = comms.startHeartbeatListening(listener.port() + 1, listener.port() + 60);
        EXPECT_NE(heartbeatPort, 0);
    }

    int heartbeatConnections()
    {
        int count = 0;
        HeartbeatManager *manager = comms.heartbeatManager();
        manager->calls().invoke([&] { count = manager->connectionCount(); });
        return count;
    }

    // A client with a management and a heartbeat connection, both announcing one pairing id, and
    // made the peer.
    struct PairedClient
    {
        SocketId management = -1;
        std::unique_ptr<TestClient> managementClient;
        std::unique_ptr<TestClient> heartbeatClient;
    };

    PairedClient connectPaired(bool handOver)
    {
        PairedClient client;
        client.managementClient = listener.connect(comms, &client.management);
        RemoteIdPacket remoteId;
        remoteId.pairingId = QUuid::createUuid();
        if (handOver) {
            SocketId heartbeatId = -1;
            client.heartbeatClient = listener.connect(comms, &heartbeatId);
            client.heartbeatClient->sendRaw(packetToByteArray(HeartbeatCommsIdPacket()) + packetToByteArray(remoteId));
        } else {
            client.heartbeatClient = std::make_unique<TestClient>(heartbeatPort);
            client.heartbeatClient->send(remoteId);
        }
        client.managementClient->send(remoteId);
        EXPECT_TRUE(waitUntil([&] { return comms.checkHeartbeatConnectionExists(client.management); }));
        client.managementClient->send(ConnectRequestPacket());
        EXPECT_TRUE(waitUntil([&] { return comms.connectedPeer() == client.management; }));
        return client;
    }

    RecordingDelegate delegate;
    ProcessorComms comms;
    TestListener listener;
    uint16_t heartbeatPort = 0;
};

// As on the management connections: a close is a close, a reset an error with its own number.
TEST_F(HeartbeatManagerTest, AClosedHeartbeatConnectionIsLoggedAsACloseAndABrokenOneWithItsError)
{
    expectConnectionEndsLogged(
        {{"closed", false, "The heartbeat connection on socket", "A network error occurred"},
         {"reset", true, "A network error occurred on heartbeat socket: 104 (Connection reset by peer)",
          "closed by the other end"}},
        [&] {
            auto client = std::make_unique<TestClient>(heartbeatPort);
            EXPECT_TRUE(waitUntil([&] { return heartbeatConnections() == 1; }));
            return client;
        },
        [&] { return heartbeatConnections() == 0; });
}

TEST_F(HeartbeatManagerTest, ListeningTakesTheFirstFreePortOfTheRange)
{
    SKIP_WITHOUT_NETWORK_OF_ITS_OWN();
    EXPECT_EQ(comms.startHeartbeatListening(5000, 5000), 0);
    // Two ports taken by others: the third is used.
    TestListener first;
    Socket second;
    ASSERT_TRUE(second.create(true, SocketOption::ReuseAddress));
    const uint16_t base = first.port();
    if (!second.bind(SocketAddress::fromAddressAndPort(0, uint16_t(base + 1))) || !second.listen(-1))
        GTEST_SKIP() << "port " << base + 1 << " is in use";
    Socket third;
    ASSERT_TRUE(third.create(true, SocketOption::ReuseAddress));
    if (!third.bind(SocketAddress::fromAddressAndPort(0, uint16_t(base + 2))))
        GTEST_SKIP() << "port " << base + 2 << " is in use";
    third.close();
    EXPECT_EQ(comms.startHeartbeatListening(base, uint16_t(base + 16)), base + 2);
    second.close();
}

TEST_F(HeartbeatManagerTest, ThePairedPeerIsWatchedOnItsHeartbeatConnectionEitherWay)
{
    for (bool handOver : {false, true}) {
        PairedClient client = connectPaired(handOver);
        // Requests come on the heartbeat connection, none on the management one: three of them,
        // however long the ticks take on a busy machine.
        int requests = 0;
        const uint64_t endMs = monotonicMs() + 10000;
        while (requests < 3 && monotonicMs() < endMs) {
            QCoreApplication::processEvents();
            if (auto packet = client.heartbeatClient->receive(10)) {
                if (packet->type() == HeartbeatRequestPacket::PacketType) {
                    ++requests;
                    client.heartbeatClient->send(HeartbeatResponsePacket());
                }
            }
        }
        EXPECT_GE(requests, 3) << handOver;
        EXPECT_TRUE(client.managementClient->receiveTypes(50).empty()) << handOver;
        EXPECT_TRUE(comms.isPeerConnected()) << handOver;
        client.heartbeatClient->send(HeartbeatRequestPacket());
        EXPECT_TRUE(client.heartbeatClient->receiveType<HeartbeatResponsePacket>(30000)) << handOver;
        comms.setConnectedPeer(SocketIds::None, false);
        // Leaving the peer says so on its heartbeat connection.
        EXPECT_TRUE(client.heartbeatClient->receiveType<DisconnectPacket>(30000)) << handOver;
    }
}

TEST_F(HeartbeatManagerTest, RequestsBeyondOneActivationInOneWriteAreAllAnswered)
{
    PairedClient client = connectPaired(false);
    // More than one activation reads; the rest wait in the reader, not in the socket.
    constexpr int Requests = 150;
    QByteArray burst;
    for (int i = 0; i < Requests; ++i)
        burst += packetToByteArray(HeartbeatRequestPacket());
    client.heartbeatClient->sendRaw(burst);
    int responses = 0;
    const uint64_t endMs = monotonicMs() + 30000;
    while (responses < Requests && monotonicMs() < endMs) {
        auto packet = client.heartbeatClient->receive(50);
        if (packet && packet->type() == HeartbeatResponsePacket::PacketType)
            ++responses;
    }
    EXPECT_EQ(responses, Requests);
}

TEST_F(HeartbeatManagerTest, APeerSilentOnItsHeartbeatConnectionLosesBothConnectionsAtTheFourthTick)
{
    testing_support::LogCapture log;
    PairedClient client = connectPaired(false);
    std::vector<int> types;
    const uint64_t startMs = monotonicMs();
    while (!client.heartbeatClient->closed && monotonicMs() - startMs < 30000) {
        QCoreApplication::processEvents();
        if (auto packet = client.heartbeatClient->receive(10))
            types.push_back(packet->type());
    }
    ASSERT_TRUE(client.heartbeatClient->closed);
    EXPECT_EQ(types, (std::vector<int>{15, 15, 15, 3})); // ticks 1 to 3, then goodbye at tick 4
    EXPECT_TRUE(log.contains("[Local]Closing socket due to heartbeat timeout"));
    EXPECT_TRUE(client.managementClient->waitClosed(1000));
    ASSERT_TRUE(waitUntil([&] { return !comms.isPeerConnected(); }));
}

// Any packet of the peer on its heartbeat connection starts its count of missed ticks again: a
// peer that sends one after each request stays connected over many more ticks than the four that
// drop a silent one, counted by the requests it gets.
TEST_F(HeartbeatManagerTest, EachPacketOfThePeerResetsItsMissedTicks)
{
    struct Case
    {
        const char *name;
        std::function<void(TestClient &)> answer;
    } cases[] = {
        {"a response", [](TestClient &client) { client.send(HeartbeatResponsePacket()); }},
        {"a request of its own", [](TestClient &client) { client.send(HeartbeatRequestPacket()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::LogCapture log;
        PairedClient client = connectPaired(false);
        constexpr int Ticks = 10;
        int requests = 0;
        std::vector<int> others;
        const uint64_t endMs = monotonicMs() + 30000;
        while (requests < Ticks && !client.heartbeatClient->closed && monotonicMs() < endMs) {
            QCoreApplication::processEvents();
            auto packet = client.heartbeatClient->receive(10);
            if (!packet)
                continue;
            if (packet->type() == HeartbeatRequestPacket::PacketType) {
                ++requests;
                c.answer(*client.heartbeatClient);
            } else if (packet->type() != HeartbeatResponsePacket::PacketType) {
                others.push_back(packet->type());
            }
        }
        EXPECT_EQ(requests, Ticks);
        EXPECT_TRUE(others.empty()) << "first other packet: " << others.front();
        EXPECT_FALSE(log.contains("[Local]Closing socket due to heartbeat timeout"));
        ASSERT_FALSE(client.heartbeatClient->closed);
        EXPECT_TRUE(comms.isPeerConnected());
        comms.setConnectedPeer(SocketIds::None, false);
        EXPECT_TRUE(client.heartbeatClient->receiveType<DisconnectPacket>(30000));
    }
}

TEST_F(HeartbeatManagerTest, AClaimedPairingWithoutHeartbeatConnectionClosesTheManagementConnection)
{
    SocketId id = -1;
    auto client = listener.connect(comms, &id);
    RemoteIdPacket remoteId;
    remoteId.pairingId = QUuid::createUuid();
    client->send(remoteId);
    ASSERT_TRUE(waitUntil([&] { return comms.pairingId(id) == remoteId.pairingId; }));
    EXPECT_FALSE(comms.checkHeartbeatConnectionExists(id));
    comms.setConnectedPeer(id, false);
    EXPECT_TRUE(client->waitClosed(2000));
}

TEST_F(HeartbeatManagerTest, UnpairedHeartbeatConnectionsNeverCloseThePeer)
{
    // The peer is watched on its own connection (no pairing id) and answers.
    SocketId peer = -1;
    auto peerClient = listener.connect(comms, &peer);
    peerClient->send(ConnectRequestPacket());
    ASSERT_TRUE(waitUntil([&] { return comms.connectedPeer() == peer; }));
    // It answers all along, however long a round takes.
    std::atomic<bool> stop{false};
    std::thread answering([&] {
        while (!stop) {
            if (auto packet = peerClient->receive(5)) {
                if (packet->type() == HeartbeatRequestPacket::PacketType)
                    peerClient->send(HeartbeatResponsePacket());
            }
        }
    });
    for (int round = 0; round < 3; ++round) {
        // A heartbeat connection opened and dropped without a pairing id...
        auto dropped = std::make_unique<TestClient>(heartbeatPort);
        dropped->send(HeartbeatRequestPacket());
        QThread::msleep(20);
        dropped.reset();
        // ...and one handed over with 213 and dropped.
        SocketId handed = -1;
        auto handedClient = listener.connect(comms, &handed);
        handedClient->send(HeartbeatCommsIdPacket());
        EXPECT_TRUE(waitUntil([&] { return !comms.connections().count(handed); }));
        handedClient.reset();
        const uint64_t endMs = monotonicMs() + 150;
        while (monotonicMs() < endMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    stop = true;
    answering.join();
    EXPECT_EQ(comms.connectedPeer(), peer);
    EXPECT_FALSE(peerClient->closed);
    EXPECT_TRUE(delegate.closed.empty());
}

TEST_F(HeartbeatManagerTest, UnpairedConnectionsExpireAndConnectionsBeyondTheCapAreRefused)
{
    testing_support::LogCapture log;
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < 12; ++i)
        clients.push_back(std::make_unique<TestClient>(heartbeatPort));
    ASSERT_TRUE(waitUntil([&] { return heartbeatConnections() == 8; }));
    // Four beyond the cap are refused as they come, the others closed after the pairing time:
    // told apart by what the unit says of each, not by when the client sees it.
    for (auto &client : clients)
        EXPECT_TRUE(client->waitClosed(20000));
    ASSERT_TRUE(waitUntil([&] { return heartbeatConnections() == 0; }));
    const auto linesWith = [&log](const std::string &part) {
        size_t count = 0;
        for (const std::string &line : log.lines())
            count += line.find(part) != std::string::npos ? 1 : 0;
        return count;
    };
    EXPECT_EQ(linesWith("refused: 8 heartbeat connections are open"), 4u) << log.text();
    EXPECT_EQ(linesWith("no pairing id within 300 ms"), 8u) << log.text();
    // A paired one stays beyond the pairing time.
    TestClient paired(heartbeatPort);
    RemoteIdPacket remoteId;
    remoteId.pairingId = QUuid::createUuid();
    paired.send(remoteId);
    ASSERT_TRUE(waitUntil([&] { return heartbeatConnections() == 1; }));
    QThread::msleep(ulong(2 * fastSettings().heartbeatPairingTimeoutMs));
    EXPECT_EQ(heartbeatConnections(), 1);
    EXPECT_EQ(linesWith("no pairing id within"), 8u) << log.text();
}

TEST_F(HeartbeatManagerTest, ABusyMainThreadDelaysNeitherAnswersNorTheDropOfASilentPeer)
{
    PairedClient answering = connectPaired(false);
    // The client answers requests and asks on its own; the main thread is then busy, without
    // running its event loop, until the client has had more than 20 answers (two ticks' worth of
    // requests at the least).
    std::atomic<int> answers{0};
    std::atomic<bool> stop{false};
    std::thread client([&] {
        while (!stop) {
            answering.heartbeatClient->send(HeartbeatRequestPacket());
            if (auto packet = answering.heartbeatClient->receive(30)) {
                if (packet->type() == HeartbeatRequestPacket::PacketType)
                    answering.heartbeatClient->send(HeartbeatResponsePacket());
                else if (packet->type() == HeartbeatResponsePacket::PacketType)
                    ++answers;
            }
        }
    });
    const uint64_t busyUntilMs = monotonicMs() + 20000;
    while (answers.load() <= 20 && monotonicMs() < busyUntilMs)
        QThread::msleep(10);
    stop = true;
    client.join();
    EXPECT_GT(answers.load(), 20);
    EXPECT_FALSE(answering.heartbeatClient->closed);

    // A silent peer is dropped on the manager's thread while the main thread is busy: it waits
    // for the drop without running its event loop.
    comms.setConnectedPeer(SocketIds::None, false);
    PairedClient silent = connectPaired(false);
    std::thread watcher([&] { silent.heartbeatClient->waitClosed(20000); });
    watcher.join();
    EXPECT_TRUE(silent.heartbeatClient->closed);
    EXPECT_TRUE(silent.managementClient->waitClosed(1000)); // once the main thread runs again
}

} // namespace

namespace {

TEST(ThreadCallQueueTest, CallsRunInOrderOnTheQueuesThreadAndBlockingCallsSeeTheirEffects)
{
    QThread thread;
    QObject owner;
    auto *calls = new ThreadCallQueue(&owner);
    owner.moveToThread(&thread);
    thread.start();
    // Written by the calls on the queue's thread without a lock of their own: the queue orders them.
    std::vector<int> seen;
    QThread *ranOn = nullptr;
    for (int i = 0; i < 100; ++i)
        calls->post([&seen, i] { seen.push_back(i); });
    std::vector<int> copy;
    calls->invoke([&] {
        copy = seen;
        ranOn = QThread::currentThread();
        // On its own thread a blocking call runs at once.
        calls->invoke([&] { copy.push_back(-1); });
    });
    calls->invoke([&] { owner.moveToThread(QCoreApplication::instance()->thread()); });
    thread.quit();
    thread.wait();
    EXPECT_EQ(ranOn, &thread);
    std::vector<int> expected(100);
    std::iota(expected.begin(), expected.end(), 0);
    expected.push_back(-1);
    EXPECT_EQ(copy, expected);
}

} // namespace
