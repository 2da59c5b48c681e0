/*
 * Emulates in user space the device file of a PCIe board driver: the system calls on it are
 * answered here with the driver's results and kernel log lines. open hands out an eventfd as the
 * descriptor and ties a File to it; a resource request then gives that File a register window, a
 * DMA buffer or a push ring, which the register, transfer, push and mmap calls depend on.
 * Readiness is mirrored into the eventfd, so the real poll can wait on it together with foreign
 * descriptors. One mutex, m_lock, guards the open files, windows, slots and log, while m_dmaLock
 * serialises transfers and is taken before m_lock wherever both are held. Closing, the last
 * unmapping or removal of the board leads to release, which undoes what the resource request set
 * up.
 */
#include "hardware_simulation/DeviceNode.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

namespace Simulation {

namespace {

// Upper bound of the simulated kernel log; beyond it the oldest lines are dropped.
constexpr size_t KernelLogLines = 1000;

// The driver's results: 0, the refusal -1 (EPERM to the caller), or a negated errno.
int toSystemCall(long result)
{
    if (result >= 0)
        return int(result);
    errno = result == -1 ? EPERM : int(-result);
    return -1;
}

// Copies between the caller's memory and the driver's records as copy_from_user and copy_to_user
// do: an address the process cannot read or write fails instead of crashing. Bytes not copied.
size_t copyFromCaller(void *to, const void *from, size_t size)
{
    // The process reads its own memory through the kernel, so a bad address comes back as an error
    // or a short count rather than a signal. If 8 of 24 bytes could be read, the result is 16.
    iovec local{to, size};
    iovec remote{const_cast<void *>(from), size};
    const ssize_t copied = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (copied < 0 && (errno == ENOSYS || errno == EPERM)) {
        // A system without the call: only a null argument can be told apart.
        if (!from)
            return size;
        std::memcpy(to, from, size);
        return 0;
    }
    return copied < 0 ? size : size - size_t(copied);
}

size_t copyToCaller(void *to, const void *from, size_t size)
{
    // Same scheme as copyFromCaller with the roles swapped: here the remote side is the caller's
    // memory and is the one that may be unwritable.
    iovec local{const_cast<void *>(from), size};
    iovec remote{to, size};
    const ssize_t copied = process_vm_writev(getpid(), &local, 1, &remote, 1, 0);
    if (copied < 0 && (errno == ENOSYS || errno == EPERM)) {
        if (!to)
            return size;
        std::memcpy(to, from, size);
        return 0;
    }
    return copied < 0 ? size : size - size_t(copied);
}

// Tells whether [offset, offset + length) lies inside limit without forming the sum, which could
// wrap. With limit 4096, offset 4092 and length 4 fit (4 <= 4), while offset 4093 does not (4 >
// 3). The first comparison keeps the subtraction from going below zero.
bool rangeWithin(uint64_t offset, uint64_t length, uint64_t limit)
{
    return offset <= limit && length <= limit - offset;
}

// Builds the name under which a fault can be set for one particular request number, in lower-case
// hexadecimal without padding.
std::string hexRequest(unsigned long request)
{
    char text[32];
    std::snprintf(text, sizeof(text), "fpga.ioctl.0x%lx", request);
    return text;
}

} // namespace

// What one file has been granted; kind decides which of the other fields carry meaning. It is held
// by shared_ptr so that a call which copied the pointer under m_lock can go on using the memory
// after the lock is dropped, even if the file lets go of it meanwhile.
struct DeviceNode::Resource
{
    uint32_t kind = 0;
    uint32_t size = 0; // window size, buffer size or size of each ring buffer
    uint64_t offset = 0; // window
    unsigned bar = 0; // window
    std::unique_ptr<SharedMemory> memory; // DMA buffer; null for a buffer of size 0
    std::vector<std::unique_ptr<SharedMemory>> ring; // push ring
    unsigned slot = 0;
    // Index of the ring buffer the next mmap hands out; it only moves forward.
    uint32_t mmapPosition = 0;
    // Ring buffer of the latest start. It begins at 0 and is advanced before use, so the first
    // push into a ring of several buffers goes to buffer 1.
    uint32_t currentIndex = 0;
};

// State of one open. It can outlive its descriptor: while mappings remain after close it is kept
// in m_closedButMapped.
struct DeviceNode::File
{
    uint64_t id = 0;
    int descriptor = -1; // the eventfd; -1 once closed
    bool gone = false; // the board was removed under the file
    // Must match the eventfd's real counter, since updateReadiness writes or reads only when this
    // value changes.
    bool readable = false; // the eventfd's counter is not 0
    // Null until a resource request succeeds, and null again after release.
    std::shared_ptr<Resource> resource;
    std::vector<std::pair<uint8_t *, uint8_t *>> mappings; // [from, to) of the program's mappings
};

DeviceNode::DeviceNode(Board &board, Faults &faults) : m_board(board), m_faults(faults) { }

DeviceNode::~DeviceNode()
{
    // Each open file is released before its eventfd is closed, so running pushes, whose callbacks
    // point back to this object, are stopped first.
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto &open : m_open) {
        release(*open.second);
        ::close(open.second->descriptor);
    }
    for (auto &file : m_closedButMapped)
        release(*file);
}

