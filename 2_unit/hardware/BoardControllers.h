#pragma once
// The board's two controllers as the board services and the bring-up use them: the coprocessor
// microcontroller (firmware check, identity, reset reason, DIP switches, sensors, FPGA download,
// watchdog, LEDs, board reset, buttons) and the Ethernet I/O card behind it (detection, SFP+
// identity, temperatures, reset). One process-wide instance is installed at start-up, before the
// bring-up (the unit's own: IoEth::UnitBoardControllers, in 2_unit/nerin_ioeth/, which sees both);
// until one is, every request fails and the coprocessor counts as not usable, which the bring-up
// reports as the "Coprocessor" failure.
//
// Every request blocks its caller until the reply or the reply time-out (ms). Requests may come
// from any thread; the button handler is called on the coprocessor link's thread.

#include "os/net/MacAddress.h"

#include <array>
#include <cstdint>
#include <functional>

namespace Hardware {

// The coprocessor's last reset: reason 0 power up, 1 front-panel reset, 2 coprocessor watchdog,
// 3 processor watchdog; held 1 when the front-panel button was held.
struct CoprocessorResetCause
{
    uint8_t reason = 0;
    uint8_t held = 0;
};

// The coprocessor's sensor block, 15 bytes little-endian and unaligned: i16 sensors 0 to 3, u8
// temperature state, u16 fans 0 to 2.
using SensorBlock = std::array<uint8_t, 15>;

// A microcontroller's firmware version: major, minor, patch.
using McuVersion = std::array<uint8_t, 3>;

// A temperature of the I/O card in whole degrees.
struct IoCardTemperature
{
    uint16_t degrees = 0;
    bool valid = false;
};

class BoardControllers
{
public:
    // The two bytes of an unsolicited button message.
    using ButtonHandler = std::function<void(uint8_t first, uint8_t second)>;

    virtual ~BoardControllers() = default;

    // Brings the coprocessor up and checks its firmware and that of the HDMI coprocessor; the two
    // flags say whether each ended usable. False when the check could not run at all.
    virtual bool versionReply(bool &coprocessorUsable, bool &hdmiCoprocessorUsable) = 0;
    // The firmware versions that check found running: major, minor and build number (the beta
    // bit dropped) of the coprocessor and of the HDMI microcontroller; all 0 before the check and
    // for a chip that did not answer.
    virtual McuVersion mainMcuVersion() = 0;
    virtual McuVersion hdmiMcuVersion() = 0;
    virtual bool requestBoardRevision(uint8_t &revision, uint32_t timeoutMs) = 0;
    virtual bool requestResetReason(CoprocessorResetCause &cause, uint32_t timeoutMs) = 0;
    virtual bool requestDipSwitches(uint8_t &switches, uint32_t timeoutMs) = 0;
    virtual bool requestSensors(SensorBlock &block, uint32_t timeoutMs) = 0;
    virtual bool readEeprom(uint16_t address, uint8_t *buffer, int length, uint32_t timeoutMs) = 0;
    virtual void setButtonHandler(ButtonHandler handler) = 0;
    // data stays valid until the call returns.
    virtual bool sendFpgaConfiguration(const uint8_t *data, uint32_t size, uint32_t timeoutMs) = 0;
    // watchdogTimeoutMs 0 switches the watchdog off.
    virtual bool tickleWatchdog(uint16_t watchdogTimeoutMs, uint32_t timeoutMs) = 0;
    virtual bool resetBoard(uint32_t timeoutMs) = 0;
    virtual bool setLeds(uint8_t setMask, uint8_t clearMask, uint8_t mode, uint32_t timeoutMs) = 0;
    virtual void stopCommsThread() = 0;

    // The I/O card: detection with the MAC table, its type (0 or 1, 15 until detected), the
    // SFP+ identity check, its variant, revision and PHY firmware, its temperatures (PHY 0 and
    // 1, SFP+ 0 to 3) and its reset.
    virtual bool detectIoCard(const std::array<MacAddress, 8> &macTable, int flags) = 0;
    virtual uint8_t ioCardType() = 0;
    virtual bool checkSfpIdentity() = 0;
    virtual uint8_t ioCardVariant() = 0;
    virtual uint8_t ioCardRevision() = 0;
    virtual void phyFirmwareVersion(uint8_t (&version)[4]) = 0;
    virtual IoCardTemperature phyTemperature(int phy) = 0;
    virtual IoCardTemperature sfpTemperature(int module) = 0;
    virtual void holdIoCardInReset() = 0;
};

// The installed controllers; never null.
BoardControllers &boardControllers();
// Installs controllers that must outlive every later use; null puts back the ones that answer
// nothing. Meant for start-up and test set-up.
void installBoardControllers(BoardControllers *controllers);

} // namespace Hardware
