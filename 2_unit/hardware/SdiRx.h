#pragma once
// The SPI command interface of the two SDI receiver chips (region 0, 0x400C0, 0x20 bytes):
// register 0 receive data, 1 transmit (one 16-bit word a write), 2 status (bit 7 receive data
// ready; written 0 to clear), 3 control (bit 10 keeps the chip select asserted between words),
// 5 chip select mask. A chip word (23-bit address) is a three-word frame: command with the
// address's high bits, the low address word, the data.
//
// Opening the window loads the chips' microcode from the firmware image's file
// (SdiRxMicrocode): every entry to chip 0 and then chip 1, then the start-up word of chip 0. The
// load stops at the first failed access.
//
// Every wait on the ready bit is bounded (VideoComponent::waitForBits); a wait that ends without
// the bit fails the access. Threads: the engine thread, or the start-up before it.

#include "hardware/SdiRxMicrocode.h"
#include "hardware/VideoComponent.h"

#include <optional>
#include <string>

namespace Nerin {

class SdiRx : public VideoComponent
{
public:
    static constexpr uint64_t Offset = 0x400C0;
    static constexpr uint32_t Bytes = 0x20;
    static constexpr unsigned Chips = 2;

    // The microcode file's host path; by default the unit path under the roots installed when the
    // load runs.
    SdiRx() = default;
    explicit SdiRx(std::string microcodePath);

    std::optional<uint16_t> readWord(unsigned chip, uint32_t address) const;
    bool writeWord(unsigned chip, uint32_t address, uint16_t value) const;
    // Writes (mask & ((keep & old) | (value & ~keep))) | (old & ~mask) over the old word.
    bool update(unsigned chip, uint32_t address, uint16_t mask, uint16_t value, uint16_t keep) const;

    // Whether the last load wrote every entry to both chips.
    bool isLoaded() const { return m_loaded; }
    // Loads the microcode; isLoaded tells the result.
    void loadMicrocode();

protected:
    void initialise() override { loadMicrocode(); }

private:
    // Asserts the chip select and sends the command and address words, then drains the ready bit.
    bool beginFrame(unsigned chip, uint32_t address, uint16_t command) const;
    bool endFrame(unsigned chip) const;

    std::string m_microcodePath;
    bool m_loaded = false;
};

} // namespace Nerin
