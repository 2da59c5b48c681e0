/*
 * Plays the kernel side of usbdevfs in memory for a test. An open node is a pipe whose read end
 * serves as the descriptor, so a real poll() wakes when a URB finishes. submitUrb puts the URB
 * into one shared in-flight list; complete or discardUrb moves it to the finished queue of an open
 * node and writes a byte to that node's pipe; reapUrbNoDelay takes it off the queue and fills in
 * the URB. One mutex guards the shared state, so a test thread can script results while the code
 * under test runs in another thread.
 */
#include "FakeUsbDevfs.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

FakeUsbDevfs::~FakeUsbDevfs()
{
    // Closes both pipe ends of nodes still open. No lock is taken, so no other thread may use the
    // object by now.
    for (auto &open : m_open) {
        ::close(open.first);
        ::close(open.second.writeEnd);
    }
}

void FakeUsbDevfs::addNode(const std::string &path)
{
    addNode(path, Node());
}

void FakeUsbDevfs::addNode(const std::string &path, Node node)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_nodes[path] = std::move(node);
}

void FakeUsbDevfs::setSubmitError(int negatedErrno)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_submitError = negatedErrno;
}

void FakeUsbDevfs::setDiscardFails(bool fails)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_discardFails = fails;
}

std::vector<usbdevfs_urb *> FakeUsbDevfs::waitForInFlight(size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // After a timeout the list is returned as it stands, possibly shorter than count, so the
    // caller has to check its size.
    m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_inFlight.size() >= count; });
    return m_inFlight;
}

bool FakeUsbDevfs::waitForDiscards(int count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_discards >= count; });
}

void FakeUsbDevfs::signal(const Open &open)
{
    const char one = 1;
    // The pipe does not block. When it is full the write fails, which does no harm: the descriptor
    // is readable already.
    [[maybe_unused]] const ssize_t written = ::write(open.writeEnd, &one, 1);
}

void FakeUsbDevfs::complete(usbdevfs_urb *urb, int status, const QByteArray &data)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = std::find(m_inFlight.begin(), m_inFlight.end(), urb);
    if (found == m_inFlight.end())
        return;
    m_inFlight.erase(found);
    // The in-flight list holds no descriptor, so the result goes to the first entry of m_open, the
    // lowest descriptor.
    for (auto &open : m_open) {
        open.second.finished.push_back({urb, status, data});
        signal(open.second);
        break;
    }
}

void FakeUsbDevfs::unplug()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_unplugged = true;
    for (auto &open : m_open)
        signal(open.second);
}

std::vector<std::string> FakeUsbDevfs::calls() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_calls;
}

int FakeUsbDevfs::openDescriptors() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return int(m_open.size());
}

int FakeUsbDevfs::open(const std::string &path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.push_back("open " + path);
    if (m_nodes.count(path) == 0)
        return -ENOENT;
    // Non-blocking matters for reapUrbNoDelay, whose drain loop ends when read() finds the pipe
    // empty.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return -errno;
    m_open[ends[0]] = Open{path, ends[1], {}, {}};
    return ends[0];
}

void FakeUsbDevfs::close(int descriptor)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.push_back("close");
    const auto found = m_open.find(descriptor);
    if (found == m_open.end())
        return;
    ::close(found->first);
    ::close(found->second.writeEnd);
    m_open.erase(found);
    // The kernel drops what is still queued on a closed node.
    m_inFlight.clear();
}

int FakeUsbDevfs::claimInterface(int descriptor, unsigned interfaceNumber)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.push_back("claim " + std::to_string(interfaceNumber));
    Open &open = m_open.at(descriptor);
    const Node &node = m_nodes.at(open.path);
    if (node.neverClaimable.count(interfaceNumber))
        return -EBUSY;
    // With claimedByDriver = {0}, claiming 0 gives -EBUSY until disconnectDriver has put 0 into
    // detached. That set belongs to the open descriptor, so a reopened node starts with the driver
    // attached again.
    if (node.claimedByDriver.count(interfaceNumber) && !open.detached.count(interfaceNumber))
        return -EBUSY;
    return 0;
}

int FakeUsbDevfs::releaseInterface(int, unsigned interfaceNumber)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.push_back("release " + std::to_string(interfaceNumber));
    return 0;
}

int FakeUsbDevfs::disconnectDriver(int descriptor, unsigned interfaceNumber)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.push_back("disconnect " + std::to_string(interfaceNumber));
    m_open.at(descriptor).detached.insert(interfaceNumber);
    return 0;
}

int FakeUsbDevfs::connectDriver(int descriptor, unsigned interfaceNumber)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_calls.push_back("connect " + std::to_string(interfaceNumber));
    Node &node = m_nodes.at(m_open.at(descriptor).path);
    // The countdown belongs to the node and survives a reopen: with 2, two calls return -EBUSY and
    // the third succeeds.
    if (node.connectBusyReplies > 0) {
        --node.connectBusyReplies;
        return -EBUSY;
    }
    return 0;
}

int FakeUsbDevfs::submitUrb(int, usbdevfs_urb *urb)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_submitError != 0)
        return m_submitError;
    if (m_unplugged)
        return -ENODEV;
    m_inFlight.push_back(urb);
    m_changed.notify_all();
    return 0;
}

int FakeUsbDevfs::reapUrbNoDelay(int descriptor, usbdevfs_urb **urb)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Open &open = m_open.at(descriptor);
    // The pipe is drained only once the queue is empty, so poll() keeps reporting the descriptor
    // until the caller has reaped down to an error. URBs finished before an unplug are still
    // handed out ahead of -ENODEV.
    if (open.finished.empty()) {
        char drained[64];
        while (::read(descriptor, drained, sizeof drained) > 0) { }
        return m_unplugged ? -ENODEV : -EAGAIN;
    }
    Finished finished = open.finished.front();
    open.finished.pop_front();
    finished.urb->status = finished.status;
    finished.urb->actual_length = finished.data.size();
    // Bit 0x80 of the endpoint address marks the IN direction; an OUT transfer reports only its
    // length.
    if ((finished.urb->endpoint & 0x80) && !finished.data.isEmpty())
        std::memcpy(finished.urb->buffer, finished.data.constData(),
                    std::min<size_t>(size_t(finished.data.size()), size_t(finished.urb->buffer_length)));
    *urb = finished.urb;
    return 0;
}

int FakeUsbDevfs::discardUrb(int descriptor, usbdevfs_urb *urb)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Counted before the outcome is known, so waitForDiscards also sees the requests that
    // setDiscardFails makes fail. Such a URB stays in flight and can still be completed.
    ++m_discards;
    m_changed.notify_all();
    const auto found = std::find(m_inFlight.begin(), m_inFlight.end(), urb);
    if (m_discardFails || found == m_inFlight.end())
        return -EINVAL;
    m_inFlight.erase(found);
    Open &open = m_open.at(descriptor);
    // A cancelled URB comes back through reaping with -ENOENT, so its owner must keep it alive
    // until then.
    open.finished.push_back({urb, -ENOENT, QByteArray()});
    signal(open);
    return 0;
}

short FakeUsbDevfs::completionEvents() const
{
    // The read end of a pipe reports POLLIN, whereas the real usbdevfs reports POLLOUT for a
    // finished URB.
    return POLLIN;
}
