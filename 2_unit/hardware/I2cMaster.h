#pragma once
// One I2C master block of the FPGA (0x40 bytes): register 0 command and status, 1 data (one byte
// an access), 9 to 15 bus timing. Command: bits 0-6 the 7-bit address, bit 7 bytes to send (count
// in bits 9-16, queued in register 1 first), bit 8 bytes to receive (count in bits 17-24). Status:
// bit 0 done, bits 1-4 the error code (0 success).
//
// The done bit is waited for at most DoneWaitMs on the master's clock (and DoneMinReads reads); a
// transfer that does not end in time fails with TimedOut after one log line naming the master and
// the device.
//
// Threads: one thread at a time per master (the HDMI board shares none between its threads).

#include "hardware/RegisterHandle.h"
#include "os/threads/WaitClock.h"

#include <array>
#include <cstdint>

namespace Hardware {

class I2cMaster
{
public:
    static constexpr uint64_t DoneWaitMs = 20;
    static constexpr int DoneMinReads = 64;
    // Failures other than the bus's own error codes (which are 1 to 15, returned negated).
    enum Failure : int { TimedOut = -100, AccessFailed = -101, BadCount = -102 };

    // name is used in the log lines (a literal); clock bounds the wait for the done bit.
    explicit I2cMaster(const char *name, const WaitClock &clock = systemWaitClock()) : m_name(name), m_clock(clock) { }

    bool open(uint32_t region, uint64_t offset, uint32_t size);
    bool isOpen() const { return m_handle.isOpen(); }

    // Sends sendCount bytes and then receives receiveCount (0 to 255 each); the received count, or
    // a negative failure (minus the bus's error code, or a Failure). receive is written only on
    // success.
    int transfer(uint8_t address, const uint8_t *send, int sendCount, uint8_t *receive, int receiveCount) const;
    // The register byte, then min(count, 4) bytes received into buffer.
    int readRegister(uint8_t address, uint8_t reg, uint8_t *buffer, int count) const;
    // The register byte and one data byte (count below 2) or two (count 2 or more).
    int writeRegister(uint8_t address, uint8_t reg, const uint8_t *data, int count) const;
    // One byte each way.
    bool readByte(uint8_t address, uint8_t reg, uint8_t &value) const;
    bool writeByte(uint8_t address, uint8_t reg, uint8_t value) const;
    // Writes registers 9 to 15; whether all seven read back equal.
    bool setTiming(const std::array<uint32_t, 7> &words) const;

private:
    const char *m_name;
    const WaitClock &m_clock;
    RegisterHandle m_handle;
};

} // namespace Hardware
