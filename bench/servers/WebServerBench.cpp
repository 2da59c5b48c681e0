// One GET on a new loopback connection: through the web server (the worker hands the
// request to the main thread, which runs it on the recording registry of the controller's
// tests), beside a civetweb handler that writes a constant reply of the same size on the worker
// itself, the cost of the hand-off; and the GET through the web server while 500 slow clients are
// connected (goal: answered within 2 s). The client runs on the main thread and spins its event
// loop while it waits for the reply.

#include "LoopbackClient.h"
#include "LoopbackWebServer.h"

#include <QCoreApplication>

#include <CivetServer.h>
#include <benchmark/benchmark.h>
#include <civetweb.h>

#include <sys/resource.h>
#include <sys/socket.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const char request[] = "GET /api/output/network/bit-depth HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
const char constantReply[] = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 15\r\n\r\n"
                             "{\"bit-depth\":8}\r\n";

// Sends the request and reads one whole reply (its trailing CR LF included); false when the
// connection failed.
bool exchange(int fd)
{
    std::string received;
    size_t sent = 0;
    while (true) {
        if (sent < sizeof request - 1) {
            const ssize_t wrote = ::send(fd, request + sent, sizeof request - 1 - sent, MSG_NOSIGNAL);
            if (wrote > 0)
                sent += size_t(wrote);
        }
        QCoreApplication::processEvents();
        char buffer[1024];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got == 0)
            return false;
        if (got > 0)
            received.append(buffer, size_t(got));
        const size_t headerEnd = received.find("\r\n\r\n");
        if (headerEnd == std::string::npos)
            continue;
        const size_t lengthAt = received.find("Content-Length: ");
        const size_t length = std::stoul(received.substr(lengthAt + 16));
        if (received.size() >= headerEnd + 4 + length + 2)
            return true;
    }
}

// The embedded server runs without keep-alive: it closes the connection after each reply.
void runExchanges(benchmark::State &state, quint16 port)
{
    for (auto _ : state) {
        const int fd = connectLoopback(port);
        const bool answered = fd >= 0 && exchange(fd);
        ::close(fd);
        if (!answered) {
            state.SkipWithError("the connection failed");
            break;
        }
    }
}

void BM_HttpGetThroughMainThread(benchmark::State &state)
{
    const LoopbackWebServer server;
    remote_test::handlers().values[5] = 8;
    if (server.port() == 0) {
        state.SkipWithError("the web server did not start");
        return;
    }
    runExchanges(state, server.port());
}
BENCHMARK(BM_HttpGetThroughMainThread)->UseRealTime();

// The web server with the process's descriptors raised to their hard limit, for many clients of
// its own; null, the benchmark skipped, when the server did not start.
std::unique_ptr<LoopbackWebServer> serverForManyClients(benchmark::State &state)
{
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    auto server = std::make_unique<LoopbackWebServer>();
    remote_test::handlers().values[5] = 8;
    if (server->port() == 0) {
        state.SkipWithError("the web server did not start");
        return nullptr;
    }
    return server;
}

// The same GET while 500 clients hold connections in the middle of their requests (each has sent
// part of its head and waits), more than sixty times the workers.
void BM_HttpGetAmong500SlowClients(benchmark::State &state)
{
    constexpr int SlowClients = 500;
    const std::unique_ptr<LoopbackWebServer> server = serverForManyClients(state);
    if (!server)
        return;
    std::vector<int> slow;
    for (int i = 0; i < SlowClients; ++i) {
        const int fd = connectLoopback(server->port());
        if (fd < 0 || ::send(fd, "GET /api/output/net", 19, MSG_NOSIGNAL) != 19) {
            state.SkipWithError("a slow client could not connect");
            break;
        }
        slow.push_back(fd);
    }
    if (int(slow.size()) == SlowClients)
        runExchanges(state, server->port());
    for (const int fd : slow)
        ::close(fd);
}
BENCHMARK(BM_HttpGetAmong500SlowClients)->UseRealTime();

// 2,000 clients connect at once and each sends one GET: the time until every one has its whole
// reply (a client that is reset or refused counts as unanswered).
void BM_BurstOf2000Gets(benchmark::State &state)
{
    constexpr int Clients = 2000;
    const std::unique_ptr<LoopbackWebServer> server = serverForManyClients(state);
    if (!server)
        return;
    int unanswered = 0;
    for (auto _ : state) {
        std::vector<int> clients;
        for (int i = 0; i < Clients; ++i) {
            const int fd = connectLoopback(server->port());
            if (fd >= 0)
                ::send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
            clients.push_back(fd);
        }
        std::vector<std::string> replies(Clients);
        std::vector<bool> ended(Clients, false);
        int open = Clients;
        while (open > 0) {
            QCoreApplication::processEvents();
            for (int i = 0; i < Clients; ++i) {
                if (ended[i])
                    continue;
                char buffer[1024];
                const ssize_t got = clients[i] < 0 ? 0 : ::recv(clients[i], buffer, sizeof buffer, 0);
                if (got > 0) {
                    replies[i].append(buffer, size_t(got));
                } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                    ended[i] = true;
                    --open;
                }
            }
        }
        for (int i = 0; i < Clients; ++i) {
            if (replies[i].rfind("HTTP/1.1 200", 0) != 0)
                ++unanswered;
            ::close(clients[i]);
        }
    }
    state.counters["unanswered"] = double(unanswered) / double(state.iterations());
}
BENCHMARK(BM_BurstOf2000Gets)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

class ConstantHandler : public CivetHandler
{
public:
    bool handleGet(CivetServer *, mg_connection *connection) override
    {
        mg_write(connection, constantReply, sizeof constantReply - 1);
        return true;
    }
};

void BM_CivetConstantReply(benchmark::State &state)
{
    const std::vector<std::string> options = {"listening_ports",    "127.0.0.1:0", "num_threads", "8",
                                              "request_timeout_ms", "10000",       "tcp_nodelay", "1"};
    CivetServer server(options);
    ConstantHandler handler;
    server.addHandler("/api/", &handler);
    const std::vector<int> ports = server.getListeningPorts();
    if (ports.empty()) {
        state.SkipWithError("civetweb did not start");
        return;
    }
    runExchanges(state, quint16(ports.front()));
}
BENCHMARK(BM_CivetConstantReply)->UseRealTime();

} // namespace
