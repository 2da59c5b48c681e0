// The 88X3220 start-up on the simulated PHYs: the firmware from the unit's folder, the self tests
// after each reset, the per-port set-up with its flags, and link states, LEDs and temperatures.

#include "nerin_ioeth/IoEthCopperPhys.h"

#include "SimulatedCard.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace IoEth;
using Hardware::Phy88X3220Unit;
using ioeth_test::SimulatedCard;
using ioeth_test::standardErrorOf;

namespace {

// The cases load the PHY firmware through loadPhyFirmware and then compare what the simulated PHYs
// recorded: uploaded bytes, register values, speed masks, reset counts and standard error. The
// constructor puts a valid image into the unit's folder, so a case starts from a load that can
// succeed and spoils one thing at a time. Link states, LEDs, temperatures and statistics are read
// after a load. The copper state outlives a call, so the destructor closes it while the card and
// its seams still exist.
class CopperPhysTest : public ::testing::Test
{
public: // the cases' lambdas reach the fixture
    CopperPhysTest() { writeFirmware(QByteArray(64, '\x5A')); }
    ~CopperPhysTest() override { closeCopperPhys(); }

    QString firmwarePath() const { return card.unit.path("/usr/local/fw/88X3220-FW.hdr"); }
    // WriteOnly truncates, so a 63-byte image fully replaces the 64-byte one. A failed open
    // returns from this helper only; the constructor or the case that called it carries on.
    void writeFirmware(const QByteArray &image)
    {
        QDir().mkpath(QFileInfo(firmwarePath()).absolutePath());
        QFile file(firmwarePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image);
    }
    Simulation::Phy88X3220 &phys() { return card.unit.copperPhys(); }
    // Reads the simulated registers directly by port, MDIO device and register number, without
    // going through the code under test.
    uint16_t reg(uint16_t port, uint16_t device, uint16_t r) { return phys().registers().read(port, device, r); }

