#include "hardware/SwdLoader.h"

#include "hardware/SwdErrors.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace Hardware {

namespace {

constexpr uint32_t ramAppMagic = 0x7239FFC0, ramAppVersion = 3;
constexpr uint32_t requestMarker = 0xAB2318FE, doneMarker = 0x28AFC72E;
constexpr uint32_t dhcsr = 0xE000EDF0, dcrsr = 0xE000EDF4, dcrdr = 0xE000EDF8;
constexpr uint8_t mdmStatus = 0x00, mdmControl = 0x04, mdmIdr = 0xFC;
constexpr uint32_t systemResetRequest = 1u << 3;
constexpr uint32_t statusEraseAck = 1u << 0, statusFlashReady = 1u << 1, statusSecure = 1u << 2,
                   statusOutOfReset = 1u << 3, statusEraseEnabled = 1u << 5, statusHalted = 1u << 16;
constexpr uint32_t fcfStart = 0x400, fcfSize = 16, fcfReadAt = 0x3E0, fcfReadSize = 48;
// The flash controllers (FTFE on the K66, FTMRE on the KE04).
constexpr uint32_t ftfeStatus = 0x40020000, ftmreStatus = 0x40020005, ftmreIndex = 0x40020001,
                   ftmreDivider = 0x40020003, ftmreWord = 0x40020008;
constexpr uint32_t ftfeCommandRegisters[] = {0x40020007, 0x40020006, 0x40020005, 0x40020004,
                                             0x4002000B, 0x4002000A, 0x40020009};
constexpr uint32_t ftfeProtection[] = {0x40020010, 0x40020011, 0x40020012, 0x40020013, 0x40020016, 0x40020017};
constexpr uint32_t ftmreProtection = 0x4002000B;
constexpr uint32_t flexRam = 0x14000000, flexRamBlock = 1024;
constexpr uint8_t commandComplete = 0x80;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void sleepUs(int us)
{
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}

uint32_t word(const uint8_t *data, size_t index)
{
    uint32_t value;
    std::memcpy(&value, data + index * 4, 4);
    return value;
}

std::string binaryText(uint32_t value)
{
    std::string text(32, '0');
    for (int bit = 0; bit < 32; ++bit)
        if (value & (1u << (31 - bit)))
            text[size_t(bit)] = '1';
    return text;
}

} // namespace

const char *nerin_swd_loader_statusString(int status)
{
    static const char *const names[] = {"DONE_OK",
                                        "IN_PROGRESS",
                                        "FAILED_NOT_INITIALISED",
                                        "FAILED_NOT_CONNECTED",
                                        "FAILED_INVALID_TARGET",
                                        "FAILED_NO_CHIP_DETECETD",
                                        "FAILED_LIBSWD_ERROR",
                                        "FAILED_FLASH_OP_ERROR",
                                        "FAILED_CHIP_LOCKED",
                                        "FAILED_MASS_ERASE_REQUIRED",
                                        "FAILED_FLASH_VERIFY_ERROR",
                                        "FAILED_FLASH_VERIFY_ERROR_FCF_ERASED_ALL",
                                        "FAILED_RAM_APP_INVALID"};
    return status >= 0 && status <= FAILED_RAM_APP_INVALID ? names[status] : "UNKNOWN";
}

uint32_t swdLoaderCrc32(const uint8_t *data, size_t size)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> entries{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t crc = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
            entries[i] = crc;
        }
        return entries;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

SwdLoader::SwdLoader(SwdLine &line) : m_line(line), m_swd(line) { }

SwdLoader::~SwdLoader()
{
    if (m_initialised)
        deinitialise();
}

nerin_swd_loader_status SwdLoader::initialise()
{
    if (m_initialised)
        deinitialise();
    m_connected = false;
    m_initialised = true;
    SwdLine::swdLogLevelInherit(&m_line.context(), SwdLogSilent);
    return DONE_OK;
}

void SwdLoader::deinitialise()
{
    if (m_connected)
        disconnect();
    m_line.swdClearCommandQueue();
    m_initialised = false;
}