// Expects m_lock to be held by the caller and does not take it itself; the mutex is not recursive.
// Text beyond 511 characters is cut off.
void DeviceNode::log(const char *format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    m_kernelLog.push_back(text);
    while (m_kernelLog.size() > KernelLogLines)
        m_kernelLog.pop_front();
}

std::vector<std::string> DeviceNode::kernelLog() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return std::vector<std::string>(m_kernelLog.begin(), m_kernelLog.end());
}

bool DeviceNode::logged(const std::string &text) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Matches any part of a line, so a caller need not give the whole message with its prefix and
    // line break.
    return std::any_of(m_kernelLog.begin(), m_kernelLog.end(),
                       [&](const std::string &line) { return line.find(text) != std::string::npos; });
}

void DeviceNode::clearKernelLog()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_kernelLog.clear();
}

void DeviceNode::setPresent(bool present)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_present = present;
}

bool DeviceNode::isPresent() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_present;
}

long DeviceNode::copyIn(void *to, const void *from, size_t size)
{
    return copied(copyFromCaller(to, from, size));
}

long DeviceNode::copyOut(void *to, const void *from, size_t size)
{
    return copied(copyToCaller(to, from, size));
}

// Turns a count of missed bytes into the driver's result. It takes m_lock to log a failure, so
// copyIn and copyOut must be called without that lock or they would deadlock on a bad address.
long DeviceNode::copied(size_t missed)
{
    if (!missed)
        return 0;
    std::lock_guard<std::mutex> lock(m_lock);
    log("nerin_pcie Error: some bytes could not be copied (returned %d).\n", int(missed));
    return -EFAULT;
}

// Returns a shared pointer, so the File stays alive through the rest of a system call even if
// another thread closes the descriptor.
std::shared_ptr<DeviceNode::File> DeviceNode::fileOf(int descriptor) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_open.find(descriptor);
    return found == m_open.end() ? nullptr : found->second;
}

int DeviceNode::notOurs(int descriptor) const
{
    // Another open descriptor is not the node's: the kernel would answer ENOTTY for it.
    errno = fcntl(descriptor, F_GETFD) < 0 ? EBADF : ENOTTY;
    return -1;
}

// The event bits the driver's poll handler would report, before they are masked with what the
// caller asked for. A file without a resource reports all bits, a removed board error and hang-up,
// and a ring is readable whenever no push is in progress, which includes the time before its first
// start. Windows and DMA buffers report nothing. Needs m_lock.
short DeviceNode::driverEvents(const File &file) const
{
    if (file.gone)
        return POLLERR | POLLHUP;
    if (!file.resource)
        return short(~0);
    if (file.resource->kind != NERIN_RESOURCE_PUSH_RING)
        return 0;
    return m_slots[file.resource->slot].inProgress ? 0 : POLLIN;
}

// Brings the eventfd in line with driverEvents. It has to run under m_lock after each change to
// gone, resource or inProgress of a file that stays open, otherwise a waiting poll sleeps on or
// wakes for nothing.
void DeviceNode::updateReadiness(File &file)
{
    if (file.descriptor < 0)
        return;
    const bool readable = driverEvents(file) != 0;
    // Only a change touches the eventfd, so its counter is 0 or 1. One read sets it back to zero.
    if (readable && !file.readable) {
        const uint64_t one = 1;
        (void)!::write(file.descriptor, &one, sizeof(one));
    } else if (!readable && file.readable) {
        uint64_t count = 0;
        (void)!::read(file.descriptor, &count, sizeof(count));
    }
    file.readable = readable;
}

int DeviceNode::open(const char *path, int flags)
{
    if (const int error = m_faults.take("fpga.open")) {
        errno = error;
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    // A board that is not present looks like a missing device file.
    if (!path || std::strcmp(path, NERIN_PCIE_DEVICE_PATH) != 0 || !m_present) {
        errno = ENOENT;
        return -1;
    }
    // The eventfd is made while m_lock is held. close erases its entry and closes the descriptor
    // under the same lock, so a number the system hands out again cannot meet a stale entry in
    // m_open. Only O_CLOEXEC of the flags has an effect.
    const int descriptor = eventfd(0, EFD_NONBLOCK | ((flags & O_CLOEXEC) ? EFD_CLOEXEC : 0));
    if (descriptor < 0)
        return -1;
    auto file = std::make_shared<File>();
    file->id = m_nextFileId++;
    file->descriptor = descriptor;
    m_open[descriptor] = file;
    // A new file has no resource, so driverEvents is not 0 and the descriptor is readable from the
    // start.
    updateReadiness(*file);
    return descriptor;
}

int DeviceNode::close(int descriptor)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_open.find(descriptor);
    if (found == m_open.end()) {
        errno = EBADF;
        return -1;
    }
    // Keeps the File alive once its map entry is erased.
    std::shared_ptr<File> file = found->second;
    m_open.erase(found);
    ::close(file->descriptor);
    // Makes updateReadiness skip this file from now on; the number may soon belong to something
    // else.
    file->descriptor = -1;
    // Like the kernel, which releases a file only when its last mapping has gone too.
    if (file->mappings.empty())
        release(*file);
    else
        m_closedButMapped.push_back(file);
    return 0;
}

