// The back-ends: which processor gets which, the Kabini chipset's base, the configuration that
// set-up writes, what a failed set-up leaves behind, and the pins that the requests drive.

#include "SwdFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using fake::FakeChipset;
using fake::SwdBackend;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

std::string hex(uint64_t value)
{
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
}

// The physical address that the log message should name. The two fixed addresses are written out
// here rather than taken from the driver, so a changed constant there fails the test.
uint64_t gpioAddress(SwdBackend backend)
{
    switch (backend) {
    case SwdBackend::Kabini:
        return FakeChipset::kKabiniBase + FakeChipset::kKabiniGpio;
    case SwdBackend::SteppeEagle:
        return 0xFED81600;
    case SwdBackend::BandedKestrel:
        return 0xFED81500;
    }
    return 0;
}

std::string describe(const std::vector<FakeChipset::Write> &writes)
{
    std::ostringstream text;
    text << std::hex;
    for (const FakeChipset::Write &w : writes)
        text << "0x" << w.offset << "=0x" << w.value << " ";
    return text.str();
}

TEST(BackendChoiceTest, EachProcessorGetsItsBackEndAndNoOtherOneDoes)
{
    struct Case
    {
        uint8_t vendor;
        uint8_t family;
        uint8_t model;
        const nerinswd_backend *backend;
    };
    // The rows without a back-end sit close to those with one: 0x2F and 0x31 surround model 0x30,
    // and an Intel row repeats Steppe Eagle's family and model, so vendor, family and model must
    // all match.
    const Case cases[] = {
        {X86_VENDOR_AMD, 0x16, 0x00, &nerinswd_kabini},
        {X86_VENDOR_AMD, 0x16, 0x30, &nerinswd_steppe_eagle},
        {X86_VENDOR_AMD, 0x17, 0x18, &nerinswd_banded_kestrel},
        {X86_VENDOR_AMD, 0x16, 0x01, nullptr},
        {X86_VENDOR_AMD, 0x16, 0x2F, nullptr},
        {X86_VENDOR_AMD, 0x16, 0x31, nullptr},
        {X86_VENDOR_AMD, 0x17, 0x00, nullptr},
        {X86_VENDOR_AMD, 0x17, 0x30, nullptr},
        {X86_VENDOR_AMD, 0x15, 0x30, nullptr},
        {X86_VENDOR_AMD, 0x0F, 0x6B, nullptr}, // qemu's default processor
        {X86_VENDOR_AMD, 0x18, 0x18, nullptr},
        {X86_VENDOR_INTEL, 0x16, 0x30, nullptr},
        {X86_VENDOR_INTEL, 0x06, 0x55, nullptr},
        {9, 0x18, 0x00, nullptr}, // Hygon
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("vendor " + std::to_string(c.vendor) + " family " + std::to_string(c.family) + " model " +
                     std::to_string(c.model));
        EXPECT_EQ(nerinswd_backend_for(c.vendor, c.family, c.model), c.backend);
    }
    EXPECT_STREQ(nerinswd_kabini.name, "Kabini");
    EXPECT_STREQ(nerinswd_steppe_eagle.name, "Steppe Eagle");
    EXPECT_STREQ(nerinswd_banded_kestrel.name, "Banded Kestrel");
}

TEST(BackendChoiceTest, KabiniBaseFromFourPowerManagementBytes)
{
    struct Case
    {
        uint8_t bytes[4]; // registers 0x24 to 0x27
        uint32_t base;
    };
    // Bytes 0xFF, 0x3F, 0x00, 0xC0 make 0xC0003FFF: bits 0 to 12 go and bit 13 stays, giving
    // 0xC0002000. 0x1FFF lies wholly below bit 13 and gives zero.
    const Case cases[] = {
        {{0x00, 0x00, 0xD8, 0xFE}, 0xFED80000}, {{0x01, 0x10, 0xD8, 0xFE}, 0xFED80000}, // the low 13 bits are flags
        {{0xFF, 0x3F, 0x00, 0xC0}, 0xC0002000}, {{0x00, 0x20, 0x00, 0x00}, 0x00002000},
        {{0xFF, 0x1F, 0x00, 0x00}, 0x00000000}, {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFE000},
        {{0x00, 0x00, 0x00, 0x80}, 0x80000000}, // the top byte is not sign-extended
    };
    for (const Case &c : cases)
        EXPECT_EQ(nerinswd_kabini_base(c.bytes), c.base) << std::hex << c.base;
}

