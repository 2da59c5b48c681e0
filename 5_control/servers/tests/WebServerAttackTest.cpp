// The web server under attack, in a process held to the usual soft limit of 1024 open files: a
// flood of idle connections from many addresses, one address that reopens thousands of
// connections as fast as they are closed, bodies announced above the limit and bodies that fill
// what the front end may hold, and heads whose length cannot be told for sure. Throughout, a
// client of the unit's own address is served (at least 95 of 100 GETs) and no value changes. The
// floods come from a child process (ConnectionFlood.h) on loopback addresses of their own.

#include "ConnectionFlood.h"
#include "ControllerRegistry.h"
#include "SpinUntil.h"

#include "servers/HttpClientLimits.h"
#include "servers/WebServer.h"

#include "remote_api/RemoteIoController.h"

#include "os/threads/WaitClock.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

using server_test::connectFrom;
using server_test::ConnectionFlood;
using server_test::receivedSoFar;
using server_test::spinUntil;

// Named: the cases share a unity build with the web server's others.
namespace web_attack_test {
namespace {

constexpr RemoteApi::EndPointId BitDepthId = 5;
constexpr RemoteApi::EndPointId BlackoutId = 13;
constexpr RemoteApi::EndPointId FadeTimeId = 14;
constexpr int InitialBitDepth = 8;
constexpr rlim_t UsualFileLimit = 1024;

// Sends the bytes and reads until the server closes (or the receive time-out ends the wait).
QByteArray exchange(int fd, const QByteArray &bytes)
{
    QByteArray received;
    if (::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) != bytes.size())
        return received;
    char buffer[4096];
    ssize_t got;
    while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        received.append(buffer, int(got));
    return received;
}

const QByteArray Get = "GET /api/output/network/bit-depth HTTP/1.1\r\nHost: unit\r\n\r\n";

class WebServerAttackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &m_savedLimit), 0);
        rlimit usual = m_savedLimit;
        usual.rlim_cur = std::min(usual.rlim_max, UsualFileLimit);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &usual), 0);
        remote_test::installTestRegistry();
        remote_test::handlers().values[BitDepthId] = InitialBitDepth;
        remote_test::handlers().values[BlackoutId] = false;
        remote_test::handlers().values[FadeTimeId] = 200;
        controller = std::make_unique<RemoteIoController>(std::set<int>{RemoteIoController::WebServer});
        WebServer::Options options;
        options.port = 0;
        options.bindAddress = "127.0.0.1";
        options.clock = &clock;
        // No request time-out ends an attack while the test runs.
        options.requestTimeoutMs = 600000;
        server = std::make_unique<WebServer>(*controller, options);
        server->start();
        ASSERT_TRUE(server->isRunning());
        port = server->listeningPort();
    }

    void TearDown() override
    {
        flood.stop();
        server.reset();
        controller.reset();
        EXPECT_EQ(remote_test::handlers().values[BitDepthId].toInt(), InitialBitDepth);
        EXPECT_FALSE(remote_test::handlers().values[BlackoutId].toBool());
        EXPECT_EQ(remote_test::handlers().values[FadeTimeId].toInt(), 200);
        setrlimit(RLIMIT_NOFILE, &m_savedLimit);
    }

    // 100 GETs from the unit's own address, one after another, each on a connection of its own,
    // on a thread of their own while this one runs the operations: how many were answered 200. It
    // stops once more than five have failed.
    int answeredOf100Gets()
    {
        std::atomic<bool> done{false};
        int answered = 0;
        std::thread client([&] {
            for (int i = 0; i < 100 && i - answered <= 5; ++i) {
                const int fd = connectFrom(1, port);
                if (fd < 0)
                    continue;
                if (exchange(fd, Get).startsWith("HTTP/1.1 200 OK\r\n"))
                    ++answered;
                close(fd);
            }
            done = true;
        });
        EXPECT_TRUE(spinUntil([&done] { return done.load(); }, 200000));
        client.join();
        return answered;
    }

    // A request from 127.0.0.<last> and the whole reply, the operations run meanwhile.
    QByteArray requestFrom(int last, const QByteArray &bytes)
    {
        std::atomic<bool> done{false};
        QByteArray reply;
        std::thread client([&] {
            const int fd = connectFrom(last, port);
            if (fd >= 0) {
                reply = exchange(fd, bytes);
                close(fd);
            }
            done = true;
        });
        EXPECT_TRUE(spinUntil([&done] { return done.load(); }, 60000));
        client.join();
        return reply;
    }

    ManualWaitClock clock;
    std::unique_ptr<RemoteIoController> controller;
    std::unique_ptr<WebServer> server;
    quint16 port = 0;
    ConnectionFlood flood;

private:
    rlimit m_savedLimit{};
};

TEST_F(WebServerAttackTest, IdleConnectionsLeaveTheDescriptorsOthersNeed)
{
    // The bound follows the limit: a quarter of 1024 descriptors.
    EXPECT_LE(server->frontEnd().connectionBound(), int(UsualFileLimit / 4));
    // 1,100 connections that send nothing, eleven from each of a hundred addresses, reopened as
    // soon as they are closed: more than the process has descriptors for.
    ASSERT_TRUE(flood.start(port, {1100, 10, 100, {}}));
    EXPECT_GE(answeredOf100Gets(), 95);
    // The program still opens its files.
    std::vector<int> files;
    for (int i = 0; i < 64; ++i)
        files.push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
    int opened = 0;
    for (const int fd : files) {
        opened += fd >= 0;
        if (fd >= 0)
            close(fd);
    }
    EXPECT_EQ(opened, 64) << "files could not be opened during the flood";
}