void SwdLoader::setWaitLimitsMs(int massEraseMs, int ramAppMs, int flashMs)
{
    m_massEraseLimitMs = massEraseMs;
    m_ramAppLimitMs = ramAppMs;
    m_flashLimitMs = flashMs;
}

nerin_swd_loader_status SwdLoader::requireConnection() const
{
    if (!m_initialised) {
        std::printf("libswd not initialised\n");
        return FAILED_NOT_INITIALISED;
    }
    if (!m_connected) {
        std::printf("Not connected\n");
        return FAILED_NOT_CONNECTED;
    }
    return DONE_OK;
}

int SwdLoader::mdmRead(uint8_t address, uint32_t &value, const char *what)
{
    const int result = m_swd.apRead(1, address, value);
    if (result != SwdOk)
        std::printf("Failed to read MDM-AP %s reg with %d\n", what, result);
    return result;
}

int SwdLoader::mdmWrite(uint32_t value)
{
    const int result = m_swd.apWrite(1, mdmControl, value);
    if (result != SwdOk)
        std::printf("Failed to write MDM-AP control reg with %d\n", result);
    return result;
}

bool SwdLoader::mdmMassErase()
{
    uint32_t status = 0, control = 0;
    if (mdmRead(mdmStatus, status, "status") != SwdOk)
        return false;
    if (!(status & statusFlashReady)) {
        std::printf("Flash is not ready\n");
        return false;
    }
    if ((status & statusSecure) && m_mdmVariant == 0 && !(status & statusEraseEnabled)) {
        std::printf("Can't mass erase, secure and mass erase disabled\n");
        return false;
    }
    if (mdmRead(mdmControl, control, "control") != SwdOk || mdmWrite(control | 1) != SwdOk)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_massEraseLimitMs);
    for (;;) {
        if (mdmRead(mdmStatus, status, "status") != SwdOk)
            return false;
        if (status & statusEraseAck)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            std::printf("Mass erase not acknowledged within %d ms\n", m_massEraseLimitMs);
            return false;
        }
        sleepUs(100);
    }
    for (;;) {
        if (mdmRead(mdmControl, control, "control") != SwdOk)
            return false;
        if (!(control & 1))
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            std::printf("Mass erase not complete within %d ms\n", m_massEraseLimitMs);
            return false;
        }
        sleepUs(100);
    }
    std::printf("Mass Erase complete\n");
    return true;
}

bool SwdLoader::haltThroughMdm()
{
    if (mdmWrite(0x14) != SwdOk)
        return false;
    sleepMs(1);
    if (mdmWrite(0x04) != SwdOk)
        return false;
    sleepMs(1);
    uint32_t status = 0;
    if (mdmRead(mdmStatus, status, "status") != SwdOk)
        return false;
    bool inReset = !(status & statusOutOfReset), halted = status & statusHalted;
    if (inReset || !halted) {
        std::printf("MDM-STATUS reports inReset %d and halted %d, expecting inReset 0 and halted 1\n", inReset, halted);
        return false;
    }
    if (mdmWrite(0x00) != SwdOk)
        return false;
    for (int reading = 0; reading < 10; ++reading) {
        sleepUs(100);
        if (mdmRead(mdmStatus, status, "status") != SwdOk)
            return false;
        inReset = !(status & statusOutOfReset);
        halted = status & statusHalted;
        if (inReset || !halted)
            std::printf("############### inReset %d, halted %d\n", inReset, halted);
    }
    return !inReset && halted;
}

int SwdLoader::writeCoreRegister(unsigned index, uint32_t value)
{
    int result = m_swd.memapWrite32(dcrdr, value);
    if (result != SwdOk) {
        std::printf("Failed to write to DCRDR %d\n", result);
        return result;
    }
    result = m_swd.memapWrite32(dcrsr, (index & 0x1F) | 0x10000);
    if (result != SwdOk) {
        std::printf("Failed to write to DCRSR %d\n", result);
        return result;
    }
    for (int attempt = 0; attempt < 10; ++attempt) {
        uint32_t status = 0;
        result = m_swd.memapRead32(dhcsr, status);
        if (result != SwdOk) {
            std::printf("Failed to read from DHCSR %d\n", result);
            return result;
        }
        if (status & (1u << 16))
            return SwdOk;
    }
    return SwdErrorMaxRetry;
}

