// The simulated transceivers and switch behind the driver-kit seams: loads that find their PHYs
// through the MDIO or SMI access they are given, self tests, links that tests set, SFP+ module
// identity bytes, the switch id and its tables, and the registers the card code polls.

#include "hardware/SfpIdentity.h"
#include "hardware_simulation/Phy88X2222.h"
#include "hardware_simulation/Phy88X3220.h"
#include "hardware_simulation/Switch88E6390X.h"

#include <gtest/gtest.h>

#include <cstring>

// Both namespaces name a CommandRunner: keep their names out of the other tests of the target.
namespace driver_kits_test {

using namespace Simulation;
using namespace Hardware;

// Drives the simulated 88X3220 in the order that the card code needs: driver load, firmware
// upload, then the calls on single ports. The kit is handed the MDIO callbacks, while tests reach
// the same registers directly through mdioRead and mdioWrite.
class CopperPhyTest : public ::testing::Test
{
protected:
    // MDIO through the FPGA's master as the card code's callbacks do it: 0 success, 1 failure.
    Phy88X3220Mdio mdio()
    {
        // The model answers true for success and this kit expects 0, so the result is turned
        // round. The callbacks capture the fixture and must not be used after it is gone.
        return Phy88X3220Mdio{[this](uint16_t port, uint16_t device, uint16_t reg, uint16_t &value) {
                                  return phy.mdioRead(port, device, reg, value) ? 0 : 1;
                              },
                              [this](uint16_t port, uint16_t device, uint16_t reg, uint16_t value) {
                                  return phy.mdioWrite(port, device, reg, value) ? 0 : 1;
                              }};
    }
    // Brings all four ports to running firmware. A failed ASSERT leaves only this helper, not the
    // test that called it, so the test continues and reports its own failures too.
    void load()
    {
        ASSERT_EQ(phy.loadDriver(device, mdio(), 1), 0);
        // The image length is even; an odd one is refused, as the load test shows.
        const std::vector<uint8_t> image(1024, 0x5A);
        std::array<uint16_t, 4> codes{};
        uint16_t status = 0xFFFF;
        ASSERT_EQ(phy.uploadFirmware(device, {0, 1, 2, 3}, image.data(), uint32_t(image.size()), codes, status), 0);
    }