// Gives back the file's resource and clears its traces in m_windows or m_slots. Moving the pointer
// out first makes a second call do nothing. Needs m_lock. Readiness is not updated here;
// removeBoard does that itself afterwards.
void DeviceNode::release(File &file)
{
    std::shared_ptr<Resource> resource = std::move(file.resource);
    if (!resource)
        return;
    if (resource->kind == NERIN_RESOURCE_REGISTER_WINDOW) {
        // Windows are found by the address of their File, so the entry has to go before the File
        // is destroyed.
        std::vector<Window> &windows = m_windows[resource->bar];
        windows.erase(
            std::remove_if(windows.begin(), windows.end(), [&](const Window &window) { return window.owner == &file; }),
            windows.end());
    } else if (resource->kind == NERIN_RESOURCE_PUSH_RING) {
        // The engine stops before the buffers go.
        Slot &slot = m_slots[resource->slot];
        if (slot.push)
            slot.push->stop();
        slot.push.reset();
        slot.inProgress = false;
        slot.inUse = false;
        slot.owner.reset();
        // A completion that still arrives for the stopped push carries the old number and is
        // turned away by pushCompleted, even if another file has taken the slot by then.
        ++slot.generation;
    }
}

void DeviceNode::removeBoard()
{
    // Taking m_dmaLock first waits for a running transfer, which copies without m_lock, so the
    // buffer is not revoked in the middle of it. transfer uses the same order; reversing it in one
    // place could deadlock.
    std::lock_guard<std::mutex> transfers(m_dmaLock);
    std::lock_guard<std::mutex> lock(m_lock);
    m_present = false;
    auto takeAway = [this](File &file) {
        // Set before updateReadiness, which then finds error and hang-up to report and wakes a
        // poll waiting for the eventfd to become readable.
        file.gone = true;
        // The engines stop first; then the memory goes from every mapping of the program.
        std::shared_ptr<Resource> resource = file.resource;
        // The local copy of the pointer is needed because release empties file.resource, and the
        // memory must still be reachable to be revoked.
        release(file);
        if (resource && resource->memory)
            resource->memory->revoke();
        if (resource) {
            for (auto &buffer : resource->ring)
                buffer->revoke();
        }
        updateReadiness(file);
    };
    for (auto &open : m_open)
        takeAway(*open.second);
    for (auto &file : m_closedButMapped)
        takeAway(*file);
    // The removed files left here have nothing more to release. Open ones stay in m_open until the
    // program closes them.
    m_closedButMapped.clear();
}

// Null if the slot number is out of range or no push is running there.
std::shared_ptr<PushTransfer> DeviceNode::runningPush(unsigned slot) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return slot < m_slots.size() ? m_slots[slot].push : nullptr;
}

size_t DeviceNode::heldFiles() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_open.size() + m_closedButMapped.size();
}

// Entry for requests. The order of checks decides the error seen: foreign descriptor, injected
// fault, removed board, wrong magic number, then the handler's own checks. The handlers return
// driver results, and toSystemCall converts them.
int DeviceNode::ioctl(int descriptor, unsigned long request, void *argument)
{
    std::shared_ptr<File> file = fileOf(descriptor);
    if (!file)
        return notOurs(descriptor);
    // A fault for ioctl as a whole goes first; the one for this request number is asked for only
    // if there was none.
    int error = m_faults.take("fpga.ioctl");
    if (!error)
        error = m_faults.take(hexRequest(request));
    if (error) {
        errno = error;
        return -1;
    }
    {
        // A file of a board that is gone refuses every request, known or not.
        std::lock_guard<std::mutex> lock(m_lock);
        if (file->gone)
            return toSystemCall(-ENODEV);
        if (_IOC_TYPE(request) != NERIN_PCIE_IOC_MAGIC) {
            log("nerin_pcie Error: magic number not correct.\n");
            return toSystemCall(-ENOTTY);
        }
    }
    switch (request) {
    case NERIN_IOC_REQUEST_RESOURCE:
        return toSystemCall(requestResource(*file, argument));
    case NERIN_IOC_READ_REGISTER:
        return toSystemCall(accessRegister(*file, argument, false));
    case NERIN_IOC_WRITE_REGISTER:
        return toSystemCall(accessRegister(*file, argument, true));
    case NERIN_IOC_DMA_TRANSFER:
        return toSystemCall(transfer(*file, argument));
    case NERIN_IOC_START_PUSH:
        return toSystemCall(startPush(*file, argument));
    case NERIN_IOC_PUSH_STATUS:
        return toSystemCall(pushStatus(*file, argument));
    case NERIN_IOC_CPU_INFO:
        return toSystemCall(cpuInformation(*file, argument));
    default: {
        std::lock_guard<std::mutex> lock(m_lock);
        log("nerin_pcie Warning: Unhandled ioctl %u\n", unsigned(request));
        return toSystemCall(-ENOTTY);
    }
    }
}

