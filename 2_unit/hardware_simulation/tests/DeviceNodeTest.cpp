// The simulated board behind its device node: register windows reaching the blocks of their
// ranges, stuck bits, DMA into the board's address space and its decoders, push rings whose
// readiness wakes poll, the log, removal and the faults of every call. (The refusals that the
// driver itself makes are compared with the driver's in drivers/nerin_pcie/tests.)

#include "hardware_simulation/DeviceNode.h"
#include "hardware/NerinRequests.h"
#include "hardware_simulation/blocks/IdentWindow.h"
#include "hardware_simulation/blocks/StandardBlocks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/mman.h>
#include <thread>
#include <vector>

using namespace Simulation;
using Hardware::dmaRequest;
using Hardware::ringRequest;
using Hardware::windowRequest;

namespace {

// Device addresses in the DMA tests count from here. The value lies above 32 bits, so a transfer
// whose address was cut to 32 bits would end up at the wrong place.
constexpr uint64_t kBoardMemory = 0x100000000ull;

// A block that counts its accesses and answers reads with offset + 0x1000.
class CountingBlock : public RegisterBlock
{
public:
    // The answer carries the offset that the block was handed, so a test can tell a block offset
    // from a BAR offset: BAR offset 0x2004 in a block attached at 0x2000 must read 0x1004, where
    // an untranslated offset would give 0x3004.
    uint32_t read(uint64_t offset) override
    {
        ++reads;
        return uint32_t(offset) + 0x1000;
    }
    // Writes are only recorded, in order and with their block offset. They do not change what
    // read() answers.
    void write(uint64_t offset, uint32_t value) override { writes.push_back({offset, value}); }

    int reads = 0;
    std::vector<std::pair<uint64_t, uint32_t>> writes;
};

// Keeps the pieces of DMA writes that fall into its region, and answers reads from a formula
// instead of from those bytes. A value read back therefore shows whether it came from the decoder
// or from stored memory.
class RecordingDecoder : public DmaDecoder
{
public:
    void written(uint64_t offset, const uint8_t *data, size_t length) override
    {
        // The bytes are copied, so checks made after the transfer do not depend on the caller's
        // buffer.
        writes.push_back({offset, std::vector<uint8_t>(data, data + length)});
    }
    bool read(uint64_t offset, uint8_t *data, size_t length) override
    {
        // The pattern follows the region offset: offset 0 gives 0xA0, offset 5 gives 0xA5, and the
        // byte wraps, so offset 0x60 gives 0.
        for (size_t i = 0; i < length; i++)
            data[i] = uint8_t(0xA0 + offset + i);
        return true;
    }

    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> writes;
};

// Fills every push with a pattern of its length and completes it at once.
class ImmediateSource : public PushSource
{
public:
    // The byte count is the same for every push and must fit the ring's buffers. The tests below
    // use 100 bytes in buffers of 4096 and 5000 in buffers of 8192.
    explicit ImmediateSource(uint32_t bytes) : m_bytes(bytes) { }
    // Runs as part of the start request, so the ring is already readable when NERIN_IOC_START_PUSH
    // returns. The fill has to come before the completion, because a finished push refuses further
    // data.
    void started(const std::shared_ptr<PushTransfer> &push) override
    {
        // The buffer index is part of the pattern: buffer 0 gets 0x40 and buffer 2 gets 0x42,
        // which shows in which buffer a push landed.
        std::vector<uint8_t> data(m_bytes, uint8_t(0x40 + push->bufferIndex()));
        push->fill(data.data(), m_bytes);
        push->complete(m_bytes);
    }

private:
    uint32_t m_bytes;
};

// Each test gets its own board, node and fault table. The helpers wrap the node's calls with the
// driver's own request structures and hand back the raw result, so that a test can check both
// success and a refusal with its errno.
class SimulatedNodeTest : public ::testing::Test
{
protected:
    // The profile is a parameter so that a derived fixture can build the same set-up around
    // another board image.
    explicit SimulatedNodeTest(BoardProfile profile = BoardProfile()) : board(profile), node(board, faults)
    {
        // The tests count on these blocks, for example on the ident window at offset 0x100 of BAR
        // 4, and on the gap at 0x2000 of BAR 2 that they leave free.
        attachStandardBlocks(board);
    }
    ~SimulatedNodeTest() override
    {
        // The body of the destructor runs before the members go, so the node still exists while
        // its descriptors are closed. A test that closes a descriptor itself must take it out of
        // the list first, or it would be closed twice.
        for (int descriptor : descriptors)
            node.close(descriptor);
    }

