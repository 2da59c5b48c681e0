#pragma once
// One physical USB device opened through usbdevfs: its interfaces, its synchronous bulk transfers
// and its receive thread, the "usb thread", which alone reaps the device's URBs and wakes the
// transfers that finished, failed or timed out. Shared by every USBDevice handle and the device
// list; closed when the last reference goes.
//
// Threads: open and close may be called from any thread (they are serialised); transfers may run
// on several threads at once. Lock order: m_openLock before m_lock.
//
// A transfer owns its URB and the caller's buffer stays lent to the kernel until the URB has been
// reaped, or until nothing can reap it any more (the receive thread ended or the descriptor was
// closed): only then does the transfer return. So a URB that completes after its cancel failed,
// or that is handed back after a time-out, never reaches freed memory.

#include "os/threads/Thread.h"
#include "os/usb/UsbDeviceInfo.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

class UsbDevfs;

class USBDevicePrivate
{
public:
    // Transfer results besides a byte count or a negated errno of the submission.
    static constexpr int NoDescriptor = -9;
    static constexpr int TransferFailed = -1;
    static constexpr int TimedOut = 0;

    USBDevicePrivate(UsbDeviceInfo info, UsbDevfs &devfs);
    ~USBDevicePrivate();
    USBDevicePrivate(const USBDevicePrivate &) = delete;
    USBDevicePrivate &operator=(const USBDevicePrivate &) = delete;

    const UsbDeviceInfo &info() const { return m_info; }

    // Opens the node, claims every interface (detaching a kernel driver that holds one) and starts
    // the receive thread. True at once when already open. The configuration value is not applied.
    bool open(uint8_t configurationValue);
    // Stops the receive thread (pending transfers return TransferFailed), releases the
    // interfaces and closes the node; returns once no transfer is left. Nothing when not open.
    void close();
    bool isOpen() const { return m_open.load(); }
    // True while the node is open and the device has not gone away.
    bool hasDescriptor() const;

    // A synchronous bulk transfer; the endpoint's direction bit (0x80 = IN) decides its direction.
    // Returns the byte count transferred, TimedOut when timeoutMs passed first, TransferFailed on
    // an error or a close, NoDescriptor when the device is not open or has gone, or the negated
    // errno of a refused submission.
    int transfer(uint8_t endpoint, void *buffer, int length, int timeoutMs);

private:
    struct Waiter;
    enum class WaiterState;

    static void receiveThreadMain(void *self);
    void receiveLoop();
    void reapCompleted();
    void expireDeadlines(uint64_t nowNs);
    void releaseAllWaiters(WaiterState state);
    void closeDescriptor();
    void closeWakePipe();
    void wakeReceiveThread();

    const UsbDeviceInfo m_info;
    UsbDevfs &m_devfs;

    std::mutex m_openLock;
    std::atomic<bool> m_open{false};
    std::unique_ptr<Thread> m_receiveThread;
    int m_wakePipe[2] = {-1, -1};

    // Guarded by m_lock: the descriptor, whether the receive thread still reaps, the pending set
    // and the state of every waiter in it.
    mutable std::mutex m_lock;
    std::condition_variable m_pendingEmptied;
    int m_descriptor = -1;
    bool m_reaping = false;
    std::atomic<bool> m_running{false};
    std::set<Waiter *> m_pending;
};
