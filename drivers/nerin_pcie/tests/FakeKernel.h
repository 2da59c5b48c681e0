#pragma once
// The simulated kernel under the drivers' sources in their tests: memory, DMA, PCI, interrupts,
// character devices, debugfs, time and user copies, port I/O, physical memory and its claims, and
// the platform bus, with a record of what is held, what went wrong and which calls may fail. One
// instance per process, reset by each test. Its records (log, faults, held objects, failure
// plans) are safe to use from several threads; everything else belongs to the test's thread.

#include "kernel_compat.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A debugfs entry of the simulation.
struct dentry
{
    std::string name;
    dentry *parent = nullptr;
    void *data = nullptr;
    const file_operations *fops = nullptr; // nullptr for a directory
    umode_t mode = 0;
    bool removed = false;
    std::string path; // from the top of debugfs, set at creation
};

namespace fake {

// The board as the PCI core presents it.
struct PciBoard
{
    uint16_t vendor = 0x1172;
    uint16_t device = 0xE005;
    std::array<uint64_t, 6> barLength{{16u << 20, 0, 256u << 20, 256u << 20, 16u << 20, 64u << 10}};
    int msixVectors = 32; // vectors the device offers
    unsigned legacyIrq = 17;
    // Bridge windows of the board's bus by resource number; flags 0 marks a missing number.
    std::vector<resource> busResources{{0xF0000000, 0xF7FFFFFF, IORESOURCE_MEM}};
};

// A device-side model of registers inside a mapped range: read returns true when it supplies the
// value, write sees every store after memory holds it. bytes is the access width, 1 or 4.
struct MmioDevice
{
    const void *owner = nullptr; // the model that answers here
    uintptr_t start = 0;
    size_t length = 0;
    std::function<bool(uint64_t offset, unsigned bytes, uint32_t &value)> read;
    std::function<void(uint64_t offset, unsigned bytes, uint32_t value)> write;
};

// A model of I/O ports: read answers a byte (unmodelled ports read 0xFF), write sees each byte.
struct PortDevice
{
    const void *owner = nullptr;
    uint16_t start = 0;
    uint16_t length = 0;
    std::function<uint8_t(uint16_t port)> read;
    std::function<void(uint16_t port, uint8_t value)> write;
};

// A claimed range of ports or physical memory, as /proc/ioports and /proc/iomem list them.
struct Claim
{
    uint64_t start = 0;
    uint64_t length = 0;
    std::string name;
    bool muxed = false;
    bool byDriver = true; // false: another driver of the machine holds it
    resource record{};
};

class Kernel;

// One open file of debugfs, as the file system opens it: open on creation, release on close or
// destruction, reads and writes at the file's own position.
class DebugfsFile
{
public:
    DebugfsFile(const dentry *entry);
    ~DebugfsFile();
    DebugfsFile(const DebugfsFile &) = delete;
    DebugfsFile &operator=(const DebugfsFile &) = delete;

    int openResult() const { return openResult_; }
    // What one read returned (result: its return value); bytes beyond it are not kept.
    std::string read(size_t count, ssize_t *result = nullptr);
    ssize_t write(const std::string &data);
    loff_t position() const { return position_; }
    void close();

private:
    const file_operations *fops_ = nullptr;
    inode inode_{};
    file file_{};
    loff_t position_ = 0;
    int openResult_ = 0;
    bool open_ = false;
};

// The character-device core's references to a cdev around an open file.
void cdevGet(cdev *device);
void cdevPut(cdev *device);

// One open file of the driver's device node, as the character-device core opens it: the file
// holds a reference to the cdev from before open until after release.
class OpenFile
{
public:
    OpenFile(Kernel &kernel, cdev *device);
    ~OpenFile();
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    int openResult() const { return openResult_; }
    long ioctl(unsigned int cmd, void *arg);
    long ioctl(unsigned int cmd, unsigned long arg);
    // Maps length bytes from page pgoff; on success mapped is the CPU address that got mapped.
    // The mapping stays in the process until munmap or close (a process that exits unmaps first).
    int mmap(unsigned long length, unsigned long pgoff = 0, void **mapped = nullptr);
    void munmap(const void *mapped);
    unsigned int poll();
    int close();
    bool isOpen() const { return open_; }

private:
    Kernel &kernel_;
    cdev *cdev_ = nullptr;
    address_space mapping_{};
    inode inode_{};
    file file_{};
    const file_operations *ops_ = nullptr;
    int openResult_ = 0;
    bool open_ = false;
};

class Kernel
{
public:
    static Kernel &get();
    // Forgets everything: called by each test before it starts.
    void reset();

