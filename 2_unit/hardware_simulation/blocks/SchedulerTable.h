#pragma once
// The table window of the FPGA's panel-output scheduler (BAR 0 at 0xA0000, 2048 bytes): 354
// 32-bit words of the output colour table at 0x000 to 0x584, the colour table mode byte at 0x7F8,
// and 0x7FC, where a write of 1 commits the words written so far as the active table.
//
// Threads: any thread may call.

#include "hardware_simulation/RegisterBlock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace Simulation {

class SchedulerTable : public StoredRegisterBlock
{
public:
    static constexpr unsigned Bar = 0;
    static constexpr uint64_t Offset = 0xA0000;
    static constexpr uint64_t Bytes = 0x800;
    static constexpr size_t Words = 354;
    static constexpr uint64_t ModeRegister = 0x7F8;
    static constexpr uint64_t CommitRegister = 0x7FC;
    static constexpr size_t KeptEntries = 64;

    using Table = std::array<uint32_t, Words>;

    // The latest committed tables (at most KeptEntries), oldest first.
    std::vector<Table> commits() const;
    // Word writes since the last commit.
    int wordsWrittenSinceCommit() const;
    // The latest values written to the mode byte (at most KeptEntries), in order.
    std::vector<uint8_t> modes() const;

    void write(uint64_t offset, uint32_t value) override;

private:
    mutable std::mutex m_lock;
    Table m_words{};
    int m_sinceCommit = 0;
    std::deque<Table> m_commits;
    std::deque<uint8_t> m_modes;
};

} // namespace Simulation
