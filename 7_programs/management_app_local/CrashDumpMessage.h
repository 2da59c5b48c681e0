#pragma once
// The one message of the crash-dump client to the crash-dump server of the crash monitor: the
// crashing thread, its signal information and its register context. The client sends it with
// sendmsg on the stream or sequenced-packet socket whose descriptor the monitor passed as the
// program's first argument, in one datagram of exactly sizeof(CrashDumpMessage) bytes, with two
// control messages: SCM_CREDENTIALS (the client's pid, uid and gid, checked by the kernel) and
// SCM_RIGHTS holding one descriptor, the write end of an acknowledgement pipe. The server writes
// the dump of the process named by the credentials, then writes one byte to that pipe and closes
// it; the client waits for the byte (at most AckTimeoutMs) before it lets the process die.
//
// Both sides run on the same machine and build, so the kernel's siginfo_t and ucontext_t are
// carried as they are; the version field changes whenever the layout does.

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <ucontext.h>

namespace CrashDump {

constexpr uint32_t MessageMagic = 0x504D4443; // "CDMP" in memory order
constexpr uint32_t MessageVersion = 1;
constexpr int AckTimeoutMs = 60000;

struct CrashDumpMessage
{
    uint32_t magic = MessageMagic; // offset 0
    uint32_t version = MessageVersion; // offset 4
    int32_t crashingThread = 0; // offset 8: the kernel thread id of the thread that crashed
    int32_t signalNumber = 0; // offset 12
    siginfo_t signalInfo{}; // offset 16
    ucontext_t context{}; // offset 16 + sizeof(siginfo_t): registers at the fault
};

static_assert(offsetof(CrashDumpMessage, crashingThread) == 8, "layout");
static_assert(offsetof(CrashDumpMessage, signalInfo) == 16, "layout");

// Reads what a server received: true when the bytes are one message of this version.
inline bool isCrashDumpMessage(const void *data, size_t length)
{
    if (length != sizeof(CrashDumpMessage))
        return false;
    const auto *message = static_cast<const CrashDumpMessage *>(data);
    return message->magic == MessageMagic && message->version == MessageVersion;
}

} // namespace CrashDump
