// The device node "/dev/nerin_pcie": resource requests, register access, DMA transfers on the
// main engine, push rings, mmap and poll, through the driver's file operations on a simulated
// board.

#include "DriverFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

using ::testing::IsEmpty;

namespace {

// Runs the driver's ioctl, mmap, poll and release paths against a simulated kernel and board, and
// checks return codes, log texts, memory contents and what stays allocated. A test typically opens
// files, requests a resource for each, sets how an engine behaves and advances simulated time so
// that completions arrive. The later tests unplug the board while files are open and then check
// that those files refuse further work and that their memory is released once. Where memory has to
// outlive its file, the test names it in allowedHeld.
class DeviceNodeTest : public DriverTest
{
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        // A fatal failure here makes googletest skip the test body, so tests can rely on a plugged
        // board.
        ASSERT_EQ(plugBoard(0xE005), 0);
    }

    long readRegister(fake::OpenFile &file, uint32_t offset, uint32_t *value)
    {
        // The recognisable start value shows whether a read really delivered something; it is
        // handed to the caller even when the ioctl fails.
        nerin_register_access access{offset, 0xDEADBEEF};
        long result = file.ioctl(NERIN_IOC_READ_REGISTER, &access);
        *value = access.value;
        return result;
    }
    long writeRegister(fake::OpenFile &file, uint32_t offset, uint32_t value)
    {
        nerin_register_access access{offset, value};
        return file.ioctl(NERIN_IOC_WRITE_REGISTER, &access);
    }
    // On the memory side the address is an offset into the file's own buffer, on the other side a
    // board address. Which of source and destination is which depends on direction.
    long transfer(fake::OpenFile &file, uint32_t length, uint32_t direction, uint64_t source, uint64_t destination)
    {
        nerin_dma_transfer t{length, direction, source, destination};
        return file.ioctl(NERIN_IOC_DMA_TRANSFER, &t);
    }
    // A DMA buffer of size bytes, mapped: its CPU address.
    uint8_t *dmaBuffer(fake::OpenFile &file, uint32_t size)
    {
        // EXPECT rather than ASSERT, since ASSERT needs a function that returns void. After a
        // failed mmap the result is null, which is why callers check it.
        EXPECT_EQ(request(file, dmaRequest(size)), 0);
        void *mapped = nullptr;
        EXPECT_EQ(file.mmap(size, 0, &mapped), 0);
        return static_cast<uint8_t *>(mapped);
    }
    // On success *index receives the number of the ring buffer that this push fills.
    long startPush(fake::OpenFile &file, uint32_t *index) { return file.ioctl(NERIN_IOC_START_PUSH, index); }
    // A ring of two 8 KiB buffers in slot 2 whose first push runs for a second.
    void startALongPush(fake::OpenFile &file)
    {
        // An ASSERT leaves only this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
        // to end the test as well.
        ASSERT_EQ(request(file, ringRequest(2, 8192, 2)), 0);
        // Must be set before the start, so that the push is still running when the test closes the
        // file or unplugs the board.
        pushEngine(2).transferUs = 1'000'000;
        uint32_t index = 0;
        ASSERT_EQ(startPush(file, &index), 0);
        ASSERT_TRUE(pushEngine(2).running());
    }
    // A mapped DMA buffer whose transfer timed out with an engine that cannot be stopped.
    void timeOutATransferThatCannotBeStopped(fake::OpenFile &file)
    {
        ASSERT_NE(dmaBuffer(file, 4096), nullptr);
        // All three switches are set before the transfer because the time-out and the attempt to
        // stop the engine both happen inside the one ioctl below.
        mainEngine().completes = false;
        mainEngine().dispatcherStopWorks = false;
        mainEngine().prefetcherResetWorks = false;
        EXPECT_EQ(transfer(file, 64, NERIN_DMA_DEVICE_TO_MEMORY, kBoardAddress, 0), -ETIMEDOUT);
    }
    // A ring in slot 0 whose push neither completes nor stops.
    void startAPushThatCannotBeStopped(fake::OpenFile &file)
    {
        ASSERT_EQ(request(file, ringRequest(0, 4096, 2)), 0);
        pushEngine(0).completes = false;
        uint32_t index = 0;
        ASSERT_EQ(startPush(file, &index), 0);
        // Stopping is disabled only after the start, so the push begins normally and the later
        // close or removal is what meets the stubborn engine.
        pushEngine(0).dispatcherStopWorks = false;
        pushEngine(0).prefetcherResetWorks = false;
    }
    // The long push was stopped: it never writes into the ring, which is freed now.
    void expectTheLongPushStopped()
    {
        EXPECT_FALSE(pushEngine(2).running());
        // Two seconds is twice the length of the push, so an engine that was still running would
        // have completed and been counted.
        kernel.advanceUs(2'000'000);
        EXPECT_EQ(pushEngine(2).completions(), 0) << "no write into the freed ring";
    }
    // Gives the byte count of the last finished push; a test that wants a new count first advances
    // time past the completion.
    uint32_t pushStatus(fake::OpenFile &file)
    {
        uint32_t bytes = 0;
        EXPECT_EQ(file.ioctl(NERIN_IOC_PUSH_STATUS, &bytes), 0);
        return bytes;
    }
};

TEST_F(DeviceNodeTest, NodeIsForItsOwnerOnly)
{
    EXPECT_EQ(kernel.nodeName, "nerin_pcie");
    EXPECT_STREQ(kernel.nodeClass()->name, "nerin_pcie");
    EXPECT_EQ(kernel.nodeMode(), 0600);
}

// A request has to match in magic letter, number and argument size. A mismatch in any of the three
// gives -ENOTTY.
TEST_F(DeviceNodeTest, RequestNumbersOutsideTheSetAreRefused)
{
    fake::OpenFile &file = open();
    uint32_t word = 0;
    EXPECT_EQ(file.ioctl(_IOWR('x', 0xB0, nerin_resource_request), &word), -ENOTTY);
    EXPECT_TRUE(kernel.logged("nerin_pcie Error: magic number not correct.\n"));
    unsigned int unknown = _IOWR('o', 0xB7, __u32);
    EXPECT_EQ(file.ioctl(unknown, &word), -ENOTTY) << "an unknown request is no success";
    EXPECT_TRUE(kernel.logged("nerin_pcie Warning: Unhandled ioctl " + std::to_string(unknown) + "\n"));
    // _IOWR encodes the argument size in the request number, so 0xB0 with a __u32 is a different
    // request from 0xB0 with a nerin_resource_request.
    EXPECT_EQ(file.ioctl(_IOWR('o', 0xB0, __u32), &word), -ENOTTY) << "the right number with another size";
}

TEST_F(DeviceNodeTest, CpuInformationNeedsNoResource)
{
    // The board is plugged again so that the driver starts with the CPU data set below; the
    // engines of the first board are dropped with it.
    kernel.unplug();
    engines.clear();
    boot_cpu_data = cpuinfo_x86{0x16, X86_VENDOR_AMD, 0x30};
    ASSERT_EQ(plugBoard(0xE005), 0);
    fake::OpenFile &file = open();
    // None of the expected values is 9, so a field that the driver left alone would be noticed.
    nerin_cpu_info info{9, 9, 9};
    EXPECT_EQ(file.ioctl(NERIN_IOC_CPU_INFO, &info), 0);
    EXPECT_EQ(info.vendor, 2);
    EXPECT_EQ(info.family, 0x16);
    EXPECT_EQ(info.model, 0x30);
}

