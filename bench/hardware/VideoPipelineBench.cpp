// The video pipeline's per-tick poll with a locked input (goal: well under 1 ms of the 40 ms
// tick) and with the HDMI receiver's lock bit stuck (never above 40 ms), beside one register read
// through a handle; the 3D LUT's build through a corrector chain and its upload in one 40,960-byte
// transfer (goal: under 5 ms), beside a copy of the same bytes; and preview pictures through push
// slot 2 (the preview's own 66 ms spacing makes 15 a second) beside a memcpy of one 35,389,444-byte
// picture, all on the simulated board.

#include "hardware/Lut3dUpload.h"
#include "hardware/RegisterHandle.h"
#include "hardware/VideoPipeline.h"
#include "hardware/VideoPreview.h"
#include "hardware/tests/SimulatedFpga.h"
#include "hardware_simulation/blocks/HdmiBoard.h"
#include "hardware_simulation/blocks/HdmiGatedInput.h"
#include "hardware_simulation/blocks/HdmiReceiver.h"
#include "hardware_simulation/blocks/RasterReaderBlock.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct PipelineBenchBoard : HardwareTest::SimulatedBoard
{
    PipelineBenchBoard()
    {
        board.log().setCapacity(16); // the log is the tests' tool, not the pipeline's cost
    }
    std::shared_ptr<Simulation::HdmiBoard> hdmi()
    {
        return board.blockAt<Simulation::HdmiReceiver>(0, Simulation::HdmiReceiver::Offset)->board();
    }
};

// A pipeline open on the board with the HDMI input locked, active and set up.
bool openLocked(PipelineBenchBoard &bench, Hardware::VideoPipeline &pipeline, ManualWaitClock &clock)
{
    pipeline.setLedRequest([](uint8_t, uint8_t) { return true; });
    pipeline.setHoldFlagSource([] { return false; });
    if (!pipeline.openOnce({[](const VideoInputKey &, const HistogramDataPtr &) {},
                            [](const VideoInputKey &, const uint8_t *, uint32_t, uint32_t, uint32_t) {}}))
        return false;
    auto input = bench.board.blockAt<Simulation::HdmiGatedInput>(0, Simulation::HdmiGatedInput::Offset);
    input->setSignal(Simulation::HdmiGatedInput::Widths, 1920 | 2200 << 16);
    input->setSignal(0x04, 1080);
    input->setSignal(Simulation::HdmiGatedInput::Status, 2);
    bench.board.registers(0).set(0x4C000 + 4 * 7, 2500000); // 60 Hz measured
    auto hdmi = bench.hdmi();
    hdmi->setMeasuredClock(1485000);
    hdmi->setSinkReady(true);
    hdmi->setSourcePresent(true);
    Hardware::InputPlacement placement;
    placement.key = {VideoInputKey::Hdmi, 0};
    if (!pipeline.applyInput(placement))
        return false;
    for (int tick = 0; tick < 400 && !pipeline.hdmiBoard().txConfigured(); ++tick) {
        clock.advanceMs(40);
        pipeline.poll();
    }
    return pipeline.hdmiBoard().txConfigured();
}

void pipelinePollLocked(benchmark::State &state)
{
    PipelineBenchBoard bench;
    ManualWaitClock clock;
    Hardware::VideoPipeline pipeline(clock, [&clock](uint32_t ms) { clock.advanceMs(ms); });
    if (!openLocked(bench, pipeline, clock)) {
        state.SkipWithError("pipeline not locked");
        return;
    }
    for (auto _ : state) {
        clock.advanceMs(40);
        pipeline.poll();
    }
}
BENCHMARK(pipelinePollLocked)->Unit(benchmark::kMicrosecond);

