#pragma once
// The FPGA's video switch (BAR 0 at 0x4A180, 0x80 bytes).
//   0x00  control
//   0x08  interrupt: reads 1 once a committed switch is done; a write of 0 clears it
//   0x0C  commit: a write of 1 switches output 0 to the source in 0x10 and raises the interrupt
//   0x10  source of output 0 (0 none, 1 HDMI input, 2 SDI input)
// Other registers keep what is written. The switch is done at once (the real block waits for the
// end of the frame).
//
// Threads: any thread may call.

#include "hardware_simulation/RegisterBlock.h"

#include <mutex>

namespace Simulation {

class VideoSwitchBlock : public StoredRegisterBlock
{
public:
    static constexpr unsigned Bar = 0;
    static constexpr uint64_t Offset = 0x4A180;
    static constexpr uint64_t Bytes = 0x80;
    static constexpr uint64_t Interrupt = 0x08;
    static constexpr uint64_t Commit = 0x0C;
    static constexpr uint64_t Source = 0x10;

    // The source output 0 shows, 0 before the first commit.
    uint32_t routedSource() const;
    int commits() const;

    uint32_t read(uint64_t offset) override;
    void write(uint64_t offset, uint32_t value) override;

private:
    mutable std::mutex m_lock;
    uint32_t m_routed = 0;
    bool m_done = false;
    int m_commits = 0;
};

} // namespace Simulation
