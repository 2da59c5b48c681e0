#pragma once
// Runs a piece of a test against a small, freshly mounted tmpfs (to fill a disk on purpose) in a
// forked child with a private mount namespace, so the mount is gone when the child ends and
// nothing of the host's mounts changes. Needs root; tests check SKIP_UNLESS_ROOT first.

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

namespace testing_support {

struct PrivateTmpfsRun
{
    enum class Outcome { Passed, Failed, Unavailable };
    Outcome outcome = Outcome::Unavailable;
    // Why the body failed, or why the tmpfs could not be set up.
    std::string message;
};

// The body runs in the child with the mount point's path and returns an empty text on success or
// what went wrong. It must not use gtest assertions (they would not reach the parent). The child
// is killed when it runs longer than timeoutMs.
PrivateTmpfsRun runOnPrivateTmpfs(uint64_t sizeBytes, const std::function<std::string(const QString &mountPoint)> &body,
                                  int timeoutMs = 60000);

} // namespace testing_support

// Runs the body on a tmpfs of the given size; skips the test with the reason when no tmpfs can be
// mounted, fails it with the body's message.
#define RUN_ON_PRIVATE_TMPFS(sizeBytes, body)                                                                          \
    do {                                                                                                               \
        const ::testing_support::PrivateTmpfsRun run_ = ::testing_support::runOnPrivateTmpfs((sizeBytes), (body));     \
        if (run_.outcome == ::testing_support::PrivateTmpfsRun::Outcome::Unavailable)                                  \
            GTEST_SKIP() << "no private tmpfs: " << run_.message;                                                      \
        EXPECT_EQ(run_.outcome, ::testing_support::PrivateTmpfsRun::Outcome::Passed) << run_.message;                  \
    } while (false)
