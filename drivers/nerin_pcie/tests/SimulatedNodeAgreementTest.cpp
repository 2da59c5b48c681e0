// The simulated unit's device node (hardware_simulation) answers the driver's own refusal table
// as the driver does: each script below runs once against the driver on the simulated kernel and
// once against the simulated node, and both must give the same results, call by call.

#include "hardware_simulation/DeviceNode.h"

#include "DriverFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <vector>

namespace {

// The node as the scripts use it. Results are the driver's: 0, -1 for a refusal, or -errno.
class Node
{
public:
    virtual ~Node() = default;
    // A file of the node, or -1 when the node does not open.
    virtual int open() = 0;
    // The file is the number that open() gave, not a descriptor. Both nodes count successful opens
    // from 0 and never reuse a number, so a script's numbers mean the same file on either side.
    virtual long ioctl(int file, unsigned int request, void *argument) = 0;
    // Maps from offset 0 and reports only success or the error; scripts do not touch the mapped
    // memory.
    virtual long mmap(int file, size_t length) = 0;
    // The events poll reports among POLLIN, POLLERR and POLLHUP.
    virtual unsigned poll(int file) = 0;
    virtual void close(int file) = 0;
    // The next pushes of the slot write this many bytes; runPushes completes the running ones.
    virtual void setPushBytes(unsigned slot, uint32_t bytes) = 0;
    virtual void runPushes() = 0;
    // The board goes while files are open.
    virtual void removeBoard() = 0;
};

// Runs the scripts against the real driver code. It borrows the kernel and the engines from the
// test fixture and owns only the files it opens.
class DriverNode : public Node
{
public:
    DriverNode(fake::Kernel &kernel, std::vector<std::unique_ptr<fake::FakeMsgdma>> &engines)
        : m_kernel(kernel), m_engines(engines)
    { }
    // Scripts may leave files open. They are closed here, while run() still has the board plugged,
    // so that each script gives back its slots and windows.
    ~DriverNode() override
    {
        for (auto &file : m_files) {
            if (file && file->isOpen())
                file->close();
        }
    }

    int open() override
    {
        std::unique_ptr<fake::OpenFile> file = m_kernel.open();
        // A file that failed to open is not stored, so it uses up no number.
        if (!file || file->openResult() != 0)
            return -1;
        m_files.push_back(std::move(file));
        return int(m_files.size() - 1);
    }
    long ioctl(int file, unsigned int request, void *argument) override
    {
        return m_files.at(file)->ioctl(request, argument);
    }
    long mmap(int file, size_t length) override { return m_files.at(file)->mmap(length, 0); }
    // Drops any other event bits the driver reports, because the simulated side is cut down to the
    // same three.
    unsigned poll(int file) override { return m_files.at(file)->poll() & (EPOLLIN | EPOLLERR | EPOLLHUP); }
    void close(int file) override { m_files.at(file)->close(); }
    // One other engine comes before the push engines in the list, so slot 0 is engine 1.
    void setPushBytes(unsigned slot, uint32_t bytes) override { m_engines.at(1 + slot)->packetBytes = bytes; }
    // Moves the simulated clock on by a millisecond, in which the running pushes finish.
    void runPushes() override { m_kernel.advanceUs(1000); }
    void removeBoard() override
    {
        // The unplug comes first, since the driver still writes to its engines while it is being
        // removed.
        m_kernel.unplug();
        m_engines.clear();
    }

private:
    fake::Kernel &m_kernel;
    std::vector<std::unique_ptr<fake::FakeMsgdma>> &m_engines;
    std::vector<std::unique_ptr<fake::OpenFile>> m_files;
};

// Holds every push of its slot until runPushes, then completes it with the set byte count.
class HeldPushes : public Simulation::PushSource
{
public:
    // Keeping the pointer and doing nothing else leaves the push running, which lets a script look
    // at the state in between.
    void started(const std::shared_ptr<Simulation::PushTransfer> &push) override { running.push_back(push); }