    Faults faults;
    Phy88X3220 phy{faults};
    Phy88X3220Device device;
};

TEST_F(CopperPhyTest, TheLoadFindsThePhysThroughItsMdio)
{
    // The broken read reports success but delivers 0xFFFF, as a bus does on which nobody answers.
    // The load must therefore judge the value it read and not just the result of the access.
    Phy88X3220Mdio broken = mdio();
    broken.read = [](uint16_t, uint16_t, uint16_t, uint16_t &value) {
        value = 0xFFFF;
        return 0;
    };
    EXPECT_NE(phy.loadDriver(device, broken, 1), 0) << "no 88X3220 answers";
    EXPECT_FALSE(device.loaded);
    uint16_t speed = 0;
    uint16_t linked = 0;
    EXPECT_NE(phy.linkStatus(device, 0, speed, linked), 0) << "calls before a load fail";
    load();
    EXPECT_TRUE(device.loaded);
    EXPECT_EQ(phy.uploadedImage().size(), 1024u);
    std::array<uint8_t, 4> version{};
    ASSERT_EQ(phy.firmwareVersion(device, 3, version), 0);
    EXPECT_EQ(version, (std::array<uint8_t, 4>{0, 3, 10, 0}));
    // Ports count from 0 to 3, so 4 is the first one that does not exist.
    EXPECT_NE(phy.firmwareVersion(device, 4, version), 0) << "no port 4";

    std::array<uint16_t, 4> codes{};
    uint16_t status = 0;
    // Three bytes are an odd length. The upload is refused as a whole, so all four ports get the
    // same code.
    const uint8_t odd[3] = {1, 2, 3};
    EXPECT_NE(phy.uploadFirmware(device, {0, 1, 2, 3}, odd, 3, codes, status), 0);
    EXPECT_EQ(status, Phy88X3220SomePortsFailed);
    EXPECT_EQ(codes, (std::array<uint16_t, 4>{0xFFE6, 0xFFE6, 0xFFE6, 0xFFE6}));

    // A port that fails its upload: the others load, the kit says which did not.
    phy.setUploadCode(1, 0xFFDD);
    const std::vector<uint8_t> image(64, 0x11);
    // The codes follow the order of the port list, not the port numbers: the last entry belongs to
    // port 4, where no PHY answers, and port 3 is not touched by this upload.
    EXPECT_NE(phy.uploadFirmware(device, {0, 1, 2, 4}, image.data(), uint32_t(image.size()), codes, status), 0);
    EXPECT_EQ(status, Phy88X3220SomePortsFailed);
    EXPECT_EQ(codes, (std::array<uint16_t, 4>{0, 0xFFDD, 0, 0xFFE5})) << "no PHY at port address 4";
    // Port 1 did run firmware after load(). The failed upload took it away, while port 2, which
    // succeeded in the same call, still answers.
    EXPECT_NE(phy.firmwareVersion(device, 1, version), 0) << "port 1 runs no firmware now";
    EXPECT_EQ(phy.firmwareVersion(device, 2, version), 0);
}

TEST_F(CopperPhyTest, EachResetRunsTheSelfTestWhoseResultTheKitReports)
{
    load();
    uint16_t status = 99;
    ASSERT_EQ(phy.selfTestStatus(device, 2, status), 0);
    EXPECT_EQ(status, 0) << "the power-up self test passed";

    // A result planned for the third reset from now (the card code's reset in its second set-up
    // step) shows only after that reset, and the one after it passes again.
    phy.planSelfTests(2, {0, 0, 0x0001});
    // Bit 15 of register 0 in device 1 starts the reset. The register is read first and written
    // back with that bit added, so the other control bits stay as they are.
    const auto reset = [this](uint16_t port) {
        uint16_t control = 0;
        ASSERT_TRUE(phy.mdioRead(port, 1, 0x0000, control));
        ASSERT_TRUE(phy.mdioWrite(port, 1, 0x0000, uint16_t(control | 0x8000)));
    };
    // The three planned results in turn, then 0 again, because a reset beyond the plan passes.
    const std::vector<uint16_t> expected = {0, 0, 0x0001, 0};
    for (size_t i = 0; i < expected.size(); i++) {
        reset(2);
        ASSERT_EQ(phy.selfTestStatus(device, 2, status), 0);
        EXPECT_EQ(status, expected[i]) << "reset " << i + 1;
        // Asking a second time shows that a result is used up by a reset and not by a query.
        ASSERT_EQ(phy.selfTestStatus(device, 2, status), 0);
        EXPECT_EQ(status, expected[i]) << "asked again, still the result of reset " << i + 1;
    }
    // Exactly the four resets of the loop: neither the driver load nor the firmware upload adds to
    // the count.
    EXPECT_EQ(phy.resets(2), 4);
    EXPECT_EQ(phy.resets(1), 0) << "other ports keep their own";

    // The arguments are port, device, register, mask and value. With bit 15 held at 1, the reset
    // looks as if it were still running.
    phy.registers().stickBits(2, 1, 0x0000, 0x8000, 0x8000);
    reset(2);
    EXPECT_NE(phy.selfTestStatus(device, 2, status), 0) << "a reset that never completes has no result";
}

TEST_F(CopperPhyTest, APortWithoutFirmwareNeitherAnswersNorLinks)
{
    ASSERT_EQ(phy.loadDriver(device, mdio(), 1), 0);
    const std::vector<uint8_t> image(64, 0x5A);
    std::array<uint16_t, 4> codes{};
    uint16_t status = 0;
    // Only ports 0 and 1 get firmware. The upload still succeeds, since it answers for the ports
    // in its list.
    ASSERT_EQ(phy.uploadFirmware(device, {0, 1}, image.data(), uint32_t(image.size()), codes, status), 0);
    // All four ports get the same speeds, power state and link, so any difference found below
    // comes from the firmware alone.
    for (uint16_t port = 0; port < Phy88X3220::PortCount; port++) {
        ASSERT_EQ(phy.setSpeeds(device, port, Phy88X3220Speed::Speed10G, 1), 0);
        ASSERT_EQ(phy.removeLowPower(device, port), 0);
        phy.setLink(port, Phy88X3220Speed::Speed10G);
    }
    for (uint16_t port = 0; port < Phy88X3220::PortCount; port++) {
        const bool loaded = port < 2;
        // Starts at 9 so that a 0 must have been written by the call.
        uint16_t responsive = 9;
        ASSERT_EQ(phy.tUnitResponsive(device, port, responsive), 0);
        EXPECT_EQ(responsive, loaded ? 1 : 0) << "port " << port;
        uint16_t speed = 0;
        uint16_t linked = 9;
        // Asking a port without firmware is not an error here; the call returns 0 and reports no
        // link. The firmware version is different: there the call itself fails.
        ASSERT_EQ(phy.linkStatus(device, port, speed, linked), 0);
        EXPECT_EQ(linked, loaded ? 1 : 0) << "port " << port;
        std::array<uint8_t, 4> version{};
        EXPECT_EQ(phy.firmwareVersion(device, port, version) == 0, loaded) << "port " << port;
    }
}

TEST_F(CopperPhyTest, LinksFollowTheTestOnAPortOutOfLowPower)
{
    load();
    uint16_t responsive = 9;
    // The firmware is loaded at this point, so the 0 comes from the low power state only. The same
    // question is asked again after removeLowPower.
    ASSERT_EQ(phy.tUnitResponsive(device, 0, responsive), 0);
    EXPECT_EQ(responsive, 0) << "still in low power";
    ASSERT_EQ(phy.setSpeeds(device, 0, Phy88X3220Speed::Speed10G, 1), 0);
    ASSERT_EQ(phy.removeLowPower(device, 0), 0);
    ASSERT_EQ(phy.tUnitResponsive(device, 0, responsive), 0);
    EXPECT_EQ(responsive, 1);
    ASSERT_EQ(phy.reinitialiseSerdes(device, 0, Phy88X3220Unit::HUnit), 0);
    // The count of 1 stands for the call just above; loading and setting the speeds do not add to
    // it.
    EXPECT_EQ(phy.serdesInitialisations(0, Phy88X3220Unit::HUnit), 1);

    uint16_t speed = 0;
    uint16_t linked = 9;
    ASSERT_EQ(phy.linkStatus(device, 0, speed, linked), 0);
    EXPECT_EQ(linked, 0);
    // This sets what the far end offers. A link comes up only if the port is also out of low power
    // and set up for that speed.
    phy.setLink(0, Phy88X3220Speed::Speed10G);
    ASSERT_EQ(phy.linkStatus(device, 0, speed, linked), 0);
    EXPECT_EQ(linked, 1);
    EXPECT_EQ(speed, Phy88X3220Speed::Speed10G);
    phy.setLink(0, Phy88X3220Speed::Speed1G);
    ASSERT_EQ(phy.linkStatus(device, 0, speed, linked), 0);
    EXPECT_EQ(linked, 0) << "a port set up for 10G only does not link at 1G";

    // The injected number is returned as the kit's own status code, so a test can choose which
    // failure the card code sees.
    faults.inject("kit.88X3220.linkStatus", 0xFFE5);
    EXPECT_EQ(phy.linkStatus(device, 0, speed, linked), 0xFFE5);
}

TEST_F(CopperPhyTest, RegistersResetThemselvesAndKeepTheTemperature)
{
    uint16_t value = 0;
    // No driver is loaded in this test: the registers answer on their own. Bit 15 clears itself
    // after the write and the rest is kept, so 0x8040 reads back as 0x0040.
    ASSERT_TRUE(phy.mdioWrite(1, 1, 0x0000, 0x8040));
    ASSERT_TRUE(phy.mdioRead(1, 1, 0x0000, value));
    EXPECT_EQ(value, 0x0040) << "the reset bit cleared itself";
    ASSERT_TRUE(phy.mdioRead(1, 31, 0xF08A, value));
    // The low byte is the temperature plus 75: 125 stands for 50 degrees.
    EXPECT_EQ(value & 0xFF, 125) << "50 degrees";
    // The first argument counts the sensors and is not a port: sensor 1 is the one read through
    // port 3 below. 53 + 75 is 128, or 0x80.
    phy.setTemperature(1, 53);
    // Only the high byte of the write is stored; the low byte keeps coming from the sensor, so
    // 0x4500 reads as 0x4580.
    ASSERT_TRUE(phy.mdioWrite(3, 31, 0xF08A, 0x4500));
    ASSERT_TRUE(phy.mdioRead(3, 31, 0xF08A, value));
    EXPECT_EQ(value, 0x4580) << "the sensor byte stays; 0x80 - 75 = 53";
    // Without a sensor the register is plain storage, and the low byte 0x12 comes back as written.
    ASSERT_TRUE(phy.mdioWrite(2, 31, 0xF08A, 0x4512));
    ASSERT_TRUE(phy.mdioRead(2, 31, 0xF08A, value));
    EXPECT_EQ(value, 0x4512) << "the sensor is on ports 1 and 3 only";
    // The failed read still sets the value, to all ones.
    EXPECT_FALSE(phy.mdioRead(4, 1, 2, value));
    EXPECT_EQ(value, 0xFFFF) << "nobody at port address 4";
    phy.registers().stickBits(0, 1, 0x0000, 0x8000, 0x8000);
    ASSERT_TRUE(phy.mdioWrite(0, 1, 0x0000, 0x8000));
    ASSERT_TRUE(phy.mdioRead(0, 1, 0x0000, value));
    EXPECT_EQ(value & 0x8000, 0x8000) << "a stuck reset never completes";
}

class FiberPhyTest : public ::testing::Test
{
protected:
    // The card code's callbacks add the device's base port address: 1 success, 0 failure.
    Phy88X2222Mdio mdio(uint16_t base)
    {
        // The kit passes ports that count from 0 within one device, and the base address is added
        // here. Success is 1 for this kit and 0 for the 88X3220's, so the two sets of callbacks
        // cannot be exchanged.
        return Phy88X2222Mdio{[this, base](uint16_t port, uint16_t device, uint16_t reg, uint16_t &value) {
                                  return phy.mdioRead(uint16_t(base + port), device, reg, value) ? 1 : 0;
                              },
                              [this, base](uint16_t port, uint16_t device, uint16_t reg, uint16_t value) {
                                  return phy.mdioWrite(uint16_t(base + port), device, reg, value) ? 1 : 0;
                              }};
    }
    uint8_t readByte(uint16_t port, uint8_t deviceAddress, uint8_t reg, uint8_t &status)
    {
        uint8_t data = 0;
        // Two results have to be kept apart: the return value says that the kit made the access,
        // and status says whether the module answered. A missing module changes only the second.
        EXPECT_EQ(phy.twsiRead(phyA, port, Phy88X2222TwsiRequest{deviceAddress, reg}, data, status), 0);
        return data;
    }

