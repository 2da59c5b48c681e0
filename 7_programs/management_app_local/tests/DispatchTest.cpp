// Remote management clients over loopback TCP: admission with its codes, take-over by a second
// client, the dispatch of the connected client's packets, and incoming files.
#include "management_app_local/tests/LoopbackClientTest.h"

#include "appengine/progress/ZentavoProgressHandler.h"
#include "os/threads/WaitClock.h"
#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/MessagePackets.h"
#include "processor_comms/RemoteIoMessageReceivedEvent.h"
#include "processor_comms/StatusPackets.h"
#include "processor_comms/tests/CommsTestSupport.h"
#include "remote_api/RemoteIoController.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using comms_test::TestClient;

class Dispatch : public LoopbackClientTest
{
protected:
    void TearDown() override
    {
        clients.clear();
        app().setRemoteClientClock(systemWaitClock());
        LoopbackClientTest::TearDown();
    }

    // The remote clients' delays and time-outs on a clock of the test's, which outlives every
    // timer that counts on it; moving it on runs the timer checks it posts.
    static ManualWaitClock &manualClock()
    {
        static ManualWaitClock clock;
        return clock;
    }
    static void useManualClock() { app().setRemoteClientClock(manualClock()); }
    static void advance(uint64_t ms)
    {
        manualClock().advanceMs(ms);
        QCoreApplication::processEvents();
    }

    struct Client
    {
        std::unique_ptr<TestClient> client;
        SocketId key = SocketIds::None;
    };

    Client &connectClient()
    {
        Client client;
        client.client = listener.connect(*comms, &client.key);
        clients.push_back(std::move(client));
        return clients.back();
    }

    // The next packet of the type, skipping heartbeat requests; null after the time.
    template<class P> std::unique_ptr<P> next(Client &client, int timeoutMs = 30000)
    {
        return nextOf<P>(*client.client, timeoutMs);
    }

    // Sends a connect request and returns the first answer's code (-1: none).
    int connectAnswer(Client &client, const QByteArray &digest = QByteArray(), int timeoutMs = 30000)
    {
        ConnectRequestPacket request;
        request.passwordDigest = digest;
        client.client->send(request);
        auto response = next<ConnectResponsePacket>(client, timeoutMs);
        lastResponse = response ? *response : ConnectResponsePacket();
        return response ? int(response->result) : -1;
    }

    std::deque<Client> clients;
    ConnectResponsePacket lastResponse;
};

TEST_F(Dispatch, AFreeUnitAdmitsTheClientAndTheScreenFollows)
{
    Client &a = connectClient();
    EXPECT_EQ(connectAnswer(a), LocalManagementApp::Accepted);
    EXPECT_TRUE(lastResponse.text.isEmpty()) << "no project is open";
    EXPECT_EQ(comms->connectedPeer(), a.key);
    EXPECT_TRUE(headless().isRemoteControlled());

    a.client->send(DisconnectPacket());
    EXPECT_TRUE(pumpUntil([&] { return comms->connectedPeer() == SocketIds::None; }));
    EXPECT_FALSE(headless().isRemoteControlled());
}

TEST_F(Dispatch, AHardwareErrorIsReportedWithItsCode)
{
    app().setHardwareErrorCode(0x10000);
    Client &a = connectClient();
    EXPECT_EQ(connectAnswer(a), LocalManagementApp::AcceptedWithHardwareError);
    EXPECT_EQ(lastResponse.hardwareErrorCode, 0x10000u);
    app().setHardwareErrorCode(0);
}

TEST_F(Dispatch, ABusyUnitRefusesAndKeepsNoPeer)
{
    ProgressReporter &busy = app().processorProgressHandler()->handler();
    busy.beginStage(2);
    Client &a = connectClient();
    EXPECT_EQ(connectAnswer(a), LocalManagementApp::Busy);
    EXPECT_EQ(comms->connectedPeer(), SocketIds::None);
    busy.endStage();
}

TEST_F(Dispatch, APasswordProtectedUnitChecksTheDigest)
{
    const QByteArray right = QCryptographicHash::hash("secret", QCryptographicHash::Md5);
    ProcessorProperties::instance()->setAuthDigest(right);
    Client &a = connectClient();
    EXPECT_EQ(connectAnswer(a), LocalManagementApp::PasswordRequired);
    EXPECT_EQ(connectAnswer(a, QCryptographicHash::hash("guess", QCryptographicHash::Md5)),
              LocalManagementApp::PasswordWrong);
    EXPECT_EQ(comms->connectedPeer(), SocketIds::None);
    EXPECT_EQ(connectAnswer(a, right), LocalManagementApp::Accepted);
    EXPECT_EQ(comms->connectedPeer(), a.key);
}

