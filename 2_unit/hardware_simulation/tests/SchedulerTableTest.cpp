#include "hardware_simulation/blocks/SchedulerTable.h"

#include <gtest/gtest.h>

namespace {

using Simulation::SchedulerTable;

// A program that rebuilds its colour table at every brightness change commits thousands of
// tables an hour: the block keeps the latest ones, in order, and its memory stays bounded.
TEST(SchedulerTableTest, KeepsTheLatestCommitsAndModesOnly)
{
    SchedulerTable table;
    const uint32_t written = 3 * SchedulerTable::KeptEntries + 5;
    for (uint32_t n = 0; n < written; ++n) {
        table.write(0x000, n);
        table.write(4 * (SchedulerTable::Words - 1), ~n);
        table.write(SchedulerTable::ModeRegister, n & 0xFF);
        table.write(SchedulerTable::CommitRegister, 1);
    }
    const std::vector<SchedulerTable::Table> commits = table.commits();
    ASSERT_EQ(commits.size(), SchedulerTable::KeptEntries);
    const std::vector<uint8_t> modes = table.modes();
    ASSERT_EQ(modes.size(), SchedulerTable::KeptEntries);
    const uint32_t first = written - uint32_t(SchedulerTable::KeptEntries);
    for (size_t i = 0; i < commits.size(); ++i) {
        EXPECT_EQ(commits[i][0], first + i) << i;
        EXPECT_EQ(commits[i][SchedulerTable::Words - 1], ~uint32_t(first + i)) << i;
        EXPECT_EQ(modes[i], uint8_t((first + i) & 0xFF)) << i;
    }
    EXPECT_EQ(table.wordsWrittenSinceCommit(), 0);
}

} // namespace
