// The engine thread on the simulated unit with 2048 configured fixtures, one of them moved by the
// main thread each tick: how long each tick's work takes (p50, p99 and max, in ms, as counters)
// and how many 40 ms deadlines it missed. A tick's work is the time from the end of one grid sleep
// to the start of the next; a stretch without a sleep longer than the slot is a missed deadline.
// Apart from the work: the panel processor's waits on the board in each tick, for the scheduler
// to take new tables and for the SID to show a mode (the simulated board answers at once; the
// unit's scheduler takes tables at a frame boundary). The fixtures are checked to reach the board
// as 2048 panel descriptors, and the moves to be sent as new tables.

#include "hardware/simulation/blocks/PanelDescriptorDecoder.h"
#include "hardware/tests/SimulatedFpga.h"
#include "video_engine/VideoEngine.h"
#include "video_engine/tests/FixtureProject.h"

#include "os/threads/Clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

struct TickRecorder
{
    std::mutex mutex;
    std::condition_variable slept;
    std::vector<double> workMs;
    std::vector<double> readyWaitMs;
    std::vector<double> sidWaitMs;
    std::chrono::steady_clock::time_point lastWake;
    NerinPanelProcessor::BoardWaits lastWaits;
    const NerinPanelProcessor *panels = nullptr; // its waits are read on the engine thread
    int sleeps = 0;

    void sleep(uint32_t ms)
    {
        const auto now = std::chrono::steady_clock::now();
        {
            std::lock_guard<std::mutex> lock(mutex);
            const NerinPanelProcessor::BoardWaits waits = panels ? panels->boardWaits() : lastWaits;
            if (sleeps > 0) {
                workMs.push_back(Milliseconds(now - lastWake).count());
                readyWaitMs.push_back(Milliseconds(waits.schedulerReady - lastWaits.schedulerReady).count());
                sidWaitMs.push_back(Milliseconds(waits.sidMode - lastWaits.sidMode).count());
            }
            lastWaits = waits;
        }
        sleepMs(ms);
        {
            std::lock_guard<std::mutex> lock(mutex);
            lastWake = std::chrono::steady_clock::now();
            ++sleeps;
        }
        slept.notify_all();
    }
    void waitForSleep()
    {
        std::unique_lock<std::mutex> lock(mutex);
        const int seen = sleeps;
        slept.wait(lock, [&] { return sleeps > seen; });
    }
};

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
    EngineProject project(2048);
    HardwareTest::SimulatedBoard fpga;
    const auto board =
        fpga.board.dma().decoderAt<Simulation::PanelDescriptorDecoder>(Simulation::PanelDescriptorDecoder::Base);
    TickRecorder ticks;
    VideoEngine::Links links;
    links.elapsedMs = [] { return elapsedMs(); };
    links.sleepMs = [&ticks](uint32_t ms) { ticks.sleep(ms); };
    links.nerin = eightPortUnitLinks();
    int tablesBefore = 0;
    int tablesAfter = 0;
    size_t descriptorsAtStart = 0;
    {
        VideoEngine engine(2, 7, -1, std::move(links));
        ticks.panels = &engine.panels();
        engine.start();
        engine.video().waitForReconfiguration();
        engine.startThread(project.preset(), [](SharedParameterWriteList) {});
        ticks.waitForSleep();
        descriptorsAtStart = board->tables().descriptors.size();
        tablesBefore = board->announcements();
        for (auto _ : state) {
            project.moveFixture();
            ticks.waitForSleep();
        }
        engine.stopThread();
        tablesAfter = board->announcements();
        engine.stop();
    }
    if (descriptorsAtStart != 2048) {
        state.SkipWithError("the fixtures did not reach the board as 2048 panel descriptors");
        return;
    }
    if (tablesAfter - tablesBefore < int(state.iterations()) / 2) {
        state.SkipWithError("the moves did not reach the board as new descriptor tables");
        return;
    }
    std::vector<double> work = ticks.workMs;
    reportSpread(state, "", work);
    state.counters["missed"] =
        double(std::count_if(work.begin(), work.end(), [](double ms) { return ms > VideoEngine::TickMs; }));
    reportSpread(state, "ready_wait_", ticks.readyWaitMs);
    reportSpread(state, "sid_wait_", ticks.sidWaitMs);
    state.counters["tables_per_tick"] = double(tablesAfter - tablesBefore) / double(std::max<size_t>(1, work.size()));
}
BENCHMARK(engineTickWith2048FixturesOneMoved)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
