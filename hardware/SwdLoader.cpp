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
constexpr uint32_t statusEraseAck = 1u << 0, statusFlashReady = 1u << 1, statusSecure = 1u << 2,
                   statusOutOfReset = 1u << 3, statusEraseEnabled = 1u << 5, statusHalted = 1u << 16;
constexpr uint32_t fcfStart = 0x400, fcfSize = 16, fcfReadAt = 0x3E0, fcfReadSize = 48;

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

void SwdLoader::setWaitLimitsMs(int massEraseMs, int ramAppMs)
{
    m_massEraseLimitMs = massEraseMs;
    m_ramAppLimitMs = ramAppMs;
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

bool SwdLoader::massErase()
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
        if (!massErase()) {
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
    m_connected = true;
    m_target = target;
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

    if (!massErase()) {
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
        if (!massErase() || reconnect(false) != DONE_OK)
            std::printf("Failed to mass erase!!!!! NOT GOOD\n");
        return FAILED_FLASH_VERIFY_ERROR_FCF_ERASED_ALL;
    }
    return DONE_OK;
}

} // namespace Hardware
