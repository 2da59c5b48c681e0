// The I/O card on the simulated unit: detection from the ID expander, the Ostrel configuration as
// the reset expander, clock cleaners, reclockers, FPGA blocks and PHYs saw it, failures that put
// the card back in reset, redundancy pairs, trunk tag modes and the link-state thread.

#include "nerin_ioeth/IoEth.h"

#include "SimulatedCard.h"
#include "hardware/FpgaEth.h"
#include "hardware/Switch88E6390XKit.h"
#include "hardware_simulation/blocks/ComponentWindow.h"
#include "nerin_ioeth/IoEthCommon.h"
#include "nerin_ioeth/IoEthTransceivers.h"

#include <gtest/gtest.h>

using namespace IoEth;
using Hardware::FpgaEth;
using ioeth_test::eventually;
using ioeth_test::RecordingI2c;
using ioeth_test::SimulatedCard;
using ioeth_test::standardErrorOf;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr unsigned kEthBar = 2;

// Copper ports are 0 to 3 and fiber ports 8 to 11, so a channel's fiber port is its number plus 8.
// The ids between and outside these ranges give an empty name, not an error.
TEST(CardTextsTest, PortNamesAndLinkStates)
{
    const char *names[] = {"Copper A", "Copper B", "Copper C", "Copper D", "",        "", "",
                           "",         "Fiber A",  "Fiber B",  "Fiber C",  "Fiber D", ""};
    for (int id = 0; id <= 12; id++)
        EXPECT_EQ(portName(id), names[id]) << id;
    EXPECT_EQ(portName(-1), "");
    EXPECT_EQ(linkStateText(0), "Not linked");
    EXPECT_EQ(linkStateText(1), "Linked at 1G");
    EXPECT_EQ(linkStateText(2), "Linked at 10G");
    EXPECT_EQ(linkStateText(3), "");
}

// Gives each case a simulated card with a recorder in front of the reset expander, so that the
// order in which chips leave reset can be checked as well as the final state.
class CardTest : public ::testing::Test
{
public: // the cases' lambdas reach the fixture
    explicit CardTest(unsigned productType = 7) : card(productType)
    {
        card.installCopperFirmware();
        // The recorder wraps the expander already on the bus and then takes its address, so it
        // must fetch the device before attaching itself. Both happen before connect(), so no write
        // made through the connected unit is missed.
        resetRecorder = std::make_shared<RecordingI2c>(card.unit.coprocessor().i2cDevice(1, 0x24));
        card.unit.coprocessor().attachI2c(1, 0x24, resetRecorder);
        card.connect();
    }

    // The values written to the reset expander's output register, in order.
    Bytes resetOutputs() const
    {
        Bytes outputs;
        for (const Bytes &written : resetRecorder->written()) {
            // Only two-byte writes to register 0x01 count; writes to other registers, such as the
            // pin configuration, are left out of the sequence.
            if (written.size() == 2 && written[0] == 0x01)
                outputs.push_back(written[1]);
        }
        return outputs;
    }
    uint32_t eth(uint64_t offset) { return card.fpgaRegister(kEthBar, offset); }
    // The default flags keep the link thread off, so registers stay as the configuration left them
    // and can be compared without waiting.
    bool detect(uint32_t flags = CardFlag::CopperNo1g | CardFlag::NoLinkThread)
    {
        return detectBoard(card.unit.profile().macTable, flags);
    }

    SimulatedCard card;
    std::shared_ptr<RecordingI2c> resetRecorder;
};

// Bits 0-2 of the ID are the type, bits 3-4 plus the type's base the revision, and bits 5-7 the
// build. With type 0's base of 1, 0x18 has 3 in bits 3-4 and gives revision 4, while 0xE0 has 0
// there and 7 on top, giving revision 1, build 7.
TEST_F(CardTest, TheIdByteGivesTypeRevisionAndBuild)
{
    struct Case
    {
        uint8_t id;
        uint8_t type, revision, build;
    };
    // Each detection runs the whole configuration of its card.
    for (const Case &c : {Case{0x08, 0, 2, 0}, Case{0xE0, 0, 1, 7}, Case{0x18, 0, 4, 0}}) {
        SCOPED_TRACE(int(c.id));
        card.unit.idExpander().setStrapped(c.id);
        std::string errors;
        bool detected = false;
        // The log is captured so that a failed detection can show its reason in the expectation
        // below.
        errors = standardErrorOf([&] { detected = detect(); });
        EXPECT_TRUE(detected) << errors;
        EXPECT_EQ(boardType(), c.type);
        EXPECT_EQ(boardRevision(), c.revision);
        EXPECT_EQ(boardBuild(), c.build);
        closeCardHandles();
    }
}

