#pragma once
// The base of every block of the FPGA video path: one register window of the FPGA board device,
// word-indexed access to it (register n at byte 4 n), and a per-class initialisation hook that
// runs once, right after the window opened. Register failures never raise: the handle reports
// misuse on standard error, and a failed read yields 0 through readRegister.
//
// Waits on a block's bits are bounded (waitForBits): at least WaitMinReads reads and WaitMs
// milliseconds, so that a stuck bit never holds the engine's 40 ms tick; a time-out or a failed
// read logs one line naming the block and the register.
//
// Threads: one thread at a time (the engine thread); no locking.

#include "hardware/RegisterHandle.h"

#include <cstdint>
#include <functional>

namespace Nerin {

class VideoComponent
{
public:
    static constexpr uint64_t WaitMs = 10;
    static constexpr int WaitMinReads = 64;

    VideoComponent() = default;
    // Components live by value in the pipeline and are destroyed by their static type.
    ~VideoComponent() = default;
    VideoComponent(const VideoComponent &) = delete;
    VideoComponent &operator=(const VideoComponent &) = delete;

    // size bytes at offset of region; runs initialise when the window opened. A second open of an
    // open component is refused by the handle.
    bool open(uint32_t region, uint64_t offset, uint32_t size);
    bool isOpen() const { return m_handle.isOpen(); }

    // 0 when the read fails.
    uint32_t readRegister(unsigned index) const;
    // False when the read fails; value is then left alone.
    bool readRegister(unsigned index, uint32_t &value) const;
    bool writeRegister(unsigned index, uint32_t value) const;
    // Read-modify-write of bit 0 of register 0; nothing is written when the read fails.
    bool setGo(bool go) const;

protected:
    virtual void initialise() { }

    // Reads register index until (value & mask) == expected, calling between (when given) after
    // each read that does not match. False on a time-out or a failed read, after one log line
    // "<block>: ..." naming the register.
    bool waitForBits(const char *block, unsigned index, uint32_t mask, uint32_t expected,
                     const std::function<void()> &between = {}) const;

private:
    Hardware::RegisterHandle m_handle;
};

} // namespace Nerin
