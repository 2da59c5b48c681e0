// The FPGA video pipeline on the simulated board: the register writes of each operation as tables
// (input acceptance and gating, test patterns on and off, timing), the scheduler word on the loss
// of the active input, lock messages and LED bits, the EDID update with its cache, and the faults
// the pipeline mends (an unbounded switch wait, a rate of 0, a cache taken before the write
// verified). One thread's EDID update beside the engine's poll also runs under ThreadSanitizer.

#include "hardware/VideoPipeline.h"
#include "SimulatedFpga.h"
#include "hardware/ColourSpaceConverter.h"
#include "hardware/TimingCoordinator.h"
#include "hardware_simulation/blocks/HdmiBoard.h"
#include "hardware_simulation/blocks/HdmiGatedInput.h"
#include "hardware_simulation/blocks/HdmiReceiver.h"
#include "hardware_simulation/blocks/SdiRateAdapter.h"
#include "hardware_simulation/blocks/VideoScalerBlock.h"
#include "hardware_simulation/blocks/VideoSwitchBlock.h"
#include "testing/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace Hardware;
using HardwareTest::SimulatedFpga;
using ::testing::ElementsAre;

namespace {

const VideoInputKey sdiInputKey{VideoInputKey::Sdi, 0};
const VideoInputKey hdmiInputKey{VideoInputKey::Hdmi, 0};
const VideoInputKey internalSourceKey{VideoInputKey::Internal, VideoInputKey::InternalSource};
const VideoInputKey referenceInputKey{VideoInputKey::Internal, VideoInputKey::ReferenceInput};
const VideoInputKey activeInputKey{VideoInputKey::Internal, VideoInputKey::ActiveInput};

constexpr uint64_t coordinatorBase = 0x4C000;
constexpr uint64_t generatorBase = 0x4A300;
constexpr uint64_t schedulerWordOffset = 0x6001C;

} // namespace

class VideoPipelineTest : public ::testing::Test
{
protected:
    VideoPipelineTest() : pipeline(clock, [this](uint32_t ms) { clock.advanceMs(ms); })
    {
        pipeline.setLedRequest([this](uint8_t on, uint8_t off) {
            leds.emplace_back(on, off);
            return true;
        });
        pipeline.setHoldFlagSource([this] { return hold.load(); });
    }
    void SetUp() override
    {
        ::testing::internal::CaptureStderr(); // the SDI receivers' microcode is not installed here
        const bool opened =
            pipeline.openOnce({[](const VideoInputKey &, const HistogramDataPtr &) {},
                               [](const VideoInputKey &, const uint8_t *, uint32_t, uint32_t, uint32_t) {}});
        ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(opened);
        hdmi = fpga.board.blockAt<Simulation::HdmiGatedInput>(0, Simulation::HdmiGatedInput::Offset);
        sdi = fpga.board.blockAt<Simulation::SdiRateAdapter>(0, Simulation::SdiRateAdapter::Offset);
        videoSwitch = fpga.board.blockAt<Simulation::VideoSwitchBlock>(0, Simulation::VideoSwitchBlock::Offset);
        fpga.board.log().clear();
    }

    void setHdmiSignal(bool locked, uint16_t width = 1920, uint16_t height = 1080, uint32_t signalling = 0)
    {
        hdmi->setSignal(Simulation::HdmiGatedInput::Widths, uint32_t(width) | uint32_t(width + 280) << 16);
        hdmi->setSignal(0x04, height);
        hdmi->setSignal(Simulation::HdmiGatedInput::Status, locked ? 2 : 0);
        hdmi->setSignal(Simulation::HdmiGatedInput::Gate, signalling);
    }
    void setSdiSignal(bool locked, uint16_t width = 1920, uint16_t height = 1080)
    {
        sdi->setMeasurement(0, width);
        sdi->setMeasurement(1, height);
        sdi->setStatus(Simulation::SdiRateAdapter::Status, locked ? 1 : 0);
    }
    // The measured period of a timing source for a rate.
    void setMeasuredRate(unsigned source, double rate)
    {
        fpga.board.registers(0).set(coordinatorBase + 4 * (4 * source + 3),
                                    rate > 0 ? uint32_t(150000000.0 / rate) : 0);
    }
    uint32_t reg(uint64_t offset) { return fpga.board.read(0, offset); }
    // Writes to [base, base + bytes) since the last call, as (register index, value).
    std::vector<std::pair<unsigned, uint32_t>> writes(uint64_t base, uint64_t bytes)
    {
        std::vector<std::pair<unsigned, uint32_t>> result;
        for (const auto &event : fpga.board.log().registerWrites(0, base, base + bytes))
            result.emplace_back(unsigned((event.address - base) / 4), event.value);
        return result;
    }