    Faults faults;
    Phy88X2222 phy{faults};
    // The tests load phyA at base address 4 and phyB at 12. Both are served by the one simulated
    // object.
    Phy88X2222Device phyA;
    Phy88X2222Device phyB;
};

TEST_F(FiberPhyTest, LoadsFindTheirDeviceAtItsBaseAddress)
{
    // With base 0 the accesses go to port addresses counted from 0 and miss the device at 4, so
    // the load finds no PHY.
    EXPECT_NE(phy.loadDriver(phyA, 4, 1, mdio(0)), 0) << "callbacks that forget the base address";
    ASSERT_EQ(phy.loadDriver(phyA, 4, 1, mdio(4)), 0);
    EXPECT_EQ(phyA.baseAddress, 4);
    EXPECT_EQ(phyA.deviceId, Phy88X2222::IdentifierLow);
    ASSERT_EQ(phy.loadDriver(phyB, 12, 1, mdio(12)), 0);
    EXPECT_EQ(phy.setPortMode10g(phyA, 1), 1) << "ports 0 and 2 only";
}

TEST_F(FiberPhyTest, ModulesAnswerWithTheirIdentityBytes)
{
    ASSERT_EQ(phy.loadDriver(phyA, 4, 1, mdio(4)), 0);
    std::array<uint8_t, 2> twsi{};
    // Port 2 of this PHY is cage 1, the one emptied at the end of the test. At the start it holds
    // a module, so the flag is clear.
    ASSERT_EQ(phy.twsiStatus(phyA, 2, twsi), 0);
    EXPECT_EQ(twsi[0] & Phy88X2222TwsiNoModule, 0);
    uint8_t status = 0;
    EXPECT_EQ(readByte(0, Sfp::IdentityDevice, Sfp::IdentifierRegister, status), Sfp::IdentifierSfp);
    EXPECT_EQ(status, Phy88X2222TwsiSuccess);
    char marker[4];
    // The marker is read byte by byte, as one request fetches a single register.
    for (uint8_t i = 0; i < 4; i++)
        marker[i] = char(readByte(0, Sfp::DiagnosticsDevice, uint8_t(Sfp::UserDataRegister + i), status));
    EXPECT_EQ(std::memcmp(marker, Sfp::ProgrammedMarker, 4), 0) << "the maker programmed it";
    EXPECT_EQ(readByte(0, Sfp::DiagnosticsDevice, Sfp::TemperatureRegister, status), 35);
    // Device address 0x52 has nobody behind it. The access itself still returns 0, which readByte
    // checks, and only the status tells of it.
    readByte(0, 0x52, 0, status);
    EXPECT_NE(status, Phy88X2222TwsiSuccess) << "no third page";

    uint8_t written = 0;
    ASSERT_EQ(phy.twsiWrite(phyA, 0, Phy88X2222TwsiRequest{Sfp::DiagnosticsDevice, 0x80}, 'X', written), 0);
    EXPECT_EQ(written, Phy88X2222TwsiSuccess);
    // The refusal shows in the written status while the call returns 0, just as with reads.
    ASSERT_EQ(phy.twsiWrite(phyA, 0, Phy88X2222TwsiRequest{Sfp::IdentityDevice, 0}, 0, written), 0);
    EXPECT_NE(written, Phy88X2222TwsiSuccess) << "the identity page is read-only";
    EXPECT_EQ(readByte(0, Sfp::DiagnosticsDevice, 0x80, status), 'X');

    phy.setModule(1, nullptr);
    ASSERT_EQ(phy.twsiStatus(phyA, 2, twsi), 0);
    EXPECT_EQ(twsi[0] & Phy88X2222TwsiNoModule, Phy88X2222TwsiNoModule) << "an empty cage";
    readByte(2, Sfp::IdentityDevice, 0, status);
    EXPECT_NE(status, Phy88X2222TwsiSuccess);
}

TEST_F(FiberPhyTest, LinksFollowTheTestAndTheCardCodesSetUp)
{
    ASSERT_EQ(phy.loadDriver(phyB, 12, 1, mdio(12)), 0);
    std::array<uint16_t, 4> flags{};
    // The link is set before the port is ready, so the zeros below come from the missing 10G mode
    // and not from the missing link.
    phy.setLink(3, true);
    ASSERT_EQ(phy.linkStatus(phyB, 2, flags), 0);
    EXPECT_EQ(flags, (std::array<uint16_t, 4>{0, 0, 0, 0})) << "not in 10G mode yet";
    ASSERT_EQ(phy.setPortMode10g(phyB, 2), 0);
    // Mind the direction of the flag: true powers the XFI side down, as xfiPoweredDown(3) confirms
    // below.
    ASSERT_EQ(phy.setXfiPower(phyB, 2, true), 0);
    ASSERT_EQ(phy.linkStatus(phyB, 2, flags), 0);
    // All four flags are set together once the port is in 10G mode, a module is present and the
    // test has set the link.
    EXPECT_EQ(flags, (std::array<uint16_t, 4>{1, 1, 1, 1})) << "cage 3 is PHY B port 2";
    EXPECT_TRUE(phy.xfiPoweredDown(3));
    // The middle one of the three values is the main tap, which the next check reads back by cage
    // number.
    ASSERT_EQ(phy.setTransmitTaps(phyB, 2, Phy88X2222Side::Line, Phy88X2222Taps{0, 22, 0}), 0);
    EXPECT_EQ(phy.taps(3, Phy88X2222Side::Line).main, 22);
    ASSERT_EQ(phy.softwareReset(phyB, 3), 0);
    // The first argument is the PHY, with 1 for phyB, and the second is the value that
    // softwareReset was given.
    EXPECT_EQ(phy.softwareResets(1, 3), 1);
    phy.setModule(3, nullptr);
    ASSERT_EQ(phy.linkStatus(phyB, 2, flags), 0);
    EXPECT_EQ(flags[0], 0) << "no link without a module";
}

// Reaches the simulated switch in two ways: through the kit's calls after a driver load, and
// through bare SMI registers, which need no load. Both act on the same state.
class SwitchTest : public ::testing::Test
{
protected:
    Switch88E6390XLoad load(uint8_t deviceNumber = 0)
    {
        Switch88E6390XLoad load;
        load.deviceNumber = deviceNumber;
        // The callbacks report success for every access. A switch in reset can therefore be
        // noticed only by the 0xFFFF that its registers read as.
        load.smi = Switch88E6390XSmi{[this](uint8_t address, uint8_t reg, uint16_t &value) {
                                         value = trunkSwitch.smiRead(address, reg);
                                         return 0;
                                     },
                                     [this](uint8_t address, uint8_t reg, uint16_t value) {
                                         trunkSwitch.smiWrite(address, reg, value);
                                         return 0;
                                     }};
        return load;
    }
    // A clause-45 access through global 2 as the card code makes it.
    uint16_t xauiRead(uint16_t reg)
    {
        // The register address goes into the data register 0x19 first. The first command in 0x18
        // then sends it as the address and the second starts the read, whose result replaces it in
        // 0x19. Changing the order would read another register.
        trunkSwitch.smiWrite(0x1C, 0x19, reg);
        trunkSwitch.smiWrite(0x1C, 0x18, 0x8144);
        trunkSwitch.smiWrite(0x1C, 0x18, 0x8D44);
        return trunkSwitch.smiRead(0x1C, 0x19);
    }

