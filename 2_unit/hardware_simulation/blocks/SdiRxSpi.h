#pragma once
// The SPI command interface of the two SDI receiver chips (BAR 0 at 0x400C0, 0x20 bytes) with
// the chips behind it, each a store of 16-bit words at 23-bit addresses (0 before written).
//   0x00  receive data: the word the chip sent back for the last transmitted word
//   0x04  transmit: one 16-bit word to the selected chip; every word sets the ready bit
//   0x08  status: bit 7 receive data ready; a write stores bit 7 of the value (the host writes 0)
//   0x0C  control: a write with bit 10 starts a frame (the chip select held between words), one
//         without it ends the frame after the current word
//   0x14  chip select mask, bit n for chip n
// A frame is three words: a command (bit 15 read, bit 13 set, bits 0-6 the address's bits
// 16-22), the address's bits 0-15, then the data: for a write the word to store, for a read a
// dummy word, answered with the stored word. A word outside a frame, a fourth word, a command
// without bit 13 or a mask that selects no single chip counts as a protocol error and changes no
// chip word.
//
// Threads: any thread may call.

#include "hardware_simulation/RegisterBlock.h"

#include <array>
#include <map>
#include <mutex>
#include <vector>

namespace Simulation {

class SdiRxSpi : public RegisterBlock
{
public:
    static constexpr unsigned Bar = 0;
    static constexpr uint64_t Offset = 0x400C0;
    static constexpr uint64_t Bytes = 0x20;
    static constexpr uint64_t Receive = 0x00;
    static constexpr uint64_t Transmit = 0x04;
    static constexpr uint64_t Status = 0x08;
    static constexpr uint64_t Control = 0x0C;
    static constexpr uint64_t Select = 0x14;
    static constexpr uint32_t Ready = 1u << 7;
    static constexpr uint32_t HoldSelect = 1u << 10;
    static constexpr unsigned Chips = 2;

    uint16_t word(unsigned chip, uint32_t address) const;
    void setWord(unsigned chip, uint32_t address, uint16_t value);
    // Words the host wrote to a chip, and the addresses in the order written.
    int writes(unsigned chip) const;
    std::vector<uint32_t> writtenAddresses(unsigned chip) const;
    int reads(unsigned chip) const;
    int protocolErrors() const;

    uint32_t read(uint64_t offset) override;
    void write(uint64_t offset, uint32_t value) override;

private:
    void transmit(uint16_t word);

    struct Chip
    {
        std::map<uint32_t, uint16_t> words;
        std::vector<uint32_t> written;
        int reads = 0;
    };

    mutable std::mutex m_lock;
    std::array<Chip, Chips> m_chips;
    uint32_t m_receive = 0;
    uint32_t m_status = 0;
    uint32_t m_select = 0;
    bool m_inFrame = false;
    int m_frameWords = 0;
    uint16_t m_command = 0;
    uint32_t m_address = 0;
    int m_protocolErrors = 0;
};

} // namespace Simulation
