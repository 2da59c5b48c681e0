/*
 * A mode request starts a countdown that only host reads of the mode register advance; when it
 * runs out, the requested mode becomes the current one. Delivery writes are just counted, and a
 * separate decoder logs the transfers into the image region under its own lock.
 */
#include "hardware_simulation/blocks/SidController.h"

namespace Simulation {

void SidController::setFollowReads(int reads)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Applies from the next request on; a countdown under way keeps its length.
    m_followReads = reads < 0 ? 0 : reads;
}

void SidController::setBufferOffset(uint32_t offset)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_bufferOffset = offset;
}

std::vector<uint32_t> SidController::requestedModes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests;
}

// Unlike a host read of register 0x0, this leaves the countdown alone, so a test can look without
// moving the mode.
uint32_t SidController::currentMode() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_current;
}

int SidController::deliveries() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_deliveries;
}

int SidController::malformedDeliveries() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_malformed;
}

uint32_t SidController::read(uint64_t offset)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (offset == 0x0) {
        // The count drops before the mode is returned, so with a follow count of 1 the first read
        // already shows the new mode.
        if (m_readsUntilFollowed > 0 && --m_readsUntilFollowed == 0)
            m_current = m_requested;
        return m_current;
    }
    if (offset == 0x4)
        return m_bufferOffset;
    return 0;
}

void SidController::write(uint64_t offset, uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (offset == 0x0) {
        m_requested = value;
        m_requests.push_back(value);
        // A second request before the first is followed replaces it and restarts the count.
        m_readsUntilFollowed = m_followReads; // 0: never
    } else if (offset == 0x4) {
        if (value == 1)
            ++m_deliveries;
        else
            ++m_malformed;
    }
}

// The bytes themselves are not kept, only where they went and how many there were.
void SidImageDecoder::written(uint64_t offset, const uint8_t *, size_t length)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_transfers.push_back({offset, length});
}

std::vector<SidImageDecoder::Transfer> SidImageDecoder::transfers() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_transfers;
}

void SidImageDecoder::clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_transfers.clear();
}

} // namespace Simulation
