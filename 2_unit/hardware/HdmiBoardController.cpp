/*
 * Runs the HDMI board as a state machine that moves one step, or a few, per poll. A new source
 * makes watch reset the receiver; its lock leads through a delay and measureClock to a freshly
 * programmed synthesiser, and the transmitter's lock then leads to txCheck, which starts the
 * two-part transmitter set-up. m_step and m_deadlineMs carry the position between polls, while
 * m_rxPresent and m_txConfigured hold what has been handled, so clearing one of them is how a
 * retry is asked for. The EDID functions stand apart from the steps and block their caller.
 */
#include "hardware/HdmiBoardController.h"

#include "os/threads/Clock.h"
#include "vortan_core/Log.h"

#include <cstring>

namespace Hardware {

namespace {

constexpr uint64_t i2cAOffset = 0x40040;
constexpr uint64_t i2cBOffset = 0x40000;
constexpr uint64_t i2cCOffset = 0x40100;
constexpr uint32_t i2cBytes = 0x40;
constexpr uint64_t statusOffset = 0x40080;
constexpr uint32_t statusBytes = 0x40;
constexpr uint64_t linkOffset = 0x40F00;
constexpr uint32_t linkBytes = 0x20;

// Register indexes in the status block, not bit numbers; statusBit tests bit 0 of the register it
// is given.
constexpr unsigned sourcePresent = 0;
constexpr unsigned receiverLocked = 1;
constexpr unsigned transmitterLocked = 2;
constexpr unsigned transmitterMode = 3;
constexpr unsigned sinkReady = 4;
constexpr unsigned synthesiserUnsettled = 5;
constexpr unsigned measuredClock = 6;
constexpr unsigned edidMark = 7;

// The board's settings for master B's bus and the device at 0x31, fixed by the FPGA and the board.
constexpr std::array<uint32_t, 7> busTiming = {16000, 20000, 20000, 18800, 18800, 18800, 4000};
constexpr uint8_t boardDeviceSetting = 0xF7;

constexpr uint32_t linkResetSequence[] = {0x403, 3, 1, 0};

} // namespace

HdmiBoardController::HdmiBoardController(WaitClock &clock, Sleep sleep) : m_clock(clock), m_sleep(std::move(sleep)) { }

void HdmiBoardController::sleep(uint32_t ms) const
{
    if (m_sleep)
        m_sleep(ms);
    else
        sleepMs(ms);
}

// A status or I2C window that does not open ends the set-up at once, while a failed transfer is
// only remembered in ok, so that the remaining settings are still made.
bool HdmiBoardController::open()
{
    if (!m_i2cA.open(0, i2cAOffset, i2cBytes) || !m_i2cB.open(0, i2cBOffset, i2cBytes) ||
        !m_i2cC.open(0, i2cCOffset, i2cBytes) || !m_status.open(0, statusOffset, statusBytes))
        return false;
    m_rxPresent = false;
    m_txConfigured = false;
    m_step = Step::Watch;

    bool ok = true;
    uint8_t setting = 0;
    // The setting is written only where the device reads back another value; a failed read skips
    // the write.
    if (!m_i2cC.readByte(BoardDevice, 0, setting) ||
        (setting != boardDeviceSetting && !m_i2cC.writeByte(BoardDevice, 0, boardDeviceSetting))) {
        debugPrintf("HDMI board: the device at 0x%02X does not answer\n", BoardDevice);
        ok = false;
    }
    // The read-back tells nothing the open needs: the block keeps any value.
    m_i2cB.setTiming(busTiming);

    if (!m_link.open(0, linkOffset, linkBytes))
        return false;
    uint32_t control = 0;
    // The read first keeps the other bits of the register: 0x703 becomes 0x403.
    if (!m_link.read(4, control) || !m_link.write(4, control & ~0x300u))
        ok = false;
    return ok;
}

// Raises bit 3 of register 0x09 for at least 1 ms and drops it again (0x0A, then 0x02). The caller
// has to let ChipResetSettleMs pass before it relies on the chip.
bool HdmiBoardController::startChipReset(uint8_t address) const
{
    if (!m_i2cA.writeByte(address, 0x09, 0x0A))
        return false;
    sleep(1);
    return m_i2cA.writeByte(address, 0x09, 0x02);
}

void HdmiBoardController::poll()
{
    if (!m_status.isOpen())
        return;
    switch (m_step) {
    case Step::Watch:
        watch();
        return;
    case Step::ReceiverReset:
        if (nowMs() < m_deadlineMs)
            return;
        m_step = Step::ReceiverLock;
        m_deadlineMs = nowMs() + ReceiverLockWaitMs;
        [[fallthrough]];
    case Step::ReceiverLock:
        // The lock is tested before the deadline, so a lock that is there at the last poll still
        // counts.
        if (statusBit(receiverLocked))
            startClock();
        else if (nowMs() >= m_deadlineMs)
            receiverTimedOut();
        return;
    case Step::ClockDelay:
        if (nowMs() < m_deadlineMs)
            return;
        m_step = Step::ClockMeasure;
        // Old samples would distort the average; an empty list also lets measureClock take its
        // first sample without waiting for the spacing.
        m_samples.clear();
        [[fallthrough]];
    case Step::ClockMeasure:
        measureClock();
        return;
    case Step::SynthesiserSettle:
        // This bit is inverted: clear means settled. Losing the receiver's lock ends the wait
        // early, because the programmed frequency was measured from that receiver.
        if (!statusBit(synthesiserUnsettled)) {
            m_step = Step::TransmitterLock;
            m_deadlineMs = nowMs() + TransmitterLockWaitMs;
        } else if (!statusBit(receiverLocked) || nowMs() >= m_deadlineMs) {
            clockFailed();
            return;
        } else {
            return;
        }
        [[fallthrough]];
    case Step::TransmitterLock:
        if (statusBit(transmitterLocked)) {
            // The clock has just been reprogrammed, so the flag is cleared to make txCheck set the
            // transmitter up again if the sink is ready.
            m_txConfigured = false;
            txCheck();
        } else if (nowMs() >= m_deadlineMs) {
            logMessage(LogPriorities::Warning, "HDMI TX failed to lock");
            txCheck();
        }
        return;
    case Step::TransmitterSetup:
        if (nowMs() < m_deadlineMs)
            return;
        // On failure m_txConfigured is still false, so a later txCheck from watch starts the
        // set-up from its beginning.
        if (!finishTransmitterSetup() || !startChipReset(Transmitter)) {
            m_step = Step::Watch;
            return;
        }
        m_step = Step::TransmitterReset;
        m_deadlineMs = nowMs() + ChipResetSettleMs;
        return;
    case Step::TransmitterReset:
        if (nowMs() < m_deadlineMs)
            return;
        m_txConfigured = true;
        m_step = Step::Watch;
        return;
    }
}

// Runs only in the Watch step, so a source that changes during another step is noticed once that
// step has led back here. The receiver's lock is checked before the transmitter's because the
// transmitter's clock is derived from the receiver's.
void HdmiBoardController::watch()
{
    const bool present = statusBit(sourcePresent);
    if (present == m_rxPresent) {
        if (!present)
            return;
        if (!statusBit(receiverLocked)) {
            logMessage(LogPriorities::Warning, "HDMI RX lost lock");
            resync();
        } else if (!statusBit(transmitterLocked)) {
            logMessage(LogPriorities::Warning, "HDMI TX lost lock\n");
            startClock();
        } else {
            txCheck();
        }
        return;
    }
    // The bit is read anew; if it has changed back meanwhile, m_rxPresent keeps its old value when
    // the source is gone, and a source that is back gets a resync.
    m_rxPresent = statusBit(sourcePresent);
    if (m_rxPresent)
        resync();
}

void HdmiBoardController::resync()
{
    if (!startChipReset(Receiver)) {
        // A receiver that cannot be reset cannot lock: the same recovery as a lock time-out.
        receiverTimedOut();
        return;
    }
    m_step = Step::ReceiverReset;
    m_deadlineMs = nowMs() + ChipResetSettleMs;
}

void HdmiBoardController::receiverTimedOut()
{
    logMessage(LogPriorities::Warning, "HDMI RX lock timeout; retrying");
    for (uint32_t value : linkResetSequence) {
        m_link.write(0, value);
        sleep(1);
    }
    // With the flag clear, a source that is still present looks new to the next watch, which calls
    // resync again. This is the whole retry mechanism, and it has no limit on attempts.
    m_rxPresent = false;
    m_step = Step::Watch;
}

void HdmiBoardController::startClock()
{
    m_step = Step::ClockDelay;
    m_deadlineMs = nowMs() + ClockDelayMs;
}

// Takes at most one sample per poll, so 20 samples at 10 ms spacing need at least 190 ms. The
// average of all of them programs the synthesiser.
void HdmiBoardController::measureClock()
{
    if (!m_samples.empty() && nowMs() - m_lastSampleMs < ClockSampleSpacingMs)
        return;
    uint32_t sample = 0;
    if (!m_status.readRegister(measuredClock, sample)) {
        clockFailed();
        return;
    }
    m_lastSampleMs = nowMs();
    // The low 24 bits count units of 100 Hz, so 1,485,000 gives 148.5 MHz.
    m_samples.push_back(float(sample & 0xFFFFFF) / 10000.0f);
    if (int(m_samples.size()) < ClockSamples)
        return;
    float sum = 0;
    for (float value : m_samples)
        sum += value;
    m_measuredMHz = sum / float(m_samples.size());
    if (!configureSynthesiser(m_measuredMHz)) {
        clockFailed();
        return;
    }
    m_step = Step::SynthesiserSettle;
    m_deadlineMs = nowMs() + SynthesiserSettleWaitMs;
}

// Fails when no plan exists for the frequency or at the first failed transfer; entries written
// before that stay in the chip.
bool HdmiBoardController::configureSynthesiser(float frequencyMHz) const
{
    const std::optional<ClockSynthPlan> plan = clockSynthPlan(frequencyMHz);
    if (!plan)
        return false;
    for (const ClockSynthEntry &entry : clockSynthProgram(*plan)) {
        if (entry.mask == 0)
            continue;
        uint8_t value = entry.value;
        if (entry.mask != 0xFF) {
            uint8_t old = 0;
            if (!m_i2cA.readByte(Synthesiser, entry.reg, old))
                return false;
            // Only the masked bits change: value 0x35 with mask 0x0F over an old 0xA2 gives 0xA5.
            value = uint8_t((entry.value & entry.mask) | (old & ~entry.mask));
        }
        if (!m_i2cA.writeByte(Synthesiser, entry.reg, value))
            return false;
    }
    return true;
}

void HdmiBoardController::clockFailed()
{
    logMessage(LogPriorities::Warning, "HDMI TX failed to configure clock");
    // txCheck also leaves the clock steps; if it returns to Watch and the transmitter is still
    // unlocked, watch starts the measurement again.
    txCheck();
}

void HdmiBoardController::txCheck()
{
    m_step = Step::Watch;
    if (!m_rxPresent)
        return;
    const bool ready = statusBit(sinkReady);
    // Equal flags mean nothing to do: either no sink is ready and none is set up, or the ready
    // sink is already served.
    if (ready == m_txConfigured)
        return;
    // The sink has gone. Clearing the flag is enough for its return to trigger a new set-up.
    if (m_txConfigured) {
        m_txConfigured = false;
        return;
    }
    // A failed set-up leaves txConfigured clear: the next check with the sink ready tries again.
    if (!beginTransmitterSetup())
        return;
    m_step = Step::TransmitterSetup;
    m_deadlineMs = nowMs() + TransmitterSetupDelayMs;
}

bool HdmiBoardController::beginTransmitterSetup() const
{
    uint8_t mode = 0;
    if (!m_i2cA.writeByte(Transmitter, 0x0A, 0x31) || !m_i2cA.readByte(Transmitter, 0x0A, mode))
        return false;
    if (mode != 0x31)
        logMessage(LogPriorities::Warning, "HDMI TX unexpected mode config A 0x%02X", mode);
    const uint8_t value = uint8_t(m_status.readRegister(transmitterMode) & 3);
    return m_i2cB.writeByte(ModeDevice, 0x20, value);
}

bool HdmiBoardController::finishTransmitterSetup() const
{
    // The mode is read again because the set-up delay has passed since beginTransmitterSetup; its
    // bit 1 decides whether bits 3 and 4 of register 0x0B are set or cleared.
    const bool bit1 = m_status.readRegister(transmitterMode) & 2;
    uint8_t b = 0;
    uint8_t a = 0;
    if (!m_i2cA.readByte(Transmitter, 0x0B, b))
        return false;
    const uint8_t next = bit1 ? uint8_t(b | 0x18) : uint8_t(b & ~0x18);
    if (!m_i2cA.writeByte(Transmitter, 0x0B, next) || !m_i2cA.readByte(Transmitter, 0x0B, b) ||
        !m_i2cA.readByte(Transmitter, 0x0A, a) || !m_i2cA.writeByte(Transmitter, 0x0A, uint8_t(a | 0x04)) ||
        !m_i2cA.readByte(Transmitter, 0x0B, b))
        return false;
    if (!bit1 && b != 0x18)
        logMessage(LogPriorities::Warning, "HDMI TX unexpected mode config B 0x%02X", b);
    return true;
}

bool HdmiBoardController::readEdid(uint8_t *buffer, int length)
{
    if (!buffer || length < 0 || length > 256)
        return false;
    for (int i = 0; i < length; i += 2) {
        uint8_t word[2] = {};
        if (m_i2cC.readRegister(Eeprom, uint8_t(i), word, 2) != 2)
            return false;
        // An odd length drops the second byte of the last word: length 5 reads at 0, 2 and 4 and
        // copies 2, 2 and 1 bytes.
        std::memcpy(buffer + i, word, size_t(std::min(2, length - i)));
        sleep(EepromWordSleepMs);
    }
    return true;
}

bool HdmiBoardController::writeEepromWords(const uint8_t *data, int length) const
{
    for (int i = 0; i < length; i += 2) {
        if (m_i2cC.writeRegister(Eeprom, uint8_t(i), data + i, std::min(2, length - i)) != 0)
            return false;
        // An EEPROM needs time to store a word before it takes the next; 256 bytes are 128 words,
        // or 640 ms of sleeping.
        sleep(EepromWordSleepMs);
    }
    return true;
}

bool HdmiBoardController::reprogramEdid(const uint8_t *data, int length)
{
    if (!data || length <= 0 || length > 256)
        return false;
    m_status.writeRegister(edidMark, 1);
    sleep(EdidMarkSleepMs);
    bool verified = false;
    std::vector<uint8_t> readBack(size_t(length), 0);
    for (int attempt = 1; attempt <= EdidAttempts && !verified; ++attempt) {
        // A failed write skips the read-back, and each attempt writes the whole data again.
        verified = writeEepromWords(data, length) && readEdid(readBack.data(), length) &&
            std::memcmp(readBack.data(), data, size_t(length)) == 0;
        if (verified)
            break;
        debugPrintf("EDID REPROGRAM: Reprogramming EDID has failed\n");
        if (attempt < EdidAttempts)
            debugPrintf("Retrying\n");
    }
    // The loop has no early return, so the mark is taken back after success and failure alike.
    m_status.writeRegister(edidMark, 0);
    return verified;
}

} // namespace Hardware