    SimulatedFpga fpga;
    ManualWaitClock clock;
    VideoPipeline pipeline;
    std::vector<std::pair<uint8_t, uint8_t>> leds;
    std::atomic<bool> hold{false};
    std::shared_ptr<Simulation::HdmiGatedInput> hdmi;
    std::shared_ptr<Simulation::SdiRateAdapter> sdi;
    std::shared_ptr<Simulation::VideoSwitchBlock> videoSwitch;
    testing_support::LogCapture log;
};

TEST_F(VideoPipelineTest, OpensOnceAndAFailedOpenStaysUnopened)
{
    // The first result is kept.
    EXPECT_TRUE(pipeline.openOnce({}));
    // Another pipeline meets windows already open elsewhere... here: its callbacks are empty, so
    // the thumbnail capture refuses and the open fails part-way, and stays failed.
    VideoPipeline second(clock);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(second.openOnce({}));
    EXPECT_FALSE(second.openOnce({}));
    ::testing::internal::GetCapturedStderr();
}

TEST_F(VideoPipelineTest, InputsAcceptedGatedAndPlaced)
{
    struct Case
    {
        const char *what;
        VideoInputKey key;
        bool locked;
        double rate;
        uint16_t width, height;
        bool accepted;
    };
    const Case cases[] = {
        {"HDMI 1080p60", hdmiInputKey, true, 60.0, 1920, 1080, true},
        {"60.2 Hz for a 60 Hz canvas", hdmiInputKey, true, 60.2, 1920, 1080, true},
        {"61 Hz is too fast", hdmiInputKey, true, 61.0, 1920, 1080, false},
        {"4096 wide", sdiInputKey, true, 30.0, 4096, 2160, true},
        {"4097 wide", sdiInputKey, true, 30.0, 4097, 2160, false},
        {"4097 high", sdiInputKey, true, 30.0, 1920, 4097, false},
        {"no signal", sdiInputKey, false, 60.0, 1920, 1080, false},
    };
    for (const Case &c : cases) {
        setHdmiSignal(c.key == hdmiInputKey && c.locked, c.width, c.height);
        setSdiSignal(c.key == sdiInputKey && c.locked, c.width, c.height);
        hdmi->setGateOpen(false);
        sdi->setStatus(Simulation::SdiRateAdapter::Gate, 0);
        fpga.board.write(0, Simulation::SdiRateAdapter::Offset + Simulation::SdiRateAdapter::Gate, 0);
        setMeasuredRate(c.key == hdmiInputKey ? 1 : 2, c.rate);
        fpga.board.log().clear();

        InputPlacement placement;
        placement.key = c.key;
        placement.setEnabled(true);
        placement.setDestination(0, 0, 1000, 500);
        ASSERT_TRUE(pipeline.applyInput(placement)) << c.what;

        // Routed to nothing first, then to the input.
        const auto switchWrites = writes(Simulation::VideoSwitchBlock::Offset, Simulation::VideoSwitchBlock::Bytes);
        ASSERT_GE(switchWrites.size(), 2u) << c.what;
        EXPECT_EQ(switchWrites.front(), std::make_pair(4u, 0u)) << c.what;
        EXPECT_EQ(videoSwitch->routedSource(), c.key == hdmiInputKey ? 1u : 2u) << c.what;
        EXPECT_EQ(pipeline.activeInput(), c.key) << c.what;

        const bool gateOpen = c.key == hdmiInputKey ? hdmi->gateOpen() : sdi->gateOpen();
        EXPECT_EQ(gateOpen, c.accepted) << c.what;
        const bool scaled = !writes(Simulation::VideoScalerBlock::Offset, Simulation::VideoScalerBlock::Bytes).empty();
        EXPECT_EQ(scaled, c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_EQ(pipeline.placement().lastInputWidth, c.width) << c.what;
            EXPECT_EQ(reg(Simulation::VideoScalerBlock::Offset + 12), 1000u) << c.what; // output width
            EXPECT_EQ(reg(Simulation::VideoScalerBlock::Offset + 16), 500u) << c.what;
        } else {
            EXPECT_EQ(pipeline.placement().lastInputWidth, 4096) << c.what;
            EXPECT_EQ(pipeline.placement().lastInputHeight, 2160) << c.what;
        }
    }
}

