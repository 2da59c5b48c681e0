/*
 * Simulates the chipset's registers as plain memory with hooks that the simulated kernel calls on
 * register accesses. A GPIO write is recorded and passed to onWrite, where SwdTarget watches the
 * clock pin, takes the driven levels on a rising edge and sets the sensed levels on a falling one.
 * The next GPIO read merges the sensed level into the stored register, which closes the loop back
 * to the driver. The records and levels are shared between threads under one recursive lock. A
 * target must be destroyed before its chipset, and the chipset must outlive the driver's use of
 * its registers.
 */
#include "FakeChipset.h"

#include <cstring>
#include <stdexcept>

namespace fake {

namespace {

// Power-management index and data ports.
constexpr uint16_t kPmIndex = 0xCD6;
constexpr uint16_t kPmData = 0xCD7;

// Byte registers: bit 5 set while the pin is an input, bit 6 the level it drives, bit 7 the level
// it senses.
constexpr uint8_t kByteInput = 0x20;
constexpr uint8_t kByteLevel = 0x40;
constexpr uint8_t kByteSense = 0x80;
// 32-bit registers: bit 16 the sensed level, bit 22 the driven level, bit 23 the output enable.
constexpr uint32_t kWordSense = 1u << 16;
constexpr uint32_t kWordLevel = 1u << 22;
constexpr uint32_t kWordOutputEnable = 1u << 23;

// The values follow the field order of SwdPinMap: clock, data out, direction, the two data inputs,
// the extra output, the extra inputs. Kabini's registers are one byte wide, so neighbouring
// offsets are different pins; the other two maps step in fours.
const SwdPinMap kKabiniPins{0x49, 0x4A, 0x4C, 0x4D, 0x4E, 0x4B, {0x4F, 0x50}};
const SwdPinMap kSteppeEaglePins{0x7C, 0x80, 0x94, 0x84, 0x88, 0x78, {0x8C, 0x90}};
const SwdPinMap kBandedKestrelPins{0x24, 0x1C, 0x20, 0x150, 0x154, 0x14, {0xA0, 0x7C}};

} // namespace

// Kabini and SteppeEagle share family 0x16 and differ in the model alone, so a driver has to look
// at both.
cpuinfo_x86 processorOf(SwdBackend backend)
{
    switch (backend) {
    case SwdBackend::Kabini:
        return {0x16, X86_VENDOR_AMD, 0x00};
    case SwdBackend::SteppeEagle:
        return {0x16, X86_VENDOR_AMD, 0x30};
    case SwdBackend::BandedKestrel:
        return {0x17, X86_VENDOR_AMD, 0x18};
    }
    throw std::logic_error("unknown back-end");
}

std::string nameOf(SwdBackend backend)
{
    switch (backend) {
    case SwdBackend::Kabini:
        return "Kabini";
    case SwdBackend::SteppeEagle:
        return "SteppeEagle";
    case SwdBackend::BandedKestrel:
        return "BandedKestrel";
    }
    return "?";
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// enum.
void PrintTo(SwdBackend backend, std::ostream *out)
{
    *out << nameOf(backend);
}

const SwdPinMap &pinMapOf(SwdBackend backend)
{
    switch (backend) {
    case SwdBackend::Kabini:
        return kKabiniPins;
    case SwdBackend::SteppeEagle:
        return kSteppeEaglePins;
    case SwdBackend::BandedKestrel:
        return kBandedKestrelPins;
    }
    throw std::logic_error("unknown back-end");
}

FakeChipset::FakeChipset(SwdBackend backend, uint32_t kabiniBase) : backend_(backend)
{
    Kernel &kernel = Kernel::get();
    switch (backend) {
    case SwdBackend::Kabini:
        width_ = 1;
        // Widened before the addition, so that a base near the top of 32 bits does not wrap
        // around.
        gpioPhysical_ = uint64_t{kabiniBase} + kKabiniGpio;
        gpioLength_ = 256;
        iomuxPhysical_ = uint64_t{kabiniBase} + kKabiniIomux;
        // Stores the base lowest byte first: 0xFED80000 puts 00, 00, D8 and FE into registers 0x24
        // to 0x27.
        for (int i = 0; i < 4; i++)
            pm[0x24 + i] = static_cast<uint8_t>(kabiniBase >> (8 * i));
        break;
    case SwdBackend::SteppeEagle:
        width_ = 4;
        gpioPhysical_ = 0xFED81600;
        gpioLength_ = 255;
        break;
    case SwdBackend::BandedKestrel:
        width_ = 4;
        gpioPhysical_ = 0xFED81500;
        gpioLength_ = 510;
        break;
    }
    gpioMemory_ = kernel.addPhysicalMemory(gpioPhysical_, gpioLength_);

    MmioDevice gpio;
    gpio.owner = this;
    gpio.start = reinterpret_cast<uintptr_t>(gpioMemory_);
    gpio.length = gpioLength_;
    gpio.read = [this](uint64_t offset, unsigned bytes, uint32_t &value) {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // An access of the wrong width is reported as a fault, which fails the test in the
        // fixture's TearDown.
        if (bytes != width_) {
            Kernel::get().fault("GPIO register read of " + std::to_string(bytes) + " bytes");
            return false;
        }
        std::memcpy(&value, gpioMemory_ + offset, bytes);
        // The sensed level is kept apart from the memory, so a driver that writes a register back
        // cannot change what the pin senses. A stored 0x00C00000 on a high pin reads as
        // 0x00C10000.
        bool level = sensed_[offset];
        if (width_ == 1)
            value = (value & ~uint32_t{kByteSense}) | (level ? kByteSense : 0);
        else
            value = (value & ~kWordSense) | (level ? kWordSense : 0);
        return true;
    };
    gpio.write = [this](uint64_t offset, unsigned bytes, uint32_t value) {
        // The lock is recursive because onWrite runs while it is held and calls driven() or
        // sense(), which take it again.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (bytes != width_)
            Kernel::get().fault("GPIO register write of " + std::to_string(bytes) + " bytes");
        // The hook records the value but does not store it; onWrite relies on the memory holding
        // it already, as driven() reads it from there.
        gpioWrites_.push_back({static_cast<uint32_t>(offset), value});
        if (onWrite)
            onWrite(static_cast<uint32_t>(offset));
    };
    kernel.addMmioDevice(gpio);

    if (backend == SwdBackend::Kabini) {
        iomuxMemory_ = kernel.addPhysicalMemory(iomuxPhysical_, 256);
        MmioDevice iomux;
        iomux.owner = this;
        iomux.start = reinterpret_cast<uintptr_t>(iomuxMemory_);
        iomux.length = 256;
        iomux.write = [this](uint64_t offset, unsigned bytes, uint32_t value) {
            std::lock_guard<std::recursive_mutex> guard(lock_);
            if (bytes != 1)
                Kernel::get().fault("IOMUX register write of " + std::to_string(bytes) + " bytes");
            iomuxWrites_.push_back({static_cast<uint32_t>(offset), value});
        };
        kernel.addMmioDevice(iomux);

        // The index port selects a power-management register, the data port reads it.
        auto index = std::make_shared<uint8_t>(0);
        PortDevice ports;
        ports.owner = this;
        ports.start = kPmIndex;
        ports.length = 2;
        // With the default base, writing 0x26 to the index port and then reading the data port
        // gives 0xD8. Writes to the data port are ignored.
        ports.read = [this, index](uint16_t port) -> uint8_t { return port == kPmData ? pm[*index] : *index; };
        ports.write = [index](uint16_t port, uint8_t value) {
            if (port == kPmIndex)
                *index = value;
        };
        kernel.addPortDevice(ports);
    }
}

FakeChipset::~FakeChipset()
{
    // The registered functions hold this pointer and must be gone before the object is.
    Kernel::get().forget(this);
}

uint32_t FakeChipset::gpio(uint32_t offset) const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Cleared first because a byte register fills just the lowest byte. The result is the stored
    // content, without the sensed level that a driver's read would see.
    uint32_t value = 0;
    std::memcpy(&value, gpioMemory_ + offset, width_);
    return value;
}

void FakeChipset::setGpio(uint32_t offset, uint32_t value)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Goes straight to the memory: no write is recorded and onWrite is not called.
    std::memcpy(gpioMemory_ + offset, &value, width_);
}