    int open()
    {
        const int descriptor = node.open(NERIN_PCIE_DEVICE_PATH, O_RDWR | O_CLOEXEC);
        // EXPECT and not ASSERT, because the fatal macros of gtest return without a value and do
        // not compile in a function that returns int. After a failed open the test goes on with a
        // negative descriptor.
        EXPECT_GE(descriptor, 0) << std::strerror(errno);
        descriptors.push_back(descriptor);
        return descriptor;
    }
    // The request is taken by value so that the result of windowRequest, dmaRequest or ringRequest
    // can be passed straight in. Whatever the call writes into the structure stays in this copy.
    int request(int descriptor, nerin_resource_request req)
    {
        return node.ioctl(descriptor, NERIN_IOC_REQUEST_RESOURCE, &req);
    }
    int readRegister(int descriptor, uint32_t offset, uint32_t &value)
    {
        // The value starts as 0xDEADBEEF, so a read that reports success without storing anything
        // shows up as that number and not as a plausible zero.
        nerin_register_access access{offset, 0xDEADBEEF};
        const int result = node.ioctl(descriptor, NERIN_IOC_READ_REGISTER, &access);
        value = access.value;
        return result;
    }
    int writeRegister(int descriptor, uint32_t offset, uint32_t value)
    {
        nerin_register_access access{offset, value};
        return node.ioctl(descriptor, NERIN_IOC_WRITE_REGISTER, &access);
    }
    // The direction decides what the two addresses mean. Towards the device, source is an offset
    // in the mapped buffer and destination a board address; from the device it is the other way
    // round.
    int transfer(int descriptor, uint32_t length, uint32_t direction, uint64_t source, uint64_t destination)
    {
        nerin_dma_transfer t{length, direction, source, destination};
        return node.ioctl(descriptor, NERIN_IOC_DMA_TRANSFER, &t);
    }
    uint8_t *map(int descriptor, size_t length)
    {
        // The file offset stays 0 even for rings: the tests map a ring repeatedly and get its
        // buffers one after the other.
        void *mapped = node.mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
        EXPECT_NE(mapped, MAP_FAILED) << std::strerror(errno);
        // MAP_FAILED is turned into nullptr, so callers compare with nullptr and not with the
        // value that mmap returns on failure.
        return mapped == MAP_FAILED ? nullptr : static_cast<uint8_t *>(mapped);
    }
    // A window of the BAR range as a test opens it.
    int window(uint32_t bar, uint64_t offset, uint32_t size)
    {
        const int descriptor = open();
        // Register offsets on this descriptor count from the start of the window, while the
        // board's own calls and its log use BAR offsets. Offset 0x8 in the window at 0x100 is
        // 0x108 of the BAR.
        EXPECT_EQ(request(descriptor, windowRequest(bar, offset, size)), 0) << std::strerror(errno);
        return descriptor;
    }
    // Returns 0 when the time runs out. POLLERR and POLLHUP can come back without being asked for,
    // as poll reports them regardless of the requested events.
    short pollEvents(int descriptor, short events, int timeoutMs)
    {
        pollfd wait{descriptor, events, 0};
        const int ready = node.poll(&wait, 1, timeoutMs);
        EXPECT_GE(ready, 0) << std::strerror(errno);
        return ready > 0 ? wait.revents : 0;
    }

