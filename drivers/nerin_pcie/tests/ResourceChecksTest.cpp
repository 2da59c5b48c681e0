// The checks of requests that come from user space, on their own: ranges, register offsets,
// transfers, mmap spans, the ring index and the sorted window list. Values near the top of
// their types catch sums that wrap.

#include "DriverApi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The largest 64-bit value. Sums beyond it wrap to small numbers: kMax64 + 2 is 1.
constexpr u64 kMax64 = ~0ull;

// A range fits when its exclusive end is at most the limit, computed without wrapping. For kMax64
// and length 2 a plain sum would be 1 and look fine below 16. An empty range may start at the
// limit (16 of 16) but not past it (17).
TEST(ResourceChecksTest, RangeWithin)
{
    struct
    {
        u64 offset, length, limit;
        bool within;
    } cases[] = {
        {0, 0, 0, true},
        {0, 16, 16, true},
        {1, 16, 16, false},
        {16, 0, 16, true},
        {17, 0, 16, false},
        {kMax64, 2, 16, false},
        {8, kMax64, 16, false},
        {kMax64 - 1, 1, kMax64, true},
        {kMax64, 1, kMax64, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nerin_range_within(c.offset, c.length, c.limit), c.within) << c.offset << " + " << c.length;
}

// Four bytes from the offset must fit, with no demand for alignment: 0x1FC + 4 just reaches 0x200,
// and 0xFFFFFFFB + 4 just reaches 0xFFFFFFFF. Sizes below 4 hold no word, so computing size - 4
// without a check would wrap for 3 and 0.
TEST(ResourceChecksTest, RegisterOffsetLeavesRoomForAWord)
{
    struct
    {
        u32 offset, size;
        bool ok;
    } cases[] = {
        {0, 4, true},
        {0, 3, false},
        {0x1FC, 0x200, true},
        {0x1FD, 0x200, false},
        {0x200, 0x200, false},
        {0xFFFFFFFC, 0x200, false},
        {0xFFFFFFFF, 0xFFFFFFFF, false},
        {0xFFFFFFFB, 0xFFFFFFFF, true},
        {0, 0, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nerin_register_offset_ok(c.offset, c.size), c.ok) << c.offset << " in " << c.size;
}

// Only one end of a transfer is an offset into the 4096-byte buffer: the source for direction 0,
// the destination for direction 1. That end is bounded, the other is a board address and may be
// large. An overlong length gives -EFAULT in direction 1 but -EINVAL in direction 0, so both codes
// are pinned.
TEST(ResourceChecksTest, TransferRanges)
{
    // This test has no fixture, so it resets the shared kernel itself.
    fake::Kernel::get().reset();
    struct
    {
        u32 length, direction;
        u64 source, destination;
        int expected;
    } cases[] = {
        {0, 0, 0, 0, -1},
        {4096, 0, 0, 0x100000000ull, 0},
        {4096, 1, 0x100000000ull, 0, 0},
        {4097, 1, 0, 0, -EFAULT},
        {4097, 0, 0, 0, -EINVAL},
        {16, 0, 4080, 0, 0},
        {16, 0, 4081, 0, -EINVAL},
        {16, 1, 0, 4081, -EINVAL},
        {16, 1, 4081, 0, 0}, // the source is a board address
        {16, 0, kMax64 - 8, 0, -EINVAL},
        {16, 1, 0, kMax64 - 8, -EINVAL},
    };
    for (const auto &c : cases) {
        // The fields are filled in their order: length, direction, source, destination. Near the
        // top, kMax64 - 8 + 16 would wrap to 7 and seem to fit.
        nerin_dma_transfer t{c.length, c.direction, c.source, c.destination};
        EXPECT_EQ(nerin_check_transfer(&t, 4096), c.expected) << c.length << " " << c.source << " " << c.destination;
    }
}

// The offset counts pages and the length bytes, so page 1 with 4096 bytes ends exactly at 8192.
// Both huge page offsets become 2^64 - 4096 when shifted to bytes, and adding 4096 would wrap to
// 0.
TEST(ResourceChecksTest, MmapSpanStaysInsideTheBuffer)
{
    struct
    {
        u64 bytes;
        unsigned long pgoff, length;
        bool ok;
    } cases[] = {
        {8192, 0, 8192, true}, {8192, 1, 4096, true}, {8192, 0, 12288, false},   {8192, 2, 4096, false},
        {8192, 2, 0, true},    {8192, 3, 0, false},   {8192, ~0ul, 4096, false}, {8192, ~0ul >> 12, 4096, false},
        {0, 0, 4096, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nerin_mmap_span_ok(c.bytes, c.pgoff, c.length), c.ok) << c.pgoff << " " << c.length;
}

// The index moves on before a buffer is used, so a ring starting at 0 fills buffer 1 first and
// reaches buffer 0 last.
TEST(ResourceChecksTest, RingIndexRunsOneTwoUpAndWraps)
{
    std::vector<u32> three;
    u32 index = 0;
    // Each result is fed back as the next input, as a running ring would do.
    for (int i = 0; i < 7; i++)
        three.push_back(index = nerin_ring_next_index(index, 3));
    EXPECT_THAT(three, ElementsAre(1, 2, 0, 1, 2, 0, 1));
    EXPECT_EQ(nerin_ring_next_index(0, 1), 0u);
    EXPECT_EQ(nerin_ring_next_index(0xFFFFFFFFu, 16), 0u) << "no overflow";
}

// Runs the window list without a driver around it. The lock is held throughout a test body,
// because adding and wiping both expect that.
class WindowListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kernel.reset();
        INIT_LIST_HEAD(&list);
        mutex_init(&lock);
        // TearDown releases this lock, so a test that unlocks in between has to lock again before
        // it ends.
        mutex_lock(&lock);
    }
    void TearDown() override
    {
        nerin_resource *entry;
        nerin_resource *next;
        // Wiping takes the entry out of the list and frees it, so the safe form of the loop
        // fetches the next entry beforehand.
        list_for_each_entry_safe(entry, next, &list, link) wipe_bar_resource(&lock, entry);
        mutex_unlock(&lock);
        EXPECT_THAT(kernel.held(), IsEmpty());
        EXPECT_THAT(kernel.faults(), IsEmpty());
    }
    // Passes a new window to the list. On success the list owns it until it is wiped; on refusal
    // it still belongs to the caller and is freed here, or TearDown would find it held.
    int add(u64 offset, u32 size)
    {
        auto *window = static_cast<nerin_resource *>(kzalloc(sizeof(nerin_resource), GFP_KERNEL));
        window->offset = offset;
        window->size = size;
        int result = add_bar_resource(&lock, &list, window);
        if (result)
            kfree(window);
        return result;
    }
    // The offsets in list order, which shows sorting and refused entries at once.
    std::vector<u64> offsets()
    {
        std::vector<u64> result;
        nerin_resource *entry;
        list_for_each_entry(entry, &list, link) result.push_back(entry->offset);
        return result;
    }
    fake::Kernel &kernel = fake::Kernel::get();
    list_head list;
    struct mutex lock;
};

// The five calls insert into an empty list, at the front, twice in the middle and at the end.
TEST_F(WindowListTest, KeepsWindowsSortedByOffset)
{
    EXPECT_EQ(add(0x300, 0x100), 0);
    EXPECT_EQ(add(0x000, 0x100), 0);
    EXPECT_EQ(add(0x200, 0x100), 0);
    EXPECT_EQ(add(0x100, 0x100), 0);
    EXPECT_EQ(add(0x400, 0x10), 0);
    EXPECT_THAT(offsets(), ElementsAre(0x000, 0x100, 0x200, 0x300, 0x400));
}

// The first window ends exactly at 2^64, where an exclusive end computed in 64 bits becomes 0.
TEST_F(WindowListTest, RefusesOverlapsNearTheTopOfTheAddressSpace)
{
    EXPECT_EQ(add(kMax64 - 0xFF, 0x100), 0);
    EXPECT_EQ(add(kMax64 - 0x1FF, 0x100), 0) << "ends where the other begins";
    // Its end is kMax64 - 0x1FE, one past the start of the window at kMax64 - 0x1FF.
    EXPECT_EQ(add(kMax64 - 0x2FF, 0x101), -1) << "one byte too long";
    // The last byte of the address space already belongs to the first window.
    EXPECT_EQ(add(kMax64, 1), -1);
    EXPECT_THAT(offsets(), ElementsAre(kMax64 - 0x1FF, kMax64 - 0xFF));
}

// Adding without the lock is refused and changes nothing, whereas wiping only logs the error and
// goes on.
TEST_F(WindowListTest, ChecksThatTheLockIsHeld)
{
    mutex_unlock(&lock);
    EXPECT_EQ(add(0, 0x10), -1);
    EXPECT_TRUE(kernel.logged("nerin_pcie Error: add_bar_resource - mutex must be locked!\n"));
    mutex_lock(&lock);
    ASSERT_EQ(add(0, 0x10), 0);
    mutex_unlock(&lock);
    wipe_bar_resource(&lock, list_first_entry(&list, nerin_resource, link));
    EXPECT_TRUE(kernel.logged("nerin_pcie Error: wipe_bar_resource - mutex must be locked!\n")) << "and removes anyway";
    EXPECT_TRUE(list_empty(&list));
    // TearDown expects to find the lock held.
    mutex_lock(&lock);
}

} // namespace
