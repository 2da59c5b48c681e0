// The mSGDMA library: descriptor lists and rings, start, stop with its time-out codes, the status
// tests and the engine's diagnostics files, against a register block in memory and an engine model.

#include "DriverApi.h"
#include "FakeMsgdma.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

namespace {

// Both offsets are non-zero, since the library takes offset 0 for a block that is absent. The
// blocks are 0x20 bytes each and lie side by side.
constexpr uint32_t kPrefetcher = 0x40;
constexpr uint32_t kDispatcher = 0x60;

// Gives each test a zeroed register block that the simulated kernel accepts as MMIO, and an engine
// handle pointing into it. Without a model the registers are plain memory that keeps what was
// written. Tests that need status bits to change by themselves add a FakeMsgdma on the same block.
class MsgdmaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The kernel is one object shared by all tests, so what an earlier test left must go
        // before the range is added.
        kernel.reset();
        kernel.addMmioRange(registers.data(), registers.size());
        engine.base = registers.data();
        engine.dispatcher = kDispatcher;
        engine.prefetcher = kPrefetcher;
    }
    void TearDown() override
    {
        // Applies to each test: a descriptor list that is not freed, or a fault along the way,
        // fails it here even if its own checks passed.
        EXPECT_THAT(kernel.held(), IsEmpty());
        EXPECT_THAT(kernel.faults(), IsEmpty());
    }

    // Accesses the memory directly, so what a test sets up this way does not appear in writes.
    uint32_t &reg(uint32_t offset) { return *reinterpret_cast<uint32_t *>(registers.data() + offset); }

    // Records every register write as (offset, value).
    void recordWrites()
    {
        fake::MmioDevice recorder;
        recorder.start = reinterpret_cast<uintptr_t>(registers.data());
        recorder.length = registers.size();
        recorder.write = [this](uint64_t offset, unsigned, uint32_t value) { writes.emplace_back(offset, value); };
        kernel.addMmioDevice(recorder);
    }

    fake::Kernel &kernel = fake::Kernel::get();
    alignas(8) std::array<uint8_t, 0x100> registers{};
    msgdma_engine engine{};
    device dmaDevice{};
    std::vector<std::pair<uint64_t, uint32_t>> writes;
};

// For n = 2 the mapping is 192 bytes: descriptor 0 points to bus + 64 and has early done,
// descriptor 1 points to the terminator at bus + 128 without it, and the terminator has next 0 and
// is not owned by the hardware.
TEST_F(MsgdmaTest, ListLinksDescriptorsToATerminator)
{
    for (u16 n : {1, 2, 5}) {
        SCOPED_TRACE(n);
        msgdma_descriptor *cpu = nullptr;
        dma_addr_t bus = 0;
        ASSERT_EQ(msgdma_build_descriptor_list(n, &cpu, &bus, &dmaDevice), 0);
        EXPECT_TRUE(kernel.dmaMapped(bus, (n + 1) * 64u)) << "n descriptors and the terminator";
        // One byte more must not be mapped, which pins the size exactly: 384 bytes for n = 5.
        EXPECT_FALSE(kernel.dmaMapped(bus, (n + 1) * 64u + 1));
        for (u16 i = 0; i <= n; i++) {
            const msgdma_descriptor &d = cpu[i];
            bool terminator = i == n;
            EXPECT_EQ((d.control & MSGDMA_CTRL_OWNED_BY_HW) != 0, !terminator) << i;
            EXPECT_EQ((d.control & MSGDMA_CTRL_EARLY_DONE) != 0, i + 1 < n) << "early done on all but the last " << i;
            uint64_t next = static_cast<uint64_t>(d.next_hi) << 32 | d.next_lo;
            EXPECT_EQ(next, terminator ? 0 : bus + (i + 1) * 64u) << i;
            EXPECT_EQ(d.sequence, i);
            EXPECT_EQ(d.read_burst, 1);
            EXPECT_EQ(d.write_burst, 1);
            EXPECT_EQ(d.read_stride, 1);
            EXPECT_EQ(d.write_stride, 1);
        }
        EXPECT_FALSE(msgdma_list_is_term(&cpu[0]));
        EXPECT_TRUE(msgdma_list_is_term(&cpu[n]));
        // The first descriptor is also the last one only in a list of one.
        EXPECT_EQ(msgdma_list_is_last(&cpu[0]), n == 1);
        EXPECT_TRUE(msgdma_list_is_last(&cpu[n - 1]));
        EXPECT_EQ(msgdma_list_next(&cpu[0]), &cpu[1]);
        msgdma_free_descriptor_list(n, cpu, bus, &dmaDevice);
    }
}

