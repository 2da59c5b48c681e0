// Time from link-up to a usable address, measured for real in network namespaces: DHCP against
// dnsmasq, IPv4 link-local on a network without a server, and link-local after DHCP gives up.
// Needs root; the timers run at their real length, so the link-local cases take seconds each.

#include "DnsmasqServer.h"
#include "NetworkSandbox.h"
#include "UnitProcess.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// One link-up on a fresh sandbox: starts the unit with the flags, brings the peer up and returns
// the milliseconds from the reported link-up to the reported address, or -1.
double linkUpToAddressMs(uint32_t flags, bool withServer, int timeoutMs)
{
    NetworkSandbox sandbox;
    QTemporaryDir directory;
    if (!sandbox.error().isEmpty() || !directory.isValid())
        return -1;
    sandbox.run("ip", {"-n", sandbox.peerNamespace(), "addr", "add", "10.77.0.1/24", "dev", sandbox.peerInterface()});
    std::unique_ptr<DnsmasqServer> server;
    if (withServer) {
        server = std::make_unique<DnsmasqServer>(sandbox, directory.path());
        if (!server->waitReady())
            return -1;
    }
    UnitProcess unit(sandbox);
    if (unit.waitFor("ready", 5000).isEmpty() || unit.ask("start " + QString::number(flags), "started").isEmpty())
        return -1;
    sandbox.run("ip", {"-n", sandbox.peerNamespace(), "link", "set", sandbox.peerInterface(), "up"});
    const QString up = unit.waitFor("event 1 ", 5000);
    const QString address = unit.waitFor("event 0 ", timeoutMs);
    if (up.isEmpty() || address.isEmpty())
        return -1;
    return double(address.section(' ', 2, 2).toLongLong() - up.section(' ', 2, 2).toLongLong());
}

void measure(benchmark::State &state, uint32_t flags, bool withServer, int timeoutMs)
{
    const QString reason = NetworkSandbox::unavailableReason();
    if (!reason.isEmpty()) {
        state.SkipWithError(reason.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        const double ms = linkUpToAddressMs(flags, withServer, timeoutMs);
        if (ms < 0) {
            state.SkipWithError("no address in time");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

void BM_LinkUpToDhcpAddress(benchmark::State &state)
{
    measure(state, 2, true, 5000);
}

void BM_LinkUpToLinkLocalAddress(benchmark::State &state)
{
    measure(state, 4, false, 15000);
}

void BM_LinkUpToLinkLocalAfterDhcpFails(benchmark::State &state)
{
    measure(state, 6, false, 30000);
}

BENCHMARK(BM_LinkUpToDhcpAddress)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkUpToLinkLocalAddress)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkUpToLinkLocalAfterDhcpFails)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
