/*
 * Simulates, inside one test process, the part of the Linux kernel that a PCI driver calls. The C
 * functions at the end are mostly thin and pass on to a single Kernel object, which holds the
 * whole state: memory, register ranges, DMA mappings, interrupts, debugfs entries and a simulated
 * clock. What the driver obtains is entered in a ledger with acquire and must leave it with
 * release under the same name. Misuse is recorded as a fault and does not stop the run, so tests
 * look at the faults and the held objects afterwards. Calls that can fail ask shouldFail first,
 * which lets a test plan errors. Time moves only when the driver waits or a test advances it, and
 * that is when the device models get to run.
 */
#include "FakeKernel.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fake {

namespace {

// The text becomes part of ledger names, so acquire and release must both build it here to match.
std::string hex(uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

std::string pointer(const void *p)
{
    return hex(reinterpret_cast<uintptr_t>(p));
}

// Cuts the text at 1023 characters, which leaves room for the terminating zero.
std::string format(const char *fmt, va_list args)
{
    char text[1024];
    std::vsnprintf(text, sizeof(text), fmt, args);
    return text;
}

// Bus addresses that the simulation hands out: page aligned, with an unmapped page between
// mappings so that an overrun lands on nothing.
constexpr dma_addr_t kFirstBus = 0x10000000;
// All bits set is the value that dma_mapping_error recognises, and mapDma returns it when an
// address would exceed the mask.
constexpr dma_addr_t kDmaMappingError = ~0ull;

} // namespace

// The references that the character-device core takes around an open file.
void cdevGet(cdev *c)
{
    // The fault is only recorded. The count still goes up, so that the matching put stays
    // balanced.
    if (c->fake_refs <= 0)
        Kernel::get().fault("open of a cdev without references");
    c->fake_refs++;
}

void cdevPut(cdev *c)
{
    if (c->fake_refs <= 0) {
        Kernel::get().fault("put of a cdev without references");
        return;
    }
    // The cdev may live inside what its parent's release frees: nothing of it is used after.
    struct device *parent = c->fake_parent;
    // The parent's reference was taken when the cdev was added. It goes back only with the last
    // user, so the parent outlives every open file.
    if (--c->fake_refs == 0 && parent)
        put_device(parent);
}

// Opens the way the character-device core does: the cdev reference is taken before the driver's
// open runs and is given back at once if that fails. The result is kept for the test, and open_
// decides whether the destructor has anything to release.
OpenFile::OpenFile(Kernel &kernel, cdev *device) : kernel_(kernel), cdev_(device)
{
    inode_.i_cdev = device;
    inode_.i_mapping = &mapping_;
    file_.f_inode = &inode_;
    ops_ = device->ops;
    cdevGet(device);
    openResult_ = ops_->open(&inode_, &file_);
    open_ = openResult_ == 0;
    if (!open_)
        cdevPut(device);
}

// Closes a file that the test left open. Only then are the inode references counted, because the
// driver's release is its last chance to drop them.
OpenFile::~OpenFile()
{
    if (open_)
        close();
    if (inode_.fake_refs)
        kernel_.fault("inode of a closed file still referenced by the driver");
}

// Passes the pointer as the plain number that the driver's handler receives and casts back.
long OpenFile::ioctl(unsigned int cmd, void *arg)
{
    return ops_->unlocked_ioctl(&file_, cmd, reinterpret_cast<unsigned long>(arg));
}

long OpenFile::ioctl(unsigned int cmd, unsigned long arg)
{
    return ops_->unlocked_ioctl(&file_, cmd, arg);
}

// Builds the memory area that the driver's mmap sees. The start address is invented, and the
// length is rounded up to whole pages: 5000 bytes become 8192 with 4 KiB pages. The driver reports
// the mapped memory through dma_mmap_coherent, which leaves it in lastMmap_.
int OpenFile::mmap(unsigned long length, unsigned long pgoff, void **mapped)
{
    vm_area_struct vma{};
    vma.vm_mm = kernel_.processMm();
    vma.vm_file = &file_;
    vma.vm_start = 0x7f0000000000ul;
    vma.vm_end = vma.vm_start + PAGE_ALIGN(length);
    vma.vm_pgoff = pgoff;
    // Cleared first, so that a handler that maps nothing is not credited with the mapping of an
    // earlier call.
    kernel_.setLastMmap(nullptr);
    // mmap runs under the process's mmap lock, held for writing.
    vma.vm_mm->fake_writer = 1;
    int result = ops_->mmap(&file_, &vma);
    vma.vm_mm->fake_writer = 0;
    // Recorded under the inode's mapping and the file: the first lets unmap_mapping_range find it,
    // the second lets close and munmap remove it.
    if (result == 0 && kernel_.lastMmap())
        kernel_.addUserMapping(kernel_.lastMmap(), PAGE_ALIGN(length), inode_.i_mapping, &file_);
    if (mapped)
        *mapped = const_cast<void *>(kernel_.lastMmap());
    return result;
}

// Drops the file's mapping that begins at this address. A null address matches all mappings of the
// file.
void OpenFile::munmap(const void *mapped)
{
    kernel_.removeUserMappings(&file_, mapped);
}

// There is no poll table, and poll_wait does nothing here, so the result is simply the event mask
// that the driver computes.
unsigned int OpenFile::poll()
{
    return ops_->poll(&file_, nullptr);
}

int OpenFile::close()
{
    // A mapping holds its file: the release comes after the last one is gone.
    kernel_.removeUserMappings(&file_);
    // Cleared so that the destructor does not release the file a second time. The cdev reference
    // goes after the driver's release, because it may be the one that frees the structure holding
    // the cdev.
    open_ = false;
    int result = ops_->release(&inode_, &file_);
    cdevPut(cdev_);
    return result;
}

// One object for the whole process, made on first use. The C functions and the tests have no other
// way to share state.
Kernel &Kernel::get()
{
    static Kernel kernel;
    return kernel;
}

// Returns everything to the state before the first load, so that tests do not depend on each
// other. The module is unloaded first, while the records and the BAR memory that its exit path
// needs still exist.
void Kernel::reset()
{
    if (moduleLoaded_)
        unloadModule();
    // The BARs are raw mappings, not owned objects, so they have to be unmapped before bars_ is
    // overwritten below.
    for (Bar &bar : bars_) {
        if (bar.memory)
            munmap(bar.memory, bar.length);
    }
    log_.clear();
    failures_.clear();
    callCounts_.clear();
    failAlways_.clear();
    fallibleCalls_.clear();
    copyLimit_ = -1;
    copySkips_ = 0;
    nowUs_ = 0;
    tickers_.clear();
    signalCountdown_ = -1;
    mmioRanges_.clear();
    mmioDevices_.clear();
    dma_.clear();
    nextBus_ = kFirstBus;
    // A device starts with 32-bit DMA, as in Linux, until the driver sets a wider mask.
    dmaMask_ = DMA_BIT_MASK(32);
    lastMmap_ = nullptr;
    userMappings_.clear();
    mm_ = mm_struct{};
    removed_ = false;
    held_.clear();
    events_.clear();
    faults_.clear();
    driver_ = nullptr;
    bound_ = false;
    board_ = PciBoard();
    pdev_ = pci_dev{};
    boardBus_ = pci_bus{};
    bus0_ = pci_bus{};
    bars_ = {};
    irqs_.clear();
    grantedVectors_ = 0;
    cdev_ = nullptr;
    class_ = nullptr;
    nodeName.clear();
    nodeDevice = nullptr;
    // dentries_ owns the entries, while livePaths_ and children_ only point to them, so the three
    // are emptied together.
    dentries_.clear();
    livePaths_.clear();
    children_.clear();
    nodeParent = nullptr;
    physical_.clear();
    ioMappings_.clear();
    portClaims_.clear();
    memoryClaims_.clear();
    portDevices_.clear();
    platformDrivers_.clear();
    platformDevices_.clear();
    // 1 is neither success nor a negative error code, which tells "no probe since the reset" apart
    // from the result of one.
    platformProbeResult_ = 1;
    hasBus0 = true;
    addressMap.clear();
    addressMapWrites.clear();
    debugfsPresent = true;
    // This is a global outside the object. Without this line a processor set by one test would
    // carry over to the next.
    boot_cpu_data = cpuinfo_x86{6, X86_VENDOR_INTEL, 0x55};
}

void Kernel::addLog(std::string line)
{
    std::lock_guard<std::recursive_mutex> guard(records_);
    log_.push_back(std::move(line));
}

// Notes a violation and returns; the caller decides how to go on. The mutex is recursive because
// release reports from here while it already holds it.
void Kernel::fault(const std::string &what)
{
    std::lock_guard<std::recursive_mutex> guard(records_);
    faults_.push_back(what);
}

// Looks for the text inside each line, so a fragment is enough, but it cannot span two lines.
bool Kernel::logged(const std::string &text) const
{
    std::lock_guard<std::recursive_mutex> guard(records_);
    return std::any_of(log_.begin(), log_.end(),
                       [&](const std::string &line) { return line.find(text) != std::string::npos; });
}

std::string Kernel::logText() const
{
    std::lock_guard<std::recursive_mutex> guard(records_);
    std::string text;
    for (const std::string &line : log_)
        text += line;
    return text;
}

// The occurrence counts from now, not from the start. If the call has been made 3 times,
// occurrence 0 plans number 3, the very next one, and 1 the one after it.
void Kernel::failCall(const std::string &name, int occurrence)
{
    std::lock_guard<std::recursive_mutex> guard(records_);
    failures_[name].push_back(callCounts_[name] + occurrence);
}

void Kernel::failAlways(const std::string &name)
{
    std::lock_guard<std::recursive_mutex> guard(records_);
    failAlways_[name] = true;
}

// Every fallible call passes through here, which gives fallibleCalls_ a complete list in order,
// successes included. The number of the call is taken before the count goes up. A planned failure
// is erased once used, while failAlways lasts until the reset.
bool Kernel::shouldFail(const char *name)
{
    std::lock_guard<std::recursive_mutex> guard(records_);
    fallibleCalls_.push_back(name);
    int call = callCounts_[name]++;
    if (failAlways_[name])
        return true;
    std::vector<int> &planned = failures_[name];
    auto it = std::find(planned.begin(), planned.end(), call);
    if (it == planned.end())
        return false;
    planned.erase(it);
    return true;
}

// Returns the number of bytes not copied, as the kernel's user copies do. A limit of -1 means
// none. Otherwise copySkips_ calls pass in full, the next one is cut, and the limit is gone. With
// limit 10 and one skip, three copies of 16 bytes return 0, 6 and 0.
unsigned long Kernel::userCopy(void *to, const void *from, unsigned long n)
{
    unsigned long copied = n;
    if (copyLimit_ >= 0 && copySkips_ > 0) {
        copySkips_--;
    } else if (copyLimit_ >= 0) {
        copied = std::min<unsigned long>(n, static_cast<unsigned long>(copyLimit_));
        copyLimit_ = -1;
    }
    if (copied)
        std::memcpy(to, from, copied);
    return n - copied;
}

// Moves the clock first and then runs each ticker once, however long the step was. A step of 0
// still runs them.
void Kernel::advanceUs(uint64_t us)
{
    nowUs_ += us;
    // A ticker may add tickers (an interrupt handler starting more work): walk by index.
    for (size_t i = 0; i < tickers_.size(); i++) {
        // Copied before the call, because a ticker that adds another may move the vector's storage
        // while it runs.
        std::function<void()> ticker = tickers_[i].second;
        ticker();
    }
}

// Removes the tickers, register handlers and port handlers that an owner registered. It has to run
// before the owner is destroyed, since those handlers would otherwise be called without it.
void Kernel::forget(const void *owner)
{
    tickers_.erase(std::remove_if(tickers_.begin(), tickers_.end(), [&](const auto &t) { return t.first == owner; }),
                   tickers_.end());
    mmioDevices_.erase(
        std::remove_if(mmioDevices_.begin(), mmioDevices_.end(), [&](const MmioDevice &d) { return d.owner == owner; }),
        mmioDevices_.end());
    portDevices_.erase(
        std::remove_if(portDevices_.begin(), portDevices_.end(), [&](const PortDevice &d) { return d.owner == owner; }),
        portDevices_.end());
}

// One round of a wait, worth a millisecond. A countdown of -1 means no signal. Otherwise that many
// interruptible rounds pass, and the next one reports the signal once: 2 gives false, false, true.
// Rounds that cannot be interrupted leave the countdown alone.
bool Kernel::waitTick(bool interruptible)
{
    advanceUs(1000);
    if (!interruptible || signalCountdown_ < 0)
        return false;
    if (signalCountdown_ == 0) {
        signalCountdown_ = -1;
        return true;
    }
    signalCountdown_--;
    return false;
}

// A sleep uses up one step of the countdown but stops at 0, so the signal itself is left for
// whoever checks for it.
void Kernel::sleepUs(uint64_t us)
{
    advanceUs(us);
    if (signalCountdown_ > 0)
        signalCountdown_--;
}

void Kernel::addMmioRange(void *start, size_t length)
{
    mmioRanges_.emplace_back(reinterpret_cast<uintptr_t>(start), length);
}

// Takes out the first range that begins at this address and does nothing if there is none.
void Kernel::removeMmioRange(const void *start)
{
    auto it = std::find_if(mmioRanges_.begin(), mmioRanges_.end(),
                           [&](const auto &range) { return range.first == reinterpret_cast<uintptr_t>(start); });
    if (it != mmioRanges_.end())
        mmioRanges_.erase(it);
}

// Compares by subtraction, so that an address near the top of the range cannot overflow. In 16
// bytes from 0x1000, four bytes at 0x100C fit, as 4 remain; at 0x100D only 3 remain.
static bool inRange(uintptr_t address, size_t bytes, uintptr_t start, size_t length)
{
    return address >= start && address - start <= length && bytes <= length - (address - start);
}

// The address must lie in a range that the driver has mapped, else the read is a fault and gives
// 0. The first device model that accepts the read supplies the value. If none does, the plain
// memory behind the mapping answers.
uint32_t Kernel::mmioRead(const void *address, unsigned bytes)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(address);
    bool mapped = std::any_of(mmioRanges_.begin(), mmioRanges_.end(),
                              [&](const auto &range) { return inRange(a, bytes, range.first, range.second); });
    if (!mapped) {
        fault("register read outside every mapping at " + hex(a));
        return 0;
    }
    for (const MmioDevice &device : mmioDevices_) {
        uint32_t value;
        if (inRange(a, bytes, device.start, device.length) && device.read &&
            device.read(a - device.start, bytes, value))
            return value;
    }
    // Starts at 0 because a read of fewer than four bytes fills only part of it.
    uint32_t value = 0;
    std::memcpy(&value, address, bytes);
    return value;
}

