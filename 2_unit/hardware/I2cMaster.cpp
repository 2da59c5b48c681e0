/*
 * Runs I2C transactions by polling: outgoing bytes are queued, one command word is written, the
 * done bit is awaited and only then are received bytes fetched. The register helpers build byte
 * sequences for the same transfer, so its negative failures come back through them or become
 * false. The timing set-up goes straight to the registers and stays clear of that path.
 */
#include "hardware/I2cMaster.h"

#include "vortan_core/Log.h"

#include <algorithm>

namespace Hardware {

bool I2cMaster::open(uint32_t region, uint64_t offset, uint32_t size)
{
    return m_handle.open(region, offset, size);
}

int I2cMaster::transfer(uint8_t address, const uint8_t *send, int sendCount, uint8_t *receive, int receiveCount) const
{
    if (sendCount < 0 || sendCount > 255 || receiveCount < 0 || receiveCount > 255 || (sendCount && !send) ||
        (receiveCount && !receive))
        return BadCount;
    if (!m_handle.write(0, 0))
        return AccessFailed;
    uint32_t command = address & 0x7F;
    if (sendCount > 0) {
        for (int n = 0; n < sendCount; ++n)
            if (!m_handle.write(4, send[n]))
                return AccessFailed;
        // Reading one byte from a register of device 0x50 gives 0x50 | 0x80 | 1 << 9 here and
        // 0x100 | 1 << 17 below, 0x203D0 in all.
        command |= 0x80 | uint32_t(sendCount) << 9;
    }
    if (receiveCount > 0)
        command |= 0x100 | uint32_t(receiveCount) << 17;
    if (!m_handle.write(0, command))
        return AccessFailed;

    const uint64_t startMs = m_clock.nowMs();
    uint32_t status = 0;
    for (int reads = 1;; ++reads) {
        if (!m_handle.read(0, status))
            return AccessFailed;
        // Tested before the time bound, so a transfer found done on the last read still succeeds.
        if (status & 1)
            break;
        if (busyWaitBoundReached(m_clock, startMs, DoneWaitMs, reads, DoneMinReads)) {
            debugPrintf("%s: I2C transfer to 0x%02X not done after %u ms and %d reads\n", m_name, address,
                        unsigned(m_clock.nowMs() - startMs), reads);
            return TimedOut;
        }
    }
    const int error = int((status >> 1) & 0xF);
    if (error)
        return -error;
    for (int n = 0; n < receiveCount; ++n) {
        uint32_t byte = 0;
        if (!m_handle.read(4, byte))
            return AccessFailed;
        receive[n] = uint8_t(byte);
    }
    return receiveCount;
}

int I2cMaster::readRegister(uint8_t address, uint8_t reg, uint8_t *buffer, int count) const
{
    // A count of 6 is cut to 4 and a negative one to 0, so the result can be below the count asked
    // for.
    return transfer(address, &reg, 1, buffer, std::min(std::max(count, 0), 4));
}

int I2cMaster::writeRegister(uint8_t address, uint8_t reg, const uint8_t *data, int count) const
{
    if (!data)
        return BadCount;
    const uint8_t bytes[3] = {reg, data[0], count >= 2 ? data[1] : uint8_t(0)};
    return transfer(address, bytes, count >= 2 ? 3 : 2, nullptr, 0);
}

bool I2cMaster::readByte(uint8_t address, uint8_t reg, uint8_t &value) const
{
    uint8_t byte = 0;
    if (readRegister(address, reg, &byte, 1) != 1)
        return false;
    value = byte;
    return true;
}

bool I2cMaster::writeByte(uint8_t address, uint8_t reg, uint8_t value) const
{
    return writeRegister(address, reg, &value, 1) == 0;
}

bool I2cMaster::setTiming(const std::array<uint32_t, 7> &words) const
{
    // Each access below stands before "&& equal", so one failure does not skip the remaining
    // registers.
    bool equal = true;
    for (size_t n = 0; n < words.size(); ++n)
        equal = m_handle.write(uint32_t(4 * (9 + n)), words[n]) && equal;
    for (size_t n = 0; n < words.size(); ++n) {
        uint32_t value = 0;
        equal = m_handle.read(uint32_t(4 * (9 + n)), value) && value == words[n] && equal;
    }
    return equal;
}

} // namespace Hardware
