// The register, DMA and push handles on the simulated board: what reaches the driver, what the
// handles refuse themselves and report, what they give back when closed or when an open fails.

#include "SimulatedFpga.h"
#include "hardware/AsyncPushHandle.h"
#include "hardware/DmaHandle.h"
#include "hardware/FpgaCpuInfo.h"
#include "hardware/RegisterHandle.h"

#include <gtest/gtest.h>

#include "hardware/NerinRequests.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <vector>

using namespace Hardware;
using HardwareTest::SimulatedFpga;

namespace {

// Runs the handle classes and readFpgaCpuInfo() against the simulated driver node, shim and board
// that the fixture owns. A test acts through a handle and then judges the outcome from the other
// side: the board's registers and memory, the files the node still holds, the shim's map and unmap
// counts, or the number of calls at a named fault point. Faults are injected by the same point
// names just before the call that should meet them. Messages on stderr are compared as text, so
// their wording, odd spelling included, is part of what is pinned here.
constexpr const char *dmaRequestPoint = "fpga.ioctl.0xc0186fb3";
// PushFailures injects an error here to make a push that has already completed fail when its
// status is read.
constexpr const char *pushStatusPoint = "fpga.ioctl.0xc0046fb5";

} // namespace

class FpgaHandlesTest : public ::testing::Test
{
protected:
    // GoogleTest allows one stderr capture at a time, so messages() has to end each capture before
    // the next one begins.
    void captureMessages() { ::testing::internal::CaptureStderr(); }
    std::string messages() { return ::testing::internal::GetCapturedStderr(); }

    // Completes the push that the slot's engine runs with bytes of value.
    void completePush(unsigned slot, uint32_t bytes, uint8_t value)
    {
        // A null push means that nothing is running on the slot. ASSERT_NE then returns from this
        // helper alone; the test that called it records the failure and goes on.
        const auto push = fpga.node.runningPush(slot);
        ASSERT_NE(push, nullptr);
        std::vector<uint8_t> data(bytes, value);
        // The data goes in before complete(), because completion is what lets takeNext() hand out
        // the buffer. With 0 bytes the vector is empty and nothing is copied.
        push->fill(data.data(), bytes);
        push->complete(bytes);
    }

    // GoogleTest builds a new fixture for each test, so counters and faults start afresh. The
    // handles are locals of the test bodies and are therefore destroyed before this member.
    SimulatedFpga fpga;
};

TEST_F(FpgaHandlesTest, RegisterWindow)
{
    RegisterHandle handle;
    // The handle's offsets count from the start of the window: 0x4 in a window at 0x60000 is
    // 0x60004 on the board. With 28 bytes, the last whole word starts at 0x18 (24).
    ASSERT_TRUE(handle.open(0, 0x60000, 28));
    EXPECT_TRUE(handle.write(0x4, 0x12345678));
    EXPECT_EQ(fpga.board.registers(0).get(0x60004), 0x12345678u);
    fpga.board.registers(0).set(0x60018, 77);
    uint32_t value = 0;
    EXPECT_TRUE(handle.read(0x18, value));
    EXPECT_EQ(value, 77u);

    // Past the window: the driver refuses; the value stays, the handle says nothing.
    captureMessages();
    // 5 is a mark that shows whether a refused read touches its output. The read at 28 starts just
    // past the last byte; the write at 25 starts inside the window but would end at byte 29.
    value = 5;
    EXPECT_FALSE(handle.read(28, value));
    EXPECT_EQ(value, 5u);
    EXPECT_FALSE(handle.write(25, 1));
    EXPECT_EQ(messages(), "");

    // A second open is refused and the window stays usable.
    captureMessages();
    EXPECT_FALSE(handle.open(0, 0, 128));
    EXPECT_EQ(messages(), "Error: register handle already initialised\n");
    EXPECT_TRUE(handle.read(0x18, value));

    handle.close();
    EXPECT_EQ(fpga.node.heldFiles(), 0u);
    captureMessages();
    EXPECT_FALSE(handle.read(0, value));
    EXPECT_FALSE(handle.write(0, 0));
    EXPECT_EQ(messages(),
              "Error: calling read on uninitialised register handle\n"
              "Error: calling write on uninitialised register handle\n");
}

