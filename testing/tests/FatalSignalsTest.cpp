// A test program that a signal ends says which signal and which case: this program runs itself
// again with one child case that dies as asked, and reads what the child wrote.

#include "testing/ChildEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char *ChildVariable = "TESTING_FATAL_SIGNAL_CHILD";

struct ChildEnd
{
    int status = 0;
    std::string errors;
};

// This program again, with the child case only and the way to die in the environment. The
// sanitizers leave the faults to the handler under test.
ChildEnd runChild(const char *mode)
{
    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0)
        return {};
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return {};
    std::string filter = "--gtest_filter=FatalSignalsChild.DiesAsAsked";
    std::vector<std::string> variables = testing_support::childEnvironment(
        ChildVariable, mode, "handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0");
    std::vector<char *> envp;
    for (std::string &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char *argv[] = {self, filter.data(), nullptr};

    const pid_t child = fork();
    if (child < 0)
        return {};
    if (child == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        dup2(errors[1], STDERR_FILENO);
        // The child's SIGPIPE case needs the default action, whatever this process inherited.
        signal(SIGPIPE, SIG_DFL);
        execve(self, argv, envp.data());
        _exit(127);
    }
    close(errors[1]);
    ChildEnd end;
    char buffer[1024];
    for (;;) {
        pollfd readable{errors[0], POLLIN, 0};
        if (poll(&readable, 1, 120000) <= 0)
            break;
        const ssize_t got = read(errors[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        end.errors.append(buffer, size_t(got));
    }
    close(errors[0]);
    waitpid(child, &end.status, 0);
    return end;
}

// The case the child runs: it dies the way the environment names.
TEST(FatalSignalsChild, DiesAsAsked)
{
    const char *mode = std::getenv(ChildVariable);
    if (!mode)
        GTEST_SKIP() << "runs only as the child of the cases below";
    if (std::strcmp(mode, "pipe") == 0) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]);
        (void)!write(ends[1], "x", 1);
    } else if (std::strcmp(mode, "fault") == 0) {
        // A real fault, which the processor raises again once the handler returns.
        void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(page, MAP_FAILED);
        *static_cast<volatile char *>(page) = 1;
    } else if (std::strcmp(mode, "abort") == 0) {
        std::abort();
    } else if (std::strcmp(mode, "raise") == 0) {
        std::raise(SIGBUS);
    }
    FAIL() << "still alive after " << mode;
}

TEST(FatalSignals, TheProgramNamesTheSignalAndTheCaseAndStillDiesOfIt)
{
    const struct
    {
        const char *mode;
        int signal;
        const char *name;
    } rows[] = {
        {"pipe", SIGPIPE, "SIGPIPE"},
        {"fault", SIGSEGV, "SIGSEGV"},
        {"abort", SIGABRT, "SIGABRT"},
        {"raise", SIGBUS, "SIGBUS"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.mode);
        const ChildEnd end = runChild(row.mode);
        ASSERT_TRUE(WIFSIGNALED(end.status)) << "status " << end.status << "\n" << end.errors;
        EXPECT_EQ(WTERMSIG(end.status), row.signal) << end.errors;
        const std::string line =
            std::string("The test program ends on signal ") + row.name + " in FatalSignalsChild.DiesAsAsked\n";
        EXPECT_NE(end.errors.find(line), std::string::npos) << end.errors;
    }
}

} // namespace