    // Kernel log, one entry per printk.
    const std::vector<std::string> &log() const { return log_; }
    void addLog(std::string line);
    bool logged(const std::string &text) const;
    std::string logText() const;

    // Failure injection: the occurrence-th next call (0 = the next one) of a named service fails;
    // every call of a fallible service is recorded by name in order.
    void failCall(const std::string &name, int occurrence = 0);
    void failAlways(const std::string &name);
    const std::vector<std::string> &fallibleCalls() const { return fallibleCalls_; }
    bool shouldFail(const char *name);

    // The next user copy (or the one after skippedCopies whole ones) moves only this many bytes
    // (a fault after them).
    void limitNextCopy(size_t bytes, int skippedCopies = 0)
    {
        copyLimit_ = static_cast<long>(bytes);
        copySkips_ = skippedCopies;
    }
    unsigned long userCopy(void *to, const void *from, unsigned long n);

    // Simulated time; every step runs the tickers (the hardware models).
    uint64_t nowUs() const { return nowUs_; }
    void advanceUs(uint64_t us);
    void addTicker(const void *owner, std::function<void()> ticker) { tickers_.emplace_back(owner, std::move(ticker)); }
    // Removes the devices (register and port models) and tickers of a model that goes away.
    void forget(const void *owner);
    // The waitTicks-th interruptible wait step from now sees a signal (0: the next one); a sleep
    // (usleep_range) counts as a step too, and a signal is pending (fatal_signal_pending) from
    // then on until an interruptible wait takes it.
    void signalAfterTicks(int waitTicks) { signalCountdown_ = waitTicks; }
    bool waitTick(bool interruptible);
    void sleepUs(uint64_t us);
    bool signalPending() const { return signalCountdown_ == 0; }

    // Register access goes to a mapped range (a BAR mapping, an ioremap or a range that a test
    // adds); access outside every range is a fault.
    void addMmioRange(void *start, size_t length);
    void removeMmioRange(const void *start);
    void addMmioDevice(MmioDevice device) { mmioDevices_.push_back(std::move(device)); }
    uint32_t mmioRead(const void *address, unsigned bytes = 4);
    void mmioWrite(uint32_t value, void *address, unsigned bytes = 4);

    // DMA memory: bus address to CPU address; nullptr (and a fault) when nothing is mapped there.
    void *busToCpu(dma_addr_t bus, size_t length);
    uint64_t dmaMask() const { return dmaMask_; }
    void setDmaMask(uint64_t mask) { dmaMask_ = mask; }
    dma_addr_t mapDma(void *cpu, size_t length, bool coherent);
    bool unmapDma(dma_addr_t bus, const void *cpu, size_t length, bool coherent);
    bool dmaMapped(dma_addr_t bus, size_t length) const;
    const void *lastMmap() const { return lastMmap_; }
    void setLastMmap(const void *cpu) { lastMmap_ = cpu; }

    // The test process: its address space and the user mappings of driver memory in it. Memory
    // freed while a process still maps it is a fault; unmap_mapping_range takes mappings away.
    mm_struct *processMm() { return &mm_; }
    void addUserMapping(const void *cpu, size_t length, address_space *mapping, const file *owner);
    void removeUserMappings(const file *owner, const void *cpu = nullptr);
    void zapUserMappings(address_space *mapping);
    bool userMapped(const void *cpu) const;
    void checkNotMapped(const void *cpu, size_t length);
    // True once the board was removed: the driver must not use the PCI device for DMA any more.
    bool removed() const { return removed_; }

    // What the driver holds: every acquisition is released exactly once; faults are misuse
    // (double release, DMA into freed memory, register access outside a mapping, ...).
    void acquire(const std::string &object);
    bool release(const std::string &object);
    std::vector<std::string> held() const;
    const std::vector<std::string> &events() const { return events_; }
    void fault(const std::string &what);
    const std::vector<std::string> &faults() const { return faults_; }

