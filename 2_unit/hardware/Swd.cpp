/*
 * Drives an ARM debug port over a two-wire line, from single bits up to memory blocks. Block and
 * single memory accesses set CSW and TAR, then move data through DRW; these register accesses
 * become transactions, and transactionOnce puts one on the line. SELECT and CSW are cached to save
 * writes, so whatever may change them in the target must also clear the matching known flag. A
 * session starts with dapActivate, an IDCODE read and memapInit before any memory access.
 */
#include "hardware/Swd.h"

#include "hardware/SwdErrors.h"

#include <algorithm>
#include <cstring>

namespace Hardware {

namespace {

// Acknowledgements, as read least significant bit first.
constexpr uint32_t ackOk = 0x1, ackWait = 0x2, ackFault = 0x4;
// ABORT: clears the sticky compare, error, write-data error and overrun flags.
constexpr uint32_t abortClearAll = 0x1E;
// Bits 28 and 30 request debug and system power; bits 29 and 31 acknowledge them.
constexpr uint32_t powerUpRequest = 0x50000000, powerUpAcknowledge = 0xA0000000;
constexpr uint32_t dhcsr = 0xE000EDF0;
// The core ignores a DHCSR write whose upper half is not the key 0xA05F.
constexpr uint32_t dhcsrKey = 0xA05F0000, dhcsrDebugEnable = 0x1, dhcsrHalt = 0x2, dhcsrHalted = 1u << 17;
// The protocol asks for at least 50 clocks with the line high.
constexpr int lineResetOnes = 56;
constexpr uint16_t jtagToSwd = 0xE79E;
// TAR increments are only guaranteed inside a 1 KB block.
constexpr uint32_t tarBlock = 0x400;

// True for an odd number of ones, so that the value and its parity bit together hold an even
// number.
bool parity(uint32_t value)
{
    return __builtin_parity(value) != 0;
}

} // namespace

// The copy puts the low byte first on a little-endian host, and bits leave least significant
// first. The line's positive bit count becomes SwdOk, so callers can compare with SwdOk; count
// must be 1 to 32.
int Swd::writeBits(uint32_t bits, int count)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &bits, sizeof bytes);
    const int result = m_line.swdWriteBits(bytes, count, false);
    return result < 0 ? result : SwdOk;
}

int Swd::dapReset()
{
    // The target's register state can't be relied on after a line reset, so the next access has to
    // write SELECT and CSW again.
    m_selectKnown = false;
    m_cswKnown = false;
    int result = writeBits(0xFFFFFFFF, 32);
    if (result == SwdOk)
        result = writeBits(0xFFFFFFFF, lineResetOnes - 32);
    if (result == SwdOk)
        result = writeBits(0, 8);
    return result;
}

int Swd::dapActivate()
{
    int result = writeBits(0xFFFFFFFF, 32);
    if (result == SwdOk)
        result = writeBits(0xFFFFFFFF, lineResetOnes - 32);
    if (result == SwdOk)
        result = writeBits(jtagToSwd, 16);
    return result == SwdOk ? dapReset() : result;
}

// Runs one request, acknowledgement and data phase without retrying. When no step on the line
// fails, it ends with the host driving the line and eight idle bits sent, also after a refused
// request or a bad parity bit.
int Swd::transactionOnce(bool ap, bool read, uint8_t address, uint32_t &value, int &ack)
{
    const uint32_t a2 = (address >> 2) & 1, a3 = (address >> 3) & 1;
    const uint32_t payload = (ap ? 1u : 0u) | (read ? 2u : 0u) | (a2 << 2) | (a3 << 3);
    // Start bit, four payload bits, parity, a zero stop bit and a one park bit. An IDCODE read has
    // payload 2, whose parity is 1, giving 0x01 | 0x04 | 0x20 | 0x80 = 0xA5.
    const uint32_t request = 0x1 | (payload << 1) | (parity(payload) ? 0x20u : 0u) | 0x80;
    int result = writeBits(request, 8);
    if (result == SwdOk)
        result = m_line.swdTurnaroundToRead(1);
    uint8_t ackBits[4] = {};
    if (result >= 0)
        result = m_line.swdReadBits(ackBits, 3, false);
    if (result < 0)
        return result;
    ack = ackBits[0] & 0x7;
    if (ack == ackOk && read) {
        uint8_t data[4] = {}, parityBit[4] = {};
        result = m_line.swdReadBits(data, 32, false);
        if (result >= 0)
            result = m_line.swdReadBits(parityBit, 1, false);
        if (result >= 0)
            result = m_line.swdTurnaroundToWrite(1);
        if (result < 0)
            return result;
        // value is filled before parity is compared, so it may hold corrupt data when
        // SwdErrorParity is returned.
        std::memcpy(&value, data, sizeof value);
        result = writeBits(0, 8);
        if (result != SwdOk)
            return result;
        return parity(value) == ((parityBit[0] & 1) != 0) ? SwdOk : SwdErrorParity;
    }
    // Writes and refused requests come here. The host takes the line back in either case, but
    // sends data only after OK, as WAIT and FAULT have no data phase.
    result = m_line.swdTurnaroundToWrite(1);
    if (result >= 0 && ack == ackOk) {
        result = writeBits(value, 32);
        if (result == SwdOk)
            result = writeBits(parity(value) ? 1 : 0, 1);
    }
    if (result >= 0)
        result = writeBits(0, 8);
    if (result < 0)
        return result;
    if (ack == ackOk)
        return SwdOk;
    if (ack == ackWait)
        return SwdErrorAckWait;
    if (ack == ackFault)
        return SwdErrorAckFault;
    return SwdErrorAckUnknown;
}

