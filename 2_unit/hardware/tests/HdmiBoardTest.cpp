// The HDMI board controller on the simulated board's I2C masters and status bits: the clock
// synthesiser's plan as a table of measured receiver clocks, the open's set-up, the state machine
// through lock, loss, a stuck lock bit and I2C errors on a clock that a test moves, and the
// EEPROM rewrite with its verify and retries.

#include "hardware_simulation/blocks/HdmiBoard.h"
#include "SimulatedFpga.h"
#include "hardware/ClockSynthPlan.h"
#include "hardware/HdmiBoardController.h"
#include "hardware_simulation/blocks/HdmiReceiver.h"
#include "testing/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace Hardware;
using HardwareTest::SimulatedFpga;
using Step = HdmiBoardController::Step;
using ::testing::ElementsAre;

TEST(ClockSynthPlanTest, PlansOfMeasuredClocks)
{
    struct Case
    {
        float mhz;
        bool planned;
        uint32_t n, n1, nc, n31, n2hs, n2ls, select;
    };
    const Case cases[] = {
        // N = 33, 34 and 35 give no accepted divider pair; N2 = 2700 = 10 x 270; select 10 (4 would
        // give about 8711, out of range).
        {148.5f, true, 36, 9, 4, 75, 10, 270, 10},
        // NC = 1 is allowed with N1 = 9 (neither 8 nor 10); N2 = 2682 = 9 x 298.
        {594.0f, true, 9, 9, 1, 298, 9, 298, 0},
        {710.0f, true, 0, 0, 0, 0, 0, 0, 0},
        {710.1f, false, 0, 0, 0, 0, 0, 0, 0},
        {0.0f, false, 0, 0, 0, 0, 0, 0, 0},
        {-5.0f, false, 0, 0, 0, 0, 0, 0, 0},
        {NAN, false, 0, 0, 0, 0, 0, 0, 0},
        {74.25f, true, 0, 0, 0, 0, 0, 0, 0},
        {25.175f, true, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const auto plan = clockSynthPlan(c.mhz);
        ASSERT_EQ(plan.has_value(), c.planned) << c.mhz;
        if (!plan)
            continue;
        // Whatever the frequency: the VCO within its range, the dividers reproduce the frequency.
        const double hz = double(c.mhz) * 1e6;
        EXPECT_GE(plan->vcoHz, 4.85e9 * 0.999) << c.mhz;
        EXPECT_LE(plan->vcoHz, 5.67e9 * 1.001) << c.mhz;
        EXPECT_NEAR(plan->vcoHz / (plan->n1 * plan->nc), hz, 1.0) << c.mhz;
        EXPECT_EQ(uint64_t(plan->n2hs) * plan->n2ls, uint64_t(plan->n) * plan->n31) << c.mhz;
        EXPECT_GE(plan->bandwidth, 60.0) << c.mhz;
        EXPECT_LE(plan->bandwidth, 8400.0) << c.mhz;
        if (!c.n)
            continue;
        EXPECT_EQ(plan->n, c.n) << c.mhz;
        EXPECT_EQ(plan->n1, c.n1) << c.mhz;
        EXPECT_EQ(plan->nc, c.nc) << c.mhz;
        EXPECT_EQ(plan->n31, c.n31) << c.mhz;
        EXPECT_EQ(plan->n2hs, c.n2hs) << c.mhz;
        EXPECT_EQ(plan->n2ls, c.n2ls) << c.mhz;
        if (c.select) {
            EXPECT_EQ(plan->bandwidthSelect, c.select) << c.mhz;
        }
    }
    const auto plan = clockSynthPlan(148.5f);
    EXPECT_NEAR(plan->bandwidth, 128.1, 0.1);
    EXPECT_NEAR(clockSynthBandwidth(plan->vcoHz, 2700, 4), 8711, 2);
    EXPECT_NEAR(plan->vcoHz, 5.346e9, 1);
}

TEST(ClockSynthPlanTest, ProgrammeCarriesThePlan)
{
    const auto program = clockSynthProgram(*clockSynthPlan(148.5f));
    const auto entry = [&](uint8_t reg) {
        for (const ClockSynthEntry &e : program)
            if (e.reg == reg)
                return std::make_pair(e.value, e.mask);
        return std::make_pair(uint8_t(0), uint8_t(0));
    };
    EXPECT_EQ(entry(0x02), std::make_pair(uint8_t(0xA0), uint8_t(0xF0))); // select 10
    EXPECT_EQ(entry(0x19), std::make_pair(uint8_t(5 << 5), uint8_t(0xE0))); // N1 - 4
    EXPECT_EQ(entry(0x21).first, 3); // NC - 1, both copies
    EXPECT_EQ(entry(0x24).first, 3);
    EXPECT_EQ(entry(0x28), std::make_pair(uint8_t(6 << 5), uint8_t(0xEF))); // N2HS - 4, N2LS - 1 high bits
    EXPECT_EQ(entry(0x29).first, 269 >> 8);
    EXPECT_EQ(entry(0x2A).first, 269 & 0xFF);
    EXPECT_EQ(entry(0x2D).first, 74); // N31 - 1
    EXPECT_EQ(program.back().reg, 0x88);
    EXPECT_EQ(program.size(), 43u);
}

class HdmiBoardTest : public ::testing::Test
{
protected:
    HdmiBoardTest()
        : hdmi(fpga.board.blockAt<Simulation::HdmiReceiver>(0, Simulation::HdmiReceiver::Offset)->board()),
          controller(clock, [this](uint32_t ms) { clock.advanceMs(ms); })
    { }

    // Polls with the clock moved on by stepMs before each. The clock moves during a poll only by
    // its sleeps: the longest a poll moved it is kept.
    void polls(int count, uint64_t stepMs = 10)
    {
        for (int n = 0; n < count; ++n) {
            clock.advanceMs(stepMs);
            const uint64_t startMs = clock.nowMs();
            controller.poll();
            longestMs = std::max(longestMs, clock.nowMs() - startMs);
        }
    }
    // Polls until the controller is back watching with the transmitter set up, at most count.
    bool pollUntilConfigured(int count = 200)
    {
        return pollUntil([this] { return controller.step() == Step::Watch && controller.txConfigured(); }, count);
    }
    template<typename Done> bool pollUntil(Done done, int count = 200)
    {
        for (int n = 0; n < count; ++n) {
            polls(1);
            if (done())
                return true;
        }
        return false;
    }
    std::vector<uint32_t> linkWrites()
    {
        std::vector<uint32_t> values;
        for (const auto &event : fpga.board.log().registerWrites(0, 0x40F00, 0x40F04))
            values.push_back(event.value);
        return values;
    }

    SimulatedFpga fpga;
    std::shared_ptr<Simulation::HdmiBoard> hdmi;
    ManualWaitClock clock;
    HdmiBoardController controller;
    uint64_t longestMs = 0;
    testing_support::LogCapture log;
};

TEST_F(HdmiBoardTest, OpenSetsTheBoardUp)
{
    fpga.board.registers(0).set(0x40F04, 0xFFFF);
    ASSERT_TRUE(controller.open());
    EXPECT_EQ(hdmi->boardDevice->reg(0), 0xF7);
    EXPECT_THAT(hdmi->boardDevice->writes(), ElementsAre(std::make_pair(uint8_t(0), uint8_t(0xF7))));
    EXPECT_EQ(fpga.board.registers(0).get(0x40F04), 0xFCFFu);
    for (unsigned n = 0; n < 7; ++n)
        EXPECT_EQ(hdmi->masterB->read(4 * (9 + n)),
                  (std::array<uint32_t, 7>{16000, 20000, 20000, 18800, 18800, 18800, 4000}[n]));
    EXPECT_FALSE(controller.rxPresent());

    // Already 0xF7: read, not written.
    HdmiBoardController again(clock);
    hdmi->boardDevice->clearWrites();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(again.open()); // the windows are the first controller's
    ::testing::internal::GetCapturedStderr();
}

TEST_F(HdmiBoardTest, OpenReportsADeviceThatDoesNotAnswer)
{
    hdmi->masterC->failTransfers(2);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(controller.open());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("HDMI board: the device at 0x31 does not answer"),
              std::string::npos);
}

