#pragma once
// Writes of a test to a pipe, FIFO or socket whose reader may be gone.

#include <csignal>

namespace testing_support {

// While it lives, a write of the calling thread to a pipe, FIFO or socket without a reader fails
// with EPIPE instead of ending the test program with SIGPIPE: the signal is blocked for this
// thread only, so the process's action, and what the code under test meets on its own threads,
// stay as they are. A SIGPIPE raised meanwhile is taken before the thread's mask comes back.
class SigpipeBlocked
{
public:
    SigpipeBlocked();
    ~SigpipeBlocked();
    SigpipeBlocked(const SigpipeBlocked &) = delete;
    SigpipeBlocked &operator=(const SigpipeBlocked &) = delete;

private:
    sigset_t m_previousMask;
    bool m_wasPending = false;
};

} // namespace testing_support
