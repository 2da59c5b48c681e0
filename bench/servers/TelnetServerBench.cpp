// One get over telnet on a kept loopback connection (the line is read on the main thread, run
// through the controller on the recording registry of the controller's tests and answered),
// beside a plain Qt TCP server that answers each line with a constant reply of the same size, the
// cost of the server and the controller over the bare socket path. The client runs on the main
// thread and spins its event loop while it waits. Counters: median_us and p99_us of the round
// trips. A burst of 2,000 clients that connect while the main thread is busy, until every one is
// answered (served, or told "Too many connections" and closed); counters: the clients reset and
// the ones answered neither way (goal 0 each).

#include "ConnectionBurst.h"
#include "ControllerRegistry.h"
#include "LoopbackClient.h"

#include "servers/TelnetServer.h"

#include "remote_api/RemoteIoController.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

const char request[] = "get system/uptime\n";
const char reply[] = "uptime=3600\n";

// Reads until the bytes received end with end; false when the connection closed.
bool readUntil(int fd, const std::string &end)
{
    std::string received;
    while (received.size() < end.size() || received.compare(received.size() - end.size(), end.size(), end) != 0) {
        QCoreApplication::processEvents();
        char buffer[1024];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got == 0)
            return false;
        if (got > 0)
            received.append(buffer, size_t(got));
    }
    return true;
}

void runExchanges(benchmark::State &state, quint16 port)
{
    const int fd = connectLoopback(port);
    if (fd < 0 || !readUntil(fd, " connected to server!\n")) {
        state.SkipWithError("the connection failed");
        return;
    }
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ::send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
        if (!readUntil(fd, reply)) {
            state.SkipWithError("the connection closed");
            break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    ::close(fd);
    if (us.empty())
        return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// The telnet server on a free loopback port, over the recording registry; the benchmark is
// skipped when it does not start.
struct LoopbackTelnet
{
    explicit LoopbackTelnet(benchmark::State &state)
    {
        server.start();
        if (!server.isRunning())
            state.SkipWithError("the telnet server did not start");
    }
    static TelnetServer::Options loopback()
    {
        TelnetServer::Options options;
        options.port = 0;
        options.address = QHostAddress::LocalHost;
        return options;
    }

    bool registry = (remote_test::installTestRegistry(), true);
    RemoteIoController controller{{RemoteIoController::TelnetServer}};
    TelnetServer server{controller, loopback()};
};

void BM_TelnetGet(benchmark::State &state)
{
    LoopbackTelnet telnet(state);
    if (telnet.server.isRunning())
        runExchanges(state, telnet.server.listeningPort());
}
BENCHMARK(BM_TelnetGet)->UseRealTime();

// Greets as the telnet server does and answers every line feed with the constant reply.
void BM_TelnetBurstOf2000(benchmark::State &state)
{
    constexpr int Clients = 2000;
    if (!server_test::Burst::allowFiles(Clients + 200)) {
        state.SkipWithError("the process may not open enough files");
        return;
    }
    LoopbackTelnet telnet(state);
    TelnetServer &server = telnet.server;
    if (!server.isRunning())
        return;
    const QByteArray greeting = " connected to server!\n";
    int reset = 0;
    int unanswered = 0;
    for (auto _ : state) {
        server_test::Burst burst;
        if (!burst.connectAll(Clients, server.listeningPort())) {
            state.SkipWithError("the clients could not connect");
            return;
        }
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!burst.readAll(greeting) && std::chrono::steady_clock::now() < guard)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (const server_test::Burst::Client &client : burst.clients) {
            reset += client.error != 0 ? 1 : 0;
            const bool served = !client.closed && client.received.endsWith(greeting);
            const bool refused = client.closed && client.received.endsWith(greeting + "Too many connections\n");
            unanswered += served || refused ? 0 : 1;
        }
        state.PauseTiming();
        // The served clients leave before the next burst.
        burst.closeAll();
        QCoreApplication::processEvents();
        const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server.connectionIds().empty() && std::chrono::steady_clock::now() < settle)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
    }
    state.counters["reset"] = reset;
    state.counters["unanswered"] = unanswered;
}
BENCHMARK(BM_TelnetBurstOf2000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_QtTcpConstantReply(benchmark::State &state)
{
    QTcpServer listener;
    if (!listener.listen(QHostAddress::LocalHost, 0)) {
        state.SkipWithError("the Qt server did not start");
        return;
    }
    QObject::connect(&listener, &QTcpServer::newConnection, [&listener] {
        while (QTcpSocket *socket = listener.nextPendingConnection()) {
            socket->write("127.0.0.1 connected to server!\n");
            QObject::connect(socket, &QTcpSocket::readyRead, [socket] {
                const QByteArray bytes = socket->readAll();
                for (int i = 0; i < bytes.count('\n'); ++i)
                    socket->write(reply, sizeof reply - 1);
            });
        }
    });
    runExchanges(state, listener.serverPort());
}
BENCHMARK(BM_QtTcpConstantReply)->UseRealTime();

} // namespace
