#pragma once
// One serial transceiver channel of the FPGA (BAR 3, channel i at i x 0x1000, 0x1000 bytes), as
// far as its register map defines the receiver's diagnostics. Offsets are bytes (register n at
// 4n). Registers keep what is written unless listed here:
// - Configuration bus: writing 2 to 0x000 requests it; 0xA04 bit 2 (busy) then reads 1 for the
//   next busyPolls reads and 0 after them. 0xA04 is the hardware's.
// - Test bus: 0x5DC reads what the select in 0x530 names: 27 the adapted CTLE (bits 0-3 the AC
//   gain halved, bits 4-6 the VGA gain), 28 the adapted reference voltage (bits 0-4), 45 the
//   instrument's status (bit 1: the last count is ready), 44 and 43 the high and low byte of its
//   error count, 42 and 41 those of its bit count; 0 for another select.
// - DFE readback: 0x5D8 reads a tap's register value. With 0x5C4 bits 1-4 at 0b1010 it is the tap
//   numbered by 0x4C0 bits 0-3 (1 to 7); with 0b1011 it is the tap whose code (30 to 40) was last
//   written to 0x4C0 bits 0-5 (applied value) or to 0x530 bits 0-5 (adapted value). The applied
//   value is the manual register (0x53C + 4(k - 1) for taps 1 to 7, 0x55C + 4(k - 8) for 8 to 11)
//   while 0x56C bits 0 and 2 hold the DFE in manual, the adapted value otherwise.
// - On-die instrument: while 0x50C bits 0-1 are 2 (measuring), a rising bit 0 of 0x5A4 counts at
//   the phase code of 0x514 bits 0-6, the vertical offset of 0x50C bits 2-7 and the eye half of
//   0x510 bit 2 (1 upper: offset 0x80 + 4 x row; 0 lower: offset 4 x row; bits 2-6 are the row,
//   the distance from the centre line, and the eye is symmetric). The count is ready
//   after countPolls reads of the status. The eye is open (no errors) at the phase steps
//   [openFrom, openTo) of the unit interval and the rows below openRows; outside it a count finds
//   errorsPerStep errors per step and row of distance, at most 0xFFFF, of bitsPerCount bits. The
//   phase step of a code is its place in the instrument's scan order.
//
// Threads: any thread may call.

#include "hardware_simulation/RegisterBlock.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace Simulation {

class Board;

class Transceiver : public RegisterBlock
{
public:
    static constexpr unsigned Bar = 3;
    static constexpr uint64_t Stride = 0x1000;
    static constexpr unsigned Channels = 4;

    struct Eye
    {
        unsigned openFrom = 40;
        unsigned openTo = 88;
        unsigned openRows = 20;
        uint32_t errorsPerStep = 1000;
        uint16_t bitsPerCount = 40000;
    };

    void setEye(const Eye &eye);
    void setBusyPolls(int polls);
    void setCountPolls(int polls);
    // Adaptation results: CTLE AC gain code (0-15, the gain halved), VGA gain, reference voltage,
    // and each tap's adapted register value (taps 1 to 11).
    void setAdapted(uint32_t acGainCode, uint32_t vga, uint32_t vref);
    void setAdaptedTap(unsigned tap, uint32_t value);
    // The counts taken so far.
    unsigned counts() const;

    uint32_t read(uint64_t offset) override;
    void write(uint64_t offset, uint32_t value) override;

private:
    uint32_t testBus() const;
    uint32_t tapReadback() const;
    void count();

    mutable std::mutex m_lock;
    RegisterStore m_registers;
    Eye m_eye;
    int m_busyPolls = 2;
    int m_busyLeft = 0;
    int m_countPolls = 1;
    int m_countLeft = 0;
    bool m_countTaken = false;
    uint16_t m_errors = 0;
    uint16_t m_bits = 0;
    unsigned m_counts = 0;
    uint32_t m_acGainCode = 0;
    uint32_t m_vga = 0;
    uint32_t m_vref = 0;
    std::array<uint32_t, 12> m_adaptedTaps{};
    bool m_tapByReadbackSelect = true; // the last tap code came through 0x4C0
};

// Attaches the four channels at their offsets in BAR 3.
void attachTransceivers(Board &board);

} // namespace Simulation