// A ring has no terminator, so 256 descriptors take exactly 256 * 64 = 16384 bytes. Each one is
// owned by the hardware and has early done, including the last, whose next address is the start of
// the ring.
TEST_F(MsgdmaTest, RingOf256PointsBackToItsFirstDescriptor)
{
    msgdma_descriptor *cpu = nullptr;
    dma_addr_t bus = 0;
    ASSERT_EQ(msgdma_build_descriptor_ring(256, &cpu, &bus, &dmaDevice), 0);
    EXPECT_TRUE(kernel.dmaMapped(bus, 16384));
    EXPECT_FALSE(kernel.dmaMapped(bus, 16385));
    for (int i = 0; i < 256; i++) {
        uint64_t next = static_cast<uint64_t>(cpu[i].next_hi) << 32 | cpu[i].next_lo;
        EXPECT_EQ(next, i == 255 ? bus : bus + (i + 1) * 64u) << i;
        EXPECT_EQ(cpu[i].control & (MSGDMA_CTRL_OWNED_BY_HW | MSGDMA_CTRL_EARLY_DONE),
                  MSGDMA_CTRL_OWNED_BY_HW | MSGDMA_CTRL_EARLY_DONE);
        EXPECT_EQ(cpu[i].sequence, i);
    }
    msgdma_free_descriptor_ring(256, cpu, bus, &dmaDevice);
}

TEST_F(MsgdmaTest, BuildFailuresLeaveNothingAllocated)
{
    msgdma_descriptor *cpu = nullptr;
    dma_addr_t bus = 0;
    EXPECT_EQ(msgdma_build_descriptor_list(0, &cpu, &bus, &dmaDevice), -EINVAL);
    EXPECT_EQ(msgdma_build_descriptor_ring(0, &cpu, &bus, &dmaDevice), -EINVAL);

    kernel.failCall("kzalloc");
    EXPECT_EQ(msgdma_build_descriptor_list(1, &cpu, &bus, &dmaDevice), -ENOMEM);
    EXPECT_TRUE(kernel.logged("unable to allocate descriptor memory\n"));

    // Here the memory is already allocated when the mapping fails, so the builder has to free it
    // again; the check for held objects in TearDown would show a leak. The caller's pointer must
    // stay null.
    kernel.failCall("dma_map_single");
    EXPECT_EQ(msgdma_build_descriptor_ring(4, &cpu, &bus, &dmaDevice), -ENOMEM);
    EXPECT_TRUE(kernel.logged("unable to map descriptor memory to dma space\n"));
    EXPECT_EQ(cpu, nullptr);
}

// The order matters: an old interrupt is cleared first, and both halves of the descriptor address
// are in place before the run bit, because the prefetcher fetches as soon as that bit goes on.
// 0x123456789 is split into low 0x23456789 and high 0x1. Control 0x9 is run plus interrupt mask.
TEST_F(MsgdmaTest, StartClearsTheInterruptThenRunsThePrefetcher)
{
    recordWrites();
    ASSERT_EQ(msgdma_start(&engine, 0x123456789ull, 0), 0);
    EXPECT_THAT(writes,
                ElementsAre(Pair(kPrefetcher + MSGDMA_PF_STATUS, 1u), Pair(kDispatcher + MSGDMA_DISP_CONTROL, 0x4u),
                            Pair(kPrefetcher + MSGDMA_PF_NEXT_LO, 0x23456789u),
                            Pair(kPrefetcher + MSGDMA_PF_NEXT_HI, 0x1u), Pair(kPrefetcher + MSGDMA_PF_CONTROL, 0x9u)));

    writes.clear();
    ASSERT_EQ(msgdma_start(&engine, 0x1000, 1024), 0);
    // A poll frequency other than 0 adds one write, placed before the control write, and turns 0x9
    // into 0xB by adding the polling bit 0x2.
    ASSERT_EQ(writes.size(), 6u);
    EXPECT_THAT(writes[4], Pair(kPrefetcher + MSGDMA_PF_POLL_FREQ, 1024u));
    EXPECT_THAT(writes[5], Pair(kPrefetcher + MSGDMA_PF_CONTROL, 0xBu)) << "descriptor polling on";
}

