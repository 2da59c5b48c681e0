// A reboot or shutdown request over real TCP, with the program's registry: the reply has reached
// the client's socket before the request queued to the application runs, and a request refused
// for its password queues nothing and counts against the client's address.

#include "SpinUntil.h"

#include "servers/TelnetServer.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/controller/EndPointRegistry.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include "os/threads/WaitClock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <memory>
#include <vector>

using namespace RemoteApi;
using server_test::spinUntil;

namespace {

class TelnetServerPowerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initialiseRegistry();
        ProcessorProperties::create();
        RemoteIoController::Services services;
        services.lockOutClock = &clock;
        services.powerRequest = [this](RemoteIoController::PowerAction action, const QByteArray &) {
            // What has reached the client by now, without reading it: what its socket took in
            // already, then what waits in the system.
            QByteArray waiting(4096, '\0');
            const ssize_t n =
                ::recv(int(client.socketDescriptor()), waiting.data(), waiting.size(), MSG_PEEK | MSG_DONTWAIT);
            waiting.truncate(n > 0 ? int(n) : 0);
            calls.push_back({action, client.peek(client.bytesAvailable()) + waiting});
        };
        controller = std::make_unique<RemoteIoController>(std::set<int>{RemoteIoController::TelnetServer}, services);
        TelnetServer::Options options;
        // Never a port of the machine's own network.
        options.port = 0;
        options.address = QHostAddress::LocalHost;
        options.clock = &clock;
        controller->setServerFactory(RemoteIoController::TelnetServer, [options](RemoteIoController &remote) {
            return std::make_unique<TelnetServer>(remote, options);
        });
        ASSERT_TRUE(controller->createServer(ServerKind::Telnet));
        ASSERT_TRUE(controller->startServer(ServerKind::Telnet));
        auto *server = dynamic_cast<TelnetServer *>(controller->server(ServerKind::Telnet));
        ASSERT_NE(server, nullptr);
        client.connectToHost(QHostAddress::LocalHost, server->listeningPort());
        ASSERT_TRUE(spinUntil([this] {
            received += client.readAll();
            return received.endsWith(" connected to server!\n");
        })) << received.constData();
        received.clear();
    }
    void TearDown() override
    {
        client.abort();
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProcessorProperties::destroy();
        initialiseRegistry();
    }

    void send(const QByteArray &line)
    {
        client.write(line);
        client.flush();
    }
    bool waitForReply(const QByteArray &text)
    {
        return spinUntil([&] {
            received += client.readAll();
            return received.contains(text);
        });
    }

    struct Call
    {
        RemoteIoController::PowerAction action;
        QByteArray arrived;
    };
    ManualWaitClock clock;
    std::unique_ptr<RemoteIoController> controller;
    QTcpSocket client;
    QByteArray received;
    std::vector<Call> calls;
};

TEST_F(TelnetServerPowerTest, TheReplyIsWithTheClientBeforeTheRequestRuns)
{
    send("set system/actions/reboot=now\n");
    ASSERT_TRUE(spinUntil([this] { return !calls.empty(); }));
    EXPECT_EQ(calls[0].action, RemoteIoController::PowerAction::Reboot);
    EXPECT_TRUE(calls[0].arrived.contains("reboot=System reboot requested"))
        << "at the call the client held: " << calls[0].arrived.constData();
    EXPECT_TRUE(waitForReply("System reboot requested"));
}

TEST_F(TelnetServerPowerTest, AWrongPasswordQueuesNothingAndTheThirdLocksTheAddressOut)
{
    ProcessorProperties::instance()->setAuthDigest(QCryptographicHash::hash("secret", QCryptographicHash::Md5));
    // The session's own login comes first.
    send("login secret\n");
    ASSERT_TRUE(waitForReply("Logged in"));
    for (int i = 0; i < 3; ++i) {
        received.clear();
        send("set system/actions/shutdown=guess\n");
        ASSERT_TRUE(waitForReply("Wrong password")) << received.constData();
        EXPECT_TRUE(received.startsWith("Access denied")) << received.constData();
    }
    received.clear();
    send("set system/actions/shutdown=secret\n");
    ASSERT_TRUE(waitForReply("Too many failed logins")) << received.constData();
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls.empty());
}

} // namespace
