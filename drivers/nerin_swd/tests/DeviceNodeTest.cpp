// The module, its platform device and its node: registration, the node's mode and parent, the
// request dispatch and its refusals, requests without a back-end, and two callers at once.

#include "SwdFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

using fake::SwdBackend;
using ::testing::IsEmpty;

class DeviceNodeTest : public SwdTest
{
protected:
    // Loads the module over a Steppe Eagle chipset and opens the node.
    fake::OpenFile &ready()
    {
        // The processor and its registers have to be in place before loading, since loading runs
        // the probe.
        boot(SwdBackend::SteppeEagle);
        // Throws because the fatal gtest assertions need a function returning void; the exception
        // fails the test just as well.
        if (loadModule() != 0)
            throw std::runtime_error("probe failed: " + kernel.logText());
        // Drops the writes recorded up to here, so that gpioWrites() later shows what the requests
        // did and can be expected to be empty after a refusal.
        chipset->clearWrites();
        return open();
    }
};

TEST_F(DeviceNodeTest, ModuleRegistersItsDriverDeviceAndNode)
{
    boot(SwdBackend::SteppeEagle);
    ASSERT_EQ(loadModule(), 0);
    EXPECT_EQ(kernel.log().front(), "nerin-swd NERIN SWD Driver v0.1\n");
    platform_driver *driver = kernel.platformDriver(kSwdDevice);
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(driver->driver.suppress_bind_attrs) << "an unbind would free the record under an open file";
    platform_device *pdev = kernel.platformDevice(kSwdDevice);
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(pdev->id, PLATFORM_DEVID_NONE);
    EXPECT_TRUE(kernel.platformBound(kSwdDevice));

    EXPECT_EQ(kernel.nodeName, kSwdNode);
    EXPECT_EQ(kernel.nodeParent, &pdev->dev);
    EXPECT_STREQ(kernel.nodeClass()->name, kSwdNode);
    EXPECT_EQ(kernel.nodeMode(), 0600) << "the node drives chipset pins: for its owner only";
    // A superset, because the probe holds further objects besides these three.
    EXPECT_THAT(kernel.held(), ::testing::IsSupersetOf({"chrdev region", "cdev", "class nerin-swd"}));

    // Unloaded here, not left to TearDown, so that the binding can be checked as well; TearDown
    // then calls unloadModule() a second time.
    kernel.unloadModule();
    EXPECT_THAT(kernel.held(), IsEmpty());
    EXPECT_FALSE(kernel.platformBound(kSwdDevice));
}

