/*
 * Drives one push engine through ioctl, mmap and poll calls made on the fpgaDevice() seam. After
 * open has bound the descriptor and mapped the ring, start and takeNext alternate: start records
 * which buffer the driver will fill, and takeNext turns that index into the ready one that
 * buffer() serves. Because the two indexes are separate, the last completed buffer can still be
 * fetched while the next push runs. close puts the handle back to its unopened state.
 */
#include "hardware/AsyncPushHandle.h"

#include "hardware/FpgaDevice.h"
#include "hardware/FpgaDeviceFile.h"
#include "hardware/NerinRequests.h"
#include "hardware/UnitSeams.h"
#include "os/threads/Clock.h"
#include "vortan_core/Log.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/mman.h>

namespace Hardware {

AsyncPushHandle::~AsyncPushHandle()
{
    close();
}

bool AsyncPushHandle::open(uint32_t slot, uint32_t bufferSize, uint32_t bufferCount)
{
    if (m_descriptor >= 0) {
        debugPrintf("Error: Async push handle already initialised\n");
        return false;
    }
    if (bufferSize == 0) {
        debugPrintf("Error: Async push handle cannot have size 0\n");
        return false;
    }
    if (bufferCount == 0) {
        debugPrintf("Error: Async push handle cannot have 0 buffers\n");
        return false;
    }
    const int descriptor = openFpgaDevice();
    if (descriptor < 0)
        return false;
    if (const int error = requestFpgaResource(descriptor, ringRequest(slot, bufferSize, bufferCount))) {
        debugPrintf("Error: Async resource request failed %d\n", error);
        return false;
    }
    m_bufferSize = bufferSize;
    // Each map of the descriptor maps the next buffer of the ring.
    for (uint32_t index = 0; index < bufferCount; index++) {
        void *mapped = fpgaDevice().mmap(nullptr, bufferSize, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
        if (mapped == MAP_FAILED) {
            debugPrintf("Error: Failed to mmap async push buffer %d\n", int(index));
            unmapBuffers();
            fpgaDevice().close(descriptor);
            m_bufferSize = 0;
            return false;
        }
        m_buffers.push_back(static_cast<uint8_t *>(mapped));
    }
    // Stored only once every buffer is mapped, because isOpen and close judge by the descriptor
    // alone.
    m_descriptor = descriptor;
    return true;
}

bool AsyncPushHandle::start()
{
    if (m_started) {
        debugPrintf("Error: Async push already started\n");
        return false;
    }
    uint32_t index = 0;
    if (fpgaDevice().ioctl(m_descriptor, NERIN_IOC_START_PUSH, &index) != 0) {
        debugPrintf("Error: Failed to start async push\n");
        return false;
    }
    // The driver picks the buffer; its index is checked against the ring later, in buffer().
    m_fillIndex = index;
    m_started = true;
    return true;
}

int AsyncPushHandle::takeNext(uint32_t timeoutMs)
{
    if (!m_started)
        return NotStarted;
    // poll, not select: a descriptor number above FD_SETSIZE would overrun select's set.
    const uint64_t deadline = monotonicMs() + timeoutMs;
    // poll takes a signed int and waits forever on a negative one: 4294967295 cast directly would
    // become -1.
    int waitMs = int(std::min<uint32_t>(timeoutMs, INT_MAX));
    pollfd wait{m_descriptor, POLLIN, 0};
    int ready;
    for (;;) {
        wait.revents = 0;
        ready = fpgaDevice().poll(&wait, 1, waitMs);
        if (ready >= 0 || errno != EINTR)
            break;
        const uint64_t now = monotonicMs();
        // A 500 ms wait interrupted after 200 ms goes on for 300 ms; past the deadline, 0 makes
        // poll look once without blocking.
        waitMs = now >= deadline ? 0 : int(std::min<uint64_t>(deadline - now, INT_MAX));
    }
    if (ready == 0)
        return TimedOut;
    if (ready < 0 || !(wait.revents & POLLIN)) {
        debugPrintf("Error: Async select failed\n");
        return Failed;
    }
    // A time-out or failed wait has returned above with the push still outstanding; from here on
    // start is allowed again.
    m_started = false;
    m_readyIndex = m_fillIndex;
    m_ready = true;
    uint32_t bytes = 0;
    if (fpgaDevice().ioctl(m_descriptor, NERIN_IOC_PUSH_STATUS, &bytes) != 0) {
        // Not the previous push's count: the buffer's content is unknown.
        m_byteCount = 0;
        debugPrintf("Error: Async push status failed\n");
        return Failed;
    }
    m_byteCount = bytes;
    return Completed;
}

uint8_t *AsyncPushHandle::buffer() const
{
    if (!m_ready || m_readyIndex >= m_buffers.size())
        return nullptr;
    return m_buffers[m_readyIndex];
}

void AsyncPushHandle::unmapBuffers()
{
    // munmap needs the length given to mmap, so m_bufferSize may be zeroed only after this loop.
    for (uint8_t *mapped : m_buffers)
        fpgaDevice().munmap(mapped, m_bufferSize);
    m_buffers.clear();
}

void AsyncPushHandle::close()
{
    if (m_descriptor < 0)
        return;
    unmapBuffers();
    fpgaDevice().close(m_descriptor);
    m_descriptor = -1;
    m_bufferSize = 0;
    m_started = false;
    m_ready = false;
    m_byteCount = 0;
}

} // namespace Hardware
