// Live control against the engine's 40 ms tick: a tick that decodes and applies a changed frame of
// 64 parameters (records written and committed) beside a tick of a steady stream (one comparison,
// nothing written), and the engine's change queue taking one fixture change a tick beside a
// thousand commits queued while no thread runs. The DMX input's latency: a frame sent by the
// simulated coprocessor until its gain is applied, counted in engine ticks ("ticks").

#include "hardware/CoprocessorLink.h"
#include "hardware_simulation/Coprocessor.h"
#include "hardware_simulation/Faults.h"
#include "hardware_simulation/GpioExpander.h"
#include "hardware_simulation/UnitProfile.h"
#include "video_engine/EngineChangeQueue.h"
#include "video_engine/LiveControlEngine.h"
#include "video_engine/PanelProcessor.h"
#include "video_engine/tests/InertPanelProcessor.h"

#include "archive/EditTransaction.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlState.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// Sets the number of template parameters, groups and value records alike, and how many leading
// bytes of the frame change in the changed-frame benchmark.
constexpr int ParameterCount = 64;

// A project whose live-control profile drives group red gains from channel 0 on.
struct LiveProject
{
    // Puts the profile, the state objects and one value record per parameter, ids 0 to 63, into
    // the database before a benchmark builds its engine on them.
    LiveProject() : database({{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512}})
    {
        auto profile = std::make_unique<LiveControlProfile>();
        LiveControlProfileTemplate layout;
        // All 64 definitions are equal, with a range of 0 to 100; the parameters differ only in
        // the group assigned to each below.
        for (int i = 0; i < ParameterCount; ++i) {
            LiveControlDef parameter;
            parameter.code = 17;
            parameter.target = 2;
            parameter.minimum = 0;
            parameter.maximum = 100;
            layout.addParameter(parameter);
        }
        profile->setTemplate(layout);
        for (int i = 0; i < ParameterCount; ++i)
            profile->setChannelGroups({i}, quint32(i));
        profile->protocol = LiveControlEngine::DmxInput;
        profile->enabled = true;
        database.add(MISC_ARRAY_ID, std::move(profile), liveControlProfileRef.objectId);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<LiveControlState>(), liveControlStateRef.objectId);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), videoModeStateRef.objectId);
        database.add(PRESET_ARRAY_ID, std::make_unique<EditPreset>(), editPresetRef.objectId);
        for (int i = 0; i < ParameterCount; ++i)
            database.add(LIVE_CONTROL_ARRAY_ID, std::make_unique<LiveControlValue>(), Archive::ObjectId(i));
    }

    // The engines get a pointer to panels, so each benchmark declares its project before its
    // engine and the project is destroyed last.
    object_test::ProjectTestDatabase database;
    InertPanelProcessor panels;
};

// Hands frames straight to the engine with no coprocessor link, so only decoding and applying are
// timed.
void liveControlTickChangedFrame(benchmark::State &state)
{
    LiveProject project;
    LiveControlEngine engine(-1, &project.panels, nullptr, {});
    engine.start();
    engine.openReceivers();
    std::vector<uint8_t> frame(512, 0);
    uint8_t level = 0;
    for (auto _ : state) {
        // Raises the first 64 bytes by one each pass. The level wraps from 255 to 0, which still
        // differs from the frame before, so no pass falls into the steady case.
        std::fill(frame.begin(), frame.begin() + ParameterCount, ++level);
        engine.onDmxFrame(frame.data(), 512);
        engine.update();
    }
}
BENCHMARK(liveControlTickChangedFrame)->Unit(benchmark::kMicrosecond);

// The anchor: the same stream holding still.
void liveControlTickSteadyStream(benchmark::State &state)
{
    LiveProject project;
    LiveControlEngine engine(-1, &project.panels, nullptr, {});
    engine.start();
    engine.openReceivers();
    const std::vector<uint8_t> frame(512, 77);
    // Applies the frame once before timing starts; every timed pass then repeats identical bytes
    // and finds nothing to write.
    engine.onDmxFrame(frame.data(), 512);
    engine.update();
    for (auto _ : state) {
        engine.onDmxFrame(frame.data(), 512);
        engine.update();
    }
}
BENCHMARK(liveControlTickSteadyStream)->Unit(benchmark::kMicrosecond);