TEST_F(FpgaHandlesTest, FailedOpensLeaveTheHandleReopenable)
{
    RegisterHandle registers;
    DmaHandle dma;
    AsyncPushHandle push;

    // With the device absent, opening the file already fails, so each handle reports the same
    // message and no resource is asked for.
    fpga.node.setPresent(false);
    captureMessages();
    EXPECT_FALSE(registers.open(0, 0, 128));
    EXPECT_FALSE(dma.open(4096));
    EXPECT_FALSE(push.open(0, 4096, 2));
    EXPECT_EQ(messages(),
              "Error: failed to open fd /dev/nerin_pcie\n"
              "Error: failed to open fd /dev/nerin_pcie\n"
              "Error: failed to open fd /dev/nerin_pcie\n");
    fpga.node.setPresent(true);

    // Refused resources: BAR 1 does not exist on the board, a push slot beyond the three.
    captureMessages();
    EXPECT_FALSE(registers.open(1, 0, 128));
    EXPECT_FALSE(push.open(7, 4096, 2));
    // Injected after the other two opens, so that the fault is still waiting when the DMA handle
    // asks for its resource. The -25 in the message is the negated ENOTTY.
    fpga.faults.inject("fpga.ioctl.0xc0186fb0", ENOTTY);
    EXPECT_FALSE(dma.open(4096));
    const std::string refused = messages();
    EXPECT_NE(refused.find("Error: register resource request failed -"), std::string::npos) << refused;
    EXPECT_NE(refused.find("Error: Async resource request failed -"), std::string::npos) << refused;
    EXPECT_NE(refused.find("Error: DMA resource request failed -25\n"), std::string::npos) << refused;
    EXPECT_EQ(fpga.node.heldFiles(), 0u);

    captureMessages();
    // The map comes after the file is open and the resource granted, so this failure checks that
    // the handle undoes those steps: no file may stay held. The -12 is the negated ENOMEM.
    fpga.faults.inject("fpga.mmap", ENOMEM);
    EXPECT_FALSE(dma.open(4096));
    EXPECT_EQ(messages(), "Error: DMA mmap failed -12\n");
    EXPECT_EQ(fpga.node.heldFiles(), 0u);

    // The same three objects that failed above open now, which shows that no half-open state was
    // left in them. Each holds one file, hence 3.
    EXPECT_TRUE(registers.open(0, 0, 128));
    EXPECT_TRUE(dma.open(4096));
    EXPECT_TRUE(push.open(0, 4096, 2));
    EXPECT_EQ(fpga.node.heldFiles(), 3u);
}

TEST_F(FpgaHandlesTest, DmaTransfers)
{
    DmaHandle handle;
    ASSERT_TRUE(handle.open(8192));
    ASSERT_NE(handle.buffer(), nullptr);
    EXPECT_EQ(handle.size(), 8192u);
    for (int i = 0; i < 64; i++)
        handle.buffer()[16 + i] = uint8_t(i + 1);
    // The two directions take their arguments in different orders: size, buffer offset, device
    // address here, but size, device address, buffer offset for the read. The device address needs
    // more than 32 bits, so a cut to 32 bits would put the data elsewhere.
    ASSERT_TRUE(handle.writeToDevice(64, 16, 0x100000040ull));
    const std::vector<uint8_t> stored = fpga.board.dma().bytes(0x100000040ull, 64);
    EXPECT_EQ(std::vector<uint8_t>(handle.buffer() + 16, handle.buffer() + 80), stored);
    // Wiping the buffer makes sure that the bytes compared next came back from the device and are
    // not left over from the write.
    std::memset(handle.buffer(), 0, 8192);
    ASSERT_TRUE(handle.readFromDevice(64, 0x100000040ull, 4096));
    EXPECT_EQ(std::vector<uint8_t>(handle.buffer() + 4096, handle.buffer() + 4160), stored);

    // Each row breaks the 16-byte rule in one field: the size (8 and 17), the buffer offset (8) or
    // the device address (8, and a stray lowest bit above 4 GiB).
    struct Case
    {
        uint32_t size;
        uint64_t bufferOffset;
        uint64_t deviceAddress;
    } misaligned[] = {{8, 0, 0}, {16, 8, 0}, {16, 0, 8}, {17, 0, 0}, {32, 0, 0x100000001ull}};
    for (const Case &c : misaligned) {
        // An unchanged call count proves that the handle turned the transfer down itself, before
        // any request to the driver.
        const int before = fpga.faults.calls(dmaRequestPoint);
        captureMessages();
        EXPECT_FALSE(handle.writeToDevice(c.size, c.bufferOffset, c.deviceAddress));
        EXPECT_FALSE(handle.readFromDevice(c.size, c.deviceAddress, c.bufferOffset));
        EXPECT_EQ(messages(),
                  "Error: transfer size, and offets must be a multiples of 16bytes\n"
                  "Error: transfer size, and offets must be a multiples of 16bytes\n");
        EXPECT_EQ(fpga.faults.calls(dmaRequestPoint), before) << c.size << " " << c.bufferOffset;
    }

    // Size 0 is the driver's to refuse; a failed transfer is a false result.
    const int before = fpga.faults.calls(dmaRequestPoint);
    // 0 is a multiple of 16, so it passes the handle's own check; the count rising by one shows
    // that the request reached the driver.
    EXPECT_FALSE(handle.writeToDevice(0, 0, 0));
    EXPECT_EQ(fpga.faults.calls(dmaRequestPoint), before + 1);
    fpga.faults.inject("fpga.dma", ETIMEDOUT);
    EXPECT_FALSE(handle.writeToDevice(16, 0, 0));

    captureMessages();
    EXPECT_FALSE(handle.open(4096));
    EXPECT_EQ(messages(), "Error: DMA handle already initialised\n");
    // The refused second open must leave the first buffer and file in working order.
    EXPECT_TRUE(handle.writeToDevice(16, 0, 0));

    // Closing unmaps the buffer: the driver lets go of the file.
    const int unmapsBefore = fpga.shim.unmaps;
    handle.close();
    EXPECT_EQ(fpga.shim.unmaps.load(), unmapsBefore + 1);
    EXPECT_EQ(fpga.node.heldFiles(), 0u);
    EXPECT_EQ(handle.buffer(), nullptr);
    captureMessages();
    EXPECT_FALSE(handle.writeToDevice(16, 0, 0));
    EXPECT_EQ(messages(), "Error: calling transfer on uninitialised DMA handle\n");
}

