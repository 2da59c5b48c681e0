// The serial-wire debug loader on the simulated unit's Kinetis chips: connecting (secured chips,
// mass-erase permission), the RAM application's header check, a full reload chunk by chunk with
// its CRC check, the RAM application's failures, the flash configuration field check and the
// bounded waits; the direct flash operations through the chips' flash controllers (the K66's
// FTFE with its flash configuration field guard, the KE04's FTMRE with its clock divider).

#include "hardware/SwdLoader.h"
#include "hardware_simulation/Faults.h"
#include "hardware_simulation/SwdNode.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace {

using namespace Hardware;

constexpr uint32_t k66Ram = 0x1FFF0000;

std::vector<uint8_t> ramApp(uint32_t target, uint32_t chunkSize, uint32_t magic = 0x7239FFC0, uint32_t version = 3)
{
    const uint32_t load = k66Ram + 0x1000;
    const uint32_t words[7] = {magic,      version | (target << 24), load, k66Ram + 0x800, k66Ram + 0x4000, chunkSize,
                               load + 0x41};
    std::vector<uint8_t> image(sizeof words + 90, 0x5A); // not a whole number of words
    std::memcpy(image.data(), words, sizeof words);
    return image;
}

std::vector<uint8_t> firmware(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 31 + (i >> 7));
    // An unsecured flash configuration field.
    if (size >= 0x410)
        for (size_t i = 0x400; i < 0x410; ++i)
            bytes[i] = i == 0x40C ? 0xFE : 0xFF;
    return bytes;
}

class SwdLoaderTest : public ::testing::Test
{
public:
    SwdLoaderTest() : node(folder.path().toStdString(), faults), line(node, folder.path().toStdString()), loader(line)
    {
        for (const char *name : {"main_swd_en", "hdmi_swd_en", "trevok_reset", "hdmi_kinetis_reset"})
            std::ofstream(folder.path().toStdString() + "/" + name) << "0";
        loader.setWaitLimitsMs(200, 200);
        EXPECT_EQ(loader.initialise(), DONE_OK);
    }
    Simulation::KinetisChip &k66() { return node.chip(0); }
    Simulation::KinetisChip &ke04() { return node.chip(1); }

    // Prepares and runs a whole reload; returns the last step's status.
    int reload(const std::vector<uint8_t> &image, uint32_t chunk, uint32_t &steps, int &calls, bool crcCheck = true)
    {
        EXPECT_EQ(loader.connect(0, true), DONE_OK);
        const auto app = ramApp(0, chunk);
        int status = loader.firmwareReloadInit(app.data(), app.size(), image.data(), image.size(), crcCheck, steps);
        if (status != DONE_OK)
            return status;
        calls = 0;
        do {
            status = loader.firmwareReload();
            ++calls;
        } while (status == IN_PROGRESS && calls < 100);
        return status;
    }

    QTemporaryDir folder;
    Simulation::Faults faults;
    Simulation::SwdNode node;
    SwdLine line;
    SwdLoader loader;
};

TEST(SwdLoaderCrc, MostSignificantBitFirstCrc32)
{
    EXPECT_EQ(swdLoaderCrc32(reinterpret_cast<const uint8_t *>("abc"), 3), 0x2C17398Cu);
    EXPECT_EQ(swdLoaderCrc32(nullptr, 0), 0u);
    EXPECT_STREQ(nerin_swd_loader_statusString(12), "FAILED_RAM_APP_INVALID");
    EXPECT_STREQ(nerin_swd_loader_statusString(13), "UNKNOWN");
}

TEST_F(SwdLoaderTest, FullReloadInChunks)
{
    const auto image = firmware(10000);
    uint32_t steps = 0;
    int calls = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(reload(image, 4096, steps, calls), DONE_OK);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(steps, 4u);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(k66().chunks(), (std::vector<uint32_t>{4096, 4096, 1808}));
    EXPECT_TRUE(std::equal(image.begin(), image.end(), k66().flash().begin()));
    EXPECT_NE(log.find("Firmware programmed OK"), std::string::npos) << log;
    EXPECT_EQ(k66().massErases(), 1);
    EXPECT_EQ(loader.disconnect(), DONE_OK);
}

