// A GET through the whole web server (front end, embedded server, main thread) beside nginx
// answering the same body, one request a connection ("Connection: close", as a load generator
// is run against the unit), from 1 and from 32 clients at once: each iteration is 256 requests,
// shared among the clients. The same again with 500 slow clients (part of a head sent) and 500
// idle ones (connected, nothing sent) present, against both: what the front end costs beside
// nginx when it holds them, where the embedded server alone would have its eight workers taken.
// The clients are threads of their own; the main thread runs its event loop, as the program's.

#include "LoopbackClient.h"
#include "LoopbackWebServer.h"
#include "NginxServer.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int RequestsAnIteration = 256;
constexpr int SlowClients = 500;
constexpr int IdleClients = 500;
const char request[] = "GET /api/output/network/bit-depth HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
const QByteArray body = "{\"bit-depth\":8}";

// One request on a new connection, its reply read until the server closes; whether it was a 200.
bool exchangeOnce(quint16 port)
{
    const int fd = connectLoopback(port);
    if (fd < 0)
        return false;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string received;
    if (::send(fd, request, sizeof request - 1, MSG_NOSIGNAL) == ssize_t(sizeof request - 1)) {
        char buffer[1024];
        ssize_t got;
        while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            received.append(buffer, size_t(got));
    }
    ::close(fd);
    return received.rfind("HTTP/1.1 200", 0) == 0 && received.find(body.constData()) != std::string::npos;
}

// Client threads that each run their share of an iteration's requests when told to; the main
// thread spins its event loop meanwhile.
class ClientCrowd
{
public:
    ClientCrowd(quint16 port, int clients) : m_port(port)
    {
        for (int i = 0; i < clients; ++i)
            m_threads.emplace_back(
                [this, i, clients] { run(RequestsAnIteration / clients + (i < RequestsAnIteration % clients)); });
    }

    ~ClientCrowd()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ending = true;
        }
        m_started.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }

    // One iteration; false when a request failed.
    bool round()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_busy = int(m_threads.size());
            ++m_round;
        }
        m_started.notify_all();
        while (true) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_busy == 0)
                    break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        return !m_failed;
    }

private:
    void run(int requests)
    {
        int seen = 0;
        while (true) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_started.wait(lock, [&] { return m_ending || m_round != seen; });
                if (m_ending)
                    return;
                seen = m_round;
            }
            for (int i = 0; i < requests; ++i)
                if (!exchangeOnce(m_port))
                    m_failed = true;
            bool last;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                last = --m_busy == 0;
            }
            // Wakes the main thread's event loop.
            if (last)
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        }
    }

    const quint16 m_port;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_started;
    int m_round = 0;
    int m_busy = 0;
    bool m_ending = false;
    std::atomic<bool> m_failed{false};
};

void runCrowd(benchmark::State &state, quint16 port)
{
    ClientCrowd crowd(port, int(state.range(0)));
    for (auto _ : state)
        if (!crowd.round()) {
            state.SkipWithError("a request failed");
            break;
        }
    state.SetItemsProcessed(state.iterations() * RequestsAnIteration);
}

// Connections that hold the server: half with part of a head sent, half with nothing; empty
// when one could not connect.
std::vector<int> holdConnections(quint16 port)
{
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    std::vector<int> held;
    for (int i = 0; i < SlowClients + IdleClients; ++i) {
        const int fd = connectLoopback(port);
        if (fd < 0 || (i < SlowClients && ::send(fd, "GET /api/output/net", 19, MSG_NOSIGNAL) != 19)) {
            for (const int open : held)
                ::close(open);
            return {};
        }
        held.push_back(fd);
    }
    return held;
}

void runCrowdAmongHeld(benchmark::State &state, quint16 port)
{
    const std::vector<int> held = holdConnections(port);
    if (held.empty()) {
        state.SkipWithError("a held client could not connect");
        return;
    }
    runCrowd(state, port);
    for (const int fd : held)
        ::close(fd);
}

void BM_HttpGetWholeServer(benchmark::State &state)
{
    const LoopbackWebServer server;
    remote_test::handlers().values[5] = 8;
    if (server.port() == 0) {
        state.SkipWithError("the web server did not start");
        return;
    }
    runCrowd(state, server.port());
}
BENCHMARK(BM_HttpGetWholeServer)->Arg(1)->Arg(32)->UseRealTime();

// nginx with one worker process (one event loop, as the front end) and with one a core.
void BM_NginxConstantReply(benchmark::State &state)
{
    const NginxServer nginx(body, int(state.range(1)));
    if (nginx.port() == 0) {
        state.SkipWithError("nginx did not start");
        return;
    }
    runCrowd(state, nginx.port());
}
BENCHMARK(BM_NginxConstantReply)->Args({1, 1})->Args({32, 1})->Args({1, 0})->Args({32, 0})->UseRealTime();

void BM_HttpGetAmongSlowAndIdleClients(benchmark::State &state)
{
    const LoopbackWebServer server;
    remote_test::handlers().values[5] = 8;
    if (server.port() == 0) {
        state.SkipWithError("the web server did not start");
        return;
    }
    runCrowdAmongHeld(state, server.port());
}
BENCHMARK(BM_HttpGetAmongSlowAndIdleClients)->Arg(1)->Arg(32)->UseRealTime();

void BM_NginxAmongSlowAndIdleClients(benchmark::State &state)
{
    const NginxServer nginx(body, int(state.range(1)));
    if (nginx.port() == 0) {
        state.SkipWithError("nginx did not start");
        return;
    }
    runCrowdAmongHeld(state, nginx.port());
}
BENCHMARK(BM_NginxAmongSlowAndIdleClients)->Args({1, 1})->Args({32, 1})->UseRealTime();

} // namespace
