// The PCIe bridge's address translation table and the DMA mask that matches it.

#include "DriverApi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Checks that entry i of the translation table is i times the page size, which is 4 GiB divided by
// the number of entries, and that the DMA mask covers what the table maps. This test reads the
// written table back from simulated BAR memory; the other compares computed values alone.
TEST(A2pTest, ThirtyTwoBitTableMapsTheFirstFourGibOneToOne)
{
    fake::Kernel &kernel = fake::Kernel::get();
    kernel.reset();
    // Room for 512 entries of 8 bytes after offset 0x1000. The 0xFF fill makes a stray write below
    // the table visible.
    std::vector<uint8_t> bar(0x1000 + 512 * 8, 0xFF);
    kernel.addMmioRange(bar.data(), bar.size());
    a2p_table table{bar.data(), 0x1000, 512, 0};
    EXPECT_EQ(a2p_page_size(&table), 0x800000u);
    EXPECT_EQ(a2p_initialise(&table), 0);
    auto entry = [&](unsigned i) {
        uint32_t low, high;
        std::memcpy(&low, bar.data() + 0x1000 + 8 * i, 4);
        std::memcpy(&high, bar.data() + 0x1000 + 8 * i + 4, 4);
        return static_cast<uint64_t>(high) << 32 | low;
    };
    EXPECT_EQ(entry(0), 0u);
    EXPECT_EQ(entry(1), 0x800000u);
    // 511 * 0x800000, the last page below 4 GiB.
    EXPECT_EQ(entry(511), 0xFF800000u);
    EXPECT_EQ(bar[0xFFF], 0xFF) << "nothing written before the table";
    EXPECT_EQ(a2p_dma_mask(&table), DMA_BIT_MASK(32));
    EXPECT_THAT(kernel.faults(), ::testing::IsEmpty());
}

TEST(A2pTest, EntriesAndMasksOfOtherTables)
{
    struct
    {
        u16 entries;
        u8 address64;
        u64 pageSize;
        u64 entry3;
        u64 mask;
    } cases[] = {
        {512, 0, 0x800000, 0x1800000, DMA_BIT_MASK(32)},
        {1024, 0, 0x400000, 0xC00000, DMA_BIT_MASK(32)},
        {3, 0, 0x55555555, 0xFFFFFFFC, DMA_BIT_MASK(31)}, // pages not a power of two: the low bits are the space
        {512, 1, 0, 1, 0}, // 64-bit addressing maps nothing one to one
        {0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        // The base may be null because these three functions work from the entry count and
        // address64, without register access.
        a2p_table table{nullptr, 0, c.entries, c.address64};
        EXPECT_EQ(a2p_page_size(&table), c.pageSize) << c.entries;
        EXPECT_EQ(a2p_entry_value(&table, 3), c.entry3) << c.entries;
        EXPECT_EQ(a2p_dma_mask(&table), c.mask) << c.entries;
    }
}

} // namespace