// The receiver's lock bit stuck at 0: every tick of the lock wait, its time-out with the link
// reset, and the resync that follows.
void pipelinePollStuckLock(benchmark::State &state)
{
    PipelineBenchBoard bench;
    ManualWaitClock clock;
    Hardware::VideoPipeline pipeline(clock, [&clock](uint32_t ms) { clock.advanceMs(ms); });
    if (!openLocked(bench, pipeline, clock)) {
        state.SkipWithError("pipeline not locked");
        return;
    }
    bench.board.stickBits(0, Simulation::HdmiReceiver::Offset + 4, 1, 0);
    int64_t longestUs = 0;
    for (auto _ : state) {
        clock.advanceMs(40);
        const auto start = std::chrono::steady_clock::now();
        pipeline.poll();
        longestUs = std::max<int64_t>(
            longestUs,
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["longest tick us"] = double(longestUs);
}
BENCHMARK(pipelinePollStuckLock)->Unit(benchmark::kMicrosecond);

void registerReadAnchor(benchmark::State &state)
{
    PipelineBenchBoard bench;
    Hardware::RegisterHandle handle;
    if (!handle.open(0, 0x40080, 0x40)) {
        state.SkipWithError("window not open");
        return;
    }
    uint32_t value = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(handle.read(0, value));
}
BENCHMARK(registerReadAnchor)->Unit(benchmark::kMicrosecond);

// Lifts every channel a little: a chain of three, as the panel processor builds.
class GainCorrector : public ColourCorrector
{
public:
    explicit GainCorrector(float gain) : m_gain(gain) { }
    void apply(const Rgbf &in, Rgbf &out) const override
    {
        out = {in.red * m_gain, in.green * m_gain, in.blue * m_gain};
    }

private:
    float m_gain;
};

void lut3dBuildAndUpload(benchmark::State &state)
{
    PipelineBenchBoard bench;
    Hardware::Lut3dUpload lut;
    if (!lut.allocateLut3dBuffer()) {
        state.SkipWithError("no LUT buffer");
        return;
    }
    const ColourCorrectorList chain{std::make_shared<GainCorrector>(1.1f), std::make_shared<GainCorrector>(0.9f),
                                    std::make_shared<GainCorrector>(1.05f)};
    for (auto _ : state)
        if (!lut.uploadLut3d(chain))
            state.SkipWithError("upload refused");
    state.SetBytesProcessed(int64_t(state.iterations()) * lut.buffer().size());
}
BENCHMARK(lut3dBuildAndUpload)->Unit(benchmark::kMicrosecond);

void lut3dCopyAnchor(benchmark::State &state)
{
    std::vector<uint8_t> from(40960, 1);
    std::vector<uint8_t> to(40960);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}
BENCHMARK(lut3dCopyAnchor)->Unit(benchmark::kMicrosecond);

// Continuous preview of full 4096 x 2160 pictures: one iteration is one delivered picture, so the
// rate is the iterations a second.
void previewPictures(benchmark::State &state)
{
    PipelineBenchBoard bench;
    auto raster = bench.board.blockAt<Simulation::RasterReaderBlock>(0, Simulation::RasterReaderBlock::Offset);
    raster->setPicture(4096, 2160);
    std::mutex lock;
    std::condition_variable delivered;
    int pictures = 0;
    Hardware::VideoPreview preview;
    if (!preview.start([&](uint16_t, uint16_t, const uint8_t *) {
            std::lock_guard<std::mutex> guard(lock);
            ++pictures;
            delivered.notify_all();
        })) {
        state.SkipWithError("preview not started");
        return;
    }
    preview.setContinuous(true);
    for (auto _ : state) {
        std::unique_lock<std::mutex> guard(lock);
        const int seen = pictures;
        delivered.wait(guard, [&] { return pictures > seen; });
    }
    preview.stop();
    state.counters["pictures/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(previewPictures)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();

void previewCopyAnchor(benchmark::State &state)
{
    std::vector<uint8_t> from(Hardware::VideoPreview::MaxPictureBytes, 1);
    std::vector<uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}
BENCHMARK(previewCopyAnchor)->Unit(benchmark::kMillisecond);

} // namespace