TEST_F(CardTest, AnUnknownOrUnreadableCardIsNotConfigured)
{
    // The low three bits give types 2, 4 and 6. 0x0E also has a revision bit set, which must not
    // change the type reported.
    for (uint8_t id : {0x02, 0x04, 0x0E}) {
        card.unit.idExpander().setStrapped(id);
        const std::string errors = standardErrorOf([&] { EXPECT_FALSE(detect()); });
        EXPECT_EQ(errors, "IoEth: Unknown board type " + std::to_string(id & 7) + "\n");
        EXPECT_EQ(boardType(), UnknownBoard);
    }
    EXPECT_TRUE(resetRecorder->written().empty()) << "the reset expander is never touched";

    // The ID expander takes the address write but the read of its byte fails.
    auto id = std::make_shared<RecordingI2c>(card.unit.coprocessor().i2cDevice(1, 0x26));
    card.unit.coprocessor().attachI2c(1, 0x26, id);
    card.unit.idExpander().setStrapped(0x08);
    // A refused read and then a refused write are tried in turn: either half of the ID access
    // failing must give the same message and leave the reset expander alone.
    id->refuseReads = true;
    std::string errors = standardErrorOf([&] { EXPECT_FALSE(detect()); });
    EXPECT_EQ(errors, "IoEth: Unable to communicate with ID GPIO expander\n");
    EXPECT_EQ(boardType(), UnknownBoard);
    id->refuseReads = false;
    id->refuseWrites = true;
    errors = standardErrorOf([&] { EXPECT_FALSE(detect()); });
    EXPECT_EQ(errors, "IoEth: Unable to communicate with ID GPIO expander\n");
    EXPECT_TRUE(resetRecorder->written().empty());

    // With the ID readable again detection gets one step further, so the refusal now comes from
    // the reset expander and has its own message.
    id->refuseWrites = false;
    resetRecorder->refuseWrites = true;
    errors = standardErrorOf([&] { EXPECT_FALSE(detect()); });
    EXPECT_EQ(errors, "IoEth: Unable to communicate with reset GPIO expander\n");
}

TEST_F(CardTest, TheSecondOstrelRevisionComesOutOfResetStepByStep)
{
    ASSERT_TRUE(detect());
    // Each value keeps the bits already released and adds more: 0x33, then bits 2 and 3, then bit
    // 6. The failure cases further down show what depends on each step: the copper driver is set
    // up after 0x33, the fiber driver after 0x3F and the reclockers after 0x7F.
    EXPECT_EQ(resetOutputs(), (Bytes{0x00, 0x33, 0x3F, 0x7F}));
    EXPECT_EQ(card.unit.resetExpander().configuration(), 0x00) << "all eight pins are outputs";
    EXPECT_TRUE(card.unit.clockCleaner(0).writes().empty()) << "only the first revision has clock cleaners";

    // The reclockers: each channel's five read-modify-writes on registers that power up all ones.
    std::vector<std::pair<uint8_t, uint16_t>> expected;
    // Channel j's registers start at 0x80 + 7j. For channel 2 the base is 0x8E: x = 32 gives
    // 0xFF83, y = 0x15 gives 0xF5E0 and z = 8 gives 0xE8FB.
    const uint16_t x[] = {63, 63, 32, 63}, y[] = {0x17, 0x15, 0x15, 0x15}, z[] = {0, 0, 8, 0};
    for (int j = 0; j < 4; j++) {
        const uint8_t base = uint8_t(0x80 + 7 * j);
        expected.emplace_back(base + 1, 0xFFFB);
        expected.emplace_back(base, uint16_t(0xFF03 | x[j] << 2));
        expected.emplace_back(base + 2, uint16_t(0xE0E0 | y[j] << 8));
        // This register is written twice. The second write starts from the 0xFFFB of the first, so
        // the bit cleared there must stay cleared.
        expected.emplace_back(base + 1, uint16_t((0xFFFB & 0xE0FF) | z[j] << 8));
        expected.emplace_back(base + 6, 0xFFFD);
    }
    EXPECT_EQ(card.unit.reclocker().writes(), expected);

    // The FPGA blocks.
    for (uint32_t n = 1; n <= 4; n++) {
        // The FPGA blocks count from 1 while the card's channels count from 0. The tagger carries
        // the block number from bit 4 up, so block 2 reads 0x26.
        SCOPED_TRACE(n);
        EXPECT_EQ(eth(FpgaEth::macOffset(n) + 0x7C), FpgaEth::MacRxUseStatus);
        EXPECT_EQ(eth(FpgaEth::taggerOffset(n)), 0x2u | 0x4u | n << 4);
        EXPECT_EQ(eth(FpgaEth::taggerOffset(n) + 0x4), 0u);
        EXPECT_EQ(eth(FpgaEth::inspectorOffset(n)), 0x1u | 0x8u);
        EXPECT_EQ(eth(FpgaEth::stripperOffset(n)), 0x4u);
    }
    // The whole register reads 0x4321E400. The upper half holds the numbers 1 to 4, one per
    // nibble; bits 8-15 hold two bits per reader, and 0xE4 there means that each reader sends its
    // own channel.
    EXPECT_EQ(eth(FpgaEth::TxbufOffset),
              (1u << 16 | 2u << 20 | 3u << 24 | 4u << 28) | (0u | 1u << 10 | 2u << 12 | 3u << 14));
    EXPECT_EQ(eth(FpgaEth::muxOffset(0)), 0u);
    EXPECT_EQ(eth(FpgaEth::snooperOffset(1)), 0u);
    EXPECT_TRUE(allSfpProgrammed());
    EXPECT_EQ(card.unit.copperPhys().speedMask(0), 0x40);
}

