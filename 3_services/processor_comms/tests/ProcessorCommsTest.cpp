// The transport over loopback connections: dispatch, sends to one, all and the peer, the peer's
// heartbeat on its own connection, files, waits inside packet handlers and the hand-over of a
// heartbeat connection.

#include "CommsTestSupport.h"

#include "processor_comms/FileTransferPackets.h"
#include "processor_comms/HeartbeatManager.h"
#include "processor_comms/MessagePackets.h"
#include "processor_comms/PacketFactory.h"
#include "processor_comms/StatusPackets.h"
#include "processor_comms/SystemPackets.h"

#include "testing/Bytes.h"
#include "testing/LogCapture.h"

#include "vortan_core/ProgressReporter.h"

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

#include <sys/ioctl.h>

namespace {

using namespace comms_test;

class ProcessorCommsTest : public ::testing::Test
{
protected:
    ProcessorCommsTest() : comms(&delegate, fastSettings()) { delegate.comms = &comms; }

    std::unique_ptr<TestClient> connect(SocketId *id) { return listener.connect(comms, id); }

    // A connected peer without heartbeat connection.
    std::unique_ptr<TestClient> connectPeer(SocketId *id, bool systemOnly = false)
    {
        auto client = connect(id);
        ConnectRequestPacket request;
        request.systemOnly = systemOnly;
        client->send(request);
        EXPECT_TRUE(waitUntil([&] { return comms.connectedPeer() == *id; }));
        return client;
    }

    RecordingDelegate delegate;
    ProcessorComms comms;
    TestListener listener;
};

TEST_F(ProcessorCommsTest, PacketsReachTheDelegateInOrder)
{
    SocketId id = -1;
    auto client = connect(&id);
    client->send(AlertMessagePacket());
    client->send(RebootPacket());
    ASSERT_TRUE(waitUntil([&] { return delegate.packets.size() == 2; }));
    EXPECT_EQ(delegate.typesFrom(id), (std::vector<int>{8, 17}));
}

TEST_F(ProcessorCommsTest, ElevenFramesInOneBurstTakeTwoActivations)
{
    SocketId id = -1;
    auto client = connect(&id);
    QByteArray burst;
    for (int i = 0; i < 11; ++i)
        burst += packetToByteArray(ShutdownPacket());
    client->sendRaw(burst);
    // All 88 bytes in before the activation reads (without the event loop, which would read them).
    const auto unread = [&] {
        int bytes = 0;
        return ::ioctl(comms.connectionSocket(id).handle(), FIONREAD, &bytes) == 0 ? bytes : -1;
    };
    const uint64_t endMs = monotonicMs() + 20000;
    while (unread() < burst.size() && monotonicMs() < endMs)
        QThread::msleep(1);
    ASSERT_EQ(unread(), burst.size());
    comms.handleData(id);
    EXPECT_EQ(delegate.packets.size(), 10u);
    ASSERT_TRUE(waitUntil([&] { return delegate.packets.size() == 11; }));
}

TEST_F(ProcessorCommsTest, SendsToThePeerToAllAndToOne)
{
    SocketId a = -1;
    SocketId b = -1;
    auto clientA = connect(&a);
    auto clientB = connect(&b);

    // No peer: true, nothing sent.
    EXPECT_TRUE(comms.sendPacket(SocketIds::Peer, DateTimePacket()));
    EXPECT_FALSE(comms.sendPacket(SocketIds::None, DateTimePacket()));
    EXPECT_FALSE(comms.sendPacket(12345, DateTimePacket()));
    EXPECT_TRUE(comms.sendPacket(SocketIds::All, RebootPacket()));
    EXPECT_EQ(clientA->receiveTypes(200), std::vector<int>{17});
    EXPECT_EQ(clientB->receiveTypes(200), std::vector<int>{17});

    ConnectRequestPacket request;
    request.systemOnly = true;
    clientA->send(request);
    ASSERT_TRUE(waitUntil([&] { return comms.connectedPeer() == a; }));
    // A system-only peer gets types 1 to 19 only.
    EXPECT_TRUE(comms.sendPacket(SocketIds::Peer, DateTimePacket()));
    EXPECT_TRUE(comms.sendPacket(SocketIds::Peer, DisconnectPacket()));
    EXPECT_TRUE(comms.sendPacket(b, AlertMessagePacket()));
    AlertMessagePacket tooLong;
    tooLong.text = QString(35000, QLatin1Char('a'));
    EXPECT_FALSE(comms.sendPacket(b, tooLong)); // no frame can hold it: nothing is sent
    EXPECT_EQ(withoutHeartbeats(clientA->receiveTypes(200)), std::vector<int>{3});
    EXPECT_EQ(clientB->receiveTypes(200), std::vector<int>{8});
}

TEST_F(ProcessorCommsTest, AFailedSendToAllStillReturnsTrueAndTheFailingConnectionCloses)
{
    SocketId a = -1;
    SocketId b = -1;
    auto clientA = connect(&a);
    auto clientB = connect(&b);
    clientB->socket().close(); // b's peer is gone: its sends fail
    ASSERT_TRUE(waitUntil([&] { return comms.connections().count(b) == 0; }));
    EXPECT_TRUE(comms.sendPacket(SocketIds::All, RebootPacket()));
    EXPECT_EQ(clientA->receiveTypes(200), std::vector<int>{17});
}

TEST_F(ProcessorCommsTest, ASilentPeerOnItsOwnConnectionIsAskedThreeTimesThenDropped)
{
    testing_support::LogCapture log;
    SocketId id = -1;
    auto client = connectPeer(&id);
    std::vector<int> types;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (auto packet = client->receive(1))
                types.push_back(packet->type());
            return client->closed;
        },
        20000));
    // Asked at ticks 1 to 3, dropped at the fourth.
    EXPECT_EQ(types, (std::vector<int>{15, 15, 15}));
    EXPECT_FALSE(comms.isPeerConnected());
    EXPECT_TRUE(log.contains("[Local]Closing socket due to heartbeat timeout"));
}

