// The comm message conduit over the transport and a loopback client: replication messages out to
// the peer in one piece per block, pieces from the peer joined again, and what a peer cannot make
// the unit hold.

#include "CommsTestSupport.h"

#include "processor_comms/CommMessageConduit.h"
#include "processor_comms/MessagePackets.h"

#include "comm/MessageWriter.h"
#include "comm/Replication.h"
#include "comm/tests/MessageTestSupport.h"
#include "comm/tests/ReplicaContent.h"
#include "testing/Bytes.h"
#include "testing/LogCapture.h"

#include <QProcess>

namespace {

using namespace comms_test;

const QUuid DatabaseUuid("{5a1e0000-0000-4000-8000-000000000045}");

// A heartbeat interval long enough that a client which never answers stays the peer.
ProcessorCommsSettings quietSettings()
{
    ProcessorCommsSettings settings = fastSettings();
    settings.heartbeatIntervalMs = 60000;
    return settings;
}

CommMessagePacket piece(const QUuid &id, uint32_t total, const QByteArray &data)
{
    CommMessagePacket packet;
    packet.messageId = id;
    packet.totalLength = total;
    packet.data = data;
    return packet;
}

class CommMessageConduitTest : public ::testing::Test
{
protected:
    CommMessageConduitTest() : comms(&delegate, quietSettings()), conduit(comms.commMessageConduit())
    {
        delegate.comms = &comms;
        conduit.setReceiver(&receiver);
    }
    ~CommMessageConduitTest() override { conduit.setReceiver(nullptr); }

    std::unique_ptr<TestClient> connectPeer(SocketId *id, bool systemOnly = false)
    {
        auto client = listener.connect(comms, id);
        ConnectRequestPacket request;
        request.systemOnly = systemOnly;
        client->send(request);
        EXPECT_TRUE(waitUntil([&] { return comms.connectedPeer() == *id; }));
        return client;
    }

    // The replication pieces the client receives within the time.
    std::vector<CommMessagePacket> receivePieces(TestClient &client, int timeoutMs)
    {
        std::vector<CommMessagePacket> pieces;
        const uint64_t endMs = monotonicMs() + uint64_t(timeoutMs);
        while (monotonicMs() < endMs) {
            std::unique_ptr<ProcessorCommsPacket> packet = client.receive(int(endMs - monotonicMs()));
            if (!packet)
                break;
            if (packet->type() == CommMessagePacket::PacketType)
                pieces.push_back(static_cast<const CommMessagePacket &>(*packet));
        }
        return pieces;
    }

    // Sends the pieces from the client and lets the unit read them.
    void sendPieces(TestClient &client, const std::vector<CommMessagePacket> &pieces)
    {
        for (const CommMessagePacket &packet : pieces)
            client.send(packet);
        const size_t before = delegate.packets.size();
        client.send(AlertMessagePacket()); // a marker behind the pieces
        ASSERT_TRUE(waitUntil([&] { return delegate.packets.size() > before; }));
    }

