/*
 * Checks two CRC calculators against one shared set of rules and one CRC table on its own. Each
 * parameterised test takes a row of calculatorCases, makes a fresh calculator through the row's
 * factory and compares digests as hex text. The calls under test are update, finish and reset:
 * update adds bytes, finish writes the digest without ending the run, and reset starts again.
 */
#include "firmware/Crc32bVerificationCalculator.h"
#include "firmware/Crc64ecmaMt25qBoostVerificationCalculator.h"

#include "FirmwareTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace Firmware::ImageInfoV2;
using firmware_test::hexOf;
using firmware_test::vectorOf;

struct CalculatorCase
{
    const char *name;
    // A plain function pointer, to which a lambda without captures converts, so that every test
    // makes its own calculator and no running state passes between tests.
    std::shared_ptr<AbstractVerificationCalculator> (*make)();
    VerificationType type;
    uint32_t digestSize;
    const char *checkDigest; // of "123456789"
    const char *emptyDigest;
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const CalculatorCase &c, std::ostream *os)
{
    *os << c.name;
}

// Digests are listed in output byte order. The well-known CRC-32 check value 0xCBF43926 therefore
// appears least significant byte first, as 26 39 f4 cb.
const CalculatorCase calculatorCases[] = {
    {"Crc32b", [] { return std::shared_ptr<AbstractVerificationCalculator>(new Crc32bVerificationCalculator); },
     VerificationType::Crc32b, 4, "26 39 f4 cb", "00 00 00 00"},
    {"Crc64EcmaMt25",
     [] { return std::shared_ptr<AbstractVerificationCalculator>(new Crc64ecmaMt25qBoostVerificationCalculator); },
     VerificationType::Crc64EcmaMt25, 8, "d4 39 7e 27 47 1e 30 51", "00 00 00 00 00 00 00 00"},
};

class VerificationCalculatorTest : public ::testing::TestWithParam<CalculatorCase>
{ };

// Resets first, so one calculator can serve several calls in a test. The pieceLength must not be
// zero, or the loop would never advance; the last piece is cut to what remains, so 9 bytes in
// pieces of 4 go in as 4, 4 and 1.
std::string digestOf(AbstractVerificationCalculator &calculator, const ByteVector &data, size_t pieceLength)
{
    calculator.reset();
    for (size_t at = 0; at < data.size(); at += pieceLength)
        calculator.update(data.data() + at, uint32_t(std::min(pieceLength, data.size() - at)));
    ByteVector out;
    calculator.finish(out);
    return hexOf(out);
}

TEST_P(VerificationCalculatorTest, CheckValueTypeAndSize)
{
    const CalculatorCase &c = GetParam();
    auto calculator = c.make();
    EXPECT_EQ(calculator->type(), c.type);
    // The two extreme arguments show that the digest size does not depend on the value passed in.
    EXPECT_EQ(calculator->digestSize(0), c.digestSize);
    EXPECT_EQ(calculator->digestSize(0xFFFFFFFF), c.digestSize);
    EXPECT_EQ(digestOf(*calculator, vectorOf("123456789"), 9), c.checkDigest);
}

TEST_P(VerificationCalculatorTest, EmptyInputAndNoUpdateGiveZero)
{
    const CalculatorCase &c = GetParam();
    auto calculator = c.make();
    ByteVector out;
    // No reset comes before this, so the constructor alone has to leave a usable starting state.
    calculator->finish(out);
    EXPECT_EQ(hexOf(out), c.emptyDigest) << "after construction";
    calculator->update(nullptr, 0);
    calculator->finish(out);
    EXPECT_EQ(hexOf(out), c.emptyDigest) << "after an empty update";
}

TEST_P(VerificationCalculatorTest, AnySplitGivesTheSameDigest)
{
    const CalculatorCase &c = GetParam();
    auto calculator = c.make();
    EXPECT_EQ(digestOf(*calculator, vectorOf("123456789"), 1), c.checkDigest);
    EXPECT_EQ(digestOf(*calculator, vectorOf("123456789"), 4), c.checkDigest);

    ByteVector data(3000);
    // With i * 131 alone the bytes would repeat every 256 positions. The shifted term breaks that:
    // data[0] is 0 but data[256] is 8.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 131 + (i >> 5));
    const std::string whole = digestOf(*calculator, data, data.size());
    for (size_t piece : {1, 3, 7, 64, 1024, 2999})
        EXPECT_EQ(digestOf(*calculator, data, piece), whole) << "pieces of " << piece;
}

TEST_P(VerificationCalculatorTest, ResetStartsAgainAndFinishKeepsTheState)
{
    const CalculatorCase &c = GetParam();
    auto calculator = c.make();
    calculator->update(reinterpret_cast<const uint8_t *>("noise"), 5);
    calculator->reset();
    calculator->update(reinterpret_cast<const uint8_t *>("1234"), 4);
    // Longer than either digest and filled with a non-zero byte, so finish has to shrink the
    // vector and overwrite what it held. The empty vector below covers growing.
    ByteVector first(10, 0xAA);
    calculator->finish(first);
    EXPECT_EQ(first.size(), c.digestSize) << "a larger output is shrunk";
    ByteVector second;
    calculator->finish(second);
    EXPECT_EQ(second, first) << "a second finish writes the same digest";
    calculator->update(reinterpret_cast<const uint8_t *>("56789"), 5);
    calculator->finish(second);
    EXPECT_EQ(hexOf(second), c.checkDigest) << "finish left the running state as it was";
}

// The case name becomes the test name's suffix, so it has to be unique and made of letters, digits
// or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Calculators, VerificationCalculatorTest, ::testing::ValuesIn(calculatorCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Crc64TableTest, HoldsTheReflectedPolynomial)
{
    const auto &table = Crc64ecmaMt25qBoostVerificationCalculator::table();
    EXPECT_EQ(table[0], 0u);
    // Index 0x80 is one reflected shift step: the polynomial with its bits reversed.
    EXPECT_EQ(table[0x80], 0xC96C5795D7870F42ull);
    // The table is linear over XOR, as every CRC table is.
    for (uint32_t a = 0; a < 256; a += 17)
        for (uint32_t b = 0; b < 256; b += 13)
            ASSERT_EQ(table[a ^ b], table[a] ^ table[b]) << a << " ^ " << b;
}

} // namespace