// Grants a file its one resource. The lock is dropped around copyIn, which may take it to log, and
// the board can be removed in that gap, hence the second look at gone.
long DeviceNode::requestResource(File &file, void *argument)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (file.gone)
            return -ENODEV;
        if (file.resource) {
            log("nerin_pcie Error: there is already a resource allocated to this file descriptor.\n");
            return -1;
        }
    }
    nerin_resource_request req;
    if (const long result = copyIn(&req, argument, sizeof(req)))
        return result;
    std::lock_guard<std::mutex> lock(m_lock);
    if (file.gone)
        return -ENODEV;
    switch (req.kind) {
    case NERIN_RESOURCE_REGISTER_WINDOW:
        return requestWindow(file, req);
    case NERIN_RESOURCE_DMA_BUFFER:
        return requestDmaBuffer(file, req);
    case NERIN_RESOURCE_PUSH_RING:
        return requestPushRing(file, req);
    default:
        log("nerin_pcie Error: unknown resource kind %u.\n", req.kind);
        return -EINVAL;
    }
}

long DeviceNode::requestWindow(File &file, const nerin_resource_request &req)
{
    const uint32_t bar = req.window.bar;
    // A BAR number out of range and a BAR the board lacks both give 0 bytes and are refused
    // without a log line.
    const uint64_t barBytes = bar < NERIN_BAR_COUNT ? m_board.profile().barBytes[bar] : 0;
    if (barBytes == 0)
        return -1;
    if (!rangeWithin(req.window.offset, req.window.size, barBytes)) {
        log("nerin_pcie Error: window 0x%llx, size 0x%x reaches beyond the end of BAR %u.\n",
            (unsigned long long)req.window.offset, req.window.size, bar);
        return -EINVAL;
    }
    // The BAR's list stays sorted by offset; windows at the same offset count as below a new one.
    std::vector<Window> &windows = m_windows[bar];
    const uint64_t offset = req.window.offset;
    // With a window at 0x100 of size 0x80, a new offset of 0x180 passes (0x80 >= 0x80) and 0x170
    // does not (0x70 < 0x80).
    auto endsAtOrBelow = [offset](const Window &below) {
        return below.offset <= offset && offset - below.offset >= below.size;
    };
    // The first window that starts above the new one. Because the list is sorted and free of
    // overlaps, only this one and its predecessor can collide with the request.
    auto above =
        std::find_if(windows.begin(), windows.end(), [offset](const Window &window) { return window.offset > offset; });
    // above->offset is greater than offset here, so the subtraction in the last test cannot wrap.
    // For a window at 0x100, a request at 0xF0 of size 0x20 leaves 0x10 bytes of room and is
    // refused.
    const char *overlap = nullptr;
    if (!windows.empty()) {
        if (above == windows.end()) {
            if (!endsAtOrBelow(windows.back()))
                overlap = "nerin_pcie Error: bottom end of requested resource overlaps last resource in BAR.\n";
        } else if (above != windows.begin() && !endsAtOrBelow(*std::prev(above))) {
            overlap = "nerin_pcie Error: at least the bottom end of requested resource overlaps another.\n";
        } else if (above->offset - offset < req.window.size) {
            overlap = "nerin_pcie Error: top end of requested resource overlaps the resource above.\n";
        }
    }
    if (overlap) {
        log("%s", overlap);
        log("nerin_pcie Error: could not allocate bar resource.\n");
        return -1;
    }
    // Inserting in front of above keeps the list sorted, which the search relies on.
    windows.insert(above, Window{offset, req.window.size, &file});
    auto resource = std::make_shared<Resource>();
    resource->kind = NERIN_RESOURCE_REGISTER_WINDOW;
    resource->size = req.window.size;
    resource->offset = offset;
    resource->bar = bar;
    file.resource = resource;
    updateReadiness(file);
    return 0;
}

// Size 0 is accepted and yields a resource without memory. mmap then refuses it, and transfer
// refuses any length before touching the null pointer.
long DeviceNode::requestDmaBuffer(File &file, const nerin_resource_request &req)
{
    if (!m_board.profile().hasDma()) {
        log("nerin_pcie Error: image does not have DMA.\n");
        return -1;
    }
    if (req.dma.size > NERIN_MAX_DMA_BUFFER_BYTES) {
        log("nerin_pcie Error: DMA buffer of %u bytes is larger than the limit of %u bytes.\n", req.dma.size,
            NERIN_MAX_DMA_BUFFER_BYTES);
        return -EINVAL;
    }
    auto resource = std::make_shared<Resource>();
    resource->kind = NERIN_RESOURCE_DMA_BUFFER;
    resource->size = req.dma.size;
    if (resource->size) {
        // An injected fault leaves memory null and so takes the same path as a real allocation
        // failure.
        if (!m_faults.take("fpga.memory"))
            resource->memory = SharedMemory::create(resource->size, "nerin_pcie dma");
        if (!resource->memory) {
            log("nerin_pcie Error: couldn't allocate contiguous buffer for DMA.\n");
            log("nerin_pcie Error: could not allocate dma resource.\n");
            return -1;
        }
    }
    file.resource = resource;
    updateReadiness(file);
    return 0;
}

