#pragma once
// The register state of one thread of a crashed process as the minidump's context record of the
// machine: from the signal context that the crash-dump client sent for the crashing thread, or
// read with ptrace from a thread stopped by the server. One source file per machine
// (ThreadContext<machine>.cpp, chosen by CMake); a machine without one writes no dumps.
// Any thread; ptrace calls come from the thread that stopped the thread.

#include <QByteArray>

#include <cstdint>
#include <sys/types.h>
#include <ucontext.h>

struct ThreadContext
{
    QByteArray record; // the minidump context record
    uint64_t stackPointer = 0;
    uint64_t instructionPointer = 0;
};

// The minidump's processor architecture value for this machine; 0 when dumps are not written.
uint16_t minidumpArchitecture();

// The crashing thread's context at the fault. The floating-point state lies in the crashed
// process's memory (readMemory reads it from there); without it the record has none.
using MemoryReader = bool (*)(pid_t pid, uint64_t address, void *into, size_t length);
bool contextFromSignal(const ucontext_t &context, pid_t pid, MemoryReader readMemory, ThreadContext &out);

// The context of a thread that the caller holds in a ptrace stop.
bool contextFromTracedThread(pid_t thread, ThreadContext &out);
