// The records and request numbers of the serial-wire debug node: an ABI that the flashing code
// relies on.

#include "uapi/nerin_swd.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(UapiLayoutTest, RecordsHaveTheirExactSizesAndOffsets)
{
    EXPECT_EQ(sizeof(nerin_swd_transfer), 6u);
    EXPECT_EQ(offsetof(nerin_swd_transfer, bit_count), 0u);
    EXPECT_EQ(offsetof(nerin_swd_transfer, mode), 1u);
    EXPECT_EQ(offsetof(nerin_swd_transfer, data), 2u);
    // Four bytes hold exactly the 32 bits of NERIN_SWD_MAX_BITS: the last one, bit 31, travels in
    // data[3] at position 7.
    EXPECT_EQ(sizeof(nerin_swd_transfer::data), 4u);
    EXPECT_EQ(sizeof(nerin_swd_turnaround), 2u);
    EXPECT_EQ(offsetof(nerin_swd_turnaround, clock_count), 0u);
    EXPECT_EQ(offsetof(nerin_swd_turnaround, direction), 1u);
}

TEST(UapiLayoutTest, RequestNumbersAndValues)
{
    // The number packs direction, record size, magic and command: 0xC0 for read and write, 0x06
    // for six bytes, 0x6F for 'o', then 0xD0. Resizing a record therefore also changes its request
    // number.
    EXPECT_EQ(NERIN_SWD_IOC_TRANSFER, 0xC0066FD0u);
    EXPECT_EQ(NERIN_SWD_IOC_TURNAROUND, 0xC0026FD1u);
    EXPECT_EQ(NERIN_SWD_MAX_BITS, 32);
    EXPECT_EQ(NERIN_SWD_MODE_WRITE, 0);
    EXPECT_EQ(NERIN_SWD_MODE_READ_FIRST, 1);
    EXPECT_EQ(NERIN_SWD_MODE_READ_SECOND, 2);
    EXPECT_EQ(NERIN_SWD_RELEASE_LINE, 0);
    EXPECT_STREQ(NERIN_SWD_DEVICE_PATH, "/dev/nerin-swd");
}

} // namespace
