// Writes to a pipe without a reader under the guard: they fail, and the thread goes on as before.

#include "testing/SigpipeBlocked.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include <pthread.h>
#include <unistd.h>

namespace {

bool sigpipeBlocked()
{
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return sigismember(&mask, SIGPIPE) == 1;
}

bool sigpipePending()
{
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

TEST(SigpipeBlocked, AWriteWithoutAReaderFailsAndLeavesNothingBehind)
{
    ASSERT_FALSE(sigpipeBlocked());
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    {
        const testing_support::SigpipeBlocked blocked;
        EXPECT_TRUE(sigpipeBlocked());
        errno = 0;
        EXPECT_EQ(write(ends[1], "late", 4), -1);
        EXPECT_EQ(errno, EPIPE);
        // Twice: one signal pends, however many writes raised it.
        EXPECT_EQ(write(ends[1], "late", 4), -1);
        EXPECT_TRUE(sigpipePending());
    }
    close(ends[1]);
    EXPECT_FALSE(sigpipeBlocked());
    EXPECT_FALSE(sigpipePending());
}

TEST(SigpipeBlocked, AMaskThatBlockedItAlreadyStaysAsItWas)
{
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t before;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &pipeOnly, &before), 0);
    {
        const testing_support::SigpipeBlocked blocked;
    }
    EXPECT_TRUE(sigpipeBlocked());
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    EXPECT_FALSE(sigpipeBlocked());
}

} // namespace