long DeviceNode::requestPushRing(File &file, const nerin_resource_request &req)
{
    const uint32_t size = req.push.buffer_size;
    const uint32_t count = req.push.buffer_count;
    if (req.push.slot >= NERIN_PUSH_SLOT_COUNT) {
        log("nerin_pcie Error: there is no push slot %u.\n", req.push.slot);
        return -EINVAL;
    }
    if (size == 0 || count == 0) {
        log("nerin_pcie Error: size and number of buffers must be non zero.\n");
        return -1;
    }
    // The product is formed in 64 bits: 65536 buffers of 65536 bytes would wrap to 0 in 32 bits.
    if (size > NERIN_MAX_PUSH_BUFFER_BYTES || count > NERIN_MAX_PUSH_BUFFERS ||
        uint64_t(size) * count > NERIN_MAX_PUSH_RING_BYTES) {
        log("nerin_pcie Error: a ring of %u buffers of %u bytes is larger than the limits.\n", count, size);
        return -EINVAL;
    }
    if (!m_board.profile().pushAvailable) {
        log("nerin_pcie Error: asynchronous push is not available on this board.\n");
        return -1;
    }
    Slot &slot = m_slots[req.push.slot];
    if (slot.inUse) {
        log("nerin_pcie Error: slot %d already in use.\n", int(req.push.slot));
        log("nerin_pcie Error: could not allocate resource.\n");
        return -1;
    }
    auto resource = std::make_shared<Resource>();
    resource->kind = NERIN_RESOURCE_PUSH_RING;
    resource->slot = req.push.slot;
    resource->size = size;
    // The slot is not marked until all buffers exist. On a failure the local resource frees those
    // already made and the slot stays available.
    for (uint32_t i = 0; i < count; i++) {
        std::unique_ptr<SharedMemory> buffer;
        if (!m_faults.take("fpga.memory"))
            buffer = SharedMemory::create(size, "nerin_pcie push");
        if (!buffer) {
            log("nerin_pcie Error: couldn't allocate buffer for async push.\n");
            log("nerin_pcie Error: could not allocate resource.\n");
            return -1;
        }
        resource->ring.push_back(std::move(buffer));
    }
    slot.inUse = true;
    slot.inProgress = false;
    // The slot needs a reference that can expire with the File, and only m_open holds the shared
    // pointer that belongs to this reference.
    auto open = m_open.find(file.descriptor);
    slot.owner = open == m_open.end() ? nullptr : open->second;
    file.resource = resource;
    updateReadiness(file);
    return 0;
}

// Reads or writes one 32-bit register relative to the start of the file's window. The record is
// copied back for writes too, so a write has already reached the board if that copy fails with
// -EFAULT.
long DeviceNode::accessRegister(File &file, void *argument, bool write)
{
    std::shared_ptr<Resource> resource;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!file.resource) {
            log("nerin_pcie Error: resource not requested yet.\n");
            return -ENXIO;
        }
    }
    nerin_register_access access;
    if (const long result = copyIn(&access, argument, sizeof(access)))
        return result;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (file.gone)
            return -ENODEV;
        resource = file.resource;
        if (resource->kind != NERIN_RESOURCE_REGISTER_WINDOW) {
            log("nerin_pcie Error: cannot use register access methods on non register 0x%x in resource 0x%llx, "
                "size 0x%x.\n",
                access.offset, (unsigned long long)resource->offset, resource->size);
            return -1;
        }
        // The whole register has to fit: in a window of 16 bytes offset 12 is the last one
        // accepted.
        if (!rangeWithin(access.offset, sizeof(uint32_t), resource->size)) {
            log("nerin_pcie Error: tried to %s beyond end of resource 0x%x in resource 0x%llx, size 0x%x.\n",
                write ? "write" : "read", access.offset, (unsigned long long)resource->offset, resource->size);
            return -EFAULT;
        }
    }
    // The board is accessed without m_lock; the shared pointer keeps the window's data alive
    // meanwhile.
    if (write)
        m_board.write(resource->bar, resource->offset + access.offset, access.value);
    else
        access.value = m_board.read(resource->bar, resource->offset + access.offset);
    return copyOut(argument, &access, sizeof(access));
}

