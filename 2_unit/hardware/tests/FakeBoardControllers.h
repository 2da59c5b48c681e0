/*
 * Answers board requests from public fields and records what was asked, so code that uses the
 * installed controllers runs without a board. A test sets the answer fields, runs that code and
 * then reads the records. Request methods fill their output parameters and return the matching
 * flag; apart from the EEPROM read, the output is filled even when the flag is false. Several
 * requests share the ordered list calls, while sensor, watchdog and LED requests have records of
 * their own and the plain getters leave none. No field is locked, so a test must not change one
 * while another thread may call in.
 */
#pragma once
// Board controllers that answer from what a test set and record what was asked of them, installed
// for the lifetime of the object; the board state goes back to its start with each.

#include "hardware/BoardControllers.h"
#include "hardware/BoardState.h"

#include <QStringList>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace testing_support {

class FakeBoardControllers : public Hardware::BoardControllers
{
public:
    FakeBoardControllers()
    {
        Hardware::resetBoardState();
        Hardware::installBoardControllers(this);
    }
    ~FakeBoardControllers() override
    {
        // Withdrawn before the state is reset, the reverse of the constructor, so the reset no
        // longer runs with this dying object installed.
        Hardware::installBoardControllers(nullptr);
        Hardware::resetBoardState();
    }

    bool versionReply(bool &coprocessorUsable, bool &hdmiCoprocessorUsable) override
    {
        calls << "versionReply";
        // The parameters hide the fields of the same names, hence this->. The result follows the
        // coprocessor alone: with only hdmiCoprocessorUsable false, the call still returns true.
        coprocessorUsable = this->coprocessorUsable;
        hdmiCoprocessorUsable = this->hdmiCoprocessorUsable;
        return this->coprocessorUsable;
    }
    Hardware::McuVersion mainMcuVersion() override { return mainMcu; }
    Hardware::McuVersion hdmiMcuVersion() override { return hdmiMcu; }
    bool requestBoardRevision(uint8_t &revision, uint32_t) override
    {
        calls << "requestBoardRevision";
        revision = boardRevision;
        return boardRevisionAnswers;
    }
    bool requestResetReason(Hardware::CoprocessorResetCause &cause, uint32_t) override
    {
        calls << "requestResetReason";
        cause = resetCause;
        return resetReasonAnswers;
    }
    bool requestDipSwitches(uint8_t &switches, uint32_t) override
    {
        calls << "requestDipSwitches";
        switches = dipSwitches;
        return dipSwitchesAnswer;
    }
    bool requestSensors(Hardware::SensorBlock &block, uint32_t) override
    {
        // Counted instead of added to calls, so a test that compares the whole list is not
        // disturbed by sensor reads.
        ++sensorRequests;
        block = sensors;
        return sensorsAnswer;
    }
    bool readEeprom(uint16_t address, uint8_t *buffer, int length, uint32_t) override
    {
        calls << QStringLiteral("readEeprom %1 %2").arg(address).arg(length);
        // The sum is computed as int, so a high address cannot wrap around. With the default 256
        // bytes, address 250 and length 6 succeed, while length 7 fails and leaves the buffer
        // untouched; both are in calls.
        if (!eepromAnswers || address + length > int(eeprom.size()))
            return false;
        std::memcpy(buffer, eeprom.data() + address, size_t(length));
        return true;
    }
    void setButtonHandler(ButtonHandler handler) override { buttonHandler = std::move(handler); }
    bool sendFpgaConfiguration(const uint8_t *data, uint32_t size, uint32_t timeoutMs) override
    {
        calls << QStringLiteral("sendFpgaConfiguration %1 %2").arg(size).arg(timeoutMs);
        // Copied before the outcome is decided, so a refused image can be inspected too. The hook
        // then runs inside the call, and what it changes is in place before the caller sees true.
        fpgaImage.assign(data, data + size);
        if (fpgaConfigurationAccepted && onFpgaConfiguration)
            onFpgaConfiguration();
        return fpgaConfigurationAccepted;
    }
    bool tickleWatchdog(uint16_t watchdogTimeoutMs, uint32_t timeoutMs) override
    {
        // Each watchdog period is kept in order, but only the latest reply timeout.
        watchdogRequests.push_back(watchdogTimeoutMs);
        lastReplyTimeoutMs = timeoutMs;
        return watchdogAnswers;
    }
    bool resetBoard(uint32_t timeoutMs) override
    {
        calls << QStringLiteral("resetBoard %1").arg(timeoutMs);
        return resetAnswers;
    }
    bool setLeds(uint8_t setMask, uint8_t clearMask, uint8_t mode, uint32_t) override
    {
        // There is no answer field for LEDs: the request succeeds whatever the masks are.
        ledRequests.push_back({setMask, clearMask, mode});
        return true;
    }
    void stopCommsThread() override { calls << "stopCommsThread"; }
    bool detectIoCard(const std::array<MacAddress, 8> &macTable, int flags) override
    {
        calls << QStringLiteral("detectIoCard %1").arg(flags);
        detectedWith = macTable;
        return ioCardDetected;
    }
    uint8_t ioCardType() override { return cardType; }
    bool checkSfpIdentity() override { return sfpIdentityOk; }
    uint8_t ioCardVariant() override { return cardVariant; }
    uint8_t ioCardRevision() override { return cardRevision; }
    void phyFirmwareVersion(uint8_t (&version)[4]) override { std::memcpy(version, phyFirmware, 4); }
    // at() throws std::out_of_range for an index without an entry, so with the defaults phy may be
    // 0 or 1 and module 0 to 3. A test for more of them extends the vectors.
    Hardware::IoCardTemperature phyTemperature(int phy) override { return phyTemperatures.at(phy); }
    Hardware::IoCardTemperature sfpTemperature(int module) override { return sfpTemperatures.at(module); }
    void holdIoCardInReset() override { calls << "holdIoCardInReset"; }

