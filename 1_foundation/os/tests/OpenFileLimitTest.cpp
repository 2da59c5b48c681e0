// Raising the open-file limit from the usual soft limit of 1024 to the hard limit, and reading it.

#include "os/files/OpenFileLimit.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

TEST(OpenFileLimitTest, TheSoftLimitIsRaisedToTheHardLimit)
{
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max <= 1024)
        GTEST_SKIP() << "the hard limit (" << saved.rlim_max << ") leaves nothing to raise";
    rlimit usual = saved;
    usual.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &usual), 0);
    EXPECT_EQ(openFileLimit(), 1024u);

    const uint64_t raised = raiseOpenFileLimit();
    rlimit now{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &now), 0);
    EXPECT_EQ(now.rlim_cur, now.rlim_max);
    EXPECT_EQ(raised, uint64_t(now.rlim_cur));
    EXPECT_EQ(openFileLimit(), raised);
    // Raised already: nothing changes.
    EXPECT_EQ(raiseOpenFileLimit(), raised);
    setrlimit(RLIMIT_NOFILE, &saved);
}

} // namespace