nerin_swd_loader_status SwdLoader::connect(unsigned target, bool allowMassErase)
{
    if (!m_initialised) {
        std::printf("libswd not initialised\n");
        return FAILED_NOT_INITIALISED;
    }
    m_line.swdClearCommandQueue();
    if (target > 1)
        return FAILED_INVALID_TARGET;
    if (m_line.swdOpenTarget(target) != SwdOk)
        return FAILED_LIBSWD_ERROR;

    bool detected = false;
    for (int attempt = 0; attempt < 10 && !detected; ++attempt) {
        if (attempt > 0)
            sleepMs(10);
        std::printf("Trying to detect target\n");
        uint32_t idcode = 0;
        int result = m_swd.dapActivate();
        if (result == SwdOk)
            result = m_swd.dapReset();
        if (result == SwdOk)
            result = m_swd.dpReadIdcode(idcode);
        if (result != SwdOk) {
            std::printf("SWD: ARM Taget Undetected --> Error reading idcode: %s\n", swdErrorText(result));
            continue;
        }
        std::printf("SWD: ARM Taget Detected --> IDCODE = 0x%X (%s);\n", idcode, binaryText(idcode).c_str());
        detected = idcode == expectedIdcode[target];
        if (!detected)
            std::printf("Not as expected\n");
    }
    if (!detected) {
        std::printf("failed to read the expected IDCODE\n");
        return FAILED_NO_CHIP_DETECETD;
    }
    std::printf("Matches expected IDCODE\n");
    m_line.swdSetReset(true);
    sleepMs(50);

    int result = m_swd.memapInit();
    if (result != SwdOk) {
        std::printf("libswd_memap_init failed with %d\n", result);
        return FAILED_LIBSWD_ERROR;
    }
    uint32_t idr = 0;
    if (mdmRead(mdmIdr, idr, "ID") != SwdOk || (idr != 0x001C0000 && idr != 0x001C0020)) {
        if (idr != 0)
            std::printf("MDM-AP IDR (%08X) not as expected\n", idr);
        std::printf("Could not detect MDM-AP\n");
        return FAILED_LIBSWD_ERROR;
    }
    m_mdmVariant = idr == 0x001C0020 ? 1 : 0;

    uint32_t status = 0;
    if (mdmRead(mdmStatus, status, "status") != SwdOk)
        return FAILED_LIBSWD_ERROR;
    if (!(status & statusFlashReady) && target == 1) {
        m_line.swdSetReset(false);
        std::printf("reset asserted because the flash is not ready\n");
        sleepMs(50);
        if (mdmRead(mdmStatus, status, "status") != SwdOk)
            return FAILED_LIBSWD_ERROR;
    }
    const bool eraseEnabled = m_mdmVariant == 1 || (status & statusEraseEnabled);
    if (status & statusSecure) {
        if (!eraseEnabled) {
            std::printf("Secured and mass erase disabled\n");
            return FAILED_CHIP_LOCKED;
        }
        std::printf("Secured but mass erase enabled\n");
        if (!allowMassErase)
            return FAILED_MASS_ERASE_REQUIRED;
        std::printf("Mass erasing\n");
        if (!mdmMassErase()) {
            std::printf("Failed to mass erase\n");
            return FAILED_FLASH_OP_ERROR;
        }
    }
    uint32_t control = 0;
    if (mdmWrite(0x10) != SwdOk || mdmRead(mdmControl, control, "control") != SwdOk) {
        std::printf("Could not power up and halt using MDM-AP\n");
        return FAILED_LIBSWD_ERROR;
    }
    m_line.swdSetReset(false);
    sleepMs(50);
    if (m_swd.memapWrite32(dhcsr, 0xA05F0001) != SwdOk || !haltThroughMdm() || m_swd.debugHalt() != SwdOk)
        return FAILED_LIBSWD_ERROR;
    m_target = target;
    if (!prepareFlash())
        return FAILED_FLASH_OP_ERROR;
    m_connected = true;
    return DONE_OK;
}