    // The order of these members matters: the node is built from the board and the faults, so both
    // have to be declared before it, and they are destroyed after it.
    Faults faults;
    Board board;
    DeviceNode node;
    // Descriptors that the destructor still has to close.
    std::vector<int> descriptors;
};

TEST_F(SimulatedNodeTest, TheIdentWindowAnswersWithTheMagicAndTheCalibratedInterfaces)
{
    const int ident = window(4, 0x100, 0x10);
    uint32_t value = 0;
    ASSERT_EQ(readRegister(ident, 0, value), 0);
    EXPECT_EQ(value, 0xAABBCCDDu);
    // The write itself succeeds; only the next read shows that the register kept its value.
    EXPECT_EQ(writeRegister(ident, 0, 0x12345678), 0);
    ASSERT_EQ(readRegister(ident, 0, value), 0);
    EXPECT_EQ(value, 0xAABBCCDDu) << "the magic is read-only";
    // The status registers of the two memory interfaces. Of the low two bits, 1 means calibrated,
    // so bit 0 must be set and bit 1 clear.
    for (uint32_t status : {0x8u, 0xCu}) {
        ASSERT_EQ(readRegister(ident, status, value), 0);
        EXPECT_EQ(value & 3, 1u) << status;
    }
    // Offset 4 does keep what is written, in contrast to the magic at offset 0.
    EXPECT_EQ(writeRegister(ident, 4, 0x55), 0);
    ASSERT_EQ(readRegister(ident, 4, value), 0);
    EXPECT_EQ(value, 0x55u);
}

TEST_F(SimulatedNodeTest, MemoryInterfacesCalibrateAfterTheirReadsOrNever)
{
    // Fetches the block that is already attached, so the test can plan its behaviour directly
    // while the reads still take the whole way through the node.
    auto ident = board.blockAt<IdentWindow>(4, 0x100);
    ASSERT_TRUE(ident);
    // The count includes the read that first shows the calibration: with 3, the first two reads
    // answer 0 and the third answers 1, as do later ones.
    ident->setCalibrationReads(IdentWindow::Interface::A, 3);
    ident->setCalibrationReads(IdentWindow::Interface::B, IdentWindow::Never);
    const int descriptor = window(4, 0x100, 0x10);
    std::vector<uint32_t> a;
    std::vector<uint32_t> b;
    // The two registers are read in turn to show that they count separately. If reads of B counted
    // for A as well, A would already be calibrated at its second read.
    for (int i = 0; i < 4; i++) {
        uint32_t value = 0;
        ASSERT_EQ(readRegister(descriptor, 0x8, value), 0);
        a.push_back(value & 3);
        ASSERT_EQ(readRegister(descriptor, 0xC, value), 0);
        b.push_back(value & 3);
    }
    EXPECT_THAT(a, ::testing::ElementsAre(0u, 0u, 1u, 1u));
    EXPECT_THAT(b, ::testing::ElementsAre(0u, 0u, 0u, 0u));
}

TEST_F(SimulatedNodeTest, BlocksAnswerTheirRangeAndTheStoreTheRest)
{
    // 0x2000 to 0x2200 of BAR 2 lie between the standard blocks of the board.
    auto block = std::make_shared<CountingBlock>();
    // The block covers 0x2000 to 0x20FF. The attempts below check the edges of that range: 0x20F0
    // + 0x20 begins inside it, 0x1F80 + 0x100 ends at 0x2080 and so runs into it.
    ASSERT_TRUE(board.attach(2, 0x2000, 0x100, block));
    EXPECT_FALSE(board.attach(2, 0x20F0, 0x20, std::make_shared<CountingBlock>())) << "overlaps the block above";
    EXPECT_FALSE(board.attach(2, 0x1F80, 0x100, std::make_shared<CountingBlock>())) << "overlaps the block below";
    EXPECT_FALSE(board.attach(1, 0, 0x10, std::make_shared<CountingBlock>())) << "BAR 1 is not mapped";
    EXPECT_FALSE(board.attach(5, 0xFFF0, 0x20, std::make_shared<CountingBlock>())) << "leaves BAR 5";
    // The end of a range is exclusive, so 0x2100 is free. This also shows that the refused block
    // at 0x20F0, which would have reached to 0x2110, left nothing behind.
    EXPECT_TRUE(board.attach(2, 0x2100, 0x100, std::make_shared<CountingBlock>())) << "right above";
    EXPECT_FALSE(board.attach(2, 0x1000, 0x10, std::make_shared<CountingBlock>())) << "a standard block lies there";

    // The window spans 0x1F00 to 0x21FF and so covers plain store as well as both attached blocks;
    // a window need not match the range of a block.
    const int descriptor = window(2, 0x1F00, 0x300);
    uint32_t value = 0;
    // 0x1F00 + 0x104 is BAR offset 0x2004, which is offset 4 of the block, and the block answers 4
    // + 0x1000.
    ASSERT_EQ(readRegister(descriptor, 0x104, value), 0);
    EXPECT_EQ(value, 0x1004u) << "offset inside the block";
    // The last word of the block: 0x1F00 + 0x1FC is 0x20FC, recorded by the block as 0xFC.
    ASSERT_EQ(writeRegister(descriptor, 0x1FC, 7), 0);
    EXPECT_THAT(block->writes, ::testing::ElementsAre(std::make_pair(uint64_t(0xFC), 7u)));
    // The last word below the block, BAR offset 0x1FFC. The read count of 1 checked further down
    // proves that this access did not reach the block.
    ASSERT_EQ(writeRegister(descriptor, 0x0FC, 0xCAFE), 0);
    ASSERT_EQ(readRegister(descriptor, 0x0FC, value), 0);
    EXPECT_EQ(value, 0xCAFEu) << "below the block: the BAR's store";
    EXPECT_EQ(board.registers(2).get(0x1FFC), 0xCAFEu);
    EXPECT_EQ(block->reads, 1);

    // The log returns the writes of one BAR in the order they were made, whether a block or the
    // store took them. The reads in between are not part of the result.
    const std::vector<BoardEvent> writes = board.log().registerWrites(2, 0, 0x10000);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].address, 0x20FCu) << "offsets in the log are the BAR's";
    EXPECT_EQ(writes[0].value, 7u);
    EXPECT_EQ(writes[1].address, 0x1FFCu);
}