// A second request is refused whatever its kind, and the refusal must not disturb the window that
// the file already holds.
TEST_F(DeviceNodeTest, AFileHoldsOneResource)
{
    fake::OpenFile &file = open();
    ASSERT_EQ(request(file, windowRequest(0, 0x1000, 0x100)), 0);
    EXPECT_EQ(request(file, dmaRequest(4096)), -1);
    EXPECT_TRUE(kernel.logged("there is already a resource allocated to this file descriptor"));
    uint32_t value;
    EXPECT_EQ(readRegister(file, 0, &value), 0) << "the first resource is intact";
}

TEST_F(DeviceNodeTest, RequestsThatNameNoResourceAreRefused)
{
    // Some cases sit right at an edge. Offset 0xFFFFF0 plus 0x20 ends at 0x1000010, 16 bytes past
    // BAR 0. Offset 0x10001 is refused in BAR 5 even with size 0. 0xFFFFFFFFFFFFFF00 plus 0x200
    // would wrap to 0x100 and look valid if the end were computed by adding. The last ring has an
    // acceptable slot and count but needs 8 * 40 MiB = 320 MiB in total.
    struct
    {
        const char *name;
        nerin_resource_request req;
        long expected;
    } cases[] = {
        {"unknown kind",
         [] {
             nerin_resource_request r = dmaRequest(4096);
             r.kind = 3;
             return r;
         }(),
         -EINVAL},
        {"BAR 6", windowRequest(6, 0, 0x100), -1},
        {"BAR 1 is not used", windowRequest(1, 0, 0x100), -1},
        {"window beyond the end of BAR 0", windowRequest(0, 0xFFFFF0, 0x20), -EINVAL},
        {"window offset beyond BAR 5", windowRequest(5, 0x10001, 0), -EINVAL},
        {"window whose end wraps", windowRequest(0, 0xFFFFFFFFFFFFFF00ull, 0x200), -EINVAL},
        {"DMA buffer above the limit", dmaRequest(NERIN_MAX_DMA_BUFFER_BYTES + 1), -EINVAL},
        {"push slot 3", ringRequest(3, 4096, 2), -EINVAL},
        {"push slot far out", ringRequest(0x80000000u, 4096, 2), -EINVAL},
        {"empty push buffers", ringRequest(0, 0, 2), -1},
        {"no push buffers", ringRequest(0, 4096, 0), -1},
        {"push buffer above the limit", ringRequest(0, NERIN_MAX_PUSH_BUFFER_BYTES + 1, 2), -EINVAL},
        {"too many push buffers", ringRequest(0, 4096, NERIN_MAX_PUSH_BUFFERS + 1), -EINVAL},
        {"push ring above the limit", ringRequest(0, 40u << 20, 8), -EINVAL},
    };
    for (const auto &c : cases) {
        // A new file for each case, so that one wrongly accepted request cannot make the following
        // ones fail for holding a resource already.
        fake::OpenFile &file = open();
        EXPECT_EQ(request(file, c.req), c.expected) << c.name;
        uint32_t value;
        // -ENXIO is the answer for a file without any resource, which tells it apart from the -1
        // for a resource of the wrong kind.
        EXPECT_EQ(readRegister(file, 0, &value), -ENXIO) << c.name << ": nothing attached";
    }
    files.clear();
    // The refusals left no slot taken and nothing allocated.
    fake::OpenFile &ring = open();
    // Several refused cases named slot 0, so success here shows that none of them kept it.
    EXPECT_EQ(request(ring, ringRequest(0, 4096, 2)), 0);
    fake::OpenFile &window = open();
    // 0xFFFF00 + 0x100 is 0x1000000, exactly the end of the BAR: a window may touch the end but
    // not cross it.
    EXPECT_EQ(request(window, windowRequest(0, 0xFFFF00, 0x100)), 0) << "the last bytes of BAR 0";
}

// Runs sequences of inserts through add_bar_resource so that each of its three overlap messages
// appears, then checks that a closed window's range can be taken again.
TEST_F(DeviceNodeTest, WindowsOfOneBarDoNotOverlap)
{
    struct Window
    {
        uint64_t offset;
        uint32_t size;
        long expected;
    };
    // Each sequence starts with an empty list. In the first, 0x0F0 lies inside the window at 0x000
    // and fails against its lower neighbour, while a second window at 0x100 has nothing above it
    // and fails against the last entry. In the third, 0x080 with size 0x100 reaches past 0x100 and
    // fails at its top end, and 0x200 only touches the end of the first window and fits. In the
    // fourth, 0x200 exactly fills the gap between two windows.
    const std::vector<std::vector<Window>> sequences = {
        {{0x100, 0x100, 0}, {0x000, 0x100, 0}, {0x0F0, 0x20, -1}, {0x100, 0x10, -1}, {0x200, 0x100, 0}},
        {{0x000, 0x100, 0}, {0x100, 0x100, 0}, {0x0F0, 0x20, -1}, {0x180, 0x10, -1}},
        {{0x100, 0x100, 0}, {0x080, 0x100, -1}, {0x180, 0x100, -1}, {0x000, 0x400, -1}, {0x200, 0x10, 0}},
        {{0x300, 0x100, 0}, {0x100, 0x100, 0}, {0x200, 0x100, 0}, {0x1FF, 0x2, -1}},
    };
    const char *messages[] = {"bottom end of requested resource overlaps last resource in BAR",
                              "at least the bottom end of requested resource overlaps another",
                              "top end of requested resource overlaps the resource above"};
    for (size_t s = 0; s < sequences.size(); s++) {
        for (const Window &w : sequences[s]) {
            // One file for each window, because a file holds a single resource.
            fake::OpenFile &file = open();
            EXPECT_EQ(request(file, windowRequest(2, w.offset, w.size)), w.expected)
                << "sequence " << s << ", window at " << w.offset;
        }
        // Closing the files removes their windows, so the next sequence finds BAR 2 free.
        files.clear();
    }
    for (const char *message : messages)
        EXPECT_TRUE(kernel.logged(message)) << message;
    EXPECT_TRUE(kernel.logged("nerin_pcie Error: could not allocate bar resource.\n"));

    // Closing a window frees its range; other BARs have lists of their own.
    fake::OpenFile &first = open();
    ASSERT_EQ(request(first, windowRequest(2, 0, 0x100)), 0);
    fake::OpenFile &otherBar = open();
    EXPECT_EQ(request(otherBar, windowRequest(3, 0, 0x100)), 0);
    // The range 0x000-0x0FF of BAR 2 becomes free here, which lets the identical request below
    // succeed.
    first.close();
    fake::OpenFile &again = open();
    EXPECT_EQ(request(again, windowRequest(2, 0, 0x100)), 0);
}