TEST_F(VideoPipelineTest, ASwitchThatNeverReportsDoneFailsTheApplyOnce)
{
    setHdmiSignal(true);
    setMeasuredRate(1, 60.0);
    fpga.board.stickBits(0, Simulation::VideoSwitchBlock::Offset + Simulation::VideoSwitchBlock::Interrupt, ~0u, 0);
    InputPlacement placement;
    placement.key = hdmiInputKey;
    // The test's clock moves only by the pipeline's own sleeps: the wait ends at its reads.
    fpga.board.log().setRecordReads(true);
    EXPECT_FALSE(pipeline.applyInput(placement));
    fpga.board.log().setRecordReads(false);
    int doneReads = 0;
    for (const Simulation::BoardEvent &event : fpga.board.log().events())
        doneReads += event.kind == Simulation::BoardEvent::Kind::RegisterRead &&
            event.address == Simulation::VideoSwitchBlock::Offset + Simulation::VideoSwitchBlock::Interrupt;
    EXPECT_EQ(doneReads, Nerin::VideoComponent::WaitMinReads);
    const auto lines = log.lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string &line) { return line.find("video switch did not report") != line.npos; }),
        1);
    EXPECT_FALSE(hdmi->gateOpen());
    EXPECT_EQ(pipeline.activeInput(), (VideoInputKey{}));
}

TEST_F(VideoPipelineTest, SchedulerWordClearedWhenTheActiveInputIsLost)
{
    setHdmiSignal(true);
    setMeasuredRate(1, 60.0);
    InputPlacement placement;
    placement.key = hdmiInputKey;
    ASSERT_TRUE(pipeline.applyInput(placement));
    // The input's own picture: switching the pattern off would clear the word by itself.
    pipeline.setTestPattern(25, 1);
    fpga.board.registers(0).set(schedulerWordOffset, 0x1234);
    pipeline.poll();
    EXPECT_TRUE(pipeline.activeInputLive());
    EXPECT_EQ(reg(schedulerWordOffset), 0x1234u);

    // Lost: 42 ms later the word is 0.
    setHdmiSignal(false);
    const uint64_t before = clock.nowMs();
    pipeline.poll();
    EXPECT_FALSE(pipeline.activeInputLive());
    EXPECT_EQ(reg(schedulerWordOffset), 0u);
    EXPECT_GE(clock.nowMs() - before, 42u);

    // With the hold flag set it stays.
    setHdmiSignal(true);
    pipeline.poll();
    fpga.board.registers(0).set(schedulerWordOffset, 0x1234);
    hold = true;
    setHdmiSignal(false);
    pipeline.poll();
    EXPECT_EQ(reg(schedulerWordOffset), 0x1234u);
}