    std::vector<std::shared_ptr<Simulation::PushTransfer>> running;
    uint32_t bytes = 0;
    // Tells a count that was set, even to 0, from none at all; without one, a push completes with
    // its full size.
    bool bytesSet = false;
};

// Runs the same scripts against the simulated node and turns its answers, which follow the system
// call convention, back into the driver's return values.
class SimulatedNode : public Node
{
public:
    // The board and the faults are declared before the node that is built from them, because
    // members are initialised in the order of their declaration.
    explicit SimulatedNode(uint16_t pciDevice) : m_board(profile(pciDevice)), m_node(m_board, m_faults)
    {
        for (unsigned slot = 0; slot < NERIN_PUSH_SLOT_COUNT; slot++) {
            m_sources[slot] = std::make_shared<HeldPushes>();
            // Replacing the source of every slot puts the end of a push in the script's hands, as
            // the simulated clock does on the driver side.
            m_board.setPushSource(slot, m_sources[slot]);
        }
    }
    // Closes what the script left open, through close() so that the mappings go as well. A closed
    // file has -1 in its place and is skipped.
    ~SimulatedNode() override
    {
        for (size_t file = 0; file < m_descriptors.size(); file++) {
            if (m_descriptors[file] >= 0)
                close(int(file));
        }
    }

    int open() override
    {
        const int descriptor = m_node.open(NERIN_PCIE_DEVICE_PATH, O_RDWR | O_CLOEXEC);
        // As in DriverNode, a failed open stores nothing and the numbering stays the same on both
        // sides.
        if (descriptor < 0)
            return -1;
        m_descriptors.push_back(descriptor);
        return int(m_descriptors.size() - 1);
    }
    long ioctl(int file, unsigned int request, void *argument) override
    {
        return driverResult(m_node.ioctl(m_descriptors.at(file), request, argument));
    }
    long mmap(int file, size_t length) override
    {
        void *mapped = m_node.mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, m_descriptors.at(file), 0);
        if (mapped == MAP_FAILED)
            return driverResult(-1);
        // Remembered so that close() can unmap it.
        m_mappings[file].push_back({mapped, length});
        return 0;
    }
    unsigned poll(int file) override
    {
        // The timeout of 0 makes this a look at the present state that never waits. No events and
        // a failed poll both give 0.
        pollfd wait{m_descriptors.at(file), POLLIN, 0};
        return m_node.poll(&wait, 1, 0) > 0 ? unsigned(wait.revents) & (POLLIN | POLLERR | POLLHUP) : 0;
    }
    // As the simulated kernel's close: the process's mappings of the file go first.
    void close(int file) override
    {
        for (const auto &mapping : m_mappings[file])
            m_node.munmap(mapping.first, mapping.second);
        m_mappings.erase(file);
        m_node.close(m_descriptors.at(file));
        // The entry stays in the list so that later files keep their numbers; the -1 marks it
        // closed.
        m_descriptors.at(file) = -1;
    }
    void setPushBytes(unsigned slot, uint32_t bytes) override
    {
        m_sources.at(slot)->bytes = bytes;
        m_sources.at(slot)->bytesSet = true;
    }
    void runPushes() override
    {
        for (auto &source : m_sources) {
            // A byte count that was set stays in force for later rounds too, since nothing here
            // clears it.
            for (auto &push : source->running)
                push->complete(source->bytesSet ? source->bytes : push->size());
            // Dropped after completion, so the next runPushes does not complete the same push
            // again.
            source->running.clear();
        }
    }
    void removeBoard() override { m_node.removeBoard(); }

private:
    static Simulation::BoardProfile profile(uint16_t pciDevice)
    {
        Simulation::BoardProfile profile;
        profile.pciDevice = pciDevice;
        return profile;
    }
    // The node reports failure as -1 with errno, while the driver's functions return the error
    // itself. A refusal of -1 arrives as EPERM and becomes -1 again; EFAULT becomes -EFAULT. It
    // has to be called right after the failing call, before anything else can change errno.
    static long driverResult(int result)
    {
        if (result >= 0)
            return result;
        return errno == EPERM ? -1 : -errno;
    }

    Simulation::Faults m_faults;
    Simulation::Board m_board;
    Simulation::DeviceNode m_node;
    // Shared with the board, so the node keeps access to the held pushes after handing the sources
    // over.
    std::array<std::shared_ptr<HeldPushes>, NERIN_PUSH_SLOT_COUNT> m_sources;
    std::vector<int> m_descriptors;
    // By file number, one entry for each successful mmap, in the order they were made.
    std::map<int, std::vector<std::pair<void *, size_t>>> m_mappings;
};