class BackendTest : public SwdTest, public ::testing::WithParamInterface<SwdBackend>
{
protected:
    bool kabini() const { return GetParam() == SwdBackend::Kabini; }
    // The eight registers in the order set-up configures them: outputs, then inputs.
    std::vector<uint32_t> configOrder() const
    {
        // Offsets come from the fake chipset's pin map, not from the driver's layout, so a wrong
        // offset in the layout shows up as a mismatch.
        const fake::SwdPinMap &p = fake::pinMapOf(GetParam());
        return {p.clock,  p.dataOut, p.direction,      p.extraOutput,
                p.dataIn, p.dataIn2, p.extraInputs[0], p.extraInputs[1]};
    }
};

// From given contents, each register gets its configuration value, outputs first and inputs
// after them; on Kabini each pin's IOMUX register then selects function 3.
TEST_P(BackendTest, SetUpConfiguresOutputsThenInputs)
{
    boot(GetParam());
    std::vector<uint32_t> order = configOrder();
    std::vector<uint32_t> before;
    std::vector<uint32_t> after;
    if (kabini()) {
        // Bits 0 to 3 and 7 stay; bit 7 reads what the pin senses.
        before = {0x04, 0x74, 0x06, 0x30, 0x04, 0x74, 0x0E, 0x30};
        after = {0x8E, 0x0E, 0x0E, 0x0A, 0x2E, 0x2E, 0x2E, 0x2A};
        // A high level on the clock pin makes its 0x04 read as 0x84, and bit 7 is carried into the
        // write: 0x8E.
        chipset->sense(order[0], true);
        // The last pin starts from 0xF0 to show that the IOMUX write keeps the upper bits: 0xF3 is
        // expected, not 0x03.
        for (uint32_t offset : order)
            chipset->setIomux(offset, offset == order[7] ? 0xF0 : 0x00);
    } else {
        // Outputs: bits 20 to 22 cleared, bit 23 set; inputs: bits 20, 21 and 23 cleared.
        before = {0xFFFEFFFF, 0x00700000, 0x12345678, 0x00000000, 0xFFFEFFFF, 0x00B00000, 0x87644321, 0x00000000};
        // As an input, 0x00B00000 has just bits 20, 21 and 23 set and ends at zero; 0x87644321
        // keeps bit 22 and loses bit 21, giving 0x87444321.
        after = {0xFF8EFFFF, 0x00800000, 0x12845678, 0x00800000, 0xFF4EFFFF, 0x00000000, 0x87444321, 0x00000000};
    }
    // Has to come before the module loads, since set-up computes each new value from the
    // register's present contents.
    for (size_t i = 0; i < order.size(); i++)
        chipset->setGpio(order[i], before[i]);

    ASSERT_EQ(loadModule(), 0) << kernel.logText();
    std::vector<FakeChipset::Write> expected;
    for (size_t i = 0; i < order.size(); i++)
        expected.push_back({order[i], after[i]});
    EXPECT_THAT(chipset->gpioWrites(), ElementsAreArray(expected)) << describe(chipset->gpioWrites());
    if (kabini()) {
        // The IOMUX writes are compared apart from the GPIO writes, so this fixes their order
        // within the block but not against the GPIO writes.
        std::vector<FakeChipset::Write> iomux;
        for (uint32_t offset : order)
            iomux.push_back({offset, offset == order[7] ? 0xF3u : 0x03u});
        EXPECT_THAT(chipset->iomuxWrites(), ElementsAreArray(iomux)) << describe(chipset->iomuxWrites());
    }
}

// The block is claimed exclusively under its name while the module is loaded.
TEST_P(BackendTest, BlocksAreClaimedByNameUntilUnload)
{
    boot(GetParam());
    ASSERT_EQ(loadModule(), 0) << kernel.logText();
    // Kabini claims a second block for the pin functions. The names are compared in any order,
    // while the checks on front() below rely on the GPIO block being claimed first.
    std::vector<std::string> names;
    for (const auto &claim : kernel.memoryClaims())
        names.push_back(claim->name);
    if (kabini())
        EXPECT_THAT(names, ::testing::UnorderedElementsAre("AMD GPIO", "AMD IOMUX"));
    else
        EXPECT_THAT(names, ::testing::ElementsAre("AMD GPIO"));
    EXPECT_EQ(kernel.memoryClaims().front()->start, chipset->gpioPhysical());
    EXPECT_EQ(kernel.memoryClaims().front()->length, kabini() ? 256u : chipset->gpioLength());
    EXPECT_THAT(kernel.portClaims(), IsEmpty()) << "the chipset ports are held only around each access";
    kernel.unloadModule();
    EXPECT_THAT(kernel.memoryClaims(), IsEmpty());
}