TEST_F(ProcessorCommsTest, APeerThatAnswersStaysAndItsRequestsAreAnswered)
{
    SocketId id = -1;
    auto client = connectPeer(&id);
    // Forty answers, 20 ms apart at the least: eight ticks, twice the silence that drops a peer,
    // however long they take.
    const uint64_t endMs = monotonicMs() + 20000;
    int answers = 0;
    while (answers < 40 && comms.isPeerConnected() && monotonicMs() < endMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (auto packet = client->receive(0)) {
            if (packet->type() == HeartbeatRequestPacket::PacketType)
                client->send(HeartbeatResponsePacket());
            if (packet->type() == HeartbeatResponsePacket::PacketType)
                ++answers;
        }
        client->send(HeartbeatRequestPacket());
        QThread::msleep(20);
    }
    EXPECT_TRUE(comms.isPeerConnected());
    EXPECT_GE(answers, 40);
}

TEST_F(ProcessorCommsTest, AFileFromThePeerArrivesWholeWithLogLinesBetweenChunks)
{
    SocketId id = -1;
    auto client = connectPeer(&id);
    FileHeaderPacket header;
    header.fileType = 2;
    header.fileName = QStringLiteral("../dir/name.bin"); // passed on as received
    header.fileSize = 1500;
    client->send(header);
    FileChunkPacket chunk;
    chunk.data = QByteArray(1024, 'a');
    client->send(chunk);
    client->send(LogMessagePacket());
    chunk.chunkIndex = 1;
    chunk.data = QByteArray(476, 'b');
    client->send(chunk);
    ASSERT_TRUE(waitUntil([&] { return delegate.events.size() == 2; }));
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"begin 2 ../dir/name.bin 1500", "end ok"}));
    EXPECT_EQ(delegate.file, QByteArray(1024, 'a') + QByteArray(476, 'b'));
    EXPECT_EQ(delegate.typesFrom(id), (std::vector<int>{1, 140}));
}

struct BrokenUpload
{
    const char *name;
    std::function<void(TestClient &)> afterHeader;
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const BrokenUpload &c, std::ostream *os)
{
    *os << c.name;
}

class BrokenUploadTest : public ProcessorCommsTest, public ::testing::WithParamInterface<BrokenUpload>
{ };