// Offsets in register requests count from the start of the window, not of the BAR.
TEST_F(DeviceNodeTest, RegisterAccessStaysInsideTheWindow)
{
    fake::OpenFile &file = open();
    ASSERT_EQ(request(file, windowRequest(0, 0x40000, 0x100)), 0);
    uint8_t *bar0 = kernel.bar(0);
    uint32_t stored = 0x12345678;
    // The window begins at 0x40000, so 0x400FC holds its last full word, reached through offset
    // 0xFC.
    std::memcpy(bar0 + 0x400FC, &stored, 4);

    uint32_t value = 0;
    EXPECT_EQ(readRegister(file, 0xFC, &value), 0) << "the last word";
    EXPECT_EQ(value, stored);
    EXPECT_EQ(writeRegister(file, 0x10, 0xCAFEF00D), 0);
    std::memcpy(&value, bar0 + 0x40010, 4);
    EXPECT_EQ(value, 0xCAFEF00Du);

    // 0xFD has only three bytes left in the window and 0x100 none. The two large values catch a
    // check that adds: 0xFFFFFFFD + 4 wraps to 1 in 32 bits and would seem to be inside.
    for (uint32_t offset : {0xFDu, 0x100u, 0xFFFFFFFFu, 0xFFFFFFFDu}) {
        EXPECT_EQ(readRegister(file, offset, &value), -EFAULT) << offset;
        EXPECT_EQ(writeRegister(file, offset, 1), -EFAULT) << offset;
    }
    EXPECT_TRUE(kernel.logged("tried to read beyond end of resource 0xfd in resource 0x40000, size 0x100."));
    EXPECT_TRUE(kernel.logged("tried to write beyond end of resource 0xfd in resource 0x40000, size 0x100."));

    fake::OpenFile &dma = open();
    ASSERT_EQ(request(dma, dmaRequest(4096)), 0);
    // Offset 0 would fit the 4096 bytes, so it is the kind of the resource that is refused here,
    // with -1 instead of -EFAULT.
    EXPECT_EQ(readRegister(dma, 0, &value), -1) << "not a register window";
    EXPECT_TRUE(kernel.logged("cannot use register access methods on non register 0x0 in resource 0x0, size 0x1000"));
}

TEST_F(DeviceNodeTest, ArgumentsThatCannotBeCopiedFail)
{
    fake::OpenFile &file = open();
    nerin_resource_request req = windowRequest(0, 0, 0x100);
    // Only 3 bytes of the 24-byte request are copied; the kernel's copy functions return the
    // number of bytes not copied, hence the 21 in the log.
    kernel.limitNextCopy(3);
    EXPECT_EQ(file.ioctl(NERIN_IOC_REQUEST_RESOURCE, &req), -EFAULT);
    EXPECT_TRUE(kernel.logged("nerin_pcie Error: some bytes could not be copied (returned 21).\n"));
    // The same file can still take a resource, so the failed copy left nothing attached to it.
    ASSERT_EQ(request(file, req), 0);
    nerin_register_access access{0, 0};
    kernel.limitNextCopy(0);
    EXPECT_EQ(file.ioctl(NERIN_IOC_READ_REGISTER, &access), -EFAULT);
}

// Sends a pattern to the board and fetches it back to another place in the same buffer, so that
// both directions and both offsets are checked.
TEST_F(DeviceNodeTest, DmaTransfersMoveDataBothWays)
{
    fake::OpenFile &file = open();
    uint8_t *buffer = dmaBuffer(file, 8192);
    ASSERT_NE(buffer, nullptr);
    // The pattern starts at byte 16 so that a transfer which ignored the buffer offset would send
    // the wrong bytes.
    for (int i = 0; i < 256; i++)
        buffer[16 + i] = static_cast<uint8_t>(i);

    EXPECT_EQ(transfer(file, 256, NERIN_DMA_MEMORY_TO_DEVICE, 16, kBoardAddress + 0x40), 0);
    EXPECT_EQ(mainEngine().completions(), 1);
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(mainEngine().board[kBoardAddress + 0x40 + i], i) << i;

    // Returns to offset 4096, well away from the original at 16-271, so the comparison below
    // cannot succeed on the untouched source bytes.
    EXPECT_EQ(transfer(file, 256, NERIN_DMA_DEVICE_TO_MEMORY, kBoardAddress + 0x40, 4096), 0);
    EXPECT_EQ(std::memcmp(buffer + 4096, buffer + 16, 256), 0);
    // A length equal to the buffer size at offset 0 is the largest transfer that passes the check.
    EXPECT_EQ(transfer(file, 8192, NERIN_DMA_DEVICE_TO_MEMORY, kBoardAddress, 0), 0) << "the whole buffer";
    EXPECT_EQ(mainEngine().completions(), 3);
}

TEST_F(DeviceNodeTest, TransfersNeverLeaveTheBuffer)
{
    // In the 4096-byte buffer, 4096 bytes at offset 16 and 32 bytes at 4080 both end at 4112, 16
    // too far. The wrapping offset plus 32 would come out as 0x10. Only a device-to-memory
    // transfer longer than the whole buffer gives -EFAULT; the same mistake in the other direction
    // gives -EINVAL.
    struct
    {
        const char *name;
        uint32_t length;
        uint32_t direction;
        uint64_t bufferOffset;
        long expected;
    } cases[] = {
        {"empty", 0, NERIN_DMA_MEMORY_TO_DEVICE, 0, -1},
        {"longer than the buffer into memory", 4097, NERIN_DMA_DEVICE_TO_MEMORY, 0, -EFAULT},
        {"past the end into memory", 4096, NERIN_DMA_DEVICE_TO_MEMORY, 16, -EINVAL},
        {"past the end out of memory", 32, NERIN_DMA_MEMORY_TO_DEVICE, 4080, -EINVAL},
        {"longer than the buffer out of memory", 8192, NERIN_DMA_MEMORY_TO_DEVICE, 0, -EINVAL},
        {"offset that wraps", 32, NERIN_DMA_MEMORY_TO_DEVICE, 0xFFFFFFFFFFFFFFF0ull, -EINVAL},
        {"offset past the buffer", 1, NERIN_DMA_DEVICE_TO_MEMORY, 4096, -EINVAL},
        {"exactly the last bytes", 16, NERIN_DMA_MEMORY_TO_DEVICE, 4080, 0},
        {"any other direction reads memory", 16, 7, 4080, 0},
    };
    fake::OpenFile &file = open();
    ASSERT_NE(dmaBuffer(file, 4096), nullptr);
    for (const auto &c : cases) {
        // The offset under test goes to whichever side is memory, and the fixed board address to
        // the other. Direction 7 is treated like memory-to-device, so its offset is the source.
        bool toMemory = c.direction == NERIN_DMA_DEVICE_TO_MEMORY;
        uint64_t source = toMemory ? kBoardAddress : c.bufferOffset;
        uint64_t destination = toMemory ? c.bufferOffset : kBoardAddress;
        EXPECT_EQ(transfer(file, c.length, c.direction, source, destination), c.expected) << c.name;
    }
    // Two cases expect 0; a higher count would mean that a refused transfer had reached the engine
    // before its range was checked.
    EXPECT_EQ(mainEngine().starts(), 2) << "only the transfers inside the buffer ran";
    EXPECT_TRUE(kernel.logged("DMA request (4097 bytes) was larger than the COM-side buffer available (4096 bytes)."));
}

