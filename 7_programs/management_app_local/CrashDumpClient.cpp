/*
 * Catches fatal signals and saves the state of the crashed process, either by sending it to a
 * server over a socket or by writing a dump file. install() allocates ahead of time; after a crash
 * handleSignal() finds the client through s_installedClient, generateDump() fills the shared
 * s_message, and sendToServer() or writeInProcess() delivers it. These steps use buffers that
 * already exist and direct system calls, because the heap may be locked or damaged by then. A dump
 * file is an eight-byte mark followed by sections, each a tag, a length and that many bytes.
 */
#include "management_app_local/CrashDumpClient.h"

#include "management_app_local/CrashDumpMessage.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr size_t AlternateStackBytes = 256 * 1024;
constexpr size_t StackDumpLimit = 256 * 1024;
constexpr size_t PageBytes = 4096;
constexpr uint32_t MessageSection = 1;
constexpr uint32_t MapsSection = 2;
constexpr uint32_t StackSection = 3;

CrashDumpClient *s_installedClient = nullptr;
volatile sig_atomic_t s_handling = 0;

// Prepared outside the handler: the message is too large for a small signal stack.
CrashDump::CrashDumpMessage s_message;

pid_t currentThreadId()
{
    return pid_t(syscall(SYS_gettid));
}

uintptr_t stackPointerOf(const ucontext_t &context)
{
#if defined(__x86_64__)
    return uintptr_t(context.uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return uintptr_t(context.uc_mcontext.sp);
#else
    (void)context;
    return 0;
#endif
}

// Appends the decimal digits of value at out; returns the end.
char *appendNumber(char *out, unsigned long long value)
{
    // Digits come out lowest first and are copied back in reverse: 305 is stored as 5, 0, 3 and
    // written as "305". No terminator is added, and 24 places hold the 20 digits a 64-bit value
    // can have.
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

bool writeAll(int fd, const void *data, size_t length)
{
    const char *bytes = static_cast<const char *>(data);
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= size_t(written);
    }
    return true;
}

// Writes a section header with a length of 0 and returns its offset, or -1.
off_t beginSection(int fd, uint32_t tag)
{
    const off_t start = lseek(fd, 0, SEEK_CUR);
    const uint32_t header[2] = {tag, 0};
    if (start < 0 || !writeAll(fd, header, sizeof header))
        return -1;
    return start;
}

// Puts the length of what followed the header of the section at start into that header.
bool endSection(int fd, off_t start)
{
    const off_t end = lseek(fd, 0, SEEK_CUR);
    if (end < 0)
        return false;
    // Both header fields are taken off: a section starting at 8 and ending at 116 has a length of
    // 100, which goes to offset 12, behind the tag.
    const uint32_t length = uint32_t(end - start - off_t(2 * sizeof(uint32_t)));
    if (pwrite(fd, &length, sizeof length, start + off_t(sizeof(uint32_t))) != ssize_t(sizeof length))
        return false;
    return lseek(fd, end, SEEK_SET) == end;
}

bool copyFileInto(int fd, const char *path)
{
    const int source = open(path, O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    char buffer[1024];
    bool ok = true;
    for (;;) {
        const ssize_t got = read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // Only a read of 0, the end of the file, counts as success. The loop reads until then
            // because files under /proc report no useful size.
            ok = got == 0;
            break;
        }
        if (!writeAll(fd, buffer, size_t(got))) {
            ok = false;
            break;
        }
    }
    close(source);
    return ok;
}

// The stack from the stack pointer upwards, page by page: write() reports EFAULT for the first
// page that is not mapped instead of faulting.
void copyStackInto(int fd, uintptr_t stackPointer)
{
    const uint64_t start = stackPointer;
    if (!writeAll(fd, &start, sizeof start) || stackPointer == 0)
        return;
    uintptr_t at = stackPointer;
    const uintptr_t end = stackPointer + StackDumpLimit;
    while (at < end) {
        // Stops each piece at a page border, so one write never mixes a mapped and an unmapped
        // page. From an address ending in f00 the first piece is 256 bytes, later ones up to 4096.
        const size_t chunk = std::min<size_t>(PageBytes - (at % PageBytes), end - at);
        const ssize_t written = write(fd, reinterpret_cast<const void *>(at), chunk);
        if (written <= 0)
            return;
        at += uintptr_t(written);
    }
}

} // namespace

// An index here is also the index into m_previous, so install and restoreActions must go through
// both in the same order.
const int CrashDumpClient::s_signals[SignalCount] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS, SIGTRAP, SIGSYS};