TEST_F(Dispatch, RepeatedWrongPasswordsAreAnsweredEverMoreSlowly)
{
    useManualClock();
    const QByteArray right = QCryptographicHash::hash("secret", QCryptographicHash::Md5);
    ProcessorProperties::instance()->setAuthDigest(right);
    Client &a = connectClient();
    const QByteArray wrong = QCryptographicHash::hash("guess", QCryptographicHash::Md5);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(connectAnswer(a, wrong), LocalManagementApp::PasswordWrong);
    EXPECT_EQ(app().delayedConnectAnswers(), 0);
    EXPECT_EQ(app().authenticationDelayMs(comms_test::Loopback), 1000);

    // The fourth answer waits a second: it is still held a millisecond before, and comes after.
    ConnectRequestPacket request;
    request.passwordDigest = wrong;
    a.client->send(request);
    ASSERT_TRUE(pumpUntil([] { return app().delayedConnectAnswers() == 1; }));
    EXPECT_EQ(app().authenticationDelayMs(comms_test::Loopback), 2000);
    advance(999);
    EXPECT_EQ(app().delayedConnectAnswers(), 1);
    advance(1);
    auto answer = next<ConnectResponsePacket>(a);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, LocalManagementApp::PasswordWrong);
    EXPECT_EQ(app().delayedConnectAnswers(), 0);

    // A success is answered at once and resets the count.
    EXPECT_EQ(connectAnswer(a, right), LocalManagementApp::Accepted);
    EXPECT_EQ(app().delayedConnectAnswers(), 0);
    EXPECT_EQ(app().authenticationDelayMs(comms_test::Loopback), 0);
}

TEST_F(Dispatch, ASecondClientWaitsForTheConnectedOnesAnswer)
{
    const struct
    {
        bool declined;
        int code;
    } cases[] = {{false, LocalManagementApp::TakeOverAllowed}, {true, LocalManagementApp::TakeOverRefused}};
    Client &a = connectClient();
    ASSERT_EQ(connectAnswer(a), LocalManagementApp::Accepted);
    for (const auto &row : cases) {
        SCOPED_TRACE(row.declined);
        Client &b = connectClient();
        EXPECT_EQ(connectAnswer(b), LocalManagementApp::TakeOverForwarded);
        auto ask = next<RemoteTakeControlRequestPacket>(a);
        ASSERT_TRUE(ask);
        EXPECT_EQ(ask->reason, 0);
        EXPECT_EQ(app().pendingConnectKey(), b.key);

        Client &c = connectClient();
        EXPECT_EQ(connectAnswer(c), LocalManagementApp::Refused) << "only one request can wait";
        EXPECT_EQ(app().pendingConnectKey(), b.key);

        RemoteTakeControlResponsePacket answer;
        answer.declined = row.declined;
        a.client->send(answer);
        auto second = next<ConnectResponsePacket>(b);
        ASSERT_TRUE(second);
        EXPECT_EQ(second->result, row.code);
        EXPECT_EQ(app().pendingConnectKey(), SocketIds::None);
        EXPECT_FALSE(app().isTakeControlTimerRunning());
        // The connected client stays connected either way.
        EXPECT_EQ(comms->connectedPeer(), a.key);
    }
}

TEST_F(Dispatch, AnUnansweredTakeOverEndsWithCode7AfterTheTimeout)
{
    useManualClock();
    Client &a = connectClient();
    ASSERT_EQ(connectAnswer(a), LocalManagementApp::Accepted);
    Client &b = connectClient();
    EXPECT_EQ(connectAnswer(b), LocalManagementApp::TakeOverForwarded);
    // Still waiting a millisecond before the 20 s, answered at them.
    advance(LocalManagementApp::TakeControlTimeoutMs - 1);
    EXPECT_TRUE(app().isTakeControlTimerRunning());
    EXPECT_EQ(app().pendingConnectKey(), b.key);
    advance(1);
    auto late = next<ConnectResponsePacket>(b);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->result, LocalManagementApp::Refused);
    EXPECT_EQ(app().pendingConnectKey(), SocketIds::None);
    EXPECT_FALSE(app().isTakeControlTimerRunning());
}

