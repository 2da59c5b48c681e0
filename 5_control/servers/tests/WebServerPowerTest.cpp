// A reboot request over HTTP, with the program's registry: the reply has reached the client's
// socket before the request queued to the application runs (a worker thread writes it after the
// operation returned); with the unit's password, curl's wrong password in the value answers 401
// with "Wrong password" and queues nothing, the right one answers 200 and queues the reboot.

#include "SpinUntil.h"

#include "servers/WebServer.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/controller/EndPointRegistry.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include "os/threads/WaitClock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QProcess>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

using namespace RemoteApi;
using server_test::spinUntil;

namespace {

class WebServerPowerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initialiseRegistry();
        ProcessorProperties::create()->setAuthDigest(QCryptographicHash::hash("secret", QCryptographicHash::Md5));
        RemoteIoController::Services services;
        services.lockOutClock = &clock;
        services.powerRequest = [this](RemoteIoController::PowerAction action, const QByteArray &) {
            calls.push_back(action);
            // What has reached the raw client's socket by now, without reading it.
            if (rawClient >= 0) {
                QByteArray waiting(8192, '\0');
                const ssize_t n = ::recv(rawClient, waiting.data(), waiting.size(), MSG_PEEK | MSG_DONTWAIT);
                arrived = waiting.left(n > 0 ? int(n) : 0);
            }
        };
        controller = std::make_unique<RemoteIoController>(std::set<int>{RemoteIoController::WebServer}, services);
        WebServer::Options options;
        // Never a port of the machine's own network.
        options.port = 0;
        options.bindAddress = "127.0.0.1";
        options.clock = &clock;
        server = std::make_unique<WebServer>(*controller, options);
        server->start();
        ASSERT_TRUE(server->isRunning());
    }
    void TearDown() override
    {
        if (rawClient >= 0)
            ::close(rawClient);
        server.reset();
        controller.reset();
        ProcessorProperties::destroy();
        initialiseRegistry();
    }

    // The status and body of a GET that sets the value, logged in with the unit's password.
    std::pair<int, QByteArray> setReboot(const QString &value)
    {
        QProcess curl;
        curl.start(QStringLiteral("curl"),
                   {"-s", "-S", "--max-time", "30", "-u", "x:secret", "-w", "\n%{http_code}",
                    QStringLiteral("http://127.0.0.1:%1/api/system/actions/reboot?set=%2")
                        .arg(server->listeningPort())
                        .arg(value)});
        EXPECT_TRUE(curl.waitForStarted(5000));
        EXPECT_TRUE(spinUntil([&curl] { return curl.state() == QProcess::NotRunning; })) << "curl did not end";
        QByteArray out = curl.readAllStandardOutput();
        const int lastLine = out.lastIndexOf('\n');
        return {out.mid(lastLine + 1).toInt(), out.left(lastLine)};
    }

    // Sends a request on a plain socket of the test's own, left open for the recorder to look at.
    void sendRaw(const QByteArray &request)
    {
        rawClient = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(rawClient, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(server->listeningPort());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(rawClient, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ASSERT_EQ(::send(rawClient, request.constData(), size_t(request.size()), MSG_NOSIGNAL),
                  ssize_t(request.size()));
    }

    ManualWaitClock clock;
    std::unique_ptr<RemoteIoController> controller;
    std::unique_ptr<WebServer> server;
    std::vector<RemoteIoController::PowerAction> calls;
    int rawClient = -1;
    QByteArray arrived;
};

TEST_F(WebServerPowerTest, TheReplyIsWithTheClientBeforeTheRequestRuns)
{
    ProcessorProperties::instance()->setAuthDigest(QByteArray());
    sendRaw("GET /api/system/actions/reboot?set=now HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(spinUntil([this] { return !calls.empty(); }));
    EXPECT_TRUE(arrived.startsWith("HTTP/1.1 200")) << "at the call the client held: " << arrived.constData();
    EXPECT_TRUE(arrived.contains("System reboot requested")) << arrived.constData();
}

TEST_F(WebServerPowerTest, AWrongPasswordIsUnauthorisedAndTheRightOneQueuesTheReboot)
{
    const auto [wrongStatus, wrongBody] = setReboot(QStringLiteral("guess"));
    EXPECT_EQ(wrongStatus, 401);
    EXPECT_TRUE(wrongBody.contains("Wrong password")) << wrongBody.constData();
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls.empty());

    const auto [status, body] = setReboot(QStringLiteral("secret"));
    EXPECT_EQ(status, 200) << body.constData();
    EXPECT_TRUE(body.contains("System reboot requested")) << body.constData();
    EXPECT_TRUE(spinUntil([this] { return !calls.empty(); }));
    EXPECT_EQ(calls, std::vector<RemoteIoController::PowerAction>{RemoteIoController::PowerAction::Reboot});
}

} // namespace
