#pragma once
// Writes the minidump of a crashed process that the crash-dump server holds: the crashing
// thread's state from the client's message, every other thread stopped with ptrace for the time
// of the dump (seized and interrupted, never sent a stop signal, left out when it does not stop
// within 2 s, and let go again), each thread's stack from its stack pointer up (at most
// StackBytes), the program files mapped as modules with their build identifiers, the exception
// (signal number, code and address), the system information and the process's maps and status
// texts.
//
// The process's memory is read with process_vm_readv, so the server needs the right to trace it
// (the monitor is the parent of the application). The file is created new (mode 0600: it holds
// the process's memory) and removed again when it cannot be written whole. Runs on the server's
// thread; it touches no Qt object but the file.

#include <QString>

#include <cstddef>
#include <sys/types.h>

namespace CrashDump {
struct CrashDumpMessage;
}

class MinidumpWriter
{
public:
    static constexpr size_t StackBytes = 256 * 1024;

    // False with a reason when the file could not be written; the file is then gone.
    static bool write(const QString &path, pid_t pid, const CrashDump::CrashDumpMessage &message,
                      QString *error = nullptr);
};
