#include "firmware/Crc64ecmaMt25qBoostVerificationCalculator.h"

#include "FirmwareTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace Firmware::ImageInfoV2;

// The first uses of the CRC-64 table come from several threads at once: each must see the whole
// table. Alone in its program, so no earlier test has built the table.
TEST(Crc64FirstUseThreadTest, ConcurrentFirstUsesAgree)
{
    constexpr int threadCount = 8;
    std::vector<std::string> digests(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&digests, i] {
            Crc64ecmaMt25qBoostVerificationCalculator calculator;
            calculator.update(reinterpret_cast<const uint8_t *>("123456789"), 9);
            ByteVector out;
            calculator.finish(out);
            digests[size_t(i)] = firmware_test::hexOf(out);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (const std::string &digest : digests)
        EXPECT_EQ(digest, "d4 39 7e 27 47 1e 30 51");
}

} // namespace
