// Slow work on another thread while the calling thread turns its event loop: a timer of the
// calling thread fires while the work runs (the work waits for it), the result comes back, and an
// exception of the work is thrown again on the calling thread.
#include "vortan_core/EventLoopTask.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace event_loop_task_test {

using namespace std::chrono_literals;

TEST(EventLoopTask, TheCallingThreadServesItsEventsUntilTheWorkEnds)
{
    std::atomic<bool> fired{false};
    QTimer::singleShot(0, [&fired] { fired = true; });
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id worker;
    const int result = runWhileEventsTurn([&] {
        worker = std::this_thread::get_id();
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!fired && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        return fired ? 42 : -1;
    });
    EXPECT_EQ(result, 42) << "the calling thread's timer did not fire while the work waited for it";
    EXPECT_NE(worker, caller) << "the work ran on the calling thread";
}

TEST(EventLoopTask, TheWorksExceptionIsThrownOnTheCallingThread)
{
    EXPECT_THROW(runWhileEventsTurn([]() -> bool { throw std::runtime_error("copy failed"); }), std::runtime_error);
    bool ran = false;
    runWhileEventsTurn([&ran] { ran = true; });
    EXPECT_TRUE(ran) << "work without a result";
}

} // namespace event_loop_task_test