TEST_F(HdmiBoardTest, LocksConfiguresTheClockAndSetsTheTransmitterUp)
{
    ASSERT_TRUE(controller.open());
    hdmi->setMeasuredClock(1485000); // 148.5 MHz
    hdmi->setTransmitterMode(2);
    hdmi->setSinkReady(true);
    polls(3);
    EXPECT_EQ(hdmi->receiver->resets(), 0);

    hdmi->setSourcePresent(true);
    polls(1);
    EXPECT_TRUE(controller.rxPresent());
    EXPECT_EQ(hdmi->receiver->resets(), 1);
    EXPECT_EQ(controller.step(), Step::ReceiverReset);
    ASSERT_TRUE(pollUntilConfigured());
    EXPECT_FLOAT_EQ(controller.measuredClockMHz(), 148.5f);

    // The synthesiser holds the programme (the masked entries over its reset values of 0).
    for (const ClockSynthEntry &entry : clockSynthProgram(*clockSynthPlan(148.5f)))
        if (entry.mask) {
            EXPECT_EQ(hdmi->synthesiser->reg(entry.reg), entry.value & entry.mask) << int(entry.reg);
        }
    EXPECT_EQ(hdmi->transmitter->resets(), 1);
    EXPECT_EQ(hdmi->modeDevice->reg(0x20), 2);
    EXPECT_EQ(hdmi->transmitter->reg(0x0B) & 0x18, 0x18); // mode bit 1: bits 3-4 set
    EXPECT_EQ(hdmi->transmitter->reg(0x0A), 0x35);

    // Locked and set up: nothing more is written, the sink ready bit staying set.
    const int transfers = hdmi->masterA->transfers();
    polls(20);
    EXPECT_EQ(hdmi->masterA->transfers(), transfers);
    EXPECT_EQ(hdmi->transmitter->resets(), 1);
    EXPECT_LT(longestMs, 40u);
    EXPECT_FALSE(log.contains("HDMI"));

    // The sink goes away and comes back: set up again once.
    hdmi->setSinkReady(false);
    polls(1);
    EXPECT_FALSE(controller.txConfigured());
    hdmi->setSinkReady(true);
    ASSERT_TRUE(pollUntilConfigured());
    EXPECT_EQ(hdmi->transmitter->resets(), 2);

    // Unplugged and replugged: the receiver is reset again and the clock configured after 100 ms.
    hdmi->setSourcePresent(false);
    polls(1);
    EXPECT_FALSE(controller.rxPresent());
    hdmi->setSourcePresent(true);
    polls(1);
    EXPECT_EQ(hdmi->receiver->resets(), 2);
    polls(5);
    EXPECT_EQ(controller.step(), Step::ClockDelay);
    ASSERT_TRUE(pollUntilConfigured());
}

