#pragma once
// A detached POSIX worker thread with a priority on a scale of 0 to 6 and a join.
// Priorities 0 to 3 run with normal time-sharing; 4 to 6 ask for round-robin real-time
// scheduling, and fall back to inherited scheduling when the process may not use it.
// The Thread object must outlive its thread.

#include <pthread.h>

#include <atomic>
#include <string>

class Thread
{
public:
    using Entry = void (*)(void *argument);

    Thread() = default;
    Thread(const Thread &) = delete;
    Thread &operator=(const Thread &) = delete;

    // A failure to start is reported on standard error and leaves the thread finished.
    void start(Entry entry, void *argument, const std::string &name, int priority);
    // Waits until the entry function has returned; returns at once when never started.
    void join();
    bool isRunning() const { return !m_finished.load(); }
    pthread_t nativeHandle() const { return m_handle; }
    const std::string &name() const { return m_name; }

    // Scheduling priority within [min, max] for a step of the 0..6 scale.
    static int schedulingPriority(int minimum, int maximum, int priority);

private:
    static void *threadMain(void *self);

    Entry m_entry = nullptr;
    void *m_argument = nullptr;
    std::string m_name;
    pthread_t m_handle = 0;
    std::atomic<bool> m_finished{false};
};