TEST_F(VideoPipelineTest, TestPatternsOnAndOff)
{
    struct Case
    {
        const char *what;
        uint32_t type;
        bool inputLive;
        double outputRate; // measured, Hz
        uint32_t mode;
        uint32_t enable;
        uint32_t steps;
    };
    const Case cases[] = {
        {"colour bars", 1, false, 60.0, 1, 3, 0},
        {"moving pattern", 11, false, 60.0, 3, 3, 1u << 16 | 1},
        {"moving pattern, too much load: still", 11, false, 62.0, 3, 3, 0},
        {"strobe, too much load: white", 21, false, 62.0, 2, 3, 0},
        {"input pattern with live input: video passes", 25, true, 60.0, 0, 0, 0},
        {"input pattern without signal: black", 25, false, 60.0, 2, 3, 0},
        {"off", 0, false, 60.0, 0, 0, 0},
        {"ramp", 22, false, 60.0, 10, 3, 0},
        {"grid moving", 27, false, 60.0, 4, 3, 1u << 16},
    };
    for (const Case &c : cases) {
        setHdmiSignal(c.inputLive);
        hdmi->setGateOpen(c.inputLive);
        pipeline.setActiveInput(hdmiInputKey);
        pipeline.poll();
        fpga.board.stickBits(0, coordinatorBase + 34 * 4, ~0u, uint32_t(c.outputRate * 65536)); // measured
        fpga.board.registers(0).set(schedulerWordOffset, 0x55);
        fpga.board.log().clear();
        pipeline.setTestPattern(c.type, 1);
        EXPECT_EQ(reg(generatorBase) & 0xF, c.mode) << c.what;
        EXPECT_EQ(reg(generatorBase + 7 * 4), c.enable) << c.what;
        EXPECT_EQ(reg(generatorBase + 2 * 4), c.steps) << c.what;
        EXPECT_EQ(reg(generatorBase + 8 * 4), 4u) << c.what; // orientation 1
        EXPECT_EQ(reg(schedulerWordOffset), c.type == 0 ? 0u : 0x55u) << c.what;
        if (c.enable) {
            EXPECT_EQ(reg(generatorBase + 4), 4096u << 16 | 2160) << c.what;
        }
    }

    // Mid grey of the output gamma: trunc(0.5^(1/2.35) x 255) = 189.
    pipeline.setTestPattern(16, 2);
    const auto grey = Nerin::testPatternColour(0xFFBDBDBD);
    EXPECT_EQ(reg(generatorBase + 4 * 4), grey.first);
    EXPECT_EQ(reg(generatorBase + 10 * 4), grey.second);
    EXPECT_EQ(reg(generatorBase + 8 * 4), 0u); // orientation 2

    // The custom colour in 12 bits; a new colour is applied at once.
    pipeline.setTestPattern(24, 1);
    pipeline.setPatternColour1({0xFFFF, 0x8000, 0x0010, 0xFFFF});
    EXPECT_EQ(reg(generatorBase + 3 * 4), 0xFFFu << 12 | 0x800);
    EXPECT_EQ(reg(generatorBase + 9 * 4), 0x001u);
}

TEST_F(VideoPipelineTest, TimingRegisters)
{
    // The internal generator at 60 Hz.
    ASSERT_TRUE(pipeline.setOutputFrameRate(60.0));
    EXPECT_EQ(reg(coordinatorBase + 0), 2500000u);
    EXPECT_EQ(reg(coordinatorBase + 4), 60u * 65536);
    EXPECT_EQ(reg(coordinatorBase + 8), 16666666u);

    // A rate of 0, a negative one or none at all is refused and writes nothing.
    for (double rate : {0.0, -50.0, std::nan(""), 1e-9}) {
        fpga.board.log().clear();
        EXPECT_FALSE(pipeline.setOutputFrameRate(rate)) << rate;
        EXPECT_TRUE(writes(coordinatorBase, 0x100).empty()) << rate;
    }
    EXPECT_TRUE(log.contains("output frame rate 0 refused"));

    // Canvas rates below 60 Hz are raised to 60, not fractional.
    for (const FrameRate &rate : {FrameRate(50, false), FrameRate(60, true), FrameRate(24, true)}) {
        CanvasCapacity capacity;
        capacity.frameRate = rate;
        pipeline.setCanvasTiming(capacity);
        EXPECT_EQ(pipeline.frameRate(), FrameRate(60, false));
    }
    CanvasCapacity fast;
    fast.frameRate = FrameRate(120, true);
    fast.ultraLowLatency = true;
    pipeline.setCanvasTiming(fast);
    EXPECT_EQ(pipeline.frameRate(), FrameRate(120, true));
    EXPECT_TRUE(pipeline.splitFrameMode());
    EXPECT_TRUE(sdi->splitFrameMode());
    EXPECT_EQ(hdmi->splitFrameMode(), 1u);

    // A multiplier of 0 is stored as 1; the same call again writes nothing.
    pipeline.setTimingPhase(0, 0.25);
    EXPECT_EQ(pipeline.timingMultiplier(), 1u);
    fpga.board.log().clear();
    pipeline.setTimingPhase(0, 0.25);
    EXPECT_TRUE(writes(coordinatorBase, 0x100).empty());

    // A measured period of 0: rate 0, only the rate and nanosecond registers (0 and 0).
    fpga.board.registers(0).set(coordinatorBase + 8 * 4, 777);
    fpga.board.log().clear();
    EXPECT_EQ(pipeline.setInputPeriod(sdiInputKey, 0), 0.0);
    EXPECT_THAT(writes(coordinatorBase, 0x100), ElementsAre(std::make_pair(9u, 0u), std::make_pair(10u, 0u)));
    // 50 Hz: all three.
    fpga.board.log().clear();
    EXPECT_DOUBLE_EQ(pipeline.setInputPeriod(sdiInputKey, 3000000), 50.0);
    EXPECT_THAT(
        writes(coordinatorBase, 0x100),
        ElementsAre(std::make_pair(9u, 50u * 65536), std::make_pair(10u, 20000000u), std::make_pair(8u, 3000000u)));

    // The reference resolves through the active input; the source select follows.
    pipeline.setActiveInput(hdmiInputKey);
    pipeline.setTimingReference(activeInputKey);
    EXPECT_EQ(reg(coordinatorBase + 32 * 4), 1u);
    pipeline.setActiveInput(sdiInputKey);
    EXPECT_EQ(reg(coordinatorBase + 32 * 4), 2u);
    pipeline.setTimingReference(referenceInputKey);
    EXPECT_EQ(reg(coordinatorBase + 32 * 4), 3u);
    EXPECT_EQ(pipeline.timingSourceIndex(internalSourceKey), 0u);
    EXPECT_EQ(pipeline.timingSourceIndex({VideoInputKey::Dvi, 0}), 0u);
}

