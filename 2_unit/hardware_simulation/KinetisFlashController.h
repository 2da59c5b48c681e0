#pragma once
// The flash memory controller of a simulated Kinetis chip, from the register maps of the two
// controllers the unit's chips carry, both at 0x40020000 on the chip's bus. Commands run at once:
// the command-complete flag is set again by the time the host reads the status.
//
// FTFE (the coprocessor's K66): FSTAT 0x00 (bit 7 CCIF, written 1 to launch; bits 6-4 RDCOLERR,
// ACCERR, FPVIOL, written 1 to clear; bit 0 MGSTAT0), FCNFG 0x01 (RAMRDY bit 1: FlexRAM is RAM),
// FSEC 0x02 and FOPT 0x03 (the flash bytes 0x40C and 0x40D at reset), FCCOB3..0 at 0x04..0x07,
// FCCOB7..4 at 0x08..0x0B, FCCOBB..8 at 0x0C..0x0F (big-endian within each word), FPROT3..0 at
// 0x10..0x13 (a clear bit protects one 32nd of the flash, FPROT3 bit 0 the lowest), FEPROT 0x16 and
// FDPROT 0x17. Commands (FCCOB0): 0x40 read 1s all blocks (FCCOB1 the margin, 0 to 2; MGSTAT0 when
// a byte is not erased), 0x44 erase all blocks (FPVIOL, erasing nothing, while any protection byte
// is not 0xFF), 0x0B program section (FCCOB1-3 the address, 16-byte aligned; FCCOB4-5 the count of
// 16-byte units taken from the 4 KB FlexRAM at 0x14000000). Anything else, a misaligned or
// out-of-range address or a count of 0 or beyond the FlexRAM sets ACCERR; a protected region
// FPVIOL. A launch while ACCERR or FPVIOL is set is ignored.
//
// FTMRE (the HDMI microcontroller's KE04): FCCOBIX 0x01 (bits 2-0), FSEC 0x02, FCLKDIV 0x03 (bits
// 5-0 the divider; bit 7 FDIVLD, set once written, cleared by a reset), FSTAT 0x05 (bit 7 CCIF,
// bits 5-4 ACCERR, FPVIOL, bits 1-0 MGSTAT), FCNFG 0x07, FCCOBLO 0x08 and FCCOBHI 0x09 (the word
// that FCCOBIX selects), FPROT 0x0B, FOPT 0x0F. Word 0 holds the command in its high byte and
// address bits 23-16 in its low byte, word 1 address bits 15-0. Commands: 0x01 erase verify all
// blocks (MGSTAT when a byte is not erased), 0x08 erase all blocks, 0x06 program flash (a
// longword-aligned address, FCCOBIX 3 at launch for one longword, 5 for two; data word k holds the
// byte at address + 2k in FCCOBLO and the next one in FCCOBHI). A launch before FCLKDIV was
// written, with FCCOBIX not as the command needs, or with anything else wrong sets ACCERR; FPROT
// other than 0xFF makes erasing and programming set FPVIOL.
//
// Programming only turns bits from 1 to 0, as flash does.
//
// Threads: the owning chip's (one caller at a time).

#include <cstdint>
#include <vector>

namespace Simulation {

class KinetisFlashController
{
public:
    enum class Kind { Ftfe, Ftmre };
    static constexpr uint32_t registerBase = 0x40020000, registerSpan = 0x20;
    static constexpr uint32_t flexRamBase = 0x14000000, flexRamSize = 4096;

    KinetisFlashController(Kind kind, std::vector<uint8_t> &flash);

    Kind kind() const { return m_kind; }
    // Accesses of 1, 2 or 4 bytes, byte by byte, least significant first.
    bool read(uint32_t address, unsigned size, uint32_t &value) const;
    bool write(uint32_t address, unsigned size, uint32_t value);
    // The chip's reset: the status, the command words and the divider's load flag start again,
    // the security and protection bytes are taken from the flash.
    void reset();

    uint8_t reg(uint32_t offset) const { return m_registers[offset % registerSpan]; }
    // A protection register's value (until the next reset).
    void setRegister(uint32_t offset, uint8_t value) { m_registers[offset % registerSpan] = value; }
    // A controller that never completes: CCIF stays clear after a launch.
    void setStuck(bool stuck) { m_stuck = stuck; }
    std::vector<uint8_t> &flexRam() { return m_flexRam; }
    const std::vector<uint8_t> &flexRam() const { return m_flexRam; }
    // The commands launched, in order (FCCOB0, or word 0's high byte).
    const std::vector<uint8_t> &commands() const { return m_commands; }

private:
    void writeByte(uint32_t offset, uint8_t value);
    void launch();
    uint8_t runFtfe();
    uint8_t runFtmre();
    bool isErased() const;
    bool ftfeProtected(uint32_t address, uint32_t size) const;
    void program(uint32_t address, const uint8_t *data, uint32_t size);

    const Kind m_kind;
    std::vector<uint8_t> &m_flash;
    std::vector<uint8_t> m_flexRam;
    uint8_t m_registers[registerSpan] = {};
    uint16_t m_words[8] = {}; // the FTMRE's command words
    bool m_stuck = false;
    std::vector<uint8_t> m_commands;
};

} // namespace Simulation