// Bits reach the debug port through the back-end's pin functions: the target takes data out at
// each rising edge, and the host samples what the target presents after each falling edge.
TEST_P(BackendTest, RequestsDriveTheDebugPort)
{
    boot(GetParam());
    ASSERT_EQ(loadModule(), 0) << kernel.logText();
    fake::SwdTarget target(*chipset);
    fake::OpenFile &file = open();

    // One clock, after which the host drives the line: the target sees a single rising edge with
    // the direction still 0.
    nerin_swd_turnaround take{1, NERIN_SWD_TAKE_LINE};
    ASSERT_EQ(file.ioctl(NERIN_SWD_IOC_TURNAROUND, &take), 0);
    EXPECT_THAT(target.direction, ElementsAreArray({0})) << "taken back after the turnaround's clock";
    nerin_swd_transfer write = swdTransfer(8, NERIN_SWD_MODE_WRITE, 0xA5);
    ASSERT_EQ(file.ioctl(NERIN_SWD_IOC_TRANSFER, &write), 0);
    // 0xA5 goes out as 1, 0, 1, 0, 0, 1, 0, 1, one bit per rising edge. The first entry of each
    // record belongs to the turnaround, hence begin() + 1.
    EXPECT_THAT(std::vector<int>(target.received.begin() + 1, target.received.end()),
                ElementsAreArray({1, 0, 1, 0, 0, 1, 0, 1}));
    EXPECT_THAT(std::vector<int>(target.direction.begin() + 1, target.direction.end()), ::testing::Each(1))
        << "the host drives data";

    nerin_swd_turnaround release{1, NERIN_SWD_RELEASE_LINE};
    ASSERT_EQ(file.ioctl(NERIN_SWD_IOC_TURNAROUND, &release), 0);
    EXPECT_EQ(target.direction.back(), 0) << "released before the turnaround's clock";
    target.send[0] = {1, 1, 0, 1, 0, 0, 1, 1};
    // The upper 24 bits start as ones and must survive an 8-bit read. The levels 1, 1, 0, 1, 0, 0,
    // 1, 1, lowest bit first, make 0xCB, so 0xFFFFFFCB is expected.
    nerin_swd_transfer first = swdTransfer(8, NERIN_SWD_MODE_READ_FIRST, 0xFFFFFF00);
    ASSERT_EQ(file.ioctl(NERIN_SWD_IOC_TRANSFER, &first), 0);
    EXPECT_EQ(swdData(first), 0xFFFFFFCBu) << std::hex << swdData(first);
    // Index 1 feeds the second input, which this mode samples: 0, 1, 1, 1, 1, 1 makes 0x3E over a
    // cleared buffer.
    target.send[1] = {0, 1, 1, 1, 1, 1};
    nerin_swd_transfer second = swdTransfer(6, NERIN_SWD_MODE_READ_SECOND, 0);
    ASSERT_EQ(file.ioctl(NERIN_SWD_IOC_TRANSFER, &second), 0);
    EXPECT_EQ(swdData(second), 0x3Eu) << std::hex << swdData(second);
    // 23 edges: eight bits written, the releasing turnaround, then eight and six bits read. The
    // first turnaround's clock is not in the sum.
    EXPECT_EQ(target.fallingEdges, 8 + 1 + 8 + 6) << "one clock cycle per bit and per turnaround clock";
}

INSTANTIATE_TEST_SUITE_P(Processors, BackendTest,
                         ::testing::Values(SwdBackend::Kabini, SwdBackend::SteppeEagle, SwdBackend::BandedKestrel),
                         [](const auto &info) { return fake::nameOf(info.param); });

class KabiniSetUpTest : public SwdTest
{ };

