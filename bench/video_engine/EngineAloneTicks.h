#pragma once
// The engine thread alone on the simulated unit with 2048 configured fixtures, one of them moved
// by the calling thread each tick: each tick's work (from the end of one grid sleep to the start
// of the next) and the panel processor's waits on the board in it, for the scheduler to take new
// tables and for the SID to show a mode. The fixtures are checked to reach the board as 2048 panel
// descriptors, and the moves to be sent as new tables. Shared by the engine's benchmark and the
// wall's, which takes it as the anchor of its ticks under edits in the same run.

#include "hardware/tests/SimulatedFpga.h"
#include "hardware_simulation/blocks/PanelDescriptorDecoder.h"
#include "video_engine/VideoEngine.h"
#include "video_engine/tests/FixtureProject.h"

#include "os/threads/Clock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace engine_alone {

struct TickRecorder
{
    using Milliseconds = std::chrono::duration<double, std::milli>;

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

struct Run
{
    std::vector<double> workMs;
    std::vector<double> readyWaitMs;
    std::vector<double> sidWaitMs;
    int tables = 0; // new tables announced while the fixture moved
    std::string error; // empty when the run is valid
};

// Up to moves ticks, the fixture moved before each while nextMove answers true (a benchmark's
// KeepRunning, asked once more at the end).
template<typename NextMove> Run ticksWith2048FixturesOneMoved(int moves, NextMove nextMove)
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
    int made = 0;
    {
        VideoEngine engine(2, 7, -1, std::move(links));
        ticks.panels = &engine.panels();
        engine.start();
        engine.video().waitForReconfiguration();
        engine.startThread(project.preset(), [](SharedParameterWriteList) {});
        ticks.waitForSleep();
        descriptorsAtStart = board->tables().descriptors.size();
        tablesBefore = board->announcements();
        while (nextMove() && made < moves) {
            project.moveFixture();
            ticks.waitForSleep();
            ++made;
        }
        engine.stopThread();
        tablesAfter = board->announcements();
        engine.stop();
    }
    Run run;
    run.workMs = ticks.workMs;
    run.readyWaitMs = ticks.readyWaitMs;
    run.sidWaitMs = ticks.sidWaitMs;
    run.tables = tablesAfter - tablesBefore;
    if (descriptorsAtStart != 2048)
        run.error = "the fixtures did not reach the board as 2048 panel descriptors";
    else if (run.tables < made / 2)
        run.error = "the moves did not reach the board as new descriptor tables";
    return run;
}

} // namespace engine_alone
