// The FPGA transceivers' settings as the simulated board holds them afterwards, the 88X2222 set-up
// as the simulated PHYs and their MDIO registers saw it, and the SFP+ checks and readings.

#include "nerin_ioeth/IoEthTransceivers.h"

#include "SimulatedCard.h"
#include "hardware/RegisterHandle.h"
#include "hardware/SfpIdentity.h"

#include <gtest/gtest.h>

#include <memory>

using namespace IoEth;
using Hardware::Phy88X2222Side;
using ioeth_test::SimulatedCard;
using ioeth_test::standardErrorOf;

namespace {

// The first cases check plain calculations: which transmitter taps a swing allows, how a DFE tap
// is encoded and where the AC gain ends. The others run configureTransceivers or initFiberPhys on
// a simulated card and compare the registers and PHY state left behind. Transceiver registers are
// reached through this BAR at a window that depends on card variant and transceiver number.
// Registers are often filled before the call, so that a test can tell kept bits from written ones.
constexpr unsigned kXcvrBar = 3;

TEST(TxEqualisationTest, AcceptsTapsWithinTheLimitsOfTheSwing)
{
    // A swing with its four taps and whether the transmitter may be given that combination.
    struct Case
    {
        int swing, firstPost, secondPost, firstPre, secondPre;
        bool valid;
    };
    // The cases sit in pairs on either side of a limit. At swing 29 a first post-tap of 25 passes
    // and 26 fails, and a second post-tap of 10 passes and 11 fails. At swing 12 the first
    // post-tap may reach 13, and the first pre-tap may reach 9 because it must stay below 10.
    // Negative taps are accepted as well.
    const Case
        cases[] =
            {
                {11, 30, 30, 30, 30, true}, // up to 11 anything goes
                {0, -31, 15, -31, 7, true},  {12, 13, 0, 9, 0, true},
                {12, 14, 0, 9, 0, false}, // first post-tap above swing + 1
                {12, 13, 0, 10, 0, false}, // first pre-tap not below swing - 2
                {18, 0, 1, 0, 0, false}, // no second post-tap below 20
                {18, 0, 0, 0, 1, false},     {19, 20, 0, 16, 0, true},
                {19, 20, 0, 17, 0, false},   {20, 0, 1, 0, 0, true},
                {20, 0, 2, 0, 0, false}, // the second post-tap must stay below 2
                {23, 24, 4, 16, 0, true},    {23, 24, 4, 16, 1, false},
                {29, -12, 0, 0, 0, true}, // the Brisal card's own setting
                {29, 25, 10, -16, -5, true}, {29, 26, 0, 0, 0, false},
                {29, 0, 11, 0, 0, false},    {29, 0, 0, 0, 6, false},
                {31, 0, 0, 17, 0, false},
            };
    for (const Case &c : cases)
        EXPECT_EQ(txEqualisationValid(c.swing, c.firstPost, c.secondPost, c.firstPre, c.secondPre), c.valid)
            << "swing " << c.swing << " taps " << c.firstPost << " " << c.secondPost << " " << c.firstPre << " "
            << c.secondPre;
}

TEST(DfeTapTest, EachTapHasItsRegisterFieldAndSign)
{
    // A tap and its value with the register offset, the encoded field and the mask of bits the
    // write may change.
    struct Case
    {
        int tap, value;
        uint32_t offset, field, mask;
    };
    // The register index is the tap number plus 29, counted from 0x4C4 up to tap 7 and from 0x4C8
    // from tap 8 on. The value is a magnitude with a sign bit at the top of the mask: -2 at tap 2
    // is 0x80 | 2, -3 at tap 4 is 0x40 | 3, and -1 at tap 6 is 0x20 | 1. Tap 1 drops the sign, so
    // -5 becomes 0x05.
    const Case cases[] = {
        {1, -5, 0x4C4 + 4 * 30, 0x05, 0x7F}, // the first tap carries no sign
        {2, -2, 0x4C4 + 4 * 31, 0x82, 0xFF}, {3, 6, 0x4C4 + 4 * 32, 0x06, 0xFF},  {4, -3, 0x4C4 + 4 * 33, 0x43, 0x7F},
        {5, 3, 0x4C4 + 4 * 34, 0x03, 0x7F},  {6, -1, 0x4C4 + 4 * 35, 0x21, 0x3F}, {7, 31, 0x4C4 + 4 * 36, 0x1F, 0x3F},
        {8, -1, 0x4C8 + 4 * 37, 0x41, 0x7F}, {11, 2, 0x4C8 + 4 * 40, 0x02, 0x7F},
    };
    for (const Case &c : cases) {
        const DfeTapWrite write = dfeTapWrite(c.tap, c.value);
        EXPECT_EQ(write.offset, c.offset) << "tap " << c.tap;
        EXPECT_EQ(write.value, c.field) << "tap " << c.tap;
        EXPECT_EQ(write.mask, c.mask) << "tap " << c.tap;
    }
}

TEST(CtleTest, AnAcGainAbove28EndsTheProgram)
{
    // In this style the death test runs in a freshly started process instead of continuing in a
    // forked copy, which matters when a process has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TransceiverSettings settings;
    // One above the highest gain allowed, 28.
    settings.ac_gain_s4 = 29;
    // The handle stays closed, since the gain check is expected to end the program with its own
    // text.
    Hardware::RegisterHandle closed;
    EXPECT_DEATH(applyCtleSettings(closed, settings), "Assert: 'ctle.ac_gain_s4 <= 28' is FALSE");
}

class TransceiversTest : public ::testing::Test
{
protected:
    // Turns a transceiver number and a register offset into a board address, using the window of
    // the given card variant.
    uint32_t xcvr(CardVariant variant, int k, uint32_t offset)
    {
        return card.fpgaRegister(kXcvrBar, transceiverWindowOffset(variant, k) + offset);
    }
    // Writes to the board directly, so a register can be given a history before the code under
    // test touches it.
    void preset(CardVariant variant, int k, uint32_t offset, uint32_t value)
    {
        card.unit.board().write(kXcvrBar, transceiverWindowOffset(variant, k) + offset, value);
    }