// The rate the output runs at, as the simulated board's coordinator measures it: the reference's
// rate times the multiplier while the reference has a signal, else the programmed rate (times the
// multiplier), at which the output runs free.
TEST_F(VideoPipelineTest, OutputRateFollowsTheReferenceOrRunsFree)
{
    struct Case
    {
        const char *what;
        double programmed; // Hz
        uint32_t multiplier;
        VideoInputKey reference;
        double sdiRate; // measured, Hz; 0 without signal
        double expected; // Hz
    };
    const Case cases[] = {
        {"internal generator", 60.0, 1, internalSourceKey, 0.0, 60.0},
        {"internal generator, doubled", 60.0, 2, internalSourceKey, 50.0, 120.0},
        {"HDMI without signal: free", 50.0, 1, hdmiInputKey, 50.0, 50.0},
        {"active input (SDI) without signal: free, doubled", 60.0, 2, activeInputKey, 0.0, 120.0},
        {"SDI at 50 Hz", 60.0, 1, sdiInputKey, 50.0, 50.0},
        {"SDI at 50 Hz, doubled", 60.0, 2, sdiInputKey, 50.0, 100.0},
        {"SDI signal gone: free", 60.0, 1, sdiInputKey, 0.0, 60.0},
    };
    pipeline.setActiveInput(sdiInputKey);
    for (const Case &c : cases) {
        pipeline.setTimingPhase(c.multiplier, 0.0);
        ASSERT_TRUE(pipeline.setOutputFrameRate(c.programmed)) << c.what;
        pipeline.setTimingReference(c.reference);
        setMeasuredRate(Nerin::TimingCoordinator::Sdi, c.sdiRate);
        if (c.sdiRate > 0) { // as the engine does when the source locks
            pipeline.setInputPeriod(sdiInputKey, uint32_t(150000000.0 / c.sdiRate));
        }
        EXPECT_NEAR(pipeline.outputFrameRate(), c.expected, 1e-3) << c.what;
    }
}

TEST_F(VideoPipelineTest, LockMessagesAndLeds)
{
    setSdiSignal(true);
    pipeline.poll();
    EXPECT_TRUE(log.contains("SDI locked to source"));
    EXPECT_TRUE(log.contains("SDI VPID not a recognised format."));
    setHdmiSignal(true);
    pipeline.poll();
    EXPECT_TRUE(log.contains("HDMI locked to source"));
    pipeline.poll(); // no change, no request
    setSdiSignal(false);
    setHdmiSignal(false);
    pipeline.poll();
    EXPECT_TRUE(log.contains("SDI source lock lost"));
    EXPECT_TRUE(log.contains("HDMI source lock lost"));
    // The reference input's lock (source 3 state 2).
    fpga.board.registers(0).set(coordinatorBase + 12 * 4, 2 << 1);
    pipeline.poll();
    EXPECT_EQ(leds, (std::vector<std::pair<uint8_t, uint8_t>>{{0x04, 0}, {0x08, 0}, {0, 0x0C}, {0x80, 0}}));
    EXPECT_EQ(pipeline.ledStatus(), 0x80u);
}