TEST_F(SimulatedNodeTest, AStuckBitMakesAWaitOnItTimeOut)
{
    const int descriptor = window(4, 0x100, 0x10);
    // The arguments are the BAR, the BAR offset, the mask of the bits held and the value they are
    // held at. Both calibration bits are held at 0 here, so the interface looks uncalibrated.
    board.stickBits(4, 0x108, 0x3, 0x0);
    int polls = 0;
    uint32_t value = 0;
    // A wait for the calibration bits, bounded as the bring-up bounds it.
    while (polls < 500) {
        ASSERT_EQ(readRegister(descriptor, 0x8, value), 0);
        if ((value & 3) == 1)
            break;
        polls++;
    }
    EXPECT_EQ(polls, 500) << "the wait ran out";
    // Sticking only covers the register's own answer: once it is lifted, the calibrated state
    // shows again without any further step.
    board.unstickBits(4, 0x108);
    ASSERT_EQ(readRegister(descriptor, 0x8, value), 0);
    EXPECT_EQ(value & 3, 1u);

    // Here the bit is held at 1. A stored 0x0001 then reads as 0x8001, and the bits outside the
    // mask come from the store.
    board.stickBits(0, 0x40, 0x8000, 0x8000);
    const int plain = window(0, 0, 0x100);
    ASSERT_EQ(writeRegister(plain, 0x40, 0x1), 0);
    ASSERT_EQ(readRegister(plain, 0x40, value), 0);
    EXPECT_EQ(value, 0x8001u) << "the stuck bit shows over the stored value";
}

TEST_F(SimulatedNodeTest, DmaMovesBytesIntoTheBoardAndDecodersSeeThem)
{
    // The region runs from 0x18000 to 0x180FF above the base, so a second one starting at 0x180F0
    // would share its last 16 bytes.
    auto decoder = std::make_shared<RecordingDecoder>();
    ASSERT_TRUE(board.dma().attach(kBoardMemory + 0x18000, 0x100, decoder));
    EXPECT_FALSE(board.dma().attach(kBoardMemory + 0x180F0, 0x20, decoder)) << "regions do not overlap";

    const int descriptor = open();
    // One buffer serves both directions: the first 4096 bytes are the source and the second half
    // takes what comes back, so the two can be compared.
    ASSERT_EQ(request(descriptor, dmaRequest(8192)), 0);
    uint8_t *buffer = map(descriptor, 8192);
    ASSERT_NE(buffer, nullptr);
    for (int i = 0; i < 64; i++)
        buffer[i] = uint8_t(i);

    // 64 bytes that start 32 bytes before the decoded region: the decoder gets the last 32.
    EXPECT_EQ(transfer(descriptor, 64, NERIN_DMA_MEMORY_TO_DEVICE, 0, kBoardMemory + 0x17FE0), 0);
    // 0x17FE0 + 32 is 0x18000, the start of the region. The decoder therefore sees one write at
    // its offset 0 whose first byte is number 32 of the buffer.
    ASSERT_EQ(decoder->writes.size(), 1u);
    EXPECT_EQ(decoder->writes[0].first, 0u);
    EXPECT_EQ(decoder->writes[0].second.size(), 32u);
    EXPECT_EQ(decoder->writes[0].second.front(), 32);
    EXPECT_EQ(board.dma().bytes(kBoardMemory + 0x17FE0, 2), (std::vector<uint8_t>{0, 1}));

    // Back into the buffer: plain memory as stored, the decoded region as its decoder answers,
    // memory never written as zeros.
    EXPECT_EQ(transfer(descriptor, 64, NERIN_DMA_DEVICE_TO_MEMORY, kBoardMemory + 0x17FE0, 4096), 0);
    // This comparison needs the source bytes intact, so it has to come before the next transfer,
    // which overwrites the start of the buffer.
    EXPECT_EQ(std::memcmp(buffer + 4096, buffer, 32), 0);
    EXPECT_EQ(buffer[4096 + 32], 0xA0);
    // The first 16 bytes held 0 to 15 until now, so reading zeros proves that the transfer really
    // wrote them.
    EXPECT_EQ(transfer(descriptor, 16, NERIN_DMA_DEVICE_TO_MEMORY, 0x4000000000000000ull, 0), 0);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 16), std::vector<uint8_t>(16, 0));

    // One event for each transfer, although two of them were split between plain memory and the
    // decoder. The address logged is the one on the board's side.
    std::vector<BoardEvent> events = board.log().events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, BoardEvent::Kind::DmaToDevice);
    EXPECT_EQ(events[0].address, kBoardMemory + 0x17FE0);
    EXPECT_EQ(events[0].value, 64u);
    EXPECT_EQ(events[1].kind, BoardEvent::Kind::DmaFromDevice);
}

