/*
 * Keeps the process-wide pointer to the board controllers and hands out a stand-by object whenever
 * that pointer is null. Callers therefore use the returned reference without a null check and see
 * an absent link as ordinary failed requests.
 */
#include "hardware/BoardControllers.h"

#include <atomic>

namespace Hardware {

namespace {

// No coprocessor link installed: nothing answers.
class AbsentControllers : public BoardControllers
{
public:
    bool versionReply(bool &coprocessorUsable, bool &hdmiCoprocessorUsable) override
    {
        coprocessorUsable = false;
        hdmiCoprocessorUsable = false;
        return false;
    }
    McuVersion mainMcuVersion() override { return {}; }
    McuVersion hdmiMcuVersion() override { return {}; }
    bool requestBoardRevision(uint8_t &, uint32_t) override { return false; }
    bool requestResetReason(CoprocessorResetCause &, uint32_t) override { return false; }
    bool requestDipSwitches(uint8_t &, uint32_t) override { return false; }
    bool requestSensors(SensorBlock &, uint32_t) override { return false; }
    bool readEeprom(uint16_t, uint8_t *, int, uint32_t) override { return false; }
    void setButtonHandler(ButtonHandler) override { }
    bool sendFpgaConfiguration(const uint8_t *, uint32_t, uint32_t) override { return false; }
    bool tickleWatchdog(uint16_t, uint32_t) override { return false; }
    bool resetBoard(uint32_t) override { return false; }
    bool setLeds(uint8_t, uint8_t, uint8_t, uint32_t) override { return false; }
    void stopCommsThread() override { }
    bool detectIoCard(const std::array<MacAddress, 8> &, int) override { return false; }
    // Neither of the real types 0 and 1, so the card reads as undetected.
    uint8_t ioCardType() override { return 15; }
    bool checkSfpIdentity() override { return false; }
    uint8_t ioCardVariant() override { return 0; }
    uint8_t ioCardRevision() override { return 0; }
    void phyFirmwareVersion(uint8_t (&version)[4]) override { version[0] = version[1] = version[2] = version[3] = 0; }
    IoCardTemperature phyTemperature(int) override { return {}; }
    IoCardTemperature sfpTemperature(int) override { return {}; }
    void holdIoCardInReset() override { }
};

// Created on first use and never deleted, so a reference to it stays valid even while static
// objects are destroyed at exit.
BoardControllers &absentControllers()
{
    static BoardControllers *absent = new AbsentControllers();
    return *absent;
}

std::atomic<BoardControllers *> installedControllers{nullptr};

} // namespace

BoardControllers &boardControllers()
{
    // Loaded once into a local, so the null test and the dereference see the same pointer even if
    // another thread installs controllers in between.
    BoardControllers *controllers = installedControllers.load();
    return controllers ? *controllers : absentControllers();
}

void installBoardControllers(BoardControllers *controllers)
{
    // Only the pointer is swapped: a caller that already holds a reference goes on using the
    // previous controllers, and nothing is deleted here.
    installedControllers.store(controllers);
}

} // namespace Hardware