    SimulatedCard card;
};

TEST_F(TransceiversTest, OstrelSettingsKeepTheBitsTheyDoNotOwn)
{
    // The presets differ from what the settings write, so the checks below show both the bits that
    // changed and those that had to survive.
    for (int k = 0; k < 4; k++) {
        preset(CardVariant::Ostrel, k, 0x48C, 0xF0);
        preset(CardVariant::Ostrel, k, 0x520, 0xFF);
        preset(CardVariant::Ostrel, k, 0x58C, 0xFF);
        preset(CardVariant::Ostrel, k, 0x59C, 0x40);
        preset(CardVariant::Ostrel, k, 0x4C4 + 4 * 33, 0xFF);
    }
    configureTransceivers(2, CardVariant::Ostrel);

    // The upper four bits come from the preset 0xF0, the lower four from the settings.
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 0, 0x48C), 0xFFu); // bits 0-3: mode 11, revision 2
    // Of the preset 0xFF the low five bits are cleared and the top three stay; in the next
    // register the top three are cleared instead.
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 0, 0x520), 0xE0u);
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 0, 0x58C), 0x1Fu);
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 0, 0x534), 0x07u);
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 0, 0x490), 0x20u);
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 0, 0x56C), 0x15u);
    // Entry 0: DC gain 4088, AC gain 11, VGA 4, VGA bandwidth 3, EQ bandwidth 1.
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 0, 0x468), 0xF8u);
    // The DC gain is split: 4088 is 0xFF8, whose low byte 0xF8 was checked above and whose upper
    // bits 0xF land here.
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 0, 0x470), 0x0Fu);
    // The preset bit 6 survives next to the gain of 11 shifted up by one and bit 0, giving 0x57.
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 0, 0x59C), 0x40u | 11u << 1 | 1u);
    // EQ bandwidth 1 sits at bit 4 and VGA bandwidth 3 at bit 6, together 0xD0.
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 0, 0x47C), 1u << 4 | 3u << 6);
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 0, 0x580), 4u << 1 | 1u);
    // DFE taps: entry 0 has 3 at tap 3, entry 1 -2 at tap 2, entry 3 -1 at tap 4 (bit 7 kept).
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 0, 0x4C4 + 4 * 32), 0x03u);
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 1, 0x4C4 + 4 * 31), 0x82u);
    // Tap 4 owns seven bits: -1 becomes 0x41 with its sign in bit 6, and bit 7 of the preset 0xFF
    // stays, giving 0xC1.
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 3, 0x4C4 + 4 * 33), 0x80u | 0x41u);
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 2, 0x4C8 + 4 * 39), 0x42u); // tap 10 = -2
    // Transceiver 1 has an AC gain of its own, 22, so the table is really applied per transceiver.
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 1, 0x59C), 0x40u | 22u << 1 | 1u);
}

