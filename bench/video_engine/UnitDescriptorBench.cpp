// A fixture move on the simulated unit, from its commit on the main thread to the changed panel
// descriptor on the board (the engine thread ticking every 40 ms, 208 configured fixtures, the
// board's decoder reading the scheduler's tables back), beside the commit alone. Each reports the
// median and the longest time over its iterations (median_ms, max_ms). The engine takes a change
// at its next tick, so each move is made at a point of the 40 ms period of its own (a pause of 0
// to 39 ms, the same sequence in both, before it), not in step with the ticks.

#include "bench/ManualTimes.h"
#include "hardware/tests/SimulatedFpga.h"
#include "hardware_simulation/blocks/PanelDescriptorDecoder.h"
#include "video_engine/VideoEngine.h"
#include "video_engine/tests/FixtureProject.h"

#include "os/threads/Clock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

using Simulation::PanelDescriptorDecoder;

constexpr quint32 ShowFixtures = 208;
constexpr auto BoardTimeout = std::chrono::seconds(5);

// The pauses before the moves: the same sequence in every run.
class MovePhases
{
public:
    void pause() { sleepMs(uint32_t(std::uniform_int_distribution<int>(0, VideoEngine::TickMs - 1)(m_random))); }

private:
    std::minstd_rand m_random{90};
};

// The engine thread running on a project of 208 fixtures, its first tables on the board.
class RunningEngine
{
public:
    RunningEngine() : project(ShowFixtures)
    {
        VideoEngine::Links links;
        links.elapsedMs = [] { return elapsedMs(); };
        links.sleepMs = [](uint32_t ms) { sleepMs(ms); };
        links.nerin = eightPortUnitLinks();
        engine = std::make_unique<VideoEngine>(2, 7, -1, std::move(links));
        engine->start();
        engine->video().waitForReconfiguration();
        engine->startThread(project.preset(), [](SharedParameterWriteList) {});
        for (int seen = 0; board->tables().descriptors.size() != ShowFixtures;) {
            if (!board->waitForAnnouncement(seen, BoardTimeout))
                return;
            seen = board->announcements();
        }
        ready = true;
    }
    ~RunningEngine()
    {
        engine->stopThread();
        engine->stop();
    }

    // Fixture 0 is the first descriptor of output 0 (the lowest node address on it).
    int32_t shownPlace() const
    {
        const PanelDescriptorDecoder::Tables tables = board->tables();
        return tables.descriptors.empty() ? -1 : tables.descriptors[0].x;
    }

    EngineProject project;
    HardwareTest::SimulatedBoard fpga;
    const std::shared_ptr<PanelDescriptorDecoder> board =
        fpga.board.dma().decoderAt<PanelDescriptorDecoder>(PanelDescriptorDecoder::Base);
    std::unique_ptr<VideoEngine> engine;
    bool ready = false;
};

// Moves fixture 0 by a pixel and back each iteration; untilOnBoard: until the board's tables show
// it at its new place, else the commit alone.
void timeFixtureMoves(benchmark::State &state, bool untilOnBoard)
{
    RunningEngine unit;
    if (!unit.ready) {
        state.SkipWithError("the fixtures did not reach the board as 208 panel descriptors");
        return;
    }
    ManualTimes times(state);
    MovePhases phases;
    for (auto _ : state) {
        phases.pause();
        int seen = unit.board->announcements();
        const auto start = std::chrono::steady_clock::now();
        unit.project.moveFixture();
        const int32_t moved = unit.project.moves % 2 == 1 ? 1 : 0; // back and forth by a pixel from x 0
        while (untilOnBoard && unit.shownPlace() != moved) {
            if (!unit.board->waitForAnnouncement(seen, BoardTimeout))
                break;
            seen = unit.board->announcements();
        }
        const auto end = std::chrono::steady_clock::now();
        if (untilOnBoard && unit.shownPlace() != moved) {
            state.SkipWithError("the move did not reach the board's descriptors");
            break;
        }
        times.add(start, end);
    }
}

void BM_FixtureMoveToBoardDescriptor(benchmark::State &state)
{
    timeFixtureMoves(state, true);
}
BENCHMARK(BM_FixtureMoveToBoardDescriptor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_FixtureMoveCommit(benchmark::State &state)
{
    timeFixtureMoves(state, false);
}
BENCHMARK(BM_FixtureMoveCommit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