CrashDumpClient::CrashDumpClient(const std::string &dumpFolder, FilterCallback filter, DumpCallback callback,
                                 void *context, bool installHandlers, int serverDescriptor)
    : m_dumpFolder(dumpFolder.empty() ? std::string(".") : dumpFolder),
      m_filter(filter),
      m_callback(callback),
      m_context(context),
      m_serverDescriptor(serverDescriptor < 0 ? -1 : serverDescriptor)
{
    if (installHandlers)
        install();
}

CrashDumpClient::~CrashDumpClient()
{
    uninstall();
}

void CrashDumpClient::install()
{
    // Only one client is installed at a time. The other one goes first so that m_previous receives
    // the actions from before it, not this class's own handler.
    if (s_installedClient && s_installedClient != this)
        s_installedClient->uninstall();
    if (m_installed)
        return;

    // A stack overflow leaves no room for a handler on the normal stack. If this fails,
    // installation goes on and the handler runs on the normal stack. sigaltstack holds for the
    // calling thread only.
    m_stackMemory = std::malloc(AlternateStackBytes);
    if (m_stackMemory) {
        stack_t stack{};
        stack.ss_sp = m_stackMemory;
        stack.ss_size = AlternateStackBytes;
        if (sigaltstack(&stack, &m_previousStack) != 0) {
            std::free(m_stackMemory);
            m_stackMemory = nullptr;
        }
    }

    struct sigaction action
    { };
    sigemptyset(&action.sa_mask);
    // While one fatal signal is handled the others wait, so two crashing threads do not write at
    // once.
    for (int signal : s_signals)
        sigaddset(&action.sa_mask, signal);
    action.sa_sigaction = handleSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    s_installedClient = this;
    for (int i = 0; i < SignalCount; ++i)
        sigaction(s_signals[i], &action, &m_previous[i]);
    m_installed = true;
}

void CrashDumpClient::uninstall()
{
    if (!m_installed)
        return;
    // The actions go back before the stack is released, so that no new signal enters this handler
    // on freed memory.
    restoreActions(false);
    if (m_stackMemory) {
        stack_t current{};
        // Only the stack made here is replaced: another owner may have installed its own since.
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == m_stackMemory && !(current.ss_flags & SS_ONSTACK)) {
            sigaltstack(m_previousStack.ss_sp ? &m_previousStack : nullptr, nullptr);
            if (!m_previousStack.ss_sp) {
                stack_t disable{};
                disable.ss_flags = SS_DISABLE;
                sigaltstack(&disable, nullptr);
            }
            std::free(m_stackMemory);
        }
        // Otherwise the memory stays: a thread may still run on it.
        m_stackMemory = nullptr;
    }
    if (s_installedClient == this)
        s_installedClient = nullptr;
    m_installed = false;
}

// With defaults the crash ends the process by the default action; without, the handlers that were
// there before install get it.
void CrashDumpClient::restoreActions(bool defaults)
{
    for (int i = 0; i < SignalCount; ++i) {
        if (defaults) {
            struct sigaction action
            { };
            sigemptyset(&action.sa_mask);
            action.sa_handler = SIG_DFL;
            sigaction(s_signals[i], &action, nullptr);
        } else {
            sigaction(s_signals[i], &m_previous[i], nullptr);
        }
    }
}

void CrashDumpClient::handleSignal(int signalNumber, siginfo_t *info, void *userContext)
{
    CrashDumpClient *client = s_installedClient;
    if (s_handling || !client) {
        // A crash inside the handler, or after the client went: let the default action end it.
        signal(signalNumber, SIG_DFL);
        return;
    }
    s_handling = 1;
    bool handled = false;
    if (!client->m_filter || client->m_filter(client->m_context))
        handled = client->generateDump(signalNumber, info, userContext);
    // A handled crash goes to the default action, a filtered or unhandled one to the earlier
    // handlers. This has to come before the signal is sent again: it stays blocked until the
    // handler returns and then meets the action set here.
    client->restoreActions(handled);
    // Makes a later uninstall do nothing, so it neither puts back old actions nor frees the stack
    // this handler may be running on.
    client->m_installed = false;
    s_installedClient = nullptr;
    s_handling = 0;
    // A fault returns to the faulting instruction, which faults again under the restored action;
    // a signal that was sent (abort, kill, raise) has to be sent again.
    if (!info || info->si_code <= 0 || signalNumber == SIGABRT)
        syscall(SYS_tgkill, getpid(), currentThreadId(), signalNumber);
}