TEST_F(VideoPipelineTest, HdmiColourDecisions)
{
    struct Case
    {
        uint32_t encoding, colorimetry, extended, depth;
        uint8_t formatOverride, rangeOverride;
        int converter;
        bool rgb, full;
        int bits;
    };
    const Case cases[] = {
        {0, 2, 0, 0, 0, 0, 4, true, false, 8}, // RGB limited, Rec. 709
        {1, 1, 0, 5, 0, 0, 2, true, true, 10}, // RGB full, Rec. 601, 10 bits
        {3, 3, 5, 6, 0, 0, 5, false, true, 12}, // YCbCr full, BT.2020 by extension
        {2, 3, 1, 7, 0, 0, 4, false, false, 12}, {2, 3, 2, 0, 0, 1, 2, false, true, 8}, // range forced full
        {1, 0, 0, 0, 2, 2, 4, false, false, 8}, // forced YCbCr limited; no colorimetry, 1080 lines
        {3, 3, 7, 0, 1, 0, 4, true, true, 8},
    };
    for (const Case &c : cases) {
        setHdmiSignal(true, 1920, 1080, c.encoding << 2 | c.depth << 4 | c.extended << 10 | c.colorimetry << 13);
        pipeline.setHdmiColourOverrides(c.formatOverride, c.rangeOverride);
        pipeline.configureHdmiColour();
        const auto words = Nerin::colourSpaceWords(c.converter, true, c.rgb, c.full, c.bits);
        ASSERT_TRUE(words);
        for (unsigned n = 0; n < 12; ++n)
            EXPECT_EQ(reg(Nerin::ColourSpaceConverter::HdmiOffset + 4 * (4 + n)), (*words)[n])
                << c.encoding << " " << n;
    }
}

TEST_F(VideoPipelineTest, EdidUpdateKeepsTheCacheToVerifiedWrites)
{
    auto board = fpga.board.blockAt<Simulation::HdmiReceiver>(0, Simulation::HdmiReceiver::Offset)->board();
    std::array<uint8_t, 256> stored{};
    stored[1] = 0xFF;
    stored[20] = 7;
    board->eeprom->setContents(stored);

    // The first call reads the EEPROM; data equal to it writes nothing.
    EXPECT_TRUE(pipeline.updateEdid(stored.data(), 256));
    EXPECT_EQ(board->eeprom->writeTransfers(), 0);
    EXPECT_EQ(pipeline.edidCache(), stored);

    // New data that never verifies: false, and the cache keeps the old data, so the next call
    // writes again instead of reporting a success.
    std::array<uint8_t, 256> next = stored;
    next[20] = 8;
    board->eeprom->corruptWrites(1000000);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(pipeline.updateEdid(next.data(), 256));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(pipeline.edidCache(), stored);
    board->eeprom->corruptWrites(0);
    const int writes = board->eeprom->writeTransfers();
    EXPECT_TRUE(pipeline.updateEdid(next.data(), 256));
    EXPECT_GT(board->eeprom->writeTransfers(), writes);
    EXPECT_EQ(pipeline.edidCache(), next);
    EXPECT_EQ(board->eeprom->contents(), next);
}

// The reconfiguration job's EDID update runs beside the engine's poll: they share no register
// window or state (also run under ThreadSanitizer).
TEST_F(VideoPipelineTest, EdidUpdateBesideThePoll)
{
    auto board = fpga.board.blockAt<Simulation::HdmiReceiver>(0, Simulation::HdmiReceiver::Offset)->board();
    board->setSourcePresent(true);
    board->setMeasuredClock(1485000);
    std::array<uint8_t, 256> edid{};
    for (size_t n = 0; n < edid.size(); ++n)
        edid[n] = uint8_t(n ^ 0x5A);
    std::atomic<bool> done{false};
    bool result = false;
    std::thread worker([&] {
        result = pipeline.updateEdid(edid.data(), 256);
        done = true;
    });
    while (!done) {
        clock.advanceMs(10);
        pipeline.poll();
    }
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(board->eeprom->contents(), edid);
}
