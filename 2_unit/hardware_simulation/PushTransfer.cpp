#include "hardware_simulation/PushTransfer.h"

#include <algorithm>
#include <cstring>

namespace Simulation {

PushTransfer::PushTransfer(unsigned slot, uint32_t bufferIndex, uint8_t *buffer, uint32_t size, Completion completion)
    : m_slot(slot), m_bufferIndex(bufferIndex), m_size(size), m_buffer(buffer), m_completion(std::move(completion))
{ }

bool PushTransfer::fill(const uint8_t *data, uint32_t length, uint32_t offset)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_running || !m_buffer)
        return false;
    // An empty push may come without data at all (a null pointer memcpy must not see).
    if (length > 0 && offset < m_size)
        std::memcpy(m_buffer + offset, data, std::min(length, m_size - offset));
    return true;
}

bool PushTransfer::complete(uint32_t bytes)
{
    Completion completion;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_running)
            return false;
        m_running = false;
        m_buffer = nullptr;
        completion = std::move(m_completion);
    }
    return completion(std::min(bytes, m_size));
}

bool PushTransfer::isRunning() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_running;
}

void PushTransfer::stop()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_running = false;
    m_buffer = nullptr;
    m_completion = nullptr;
}

} // namespace Simulation
