/*
 * Models two kinds of flash controller behind one register window, with commands that act directly
 * on the flash bytes. read() and write() split an access into bytes, and writeByte() decides what
 * each byte does. Setting the completion bit in the status register calls launch(), which runs the
 * loaded command through runFtfe() or runFtmre() and merges its result into the status. The host
 * must load the command first, and clear old access or protection errors before a launch is
 * accepted.
 */
#include "hardware_simulation/KinetisFlashController.h"

#include <algorithm>

namespace Simulation {

namespace {

// Status bits used by both kinds: command complete, read collision, access error and protection
// violation.
constexpr uint8_t ccif = 0x80, rdcolerr = 0x40, accerr = 0x20, fpviol = 0x10;

// FTFE offsets.
constexpr uint32_t ftfeStatus = 0x00, ftfeConfig = 0x01, ftfeSecurity = 0x02, ftfeOptions = 0x03;
constexpr uint32_t ftfeProtection[] = {0x10, 0x11, 0x12, 0x13}; // FPROT3..0
constexpr uint32_t ftfeEeProtection = 0x16, ftfeDataProtection = 0x17;
// FTMRE offsets.
constexpr uint32_t ftmreIndex = 0x01, ftmreSecurity = 0x02, ftmreDivider = 0x03, ftmreStatus = 0x05,
                   ftmreWordLow = 0x08, ftmreWordHigh = 0x09, ftmreProtection = 0x0B;
constexpr uint8_t dividerLoaded = 0x80;

// The FTFE register offset of FCCOB number n (0 to 11): each 32-bit word holds four, big-endian.
uint32_t fccobOffset(uint32_t n)
{
    // A little-endian 32-bit write thus puts the command in the top byte: 0x0B001000 written at
    // offset 0x04 stores 0x0B at offset 7, number 0, and the address 0x001000 in numbers 1 to 3.
    return 0x04 + (n & ~3u) + (3 - (n & 3));
}

} // namespace

KinetisFlashController::KinetisFlashController(Kind kind, std::vector<uint8_t> &flash)
    : m_kind(kind), m_flash(flash), m_flexRam(kind == Kind::Ftfe ? flexRamSize : 0, 0)
{
    reset();
}

// The FTFE protection bytes are copied from flash only here, so programming or erasing the
// configuration field has no effect on protection until the next reset. The FTMRE divider returns
// to 0, and its commands fail until it is written again.
void KinetisFlashController::reset()
{
    std::fill(std::begin(m_registers), std::end(m_registers), 0);
    std::fill(std::begin(m_words), std::end(m_words), 0);
    if (m_kind == Kind::Ftfe) {
        m_registers[ftfeStatus] = ccif;
        m_registers[ftfeConfig] = 0x02;
        // The flash configuration field: FPROT3..0 at 0x408, FSEC, FOPT, FEPROT, FDPROT.
        const auto field = [this](uint32_t address) -> uint8_t {
            // A flash too small to hold the field reads as erased, which means unprotected.
            return address < m_flash.size() ? m_flash[address] : 0xFF;
        };
        for (int i = 0; i < 4; ++i)
            m_registers[ftfeProtection[i]] = field(0x408 + uint32_t(i));
        m_registers[ftfeSecurity] = field(0x40C);
        m_registers[ftfeOptions] = field(0x40D);
        m_registers[ftfeEeProtection] = field(0x40E);
        m_registers[ftfeDataProtection] = field(0x40F);
    } else {
        m_registers[ftmreStatus] = ccif;
        m_registers[ftmreSecurity] = 0xFE;
        m_registers[ftmreProtection] = 0xFF;
    }
}

// The offset may wrap for an address below the base, which is why the address itself is tested
// too.
bool KinetisFlashController::read(uint32_t address, unsigned size, uint32_t &value) const
{
    const uint32_t offset = address - registerBase;
    if (address < registerBase || offset + size > registerSpan)
        return false;
    value = 0;
    for (unsigned i = 0; i < size; ++i) {
        uint8_t byte = m_registers[offset + i];
        // The two word registers are a window onto m_words, selected by the index register, so
        // their own entries in m_registers are not used.
        if (m_kind == Kind::Ftmre && (offset + i == ftmreWordLow || offset + i == ftmreWordHigh)) {
            const uint16_t word = m_words[m_registers[ftmreIndex] & 7];
            byte = uint8_t(offset + i == ftmreWordLow ? word : word >> 8);
        }
        value |= uint32_t(byte) << (8 * i);
    }
    return true;
}

bool KinetisFlashController::write(uint32_t address, unsigned size, uint32_t value)
{
    const uint32_t offset = address - registerBase;
    if (address < registerBase || offset + size > registerSpan)
        return false;
    // Bytes go in from the lowest offset up, so a 16-bit write of 0x0600 at the FTMRE word
    // register fills the low and then the high half.
    for (unsigned i = 0; i < size; ++i)
        writeByte(offset + i, uint8_t(value >> (8 * i)));
    return true;
}

void KinetisFlashController::writeByte(uint32_t offset, uint8_t value)
{
    const uint32_t status = m_kind == Kind::Ftfe ? ftfeStatus : ftmreStatus;
    uint8_t &fstat = m_registers[status];
    if (offset == status) {
        // Error bits are cleared by writing ones to them. This comes before the launch test, so a
        // single write of 0xB0 clears both blocking errors and launches.
        fstat &= uint8_t(~(value & (m_kind == Kind::Ftfe ? rdcolerr | accerr | fpviol : accerr | fpviol)));
        if ((value & ccif) && (fstat & ccif) && !(fstat & (accerr | fpviol)))
            launch();
        return;
    }
    // Command registers only take values while no command runs.
    const bool idle = fstat & ccif;
    if (m_kind == Kind::Ftfe) {
        if (offset >= 0x04 && offset <= 0x0F && idle)
            m_registers[offset] = value;
        return;
    }
    switch (offset) {
    case ftmreIndex:
        // Accepted even while a command runs, unlike the divider and the words.
        m_registers[offset] = value & 7;
        break;
    case ftmreDivider:
        if (idle)
            m_registers[offset] = uint8_t((value & 0x3F) | dividerLoaded);
        break;
    case ftmreWordLow:
    case ftmreWordHigh:
        if (idle) {
            uint16_t &word = m_words[m_registers[ftmreIndex] & 7];
            word = offset == ftmreWordLow ? uint16_t((word & 0xFF00) | value) : uint16_t((word & 0x00FF) | value << 8);
        }
        break;
    default: // read-only or not modelled
        break;
    }
}

// The command is finished when this returns, so the next status read already shows it complete. A
// stuck controller still carries out the command but leaves the completion bit clear, and command
// writes and launches are then ignored until reset().
void KinetisFlashController::launch()
{
    const uint32_t status = m_kind == Kind::Ftfe ? ftfeStatus : ftmreStatus;
    // Bits 0 and 1 hold the outcome of the previous verify and must go before the new result is
    // merged in.
    m_registers[status] &= uint8_t(~(ccif | 0x03));
    const uint8_t result = m_kind == Kind::Ftfe ? runFtfe() : runFtmre();
    if (!m_stuck)
        m_registers[status] |= uint8_t(ccif | result);
    else
        m_registers[status] |= result & uint8_t(~ccif);
}

bool KinetisFlashController::isErased() const
{
    return std::all_of(m_flash.begin(), m_flash.end(), [](uint8_t byte) { return byte == 0xFF; });
}

// The flash is split into 32 equal regions, and a 0 bit protects one. With 2 MB a region is
// 0x10000 bytes, so 0x10000 bytes from 0x18000 touch regions 1 and 2. The caller checks the range
// first, which keeps the index within the four registers; the flash must hold at least 32 bytes.
bool KinetisFlashController::ftfeProtected(uint32_t address, uint32_t size) const
{
    const uint32_t region = uint32_t(m_flash.size() / 32);
    for (uint32_t at = address - address % region; at < address + size; at += region) {
        const uint32_t bit = at / region; // FPROT3 bit 0 is region 0
        const uint8_t fprot = m_registers[ftfeProtection[bit / 8]];
        if (!(fprot & (1u << (bit % 8))))
            return true;
    }
    return false;
}

// Programming can only clear bits: 0x0F written over 0xF0 leaves 0x00. The caller has checked the
// range.
void KinetisFlashController::program(uint32_t address, const uint8_t *data, uint32_t size)
{
    for (uint32_t i = 0; i < size; ++i)
        m_flash[address + i] &= data[i];
}

uint8_t KinetisFlashController::runFtfe()
{
    const auto fccob = [this](uint32_t n) { return m_registers[fccobOffset(n)]; };
    const uint8_t command = fccob(0);
    // Logged before any check, so refused and unknown commands are listed too.
    m_commands.push_back(command);
    switch (command) {
    case 0x40: // read 1s all blocks
        if (fccob(1) > 2)
            return accerr;
        return isErased() ? 0 : 0x01;
    case 0x44: { // erase all blocks
        // One protected region is enough to refuse the whole erase. The registers count here, not
        // the bytes now in flash.
        for (uint32_t offset : {ftfeProtection[0], ftfeProtection[1], ftfeProtection[2], ftfeProtection[3],
                                ftfeEeProtection, ftfeDataProtection})
            if (m_registers[offset] != 0xFF)
                return fpviol;
        std::fill(m_flash.begin(), m_flash.end(), 0xFF);
        return 0;
    }
    case 0x0B: { // program section
        const uint32_t address = uint32_t(fccob(1)) << 16 | uint32_t(fccob(2)) << 8 | fccob(3);
        // The count is in units of 16 bytes, so 0x0040 means 1024 bytes, taken from the start of
        // the FlexRAM.
        const uint32_t size = (uint32_t(fccob(4)) << 8 | fccob(5)) * 16;
        if (address % 16 || size == 0 || size > m_flexRam.size() || uint64_t(address) + size > m_flash.size())
            return accerr;
        if (ftfeProtected(address, size))
            return fpviol;
        program(address, m_flexRam.data(), size);
        return 0;
    }
    default:
        return accerr;
    }
}

// The index register shows how many words were loaded, so the host must leave it at the last word
// the command uses. Word 0 holds the command in its high byte.
uint8_t KinetisFlashController::runFtmre()
{
    const uint8_t command = uint8_t(m_words[0] >> 8);
    const uint8_t index = m_registers[ftmreIndex] & 7;
    m_commands.push_back(command);
    if (!(m_registers[ftmreDivider] & dividerLoaded))
        return accerr;
    const bool isProtected = m_registers[ftmreProtection] != 0xFF;
    switch (command) {
    case 0x01: // erase verify all blocks
        if (index != 0)
            return accerr;
        return isErased() ? 0 : 0x03;
    case 0x08: // erase all blocks
        if (index != 0)
            return accerr;
        if (isProtected)
            return fpviol;
        std::fill(m_flash.begin(), m_flash.end(), 0xFF);
        return 0;
    case 0x06: { // program flash: one or two longwords
        // Words 0x0601 and 0x0400 give the address 0x010400.
        const uint32_t address = uint32_t(m_words[0] & 0xFF) << 16 | m_words[1];
        if ((index != 3 && index != 5) || address % 4)
            return accerr;
        // Index 3 means data words 2 and 3, so 4 bytes; index 5 means words 2 to 5, so 8 bytes,
        // which just fills data.
        const uint32_t size = (index - 1u) * 2;
        if (uint64_t(address) + size > m_flash.size())
            return accerr;
        if (isProtected)
            return fpviol;
        uint8_t data[8];
        for (uint32_t k = 0; k < size / 2; ++k) {
            // The low byte of each word goes to the lower address.
            data[2 * k] = uint8_t(m_words[2 + k]);
            data[2 * k + 1] = uint8_t(m_words[2 + k] >> 8);
        }
        program(address, data, size);
        return 0;
    }
    default:
        return accerr;
    }
}

} // namespace Simulation