// A file without a resource and a file with a register window both give -1, but with different log
// texts.
TEST_F(DeviceNodeTest, TransfersNeedADmaBuffer)
{
    fake::OpenFile &none = open();
    EXPECT_EQ(transfer(none, 16, 0, 0, kBoardAddress), -1);
    EXPECT_TRUE(kernel.logged("no DMA resource associated with this file descriptor"));
    fake::OpenFile &window = open();
    ASSERT_EQ(request(window, windowRequest(0, 0x100, 0x40)), 0);
    EXPECT_EQ(transfer(window, 16, 0, 0, kBoardAddress), -1);
    EXPECT_TRUE(kernel.logged("cannot use DMA access methods on a non-DMA resource 0x100, size 0x40."));
}

TEST_F(DeviceNodeTest, ImagesWithoutDmaRefuseDmaBuffers)
{
    kernel.unplug();
    engines.clear();
    // This image has no DMA. The buffer request is refused first, so the transfer afterwards fails
    // on a file that holds nothing.
    ASSERT_EQ(plugBoard(0xE308), 0);
    fake::OpenFile &file = open();
    EXPECT_EQ(request(file, dmaRequest(4096)), -1);
    EXPECT_TRUE(kernel.logged("nerin_pcie Error: image does not have DMA.\n"));
    EXPECT_EQ(transfer(file, 16, 0, 0, kBoardAddress), -1);
    fake::OpenFile &ring = open();
    EXPECT_EQ(request(ring, ringRequest(0, 4096, 2)), -1);
}

// After a time-out the engine must be stopped before the ioctl returns, since the caller may free
// the buffer next, and it must be usable again afterwards.
TEST_F(DeviceNodeTest, ATransferThatNeverCompletesTimesOutAndStopsTheEngine)
{
    fake::OpenFile &file = open();
    ASSERT_NE(dmaBuffer(file, 4096), nullptr);
    mainEngine().completes = false;
    // Simulated time, so the limit of two seconds below costs no real waiting.
    uint64_t before = kernel.nowUs();
    EXPECT_EQ(transfer(file, 64, NERIN_DMA_DEVICE_TO_MEMORY, kBoardAddress, 0), -ETIMEDOUT);
    EXPECT_FALSE(mainEngine().running());
    EXPECT_TRUE(kernel.logged("nerin_pcie Error: DMA transfer of 64 bytes timed out.\n"));
    EXPECT_LT(kernel.nowUs() - before, 2'000'000u) << "bounded by the time-out and the stop";

    mainEngine().completes = true;
    EXPECT_EQ(transfer(file, 64, NERIN_DMA_DEVICE_TO_MEMORY, kBoardAddress, 0), 0) << "the engine works again";
}

// Covers both places where a signal can arrive: while a transfer runs and before one is started.
TEST_F(DeviceNodeTest, ASignalEndsTheTransferWithEintrAfterStoppingTheEngine)
{
    fake::OpenFile &file = open();
    ASSERT_NE(dmaBuffer(file, 4096), nullptr);
    // Half a second is long enough for the signal, due after three ticks, to come in the middle of
    // the transfer.
    mainEngine().transferUs = 500'000;
    kernel.signalAfterTicks(3);
    EXPECT_EQ(transfer(file, 4096, NERIN_DMA_DEVICE_TO_MEMORY, kBoardAddress, 0), -EINTR);
    EXPECT_FALSE(mainEngine().running()) << "nothing writes into the buffer any more";
    file.close();
    // One second is past the end that the interrupted transfer would have had, so a completion
    // count of 0 shows that it was really stopped.
    kernel.advanceUs(1'000'000);
    EXPECT_EQ(mainEngine().completions(), 0);

    fake::OpenFile &other = open();
    ASSERT_NE(dmaBuffer(other, 4096), nullptr);
    kernel.signalAfterTicks(0);
    EXPECT_EQ(transfer(other, 16, 0, 0, kBoardAddress), -EINTR) << "a signal while waiting for the engine's turn";
    // The single start is the one of the first file: the second transfer was interrupted before it
    // reached the engine.
    EXPECT_EQ(mainEngine().starts(), 1);
}

// A busy engine must end the wait with -EBUSY, and the transfer must not be started on top of
// whatever keeps it busy.
TEST_F(DeviceNodeTest, AnEngineThatStaysBusyIsNotWaitedForEndlessly)
{
    fake::OpenFile &file = open();
    ASSERT_NE(dmaBuffer(file, 4096), nullptr);
    mainEngine().busyForever = true;
    EXPECT_EQ(transfer(file, 16, 0, 0, kBoardAddress), -EBUSY);
    EXPECT_TRUE(kernel.logged("nerin_pcie Error: main DMA engine stays busy.\n"));
    EXPECT_EQ(mainEngine().starts(), 0);
}

// When the stop fails, leaking the buffer is the chosen outcome: freed memory could be given to
// another user while the engine still writes to it.
TEST_F(DeviceNodeTest, ABufferThatAnEngineMayStillWriteIsNeverFreed)
{
    fake::OpenFile &file = open();
    ASSERT_NO_FATAL_FAILURE(timeOutATransferThatCannotBeStopped(file));
    EXPECT_TRUE(kernel.logged("nerin_pcie Error: main DMA engine did not stop"));
    file.close();
    EXPECT_TRUE(kernel.logged("DMA buffer stays allocated, the engine may still write to it."));
    // The buffer is meant to remain, so it is named as an expected leftover.
    allowedHeld = {"coherent "};
}

TEST_F(DeviceNodeTest, MmapOfADmaBuffer)
{
    // Offsets are in pages. Page 2 of an 8192-byte buffer starts exactly at its end. The huge page
    // number would lose its top bits when shifted into bytes. A 5000-byte buffer occupies two
    // pages, so 8192 bytes can be mapped although only 5000 were requested, but not 12288.
    struct
    {
        const char *name;
        uint32_t size;
        unsigned long length;
        unsigned long pgoff;
        int expected;
    } cases[] = {
        {"the whole buffer", 8192, 8192, 0, 0},
        {"its second page", 8192, 4096, 1, 0},
        {"longer than the buffer", 8192, 12288, 0, -1},
        {"offset at the end", 8192, 4096, 2, -1},
        {"offset past the end", 8192, 4096, 3, -1},
        {"offset that would wrap", 8192, 4096, ~0ul >> 4, -1},
        {"a size that is no whole number of pages", 5000, 8192, 0, 0},
        {"beyond its last page", 5000, 12288, 0, -1},
    };
    for (const auto &c : cases) {
        fake::OpenFile &file = open();
        ASSERT_EQ(request(file, dmaRequest(c.size)), 0);
        void *mapped = nullptr;
        EXPECT_EQ(file.mmap(c.length, c.pgoff, &mapped), c.expected) << c.name;
        if (c.expected == 0) {
            EXPECT_NE(mapped, nullptr);
        }
    }
    EXPECT_TRUE(kernel.logged("too small/large a memory span was requested (8192 bytes)."));
}