TEST_P(BrokenUploadTest, EndsTheReceiveAsFailed)
{
    SocketId id = -1;
    auto client = connectPeer(&id);
    FileHeaderPacket header;
    header.fileSize = 2000;
    client->send(header);
    GetParam().afterHeader(*client);
    ASSERT_TRUE(waitUntil([&] { return delegate.events.size() >= 2; }));
    EXPECT_EQ(delegate.events[1], "end failed");
}

const BrokenUpload brokenUploads[] = {
    {"ChunkOutOfSequence",
     [](TestClient &client) {
         FileChunkPacket chunk;
         chunk.chunkIndex = 1;
         chunk.data = "x";
         client.send(chunk);
     }},
    // Chunks in every wrong order after a first good one: none may be taken as the next part.
    {"ChunkRepeated",
     [](TestClient &client) {
         FileChunkPacket chunk;
         chunk.data = QByteArray(1000, 'x');
         client.send(chunk);
         client.send(chunk);
     }},
    {"ChunkMissing",
     [](TestClient &client) {
         FileChunkPacket chunk;
         chunk.data = QByteArray(1000, 'x');
         client.send(chunk);
         chunk.chunkIndex = 2;
         client.send(chunk);
     }},
    {"ChunksSwapped",
     [](TestClient &client) {
         FileChunkPacket chunk;
         chunk.data = QByteArray(500, 'x');
         client.send(chunk);
         chunk.chunkIndex = 2;
         client.send(chunk);
         chunk.chunkIndex = 1;
         client.send(chunk);
         chunk.chunkIndex = 3;
         client.send(chunk);
     }},
    {"ChunkLongerThanTheFile",
     [](TestClient &client) {
         FileChunkPacket chunk;
         chunk.data = QByteArray(2001, 'x');
         client.send(chunk);
     }},
    {"InterleavedPacket", [](TestClient &client) { client.send(AlertMessagePacket()); }},
    {"SecondHeader", [](TestClient &client) { client.send(FileHeaderPacket()); }},
    {"ChunkSizeBeyondItsPayload",
     [](TestClient &client) {
         FileChunkPacket chunk;
         chunk.data = "abc";
         QByteArray frame = packetToByteArray(chunk);
         frame[10] = char(0xFF); // size field 0xFFFF
         frame[11] = char(0xFF);
         client.sendRaw(frame);
         client.send(AlertMessagePacket()); // the dropped chunk is followed by an interleaved packet
     }},
};