TEST_F(SwdLoaderTest, LastChunkIsPaddedWithErasedBytes)
{
    const auto image = firmware(4096 + 1001);
    k66().flash()[image.size()] = 0x00; // must be erased by the mass erase, then left 0xFF
    uint32_t steps = 0;
    int calls = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(reload(image, 4096, steps, calls), DONE_OK);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(steps, 3u);
    EXPECT_EQ(k66().chunks(), (std::vector<uint32_t>{4096, 1008}));
    EXPECT_TRUE(std::equal(image.begin(), image.end(), k66().flash().begin()));
    for (size_t i = image.size(); i < 4096 + 1008; ++i)
        EXPECT_EQ(k66().flash()[i], 0xFF) << i;
}

TEST_F(SwdLoaderTest, RamAppFailures)
{
    struct Case
    {
        Simulation::KinetisChip::RamAppBehaviour behaviour;
        int status;
    };
    const Case cases[] = {
        {{5, false, false, false}, FAILED_FLASH_VERIFY_ERROR},
        {{3, false, false, false}, FAILED_FLASH_OP_ERROR},
        {{0, true, false, false}, FAILED_FLASH_VERIFY_ERROR},
        {{0, false, true, false}, FAILED_LIBSWD_ERROR},
        // Without the CRC check the wrong byte is only found in the flash configuration field.
        {{0, false, false, true}, FAILED_FLASH_VERIFY_ERROR_FCF_ERASED_ALL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        const int erasesBefore = k66().massErases();
        k66().setRamAppBehaviour(c.behaviour);
        uint32_t steps = 0;
        int calls = 0;
        testing::internal::CaptureStdout();
        EXPECT_EQ(reload(firmware(6000), 4096, steps, calls, !c.behaviour.corruptFcf), c.status);
        const std::string log = testing::internal::GetCapturedStdout();
        if (c.status == FAILED_FLASH_VERIFY_ERROR_FCF_ERASED_ALL) {
            EXPECT_NE(log.find("Mass erasing so we don't lock the chip\n"), std::string::npos) << log;
        }
        if (c.status == FAILED_FLASH_VERIFY_ERROR_FCF_ERASED_ALL) {
            EXPECT_EQ(k66().massErases(), erasesBefore + 2);
            EXPECT_EQ(k66().flash()[0], 0xFF);
        } else {
            EXPECT_EQ(calls, 1);
        }
        EXPECT_EQ(loader.disconnect(), DONE_OK);
    }
}

TEST_F(SwdLoaderTest, BadRamAppErasesNothing)
{
    const auto image = firmware(2000);
    struct Case
    {
        std::vector<uint8_t> app;
        const char *what;
    };
    std::vector<uint8_t> shortApp = ramApp(0, 4096);
    shortApp.resize(27);
    const Case cases[] = {
        {ramApp(1, 4096), "other target"},
        {ramApp(0, 4096, 0x12345678), "magic"},
        {ramApp(0, 4096, 0x7239FFC0, 2), "version"},
        {ramApp(0, 0), "chunk size 0"},
        {shortApp, "short"},
    };
    k66().flash()[0] = 0x12;
    ASSERT_EQ(loader.connect(0, true), DONE_OK);
    for (const Case &c : cases) {
        uint32_t steps = 99;
        testing::internal::CaptureStdout();
        EXPECT_EQ(loader.firmwareReloadInit(c.app.data(), c.app.size(), image.data(), image.size(), true, steps),
                  FAILED_RAM_APP_INVALID)
            << c.what;
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(k66().massErases(), 0);
    EXPECT_EQ(k66().flash()[0], 0x12);
    EXPECT_EQ(loader.firmwareReload(), FAILED_NOT_INITIALISED);
}

TEST_F(SwdLoaderTest, SecuredChips)
{
    testing::internal::CaptureStdout();
    k66().setMdmStatus(0x2 | 0x4); // flash ready, secure, mass erase disabled
    EXPECT_EQ(loader.connect(0, true), FAILED_CHIP_LOCKED);
    EXPECT_EQ(k66().massErases(), 0);

    k66().setMdmStatus(0x2 | 0x4 | 0x20);
    EXPECT_EQ(loader.connect(0, false), FAILED_MASS_ERASE_REQUIRED);
    EXPECT_EQ(k66().massErases(), 0);
    EXPECT_EQ(loader.connect(0, true), DONE_OK);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(k66().massErases(), 1);
    EXPECT_TRUE(loader.isConnected());
    EXPECT_NE(log.find("Secured and mass erase disabled\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Mass Erase complete\n"), std::string::npos) << log;
}

TEST_F(SwdLoaderTest, MassEraseThatNeverEndsFails)
{
    k66().setMdmStatus(0x2 | 0x4 | 0x20);
    k66().setMassEraseStuck(true);
    testing::internal::CaptureStdout();
    EXPECT_EQ(loader.connect(0, true), FAILED_FLASH_OP_ERROR);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Mass erase not acknowledged within 200 ms\nFailed to mass erase\n"), std::string::npos) << log;
    EXPECT_EQ(k66().massErases(), 0);
}

TEST_F(SwdLoaderTest, StateAndTargetChecks)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(loader.firmwareReload(), FAILED_NOT_CONNECTED);
    EXPECT_EQ(loader.disconnect(), FAILED_NOT_CONNECTED);
    EXPECT_EQ(loader.connect(2, true), FAILED_INVALID_TARGET);
    EXPECT_EQ(loader.connect(1, false), DONE_OK);
    EXPECT_TRUE(node.chip(1).halted());
    EXPECT_EQ(loader.disconnect(), DONE_OK);
    EXPECT_FALSE(node.chip(1).halted());
    loader.deinitialise();
    EXPECT_EQ(loader.connect(0, true), FAILED_NOT_INITIALISED);
    // No chip answers: ten attempts, then 5.
    EXPECT_EQ(loader.initialise(), DONE_OK);
    node.setPresent(true);
    faults.inject("swd.ioctl", 5, Simulation::Faults::Always);
    EXPECT_EQ(loader.connect(0, true), FAILED_NO_CHIP_DETECETD);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("libswd not initialised\n"), std::string::npos);
    EXPECT_NE(log.find("failed to read the expected IDCODE\n"), std::string::npos);
}

