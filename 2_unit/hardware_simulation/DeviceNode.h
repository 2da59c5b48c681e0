#pragma once
// The FPGA board's device node "/dev/nerin_pcie" on the simulated board: the same calls as the
// kernel driver's node (Hardware::FpgaDevice), with the driver's per-open semantics, its refusal
// codes and its log messages as built in drivers/nerin_pcie: one resource per open file (a
// register window, a DMA buffer or a push ring), windows of one BAR that never overlap, one owner
// per push slot, the size caps of the uapi header, -ENOTTY for a request the driver does not know,
// arguments copied from and to the caller's memory (an address the caller cannot read fails with
// EFAULT), mmap of a DMA buffer once and of a ring buffer by buffer, poll readable while a ring's
// slot has no push running. A refusal of the driver's "-1" comes back as EPERM.
//
// Each open file is a real descriptor of its own (an eventfd), readable exactly when the driver's
// poll would report an event, so poll and select on it work as on the node; buffers are memfds,
// so the program's mappings are real mappings of them.
//
// Settings of the simulation: a DMA transfer moves its bytes at once and reports the driver's
// errors only when a fault asks for them (ETIMEDOUT for a completion that never comes, EBUSY for
// an engine that stays busy, EINTR), without the driver's 1 s wait; pushes complete when their
// slot's PushSource (or a test) completes them; memory a closed file still has mapped stays the
// file's until the program unmaps it through munmap of this node, as the kernel keeps a mapped
// file open.
//
// Fault points (Faults): "fpga.open", "fpga.ioctl" (every request) and "fpga.ioctl.0x<number>"
// (one request, the number in lower-case hex), "fpga.mmap", "fpga.poll": the call fails with the
// injected errno. "fpga.dma": a DMA transfer fails with the injected errno after its checks.
// "fpga.memory": allocating a DMA buffer or ring buffer fails. "fpga.push.busy.<slot>": start push
// finds the slot's engine busy. "fpga.push.interrupt.<slot>": a push's completion interrupt is
// lost, the push stays in progress.
//
// Threads: any thread may call, as on the node. Lock order: the DMA lock before the node's lock.

#include "hardware/FpgaDevice.h"
#include "hardware_simulation/Board.h"
#include "hardware_simulation/Faults.h"
#include "hardware_simulation/SharedMemory.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Simulation {

class DeviceNode : public Hardware::FpgaDevice
{
public:
    DeviceNode(Board &board, Faults &faults);
    ~DeviceNode() override;
    DeviceNode(const DeviceNode &) = delete;
    DeviceNode &operator=(const DeviceNode &) = delete;

    int open(const char *path, int flags) override;
    int close(int descriptor) override;
    int ioctl(int descriptor, unsigned long request, void *argument) override;
    void *mmap(void *address, size_t length, int protection, int flags, int descriptor, off_t offset) override;
    int munmap(void *address, size_t length) override;
    int poll(pollfd *descriptors, nfds_t count, int timeoutMs) override;

    // The node exists while the driver is loaded on a configured FPGA; otherwise open fails with
    // ENOENT.
    void setPresent(bool present);
    bool isPresent() const;
    // The board goes while files may be open (an unbind): their resources are freed, every call
    // on them fails with ENODEV, poll reports POLLERR | POLLHUP, their mappings raise SIGBUS when
    // touched, and the node is gone until setPresent.
    void removeBoard();

    // The push that a slot's engine is running, or null (tests complete it).
    std::shared_ptr<PushTransfer> runningPush(unsigned slot) const;
    // Files the driver still holds: open ones, and closed ones whose memory is still mapped.
    size_t heldFiles() const;

    // The driver's messages, oldest first (the last 1000).
    std::vector<std::string> kernelLog() const;
    bool logged(const std::string &text) const;
    void clearKernelLog();

private:
    struct Resource;
    struct File;
    struct Slot
    {
        bool inUse = false;
        bool inProgress = false;
        uint32_t byteCount = 0;
        uint64_t generation = 0;
        std::shared_ptr<PushTransfer> push;
        std::weak_ptr<File> owner;
    };
    struct Window
    {
        uint64_t offset = 0;
        uint64_t size = 0;
        const File *owner = nullptr;
    };

    void log(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // Copies between the caller's memory and a record: 0, or -EFAULT after the driver's message.
    long copyIn(void *to, const void *from, size_t size);
    long copyOut(void *to, const void *from, size_t size);
    long copied(size_t missed);
    std::shared_ptr<File> fileOf(int descriptor) const;
    int notOurs(int descriptor) const;
    // The events the driver's poll reports for a file; the caller holds m_lock.
    short driverEvents(const File &file) const;
    // Makes the file's descriptor readable exactly when the driver reports an event.
    void updateReadiness(File &file);

    long requestResource(File &file, void *argument);
    long requestWindow(File &file, const nerin_resource_request &req);
    long requestDmaBuffer(File &file, const nerin_resource_request &req);
    long requestPushRing(File &file, const nerin_resource_request &req);
    long accessRegister(File &file, void *argument, bool write);
    long transfer(File &file, void *argument);
    // 0 when the file holds a push ring, else the refusal; the caller holds m_lock.
    long pushRingCheck(const File &file);
    long startPush(File &file, void *argument);
    long pushStatus(File &file, void *argument);
    long cpuInformation(File &file, void *argument);
    bool pushCompleted(unsigned slot, uint64_t generation, uint32_t bytes);
    // Gives back everything a file holds; the caller holds m_lock.
    void release(File &file);
    void forgetMapping(uint8_t *from, uint8_t *to);

    Board &m_board;
    Faults &m_faults;

    mutable std::mutex m_dmaLock; // one main-engine transfer at a time
    mutable std::mutex m_lock;
    bool m_present = true;
    uint64_t m_nextFileId = 1;
    std::map<int, std::shared_ptr<File>> m_open; // by descriptor
    std::vector<std::shared_ptr<File>> m_closedButMapped;
    std::array<std::vector<Window>, NERIN_BAR_COUNT> m_windows; // sorted by offset
    std::array<Slot, NERIN_PUSH_SLOT_COUNT> m_slots;
    std::deque<std::string> m_kernelLog;
};

} // namespace Simulation
