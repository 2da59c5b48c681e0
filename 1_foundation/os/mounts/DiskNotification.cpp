#include "os/mounts/DiskNotification.h"

#include "os/files/Descriptor.h"
#include "os/threads/RecursiveMutex.h"
#include "os/threads/Thread.h"
#include "os/threads/WaitClock.h"
#include "vortan_core/Log.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// How long a new whole disk waits for one of its partitions before it is reported itself.
constexpr uint64_t partitionWaitMs = 1000;
constexpr size_t eventBufferBytes = 320;

struct Watcher
{
    RecursiveMutex lock; // guards disks and listeners
    QStringList disks;
    std::vector<std::pair<DiskListener, void *>> listeners;

    // Written by start and stop only.
    int inotify = -1;
    int watch = -1;
    int wakePipe[2] = {-1, -1};
    std::unique_ptr<Thread> thread;
    DiskNotification::Roots roots;
    WaitClock *clock = &systemWaitClock();
    int wakeUpId = 0;
    bool usbOnly = false;
    std::atomic<bool> running{false};
};

Watcher &watcher()
{
    static Watcher state;
    return state;
}

bool isDiskName(const QString &name)
{
    return name.startsWith("hd") || name.startsWith("sd");
}

bool isPartitionName(const QString &name)
{
    return !name.isEmpty() && name.back().isDigit();
}

bool passesUsbCheck(const QString &name)
{
    const Watcher &state = watcher();
    return !state.usbOnly || isUsbDisk(name, state.roots.sysBlock);
}

void stopAtExit()
{
    DiskNotification::stop();
}

// The initial scan: partitions stand for their disks, and a disk without partitions for itself.
void scanDevices()
{
    Watcher &state = watcher();
    const QStringList entries =
        QDir(state.roots.devices).entryList({"hd*", "sd*"}, QDir::System | QDir::Files, QDir::Unsorted);
    std::lock_guard<RecursiveMutex> lock(state.lock);
    for (const QString &entry : entries) {
        const bool threeCharacters = entry.size() == 3;
        const bool sdDigit = threeCharacters && entry.startsWith("sd") && entry.back().isDigit();
        if (sdDigit && !state.usbOnly) {
            if (!state.disks.contains(entry))
                state.disks.append(entry);
            continue;
        }
        const bool wholeDisk = threeCharacters && (entry.startsWith("hd") || entry.startsWith("sd"));
        if (wholeDisk) {
            const QRegularExpression partition(
                QRegularExpression::anchoredPattern(QRegularExpression::escape(entry) + ".+"));
            const bool hasPartition = std::any_of(entries.begin(), entries.end(), [&](const QString &other) {
                return partition.match(other).hasMatch();
            });
            if (hasPartition)
                continue;
        }
        if (passesUsbCheck(entry) && !state.disks.contains(entry))
            state.disks.append(entry);
    }
}

void reportInserted(const QString &name)
{
    if (passesUsbCheck(name))
        DiskNotification::diskChanged(name, true);
}

void watchLoop(void *)
{
    Watcher &state = watcher();
    // Whole disks waiting for a partition, with the time by which they are reported themselves.
    std::map<QString, uint64_t> pendingDisks;
    while (state.running) {
        int timeoutMs = -1;
        if (!pendingDisks.empty()) {
            uint64_t nextMs = UINT64_MAX;
            for (const auto &pending : pendingDisks)
                nextMs = std::min(nextMs, pending.second);
            timeoutMs = state.clock->blockingMsUntil(nextMs);
        }
        pollfd descriptors[2] = {{state.wakePipe[0], POLLIN, 0}, {state.inotify, POLLIN, 0}};
        if (poll(descriptors, 2, timeoutMs) < 0) {
            if (errno != EINTR)
                debugPrintf("Error wating on inotify: %s\n", strerror(errno));
            continue;
        }
        if (descriptors[0].revents & POLLIN) {
            char wakeUps[16];
            [[maybe_unused]] const ssize_t count = ::read(state.wakePipe[0], wakeUps, sizeof wakeUps);
        }
        if (descriptors[1].revents & POLLIN) {
            alignas(inotify_event) char buffer[eventBufferBytes];
            const ssize_t length = ::read(state.inotify, buffer, sizeof buffer);
            if (length < 0) {
                debugPrintf("Error reading inotify: %s\n", strerror(errno));
                continue;
            }
            for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                offset += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len == 0 || (event->mask & IN_ISDIR))
                    continue;
                const QString name = QString::fromLocal8Bit(event->name);
                if (!isDiskName(name))
                    continue;
                if (event->mask & IN_CREATE) {
                    if (isPartitionName(name)) {
                        for (auto pending = pendingDisks.begin(); pending != pendingDisks.end();) {
                            if (name.startsWith(pending->first))
                                pending = pendingDisks.erase(pending);
                            else
                                ++pending;
                        }
                        reportInserted(name);
                    } else {
                        pendingDisks[name] = state.clock->nowMs() + partitionWaitMs;
                    }
                } else if (event->mask & IN_DELETE) {
                    // A disk that went again before its second was up is not reported at all.
                    pendingDisks.erase(name);
                    DiskNotification::diskChanged(name, false);
                }
            }
        }
        const uint64_t afterMs = state.clock->nowMs();
        for (auto pending = pendingDisks.begin(); pending != pendingDisks.end();) {
            if (pending->second <= afterMs) {
                reportInserted(pending->first);
                pending = pendingDisks.erase(pending);
            } else {
                ++pending;
            }
        }
    }
}

} // namespace