std::vector<uint8_t> flashBytes(const Simulation::KinetisChip &chip, size_t at, size_t size)
{
    return std::vector<uint8_t>(chip.flash().begin() + long(at), chip.flash().begin() + long(at + size));
}

TEST_F(SwdLoaderTest, K66DirectOperations)
{
    testing::internal::CaptureStdout();
    ASSERT_EQ(loader.connect(0, false), DONE_OK);
    const auto image = firmware(2064); // FlexRAM blocks of 1024, 1024 and 16 bytes
    EXPECT_EQ(loader.verifyErased(), DONE_OK);
    EXPECT_EQ(loader.writeFlash(0, image.data(), uint32_t(image.size())), DONE_OK);
    EXPECT_EQ(flashBytes(k66(), 0, image.size()), image);
    EXPECT_EQ(k66().flash()[image.size()], 0xFF);
    std::vector<uint8_t> read(image.size());
    EXPECT_EQ(loader.readFlash(0, read.data(), uint32_t(read.size())), DONE_OK);
    EXPECT_EQ(read, image);
    EXPECT_EQ(loader.verifyErased(), FAILED_FLASH_OP_ERROR);
    EXPECT_EQ(loader.massErase(), DONE_OK);
    EXPECT_TRUE(loader.isConnected());
    EXPECT_EQ(loader.verifyErased(), DONE_OK);
    EXPECT_EQ(k66().flash()[0], 0xFF);
    EXPECT_EQ(loader.readFlash(2, read.data(), 8), FAILED_FLASH_OP_ERROR);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(k66().flashController().commands(), (std::vector<uint8_t>{0x40, 0x0B, 0x0B, 0x0B, 0x40, 0x40}));
    EXPECT_NE(log.find("verified erased\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Flash error - status 81\nflash op failed\nCouldn't verify erased\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Failed to read flash -5\n"), std::string::npos) << log;
}

