#include "hardware/BoardServices.h"
#include "hardware/BoardState.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// The notification and status threads ask for the serial number, which is decoded on first use,
// while the main thread may ask too: every caller gets the whole text.
TEST(BoardIdentityThreads, TheSerialNumberIsDecodedOnceWhileThreadsAsk)
{
    Hardware::resetBoardState();
    {
        std::lock_guard<std::mutex> lock(Hardware::serialNumberMutex());
        std::memcpy(Hardware::boardState().manufacturing.serialNumber.data(), "VR-0042", 8);
    }
    constexpr int Threads = 4;
    std::atomic<int> ready{0};
    std::vector<QString> seen(Threads);
    std::vector<std::thread> threads;
    for (int i = 0; i < Threads; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < Threads) { }
            for (int round = 0; round < 100; ++round)
                seen[size_t(i)] = Hardware::serialNumber();
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (const QString &serial : seen)
        EXPECT_EQ(serial, QStringLiteral("VR-0042"));
    Hardware::resetBoardState();
}

} // namespace
