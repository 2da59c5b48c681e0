#pragma once
// The FPGA's video scaler (BAR 0 at 0x4A400, 0x200 bytes).
//   0x00  control: bit 0 go, the block runs while set
//   0x04  status: bit 0 busy; after go is cleared the block finishes its frame: busy reads 1 for
//         a number of reads (a setting of the simulation, 2 by default), then 0
//   0x0C, 0x10  output width and height
//   0x30, 0x34  phase commit, horizontal and vertical: writing phase n (0 to 15) takes the twelve
//         taps in 0x38 to 0x64 as that phase's coefficients
// Other registers keep what is written. A phase committed while the block runs or is still busy
// is taken all the same and counted, since the real block would use a half-written table.
//
// Threads: any thread may call.

#include "hardware_simulation/RegisterBlock.h"

#include <array>
#include <mutex>

namespace Simulation {

class VideoScalerBlock : public StoredRegisterBlock
{
public:
    static constexpr unsigned Bar = 0;
    static constexpr uint64_t Offset = 0x4A400;
    static constexpr uint64_t Bytes = 0x200;
    static constexpr uint64_t Control = 0x00;
    static constexpr uint64_t Status = 0x04;
    static constexpr uint64_t HorizontalCommit = 0x30;
    static constexpr uint64_t VerticalCommit = 0x34;
    static constexpr uint64_t FirstTap = 0x38;
    static constexpr int Taps = 12;
    static constexpr int Phases = 16;
    using Table = std::array<std::array<int32_t, Taps>, Phases>;

    void setBusyReads(int reads);
    // direction 0 horizontal, 1 vertical.
    Table coefficients(int direction) const;
    int phaseCommits(int direction) const;
    int commitsWhileRunning() const;
    bool running() { return registers().get(Control) & 1; }

    uint32_t read(uint64_t offset) override;
    void write(uint64_t offset, uint32_t value) override;

private:
    mutable std::mutex m_lock;
    int m_busyReads = 2;
    int m_busyLeft = 0;
    std::array<Table, 2> m_tables{};
    std::array<int, 2> m_commits{};
    int m_commitsWhileRunning = 0;
};

} // namespace Simulation
