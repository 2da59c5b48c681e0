/*
 * Host register writes drive a small frame state machine that reads and writes the word stores of
 * two chips. A control write opens or closes a frame and restarts its word count; each transmitted
 * word is then taken by its position as command, address or data. The reply waits in the receive
 * register until the next word is transmitted. Tests reach the same chip stores directly, without
 * the frame protocol and without adding to its counts.
 */
#include "hardware_simulation/blocks/SdiRxSpi.h"

namespace Simulation {

namespace {

constexpr uint16_t spiReadFlag = 0x8000;
constexpr uint16_t spiCommandMarker = 0x2000;

} // namespace

uint16_t SdiRxSpi::word(unsigned chip, uint32_t address) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (chip >= Chips)
        return 0;
    // Looked up with find because operator[] would insert an entry, which a const method cannot
    // do.
    const auto found = m_chips[chip].words.find(address);
    return found == m_chips[chip].words.end() ? 0 : found->second;
}

void SdiRxSpi::setWord(unsigned chip, uint32_t address, uint16_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (chip < Chips)
        m_chips[chip].words[address] = value;
}

int SdiRxSpi::writes(unsigned chip) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return chip < Chips ? int(m_chips[chip].written.size()) : 0;
}

std::vector<uint32_t> SdiRxSpi::writtenAddresses(unsigned chip) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return chip < Chips ? m_chips[chip].written : std::vector<uint32_t>();
}

int SdiRxSpi::reads(unsigned chip) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return chip < Chips ? m_chips[chip].reads : 0;
}

int SdiRxSpi::protocolErrors() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_protocolErrors;
}

uint32_t SdiRxSpi::read(uint64_t offset)
{
    std::lock_guard<std::mutex> lock(m_lock);
    switch (offset) {
    case Receive:
        return m_receive;
    case Status:
        return m_status;
    case Control:
        return m_inFrame ? HoldSelect : 0;
    case Select:
        return m_select;
    default:
        return 0;
    }
}

void SdiRxSpi::write(uint64_t offset, uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    switch (offset) {
    case Transmit:
        transmit(uint16_t(value));
        break;
    case Status:
        m_status = value & Ready;
        break;
    case Control:
        m_inFrame = value & HoldSelect;
        // Restarting the count here lets a new frame begin with a command even if the last one was
        // cut short.
        m_frameWords = 0;
        break;
    case Select:
        m_select = value;
        break;
    default:
        break;
    }
}

// Runs with m_lock already held by write(); locking it again here would deadlock, as the mutex is
// not recursive.
void SdiRxSpi::transmit(uint16_t word)
{
    m_status |= Ready;
    m_receive = 0;
    // The mask is looked at for every word, so the data word goes to the chip selected at that
    // moment. A mask of 3 selects both chips and gives -1.
    const int chip = m_select == 1 ? 0 : m_select == 2 ? 1 : -1;
    if (!m_inFrame || chip < 0 || m_frameWords >= 3) {
        ++m_protocolErrors;
        return;
    }
    switch (m_frameWords++) {
    case 0:
        m_command = word;
        if (!(word & spiCommandMarker))
            ++m_protocolErrors;
        break;
    case 1:
        // Example: command 0x2001 and then 0x2345 give address 0x12345.
        m_address = uint32_t(m_command & 0x7F) << 16 | word;
        break;
    default:
        // The bad command was counted when it came, so its data word is dropped without a second
        // error.
        if (!(m_command & spiCommandMarker))
            break;
        if (m_command & spiReadFlag) {
            const auto found = m_chips[chip].words.find(m_address);
            m_receive = found == m_chips[chip].words.end() ? 0 : found->second;
            ++m_chips[chip].reads;
        } else {
            m_chips[chip].words[m_address] = word;
            m_chips[chip].written.push_back(m_address);
        }
        break;
    }
}

} // namespace Simulation