// Copies between the file's DMA buffer and the board's memory, one transfer at a time across the
// whole node. The buffer side is an offset into the buffer, the other side a board address.
long DeviceNode::transfer(File &file, void *argument)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!file.resource) {
            log("nerin_pcie Error: no DMA resource associated with this file descriptor.\n");
            return -1;
        }
        if (file.resource->kind != NERIN_RESOURCE_DMA_BUFFER) {
            log("nerin_pcie Error: cannot use DMA access methods on a non-DMA resource 0x%llx, size 0x%x.\n",
                (unsigned long long)file.resource->offset, file.resource->size);
            return -1;
        }
    }
    nerin_dma_transfer request;
    if (const long result = copyIn(&request, argument, sizeof(request)))
        return result;
    // Any direction other than device to memory is treated as memory to device.
    const bool toMemory = request.direction == NERIN_DMA_DEVICE_TO_MEMORY;
    const uint64_t bufferOffset = toMemory ? request.destination : request.source;
    const uint64_t boardAddress = toMemory ? request.source : request.destination;
    // Held until the copy is finished, while m_lock is released after the checks so that other
    // calls can proceed during a long transfer.
    std::lock_guard<std::mutex> transfers(m_dmaLock);
    std::shared_ptr<Resource> resource;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (file.gone)
            return -ENODEV;
        resource = file.resource;
        if (request.length == 0)
            return -1;
        // The refusal depends on the direction. With a 4096-byte buffer, 5000 bytes from the
        // device give -EFAULT, but 5000 bytes to the device fall through to the range check and
        // give -EINVAL, as do 100 bytes at offset 4000 either way.
        if (toMemory && request.length > resource->size) {
            log("nerin_pcie Error: DMA request (%d bytes) was larger than the COM-side buffer available (%d "
                "bytes).\n",
                int(request.length), int(resource->size));
            return -EFAULT;
        }
        if (!rangeWithin(bufferOffset, request.length, resource->size)) {
            log("nerin_pcie Error: DMA request of %u bytes at offset 0x%llx leaves the buffer of %u bytes.\n",
                request.length, (unsigned long long)bufferOffset, resource->size);
            return -EINVAL;
        }
        if (const int error = m_faults.take("fpga.dma")) {
            if (error == ETIMEDOUT)
                log("nerin_pcie Error: DMA transfer of %u bytes timed out.\n", request.length);
            else if (error == EBUSY)
                log("nerin_pcie Error: main DMA engine stays busy.\n");
            return -error;
        }
    }
    // The memory cannot be null: length is at least 1 here, and the range check refuses that for a
    // buffer of size 0.
    uint8_t *memory = resource->memory->data() + bufferOffset;
    if (toMemory)
        m_board.dma().read(boardAddress, memory, request.length);
    else
        m_board.dma().write(boardAddress, memory, request.length);
    m_board.log().record(BoardEvent{toMemory ? BoardEvent::Kind::DmaFromDevice : BoardEvent::Kind::DmaToDevice, 0,
                                    boardAddress, request.length, 0, 0});
    return 0;
}

// Common checks of the push requests; a result other than 0 is returned to the caller as it is.
// Needs m_lock.
long DeviceNode::pushRingCheck(const File &file)
{
    if (file.gone)
        return -ENODEV;
    if (!file.resource) {
        log("nerin_pcie Error: no resource associated with this file descriptor.\n");
        return -1;
    }
    if (file.resource->kind != NERIN_RESOURCE_PUSH_RING) {
        log("nerin_pcie Error: cannot use async push methods on non async push resource.\n");
        return -1;
    }
    return 0;
}

// Starts a push into the next ring buffer and tells the caller its index. It only sets the push
// going; the end comes through pushCompleted, which makes the descriptor readable again.
long DeviceNode::startPush(File &file, void *argument)
{
    std::shared_ptr<PushTransfer> push;
    uint32_t index = 0;
    unsigned slotNumber = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (const long refused = pushRingCheck(file))
            return refused;
        Resource &ring = *file.resource;
        slotNumber = ring.slot;
        Slot &slot = m_slots[slotNumber];
        if (slot.inProgress) {
            log("nerin_pcie Error: transfer is already in progress.\n");
            return -1;
        }
        // With four buffers successive starts use 1, 2, 3, 0; a single buffer is always 0. The
        // step is taken before the busy check, so a start refused there still moves the ring on by
        // one.
        ring.currentIndex = ring.currentIndex + 1 >= ring.ring.size() ? 0 : ring.currentIndex + 1;
        if (m_faults.take("fpga.push.busy." + std::to_string(slotNumber))) {
            log("nerin_pcie Error: DMA appears busy.\n");
            return -1;
        }
        index = ring.currentIndex;
        // Each start gets its own number, bound into the callback, so that a late completion can
        // be told from that of the current push.
        const uint64_t generation = ++slot.generation;
        push = std::make_shared<PushTransfer>(
            slotNumber, index, ring.ring[index]->data(), ring.size,
            [this, slotNumber, generation](uint32_t bytes) { return pushCompleted(slotNumber, generation, bytes); });
        slot.push = push;
        // The ring stops being readable from here until completion, so updateReadiness empties the
        // eventfd.
        slot.inProgress = true;
        updateReadiness(file);
    }
    // Recorded before the source is told, so the start precedes its completion in the board's log.
    m_board.log().record(BoardEvent{BoardEvent::Kind::PushStart, 0, 0, push->size(), slotNumber, index});
    // Called without m_lock: a source that completes the push straight away enters pushCompleted,
    // which takes that lock. Without a source the push stays in progress and can be fetched
    // through runningPush.
    if (std::shared_ptr<PushSource> source = m_board.pushSource(slotNumber))
        source->started(push);
    return copyOut(argument, &index, sizeof(index));
}