    // Physical memory that ioremap maps: register blocks of the machine, backed by zeroed host
    // memory (the address returned) that models watch with addMmioDevice. Mapping memory that
    // nothing backs is a fault; accesses are valid only while a mapping is in place.
    uint8_t *addPhysicalMemory(uint64_t physical, size_t length);
    void *ioremap(uint64_t physical, size_t length);
    void iounmap(const void *address);

    // Port and memory claims. Another driver's claims come from the test; the driver's own are
    // held objects ("ioports 0xcd6", "iomem 0xfed81600 AMD GPIO").
    void claimPorts(uint16_t start, uint16_t length, const std::string &name, bool muxed);
    void claimMemory(uint64_t start, uint64_t length, const std::string &name);
    const std::vector<std::unique_ptr<Claim>> &portClaims() const { return portClaims_; }
    const std::vector<std::unique_ptr<Claim>> &memoryClaims() const { return memoryClaims_; }
    resource *requestRegion(bool ports, uint64_t start, uint64_t length, const char *name, bool muxed);
    void releaseRegion(bool ports, uint64_t start, uint64_t length);
    void addPortDevice(PortDevice device) { portDevices_.push_back(std::move(device)); }
    uint8_t portRead(uint16_t port);
    void portWrite(uint16_t port, uint8_t value);

    // The platform bus: drivers and devices bind by name when both are registered.
    int registerPlatformDriver(platform_driver *driver);
    void unregisterPlatformDriver(platform_driver *driver);
    platform_device *registerPlatformDevice(const char *name, int id);
    void unregisterPlatformDevice(platform_device *pdev);
    // The result of the latest platform probe (1 before any ran), and whether a device is bound.
    int platformProbeResult() const { return platformProbeResult_; }
    bool platformBound(const std::string &name) const;
    platform_driver *platformDriver(const std::string &name) const;
    platform_device *platformDevice(const std::string &name) const;

    // Module and PCI.
    int loadModule();
    void unloadModule();
    pci_driver *driver() const { return driver_; }
    void setDriver(pci_driver *driver) { driver_ = driver; }
    // Presents a board to the registered driver: the probe's result (-ENODEV when no entry of
    // the id table matches).
    int plug(const PciBoard &board, unsigned long *driverData = nullptr);
    void unplug();
    bool bound() const { return bound_; }
    pci_dev *pciDevice() { return &pdev_; }
    const PciBoard &board() const { return board_; }
    uint8_t *bar(int index) { return bars_[index].memory; }
    pci_bus *boardBus() { return &boardBus_; }
    pci_bus *bus0() { return &bus0_; }
    bool hasBus0 = true;
    // Configuration space of bus 0, device 0x18, function 1, and the writes to it in order.
    std::map<int, uint32_t> addressMap;
    std::vector<std::pair<int, uint32_t>> addressMapWrites;

    // Interrupts by vector number.
    struct Irq
    {
        std::string name;
        irq_handler_t handler = nullptr;
        void *cookie = nullptr;
    };
    const std::map<unsigned, Irq> &irqs() const { return irqs_; }
    static constexpr unsigned kFirstIrq = 1000; // Linux interrupt number of vector 0
    int grantVectors(unsigned minVectors, unsigned maxVectors);
    void freeVectors();
    unsigned grantedVectors() const { return grantedVectors_; }
    int requestIrq(unsigned irq, irq_handler_t handler, const char *name, void *cookie);
    void freeIrq(unsigned irq, void *cookie);
    // Delivers an interrupt on a vector: false when no handler is requested there.
    bool raiseVector(unsigned vector);

    // The device node.
    void addCdev(cdev *device) { cdev_ = device; }
    void removeCdev() { cdev_ = nullptr; }
    cdev *registeredCdev() const { return cdev_; }
    std::unique_ptr<OpenFile> open();
    fake_class *nodeClass() const { return class_; }
    void setNodeClass(fake_class *cls) { class_ = cls; }
    std::string nodeName;
    device *nodeDevice = nullptr;
    device *nodeParent = nullptr; // the parent given to device_create
    // The permission bits that the class gives the node (0 when it gives none).
    umode_t nodeMode();