// Each refusal has a log text of its own, which shows which check was hit where the return value
// is -1 each time.
TEST_F(DeviceNodeTest, MmapRefusals)
{
    fake::OpenFile &none = open();
    EXPECT_EQ(none.mmap(4096), -1);
    EXPECT_TRUE(kernel.logged("no resource allocated for mmap."));
    fake::OpenFile &window = open();
    ASSERT_EQ(request(window, windowRequest(0, 0, 0x1000)), 0);
    EXPECT_EQ(window.mmap(4096), -1) << "register windows are not mapped";
    EXPECT_TRUE(kernel.logged("undefined/disallowed access type."));
    fake::OpenFile &empty = open();
    // A DMA buffer of size 0 is accepted as a resource but has no memory behind it, so the refusal
    // comes only at mmap.
    ASSERT_EQ(request(empty, dmaRequest(0)), 0);
    EXPECT_EQ(empty.mmap(4096), -1);
    EXPECT_TRUE(kernel.logged("no contiguous memory to mmap."));
    fake::OpenFile &failing = open();
    ASSERT_EQ(request(failing, dmaRequest(4096)), 0);
    // Here the checks pass and the mapping call itself fails, which is reported as -EAGAIN instead
    // of -1.
    kernel.failCall("dma_mmap_coherent");
    EXPECT_EQ(failing.mmap(4096), -EAGAIN);
    EXPECT_TRUE(kernel.logged("remap_pfn_range failed."));
}

// User space maps a whole ring by calling mmap once per buffer, always with page offset 0; the
// driver counts which buffer comes next.
TEST_F(DeviceNodeTest, EachMmapOfARingMapsTheNextBuffer)
{
    fake::OpenFile &file = open();
    ASSERT_EQ(request(file, ringRequest(2, 8192, 3)), 0);
    // A set, so that its size shows the addresses to be distinct.
    std::set<void *> buffers;
    for (int i = 0; i < 3; i++) {
        void *mapped = nullptr;
        ASSERT_EQ(file.mmap(8192, 0, &mapped), 0);
        buffers.insert(mapped);
    }
    EXPECT_EQ(buffers.size(), 3u);
    EXPECT_EQ(file.mmap(8192), -1);
    EXPECT_TRUE(kernel.logged("nerin_pcie Error: mmap called too many times\n"));

    fake::OpenFile &other = open();
    ASSERT_EQ(request(other, ringRequest(1, 4096, 2)), 0);
    // The position moves on even when the length is refused. After this call and one successful
    // mmap, both buffers of the ring count as used and the next call fails.
    EXPECT_EQ(other.mmap(8192), -1) << "too long";
    EXPECT_EQ(other.mmap(4096), 0) << "the refused call used up the first buffer";
    EXPECT_EQ(other.mmap(4096), -1);
}

// Follows five pushes through a ring of three buffers and checks poll, byte count, contents and
// index at each step.
TEST_F(DeviceNodeTest, PushesFillTheRingInTurn)
{
    fake::OpenFile &file = open();
    ASSERT_EQ(request(file, ringRequest(1, 8192, 3)), 0);
    std::vector<uint8_t *> buffers;
    for (int i = 0; i < 3; i++) {
        void *mapped = nullptr;
        ASSERT_EQ(file.mmap(8192, 0, &mapped), 0);
        buffers.push_back(static_cast<uint8_t *>(mapped));
    }
    // Shorter than the 8192-byte buffers, so the end of the packet and not the length in the
    // descriptor finishes each push.
    pushEngine(1).packetBytes = 5000;
    EXPECT_EQ(file.poll(), EPOLLIN) << "readable before the first push";
    std::vector<uint32_t> indices;
    for (int push = 0; push < 5; push++) {
        uint32_t index = 99;
        ASSERT_EQ(startPush(file, &index), 0);
        // Saved before the second start below, which is given the same variable.
        indices.push_back(index);
        EXPECT_EQ(file.poll(), 0u) << "not readable while the push runs";
        EXPECT_EQ(startPush(file, &index), -1) << "one push at a time";
        // Enough simulated time for the push to complete and its interrupt handler to clear
        // in_progress.
        kernel.advanceUs(100);
        EXPECT_EQ(file.poll(), EPOLLIN);
        EXPECT_EQ(pushStatus(file), 5000u) << "the packet ended the push early";
        // Byte 4999 is the last of the 5000 received. The simulated engine's fill value rises by
        // one with every push, so data left from an earlier round would not match.
        EXPECT_EQ(buffers[indices.back()][4999], 0x5A + push) << "the started buffer holds the packet";
        EXPECT_EQ(buffers[indices.back()][5000], 0) << "and nothing after it";
    }
    // The index advances before each start, so the first push fills buffer 1 and buffer 0 comes
    // third. The refused starts in between must not advance it, or numbers would be missing here.
    EXPECT_EQ(indices, (std::vector<uint32_t>{1, 2, 0, 1, 2}));
    EXPECT_TRUE(kernel.logged("nerin_pcie Error: transfer is already in progress.\n"));
}

// With a duration of 0 the completion runs inside the start. If in_progress were set only after
// the start, it would overwrite the completion and the push would seem to run for ever.
TEST_F(DeviceNodeTest, TransfersThatCompleteAsTheyStartAreSeenAsDone)
{
    fake::OpenFile &dma = open();
    ASSERT_NE(dmaBuffer(dma, 4096), nullptr);
    mainEngine().transferUs = 0;
    EXPECT_EQ(transfer(dma, 64, NERIN_DMA_MEMORY_TO_DEVICE, 0, kBoardAddress), 0);

    fake::OpenFile &ring = open();
    ASSERT_EQ(request(ring, ringRequest(0, 4096, 2)), 0);
    pushEngine(0).transferUs = 0;
    pushEngine(0).packetBytes = 12;
    uint32_t index = 0;
    ASSERT_EQ(startPush(ring, &index), 0);
    EXPECT_EQ(ring.poll(), EPOLLIN) << "the completion came before the start returned";
    EXPECT_EQ(pushStatus(ring), 12u);
}

// The successor of index 0 in a ring of one is 0 again, so each push overwrites the previous one.
TEST_F(DeviceNodeTest, ARingOfOneBufferAlwaysFillsBufferZero)
{
    fake::OpenFile &file = open();
    ASSERT_EQ(request(file, ringRequest(0, 4096, 1)), 0);
    for (int push = 0; push < 3; push++) {
        uint32_t index = 99;
        ASSERT_EQ(startPush(file, &index), 0);
        EXPECT_EQ(index, 0u);
        kernel.advanceUs(100);
    }
    EXPECT_EQ(pushStatus(file), 4096u) << "a stream longer than the buffer fills it";
}

// The slot's engine has one descriptor and one progress flag, which two rings could not share.
TEST_F(DeviceNodeTest, APushSlotBelongsToOneFile)
{
    fake::OpenFile &first = open();
    ASSERT_EQ(request(first, ringRequest(1, 4096, 2)), 0);
    fake::OpenFile &second = open();
    EXPECT_EQ(request(second, ringRequest(1, 4096, 2)), -1);
    EXPECT_TRUE(kernel.logged("nerin_pcie Error: slot 1 already in use.\n"));
    EXPECT_TRUE(kernel.logged("nerin_pcie Error: could not allocate resource.\n"));
    fake::OpenFile &otherSlot = open();
    EXPECT_EQ(request(otherSlot, ringRequest(2, 4096, 2)), 0);
    first.close();
    // The file refused earlier can simply try again: its failed request attached nothing.
    EXPECT_EQ(request(second, ringRequest(1, 4096, 2)), 0) << "closing frees the slot";
}