INSTANTIATE_TEST_SUITE_P(Files, BrokenUploadTest, ::testing::ValuesIn(brokenUploads),
                         [](const ::testing::TestParamInfo<BrokenUpload> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(ProcessorCommsTest, FilesFromOtherConnectionsAreIgnored)
{
    SocketId peer = -1;
    SocketId other = -1;
    auto peerClient = connectPeer(&peer);
    auto otherClient = connect(&other);
    FileHeaderPacket header;
    header.fileSize = 10;
    otherClient->send(header);
    otherClient->send(RebootPacket());
    ASSERT_TRUE(waitUntil([&] { return delegate.typesFrom(other).size() == 1; }));
    EXPECT_TRUE(delegate.events.empty());
}

TEST_F(ProcessorCommsTest, SendFileDeliversAHeaderAndNumberedChunks)
{
    SocketId id = -1;
    auto client = connectPeer(&id);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("data.bin"));
    // 2500 bytes in three chunks, and a file sent in several sends of many chunks.
    for (const int size : {2500, 200 * 1000}) {
        QByteArray content;
        for (int i = 0; i < size; ++i)
            content.append(char(i * 7 + i / 1024));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        }
        std::vector<uint64_t> positions;
        ProgressReporter progress([&](uint64_t done, uint64_t, void *) { positions.push_back(done); });
        ASSERT_TRUE(comms.sendFile(SocketIds::Peer, 13, path, "extra", &progress));
        // Progress is reported after each send of 64 chunks, between the stage's start and end.
        std::vector<uint64_t> expectedPositions{0};
        for (uint64_t sent = 64 * 1024; sent < uint64_t(size); sent += 64 * 1024)
            expectedPositions.push_back(sent);
        expectedPositions.push_back(uint64_t(size));
        EXPECT_EQ(positions, expectedPositions) << size;

        auto header = client->receive();
        ASSERT_TRUE(header);
        ASSERT_EQ(header->type(), FileHeaderPacket::PacketType);
        const auto &fileHeader = static_cast<const FileHeaderPacket &>(*header);
        EXPECT_EQ(fileHeader.fileName, QStringLiteral("data.bin"));
        EXPECT_EQ(fileHeader.fileSize, uint32_t(size));
        EXPECT_EQ(fileHeader.extraData, QByteArray("extra"));
        QByteArray received;
        const int chunks = (size + 1023) / 1024;
        for (int expectedIndex = 0; expectedIndex < chunks; ++expectedIndex) {
            auto packet = client->receive();
            ASSERT_TRUE(packet);
            ASSERT_EQ(packet->type(), FileChunkPacket::PacketType);
            const auto &chunk = static_cast<const FileChunkPacket &>(*packet);
            EXPECT_EQ(chunk.chunkIndex, expectedIndex);
            EXPECT_EQ(chunk.data.size(), std::min(1024, size - expectedIndex * 1024));
            received += chunk.data;
        }
        EXPECT_BYTES(received, content);
    }

    EXPECT_FALSE(comms.sendFile(SocketIds::Peer, 0, folder.filePath(QStringLiteral("missing")), {}, nullptr));
    // 4 GiB do not fit the header's size field: refused before the header (a sparse file).
    QFile huge(folder.filePath(QStringLiteral("huge")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(qint64(1) << 32));
    huge.close();
    EXPECT_FALSE(comms.sendFile(SocketIds::Peer, 0, huge.fileName(), {}, nullptr));
    QFile(folder.filePath(QStringLiteral("empty"))).open(QIODevice::WriteOnly);
    EXPECT_FALSE(comms.sendFile(SocketIds::Peer, 0, folder.filePath(QStringLiteral("empty")), {}, nullptr));
    EXPECT_TRUE(withoutHeartbeats(client->receiveTypes(100)).empty());
}

TEST_F(ProcessorCommsTest, AWaitInsideAHandlerReadsItsAnswerAndKeepsOtherPacketsForAfter)
{
    SocketId a = -1;
    SocketId b = -1;
    auto clientA = connect(&a);
    auto clientB = connect(&b);
    bool answered = false;
    std::vector<int> seenDuringWait;
    delegate.onPacket = [&](SocketId sender, const ProcessorCommsPacket &packet) {
        if (sender == a && packet.type() == ShutdownPacket::PacketType) {
            // Asks B and waits; meanwhile both clients send more.
            clientA->send(AlertMessagePacket());
            clientB->send(RebootPacket());
            clientB->send(RemoteTakeControlResponsePacket());
            answered = comms.waitForPacket(RemoteTakeControlResponsePacket::PacketType, 3000);
            seenDuringWait.assign(1, int(delegate.packets.size()));
        }
    };
    clientA->send(ShutdownPacket());
    ASSERT_TRUE(waitUntil([&] { return delegate.packets.size() == 3; }));
    EXPECT_TRUE(answered);
    EXPECT_EQ(seenDuringWait, std::vector<int>{1}); // nothing else reached the delegate during the wait
    EXPECT_EQ(delegate.maxDepth, 1);
    EXPECT_EQ(delegate.typesFrom(a), (std::vector<int>{12, 8}));
    EXPECT_EQ(delegate.typesFrom(b), (std::vector<int>{17}));
}

TEST_F(ProcessorCommsTest, ACancelledFileSendStopsAndTheClientGetsNoMoreChunks)
{
    SocketId id = -1;
    auto client = connectPeer(&id);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("data.bin"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1000 * 1000, 'd'));
    }
    std::unique_ptr<ProgressReporter> progress;
    uint64_t cancelledAt = 0;
    progress = std::make_unique<ProgressReporter>([&](uint64_t done, uint64_t, void *) {
        if (!cancelledAt) {
            cancelledAt = done;
            progress->cancel();
        }
    });
    EXPECT_FALSE(comms.sendFile(SocketIds::Peer, 2, path, {}, progress.get()));
    ASSERT_GT(cancelledAt, 0u);
    uint64_t received = 0;
    for (const auto &type : withoutHeartbeats(client->receiveTypes(300))) {
        if (type == FileChunkPacket::PacketType)
            received += 1024;
    }
    // What was reported sent came, and nothing after.
    EXPECT_EQ(received, cancelledAt);
}