// This revision releases 0x30 first, and the failure cases below show the cleaners being set up at
// that point, before 0x33 lets anything else out. The plan is compared as an ordered list, so
// register 136 must come last, after 143.
TEST_F(CardTest, TheFirstOstrelRevisionWritesTheClockPlanToBothCleaners)
{
    card.unit.idExpander().setStrapped(0x00);
    ASSERT_TRUE(detect());
    EXPECT_EQ(resetOutputs(), (Bytes{0x00, 0x30, 0x33, 0x3F}));
    const std::vector<std::pair<uint8_t, uint8_t>> plan{
        {0, 0x14},   {1, 0xE4},   {2, 0xA2},   {3, 0x15},   {4, 0x92},   {5, 0xED},  {6, 0x2D},   {7, 0x2A},
        {8, 0x00},   {9, 0xC0},   {10, 0x00},  {11, 0x42},  {16, 0x00},  {17, 0x80}, {18, 0x00},  {19, 0x2C},
        {20, 0x3E},  {21, 0xFE},  {22, 0xDF},  {23, 0x1F},  {24, 0x3F},  {25, 0x40}, {31, 0x00},  {32, 0x00},
        {33, 0x05},  {34, 0x00},  {35, 0x00},  {36, 0x05},  {40, 0xA0},  {41, 0x01}, {42, 0x3B},  {43, 0x00},
        {44, 0x00},  {45, 0x4E},  {46, 0x00},  {47, 0x00},  {48, 0x4E},  {55, 0x00}, {131, 0x1F}, {132, 0x02},
        {138, 0x0F}, {139, 0xFF}, {142, 0x00}, {143, 0x00}, {136, 0x40},
    };
    EXPECT_EQ(card.unit.clockCleaner(0).writes(), plan);
    EXPECT_EQ(card.unit.clockCleaner(1).writes(), plan);
    EXPECT_TRUE(card.unit.reclocker().writes().empty());
}