// Fails the ring request at two depths and then repeats it unchanged, which can succeed only if
// slot and memory were given back.
TEST_F(DeviceNodeTest, AFailedRingAllocationFreesWhatItTook)
{
    fake::OpenFile &file = open();
    // The number is how many calls succeed first, so the third of four buffers fails and two
    // allocated ones have to be freed.
    kernel.failCall("dma_alloc_coherent", 2);
    EXPECT_EQ(request(file, ringRequest(1, 4096, 4)), -1);
    EXPECT_TRUE(kernel.logged("couldn't allocate buffer for async push."));
    // Now the array that lists the buffers fails, before there is any buffer to free.
    kernel.failCall("kcalloc");
    EXPECT_EQ(request(file, ringRequest(1, 4096, 4)), -1);
    EXPECT_TRUE(kernel.logged("could not allocate async buffer list memory."));
    EXPECT_EQ(request(file, ringRequest(1, 4096, 4)), 0) << "the slot is free again";
}

// Push requests tell a file without a resource from one with the wrong kind by their log text;
// both return -1.
TEST_F(DeviceNodeTest, PushRequestsNeedARing)
{
    fake::OpenFile &none = open();
    uint32_t value = 0;
    EXPECT_EQ(startPush(none, &value), -1);
    EXPECT_TRUE(kernel.logged("no resource associated with this file descriptor."));
    fake::OpenFile &dma = open();
    ASSERT_EQ(request(dma, dmaRequest(4096)), 0);
    EXPECT_EQ(dma.ioctl(NERIN_IOC_PUSH_STATUS, &value), -1);
    EXPECT_TRUE(kernel.logged("cannot use async push methods on non async push resource."));
}

TEST_F(DeviceNodeTest, ABusyPushEngineIsNotStarted)
{
    fake::OpenFile &file = open();
    // Three buffers, so that index 2 at the end cannot be confused with a wrap back to 0.
    ASSERT_EQ(request(file, ringRequest(0, 4096, 3)), 0);
    pushEngine(0).busyForever = true;
    uint32_t index = 0;
    EXPECT_EQ(startPush(file, &index), -1);
    EXPECT_TRUE(kernel.logged("nerin_pcie Error: DMA appears busy.\n"));
    pushEngine(0).busyForever = false;
    ASSERT_EQ(startPush(file, &index), 0);
    // The index went from 0 to 1 in the refused call and to 2 in this one, so buffer 1 is skipped
    // without having been filled.
    EXPECT_EQ(index, 2u) << "the refused start advanced the index";
}

// Release has to stop the engine before it frees the ring, and must leave the slot in a state that
// the next file can use.
TEST_F(DeviceNodeTest, ClosingARingStopsItsEngineBeforeTheBuffersGo)
{
    fake::OpenFile &file = open();
    ASSERT_NO_FATAL_FAILURE(startALongPush(file));
    file.close();
    expectTheLongPushStopped();

    fake::OpenFile &next = open();
    uint32_t index = 0;
    ASSERT_EQ(request(next, ringRequest(2, 8192, 2)), 0);
    // The simulated engine still has the one-second duration from the long push; with it the push
    // below would not finish within 100 microseconds.
    pushEngine(2).transferUs = 50;
    // Readable means that no push is marked as running, so the stop cleared the flag which the
    // interrupted push had set.
    EXPECT_EQ(next.poll(), EPOLLIN);
    ASSERT_EQ(startPush(next, &index), 0) << "the slot's engine works for the next holder";
    kernel.advanceUs(100);
    EXPECT_EQ(pushStatus(next), 8192u);
}

// The counterpart for rings of the DMA buffer test: if the stop fails, the ring's memory is kept
// and the leak is logged.
TEST_F(DeviceNodeTest, ARingThatAnEngineMayStillWriteIsNeverFreed)
{
    fake::OpenFile &file = open();
    ASSERT_NO_FATAL_FAILURE(startAPushThatCannotBeStopped(file));
    file.close();
    EXPECT_TRUE(kernel.logged("push ring stays allocated, the engine may still write to it."));
    allowedHeld = {"coherent "};
}

TEST_F(DeviceNodeTest, PollWithoutARing)
{
    fake::OpenFile &none = open();
    // A file without a resource reports all event bits at once, so a poller wakes up immediately
    // instead of waiting for something that cannot come.
    EXPECT_EQ(none.poll(), ~0u) << "every event";
    EXPECT_TRUE(kernel.logged("no resource allocated for poll."));
    fake::OpenFile &window = open();
    ASSERT_EQ(request(window, windowRequest(0, 0, 0x10)), 0);
    // A resource that is not a ring reports no event at all, unlike a missing one.
    EXPECT_EQ(window.poll(), 0u);
    EXPECT_TRUE(kernel.logged("could not find resource to poll."));
}

TEST_F(DeviceNodeTest, WithoutPushEnginesRingsAreRefused)
{
    kernel.unplug();
    engines.clear();
    // Three kzalloc calls of the probe succeed and the fourth fails. Plugging the board still
    // returns 0, so losing the push engines does not stop the driver from loading.
    kernel.failCall("kzalloc", 3); // the first push engine's handle
    ASSERT_EQ(plugBoard(0xE005), 0);
    fake::OpenFile &file = open();
    EXPECT_EQ(request(file, ringRequest(0, 4096, 2)), -1);
    EXPECT_TRUE(kernel.logged("asynchronous push is not available on this board"));
    fake::OpenFile &dma = open();
    EXPECT_EQ(request(dma, dmaRequest(4096)), 0) << "the main engine works on";
}

// The failure is reported by open itself, so no half-built file reaches the other operations.
TEST_F(DeviceNodeTest, OpenFailsCleanlyWithoutMemory)
{
    kernel.failCall("kzalloc");
    std::unique_ptr<fake::OpenFile> file = kernel.open();
    EXPECT_EQ(file->openResult(), -ENOMEM);
    EXPECT_TRUE(kernel.logged("nerin_pcie Error: could not allocate file pointer.\n"));
}

// Removal of the board (a sysfs unbind or a hot removal) while files of the node are open: the
// files keep the device record, every later operation refuses with -ENODEV without reaching the
// board, and what the files held is freed by removal, exactly once.

// Every request number, known or not, on a file of a board that is gone.
void expectEveryRequestRefused(fake::OpenFile &file)
{
    nerin_resource_request req = dmaRequest(4096);
    nerin_register_access access{0, 0xDEADBEEF};
    nerin_dma_transfer t{16, NERIN_DMA_DEVICE_TO_MEMORY, kBoardAddress, 0};
    // Any value other than 0 would do: it must still be there after the refused requests, showing
    // that nothing was copied back.
    uint32_t word = 7;
    nerin_cpu_info cpu{9, 9, 9};
    EXPECT_EQ(file.ioctl(NERIN_IOC_REQUEST_RESOURCE, &req), -ENODEV);
    EXPECT_EQ(file.ioctl(NERIN_IOC_READ_REGISTER, &access), -ENODEV);
    EXPECT_EQ(access.value, 0xDEADBEEF) << "nothing was read";
    EXPECT_EQ(file.ioctl(NERIN_IOC_WRITE_REGISTER, &access), -ENODEV);
    EXPECT_EQ(file.ioctl(NERIN_IOC_DMA_TRANSFER, &t), -ENODEV);
    EXPECT_EQ(file.ioctl(NERIN_IOC_START_PUSH, &word), -ENODEV);
    EXPECT_EQ(file.ioctl(NERIN_IOC_PUSH_STATUS, &word), -ENODEV);
    EXPECT_EQ(word, 7u);
    EXPECT_EQ(file.ioctl(NERIN_IOC_CPU_INFO, &cpu), -ENODEV);
    // An unknown number and a wrong magic letter also give -ENODEV here and not -ENOTTY, so the
    // check for the missing board comes before the request is decoded.
    EXPECT_EQ(file.ioctl(_IOWR('o', 0xB7, __u32), &word), -ENODEV);
    EXPECT_EQ(file.ioctl(_IOWR('x', 0xB0, nerin_resource_request), &word), -ENODEV);
    EXPECT_EQ(file.mmap(4096), -ENODEV);
    // poll cannot return an error code, so the loss of the board is reported as error and hang-up
    // events.
    EXPECT_EQ(file.poll(), EPOLLERR | EPOLLHUP);
}

