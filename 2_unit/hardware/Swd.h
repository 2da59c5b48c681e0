#pragma once
// The ARM serial-wire debug protocol on the line driver's bit steps: line reset and the
// JTAG-to-SWD switch, requests with parity, acknowledgements (WAIT retried, FAULT cleared through
// ABORT), data with parity, debug-port and access-port registers (SELECT kept in step), the
// MEM-AP's 8-, 16- and 32-bit accesses, and halting or running the core. Every operation runs at
// once; results are 0 or a negative SwdError (SwdErrors.h).
//
// Threads: the loader's thread only.

#include "hardware/SwdLine.h"

#include <cstddef>
#include <cstdint>

namespace Hardware {

class Swd
{
public:
    // Debug-port register addresses (bits 3-2 of a request).
    static constexpr uint8_t dpIdcode = 0x0, dpAbort = 0x0, dpCtrlStat = 0x4, dpSelect = 0x8, dpRdbuff = 0xC;
    // MEM-AP registers.
    static constexpr uint8_t apCsw = 0x00, apTar = 0x04, apDrw = 0x0C, apIdr = 0xFC;
    // CSW values: access size and address increment.
    static constexpr uint32_t csw32Increment = 0x12, csw16Increment = 0x11, csw8Increment = 0x10, csw8Fixed = 0x00;
    // WAIT answers retried before an operation gives up.
    static constexpr int waitRetries = 100;

    explicit Swd(SwdLine &line) : m_line(line) { }

    // Line reset, JTAG-to-SWD switch, line reset, idle.
    int dapActivate();
    // Line reset and idle; the debug port then expects its IDCODE read.
    int dapReset();
    int dpReadIdcode(uint32_t &idcode);
    int dpRead(uint8_t address, uint32_t &value);
    int dpWrite(uint8_t address, uint32_t value);
    // Access-port registers; the read is completed through RDBUFF.
    int apRead(uint8_t ap, uint8_t address, uint32_t &value);
    int apWrite(uint8_t ap, uint8_t address, uint32_t value);
    // Powers the debug and system domains up and selects the MEM-AP (access port 0).
    int memapInit();
    // One access with the given CSW (size and increment); the value sits in the low bits.
    int memapRead(uint32_t csw, uint32_t address, uint32_t &value);
    int memapWrite(uint32_t csw, uint32_t address, uint32_t value);
    int memapRead32(uint32_t address, uint32_t &value) { return memapRead(csw32Increment, address, value); }
    int memapWrite32(uint32_t address, uint32_t value) { return memapWrite(csw32Increment, address, value); }
    // Byte blocks through 32-bit accesses; address and size multiples of 4.
    int memapReadBlock(uint32_t address, uint8_t *data, size_t size);
    int memapWriteBlock(uint32_t address, const uint8_t *data, size_t size);
    // Halts the core through DHCSR and waits for S_HALT; runs it with debug kept on.
    int debugHalt();
    int debugRun();

    SwdLine &line() { return m_line; }

private:
    // One request: 0, or the error; value is read or written.
    int transaction(bool ap, bool read, uint8_t address, uint32_t &value);
    int transactionOnce(bool ap, bool read, uint8_t address, uint32_t &value, int &ack);
    int writeBits(uint32_t bits, int count);
    int select(uint8_t ap, uint8_t address);
    int setCsw(uint32_t csw);

    SwdLine &m_line;
    uint32_t m_select = 0;
    bool m_selectKnown = false;
    uint32_t m_csw = 0;
    bool m_cswKnown = false;
};

} // namespace Hardware
