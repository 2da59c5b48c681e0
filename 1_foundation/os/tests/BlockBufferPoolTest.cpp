#include "os/util/BlockBuffer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Buffers on several threads take and return blocks of the one shared pool at the same time;
// every message must come back exactly as it was written.
TEST(BlockBufferPoolTest, ThreadsShareThePool)
{
    constexpr int ThreadCount = 4;
    constexpr int MessagesPerThread = 200;
    std::vector<std::thread> threads;
    std::vector<int> failures(ThreadCount, 0);
    for (int t = 0; t < ThreadCount; ++t) {
        threads.emplace_back([t, &failures] {
            for (int m = 0; m < MessagesPerThread; ++m) {
                BlockBuffer buffer;
                if (!buffer.open(QIODevice::WriteOnly)) {
                    ++failures[t];
                    continue;
                }
                const int length = 1 + (m * 997 + t * 131) % 5000;
                QByteArray data(length, char('a' + t));
                data[length - 1] = char(m);
                buffer.write(data);
                QByteArray back(length, '\0');
                if (!buffer.readAt(0, length, back.data()) || back != data)
                    ++failures[t];
                buffer.close();
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < ThreadCount; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}

} // namespace