nerin_swd_loader_status SwdLoader::disconnect()
{
    if (const nerin_swd_loader_status status = requireConnection())
        return status;
    m_line.swdSetReset(true);
    mdmWrite(0x02);
    if (const int result = m_swd.memapWrite32(dhcsr, 0xA05F0000))
        std::printf("Failed to write DHCSR with %d\n", result);
    m_line.swdCloseTarget();
    m_line.swdSetReset(false);
    m_connected = false;
    return DONE_OK;
}

nerin_swd_loader_status SwdLoader::reconnect(bool allowMassErase)
{
    const unsigned target = m_target;
    if (const nerin_swd_loader_status status = disconnect())
        return status;
    return connect(target, allowMassErase);
}

nerin_swd_loader_status SwdLoader::firmwareReloadInit(const uint8_t *ramApp, size_t ramAppSize, const uint8_t *firmware,
                                                      size_t firmwareSize, bool crcCheck, uint32_t &stepCount)
{
    if (const nerin_swd_loader_status status = requireConnection())
        return status;
    if (m_target > 1)
        return FAILED_INVALID_TARGET;
    // The RAM application is checked before anything is erased: a bad file leaves the chip as it
    // was.
    if (!ramApp || ramAppSize < 28 || word(ramApp, 0) != ramAppMagic) {
        std::printf("Magic in RAM app is wrong\n");
        return FAILED_RAM_APP_INVALID;
    }
    const uint32_t version = word(ramApp, 1) & 0xFFFFFF, appTarget = word(ramApp, 1) >> 24;
    if (version != ramAppVersion) {
        std::printf("RAM app is out of date, version %u, expecting %u\n", version, ramAppVersion);
        return FAILED_RAM_APP_INVALID;
    }
    if (appTarget != m_target) {
        std::printf("RAM app target is wrong, %u expecting %u\n", appTarget, m_target);
        return FAILED_RAM_APP_INVALID;
    }
    const uint32_t chunkSize = word(ramApp, 5);
    // A chunk of 0 would never end the reload; the chip takes whole words.
    if (chunkSize == 0 || chunkSize % 4) {
        std::printf("RAM app chunk size %u is not usable\n", chunkSize);
        return FAILED_RAM_APP_INVALID;
    }

    m_firmware.assign(firmware, firmware + firmwareSize);
    m_haveFirmware = firmware != nullptr;
    m_crcCheck = crcCheck;
    m_phase = 1;
    m_offset = 0;

    if (!mdmMassErase()) {
        std::printf("Failed to mass erase\n");
        std::printf("Failed to mass erase\n");
        return FAILED_FLASH_OP_ERROR;
    }
    if (reconnect(false) != DONE_OK) {
        std::printf("Failed to mass erase\n");
        return FAILED_FLASH_OP_ERROR;
    }

    m_loadAddress = word(ramApp, 2);
    m_parameterBlock = word(ramApp, 3);
    m_dataBuffer = word(ramApp, 4);
    m_chunkSize = chunkSize;
    stepCount = uint32_t((firmwareSize + chunkSize - 1) / chunkSize) + 1;

    std::printf("Programming RAM app of %d bytes\n", int(ramAppSize));
    const uint8_t zeros[32] = {};
    if (m_swd.memapWriteBlock(m_parameterBlock, zeros, sizeof zeros) != SwdOk) {
        std::printf("Failed to write %d bytes to 0x%08X\n", 32, m_parameterBlock);
        return FAILED_LIBSWD_ERROR;
    }
    std::vector<uint8_t> image(ramApp, ramApp + ramAppSize);
    image.resize((ramAppSize + 3) & ~size_t(3), 0);
    if (m_swd.memapWriteBlock(m_loadAddress, image.data(), image.size()) != SwdOk) {
        std::printf("Failed to write %d bytes to 0x%08X\n", int(ramAppSize), m_loadAddress);
        return FAILED_LIBSWD_ERROR;
    }
    const uint32_t entry = word(ramApp, 6);
    std::printf("Setting PC to %02X\n", entry);
    if (writeCoreRegister(15, entry) != SwdOk)
        return FAILED_LIBSWD_ERROR;
    std::printf("Starting target ram app running\n");
    if (const int result = m_swd.debugRun()) {
        std::printf("libswd_debug_run failed with %d\n", result);
        return FAILED_LIBSWD_ERROR;
    }
    return DONE_OK;
}

