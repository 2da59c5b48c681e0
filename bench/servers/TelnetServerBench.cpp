// One get over telnet on a kept loopback connection (the line is read on the main thread, run
// through the controller on the recording registry of the controller's tests and answered),
// beside a plain Qt TCP server that answers each line with a constant reply of the same size, the
// cost of the server and the controller over the bare socket path. The client runs on the main
// thread and spins its event loop while it waits. Counters: median_us and p99_us of the round
// trips.

#include "ControllerRegistry.h"
#include "LoopbackClient.h"

#include "servers/TelnetServer.h"

#include "remote_api/RemoteIoController.h"

#include <QCoreApplication>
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

void BM_TelnetGet(benchmark::State &state)
{
    remote_test::installTestRegistry();
    RemoteIoController controller({RemoteIoController::TelnetServer});
    TelnetServer::Options options;
    options.port = 0;
    options.address = QHostAddress::LocalHost;
    TelnetServer server(controller, options);
    server.start();
    if (!server.isRunning()) {
        state.SkipWithError("the telnet server did not start");
        return;
    }
    runExchanges(state, server.listeningPort());
}
BENCHMARK(BM_TelnetGet)->UseRealTime();

// Greets as the telnet server does and answers every line feed with the constant reply.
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