TEST_F(DeviceNodeTest, DispatchRefusesWhatIsNotOneOfItsRequests)
{
    fake::OpenFile &file = ready();
    nerin_swd_transfer transfer = swdTransfer(4, NERIN_SWD_MODE_READ_FIRST, 0x0F);
    struct Case
    {
        const char *name;
        unsigned int cmd;
        long result;
        const char *message;
    };
    // A wrong type letter gives -ENOTTY, while the right letter with a wrong number, size or
    // direction gives -EINVAL, because the whole command word is compared. The log shows that word
    // as a signed int: -1073319982 is 0xC0066FD2, made of read and write, size 6, 'o' (0x6F) and
    // number 0xD2.
    const Case cases[] = {
        {"another type letter", _IOWR('x', 0xD0, nerin_swd_transfer), -ENOTTY,
         "nerin-swd Error: magic number not correct.\n"},
        {"the FPGA board's type letter, but another number", _IOWR('o', 0xD2, nerin_swd_transfer), -EINVAL,
         "nerin-swd cmd -1073319982 unknown\n"},
        {"a transfer number with a turnaround's size", _IOWR('o', 0xD0, nerin_swd_turnaround), -EINVAL,
         "nerin-swd cmd -1073582128 unknown\n"},
        {"only reading", _IOR('o', 0xD0, nerin_swd_transfer), -EINVAL, "nerin-swd cmd -2147061808 unknown\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(file.ioctl(c.cmd, &transfer), c.result);
        EXPECT_TRUE(kernel.logged(c.message)) << kernel.logText();
    }
    // One transfer served all the cases, so this covers every refusal: nothing was sampled into
    // it.
    EXPECT_EQ(swdData(transfer), 0x0Fu);
    EXPECT_THAT(chipset->gpioWrites(), IsEmpty()) << "no pin touched";
}

TEST_F(DeviceNodeTest, FaultingCopiesInBothDirections)
{
    fake::OpenFile &file = ready();
    nerin_swd_transfer transfer = swdTransfer(4, NERIN_SWD_MODE_READ_FIRST, 0x0F);
    // Lets 3 of the transfer's 6 bytes through; the driver logs the 3 that are left over.
    kernel.limitNextCopy(3);
    EXPECT_EQ(file.ioctl(NERIN_SWD_IOC_TRANSFER, &transfer), -EFAULT);
    EXPECT_TRUE(kernel.logged("nerin-swd Error: some bytes could not be copied from user (returned 3).\n"))
        << kernel.logText();
    nerin_swd_turnaround turnaround{1, NERIN_SWD_TAKE_LINE};
    kernel.limitNextCopy(1);
    EXPECT_EQ(file.ioctl(NERIN_SWD_IOC_TURNAROUND, &turnaround), -EFAULT);
    EXPECT_TRUE(kernel.logged("nerin-swd Error: some bytes could not be copied from user (returned 1).\n"));
    EXPECT_THAT(chipset->gpioWrites(), IsEmpty()) << "no pin touched before the request is in";

    // The second argument lets one copy pass, the copy in, so the fault meets the copy back. No
    // byte gets through there, hence the 6 in the message.
    kernel.limitNextCopy(0, 1);
    EXPECT_EQ(file.ioctl(NERIN_SWD_IOC_TRANSFER, &transfer), -EFAULT);
    EXPECT_TRUE(kernel.logged("nerin-swd Error: some bytes could not be copied to user (returned 6).\n"))
        << kernel.logText();
    // Three writes per bit: clock low, data out, clock high. The sampling is a read and is not
    // counted, so 4 bits make 12.
    EXPECT_EQ(chipset->gpioWrites().size(), 4u * 3) << "the bits were clocked";

    // Writes and turnarounds give nothing back: the fault armed for a copy back stays unused
    // and meets the next request's copy in.
    nerin_swd_transfer write = swdTransfer(2, NERIN_SWD_MODE_WRITE, 0x3);
    kernel.limitNextCopy(0, 1);
    EXPECT_EQ(file.ioctl(NERIN_SWD_IOC_TRANSFER, &write), 0);
    EXPECT_EQ(file.ioctl(NERIN_SWD_IOC_TRANSFER, &write), -EFAULT);
    kernel.limitNextCopy(0, 1);
    EXPECT_EQ(file.ioctl(NERIN_SWD_IOC_TURNAROUND, &turnaround), 0);
    EXPECT_EQ(file.ioctl(NERIN_SWD_IOC_TURNAROUND, &turnaround), -EFAULT);
}

TEST_F(DeviceNodeTest, TransfersOfMoreThan32BitsAreRefusedUntouched)
{
    fake::OpenFile &file = ready();
    // The first count above the limit and the largest that the 8-bit field can hold.
    for (uint8_t bits : {33, 255}) {
        nerin_swd_transfer transfer = swdTransfer(bits, NERIN_SWD_MODE_READ_FIRST, 0xDEADBEEF);
        EXPECT_EQ(file.ioctl(NERIN_SWD_IOC_TRANSFER, &transfer), -EINVAL);
        EXPECT_EQ(swdData(transfer), 0xDEADBEEFu);
        EXPECT_TRUE(kernel.logged("nerin-swd do_spi " + std::to_string(bits) + " bits is too many, max 32\n"));
    }
    EXPECT_THAT(chipset->gpioWrites(), IsEmpty());
    // The limit itself is still accepted.
    nerin_swd_transfer all = swdTransfer(32, NERIN_SWD_MODE_WRITE, 0);
    EXPECT_EQ(file.ioctl(NERIN_SWD_IOC_TRANSFER, &all), 0);
}

TEST_F(DeviceNodeTest, ASignalWhileWaitingForTheLockEndsTheRequest)
{
    fake::OpenFile &file = ready();
    nerin_swd_transfer transfer = swdTransfer(8, NERIN_SWD_MODE_WRITE, 0xFF);
    // The signal is pending from the start. No other caller holds the lock here, yet the request
    // must still end with -ERESTARTSYS before it touches a pin.
    kernel.signalAfterTicks(0);
    EXPECT_EQ(file.ioctl(NERIN_SWD_IOC_TRANSFER, &transfer), -ERESTARTSYS);
    EXPECT_THAT(chipset->gpioWrites(), IsEmpty());
}

// Without a back-end the node is there but has no pins: every request is refused, whatever it
// is, and the first refusal is logged once.
TEST_F(DeviceNodeTest, WithoutABackEndEveryRequestIsRefused)
{
    // The fields are family, vendor and model. One entry is another vendor's processor, the other
    // an AMD family without a back-end.
    const cpuinfo_x86 processors[] = {{0x06, X86_VENDOR_INTEL, 0x55}, {0x0F, X86_VENDOR_AMD, 0x6B}};
    for (const cpuinfo_x86 &cpu : processors) {
        SCOPED_TRACE(std::to_string(cpu.x86_vendor) + "/" + std::to_string(cpu.x86));
        // SetUp resets the kernel once per test, but the log count below needs an empty log for
        // each processor.
        kernel.reset();
        boot_cpu_data = cpu;
        ASSERT_EQ(loadModule(), 0);
        EXPECT_EQ(kernel.nodeName, kSwdNode);
        EXPECT_EQ(kernel.nodeMode(), 0600);
        EXPECT_THAT(kernel.memoryClaims(), IsEmpty());
        fake::OpenFile &file = open();
        nerin_swd_transfer transfer = swdTransfer(3, NERIN_SWD_MODE_READ_FIRST, 0x5);
        nerin_swd_turnaround turnaround{1, NERIN_SWD_TAKE_LINE};
        EXPECT_EQ(file.ioctl(NERIN_SWD_IOC_TRANSFER, &transfer), -ENODEV);
        EXPECT_EQ(file.ioctl(NERIN_SWD_IOC_TURNAROUND, &turnaround), -ENODEV);
        // The missing back-end is checked before the command: this type letter gives -ENOTTY when
        // there are pins, but -ENODEV here.
        EXPECT_EQ(file.ioctl(_IOWR('x', 0xD0, nerin_swd_transfer), &transfer), -ENODEV);
        EXPECT_EQ(file.ioctl(_IOWR('o', 0xD7, nerin_swd_transfer), &transfer), -ENODEV);
        transfer.bit_count = 33;
        EXPECT_EQ(file.ioctl(NERIN_SWD_IOC_TRANSFER, &transfer), -ENODEV);
        // The null pointer must give -ENODEV and not -EFAULT, which shows that the request is
        // refused before its argument is copied in.
        EXPECT_EQ(file.ioctl(NERIN_SWD_IOC_TRANSFER, (void *)nullptr), -ENODEV);
        EXPECT_EQ(swdData(transfer), 0x5u);
        const std::vector<std::string> &log = kernel.log();
        // Six requests were refused above, but the message may appear once.
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const std::string &line) { return line.find("requests refused") != line.npos; }),
                  1)
            << kernel.logText();
        EXPECT_TRUE(kernel.logged("nerin-swd Error: no GPIO back-end for processor family 0x" +
                                  std::string(cpu.x86 == 6 ? "6 model 0x55" : "f model 0x6b")))
            << kernel.logText();
        // The file is closed before the module goes, in the same order as in TearDown. The
        // reference to it is dead from here on.
        files.clear();
        kernel.unloadModule();
    }
}

