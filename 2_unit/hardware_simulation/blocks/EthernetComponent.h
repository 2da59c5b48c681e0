#pragma once
// One component of the FPGA's Ethernet pipeline in BAR 2 (deserializer, serializer, 10G/1G MAC,
// transmit and receive buffers, 802.1ad inspector, tagger and stripper, 802.1q padder, redundancy
// snooper and multiplexer), as its register map defines it:
// - Control words keep what the host writes in their defined bits (the serializer's 0x38 bits 0-7,
//   the MAC's 0x7C bits 0-7, the transmit buffer's 0x00 bits 8-31 (source selectors and tag map),
//   the inspector's 0x00 bits 0-3, the tagger's 0x00 bits 0-2 and 4-6 and its tag word 0x04, the
//   stripper's and snooper's 0x00 bits 0-2, the multiplexer's next output 0x00 bits 0-2 and its
//   override 0x08 bit 0); their other bits are the hardware's (the transmit buffer's FIFO flags).
// - Every other register is the hardware's (counters, status and flags): host writes do not change
//   it; the simulation sets it with setStatus and setCounter64, which set a whole word, control
//   bits included.
// - A 64-bit counter is a low word at r and a high word at r + 4. Reading the low word takes the
//   high word of that instant into a latch, which the read of r + 4 returns; so a reader that
//   takes the high word first gets the latch of its previous read (0 at first).
// - The multiplexer switches to the selected output at once: "cur" (0x04) reads the last "next"
//   until the hardware switches on its own (setStatus of 0x04, as its automatic override does).
//
// Threads: any thread may call.

#include "hardware_simulation/RegisterBlock.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>

namespace Simulation {

class Board;

class EthernetComponent : public RegisterBlock
{
public:
    enum class Kind {
        Deserializer,
        Serializer,
        Mac,
        TransmitBuffer,
        ReceiveBuffer,
        Inspector,
        Tagger,
        Stripper,
        Padder,
        Snooper,
        Multiplexer
    };
    static constexpr unsigned Bar = 2;

    explicit EthernetComponent(Kind kind);

    Kind kind() const { return m_kind; }
    // Bytes of the component's register range.
    static uint64_t bytes(Kind kind);

    // The hardware's side.
    void setStatus(uint64_t offset, uint32_t value);
    void setCounter64(uint64_t offset, uint64_t value);
    // What a control word holds.
    uint32_t control(uint64_t offset) const;

    uint32_t read(uint64_t offset) override;
    void write(uint64_t offset, uint32_t value) override;

private:
    const Kind m_kind;
    std::map<uint64_t, uint32_t> m_controlMasks; // writable bits by control register
    std::set<uint64_t> m_counters64; // low words of the 64-bit counters
    mutable std::mutex m_lock;
    RegisterStore m_registers;
    std::map<uint64_t, uint32_t> m_latchedHigh; // by high-word offset
    uint32_t m_currentOutput = 0; // the multiplexer's
};

// Attaches the components of the board's variant at their offsets in BAR 2: the deserializer and
// serializer of both variants, and the MAC with its buffers and padder (Brisal, device ids 0xE305
// and 0xE308) or the four MAC ports with their inspectors and taggers, the transmit-side
// inspector, stripper and padder, the four-channel buffers and the redundancy blocks (Ostrel).
void attachEthernetPipeline(Board &board);

} // namespace Simulation