bool holds(const fake::Kernel &kernel, const std::string &prefix)
{
    std::vector<std::string> held = kernel.held();
    // rfind with position 0 can match only at the start of the string, which makes it a prefix
    // test.
    return std::any_of(held.begin(), held.end(),
                       [&](const std::string &object) { return object.rfind(prefix, 0) == 0; });
}

// Opens one file of each kind, unplugs the board and checks in turn the released resources, the
// refusals and the final release.
TEST_F(DeviceNodeTest, AfterRemovalEveryOperationOfAnOpenFileFailsWithEnodev)
{
    fake::OpenFile &none = open();
    fake::OpenFile &window = open();
    ASSERT_EQ(request(window, windowRequest(0, 0x1000, 0x100)), 0);
    ASSERT_EQ(writeRegister(window, 0, 0x1234), 0);
    fake::OpenFile &dma = open();
    uint8_t *mapped = dmaBuffer(dma, 8192);
    ASSERT_NE(mapped, nullptr);
    fake::OpenFile &ring = open();
    ASSERT_EQ(request(ring, ringRequest(1, 4096, 2)), 0);
    void *ringMapped = nullptr;
    ASSERT_EQ(ring.mmap(4096, 0, &ringMapped), 0);
    // Taken before the removal, so that any later start would raise the count.
    int starts = mainEngine().starts();

    kernel.unplug();
    EXPECT_EQ(kernel.registeredCdev(), nullptr) << "no new open reaches the board";
    EXPECT_FALSE(kernel.userMapped(mapped)) << "the mapping of the freed buffer is gone";
    EXPECT_FALSE(kernel.userMapped(ringMapped));
    // These belong to the board and must be gone at once, even though four files are still open;
    // the device record alone may wait for them.
    for (const char *prefix : {"coherent ", "iomap ", "irq", "region ", "bus master", "pci enabled", "class "})
        EXPECT_FALSE(holds(kernel, prefix)) << prefix << " outlives the board";
    EXPECT_TRUE(holds(kernel, "node device")) << "open files keep the record";

    for (fake::OpenFile *file : {&none, &window, &dma, &ring}) {
        SCOPED_TRACE(file == &none ? "no resource" : file == &window ? "window" : file == &dma ? "DMA" : "ring");
        expectEveryRequestRefused(*file);
    }
    EXPECT_EQ(mainEngine().starts(), starts) << "no transfer reached the engine";
    EXPECT_THAT(kernel.faults(), IsEmpty()) << "no access to the board or its memory";

    // Closed in another order than they were opened, since the record must not depend on which
    // file is the last.
    for (fake::OpenFile *file : {&window, &none, &ring, &dma})
        EXPECT_EQ(file->close(), 0);
    EXPECT_THAT(kernel.held(), IsEmpty()) << "the last release frees the record";
}

// The record is counted per open file: closing the first keeps it alive for the second, and the
// second close frees it.
TEST_F(DeviceNodeTest, TheRecordLivesUntilTheLastOpenFileIsReleased)
{
    fake::OpenFile &first = open();
    fake::OpenFile &second = open();
    ASSERT_EQ(request(second, dmaRequest(4096)), 0);
    kernel.unplug();
    first.close();
    EXPECT_TRUE(holds(kernel, "node device"));
    expectEveryRequestRefused(second);
    second.close();
    EXPECT_FALSE(holds(kernel, "node device"));
    EXPECT_THAT(kernel.held(), IsEmpty());

    // Plugging in again shows that the old record left nothing that blocks a new device.
    ASSERT_EQ(plugBoard(0xE005), 0);
    fake::OpenFile &again = open();
    EXPECT_EQ(request(again, dmaRequest(4096)), 0) << "a new board works as before";
}

TEST_F(DeviceNodeTest, RemovalWithoutOpenFilesFreesTheRecordAtOnce)
{
    fake::OpenFile &file = open();
    ASSERT_EQ(request(file, dmaRequest(4096)), 0);
    file.close();
    kernel.unplug();
    // With no file left open, the removal itself gives up the last hold on the record.
    EXPECT_THAT(kernel.held(), IsEmpty());
}

// Compares the order of releases with the reversed order of acquisitions, so that nothing is
// released while something acquired later may still depend on it.
TEST_F(DeviceNodeTest, RemovalReleasesWhatOpenFilesHoldInReverseOrder)
{
    fake::OpenFile &dma = open();
    ASSERT_EQ(request(dma, dmaRequest(8192)), 0);
    fake::OpenFile &window = open();
    ASSERT_EQ(request(window, windowRequest(2, 0x4000, 0x100)), 0);
    fake::OpenFile &ring = open();
    ASSERT_EQ(request(ring, ringRequest(0, 4096, 3)), 0);
    // Splits the event log: entries before this index come from set-up and requests, those after
    // it from the removal.
    size_t before = kernel.events().size();
    kernel.unplug();

    // Objects released by the removal, and the order in which they were acquired. The records of
    // the diagnostics files go with the debugfs tree, after it.
    const std::set<std::string> records = diagnosticsRecords(kernel.events());
    EXPECT_TRUE(recordsReleasedAfterTheTree(kernel.events(), records));
    std::vector<std::string> released;
    for (size_t i = before; i < kernel.events().size(); i++) {
        const std::string &event = kernel.events()[i];
        // An event is a sign followed by the object's name: "+" for acquired, "-" for released.
        std::string object = event.substr(1);
        ASSERT_EQ(event[0], '-') << "removal acquires nothing: " << object;
        // The entries below the debugfs root are left out and the root stands for the whole tree;
        // the diagnostics records were checked separately above.
        if ((object.rfind("debugfs ", 0) != 0 || object == "debugfs nerin") && !records.count(object))
            released.push_back(object);
    }
    std::vector<std::string> acquired;
    for (size_t i = 0; i < before; i++) {
        const std::string &event = kernel.events()[i];
        std::string object = event.substr(1);
        // Keeps only what the removal released, since other objects, such as the record held by
        // the open files, are still alive and would spoil the comparison.
        if (event[0] == '+' && std::find(released.begin(), released.end(), object) != released.end())
            acquired.push_back(object);
    }
    std::reverse(acquired.begin(), acquired.end());
    // Equal vectors mean the same objects, in exactly the opposite order.
    EXPECT_EQ(released, acquired);
    EXPECT_TRUE(holds(kernel, "node device"));
}

