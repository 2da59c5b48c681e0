#pragma once
// The crash-dump server of the crash monitor: serves the application's crash-dump client over
// the server end of a connected socket pair (SOCK_SEQPACKET) whose client end the application got
// as its first argument (CrashDumpMessage.h). On a crash the client sends one message with its
// credentials and an acknowledgement pipe; the server checks them, writes the minidump of the
// process into the dump folder as "<generated id>.dmp", acknowledges (also when the dump failed,
// so the client never waits out its time-out) and calls the dump callback with the dump's path.
//
// A message is served only when its credentials, which the kernel checks, name a child of this
// process and its crashing thread belongs to that child; every descriptor that came with it is
// closed. The client's end of the channel closing ends serving; the end of the application itself
// is the caller's to see (the process's own exit status), so this server has no exit callback.
//
// The server runs on a thread of its own, started by start and ended by stop or the destructor;
// the callback runs on that thread.

#include <QString>

#include <atomic>
#include <functional>
#include <thread>

class CrashGenerationServer
{
public:
    using DumpCallback = std::function<void(const QString &dumpPath)>;

    // Takes the server end of the channel (closed by the destructor). With generateDumps false a
    // crash is acknowledged and nothing is written.
    CrashGenerationServer(int listenDescriptor, DumpCallback onDumpWritten, bool generateDumps,
                          const QString &dumpDirectory);
    ~CrashGenerationServer();
    CrashGenerationServer(const CrashGenerationServer &) = delete;
    CrashGenerationServer &operator=(const CrashGenerationServer &) = delete;

    // False when the server cannot run (channel or thread).
    bool start();
    void stop();

private:
    void run();
    void serveMessage();

    int m_descriptor;
    DumpCallback m_onDumpWritten;
    bool m_generateDumps;
    QString m_dumpDirectory;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

// Whether the process is a child of this process: its parent in /proc/<pid>/stat.
bool isChildProcess(pid_t pid);
// Whether the thread belongs to the process.
bool isThreadOfProcess(pid_t thread, pid_t pid);
