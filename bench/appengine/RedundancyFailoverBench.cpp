// Two redundant units in network namespaces of their own (root), each the redundancy_node program
// with the default tick (250 ms) and partner time-out (1 s), on a direct cable:
//  - the time from a kill -9 of the active unit to the other one taking control, beside its
//    anchor, a Backup alone taking control after the same time-out (goal: at most the time-out
//    plus two ticks, 1500 ms);
//  - the same from a cut of the cable between them, twenty times, the pair settling back to one
//    active unit after each (same anchor and goal);
//  - the time during which both units, or neither, are active around a requested failover (goal:
//    at most one tick).
// Times are those of the harness's own clock when the units' lines arrive.

#include "RedundancyNamespaces.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <memory>

using namespace redundancy_test;

namespace {

bool unavailable(benchmark::State &state)
{
    const QString reason = namespacesUnavailableReason();
    if (reason.isEmpty())
        return false;
    state.SkipWithError(reason.toUtf8().constData());
    return true;
}

struct CabledPair
{
    CabledPair()
        : primary(std::make_unique<RedundancyNode>("U1AAAA01", "primary")),
          backup(std::make_unique<RedundancyNode>("U2BBBB02", "backup"))
    {
        ok = primary->ready && backup->ready &&
            connectVeth(primary->process, "nerin0.tAp", backup->process, "nerin0.tAp") && primary->open(1) &&
            backup->open(1);
        primary->start();
        backup->start();
        // Converged once the backup has heard the primary.
        ok = ok &&
            backup->process.waitFor(
                [](const QString &line) { return body(line).startsWith("published active=0 partner=Primary"); },
                3000) >= 0;
    }
    std::unique_ptr<RedundancyNode> primary;
    std::unique_ptr<RedundancyNode> backup;
    bool ok = false;
};

// A converged pair, or null with the benchmark skipped.
std::unique_ptr<CabledPair> cabledPair(benchmark::State &state)
{
    if (unavailable(state))
        return nullptr;
    auto pair = std::make_unique<CabledPair>();
    if (!pair->ok) {
        state.SkipWithError("the pair did not come up");
        return nullptr;
    }
    return pair;
}

// Waits for the unit to take control after line `from` and sets the iteration's time from sinceMs
// to then; false, with the iteration skipped, when it never does.
bool timeTakeover(benchmark::State &state, RedundancyNode &unit, int from, qint64 sinceMs)
{
    const int taken = unit.waitForActive(true, 5000, from);
    if (taken < 0) {
        state.SkipWithError("the standby never took control");
        return false;
    }
    state.SetIterationTime(double(unit.process.lines()[size_t(taken)].stampMs - sinceMs) / 1000.0);
    return true;
}

void BM_TakeoverAfterKillOfTheActiveUnit(benchmark::State &state)
{
    if (unavailable(state))
        return;
    for (auto _ : state) {
        CabledPair pair;
        if (!pair.ok) {
            state.SkipWithError("the pair did not come up");
            return;
        }
        const int from = pair.backup->process.lineCount();
        const qint64 killedMs = harnessMs();
        pair.primary->process.signal(SIGKILL);
        if (!timeTakeover(state, *pair.backup, from, killedMs))
            return;
    }
    state.counters["timeout_ms"] = 1000;
    state.counters["goal_ms"] = 1500;
}
BENCHMARK(BM_TakeoverAfterKillOfTheActiveUnit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The cable between the two cut twenty times, each time restored once the standby took control
// and the pair settled to one active unit again: the time from the cut to the take-over.
void BM_TakeoverAfterACutCable(benchmark::State &state)
{
    const std::unique_ptr<CabledPair> cabled = cabledPair(state);
    if (!cabled)
        return;
    CabledPair &pair = *cabled;
    RedundancyNode *active = pair.primary.get();
    RedundancyNode *standby = pair.backup.get();
    for (auto _ : state) {
        const int activeFrom = active->process.lineCount();
        const int standbyFrom = standby->process.lineCount();
        const qint64 cutMs = harnessMs();
        if (!pair.primary->process.ip({"link", "set", "nerin0.tAp", "down"})) {
            state.SkipWithError("the cable could not be cut");
            return;
        }
        if (!timeTakeover(state, *standby, standbyFrom, cutMs))
            return;
        if (!pair.primary->process.ip({"link", "set", "nerin0.tAp", "up"}) ||
            active->waitForActive(false, 5000, activeFrom) < 0) {
            state.SkipWithError("the pair did not settle after the cable came back");
            return;
        }
        std::swap(active, standby);
    }
    state.counters["timeout_ms"] = 1000;
    state.counters["tick_ms"] = 250;
    state.counters["goal_ms"] = 1500;
}
BENCHMARK(BM_TakeoverAfterACutCable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The anchor: the configured time-out alone, as a Backup that never hears a partner sees it.
void BM_PartnerTimeoutOfALoneBackup(benchmark::State &state)
{
    if (unavailable(state))
        return;
    for (auto _ : state) {
        RedundancyNode backup("U2BBBB02", "backup");
        if (!backup.ready || !backup.process.ip({"link", "add", "nerin0.tAp", "type", "veth", "peer", "name", "x"}) ||
            !backup.process.ip({"link", "set", "nerin0.tAp", "up"}) || !backup.open(1)) {
            state.SkipWithError("the unit did not come up");
            return;
        }
        const int from = backup.process.lineCount();
        backup.start();
        const int started = backup.waitForActive(false, 3000, from);
        const int taken = backup.waitForActive(true, 5000, from);
        if (started < 0 || taken < 0) {
            state.SkipWithError("the backup never took control");
            return;
        }
        state.SetIterationTime(
            double(backup.process.lines()[size_t(taken)].stampMs - backup.process.lines()[size_t(started)].stampMs) /
            1000.0);
    }
}
BENCHMARK(BM_PartnerTimeoutOfALoneBackup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BothOrNeitherActiveAroundARequestedFailover(benchmark::State &state)
{
    const std::unique_ptr<CabledPair> cabled = cabledPair(state);
    if (!cabled)
        return;
    CabledPair &pair = *cabled;
    RedundancyNode *active = pair.primary.get();
    RedundancyNode *standby = pair.backup.get();
    qint64 bothActiveMs = 0;
    qint64 neitherActiveMs = 0;
    for (auto _ : state) {
        const int activeFrom = active->process.lineCount();
        const int standbyFrom = standby->process.lineCount();
        active->process.send("request");
        const int yielded = active->waitForActive(false, 3000, activeFrom);
        const int taken = standby->waitForActive(true, 3000, standbyFrom);
        if (yielded < 0 || taken < 0) {
            state.SkipWithError("the request did not swap the pair");
            return;
        }
        const qint64 yieldedMs = active->process.lines()[size_t(yielded)].stampMs;
        const qint64 takenMs = standby->process.lines()[size_t(taken)].stampMs;
        // Taken before the yield: both active meanwhile; the other way round, neither.
        if (takenMs <= yieldedMs)
            bothActiveMs += yieldedMs - takenMs;
        else
            neitherActiveMs += takenMs - yieldedMs;
        state.SetIterationTime(double(std::abs(yieldedMs - takenMs)) / 1000.0);
        std::swap(active, standby);
        // Let a tick pass so the next request starts from a settled pair.
        const qint64 until = harnessMs() + 300;
        while (harnessMs() < until) {
            active->process.poll(10);
            standby->process.poll(10);
        }
    }
    state.counters["both_active_ms"] = benchmark::Counter(double(bothActiveMs), benchmark::Counter::kAvgIterations);
    state.counters["neither_active_ms"] =
        benchmark::Counter(double(neitherActiveMs), benchmark::Counter::kAvgIterations);
    state.counters["goal_ms"] = 250;
}
BENCHMARK(BM_BothOrNeitherActiveAroundARequestedFailover)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