// The removal does the work that close would otherwise do, so the later close must find nothing
// left to stop or to free.
TEST_F(DeviceNodeTest, RemovalStopsARunningPushBeforeItsRingIsFreedOnce)
{
    fake::OpenFile &file = open();
    ASSERT_NO_FATAL_FAILURE(startALongPush(file));
    kernel.unplug();
    expectTheLongPushStopped();
    EXPECT_FALSE(holds(kernel, "coherent "));
    uint32_t index = 0;
    EXPECT_EQ(startPush(file, &index), -ENODEV);
    EXPECT_EQ(file.poll(), EPOLLERR | EPOLLHUP);
    EXPECT_EQ(file.close(), 0) << "the ring is not freed a second time";
    EXPECT_THAT(kernel.held(), IsEmpty());
}

// Removal follows the same rule as close: a ring whose engine did not stop is kept, and the later
// close does not free it either.
TEST_F(DeviceNodeTest, RemovalKeepsARingThatItsEngineMayStillWrite)
{
    fake::OpenFile &file = open();
    ASSERT_NO_FATAL_FAILURE(startAPushThatCannotBeStopped(file));
    kernel.unplug();
    EXPECT_TRUE(kernel.logged("push ring stays allocated, the engine may still write to it."));
    EXPECT_EQ(file.close(), 0);
    allowedHeld = {"coherent "};
}

TEST_F(DeviceNodeTest, RemovalKeepsABufferThatTheMainEngineMayStillWrite)
{
    fake::OpenFile &file = open();
    ASSERT_NO_FATAL_FAILURE(timeOutATransferThatCannotBeStopped(file));
    kernel.unplug();
    EXPECT_TRUE(kernel.logged("DMA buffer stays allocated, the engine may still write to it."));
    // The board's absence is reported before anything else, so the buffer that was kept is not
    // used for a new transfer.
    EXPECT_EQ(transfer(file, 64, NERIN_DMA_DEVICE_TO_MEMORY, kBoardAddress, 0), -ENODEV);
    EXPECT_EQ(file.close(), 0);
    allowedHeld = {"coherent "};
}

// The driver remembers the address space and inode of its mappings so that removal can take them
// away from user space. The references have to be given up when the file is released.
TEST_F(DeviceNodeTest, MappingsAreRecordedOncePerProcessAndForgottenAtRelease)
{
    fake::OpenFile &file = open();
    ASSERT_EQ(request(file, ringRequest(1, 4096, 3)), 0);
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(file.mmap(4096), 0);
    std::vector<std::string> held = kernel.held();
    // Three mappings by the same process add a single entry; one reference for each mmap would
    // give 3.
    EXPECT_EQ(std::count(held.begin(), held.end(), "mm reference"), 1) << "one address space, counted once";
    EXPECT_EQ(std::count(held.begin(), held.end(), "inode reference"), 1);
    file.close();
    EXPECT_FALSE(holds(kernel, "mm reference"));
    EXPECT_FALSE(holds(kernel, "inode reference"));

    fake::OpenFile &other = open();
    ASSERT_EQ(request(other, dmaRequest(4096)), 0);
    // The next kzalloc is the one for the mapping record. The mmap must then fail as a whole and
    // leave nothing mapped, because removal could not undo a mapping that has no record.
    kernel.failCall("kzalloc");
    void *mapped = nullptr;
    EXPECT_EQ(other.mmap(4096, 0, &mapped), -ENOMEM) << "a mapping that removal could not find is refused";
    EXPECT_TRUE(kernel.logged("nerin_pcie Error: could not allocate memory for the mapping.\n"));
    EXPECT_FALSE(kernel.userMapped(mapped));
    EXPECT_EQ(other.mmap(4096, 0, &mapped), 0);
    EXPECT_TRUE(kernel.userMapped(mapped));
    // Unmapping first leaves a recorded address space without a mapping, which removal still has
    // to drop.
    other.munmap(mapped);
    kernel.unplug();
    EXPECT_FALSE(holds(kernel, "mm reference")) << "removal forgets the mappings it took away";
}

// Fails each fallible call of a session that opens files, takes resources and maps them, then
// removes the board with the files still open: whatever the failure left, the files refuse with
// -ENODEV afterwards, and their release leaves nothing behind.
TEST_F(DeviceNodeTest, RemovalAfterAFailureAtAnyStepOfOpenFilesLeavesNothingBehind)
{
    // Results are not checked here because each run but the first has an injected failure; later
    // steps simply act on whatever the earlier ones left. Files that did not open are left out of
    // opened.
    auto session = [this](std::vector<fake::OpenFile *> &opened) {
        std::unique_ptr<fake::OpenFile> dma = kernel.open();
        std::unique_ptr<fake::OpenFile> ring = kernel.open();
        if (dma->isOpen()) {
            opened.push_back(dma.get());
            request(*dma, dmaRequest(8192));
            dma->mmap(8192);
        }
        if (ring->isOpen()) {
            opened.push_back(ring.get());
            request(*ring, ringRequest(0, 4096, 2));
            ring->mmap(4096);
            uint32_t index = 0;
            startPush(*ring, &index);
        }
        // Moving the owners does not move the objects, so the raw pointers in opened stay valid
        // until files is cleared.
        files.push_back(std::move(dma));
        files.push_back(std::move(ring));
    };
    std::vector<fake::OpenFile *> opened;
    // A run without failures that records every fallible call; the loop below then fails them one
    // after the other.
    session(opened);
    std::vector<std::string> calls = kernel.fallibleCalls();
    kernel.unplug();
    files.clear();
    ASSERT_THAT(kernel.held(), IsEmpty());
    ASSERT_THAT(kernel.faults(), IsEmpty());

    // Calls below this index belong to loading the module and plugging the board and are not
    // failed here. The count is taken from a fresh start, which has to make the same calls as the
    // first run.
    size_t firstOfSession = 0;
    {
        kernel.reset();
        engines.clear();
        ASSERT_EQ(kernel.loadModule(), 0);
        ASSERT_EQ(plugBoard(0xE005), 0);
        firstOfSession = kernel.fallibleCalls().size();
    }
    int failedOpens = 0;
    for (size_t i = firstOfSession; i < calls.size(); i++) {
        // How many calls of the same name precede this one within the session. Since failCall is
        // armed after the board is plugged, that many have to succeed before the intended one
        // fails.
        int occurrence = static_cast<int>(std::count(calls.begin() + firstOfSession, calls.begin() + i, calls[i]));
        SCOPED_TRACE(calls[i] + " #" + std::to_string(occurrence));
        // The files go before the kernel is reset, while the state that their release works on
        // still exists.
        files.clear();
        engines.clear();
        kernel.reset();
        ASSERT_EQ(kernel.loadModule(), 0);
        ASSERT_EQ(plugBoard(0xE005), 0);
        kernel.failCall(calls[i], occurrence);
        // These pointers refer to files of the previous round, which are already destroyed.
        opened.clear();
        session(opened);
        // Adds 1 when at least one of the two opens failed in this round.
        failedOpens += opened.size() < 2;
        kernel.unplug();
        for (fake::OpenFile *file : opened)
            expectEveryRequestRefused(*file);
        // Releases the files after the removal, which has to free the record that they kept alive.
        files.clear();
        EXPECT_THAT(kernel.held(), IsEmpty());
        EXPECT_THAT(kernel.faults(), IsEmpty());
    }
    // Guards against a loop that passes only because no fallible call was recorded.
    EXPECT_GT(calls.size() - firstOfSession, 5u);
    EXPECT_EQ(failedOpens, 2) << "each open's allocation failed once";
}

} // namespace
