#include "testing/FatalSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace testing_support {

namespace {

struct Watched
{
    int number;
    const char *name;
};

constexpr Watched WatchedSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},   {SIGILL, "SIGILL"},
    {SIGPIPE, "SIGPIPE"}, {SIGSYS, "SIGSYS"},   {SIGXCPU, "SIGXCPU"}, {SIGXFSZ, "SIGXFSZ"},
};
constexpr int WatchedCount = int(sizeof WatchedSignals / sizeof WatchedSignals[0]);

struct sigaction s_replaced[WatchedCount];

// The running case's "Suite.Name", written in two slots by turns: the slot the handler reads is
// written again only when the case after next starts, so it reads a whole name.
constexpr size_t NameBytes = 512;
char s_names[2][NameBytes];
std::atomic<const char *> s_runningCase{nullptr};

// The test program's own process: a child forked from it (a death test's, or one a case made to
// crash) ends on its signal without a word, as what watches it expects of its output.
pid_t s_testProgram = 0;

// Large enough for the handler to run after a stack overflow.
constexpr size_t AlternateStackBytes = 64 * 1024;

void writeText(const char *text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= size_t(written);
    }
}

void reportSignal(int number, siginfo_t *info, void *)
{
    int index = 0;
    while (index < WatchedCount && WatchedSignals[index].number != number)
        ++index;
    if (index == WatchedCount)
        return;
    // A fault comes back to the replaced action with the errno it found.
    const int savedErrno = errno;
    if (getpid() == s_testProgram) {
        const char *running = s_runningCase.load(std::memory_order_acquire);
        writeText("\nThe test program ends on signal ");
        writeText(WatchedSignals[index].name);
        writeText(running ? " in " : " outside any case");
        if (running)
            writeText(running);
        writeText("\n");
    }
    // The replaced action takes over. A fault the processor raised comes again when the handler
    // returns, now to that action, with its own address; a sent signal is sent once more, and
    // reaches that action as the handler returns.
    sigaction(number, &s_replaced[index], nullptr);
    if (info == nullptr || info->si_code <= 0)
        raise(number);
    errno = savedErrno;
}

class CaseNames : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &info) override
    {
        char *slot = s_names[m_next];
        m_next = 1 - m_next;
        std::snprintf(slot, NameBytes, "%s.%s", info.test_suite_name(), info.name());
        s_runningCase.store(slot, std::memory_order_release);
    }
    void OnTestEnd(const ::testing::TestInfo &) override { s_runningCase.store(nullptr, std::memory_order_release); }

private:
    int m_next = 0;
};

} // namespace

void reportFatalSignals()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // A death test's child started again as a program of its own is watched for its output too.
    if (!GTEST_FLAG_GET(internal_run_death_test).empty())
        return;
    s_testProgram = getpid();
    ::testing::UnitTest::GetInstance()->listeners().Append(new CaseNames);

    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t stack{};
        stack.ss_sp = std::malloc(AlternateStackBytes);
        stack.ss_size = AlternateStackBytes;
        if (stack.ss_sp && sigaltstack(&stack, nullptr) != 0)
            std::free(stack.ss_sp);
    }

    struct sigaction action
    { };
    sigemptyset(&action.sa_mask);
    action.sa_sigaction = reportSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int i = 0; i < WatchedCount; ++i) {
        if (sigaction(WatchedSignals[i].number, nullptr, &s_replaced[i]) != 0)
            continue;
        if (!(s_replaced[i].sa_flags & SA_SIGINFO) && s_replaced[i].sa_handler == SIG_IGN)
            continue;
        sigaction(WatchedSignals[i].number, &action, nullptr);
    }
}

} // namespace testing_support