TEST_F(WebServerAttackTest, OneAddressCannotShutTheOthersOut)
{
    // 4,200 idle connections from one address, each reopened as soon as it is closed.
    ASSERT_TRUE(flood.start(port, {4200, 2, 1, {}}));
    EXPECT_GE(answeredOf100Gets(), 95);
    // Another address is served as well.
    EXPECT_TRUE(requestFrom(3, Get).startsWith("HTTP/1.1 200 OK\r\n"));
}

TEST_F(WebServerAttackTest, ABodyAboveTheLimitIsAnsweredAtOnce)
{
    // Eight heads that announce a gigabyte each, from one address, reopened as they are closed:
    // each has its 413 from the front end, and no worker waits for the bodies.
    const QByteArray huge = "PUT /api/output/network/bit-depth HTTP/1.1\r\nHost: unit\r\n"
                            "Content-Type: application/json\r\nContent-Length: 1000000000\r\n\r\n{\"data\": 9";
    ASSERT_TRUE(flood.start(port, {8, 4, 1, huge}));
    EXPECT_GE(answeredOf100Gets(), 95);
    const QByteArray reply = requestFrom(5, huge);
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 413 Payload Too Large\r\n")) << reply.constData();
    EXPECT_TRUE(reply.contains("\r\nConnection: close\r\n")) << reply.constData();
    EXPECT_EQ(
        QJsonDocument::fromJson(reply.mid(reply.indexOf("\r\n\r\n") + 4)).object().value("response-code").toString(),
        QStringLiteral("Missing or malformed input parameter(s)"))
        << reply.constData();
}

TEST_F(WebServerAttackTest, BodiesPastWhatMayBeHeldAreAnsweredBusy)
{
    // Slow bodies of 8 MiB, two from each of six addresses: the front end holds eight of them (64
    // MiB) and answers the rest 503 at once instead of handing them on unfinished.
    const QByteArray slow = "PUT /api/output/network/bit-depth HTTP/1.1\r\nHost: unit\r\n"
                            "Content-Type: application/json\r\nContent-Length: 8388608\r\n\r\n{\"data\": 9";
    std::vector<int> clients;
    for (int i = 0; i < 12; ++i) {
        const int fd = connectFrom(20 + i / 2, port);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, slow.constData(), size_t(slow.size()), MSG_NOSIGNAL), slow.size());
        clients.push_back(fd);
    }
    std::vector<QByteArray> replies(clients.size());
    const auto busyCount = [&] {
        int busy = 0;
        for (size_t i = 0; i < clients.size(); ++i) {
            replies[i] += receivedSoFar(clients[i]);
            busy += replies[i].startsWith("HTTP/1.1 503 Service Unavailable\r\n");
        }
        return busy;
    };
    EXPECT_TRUE(spinUntil([&] { return busyCount() == 4; })) << busyCount();
    // A third from an address that holds two has no room either.
    EXPECT_TRUE(requestFrom(20, slow).startsWith("HTTP/1.1 503 Service Unavailable\r\n"));
    EXPECT_GE(answeredOf100Gets(), 95);
    int waiting = 0;
    for (size_t i = 0; i < clients.size(); ++i)
        waiting += replies[i].isEmpty();
    EXPECT_EQ(waiting, 8) << "the bodies held are still awaited";
    for (const int fd : clients)
        close(fd);
    EXPECT_EQ(remote_test::handlers().values[BitDepthId].toInt(), InitialBitDepth);
}

TEST_F(WebServerAttackTest, AHeadWhoseLengthCannotBeToldIsRefused)
{
    const struct
    {
        const char *name;
        QByteArray head;
    } cases[] = {
        {"two lengths", "Content-Length: 12\r\nContent-Length: 0\r\n"},
        {"a blank before the colon", "Content-Length : 12\r\n"},
        {"a body in chunks", "Transfer-Encoding: chunked\r\n"},
    };
    for (const auto &c : cases) {
        const QByteArray reply =
            requestFrom(6,
                        "PUT /api/output/network/bit-depth HTTP/1.1\r\nHost: unit\r\nContent-Type: "
                        "application/json\r\n" +
                            c.head + "\r\n{\"data\": 9}");
        EXPECT_TRUE(reply.startsWith("HTTP/1.1 400 Bad Request\r\n")) << c.name << ": " << reply.constData();
    }
}

TEST_F(WebServerAttackTest, AnObjectIsNotTheValueOfOneEndpoint)
{
    const QByteArray body = R"({"data":{"a":1}})";
    const QByteArray reply = requestFrom(7,
                                         "PUT /api/override/blackout/enabled HTTP/1.1\r\nHost: unit\r\n"
                                         "Content-Type: application/json\r\nContent-Length: " +
                                             QByteArray::number(body.size()) + "\r\n\r\n" + body);
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 400 Bad Request\r\n")) << reply.constData();
    EXPECT_EQ(
        QJsonDocument::fromJson(reply.mid(reply.indexOf("\r\n\r\n") + 4)).object().value("response-code").toString(),
        QStringLiteral("Bad input parameter type"))
        << reply.constData();
}

} // namespace
} // namespace web_attack_test