TEST_F(SimulatedNodeTest, PollOnAPushRingWakesAWaiterWhenThePushCompletes)
{
    const int ring = open();
    // Slot 0 with two buffers of 8192 bytes. No push source is set for the slot, so a push stays
    // running until the test completes it by hand.
    ASSERT_EQ(request(ring, ringRequest(0, 8192, 2)), 0);
    // A braced list is evaluated from left to right, so buffers[0] is the first mapping and
    // belongs to ring index 0.
    uint8_t *buffers[2] = {map(ring, 8192), map(ring, 8192)};
    ASSERT_NE(buffers[0], buffers[1]);
    EXPECT_EQ(pollEvents(ring, POLLIN, 0), POLLIN) << "readable before the first push";

    uint32_t index = 99;
    ASSERT_EQ(node.ioctl(ring, NERIN_IOC_START_PUSH, &index), 0);
    // The index moves on before the push starts, so the first push goes to buffer 1 and not to
    // buffer 0.
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(pollEvents(ring, POLLIN, 0), 0) << "not readable while the push runs";

    // A waiter in poll, and select on the same descriptor, wake when the completion comes.
    std::promise<void> waiting;
    // The 30 seconds are only a bound: a wake that gets lost makes the test fail instead of
    // hanging it.
    std::future<short> woken = std::async(std::launch::async, [&] {
        waiting.set_value();
        return pollEvents(ring, POLLIN, 30000);
    });
    // The promise tells that the thread runs, not that it is already blocked in poll. The result
    // is the same either way, since a completion that comes first makes poll return at once.
    waiting.get_future().wait();
    std::shared_ptr<PushTransfer> push = node.runningPush(0);
    ASSERT_TRUE(push);
    const char frame[] = "thumbnail";
    // sizeof counts the terminating zero, so 10 bytes are moved and the buffer can be compared as
    // a C string afterwards.
    EXPECT_TRUE(push->fill(reinterpret_cast<const uint8_t *>(frame), sizeof(frame)));
    EXPECT_TRUE(push->complete(sizeof(frame)));
    EXPECT_EQ(woken.get(), POLLIN);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(ring, &readable);
    timeval none{0, 0};
    // A plain select from the system, without the node in between: the readiness has to be visible
    // on the real descriptor too. The zero timeout makes it a check and not a wait.
    EXPECT_EQ(select(ring + 1, &readable, nullptr, nullptr, &none), 1) << "the descriptor itself is readable";

    uint32_t bytes = 0;
    ASSERT_EQ(node.ioctl(ring, NERIN_IOC_PUSH_STATUS, &bytes), 0);
    EXPECT_EQ(bytes, sizeof(frame));
    EXPECT_STREQ(reinterpret_cast<const char *>(buffers[1]), "thumbnail") << "the started buffer holds the data";
    EXPECT_FALSE(push->complete(1)) << "one completion per push";
    EXPECT_FALSE(push->fill(reinterpret_cast<const uint8_t *>(frame), 1)) << "a finished push writes nothing";
}

