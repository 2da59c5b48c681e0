/*
 * Models the registers of an I/O expander and derives its pin levels from them. A bus transfer
 * selects a register, writes to it and reads it back under one lock, so no other transfer can move
 * the pointer in between; afterwards it reports the driven pins to the callback.
 */
#include "hardware_simulation/GpioExpander.h"

namespace Simulation {

GpioExpander::GpioExpander(uint8_t strapped) : m_strapped(strapped) { }

uint8_t GpioExpander::registerValue(uint8_t index) const
{
    switch (index & 3) {
    case 0:
        // With output 0xF0, configuration 0x0F, strapped 0xA5 and polarity 0x01, the outputs give
        // 0xF0 and the inputs 0x05; together 0xF5, inverted to 0xF4.
        return uint8_t(((m_output & ~m_configuration) | (m_strapped & m_configuration)) ^ m_polarity);
    case 1:
        return m_output;
    case 2:
        return m_polarity;
    default:
        return m_configuration;
    }
}

bool GpioExpander::transfer(const std::vector<uint8_t> &written, size_t readLength, std::vector<uint8_t> &read)
{
    std::function<void(uint8_t)> callback;
    uint8_t high = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        transferLocked(written, readLength, read);
        if (written.size() > 1) {
            // The callback and its value are copied under the lock and used after it, so the
            // callback may call this object without deadlock.
            callback = m_onDrivenHigh;
            high = uint8_t(m_output & ~m_configuration);
        }
    }
    if (callback)
        callback(high);
    return true;
}

void GpioExpander::transferLocked(const std::vector<uint8_t> &written, size_t readLength, std::vector<uint8_t> &read)
{
    if (!written.empty())
        m_pointer = written[0] & 3;
    // The pointer does not advance, so of several data bytes the last one stays. Data for register
    // 0 is dropped.
    for (size_t i = 1; i < written.size(); i++) {
        if (m_pointer == 1)
            m_output = written[i];
        else if (m_pointer == 2)
            m_polarity = written[i];
        else if (m_pointer == 3)
            m_configuration = written[i];
    }
    // Without written bytes the pointer of an earlier transfer still applies, and every byte read
    // has the same value.
    read.assign(readLength, registerValue(m_pointer));
}

void GpioExpander::onDrivenHigh(std::function<void(uint8_t pins)> callback)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_onDrivenHigh = std::move(callback);
}

uint8_t GpioExpander::drivenHigh() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return uint8_t(m_output & ~m_configuration);
}

uint8_t GpioExpander::pins() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return uint8_t((m_output & ~m_configuration) | (m_strapped & m_configuration));
}

uint8_t GpioExpander::outputs() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_output;
}

uint8_t GpioExpander::configuration() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_configuration;
}

void GpioExpander::setStrapped(uint8_t levels)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_strapped = levels;
}

} // namespace Simulation
