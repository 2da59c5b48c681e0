#pragma once
// Runs a reader in a child process whose address space is held to little more than it already
// uses, so that a reader sizing a container on a hostile count (before refusing it) runs out of
// memory there instead of passing unseen. Under the sanitizers, whose shadow memory needs a vast
// address space, the limit is left off: their allocators refuse such a size by themselves.
// Header-only, POSIX.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#if defined(__has_feature)
#define TESTING_SANITIZED (__has_feature(address_sanitizer) || __has_feature(thread_sanitizer))
#else
#define TESTING_SANITIZED 0
#endif

namespace testing_support {

// The room the child may allocate beyond what it uses when it starts.
constexpr size_t ReaderMemoryRoom = size_t(256) << 20;

// What the function did in the child: "no exception", the what() of a std::exception it threw,
// "out of memory" for std::bad_alloc, or "crashed" when the child did not end by itself.
template<class F> std::string outcomeUnderMemoryLimit(F &&f)
{
    int channel[2];
    if (pipe(channel) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child < 0)
        return "no child";
    if (child == 0) {
        close(channel[0]);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !TESTING_SANITIZED
        size_t pages = 0;
        if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%zu", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + ReaderMemoryRoom;
        const rlimit bound{limit, limit};
        if (pages == 0 || setrlimit(RLIMIT_AS, &bound) != 0)
            _exit(2);
#endif
        std::string outcome = "no exception";
        try {
            f();
        } catch (const std::bad_alloc &) {
            outcome = "out of memory";
        } catch (const std::exception &e) {
            outcome = e.what();
        }
        const ssize_t written = write(channel[1], outcome.data(), outcome.size());
        _exit(written == ssize_t(outcome.size()) ? 0 : 1);
    }
    close(channel[1]);
    std::string outcome;
    char buffer[256];
    for (;;) {
        const ssize_t got = read(channel[0], buffer, sizeof buffer);
        if (got > 0)
            outcome.append(buffer, size_t(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (!WIFEXITED(status))
        return "crashed";
    if (WEXITSTATUS(status) == 2)
        return "no memory limit";
    return outcome;
}

} // namespace testing_support