nerin_swd_loader_status SwdLoader::firmwareReload()
{
    if (const nerin_swd_loader_status status = requireConnection())
        return status;
    if (!m_haveFirmware) {
        std::printf("fw reload not initialised - no data\n");
        return FAILED_NOT_INITIALISED;
    }
    m_line.swdClearCommandQueue();
    if (m_phase == 1) {
        const uint32_t remaining = uint32_t(m_firmware.size()) - m_offset;
        const uint32_t chunk = remaining >= m_chunkSize ? m_chunkSize : (remaining + 15) & ~15u;
        // The last chunk is rounded up to 16 bytes: pad a copy with erased flash's 0xFF rather
        // than read past the image.
        std::vector<uint8_t> data(chunk, 0xFF);
        std::memcpy(data.data(), m_firmware.data() + m_offset, std::min(chunk, remaining));
        if (m_swd.memapWriteBlock(m_dataBuffer, data.data(), data.size()) != SwdOk) {
            std::printf("Failed to write fw data to SRAM\n");
            return FAILED_LIBSWD_ERROR;
        }
        const uint32_t params[8] = {requestMarker, m_dataBuffer, m_offset, chunk, m_crcCheck ? 1u : 0u, 0, 0, 1};
        if (m_swd.memapWriteBlock(m_parameterBlock, reinterpret_cast<const uint8_t *>(params), sizeof params) !=
            SwdOk) {
            std::printf("Failed to write flash loader params to SRAM\n");
            return FAILED_LIBSWD_ERROR;
        }
        const uint32_t crc = swdLoaderCrc32(data.data(), data.size());
        uint32_t answer[8] = {};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_ramAppLimitMs);
        for (;;) {
            if (m_swd.memapReadBlock(m_parameterBlock, reinterpret_cast<uint8_t *>(answer), sizeof answer) != SwdOk) {
                std::printf("Failed to read flash loader params from SRAM\n");
                return FAILED_LIBSWD_ERROR;
            }
            if (answer[0] == doneMarker)
                break;
            if (std::chrono::steady_clock::now() > deadline) {
                std::printf("RAM app did not finish the chunk at %u within %d ms\n", m_offset, m_ramAppLimitMs);
                return FAILED_LIBSWD_ERROR;
            }
            sleepMs(1);
        }
        if (answer[5] != 0) {
            std::printf("RAM app reports failure %d\n", int(answer[5]));
            return answer[5] == 5 ? FAILED_FLASH_VERIFY_ERROR : FAILED_FLASH_OP_ERROR;
        }
        if (m_crcCheck && answer[6] != crc) {
            std::printf("calculated CRC doesn't match expected, got %08X expected %08X\n", answer[6], crc);
            return FAILED_FLASH_VERIFY_ERROR;
        }
        m_offset += chunk;
        if (m_offset >= m_firmware.size()) {
            std::printf("Firmware programmed OK\n");
            m_phase = 2;
            m_offset = 0;
        }
        return IN_PROGRESS;
    }
    if (m_phase == 2) {
        std::printf("verifying the flash config field\n");
        uint8_t fcf[fcfReadSize] = {};
        const bool read = m_swd.memapReadBlock(fcfReadAt, fcf, sizeof fcf) == SwdOk;
        if (!read)
            std::printf("failed to read flash config field\n");
        const uint8_t *field = fcf + (fcfStart - fcfReadAt);
        if (read && m_firmware.size() >= fcfStart + fcfSize &&
            std::memcmp(field, m_firmware.data() + fcfStart, fcfSize) == 0) {
            m_phase = 0;
            m_firmware.clear();
            m_haveFirmware = false;
            return DONE_OK;
        }
        std::printf("failed to verify flash config field\n");
        for (uint32_t i = 0; i < fcfSize; ++i)
            std::printf("%02X ", field[i]);
        std::printf("\n\n");
        std::printf("Mass erasing so we don't lock the chip\n");
        if (!mdmMassErase() || reconnect(false) != DONE_OK)
            std::printf("Failed to mass erase!!!!! NOT GOOD\n");
        return FAILED_FLASH_VERIFY_ERROR_FCF_ERASED_ALL;
    }
    return DONE_OK;
}