TEST_F(TransceiversTest, TheFirstOstrelRevisionHasItsOwnTableAndNoDfeTaps)
{
    // A recognisable value in a tap register that revision 2 would write; it must come through
    // unchanged.
    preset(CardVariant::Ostrel, 3, 0x4C4 + 4 * 32, 0x55);
    configureTransceivers(1, CardVariant::Ostrel);
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 3, 0x48C), 0x01u); // mode 0, revision 1
    // This table's entry 3 has an AC gain of 20; with bit 0 set that gives 0x29.
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 3, 0x59C), 20u << 1 | 1u);
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 1, 0x468), 0xFFu);
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 1, 0x580), 4u << 1 | 1u);
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 3, 0x4C4 + 4 * 32), 0x55u);
}

TEST_F(TransceiversTest, BrisalTapsAndSwingAreWrittenWhenTheTransmitterAcceptsThem)
{
    // The top three bits of the swing register belong to something else and must be kept.
    for (int k = 0; k < 4; k++)
        preset(CardVariant::Brisal, k, 0x424, 0xE0);
    // Transceiver 2 reads back a first pre-tap of 17, which swing 29 does not allow.
    card.unit.board().stickBits(kXcvrBar, transceiverWindowOffset(CardVariant::Brisal, 2) + 0x41C, 0x3F, 0x11);
    // The taps go in first and are checked against the swing as read back; the swing is written
    // after that, if they pass.
    configureTransceivers(3, CardVariant::Brisal);
    for (int k = 0; k < 4; k++) {
        SCOPED_TRACE(k);
        // The magnitude 12 is 0x0C, and the sign in bit 6 makes it 0x4C.
        EXPECT_EQ(xcvr(CardVariant::Brisal, k, 0x414), 0x4Cu); // -12
        EXPECT_EQ(xcvr(CardVariant::Brisal, k, 0x418), 0u);
        EXPECT_EQ(xcvr(CardVariant::Brisal, k, 0x420), 0u);
        EXPECT_EQ(xcvr(CardVariant::Brisal, k, 0x468), 0xFFu);
        // Unlike on the Ostrel card, bit 0 stays clear here and in the VGA register that follows.
        EXPECT_EQ(xcvr(CardVariant::Brisal, k, 0x59C), 16u << 1);
        EXPECT_EQ(xcvr(CardVariant::Brisal, k, 0x580), 2u << 1);
        // At swing 29 the stuck first pre-tap of 17 fails the check, so transceiver 2 keeps its
        // preset 0xE0; the others get 0xE0 | 29, which is 0xFD. Its taps and receiver settings are
        // still written.
        EXPECT_EQ(xcvr(CardVariant::Brisal, k, 0x424), k == 2 ? 0xE0u : 0xE0u | 29u);
    }
    // The Ostrel windows were not touched.
    EXPECT_EQ(xcvr(CardVariant::Ostrel, 0, 0x468), 0u);
}

