// A telnet client deletes and captures stored frames over real TCP (a free loopback port) against
// the real frame-store endpoints over a project: the client's address reaches the handlers and
// stands in the log line of each action, which asks no question.

#include "OverrideProject.h"
#include "SpinUntil.h"

#include "servers/TelnetServer.h"

#include "command_helpers/FrameStoreDirectory.h"
#include "os/threads/WaitClock.h"
#include "testing/LogCapture.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace RemoteApi;
using server_test::spinUntil;

namespace {

class TelnetFrameStore : public endpoint_test::OverrideProjectTest
{
protected:
    void SetUp() override
    {
        OverrideProjectTest::SetUp();
        TelnetServer::Options options;
        options.clock = &clock;
        options.port = 0;
        options.address = QHostAddress::LocalHost;
        telnet = std::make_unique<RemoteIoController>(std::set<int>{RemoteIoController::TelnetServer});
        telnet->setServerFactory(RemoteIoController::TelnetServer, [options](RemoteIoController &remote) {
            return std::make_unique<TelnetServer>(remote, options);
        });
        ASSERT_TRUE(telnet->createServer(ServerKind::Telnet));
        ASSERT_TRUE(telnet->startServer(ServerKind::Telnet));
        const auto *server = dynamic_cast<TelnetServer *>(telnet->server(ServerKind::Telnet));
        ASSERT_NE(server, nullptr);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, server->listeningPort());
        ASSERT_TRUE(spinUntil([this] { return received.endsWith(" connected to server!\n"); })) << received.data();
        received.clear();
    }
    void TearDown() override
    {
        socket.abort();
        telnet.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OverrideProjectTest::TearDown();
    }
    // Sends one command line and waits for the reply that ends with replyEnd.
    QByteArray exchange(const QByteArray &line, const QByteArray &replyEnd)
    {
        received.clear();
        socket.write(line);
        socket.flush();
        EXPECT_TRUE(spinUntil([&] { return received.endsWith(replyEnd); }))
            << line.data() << " got: " << received.data();
        return std::exchange(received, {});
    }

    ManualWaitClock clock;
    std::unique_ptr<RemoteIoController> telnet;
    QTcpSocket socket;
    QByteArray received;
};

TEST_F(TelnetFrameStore, TheClientsAddressReachesTheLogOfEachAction)
{
    storeFrame(5, QStringLiteral("Fallback"));
    testing_support::LogCapture log;
    exchange("set override/test-pattern/frame-store/delete-frame=5\n", "deleted\n");
    EXPECT_FALSE(isFrameUserNumberTaken(5));
    EXPECT_TRUE(log.contains("telnet client 127.0.0.1 deleted frame 5 (\"Fallback\")")) << log.text();

    const QByteArray missing = exchange("set override/test-pattern/frame-store/delete-frame=5\n", "project");
    EXPECT_NE(missing.indexOf("Frame number does not exist in project"), -1) << missing.data();

    log.clear();
    exchange("set override/test-pattern/frame-store/capture-frame=3\n", "Requested\n");
    EXPECT_TRUE(log.contains("telnet client 127.0.0.1 requested a capture into frame 3")) << log.text();
}

} // namespace