// Builds a change set of one fixture id, with both object pointers left empty.
Archive::ArrayChangeSignal fixtureChange(Archive::ObjectId id)
{
    auto set = std::make_shared<Archive::ArrayChangeSet>();
    set->insert(Archive::ArrayObjectChange{id, Archive::ConstObjectPtr(), Archive::ConstObjectPtr()});
    return Archive::ArrayChangeSignal(1, FIXTURE_ARRAY_ID, set);
}

void changeQueueOneFixtureATick(benchmark::State &state)
{
    EngineChangeQueue queue;
    Archive::ObjectId id = 0;
    for (auto _ : state) {
        // Ids cycle through 0 to 2047, and the queue is emptied in the same pass, so changes do
        // not pile up.
        queue.addArrayChange(fixtureChange(id++ % 2048));
        benchmark::DoNotOptimize(queue.take());
    }
}
BENCHMARK(changeQueueOneFixtureATick)->Unit(benchmark::kMicrosecond);

// Queues ids 0 to 999, all different, and takes them in one go. The reported time covers the whole
// thousand, including building the signals.
void changeQueueThousandCommitsWithoutAThread(benchmark::State &state)
{
    EngineChangeQueue queue;
    for (auto _ : state) {
        for (Archive::ObjectId id = 0; id < 1000; ++id)
            queue.addArrayChange(fixtureChange(id % 2048));
        benchmark::DoNotOptimize(queue.take());
    }
}
BENCHMARK(changeQueueThousandCommitsWithoutAThread)->Unit(benchmark::kMillisecond);

// Sends frames through the simulated coprocessor and the link's own thread, then calls update()
// until the panel processor holds the new gain.
void dmxInputFrameToAppliedGain(benchmark::State &state)
{
    LiveProject project;
    Simulation::Faults faults;
    Simulation::Coprocessor coprocessor(Simulation::UnitProfile::forProductType(7)->coprocessor, faults);
    coprocessor.attachI2c(1, 0x26, std::make_shared<Simulation::GpioExpander>(0x08));
    Hardware::CoprocessorLink link(&coprocessor);
    link.startCommsThread();
    // Waits for the connection here so that link start-up stays out of the measured latency.
    while (!link.isConnected())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    LiveControlEngine engine(-1, &project.panels, nullptr, {nullptr, nullptr, &link});
    engine.start();
    engine.openReceivers();
    // One start byte precedes the 512 channels, so the first channel is at index 1. The frames
    // given directly to onDmxFrame above have 512 bytes and no such byte.
    std::vector<uint8_t> frame(513, 0);
    uint8_t level = 0;
    double ticks = 0;
    for (auto _ : state) {
        // The level flips on every pass, starting with 255, so the gain left by the previous pass
        // cannot be mistaken for the new one.
        frame[1] = level = uint8_t(level == 255 ? 0 : 255); // group 0's red gain: 0 % or 100 %
        const quint16 expected = level == 255 ? 0xFFFF : 0;
        coprocessor.sendDmxFrame(frame);
        // Counts each update, the successful one included, so a pass adds at least 1. The group
        // may have no entry yet, hence the check against end().
        for (;;) {
            engine.update();
            ++ticks;
            const auto found = project.panels.groupLiveGains().find(0);
            if (found != project.panels.groupLiveGains().end() && found->second.red == expected)
                break;
            // This pause lets the link's thread deliver the frame. It lies inside the timed loop,
            // so the reported time includes it; the tick count is the figure to read.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    // Divides the total by the iterations: 150 updates over 100 frames would read 1.5.
    state.counters["ticks"] = benchmark::Counter(ticks, benchmark::Counter::kAvgIterations);
    // The engine holds a pointer to the link, so it closes its receivers and stops before the
    // link's thread does.
    engine.closeAll();
    engine.stop();
    link.stopCommsThread();
}
BENCHMARK(dmxInputFrameToAppliedGain)->Unit(benchmark::kMicrosecond);

} // namespace