    Faults faults;
    Switch88E6390X trunkSwitch{faults};
};

TEST_F(SwitchTest, LoadsWithItsIdAndAnswersAlreadyLoadedTheSecondTime)
{
    trunkSwitch.setInReset(true);
    EXPECT_EQ(trunkSwitch.smiRead(0, 3), 0xFFFF) << "a switch in reset does not answer";
    // The load reads the switch through the SMI callbacks, so it fails while the switch is held in
    // reset and succeeds once that is released.
    EXPECT_NE(trunkSwitch.loadDriver(load()), 0);
    trunkSwitch.setInReset(false);
    ASSERT_EQ(trunkSwitch.loadDriver(load()), 0);
    // The second load is told apart from other failures by its own code, so a caller can treat it
    // as a switch that is ready.
    EXPECT_EQ(trunkSwitch.loadDriver(load()), Switch88E6390XAlreadyLoaded);
    const Switch88E6390XDevice *device = trunkSwitch.findDevice(0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->deviceId, 0xA1);
    // Devices are found by the number given at their load, and a number that was not loaded gives
    // nullptr.
    EXPECT_EQ(trunkSwitch.findDevice(1), nullptr);
    EXPECT_STREQ(trunkSwitch.statusText(0x1B), "already loaded");
}

TEST_F(SwitchTest, TablesPortsAndLinksAreKept)
{
    ASSERT_EQ(trunkSwitch.loadDriver(load()), 0);
    // The pointer may be followed without a check because the ASSERT above ends the test when the
    // load fails.
    const Switch88E6390XDevice &device = *trunkSwitch.findDevice(0);
    Switch88E6390XVtuEntry vtu;
    vtu.vid = 1;
    // Every port is put outside the VLAN first, then ports 1 and 10 are added, so the entry says
    // something definite about each port.
    vtu.members.fill(SwitchMemberTag::NotMember);
    vtu.members[1] = SwitchMemberTag::Untagged;
    vtu.members[10] = SwitchMemberTag::Tagged;
    ASSERT_EQ(trunkSwitch.addVtuEntry(device, vtu), 0);
    ASSERT_TRUE(trunkSwitch.vtuEntry(1));
    EXPECT_EQ(trunkSwitch.vtuEntry(1)->members[10], SwitchMemberTag::Tagged);
    Switch88E6390XTcamEntry drop;
    drop.replaceDestination = true;
    ASSERT_EQ(trunkSwitch.addTcamEntry(device, 0, drop, 0), 0);
    ASSERT_EQ(trunkSwitch.addTcamEntry(device, 1, drop, 0), 0);
    // Removes the entry at index 0; the one at index 1 stays, which leaves a single entry.
    ASSERT_EQ(trunkSwitch.deleteTcamEntry(device, 0), 0);
    EXPECT_EQ(trunkSwitch.tcamEntries().size(), 1u);
    ASSERT_EQ(trunkSwitch.addEgressTcamEntry(device, 2, 1, Switch88E6390XEgressEntry{1}), 0);
    EXPECT_EQ(trunkSwitch.egressEntries().size(), 1u);

    // Starts as true so that the false must have been written by the call.
    bool linked = true;
    ASSERT_EQ(trunkSwitch.portLinkState(device, 1, linked), 0);
    EXPECT_FALSE(linked);
    // The far end is there now, but the port's PHY is still powered down. Only both conditions
    // together give a link, as the steps below show.
    trunkSwitch.setPortLink(1, true);
    ASSERT_EQ(trunkSwitch.portLinkState(device, 1, linked), 0);
    EXPECT_FALSE(linked) << "a powered-down PHY has no link";
    ASSERT_EQ(trunkSwitch.setPortPowerDown(device, 1, false), 0);
    ASSERT_EQ(trunkSwitch.portLinkState(device, 1, linked), 0);
    EXPECT_TRUE(linked);
    uint16_t speed = 0;
    ASSERT_EQ(trunkSwitch.portSpeed(device, 10, speed), 0);
    EXPECT_EQ(speed, SwitchXauiSpeed);
    ASSERT_EQ(trunkSwitch.setPortState(device, 1, SwitchPortState::Forwarding), 0);
    // Register 4 of the port holds the state in its low two bits, so a state set through the kit
    // can be read over SMI.
    EXPECT_EQ(trunkSwitch.smiRead(1, 4) & 3, 3) << "the kit's port state is the register's";
    // Port 10 is the last one, and the call for 11 fails with status 2 without an injected fault.
    EXPECT_EQ(trunkSwitch.setPortState(device, 11, 3), 2) << "no port 11";
    faults.inject("kit.88E6390X.addVtuEntry", 5);
    EXPECT_EQ(trunkSwitch.addVtuEntry(device, vtu), 5);
}

TEST_F(SwitchTest, RegistersTheCardCodePollsCompleteAndCanStick)
{
    EXPECT_EQ(trunkSwitch.smiRead(0x1B, 0) & 0x8800, 0x8800) << "initialisation and PPU done";
    // Bit 15 starts the reset and clears itself, while bit 14 is kept, so 0xC000 reads back as
    // 0x4000.
    trunkSwitch.smiWrite(0x1B, 4, 0xC000);
    EXPECT_EQ(trunkSwitch.smiRead(0x1B, 4), 0x4000) << "the software reset completed";
    // The hidden register takes two writes: the data through port 5, then the command with its
    // busy bit 15 through port 4. The command is finished by the time it is read back.
    trunkSwitch.smiWrite(5, 0x1A, 0x01C0);
    trunkSwitch.smiWrite(4, 0x1A, 0xFD20);
    EXPECT_EQ(trunkSwitch.smiRead(4, 0x1A) & 0x8000, 0) << "the hidden register is not busy";
    // Holds only bit 15 at 1, so the next command looks as if it did not finish and a wait for it
    // can be tested.
    trunkSwitch.stickSmiBits(4, 0x1A, 0x8000, 0x8000);
    trunkSwitch.smiWrite(4, 0x1A, 0xFD40);
    EXPECT_EQ(trunkSwitch.smiRead(4, 0x1A) & 0x8000, 0x8000) << "stuck busy";

    // A copper PHY through global 2: page 0xF8, register 8.
    trunkSwitch.smiWrite(0x1C, 0x19, 0xF8);
    // The command holds the PHY from bit 5 up and the register in the low five bits: 3 << 5 is
    // 0x60 and 22 is 0x16, which makes 0x9476. Register 22 selects the page, so this has to come
    // before the access to register 8.
    trunkSwitch.smiWrite(0x1C, 0x18, 0x9400 | 3 << 5 | 22);
    trunkSwitch.smiWrite(0x1C, 0x19, 0x0036);
    trunkSwitch.smiWrite(0x1C, 0x18, 0x9400 | 3 << 5 | 8);
    EXPECT_EQ(trunkSwitch.phyRegister(3, 0xF8, 8), 0x0036);
    // 0x9800 in place of 0x9400 makes it a read. The result is then taken from register 0x19, and
    // the clear bit 15 of the command register says that it is complete.
    trunkSwitch.smiWrite(0x1C, 0x18, 0x9800 | 3 << 5 | 8);
    EXPECT_EQ(trunkSwitch.smiRead(0x1C, 0x19), 0x0036);
    EXPECT_EQ(trunkSwitch.smiRead(0x1C, 0x18) & 0x8000, 0);

    // The mask takes two bits that change places: 0x04 alone while the link is up, 0x80 alone once
    // it is down.
    EXPECT_EQ(xauiRead(0x1001) & 0x84, 0x04) << "the XAUI link is up";
    EXPECT_EQ(xauiRead(0x1018) & 0x1000, 0x1000);
    trunkSwitch.setXauiLink(false);
    EXPECT_EQ(xauiRead(0x1001) & 0x84, 0x80);
    // A write by the same two steps as xauiRead: the register address with command 0x8144, then
    // the data with 0x8544, where a read uses 0x8D44. Bit 15 of the data clears itself, so 0xA040
    // is kept as 0x2040.
    trunkSwitch.smiWrite(0x1C, 0x19, 0x1000);
    trunkSwitch.smiWrite(0x1C, 0x18, 0x8144);
    trunkSwitch.smiWrite(0x1C, 0x19, 0xA040);
    trunkSwitch.smiWrite(0x1C, 0x18, 0x8544);
    EXPECT_EQ(trunkSwitch.xauiRegister(0x1000), 0x2040) << "the PCS reset completed";

    // One write carries bit 15, the index of the byte above bit 8 and the byte itself: 0x8000,
    // 0x2E00 and 0x02 make 0xAE02. macBytes(0x2E) starts at that index, so the byte written to
    // 0x2F is its second one.
    trunkSwitch.smiWrite(0x1C, 0x0D, 0x8000 | 0x2E << 8 | 0x02);
    trunkSwitch.smiWrite(0x1C, 0x0D, 0x8000 | 0x2F << 8 | 0xC0);
    EXPECT_EQ(trunkSwitch.macBytes(0x2E)[0], 0x02);
    EXPECT_EQ(trunkSwitch.macBytes(0x2E)[1], 0xC0);
}

} // namespace driver_kits_test