TEST_F(FpgaHandlesTest, DestroyedHandlesGiveEverythingBack)
{
    {
        DmaHandle dma;
        AsyncPushHandle push;
        ASSERT_TRUE(dma.open(4096));
        ASSERT_TRUE(push.open(1, 8192, 3));
        EXPECT_EQ(fpga.node.heldFiles(), 2u);
    }
    EXPECT_EQ(fpga.node.heldFiles(), 0u);
    // One buffer of the DMA handle and three of the push ring make 4. The count can be compared as
    // it stands because the shim is new for this test.
    EXPECT_EQ(fpga.shim.unmaps.load(), 4);
}

TEST_F(FpgaHandlesTest, PushRingOpen)
{
    AsyncPushHandle handle;
    // Taken before the refused opens to show that a zero size or a zero buffer count is caught
    // before the device file is opened.
    const int opensBefore = fpga.faults.calls("fpga.open");
    captureMessages();
    EXPECT_FALSE(handle.open(0, 0, 2));
    EXPECT_FALSE(handle.open(0, 4096, 0));
    EXPECT_EQ(messages(),
              "Error: Async push handle cannot have size 0\n"
              "Error: Async push handle cannot have 0 buffers\n");
    EXPECT_EQ(fpga.faults.calls("fpga.open"), opensBefore);

    // The second buffer cannot be mapped: the first is unmapped again and the file let go.
    fpga.shim.failMapNumber = 2;
    captureMessages();
    EXPECT_FALSE(handle.open(0, 4096, 2));
    // The shim counts maps from 1 and the message counts buffers from 0, so the failing second map
    // is reported as buffer 1.
    EXPECT_EQ(messages(), "Error: Failed to mmap async push buffer 1\n");
    EXPECT_EQ(fpga.shim.unmaps.load(), 1);
    EXPECT_EQ(fpga.node.heldFiles(), 0u);
    fpga.shim.failMapNumber = 0;

    // Restarted so that the 2 below counts the maps of the successful open and not those of the
    // failed attempt.
    fpga.shim.maps = 0;
    ASSERT_TRUE(handle.open(0, 4096, 2));
    EXPECT_EQ(fpga.shim.maps.load(), 2);
    captureMessages();
    EXPECT_FALSE(handle.open(0, 4096, 2));
    EXPECT_EQ(messages(), "Error: Async push handle already initialised\n");
    EXPECT_TRUE(handle.isOpen());
}

