// The Ostrel card's threads at once: the link-state thread following changing links while the
// engine thread switches redundancy and trunk modes and the temperature service reads the PHYs and
// modules. Also run under ThreadSanitizer.

#include "nerin_ioeth/IoEth.h"

#include "SimulatedCard.h"
#include "hardware/FpgaEth.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace IoEth;
using ioeth_test::eventually;
using ioeth_test::SimulatedCard;
using ioeth_test::standardErrorOf;

namespace {

TEST(CardThreadsTest, LinksRedundancyAndTemperaturesFromTheirOwnThreads)
{
    SimulatedCard card;
    card.installCopperFirmware();
    card.connect();
    ASSERT_TRUE(standardErrorOf([&] { EXPECT_TRUE(detectBoard(card.unit.profile().macTable, 0)); }).find("error") ==
                std::string::npos);

    // The engine thread's accessors report each setting on standard error.
    testing::internal::CaptureStderr();
    std::atomic<bool> done{false};
    std::atomic<int> temperatureReads{0};
    std::thread engine([&] {
        for (uint8_t round = 0; !done.load(); round++) {
            setRedundancy(round & 3);
            setTrunkDistributionMode(round & 3, round & 1);
        }
    });
    std::thread temperatures([&] {
        while (!done.load()) {
            EXPECT_EQ(copperPhyTemperature(temperatureReads.load() % 2), std::optional<int16_t>(50));
            EXPECT_EQ(sfpTemperature(temperatureReads.load() % 4), std::optional<uint8_t>(35));
            temperatureReads++;
        }
    });
    auto &copper = card.unit.copperPhys();
    auto &fiber = card.unit.fiberPhys();
    for (int change = 0; change < 6; change++) {
        copper.setLink(uint16_t(change % 4), change % 2 ? Hardware::Phy88X3220Speed::Speed1G : 0);
        fiber.setLink(change % 4, change % 3 == 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    copper.setLink(3, Hardware::Phy88X3220Speed::Speed1G);
    fiber.setLink(3, false);
    const auto mac3Mode1g = [&card] {
        return card.fpgaRegister(2, Hardware::FpgaEth::macOffset(4) + 0x7C) & Hardware::FpgaEth::MacMode1g;
    };
    EXPECT_TRUE(eventually([&] { return mac3Mode1g() != 0; }));
    EXPECT_TRUE(eventually([&] { return temperatureReads.load() > 10; }));
    done = true;
    engine.join();
    temperatures.join();
    shutdown();
    testing::internal::GetCapturedStderr();
}

} // namespace