// One script: what it calls and the results it records.
using Script = std::function<void(Node &node, std::vector<long> &results)>;

// Takes the request by value, so whatever the node writes back into it does not alter the script's
// own table.
long requestResource(Node &node, int file, nerin_resource_request req)
{
    return node.ioctl(file, NERIN_IOC_REQUEST_RESOURCE, &req);
}

// Only the result counts for the comparison; the value read is dropped.
long readRegister(Node &node, int file, uint32_t offset)
{
    nerin_register_access access{offset, 0};
    return node.ioctl(file, NERIN_IOC_READ_REGISTER, &access);
}

long writeRegister(Node &node, int file, uint32_t offset)
{
    nerin_register_access access{offset, 0x1234};
    return node.ioctl(file, NERIN_IOC_WRITE_REGISTER, &access);
}

// Puts the buffer offset on the memory side of the transfer and a fixed board address on the
// other. Any direction except device to memory, such as the 7 used below, places the offset in the
// source.
long transfer(Node &node, int file, uint32_t length, uint32_t direction, uint64_t bufferOffset)
{
    const bool toMemory = direction == NERIN_DMA_DEVICE_TO_MEMORY;
    nerin_dma_transfer t{length, direction, toMemory ? kBoardAddress : bufferOffset,
                         toMemory ? bufferOffset : kBoardAddress};
    return node.ioctl(file, NERIN_IOC_DMA_TRANSFER, &t);
}

// start push: the result, and the index when it succeeded.
void startPush(Node &node, int file, std::vector<long> &results)
{
    // A value that none of the rings here can produce. A node that reports success without writing
    // an index would show up as 99.
    uint32_t index = 99;
    const long result = node.ioctl(file, NERIN_IOC_START_PUSH, &index);
    results.push_back(result);
    // The index is added only on success, so if one side succeeds and the other fails, the lists
    // also differ in length.
    if (result == 0)
        results.push_back(index);
}

// The count starts at 0 and is handed out even when the call fails, so a failure does not leave an
// undefined number in the results.
long pushStatus(Node &node, int file, uint32_t *bytes = nullptr)
{
    uint32_t count = 0;
    const long result = node.ioctl(file, NERIN_IOC_PUSH_STATUS, &count);
    if (bytes)
        *bytes = count;
    return result;
}

// Spoils one field of an otherwise good request, so that a refusal can only come from the kind.
nerin_resource_request withKind(nerin_resource_request req, uint32_t kind)
{
    req.kind = kind;
    return req;
}

