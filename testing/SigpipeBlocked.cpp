#include "testing/SigpipeBlocked.h"

#include <cerrno>
#include <ctime>

#include <pthread.h>

namespace testing_support {

namespace {

bool sigpipePending()
{
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

} // namespace

SigpipeBlocked::SigpipeBlocked()
{
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &blocked, &m_previousMask);
    m_wasPending = sigpipePending();
}

SigpipeBlocked::~SigpipeBlocked()
{
    // One raised by the writes here is taken; one that was waiting already is left to the mask's
    // owner.
    if (!m_wasPending && sigpipePending()) {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        const timespec now{0, 0};
        while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) { }
    }
    pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
}

} // namespace testing_support
