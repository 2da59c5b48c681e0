// The choice of an address-map pair for the board's bridge window on AMD family 16h.

#include "DriverApi.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// The refusals each change one input of an accepted call: first the model, then the family, then
// the vendor.
TEST(MmioRouteTest, OnlyKabiniAndMullinsNeedTheRoute)
{
    EXPECT_TRUE(nerin_mmio_route_needed(X86_VENDOR_AMD, 0x16, 0x00));
    EXPECT_TRUE(nerin_mmio_route_needed(X86_VENDOR_AMD, 0x16, 0x30));
    EXPECT_FALSE(nerin_mmio_route_needed(X86_VENDOR_AMD, 0x16, 0x10));
    EXPECT_FALSE(nerin_mmio_route_needed(X86_VENDOR_AMD, 0x15, 0x30));
    EXPECT_FALSE(nerin_mmio_route_needed(X86_VENDOR_INTEL, 0x16, 0x30));
}

TEST(MmioRouteTest, PlanTakesTheFirstFreePairUnlessOneCoversTheWindow)
{
    struct Case
    {
        const char *name;
        std::array<u32, 12> base;
        std::array<u32, 12> limit;
        int result;
        int pair;
    };
    // Registers hold address bits from bit 8 up: window start 0xF0000000 becomes 0xF00000 plus the
    // two enable bits, and end 0xF7FFFFFF becomes 0xF7FF00. Result 0 plans a new pair, 1 means
    // that an enabled pair already covers the window. A pair with any non-zero base counts as
    // used, even if it is not enabled.
    const Case cases[] = {
        {"empty table", {}, {}, 0, 0},
        {"two pairs in use", {0x100003, 0x200003}, {0x1FFF00, 0x2FFF00}, 0, 2},
        {"a hole", {0x100003, 0, 0x200003}, {0x1FFF00, 0, 0x2FFF00}, 0, 1},
        {"a base without limit is in use", {0x000003}, {0}, 0, 1},
        {"covering pair", {0x100003, 0xF00003}, {0x1FFF00, 0xF7FF00}, 1, -1},
        {"wider covering pair", {0xE00003}, {0xFFFF00}, 1, -1},
        {"covering pair without enables", {0xF00000}, {0xF7FF00}, 0, 1},
        {"pair that ends too early", {0xF00003}, {0xF7FE00}, 0, 1},
        {"full table", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, -ENOSPC, -1},
    };
    for (const Case &c : cases) {
        // Starting at -1 lets the cases without a new pair expect -1, whether or not the call
        // writes the field.
        nerin_mmio_plan plan{-1, 0, 0};
        EXPECT_EQ(nerin_mmio_route_plan(c.base.data(), c.limit.data(), 0xF0000000, 0xF7FFFFFF, &plan), c.result)
            << c.name;
        EXPECT_EQ(plan.pair, c.pair) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(plan.limit, 0xF7FF00u) << c.name;
            EXPECT_EQ(plan.base, 0xF00003u) << c.name;
        }
    }
}

// 0xA0F0000000 shifted right by 8 still fits in 32 bits, so nothing is cut off. Feeding the
// planned values back as pair 0 must then report the window as covered.
TEST(MmioRouteTest, AddressesAboveFourGibKeepTheirHighBits)
{
    std::array<u32, 12> none{};
    nerin_mmio_plan plan{};
    ASSERT_EQ(nerin_mmio_route_plan(none.data(), none.data(), 0xA0F0000000ull, 0xA0F7FFFFFFull, &plan), 0);
    EXPECT_EQ(plan.base, 0xA0F00003u);
    EXPECT_EQ(plan.limit, 0xA0F7FF00u);
    std::array<u32, 12> base{0xA0F00003};
    std::array<u32, 12> limit{0xA0F7FF00};
    EXPECT_EQ(nerin_mmio_route_plan(base.data(), limit.data(), 0xA0F0000000ull, 0xA0F7FFFFFFull, &plan), 1);
}

} // namespace