int Swd::transaction(bool ap, bool read, uint8_t address, uint32_t &value)
{
    int ack = 0;
    // The first try plus 100 retries, so 101 requests at most. Parity and line errors are returned
    // at once.
    for (int attempt = 0; attempt <= waitRetries; ++attempt) {
        const int result = transactionOnce(ap, read, address, value, ack);
        if (result == SwdErrorAckWait)
            continue;
        if (result == SwdErrorAckFault) {
            // The sticky error blocks every later access until ABORT clears it.
            int abortAck = 0;
            uint32_t clear = abortClearAll;
            // Sent through transactionOnce, so that a FAULT on the ABORT itself can't recurse. Its
            // outcome is ignored: the caller gets the original fault, and the failed access isn't
            // repeated.
            transactionOnce(false, false, dpAbort, clear, abortAck);
        }
        return result;
    }
    return SwdErrorMaxRetry;
}

int Swd::dpReadIdcode(uint32_t &idcode)
{
    return dpRead(dpIdcode, idcode);
}

int Swd::dpRead(uint8_t address, uint32_t &value)
{
    return transaction(false, true, address, value);
}

int Swd::dpWrite(uint8_t address, uint32_t value)
{
    const int result = transaction(false, false, address, value);
    if (address == dpSelect) {
        m_select = value;
        // After a failed write the target may hold either value, so the cache isn't trusted.
        m_selectKnown = result == SwdOk;
    }
    return result;
}

// Combines the port number in bits 31-24 with the register bank in bits 7-4. Register 0xFC of port
// 0 needs SELECT 0xF0, and the request then carries the remaining 0xC.
int Swd::select(uint8_t ap, uint8_t address)
{
    const uint32_t wanted = (uint32_t(ap) << 24) | (address & 0xF0u);
    if (m_selectKnown && m_select == wanted)
        return SwdOk;
    // CSW belongs to one access port. A bank change within the same port keeps it.
    if (!m_selectKnown || (m_select >> 24) != ap)
        m_cswKnown = false;
    return dpWrite(dpSelect, wanted);
}

int Swd::apRead(uint8_t ap, uint8_t address, uint32_t &value)
{
    int result = select(ap, address);
    uint32_t posted = 0;
    if (result == SwdOk)
        result = transaction(true, true, address & 0xC, posted);
    // An access-port read returns the previous read's value; RDBUFF holds this one.
    if (result == SwdOk)
        result = dpRead(dpRdbuff, value);
    return result;
}

// SwdOk means that the port accepted the word. The bus access may still be running, and its error
// shows up as a FAULT on a later request.
int Swd::apWrite(uint8_t ap, uint8_t address, uint32_t value)
{
    int result = select(ap, address);
    if (result == SwdOk)
        result = transaction(true, false, address & 0xC, value);
    return result;
}

int Swd::memapInit()
{
    // Sticky errors left from earlier would make access-port requests fault.
    int result = dpWrite(dpAbort, abortClearAll);
    if (result == SwdOk)
        result = dpWrite(dpCtrlStat, powerUpRequest);
    uint32_t status = 0;
    for (int attempt = 0; result == SwdOk; ++attempt) {
        result = dpRead(dpCtrlStat, status);
        if (result != SwdOk || (status & powerUpAcknowledge) == powerUpAcknowledge)
            break;
        if (attempt == waitRetries)
            return SwdErrorMaxRetry;
    }
    // SELECT isn't written here; clearing the flags makes the first memory access write both
    // SELECT and CSW.
    m_selectKnown = false;
    m_cswKnown = false;
    return result;
}

int Swd::setCsw(uint32_t csw)
{
    if (m_cswKnown && m_selectKnown && (m_select >> 24) == 0 && m_csw == csw)
        return SwdOk;
    const int result = apWrite(0, apCsw, csw);
    m_csw = csw;
    // Set after apWrite, whose select call may clear the flag.
    m_cswKnown = result == SwdOk;
    return result;
}