// Uses the same card and register helpers, but looks at the fiber PHYs behind it.
class FiberPhysTest : public TransceiversTest
{
protected:
    Simulation::Phy88X2222 &phys() { return card.unit.fiberPhys(); }
};

TEST_F(FiberPhysTest, SetsUpBothPhysAndFindsTheirModulesProgrammed)
{
    // Values other than zero at ports of both PHYs, so that the zeros expected later must have
    // been written.
    for (uint16_t port : {4, 6, 12, 14})
        phys().registers().set(port, 1, 0x8000, 0x1234);
    phys().registers().set(4, 31, 0xF012, 0xFFFF);
    phys().registers().set(4, 31, 0xF015, 0xFFFF);
    phys().registers().set(4, 30, 0xB1E8, 0xFFFF);

    std::string errors = standardErrorOf([] { EXPECT_TRUE(initFiberPhys()); });
    EXPECT_EQ(errors, "");

    // Direct MDIO writes of PHY A.
    auto &registers = phys().registers();
    EXPECT_EQ(registers.read(4, 30, 0xB841), 0u);
    // An unwritten register also reads 0, so the count of two writes is what shows that this one
    // was really operated.
    EXPECT_EQ(registers.writes(4, 30, 0xB841), 2);
    EXPECT_EQ(registers.read(4, 30, 0xB181), 0x2300u);
    // The high byte of the preset 0xFFFF is replaced by 0xA0 and the low byte is kept.
    EXPECT_EQ(registers.read(4, 30, 0xB1E8), 0xA0FFu);
    EXPECT_EQ(registers.read(4, 31, 0xF402), 0x0200u);
    EXPECT_EQ(registers.read(4, 1, 0x8000), 0u);
    EXPECT_EQ(registers.read(6, 1, 0x8000), 0u);
    EXPECT_EQ(registers.read(5, 1, 0x8000), 0u);
    EXPECT_EQ(registers.read(4, 31, 0xF012), 0xFEFFu);
    // Port 4 alone was preset for this register, yet port 6 ends with the same 0xFEFF, and
    // likewise with 0x7FFF in the next: the value derived at the base port reaches the other
    // ports.
    EXPECT_EQ(registers.read(6, 31, 0xF012), 0xFEFFu);
    EXPECT_EQ(registers.read(6, 31, 0xF015), 0x7FFFu);
    EXPECT_EQ(registers.read(12, 1, 0x8000), 0u);
    EXPECT_EQ(registers.read(14, 31, 0xF402), 0u) << "written at the base port only";

    struct Taps
    {
        uint8_t hostMain, hostPost, lineMain, linePost;
    };
    // Indexed by cage. The host and line taps differ between cages, so swapped cages or sides
    // would show.
    const Taps taps[4] = {{27, 1, 20, 1}, {24, 0, 21, 0}, {28, 0, 22, 0}, {25, 0, 22, 0}};
    for (int cage = 0; cage < 4; cage++) {
        SCOPED_TRACE(cage);
        EXPECT_TRUE(phys().portMode10g(cage));
        EXPECT_TRUE(phys().xfiPoweredDown(cage));
        EXPECT_EQ(phys().taps(cage, Phy88X2222Side::Host).main, taps[cage].hostMain);
        EXPECT_EQ(phys().taps(cage, Phy88X2222Side::Host).post, taps[cage].hostPost);
        EXPECT_EQ(phys().taps(cage, Phy88X2222Side::Line).main, taps[cage].lineMain);
        EXPECT_EQ(phys().taps(cage, Phy88X2222Side::Line).post, taps[cage].linePost);
        const auto leds = phys().leds(cage);
        // Asserted because the entries are indexed right after; a shorter list would be read past
        // its end.
        ASSERT_EQ(leds.size(), 3u);
        EXPECT_EQ(leds[0].led, 0);
        EXPECT_EQ(leds[1].led, 1);
        EXPECT_EQ(leds[2].led, 3);
        EXPECT_EQ(leds[1].settings, (std::array<uint8_t, 4>{0, 6, 0, 1}));
        EXPECT_TRUE(sfpProgrammed(cage));
    }
    // Two PHYs with four ports each, and every port is reset exactly once.
    for (int device = 0; device < 2; device++) {
        for (uint16_t port = 0; port < 4; port++)
            EXPECT_EQ(phys().softwareResets(device, port), 1) << device << " " << port;
    }
}