TEST_F(HdmiBoardTest, AStuckReceiverLockTimesOutAndResetsTheLink)
{
    ASSERT_TRUE(controller.open());
    hdmi->setMeasuredClock(1485000);
    fpga.board.stickBits(0, Simulation::HdmiReceiver::Offset + 4, 1, 0);
    hdmi->setSourcePresent(true);
    fpga.board.log().clear();
    polls(1);
    EXPECT_EQ(controller.step(), Step::ReceiverReset);
    // Each poll returns at once while the lock does not come; the time limit then resets the link.
    polls(int(HdmiBoardController::ReceiverLockWaitMs / 10) + 5);
    EXPECT_LT(longestMs, 40u);
    EXPECT_TRUE(log.contains("HDMI RX lock timeout; retrying"));
    EXPECT_THAT(linkWrites(), ElementsAre(0x403u, 3u, 1u, 0u));
    // Retried from scratch: the source is seen as new and the receiver reset again.
    EXPECT_FALSE(controller.rxPresent());
    polls(1);
    EXPECT_EQ(hdmi->receiver->resets(), 2);

    fpga.board.unstickBits(0, Simulation::HdmiReceiver::Offset + 4);
    hdmi->setSinkReady(true);
    ASSERT_TRUE(pollUntilConfigured(400));
}