TEST_F(Dispatch, ADisconnectDuringATakeOverLetsTheWaitingClientIn)
{
    Client &a = connectClient();
    ASSERT_EQ(connectAnswer(a), LocalManagementApp::Accepted);
    Client &b = connectClient();
    ASSERT_EQ(connectAnswer(b), LocalManagementApp::TakeOverForwarded);
    a.client->send(DisconnectPacket());
    auto second = next<ConnectResponsePacket>(b);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->result, LocalManagementApp::TakeOverAllowed);
    EXPECT_EQ(comms->connectedPeer(), SocketIds::None);
    EXPECT_EQ(connectAnswer(b), LocalManagementApp::Accepted);
}

TEST_F(Dispatch, TheWaitingClientCanCancel)
{
    Client &a = connectClient();
    ASSERT_EQ(connectAnswer(a), LocalManagementApp::Accepted);
    Client &b = connectClient();
    ASSERT_EQ(connectAnswer(b), LocalManagementApp::TakeOverForwarded);
    ASSERT_TRUE(next<RemoteTakeControlRequestPacket>(a));
    b.client->send(CancelRemoteTakeControlPacket());
    EXPECT_TRUE(next<CancelRemoteTakeControlPacket>(a));
    EXPECT_EQ(app().pendingConnectKey(), SocketIds::None);
    EXPECT_FALSE(app().isTakeControlTimerRunning());
}

TEST_F(Dispatch, PacketsFromAnotherConnectionThanThePeerAreIgnored)
{
    Client &a = connectClient();
    ASSERT_EQ(connectAnswer(a), LocalManagementApp::Accepted);
    Client &stranger = connectClient();
    stranger.client->send(DisconnectPacket());
    stranger.client->send(DateTimeRequestPacket());
    EXPECT_FALSE(next<DateTimePacket>(stranger, 300));
    EXPECT_EQ(comms->connectedPeer(), a.key);
    // The peer is served.
    a.client->send(DateTimeRequestPacket());
    EXPECT_TRUE(next<DateTimePacket>(a));
}

TEST_F(Dispatch, AttributesAreServedToAnyConnection)
{
    Client &stranger = connectClient();
    stranger.client->send(ProcessorAtrributesRequestPacket());
    EXPECT_TRUE(next<ProcessorAtrributesResponsePacket>(stranger));
}

TEST_F(Dispatch, AClientPairedForHeartbeatsWithoutAHeartbeatConnectionIsRefusedAndClosed)
{
    Client &a = connectClient();
    RemoteIdPacket pairing;
    pairing.pairingId = QUuid::createUuid();
    a.client->send(pairing);
    EXPECT_TRUE(pumpUntil([&] { return !comms->pairingId(a.key).isNull(); }));
    EXPECT_EQ(connectAnswer(a), LocalManagementApp::Refused);
    EXPECT_TRUE(a.client->waitClosed(3000));
    EXPECT_EQ(comms->connectedPeer(), SocketIds::None);
}

TEST_F(Dispatch, AtExitTheConnectedClientIsToldFirst)
{
    inProcessOfItsOwn([this] {
        Client &a = connectClient();
        ASSERT_EQ(connectAnswer(a), LocalManagementApp::Accepted);
        app().shutdownRemoteSide();
        EXPECT_EQ(comms->connectedPeer(), SocketIds::None);
        EXPECT_TRUE(next<DisconnectPacket>(a));
        EXPECT_FALSE(headless().isRemoteControlled());
    });
}

TEST_F(Dispatch, TheUnitsUserTakesControl)
{
    Client &a = connectClient();
    ASSERT_EQ(connectAnswer(a), LocalManagementApp::Accepted);
    Client &b = connectClient();
    ASSERT_EQ(connectAnswer(b), LocalManagementApp::TakeOverForwarded);
    LocalManagementApp::takeControlAction()->trigger();
    auto refused = next<ConnectResponsePacket>(b);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->result, LocalManagementApp::Refused);
    EXPECT_TRUE(next<DisconnectPacket>(a));
    EXPECT_EQ(comms->connectedPeer(), SocketIds::None);
}