// A register with bit 0 set is no usable pin: set-up stops there and gives everything back.
TEST_F(KabiniSetUpTest, AnUnavailablePinStopsTheSetUp)
{
    const fake::SwdPinMap &pins = fake::pinMapOf(SwdBackend::Kabini);
    struct Case
    {
        uint32_t unavailable;
        size_t configuredBefore;
    };
    // The second number is the pin's place in the configuration order, and so the count of
    // registers written before set-up stops: direction is third, after clock and data out.
    for (const Case &c : {Case{pins.direction, 2}, Case{pins.clock, 0}, Case{pins.extraInputs[1], 7}}) {
        SCOPED_TRACE(c.unavailable);
        kernel.reset();
        chipset = std::make_unique<FakeChipset>(SwdBackend::Kabini);
        boot(SwdBackend::Kabini);
        chipset->setGpio(c.unavailable, 0x01);
        // configure_pins returns -EBUSY, but loading reports -ENODEV, as it does for the other
        // set-up failures tested on this fixture.
        EXPECT_EQ(loadModule(), -ENODEV);
        EXPECT_EQ(chipset->gpioWrites().size(), c.configuredBefore) << describe(chipset->gpioWrites());
        EXPECT_TRUE(kernel.logged("nerin-swd GPIO pin " + std::to_string(c.unavailable) + " not available\n"))
            << kernel.logText();
        EXPECT_TRUE(kernel.logged("nerin-swd failed to configure pins as gpio\n"));
        EXPECT_THAT(heldByProbe(), IsEmpty());
        EXPECT_THAT(kernel.memoryClaims(), IsEmpty());
        EXPECT_EQ(kernel.registeredCdev(), nullptr);
        kernel.unloadModule();
    }
}

// The base comes from power-management registers 0x24 to 0x27 and nowhere else; ports that read
// zero or all ones name no chipset, and set-up stops before it claims anything.
TEST_F(KabiniSetUpTest, TheBaseComesFromThePowerManagementRegisters)
{
    chipset = std::make_unique<FakeChipset>(SwdBackend::Kabini, 0xC0002000);
    for (int index = 0; index < 256; index++) {
        // 0x5A is no byte of 0xC0002000, so reading one of these registers in place of an upper
        // base byte would move the base.
        if (index < 0x24 || index > 0x27)
            chipset->pm[index] = 0x5A;
    }
    boot(SwdBackend::Kabini);
    ASSERT_EQ(loadModule(), 0) << kernel.logText();
    EXPECT_EQ(kernel.memoryClaims().front()->start, 0xC0002100u);
    kernel.unloadModule();

    for (uint8_t fill : {0x00, 0xFF}) {
        SCOPED_TRACE(fill);
        kernel.reset();
        chipset = std::make_unique<FakeChipset>(SwdBackend::Kabini);
        // Fills all index values, the base registers included: zeros give base 0, and ones give
        // 0xFFFFE000 after masking, the value that the message prints.
        chipset->pm.fill(fill);
        boot(SwdBackend::Kabini);
        EXPECT_EQ(loadModule(), -ENODEV);
        EXPECT_TRUE(kernel.logged(fill ? "nerin-swd no chipset GPIO block (base 0xffffe000)\n"
                                       : "nerin-swd no chipset GPIO block (base 0x00000000)\n"))
            << kernel.logText();
        EXPECT_THAT(kernel.memoryClaims(), IsEmpty());
        EXPECT_THAT(heldByProbe(), IsEmpty());
        EXPECT_EQ(kernel.registeredCdev(), nullptr);
        kernel.unloadModule();
    }
}

// The chipset's watchdog and SMBus drivers share the ports: one that holds them outright keeps
// the driver out.
TEST_F(KabiniSetUpTest, PortsHeldByAnotherDriverFailTheProbe)
{
    boot(SwdBackend::Kabini);
    // request_muxed_region waits for a holder that also asked for a muxed region but fails when
    // the holder did not, so the probe ends at its first byte.
    kernel.claimPorts(0xCD6, 2, "piix4_smbus", false);
    EXPECT_EQ(loadModule(), -ENODEV);
    EXPECT_TRUE(kernel.logged("nerin-swd ports 0xcd6 and 0xcd7 are in use\n")) << kernel.logText();
    EXPECT_THAT(heldByProbe(), IsEmpty());
    EXPECT_THAT(chipset->gpioWrites(), IsEmpty());
}

class SetUpFailureTest : public SwdTest, public ::testing::WithParamInterface<SwdBackend>
{ };