uint8_t FakeChipset::iomux(uint32_t offset) const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Only Kabini has this block; the others read 0 and ignore setIomux().
    return iomuxMemory_ ? iomuxMemory_[offset] : 0;
}

void FakeChipset::setIomux(uint32_t offset, uint8_t value)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (iomuxMemory_)
        iomuxMemory_[offset] = value;
}

std::vector<FakeChipset::Write> FakeChipset::gpioWrites() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return gpioWrites_;
}

std::vector<FakeChipset::Write> FakeChipset::iomuxWrites() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return iomuxWrites_;
}

void FakeChipset::clearWrites()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    gpioWrites_.clear();
    iomuxWrites_.clear();
}

bool FakeChipset::driven(uint32_t offset) const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return drivenLocked(offset);
}

bool FakeChipset::drivenLocked(uint32_t offset) const
{
    uint32_t value = 0;
    std::memcpy(&value, gpioMemory_ + offset, width_);
    // The two kinds have opposite direction bits. A byte of 0x40 drives high and 0x60 does not, as
    // it is an input; a word of 0x00C00000 drives high and 0x00400000 does not, as its output is
    // off.
    if (width_ == 1)
        return !(value & kByteInput) && (value & kByteLevel);
    return (value & kWordOutputEnable) && (value & kWordLevel);
}

void FakeChipset::sense(uint32_t offset, bool level)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Throws std::out_of_range for offsets from 512 up.
    sensed_.at(offset) = level;
}

SwdTarget::SwdTarget(FakeChipset &chipset) : chipset_(chipset)
{
    // Takes over the chipset's single hook, so one target can be attached at a time.
    chipset_.onWrite = [this](uint32_t offset) {
        if (offset == chipset_.pins().clock)
            clockWritten();
    };
}

SwdTarget::~SwdTarget()
{
    chipset_.onWrite = nullptr;
}

void SwdTarget::clockWritten()
{
    const SwdPinMap &pins = chipset_.pins();
    bool clock = chipset_.driven(pins.clock);
    // Writing the clock register without changing the driven level is no edge and must not use up
    // a bit.
    if (clock == clock_)
        return;
    clock_ = clock;
    if (clock) {
        received.push_back(chipset_.driven(pins.dataOut));
        direction.push_back(chipset_.driven(pins.direction));
        return;
    }
    // The next bits are presented here, so that they are ready when the driver samples between the
    // falling and the rising edge.
    fallingEdges++;
    uint32_t inputs[2] = {pins.dataIn, pins.dataIn2};
    for (int i = 0; i < 2; i++) {
        int bit = send[i].empty() ? 0 : send[i].front();
        if (!send[i].empty())
            send[i].pop_front();
        chipset_.sense(inputs[i], bit != 0);
    }
}

} // namespace fake