// One way for an engine to hang, as switches for the model, and the code that msgdma_stop must
// return for it.
struct StopCase
{
    const char *name;
    bool busy; // a transfer runs when stop is called
    bool dispatcherStopWorks;
    bool dispatcherResetWorks;
    bool prefetcherResetWorks;
    bool prefetcherWaitsForDispatcher;
    int expected;
};

// The same dispatcher failure has two codes: the plain one when the prefetcher's reset had ended,
// and the late one when the prefetcher was stuck as well. If only the prefetcher hangs, the code
// names the prefetcher. A prefetcher that merely waits for the dispatcher must not count as a
// failure, so stop has to look at it again once the dispatcher has stopped.
TEST_F(MsgdmaTest, StopReportsWhichPhaseTimedOut)
{
    const StopCase cases[] = {
        {"idle engine", false, true, true, true, false, 0},
        {"busy engine", true, true, true, true, false, 0},
        {"dispatcher never stops", true, false, true, true, false, MSGDMA_STOP_DISPATCHER_STOP},
        {"dispatcher reset never ends", false, true, false, true, false, MSGDMA_STOP_DISPATCHER_RESET},
        {"prefetcher waits for the dispatcher", true, true, true, true, true, 0},
        {"prefetcher reset never ends", false, true, true, false, false, MSGDMA_STOP_PREFETCHER_STUCK},
        {"nothing stops", true, false, true, false, false, MSGDMA_STOP_LATE_DISPATCHER_STOP},
        {"prefetcher and dispatcher reset stuck", false, true, false, false, false, MSGDMA_STOP_LATE_DISPATCHER_RESET},
    };
    for (const StopCase &c : cases) {
        SCOPED_TRACE(c.name);
        kernel.reset();
        kernel.addMmioRange(registers.data(), registers.size());
        // Must come before the model is built, because its constructor writes the version
        // registers and reads the run bit from this memory.
        registers.fill(0);
        fake::FakeMsgdma model(registers.data(), kDispatcher, kPrefetcher);
        // No transfer ends by itself, so whatever ends one is the work of msgdma_stop.
        model.completes = false;
        // The busy bit then stays set even after a successful stop, so in the "busy engine" case
        // only the stopped bit can tell the library that the stop worked.
        model.busyForever = c.busy;
        model.dispatcherStopWorks = c.dispatcherStopWorks;
        model.dispatcherResetWorks = c.dispatcherResetWorks;
        model.prefetcherResetWorks = c.prefetcherResetWorks;
        model.prefetcherResetWaitsForDispatcher = c.prefetcherWaitsForDispatcher;
        if (c.prefetcherWaitsForDispatcher) {
            // This case needs a real transfer instead: the model holds back the prefetcher's reset
            // while one runs, and busyForever does not count as one.
            model.busyForever = false;
            // A transfer that only the dispatcher's stop ends.
            msgdma_descriptor *cpu = nullptr;
            dma_addr_t bus = 0;
            ASSERT_EQ(msgdma_build_descriptor_list(1, &cpu, &bus, &dmaDevice), 0);
            // The model ignores a descriptor without the go bit, and no transfer would run.
            cpu[0].control |= MSGDMA_CTRL_GO;
            msgdma_start(&engine, bus, 0);
            ASSERT_TRUE(model.running());
            EXPECT_EQ(msgdma_stop(&engine), c.expected);
            EXPECT_FALSE(model.running());
            msgdma_free_descriptor_list(1, cpu, bus, &dmaDevice);
        } else {
            EXPECT_EQ(msgdma_stop(&engine), c.expected);
        }
        // Every phase waits 65 ms at most.
        EXPECT_LE(kernel.nowUs(), 5u * 65 * 1000);
        EXPECT_THAT(kernel.faults(), IsEmpty());
    }
}

