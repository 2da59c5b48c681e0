/*
 * Plays the hardware side of an mSGDMA engine on top of plain register memory. Driver accesses
 * arrive through the MMIO callbacks that the constructor registers: write() turns control bits
 * into flags and deadlines, and read() builds status from those flags. A ticker calls tick(),
 * which ends resets and transfers once simulated time reaches their deadline. A transfer goes from
 * a rise of the run bit through start() to complete(), and both use host() to turn engine
 * addresses into pointers. The next-descriptor registers must be filled before the run bit is set,
 * since start() reads them at once.
 */
#include "FakeMsgdma.h"

#include "msgdma.h"

#include <algorithm>
#include <cstring>

namespace fake {

namespace {

// Outside stream modes the read and write addresses are compared with this limit separately, so
// one descriptor can move bytes between host and board in either direction.
constexpr uint64_t kHostWindow = 1ull << 32;

uint64_t join(uint32_t low, uint32_t high)
{
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined.
    // join(0x23456789, 0x1) gives 0x123456789.
    return static_cast<uint64_t>(high) << 32 | low;
}

} // namespace

FakeMsgdma::FakeMsgdma(uint8_t *base, uint32_t dispatcher, uint32_t prefetcher, int vector)
    : base_(base), dispatcher_(dispatcher), prefetcher_(prefetcher), vector_(vector)
{
    word(dispatcher_ + MSGDMA_DISP_VERSION) = MSGDMA_VERSION_ID;
    word(dispatcher_ + MSGDMA_DISP_CONFIG2) = MSGDMA_CONFIG2_PREFETCHER;
    // Taken from memory, so a run bit that was set before construction does not count as a rise
    // when the driver writes it again.
    prefetcherRun_ = (word(prefetcher_ + MSGDMA_PF_CONTROL) & MSGDMA_PCTRL_RUN) != 0;
    Kernel &kernel = Kernel::get();
    uintptr_t low = reinterpret_cast<uintptr_t>(base_) + std::min(dispatcher_, prefetcher_);
    // One window spans both blocks, whichever comes first. Dispatcher 0x60 and prefetcher 0x40
    // give offsets 0x40 to 0x80, and first = 0x40 turns an offset in the window back into one from
    // base_.
    uintptr_t high = reinterpret_cast<uintptr_t>(base_) + std::max(dispatcher_ + 0x20, prefetcher_ + 0x20);
    MmioDevice device;
    device.owner = this;
    device.start = low;
    device.length = high - low;
    uint64_t first = low - reinterpret_cast<uintptr_t>(base_);
    device.read = [this, first](uint64_t offset, unsigned, uint32_t &value) { return read(first + offset, value); };
    device.write = [this, first](uint64_t offset, unsigned, uint32_t value) { write(first + offset, value); };
    kernel.addMmioDevice(device);
    kernel.addTicker(this, [this] { tick(); });
}

FakeMsgdma::~FakeMsgdma()
{
    // The callbacks capture this, so the kernel must drop them before the object goes away.
    Kernel::get().forget(this);
}

void FakeMsgdma::translateThrough(const uint8_t *table, unsigned entries)
{
    table_ = table;
    entries_ = entries;
}

// Goes straight to register memory, past read() and write(), so the model can change a register
// without triggering itself.
uint32_t &FakeMsgdma::word(uint32_t offset)
{
    return *reinterpret_cast<uint32_t *>(base_ + offset);
}

uint32_t FakeMsgdma::reg(uint32_t offset) const
{
    uint32_t value;
    std::memcpy(&value, base_ + offset, 4);
    return value;
}

// Returns true only for the registers whose value comes from flags; for others it leaves value
// untouched.
bool FakeMsgdma::read(uint64_t offset, uint32_t &value)
{
    if (offset == dispatcher_ + MSGDMA_DISP_STATUS) {
        value = 0;
        if (running_ || busyForever)
            value |= MSGDMA_STATUS_BUSY;
        if (dispatcherStopped_)
            value |= MSGDMA_STATUS_STOPPED;
        if (dispatcherResetting_)
            value |= MSGDMA_STATUS_RESETTING;
        return true;
    }
    if (offset == prefetcher_ + MSGDMA_PF_CONTROL) {
        value = word(prefetcher_ + MSGDMA_PF_CONTROL) & ~MSGDMA_PCTRL_RESET;
        if (prefetcherResetting_)
            value |= MSGDMA_PCTRL_RESET;
        return true;
    }
    if (offset == prefetcher_ + MSGDMA_PF_STATUS) {
        value = prefetcherIrq_ ? MSGDMA_PSTATUS_IRQ : 0;
        return true;
    }
    return false;
}

void FakeMsgdma::write(uint64_t offset, uint32_t value)
{
    uint64_t now = Kernel::get().nowUs();
    if (offset == prefetcher_ + MSGDMA_PF_CONTROL) {
        pfControlWrites_.push_back(value);
        bool wasRunning = prefetcherRun_;
        prefetcherRun_ = (value & MSGDMA_PCTRL_RUN) != 0;
        // Reset wins over run: a write with both bits starts no transfer.
        if (value & MSGDMA_PCTRL_RESET) {
            prefetcherResetting_ = true;
            prefetcherResetAt_ = now + resetUs;
        } else if (prefetcherRun_ && !wasRunning && !prefetcherResetting_) {
            // The prefetcher fetches when its run bit goes on.
            start();
        }
    } else if (offset == prefetcher_ + MSGDMA_PF_STATUS) {
        if (value & MSGDMA_PSTATUS_IRQ)
            prefetcherIrq_ = false;
    } else if (offset == dispatcher_ + MSGDMA_DISP_CONTROL) {
        if ((value & MSGDMA_DCTRL_STOP) && dispatcherStopWorks) {
            // With running_ off, tick() no longer completes the transfer, so its descriptor stays
            // owned by the hardware.
            running_ = false;
            dispatcherStopped_ = true;
        }
        if (value & MSGDMA_DCTRL_RESET) {
            dispatcherResetting_ = true;
            dispatcherResetAt_ = now + resetUs;
        }
    }
}

void FakeMsgdma::tick()
{
    uint64_t now = Kernel::get().nowUs();
    // The dispatcher goes first: the end of its reset clears running_, so a prefetcher reset that
    // waits for it can end in the same tick, and the dropped transfer is not completed below.
    if (dispatcherResetting_ && dispatcherResetWorks && now >= dispatcherResetAt_) {
        dispatcherResetting_ = false;
        dispatcherStopped_ = false;
        running_ = false;
        word(dispatcher_ + MSGDMA_DISP_CONTROL) = 0;
    }
    if (prefetcherResetting_ && prefetcherResetWorks && now >= prefetcherResetAt_ &&
        !(prefetcherResetWaitsForDispatcher && running_)) {
        prefetcherResetting_ = false;
        prefetcherRun_ = false;
        word(prefetcher_ + MSGDMA_PF_CONTROL) = 0;
    }
    if (running_ && completes && now >= completionAt_)
        complete();
}

uint8_t *FakeMsgdma::host(uint64_t address, size_t length)
{
    uint64_t bus = address;
    if (table_) {
        // Each entry maps an equal share of the 4 GiB. With 2048 entries a page is 2 MiB, so
        // address 0x201234 takes entry 1 and offset 0x1234.
        uint64_t page = kHostWindow / entries_;
        uint64_t entry;
        std::memcpy(&entry, table_ + 8 * (address / page), 8);
        if (entry & 3) {
            Kernel::get().fault("engine address " + std::to_string(address) + " translated to a 64-bit page");
            return nullptr;
        }
        bus = (entry & ~3ull) + address % page;
    }
    return static_cast<uint8_t *>(Kernel::get().busToCpu(bus, length));
}

void FakeMsgdma::start()
{
    lastDescriptor_ = join(word(prefetcher_ + MSGDMA_PF_NEXT_LO), word(prefetcher_ + MSGDMA_PF_NEXT_HI));
    auto *desc = reinterpret_cast<msgdma_descriptor *>(host(lastDescriptor_, MSGDMA_DESCRIPTOR_BYTES));
    // A descriptor that is unmapped, not owned by the hardware or without its go bit leaves the
    // engine idle and counts no start.
    if (!desc || !(desc->control & MSGDMA_CTRL_OWNED_BY_HW) || !(desc->control & MSGDMA_CTRL_GO))
        return;
    starts_++;
    running_ = true;
    dispatcherStopped_ = false;
    completionAt_ = Kernel::get().nowUs() + transferUs;
    if (transferUs == 0 && completes)
        complete();
}

void FakeMsgdma::complete()
{
    running_ = false;
    // Translated and read afresh, so the descriptor must stay mapped until the transfer ends.
    auto *desc = reinterpret_cast<msgdma_descriptor *>(host(lastDescriptor_, MSGDMA_DESCRIPTOR_BYTES));
    if (!desc)
        return;
    uint64_t source = join(desc->read_addr_lo, desc->read_addr_hi);
    uint64_t destination = join(desc->write_addr_lo, desc->write_addr_hi);
    uint32_t length = desc->length;
    if (streamInput) {
        if (packetBytes)
            length = std::min(length, *packetBytes);
        // The fill byte moves on with each completion, 0x5A for the first transfer and 0x5B for
        // the second, so buffers can be told apart.
        if (uint8_t *to = host(destination, length))
            std::memset(to, 0x5A + completions_, length);
    } else {
        std::vector<uint8_t> bytes(length);
        bool ok = true;
        if (source < kHostWindow) {
            const uint8_t *from = host(source, length);
            ok = from != nullptr;
            if (ok)
                std::memcpy(bytes.data(), from, length);
        } else {
            // Board bytes that nobody wrote read as 0, because the map's operator[] inserts a
            // zero.
            for (uint32_t i = 0; i < length; i++)
                bytes[i] = board[source + i];
        }
        if (ok && streamOutput) {
            streamed.push_back(bytes);
        } else if (ok && destination < kHostWindow) {
            if (uint8_t *to = host(destination, length))
                std::memcpy(to, bytes.data(), length);
        } else if (ok) {
            for (uint32_t i = 0; i < length; i++)
                board[destination + i] = bytes[i];
        }
    }
    desc->actual_bytes = length;
    desc->control &= ~MSGDMA_CTRL_OWNED_BY_HW;
    completions_++;
    // Without descriptor polling the prefetcher stops at the terminator and clears its run bit.
    if (!(word(prefetcher_ + MSGDMA_PF_CONTROL) & MSGDMA_PCTRL_POLL_EN)) {
        // The flag is cleared so that the next run write counts as a rise in write(), the register
        // so that a read shows the engine stopped.
        prefetcherRun_ = false;
        word(prefetcher_ + MSGDMA_PF_CONTROL) &= ~MSGDMA_PCTRL_RUN;
    }
    prefetcherIrq_ = true;
    if (vector_ >= 0)
        Kernel::get().raiseVector(static_cast<unsigned>(vector_));
}

} // namespace fake
