#include "os/usb/USBDevicePrivate.h"

#include "os/threads/Clock.h"
#include "os/usb/UsbDevfs.h"
#include "vortan_core/Log.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace {

uint64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

constexpr int connectAttempts = 10;
constexpr uint32_t connectRetryMs = 10;
constexpr uint32_t settleAfterOpenMs = 20;

} // namespace

enum class USBDevicePrivate::WaiterState { Pending, Completed, TimedOut, Failed, Closed };

struct USBDevicePrivate::Waiter
{
    // On the heap: the kernel's URB ends in a flexible array.
    std::unique_ptr<usbdevfs_urb> urb = std::make_unique<usbdevfs_urb>();
    uint64_t deadlineNs = 0;
    WaiterState state = WaiterState::Pending;
    // Set from submission until the URB was reaped or nothing can reap it any more; the transfer
    // waits for it to clear before the URB and the buffer go away.
    bool lentToKernel = true;
    int actualLength = 0;
    std::condition_variable finished;
};

USBDevicePrivate::USBDevicePrivate(UsbDeviceInfo info, UsbDevfs &devfs) : m_info(std::move(info)), m_devfs(devfs) { }

USBDevicePrivate::~USBDevicePrivate()
{
    close();
}

bool USBDevicePrivate::hasDescriptor() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_descriptor != -1;
}

bool USBDevicePrivate::open(uint8_t configurationValue)
{
    std::lock_guard<std::mutex> openLock(m_openLock);
    if (m_open)
        return true;
    if (m_info.path.empty())
        return false;
    const int descriptor = m_devfs.open(m_info.path);
    if (descriptor < 0)
        return false;
    int wakePipe[2];
    // Non-blocking, so that a wake-up never blocks a caller that holds the device lock.
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_devfs.close(descriptor);
        return false;
    }
    for (unsigned interfaceNumber = 0; interfaceNumber < m_info.interfaceCount; ++interfaceNumber) {
        if (m_devfs.claimInterface(descriptor, interfaceNumber) == 0)
            continue;
        // A kernel driver holds the interface: detach it, let the kernel settle the interface,
        // then claim again.
        m_devfs.disconnectDriver(descriptor, interfaceNumber);
        for (int attempt = 0; attempt < connectAttempts; ++attempt) {
            if (m_devfs.connectDriver(descriptor, interfaceNumber) != -EBUSY)
                break;
            sleepMs(connectRetryMs);
        }
        if (m_devfs.claimInterface(descriptor, interfaceNumber) != 0) {
            ::close(wakePipe[0]);
            ::close(wakePipe[1]);
            m_devfs.close(descriptor);
            return false;
        }
    }
    // The device keeps the configuration it has; configurationValue is only what the caller
    // expects of it.
    (void)configurationValue;

    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_descriptor = descriptor;
        m_wakePipe[0] = wakePipe[0];
        m_wakePipe[1] = wakePipe[1];
        m_reaping = true;
    }
    m_running = true;
    if (m_receiveThread)
        m_receiveThread->join();
    m_receiveThread = std::make_unique<Thread>();
    m_receiveThread->start(receiveThreadMain, this, "usb thread", 4);
    if (!m_receiveThread->isRunning()) {
        // Without its reaper no transfer could ever finish.
        m_running = false;
        for (unsigned interfaceNumber = 0; interfaceNumber < m_info.interfaceCount; ++interfaceNumber)
            m_devfs.releaseInterface(descriptor, interfaceNumber);
        std::lock_guard<std::mutex> lock(m_lock);
        m_reaping = false;
        closeDescriptor();
        closeWakePipe();
        return false;
    }
    m_open = true;
    sleepMs(settleAfterOpenMs);
    return true;
}

void USBDevicePrivate::close()
{
    std::lock_guard<std::mutex> openLock(m_openLock);
    if (!m_open)
        return;
    m_running = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        wakeReceiveThread();
    }
    m_receiveThread->join();
    m_receiveThread.reset();

    std::unique_lock<std::mutex> lock(m_lock);
    if (m_descriptor != -1) {
        for (unsigned interfaceNumber = 0; interfaceNumber < m_info.interfaceCount; ++interfaceNumber)
            m_devfs.releaseInterface(m_descriptor, interfaceNumber);
    }
    closeDescriptor();
    closeWakePipe();
    m_open = false;
    m_pendingEmptied.wait(lock, [this] { return m_pending.empty(); });
}

void USBDevicePrivate::closeDescriptor()
{
    if (m_descriptor != -1) {
        m_devfs.close(m_descriptor);
        m_descriptor = -1;
    }
}

void USBDevicePrivate::closeWakePipe()
{
    for (int &end : m_wakePipe) {
        if (end != -1) {
            ::close(end);
            end = -1;
        }
    }
}

void USBDevicePrivate::wakeReceiveThread()
{
    if (m_wakePipe[1] == -1)
        return;
    const char zero = 0;
    // A full pipe already wakes the thread.
    [[maybe_unused]] const ssize_t written = ::write(m_wakePipe[1], &zero, 1);
}