    RecordingDelegate delegate;
    ProcessorComms comms;
    CommMessageConduit &conduit;
    comm_test::RecordingReceiver receiver;
    TestListener listener;
};

TEST_F(CommMessageConduitTest, MessageGoesToThePeerAsOnePiecePerBlock)
{
    SocketId id = -1;
    auto client = connectPeer(&id);
    Comm::MessageWriter writer;
    comm_test::buildMessage(writer, DatabaseUuid, 7, 2500); // 2520 bytes: three blocks
    const QByteArray whole = Comm::joinedMessage(writer.buffer());
    ASSERT_EQ(whole.size(), 2520);
    EXPECT_TRUE(conduit.send(QVariant(), writer));

    const std::vector<CommMessagePacket> pieces = receivePieces(*client, 500);
    ASSERT_EQ(pieces.size(), 3u);
    QByteArray joined;
    for (const CommMessagePacket &packet : pieces) {
        EXPECT_EQ(packet.messageId, pieces[0].messageId);
        EXPECT_EQ(packet.totalLength, 2520u);
        joined += packet.data;
    }
    EXPECT_EQ(pieces[0].data.size(), 1014);
    EXPECT_BYTES(joined, whole);

    // The next message has an id of its own.
    EXPECT_TRUE(conduit.send(QVariant(), writer));
    const std::vector<CommMessagePacket> again = receivePieces(*client, 500);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_NE(again[0].messageId, pieces[0].messageId);
}

TEST_F(CommMessageConduitTest, WithoutAFullPeerAMessageIsDroppedAndSendSucceeds)
{
    SocketId other = -1;
    auto bystander = listener.connect(comms, &other);
    Comm::MessageWriter writer;
    comm_test::buildMessage(writer, DatabaseUuid, 7, 10);
    EXPECT_TRUE(conduit.send(QVariant(), writer)); // no peer
    SocketId id = -1;
    auto systemClient = connectPeer(&id, true);
    EXPECT_TRUE(conduit.send(QVariant(), writer)); // a system-only peer
    EXPECT_TRUE(receivePieces(*systemClient, 300).empty());
    EXPECT_TRUE(receivePieces(*bystander, 50).empty());

    Comm::MessageWriter closed; // a message whose stream was never opened
    EXPECT_FALSE(conduit.send(QVariant(), closed));
}

TEST_F(CommMessageConduitTest, PiecesFromThePeerAreJoinedIntoWholeMessages)
{
    SocketId id = -1;
    auto client = connectPeer(&id);
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    // Three pieces of one message, interleaved with the two of another, then a message of one piece.
    sendPieces(*client, {piece(a, 9, "abc"), piece(b, 4, "wx"), piece(a, 9, "def")});
    EXPECT_TRUE(receiver.messages().empty());
    EXPECT_EQ(conduit.pendingCount(), 2);
    sendPieces(*client, {piece(b, 4, "yz"), piece(a, 9, "ghi"), piece(QUuid::createUuid(), 1, "!")});
    const auto messages = receiver.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].first, QByteArray("wxyz"));
    EXPECT_EQ(messages[1].first, QByteArray("abcdefghi"));
    EXPECT_EQ(messages[2].first, QByteArray("!"));
    for (const auto &message : messages)
        EXPECT_FALSE(message.second.isValid()); // the peer the replicated databases are enabled for
    EXPECT_EQ(conduit.pendingCount(), 0);
}

TEST_F(CommMessageConduitTest, CorruptPiecesDropTheirMessage)
{
    testing_support::LogCapture log;
    SocketId id = -1;
    auto client = connectPeer(&id);
    const QUuid changed = QUuid::createUuid();
    const QUuid overrun = QUuid::createUuid();
    // A total that changes, and a piece that runs past its total: neither message is delivered,
    // and later pieces of the same id open a new message that cannot complete either.
    sendPieces(*client, {piece(changed, 10, "12345"), piece(changed, 11, "67890"), piece(overrun, 4, "12345")});
    EXPECT_TRUE(log.contains("Total length changed in comm transaction")) << log.text();
    EXPECT_EQ(conduit.pendingCount(), 0);
    sendPieces(*client, {piece(changed, 10, "67890")});
    EXPECT_TRUE(receiver.messages().empty());
}

TEST_F(CommMessageConduitTest, PiecesBeforeAReceiverAndPendingMessagesOfAFormerPeerAreForgotten)
{
    SocketId id = -1;
    auto client = connectPeer(&id);
    const QUuid early = QUuid::createUuid();
    conduit.setReceiver(nullptr);
    sendPieces(*client, {piece(early, 6, "abc")});
    EXPECT_EQ(conduit.pendingCount(), 0); // dropped, no entry made
    conduit.setReceiver(&receiver);
    sendPieces(*client, {piece(early, 6, "def")});
    EXPECT_TRUE(receiver.messages().empty());
    EXPECT_EQ(conduit.pendingCount(), 1);

    comms.setConnectedPeer(SocketIds::None, false);
    EXPECT_EQ(conduit.pendingCount(), 0);
}

TEST_F(CommMessageConduitTest, NeverCompletedMessagesStayBounded)
{
    SocketId id = -1;
    auto client = connectPeer(&id);
    const QByteArray filler(1000, 'f');
    std::vector<CommMessagePacket> pieces;
    for (int i = 0; i < 1000; ++i)
        pieces.push_back(piece(QUuid::createUuid(), 64u << 20, filler)); // each announces 64 MiB
    sendPieces(*client, pieces);
    EXPECT_LE(conduit.pendingCount(), Comm::MessageReassembler::DefaultMaxPendingMessages);
    // The conduit still joins a message after them.
    sendPieces(*client, {piece(QUuid::createUuid(), 2, "ok")});
    ASSERT_EQ(receiver.messages().size(), 1u);
    EXPECT_EQ(receiver.messages()[0].first, QByteArray("ok"));
}

