#include "os/net/Socket.h"
#include "os/net/SocketWait.h"
#include "os/threads/Clock.h"

#include "TestAddresses.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace {

// The bound of a wait for something that must happen: reached only on a failure.
constexpr uint64_t BoundMs = 60000;

// Until the value is no longer -2, at most BoundMs; false when it still is.
bool waitUntilSet(const std::atomic<int> &value)
{
    const uint64_t deadlineMs = monotonicMs() + BoundMs;
    while (value == -2) {
        if (monotonicMs() >= deadlineMs)
            return false;
        sleepMs(1);
    }
    return true;
}

// A thread that reports its kernel id before it runs the body, so that a test can tell when it
// is blocked inside poll(), that is, when its wait is registered.
class WaitingThread
{
public:
    template<class Body>
    explicit WaitingThread(Body body)
        : m_thread([this, body] {
              m_tid = pid_t(syscall(SYS_gettid));
              body();
          })
    { }
    ~WaitingThread() { join(); }

    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    // False when the thread has not blocked in poll() within the bound, which a thread that does
    // get there reaches only when the machine stalls it for that long.
    bool waitUntilBlockedInPoll()
    {
        const uint64_t deadlineMs = monotonicMs() + BoundMs;
        do {
            if (m_tid != 0) {
                std::ifstream syscallFile("/proc/self/task/" + std::to_string(m_tid) + "/syscall");
                long number = -1;
                if (syscallFile >> number && (number == SYS_poll || number == SYS_ppoll))
                    return true;
            }
            sleepMs(5);
        } while (monotonicMs() < deadlineMs);
        return false;
    }

private:
    std::atomic<pid_t> m_tid{0};
    std::thread m_thread;
};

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
        ASSERT_TRUE(waitUntilSet(result)) << "the wait did not end, round " << round;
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
    // Far beyond the test, so that its end by time-out is told from a wake-up; still bounded.
    constexpr int WaitMs = 2 * int(BoundMs);
    const uint64_t startMs = monotonicMs();
    WaitingThread waiter([&] {
        result = waitReadableSockets(list, WaitMs);
        remaining = list.size();
    });
    // A plain list of numbers cannot tell a socket closed before its wait began: close during it.
    EXPECT_TRUE(waiter.waitUntilBlockedInPoll());
    a.close();
    waiter.join();
    EXPECT_LT(monotonicMs() - startMs, uint64_t(WaitMs)) << "the close did not end the wait";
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
    // Time-outs far beyond the test, so that only a datagram or a close ends either wait.
    constexpr int WaitMs = 2 * int(BoundMs);
    std::atomic<int> resultA{-2}, resultB{-2};
    const uint64_t startMs = monotonicMs();
    WaitingThread waitA([&] { resultA = a.waitReadable(WaitMs); });
    WaitingThread waitB([&] { resultB = b.waitReadable(WaitMs); });
    // B's datagram ends B's wait while A's wait on another socket is blocked in poll().
    EXPECT_TRUE(waitA.waitUntilBlockedInPoll());
    sender.sendTo("x", 1, b.localAddress());
    waitB.join();
    EXPECT_EQ(resultB, 1);
    EXPECT_EQ(resultA, -2) << "A's wait ended with B's";
    a.close(); // during A's wait: woken, not ready
    waitA.join();
    EXPECT_EQ(resultA, 0);
    EXPECT_LT(monotonicMs() - startMs, uint64_t(WaitMs)) << "the close did not end A's wait";
    b.close();
    sender.close();
}

} // namespace