// Stores into the memory first and then tells the models, so a handler that looks at the register
// already finds the new value. Unlike a read, a write goes to every model that covers the address.
void Kernel::mmioWrite(uint32_t value, void *address, unsigned bytes)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(address);
    bool mapped = std::any_of(mmioRanges_.begin(), mmioRanges_.end(),
                              [&](const auto &range) { return inRange(a, bytes, range.first, range.second); });
    if (!mapped) {
        fault("register write outside every mapping at " + hex(a));
        return;
    }
    std::memcpy(address, &value, bytes);
    // A device's write handler may add devices: walk by index.
    for (size_t i = 0; i < mmioDevices_.size(); i++) {
        // A copy, since a handler that adds a device may move the vector while the call is still
        // running.
        MmioDevice device = mmioDevices_[i];
        if (inRange(a, bytes, device.start, device.length) && device.write)
            device.write(a - device.start, bytes, value);
    }
}

// Returns the host address so that a test can fill in what the driver will read. The address stays
// valid when more blocks are added, because each block owns its memory separately. It ends with
// the reset.
uint8_t *Kernel::addPhysicalMemory(uint64_t physical, size_t length)
{
    auto memory = std::make_unique<uint8_t[]>(length);
    std::memset(memory.get(), 0, length);
    uint8_t *address = memory.get();
    physical_.push_back(PhysicalBlock{physical, length, std::move(memory)});
    return address;
}

// The requested range must lie inside a single block; neighbouring blocks are not joined. The
// ledger name carries the physical address, which iounmap looks up again. A planned failure
// returns null without a fault, while a range that nothing backs is one.
void *Kernel::ioremap(uint64_t physical, size_t length)
{
    if (shouldFail("ioremap"))
        return nullptr;
    for (const PhysicalBlock &block : physical_) {
        if (physical >= block.physical && physical - block.physical <= block.length &&
            length <= block.length - (physical - block.physical)) {
            uint8_t *address = block.memory.get() + (physical - block.physical);
            addMmioRange(address, length);
            ioMappings_.push_back(IoMapping{address, physical});
            acquire("ioremap " + hex(physical));
            return address;
        }
    }
    fault("ioremap of " + std::to_string(length) + " bytes at " + hex(physical) + " that nothing backs");
    return nullptr;
}

void Kernel::iounmap(const void *address)
{
    auto it =
        std::find_if(ioMappings_.begin(), ioMappings_.end(), [&](const IoMapping &m) { return m.address == address; });
    if (it == ioMappings_.end()) {
        fault("iounmap of an address that ioremap did not return");
        return;
    }
    // From here on an access through the old pointer is a fault. The entry is erased last, because
    // its physical address is still needed for the ledger name.
    removeMmioRange(address);
    release("ioremap " + hex(it->physical));
    ioMappings_.erase(it);
}

// Port regions are named by their start only, memory regions also by their owner. Request and
// release must agree on this text.
static std::string claimName(bool ports, uint64_t start, const std::string &name)
{
    return ports ? "ioports " + hex(start) : "iomem " + hex(start) + " " + name;
}

// Both ranges exclude their end, so 2 ports from 0x2E and 2 from 0x30 do not overlap.
static bool overlaps(const Claim &claim, uint64_t start, uint64_t length)
{
    return start < claim.start + claim.length && claim.start < start + length;
}

// Plays another user of the ports. The claim is not marked as the driver's, so it stays out of the
// ledger, does not permit port access and cannot be released through releaseRegion.
void Kernel::claimPorts(uint16_t start, uint16_t length, const std::string &name, bool muxed)
{
    auto claim = std::make_unique<Claim>();
    *claim = Claim{start, length, name, muxed, false, {}};
    portClaims_.push_back(std::move(claim));
}