// Whatever step fails, the last value written to the reset expander must be 0x00. The length of
// each expected sequence shows how far the configuration got before it stopped.
TEST_F(CardTest, AFailedStepPutsTheCardBackInReset)
{
    struct Case
    {
        const char *name;
        uint8_t id;
        std::function<void(CardTest &)> arrange;
        std::string lastLines;
        Bytes outputs;
    };
    // Only the end of the log is compared, since earlier steps may log too. In the reclocker case
    // the status 0x0180 has bits 7 and 8 set, which the message reports as 0x3.
    const Case cases[] = {
        {"clock cleaner A missing",
         0x00,
         [](CardTest &t) { t.card.unit.coprocessor().attachI2c(1, 0x6C, nullptr); },
         "Ostrel: Unable to communicate with SI5326 A\nIoEth: Failed to configure clock cleaners\n",
         {0x00, 0x30, 0x00}},
        {"clock cleaner B never locks",
         0x00,
         [](CardTest &t) { t.card.unit.clockCleaner(1).setLocks(false); },
         "IoEth: Failed to configure clock cleaners\n",
         {0x00, 0x30, 0x00}},
        {"no copper firmware",
         0x08,
         [](CardTest &t) { QFile::remove(t.card.unit.path("/usr/local/fw/88X3220-FW.hdr")); },
         "Ostrel: Failed to initialise 88X3220 driver lib\n",
         {0x00, 0x33, 0x00}},
        {"fiber kit",
         0x08,
         [](CardTest &t) { t.card.unit.faults().inject("kit.88X2222.loadDriver", 2); },
         "Ostrel: Failed to initialise 88X2222 driver lib\n",
         {0x00, 0x33, 0x3F, 0x00}},
        {"reclocker channel",
         0x08,
         [](CardTest &t) { t.card.unit.reclocker().setChannelStatus(2, 0x0180); },
         "Ostrel: Channel 2 reports 0x3\nIoEth: Failed to configure serdes reclockers\n",
         {0x00, 0x33, 0x3F, 0x7F, 0x00}},
        {"reclockers missing",
         0x08,
         [](CardTest &t) { t.card.unit.coprocessor().attachI2c(1, 0x16, nullptr); },
         "Ostrel: Unable to communicate with serdes reclockers\nIoEth: Failed to configure serdes reclockers\n",
         {0x00, 0x33, 0x3F, 0x7F, 0x00}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CardTest &self = *this;
        card.unit.idExpander().setStrapped(c.id);
        c.arrange(self);
        // The recorder keeps the writes of all cases so far, so only those after this index belong
        // to the current one. The first case leaves three, and the second is then compared from
        // index 3.
        const size_t before = resetOutputs().size();
        const std::string errors = standardErrorOf([&] { EXPECT_FALSE(detect()); });
        // Stops the case before the subtraction below can wrap around when the log is shorter than
        // the expected text.
        ASSERT_GE(errors.size(), c.lastLines.size());
        EXPECT_EQ(errors.substr(errors.size() - c.lastLines.size()), c.lastLines) << errors;
        const Bytes outputs = resetOutputs();
        EXPECT_EQ(Bytes(outputs.begin() + long(before), outputs.end()), c.outputs);
        EXPECT_EQ(card.unit.resetExpander().drivenHigh(), 0x00);
        // Put back what the case took away.
        card.installCopperFirmware();
        // The devices belong to the simulated unit, so these pointers get a deleter that does
        // nothing; an ordinary shared_ptr would free them when the bus lets go.
        card.unit.coprocessor().attachI2c(
            1, 0x6C,
            std::shared_ptr<Simulation::I2cDevice>(&card.unit.clockCleaner(0), [](Simulation::I2cDevice *) {}));
        card.unit.coprocessor().attachI2c(
            1, 0x16, std::shared_ptr<Simulation::I2cDevice>(&card.unit.reclocker(), [](Simulation::I2cDevice *) {}));
        // The cases share one card, so a cleaner that never locks or a failing channel left in
        // place would make a later case stop at the wrong step.
        card.unit.clockCleaner(1).setLocks(true);
        card.unit.reclocker().setChannelStatus(2, 0);
    }
}

// Bit p of the mask switches pair p, which covers channels 2p and 2p + 1, or FPGA blocks 2p + 1
// and 2p + 2. Mask 2 therefore touches blocks 3 and 4 and leaves block 1 as it was.
TEST_F(CardTest, RedundancyPairsSwitchMacsBufferMuxAndSnooper)
{
    ASSERT_TRUE(detect());
    setRedundancy(2); // pair 0 off, pair 1 on
    EXPECT_EQ(eth(FpgaEth::macOffset(1) + 0x7C) & FpgaEth::MacForceGood, 0u);
    EXPECT_EQ(eth(FpgaEth::macOffset(3) + 0x7C) & FpgaEth::MacForceGood, FpgaEth::MacForceGood);
    EXPECT_EQ(eth(FpgaEth::macOffset(4) + 0x7C) & FpgaEth::MacForceGood, FpgaEth::MacForceGood);
    // The reader field goes from 0xE4 to 0xA4: only the top two bits change, from 3 to 2, so both
    // outputs of pair 1 carry the same channel.
    EXPECT_EQ(eth(FpgaEth::TxbufOffset) >> 8 & 0xFF, 0u | 1u << 2 | 2u << 4 | 2u << 6) << "reader 3 sends channel 2";
    EXPECT_EQ(eth(FpgaEth::muxOffset(1) + 0x4), 1u);
    EXPECT_EQ(eth(FpgaEth::muxOffset(0) + 0x4), 0u);
    EXPECT_EQ(eth(FpgaEth::snooperOffset(1)) & 1, 1u);
    EXPECT_EQ(eth(FpgaEth::snooperOffset(0)) & 1, 0u);

    // A mux that does not follow only logs; the snooper is still switched.
    card.unit.board().stickBits(kEthBar, FpgaEth::muxOffset(0) + 0x4, 0xFFFFFFFF, 0);
    const std::string errors = standardErrorOf([] { setRedundancy(3); });
    EXPECT_EQ(errors, "Redundancy mux did not change? Current Id 0 Next Id 1\n");
    EXPECT_EQ(eth(FpgaEth::snooperOffset(0)) & 1, 1u);
    // Mask 0 must undo everything, with reader 3 back on its own channel and block 4 no longer
    // forced good. Mux 0, still held at 0, agrees with this mask.
    setRedundancy(0);
    EXPECT_EQ(eth(FpgaEth::TxbufOffset) >> 8 & 0xFF, 0u | 1u << 2 | 2u << 4 | 3u << 6);
    EXPECT_EQ(eth(FpgaEth::macOffset(4) + 0x7C) & FpgaEth::MacForceGood, 0u);
}

// The two modes are opposites: mode 1 sets the stripper's bit 1 and clears the inspector's low two
// bits, mode 0 clears the former and puts the inspector back to 1. Channel 2 is block 3.
TEST_F(CardTest, TrunkModesSetTheStripperAndInspector)
{
    ASSERT_TRUE(detect());
    standardErrorOf([] { setTrunkDistributionMode(2, 1); });
    EXPECT_EQ(eth(FpgaEth::stripperOffset(3)) & 0x2, 0x2u);
    EXPECT_EQ(eth(FpgaEth::inspectorOffset(3)) & 0x3, 0u);
    standardErrorOf([] { setTrunkDistributionMode(2, 0); });
    EXPECT_EQ(eth(FpgaEth::stripperOffset(3)) & 0x2, 0u);
    EXPECT_EQ(eth(FpgaEth::inspectorOffset(3)) & 0x3, 1u);
    // Neither mode 2 on a valid channel nor a channel number past the last, 3, may change the
    // first stripper.
    const uint32_t before = eth(FpgaEth::stripperOffset(1));
    setTrunkDistributionMode(0, 2);
    setTrunkDistributionMode(4, 1);
    EXPECT_EQ(eth(FpgaEth::stripperOffset(1)), before);
}

// The thread works on its own time, so each change is polled for. The wait on the MAC mode comes
// first, and the copper LEDs and the fiber side are polled separately because they need not have
// changed at the same moment.
TEST_F(CardTest, TheLinkThreadPicksTheMediumOfEachChannel)
{
    ASSERT_TRUE(detect(0)); // both copper speeds, fiber preferred, the thread running
    auto &copper = card.unit.copperPhys();
    auto &fiber = card.unit.fiberPhys();
    const auto macMode1g = [this](int channel) {
        return eth(FpgaEth::macOffset(uint32_t(channel + 1)) + 0x7C) & FpgaEth::MacMode1g;
    };
    const auto copperLeds = [&copper](uint16_t port) { return copper.registers().read(port, 31, 0xF021); };

    // With copper alone at 1G the MAC follows it down to 1G, and the fiber side of the channel is
    // powered down.
    copper.setLink(1, Hardware::Phy88X3220Speed::Speed1G);
    ASSERT_TRUE(eventually([&] { return macMode1g(1) != 0; }));
    EXPECT_TRUE(eventually([&] { return copperLeds(1) == 0x129 && fiber.xfiPoweredDown(1); }));
    EXPECT_TRUE(channelLinked(1));
    EXPECT_EQ(portLinkState(1), 1);

    // Copper is still linked here, so this shows the preference: fiber takes over, the MAC leaves
    // 1G mode and the fiber side is powered up. Port 9 is channel 1's fiber port, linked at 10G.
    fiber.setLink(1, true);
    ASSERT_TRUE(eventually([&] { return macMode1g(1) == 0; }));
    EXPECT_TRUE(eventually([&] { return copperLeds(1) == 0x001 && !fiber.xfiPoweredDown(1); }));
    EXPECT_EQ(portLinkState(9), 2);

    // A channel with neither link keeps what the PHY set-up left.
    EXPECT_EQ(macMode1g(0), 0u);
    EXPECT_TRUE(fiber.xfiPoweredDown(0));
    EXPECT_FALSE(channelLinked(0));
    // Called with the link thread still running; afterwards no reset line may be driven high.
    shutdown();
    EXPECT_EQ(card.unit.resetExpander().drivenHigh(), 0x00);
}

TEST_F(CardTest, WithCopperAlwaysWinningAFiberLinkChangesNothing)
{
    ASSERT_TRUE(detect(CardFlag::CopperAlwaysWins));
    auto &copper = card.unit.copperPhys();
    auto &fiber = card.unit.fiberPhys();
    // The fiber link is up before the copper one, so the result cannot come from copper having
    // been there first. The MAC stays out of 1G mode because copper links at 10G.
    fiber.setLink(2, true);
    copper.setLink(2, Hardware::Phy88X3220Speed::Speed10G);
    ASSERT_TRUE(eventually([&] { return copper.registers().read(2, 31, 0xF021) == 0x129 && fiber.xfiPoweredDown(2); }));
    EXPECT_EQ(eth(FpgaEth::macOffset(3) + 0x7C) & FpgaEth::MacMode1g, 0u);
}

TEST_F(CardTest, NoThreadRunsWithItsFlagAndTemperaturesAreRead)
{
    ASSERT_TRUE(detect(CardFlag::CopperNo1g | CardFlag::NoLinkThread));
    card.unit.copperPhys().setLink(0, Hardware::Phy88X3220Speed::Speed10G);
    // That nothing happens cannot be polled for, so a fixed wait gives a thread time to act on the
    // link before the registers are read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(card.unit.fiberPhys().xfiPoweredDown(0));
    EXPECT_EQ(card.unit.copperPhys().registers().read(0, 31, 0xF021), 0x129) << "as the set-up left them";
    // The two readings have different types: copper is signed and the SFP value is an unsigned
    // byte.
    EXPECT_EQ(copperPhyTemperature(0), std::optional<int16_t>(50));
    EXPECT_EQ(sfpTemperature(2), std::optional<uint8_t>(35));
    Hardware::MacCounters counters;
    EXPECT_TRUE(readMacCounters(0, counters));
    // Counters exist for channels 0 to 3; the next number is refused.
    EXPECT_FALSE(readMacCounters(4, counters));
}

// Runs the same fixture on product type 9. Its cases strap no ID of their own, so detection reads
// the one the simulated unit comes with.
class BrisalCardTest : public CardTest
{
public:
    BrisalCardTest() : CardTest(9) { }
};

TEST_F(BrisalCardTest, IsDetectedAndConfiguredThroughItsSwitch)
{
    ASSERT_TRUE(detect(CardFlag::CopperNo1g));
    EXPECT_EQ(boardType(), BrisalBoard);
    EXPECT_EQ(boardRevision(), 3);
    // Only bit 7 is released on this card, where the Ostrel cards go through several steps.
    EXPECT_EQ(resetOutputs(), (Bytes{0x00, 0x80}));
    EXPECT_FALSE(allSfpProgrammed());
    EXPECT_EQ(copperPhyTemperature(0), std::nullopt);
    EXPECT_EQ(sfpTemperature(0), std::nullopt);
    // Switch port p serves channel p - 1, so port 3 shows up as channel 2. Channel 8 is one past
    // the last and counts as not linked.
    card.unit.trunkSwitch().setPortLink(3, true);
    EXPECT_TRUE(channelLinked(2));
    EXPECT_EQ(portLinkState(2), 1);
    EXPECT_EQ(portLinkState(1), 0);
    EXPECT_FALSE(channelLinked(8));
    shutdown();
    EXPECT_TRUE(card.unit.trunkSwitch().isInReset());
}

} // namespace