TEST_F(SimulatedNodeTest, APushWhoseInterruptNeverComesTimesOut)
{
    // The number at the end of the fault point is the slot, so only slot 2 loses its interrupts.
    // Faults::Always keeps the fault in place beyond the first push.
    faults.inject("fpga.push.interrupt.2", 1, Faults::Always);
    board.setPushSource(2, std::make_shared<ImmediateSource>(100));
    const int ring = open();
    ASSERT_EQ(request(ring, ringRequest(2, 4096, 2)), 0);
    uint32_t index = 0;
    ASSERT_EQ(node.ioctl(ring, NERIN_IOC_START_PUSH, &index), 0);
    EXPECT_EQ(pollEvents(ring, POLLIN, 50), 0) << "the wait times out";
    // Without its interrupt the push still counts as running, although its source has delivered
    // the data, so a second start is refused.
    EXPECT_EQ(node.ioctl(ring, NERIN_IOC_START_PUSH, &index), -1);
    EXPECT_EQ(errno, EPERM);
    EXPECT_TRUE(node.logged("nerin_pcie Error: transfer is already in progress.\n"));
    EXPECT_GE(faults.calls("fpga.push.interrupt.2"), 1);
}

TEST_F(SimulatedNodeTest, APushSourceFeedsEveryPushOfItsSlot)
{
    board.setPushSource(1, std::make_shared<ImmediateSource>(5000));
    const int ring = open();
    ASSERT_EQ(request(ring, ringRequest(1, 8192, 3)), 0);
    std::vector<uint8_t *> buffers;
    // Mapping the ring three times gives the buffers in ring order, so buffers[index] is the
    // buffer that a start reports.
    for (int i = 0; i < 3; i++)
        buffers.push_back(map(ring, 8192));
    std::vector<uint32_t> indices;
    // Four pushes on three buffers, so that the index wraps: 1, 2, 0 and then 1 again.
    for (int push = 0; push < 4; push++) {
        uint32_t index = 99;
        ASSERT_EQ(node.ioctl(ring, NERIN_IOC_START_PUSH, &index), 0);
        indices.push_back(index);
        EXPECT_EQ(pollEvents(ring, POLLIN, 0), POLLIN) << "complete when the start returns";
        // Byte 4999 is the last one filled. Byte 5000 still being 0 shows that the push stops at
        // its length and that the buffers start out zeroed.
        EXPECT_EQ(buffers[index][4999], 0x40 + index);
        EXPECT_EQ(buffers[index][5000], 0);
    }
    EXPECT_THAT(indices, ::testing::ElementsAre(1u, 2u, 0u, 1u));
    EXPECT_EQ(pollEvents(ring, POLLOUT, 0), 0) << "a ring reports only POLLIN";
}

TEST_F(SimulatedNodeTest, AClosedFileKeepsItsResourceWhileItsMemoryIsMapped)
{
    const int first = open();
    ASSERT_EQ(request(first, ringRequest(1, 4096, 1)), 0);
    uint8_t *buffer = map(first, 4096);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(node.close(first), 0);
    // The descriptor is closed already, and its number may be given out again, so the fixture must
    // not close it a second time.
    descriptors.erase(std::find(descriptors.begin(), descriptors.end(), first));
    buffer[0] = 1; // still mapped
    // The file stays alive through its mapping alone, and with it the ring and slot 1.
    EXPECT_EQ(node.heldFiles(), 1u);

    const int second = open();
    EXPECT_EQ(request(second, ringRequest(1, 4096, 1)), -1) << "the mapping holds the slot";
    EXPECT_TRUE(node.logged("nerin_pcie Error: slot 1 already in use.\n"));
    ASSERT_EQ(node.munmap(buffer, 4096), 0);
    // The same descriptor is used again: the refused request left it without a resource, so it may
    // still ask for one.
    EXPECT_EQ(request(second, ringRequest(1, 4096, 1)), 0) << "the last mapping gave the slot back";
}

TEST_F(SimulatedNodeTest, ArgumentsTheCallerCannotReadFailWithEfault)
{
    const int descriptor = open();
    // Address 16 is not null but lies in a page that is normally unmapped, so the call has to find
    // out by trying to copy and not by a null check.
    EXPECT_EQ(node.ioctl(descriptor, NERIN_IOC_REQUEST_RESOURCE, reinterpret_cast<void *>(16)), -1);
    EXPECT_EQ(errno, EFAULT);
    EXPECT_TRUE(node.logged("nerin_pcie Error: some bytes could not be copied (returned 24).\n"));
    ASSERT_EQ(request(descriptor, windowRequest(0, 0, 0x100)), 0);
    EXPECT_EQ(node.ioctl(descriptor, NERIN_IOC_READ_REGISTER, nullptr), -1);
    EXPECT_EQ(errno, EFAULT);
    EXPECT_EQ(node.ioctl(descriptor, NERIN_IOC_CPU_INFO, reinterpret_cast<void *>(16)), -1);
    EXPECT_EQ(errno, EFAULT);
    // The nines differ from all three expected values, so even the 0 of the model must have been
    // written by the call.
    nerin_cpu_info cpu{9, 9, 9};
    EXPECT_EQ(node.ioctl(descriptor, NERIN_IOC_CPU_INFO, &cpu), 0);
    EXPECT_EQ(cpu.vendor, 2);
    EXPECT_EQ(cpu.family, 22);
    EXPECT_EQ(cpu.model, 0);
}