    // debugfs, by path ("nerin/maindma/reset").
    bool debugfsPresent = true;
    bool debugfsExists(const std::string &path) const;
    std::vector<std::string> debugfsPaths() const;
    // One open, read and close of a file; result is what read returned.
    std::string debugfsRead(const std::string &path, size_t count, ssize_t *result = nullptr);
    ssize_t debugfsWrite(const std::string &path, const std::string &data);
    // An open file that stays open until the returned object goes; null (and a fault) when the
    // path is no file.
    std::unique_ptr<DebugfsFile> debugfsOpen(const std::string &path);
    // The permission bits a file or directory was created with (0 for a missing path).
    umode_t debugfsMode(const std::string &path) const;
    dentry *createDentry(const char *name, dentry *parent, void *data, const file_operations *fops, umode_t mode = 0);
    void removeDentry(dentry *entry);

private:
    Kernel() = default;
    struct Bar
    {
        uint8_t *memory = nullptr;
        size_t length = 0;
    };
    struct DmaMapping
    {
        void *cpu;
        size_t length;
        bool coherent;
    };
    dentry *findDentry(const std::string &path) const;
    bool portsHeld(uint16_t port) const;
    void bindPlatform(platform_driver *driver, platform_device *pdev);
    void unbindPlatform(platform_device *pdev);

    // Guards the records that any thread may add to: log, failure plans, held objects, faults.
    mutable std::recursive_mutex records_;
    std::vector<std::string> log_;
    std::map<std::string, std::vector<int>> failures_;
    std::map<std::string, int> callCounts_;
    std::map<std::string, bool> failAlways_;
    std::vector<std::string> fallibleCalls_;
    long copyLimit_ = -1;
    int copySkips_ = 0;
    uint64_t nowUs_ = 0;
    std::vector<std::pair<const void *, std::function<void()>>> tickers_;
    int signalCountdown_ = -1;
    std::vector<std::pair<uintptr_t, size_t>> mmioRanges_;
    std::vector<MmioDevice> mmioDevices_;
    std::map<dma_addr_t, DmaMapping> dma_;
    dma_addr_t nextBus_ = 0;
    uint64_t dmaMask_ = DMA_BIT_MASK(32);
    const void *lastMmap_ = nullptr;
    struct UserMapping
    {
        const uint8_t *cpu;
        size_t length;
        address_space *mapping;
        const file *owner;
    };
    std::vector<UserMapping> userMappings_;
    mm_struct mm_{};
    bool removed_ = false;
    std::map<std::string, int> held_;
    std::vector<std::string> events_;
    std::vector<std::string> faults_;
    pci_driver *driver_ = nullptr;
    bool moduleLoaded_ = false;
    bool bound_ = false;
    PciBoard board_;
    pci_dev pdev_{};
    pci_bus boardBus_{};
    pci_bus bus0_{};
    std::array<Bar, 6> bars_{};
    std::map<unsigned, Irq> irqs_;
    unsigned grantedVectors_ = 0;
    cdev *cdev_ = nullptr;
    fake_class *class_ = nullptr;
    std::vector<std::unique_ptr<dentry>> dentries_;
    std::map<std::string, dentry *> livePaths_; // entries not removed, by path
    std::multimap<const dentry *, dentry *> children_; // by parent
    struct PhysicalBlock
    {
        uint64_t physical;
        size_t length;
        std::unique_ptr<uint8_t[]> memory;
    };
    std::vector<PhysicalBlock> physical_;
    struct IoMapping
    {
        const void *address;
        uint64_t physical;
    };
    std::vector<IoMapping> ioMappings_;
    std::vector<std::unique_ptr<Claim>> portClaims_;
    std::vector<std::unique_ptr<Claim>> memoryClaims_;
    std::vector<PortDevice> portDevices_;
    std::vector<platform_driver *> platformDrivers_;
    struct PlatformDevice
    {
        std::unique_ptr<platform_device> pdev;
        std::string name;
        platform_driver *boundTo = nullptr;
    };
    std::vector<PlatformDevice> platformDevices_;
    int platformProbeResult_ = 1;
};

} // namespace fake
