#include "crash_monitor/ThreadContext.h"

// No context record of this machine is written: the server writes no dumps, and a crash reaches
// the reporter as a crash without a dump.

uint16_t minidumpArchitecture()
{
    return 0;
}

bool contextFromSignal(const ucontext_t &, pid_t, MemoryReader, ThreadContext &)
{
    return false;
}

bool contextFromTracedThread(pid_t, ThreadContext &)
{
    return false;
}