// The header announces the size the file had when the send began: a file that shrinks meanwhile
// fails the send (the peer would wait for the rest), one that grows sends the announced bytes.
TEST_F(ProcessorCommsTest, AFileChangingWhileItIsSentSendsNoMoreThanAnnouncedAndFailsWhenShort)
{
    SocketId id = -1;
    auto client = connectPeer(&id);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("data.bin"));
    constexpr qint64 Size = 300 * 1000;
    struct Case
    {
        qint64 resizeTo;
        bool sent;
    };
    for (const Case c : {Case{100 * 1000, false}, Case{Size + 50 * 1000, true}}) {
        SCOPED_TRACE(c.resizeTo);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(int(Size), 'd'));
        }
        bool resized = false;
        ProgressReporter progress([&](uint64_t done, uint64_t, void *) {
            if (done > 0 && !resized)
                resized = QFile::resize(path, c.resizeTo);
        });
        EXPECT_EQ(comms.sendFile(SocketIds::Peer, 2, path, {}, &progress), c.sent);
        ASSERT_TRUE(resized);
        uint64_t received = 0;
        for (const auto &type : withoutHeartbeats(client->receiveTypes(300))) {
            if (type == FileChunkPacket::PacketType)
                ++received;
        }
        EXPECT_EQ(received, uint64_t(std::min(c.resizeTo, Size) + 1023) / 1024);
    }
}

TEST_F(ProcessorCommsTest, AWaitInsideAHandlerFindsItsAnswerInTheSameReceive)
{
    SocketId id = -1;
    auto client = connect(&id);
    bool answered = false;
    delegate.onPacket = [&](SocketId, const ProcessorCommsPacket &packet) {
        if (packet.type() == ShutdownPacket::PacketType)
            answered = comms.waitForPacket(RemoteTakeControlResponsePacket::PacketType, 3000);
    };
    // The answer was read ahead with the packet whose handler waits: it is in the reader, not in
    // the socket.
    client->sendRaw(packetToByteArray(ShutdownPacket()) + packetToByteArray(RemoteTakeControlResponsePacket()) +
                    packetToByteArray(RebootPacket()));
    ASSERT_TRUE(waitUntil([&] { return delegate.packets.size() == 2; }));
    EXPECT_TRUE(answered);
    EXPECT_EQ(delegate.typesFrom(id), (std::vector<int>{12, 17}));
}

TEST_F(ProcessorCommsTest, AWaitedPromptAnswerFromThePeerOwnConnectionIsRead)
{
    SocketId id = -1;
    auto client = connectPeer(&id);
    bool answered = false;
    delegate.onPacket = [&](SocketId sender, const ProcessorCommsPacket &packet) {
        if (packet.type() == ShutdownPacket::PacketType) {
            comms.sendPacket(sender, PromptMessagePacket());
            answered = comms.waitForPacket(PromptMessageResponsePacket::PacketType, 3000);
        }
    };
    int promptType = 0;
    std::thread peer([&] {
        client->send(ShutdownPacket());
        if (auto prompt = client->receive())
            promptType = prompt->type();
        PromptMessageResponsePacket response;
        response.answer = 1;
        client->send(response);
    });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    peer.join();
    EXPECT_EQ(promptType, PromptMessagePacket::PacketType);
    EXPECT_EQ(delegate.promptAnswers, std::vector<uint32_t>{1});
    EXPECT_EQ(delegate.typesFrom(id), (std::vector<int>{1, 12})); // the answer went no further
}