TEST_F(Dispatch, AlertsGoToTheConnectedClientInsteadOfTheScreen)
{
    headless().clear();
    app().showMessage(QStringLiteral("Title"), QStringLiteral("On the unit"));
    EXPECT_EQ(headless().boxes().size(), 1u);
    Client &a = connectClient();
    ASSERT_EQ(connectAnswer(a), LocalManagementApp::Accepted);
    app().showMessage(QStringLiteral("Title"), QStringLiteral("To the client"));
    auto alert = next<AlertMessagePacket>(a);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, QStringLiteral("Title"));
    EXPECT_EQ(alert->text, QStringLiteral("To the client"));
    EXPECT_EQ(headless().boxes().size(), 1u);
}

TEST_F(Dispatch, ARemoteControlResultWithoutAClientStillReachesTheApplication)
{
    RemoteIoMessageReceivedEvent event(true);
    app().event(&event);
    Client &a = connectClient();
    ASSERT_EQ(connectAnswer(a), LocalManagementApp::Accepted);
    QCoreApplication::sendEvent(&app(), &event);
    auto result = next<RemoteIoPacket>(a);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->success);
}

// Incoming files, through the delegate operations that the transport calls.
TEST_F(Dispatch, IncomingFilesAreWrittenOnlyUnderPlainNamesAndTheirAnnouncedSize)
{
    const QByteArray data("project bytes");
    const QString projects = projectsDirectory();
    ASSERT_TRUE(QDir().mkpath(projects));

    // Type 0: into the project library folder.
    ASSERT_TRUE(app().beginFileReceive(0, QStringLiteral("show.zpr"), uint32_t(data.size()), QByteArray()));
    EXPECT_TRUE(app().receiveFileChunk(data.constData(), uint32_t(data.size())));
    app().endFileReceive(true);
    QFile written(projects + QStringLiteral("/show.zpr"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), data);

    // Type 3 is taken into the incoming-files folder; type 4 is refused.
    EXPECT_TRUE(app().beginFileReceive(3, QStringLiteral("firmware.tgz"), 10, QByteArray()));
    app().endFileReceive(false);
    EXPECT_FALSE(app().beginFileReceive(4, QStringLiteral("x.bin"), 10, QByteArray()));
    EXPECT_FALSE(app().beginFileReceive(0, QStringLiteral("empty.zpr"), 0, QByteArray()));

    const char *unsafe[] = {"../escape.zpr", "/tmp/absolute.zpr", "sub/name.zpr", "..", ".", "a\\b.zpr", ""};
    for (const char *name : unsafe)
        EXPECT_FALSE(app().beginFileReceive(0, QString::fromLatin1(name), 4, QByteArray())) << name;
    EXPECT_FALSE(QFile::exists(projects + QStringLiteral("/../escape.zpr")));

    // More data than announced drops the file.
    ASSERT_TRUE(app().beginFileReceive(0, QStringLiteral("short.zpr"), 4, QByteArray()));
    EXPECT_FALSE(app().receiveFileChunk(data.constData(), uint32_t(data.size())));
    EXPECT_FALSE(app().receiveFileChunk(data.constData(), 1));
    app().endFileReceive(true);
    EXPECT_FALSE(QFile::exists(projects + QStringLiteral("/short.zpr")));

    // Less data than announced is not committed either.
    ASSERT_TRUE(app().beginFileReceive(0, QStringLiteral("cut.zpr"), 100, QByteArray()));
    EXPECT_TRUE(app().receiveFileChunk(data.constData(), uint32_t(data.size())));
    app().endFileReceive(true);
    EXPECT_FALSE(QFile::exists(projects + QStringLiteral("/cut.zpr")));
}

// Two pack uploads of one name, the first still waiting to be installed: each keeps its own file.
TEST_F(Dispatch, TwoUploadsOfOneNameKeepTheirOwnFiles)
{
    ASSERT_NE(app().importFilesFolder(), nullptr);
    QStringList paths;
    for (const QByteArray &data : {QByteArray("first pack"), QByteArray("second pack")}) {
        ASSERT_TRUE(app().beginFileReceive(5, QStringLiteral("pack.ldx"), uint32_t(data.size()), QByteArray()));
        EXPECT_TRUE(app().receiveFileChunk(data.constData(), uint32_t(data.size())));
        app().endFileReceive(true);
    }
    QDirIterator files(app().importFilesFolder()->path(), {QStringLiteral("pack.ldx")}, QDir::Files,
                       QDirIterator::Subdirectories);
    QByteArrayList contents;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        contents << file.readAll();
    }
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, QByteArrayList({"first pack", "second pack"}));
}

} // namespace
