// A reboot request over HTTP with curl, with the program's registry and the unit's password: a
// wrong password in the value answers 401 with "Wrong password" and queues nothing; the right one
// answers 200 and the request reaches the application's hook afterwards.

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

    ManualWaitClock clock;
    std::unique_ptr<RemoteIoController> controller;
    std::unique_ptr<WebServer> server;
    std::vector<RemoteIoController::PowerAction> calls;
};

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