// The scripts with a name for the failure message. They state no right answers: whatever the
// driver returns is the measure for the simulated node. Each one starts on a fresh board, so none
// may rely on another having run.
const std::vector<std::pair<std::string, Script>> &scripts()
{
    static const std::vector<std::pair<std::string, Script>> all = {
        {"requests outside the set",
         [](Node &node, std::vector<long> &r) {
             const int file = node.open();
             uint32_t word = 0;
             // The code made by _IOWR packs a letter, a number and the argument's size. The three
             // calls vary these parts in turn, to see that the whole code is compared.
             r.push_back(node.ioctl(file, _IOWR('x', 0xB0, nerin_resource_request), &word));
             r.push_back(node.ioctl(file, _IOWR('o', 0xB7, __u32), &word));
             r.push_back(node.ioctl(file, _IOWR('o', 0xB0, __u32), &word));
         }},
        {"a file without a resource",
         [](Node &node, std::vector<long> &r) {
             // This file never asks for a resource, so each operation meets the state right after
             // open.
             const int file = node.open();
             r.push_back(readRegister(node, file, 0));
             r.push_back(writeRegister(node, file, 0));
             r.push_back(transfer(node, file, 16, NERIN_DMA_MEMORY_TO_DEVICE, 0));
             startPush(node, file, r);
             r.push_back(pushStatus(node, file));
             nerin_cpu_info cpu;
             r.push_back(node.ioctl(file, NERIN_IOC_CPU_INFO, &cpu));
             r.push_back(node.mmap(file, 4096));
             r.push_back(node.poll(file));
         }},
        {"requests that name no resource",
         [](Node &node, std::vector<long> &r) {
             // Covers an unknown kind, BAR numbers, ranges, slots and sizes. The range 0xFFFFF0 +
             // 0x20 ends 16 bytes past 16 MiB, and 0xFFFFFFFFFFFFFF00 + 0x200 wraps to 0x100. Slot
             // 0x80000000 turns negative if taken as a signed int. The last ring asks for 8
             // buffers of 40 MiB, 320 MiB in all.
             const nerin_resource_request refused[] = {
                 withKind(dmaRequest(4096), 3),
                 windowRequest(6, 0, 0x100),
                 windowRequest(1, 0, 0x100),
                 windowRequest(0, 0xFFFFF0, 0x20),
                 windowRequest(5, 0x10001, 0),
                 windowRequest(0, 0xFFFFFFFFFFFFFF00ull, 0x200),
                 windowRequest(0, ~0ull - 0xFF, 0x200),
                 dmaRequest(NERIN_MAX_DMA_BUFFER_BYTES + 1),
                 ringRequest(3, 4096, 2),
                 ringRequest(0x80000000u, 4096, 2),
                 ringRequest(0, 0, 2),
                 ringRequest(0, 4096, 0),
                 ringRequest(0, NERIN_MAX_PUSH_BUFFER_BYTES + 1, 2),
                 ringRequest(0, 4096, NERIN_MAX_PUSH_BUFFERS + 1),
                 ringRequest(0, 40u << 20, 8),
             };
             for (const nerin_resource_request &req : refused) {
                 // A new file for each request keeps one answer from depending on the request
                 // before it.
                 const int file = node.open();
                 r.push_back(requestResource(node, file, req));
                 // The read after the request shows whether it left anything behind on the file.
                 r.push_back(readRegister(node, file, 0));
                 node.close(file);
             }
             const int ring = node.open();
             r.push_back(requestResource(node, ring, ringRequest(0, 4096, 2)));
             const int window = node.open();
             // The counterpart to the range above: 0xFFFF00 + 0x100 ends exactly at 16 MiB.
             r.push_back(requestResource(node, window, windowRequest(0, 0xFFFF00, 0x100)));
             const int empty = node.open();
             r.push_back(requestResource(node, empty, dmaRequest(0)));
             // Exactly the largest DMA buffer, where the table above asks for one byte more.
             r.push_back(requestResource(node, node.open(), dmaRequest(NERIN_MAX_DMA_BUFFER_BYTES)));
         }},
        {"a file holds one resource",
         [](Node &node, std::vector<long> &r) {
             const int file = node.open();
             r.push_back(requestResource(node, file, windowRequest(0, 0x1000, 0x100)));
             r.push_back(requestResource(node, file, dmaRequest(4096)));
             r.push_back(requestResource(node, file, windowRequest(0, 0x2000, 0x100)));
             // Register access needs a window, so this tells whether the first resource is still
             // the one in place after two more requests.
             r.push_back(readRegister(node, file, 0));
         }},
        {"windows of one BAR do not overlap",
         [](Node &node, std::vector<long> &r) {
             // Offset and length of windows requested one after another. They touch edge to edge
             // (0x100 and 0x200), cross one or two neighbours (0x0F0 + 0x20 ends at 0x110), lie
             // inside a window or enclose several. 0x1FF with length 2 takes one byte of each of
             // two windows, and the last row tries empty windows at the same offset.
             const std::vector<std::vector<std::pair<uint64_t, uint32_t>>> sequences = {
                 {{0x100, 0x100}, {0x000, 0x100}, {0x0F0, 0x20}, {0x100, 0x10}, {0x200, 0x100}},
                 {{0x000, 0x100}, {0x100, 0x100}, {0x0F0, 0x20}, {0x180, 0x10}},
                 {{0x100, 0x100}, {0x080, 0x100}, {0x180, 0x100}, {0x000, 0x400}, {0x200, 0x10}},
                 {{0x300, 0x100}, {0x100, 0x100}, {0x200, 0x100}, {0x1FF, 0x2}},
                 {{0x100, 0}, {0x100, 0}, {0x100, 0x10}},
             };
             for (const auto &sequence : sequences) {
                 std::vector<int> files;
                 for (const auto &window : sequence) {
                     files.push_back(node.open());
                     r.push_back(requestResource(node, files.back(), windowRequest(2, window.first, window.second)));
                 }
                 // Closing the files releases their windows, so the next sequence starts with a
                 // BAR that nobody uses.
                 for (int file : files)
                     node.close(file);
             }
             const int first = node.open();
             r.push_back(requestResource(node, first, windowRequest(2, 0, 0x100)));
             // The same range again, but in another BAR while the first is held, and after that in
             // the first BAR once its holder has closed.
             r.push_back(requestResource(node, node.open(), windowRequest(3, 0, 0x100)));
             node.close(first);
             r.push_back(requestResource(node, node.open(), windowRequest(2, 0, 0x100)));
         }},
        {"register access stays inside the window",
         [](Node &node, std::vector<long> &r) {
             const int file = node.open();
             r.push_back(requestResource(node, file, windowRequest(0, 0x40000, 0x100)));
             // A word at 0xFC ends exactly at the window's 0x100 bytes, while 0xFD and 0xFE reach
             // beyond it. In 32 bits, 0xFFFFFFFD + 4 wraps to 1, which a plain sum would take for
             // a small offset.
             for (uint32_t offset : {0u, 0xFCu, 0xFDu, 0xFEu, 0x100u, 0xFFFFFFFFu, 0xFFFFFFFDu}) {
                 r.push_back(readRegister(node, file, offset));
                 r.push_back(writeRegister(node, file, offset));
             }
             // A DMA buffer and a ring have no registers, so access by offset has nothing to refer
             // to there.
             const int dma = node.open();
             r.push_back(requestResource(node, dma, dmaRequest(4096)));
             r.push_back(readRegister(node, dma, 0));
             r.push_back(writeRegister(node, dma, 0));
             const int ring = node.open();
             r.push_back(requestResource(node, ring, ringRequest(2, 4096, 2)));
             r.push_back(readRegister(node, ring, 0));
         }},
        {"transfers never leave the buffer",
         [](Node &node, std::vector<long> &r) {
             const int file = node.open();
             r.push_back(requestResource(node, file, dmaRequest(4096)));
             r.push_back(node.mmap(file, 4096));
             // Around the end of a 4096-byte buffer: 4080 + 16 just fits, 4080 + 32 and 16 + 4096
             // both reach 4112, and a single byte at 4096 is already outside. The offset
             // 0xFFFFFFFFFFFFFFF0 plus 32 wraps to 16. Direction 7 is neither of the two named
             // values.
             const struct
             {
                 uint32_t length;
                 uint32_t direction;
                 uint64_t bufferOffset;
             } cases[] = {
                 {0, NERIN_DMA_MEMORY_TO_DEVICE, 0},
                 {4097, NERIN_DMA_DEVICE_TO_MEMORY, 0},
                 {4096, NERIN_DMA_DEVICE_TO_MEMORY, 16},
                 {32, NERIN_DMA_MEMORY_TO_DEVICE, 4080},
                 {8192, NERIN_DMA_MEMORY_TO_DEVICE, 0},
                 {32, NERIN_DMA_MEMORY_TO_DEVICE, 0xFFFFFFFFFFFFFFF0ull},
                 {1, NERIN_DMA_DEVICE_TO_MEMORY, 4096},
                 {16, NERIN_DMA_MEMORY_TO_DEVICE, 4080},
                 {16, 7, 4080},
                 {4096, NERIN_DMA_DEVICE_TO_MEMORY, 0},
             };
             for (const auto &c : cases)
                 r.push_back(transfer(node, file, c.length, c.direction, c.bufferOffset));
             // Files with a window or a ring hold no DMA buffer, so even a short transfer from
             // offset 0 is tried on each.
             const int window = node.open();
             r.push_back(requestResource(node, window, windowRequest(0, 0x100, 0x40)));
             r.push_back(transfer(node, window, 16, NERIN_DMA_MEMORY_TO_DEVICE, 0));
             const int ring = node.open();
             r.push_back(requestResource(node, ring, ringRequest(0, 4096, 1)));
             r.push_back(transfer(node, ring, 16, NERIN_DMA_MEMORY_TO_DEVICE, 0));
         }},
        {"mmap refusals",
         [](Node &node, std::vector<long> &r) {
             // First the files that have nothing to map: one without a resource, one with a window
             // and one with an empty DMA buffer.
             r.push_back(node.mmap(node.open(), 4096));
             const int window = node.open();
             r.push_back(requestResource(node, window, windowRequest(0, 0, 0x1000)));
             r.push_back(node.mmap(window, 4096));
             const int empty = node.open();
             r.push_back(requestResource(node, empty, dmaRequest(0)));
             r.push_back(node.mmap(empty, 4096));
             const int dma = node.open();
             r.push_back(requestResource(node, dma, dmaRequest(4096)));
             // Twice the buffer's size first, then the exact size on the same file, which shows
             // whether a refusal spoils a later call.
             r.push_back(node.mmap(dma, 8192));
             r.push_back(node.mmap(dma, 4096));
             r.push_back(node.mmap(dma, 4096)) /* a DMA buffer maps as often as asked */;
             const int ring = node.open();
             r.push_back(requestResource(node, ring, ringRequest(2, 8192, 3)));
             // One call more than the ring has buffers.
             for (int i = 0; i < 4; i++)
                 r.push_back(node.mmap(ring, 8192));
             const int other = node.open();
             r.push_back(requestResource(node, other, ringRequest(1, 4096, 2)));
             // The wrong length comes first. The two calls after it, for two buffers, show whether
             // the refused one used up a buffer.
             r.push_back(node.mmap(other, 8192));
             r.push_back(node.mmap(other, 4096));
             r.push_back(node.mmap(other, 4096));
         }},
        {"pushes fill the ring in turn",
         [](Node &node, std::vector<long> &r) {
             const int file = node.open();
             r.push_back(requestResource(node, file, ringRequest(1, 8192, 3)));
             for (int i = 0; i < 3; i++)
                 r.push_back(node.mmap(file, 8192));
             // Set for slot 1, the one this ring asked for, and below the buffer size of 8192, so
             // the reported count cannot be mistaken for the size.
             node.setPushBytes(1, 5000);
             r.push_back(node.poll(file));
             // Five rounds on three buffers take the index past the end of the ring: starting from
             // 0 it runs 1, 2, 0, 1, 2.
             for (int push = 0; push < 5; push++) {
                 startPush(node, file, r);
                 r.push_back(node.poll(file));
                 // A second start while the first push is still held, which both sides must answer
                 // alike before runPushes lets it finish.
                 startPush(node, file, r);
                 node.runPushes();
                 // Polled before the status is read, since reading it may change what poll
                 // reports.
                 r.push_back(node.poll(file));
                 uint32_t bytes = 0;
                 r.push_back(pushStatus(node, file, &bytes));
                 r.push_back(bytes);
             }
         }},
        {"a ring of one buffer always fills buffer 0",
         [](Node &node, std::vector<long> &r) {
             const int file = node.open();
             // With one buffer, the next index after 0 is 0 again. No byte count is set here, so
             // the simulated push completes with its full size.
             r.push_back(requestResource(node, file, ringRequest(0, 4096, 1)));
             for (int push = 0; push < 3; push++) {
                 startPush(node, file, r);
                 node.runPushes();
             }
             uint32_t bytes = 0;
             r.push_back(pushStatus(node, file, &bytes));
             r.push_back(bytes);
         }},
        {"a push slot belongs to one file",
         [](Node &node, std::vector<long> &r) {
             const int first = node.open();
             r.push_back(requestResource(node, first, ringRequest(1, 4096, 2)));
             const int second = node.open();
             r.push_back(requestResource(node, second, ringRequest(1, 4096, 2)));
             // The same file tries again with another slot, which shows whether the first answer
             // left it free to take a resource.
             r.push_back(requestResource(node, second, ringRequest(2, 4096, 2)));
             // Closing gives the slot back, and the third file asks for it again.
             node.close(first);
             const int third = node.open();
             r.push_back(requestResource(node, third, ringRequest(1, 4096, 2)));
         }},
        {"push requests need a ring",
         [](Node &node, std::vector<long> &r) {
             // A window and a DMA buffer stand for the files that hold something other than a
             // ring; poll is asked on both as well.
             const int window = node.open();
             r.push_back(requestResource(node, window, windowRequest(0, 0, 0x10)));
             startPush(node, window, r);
             r.push_back(pushStatus(node, window));
             r.push_back(node.poll(window));
             const int dma = node.open();
             r.push_back(requestResource(node, dma, dmaRequest(4096)));
             startPush(node, dma, r);
             r.push_back(node.poll(dma));
         }},
        {"after removal every operation of an open file fails",
         [](Node &node, std::vector<long> &r) {
             // Four files, one for each state a file can be in: nothing, a window, a DMA buffer
             // and a ring. The two buffers are also mapped, so the board goes while mappings
             // exist.
             const int none = node.open();
             const int window = node.open();
             r.push_back(requestResource(node, window, windowRequest(0, 0x1000, 0x100)));
             const int dma = node.open();
             r.push_back(requestResource(node, dma, dmaRequest(8192)));
             r.push_back(node.mmap(dma, 8192));
             const int ring = node.open();
             r.push_back(requestResource(node, ring, ringRequest(1, 4096, 2)));
             r.push_back(node.mmap(ring, 4096));
             node.removeBoard();
             for (int file : {none, window, dma, ring}) {
                 r.push_back(readRegister(node, file, 0));
                 r.push_back(writeRegister(node, file, 0));
                 r.push_back(requestResource(node, file, windowRequest(0, 0x2000, 0x100)));
                 r.push_back(transfer(node, file, 16, NERIN_DMA_MEMORY_TO_DEVICE, 0));
                 startPush(node, file, r);
                 r.push_back(pushStatus(node, file));
                 nerin_cpu_info cpu;
                 r.push_back(node.ioctl(file, NERIN_IOC_CPU_INFO, &cpu));
                 uint32_t word = 0;
                 // A code outside the set, to compare which check comes first once the board is
                 // gone.
                 r.push_back(node.ioctl(file, _IOWR('o', 0xB7, __u32), &word));
                 r.push_back(node.mmap(file, 4096));
                 r.push_back(node.poll(file));
             }
             // Records what a new open gives after removal, -1 if the node no longer opens.
             r.push_back(node.open());
         }},
    };
    return all;
}