TEST_F(HdmiBoardTest, I2cErrorsFailTheirStepAndAreRetried)
{
    ASSERT_TRUE(controller.open());
    hdmi->setMeasuredClock(5940000); // 594 MHz
    hdmi->setSinkReady(true);
    hdmi->setSourcePresent(true);
    polls(1);
    while (controller.step() != Step::ClockMeasure)
        polls(1);
    // The synthesiser's programme fails part-way: the step fails with its message, and the next
    // poll with the transmitter unlocked tries the clock again.
    hdmi->masterA->failTransfers(2);
    for (int n = 0; n < 30 && !log.contains("HDMI TX failed to configure clock"); ++n)
        polls(1);
    EXPECT_TRUE(log.contains("HDMI TX failed to configure clock"));
    EXPECT_FALSE(hdmi->synthesiser->calibrationStarted());
    // The transmitter is set up meanwhile; its lock is then missed and the clock tried again.
    ASSERT_TRUE(pollUntil([this] {
        return controller.step() == Step::Watch && controller.txConfigured() && hdmi->synthesiser->isSettled();
    }));
    EXPECT_TRUE(log.contains("HDMI TX lost lock\n"));
    EXPECT_FLOAT_EQ(controller.measuredClockMHz(), 594.0f);

    // A done bit that never sets: the transfer gives up in bounded time and the step fails.
    hdmi->setSinkReady(false);
    polls(1);
    fpga.board.stickBits(0, Simulation::I2cMasterBlock::OffsetA, 1, 0);
    hdmi->setSinkReady(true);
    ::testing::internal::CaptureStderr();
    polls(3);
    const std::string text = ::testing::internal::GetCapturedStderr();
    // The test's clock does not move during the wait for the done bit: it ends at its reads.
    EXPECT_NE(text.find("HDMI I2C A: I2C transfer to 0x5D not done after 0 ms and 64 reads"), std::string::npos)
        << text;
    EXPECT_FALSE(controller.txConfigured());
    EXPECT_LT(longestMs, 40u);
    fpga.board.unstickBits(0, Simulation::I2cMasterBlock::OffsetA);
    ASSERT_TRUE(pollUntilConfigured());
}

TEST_F(HdmiBoardTest, NoPlanForTheMeasuredClock)
{
    ASSERT_TRUE(controller.open());
    hdmi->setMeasuredClock(7200000); // 720 MHz
    hdmi->setSourcePresent(true);
    polls(60);
    EXPECT_TRUE(log.contains("HDMI TX failed to configure clock"));
    EXPECT_FALSE(hdmi->synthesiser->calibrationStarted());
}

TEST_F(HdmiBoardTest, EdidRewriteVerifiesAndRetries)
{
    ASSERT_TRUE(controller.open());
    std::array<uint8_t, 256> edid{};
    for (size_t n = 0; n < edid.size(); ++n)
        edid[n] = uint8_t(n * 3 + 1);

    struct Case
    {
        const char *what;
        int corrupted; // write transfers that store wrong bytes (128 an attempt)
        bool result;
        int failures;
    };
    for (const Case &c : {Case{"verified at once", 0, true, 0}, Case{"one retry", 1, true, 1},
                          Case{"two retries", 129, true, 2}, Case{"three failures", 1000, false, 3}}) {
        hdmi->eeprom->setContents({});
        hdmi->eeprom->corruptWrites(c.corrupted);
        ::testing::internal::CaptureStderr();
        const uint64_t before = clock.nowMs();
        EXPECT_EQ(controller.reprogramEdid(edid.data(), 256), c.result) << c.what;
        const std::string text = ::testing::internal::GetCapturedStderr();
        size_t failures = 0;
        for (size_t at = text.find("EDID REPROGRAM: Reprogramming EDID has failed\n"); at != std::string::npos;
             at = text.find("EDID REPROGRAM", at + 1))
            ++failures;
        EXPECT_EQ(int(failures), c.failures) << c.what;
        EXPECT_EQ(text.find("Retrying\n") != std::string::npos, c.failures > 0) << c.what;
        // 800 ms, then 5 ms after each of 128 writes and 128 reads an attempt.
        EXPECT_EQ(clock.nowMs() - before, 800u + uint64_t(std::min(c.failures + 1, 3)) * 256 * 5) << c.what;
        if (c.result) {
            EXPECT_EQ(hdmi->eeprom->contents(), edid) << c.what;
        }
    }
    EXPECT_EQ(hdmi->edidMarks(), (std::vector<uint32_t>{1, 0, 1, 0, 1, 0, 1, 0}));

    // Read back two bytes at a time, an odd length included.
    std::array<uint8_t, 256> read{};
    EXPECT_TRUE(controller.readEdid(read.data(), 255));
    EXPECT_TRUE(std::equal(read.begin(), read.begin() + 255, hdmi->eeprom->contents().begin()));
    // A failed read fails the call.
    hdmi->masterC->failTransfers(2);
    EXPECT_FALSE(controller.readEdid(read.data(), 256));
}