void Kernel::claimMemory(uint64_t start, uint64_t length, const std::string &name)
{
    auto claim = std::make_unique<Claim>();
    *claim = Claim{start, length, name, false, false, {}};
    memoryClaims_.push_back(std::move(claim));
}

// Serves port and memory requests alike. Any overlap refuses the request, whoever holds the other
// claim. Only a successful request is marked as the driver's and enters the ledger.
resource *Kernel::requestRegion(bool ports, uint64_t start, uint64_t length, const char *name, bool muxed)
{
    if (shouldFail(ports ? "request_region" : "request_mem_region"))
        return nullptr;
    std::vector<std::unique_ptr<Claim>> &claims = ports ? portClaims_ : memoryClaims_;
    for (const auto &claim : claims) {
        if (!overlaps(*claim, start, length))
            continue;
        // A muxed request waits until the other muxed user lets go: with one thread, for ever.
        if (muxed && claim->muxed) {
            fault("muxed region " + hex(start) + " requested while it is held: a deadlock");
            return nullptr;
        }
        return nullptr;
    }
    auto claim = std::make_unique<Claim>();
    *claim = Claim{start, length, name, muxed, true, {}};
    claim->record.start = start;
    // A resource names its last address, so 2 ports from 0x2E end at 0x2F.
    claim->record.end = start + length - 1;
    claim->record.flags = (ports ? IORESOURCE_IO : IORESOURCE_MEM) | (muxed ? IORESOURCE_MUXED : 0);
    // The record lives inside the separately allocated claim, so this pointer survives the move
    // into the list and stays valid until the region is released.
    resource *record = &claim->record;
    acquire(claimName(ports, start, name));
    claims.push_back(std::move(claim));
    return record;
}

// Start and length must both match a claim made by the driver. Releasing only part of a region, or
// one that another user holds, is a fault and changes nothing.
void Kernel::releaseRegion(bool ports, uint64_t start, uint64_t length)
{
    std::vector<std::unique_ptr<Claim>> &claims = ports ? portClaims_ : memoryClaims_;
    auto it = std::find_if(claims.begin(), claims.end(), [&](const auto &claim) {
        return claim->byDriver && claim->start == start && claim->length == length;
    });
    if (it == claims.end()) {
        fault("release of region " + hex(start) + " (" + std::to_string(length) + " bytes) that is not claimed");
        return;
    }
    release(claimName(ports, start, (*it)->name));
    claims.erase(it);
}

bool Kernel::portsHeld(uint16_t port) const
{
    return std::any_of(portClaims_.begin(), portClaims_.end(),
                       [&](const auto &claim) { return claim->byDriver && overlaps(*claim, port, 1); });
}

// An access without the region is recorded but still carried out. If no model answers, the result
// is 0xFF, as from a port with nothing behind it.
uint8_t Kernel::portRead(uint16_t port)
{
    if (!portsHeld(port))
        fault("read of port " + hex(port) + " without its region");
    for (const PortDevice &device : portDevices_) {
        if (port >= device.start && port - device.start < device.length && device.read)
            return device.read(port);
    }
    return 0xFF;
}

// Every model that covers the port gets the value; with none it is dropped.
void Kernel::portWrite(uint16_t port, uint8_t value)
{
    if (!portsHeld(port))
        fault("write of port " + hex(port) + " without its region");
    for (const PortDevice &device : portDevices_) {
        if (port >= device.start && port - device.start < device.length && device.write)
            device.write(port, value);
    }
}

// Gives a device model the memory behind a bus address. upper_bound finds the first mapping that
// starts after the address, so only the one before it can contain it. The whole access must fit:
// in 4096 bytes from 0x10000000, 8 bytes at 0x10000FF8 do and 16 do not.
void *Kernel::busToCpu(dma_addr_t bus, size_t length)
{
    auto it = dma_.upper_bound(bus);
    if (it != dma_.begin()) {
        --it;
        if (inRange(bus, length, it->first, it->second.length))
            return static_cast<uint8_t *>(it->second.cpu) + (bus - it->first);
    }
    fault("DMA access of " + std::to_string(length) + " bytes at bus address " + hex(bus) + " that maps nothing");
    return nullptr;
}

// Hands out rising bus addresses that are not used again before the reset, so an access after
// unmapping finds nothing. The last byte must still be within the mask. For 5000 bytes at
// 0x10000000 the next mapping starts at 0x10003000: two pages for the data and one left empty.
dma_addr_t Kernel::mapDma(void *cpu, size_t length, bool coherent)
{
    dma_addr_t bus = nextBus_;
    if (bus + length - 1 > dmaMask_) {
        return kDmaMappingError;
    }
    nextBus_ += PAGE_ALIGN(length) + PAGE_SIZE;
    dma_[bus] = DmaMapping{cpu, length, coherent};
    return bus;
}

// Start, length and kind must be those of the mapping, and the memory too if the caller names it.
// The result tells callers whether they may go on and free anything.
bool Kernel::unmapDma(dma_addr_t bus, const void *cpu, size_t length, bool coherent)
{
    auto it = dma_.find(bus);
    if (it == dma_.end() || (cpu && it->second.cpu != cpu) || it->second.length != length ||
        it->second.coherent != coherent) {
        fault("DMA unmap of " + hex(bus) + " that does not match a mapping");
        return false;
    }
    dma_.erase(it);
    return true;
}

// The same search as busToCpu, but without a fault, for callers that report in their own words.
bool Kernel::dmaMapped(dma_addr_t bus, size_t length) const
{
    auto it = dma_.upper_bound(bus);
    if (it == dma_.begin())
        return false;
    --it;
    return inRange(bus, length, it->first, it->second.length);
}

void Kernel::addUserMapping(const void *cpu, size_t length, address_space *mapping, const file *owner)
{
    userMappings_.push_back(UserMapping{static_cast<const uint8_t *>(cpu), length, mapping, owner});
}

void Kernel::removeUserMappings(const file *owner, const void *cpu)
{
    userMappings_.erase(
        std::remove_if(userMappings_.begin(), userMappings_.end(),
                       [&](const UserMapping &m) { return m.owner == owner && (!cpu || m.cpu == cpu); }),
        userMappings_.end());
}

// Takes away every mapping of this address space, whichever file made it.
void Kernel::zapUserMappings(address_space *mapping)
{
    userMappings_.erase(std::remove_if(userMappings_.begin(), userMappings_.end(),
                                       [&](const UserMapping &m) { return m.mapping == mapping; }),
                        userMappings_.end());
}

bool Kernel::userMapped(const void *cpu) const
{
    const uint8_t *p = static_cast<const uint8_t *>(cpu);
    return std::any_of(userMappings_.begin(), userMappings_.end(),
                       [&](const UserMapping &m) { return p >= m.cpu && p < m.cpu + m.length; });
}

// Runs before DMA memory is freed. Every process mapping that shares at least one byte with it
// gives a fault of its own.
void Kernel::checkNotMapped(const void *cpu, size_t length)
{
    const uint8_t *p = static_cast<const uint8_t *>(cpu);
    for (const UserMapping &m : userMappings_) {
        if (p < m.cpu + m.length && m.cpu < p + length)
            fault("memory at " + pointer(cpu) + " freed while a process maps it");
    }
}

// Counts, because one name can be held several times. The event list keeps the order, with "+" for
// acquired and "-" for released, so tests can check which object went before which.
void Kernel::acquire(const std::string &object)
{
    std::lock_guard<std::recursive_mutex> guard(records_);
    held_[object]++;
    events_.push_back("+" + object);
}

// Returns false for something that is not held, and then writes no event. Callers use this to
// leave alone memory that was not theirs to free.
bool Kernel::release(const std::string &object)
{
    std::lock_guard<std::recursive_mutex> guard(records_);
    auto it = held_.find(object);
    if (it == held_.end() || it->second == 0) {
        fault("release of " + object + " that is not held");
        return false;
    }
    if (--it->second == 0)
        held_.erase(it);
    events_.push_back("-" + object);
    return true;
}

// Leaves out the driver registration, which is held as long as the module is loaded. An object
// held more than once gets a suffix such as " x2".
std::vector<std::string> Kernel::held() const
{
    std::lock_guard<std::recursive_mutex> guard(records_);
    std::vector<std::string> objects;
    for (const auto &[object, count] : held_) {
        if (object != "driver")
            objects.push_back(object + (count > 1 ? " x" + std::to_string(count) : ""));
    }
    return objects;
}

// Only a successful init counts as loaded, so the exit function does not run after a failed one.
int Kernel::loadModule()
{
    int result = fake_module_init();
    moduleLoaded_ = result == 0;
    return result;
}

void Kernel::unloadModule()
{
    if (!moduleLoaded_)
        return;
    fake_module_exit();
    moduleLoaded_ = false;
}

static bool matches(const pci_device_id &id, const PciBoard &board)
{
    return id.vendor == board.vendor && (id.device == PCI_ANY_ID || id.device == board.device);
}

