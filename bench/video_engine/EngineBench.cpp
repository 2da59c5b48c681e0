// The engine thread on the simulated unit with 2048 configured fixtures, one of them moved by the
// main thread each tick: how long each tick's work takes (p50, p99 and max, in ms, as counters)
// and how many 40 ms deadlines it missed. A tick's work is the time from the end of one grid sleep
// to the start of the next; a stretch without a sleep longer than the slot is a missed deadline.

#include "hardware/tests/SimulatedFpga.h"
#include "video_engine/VideoEngine.h"
#include "video_engine/tests/FixtureProject.h"

#include "os/threads/Clock.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlState.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/VideoModeState.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

struct TickRecorder
{
    std::mutex mutex;
    std::condition_variable slept;
    std::vector<double> workMs;
    std::chrono::steady_clock::time_point lastWake;
    int sleeps = 0;

    void sleep(uint32_t ms)
    {
        const auto now = std::chrono::steady_clock::now();
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (sleeps > 0)
                workMs.push_back(std::chrono::duration<double, std::milli>(now - lastWake).count());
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

NerinUnitLinks benchNerinLinks()
{
    NerinUnitLinks links;
    links.panelPortIds = [] { return std::vector<quint16>{0x203, 5, 3, 4, 5, 6, 7, 8}; };
    links.macAddresses = [] { return std::vector<MacAddress>{}; };
    links.ioCardType = [] { return quint8(1); };
    links.setRedundancy = [](quint8) {};
    links.setTrunkDistributionMode = [](int, int) {};
    return links;
}

void engineTickWith2048FixturesOneMoved(benchmark::State &state)
{
    FixtureProject project(2048,
                           {{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512},
                            {FRAME_STORE_METADATA_ARRAY_ID, 0x80000000u, QStringLiteral("frame_store_metadata"), 64}});
    project.database.add(MISC_ARRAY_ID, std::make_unique<LiveControlProfile>(), liveControlProfileRef.objectId);
    project.database.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), videoModeStateRef.objectId);
    project.database.add(MISC_STATE_ARRAY_ID, std::make_unique<LiveControlState>(), liveControlStateRef.objectId);
    auto network = std::make_unique<PanelNetworkState>(0);
    network->trunks[0].distributionMode = 0;
    project.database.add(MISC_STATE_ARRAY_ID, std::move(network), panelNetworkStateRef.objectId);

    HardwareTest::SimulatedFpga fpga;
    TickRecorder ticks;
    VideoEngine::Links links;
    links.elapsedMs = [] { return elapsedMs(); };
    links.sleepMs = [&ticks](uint32_t ms) { ticks.sleep(ms); };
    links.nerin = benchNerinLinks();
    {
        VideoEngine engine(2, 7, -1, std::move(links));
        engine.start();
        engine.video().waitForReconfiguration();
        engine.startThread(project.preset(), [](SharedParameterWriteList) {});
        ticks.waitForSleep();
        for (auto _ : state) {
            project.moveFixture();
            ticks.waitForSleep();
        }
        engine.stopThread();
        engine.stop();
    }
    std::vector<double> work = ticks.workMs;
    if (work.empty())
        return;
    std::sort(work.begin(), work.end());
    state.counters["p50_ms"] = work[work.size() / 2];
    state.counters["p99_ms"] = work[std::min(work.size() - 1, work.size() * 99 / 100)];
    state.counters["max_ms"] = work.back();
    state.counters["missed"] =
        double(std::count_if(work.begin(), work.end(), [](double ms) { return ms > VideoEngine::TickMs; }));
}
BENCHMARK(engineTickWith2048FixturesOneMoved)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
