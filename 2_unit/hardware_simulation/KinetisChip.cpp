/*
 * Turns single clock cycles on a serial-wire line into debug-port requests, and those into
 * accesses to a simulated chip's registers, RAM and flash. clock() moves one request at a time
 * through m_phase: decodeHeader() checks it, answer() settles the acknowledgement and carries out
 * reads, and finishWrite() carries out writes once their parity bit is in. Access-port requests go
 * on to apRead() and apWrite(), which depend on the SELECT, CSW and TAR values left by earlier
 * requests and reach memory through readMemory() and writeMemory(). A false from these becomes a
 * sticky error bit, which blocks later requests until ABORT clears it.
 */
#include "hardware_simulation/KinetisChip.h"

#include <algorithm>
#include <cstring>

namespace Simulation {

namespace {

constexpr uint32_t ackOk = 1, ackWait = 2, ackFault = 4;
// Bit positions in CTRL/STAT. The ABORT bits that clear them are numbered differently, see
// finishWrite().
constexpr uint32_t stickyError = 1u << 5, writeDataError = 1u << 7, overrunError = 1u << 1, stickyCompare = 1u << 4;
constexpr uint32_t debugPowerRequest = 1u << 28, systemPowerRequest = 1u << 30;
constexpr uint32_t dhcsrAddress = 0xE000EDF0;

// True for an odd number of ones, so that value and parity bit together hold an even number:
// 0b0010 gives 1, 0b0011 gives 0.
bool evenParity(uint32_t value)
{
    return __builtin_parity(value) != 0;
}

} // namespace

// RAM starts zeroed and flash erased. m_flash must stay declared before m_controller, whose
// constructor may read the flash configuration field at once.
KinetisChip::KinetisChip(uint32_t idcode, uint32_t ramBase, uint32_t ramSize, uint32_t flashSize,
                         KinetisFlashController::Kind controller)
    : m_idcode(idcode),
      m_ramBase(ramBase),
      m_ram(ramSize, 0),
      m_flash(flashSize, 0xFF),
      m_controller(controller, m_flash)
{ }

void KinetisChip::setInReset(bool held)
{
    // Only the step into reset acts, so holding an already held line does not reset the controller
    // again. RAM, core registers and m_halted keep their values.
    if (held && !m_inReset) {
        m_controller.reset();
        m_ramAppHeader = 0;
    }
    m_inReset = held;
}

uint32_t KinetisChip::mdmStatus() const
{
    // The reset line and the MDM-AP's system reset request (control bit 3) both hold the chip.
    const bool inReset = m_inReset || (m_mdmControl & (1u << 3));
    // Bits 3 and 16 are replaced by the live state whatever setMdmStatus() stored: the initial 0x2
    // reads as 0xA while running and as 0x1000A when halted.
    return (m_mdmStatus & ~((1u << 3) | (1u << 16))) | (inReset ? 0 : 1u << 3) | (m_halted ? 1u << 16 : 0);
}

namespace {

// No final inversion, and an empty chunk gives 0. The single byte 0x01 is shifted up to the top
// bit and then yields the polynomial itself, 0x04C11DB7.
uint32_t crc32Msb(const uint8_t *data, size_t size)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint32_t(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

} // namespace

// Looks for the image the core is about to enter, so the host must have set register 15 before it
// lets the core run. Without a match m_ramAppHeader stays 0 and the core counts as running the
// firmware.
void KinetisChip::startRamApp()
{
    m_ramAppHeader = 0;
    const uint32_t pc = m_registers[15];
    for (uint32_t offset = 0; offset + 28 <= m_ram.size(); offset += 4) {
        uint32_t words[7];
        std::memcpy(words, &m_ram[offset], sizeof words);
        // The header must name its own address, so a copy lying elsewhere in RAM does not match,
        // and its entry must equal the program counter exactly.
        if (words[0] == 0x7239FFC0 && words[2] == m_ramBase + offset && words[6] == pc) {
            m_ramAppHeader = m_ramBase + offset;
            return;
        }
    }
}

// Called after every RAM write while the application runs. Only a write that starts at the block's
// last word, 28 bytes in, sets it off, so the host has to fill in the other seven words first.
void KinetisChip::runRamApp(uint32_t written)
{
    uint32_t header[7];
    std::memcpy(header, &m_ram[m_ramAppHeader - m_ramBase], sizeof header);
    const uint32_t block = header[3];
    // The application looks at the block once its last word is written.
    if (written != block + 28 || block < m_ramBase || block - m_ramBase + 32 > m_ram.size())
        return;
    uint32_t params[8];
    std::memcpy(params, &m_ram[block - m_ramBase], sizeof params);
    if (params[0] != 0xAB2318FE || params[7] != 1 || m_ramApp.stuck)
        return;
    const uint32_t buffer = params[1], offset = params[2], size = params[3];
    // Recorded before the range check, so refused chunks appear in the list too.
    m_chunks.push_back(size);
    uint32_t result = 0, crc = 0;
    // The sums are done in 64 bits, since a large size would wrap in 32 bits and pass as in range.
    if (buffer < m_ramBase || buffer - m_ramBase + uint64_t(size) > m_ram.size() ||
        offset + uint64_t(size) > m_flash.size()) {
        result = 4;
    } else {
        // Flash bits only go from 1 to 0 when programmed.
        for (uint32_t i = 0; i < size; ++i) {
            uint8_t byte = m_ram[buffer - m_ramBase + i];
            if (m_ramApp.corruptFcf && offset + i == 0x40C)
                byte = uint8_t(~byte);
            m_flash[offset + i] &= byte;
        }
        // Taken over the flash and not over the buffer, so a byte programmed onto unerased flash,
        // or inverted on purpose, shows up as a different CRC.
        crc = crc32Msb(&m_flash[offset], size);
    }
    // A forced result replaces only the reported value; the chunk has been programmed all the
    // same.
    if (m_ramApp.result)
        result = m_ramApp.result;
    if (m_ramApp.wrongCrc)
        crc ^= 1;
    // The marker takes the place of the request word, so a host can poll that one word. The copy
    // goes straight into m_ram, not through writeMemory(), and so cannot trigger the application
    // again.
    params[0] = 0x28AFC72E;
    params[5] = result;
    params[6] = crc;
    std::memcpy(&m_ram[block - m_ramBase], params, sizeof params);
}

void KinetisChip::protocolError()
{
    ++m_protocolErrors;
    m_phase = Phase::Silent;
}

bool KinetisChip::clock(bool hostDrives, bool bit)
{
    if (hostDrives) {
        if (bit) {
            // Only bits driven by the host are counted. The comparison is for equality, so the
            // reset acts once and further ones change nothing until a zero ends it.
            if (++m_ones == 50) {
                // Line reset: whatever was under way is dropped.
                m_phase = Phase::Silent;
                m_capturing = false;
            }
        } else {
            const bool resetEnds = m_ones >= 50;
            m_ones = 0;
            if (resetEnds) {
                if (m_mode == Mode::Jtag) {
                    // The zero that ends the reset is already bit 0 of the switch sequence:
                    // 0xE79E, sent least significant bit first, begins with a 0. Capture therefore
                    // starts with one bit taken.
                    m_capturing = true;
                    m_capture = 0;
                    m_captureBits = 1;
                } else {
                    m_mode = Mode::NeedsIdcode;
                    m_phase = Phase::Idle;
                }
                return false;
            }
        }
        if (m_capturing) {
            m_capture |= uint32_t(bit) << m_captureBits;
            if (++m_captureBits == 16) {
                m_capturing = false;
                if (m_capture == 0xE79E)
                    m_mode = Mode::NeedsReset;
            }
            return bit;
        }
    }
    // Before the switch is complete no request is decoded, and the line just shows the host's bit
    // or the pull-up.
    if (m_ones >= 50 || m_mode == Mode::Jtag || m_mode == Mode::NeedsReset)
        return hostDrives ? bit : true;

    switch (m_phase) {
    case Phase::Silent:
        break;
    case Phase::Idle:
        // Zeros are idle cycles; the first one is the start bit and is kept as bit 0 of m_shift.
        if (hostDrives && bit) {
            m_phase = Phase::Header;
            m_shift = 1;
            m_bits = 1;
        }
        break;
    case Phase::Header:
        if (!hostDrives) {
            protocolError();
            break;
        }
        m_shift |= uint32_t(bit) << m_bits;
        if (++m_bits == 8)
            decodeHeader();
        break;
    case Phase::TurnToAck:
        if (hostDrives) {
            protocolError();
            break;
        }
        // The acknowledgement is settled during the turnaround cycle, which itself still reads as
        // the pull-up. Its bits follow from the next cycle: OK shows as 1, 0, 0.
        answer();
        break;
    case Phase::Ack: {
        if (hostDrives) {
            protocolError();
            break;
        }
        const bool out = (m_ack >> m_bits) & 1;
        if (++m_bits == 3) {
            m_bits = 0;
            // WAIT and FAULT have no data phase, for writes either, so only the turnaround
            // remains.
            if (m_ack != ackOk)
                m_phase = Phase::TurnAfter;
            else
                m_phase = m_read ? Phase::ReadData : Phase::TurnToWrite;
        }
        return out;
    }
    case Phase::ReadData: {
        if (hostDrives) {
            protocolError();
            break;
        }
        const bool out = (m_data >> m_bits) & 1;
        // Bits 0 to 31 are the value and bit 32 its parity, as answer() packed them.
        if (++m_bits == 33) {
            ++m_completed;
            m_phase = Phase::TurnAfter;
        }
        return out;
    }
    case Phase::TurnAfter:
        if (hostDrives)
            protocolError();
        else
            m_phase = Phase::Idle;
        break;
    case Phase::TurnToWrite:
        if (hostDrives) {
            protocolError();
            break;
        }
        m_phase = Phase::WriteData;
        m_data = 0;
        m_bits = 0;
        break;
    case Phase::WriteData:
        if (!hostDrives) {
            protocolError();
            break;
        }
        m_data |= uint64_t(bit) << m_bits;
        if (++m_bits == 33)
            finishWrite();
        break;
    }
    return hostDrives ? bit : true;
}

// Bit 0 of m_shift is the start bit. An IDCODE read arrives as 0xA5: payload 0b0010 (debug port,
// read, address 0), parity 1, stop 0, park 1.
void KinetisChip::decodeHeader()
{
    const uint32_t payload = (m_shift >> 1) & 0xF;
    const bool parityBit = (m_shift >> 5) & 1;
    // Eight ones fail here as well, so a line reset sent from Idle adds one protocol error before
    // it takes effect.
    if (parityBit != evenParity(payload) || ((m_shift >> 6) & 1) != 0 || ((m_shift >> 7) & 1) != 1) {
        protocolError();
        return;
    }
    m_ap = payload & 1;
    m_read = payload & 2;
    // Payload bits 2 and 3 are A2 and A3, so clearing the two low bits leaves the register address
    // 0, 4, 8 or 0xC.
    m_address = uint8_t((payload >> 2) << 2);
    if (m_mode == Mode::NeedsIdcode && (m_ap || !m_read || m_address != 0)) {
        protocolError();
        return;
    }
    m_phase = Phase::TurnToAck;
}

// The exempt requests are what a host needs to find the error and clear it; blocking them too
// would lock the port for good.
bool KinetisChip::stickyBlocks() const
{
    if (!(m_ctrlStat & (stickyError | writeDataError | overrunError | stickyCompare)))
        return false;
    const bool exempt =
        (!m_ap && m_read && (m_address == 0x0 || m_address == 0x4)) || (!m_ap && !m_read && m_address == 0);
    return !exempt;
}

void KinetisChip::answer()
{
    m_bits = 0;
    m_phase = Phase::Ack;
    // Checked before the WAIT count, so a FAULT does not use up one of the requested WAIT answers.
    if (stickyBlocks()) {
        m_ack = ackFault;
        return;
    }
    // A WAIT returns before apRead() runs, so the repeated request finds TAR and the read buffer
    // unchanged.
    if (m_ap && m_waitAnswers > 0) {
        --m_waitAnswers;
        m_ack = ackWait;
        return;
    }
    m_ack = ackOk;
    if (!m_read)
        return;
    uint32_t value = 0;
    if (m_ap) {
        uint32_t fresh = 0;
        // A failed access answers FAULT on the same request and keeps the read buffer as it was.
        if (!apRead(fresh)) {
            m_ctrlStat |= stickyError;
            m_ack = ackFault;
            return;
        }
        // The first read after setting TAR returns the old buffer; its own value comes with the
        // next access-port read or from RDBUFF.
        value = m_readBuffer;
        m_readBuffer = fresh;
    } else {
        switch (m_address) {
        case 0x0:
            value = m_idcode;
            if (m_mode == Mode::NeedsIdcode)
                m_mode = Mode::Ready;
            break;
        case 0x4:
            value = m_ctrlStat;
            break;
        case 0x8: // RESEND
        case 0xC:
            value = m_readBuffer;
            break;
        }
    }
    m_data = value | (uint64_t(evenParity(value)) << 32);
}

// The host already received OK before the data phase, so an error found here can only show as a
// FAULT on a later request.
void KinetisChip::finishWrite()
{
    m_phase = Phase::Idle;
    const uint32_t value = uint32_t(m_data);
    // The value is dropped and the request is not counted as completed.
    if (((m_data >> 32) & 1) != uint64_t(evenParity(value))) {
        m_ctrlStat |= writeDataError;
        return;
    }
    ++m_completed;
    if (m_ap) {
        if (!apWrite(value))
            m_ctrlStat |= stickyError;
        return;
    }
    switch (m_address) {
    case 0x0: // ABORT
        // Each ABORT bit clears one sticky bit, so writing 0x1E clears all four.
        if (value & (1u << 1))
            m_ctrlStat &= ~stickyCompare;
        if (value & (1u << 2))
            m_ctrlStat &= ~stickyError;
        if (value & (1u << 3))
            m_ctrlStat &= ~writeDataError;
        if (value & (1u << 4))
            m_ctrlStat &= ~overrunError;
        break;
    case 0x4: {
        // Requests of 0x50000000 read back as 0xF0000000. The sticky bits survive the write,
        // because only ABORT clears them.
        const uint32_t requests = value & (debugPowerRequest | systemPowerRequest);
        // Each power domain acknowledges its request at once (the bit above it).
        m_ctrlStat =
            (m_ctrlStat & (stickyError | writeDataError | overrunError | stickyCompare)) | requests | (requests << 1);
        break;
    }
    case 0x8:
        m_select = value;
        break;
    default: // RDBUFF is read-only; a write is ignored
        break;
    }
}

// size is 1, 2 or 4. False makes the caller raise a sticky error, and value must then not be used.
bool KinetisChip::readMemory(uint32_t address, unsigned size, uint32_t &value) const
{
    if (address % size)
        return false;
    if (address == dhcsrAddress + 8 && size == 4) {
        value = m_dcrdr;
        return true;
    }
    if (address < m_flash.size() && address + size <= m_flash.size()) {
        value = 0;
        std::memcpy(&value, &m_flash[address], size);
        return true;
    }
    if (address >= KinetisFlashController::registerBase &&
        address < KinetisFlashController::registerBase + KinetisFlashController::registerSpan)
        return m_controller.read(address, size, value);
    if (m_controller.kind() == KinetisFlashController::Kind::Ftfe && address >= KinetisFlashController::flexRamBase &&
        address - KinetisFlashController::flexRamBase + size <= KinetisFlashController::flexRamSize) {
        value = 0;
        std::memcpy(&value, &m_controller.flexRam()[address - KinetisFlashController::flexRamBase], size);
        return true;
    }
    if ((address & ~3u) == dhcsrAddress) {
        // Bit 16 reports the register transfer as ready every time, since writeMemory() finishes
        // it at once; bit 17 is the halted state.
        const uint32_t status = (m_dhcsr & 0xF) | (1u << 16) | (m_halted ? 1u << 17 : 0);
        value = status >> ((address & 3) * 8);
        return true;
    }
    if (address < m_ramBase || address - m_ramBase + size > m_ram.size())
        return false;
    value = 0;
    std::memcpy(&value, &m_ram[address - m_ramBase], size);
    return true;
}

// No branch writes m_flash directly: flash changes through the controller's commands, the RAM
// application or a mass erase.
bool KinetisChip::writeMemory(uint32_t address, unsigned size, uint32_t value)
{
    if (address % size)
        return false;
    if (address == dhcsrAddress && size == 4) {
        // Writes without the debug key are ignored, as the core does.
        if ((value >> 16) != 0xA05F)
            return true;
        m_dhcsr = value & 0xF;
        const bool wasHalted = m_halted;
        // C_HALT halts at once; C_STEP runs one instruction and halts then.
        m_halted = (value & 1) && (value & 6);
        // Only the change from halted to running looks for an application. 0xA05F0003 halts, and
        // 0xA05F0001 then lets the core run. A write that leaves the core running keeps the
        // application going.
        if (wasHalted && !m_halted)
            startRamApp();
        else if (m_halted)
            m_ramAppHeader = 0;
        return true;
    }
    // Bit 16 picks the direction: 0x1000F copies DCRDR into register 15, 0xF copies it out. The
    // host writes DCRDR before the first and reads it after the second. The remainder keeps the
    // 5-bit selector inside the 21 registers.
    if (address == dhcsrAddress + 4 && size == 4) {
        if (value & 0x10000)
            m_registers[(value & 0x1F) % 21] = m_dcrdr;
        else
            m_dcrdr = m_registers[(value & 0x1F) % 21];
        return true;
    }
    if (address == dhcsrAddress + 8 && size == 4) {
        m_dcrdr = value;
        return true;
    }
    if (address >= KinetisFlashController::registerBase &&
        address < KinetisFlashController::registerBase + KinetisFlashController::registerSpan)
        return m_controller.write(address, size, value);
    if (m_controller.kind() == KinetisFlashController::Kind::Ftfe && address >= KinetisFlashController::flexRamBase &&
        address - KinetisFlashController::flexRamBase + size <= KinetisFlashController::flexRamSize) {
        std::memcpy(&m_controller.flexRam()[address - KinetisFlashController::flexRamBase], &value, size);
        return true;
    }
    if (address < m_ramBase || address - m_ramBase + size > m_ram.size())
        return false;
    std::memcpy(&m_ram[address - m_ramBase], &value, size);
    // m_halted is checked as well because a halt through the MDM-AP leaves m_ramAppHeader set.
    if (m_ramAppHeader && !m_halted)
        runRamApp(address);
    return true;
}

bool KinetisChip::apRead(uint32_t &value)
{
    const uint32_t ap = m_select >> 24;
    // SELECT supplies the upper half of the register address and the request the lower: 0x010000F0
    // with address 0xC is register 0xFC of access port 1.
    const uint32_t reg = (m_select & 0xF0) | m_address;
    if (ap == 1) {
        value = reg == 0x00 ? mdmStatus() : reg == 0x04 ? m_mdmControl : reg == 0xFC ? 0x001C0000u : 0;
        return true;
    }
    if (ap != 0 || !(m_ctrlStat & debugPowerRequest))
        return false;
    switch (reg) {
    case 0x00:
        value = m_csw;
        return true;
    case 0x04:
        value = m_tar;
        return true;
    case 0xFC:
        value = 0x24770011;
        return true;
    case 0x0C: {
        const unsigned size = 1u << (m_csw & 0x3);
        uint32_t data = 0;
        if ((m_csw & 0x7) > 2 || !readMemory(m_tar, size, data))
            return false;
        // The value travels in the byte lanes of its address.
        value = size == 4 ? data : data << ((m_tar & 3) * 8);
        // TAR moves only after a successful access and wraps in its block: 0x200003FC plus 4
        // becomes 0x20000000, so the host must set TAR anew at each 1 KB boundary.
        if ((m_csw & 0x30) == 0x10)
            m_tar = (m_tar & ~0x3FFu) | ((m_tar + size) & 0x3FF);
        return true;
    }
    default:
        return false;
    }
}

bool KinetisChip::apWrite(uint32_t value)
{
    const uint32_t ap = m_select >> 24;
    const uint32_t reg = (m_select & 0xF0) | m_address;
    if (ap == 1) {
        if (reg != 0x04)
            return false;
        m_mdmControl = value;
        const bool secure = m_mdmStatus & (1u << 2), eraseEnabled = m_mdmStatus & (1u << 5);
        // When refused or stuck, bit 0 stays set in m_mdmControl, which is how the host sees the
        // erase pending.
        if ((value & 1) && (!secure || eraseEnabled) && !m_massEraseStuck) {
            std::fill(m_flash.begin(), m_flash.end(), 0xFF);
            m_mdmStatus = (m_mdmStatus & ~(1u << 2)) | 1u;
            m_mdmControl &= ~1u;
            ++m_massErases;
        }
        // Clearing the bit later does not release the core; that takes a DHCSR write.
        if (value & (1u << 2))
            m_halted = true;
        return true;
    }
    if (ap != 0 || !(m_ctrlStat & debugPowerRequest))
        return false;
    switch (reg) {
    case 0x00:
        // Keeps only the size and increment fields, so other bits read back as 0.
        m_csw = value & 0x37;
        return true;
    case 0x04:
        m_tar = value;
        return true;
    case 0x0C: {
        if ((m_csw & 0x7) > 2)
            return false;
        const unsigned size = 1u << (m_csw & 0x3);
        // The reverse of the lane shift in apRead(): a byte for an address ending in 2 is taken
        // from bits 16 to 23.
        const uint32_t data = size == 4 ? value : value >> ((m_tar & 3) * 8);
        // The word case is separate because shifting a 32-bit value by 32 is undefined.
        const uint32_t mask = size == 4 ? 0xFFFFFFFFu : (1u << (size * 8)) - 1;
        if (!writeMemory(m_tar, size, data & mask))
            return false;
        if ((m_csw & 0x30) == 0x10)
            m_tar = (m_tar & ~0x3FFu) | ((m_tar + size) & 0x3FF);
        return true;
    }
    default:
        return false;
    }
}

} // namespace Simulation