bool SwdLoader::flashRegisterRead(uint32_t address, uint32_t &value)
{
    return m_swd.memapRead(Swd::csw8Increment, address, value) == SwdOk;
}

bool SwdLoader::flashRegisterWrite(uint32_t address, uint32_t value)
{
    return m_swd.memapWrite(Swd::csw8Increment, address, value) == SwdOk;
}

bool SwdLoader::waitForFlash(bool beforeLaunch)
{
    const uint32_t fstat = m_target == 0 ? ftfeStatus : ftmreStatus;
    const uint32_t errorFlags = m_target == 0 ? 0x70 : 0x30;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_flashLimitMs);
    for (;;) {
        uint32_t status = 0;
        if (!flashRegisterRead(fstat, status))
            return false;
        if (status & commandComplete) {
            // Before a launch only the controller's readiness counts: the verify result bits
            // (MGSTAT) of the command before stay set until this one starts, and error flags left
            // over would make the controller ignore the launch, so they are cleared.
            if (beforeLaunch) {
                if (status & errorFlags)
                    m_swd.memapWrite(Swd::csw8Fixed, fstat, errorFlags);
                return true;
            }
            if (status == commandComplete)
                return true;
            std::printf("Flash error - status %02X\n", status);
            // The error flags are cleared by writing ones; the K66 has a third (RDCOLERR).
            m_swd.memapWrite(Swd::csw8Fixed, fstat, errorFlags);
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            std::printf("Flash controller not complete within %d ms\n", m_flashLimitMs);
            return false;
        }
        sleepUs(100);
    }
}

bool SwdLoader::launchFlashCommand(const uint8_t *bytes, size_t count)
{
    if (!waitForFlash(true)) {
        std::printf("failed waiting for end of flash operation\n");
        return false;
    }
    for (size_t i = 0; i < count; ++i)
        if (!flashRegisterWrite(ftfeCommandRegisters[i], bytes[i]))
            return false;
    if (!flashRegisterWrite(ftfeStatus, commandComplete) || !waitForFlash()) {
        std::printf("flash op failed\n");
        return false;
    }
    return true;
}

bool SwdLoader::launchFlashCommand(const uint16_t *words, size_t count)
{
    if (!waitForFlash(true)) {
        std::printf("failed waiting for end of flash operation\n");
        return false;
    }
    for (size_t i = 0; i < count; ++i)
        if (!flashRegisterWrite(ftmreIndex, uint32_t(i)) ||
            m_swd.memapWrite(Swd::csw16Increment, ftmreWord, words[i]) != SwdOk)
            return false;
    if (!flashRegisterWrite(ftmreStatus, commandComplete) || !waitForFlash()) {
        std::printf("flash op failed\n");
        return false;
    }
    return true;
}

bool SwdLoader::prepareFlash()
{
    if (m_target != 1)
        return true;
    // The KE04's flash controller takes no command until its clock divider is set.
    uint32_t divider = 0;
    if (!flashRegisterRead(ftmreDivider, divider))
        return false;
    std::printf("fclkdiv %02X\n", divider);
    if (divider & 0x80)
        return true;
    std::printf("writting fclkdiv\n");
    if (!flashRegisterWrite(ftmreDivider, 0x0B) || !waitForFlash())
        return false;
    std::printf("done\n");
    return true;
}

nerin_swd_loader_status SwdLoader::massErase()
{
    if (const nerin_swd_loader_status status = requireConnection())
        return status;
    std::printf("Mass erasing\n");
    if (!mdmMassErase() || reconnect(false) != DONE_OK) {
        std::printf("Failed to mass erase\n");
        return FAILED_FLASH_OP_ERROR;
    }
    return DONE_OK;
}

