// The I/O card's simulated devices as a card driver would meet them: the clock cleaners and
// reclockers on I2C with their reset pins, and the MDIO masters reaching the PHYs and the switch of
// a unit.

#include "hardware_simulation/ClockCleaner.h"
#include "hardware_simulation/SerdesReclocker.h"
#include "hardware_simulation/Unit.h"
#include "hardware_simulation/blocks/MdioMaster.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Simulation;
using Bytes = std::vector<uint8_t>;

namespace {

// Sends the written bytes, by convention the register number first, then reads length bytes; a
// length of 0 makes it a plain write. A refused transfer shows only through acknowledged, so
// callers that expect a refusal must pass it.
Bytes readFrom(I2cDevice &device, Bytes written, size_t length, bool *acknowledged = nullptr)
{
    Bytes read;
    const bool ok = device.transfer(written, length, read);
    if (acknowledged)
        *acknowledged = ok;
    return read;
}

TEST(ClockCleanerTest, AnswersWithItsPartNumberAndLocksOnceThePlanIsWritten)
{
    ClockCleaner cleaner;
    // Starts true so that the check below passes only if the transfer itself reports the refusal.
    bool acknowledged = true;
    readFrom(cleaner, {134}, 1, &acknowledged);
    EXPECT_FALSE(acknowledged) << "held in reset";
    cleaner.setPowered(true);
    EXPECT_EQ(readFrom(cleaner, {134}, 1), Bytes{0x01});
    EXPECT_EQ(readFrom(cleaner, {135}, 1), Bytes{0xA2});
    EXPECT_EQ(readFrom(cleaner, {129}, 1), Bytes{0x02});

    // The calibration without the plan does not lock.
    readFrom(cleaner, {136, 0x40}, 0);
    EXPECT_EQ(readFrom(cleaner, {129}, 1), Bytes{0x02});
    // Writes 25 registers: 0 to 11, 25, 31 to 33 and 40 to 48. Zeros are enough here, so the lock
    // depends on the registers having been written.
    for (int reg = 0; reg <= 48; reg++) {
        if (reg <= 11 || reg == 25 || (reg >= 31 && reg <= 33) || reg >= 40)
            readFrom(cleaner, {uint8_t(reg), 0x00}, 0);
    }
    // The calibration has to follow the plan, as the one sent before it left register 129 at 0x02.
    readFrom(cleaner, {136, 0x40}, 0);
    EXPECT_EQ(readFrom(cleaner, {129}, 1), Bytes{0x00});
    EXPECT_TRUE(cleaner.isLocked());

    cleaner.setPowered(false);
    cleaner.setPowered(true);
    EXPECT_EQ(readFrom(cleaner, {129}, 1), Bytes{0x02}) << "a reset loses the plan";
    // The whole range 0 to 55 is written next, so a missing plan register cannot be what keeps the
    // cleaner unlocked.
    cleaner.setLocks(false);
    for (int reg = 0; reg <= 55; reg++)
        readFrom(cleaner, {uint8_t(reg), 0x00}, 0);
    readFrom(cleaner, {136, 0x40}, 0);
    EXPECT_FALSE(cleaner.isLocked());
}

TEST(SerdesReclockerTest, SixteenBitRegistersBigEndianWithReadOnlyStatus)
{
    SerdesReclocker reclocker;
    bool acknowledged = true;
    readFrom(reclocker, {0x00}, 0, &acknowledged);
    EXPECT_FALSE(acknowledged);
    reclocker.setPowered(true);
    EXPECT_EQ(readFrom(reclocker, {0x80}, 2), (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(readFrom(reclocker, {0x20}, 2), (Bytes{0x00, 0x00}));
    // Register, high byte, low byte: 0x12 and 0x34 become 0x1234.
    readFrom(reclocker, {0x81, 0x12, 0x34}, 0);
    EXPECT_EQ(readFrom(reclocker, {0x81}, 2), (Bytes{0x12, 0x34}));
    EXPECT_EQ(reclocker.value(0x81), 0x1234);
    readFrom(reclocker, {SerdesReclocker::statusRegister(1), 0xFF, 0xFF}, 0);
    EXPECT_EQ(readFrom(reclocker, {SerdesReclocker::statusRegister(1)}, 2), (Bytes{0x00, 0x00}));
    // The status changes through this call, while the bus write of 0xFFFF above left it at 0.
    reclocker.setChannelStatus(1, 0x0080);
    EXPECT_EQ(readFrom(reclocker, {SerdesReclocker::statusRegister(1)}, 2), (Bytes{0x00, 0x80}));
    reclocker.setPowered(false);
    reclocker.setPowered(true);
    EXPECT_EQ(reclocker.value(0x81), 0xFFFF);
    EXPECT_EQ(readFrom(reclocker, {SerdesReclocker::statusRegister(1)}, 2), (Bytes{0x00, 0x80}))
        << "the channel's state outlives a reset";
}

TEST(IoCardUnitTest, TheMdioMastersAndResetPinsReachTheCardsDevices)
{
    // Declared before the unit, so the folder is removed only after the unit that uses it is
    // destroyed.
    QTemporaryDir folder;
    UnitOptions options;
    options.root = folder.path();
    Unit unit(options);
    auto copper = unit.board().blockAt<MdioMaster>(2, MdioMaster::CopperOffset);
    auto fiber = unit.board().blockAt<MdioMaster>(2, MdioMaster::FiberOffset);
    auto switchBus = unit.board().blockAt<MdioMaster>(2, MdioMaster::SwitchOffset);
    ASSERT_TRUE(copper && fiber && switchBus);

    // A clause-45 read of 1.0x0002 at port 4 (the first 88X2222) through the fiber master.
    const auto run = [](MdioMaster &master, uint32_t command) {
        // Bit 0 starts the command and stays set while it runs, so the data register 0x4 is read
        // only once it has cleared.
        master.write(0x0, command | 1);
        while (master.read(0x0) & 1) { }
        return master.read(0x4);
    };
    // Register in bits 16 and up, port from bit 11, device from bit 6, 0x4 for clause 45 and 0x2
    // for a read: 0x22046 here.
    EXPECT_EQ(run(*fiber, 2u << 16 | 4u << 11 | 1u << 6 | 0x4 | 0x2), Phy88X2222::IdentifierHigh);
    EXPECT_EQ(run(*copper, 3u << 16 | 2u << 11 | 1u << 6 | 0x4 | 0x2), Phy88X3220::IdentifierLow);
    EXPECT_EQ(run(*fiber, 2u << 16 | 20u << 11 | 1u << 6 | 0x4 | 0x2), 0xFFFFu) << "no PHY at port 20";
    // A write needs its data in place before the command, which leaves out 0x2.
    fiber->write(0x4, 0xBEEF);
    run(*fiber, 0x8000u << 16 | 12u << 11 | 30u << 6 | 0x4);
    EXPECT_EQ(unit.fiberPhys().registers().read(12, 30, 0x8000), 0xBEEF);

    // The switch answers clause 22 once the reset expander lets it run.
    EXPECT_EQ(run(*switchBus, 3u << 16 | 0u << 6 | 0x2), 0xFFFFu);
    std::vector<uint8_t> read;
    // Both writes come before the switch answers: expander register 0x03 is cleared, then 0x01
    // gets 0xF0.
    unit.resetExpander().transfer({0x03, 0x00}, 0, read);
    unit.resetExpander().transfer({0x01, 0xF0}, 0, read);
    EXPECT_EQ(run(*switchBus, 3u << 16 | 0u << 6 | 0x2), 0x0A11u);
    EXPECT_EQ(readFrom(unit.clockCleaner(1), {134}, 1), Bytes{0x01});
    EXPECT_EQ(readFrom(unit.reclocker(), {0x80}, 2), (Bytes{0xFF, 0xFF}));
    // Going from 0xF0 to 0x30 clears bits 6 and 7, which puts the reclocker and the switch back in
    // reset.
    unit.resetExpander().transfer({0x01, 0x30}, 0, read);
    bool acknowledged = true;
    readFrom(unit.reclocker(), {0x80}, 2, &acknowledged);
    EXPECT_FALSE(acknowledged);
    EXPECT_TRUE(unit.trunkSwitch().isInReset());
}

} // namespace
