#include "os/util/Bitvector.h"
#include "os/util/Crc32.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(BitvectorTest, TestIsFalseBeyondTheSize)
{
    Bitvector bits = makeBitvector(10, 9);
    EXPECT_TRUE(bits.test(9));
    EXPECT_FALSE(bits.test(10));
    EXPECT_FALSE(bits.test(100000));
    EXPECT_EQ(makeBitvector(10, Bitvector::NoBit).count(), 0u);
}

TEST(BitvectorTest, SetAndFlipGrowOnlyWhenAllowed)
{
    Bitvector bits;
    EXPECT_FALSE(bits.set(130));
    EXPECT_EQ(bits.size(), 0u);
    EXPECT_TRUE(bits.set(130, true));
    EXPECT_EQ(bits.size(), 131u);
    EXPECT_EQ(bits.count(), 1u);
    EXPECT_TRUE(bits.test(130));

    EXPECT_FALSE(bits.flip(200));
    EXPECT_TRUE(bits.flip(200, true));
    EXPECT_EQ(bits.size(), 201u);
    EXPECT_TRUE(bits.flip(200));
    EXPECT_FALSE(bits.test(200));

    EXPECT_FALSE(bits.reset(201));
    EXPECT_TRUE(bits.reset(130));
    EXPECT_EQ(bits.count(), 0u);
    EXPECT_EQ(bits.size(), 201u);
}

TEST(BitvectorTest, BytesAreLeastSignificantBitFirst)
{
    Bitvector bits(10);
    bits.set(0);
    bits.set(9);
    uint8_t out[2] = {0xFF, 0xFF};
    bits.toBytes(out);
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[1], 0x02);

    Bitvector back(10);
    back.set(3);
    back.fromBytes(out);
    EXPECT_EQ(back, bits);

    // Bits of the last byte above the size are not read.
    Bitvector narrow(3);
    const uint8_t source[1] = {0xFF};
    narrow.fromBytes(source);
    EXPECT_EQ(narrow.count(), 3u);
    EXPECT_EQ(narrow.size(), 3u);
}

TEST(BitvectorTest, RangesAndSetBitIteration)
{
    struct Case
    {
        std::vector<uint32_t> bitsSet;
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
    } cases[] = {
        {{1, 2, 3, 7, 9, 10}, {{1, 3}, {7, 7}, {9, 10}}},
        {{0}, {{0, 0}}},
        {{}, {}},
        {{63, 64, 65, 190}, {{63, 65}, {190, 190}}},
    };
    for (const Case &c : cases) {
        Bitvector bits(191);
        for (uint32_t i : c.bitsSet)
            bits.set(i);
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
        bits.forEachRange([&](uint32_t first, uint32_t last) { ranges.emplace_back(first, last); });
        EXPECT_EQ(ranges, c.ranges);

        std::vector<uint32_t> iterated(bits.begin(), bits.end());
        EXPECT_EQ(iterated, c.bitsSet);
    }
}

TEST(Crc32Test, CheckValuesOfTheThreeVariants)
{
    const char digits[] = "123456789";
    struct Case
    {
        const char *name;
        uint32_t (*update)(const void *, uint32_t, uint32_t);
        bool (*check)(const void *, uint32_t, uint32_t, uint32_t);
        uint32_t expected;
    } cases[] = {
        {"msb first", crc32Update, crc32Check, 0x89A1897Fu},
        {"inverted (BZIP2)", crc32UpdateInverted, crc32CheckInverted, 0xFC891918u},
        {"reflected (ISO-HDLC)", crc32UpdateReflected, crc32CheckReflected, 0xCBF43926u},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.update(digits, 9, 0), c.expected) << c.name;
        EXPECT_TRUE(c.check(digits, 9, c.expected, 0)) << c.name;
        EXPECT_FALSE(c.check(digits, 9, c.expected ^ 1u, 0)) << c.name;
        // Chained over two pieces equals one call.
        EXPECT_EQ(c.update(digits + 4, 5, c.update(digits, 4, 0)), c.expected) << c.name;
        // Zero bytes return the start value.
        EXPECT_EQ(c.update(digits, 0, 0x12345678u), 0x12345678u) << c.name;
    }
    EXPECT_EQ(crc32Compute(Crc32Variant::MsbFirst, digits, 9, 0), 0x89A1897Fu);
    EXPECT_EQ(~crc32Compute(Crc32Variant::Reflected, digits, 9, ~0u), 0xCBF43926u);
}

// One bit at a time, straight from the polynomials: what the table-driven routines must equal for
// every length (the eight-byte steps and the tail) and every alignment.
uint32_t bitwiseCrc(Crc32Variant variant, const uint8_t *p, size_t length, uint32_t crc)
{
    for (size_t i = 0; i < length; ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            if (variant == Crc32Variant::MsbFirst) {
                const bool top = ((crc >> 31) ^ (p[i] >> (7 - bit))) & 1u;
                crc = top ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
            } else {
                const bool low = (crc ^ (p[i] >> bit)) & 1u;
                crc = low ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
            }
        }
    }
    return crc;
}

TEST(Crc32Test, EveryLengthAndAlignmentEqualsTheBitwiseCrc)
{
    std::vector<uint8_t> data(64 + 8);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 167u + 13u);
    const uint32_t start = 0x5A5AA5A5u;
    for (size_t offset = 0; offset < 8; ++offset) {
        const uint8_t *p = data.data() + offset;
        for (uint32_t length = 0; length <= 64; ++length) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << ", length " << length);
            EXPECT_EQ(crc32Update(p, length, start), bitwiseCrc(Crc32Variant::MsbFirst, p, length, start));
            EXPECT_EQ(crc32UpdateInverted(p, length, start), ~bitwiseCrc(Crc32Variant::MsbFirst, p, length, ~start));
            EXPECT_EQ(crc32UpdateReflected(p, length, start), ~bitwiseCrc(Crc32Variant::Reflected, p, length, ~start));
            EXPECT_EQ(crc32Compute(Crc32Variant::Reflected, p, length, start),
                      bitwiseCrc(Crc32Variant::Reflected, p, length, start));
            // Split anywhere, chained.
            const uint32_t head = length / 3;
            EXPECT_EQ(crc32Update(p + head, length - head, crc32Update(p, head, start)), crc32Update(p, length, start));
        }
    }
}

} // namespace