TEST_F(FiberPhysTest, AnEmptyCageIsNoErrorAndAnUnprogrammedModuleWarns)
{
    // A null module stands for an empty cage.
    phys().setModule(1, nullptr);
    auto stranger = std::make_shared<Simulation::SfpModule>();
    // Puts ABCD where the programmed modules hold MVRL, so the warning can quote both.
    for (int i = 0; i < 4; i++)
        stranger->setByte(Sfp::DiagnosticsDevice, uint8_t(Sfp::UserDataRegister + i), uint8_t("ABCD"[i]));
    phys().setModule(2, stranger);

    // The single warning belongs to cage 2; the empty cage 1 adds none, and neither makes the
    // initialisation fail.
    const std::string errors = standardErrorOf([] { EXPECT_TRUE(initFiberPhys()); });
    EXPECT_EQ(errors,
              "#################################\n"
              "WARNING: SFP+ user data not set. Expected [MVRL] got [ABCD]\n"
              "WARNING: Unprogrammed SFP+ modules may not function correctly\n"
              "#################################\n");
    EXPECT_TRUE(sfpProgrammed(0));
    EXPECT_FALSE(sfpProgrammed(1));
    EXPECT_FALSE(sfpProgrammed(2));
    EXPECT_TRUE(sfpProgrammed(3));
    EXPECT_FALSE(sfpProgrammed(4));
}

TEST_F(FiberPhysTest, ACalibrationThatNeverEndsIsReportedAndTheSetUpGoesOn)
{
    // Holds bit 6 at 1 whatever is written, so the wait for the calibration on the PHY at port 12
    // runs out.
    phys().registers().stickBits(12, 30, 0xB510, 0x40, 0x40);
    const std::string errors = standardErrorOf([] { EXPECT_TRUE(initFiberPhys()); });
    EXPECT_EQ(errors, "88X2222: SERDES calibration never became valid\n");
    // Cage 3 is the last one, so its finished state shows that the set-up went on past the
    // timeout.
    EXPECT_TRUE(phys().xfiPoweredDown(3));
    EXPECT_TRUE(sfpProgrammed(3));
}

TEST_F(FiberPhysTest, AFailedLoadOrAMissingKitFailsTheInitialisation)
{
    // The injected failure applies to one load; the second initialisation below succeeds without
    // any repair.
    card.unit.faults().inject("kit.88X2222.loadDriver", 7);
    EXPECT_FALSE(initFiberPhys());
    EXPECT_EQ(card.unit.faults().calls("kit.88X2222.setPortMode10g"), 0) << "nothing set up after a failed load";
    EXPECT_TRUE(initFiberPhys());

    // Takes the fiber kit away after a good initialisation: starting again fails, while link state
    // and temperature fall back to 0.
    Hardware::UnitSeams withoutKit = card.unit.seams();
    withoutKit.fiberPhyKit = nullptr;
    Hardware::ScopedUnitSeams installed(withoutKit);
    EXPECT_FALSE(initFiberPhys());
    EXPECT_EQ(fiberLinkState(8), 0);
    EXPECT_EQ(readSfpTemperature(0), 0);
}