TEST_F(SwdLoaderTest, K66ProgramGuards)
{
    std::vector<uint8_t> unsecured(32, 0x11), secured(32, 0x11);
    unsecured[0x40C - 0x3F0] = 0xFE;
    secured[0x40C - 0x3F0] = 0xFF; // SEC bits 3: secured
    struct Case
    {
        uint32_t address;
        const uint8_t *data;
        uint32_t length;
        const char *message; // null: programmed
    };
    const Case cases[] = {
        {0x408, unsecured.data() + 0x18, 8, "Must program all or nothing of the flash config field\n"},
        {0x3F0, unsecured.data(), 0x18, "Must program all or nothing of the flash config field\n"},
        {0x3F0, secured.data(), 32, "flash config field has the SEC bits set as secure\n"},
        {0x804, unsecured.data(), 16, "address must be 16 byte aligned\n"},
        {0x800, unsecured.data(), 8, "size must be 16 byte aligned\n"},
        {0x3F0, unsecured.data(), 32, nullptr},
        {0x410, unsecured.data(), 16, nullptr},
    };
    ASSERT_EQ(loader.connect(0, false), DONE_OK);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        const size_t commandsBefore = k66().flashController().commands().size();
        testing::internal::CaptureStdout();
        const int status = loader.writeFlash(c.address, c.data, c.length);
        const std::string log = testing::internal::GetCapturedStdout();
        if (c.message) {
            EXPECT_EQ(status, FAILED_FLASH_OP_ERROR);
            EXPECT_EQ(log, std::string(c.message) + "failed to write flash -5\n");
            EXPECT_EQ(k66().flashController().commands().size(), commandsBefore);
        } else {
            EXPECT_EQ(status, DONE_OK) << log;
            EXPECT_EQ(flashBytes(k66(), c.address, c.length), std::vector<uint8_t>(c.data, c.data + c.length));
        }
    }
}

TEST_F(SwdLoaderTest, FlashControllerRefusalsAndStall)
{
    testing::internal::CaptureStdout();
    ASSERT_EQ(loader.connect(0, false), DONE_OK);
    const auto image = firmware(16);
    // FPROT3 bit 0 protects the lowest 64 KB: programming and erasing all are refused.
    k66().flashController().setRegister(0x10, 0xFE);
    EXPECT_EQ(loader.writeFlash(0, image.data(), 16), FAILED_FLASH_OP_ERROR);
    EXPECT_EQ(loader.eraseAll(), FAILED_FLASH_OP_ERROR);
    EXPECT_EQ(loader.writeFlash(0x10000, image.data(), 16), DONE_OK);
    k66().flashController().setRegister(0x10, 0xFF);
    EXPECT_EQ(loader.eraseAll(), DONE_OK);
    EXPECT_EQ(k66().flash()[0x10000], 0xFF);

    loader.setWaitLimitsMs(200, 200, 50);
    k66().flashController().setStuck(true);
    EXPECT_EQ(loader.verifyErased(), FAILED_FLASH_OP_ERROR);
    EXPECT_EQ(loader.verifyErased(), FAILED_FLASH_OP_ERROR);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Flash error - status 90\nflash op failed\nfailed to write flash -1\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("flash is protected\n"), std::string::npos) << log;
    EXPECT_NE(log.find("erase all complete\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Flash controller not complete within 50 ms\nflash op failed\nCouldn't verify erased\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Flash controller not complete within 50 ms\nfailed waiting for end of flash operation\n"),
              std::string::npos)
        << log;
}

