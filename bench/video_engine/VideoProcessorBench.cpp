// One monitoring tick of the video processor with eight registered inputs, each with its state
// object in a project database: idle with the SDI and HDMI inputs locked (the HDMI input's
// summary word and HDR metadata read every tick, nothing committed) and with the SDI input's lock
// changing every tick (one committed transaction), beside the pipeline's status poll that every
// tick makes.

#include "hardware/InputPlacement.h"
#include "hardware/tests/SimulatedFpga.h"
#include "hardware_simulation/blocks/HdmiGatedInput.h"
#include "hardware_simulation/blocks/SdiRateAdapter.h"
#include "video_engine/ZentavoVideoProcessor.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoPipelineState.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <benchmark/benchmark.h>

namespace {

const VideoInputKey benchInputs[] = {
    {VideoInputKey::Sdi, 0}, {VideoInputKey::Hdmi, 0}, {VideoInputKey::Sdi, 1},         {VideoInputKey::Sdi, 2},
    {VideoInputKey::Dvi, 0}, {VideoInputKey::Hdmi, 1}, {VideoInputKey::DisplayPort, 0}, {VideoInputKey::Analog, 0},
};

struct Unit
{
    Unit() : processor(3, 7, clock, [this](uint32_t ms) { clock.advanceMs(ms); })
    {
        sdi = fpga.board.blockAt<Simulation::SdiRateAdapter>(0, Simulation::SdiRateAdapter::Offset);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), 0);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoTimingState>(), 4);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoPipelineState>(), 10);
        uint32_t slot = 1;
        for (const auto &key : benchInputs) {
            auto state = std::make_unique<VideoInputState>();
            state->key = key;
            database.add(VIDEO_INPUT_ARRAY_ID, std::move(state), slot);
            processor.addInput(key, slot++);
        }
        // The SDI receivers' microcode is not installed here: its message goes to standard error.
        CanvasProperties canvas;
        processor.initialise(&canvas);
        processor.waitForReconfiguration();
        Hardware::InputPlacement placement;
        placement.key = benchInputs[0];
        placement.setEnabled(true);
        processor.pipeline().applyInput(placement);
    }
    void setSdiLock(bool locked)
    {
        sdi->setMeasurement(0, 1920);
        sdi->setMeasurement(1, 1080);
        sdi->setStatus(Simulation::SdiRateAdapter::Status, locked ? 1 : 0);
        if (!locked)
            fpga.board.write(0, Simulation::SdiRateAdapter::Offset + Simulation::SdiRateAdapter::Gate, 0);
        fpga.board.registers(0).set(0x4C000 + 4 * (4 * 2 + 3), uint32_t(150000000.0 / 60.0));
    }
    void setHdmiLock()
    {
        auto hdmi = fpga.board.blockAt<Simulation::HdmiGatedInput>(0, Simulation::HdmiGatedInput::Offset);
        hdmi->setSignal(Simulation::HdmiGatedInput::Widths, 1920u | 2200u << 16);
        hdmi->setSignal(0x04, 1080u | 1125u << 16);
        hdmi->setSignal(Simulation::HdmiGatedInput::Status, 2);
        hdmi->setSignal(0x20, 2); // PQ metadata
        fpga.board.registers(0).set(0x4C000 + 4 * (4 * 1 + 3), uint32_t(150000000.0 / 60.0));
    }

    HardwareTest::SimulatedBoard fpga;
    ManualWaitClock clock;
    object_test::ProjectTestDatabase database;
    ZentavoVideoProcessor processor;
    std::shared_ptr<Simulation::SdiRateAdapter> sdi;
};

void monitoringTickIdle(benchmark::State &state)
{
    Unit unit;
    unit.setSdiLock(true);
    unit.setHdmiLock();
    for (int n = 0; n < 3; ++n)
        unit.processor.update();
    for (auto _ : state)
        unit.processor.update();
}
BENCHMARK(monitoringTickIdle)->Unit(benchmark::kMicrosecond);

void monitoringTickWithLockTransition(benchmark::State &state)
{
    Unit unit;
    bool locked = false;
    for (auto _ : state) {
        locked = !locked;
        unit.setSdiLock(locked);
        unit.processor.update();
    }
}
BENCHMARK(monitoringTickWithLockTransition)->Unit(benchmark::kMicrosecond);

void pipelinePollAnchor(benchmark::State &state)
{
    Unit unit;
    unit.setSdiLock(true);
    for (auto _ : state)
        unit.processor.pipeline().poll();
}
BENCHMARK(pipelinePollAnchor)->Unit(benchmark::kMicrosecond);

} // namespace