TEST_F(FiberPhysTest, LinksTemperaturesAndPowerFollowTheModules)
{
    ASSERT_TRUE(initFiberPhys());
    phys().setLink(0, true);
    phys().setLink(3, true);
    // The link of cage 3 stays set while its module is gone, so the check for an empty cage is
    // tested against a link that claims to be up.
    phys().setModule(3, nullptr);
    phys().module(1)->setTemperature(41);

    // The counter already includes earlier calls, so the comparison is with its value at this
    // point.
    const int linkCallsBefore = card.unit.faults().calls("kit.88X2222.linkStatus");
    EXPECT_EQ(fiberLinkState(7), 0);
    EXPECT_EQ(fiberLinkState(12), 0);
    EXPECT_EQ(card.unit.faults().calls("kit.88X2222.linkStatus"), linkCallsBefore) << "no kit call for other ids";
    // Link ids 8 to 11 stand for cages 0 to 3, and a link that is up reads as 2.
    EXPECT_EQ(fiberLinkState(8), 2);
    EXPECT_EQ(fiberLinkState(9), 0);
    EXPECT_EQ(fiberLinkState(11), 0) << "an empty cage has no link";

    EXPECT_EQ(readSfpTemperature(0), 35);
    EXPECT_EQ(readSfpTemperature(1), 41);
    EXPECT_EQ(readSfpTemperature(3), 0);
    EXPECT_EQ(readSfpTemperature(4), 0);
    // A value no check expects as a reading, to show that a failed read leaves the caller's byte
    // alone.
    uint8_t untouched = 0x5A;
    readSfpByte(3, Sfp::TemperatureRegister, untouched);
    EXPECT_EQ(untouched, 0x5A);

    // Passing false lifts the power-down that the set-up left on; id 9 is cage 1, and the other
    // cages keep theirs.
    setFiberXfiPower(9, false);
    EXPECT_FALSE(phys().xfiPoweredDown(1));
    EXPECT_TRUE(phys().xfiPoweredDown(0));
    // Id 12 is past the last cage, so nothing may change.
    setFiberXfiPower(12, false);
    EXPECT_TRUE(phys().xfiPoweredDown(3));
}

TEST_F(FiberPhysTest, TwsiDiagnosticsReachTheModuleByItsEightBitAddress)
{
    ASSERT_TRUE(initFiberPhys());
    uint8_t identifier = 0;
    // Id 10 is cage 2. The device is given in its eight-bit form, 0xA0 for the identity and 0xA2
    // for the diagnostics.
    EXPECT_TRUE(sfpTwsiRead(10, 0xA0, Sfp::IdentifierRegister, identifier));
    EXPECT_EQ(identifier, Sfp::IdentifierSfp);
    // A write reads the byte back and prints both, even when it succeeds.
    std::string errors = standardErrorOf([] { EXPECT_TRUE(sfpTwsiWrite(10, 0xA2, 0x90, 0x3C)); });
    EXPECT_EQ(errors, "mgdTWSIWrite res 0x0 status 0x1\nmgdTWSIWrite 0x3c read back 0x3c\n");
    uint8_t value = 0;
    EXPECT_TRUE(sfpTwsiRead(10, 0xA2, 0x90, value));
    EXPECT_EQ(value, 0x3C);
    phys().setModule(2, nullptr);
    // The same read that worked before fails once the cage is empty.
    EXPECT_FALSE(sfpTwsiRead(10, 0xA0, 0, value));

    // Id 8 prints as port A.
    errors = standardErrorOf([] { dumpFiberStats(8); });
    EXPECT_EQ(errors,
              "Fiber A stats:\n"
              "    10G-R FEC corrected blocks 0\n"
              "    10G-R FEC uncorrected blocks 0\n"
              "    SFP+ TX power 0.500000mW\n"
              "    SFP+ RX power 0.500000mW\n");
}

} // namespace