TEST_F(ProcessorCommsTest, AWaitKeepsThePeerAliveAndALateAnswerIsAnOrdinaryPacket)
{
    SocketId id = -1;
    auto client = connectPeer(&id);
    std::atomic<bool> waitEnded{false};
    std::thread answerer([&] {
        // Answers heartbeat requests during the wait, and the prompt only once it has ended.
        while (!waitEnded) {
            if (auto packet = client->receive(20)) {
                if (packet->type() == HeartbeatRequestPacket::PacketType)
                    client->send(HeartbeatResponsePacket());
            }
        }
        client->send(PromptMessageResponsePacket());
    });
    const bool answered = comms.waitForPacket(PromptMessageResponsePacket::PacketType, 600);
    waitEnded = true;
    answerer.join();
    EXPECT_FALSE(answered);
    EXPECT_TRUE(comms.isPeerConnected()); // six ticks of 100 ms passed
    ASSERT_TRUE(waitUntil([&] { return delegate.typesFrom(id).size() == 2; }));
    EXPECT_EQ(delegate.typesFrom(id), (std::vector<int>{1, 196}));
    EXPECT_TRUE(delegate.promptAnswers.empty());
}

TEST_F(ProcessorCommsTest, AConnectionClosedByItsOwnHandlerEndsTheBurstCleanly)
{
    SocketId a = -1;
    SocketId b = -1;
    auto clientA = connect(&a);
    auto clientB = connect(&b);
    delegate.onPacket = [&](SocketId sender, const ProcessorCommsPacket &) { comms.closeConnection(sender); };
    clientA->send(RebootPacket());
    clientA->send(RebootPacket());
    ASSERT_TRUE(clientA->waitClosed(2000));
    EXPECT_EQ(delegate.typesFrom(a), std::vector<int>{17});
    delegate.onPacket = nullptr;
    clientB->send(ShutdownPacket());
    ASSERT_TRUE(waitUntil([&] { return delegate.typesFrom(b).size() == 1; }));
}

TEST_F(ProcessorCommsTest, AHeartbeatCommsIdMovesTheConnectionToTheHeartbeatManager)
{
    SocketId id = -1;
    auto client = connect(&id);
    const QUuid pairing = QUuid::createUuid();
    RemoteIdPacket remoteId;
    remoteId.pairingId = pairing;
    client->sendRaw(packetToByteArray(HeartbeatCommsIdPacket()) + packetToByteArray(remoteId));
    ASSERT_TRUE(waitUntil([&] { return comms.connections().count(id) == 0; }));
    SocketId management = -1;
    auto managementClient = connect(&management);
    managementClient->send(remoteId);
    ASSERT_TRUE(waitUntil([&] { return comms.pairingId(management) == pairing; }));
    ASSERT_TRUE(waitUntil([&] { return comms.checkHeartbeatConnectionExists(management); }));
    EXPECT_TRUE(delegate.packets.empty());
}

TEST_F(ProcessorCommsTest, RemoteIdsPairAndANullIdClosesNothing)
{
    SocketId a = -1;
    auto clientA = connect(&a);
    RemoteIdPacket remoteId;
    remoteId.pairingId = QUuid::createUuid();
    clientA->send(remoteId);
    ASSERT_TRUE(waitUntil([&] { return comms.socketForPairingId(remoteId.pairingId) == a; }));
    SocketId b = -1;
    auto clientB = connect(&b);
    comms.cleanupConnectionUsingPairingId(QUuid());
    EXPECT_EQ(comms.connections(), (std::set<SocketId>{a, b}));
    EXPECT_EQ(comms.socketForPairingId(QUuid()), SocketIds::None);
    comms.cleanupConnectionUsingPairingId(remoteId.pairingId);
    EXPECT_EQ(comms.connections(), std::set<SocketId>{b});
    EXPECT_TRUE(clientA->waitClosed(1000));
}

TEST_F(ProcessorCommsTest, ReadErrorsCloseTheConnectionAndTellTheDelegate)
{
    SocketId id = -1;
    auto client = connectPeer(&id);
    client->sendRaw(packetToByteArray(RemoteIdPacket()).left(12));
    client->socket().close();
    ASSERT_TRUE(waitUntil([&] { return comms.connections().empty(); }));
    EXPECT_EQ(delegate.closed, std::vector<SocketId>{id});
    EXPECT_FALSE(comms.isPeerConnected());
}