// Looks the board up in the driver's id table, builds the device and its BARs, and calls probe.
// The table ends at an entry with vendor 0. Without a driver or a matching entry the result is
// -ENODEV and the state of the previous board stays. The matched driver_data is passed out even if
// the probe fails later.
int Kernel::plug(const PciBoard &board, unsigned long *driverData)
{
    if (!driver_)
        return -ENODEV;
    const pci_device_id *id = driver_->id_table;
    while (id->vendor && !matches(*id, board))
        id++;
    if (!id->vendor)
        return -ENODEV;
    if (driverData)
        *driverData = id->driver_data;

    board_ = board;
    removed_ = false;
    pdev_ = pci_dev{};
    pdev_.vendor = board.vendor;
    pdev_.device = board.device;
    pdev_.irq = board.legacyIrq;
    pdev_.bus = &boardBus_;
    boardBus_.number = 1;
    // 0xE00000000, above 4 GiB, so a driver that cuts addresses to 32 bits gets them wrong. The
    // BARs follow one another: after one of 0x1000 bytes the next starts at 0xE00001000.
    uint64_t physical = 0xE0000000ull << 4;
    for (int i = 0; i < 6; i++) {
        if (bars_[i].memory)
            munmap(bars_[i].memory, bars_[i].length);
        bars_[i] = Bar{};
        if (!board.barLength[i])
            continue;
        // Anonymous memory reads as zero and takes up real pages only where it is touched, so even
        // large BARs cost little.
        void *memory = ::mmap(nullptr, board.barLength[i], PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        bars_[i] = Bar{static_cast<uint8_t *>(memory), board.barLength[i]};
        pdev_.resource[i].start = physical;
        pdev_.resource[i].end = physical + board.barLength[i] - 1;
        pdev_.resource[i].flags = IORESOURCE_MEM;
        physical += board.barLength[i];
    }
    pci_device_id copy = *id;
    int result = driver_->probe(&pdev_, &copy);
    // After a failed probe the device is not bound, and unplug will not call remove.
    bound_ = result == 0;
    return result;
}

void Kernel::unplug()
{
    if (!bound_)
        return;
    driver_->remove(&pdev_);
    bound_ = false;
    // Set once remove has returned. From then on a DMA call for this device is a fault.
    removed_ = true;
}

// Grants as many as both the driver and the board allow, or nothing at all. With 16 on the board,
// a request for 1 to 32 gets 16, and one for at least 32 gets -ENOSPC.
int Kernel::grantVectors(unsigned minVectors, unsigned maxVectors)
{
    if (shouldFail("pci_alloc_irq_vectors"))
        return -ENOSPC;
    unsigned granted = std::min<unsigned>(maxVectors, static_cast<unsigned>(board_.msixVectors));
    if (granted < minVectors)
        return -ENOSPC;
    grantedVectors_ = granted;
    acquire("irq vectors");
    return static_cast<int>(granted);
}

// Each interrupt must be freed before its vectors go, so whatever is still in irqs_ is a fault.
void Kernel::freeVectors()
{
    if (irqs_.size())
        fault("MSI-X disabled while " + std::to_string(irqs_.size()) + " interrupts are still requested");
    if (release("irq vectors"))
        grantedVectors_ = 0;
}

// Interrupt numbers start at kFirstIrq and are stored by vector from 0. A number outside the
// granted vectors is a fault of the driver, in contrast to a planned -EBUSY.
int Kernel::requestIrq(unsigned irq, irq_handler_t handler, const char *name, void *cookie)
{
    if (irq < kFirstIrq || irq - kFirstIrq >= grantedVectors_) {
        fault("request of interrupt " + std::to_string(irq) + " that is not granted");
        return -EINVAL;
    }
    if (shouldFail("request_irq"))
        return -EBUSY;
    unsigned vector = irq - kFirstIrq;
    irqs_[vector] = Irq{name, handler, cookie};
    acquire("irq " + std::to_string(vector));
    return 0;
}

// The cookie must be the one given at the request, because it identifies the handler to remove.
void Kernel::freeIrq(unsigned irq, void *cookie)
{
    unsigned vector = irq - kFirstIrq;
    auto it = irqs_.find(vector);
    if (it == irqs_.end() || it->second.cookie != cookie) {
        fault("free of interrupt " + std::to_string(irq) + " that is not requested");
        return;
    }
    irqs_.erase(it);
    release("irq " + std::to_string(vector));
}

// Calls the handler directly, on the caller's thread. False means that nobody requested the
// vector. The entry is copied first, so a handler that frees its own interrupt does not pull it
// away during the call.
bool Kernel::raiseVector(unsigned vector)
{
    auto it = irqs_.find(vector);
    if (it == irqs_.end())
        return false;
    Irq irq = it->second;
    if (irq.handler(static_cast<int>(kFirstIrq + vector), irq.cookie) != IRQ_HANDLED)
        fault("interrupt " + std::to_string(vector) + " not handled");
    return true;
}

// Binds the devices that are already there by name. A failed probe does not fail the registration;
// its result is kept in platformProbeResult_.
int Kernel::registerPlatformDriver(platform_driver *driver)
{
    if (shouldFail("platform_driver_register"))
        return -ENOMEM;
    platformDrivers_.push_back(driver);
    acquire(std::string("platform driver ") + driver->driver.name);
    for (PlatformDevice &device : platformDevices_) {
        if (!device.boundTo && device.name == driver->driver.name)
            bindPlatform(driver, device.pdev.get());
    }
    return 0;
}

void Kernel::unregisterPlatformDriver(platform_driver *driver)
{
    auto it = std::find(platformDrivers_.begin(), platformDrivers_.end(), driver);
    if (it == platformDrivers_.end()) {
        fault("unregister of a platform driver that is not registered");
        return;
    }
    // The devices are unbound while the driver is still registered, so its remove runs before the
    // registration leaves the ledger.
    for (PlatformDevice &device : platformDevices_) {
        if (device.boundTo == driver)
            unbindPlatform(device.pdev.get());
    }
    platformDrivers_.erase(it);
    release(std::string("platform driver ") + driver->driver.name);
}

// The device is allocated separately, so the returned pointer stays valid as the list grows. It
// enters the list before binding, because bindPlatform searches for it there. Failure is an error
// pointer, not null.
platform_device *Kernel::registerPlatformDevice(const char *name, int id)
{
    if (shouldFail("platform_device_register"))
        return static_cast<platform_device *>(ERR_PTR(-ENOMEM));
    PlatformDevice device;
    device.name = name;
    device.pdev = std::make_unique<platform_device>();
    device.pdev->name = name;
    device.pdev->id = id;
    device.pdev->dev.fake_refs = 1;
    std::snprintf(device.pdev->dev.fake_name, sizeof(device.pdev->dev.fake_name), "%s", name);
    platform_device *pdev = device.pdev.get();
    platformDevices_.push_back(std::move(device));
    acquire("platform device " + std::string(name));
    if (platform_driver *driver = platformDriver(name))
        bindPlatform(driver, pdev);
    return pdev;
}

void Kernel::unregisterPlatformDevice(platform_device *pdev)
{
    auto it = std::find_if(platformDevices_.begin(), platformDevices_.end(),
                           [&](const PlatformDevice &d) { return d.pdev.get() == pdev; });
    if (it == platformDevices_.end()) {
        fault("unregister of a platform device that is not registered");
        return;
    }
    unbindPlatform(pdev);
    // Copied, because the entry is erased before its ledger name is released.
    std::string name = it->name;
    platformDevices_.erase(it);
    release("platform device " + name);
}

// Only a probe that returns 0 binds the device. After a failure the driver data must be empty
// again, since it would point to what the probe has already given up.
void Kernel::bindPlatform(platform_driver *driver, platform_device *pdev)
{
    PlatformDevice &device = *std::find_if(platformDevices_.begin(), platformDevices_.end(),
                                           [&](const PlatformDevice &d) { return d.pdev.get() == pdev; });
    platformProbeResult_ = driver->probe(pdev);
    if (platformProbeResult_ == 0)
        device.boundTo = driver;
    else if (pdev->dev.driver_data)
        fault("a failed probe left driver data on its device");
}

void Kernel::unbindPlatform(platform_device *pdev)
{
    auto it = std::find_if(platformDevices_.begin(), platformDevices_.end(),
                           [&](const PlatformDevice &d) { return d.pdev.get() == pdev; });
    if (it == platformDevices_.end() || !it->boundTo)
        return;
    platform_driver *driver = it->boundTo;
    // Cleared before remove is called, so a second unbind finds nothing to do. The driver data is
    // cleared only afterwards, because remove needs it.
    it->boundTo = nullptr;
    if (driver->remove)
        driver->remove(pdev);
    pdev->dev.driver_data = nullptr;
}

bool Kernel::platformBound(const std::string &name) const
{
    return std::any_of(platformDevices_.begin(), platformDevices_.end(),
                       [&](const PlatformDevice &d) { return d.name == name && d.boundTo; });
}

platform_device *Kernel::platformDevice(const std::string &name) const
{
    for (const PlatformDevice &device : platformDevices_) {
        if (device.name == name)
            return device.pdev.get();
    }
    return nullptr;
}

platform_driver *Kernel::platformDriver(const std::string &name) const
{
    for (platform_driver *driver : platformDrivers_) {
        if (name == driver->driver.name)
            return driver;
    }
    return nullptr;
}

// Null means that no cdev is registered. An open that the driver refuses still returns an object,
// with the error stored in it.
std::unique_ptr<OpenFile> Kernel::open()
{
    if (!cdev_)
        return nullptr;
    return std::make_unique<OpenFile>(*this, cdev_);
}

// Asks the driver's devnode callback for the mode of the node. Without a class or a callback the
// result is 0.
umode_t Kernel::nodeMode()
{
    umode_t mode = 0;
    if (class_ && class_->devnode)
        class_->devnode(nodeDevice, &mode);
    return mode;
}

// Uses the stored path if there is one, else joins the names up through the parents.
static std::string pathOf(const dentry *entry)
{
    if (!entry->path.empty())
        return entry->path;
    std::string path = entry->name;
    for (const dentry *p = entry->parent; p; p = p->parent)
        path = p->name + "/" + path;
    return path;
}

// An error pointer given as parent is returned as it is, so a driver need not check each directory
// it creates. The errors come in a fixed order: -ENODEV without debugfs, then a planned -ENOMEM,
// then -EEXIST for a path that is already live. Only a created entry reaches the lists and the
// ledger.
dentry *Kernel::createDentry(const char *name, dentry *parent, void *data, const file_operations *fops, umode_t mode)
{
    if (IS_ERR(parent))
        return parent;
    if (!debugfsPresent)
        return static_cast<dentry *>(ERR_PTR(-ENODEV));
    if (shouldFail(fops ? "debugfs_create_file" : "debugfs_create_dir"))
        return static_cast<dentry *>(ERR_PTR(-ENOMEM));
    auto entry = std::make_unique<dentry>();
    entry->name = name;
    entry->parent = parent;
    entry->data = data;
    entry->fops = fops;
    entry->mode = mode;
    dentry *created = entry.get();
    created->path = pathOf(created);
    if (findDentry(created->path))
        return static_cast<dentry *>(ERR_PTR(-EEXIST));
    dentries_.push_back(std::move(entry));
    livePaths_[created->path] = created;
    children_.emplace(parent, created);
    acquire("debugfs " + created->path);
    return created;
}

// Removes the children before the entry itself, so the events run from the leaves up to the root.
// Entries are only marked as removed and stay allocated until the reset. A second removal
// therefore finds the mark and releases nothing twice.
void Kernel::removeDentry(dentry *entry)
{
    if (IS_ERR_OR_NULL(entry))
        return;
    auto range = children_.equal_range(entry);
    std::vector<dentry *> children;
    for (auto it = range.first; it != range.second; ++it)
        children.push_back(it->second);
    for (dentry *child : children) {
        if (!child->removed)
            removeDentry(child);
    }
    if (!entry->removed) {
        entry->removed = true;
        livePaths_.erase(entry->path);
        release("debugfs " + entry->path);
    }
}

dentry *Kernel::findDentry(const std::string &path) const
{
    auto found = livePaths_.find(path);
    return found == livePaths_.end() ? nullptr : found->second;
}

bool Kernel::debugfsExists(const std::string &path) const
{
    return findDentry(path) != nullptr;
}

// Lists live entries, directories included, in the order of their creation.
std::vector<std::string> Kernel::debugfsPaths() const
{
    std::vector<std::string> paths;
    for (const auto &entry : dentries_) {
        if (!entry->removed)
            paths.push_back(pathOf(entry.get()));
    }
    return paths;
}

// Opens the file for this one read and closes it on return, so every call starts at position 0.
// Reads that continue need debugfsOpen.
std::string Kernel::debugfsRead(const std::string &path, size_t count, ssize_t *result)
{
    dentry *entry = findDentry(path);
    if (!entry || !entry->fops || !entry->fops->read) {
        fault("no readable debugfs file " + path);
        return {};
    }
    DebugfsFile file(entry);
    return file.read(count, result);
}

ssize_t Kernel::debugfsWrite(const std::string &path, const std::string &data)
{
    dentry *entry = findDentry(path);
    if (!entry || !entry->fops || !entry->fops->write) {
        fault("no writable debugfs file " + path);
        return -ENOENT;
    }
    DebugfsFile file(entry);
    return file.write(data);
}

std::unique_ptr<DebugfsFile> Kernel::debugfsOpen(const std::string &path)
{
    dentry *entry = findDentry(path);
    if (!entry || !entry->fops) {
        fault("no debugfs file " + path);
        return nullptr;
    }
    return std::make_unique<DebugfsFile>(entry);
}

// A path that does not exist gives 0 as well, so a caller that must tell the difference asks
// debugfsExists.
umode_t Kernel::debugfsMode(const std::string &path) const
{
    dentry *entry = findDentry(path);
    return entry ? entry->mode : 0;
}

// Takes the data pointer and the operations from the entry and does not go back to it. The file
// can thus still be closed after its path was removed. A file without an open function counts as
// opened.
DebugfsFile::DebugfsFile(const dentry *entry) : fops_(entry->fops)
{
    inode_.i_private = entry->data;
    file_.f_inode = &inode_;
    openResult_ = fops_->open ? fops_->open(&inode_, &file_) : 0;
    open_ = openResult_ == 0;
}

DebugfsFile::~DebugfsFile()
{
    close();
}

// Does nothing on a second call, so a test may close early and leave the rest to the destructor.
void DebugfsFile::close()
{
    if (open_ && fops_->release)
        fops_->release(&inode_, &file_);
    open_ = false;
}

std::string DebugfsFile::read(size_t count, ssize_t *result)
{
    if (!open_ || !fops_->read) {
        Kernel::get().fault("read of a debugfs file that is not open for reading");
        return {};
    }
    // Filled with 0xAA rather than zeros, so bytes that the driver counts as delivered but did not
    // write stand out. The position is kept between reads, and an error gives an empty string with
    // the code in result.
    std::string buffer(count, '\xAA');
    ssize_t got = fops_->read(&file_, buffer.data(), count, &position_);
    if (result)
        *result = got;
    buffer.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return buffer;
}

ssize_t DebugfsFile::write(const std::string &data)
{
    if (!open_ || !fops_->write) {
        Kernel::get().fault("write of a debugfs file that is not open for writing");
        return -EBADF;
    }
    return fops_->write(&file_, data.data(), data.size(), &position_);
}

} // namespace fake

