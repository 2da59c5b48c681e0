/*
 * Simulates the I2C devices of an HDMI board, the masters that reach them and the status bits
 * derived from them. A host queues bytes, writes a command, and the master hands the bytes to the
 * device at that address and queues its answer. Chip writes feed back into the status: a receiver
 * reset gives receiver lock, and a synthesiser calibration, once its unsettled reads are used up,
 * gives transmitter lock. Each object has its own mutex; the board takes a chip's lock while
 * holding its own, so a chip must not call back into the board.
 */
#include "hardware_simulation/blocks/HdmiBoard.h"

#include "hardware_simulation/Board.h"

namespace Simulation {

// ----- RegisterFileChip

bool RegisterFileChip::transfer(const std::vector<uint8_t> &written, size_t readLength, std::vector<uint8_t> &read)
{
    // Held through the whole transfer, including the written() hook; an override that locks m_lock
    // again would deadlock.
    std::lock_guard<std::mutex> lock(m_lock);
    if (!written.empty()) {
        m_pointer = written[0];
        for (size_t n = 1; n < written.size(); ++n) {
            // The 8-bit pointer wraps, so a burst that starts at 0xFF goes on at register 0x00.
            const uint8_t index = m_pointer++;
            // Must come before the store below, since it compares with the old value. Writes to
            // other registers between the 0x0A and the 0x02 do not prevent the count.
            if (index == 0x09 && written[n] == 0x02 && m_registers[index] == 0x0A)
                ++m_resets;
            m_registers[index] = written[n];
            m_writes.emplace_back(index, written[n]);
            this->written(index, written[n]);
        }
    }
    read.clear();
    // Reading does not move m_pointer, so a repeated read without a new pointer returns the same
    // registers. After sending 0x10 and one data byte, reading starts at 0x11.
    for (size_t n = 0; n < readLength; ++n)
        read.push_back(m_registers[uint8_t(m_pointer + n)]);
    return true;
}

uint8_t RegisterFileChip::reg(uint8_t index) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_registers[index];
}

void RegisterFileChip::setReg(uint8_t index, uint8_t value)
{
    // Changes the register only: no entry in the write log, no reset counted and no written()
    // hook.
    std::lock_guard<std::mutex> lock(m_lock);
    m_registers[index] = value;
}

std::vector<std::pair<uint8_t, uint8_t>> RegisterFileChip::writes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_writes;
}

void RegisterFileChip::clearWrites()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_writes.clear();
}

int RegisterFileChip::resets() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_resets;
}

// ----- ClockSynthesiserChip

void ClockSynthesiserChip::written(uint8_t index, uint8_t value)
{
    // Runs under the lock that transfer() holds. Another start while unsettled gives the full
    // count of reads again.
    if (index == 0x88 && (value & 0x40)) {
        m_started = true;
        m_readsLeft = SettleReads;
    }
}

bool ClockSynthesiserChip::calibrationStarted() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_started;
}

bool ClockSynthesiserChip::isSettled() const
{
    // Only takeUnsettled() lowers the count, so transmitter lock does not come until the host has
    // read status register 5 three times.
    std::lock_guard<std::mutex> lock(m_lock);
    return m_started && m_readsLeft == 0;
}

bool ClockSynthesiserChip::takeUnsettled()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_readsLeft > 0) {
        --m_readsLeft;
        return true;
    }
    return false;
}

void ClockSynthesiserChip::forget()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_started = false;
    m_readsLeft = 0;
}

// ----- EdidEeprom

bool EdidEeprom::transfer(const std::vector<uint8_t> &written, size_t readLength, std::vector<uint8_t> &read)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Unlike the register chips, no address is kept between transfers, so a transfer without an
    // address byte is refused.
    if (written.empty())
        return false;
    uint8_t address = written[0];
    if (written.size() > 1) {
        ++m_writes;
        // Only transfers with data use up a corruption; sending just an address to read back does
        // not. A corrupted 0x55 is stored as 0xAA.
        const bool corrupt = m_corrupt > 0;
        if (corrupt)
            --m_corrupt;
        for (size_t n = 1; n < written.size(); ++n)
            m_bytes[address++] = corrupt ? uint8_t(~written[n]) : written[n];
    }
    read.clear();
    // Starts at the address sent, not behind the bytes just written, so a combined write and read
    // returns the new data.
    for (size_t n = 0; n < readLength; ++n)
        read.push_back(m_bytes[uint8_t(written[0] + n)]);
    return true;
}

std::array<uint8_t, 256> EdidEeprom::contents() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bytes;
}

void EdidEeprom::setContents(const std::array<uint8_t, 256> &bytes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_bytes = bytes;
}

void EdidEeprom::corruptWrites(int count)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_corrupt = count;
}

int EdidEeprom::writeTransfers() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_writes;
}

// ----- I2cMasterBlock

void I2cMasterBlock::connect(uint8_t address, std::shared_ptr<I2cDevice> device)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_devices[address] = std::move(device);
}

void I2cMasterBlock::failTransfers(uint8_t code, int count)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The status word has four bits for the code, hence the mask.
    m_failCode = code & 0xF;
    m_failCount = count;
}

int I2cMasterBlock::transfers() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_transfers;
}

