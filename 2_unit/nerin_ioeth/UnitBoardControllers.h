#pragma once
// The unit's board controllers (Hardware::BoardControllers) on the real parts: the coprocessor's
// requests go over the process-wide coprocessor link, the I/O card's through IoEth, and the
// start-up firmware check through the FirmwareVersionCheck given at construction (by default
// CoprocessorLink::checkFirmware, which reprograms a chip whose firmware differs from the package).
// The start-up installs one before the bring-up; the simulated unit's tests do the same over its
// seams.
//
// Threads: as the link and the card allow (BoardControllers.h); the object holds no state.

#include "hardware/BoardControllers.h"

namespace Hardware {
class CoprocessorLink;
class FirmwareVersionCheck;
} // namespace Hardware

namespace IoEth {

class UnitBoardControllers : public Hardware::BoardControllers
{
public:
    // check null: CoprocessorLink::checkFirmware. Both must outlive the object.
    explicit UnitBoardControllers(Hardware::FirmwareVersionCheck *check = nullptr,
                                  Hardware::CoprocessorLink *link = nullptr);

    bool versionReply(bool &coprocessorUsable, bool &hdmiCoprocessorUsable) override;
    Hardware::McuVersion mainMcuVersion() override;
    Hardware::McuVersion hdmiMcuVersion() override;
    bool requestBoardRevision(uint8_t &revision, uint32_t timeoutMs) override;
    bool requestResetReason(Hardware::CoprocessorResetCause &cause, uint32_t timeoutMs) override;
    bool requestDipSwitches(uint8_t &switches, uint32_t timeoutMs) override;
    bool requestSensors(Hardware::SensorBlock &block, uint32_t timeoutMs) override;
    bool readEeprom(uint16_t address, uint8_t *buffer, int length, uint32_t timeoutMs) override;
    void setButtonHandler(ButtonHandler handler) override;
    bool sendFpgaConfiguration(const uint8_t *data, uint32_t size, uint32_t timeoutMs) override;
    bool tickleWatchdog(uint16_t watchdogTimeoutMs, uint32_t timeoutMs) override;
    bool resetBoard(uint32_t timeoutMs) override;
    bool setLeds(uint8_t setMask, uint8_t clearMask, uint8_t mode, uint32_t timeoutMs) override;
    void stopCommsThread() override;

    bool detectIoCard(const std::array<MacAddress, 8> &macTable, int flags) override;
    uint8_t ioCardType() override;
    bool checkSfpIdentity() override;
    uint8_t ioCardVariant() override;
    uint8_t ioCardRevision() override;
    void phyFirmwareVersion(uint8_t (&version)[4]) override;
    Hardware::IoCardTemperature phyTemperature(int phy) override;
    Hardware::IoCardTemperature sfpTemperature(int module) override;
    void holdIoCardInReset() override;

private:
    Hardware::CoprocessorLink &link() const;

    Hardware::FirmwareVersionCheck *m_check;
    Hardware::CoprocessorLink *m_link;
};

} // namespace IoEth