TEST_F(MsgdmaTest, StopOfAnIdleDispatcherOnlyResetsIt)
{
    // Set before the model is built, so that it takes the prefetcher as already running. The
    // writes during the stop keep the run bit on and are then no rise that would fetch a
    // descriptor.
    reg(kPrefetcher + MSGDMA_PF_CONTROL) = MSGDMA_PCTRL_RUN | MSGDMA_PCTRL_POLL_EN; // a polling engine, idle
    fake::FakeMsgdma model(registers.data(), kDispatcher, kPrefetcher);
    recordWrites();
    ASSERT_EQ(msgdma_stop(&engine), 0);
    std::vector<std::pair<uint64_t, uint32_t>> control;
    for (const auto &w : writes) {
        // Other registers may be written in between; only the order of the control writes is
        // checked.
        if (w.first == kDispatcher + MSGDMA_DISP_CONTROL || w.first == kPrefetcher + MSGDMA_PF_CONTROL)
            control.push_back(w);
    }
    EXPECT_THAT(control,
                ElementsAre(Pair(kPrefetcher + MSGDMA_PF_CONTROL, MSGDMA_PCTRL_RUN),
                            Pair(kPrefetcher + MSGDMA_PF_CONTROL, MSGDMA_PCTRL_RUN | MSGDMA_PCTRL_RESET),
                            Pair(kDispatcher + MSGDMA_DISP_CONTROL, MSGDMA_DCTRL_RESET)))
        << "polling off, prefetcher reset, and no dispatcher stop";
}

// The error bit 0x080 alone does not count: stopped on error needs the stopped bit 0x020 too, as
// in 0x0A0. There is no model here, so the library reads exactly the values set.
TEST_F(MsgdmaTest, StatusTestsReadTheirBits)
{
    struct
    {
        uint32_t status;
        uint32_t prefetcherStatus;
        int busy, stopped, stoppedOnError, irq;
    } cases[] = {
        {0x000, 0, 0, 0, 0, 0}, {0x001, 0, 1, 0, 0, 0}, {0x020, 0, 0, 1, 0, 0},
        {0x080, 0, 0, 0, 0, 0}, {0x0A0, 0, 0, 1, 1, 0}, {0x200, 1, 0, 0, 0, 1},
    };
    for (const auto &c : cases) {
        reg(kDispatcher + MSGDMA_DISP_STATUS) = c.status;
        reg(kPrefetcher + MSGDMA_PF_STATUS) = c.prefetcherStatus;
        EXPECT_EQ(msgdma_busy(&engine), c.busy) << c.status;
        EXPECT_EQ(msgdma_stopped(&engine), c.stopped) << c.status;
        EXPECT_EQ(msgdma_stopped_on_error(&engine), c.stoppedOnError) << c.status;
        EXPECT_EQ(msgdma_irq(&engine), c.irq) << c.status;
    }
}

// Only the low 16 bits of the version are compared, so 0x0003DA01 passes and 0xDA02 does not. The
// handle must also fit the hardware: an engine that announces a prefetcher needs an offset for it,
// while one without may have 0.
TEST_F(MsgdmaTest, ExistChecksVersionAndPrefetcher)
{
    struct
    {
        const char *name;
        uint32_t dispatcher, prefetcher, version, config2;
        int exists;
    } cases[] = {
        {"engine with prefetcher", kDispatcher, kPrefetcher, 0x0003DA01, MSGDMA_CONFIG2_PREFETCHER, 1},
        {"no dispatcher offset", 0, kPrefetcher, 0xDA01, MSGDMA_CONFIG2_PREFETCHER, 0},
        {"another core", kDispatcher, kPrefetcher, 0xDA02, MSGDMA_CONFIG2_PREFETCHER, 0},
        {"prefetcher announced, none in the handle", kDispatcher, 0, 0xDA01, MSGDMA_CONFIG2_PREFETCHER, 0},
        {"engine without prefetcher", kDispatcher, 0, 0xDA01, 0, 1},
    };
    for (const auto &c : cases) {
        registers.fill(0);
        msgdma_engine e{registers.data(), c.dispatcher, c.prefetcher};
        reg(kDispatcher + MSGDMA_DISP_VERSION) = c.version;
        reg(kDispatcher + MSGDMA_DISP_CONFIG2) = c.config2;
        EXPECT_EQ(msgdma_exist(&e), c.exists) << c.name;
    }
}

