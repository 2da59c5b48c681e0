#pragma once
// The host's AMD chipset as the serial-wire debug driver meets it, from the register maps of the
// three processors: the power-management registers behind the index and data ports 0xCD6 and
// 0xCD7 (Kabini), the GPIO block in physical memory (byte registers and an IOMUX block on Kabini,
// 32-bit registers on the others), the levels on its pins, and a debug port wired to them.
//
// Registers may be written from several threads (the driver's callers); the model's records take
// a lock.

#include "FakeKernel.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace fake {

enum class SwdBackend { Kabini, SteppeEagle, BandedKestrel };

// Register offsets of the pins of one processor.
struct SwdPinMap
{
    uint32_t clock;
    uint32_t dataOut;
    uint32_t direction;
    uint32_t dataIn;
    uint32_t dataIn2;
    uint32_t extraOutput;
    std::array<uint32_t, 2> extraInputs;
};

// The boot processor of each back-end, and its name in test output.
cpuinfo_x86 processorOf(SwdBackend backend);
std::string nameOf(SwdBackend backend);
void PrintTo(SwdBackend backend, std::ostream *out);
const SwdPinMap &pinMapOf(SwdBackend backend);

class FakeChipset
{
public:
    // The Kabini chipset's power-management registers 0x24 to 0x27 name kabiniBase.
    static constexpr uint32_t kKabiniBase = 0xFED80000;
    static constexpr uint32_t kKabiniGpio = 0x100;
    static constexpr uint32_t kKabiniIomux = 0xD00;

    explicit FakeChipset(SwdBackend backend, uint32_t kabiniBase = kKabiniBase);
    ~FakeChipset();
    FakeChipset(const FakeChipset &) = delete;
    FakeChipset &operator=(const FakeChipset &) = delete;

    SwdBackend backend() const { return backend_; }
    const SwdPinMap &pins() const { return pinMapOf(backend_); }
    uint64_t gpioPhysical() const { return gpioPhysical_; }
    size_t gpioLength() const { return gpioLength_; }
    uint64_t iomuxPhysical() const { return iomuxPhysical_; }

    // Power-management registers, by index (Kabini).
    std::array<uint8_t, 256> pm{};

    // Register contents, whatever the width; a test sets them before probe.
    uint32_t gpio(uint32_t offset) const;
    void setGpio(uint32_t offset, uint32_t value);
    uint8_t iomux(uint32_t offset) const;
    void setIomux(uint32_t offset, uint8_t value);

    struct Write
    {
        uint32_t offset;
        uint32_t value;
        bool operator==(const Write &other) const { return offset == other.offset && value == other.value; }
    };
    std::vector<Write> gpioWrites() const;
    std::vector<Write> iomuxWrites() const;
    void clearWrites();

    // The level an output drives: its level bit while it is configured as an output, else 0.
    bool driven(uint32_t offset) const;
    // The level an input senses (read back in its sense bit).
    void sense(uint32_t offset, bool level);

    // Called after every register write of the GPIO block with its offset, under the model's lock.
    std::function<void(uint32_t offset)> onWrite;

private:
    bool drivenLocked(uint32_t offset) const;

    SwdBackend backend_;
    unsigned width_;
    uint64_t gpioPhysical_ = 0;
    size_t gpioLength_ = 0;
    uint64_t iomuxPhysical_ = 0;
    uint8_t *gpioMemory_ = nullptr;
    uint8_t *iomuxMemory_ = nullptr;
    mutable std::recursive_mutex lock_;
    std::vector<Write> gpioWrites_;
    std::vector<Write> iomuxWrites_;
    std::array<bool, 512> sensed_{};
};

// A debug port on the pins: at each rising clock edge it takes the data-out level and the
// direction; after each falling edge it presents its next bit on each input (0 once it has no
// more).
class SwdTarget
{
public:
    explicit SwdTarget(FakeChipset &chipset);
    ~SwdTarget();

    std::vector<int> received; // data out at each rising edge
    std::vector<int> direction; // the direction pin at each rising edge
    std::deque<int> send[2]; // bits for the first and second input
    int fallingEdges = 0;

private:
    void clockWritten();

    FakeChipset &chipset_;
    bool clock_ = false;
};

} // namespace fake
