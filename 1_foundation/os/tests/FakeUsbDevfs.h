#pragma once
// A scripted usbdevfs: device nodes that a test declares, URBs that the test completes, cancels
// that succeed or fail, and unplugging. Like the kernel it writes a URB's status, length and IN
// data only when the URB is reaped. Finished URBs are signalled as readable on the descriptor.

#include "os/usb/UsbDevfs.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class FakeUsbDevfs : public UsbDevfs
{
public:
    struct Node
    {
        std::set<unsigned> claimedByDriver; // the first claim fails, a claim after detaching works
        std::set<unsigned> neverClaimable;
        int connectBusyReplies = 0;
    };

    ~FakeUsbDevfs() override;

    void addNode(const std::string &path);
    void addNode(const std::string &path, Node node);
    void setSubmitError(int negatedErrno);
    void setDiscardFails(bool fails);

    // Waits (bounded) until count URBs are in flight; returns them in submission order.
    std::vector<usbdevfs_urb *> waitForInFlight(size_t count, int timeoutMs = 5000);
    // Waits (bounded) until a discard has been asked for count times.
    bool waitForDiscards(int count, int timeoutMs = 5000);
    // Finishes an in-flight URB; IN data is copied into its buffer when it is reaped.
    void complete(usbdevfs_urb *urb, int status, const QByteArray &data = QByteArray());
    void unplug();

    // What was asked, in order: "open PATH", "claim N", "disconnect N", "connect N", "release N",
    // "close".
    std::vector<std::string> calls() const;
    int openDescriptors() const;

    int open(const std::string &path) override;
    void close(int descriptor) override;
    int claimInterface(int descriptor, unsigned interfaceNumber) override;
    int releaseInterface(int descriptor, unsigned interfaceNumber) override;
    int disconnectDriver(int descriptor, unsigned interfaceNumber) override;
    int connectDriver(int descriptor, unsigned interfaceNumber) override;
    int submitUrb(int descriptor, usbdevfs_urb *urb) override;
    int reapUrbNoDelay(int descriptor, usbdevfs_urb **urb) override;
    int discardUrb(int descriptor, usbdevfs_urb *urb) override;
    short completionEvents() const override;

private:
    struct Finished
    {
        usbdevfs_urb *urb;
        int status;
        QByteArray data;
    };
    struct Open
    {
        std::string path;
        int writeEnd;
        std::set<unsigned> detached;
        std::deque<Finished> finished;
    };

    void signal(const Open &open);

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<std::string, Node> m_nodes;
    std::map<int, Open> m_open;
    std::vector<usbdevfs_urb *> m_inFlight;
    std::vector<std::string> m_calls;
    int m_submitError = 0;
    bool m_discardFails = false;
    int m_discards = 0;
    bool m_unplugged = false;
};