// With a prefetcher the interrupt is cleared by writing 1 to its status register; without one, by
// writing 0x200 to the dispatcher's. The reset adds its bit to the current control value, so stop
// on error survives.
TEST_F(MsgdmaTest, ClearintAndDispatcherReset)
{
    recordWrites();
    msgdma_clearint(&engine);
    msgdma_engine noPrefetcher{registers.data(), kDispatcher, 0};
    msgdma_clearint(&noPrefetcher);
    reg(kDispatcher + MSGDMA_DISP_CONTROL) = MSGDMA_DCTRL_STOP_ON_ERROR;
    msgdma_dispatcher_reset(&engine);
    EXPECT_THAT(writes,
                ElementsAre(Pair(kPrefetcher + MSGDMA_PF_STATUS, 1u), Pair(kDispatcher + MSGDMA_DISP_STATUS, 0x200u),
                            Pair(kDispatcher + MSGDMA_DISP_CONTROL, MSGDMA_DCTRL_STOP_ON_ERROR | MSGDMA_DCTRL_RESET)));
    EXPECT_EQ(kernel.nowUs(), 0u) << "the reset is not waited for";
}

// Adds the engine's debugfs files to the fixture, under the directory "engine". They work on the
// same registers and handle, so a test can set a register and read its file, or write a file and
// look at the register.
class MsgdmaFilesTest : public MsgdmaTest
{
protected:
    void SetUp() override
    {
        MsgdmaTest::SetUp();
        root = debugfs_create_dir("engine", nullptr);
        msgdma_debugfs_init(root, &engine);
    }
    void TearDown() override
    {
        // Removed before the base class checks that nothing is still held.
        debugfs_remove_recursive(root);
        MsgdmaTest::TearDown();
    }
    // A read with a large buffer: the text up to its terminator.
    std::string text(const std::string &file)
    {
        std::string all = kernel.debugfsRead("engine/" + file, 400);
        // If there is no terminator, find returns npos and the whole text is kept.
        std::string shown = all.substr(0, all.find('\0'));
        kernel.debugfsRead("engine/" + file, 400); // the end of file, so the next read answers again
        return shown;
    }
    dentry *root = nullptr;
};

TEST_F(MsgdmaFilesTest, CreatesTheEngineFiles)
{
    EXPECT_THAT(kernel.debugfsPaths(),
                ElementsAre("engine", "engine/reset", "engine/clearint", "engine/dispatcher",
                            "engine/dispatcher/status", "engine/dispatcher/ctrl", "engine/dispatcher/fill_wr",
                            "engine/dispatcher/fill_rd", "engine/dispatcher/fill_resp", "engine/dispatcher/seqno_wr",
                            "engine/dispatcher/seqno_rd", "engine/dispatcher/config", "engine/dispatcher/version",
                            "engine/prefetcher", "engine/prefetcher/status", "engine/prefetcher/ctrl",
                            "engine/prefetcher/next", "engine/prefetcher/pollfreq"));
}

// Several files show half a register. Fill level 0x00030002 is 3 for write and 2 for read, and
// sequence 0x00110022 is 17 and 34. The upper halves of the response fill level and the poll
// frequency are filled with other bits to show that they are masked off: 0x12340400 reads as
// 0x400, or 1024.
TEST_F(MsgdmaFilesTest, FilesShowTheRegisters)
{
    reg(kDispatcher + MSGDMA_DISP_STATUS) = 0x221; // busy, stopped, irq
    reg(kDispatcher + MSGDMA_DISP_CONTROL) = 0x14; // stop on error, irq mask
    reg(kDispatcher + MSGDMA_DISP_FILL_LEVEL) = 0x00030002;
    reg(kDispatcher + MSGDMA_DISP_RESP_FILL_LEVEL) = 0xFFFF0009;
    reg(kDispatcher + MSGDMA_DISP_SEQUENCE) = 0x00110022;
    reg(kDispatcher + MSGDMA_DISP_VERSION) = 0xDA01;
    reg(kPrefetcher + MSGDMA_PF_STATUS) = 1;
    reg(kPrefetcher + MSGDMA_PF_CONTROL) = 0x19; // run, irq mask, park
    reg(kPrefetcher + MSGDMA_PF_NEXT_LO) = 0x89ABCDEF;
    reg(kPrefetcher + MSGDMA_PF_NEXT_HI) = 0x1;
    reg(kPrefetcher + MSGDMA_PF_POLL_FREQ) = 0x12340400;

    const std::pair<const char *, const char *> expected[] = {
        {"dispatcher/status",
         "+busy -desc_empty -desc_full -resp_empty -resp_full +stopped -resetting -stop_error -stop_early +irq\n"},
        {"dispatcher/ctrl", "-stop -reset +stop_error -stop_early +irq_mask -stop_desc\n"},
        {"dispatcher/fill_wr", "3\n"},
        {"dispatcher/fill_rd", "2\n"},
        {"dispatcher/fill_resp", "9\n"},
        {"dispatcher/seqno_wr", "17\n"},
        {"dispatcher/seqno_rd", "34\n"},
        {"dispatcher/version", "0xda01\n"},
        {"prefetcher/status", "+irq\n"},
        {"prefetcher/ctrl", "+run -poll -reset +irq_mask +park\n"},
        {"prefetcher/next", "0x189abcdef\n"},
        {"prefetcher/pollfreq", "1024\n"},
    };
    for (const auto &[file, shown] : expected)
        EXPECT_EQ(text(file), shown) << file;
}