// Called back by a push when its data is in place. Returns false if the completion does not count,
// because the push was released or superseded or its interrupt was made to get lost.
bool DeviceNode::pushCompleted(unsigned slotNumber, uint64_t generation, uint32_t bytes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Slot &slot = m_slots[slotNumber];
    if (slot.generation != generation || !slot.inProgress)
        return false;
    // A lost interrupt leaves the slot in progress, so the file does not become readable and the
    // next start is refused.
    if (m_faults.take("fpga.push.interrupt." + std::to_string(slotNumber)))
        return false;
    slot.byteCount = bytes;
    slot.inProgress = false;
    slot.push.reset();
    // The owner may be gone already, so the weak reference is tried first. byteCount is set under
    // the same lock, so a program woken by this change reads the new count.
    if (std::shared_ptr<File> owner = slot.owner.lock())
        updateReadiness(*owner);
    m_board.log().record(BoardEvent{BoardEvent::Kind::PushComplete, 0, 0, bytes, slotNumber, 0});
    return true;
}

long DeviceNode::pushStatus(File &file, void *argument)
{
    uint32_t bytes = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (const long refused = pushRingCheck(file))
            return refused;
        // The count of the last accepted completion; a push still running has not changed it yet.
        bytes = m_slots[file.resource->slot].byteCount;
    }
    return copyOut(argument, &bytes, sizeof(bytes));
}

// Needs no resource, only a board that is still there.
long DeviceNode::cpuInformation(File &file, void *argument)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (file.gone)
            return -ENODEV;
    }
    const nerin_cpu_info cpu = m_board.profile().cpu;
    return copyOut(argument, &cpu, sizeof(cpu));
}

