#pragma once
// The HDMI board of the processor: the receiver chip (0x5E), the transmitter chip (0x5D) and its
// clock synthesiser (0x68) on I2C master A (region 0, 0x40040), the device at 0x54 on master B
// (0x40000), the device at 0x31 and the input EDID EEPROM (0x50) on master C (0x40100), a status
// block (0x40080) and the link control registers (0x40F00).
//
// poll, once per engine tick, brings the receiver back into lock when the source changes, programs
// the synthesiser from the measured receiver clock and sets the transmitter up when its sink is
// ready. Its waits (a chip reset's 50 ms, the 100 ms before the clock is measured and before the
// transmitter set-up ends, the measurement's 20 samples 10 ms apart, the receiver's, the
// synthesiser's and the transmitter's lock) never hold a tick: poll starts a step, and a later
// poll goes on with it once its time has come or its bit is set, or gives up at the step's time
// limit with the step's message. A failed I2C transfer fails the step that needed it, which the
// state machine retries as it retries a lock that does not come.
//
// Status block: register 0 bit 0 source present, 1 bit 0 receiver locked, 2 bit 0 transmitter
// locked, 3 bits 0-1 the transmitter mode value, 4 bit 0 sink ready, 5 bit 0 synthesiser not yet
// settled, 6 bits 0-23 the measured receiver clock (the measurement reads it as units of 100 Hz),
// 7 written 1 for the duration of an EDID rewrite.
//
// Threads: poll on the engine thread; readEdid and reprogramEdid on one other thread (the
// engine's reconfiguration job). They share no I2C master and no status register, so nothing is
// locked; two EDID calls must not overlap.

#include "hardware/ClockSynthPlan.h"
#include "hardware/I2cMaster.h"
#include "hardware/RegisterHandle.h"
#include "hardware/VideoComponent.h"
#include "os/threads/WaitClock.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Hardware {

class HdmiBoardController
{
public:
    using Sleep = std::function<void(uint32_t ms)>;

    static constexpr uint8_t Receiver = 0x5E;
    static constexpr uint8_t Transmitter = 0x5D;
    static constexpr uint8_t Synthesiser = 0x68;
    static constexpr uint8_t ModeDevice = 0x54;
    static constexpr uint8_t BoardDevice = 0x31;
    static constexpr uint8_t Eeprom = 0x50;

    static constexpr uint64_t ChipResetSettleMs = 50;
    static constexpr uint64_t ReceiverLockWaitMs = 2000;
    static constexpr uint64_t ClockDelayMs = 100;
    static constexpr int ClockSamples = 20;
    static constexpr uint64_t ClockSampleSpacingMs = 10;
    static constexpr uint64_t SynthesiserSettleWaitMs = 1000;
    static constexpr uint64_t TransmitterLockWaitMs = 2000;
    static constexpr uint64_t TransmitterSetupDelayMs = 100;
    static constexpr uint32_t EdidMarkSleepMs = 800;
    static constexpr uint32_t EepromWordSleepMs = 5;
    static constexpr int EdidAttempts = 3;

    // Where poll is in its work.
    enum class Step {
        Watch, // follows the status bits
        ReceiverReset, // the receiver chip's reset settles
        ReceiverLock, // waits for the receiver's lock
        ClockDelay, // waits before the measurement
        ClockMeasure, // samples the receiver clock
        SynthesiserSettle, // waits for the synthesiser
        TransmitterLock, // waits for the transmitter's lock
        TransmitterSetup, // the set-up's 100 ms
        TransmitterReset, // the transmitter chip's reset settles
    };

    // clock: the deadlines of poll's steps and the I2C masters' waits; sleep: the waits of a few milliseconds inside
    // one step and the EDID rewrite's.
    explicit HdmiBoardController(WaitClock &clock = systemWaitClock(), Sleep sleep = nullptr);
    HdmiBoardController(const HdmiBoardController &) = delete;
    HdmiBoardController &operator=(const HdmiBoardController &) = delete;

    // Opens the five windows, sets the device at 0x31 and master B's bus timing and clears bits 8-9
    // of link register 1. False when a window does not open or a transfer the set-up needs fails.
    bool open();
    void poll();

    // length bytes of the EEPROM, two at a time; false on the first failed read (buffer keeps
    // what was read before).
    bool readEdid(uint8_t *buffer, int length);
    // Writes data, reads it back and compares, up to three attempts, with status register 7 set
    // across; whether the EEPROM then holds data.
    bool reprogramEdid(const uint8_t *data, int length);

    Step step() const { return m_step; }
    bool rxPresent() const { return m_rxPresent; }
    bool txConfigured() const { return m_txConfigured; }
    // The frequency of the last completed measurement in MHz.
    float measuredClockMHz() const { return m_measuredMHz; }

private:
    bool statusBit(unsigned index) const { return m_status.readRegister(index) & 1; }
    uint64_t nowMs() const { return m_clock.nowMs(); }
    void sleep(uint32_t ms) const;

    // The first half of a chip reset (the 50 ms that follow are a step of their own).
    bool startChipReset(uint8_t address) const;
    void watch();
    void resync();
    void receiverTimedOut();
    void startClock();
    void measureClock();
    bool configureSynthesiser(float frequencyMHz) const;
    void clockFailed();
    void txCheck();
    bool beginTransmitterSetup() const;
    bool finishTransmitterSetup() const;
    bool writeEepromWords(const uint8_t *data, int length) const;

    WaitClock &m_clock;
    Sleep m_sleep;
    I2cMaster m_i2cA{"HDMI I2C A", m_clock};
    I2cMaster m_i2cB{"HDMI I2C B", m_clock};
    I2cMaster m_i2cC{"HDMI I2C C", m_clock};
    bool m_rxPresent = false;
    bool m_txConfigured = false;
    Nerin::VideoComponent m_status;
    RegisterHandle m_link;

    Step m_step = Step::Watch;
    uint64_t m_deadlineMs = 0;
    uint64_t m_lastSampleMs = 0;
    std::vector<float> m_samples;
    float m_measuredMHz = 0;
};

} // namespace Hardware
