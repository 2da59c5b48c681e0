#include "os/Clock.h"
#include "os/Socket.h"
#include "os/SocketWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr uint32_t Loopback = 0x7F000001;

TEST(SocketWaitThreadTest, CloseFromAnotherThreadEndsAReadableWait)
{
    for (int round = 0; round < 20; ++round) {
        Socket socket;
        ASSERT_TRUE(socket.create(false, 0));
        ASSERT_TRUE(socket.bind(SocketAddress::fromAddressAndPort(Loopback, 0)));
        std::atomic<int> result{-2};
        Socket waitingCopy = socket;
        std::thread waiter([&] { result = waitingCopy.waitReadable(SocketWaitForever); });
        sleepMs(round % 3); // close before, during or well into the wait
        socket.close();
        // Bounded: a wait that never ends fails here instead of hanging the suite.
        for (int i = 0; i < 500 && result == -2; ++i)
            sleepMs(10);
        ASSERT_NE(result, -2) << "the wait did not end, round " << round;
        waiter.join();
        // Woken by the close: not a ready socket, so 0. A close before the wait was registered
        // refuses it: -1.
        EXPECT_TRUE(result == 0 || result == -1) << result;
    }
}

TEST(SocketWaitThreadTest, CloseEndsAWaitOnAListWithOtherSockets)
{
    Socket a, b;
    for (Socket *s : {&a, &b}) {
        ASSERT_TRUE(s->create(false, 0));
        ASSERT_TRUE(s->bind(SocketAddress::fromAddressAndPort(Loopback, 0)));
    }
    std::atomic<int> result{-2};
    std::atomic<size_t> remaining{99};
    std::vector<int> list{a.handle(), b.handle()};
    std::thread waiter([&] {
        result = waitReadableSockets(list, SocketWaitForever);
        remaining = list.size();
    });
    sleepMs(20); // the wait is registered by now
    a.close();
    waiter.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(remaining, 0u);
    b.close();
}

TEST(SocketWaitThreadTest, WaitsOnDifferentSocketsProceedTogether)
{
    Socket a, b, sender;
    for (Socket *s : {&a, &b, &sender}) {
        ASSERT_TRUE(s->create(false, 0));
        ASSERT_TRUE(s->bind(SocketAddress::fromAddressAndPort(Loopback, 0)));
    }
    std::atomic<int> resultA{-2}, resultB{-2};
    std::thread waitA([&] { resultA = a.waitReadable(5000); });
    std::thread waitB([&] { resultB = b.waitReadable(5000); });
    sender.sendTo("x", 1, b.localAddress());
    waitB.join();
    EXPECT_EQ(resultB, 1);
    a.close();
    waitA.join();
    EXPECT_EQ(resultA, 0);
    b.close();
    sender.close();
}

} // namespace
