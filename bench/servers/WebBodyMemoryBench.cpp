// The resident size of the unit's process around a series of large form bodies: eight clients at
// once, each PUT 7 MB to an endpoint, four rounds, half of the bodies a million short items
// ("data=1&data=1&..."), half one item of 7 MB. The figure is the resident size after the series
// beside the one before it (goal: within a few per cent); the highest size seen while the series
// ran is reported too. The main thread runs the operations as in the program.

#include "LoopbackClient.h"
#include "LoopbackWebServer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Clients = 8;
constexpr int BodyBytes = 7 * 1000 * 1000;

double residentMiB()
{
    long pages = 0;
    long resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::string formRequest(bool manyItems)
{
    std::string body;
    if (manyItems) {
        body = "data=1";
        while (body.size() + 7 <= size_t(BodyBytes))
            body += "&data=1";
    } else {
        body = "data=" + std::string(size_t(BodyBytes) - 5, '1');
    }
    return "PUT /api/output/network/bit-depth HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Sends the request on a blocking connection and reads until the server closes; false when
// nothing came back.
bool putOnce(quint16 port, const std::string &request)
{
    const int fd = connectLoopback(port);
    if (fd < 0)
        return false;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t wrote = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0)
            break;
        sent += size_t(wrote);
    }
    char buffer[4096];
    ssize_t got = 0;
    size_t received = 0;
    while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        received += size_t(got);
    ::close(fd);
    return received > 0;
}

void BM_LargeFormBodySeries(benchmark::State &state)
{
    const LoopbackWebServer server;
    const quint16 port = server.port();
    if (port == 0) {
        state.SkipWithError("the web server did not start");
        return;
    }
    const std::string requests[] = {formRequest(true), formRequest(false)};
    // One small request first, so that the workers and the hand-off exist before the start.
    std::atomic<bool> warmed{false};
    std::thread warmUp([&] {
        putOnce(port, "GET /api/output/network/bit-depth HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        warmed = true;
    });
    while (!warmed)
        QCoreApplication::processEvents();
    warmUp.join();

    const double before = residentMiB();
    double highest = before;
    bool failed = false;
    for (auto _ : state) {
        std::atomic<int> done{0};
        std::atomic<bool> unanswered{false};
        std::vector<std::thread> clients;
        for (int client = 0; client < Clients; ++client)
            clients.emplace_back([&, client] {
                if (!putOnce(port, requests[client % 2]))
                    unanswered = true;
                ++done;
            });
        while (done < Clients) {
            QCoreApplication::processEvents();
            highest = std::max(highest, residentMiB());
        }
        for (std::thread &client : clients)
            client.join();
        failed = failed || unanswered;
    }
    if (failed)
        state.SkipWithError("a request was not answered");
    state.counters["residentBeforeMiB"] = before;
    state.counters["residentAfterMiB"] = residentMiB();
    state.counters["residentHighestMiB"] = highest;
}
BENCHMARK(BM_LargeFormBodySeries)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