// Two callers each clock whole transfers: the pin sequence of one never lands inside the
// other's, and each target bit stream arrives whole.
TEST_F(DeviceNodeTest, TwoCallersNeverInterleaveOnThePins)
{
    boot(SwdBackend::SteppeEagle);
    ASSERT_EQ(loadModule(), 0);
    std::mutex lock;
    std::vector<std::pair<std::thread::id, int>> clockEdges; // (caller, data out at the rising edge)
    bool clock = false;
    const fake::SwdPinMap &pins = chipset->pins();
    // The chipset calls this on the thread that writes the register, so the thread id tells whose
    // request is on the pins.
    chipset->onWrite = [&](uint32_t offset) {
        if (offset != pins.clock)
            return;
        bool level = chipset->driven(pins.clock);
        std::lock_guard<std::mutex> guard(lock);
        // A bit counts at the change from low to high. Data out is settled by then, because a
        // transfer sets it between the falling and the rising edge.
        if (level && !clock)
            clockEdges.emplace_back(std::this_thread::get_id(), chipset->driven(pins.dataOut));
        clock = level;
    };
    constexpr int kTransfers = 300;
    // Each caller has its own file, opened and closed here: only the requests run in parallel.
    auto caller = [&](fake::OpenFile *file, uint32_t pattern) {
        for (int i = 0; i < kTransfers; i++) {
            nerin_swd_transfer transfer = swdTransfer(32, NERIN_SWD_MODE_WRITE, pattern);
            if (file->ioctl(NERIN_SWD_IOC_TRANSFER, &transfer) != 0)
                ADD_FAILURE() << "transfer refused";
        }
    };
    // The reference stays good after the second open(), because the fixture's vector holds
    // pointers and moves those, not the files.
    fake::OpenFile &first = open();
    fake::OpenFile &second = open();
    // One caller sends just ones and the other just zeros, so a single foreign bit inside a
    // transfer shows up in the data as well.
    std::thread ones(caller, &first, 0xFFFFFFFFu);
    std::thread zeros(caller, &second, 0x00000000u);
    ones.join();
    zeros.join();
    // The hook refers to locals of this test, while the chipset lives on until TearDown has
    // unloaded the module.
    chipset->onWrite = nullptr;

    // 2 callers with 300 transfers of 32 bits make 19200 rising edges; a lost or extra edge would
    // also shift the groups below.
    ASSERT_EQ(clockEdges.size(), 2u * kTransfers * 32);
    // Takes the edges in groups of 32, one transfer each. The first edge of a group sets the
    // caller and the level that the rest must match, while the order of whole transfers is left
    // open.
    for (size_t start = 0; start < clockEdges.size(); start += 32) {
        std::thread::id who = clockEdges[start].first;
        int bit = clockEdges[start].second;
        for (size_t i = start; i < start + 32; i++) {
            ASSERT_EQ(clockEdges[i].first, who) << "another caller's clock inside the transfer at edge " << i;
            ASSERT_EQ(clockEdges[i].second, bit) << "another caller's data inside the transfer at edge " << i;
        }
    }
}

} // namespace