TEST_F(SimulatedNodeTest, AnyCallCanBeMadeToFail)
{
    const int dma = open();
    ASSERT_EQ(request(dma, dmaRequest(4096)), 0);
    ASSERT_NE(map(dma, 4096), nullptr);
    nerin_cpu_info cpu;
    // One row holds the fault point, the errno expected from it and a call that passes the point.
    // Every call returns -1 on failure and 0 or more on success, so one loop can judge them all.
    struct Case
    {
        const char *point;
        int error;
        std::function<int()> call;
    };
    const Case cases[] = {
        {"fpga.open", EACCES,
         [&] {
             const int descriptor = node.open(NERIN_PCIE_DEVICE_PATH, O_RDWR);
             if (descriptor >= 0)
                 node.close(descriptor);
             return descriptor;
         }},
        {"fpga.ioctl", EIO, [&] { return node.ioctl(dma, NERIN_IOC_CPU_INFO, &cpu); }},
        {"fpga.ioctl.0xc0036fb6", EPERM, [&] { return node.ioctl(dma, NERIN_IOC_CPU_INFO, &cpu); }},
        {"fpga.mmap", ENOMEM,
         [&] {
             void *mapped = node.mmap(nullptr, 4096, PROT_READ, MAP_SHARED, dma, 0);
             if (mapped == MAP_FAILED)
                 return -1;
             node.munmap(mapped, 4096);
             return 0;
         }},
        {"fpga.poll", EINTR,
         [&] {
             pollfd wait{dma, POLLIN, 0};
             return node.poll(&wait, 1, 0);
         }},
        {"fpga.dma", ETIMEDOUT, [&] { return transfer(dma, 16, NERIN_DMA_MEMORY_TO_DEVICE, 0, kBoardMemory); }},
        {"fpga.dma", EBUSY, [&] { return transfer(dma, 16, NERIN_DMA_DEVICE_TO_MEMORY, kBoardMemory, 0); }},
    };
    for (const Case &c : cases) {
        // Without a count the fault applies once. Each call is therefore made twice: the first
        // must fail with the planned errno and the second must succeed.
        faults.inject(c.point, c.error);
        // Cleared so that an errno left over from the previous row cannot pass for this one.
        errno = 0;
        EXPECT_EQ(c.call(), -1) << c.point;
        EXPECT_EQ(errno, c.error) << c.point;
        EXPECT_GE(c.call(), 0) << c.point << ": only the next call fails";
    }
    EXPECT_TRUE(node.logged("nerin_pcie Error: DMA transfer of 16 bytes timed out.\n"));
    EXPECT_TRUE(node.logged("nerin_pcie Error: main DMA engine stays busy.\n"));

    faults.inject("fpga.memory", 1);
    const int failing = open();
    EXPECT_EQ(request(failing, dmaRequest(4096)), -1);
    EXPECT_TRUE(node.logged("nerin_pcie Error: couldn't allocate contiguous buffer for DMA.\n"));
    EXPECT_EQ(request(failing, dmaRequest(4096)), 0) << "a failed request attached nothing";

    const int ring = open();
    ASSERT_EQ(request(ring, ringRequest(0, 4096, 2)), 0);
    // The ring has two buffers and starts at index 0. The refused start moves it to 1 and the
    // accepted one from there back to 0, which is what the last check expects.
    faults.inject("fpga.push.busy.0", 1);
    uint32_t index = 0;
    EXPECT_EQ(node.ioctl(ring, NERIN_IOC_START_PUSH, &index), -1);
    EXPECT_TRUE(node.logged("nerin_pcie Error: DMA appears busy.\n"));
    ASSERT_EQ(node.ioctl(ring, NERIN_IOC_START_PUSH, &index), 0);
    EXPECT_EQ(index, 0u) << "the refused start advanced the index all the same";
}