TEST_F(FpgaHandlesTest, ThirdMapOfATwoBufferRingIsRefused)
{
    // What the handle relies on: each map of the descriptor is the next buffer, two at most.
    const int descriptor = fpga.node.open(NERIN_PCIE_DEVICE_PATH, O_RDWR | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    nerin_resource_request request = ringRequest(2, 4096, 2);
    ASSERT_EQ(fpga.node.ioctl(descriptor, NERIN_IOC_REQUEST_RESOURCE, &request), 0);
    // Both maps pass the same arguments, offset 0 included, so the buffer each one gets depends on
    // the order of the calls alone.
    void *first = fpga.node.mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    void *second = fpga.node.mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    ASSERT_NE(first, MAP_FAILED);
    ASSERT_NE(second, MAP_FAILED);
    EXPECT_NE(first, second);
    EXPECT_EQ(fpga.node.mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0), MAP_FAILED);
    // There is no handle here to clean up, so the test unmaps and closes what it took from the
    // node.
    fpga.node.munmap(first, 4096);
    fpga.node.munmap(second, 4096);
    fpga.node.close(descriptor);
}

TEST_F(FpgaHandlesTest, PushCycle)
{
    AsyncPushHandle handle;
    ASSERT_TRUE(handle.open(0, 4096, 2));
    // Without a start there is nothing to wait for: the answer is NotStarted despite the long
    // time-out, and there is no buffer to look at yet.
    EXPECT_EQ(handle.takeNext(60000), AsyncPushHandle::NotStarted);
    EXPECT_EQ(handle.buffer(), nullptr);

    std::vector<uint8_t *> buffers;
    // Four pushes go round the two buffers twice, enough to see the order repeat.
    for (int push = 0; push < 4; push++) {
        ASSERT_TRUE(handle.start());
        captureMessages();
        EXPECT_FALSE(handle.start());
        EXPECT_EQ(messages(), "Error: Async push already started\n");
        // Not complete yet: a time-out, and the same push is collected afterwards.
        EXPECT_EQ(handle.takeNext(1), AsyncPushHandle::TimedOut);
        // Length and fill byte change with each push, 100 bytes of 0x30 up to 103 bytes of 0x33,
        // so a count or buffer left from the push before would show. Index 99 + push is the last
        // byte delivered.
        completePush(0, 100 + push, uint8_t(0x30 + push));
        EXPECT_EQ(handle.takeNext(60000), AsyncPushHandle::Completed);
        EXPECT_EQ(handle.byteCount(), uint32_t(100 + push));
        ASSERT_NE(handle.buffer(), nullptr);
        EXPECT_EQ(handle.buffer()[0], 0x30 + push);
        EXPECT_EQ(handle.buffer()[99 + push], 0x30 + push);
        buffers.push_back(handle.buffer());
        // A push can be collected once; after that the handle needs a new start().
        EXPECT_EQ(handle.takeNext(60000), AsyncPushHandle::NotStarted);
    }
    // The ring alternates between its two buffers.
    EXPECT_NE(buffers[0], buffers[1]);
    EXPECT_EQ(buffers[0], buffers[2]);
    EXPECT_EQ(buffers[1], buffers[3]);

    // An empty push.
    ASSERT_TRUE(handle.start());
    // A push of 0 bytes is a proper result: it is told from a failure by Completed, not by the
    // byte count.
    completePush(0, 0, 0);
    EXPECT_EQ(handle.takeNext(60000), AsyncPushHandle::Completed);
    EXPECT_EQ(handle.byteCount(), 0u);
}

TEST_F(FpgaHandlesTest, PushFailures)
{
    AsyncPushHandle handle;
    ASSERT_TRUE(handle.open(1, 4096, 2));

    // The engine is busy: nothing started.
    fpga.faults.inject("fpga.push.busy.1", EBUSY);
    captureMessages();
    EXPECT_FALSE(handle.start());
    EXPECT_EQ(messages(), "Error: Failed to start async push\n");
    EXPECT_FALSE(handle.isStarted());

    // A failed wait leaves the push outstanding.
    ASSERT_TRUE(handle.start());
    fpga.faults.inject("fpga.poll", EIO);
    captureMessages();
    // Since the push is still outstanding after this failure, the test completes and collects it
    // below without another start().
    EXPECT_EQ(handle.takeNext(1000), AsyncPushHandle::Failed);
    EXPECT_EQ(messages(), "Error: Async select failed\n");
    EXPECT_TRUE(handle.isStarted());
    // A signal during the wait: the wait goes on.
    completePush(1, 64, 1);
    fpga.faults.inject("fpga.poll", EINTR);
    EXPECT_EQ(handle.takeNext(60000), AsyncPushHandle::Completed);
    EXPECT_EQ(handle.byteCount(), 64u);

    // A signal, then nothing: the time-out still ends the wait.
    ASSERT_TRUE(handle.start());
    // Three interruptions in a row: the wait has to resume after each and still end as TimedOut.
    // The push stays outstanding, which is why the next block can complete it.
    fpga.faults.inject("fpga.poll", EINTR, 3);
    EXPECT_EQ(handle.takeNext(20), AsyncPushHandle::TimedOut);

    // The status cannot be read: no byte count of the push before.
    completePush(1, 32, 2);
    // Unlike a failed wait, a failed status read uses up the push: isStarted() turns false and a
    // new start() works. The count must be 0 and not the 64 of the last push collected.
    fpga.faults.inject(pushStatusPoint, EIO);
    captureMessages();
    EXPECT_EQ(handle.takeNext(60000), AsyncPushHandle::Failed);
    EXPECT_EQ(messages(), "Error: Async push status failed\n");
    EXPECT_EQ(handle.byteCount(), 0u);
    EXPECT_FALSE(handle.isStarted());
    ASSERT_TRUE(handle.start());
}