// The program's replication between this process, behind the transport, and the replication peer
// program, whose TCP conduit speaks the same framed pieces as a management client.
class ReplicationOverTheConduitTest : public CommMessageConduitTest
{
protected:
    void SetUp() override
    {
        conduit.setReceiver(nullptr);
        comm_test::ProbeObject::registerClass();
        databaseId = Archive::createDatabase(comm_test::replicaSettings(), comm_test::replicaTable());
        Archive::setDatabaseUuid(uuid, databaseId);
        replication.setStepTimeoutMs(2000);
        replication.registerDatabase(databaseId);
        replication.enable(databaseId, QVariant(), Comm::SynchroCallback());
        replication.setSending(databaseId, true);
        replication.attachConduit(&conduit);

        ASSERT_TRUE(listening.create(true, SocketOption::ReuseAddress));
        ASSERT_TRUE(listening.bind(SocketAddress::fromAddressAndPort(Loopback, 0)));
        ASSERT_TRUE(listening.listen(-1));
        peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        peer.start(QStringLiteral(REPLICATION_PEER_PROGRAM),
                   {QString::number(listening.localAddress().port()), uuid.toString()});
        ASSERT_TRUE(peer.waitForStarted(10000));
        ASSERT_EQ(listening.waitReadable(10000), 1);
        SocketAddress from;
        const Socket accepted = listening.accept(&from);
        ASSERT_TRUE(accepted.isValid());
        comms.addConnection(accepted);
        comms.setConnectedPeer(accepted.handle(), false);
        ASSERT_TRUE(command(QStringLiteral("dump")).startsWith(QStringLiteral("state")));
    }

    void TearDown() override
    {
        if (peer.state() == QProcess::Running) {
            peer.write("quit\n");
            if (!peer.waitForFinished(10000))
                peer.kill();
        }
        replication.detachConduit();
        replication.setSending(databaseId, false);
        replication.disable(databaseId);
        replication.unregisterDatabase(databaseId);
        comms.stop();
        listening.close();
        Archive::destroyDatabase(databaseId);
        Archive::setCurrentDatabaseId(Archive::INVALID_ID);
    }

    // One command to the peer and its answer, with the unit's event loop running meanwhile.
    QString command(const QString &line)
    {
        peer.write((line + QLatin1Char('\n')).toUtf8());
        waitUntil([&] { return peer.canReadLine() || (peer.waitForReadyRead(5) && peer.canReadLine()); }, 10000);
        return QString::fromUtf8(peer.readLine()).trimmed();
    }

    bool peerEqualWithin(int timeoutMs = 10000)
    {
        return waitUntil(
            [&] { return command(QStringLiteral("dump")).mid(6) == comm_test::describeDatabase(databaseId); },
            timeoutMs);
    }

    QUuid uuid = QUuid::createUuid();
    Archive::DatabaseId databaseId = Archive::INVALID_ID;
    Comm::Replication replication;
    Socket listening;
    QProcess peer;
};

TEST_F(ReplicationOverTheConduitTest, CommitsArriveEqualBothWays)
{
    const Archive::ObjectId id = comm_test::addProbe(databaseId, 1);
    comm_test::edit(databaseId, [&] {
        Archive::ObjectPtr object = Archive::editObject(comm_test::ContentArray, id, databaseId);
        object.as<comm_test::ProbeObject>()->name = QString(3000, QLatin1Char('n')); // a message of many blocks
    });
    EXPECT_TRUE(peerEqualWithin()) << comm_test::describeDatabase(databaseId).toStdString();
    ASSERT_EQ(command(QStringLiteral("add 3 7")), QStringLiteral("ok 0"));
    EXPECT_TRUE(waitUntil([&] { return Archive::objectCount(comm_test::SmallArray, databaseId) == 1; }, 10000));
    EXPECT_TRUE(peerEqualWithin());
    // The peer synchronises with the unit, whose answers go back through the conduit.
    EXPECT_EQ(command(QStringLiteral("sync 5000")), QStringLiteral("result 0"));
}

} // namespace
