/*
 * Gives FPGA video blocks access to their register window by word index. All reads and writes pass
 * through the two handle calls here, which turn the index into a byte offset; setGo and
 * waitForBits are built on them. A block must be opened first, which also runs its own
 * initialisation.
 */
#include "hardware/VideoComponent.h"

#include "os/threads/Clock.h"
#include "vortan_core/Log.h"

namespace Nerin {

bool VideoComponent::open(uint32_t region, uint64_t offset, uint32_t size)
{
    if (!m_handle.open(region, offset, size))
        return false;
    // Virtual, and called after the window opened, so an override may already use the registers.
    initialise();
    return true;
}

uint32_t VideoComponent::readRegister(unsigned index) const
{
    uint32_t value = 0;
    return readRegister(index, value) ? value : 0;
}

bool VideoComponent::readRegister(unsigned index, uint32_t &value) const
{
    // Registers are 4 bytes wide: index 11 is byte offset 44.
    return m_handle.read(4 * index, value);
}

bool VideoComponent::writeRegister(unsigned index, uint32_t value) const
{
    return m_handle.write(4 * index, value);
}

bool VideoComponent::setGo(bool go) const
{
    uint32_t control = 0;
    if (!readRegister(0, control))
        return false;
    // The other bits are kept: 0x6 becomes 0x7 with go and returns to 0x6 without it.
    return writeRegister(0, go ? control | 1u : control & ~1u);
}

bool VideoComponent::waitForBits(const char *block, unsigned index, uint32_t mask, uint32_t expected,
                                 const std::function<void()> &between) const
{
    const uint64_t start = monotonicMs();
    uint32_t value = 0;
    for (int reads = 1;; ++reads) {
        if (!readRegister(index, value)) {
            debugPrintf("%s: reading register %u failed while waiting for it\n", block, index);
            return false;
        }
        // expected must lie within mask: bits outside it are cleared before comparing, so they
        // could never match.
        if ((value & mask) == expected)
            return true;
        // Both bounds must pass: the clock alone could end the wait after one read on a loaded
        // machine, the count alone after a few microseconds on a fast one.
        if (reads >= WaitMinReads && monotonicMs() - start >= WaitMs)
            break;
        // Skipped after the read that ends the wait.
        if (between)
            between();
    }
    debugPrintf("%s: register %u stayed 0x%08x (bits 0x%08x never became 0x%08x) for %u ms\n", block, index, value,
                mask, expected, unsigned(monotonicMs() - start));
    return false;
}

} // namespace Nerin