namespace {

using Hardware::SwitchMemberTag;

TEST_F(BrisalCardTest, TheSwitchGetsItsVlansOverridesDropEntriesAndPorts)
{
    ASSERT_TRUE(detect(CardFlag::CopperNo1g));
    auto &trunkSwitch = card.unit.trunkSwitch();
    for (uint16_t vid = 1; vid <= 8; vid++) {
        SCOPED_TRACE(vid);
        const auto entry = trunkSwitch.vtuEntry(vid);
        ASSERT_TRUE(entry);
        for (int port = 0; port < 11; port++) {
            // In VLAN 3, for example, port 3 is untagged, port 10 is tagged and no other port
            // belongs, so ports 1 to 8 are kept apart from each other and meet only port 10.
            const SwitchMemberTag expected = port == 10 ? SwitchMemberTag::Tagged
                : port == vid                           ? SwitchMemberTag::Untagged
                                                        : SwitchMemberTag::NotMember;
            EXPECT_EQ(entry->members[size_t(port)], expected) << port;
        }
    }
    // Pair VLANs are numbered 11 plus the pair, so 13 is pair 2 with ports 5 and 6. Port 10 stays
    // out of it, unlike in the port VLANs above.
    const auto pairVlan = trunkSwitch.vtuEntry(13);
    ASSERT_TRUE(pairVlan);
    EXPECT_EQ(pairVlan->members[5], SwitchMemberTag::Untagged);
    EXPECT_EQ(pairVlan->members[6], SwitchMemberTag::Untagged);
    EXPECT_EQ(pairVlan->members[10], SwitchMemberTag::NotMember);

    // Egress entries k on port 2k, with the MAC of table entry 2k - 1.
    const auto egress = trunkSwitch.egressEntries();
    // The first three pointers are six apart, as long as a MAC address, but the fourth is 0x00, so
    // the list cannot be worked out from k.
    const uint8_t pointers[] = {0x2E, 0x34, 0x3A, 0x00};
    for (uint8_t k = 1; k <= 4; k++) {
        const auto found = egress.find({uint8_t(2 * k), k});
        ASSERT_NE(found, egress.end()) << int(k);
        EXPECT_EQ(found->second.sourceAddressMode, k);
        EXPECT_EQ(trunkSwitch.macBytes(pointers[k - 1]), card.unit.profile().macTable[size_t(2 * k - 1)]);
    }

    EXPECT_EQ(trunkSwitch.tcamEntries().size(), 2u) << "the redundancy entries come with the first mask";
    setRedundancy(0);
    const auto tcam = trunkSwitch.tcamEntries();
    ASSERT_EQ(tcam.size(), 2u + 8u) << "two drop entries, then two per pair with redundancy off";
    for (uint32_t entry : {0u, 1u}) {
        const auto &drop = tcam.at(entry);
        // 0x1FE has bits 1 to 8 set, so the entry applies to frames from those ports and not to
        // port 10.
        EXPECT_EQ(drop.sourcePorts, 0x1FEu);
        EXPECT_EQ(drop.frame[16], 0x89);
        EXPECT_EQ(drop.frame[17], 0x44);
        EXPECT_EQ(drop.frame[19], entry == 0 ? 2 : 10);
        // Only the low four bits of byte 19 are compared, so the two entries match the values 2
        // and 10 whatever the upper bits are.
        EXPECT_EQ(drop.mask[19], 0x0F);
        // A replaced destination with no ports in it is what drops the frame; without the replace
        // flag the empty set would have no effect.
        EXPECT_TRUE(drop.replaceDestination);
        EXPECT_EQ(drop.destinationPorts, 0u);
    }

    for (uint8_t port = 1; port <= 8; port++) {
        const auto state = trunkSwitch.port(port);
        EXPECT_FALSE(state.powerDown) << int(port);
        EXPECT_EQ(state.autonegAllowance, 6);
        EXPECT_FALSE(state.eee);
        EXPECT_EQ(state.settings, (std::array<uint8_t, 3>{2, 1, 0}));
        EXPECT_EQ(state.state, Hardware::SwitchPortState::Forwarding);
        EXPECT_EQ(trunkSwitch.phyRegister(port, 0, 0), 0x9140);
        EXPECT_EQ(trunkSwitch.phyRegister(port, 0xF8, 8), 0x0036);
    }
    EXPECT_EQ(trunkSwitch.port(10).state, Hardware::SwitchPortState::Forwarding);
    EXPECT_EQ(trunkSwitch.smiRead(0x1C, 0x1A), 0xE502);
    EXPECT_EQ(trunkSwitch.smiRead(9, 1) & 0x0300, 0x0100);
    EXPECT_EQ(trunkSwitch.xauiRegister(0x9000), 0);
}

TEST_F(BrisalCardTest, RedundancyEntriesFollowTheMask)
{
    ASSERT_TRUE(detect(CardFlag::CopperNo1g));
    auto &trunkSwitch = card.unit.trunkSwitch();
    setRedundancy(0x0F);
    auto tcam = trunkSwitch.tcamEntries();
    ASSERT_EQ(tcam.size(), 2u + 4u);
    for (uint32_t pair = 0; pair < 4; pair++) {
        SCOPED_TRACE(pair);
        // Each pair owns two fixed slots from 2 + 2 * pair, and with redundancy on only the first
        // is used. Pair 2 is in slot 6: it matches 5 in byte 15, gets VLAN 13, and goes to 3 << 5,
        // which is ports 5 and 6.
        const auto &entry = tcam.at(2 + 2 * pair);
        EXPECT_EQ(entry.sourcePorts, 1u << 10);
        EXPECT_EQ(entry.frame[15], 2 * pair + 1);
        EXPECT_EQ(entry.mask[19], 0) << "every packet type";
        EXPECT_EQ(entry.vid, 11 + pair);
        EXPECT_EQ(entry.destinationPorts, 3u << (2 * pair + 1));
        EXPECT_EQ(entry.egressAction, pair + 1);
    }
    // Pairs 0 and 2 are on with one entry each, pairs 1 and 3 are off with two each, so eight in
    // all with the drop entries. Pair 1 fills slots 4 and 5, while slot 7, the second of pair 2,
    // must stay empty.
    setRedundancy(0x05);
    tcam = trunkSwitch.tcamEntries();
    EXPECT_EQ(tcam.size(), 2u + 1u + 2u + 1u + 2u);
    EXPECT_EQ(tcam.at(4).frame[19], 2);
    EXPECT_EQ(tcam.at(5).frame[19], 10);
    EXPECT_EQ(tcam.count(7), 0u);
}

TEST_F(BrisalCardTest, DisabledPortsWithTheirFlag)
{
    ASSERT_TRUE(detect(CardFlag::SwitchPortsDisabled));
    // A sample of the ports 1 to 8 and also port 10, which the flag must hold back as well.
    for (uint8_t port : {1, 4, 8, 10})
        EXPECT_EQ(card.unit.trunkSwitch().port(port).state, Hardware::SwitchPortState::Disabled) << int(port);
}

// The faults last through all three attempts, so every retry fails and detection gives up.
// Attempts are numbered from 0 in the log.
TEST_F(BrisalCardTest, ThreeFailedAttemptsFailTheConfiguration)
{
    struct Case
    {
        const char *name;
        std::function<void(BrisalCardTest &)> arrange;
        std::string attemptLines;
    };
    const Case cases[] = {
        {"driver load", [](BrisalCardTest &t) { t.card.unit.faults().inject("kit.88E6390X.loadDriver", 5, 3); }, ""},
        {"erratum 3.3", [](BrisalCardTest &t) { t.card.unit.trunkSwitch().stickSmiBits(4, 0x1A, 0x8000, 0x8000); },
         "88E6390X: magic register never stopped being busy\nBrisal: failed to apply 88E6390X errata 3.3\n"},
        {"switch side of XAUI", [](BrisalCardTest &t) { t.card.unit.trunkSwitch().setXauiLink(false); },
         "Brisal: Switch reports XAUI link did not come up\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        const size_t before = resetOutputs().size();
        const std::string errors = standardErrorOf([&] { EXPECT_FALSE(detect(CardFlag::CopperNo1g)); });
        for (int attempt = 0; attempt < 3; attempt++) {
            EXPECT_NE(errors.find("Switch init encountered error, retrying " + std::to_string(attempt) + "\n"),
                      std::string::npos)
                << errors;
        }
        // An empty text means that the case expects no message of its own. The others are searched
        // for anywhere in the log, because the retry lines come after them.
        if (!c.attemptLines.empty()) {
            EXPECT_NE(errors.find(c.attemptLines), std::string::npos) << errors;
        }
        const Bytes outputs = resetOutputs();
        // Three rounds of reset and release, one per attempt, then two writes of 0x00 that leave
        // the switch in reset.
        EXPECT_EQ(Bytes(outputs.begin() + long(before), outputs.end()),
                  (Bytes{0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x00}));
        EXPECT_TRUE(card.unit.trunkSwitch().isInReset());
        // Both are undone after every case, needed or not, since the next one uses the same switch
        // and must fail only for its own reason.
        card.unit.trunkSwitch().unstickSmiBits(4, 0x1A);
        card.unit.trunkSwitch().setXauiLink(true);
    }
}

// Here the switch's side of the link is fine and the FPGA's is not. Each attempt checks the link
// four times with recovery steps between the checks, so three attempts give twelve reports.
TEST_F(BrisalCardTest, AXauiLinkThatStaysDownIsRecoveredFourWays)
{
    auto components = card.unit.board().blockAt<Simulation::ComponentWindow>(2, 0x1400000);
    ASSERT_TRUE(components);
    components->registers().set(0x80030, 0); // component 4's lanes never align
    const std::string errors = standardErrorOf([&] { EXPECT_FALSE(detect(CardFlag::CopperNo1g)); });
    size_t reports = 0;
    // Each search starts one character after the last match, so every occurrence is counted once.
    for (size_t at = errors.find("Brisal: FPGA reports XAUI link did not come up\n"); at != std::string::npos;
         at = errors.find("Brisal: FPGA reports XAUI link did not come up\n", at + 1))
        reports++;
    EXPECT_EQ(reports, 3u * 4u) << "four checks in each of three attempts";
    // Three resets of each component over three attempts means one per attempt, not one per check.
    EXPECT_EQ(components->resets(4), 3);
    EXPECT_EQ(components->resets(1), 3);

    // The aligned value is put back so that the same card can be detected again in this process
    // after the failed run.
    components->registers().set(0x80030, 0x1000);
    EXPECT_TRUE(detect(CardFlag::CopperNo1g)) << "the driver, already loaded, is taken as it is";
}

} // namespace
