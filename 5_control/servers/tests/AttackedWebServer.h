#pragma once
// The web server as its attack tests meet it: started on a loopback port in a process held to the
// usual soft limit of 1024 open files unless told (so its front end's bound is small), over the recording
// registry with known values that no attack may change, with no request time-out that ends an
// attack while a test runs. Clients connect from loopback addresses of their own (127.0.0.<n>;
// 127.0.0.1 is the unit's own, which has no share of its own) on threads of their own while the
// main thread runs the operations. Main thread; header-only.

#include "ConnectionFlood.h"
#include "ControllerRegistry.h"
#include "SpinUntil.h"

#include "servers/WebServer.h"

#include "remote_api/RemoteIoController.h"

#include "os/threads/WaitClock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace server_test {

// Sends the bytes and reads until the server closes (or the receive time-out ends the wait).
inline QByteArray exchange(int fd, const QByteArray &bytes)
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

class AttackedWebServer : public ::testing::Test
{
protected:
    static constexpr RemoteApi::EndPointId BitDepthId = 5;
    static constexpr RemoteApi::EndPointId BlackoutId = 13;
    static constexpr RemoteApi::EndPointId FadeTimeId = 14;
    static constexpr int InitialBitDepth = 8;
    static constexpr int InitialFadeTime = 200;
    static constexpr rlim_t UsualFileLimit = 1024;

    void SetUp() override
    {
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &m_savedLimit), 0);
        rlimit usual = m_savedLimit;
        usual.rlim_cur = std::min(usual.rlim_max, fileLimit);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &usual), 0);
        m_limitLowered = true;
        remote_test::installTestRegistry();
        remote_test::handlers().values[BitDepthId] = InitialBitDepth;
        remote_test::handlers().values[BlackoutId] = false;
        remote_test::handlers().values[FadeTimeId] = InitialFadeTime;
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
        // The attackers go first: a worker still writing to one or reading its body ends with it.
        for (const int fd : held)
            close(fd);
        held.clear();
        flood.stop();
        server.reset();
        controller.reset();
        EXPECT_EQ(remote_test::handlers().values[BitDepthId].toInt(), InitialBitDepth);
        EXPECT_FALSE(remote_test::handlers().values[BlackoutId].toBool());
        EXPECT_EQ(remote_test::handlers().values[FadeTimeId].toInt(), InitialFadeTime);
        if (m_limitLowered)
            setrlimit(RLIMIT_NOFILE, &m_savedLimit);
    }

    // Runs work on a thread of its own while this one runs the operations; false when it did not
    // end within the guard time (a hang, not a measure of speed).
    bool whileServing(const std::function<void()> &work, int guardMs = 200000)
    {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            work();
            done = true;
        });
        const bool ended = spinUntil([&done] { return done.load(); }, guardMs);
        worker.join();
        return ended;
    }

    // 100 GETs from the unit's own address, one after another, each on a connection of its own:
    // how many were answered 200. It stops once more than five have failed.
    int answeredOf100Gets()
    {
        int answered = 0;
        EXPECT_TRUE(whileServing([&] {
            for (int i = 0; i < 100 && i - answered <= 5; ++i) {
                const int fd = connectFrom(1, port);
                if (fd < 0)
                    continue;
                if (exchange(fd, "GET /api/output/network/bit-depth HTTP/1.1\r\nHost: unit\r\n\r\n")
                        .startsWith("HTTP/1.1 200 OK\r\n"))
                    ++answered;
                close(fd);
            }
        }));
        return answered;
    }

    // A request from 127.0.0.<last> and the whole reply, the operations run meanwhile.
    QByteArray requestFrom(int last, const QByteArray &bytes)
    {
        QByteArray reply;
        EXPECT_TRUE(whileServing(
            [&] {
                const int fd = connectFrom(last, port);
                if (fd >= 0) {
                    reply = exchange(fd, bytes);
                    close(fd);
                }
            },
            60000));
        return reply;
    }

    ManualWaitClock clock;
    std::unique_ptr<RemoteIoController> controller;
    std::unique_ptr<WebServer> server;
    quint16 port = 0;
    ConnectionFlood flood;
    // Connections of a test's own attackers, closed before the server stops.
    std::vector<int> held;
    // The soft limit of open files the server starts under (at most the hard limit), which sets
    // its front end's bound; a fixture may raise it in its constructor.
    rlim_t fileLimit = UsualFileLimit;

private:
    rlimit m_savedLimit{};
    bool m_limitLowered = false;
};

} // namespace server_test