nerin_swd_loader_status SwdLoader::verifyErased()
{
    if (const nerin_swd_loader_status status = requireConnection())
        return status;
    const uint8_t readOnes[] = {0x40, 0x00};
    const uint16_t eraseVerify[] = {0x0100};
    if (m_target == 0 ? !launchFlashCommand(readOnes, 2) : !launchFlashCommand(eraseVerify, 1)) {
        std::printf("Couldn't verify erased\n");
        return FAILED_FLASH_OP_ERROR;
    }
    std::printf("verified erased\n");
    return DONE_OK;
}

nerin_swd_loader_status SwdLoader::eraseAll()
{
    if (const nerin_swd_loader_status status = requireConnection())
        return status;
    bool isProtected = false;
    for (uint32_t address : m_target == 0 ? std::vector<uint32_t>(std::begin(ftfeProtection), std::end(ftfeProtection))
                                          : std::vector<uint32_t>{ftmreProtection}) {
        uint32_t value = 0;
        if (!flashRegisterRead(address, value)) {
            std::printf("flash op failed\n");
            return FAILED_FLASH_OP_ERROR;
        }
        isProtected = isProtected || value != 0xFF;
    }
    if (isProtected) {
        std::printf("flash is protected\n");
        return FAILED_FLASH_OP_ERROR;
    }
    const uint8_t eraseAllBlocks[] = {0x44};
    const uint16_t eraseAllWord[] = {0x0800};
    if (m_target == 0 ? !launchFlashCommand(eraseAllBlocks, 1) : !launchFlashCommand(eraseAllWord, 1))
        return FAILED_FLASH_OP_ERROR;
    std::printf("erase all complete\n");
    return DONE_OK;
}

nerin_swd_loader_status SwdLoader::readFlash(uint32_t address, uint8_t *buffer, uint32_t length)
{
    if (const nerin_swd_loader_status status = requireConnection())
        return status;
    if (const int result = m_swd.memapReadBlock(address, buffer, length)) {
        std::printf("Failed to read flash %d\n", result);
        return FAILED_FLASH_OP_ERROR;
    }
    return DONE_OK;
}

int SwdLoader::programK66(uint32_t address, const uint8_t *data, uint32_t length)
{
    // The flash configuration field decides the chip's security at the next reset: written only
    // whole, and never so that it secures the chip.
    const uint64_t end = uint64_t(address) + length;
    if (address < fcfStart + fcfSize && end > fcfStart) {
        if (address > fcfStart || end < fcfStart + fcfSize) {
            std::printf("Must program all or nothing of the flash config field\n");
            return SwdErrorParameter;
        }
        if ((data[0x40C - address] & 3) != 2) {
            std::printf("flash config field has the SEC bits set as secure\n");
            return SwdErrorParameter;
        }
    }
    if (address % 16) {
        std::printf("address must be 16 byte aligned\n");
        return SwdErrorParameter;
    }
    if (length % 16) {
        std::printf("size must be 16 byte aligned\n");
        return SwdErrorParameter;
    }
    std::vector<uint8_t> readBack(flexRamBlock);
    for (uint32_t offset = 0; offset < length; offset += flexRamBlock) {
        const uint32_t block = std::min(flexRamBlock, length - offset);
        int result = m_swd.memapWriteBlock(flexRam, data + offset, block);
        if (result == SwdOk)
            result = m_swd.memapReadBlock(flexRam, readBack.data(), block);
        if (result != SwdOk)
            return result;
        if (std::memcmp(readBack.data(), data + offset, block) != 0) {
            std::printf("failed to verify flexRAM\n");
            for (uint32_t i = 0; i < block; ++i)
                std::printf("%02X ", readBack[i]);
            std::printf("\n");
            return SwdErrorGeneral;
        }
        const uint32_t at = address + offset;
        const uint8_t programSection[] = {0x0B, uint8_t(at >> 16),  uint8_t(at >> 8), uint8_t(at),
                                          0x00, uint8_t(block / 16)};
        if (!launchFlashCommand(programSection, sizeof programSection))
            return SwdErrorGeneral;
    }
    return SwdOk;
}

