// The records and request numbers of the device node: an ABI that the application relies on.

#include "uapi/nerin_pcie.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// Pins the byte layout of the records and the encoded request numbers, so that a moved field, new
// padding or a changed size fails here and not in an application built against the old layout. The
// two tests hang together, because a request number carries the size of its record.
TEST(UapiLayoutTest, RecordsHaveTheirExactSizesAndOffsets)
{
    EXPECT_EQ(sizeof(nerin_resource_request), 24u);
    EXPECT_EQ(offsetof(nerin_resource_request, kind), 0u);
    EXPECT_EQ(offsetof(nerin_resource_request, reserved), 4u);
    // The window, dma and push parts overlay one another from byte 8, after kind and reserved.
    EXPECT_EQ(offsetof(nerin_resource_request, window.size), 8u);
    EXPECT_EQ(offsetof(nerin_resource_request, window.bar), 12u);
    EXPECT_EQ(offsetof(nerin_resource_request, window.offset), 16u);
    EXPECT_EQ(offsetof(nerin_resource_request, dma.size), 8u);
    EXPECT_EQ(offsetof(nerin_resource_request, push.slot), 8u);
    EXPECT_EQ(offsetof(nerin_resource_request, push.buffer_size), 12u);
    EXPECT_EQ(offsetof(nerin_resource_request, push.buffer_count), 16u);
    EXPECT_EQ(sizeof(nerin_register_access), 8u);
    EXPECT_EQ(offsetof(nerin_register_access, value), 4u);
    EXPECT_EQ(sizeof(nerin_dma_transfer), 24u);
    EXPECT_EQ(offsetof(nerin_dma_transfer, direction), 4u);
    EXPECT_EQ(offsetof(nerin_dma_transfer, source), 8u);
    EXPECT_EQ(offsetof(nerin_dma_transfer, destination), 16u);
    EXPECT_EQ(sizeof(nerin_cpu_info), 3u);
}

TEST(UapiLayoutTest, RequestNumbers)
{
    // Linux packs 0xC0186FB0 as two direction bits for read and write, size 0x18 (24 bytes), type
    // 0x6F and number 0xB0.
    EXPECT_EQ(NERIN_IOC_REQUEST_RESOURCE, 0xC0186FB0u);
    EXPECT_EQ(NERIN_IOC_READ_REGISTER, 0xC0086FB1u);
    EXPECT_EQ(NERIN_IOC_WRITE_REGISTER, 0xC0086FB2u);
    EXPECT_EQ(NERIN_IOC_DMA_TRANSFER, 0xC0186FB3u);
    EXPECT_EQ(NERIN_IOC_START_PUSH, 0xC0046FB4u);
    EXPECT_EQ(NERIN_IOC_PUSH_STATUS, 0xC0046FB5u);
    EXPECT_EQ(NERIN_IOC_CPU_INFO, 0xC0036FB6u);
}

} // namespace