// A block that another driver holds, or a mapping that fails, stops the set-up with its message
// and leaves nothing claimed.
TEST_P(SetUpFailureTest, ClaimedOrUnmappableBlocksFailTheProbe)
{
    bool kabini = GetParam() == SwdBackend::Kabini;
    uint64_t gpio = gpioAddress(GetParam());
    struct Case
    {
        const char *name;
        std::function<void(fake::Kernel &)> arrange;
        std::string message;
    };
    std::vector<Case> cases = {
        {"GPIO block held", [&](fake::Kernel &k) { k.claimMemory(gpio, 16, "other"); },
         "nerin-swd mmio address 0x" + hex(gpio) + " already in use\n"},
        {"GPIO block unmappable", [](fake::Kernel &k) { k.failCall("ioremap"); },
         "nerin-swd failed to get gpiobase address\n"},
    };
    if (kabini) {
        uint64_t iomux = FakeChipset::kKabiniBase + FakeChipset::kKabiniIomux;
        // Holds just the last byte of the IOMUX block, so the driver's claim has to reach that far
        // to collide. iomux is captured by value because it goes out of scope before the cases
        // run.
        cases.push_back({"IOMUX block held", [=](fake::Kernel &k) { k.claimMemory(iomux + 0xFF, 1, "other"); },
                         "nerin-swd mmio address 0x" + hex(iomux) + " already in use\n"});
        // Occurrences count from zero: 1 lets the GPIO block's mapping succeed and fails the
        // second one.
        cases.push_back({"IOMUX block unmappable", [](fake::Kernel &k) { k.failCall("ioremap", 1); },
                         "nerin-swd failed to get iomuxbase address\n"});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kernel.reset();
        chipset = std::make_unique<FakeChipset>(GetParam());
        boot(GetParam());
        c.arrange(kernel);
        EXPECT_EQ(loadModule(), -ENODEV);
        EXPECT_TRUE(kernel.logged(c.message)) << kernel.logText();
        EXPECT_THAT(heldByProbe(), IsEmpty());
        EXPECT_EQ(kernel.registeredCdev(), nullptr);
        // Holds for the IOMUX cases too, since both blocks are claimed and mapped before the first
        // pin register is written.
        EXPECT_THAT(chipset->gpioWrites(), IsEmpty());
        kernel.unloadModule();
    }
}

// Fails each fallible call of a good probe in turn: the probe fails with -ENODEV (-ENOMEM for the
// record itself) and leaves nothing held but the platform driver and device.
TEST_P(SetUpFailureTest, AFailureAtAnyStepLeavesNothingBehind)
{
    // A first run without failures records which fallible calls a good load makes; the list is
    // copied out before the resets below.
    boot(GetParam());
    ASSERT_EQ(loadModule(), 0);
    std::vector<std::string> calls = kernel.fallibleCalls();
    kernel.unloadModule();
    int failedProbes = 0;
    for (size_t i = 0; i < calls.size(); i++) {
        // rfind with position 0 tests for a prefix. The platform calls register the driver and
        // device around the probe, so they are not steps of the probe itself.
        if (calls[i].rfind("platform_", 0) == 0)
            continue;
        // Counts earlier calls of the same name, which gives the zero-based occurrence that
        // failCall takes: the second ioremap in the list gets 1.
        int occurrence = static_cast<int>(std::count(calls.begin(), calls.begin() + i, calls[i]));
        SCOPED_TRACE(calls[i] + " #" + std::to_string(occurrence));
        kernel.reset();
        chipset = std::make_unique<FakeChipset>(GetParam());
        boot(GetParam());
        kernel.failCall(calls[i], occurrence);
        int result = loadModule();
        EXPECT_EQ(result, calls[i] == "kzalloc" ? -ENOMEM : -ENODEV);
        failedProbes += result != 0;
        EXPECT_THAT(heldByProbe(), IsEmpty());
        EXPECT_THAT(kernel.memoryClaims(), IsEmpty());
        EXPECT_EQ(kernel.registeredCdev(), nullptr);
        EXPECT_EQ(kernel.nodeDevice, nullptr);
        kernel.unloadModule();
        // After unloading, the platform driver and device must be gone as well, which the checks
        // before it leave aside.
        EXPECT_THAT(kernel.held(), IsEmpty());
    }
    // Guards against a short or empty call list, with which the loop would pass without failing a
    // probe. Kabini makes more calls, for its ports and its second block.
    EXPECT_GE(failedProbes, GetParam() == SwdBackend::Kabini ? 10 : 7);
}

INSTANTIATE_TEST_SUITE_P(Processors, SetUpFailureTest,
                         ::testing::Values(SwdBackend::Kabini, SwdBackend::SteppeEagle, SwdBackend::BandedKestrel),
                         [](const auto &info) { return fake::nameOf(info.param); });

} // namespace