TEST_F(SwdLoaderTest, Ke04DirectOperations)
{
    testing::internal::CaptureStdout();
    ASSERT_EQ(loader.connect(1, false), DONE_OK);
    EXPECT_EQ(ke04().flashController().reg(0x03), 0x8B);
    std::vector<uint8_t> data(24);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(0x10 + i);
    EXPECT_EQ(loader.writeFlash(0x104, data.data(), 24), DONE_OK);
    // Every byte where it belongs: the controller stores each data word's low half first.
    EXPECT_EQ(flashBytes(ke04(), 0x104, 24), data);
    EXPECT_EQ(ke04().flashController().commands(), (std::vector<uint8_t>{0x06, 0x06, 0x06}));
    EXPECT_EQ(loader.writeFlash(0x102, data.data(), 8), FAILED_FLASH_OP_ERROR);
    EXPECT_EQ(loader.writeFlash(0x200, data.data(), 12), FAILED_FLASH_OP_ERROR);
    // The failed verify's result bits stay in the status until the next launch, which still runs.
    EXPECT_EQ(loader.verifyErased(), FAILED_FLASH_OP_ERROR);
    EXPECT_EQ(ke04().flashController().reg(0x05), 0x83);
    EXPECT_EQ(loader.eraseAll(), DONE_OK);
    EXPECT_EQ(loader.verifyErased(), DONE_OK);
    // A reconnect resets the chip: the divider is written again.
    EXPECT_EQ(loader.reconnect(false), DONE_OK);
    EXPECT_EQ(ke04().flashController().reg(0x03), 0x8B);
    EXPECT_EQ(loader.disconnect(), DONE_OK);
    EXPECT_EQ(loader.verifyErased(), FAILED_NOT_CONNECTED);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("fclkdiv 00\nwritting fclkdiv\ndone\n"), std::string::npos) << log;
    EXPECT_NE(log.find("address must be 4 byte aligned\nfailed to write flash -5\n"), std::string::npos) << log;
    EXPECT_NE(log.find("size must be 8 byte aligned\nfailed to write flash -5\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Flash error - status 83\n"), std::string::npos) << log;
}

TEST_F(SwdLoaderTest, CoreRegistersHaltAndSystemReset)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(loader.dumpCoreRegisters(), FAILED_NOT_CONNECTED);
    ASSERT_EQ(loader.connect(0, false), DONE_OK);
    k66().setCoreRegister(15, 0x00001234);
    k66().setCoreRegister(20, 0x0000CFB0);
    uint32_t value = 0;
    EXPECT_EQ(loader.readCoreRegister(15, value), DONE_OK);
    EXPECT_EQ(value, 0x1234u);
    EXPECT_EQ(loader.dumpCoreRegisters(), DONE_OK);
    EXPECT_EQ(loader.haltThroughDhcsr(), DONE_OK);
    EXPECT_TRUE(k66().halted());
    EXPECT_EQ(loader.setSystemResetRequest(true), DONE_OK);
    EXPECT_EQ(k66().mdmControl() & 0x8, 0x8u);
    EXPECT_EQ(k66().mdmStatus() & 0x8, 0u) << "in reset";
    EXPECT_EQ(loader.setSystemResetRequest(false), DONE_OK);
    EXPECT_EQ(k66().mdmStatus() & 0x8, 0x8u);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("R0: 0x00000000\nR1: 0x00000000\n"), std::string::npos) << log;
    EXPECT_NE(log.find("LR: 0x00000000\nPC: 0x00001234\nXPSR: 0x00000000\n"), std::string::npos) << log;
    EXPECT_NE(log.find("RESERVED: 0x00000000\nCFBP: 0x0000CFB0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("DHCSR 0x"), std::string::npos) << log;
}

} // namespace