using fake::Kernel;

extern "C" {

struct cpuinfo_x86 boot_cpu_data = {6, X86_VENDOR_INTEL, 0x55};

int printk(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string line = fake::format(fmt, args);
    va_end(args);
    int length = static_cast<int>(line.size());
    Kernel::get().addLog(std::move(line));
    return length;
}

// Enters every allocation under its address, so memory that is not freed shows up among the held
// objects. The name selects which planned failures apply.
static void *allocate(size_t size, bool zero, const char *name)
{
    if (Kernel::get().shouldFail(name))
        return nullptr;
    // Never 0 bytes: every allocation is a distinct object that must be freed.
    void *memory = zero ? std::calloc(1, size ? size : 1) : std::malloc(size ? size : 1);
    Kernel::get().acquire("memory " + fake::pointer(memory));
    return memory;
}

void *kmalloc(size_t size, gfp_t)
{
    return allocate(size, false, "kmalloc");
}

void *kzalloc(size_t size, gfp_t)
{
    return allocate(size, true, "kzalloc");
}

void *kcalloc(size_t n, size_t size, gfp_t)
{
    // Refuses a product that would overflow, before the call is counted or can use up a planned
    // failure.
    if (size && n > SIZE_MAX / size)
        return nullptr;
    return allocate(n * size, true, "kcalloc");
}

void kfree(const void *ptr)
{
    if (!ptr)
        return;
    // Memory goes back only if the ledger knows the address. An unknown or already freed pointer
    // becomes a fault instead of a crash of the test program.
    if (Kernel::get().release("memory " + fake::pointer(ptr)))
        std::free(const_cast<void *>(ptr));
}

unsigned long copy_to_user(void *to, const void *from, unsigned long n)
{
    return Kernel::get().userCopy(to, from, n);
}

unsigned long copy_from_user(void *to, const void *from, unsigned long n)
{
    return Kernel::get().userCopy(to, from, n);
}

u8 ioread8(const void *addr)
{
    return static_cast<u8>(Kernel::get().mmioRead(addr, 1));
}

void iowrite8(u8 value, void *addr)
{
    Kernel::get().mmioWrite(value, addr, 1);
}

u32 ioread32(const void *addr)
{
    return Kernel::get().mmioRead(addr);
}

void iowrite32(u32 value, void *addr)
{
    Kernel::get().mmioWrite(value, addr);
}

// No real time passes. The simulated clock moves, and the device models run.
void udelay(unsigned long us)
{
    Kernel::get().advanceUs(us);
}

void usleep_range(unsigned long min_us, unsigned long)
{
    // Takes the lower limit as the time slept. This also counts down towards a planned signal,
    // which the plain delays do not.
    Kernel::get().sleepUs(min_us);
}

bool fatal_signal_pending(struct task_struct *)
{
    return Kernel::get().signalPending();
}

void mdelay(unsigned long ms)
{
    Kernel::get().advanceUs(ms * 1000);
}

void msleep(unsigned int ms)
{
    Kernel::get().advanceUs(ms * 1000ull);
}

int cond_resched(void)
{
    // A step of 0 still runs the tickers, so a loop that only yields between polls sees the device
    // make progress.
    Kernel::get().advanceUs(0);
    return 0;
}

// Identifies the calling thread for the owner of a mutex.
static uintptr_t currentThread()
{
    // The address differs between running threads and is not 0, which leaves 0 free to mean that
    // nobody owns the mutex.
    static thread_local char token;
    return reinterpret_cast<uintptr_t>(&token);
}

void mutex_lock(struct mutex *lock)
{
    // Reading the owner without the lock is enough here: only this thread stores its own token, so
    // a match means it already holds the mutex. The second lock is then reported instead of
    // hanging the test.
    if (__atomic_load_n(&lock->fake_owner, __ATOMIC_RELAXED) == currentThread()) {
        Kernel::get().fault("mutex locked twice: a deadlock");
        return;
    }
    pthread_mutex_lock(&lock->fake_lock);
    __atomic_store_n(&lock->fake_owner, currentThread(), __ATOMIC_RELAXED);
}

int mutex_lock_interruptible(struct mutex *lock)
{
    if (Kernel::get().signalPending())
        return -EINTR;
    mutex_lock(lock);
    return 0;
}

void mutex_unlock(struct mutex *lock)
{
    if (__atomic_load_n(&lock->fake_owner, __ATOMIC_RELAXED) != currentThread()) {
        Kernel::get().fault("unlock of a mutex that this thread does not hold");
        return;
    }
    // Cleared while the lock is still held. Done after the unlock, it could wipe out the token of
    // the next owner.
    __atomic_store_n(&lock->fake_owner, 0, __ATOMIC_RELAXED);
    pthread_mutex_unlock(&lock->fake_lock);
}

void wake_up_interruptible(wait_queue_head_t *wq)
{
    // Nobody sleeps in the simulation, so a wake-up is only counted.
    wq->wakeups++;
}

void wake_up(wait_queue_head_t *wq)
{
    wq->wakeups++;
}

bool fake_wait_tick(wait_queue_head_t *, bool interruptible)
{
    return Kernel::get().waitTick(interruptible);
}

void poll_wait(struct file *, wait_queue_head_t *, poll_table *) { }

void cdev_init(struct cdev *cdev, const struct file_operations *fops)
{
    // Wipes the parent and the reference count too, so it has to come before anything else is set
    // on the cdev. The one reference left belongs to whoever added it.
    std::memset(cdev, 0, sizeof(*cdev));
    cdev->ops = fops;
    cdev->fake_refs = 1;
}

static int addCdev(struct cdev *cdev, dev_t dev)
{
    if (Kernel::get().shouldFail("cdev_add"))
        return -EBUSY;
    cdev->dev = dev;
    Kernel::get().addCdev(cdev);
    // The cdev keeps its parent alive until cdevPut drops the last reference. Taken only on
    // success, so a failed add has nothing to undo.
    if (cdev->fake_parent)
        get_device(cdev->fake_parent);
    return 0;
}

int cdev_add(struct cdev *cdev, dev_t dev, unsigned int)
{
    int result = addCdev(cdev, dev);
    if (result == 0)
        Kernel::get().acquire("cdev");
    return result;
}

// No new open finds the cdev; the files that are open keep it until their release.
static void delCdev(struct cdev *cdev)
{
    if (Kernel::get().registeredCdev() != cdev)
        Kernel::get().fault("delete of a cdev that is not added");
    Kernel::get().removeCdev();
    // Gives back the reference from cdev_init. With files still open the cdev, and so its parent,
    // lives on until the last of them closes.
    fake::cdevPut(cdev);
}

void cdev_del(struct cdev *cdev)
{
    Kernel::get().release("cdev");
    delCdev(cdev);
}

void device_initialize(struct device *dev)
{
    // The first reference belongs to the caller and is given back with put_device, also when
    // adding the device fails.
    dev->fake_refs = 1;
    Kernel::get().acquire("node device");
}

int dev_set_name(struct device *dev, const char *fmt, ...)
{
    if (Kernel::get().shouldFail("dev_set_name"))
        return -ENOMEM;
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(dev->fake_name, sizeof(dev->fake_name), fmt, args);
    va_end(args);
    return 0;
}

struct device *get_device(struct device *dev)
{
    if (dev->fake_refs <= 0)
        Kernel::get().fault("get_device of a device without references");
    dev->fake_refs++;
    return dev;
}

void put_device(struct device *dev)
{
    Kernel &k = Kernel::get();
    if (dev->fake_refs <= 0) {
        k.fault("put_device of a device without references");
        return;
    }
    if (--dev->fake_refs)
        return;
    // Dropping the last reference of a device that is still added means that cdev_device_del was
    // left out or came too late.
    if (k.nodeDevice == dev)
        k.fault("last reference of a device that is still added");
    // Entered in the ledger before the release function runs, since that may free the memory dev
    // lies in.
    k.release("node device");
    if (!dev->release)
        k.fault("device without a release function");
    else
        dev->release(dev);
}

int cdev_device_add(struct cdev *cdev, struct device *dev)
{
    Kernel &k = Kernel::get();
    if (dev->fake_refs <= 0)
        k.fault("cdev_device_add of a device that is not initialised");
    // The parent must be set before addCdev, which takes the reference to it.
    cdev->fake_parent = dev;
    int result = addCdev(cdev, dev->devt);
    if (result)
        return result;
    if (k.shouldFail("device_add")) {
        // Undoes the half that succeeded, including the parent's reference. The caller keeps its
        // own and has to put it.
        delCdev(cdev);
        return -ENOMEM;
    }
    k.nodeName = dev->fake_name;
    k.nodeDevice = dev;
    // The pair is one object: cdev_device_del removes the cdev before the device, as the kernel does.
    k.acquire("device " + k.nodeName);
    return 0;
}

void cdev_device_del(struct cdev *cdev, struct device *dev)
{
    Kernel &k = Kernel::get();
    if (k.nodeDevice != dev) {
        k.fault("cdev_device_del of a device that is not added");
        return;
    }
    // The device still counts as added during this call. If the cdev held the last reference,
    // put_device would record a fault, so the caller must still own one.
    delCdev(cdev);
    k.release("device " + k.nodeName);
    k.nodeDevice = nullptr;
}

void down_read(struct rw_semaphore *sem)
{
    // Only one thread is expected here, so a lock that would have to wait can never be granted. It
    // is reported, and the count goes on so that the later unlock still matches.
    if (sem->writer)
        Kernel::get().fault("rwsem taken for reading while held for writing: a deadlock");
    sem->readers++;
}

void up_read(struct rw_semaphore *sem)
{
    if (sem->readers <= 0) {
        Kernel::get().fault("up_read of a rwsem that is not held for reading");
        return;
    }
    sem->readers--;
}

void down_write(struct rw_semaphore *sem)
{
    if (sem->writer || sem->readers)
        Kernel::get().fault("rwsem taken for writing while held: a deadlock");
    sem->writer = 1;
}

void up_write(struct rw_semaphore *sem)
{
    if (!sem->writer)
        Kernel::get().fault("up_write of a rwsem that is not held for writing");
    sem->writer = 0;
}

void ihold(struct inode *inode)
{
    // Counted on the inode as well as in the ledger: the destructor of OpenFile checks the first,
    // the held objects show the second.
    inode->fake_refs++;
    Kernel::get().acquire("inode reference");
}

void iput(struct inode *inode)
{
    if (inode->fake_refs <= 0) {
        Kernel::get().fault("iput of an inode without driver references");
        return;
    }
    inode->fake_refs--;
    Kernel::get().release("inode reference");
}

void mmgrab(struct mm_struct *mm)
{
    mm->fake_grabs++;
    Kernel::get().acquire("mm reference");
}

void mmdrop(struct mm_struct *mm)
{
    if (mm->fake_grabs <= 0) {
        Kernel::get().fault("mmdrop of an address space without references");
        return;
    }
    mm->fake_grabs--;
    Kernel::get().release("mm reference");
}

void mmap_read_lock(struct mm_struct *mm)
{
    // Single thread: the lock is free unless this very thread is inside an mmap.
    if (mm->fake_writer)
        Kernel::get().fault("mmap lock taken for reading inside an mmap: a deadlock");
}

void mmap_read_unlock(struct mm_struct *) { }

void unmap_mapping_range(struct address_space *mapping, loff_t, loff_t, int)
{
    // The range is ignored and the whole mapping is dropped.
    Kernel::get().zapUserMappings(mapping);
}

int alloc_chrdev_region(dev_t *dev, unsigned int first_minor, unsigned int, const char *)
{
    if (Kernel::get().shouldFail("alloc_chrdev_region"))
        return -EBUSY;
    *dev = MKDEV(240, first_minor);
    Kernel::get().acquire("chrdev region");
    return 0;
}

void unregister_chrdev_region(dev_t, unsigned int)
{
    Kernel::get().release("chrdev region");
}

struct fake_class *class_create(struct module *, const char *name)
{
    Kernel &k = Kernel::get();
    if (k.shouldFail("class_create"))
        return static_cast<fake_class *>(ERR_PTR(-ENOMEM));
    // Class names are unique: a class left behind makes the next creation fail.
    if (k.nodeClass())
        return static_cast<fake_class *>(ERR_PTR(-EEXIST));
    fake_class *cls = new fake_class{name, nullptr};
    k.setNodeClass(cls);
    k.acquire(std::string("class ") + name);
    return cls;
}

void class_destroy(struct fake_class *cls)
{
    Kernel &k = Kernel::get();
    if (IS_ERR_OR_NULL(cls))
        return;
    // The device node belongs to the class and has to go first.
    if (k.nodeDevice)
        k.fault("class destroyed while its device exists");
    k.release(std::string("class ") + cls->name);
    k.setNodeClass(nullptr);
    delete cls;
}

struct device *device_create(struct fake_class *, struct device *parent, dev_t, void *, const char *fmt, ...)
{
    Kernel &k = Kernel::get();
    if (k.shouldFail("device_create"))
        return static_cast<device *>(ERR_PTR(-ENOMEM));
    va_list args;
    va_start(args, fmt);
    k.nodeName = fake::format(fmt, args);
    va_end(args);
    k.nodeDevice = new device{};
    k.nodeParent = parent;
    k.acquire("device " + k.nodeName);
    return k.nodeDevice;
}

void device_destroy(struct fake_class *, dev_t)
{
    Kernel &k = Kernel::get();
    // Only one node is modelled, so the arguments are not needed to find it. It is deleted only if
    // it was held.
    if (k.release("device " + k.nodeName)) {
        delete k.nodeDevice;
        k.nodeDevice = nullptr;
        k.nodeParent = nullptr;
    }
}

struct dentry *debugfs_create_dir(const char *name, struct dentry *parent)
{
    return Kernel::get().createDentry(name, parent, nullptr, nullptr);
}

struct dentry *debugfs_create_file(const char *name, umode_t mode, struct dentry *parent, void *data,
                                   const struct file_operations *fops)
{
    return Kernel::get().createDentry(name, parent, data, fops, mode);
}

// The number files: the variable behind i_private.
static ssize_t numberRead(unsigned long long value, char *buf, size_t count, loff_t *pos)
{
    char text[32];
    int length = std::snprintf(text, sizeof(text), "%llu\n", value);
    return simple_read_from_buffer(buf, count, pos, text, static_cast<size_t>(length));
}

static ssize_t numberWrite(unsigned long long *value, const char *buf, size_t count)
{
    char text[24] = {};
    // At most 23 characters are taken, so the zeroed buffer keeps its terminator.
    size_t length = std::min(count, sizeof(text) - 1);
    if (copy_from_user(text, buf, length))
        return -EFAULT;
    char *end = nullptr;
    // strtoull sets errno on overflow but does not clear it, so an old value would look like an
    // error. Base 0 accepts decimal, 0x for hexadecimal and a leading 0 for octal.
    errno = 0;
    *value = std::strtoull(text, &end, 0);
    // Refuses text without digits and numbers that are too large. After the digits only the end or
    // a newline may follow: "12\n" is taken, "12x" is not.
    if (end == text || errno || (*end && *end != '\n'))
        return -EINVAL;
    return static_cast<ssize_t>(count);
}

static ssize_t u8Read(struct file *file, char *buf, size_t count, loff_t *pos)
{
    return numberRead(*static_cast<u8 *>(file->private_data), buf, count, pos);
}

static ssize_t u8Write(struct file *file, const char *buf, size_t count, loff_t *)
{
    unsigned long long value = 0;
    ssize_t result = numberWrite(&value, buf, count);
    // The variable changes only after the whole text was accepted.
    if (result > 0)
        *static_cast<u8 *>(file->private_data) = static_cast<u8>(value);
    return result;
}

static ssize_t u16Read(struct file *file, char *buf, size_t count, loff_t *pos)
{
    return numberRead(*static_cast<u16 *>(file->private_data), buf, count, pos);
}

static ssize_t u16Write(struct file *file, const char *buf, size_t count, loff_t *)
{
    unsigned long long value = 0;
    ssize_t result = numberWrite(&value, buf, count);
    if (result > 0)
        *static_cast<u16 *>(file->private_data) = static_cast<u16>(value);
    return result;
}

// simple_open hands on i_private, the address of the variable, as the file's private data, where
// the read and write functions expect it.
static const file_operations fakeU8Fops = {nullptr, simple_open, nullptr, u8Read, u8Write, nullptr, nullptr, nullptr};
static const file_operations fakeU16Fops = {nullptr,  simple_open, nullptr, u16Read,
                                            u16Write, nullptr,     nullptr, nullptr};

void debugfs_create_u8(const char *name, umode_t mode, struct dentry *parent, u8 *value)
{
    // Keeps the address, not the value: reads see the current content, and the variable must live
    // as long as the file.
    Kernel::get().createDentry(name, parent, value, &fakeU8Fops, mode);
}

void debugfs_create_u16(const char *name, umode_t mode, struct dentry *parent, u16 *value)
{
    Kernel::get().createDentry(name, parent, value, &fakeU16Fops, mode);
}

// Copies from the position and moves it on by what arrived. With 7 bytes available, position 4 and
// a count of 100, it delivers 3, and the next call returns 0 for the end. A copy that is cut short
// counts as far as it got; only one that delivers nothing is -EFAULT.
ssize_t simple_read_from_buffer(void *to, size_t count, loff_t *ppos, const void *from, size_t available)
{
    loff_t pos = *ppos;
    if (pos < 0)
        return -EINVAL;
    if (static_cast<size_t>(pos) >= available || !count)
        return 0;
    size_t n = std::min(count, available - static_cast<size_t>(pos));
    unsigned long missed = copy_to_user(to, static_cast<const char *>(from) + pos, n);
    if (missed == n)
        return -EFAULT;
    n -= missed;
    *ppos = pos + static_cast<loff_t>(n);
    return static_cast<ssize_t>(n);
}

void debugfs_remove_recursive(struct dentry *dentry)
{
    Kernel::get().removeDentry(dentry);
}

int dma_set_mask_and_coherent(struct device *, u64 mask)
{
    if (Kernel::get().shouldFail("dma_set_mask_and_coherent"))
        return -EIO;
    Kernel::get().setDmaMask(mask);
    return 0;
}

// The DMA interface is for a bound device only: after remove the device may be gone.
static void checkDmaDevice(struct device *dev, const char *call)
{
    Kernel &k = Kernel::get();
    if (k.removed() && dev == &k.pciDevice()->dev)
        k.fault(std::string(call) + " for a PCI device that was removed");
}

void *dma_alloc_coherent(struct device *dev, size_t size, dma_addr_t *handle, gfp_t)
{
    Kernel &k = Kernel::get();
    checkDmaDevice(dev, "dma_alloc_coherent");
    if (k.shouldFail("dma_alloc_coherent"))
        return nullptr;
    // aligned_alloc wants a multiple of the alignment, hence the rounded size. The mapping below
    // records the size that was asked for, so an access beyond it is a fault even though the page
    // goes on.
    void *cpu = std::aligned_alloc(PAGE_SIZE, PAGE_ALIGN(size));
    std::memset(cpu, 0, PAGE_ALIGN(size));
    dma_addr_t bus = k.mapDma(cpu, size, true);
    // The address does not fit the mask. The memory goes back at once, and nothing is entered in
    // the ledger.
    if (bus == fake::kDmaMappingError) {
        std::free(cpu);
        return nullptr;
    }
    *handle = bus;
    k.acquire("coherent " + fake::hex(bus));
    return cpu;
}

void dma_free_coherent(struct device *dev, size_t size, void *cpu, dma_addr_t handle)
{
    Kernel &k = Kernel::get();
    checkDmaDevice(dev, "dma_free_coherent");
    // Checked over whole pages, because that is what a process can map.
    k.checkNotMapped(cpu, PAGE_ALIGN(size));
    // The memory is freed only if address, bus address and size all match the mapping. After a
    // fault it stays allocated, so later accesses do not hit freed memory.
    if (k.unmapDma(handle, cpu, size, true) && k.release("coherent " + fake::hex(handle)))
        std::free(cpu);
}

dma_addr_t dma_map_single(struct device *dev, void *cpu, size_t size, enum dma_data_direction)
{
    Kernel &k = Kernel::get();
    checkDmaDevice(dev, "dma_map_single");
    if (k.shouldFail("dma_map_single"))
        return fake::kDmaMappingError;
    dma_addr_t bus = k.mapDma(cpu, size, false);
    if (bus != fake::kDmaMappingError)
        k.acquire("streaming " + fake::hex(bus));
    return bus;
}

void dma_unmap_single(struct device *dev, dma_addr_t handle, size_t size, enum dma_data_direction)
{
    Kernel &k = Kernel::get();
    checkDmaDevice(dev, "dma_unmap_single");
    // This call does not name the memory, so null tells unmapDma to compare only address, length
    // and kind.
    if (k.unmapDma(handle, nullptr, size, false))
        k.release("streaming " + fake::hex(handle));
}

int dma_mapping_error(struct device *, dma_addr_t handle)
{
    return handle == fake::kDmaMappingError;
}

static void checkSync(struct device *dev, dma_addr_t handle, size_t size)
{
    checkDmaDevice(dev, "dma_sync_single");
    // The driver and the device models share the same memory, so there is nothing to move. The
    // call only checks that the range lies inside one mapping; a part of it is enough.
    if (!Kernel::get().dmaMapped(handle, size))
        Kernel::get().fault("DMA sync of " + std::to_string(size) + " bytes at " + fake::hex(handle) +
                            " outside a mapping");
}

void dma_sync_single_for_cpu(struct device *dev, dma_addr_t handle, size_t size, enum dma_data_direction)
{
    checkSync(dev, handle, size);
}

void dma_sync_single_for_device(struct device *dev, dma_addr_t handle, size_t size, enum dma_data_direction)
{
    checkSync(dev, handle, size);
}

int dma_mmap_coherent(struct device *dev, struct vm_area_struct *vma, void *cpu, dma_addr_t handle, size_t size)
{
    Kernel &k = Kernel::get();
    checkDmaDevice(dev, "dma_mmap_coherent");
    if (k.shouldFail("dma_mmap_coherent"))
        return -ENXIO;
    // The kernel's own check: the mapping must stay inside the pages of the buffer.
    unsigned long pages = PAGE_ALIGN(size) >> PAGE_SHIFT;
    unsigned long wanted = (vma->vm_end - vma->vm_start) >> PAGE_SHIFT;
    // The offset is compared first, which keeps the unsigned subtraction from wrapping. For a
    // buffer of 3 pages and offset 1, two pages are allowed and three give -ENXIO.
    if (vma->vm_pgoff >= pages || wanted > pages - vma->vm_pgoff || !k.dmaMapped(handle, size))
        return -ENXIO;
    // Stands for setting up page tables: OpenFile::mmap picks up this host address and hands it to
    // the test.
    k.setLastMmap(static_cast<uint8_t *>(cpu) + (vma->vm_pgoff << PAGE_SHIFT));
    return 0;
}

int request_irq(unsigned int irq, irq_handler_t handler, unsigned long, const char *name, void *cookie)
{
    return Kernel::get().requestIrq(irq, handler, name, cookie);
}

const void *free_irq(unsigned int irq, void *cookie)
{
    Kernel::get().freeIrq(irq, cookie);
    return nullptr;
}

int pci_register_driver(struct pci_driver *driver)
{
    if (Kernel::get().shouldFail("pci_register_driver"))
        return -EBUSY;
    Kernel::get().setDriver(driver);
    Kernel::get().acquire("driver");
    return 0;
}

void pci_unregister_driver(struct pci_driver *)
{
    // The board is removed while the driver is still set, because unplug calls its remove
    // function.
    Kernel::get().unplug();
    Kernel::get().setDriver(nullptr);
    Kernel::get().release("driver");
}

int pci_enable_device(struct pci_dev *)
{
    if (Kernel::get().shouldFail("pci_enable_device"))
        return -EIO;
    Kernel::get().acquire("pci enabled");
    return 0;
}

void pci_disable_device(struct pci_dev *)
{
    Kernel::get().release("pci enabled");
}

int pci_request_region(struct pci_dev *, int bar, const char *)
{
    Kernel &k = Kernel::get();
    // A BAR of length 0 does not exist on this board and is refused like one that is taken.
    if (k.shouldFail("pci_request_region") || !k.board().barLength[bar])
        return -EBUSY;
    k.acquire("region " + std::to_string(bar));
    return 0;
}

void pci_release_region(struct pci_dev *, int bar)
{
    Kernel::get().release("region " + std::to_string(bar));
}

void *pci_iomap_range(struct pci_dev *, int bar, unsigned long offset, unsigned long maxlen)
{
    Kernel &k = Kernel::get();
    if (k.shouldFail("pci_iomap_range"))
        return nullptr;
    size_t length = k.board().barLength[bar];
    if (!k.bar(bar) || offset >= length)
        return nullptr;
    length -= offset;
    // A maxlen of 0 means up to the end. In a BAR of 0x1000 bytes, offset 0x200 with maxlen 0
    // gives 0xE00 bytes, and with 0x100 gives 0x100. Only this part is opened for register access.
    if (maxlen && length > maxlen)
        length = maxlen;
    k.addMmioRange(k.bar(bar) + offset, length);
    k.acquire("iomap " + std::to_string(bar));
    return k.bar(bar) + offset;
}

void pci_iounmap(struct pci_dev *, void *addr)
{
    Kernel &k = Kernel::get();
    for (int bar = 0; bar < 6; bar++) {
        // The address is compared with the start of each BAR, and the index found gives back the
        // ledger name.
        if (k.bar(bar) && addr == k.bar(bar)) {
            k.release("iomap " + std::to_string(bar));
            return;
        }
    }
    k.fault("unmap of an address that is no BAR mapping");
}

void pci_set_master(struct pci_dev *)
{
    Kernel::get().acquire("bus master");
}

void pci_clear_master(struct pci_dev *)
{
    Kernel::get().release("bus master");
}

int pci_alloc_irq_vectors(struct pci_dev *, unsigned int min_vecs, unsigned int max_vecs, unsigned int flags)
{
    if (flags != PCI_IRQ_MSIX)
        Kernel::get().fault("interrupt vectors of another kind than MSI-X");
    return Kernel::get().grantVectors(min_vecs, max_vecs);
}

void pci_free_irq_vectors(struct pci_dev *)
{
    Kernel::get().freeVectors();
}

int pci_irq_vector(struct pci_dev *, unsigned int nr)
{
    // Only granted vectors have a number. The result is what requestIrq and freeIrq expect.
    if (nr >= Kernel::get().grantedVectors())
        return -EINVAL;
    return static_cast<int>(Kernel::kFirstIrq + nr);
}

struct pci_bus *pci_find_bus(int domain, int busnr)
{
    Kernel &k = Kernel::get();
    // Only bus 0 of domain 0 can be found, and a test can take it away through hasBus0.
    return domain == 0 && busnr == 0 && k.hasBus0 ? k.bus0() : nullptr;
}

struct resource *pci_bus_resource_n(const struct pci_bus *bus, int n)
{
    Kernel &k = Kernel::get();
    if (bus != k.boardBus() || n < 0)
        return nullptr;
    auto &resources = const_cast<std::vector<resource> &>(k.board().busResources);
    // An index past the end and an entry with flags 0 both give null, so a caller that walks the
    // indexes has to expect gaps.
    if (static_cast<size_t>(n) >= resources.size() || resources[n].flags == 0)
        return nullptr;
    return &resources[n];
}

int pci_bus_read_config_dword(struct pci_bus *bus, unsigned int devfn, int where, u32 *value)
{
    Kernel &k = Kernel::get();
    // Only function 1 of device 0x18 on bus 0 answers. Other addresses and planned failures give
    // the same PCI error code, and value is left unset.
    if (bus != k.bus0() || devfn != PCI_DEVFN(0x18, 1) || k.shouldFail("pci_bus_read_config_dword"))
        return 0x87; // device not found
    auto it = k.addressMap.find(where);
    *value = it == k.addressMap.end() ? 0 : it->second;
    return 0;
}

int pci_bus_write_config_dword(struct pci_bus *bus, unsigned int devfn, int where, u32 value)
{
    Kernel &k = Kernel::get();
    if (bus != k.bus0() || devfn != PCI_DEVFN(0x18, 1) || k.shouldFail("pci_bus_write_config_dword"))
        return 0x87;
    k.addressMap[where] = value;
    // addressMap holds only the latest value of a register. This list keeps every write in order,
    // repeated ones too, so a test can check the sequence.
    k.addressMapWrites.emplace_back(where, value);
    return 0;
}

struct resource *request_muxed_region(resource_size_t start, resource_size_t n, const char *name)
{
    // Muxed, so an overlap with another muxed claim is reported as a deadlock, where the real call
    // would wait.
    return Kernel::get().requestRegion(true, start, n, name, true);
}

void release_region(resource_size_t start, resource_size_t n)
{
    Kernel::get().releaseRegion(true, start, n);
}

struct resource *request_mem_region_exclusive(resource_size_t start, resource_size_t n, const char *name)
{
    return Kernel::get().requestRegion(false, start, n, name, false);
}

void release_mem_region(resource_size_t start, resource_size_t n)
{
    Kernel::get().releaseRegion(false, start, n);
}

u8 inb(u16 port)
{
    return Kernel::get().portRead(port);
}

void outb(u8 value, u16 port)
{
    Kernel::get().portWrite(port, value);
}

void *ioremap(resource_size_t phys, size_t size)
{
    return Kernel::get().ioremap(phys, size);
}

void iounmap(volatile void *addr)
{
    Kernel::get().iounmap(const_cast<void *>(addr));
}

int platform_driver_register(struct platform_driver *driver)
{
    return Kernel::get().registerPlatformDriver(driver);
}

void platform_driver_unregister(struct platform_driver *driver)
{
    Kernel::get().unregisterPlatformDriver(driver);
}

struct platform_device *platform_device_register_simple(const char *name, int id, const struct resource *, unsigned int)
{
    // The resources are not modelled. A driver with this name that is already registered is probed
    // before the call returns.
    return Kernel::get().registerPlatformDevice(name, id);
}

void platform_device_unregister(struct platform_device *pdev)
{
    Kernel::get().unregisterPlatformDevice(pdev);
}

} // extern "C"
