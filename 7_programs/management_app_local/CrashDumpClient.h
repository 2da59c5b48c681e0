#pragma once
// The crash-dump client of the program: signal handlers for the fatal signals (SIGSEGV, SIGABRT,
// SIGFPE, SIGILL, SIGBUS, SIGTRAP, SIGSYS) that, on a crash, either hand the crashing thread's
// state to the crash monitor's dump server over the descriptor it passed (CrashDumpMessage.h) and
// wait for its acknowledgement, or write a dump of their own into the dump folder. Then the
// handlers put back the actions that were there before (when the dump was written and the
// dump-written callback counted the crash as handled, the default actions) and the signal is
// raised again, so the process dies by its signal, or the earlier handler runs.
//
// In-process dump file "<folder>/<pid>-<thread>-<seconds>.dmp": the 8 bytes "CORVDUMP", then
// sections of {32-bit tag, 32-bit byte length, bytes}, host byte order: 1 the CrashDumpMessage,
// 2 the text of /proc/self/maps, 3 the crashing thread's stack from its stack pointer upwards (a
// 64-bit start address, then at most 256 KiB, ending at the first unreadable page).
//
// The handlers are async-signal-safe: no allocation, no locks, only system calls on storage
// prepared at install. They run on an alternate signal stack made for the installing thread (a
// stack overflow of that thread is still caught; other threads run them on their own stacks).
// One client can be installed at a time; install and remove on the main thread while nothing
// crashes.

#include <csignal>
#include <string>

class CrashDumpClient
{
public:
    // Decides whether a dump is attempted; runs in the signal handler.
    using FilterCallback = bool (*)(void *context);
    // After the dump attempt; returns whether the crash counts as handled. The path is the dump
    // file of an in-process dump and empty with a server. Runs in the signal handler.
    using DumpCallback = bool (*)(const char *dumpPath, void *context, bool succeeded);

    // With installHandlers the handlers are installed at once (replacing any installed client's).
    // A server descriptor of 0 or more selects the server; the folder matters only without one.
    CrashDumpClient(const std::string &dumpFolder, FilterCallback filter, DumpCallback callback, void *context,
                    bool installHandlers, int serverDescriptor);
    // Uninstalls: the earlier actions and signal stack come back.
    ~CrashDumpClient();
    CrashDumpClient(const CrashDumpClient &) = delete;
    CrashDumpClient &operator=(const CrashDumpClient &) = delete;

    bool isOutOfProcess() const { return m_serverDescriptor >= 0; }
    int serverDescriptor() const { return m_serverDescriptor; }
    bool isInstalled() const { return m_installed; }

    // The dump work of a crash, also usable without a crash (for example by a watchdog): the
    // state of the calling thread as given. True when the dump was written or acknowledged.
    bool generateDump(int signalNumber, const siginfo_t *info, const void *userContext);

private:
    static void handleSignal(int signalNumber, siginfo_t *info, void *userContext);
    void install();
    void uninstall();
    void restoreActions(bool defaults);
    bool sendToServer();
    bool writeInProcess();

    static constexpr int SignalCount = 7;
    static const int s_signals[SignalCount];

    std::string m_dumpFolder;
    FilterCallback m_filter;
    DumpCallback m_callback;
    void *m_context;
    int m_serverDescriptor;
    bool m_installed = false;
    struct sigaction m_previous[SignalCount];
    stack_t m_previousStack{};
    void *m_stackMemory = nullptr;
    char m_dumpPath[4096] = {};
};