uint32_t I2cMasterBlock::read(uint64_t offset)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (offset == 0x00)
        return m_status;
    if (offset == 0x04) {
        if (m_received.empty())
            return 0;
        // Each read uses up a byte, so reading the data register twice gives two different
        // positions of the answer.
        const uint8_t byte = m_received.front();
        m_received.pop_front();
        return byte;
    }
    return m_timing.get(offset);
}

void I2cMasterBlock::write(uint64_t offset, uint32_t value)
{
    std::shared_ptr<I2cDevice> device;
    std::vector<uint8_t> sent;
    size_t receiveCount = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (offset == 0x04) {
            m_send.push_back(uint8_t(value));
            return;
        }
        if (offset != 0x00) {
            m_timing.set(offset, value);
            return;
        }
        if (value == 0) {
            m_send.clear();
            m_received.clear();
            m_status = 0;
            return;
        }
        ++m_transfers;
        // Example: 0x403D0 addresses device 0x50, sends 1 byte and receives 2. A count without its
        // enable bit is taken as 0.
        const size_t sendCount = (value & 0x80) ? (value >> 9) & 0xFF : 0;
        receiveCount = (value & 0x100) ? (value >> 17) & 0xFF : 0;
        if (m_failCount > 0) {
            --m_failCount;
            // Done is set on failure too, so the host has to check the code: 2 gives status 5. The
            // queued bytes stay, and a retry that queues them again without writing 0 first sends
            // the old ones.
            m_status = 1 | uint32_t(m_failCode) << 1;
            return;
        }
        if (m_send.size() < sendCount) {
            m_status = 1 | 3u << 1;
            return;
        }
        sent.assign(m_send.begin(), m_send.begin() + long(sendCount));
        // Taken off before the device lookup, so an address that nobody answers still uses up its
        // bytes.
        m_send.erase(m_send.begin(), m_send.begin() + long(sendCount));
        const auto found = m_devices.find(uint8_t(value & 0x7F));
        if (found == m_devices.end()) {
            m_status = 1 | 2u << 1;
            return;
        }
        device = found->second;
    }
    std::vector<uint8_t> received;
    // Called without m_lock, so the block can be read meanwhile; until the transfer ends it shows
    // the previous status.
    const bool acknowledged = device->transfer(sent, receiveCount, received);
    std::lock_guard<std::mutex> lock(m_lock);
    if (!acknowledged) {
        m_status = 1 | 2u << 1;
        return;
    }
    // Replaces the queue, so unread bytes of an earlier transfer are dropped.
    m_received.assign(received.begin(), received.end());
    m_status = 1;
}

// ----- HdmiBoard

HdmiBoard::HdmiBoard()
{
    masterA->connect(Receiver, receiver);
    masterA->connect(Transmitter, transmitter);
    masterA->connect(Synthesiser, synthesiser);
    masterB->connect(ModeDevice, modeDevice);
    masterC->connect(BoardDevice, boardDevice);
    masterC->connect(Eeprom, eeprom);
}

void HdmiBoard::setSourcePresent(bool present)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Only a change from absent to present takes a new baseline. With 3 resets counted by then,
    // the receiver locks at the fourth; setting present again does not unlock it.
    if (present && !m_present)
        m_resetsAtPresence = receiver->resets();
    if (!present && m_present)
        synthesiser->forget();
    m_present = present;
}

void HdmiBoard::setSinkReady(bool ready)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sinkReady = ready;
}

void HdmiBoard::setTransmitterMode(uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_mode = value & 3;
}

void HdmiBoard::setMeasuredClock(uint32_t units100Hz)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Keeps 24 bits: 148.5 MHz is 1485000, and the largest value is 16777215, about 1677.7 MHz.
    m_clock = units100Hz & 0xFFFFFF;
}

bool HdmiBoard::receiverLocked() const
{
    // Takes no lock itself because statusBits() already holds the non-recursive mutex.
    return m_present && receiver->resets() > m_resetsAtPresence;
}

uint32_t HdmiBoard::statusBits(unsigned n)
{
    std::lock_guard<std::mutex> lock(m_lock);
    switch (n) {
    case 0:
        return m_present;
    case 1:
        return receiverLocked();
    case 2:
        return receiverLocked() && synthesiser->isSettled();
    case 3:
        return m_mode;
    case 4:
        return m_sinkReady;
    case 5:
        // This read has a side effect: it uses up one unsettled read and so moves register 2
        // towards locked.
        return synthesiser->takeUnsettled();
    case 6:
        return m_clock;
    default:
        return 0;
    }
}

void HdmiBoard::statusWritten(unsigned n, uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Writes to the other status registers are ignored.
    if (n == 7)
        m_edidMarks.push_back(value);
}

std::vector<uint32_t> HdmiBoard::edidMarks() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_edidMarks;
}

void attachHdmiBoard(Board &board, const std::shared_ptr<HdmiBoard> &hdmi)
{
    // The masters bring their connected devices with them; B and A fill 0x40000 to 0x4007F without
    // a gap, and C follows at 0x40100.
    board.attach(I2cMasterBlock::Bar, I2cMasterBlock::OffsetA, I2cMasterBlock::Bytes, hdmi->masterA);
    board.attach(I2cMasterBlock::Bar, I2cMasterBlock::OffsetB, I2cMasterBlock::Bytes, hdmi->masterB);
    board.attach(I2cMasterBlock::Bar, I2cMasterBlock::OffsetC, I2cMasterBlock::Bytes, hdmi->masterC);
}

} // namespace Simulation