// TAR is written every time, so an increment left by an earlier access does no harm. value stays
// untouched on failure.
int Swd::memapRead(uint32_t csw, uint32_t address, uint32_t &value)
{
    int result = setCsw(csw);
    if (result == SwdOk)
        result = apWrite(0, apTar, address);
    uint32_t raw = 0;
    if (result == SwdOk)
        result = apRead(0, apDrw, raw);
    if (result != SwdOk)
        return result;
    // Narrow accesses travel in the byte lanes of their address.
    switch (csw & 0x7) {
    case 0:
        // A byte at an address ending in 2 sits in bits 23-16, so raw is shifted right by 16.
        value = (raw >> ((address & 3) * 8)) & 0xFF;
        break;
    case 1:
        value = (raw >> ((address & 2) * 8)) & 0xFFFF;
        break;
    default:
        value = raw;
    }
    return SwdOk;
}

int Swd::memapWrite(uint32_t csw, uint32_t address, uint32_t value)
{
    int result = setCsw(csw);
    if (result == SwdOk)
        result = apWrite(0, apTar, address);
    // The reverse of the read: byte 0xAB for an address ending in 3 is sent as 0xAB000000.
    uint32_t lanes = value;
    if ((csw & 0x7) == 0)
        lanes = (value & 0xFF) << ((address & 3) * 8);
    else if ((csw & 0x7) == 1)
        lanes = (value & 0xFFFF) << ((address & 2) * 8);
    if (result == SwdOk)
        result = apWrite(0, apDrw, lanes);
    return result;
}

int Swd::memapWriteBlock(uint32_t address, const uint8_t *data, size_t size)
{
    if (!data)
        return SwdErrorNullPointer;
    // One test covers both, since a low bit set in either survives the OR.
    if ((address | size) & 3)
        return SwdErrorParameter;
    int result = setCsw(csw32Increment);
    for (size_t offset = 0; result == SwdOk && offset < size; offset += 4) {
        const uint32_t at = address + uint32_t(offset);
        // In between, the port advances TAR by itself. Sixteen bytes from 0x200003F8 set TAR at
        // offset 0 and again at offset 8, where 0x20000400 begins a block.
        if (offset == 0 || at % tarBlock == 0)
            result = apWrite(0, apTar, at);
        uint32_t word;
        std::memcpy(&word, data + offset, sizeof word);
        if (result == SwdOk)
            result = apWrite(0, apDrw, word);
    }
    return result;
}

int Swd::memapReadBlock(uint32_t address, uint8_t *data, size_t size)
{
    if (!data)
        return SwdErrorNullPointer;
    if ((address | size) & 3)
        return SwdErrorParameter;
    int result = setCsw(csw32Increment);
    size_t offset = 0;
    while (result == SwdOk && offset < size) {
        // One run of posted reads per 1 KB block: each read returns the one before, the last
        // comes from RDBUFF.
        const uint32_t at = address + uint32_t(offset);
        // Sixteen bytes from 0x200003F8 give two runs of 8. A full block of 256 words takes 257
        // data reads instead of two per word.
        const size_t run = std::min<size_t>(size - offset, tarBlock - at % tarBlock);
        result = apWrite(0, apTar, at);
        if (result == SwdOk)
            result = select(0, apDrw);
        uint32_t word = 0;
        for (size_t i = 0; result == SwdOk && i < run; i += 4) {
            // The first result of a run is left over from earlier and is dropped; the read at i =
            // 4 delivers the word for i = 0.
            result = transaction(true, true, apDrw, word);
            if (result == SwdOk && i > 0)
                std::memcpy(data + offset + i - 4, &word, sizeof word);
        }
        // Reading RDBUFF fetches the last word without starting another memory access. If a run
        // fails, data keeps the words stored so far.
        if (result == SwdOk)
            result = dpRead(dpRdbuff, word);
        if (result == SwdOk)
            std::memcpy(data + offset + run - 4, &word, sizeof word);
        offset += run;
    }
    return result;
}

// The write only requests the halt, so DHCSR is polled, up to 101 times, until the core reports
// it.
int Swd::debugHalt()
{
    int result = memapWrite32(dhcsr, dhcsrKey | dhcsrDebugEnable | dhcsrHalt);
    uint32_t status = 0;
    for (int attempt = 0; result == SwdOk; ++attempt) {
        result = memapRead32(dhcsr, status);
        if (result != SwdOk || (status & dhcsrHalted))
            return result;
        if (attempt == waitRetries)
            return SwdErrorMaxRetry;
    }
    return result;
}

int Swd::debugRun()
{
    // Leaving out the halt bit resumes the core; nothing waits for it to start.
    return memapWrite32(dhcsr, dhcsrKey | dhcsrDebugEnable);
}

} // namespace Hardware