// Numbers are printed even when their feature is off: the channel and error widths are set but
// their enable bits are not, which gives -channel(2) and -error(6). A different number in each
// field makes a wrong shift or mask visible.
TEST_F(MsgdmaFilesTest, ConfigFileDecodesBothConfigurationRegisters)
{
    // Configuration 1: burst, channel width 2, data FIFO depth 5, data width 3, descriptor FIFO
    // depth 4, DMA mode 1, enhanced, error width 6, max burst 9, max bytes 17.
    reg(kDispatcher + MSGDMA_DISP_CONFIG1) =
        1u | 2u << 3 | 5u << 6 | 3u << 10 | 4u << 13 | 1u << 16 | 1u << 18 | 6u << 20 | 9u << 23 | 17u << 27;
    // Configuration 2: stride with maximum 300, prefetcher, response port 2, transfer type 3.
    reg(kDispatcher + MSGDMA_DISP_CONFIG2) = 1u | 300u << 1 | 1u << 17 | 2u << 19 | 3u << 21;
    EXPECT_EQ(text("dispatcher/config"),
              "+burst -burst_wrap -channel(2), data_fifo_depth 5, data_width 3, desc_fifo_depth 4,\n"
              "dma_mode 1, +enhanced, -error(6), max_burst 9, max_bytes 17, +stride(300)\n"
              "-packet +prefetcher -prog_burst, resp_port 2, xfer_type 3\n");
}

// Answers alternate: one read returns the text, the next returns 0 as end of file. Each reading
// that counts must therefore be followed by one that uses up the end of file, or the next check
// would get nothing.
TEST_F(MsgdmaFilesTest, ReadsAnswerOnceCutToTheirCap)
{
    reg(kDispatcher + MSGDMA_DISP_VERSION) = 0xDA01;
    ssize_t result = 0;
    std::string first = kernel.debugfsRead("engine/dispatcher/version", 100, &result);
    EXPECT_EQ(result, 8) << "at most 8 bytes";
    // The length is given because the text contains its terminator: six characters, the newline
    // and the zero byte make exactly 8.
    EXPECT_EQ(first, std::string("0xda01\n\0", 8));
    kernel.debugfsRead("engine/dispatcher/version", 100, &result);
    EXPECT_EQ(result, 0) << "end of file";

    reg(kDispatcher + MSGDMA_DISP_VERSION) = 0x1234DA01;
    // The full text would be "0x1234da01" and a newline; the cap of 8 leaves seven characters and
    // the terminator. With a reader's buffer of 4, three characters remain.
    EXPECT_EQ(kernel.debugfsRead("engine/dispatcher/version", 100), std::string("0x1234d\0", 8)) << "cut to the cap";
    kernel.debugfsRead("engine/dispatcher/version", 100);
    EXPECT_EQ(kernel.debugfsRead("engine/dispatcher/version", 4), std::string("0x1\0", 4)) << "cut to the reader";
    // The end of file: the flag of this kind of file is the driver's, which the next case's engine
    // shares.
    kernel.debugfsRead("engine/dispatcher/version", 4);
}