bool CrashDumpClient::generateDump(int signalNumber, const siginfo_t *info, const void *userContext)
{
    s_message = CrashDump::CrashDumpMessage();
    s_message.magic = CrashDump::MessageMagic;
    s_message.version = CrashDump::MessageVersion;
    s_message.crashingThread = currentThreadId();
    s_message.signalNumber = signalNumber;
    if (info)
        std::memcpy(&s_message.signalInfo, info, sizeof(siginfo_t));
    if (userContext)
        std::memcpy(&s_message.context, userContext, sizeof(ucontext_t));

    const bool succeeded = isOutOfProcess() ? sendToServer() : writeInProcess();
    if (!m_callback)
        return succeeded;
    // With a callback its answer, not succeeded, is what handleSignal acts on.
    return m_callback(isOutOfProcess() ? "" : m_dumpPath, m_context, succeeded);
}

bool CrashDumpClient::sendToServer()
{
    // The write end travels with the message, and one byte read back counts as the
    // acknowledgement.
    int ack[2];
    if (pipe2(ack, O_CLOEXEC) != 0)
        return false;

    iovec part{&s_message, sizeof s_message};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(sizeof(int))];
    std::memset(control, 0, sizeof control);
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;

    cmsghdr *credentials = CMSG_FIRSTHDR(&message);
    credentials->cmsg_level = SOL_SOCKET;
    credentials->cmsg_type = SCM_CREDENTIALS;
    credentials->cmsg_len = CMSG_LEN(sizeof(ucred));
    const ucred own{getpid(), getuid(), getgid()};
    std::memcpy(CMSG_DATA(credentials), &own, sizeof own);

    cmsghdr *rights = CMSG_NXTHDR(&message, credentials);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(rights), &ack[1], sizeof(int));

    ssize_t sent;
    do {
        sent = sendmsg(m_serverDescriptor, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    // This copy must go before the wait: if the receiver then drops its own without writing, poll
    // reports the hang-up, read gives 0 and the dump counts as unacknowledged, with no need to
    // wait out the timeout.
    close(ack[1]);
    bool acknowledged = false;
    if (sent == ssize_t(sizeof s_message)) {
        pollfd wait{ack[0], POLLIN, 0};
        int ready;
        do {
            ready = poll(&wait, 1, CrashDump::AckTimeoutMs);
        } while (ready < 0 && errno == EINTR);
        char byte = 0;
        acknowledged = ready == 1 && read(ack[0], &byte, 1) == 1;
    }
    close(ack[0]);
    return acknowledged;
}

bool CrashDumpClient::writeInProcess()
{
    // "<folder>/<pid>-<thread>-<seconds>.dmp", cut to the buffer.
    const size_t folderLength = std::min(m_dumpFolder.size(), sizeof m_dumpPath - 80);
    // The 80 bytes kept free hold the rest of the name, which needs at most 48: three separators,
    // two ids of 10 digits, 20 digits of seconds, ".dmp" and the terminator.
    std::memcpy(m_dumpPath, m_dumpFolder.data(), folderLength);
    char *at = m_dumpPath + folderLength;
    *at++ = '/';
    at = appendNumber(at, unsigned(getpid()));
    *at++ = '-';
    at = appendNumber(at, unsigned(s_message.crashingThread));
    *at++ = '-';
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    at = appendNumber(at, static_cast<unsigned long long>(now.tv_sec));
    std::memcpy(at, ".dmp", 5);

    // O_EXCL makes an existing name a failure rather than overwriting an earlier dump; mode 0600
    // keeps the memory contents to the owner.
    const int fd = open(m_dumpPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, "CORVDUMP", 8);
    off_t section = ok ? beginSection(fd, MessageSection) : -1;
    ok = section >= 0 && writeAll(fd, &s_message, sizeof s_message) && endSection(fd, section);
    if (ok) {
        section = beginSection(fd, MapsSection);
        ok = section >= 0 && copyFileInto(fd, "/proc/self/maps") && endSection(fd, section);
    }
    if (ok) {
        section = beginSection(fd, StackSection);
        ok = section >= 0;
        if (ok) {
            // No result is checked, as running into an unmapped page is a normal end; endSection
            // then records however much was copied.
            copyStackInto(fd, stackPointerOf(s_message.context));
            ok = endSection(fd, section);
        }
    }
    // fsync and close stand first in their conditions so that they run even when an earlier step
    // failed. EINVAL means that the descriptor does not support syncing, which does not spoil the
    // dump.
    ok = (fsync(fd) == 0 || errno == EINVAL) && ok;
    ok = close(fd) == 0 && ok;
    return ok;
}
