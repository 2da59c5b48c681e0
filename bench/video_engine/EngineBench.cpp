// The engine thread on the simulated unit with 2048 configured fixtures, one of them moved by the
// main thread each tick: how long each tick's work takes (p50, p99 and max, in ms, as counters)
// and how many 40 ms deadlines it missed. A tick's work is the time from the end of one grid sleep
// to the start of the next; a stretch without a sleep longer than the slot is a missed deadline.
// Apart from the work: the panel processor's waits on the board in each tick, for the scheduler
// to take new tables and for the SID to show a mode (the simulated board answers at once; the
// unit's scheduler takes tables at a frame boundary). The fixtures are checked to reach the board
// as 2048 panel descriptors, and the moves to be sent as new tables.

#include "bench/video_engine/EngineAloneTicks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// p50, p99 and max of the values as counters named prefix + "p50_ms" and so on.
void reportSpread(benchmark::State &state, const std::string &prefix, std::vector<double> values)
{
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    state.counters[prefix + "p50_ms"] = values[values.size() / 2];
    state.counters[prefix + "p99_ms"] = values[std::min(values.size() - 1, values.size() * 99 / 100)];
    state.counters[prefix + "max_ms"] = values.back();
}

void engineTickWith2048FixturesOneMoved(benchmark::State &state)
{
    const engine_alone::Run run = engine_alone::ticksWith2048FixturesOneMoved(int(state.max_iterations),
                                                                              [&state] { return state.KeepRunning(); });
    if (!run.error.empty()) {
        state.SkipWithError(run.error.c_str());
        return;
    }
    reportSpread(state, "", run.workMs);
    state.counters["missed"] =
        double(std::count_if(run.workMs.begin(), run.workMs.end(), [](double ms) { return ms > VideoEngine::TickMs; }));
    reportSpread(state, "ready_wait_", run.readyWaitMs);
    reportSpread(state, "sid_wait_", run.sidWaitMs);
    state.counters["tables_per_tick"] = double(run.tables) / double(std::max<size_t>(1, run.workMs.size()));
}
BENCHMARK(engineTickWith2048FixturesOneMoved)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