    SimulatedCard card;
};

TEST_F(CopperPhysTest, UploadsTheFirmwareAndSetsUpEveryPort)
{
    // All ones go in beforehand so that cleared bits show up afterwards: 0xFFFF becomes 0xFF9F
    // here (bits 5 and 6 cleared) and 0xEFFF in the next register (bit 12 cleared).
    phys().registers().set(2, 31, 0xF027, 0xFFFF);
    phys().registers().set(0, 31, 0xF04B, 0xFFFF);
    EXPECT_EQ(standardErrorOf([] { EXPECT_TRUE(loadPhyFirmware(CopperFlag::No1g)); }), "");

    // The same 64 bytes that the constructor wrote to the file, so the upload must be complete and
    // unaltered.
    const std::vector<uint8_t> image(64, 0x5A);
    EXPECT_EQ(phys().uploadedImage(), image);
    EXPECT_EQ(copperPhyFirmwareVersion(), (std::array<uint8_t, 4>{0, 3, 10, 0}));
    // This register is the one in the list below whose value differs from port to port; the index
    // is the port number.
    const uint16_t values2A[] = {0x0322, 0x0B23, 0x0300, 0x0340};
    for (uint16_t port = 0; port < 4; port++) {
        SCOPED_TRACE(port);
        // No1g takes 0x20 out of the full mask 0x60, which leaves 0x40.
        EXPECT_EQ(phys().speedMask(port), 0x40);
        EXPECT_TRUE(phys().lowPowerRemoved(port));
        EXPECT_EQ(phys().serdesInitialisations(port, Phy88X3220Unit::HUnit), 1);
        EXPECT_EQ(phys().serdesInitialisations(port, Phy88X3220Unit::XUnit), 1);
        EXPECT_EQ(phys().resets(port), 1 + 3) << "one after the upload, three in the set-up";
        EXPECT_EQ(reg(port, 3, 0x002A), values2A[port]);
        // The mask limits the check to the low three bits; the rest of the register is left open.
        EXPECT_EQ(reg(port, 31, 0xF000) & 7, 3);
        EXPECT_EQ(reg(port, 31, 0xF001), 0x8600);
        EXPECT_EQ(reg(port, 7, 0x800F), 0x0800);
        EXPECT_EQ(reg(port, 4, 0xF081), 0x00C0);
        EXPECT_EQ(reg(port, 31, 0xF065), 0x003C);
        EXPECT_EQ(reg(port, 31, 0xF066), 0x0028);
        EXPECT_EQ(reg(port, 31, 0xF067), 0x000A);
        EXPECT_EQ(reg(port, 31, 0xF013), 1);
        EXPECT_EQ(reg(port, 31, 0xF020), 0x0029);
        EXPECT_EQ(reg(port, 31, 0xF021), 0x0129);
        EXPECT_EQ(reg(port, 31, 0xF022), 0x0129);
        EXPECT_EQ(reg(port, 1, 0xC000), 0);
    }
    EXPECT_EQ(reg(2, 31, 0xF027), 0xFF9F);
    EXPECT_EQ(reg(0, 31, 0xF04B), 0xEFFF);
    // Ports 1 and 3 carry their chip's temperature in the low byte, which the set-up keeps.
    EXPECT_EQ(reg(1, 31, 0xF08A), 0x4500 | (50 + 75));
    // A temperature is stored with 75 added: 50 + 75 is 125 or 0x7D, so the whole register reads
    // 0x457D.
    EXPECT_EQ(reg(3, 31, 0xF08A), 0x4500 | (50 + 75));
    // The argument is a chip, not a port: chip 0's reading comes from the register of port 1.
    EXPECT_EQ(readCopperPhyTemperature(0), 50);
}

TEST_F(CopperPhysTest, FlagsChooseTheSpeedsAndOptions)
{
    // One combination of flag bits with the speed mask, the register value and the messages it
    // must lead to.
    struct Case
    {
        uint32_t flags;
        uint16_t speeds;
        uint16_t pmaC000;
        bool echo;
    };
    // Bits 0 and 1 each take one speed away: 0x01 leaves 0x20, 0x02 leaves 0x40 and 0x03 leaves
    // none. The last two cases keep bit 1 and add one option: 0x06 sets 0x4000, and 0x12 sets
    // 0x0014 and reports echo cancellation.
    const Case cases[] = {
        {0x00, 0x60, 0x0000, false}, {0x01, 0x20, 0x0000, false}, {0x02, 0x40, 0x0000, false},
        {0x03, 0x00, 0x0000, false}, {0x06, 0x40, 0x4000, false}, {0x12, 0x40, 0x0014, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        // The cases share one card, so the register is cleared first; otherwise the 0x4000 of one
        // case could still be there when the next expects exactly 0x0014.
        for (uint16_t port = 0; port < 4; port++)
            phys().registers().set(port, 1, 0xC000, 0);
        const std::string errors = standardErrorOf([&] { EXPECT_TRUE(loadPhyFirmware(c.flags)); });
        std::string expected;
        // Echo cancellation is reported once per port, which makes four equal lines.
        for (int port = 0; c.echo && port < 4; port++)
            expected += "Enabling echo cancellation\n";
        EXPECT_EQ(errors, expected);
        for (uint16_t port = 0; port < 4; port++) {
            EXPECT_EQ(phys().speedMask(port), c.speeds);
            EXPECT_EQ(reg(port, 1, 0xC000), c.pmaC000);
        }
    }
}

TEST_F(CopperPhysTest, AFailedSelfTestFailsOnlyItsPortsSetUp)
{
    // Port 1: the reset after the upload passes, then step 1 passes and step 2 fails.
    phys().planSelfTests(1, {0, 0, 0x0001});
    // One failed port makes the whole load return false, although the other three are still set up
    // completely.
    EXPECT_FALSE(loadPhyFirmware(CopperFlag::No1g));
    EXPECT_EQ(reg(1, 3, 0x002A), 0) << "steps 3 on skipped";
    EXPECT_EQ(phys().speedMask(1), 0);
    for (uint16_t port : {0, 2, 3}) {
        EXPECT_EQ(phys().speedMask(port), 0x40) << port;
        EXPECT_TRUE(phys().lowPowerRemoved(port)) << port;
    }
}

TEST_F(CopperPhysTest, EveryStepThatCanFailFailsTheLoad)
{
    // A case changes one condition through the fixture before the load.
    struct Case
    {
        const char *name;
        std::function<void(CopperPhysTest &)> arrange;
        // Tells only whether the open failure is to be reported; the full text needs the unit's
        // folder and is put together at the check.
        std::string errors;
    };
    // The conditions follow the course of a load: reading the file, checking that its length is
    // even, loading the driver, the self test after the upload, and the steps of the set-up. Apart
    // from the missing file, these failures show in the return value and print nothing.
    const Case cases[] = {
        {"missing firmware", [](CopperPhysTest &t) { QFile::remove(t.firmwarePath()); }, "firmware"},
        {"odd image", [](CopperPhysTest &t) { t.writeFirmware(QByteArray(63, 'x')); }, ""},
        {"kit load", [](CopperPhysTest &t) { t.card.unit.faults().inject("kit.88X3220.loadDriver", 3); }, ""},
        {"self test after the upload", [](CopperPhysTest &t) { t.phys().planSelfTests(3, {0x0002}); }, ""},
        {"unresponsive T-unit", [](CopperPhysTest &t) { t.phys().setTUnitResponsive(2, false); }, ""},
        {"serdes", [](CopperPhysTest &t) { t.card.unit.faults().inject("kit.88X3220.reinitialiseSerdes", 4); }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run on one fixture, so the image and port 2's T-unit are put right again
        // before the next condition is arranged.
        writeFirmware(QByteArray(64, '\x5A'));
        phys().setTUnitResponsive(2, true);
        c.arrange(*this);
        const std::string errors = standardErrorOf([] { EXPECT_FALSE(loadPhyFirmware(CopperFlag::No1g)); });
        if (c.errors.empty()) {
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_EQ(errors, "88X3220: Failed to open firmware " + firmwarePath().toStdString() + "\n");
        }
    }
}

// The kit reporting a link at a speed the card does not know.
class OddSpeedKit : public Simulation::Phy88X3220
{
public:
    using Simulation::Phy88X3220::Phy88X3220;
    // Returns 0 for success and reports a link that is up, so the unknown speed is the one reason
    // left for copperLinkState to answer 0.
    int linkStatus(Hardware::Phy88X3220Device &, uint16_t, uint16_t &speed, uint16_t &linked) override
    {
        speed = 0x10;
        linked = 1;
        return 0;
    }
};

TEST_F(CopperPhysTest, LinkStatesLedsAndTemperatures)
{
    // With no flags both speeds are offered, which suits the 1G and 10G links set next.
    ASSERT_TRUE(loadPhyFirmware(0));
    phys().setLink(0, Hardware::Phy88X3220Speed::Speed1G);
    phys().setLink(1, Hardware::Phy88X3220Speed::Speed10G);
    // The state is 1 for 1G, 2 for 10G and 0 without a link; port numbers outside 0 to 3 also give
    // 0.
    EXPECT_EQ(copperLinkState(0), 1);
    EXPECT_EQ(copperLinkState(1), 2);
    EXPECT_EQ(copperLinkState(2), 0);
    EXPECT_EQ(copperLinkState(4), 0);
    EXPECT_EQ(copperLinkState(-1), 0);

    // Switching the LEDs on replaces the set-up's 0x129 with 0x001, and switching them off puts
    // 0x129 back.
    setCopperLeds(2, true);
    EXPECT_EQ(reg(2, 31, 0xF021), 0x001);
    setCopperLeds(2, false);
    EXPECT_EQ(reg(2, 31, 0xF021), 0x129);

    // The low byte 0x80 is 128, and 128 - 75 gives 53; the 0x45 above it must not enter the
    // result.
    phys().registers().set(1, 31, 0xF08A, 0x4580);
    EXPECT_EQ(readCopperPhyTemperature(0), 53);
    phys().setTemperature(1, 30);
    EXPECT_EQ(readCopperPhyTemperature(1), 30);
    // The four ports sit on two chips, so index 2 is out of range and reads as 0.
    EXPECT_EQ(readCopperPhyTemperature(2), 0);

    Simulation::Faults faults;
    OddSpeedKit odd(faults);
    // A copy of the card's seams with just the copper kit exchanged. The odd kit is declared
    // before the scoped installation and so outlives it.
    Hardware::UnitSeams seams = card.unit.seams();
    seams.copperPhyKit = &odd;
    Hardware::ScopedUnitSeams installed(seams);
    // Port 0 gave 1 above with the card's own kit, so this 0 comes from the odd speed.
    EXPECT_EQ(copperLinkState(0), 0);
}

TEST_F(CopperPhysTest, StatisticsAreReadFromTheirRegisters)
{
    ASSERT_TRUE(loadPhyFirmware(CopperFlag::No1g));
    auto &registers = phys().registers();
    // Both power fields count in steps of 2 dB: 3 in bits 13 and up gives 6 dB, 2 in bits 10 and
    // up gives 4 dB. Bit 0 is the short reach mode.
    registers.set(2, 1, 0x0083, 3 << 13 | 2 << 10 | 1);
    for (uint16_t pair = 0; pair < 4; pair++) {
        // Margins are tenths of a dB around 0x8000: pair 0 holds 0x800A, which prints as 1.0 dB,
        // and 0x8000 - 5 in the minimum registers prints as -0.5 dB.
        registers.set(2, 1, uint16_t(0x0085 + pair), uint16_t(0x8000 + 10 * (pair + 1)));
        registers.set(2, 1, uint16_t(0x0089 + pair), 0x8000 - 5);
    }
    // The error count is split over two registers, low half first: 1 × 65536 + 7 is 65543.
    registers.set(2, 3, 0x800A, 7);
    registers.set(2, 3, 0x800B, 1);
    // One register holds three values: 2 from bit 11 for the link partner, 3 from bit 6 for the
    // local side, and bit 0 for enabled.
    registers.set(2, 1, 0x0093, 2 << 11 | 3 << 6 | 1);
    registers.set(2, 1, 0xC056, 9);
    EXPECT_EQ(standardErrorOf([] { dumpCopperStats(2); }),
              "Copper C stats:\n"
              "    link partner TX power 6dB\n"
              "    our TX power 4dB\n"
              "    short reach mode 1\n"
              "    SNR margin A 1.000000dB\n"
              "    SNR margin B 2.000000dB\n"
              "    SNR margin C 3.000000dB\n"
              "    SNR margin D 4.000000dB\n"
              "    SNR min margin A -0.500000dB\n"
              "    SNR min margin B -0.500000dB\n"
              "    SNR min margin C -0.500000dB\n"
              "    SNR min margin D -0.500000dB\n"
              "    RX error count 65543\n"
              "    Fast retrains link partner 2\n"
              "    Fast retrains local 3\n"
              "    Fast retrain enabled 1\n"
              "    Link drop count 9\n");
    // readSnrMargins hands out the raw register values, still offset by 0x8000, unlike the dump
    // above.
    std::array<uint16_t, 4> margins{};
    EXPECT_TRUE(readSnrMargins(2, margins));
    EXPECT_EQ(margins, (std::array<uint16_t, 4>{0x800A, 0x8014, 0x801E, 0x8028}));
}

} // namespace