// A client that closes its connection is logged as a close, one whose connection broke as an
// error with the error of the receive that failed, never a stale one.
TEST_F(ProcessorCommsTest, AClosedConnectionIsLoggedAsACloseAndABrokenOneWithItsError)
{
    expectConnectionEndsLogged(
        {{"closed", false, "was closed by the other end", "A network error occurred"},
         {"reset", true, "A network error occurred: 104 (Connection reset by peer)", "closed by the other end"}},
        [&] {
            SocketId id = -1;
            return connectPeer(&id);
        },
        [&] { return comms.connections().empty(); });
}

// The replication chunks handed on, as "total:data".
struct RecordingChunks : CommMessageReceiver
{
    void receive(const QUuid &, uint32_t total, const QByteArray &chunk) override
    {
        received.push_back(std::to_string(total) + ":" + chunk.toStdString());
    }
    std::vector<std::string> received;
};

TEST_F(ProcessorCommsTest, ReplicationChunksGoToTheReceiverOnlyFromAFullPeer)
{
    RecordingChunks chunks;
    comms.setCommMessageReceiver(&chunks);
    SocketId other = -1;
    auto otherClient = connect(&other);
    SocketId peer = -1;
    auto peerClient = connectPeer(&peer);
    CommMessagePacket message;
    message.totalLength = 3;
    message.data = "abc";
    otherClient->send(message);
    peerClient->send(message);
    ASSERT_TRUE(waitUntil([&] { return !chunks.received.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(chunks.received, std::vector<std::string>{"3:abc"});
    EXPECT_TRUE(delegate.typesFrom(other).empty());
    comms.setCommMessageReceiver(nullptr);
}

// What a system-only peer may not do is refused where it arrives, not only never sent to it: its
// replication chunks are dropped, and the same chunk from a full peer is taken.
TEST_F(ProcessorCommsTest, ReplicationChunksOfASystemOnlyPeerAreDroppedWhenTheyArrive)
{
    RecordingChunks chunks;
    comms.setCommMessageReceiver(&chunks);
    SocketId peer = -1;
    auto client = connectPeer(&peer, true);
    CommMessagePacket message;
    message.totalLength = 3;
    message.data = "abc";
    client->send(message);
    // A connection's packets are handled in order: once the log line after the chunk is in, the
    // chunk was handled.
    client->send(LogMessagePacket());
    ASSERT_TRUE(waitUntil([&] { return delegate.typesFrom(peer).size() == 2; }));
    EXPECT_EQ(delegate.typesFrom(peer), (std::vector<int>{1, 140}));
    EXPECT_TRUE(chunks.received.empty());

    SocketId full = -1;
    auto fullClient = connectPeer(&full);
    fullClient->send(message);
    ASSERT_TRUE(waitUntil([&] { return !chunks.received.empty(); }));
    EXPECT_EQ(chunks.received, std::vector<std::string>{"3:abc"});
    comms.setCommMessageReceiver(nullptr);
}

TEST(ProcessorCommsLifetimeTest, DestroyingTheTransportClosesEveryConnectionAndEndsTheHeartbeatThread)
{
    RecordingDelegate delegate;
    auto comms = std::make_unique<ProcessorComms>(&delegate, fastSettings());
    delegate.comms = comms.get();
    EXPECT_EQ(ProcessorComms::instance(), comms.get());
    TestListener listener;
    const uint16_t heartbeatPort = comms->startHeartbeatListening(listener.port() + 1, listener.port() + 40);
    ASSERT_NE(heartbeatPort, 0);
    SocketId a = -1;
    auto client = listener.connect(*comms, &a);
    TestClient heartbeatClient(heartbeatPort);
    RemoteIdPacket remoteId;
    remoteId.pairingId = QUuid::createUuid();
    heartbeatClient.send(remoteId);
    client->send(remoteId);
    ASSERT_TRUE(waitUntil([&] { return comms->checkHeartbeatConnectionExists(a); }));
    ProcessorComms::destroyInstance();
    comms.release();
    EXPECT_EQ(ProcessorComms::instance(), nullptr);
    EXPECT_TRUE(client->waitClosed(1000));
    EXPECT_TRUE(heartbeatClient.waitClosed(1000));
}

} // namespace