TEST_F(SimulatedNodeTest, AfterRemovalOpenFilesFailWithEnodevAndTheNodeIsGone)
{
    // Three kinds of open file: one without a resource, one with a window and one with a ring
    // whose push is running. Removal has to end all of them alike.
    const int none = open();
    const int windowFile = window(0, 0x1000, 0x100);
    const int ring = open();
    ASSERT_EQ(request(ring, ringRequest(1, 4096, 2)), 0);
    ASSERT_NE(map(ring, 4096), nullptr);
    uint32_t index = 0;
    ASSERT_EQ(node.ioctl(ring, NERIN_IOC_START_PUSH, &index), 0);
    // Holding the push keeps the object alive past the removal, so that its state can still be
    // asked.
    std::shared_ptr<PushTransfer> push = node.runningPush(1);

    node.removeBoard();
    EXPECT_FALSE(push->isRunning()) << "the engine stopped before its ring went";
    for (int descriptor : {none, windowFile, ring}) {
        nerin_register_access access{0, 0x5A5A5A5A};
        EXPECT_EQ(node.ioctl(descriptor, NERIN_IOC_READ_REGISTER, &access), -1);
        EXPECT_EQ(errno, ENODEV);
        EXPECT_EQ(access.value, 0x5A5A5A5Au) << "nothing read";
        nerin_cpu_info cpu;
        EXPECT_EQ(node.ioctl(descriptor, NERIN_IOC_CPU_INFO, &cpu), -1);
        EXPECT_EQ(errno, ENODEV);
        uint32_t word = 0;
        // A request number other than those used elsewhere here. It also gets ENODEV, so the
        // missing board is noticed before the number is judged.
        EXPECT_EQ(node.ioctl(descriptor, _IOWR('o', 0xB7, __u32), &word), -1);
        EXPECT_EQ(errno, ENODEV) << "known or not";
        EXPECT_EQ(node.mmap(nullptr, 4096, PROT_READ, MAP_SHARED, descriptor, 0), MAP_FAILED);
        EXPECT_EQ(errno, ENODEV);
        // Only POLLIN was asked for; the hang-up is reported to files without a ring as well.
        EXPECT_EQ(pollEvents(descriptor, POLLIN, 0), POLLERR | POLLHUP);
    }
    EXPECT_EQ(node.open(NERIN_PCIE_DEVICE_PATH, O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
    node.setPresent(true);
    // The old ring file is still open and mapped at this point, yet it no longer holds slot 1.
    const int again = open();
    EXPECT_EQ(request(again, ringRequest(1, 4096, 2)), 0) << "the slot of the gone board is free";
}

TEST_F(SimulatedNodeTest, OnlyTheNodeItselfOpens)
{
    EXPECT_EQ(node.open("/dev/nerin-swd", O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
    node.setPresent(false);
    EXPECT_EQ(node.open(NERIN_PCIE_DEVICE_PATH, O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT) << "before the driver is loaded";
    node.setPresent(true);
    const int descriptor = open();
    EXPECT_EQ(fcntl(descriptor, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    EXPECT_EQ(node.close(descriptor), 0);
    // Emptied because the only descriptor was closed by hand just above; the next close is the
    // deliberate second one and must get EBADF.
    descriptors.clear();
    EXPECT_EQ(node.close(descriptor), -1);
    EXPECT_EQ(errno, EBADF);
    nerin_cpu_info cpu;
    // Descriptor 0 did not come from the node's open, so the node answers with ENOTTY, the usual
    // errno for a request that the file does not know.
    EXPECT_EQ(node.ioctl(0, NERIN_IOC_CPU_INFO, &cpu), -1) << "standard input is not the node";
    EXPECT_EQ(errno, ENOTTY);
}

class ImageWithoutDmaTest : public SimulatedNodeTest
{
protected:
    // Static because it is called for the argument of the base constructor, before the fixture
    // exists.
    static BoardProfile withoutDma()
    {
        BoardProfile profile;
        profile.pciDevice = 0xE008;
        profile.pushAvailable = false;
        return profile;
    }
    ImageWithoutDmaTest() : SimulatedNodeTest(withoutDma()) { }
};

TEST_F(ImageWithoutDmaTest, RefusesDmaBuffersAndRingsButServesWindows)
{
    const int dma = open();
    EXPECT_EQ(request(dma, dmaRequest(4096)), -1);
    EXPECT_TRUE(node.logged("nerin_pcie Error: image does not have DMA.\n"));
    const int ring = open();
    EXPECT_EQ(request(ring, ringRequest(0, 4096, 2)), -1);
    // Only a part of the message is given here, without the prefix and the line end that the other
    // checks include.
    EXPECT_TRUE(node.logged("asynchronous push is not available on this board"));
    EXPECT_GE(window(4, 0x100, 0x10), 0);
}

} // namespace