    struct LedRequest
    {
        uint8_t setMask;
        uint8_t clearMask;
        uint8_t mode;
        bool operator==(const LedRequest &other) const
        {
            return setMask == other.setMask && clearMask == other.clearMask && mode == other.mode;
        }
    };

    // What the controllers answer.
    bool coprocessorUsable = true;
    bool hdmiCoprocessorUsable = true;
    Hardware::McuVersion mainMcu{};
    Hardware::McuVersion hdmiMcu{};
    uint8_t boardRevision = 3;
    bool boardRevisionAnswers = true;
    Hardware::CoprocessorResetCause resetCause;
    bool resetReasonAnswers = true;
    uint8_t dipSwitches = 0;
    bool dipSwitchesAnswer = true;
    Hardware::SensorBlock sensors{};
    bool sensorsAnswer = true;
    std::vector<uint8_t> eeprom = std::vector<uint8_t>(256, 0xFF);
    bool eepromAnswers = true;
    bool fpgaConfigurationAccepted = true;
    std::function<void()> onFpgaConfiguration; // after an accepted download
    bool watchdogAnswers = true;
    bool resetAnswers = true;
    bool ioCardDetected = true;
    uint8_t cardType = 0;
    bool sfpIdentityOk = true;
    uint8_t cardVariant = 1;
    uint8_t cardRevision = 2;
    uint8_t phyFirmware[4] = {0, 3, 5, 1};
    std::vector<Hardware::IoCardTemperature> phyTemperatures{{40, true}, {41, true}};
    std::vector<Hardware::IoCardTemperature> sfpTemperatures{{30, true}, {31, true}, {32, false}, {33, true}};

    // What was asked.
    QStringList calls;
    int sensorRequests = 0;
    std::vector<uint16_t> watchdogRequests;
    uint32_t lastReplyTimeoutMs = 0;
    std::vector<LedRequest> ledRequests;
    // Kept so that a test can play the board and call it.
    ButtonHandler buttonHandler;
    std::vector<uint8_t> fpgaImage;
    std::array<MacAddress, 8> detectedWith{};
};

} // namespace testing_support