void DiskNotification::start(bool usbOnly)
{
    start(usbOnly, Roots());
}

void DiskNotification::start(bool usbOnly, const Roots &roots)
{
    start(usbOnly, roots, systemWaitClock());
}

void DiskNotification::start(bool usbOnly, const Roots &roots, WaitClock &clock)
{
    Watcher &state = watcher();
    if (state.inotify != -1) {
        debugPrintf("DiskNotification already initialise\n");
        return;
    }
    state.inotify = inotify_init1(IN_CLOEXEC);
    if (state.inotify == -1) {
        debugPrintf("DiskNotification inotify_init failed %s\n", strerror(errno));
        return;
    }
    state.watch = inotify_add_watch(state.inotify, roots.devices.toLocal8Bit().constData(), IN_CREATE | IN_DELETE);
    if (state.watch == -1) {
        debugPrintf("inotify_add_watch failed %s\n", strerror(errno));
        closeDescriptor(state.inotify);
        return;
    }
    state.usbOnly = usbOnly;
    state.roots = roots;
    if (pipe2(state.wakePipe, O_CLOEXEC) != 0) {
        debugPrintf("pipe2 failed to create event_pipe %s\n", strerror(errno));
        state.watch = -1;
        closeDescriptor(state.inotify);
        return;
    }
    static std::once_flag exitHook;
    std::call_once(exitHook, [] { std::atexit(stopAtExit); });

    state.clock = &clock;
    // An advance of the clock wakes the thread to look at its deadlines again.
    state.wakeUpId = clock.addWakeUp([] {
        const char zero = 0;
        [[maybe_unused]] const ssize_t written = ::write(watcher().wakePipe[1], &zero, 1);
    });
    state.running = true;
    if (state.thread)
        state.thread->join();
    state.thread = std::make_unique<Thread>();
    state.thread->start(watchLoop, nullptr, "disk notification", 3);
    scanDevices();
}

void DiskNotification::stop()
{
    Watcher &state = watcher();
    if (state.inotify != -1) {
        state.running = false;
        const char zero = 0;
        [[maybe_unused]] const ssize_t written = ::write(state.wakePipe[1], &zero, 1);
        inotify_rm_watch(state.inotify, state.watch);
        state.watch = -1;
        state.thread->join();
        state.thread.reset();
        state.clock->removeWakeUp(state.wakeUpId);
        state.clock = &systemWaitClock();
        closeDescriptor(state.inotify);
        closeDescriptor(state.wakePipe[0]);
        closeDescriptor(state.wakePipe[1]);
    }
    std::lock_guard<RecursiveMutex> lock(state.lock);
    state.disks.clear();
}

int DiskNotification::diskCount()
{
    Watcher &state = watcher();
    std::lock_guard<RecursiveMutex> lock(state.lock);
    return state.disks.size();
}

QString DiskNotification::diskAt(int index)
{
    Watcher &state = watcher();
    std::lock_guard<RecursiveMutex> lock(state.lock);
    return index >= 0 && index < state.disks.size() ? state.disks.at(index) : QString();
}

bool DiskNotification::isPresent(const QString &diskName)
{
    Watcher &state = watcher();
    std::lock_guard<RecursiveMutex> lock(state.lock);
    return state.disks.contains(diskName);
}

void DiskNotification::addListener(DiskListener listener, void *userData)
{
    Watcher &state = watcher();
    std::lock_guard<RecursiveMutex> lock(state.lock);
    state.listeners.emplace_back(listener, userData);
}

void DiskNotification::removeListener(DiskListener listener)
{
    Watcher &state = watcher();
    std::lock_guard<RecursiveMutex> lock(state.lock);
    for (auto entry = state.listeners.begin(); entry != state.listeners.end(); ++entry) {
        if (entry->first == listener) {
            state.listeners.erase(entry);
            return;
        }
    }
}

void DiskNotification::diskChanged(const QString &diskName, bool inserted)
{
    Watcher &state = watcher();
    std::lock_guard<RecursiveMutex> lock(state.lock);
    const bool listed = state.disks.contains(diskName);
    if (inserted && listed) {
        debugPrintf("DiskNotification Error - %s already present\n", qPrintable(diskName));
        return;
    }
    if (!listed && !inserted)
        return;
    if (inserted)
        state.disks.append(diskName);
    // A copy: a listener may remove itself.
    const auto listeners = state.listeners;
    for (const auto &listener : listeners)
        listener.first(diskName, inserted, listener.second);
    if (!inserted)
        state.disks.removeAll(diskName);
}

bool isUsbDisk(const QString &diskName, const QString &sysBlockRoot)
{
    QString disk = diskName;
    disk.remove(QRegularExpression("[0-9]"));
    char target[128];
    const ssize_t length = readlink((sysBlockRoot + "/" + disk).toLocal8Bit().constData(), target, sizeof target);
    if (length < 0)
        return false;
    return std::string(target, size_t(length)).find("usb") != std::string::npos;
}