int SwdLoader::programKe04(uint32_t address, const uint8_t *data, uint32_t length)
{
    if (address % 4) {
        std::printf("address must be 4 byte aligned\n");
        return SwdErrorParameter;
    }
    if (length % 8) {
        std::printf("size must be 8 byte aligned\n");
        return SwdErrorParameter;
    }
    for (uint32_t offset = 0; offset < length; offset += 8) {
        const uint32_t at = address + offset;
        const uint8_t *bytes = data + offset;
        // Each data word holds the byte at the lower address in its low half (FCCOBLO), as the
        // controller stores it.
        const uint16_t programFlash[] = {uint16_t(0x0600 | ((at >> 16) & 0xFF)), uint16_t(at & 0xFFFF),
                                         uint16_t(bytes[0] | bytes[1] << 8),     uint16_t(bytes[2] | bytes[3] << 8),
                                         uint16_t(bytes[4] | bytes[5] << 8),     uint16_t(bytes[6] | bytes[7] << 8)};
        if (!launchFlashCommand(programFlash, 6))
            return SwdErrorGeneral;
    }
    return SwdOk;
}

nerin_swd_loader_status SwdLoader::writeFlash(uint32_t address, const uint8_t *data, uint32_t length)
{
    if (const nerin_swd_loader_status status = requireConnection())
        return status;
    const int result = !data ? SwdErrorNullPointer
        : m_target == 0      ? programK66(address, data, length)
                             : programKe04(address, data, length);
    if (result != SwdOk) {
        std::printf("failed to write flash %d\n", result);
        return FAILED_FLASH_OP_ERROR;
    }
    return DONE_OK;
}

nerin_swd_loader_status SwdLoader::haltThroughDhcsr()
{
    if (const nerin_swd_loader_status status = requireConnection())
        return status;
    if (m_swd.memapWrite32(dhcsr, 0xA05F0005) != SwdOk)
        return FAILED_LIBSWD_ERROR;
    // Bounded like every other wait on the chip.
    for (int reading = 0; reading < Swd::waitRetries; ++reading) {
        uint32_t status = 0;
        if (m_swd.memapRead32(dhcsr, status) != SwdOk)
            return FAILED_LIBSWD_ERROR;
        std::printf("DHCSR 0x%08X\n", status);
        if (status & (1u << 17))
            return DONE_OK;
    }
    return FAILED_LIBSWD_ERROR;
}

nerin_swd_loader_status SwdLoader::readCoreRegister(unsigned index, uint32_t &value)
{
    if (const nerin_swd_loader_status status = requireConnection())
        return status;
    if (m_swd.memapWrite32(dcrsr, index & 0x1F) != SwdOk || m_swd.memapRead32(dcrdr, value) != SwdOk)
        return FAILED_LIBSWD_ERROR;
    return DONE_OK;
}

nerin_swd_loader_status SwdLoader::dumpCoreRegisters()
{
    static const char *const names[21] = {"R0", "R1", "R2",   "R3",  "R4",  "R5",       "R6",
                                          "R7", "R8", "R9",   "R10", "R11", "R12",      "SP",
                                          "LR", "PC", "XPSR", "MSP", "PSP", "RESERVED", "CFBP"};
    for (unsigned index = 0; index < 21; ++index) {
        uint32_t value = 0;
        if (const nerin_swd_loader_status status = readCoreRegister(index, value))
            return status;
        std::printf("%s: ", names[index]);
        std::printf("0x%08X\n", value);
    }
    return DONE_OK;
}

nerin_swd_loader_status SwdLoader::setSystemResetRequest(bool request)
{
    if (const nerin_swd_loader_status status = requireConnection())
        return status;
    uint32_t control = 0;
    if (mdmRead(mdmControl, control, "control") != SwdOk ||
        mdmWrite(request ? control | systemResetRequest : control & ~systemResetRequest) != SwdOk)
        return FAILED_LIBSWD_ERROR;
    return DONE_OK;
}

} // namespace Hardware
