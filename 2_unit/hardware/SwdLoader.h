#pragma once
// The serial-wire debug loader: connects to one of the two Kinetis chips (target 0 the
// coprocessor's K66, target 1 the HDMI microcontroller's KE04), unlocks and halts it through the
// MDM-AP, starts the flash-programming RAM application in its RAM and feeds it the firmware image
// chunk by chunk with a CRC-32 check of each, then verifies the flash configuration field, so that
// a bad image never leaves the chip secured. Operations return a nerin_swd_loader_status and log
// their failures on standard output.
//
// Every wait on the chip is bounded: the mass-erase acknowledge, the flash controller's command
// complete flag and the RAM application's done marker by the limits below (settable for tests);
// running out fails with 7 (mass erase, flash controller) or 6 (RAM application) and one log line.
//
// The direct flash operations go through the connected chip's own flash controller: the K66's
// FTFE (program section from its FlexRAM, 16-byte aligned) or the KE04's FTMRE (longword
// programming, the clock divider set at connect).
//
// Threads: one thread (the bring-up's); not reentrant.

#include "hardware/Swd.h"
#include "hardware/SwdLine.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Hardware {

enum nerin_swd_loader_status : int {
    DONE_OK = 0,
    IN_PROGRESS = 1,
    FAILED_NOT_INITIALISED = 2,
    FAILED_NOT_CONNECTED = 3,
    FAILED_INVALID_TARGET = 4,
    FAILED_NO_CHIP_DETECETD = 5,
    FAILED_LIBSWD_ERROR = 6,
    FAILED_FLASH_OP_ERROR = 7,
    FAILED_CHIP_LOCKED = 8,
    FAILED_MASS_ERASE_REQUIRED = 9,
    FAILED_FLASH_VERIFY_ERROR = 10,
    FAILED_FLASH_VERIFY_ERROR_FCF_ERASED_ALL = 11,
    FAILED_RAM_APP_INVALID = 12,
};

const char *nerin_swd_loader_statusString(int status);

// CRC-32, polynomial 0x04C11DB7, most significant bit first, initial value 0, no final XOR.
uint32_t swdLoaderCrc32(const uint8_t *data, size_t size);

class SwdLoader
{
public:
    static constexpr uint32_t expectedIdcode[2] = {0x2BA01477, 0x0BC11477};
    static constexpr int defaultMassEraseLimitMs = 5000;
    static constexpr int defaultRamAppLimitMs = 5000;
    static constexpr int defaultFlashLimitMs = 5000;

    explicit SwdLoader(SwdLine &line);
    ~SwdLoader();
    SwdLoader(const SwdLoader &) = delete;
    SwdLoader &operator=(const SwdLoader &) = delete;

    nerin_swd_loader_status initialise();
    void deinitialise();
    nerin_swd_loader_status connect(unsigned target, bool allowMassErase);
    nerin_swd_loader_status disconnect();
    nerin_swd_loader_status reconnect(bool allowMassErase);
    // Checks the RAM application, mass-erases the chip, starts the application; stepCount is the
    // number of firmwareReload calls a complete reload takes.
    nerin_swd_loader_status firmwareReloadInit(const uint8_t *ramApp, size_t ramAppSize, const uint8_t *firmware,
                                               size_t firmwareSize, bool crcCheck, uint32_t &stepCount);
    nerin_swd_loader_status firmwareReload();

    // Direct operations on the connected chip: a mass erase through the MDM-AP (then a reconnect
    // without mass-erase permission), the controller's erase verify, 32-bit reads (address and
    // length multiples of 4), programming (K66: address and length multiples of 16, and a range
    // that touches the flash configuration field 0x400-0x40F must cover it and leave the chip
    // unsecured; KE04: address a multiple of 4, length of 8), and the controller's erase of all
    // blocks, refused while a protection register protects anything.
    nerin_swd_loader_status massErase();
    nerin_swd_loader_status verifyErased();
    nerin_swd_loader_status readFlash(uint32_t address, uint8_t *buffer, uint32_t length);
    nerin_swd_loader_status writeFlash(uint32_t address, const uint8_t *data, uint32_t length);
    nerin_swd_loader_status eraseAll();

    // Debug operations beside the reload: a halt through DHCSR (waiting, bounded, for S_HALT), a
    // core register read (0 to 20: R0-R12, SP, LR, PC, XPSR, MSP, PSP, RESERVED, CFBP; without
    // waiting for the register to be ready), a dump of all 21 on standard output, and the system
    // reset request of the MDM-AP's control register set or cleared.
    nerin_swd_loader_status haltThroughDhcsr();
    nerin_swd_loader_status readCoreRegister(unsigned index, uint32_t &value);
    nerin_swd_loader_status dumpCoreRegisters();
    nerin_swd_loader_status setSystemResetRequest(bool request);

    void setWaitLimitsMs(int massEraseMs, int ramAppMs, int flashMs = defaultFlashLimitMs);
    bool isConnected() const { return m_connected; }

private:
    int mdmRead(uint8_t address, uint32_t &value, const char *what);
    int mdmWrite(uint32_t value);
    bool mdmMassErase();
    bool haltThroughMdm();
    // The flash controller: 8-bit register accesses, the wait for command complete (clearing the
    // error flags after a failed command) and a command launch.
    bool flashRegisterRead(uint32_t address, uint32_t &value);
    bool flashRegisterWrite(uint32_t address, uint32_t value);
    bool waitForFlash(bool beforeLaunch = false);
    bool launchFlashCommand(const uint8_t *bytes, size_t count);
    bool launchFlashCommand(const uint16_t *words, size_t count);
    bool prepareFlash();
    // 0, or the SWD error of the failed step (-5 for a refused address, length or field).
    int programK66(uint32_t address, const uint8_t *data, uint32_t length);
    int programKe04(uint32_t address, const uint8_t *data, uint32_t length);
    int writeCoreRegister(unsigned index, uint32_t value);
    nerin_swd_loader_status requireConnection() const;

    SwdLine &m_line;
    Swd m_swd;
    bool m_initialised = false;
    bool m_connected = false;
    unsigned m_target = 0;
    int m_mdmVariant = 0;

    std::vector<uint8_t> m_firmware;
    bool m_haveFirmware = false;
    bool m_crcCheck = false;
    int m_phase = 0;
    uint32_t m_offset = 0;
    uint32_t m_loadAddress = 0, m_parameterBlock = 0, m_dataBuffer = 0, m_chunkSize = 0;

    int m_massEraseLimitMs = defaultMassEraseLimitMs;
    int m_ramAppLimitMs = defaultRamAppLimitMs;
    int m_flashLimitMs = defaultFlashLimitMs;
};

} // namespace Hardware