TEST_F(FpgaHandlesTest, ProcessorIdentification)
{
    FpgaCpuInfo info;
    ASSERT_TRUE(readFpgaCpuInfo(info));
    EXPECT_EQ(info.vendor, 2);
    EXPECT_TRUE(info.matches(22, 0));
    // One step off in either argument is enough for no match.
    EXPECT_FALSE(info.matches(22, 1));
    EXPECT_FALSE(info.matches(23, 0));
    EXPECT_EQ(fpga.node.heldFiles(), 0u);

    // The nines are marks: a failed request and a failed open must both leave the caller's
    // structure as it was.
    FpgaCpuInfo untouched{9, 9, 9};
    fpga.faults.inject("fpga.ioctl.0xc0036fb6", EIO);
    EXPECT_FALSE(readFpgaCpuInfo(untouched));
    fpga.node.setPresent(false);
    captureMessages();
    EXPECT_FALSE(readFpgaCpuInfo(untouched));
    EXPECT_EQ(messages(), "Error: failed to open fd /dev/nerin_pcie\n");
    EXPECT_EQ(untouched.vendor, 9);
    EXPECT_EQ(untouched.family, 9);
    EXPECT_EQ(untouched.model, 9);
}

TEST_F(FpgaHandlesTest, ConcurrentTransfersNeverOverlap)
{
    constexpr int threads = 4;
    constexpr int transfers = 100;
    std::vector<std::thread> workers;
    // Each thread writes to its own element and the main thread reads them after the joins, so no
    // lock is needed.
    std::vector<int> failures(threads, 0);
    for (int t = 0; t < threads; t++) {
        workers.emplace_back([t, &failures] {
            DmaHandle handle;
            if (!handle.open(4096)) {
                // A thread that cannot open its handle counts all its transfers as failed, so it
                // cannot pass by doing nothing.
                failures[t] = transfers;
                return;
            }
            // Each thread has its own 4 KiB of device memory, so a mismatch cannot come from
            // another thread's data at the same address.
            const uint64_t address = 0x100000000ull + uint64_t(t) * 0x1000;
            for (int i = 0; i < transfers; i++) {
                // The upper four bits hold the thread and the lower four the pass: thread 1 in
                // pass 2 writes 0x12. Data from another thread or from the pass before is
                // therefore noticed.
                std::memset(handle.buffer(), t * 16 + (i & 15), 256);
                if (!handle.writeToDevice(256, 0, address) || !handle.readFromDevice(256, address, 1024) ||
                    std::memcmp(handle.buffer(), handle.buffer() + 1024, 256) != 0)
                    failures[t]++;
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    for (int t = 0; t < threads; t++)
        EXPECT_EQ(failures[t], 0) << t;
    // At most one DMA request may be inside the driver at a time. Each thread has its own
    // DmaHandle, so the exclusion has to work across handles.
    EXPECT_EQ(fpga.shim.mostDmaInside.load(), 1);
    size_t logged = 0;
    for (const auto &event : fpga.board.log().events()) {
        if (event.kind == Simulation::BoardEvent::Kind::DmaToDevice ||
            event.kind == Simulation::BoardEvent::Kind::DmaFromDevice)
            logged++;
    }
    // 4 threads × 100 passes × 2 directions make 800 transfers, each of which must appear in the
    // board's log.
    EXPECT_EQ(logged, size_t(threads * transfers * 2));
}
