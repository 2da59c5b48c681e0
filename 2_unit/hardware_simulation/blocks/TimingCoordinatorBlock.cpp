/*
 * Registers are passed through to the BAR's shared store, except the output rate, which is worked
 * out afresh at each read and ignores writes.
 */
#include "hardware_simulation/blocks/TimingCoordinatorBlock.h"

namespace Simulation {

namespace {

constexpr uint64_t timingRegister(unsigned index)
{
    return TimingCoordinatorBlock::Offset + 4 * uint64_t(index);
}

} // namespace

uint32_t TimingCoordinatorBlock::read(uint64_t offset)
{
    if (offset == OutputRate) {
        return outputRate();
    }
    return m_bar0.get(Offset + offset);
}

void TimingCoordinatorBlock::write(uint64_t offset, uint32_t value)
{
    if (offset != OutputRate) {
        m_bar0.set(Offset + offset, value);
    }
}

uint32_t TimingCoordinatorBlock::outputRate() const
{
    const uint32_t source = m_bar0.get(Offset + SelectedSource);
    const uint32_t freeRunning = m_bar0.get(timingRegister(1));
    // Source 0 has no rate of its own, and a number out of range must not index past the sources'
    // registers.
    if (source == 0 || source >= Sources) {
        return freeRunning;
    }
    // Each source has four registers: source 2 has its rate in register 9 and its measured flag in
    // 11.
    const bool measured = m_bar0.get(timingRegister(4 * source + 3)) != 0;
    const uint32_t rate = m_bar0.get(timingRegister(4 * source + 1));
    return measured && rate != 0 ? rate : freeRunning;
}

} // namespace Simulation