// Maps the file's DMA buffer or the next buffer of its ring. A register window cannot be mapped;
// its registers are reached through ioctl.
void *DeviceNode::mmap(void *address, size_t length, int protection, int flags, int descriptor, off_t offset)
{
    std::shared_ptr<File> file = fileOf(descriptor);
    if (!file) {
        errno = fcntl(descriptor, F_GETFD) < 0 ? EBADF : ENODEV;
        return MAP_FAILED;
    }
    // What the kernel refuses before the driver is asked.
    if (length == 0 || offset < 0 || size_t(offset) % SharedMemory::pageBytes() != 0) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    if (const int error = m_faults.take("fpga.mmap")) {
        errno = error;
        return MAP_FAILED;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    if (file->gone) {
        errno = ENODEV;
        return MAP_FAILED;
    }
    Resource *resource = file->resource.get();
    const SharedMemory *memory = nullptr;
    if (!resource) {
        log("nerin_pcie Error: no resource allocated for mmap.\n");
    } else if (resource->kind == NERIN_RESOURCE_DMA_BUFFER) {
        memory = resource->memory.get();
        if (!memory)
            log("nerin_pcie Error: no contiguous memory to mmap.\n");
    } else if (resource->kind == NERIN_RESOURCE_PUSH_RING) {
        // Successive calls walk through the ring: with four buffers the first four get 0 to 3 and
        // the fifth is refused. The position moves before the span is checked, so a call refused
        // for its length uses up its buffer too.
        if (resource->mmapPosition >= resource->ring.size())
            log("nerin_pcie Error: mmap called too many times\n");
        else
            memory = resource->ring[resource->mmapPosition++].get();
    } else {
        log("nerin_pcie Error: undefined/disallowed access type.\n");
    }
    if (!memory) {
        errno = EPERM;
        return MAP_FAILED;
    }
    const uint64_t pageOffset = uint64_t(offset) / SharedMemory::pageBytes();
    // The span must end within the memory: with 8192 bytes, offset 4096 allows a length up to
    // 4096.
    if (pageOffset > memory->bytes() / SharedMemory::pageBytes() ||
        !rangeWithin(uint64_t(offset), length, memory->bytes())) {
        log("nerin_pcie Error: too small/large a memory span was requested (%d bytes).\n", int(resource->size));
        errno = EPERM;
        return MAP_FAILED;
    }
    void *mapped = memory->map(address, length, protection, flags, offset);
    if (mapped == MAP_FAILED) {
        log("nerin_pcie Error: remap_pfn_range failed.\n");
        errno = EAGAIN;
        return MAP_FAILED;
    }
    uint8_t *from = static_cast<uint8_t *>(mapped);
    // Mappings cover whole pages, so the record is rounded up in the way munmap rounds its range;
    // otherwise a remainder would never be forgotten.
    file->mappings.push_back({from, from + SharedMemory::pageAlign(length)});
    return mapped;
}

// Removes an address range from the records of all files, since munmap gets no descriptor. Closed
// files left without a mapping are released here, which completes their close. Needs m_lock.
void DeviceNode::forgetMapping(uint8_t *from, uint8_t *to)
{
    auto cut = [from, to](File &file) {
        std::vector<std::pair<uint8_t *, uint8_t *>> left;
        for (const auto &mapping : file.mappings) {
            if (mapping.second <= from || mapping.first >= to) {
                left.push_back(mapping);
                continue;
            }
            // Unmapping may cut out the middle. From [0x1000, 0x5000) the range [0x2000, 0x3000)
            // leaves [0x1000, 0x2000) and [0x3000, 0x5000).
            if (mapping.first < from)
                left.push_back({mapping.first, from});
            if (mapping.second > to)
                left.push_back({to, mapping.second});
        }
        file.mappings = std::move(left);
    };
    for (auto &open : m_open)
        cut(*open.second);
    for (auto it = m_closedButMapped.begin(); it != m_closedButMapped.end();) {
        cut(**it);
        if ((*it)->mappings.empty()) {
            release(**it);
            it = m_closedButMapped.erase(it);
        } else {
            ++it;
        }
    }
}

int DeviceNode::munmap(void *address, size_t length)
{
    // The records change only if the real call succeeded. Ranges that do not belong to the node
    // pass through and match no record.
    if (::munmap(address, length) != 0)
        return -1;
    uint8_t *from = static_cast<uint8_t *>(address);
    std::lock_guard<std::mutex> lock(m_lock);
    forgetMapping(from, from + SharedMemory::pageAlign(length));
    return 0;
}

// Waits on the node's files and foreign descriptors together. The real poll works on a copy in
// which the node's files wait for their eventfd; afterwards their events are worked out anew from
// driverEvents, while foreign ones keep what the system reported.
int DeviceNode::poll(pollfd *descriptors, nfds_t count, int timeoutMs)
{
    if (const int error = m_faults.take("fpga.poll")) {
        errno = error;
        return -1;
    }
    std::vector<pollfd> waits(descriptors, descriptors + count);
    // Null marks a foreign descriptor. The shared pointers keep the files valid if they are closed
    // during the wait.
    std::vector<std::shared_ptr<File>> files(count);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (nfds_t i = 0; i < count; i++) {
            auto found = m_open.find(descriptors[i].fd);
            if (found == m_open.end())
                continue;
            files[i] = found->second;
            // The eventfd is readable exactly while the driver reports an event. A ring reports
            // only POLLIN: a caller that does not ask for it never wakes for the ring.
            const File &file = *files[i];
            const bool anyEvent = !file.resource || file.gone;
            waits[i].events = anyEvent || (descriptors[i].events & POLLIN) ? POLLIN : 0;
        }
    }
    const uint64_t deadline = timeoutMs < 0 ? 0 : uint64_t(timeoutMs);
    int remaining = timeoutMs;
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (true) {
        // No lock is held while waiting, because pushCompleted and removeBoard need m_lock to make
        // an eventfd readable.
        const int ready = ::poll(waits.data(), count, remaining);
        if (ready < 0)
            return ready;
        int events = 0;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            for (nfds_t i = 0; i < count; i++) {
                if (!files[i]) {
                    descriptors[i].revents = waits[i].revents;
                } else {
                    const short reported = driverEvents(*files[i]);
                    if (!files[i]->resource && !files[i]->gone)
                        log("nerin_pcie Error: no resource allocated for poll.\n");
                    else if (files[i]->resource && files[i]->resource->kind != NERIN_RESOURCE_PUSH_RING &&
                             !files[i]->gone)
                        log("nerin_pcie Error: could not find resource to poll.\n");
                    // As with the real poll, error and hang-up are reported even if not asked for;
                    // other bits are limited to the request.
                    descriptors[i].revents = short(reported & (descriptors[i].events | POLLERR | POLLHUP));
                }
                events += descriptors[i].revents != 0;
            }
        }
        if (events > 0 || ready == 0)
            return events;
        // An event that went again before it was looked at: wait for the rest of the time.
        if (timeoutMs >= 0) {
            timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            // Counted from the first wait, so repeated wake-ups do not stretch the timeout. From
            // 10.9 s to 12.1 s this is 2000 plus -800; the unsigned sum wraps back to 1200, and a
            // timeout of 5000 leaves 3800.
            const uint64_t elapsed =
                uint64_t(now.tv_sec - start.tv_sec) * 1000 + uint64_t((now.tv_nsec - start.tv_nsec) / 1000000);
            if (elapsed >= deadline)
                return 0;
            remaining = int(deadline - elapsed);
        }
    }
}

} // namespace Simulation
