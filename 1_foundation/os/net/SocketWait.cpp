#include "os/net/SocketWait.h"

#include "os/threads/RecursiveMutex.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace {

enum class WaitState { Idle, Waiting, ClosedDuringWait };

struct WakeEntry
{
    int readEnd = -1;
    int writeEnd = -1;
    WaitState state = WaitState::Idle;
};

// The process-wide table of wake pipes, by socket descriptor. It is never destroyed: a thread may
// still close a socket while the process exits.
struct WakeTable
{
    RecursiveMutex lock;
    std::map<int, WakeEntry> entries;
};

WakeTable &wakeTable()
{
    static WakeTable *table = new WakeTable;
    return *table;
}

void closeEntry(const WakeEntry &entry)
{
    ::close(entry.readEnd);
    ::close(entry.writeEnd);
}

short eventsOf(int mode)
{
    switch (mode) {
    case SocketWaitMode::Readable:
        return POLLIN;
    case SocketWaitMode::Writable:
        return POLLOUT;
    default:
        return POLLPRI;
    }
}

// What select() would have reported: a readable or writable socket includes one with an error
// or a hung-up peer.
bool isReady(int mode, short revents)
{
    switch (mode) {
    case SocketWaitMode::Readable:
        return revents & (POLLIN | POLLHUP | POLLERR);
    case SocketWaitMode::Writable:
        return revents & (POLLOUT | POLLHUP | POLLERR);
    default:
        return revents & POLLPRI;
    }
}

// holder, when given, is the one socket of the list: it is checked under the table lock, so that a
// close that comes first is seen here and a close that comes later finds the registered wait.
int waitImpl(int mode, std::vector<int> &descriptors, int timeoutMs, const std::atomic<int> *holder)
{
    for (int descriptor : descriptors) {
        if (descriptor == -1)
            return -1;
    }

    const size_t count = descriptors.size();
    std::vector<pollfd> fds;
    fds.reserve(mode == SocketWaitMode::Readable ? 2 * count : count);
    for (int descriptor : descriptors)
        fds.push_back({descriptor, eventsOf(mode), 0});

    WakeTable &table = wakeTable();
    if (mode == SocketWaitMode::Readable) {
        std::lock_guard<RecursiveMutex> guard(table.lock);
        if (holder && holder->load() != descriptors.front())
            return -1;
        for (int descriptor : descriptors) {
            auto found = table.entries.find(descriptor);
            if (found == table.entries.end()) {
                int ends[2];
                if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
                    continue; // the wait still works, it just cannot be interrupted
                found = table.entries.emplace(descriptor, WakeEntry{ends[0], ends[1], WaitState::Idle}).first;
            }
            found->second.state = WaitState::Waiting;
            fds.push_back({found->second.readEnd, POLLIN, 0});
        }
    }

    const int result = poll(fds.empty() ? nullptr : fds.data(), nfds_t(fds.size()),
                            timeoutMs == SocketWaitForever ? -1 : (timeoutMs < 0 ? 0 : timeoutMs));

    // A socket closed by another thread during the wait is not ready, whatever poll saw on its
    // (now closed) descriptor.
    std::vector<bool> closedDuringWait(count, false);
    if (mode == SocketWaitMode::Readable) {
        std::lock_guard<RecursiveMutex> guard(table.lock);
        for (size_t i = 0; i < count; ++i) {
            auto found = table.entries.find(descriptors[i]);
            if (found == table.entries.end())
                continue;
            if (found->second.state == WaitState::ClosedDuringWait) {
                closedDuringWait[i] = true;
                closeEntry(found->second);
                table.entries.erase(found);
            } else {
                found->second.state = WaitState::Idle;
            }
        }
    }

    if (result < 0) {
        descriptors.clear();
        return -1;
    }
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        if (closedDuringWait[i])
            continue;
        if (fds[i].revents & POLLNVAL) {
            descriptors.clear();
            return -1;
        }
        if (isReady(mode, fds[i].revents))
            descriptors[kept++] = descriptors[i];
    }
    descriptors.resize(kept);
    return int(kept);
}

} // namespace

int waitForSockets(int mode, std::vector<int> &descriptors, int timeoutMs)
{
    return waitImpl(mode, descriptors, timeoutMs, nullptr);
}

int waitForSocket(int mode, const std::atomic<int> &holder, int timeoutMs)
{
    std::vector<int> descriptors{holder.load()};
    return waitImpl(mode, descriptors, timeoutMs, &holder);
}

int waitReadableSockets(std::vector<int> &descriptors, int timeoutMs)
{
    return waitForSockets(SocketWaitMode::Readable, descriptors, timeoutMs);
}

int waitWritableSockets(std::vector<int> &descriptors, int timeoutMs)
{
    return waitForSockets(SocketWaitMode::Writable, descriptors, timeoutMs);
}

int waitExceptionSockets(std::vector<int> &descriptors, int timeoutMs)
{
    return waitForSockets(SocketWaitMode::Exception, descriptors, timeoutMs);
}

bool closeSocketDescriptor(std::atomic<int> &holder)
{
    WakeTable &table = wakeTable();
    std::lock_guard<RecursiveMutex> guard(table.lock);
    const int descriptor = holder.exchange(-1);
    if (descriptor == -1)
        return true;
    const bool closed = ::close(descriptor) == 0;
    auto found = table.entries.find(descriptor);
    if (found == table.entries.end())
        return closed;
    if (found->second.state != WaitState::Idle) {
        const char wake = 0;
        (void)!::write(found->second.writeEnd, &wake, 1);
        found->second.state = WaitState::ClosedDuringWait;
    } else {
        closeEntry(found->second);
        table.entries.erase(found);
    }
    return closed;
}