// Plays a script on both nodes in turn and returns the two lists of results for comparison.
class SimulatedNodeAgreementTest : public DriverTest
{
protected:
    // The script's results on the driver, then on the simulated node, for a board of that image.
    std::pair<std::vector<long>, std::vector<long>> run(const Script &script, uint16_t pciDevice = 0xE005)
    {
        std::vector<long> driverResults;
        {
            // An ASSERT would not compile in a function that returns a value, so a failed plug is
            // only recorded here.
            EXPECT_EQ(plugBoard(pciDevice), 0);
            // The inner block ends the node's life before the unplug below, which closes the
            // script's files while the board is still there.
            DriverNode driver(kernel, engines);
            script(driver, driverResults);
        }
        kernel.unplug();
        // DriverNode finds push engines by position, so engines of the last board must not stay in
        // front of those of the next.
        engines.clear();
        std::vector<long> simulatedResults;
        {
            // The same image number on this side, because it decides what the board can do, DMA
            // above all.
            SimulatedNode simulated(pciDevice);
            script(simulated, simulatedResults);
        }
        return {driverResults, simulatedResults};
    }
};

TEST_F(SimulatedNodeAgreementTest, TheSimulatedNodeAnswersEveryScriptAsTheDriver)
{
    for (const auto &named : scripts()) {
        auto results = run(named.second);
        // Two empty lists would compare equal, so a script that recorded nothing must not count as
        // agreement.
        EXPECT_FALSE(results.first.empty()) << named.first;
        EXPECT_EQ(results.second, results.first) << named.first << " (simulated, then driver)";
    }
}

// Runs one more script on an image without DMA. The file asks for a DMA buffer first, then for a
// window in BAR 4, and at last reads a register through whatever it was granted.
TEST_F(SimulatedNodeAgreementTest, ImagesWithoutDmaAreRefusedAlike)
{
    auto results = run(
        [](Node &node, std::vector<long> &r) {
            const int dma = node.open();
            r.push_back(requestResource(node, dma, dmaRequest(4096)));
            r.push_back(requestResource(node, dma, windowRequest(4, 0x100, 0x10)));
            r.push_back(readRegister(node, dma, 0));
        },
        0xE008);
    EXPECT_EQ(results.second, results.first);
    // Agreement alone would also hold if both sides granted the buffer, so the driver's refusal is
    // checked by its value.
    EXPECT_EQ(results.first.front(), -1);
}

} // namespace