int USBDevicePrivate::transfer(uint8_t endpoint, void *buffer, int length, int timeoutMs)
{
    Waiter waiter;
    waiter.urb->type = USBDEVFS_URB_TYPE_BULK;
    waiter.urb->endpoint = endpoint;
    waiter.urb->buffer = buffer;
    waiter.urb->buffer_length = length;
    waiter.urb->usercontext = &waiter;
    waiter.deadlineNs = monotonicNs() + uint64_t(timeoutMs > 0 ? timeoutMs : 0) * 1000000u;

    std::unique_lock<std::mutex> lock(m_lock);
    if (m_descriptor == -1 || !m_reaping)
        return NoDescriptor;
    m_pending.insert(&waiter);
    const int submitted = m_devfs.submitUrb(m_descriptor, waiter.urb.get());
    if (submitted < 0) {
        m_pending.erase(&waiter);
        if (m_pending.empty())
            m_pendingEmptied.notify_all();
        return submitted;
    }
    // The receive thread takes the new deadline into account.
    wakeReceiveThread();
    waiter.finished.wait(lock, [&waiter] { return !waiter.lentToKernel; });
    m_pending.erase(&waiter);
    if (m_pending.empty())
        m_pendingEmptied.notify_all();

    switch (waiter.state) {
    case WaiterState::Completed:
        return waiter.actualLength;
    case WaiterState::TimedOut:
        return TimedOut;
    default:
        return TransferFailed;
    }
}

void USBDevicePrivate::receiveThreadMain(void *self)
{
    auto *device = static_cast<USBDevicePrivate *>(self);
    bool thrown = false;
    try {
        device->receiveLoop();
    } catch (...) {
        thrown = true;
    }
    {
        // Nothing reaps from here on, so the kernel writes no URB or buffer of a waiter any more.
        std::lock_guard<std::mutex> lock(device->m_lock);
        for (Waiter *waiter : device->m_pending) {
            if (waiter->lentToKernel && device->m_descriptor != -1)
                device->m_devfs.discardUrb(device->m_descriptor, waiter->urb.get());
        }
        device->releaseAllWaiters(WaiterState::Closed);
        device->m_reaping = false;
    }
    debugPrintf(thrown ? "USB Rx thread thrown exception\n" : "USB Rx thread exiting\n");
}

void USBDevicePrivate::receiveLoop()
{
    while (m_running) {
        pollfd descriptors[2] = {};
        nfds_t count = 1;
        bool haveDeadline = false;
        uint64_t earliestNs = 0;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            descriptors[0] = {m_wakePipe[0], POLLIN, 0};
            if (m_descriptor != -1) {
                descriptors[1] = {m_descriptor, m_devfs.completionEvents(), 0};
                count = 2;
            }
            for (const Waiter *waiter : m_pending) {
                if (waiter->state == WaiterState::Pending && (!haveDeadline || waiter->deadlineNs < earliestNs)) {
                    earliestNs = waiter->deadlineNs;
                    haveDeadline = true;
                }
            }
        }
        int timeoutMs = -1;
        if (haveDeadline) {
            const uint64_t nowNs = monotonicNs();
            const uint64_t leftNs = earliestNs > nowNs ? earliestNs - nowNs : 0;
            const uint64_t leftMs = (leftNs + 999999u) / 1000000u;
            timeoutMs = leftMs > uint64_t(INT32_MAX) ? INT32_MAX : int(leftMs);
        }
        if (poll(descriptors, count, timeoutMs) < 0)
            continue;
        if (descriptors[0].revents & POLLIN) {
            char wakeUps[16];
            [[maybe_unused]] const ssize_t wakeCount = ::read(m_wakePipe[0], wakeUps, sizeof wakeUps);
        }
        std::lock_guard<std::mutex> lock(m_lock);
        if (count == 2 && descriptors[1].revents != 0)
            reapCompleted();
        if (haveDeadline)
            expireDeadlines(monotonicNs());
    }
}

void USBDevicePrivate::reapCompleted()
{
    while (m_descriptor != -1) {
        usbdevfs_urb *urb = nullptr;
        const int reaped = m_devfs.reapUrbNoDelay(m_descriptor, &urb);
        if (reaped == -EAGAIN)
            return;
        if (reaped < 0) {
            // The device is gone. Closing the node makes the kernel drop every URB still queued.
            closeDescriptor();
            releaseAllWaiters(WaiterState::Failed);
            return;
        }
        auto *waiter = static_cast<Waiter *>(urb->usercontext);
        if (m_pending.count(waiter) == 0)
            continue;
        if (urb->status >= 0) {
            // Also a URB that completed although its time-out cancelled it: its data is not lost.
            waiter->state = WaiterState::Completed;
            waiter->actualLength = urb->actual_length;
        } else if (waiter->state == WaiterState::Pending) {
            waiter->state = WaiterState::Failed;
        }
        waiter->lentToKernel = false;
        waiter->finished.notify_all();
    }
}

void USBDevicePrivate::expireDeadlines(uint64_t nowNs)
{
    if (m_descriptor == -1)
        return;
    for (Waiter *waiter : m_pending) {
        if (waiter->state != WaiterState::Pending || waiter->deadlineNs > nowNs)
            continue;
        // Either way the kernel still holds the URB: a cancelled one comes back through the reap,
        // and one whose cancel failed has already finished and is waiting to be reaped.
        waiter->state =
            m_devfs.discardUrb(m_descriptor, waiter->urb.get()) == 0 ? WaiterState::TimedOut : WaiterState::Failed;
    }
}

void USBDevicePrivate::releaseAllWaiters(WaiterState state)
{
    for (Waiter *waiter : m_pending) {
        if (waiter->state == WaiterState::Pending)
            waiter->state = state;
        waiter->lentToKernel = false;
        waiter->finished.notify_all();
    }
}