// Each command changes one bit and must keep the others: '3' turns 0x4 into 0x5, and '4' takes the
// polling bit out of 0xB but leaves 0x9 as it is. Command '7' writes the interrupt bit to the
// status register, where plain memory keeps it visible.
TEST_F(MsgdmaFilesTest, ResetCommandsActOnTheControlRegisters)
{
    struct
    {
        char command;
        uint32_t offset;
        uint32_t before;
        uint32_t after;
    } cases[] = {
        {'2', kDispatcher + MSGDMA_DISP_CONTROL, 0x4, 0x24}, {'3', kDispatcher + MSGDMA_DISP_CONTROL, 0x4, 0x5},
        {'4', kPrefetcher + MSGDMA_PF_CONTROL, 0xB, 0x9},    {'4', kPrefetcher + MSGDMA_PF_CONTROL, 0x9, 0x9},
        {'5', kPrefetcher + MSGDMA_PF_CONTROL, 0x9, 0xD},    {'6', kDispatcher + MSGDMA_DISP_CONTROL, 0x4, 0x6},
        {'7', kPrefetcher + MSGDMA_PF_STATUS, 0x0, 0x1},
    };
    for (const auto &c : cases) {
        registers.fill(0);
        reg(c.offset) = c.before;
        // The newline that echo adds is accepted and counted, hence 2.
        EXPECT_EQ(kernel.debugfsWrite("engine/reset", std::string(1, c.command) + "\n"), 2) << c.command;
        EXPECT_EQ(reg(c.offset), c.after) << c.command;
    }
}

// One or two bytes are accepted; an empty write and three bytes are refused with -1. An unknown
// command is still consumed and returns its length, and only the log tells that nothing was done.
TEST_F(MsgdmaFilesTest, ResetFileRefusesOtherLengthsAndUnknownCommands)
{
    EXPECT_EQ(kernel.debugfsWrite("engine/reset", ""), -1);
    EXPECT_EQ(kernel.debugfsWrite("engine/reset", "123"), -1);
    EXPECT_EQ(kernel.debugfsWrite("engine/reset", "9"), 1);
    EXPECT_TRUE(kernel.logged("unknown reset request type 9. doing nothing\n"));
    EXPECT_EQ(kernel.debugfsWrite("engine/reset", "0"), 1);
    EXPECT_TRUE(kernel.logged("unknown reset request type 0. doing nothing\n"));
    // Cuts the next copy from the user short, so one of the two bytes arrives.
    kernel.limitNextCopy(1);
    EXPECT_EQ(kernel.debugfsWrite("engine/reset", "12"), 1) << "a copy fault returns the bytes copied";
}

TEST_F(MsgdmaFilesTest, ResetFileStopsTheEngine)
{
    // The stop needs a model: in plain memory the prefetcher's reset bit would stay set and the
    // wait would time out.
    fake::FakeMsgdma model(registers.data(), kDispatcher, kPrefetcher);
    EXPECT_EQ(kernel.debugfsWrite("engine/reset", "1"), 1);

    model.busyForever = true;
    model.dispatcherStopWorks = false;
    // The write returns the code from msgdma_stop in place of a byte count, so the reader of the
    // result learns which phase hung. The log carries the same number.
    EXPECT_EQ(kernel.debugfsWrite("engine/reset", "1"), MSGDMA_STOP_DISPATCHER_STOP);
    EXPECT_TRUE(kernel.logged("failed to stop DMA engine: -11 (timeout?)\n"));
}

// Two register writes come from three calls: the empty write clears the interrupt as well,
// although it returns 0, and the refused one touches nothing.
TEST_F(MsgdmaFilesTest, ClearintTakesAtMostTwoBytes)
{
    recordWrites();
    EXPECT_EQ(kernel.debugfsWrite("engine/clearint", "1\n"), 2);
    EXPECT_EQ(kernel.debugfsWrite("engine/clearint", ""), 0);
    EXPECT_EQ(kernel.debugfsWrite("engine/clearint", "abc"), -1);
    EXPECT_THAT(writes,
                ElementsAre(Pair(kPrefetcher + MSGDMA_PF_STATUS, 1u), Pair(kPrefetcher + MSGDMA_PF_STATUS, 1u)));
}

} // namespace
