/*
 * Drives the sACN transport through an in-memory link, so that timing, failures and full buffers
 * are set exactly and need no network. A test queues datagrams in the link, calls the transport's
 * service(), then looks at what the handlers recorded or at what the link captured as sent. Time
 * moves only when a test advances the clock or gives reads a cost, so a repeated service()
 * otherwise happens at the same instant. One last test leaves the fake link aside and checks the
 * flags of a real send socket.
 */
#include "sacn/SacnTransport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>

#include <cstdlib>
#include <deque>
#include <set>
#include <string>
#include <vector>

namespace {

// Host byte order, like the group constants below; a universe's group is 0xEFFF0000 with the
// universe number in the low 16 bits.
constexpr uint32_t Address = 0x0A000005;
constexpr uint32_t Group1 = 0xEFFF0001; // 239.255.0.1
constexpr uint32_t Group2 = 0xEFFF0002;

// One captured send. The bytes are copied out of the pointer given to send(), so what the
// transport does with its buffer afterwards cannot change a capture.
struct Sent
{
    std::vector<uint8_t> bytes;
    uint32_t group;
};

// Stands in for the sockets. The public fields are its controls: the switches make a step fail,
// incoming holds what waits to be read, and groups, receiving and sent show what the transport
// did.
class FakeLink : public SacnLink
{
public:
    bool interfaceAddress(int, uint32_t *address) override
    {
        *address = Address;
        // The address is filled in even when the interface is down; only the return value reports
        // the failure.
        return up;
    }
    bool openSendSocket(int, uint32_t) override { return sendSocketWorks; }
    bool openReceiveSocket(int) override
    {
        receiving = receiveSocketWorks;
        return receiving;
    }
    void closeReceiveSocket() override
    {
        // Memberships end with the socket that holds them, so a transport that closes and reopens
        // has to join its groups again to pass the group checks.
        receiving = false;
        groups.clear();
    }
    void closeSockets() override { closeReceiveSocket(); }
    void joinGroup(uint32_t group, bool join, int) override
    {
        if (join)
            groups.insert(group);
        else
            groups.erase(group);
    }
    // Each datagram read costs readCostUs of the clock.
    int receive(DatagramBatch &batch) override
    {
        int count = 0;
        // Hands over at most one batch and leaves the rest queued, as a socket does, so draining a
        // long queue takes repeated calls.
        while (receiving && count < batch.slotCount() && !incoming.empty()) {
            const std::vector<uint8_t> datagram = incoming.front();
            incoming.pop_front();
            DatagramBatch::Datagram &slot = batch.datagram(count++);
            // A datagram longer than the slot is cut to fit, as a UDP read into a short buffer
            // would cut it.
            slot.length = std::min(slot.capacity, datagram.size());
            std::copy_n(datagram.begin(), slot.length, slot.bytes);
            // Overwrites the rest of the slot, so that code reading past the length meets 0xEE and
            // not plausible bytes left by an earlier datagram.
            std::fill(slot.bytes + slot.length, slot.bytes + slot.capacity, uint8_t(0xEE));
            // The cost is charged per datagram, not per call. With the default of 0 the clock
            // stands still while reading, and a time budget is never used up.
            clockUs += readCostUs;
        }
        batch.setCount(count);
        return count;
    }
    bool send(const uint8_t *data, size_t length, uint32_t group) override
    {
        // A refused packet is not captured, so sent holds only the packets that went out.
        if (sendsBlocked)
            return false;
        sent.push_back({std::vector<uint8_t>(data, data + length), group});
        return true;
    }
    int64_t nowUs() override { return clockUs; }
    void advanceMs(int64_t ms) { clockUs += ms * 1000; }

    bool up = true;
    bool sendSocketWorks = true;
    bool receiveSocketWorks = true;
    bool receiving = false;
    std::set<uint32_t> groups;
    int64_t clockUs = 5000 * 1000;
    int64_t readCostUs = 0;
    // A send buffer that is full: every send fails at once.
    bool sendsBlocked = false;
    std::deque<std::vector<uint8_t>> incoming;
    std::vector<Sent> sent;
};

// A data packet of the universe with count - 1 slots, its lengths agreeing with its size.
std::vector<uint8_t> dataPacket(uint16_t universe, uint16_t count, uint8_t fill = 0x40)
{
    sacn::Packet packet = sacn::blankPacket();
    sacn::writeSource(packet, {}, 100, universe, "desk");
    // The count includes the start code in front of the slots, so 513 means 512 slots. The
    // returned size is where this packet ends.
    const size_t size = sacn::setPropertyCount(packet, count);
    // Fills through to the end of the array; the bytes past the packet's size are cut off in the
    // return below.
    std::fill(packet.begin() + sacn::SlotsOffset, packet.end(), fill);
    return std::vector<uint8_t>(packet.begin(), packet.begin() + std::min(size, sacn::PacketSize));
}

// One handler call. The length is the number of slots, without the start code.
struct Delivered
{
    uint16_t universe;
    uint32_t length;
};

class SacnTransportTest : public ::testing::Test
{
protected:
    // Registers a recording handler. It works on an open or a closed transport, and tests use both
    // orders. ASSERT_TRUE needs a void function and leaves only this helper when it fails, not the
    // calling test.
    void listen(uint16_t universe)
    {
        ASSERT_TRUE(transport.setReceiveHandler(universe, [this](uint16_t u, const uint8_t *data, uint32_t length) {
            delivered.push_back({u, length});
            // Reads every slot, so the whole range handed over is touched, and keeps the last one.
            // With a length of 0 lastByte keeps its former value.
            for (uint32_t i = 0; i < length; ++i)
                lastByte = data[i];
        }));
    }
    bool open() { return transport.open(1, {}, "CorvaneProcessor"); }

    // Must stay declared before the transport, which holds a pointer to it: members are destroyed
    // in reverse order, so the link outlives the transport.
    FakeLink link;
    SacnTransport transport{&link};
    std::vector<Delivered> delivered;
    uint8_t lastByte = 0;
};

TEST_F(SacnTransportTest, ValidPacketsReachTheirUniverseWithCountLessOneSlots)
{
    listen(1);
    ASSERT_TRUE(open());
    // The largest packet, a short one and one with only the start code: 512, 10 and 0 slots. The
    // last still calls the handler, with length 0.
    for (const uint16_t count : {513, 11, 1}) {
        link.incoming.push_back(dataPacket(1, count, 0x7F));
        transport.service();
        ASSERT_EQ(delivered.size(), 1u) << count;
        EXPECT_EQ(delivered[0].universe, 1);
        EXPECT_EQ(delivered[0].length, uint32_t(count - 1));
        // A packet without slots leaves lastByte at the 0 set at the end of the previous round,
        // hence the reset below.
        EXPECT_EQ(lastByte, count > 1 ? 0x7F : 0) << count;
        delivered.clear();
        lastByte = 0;
    }
}

// The name is printed when a check fails, as all cases run through the same loop.
struct BadPacket
{
    const char *name;
    std::vector<uint8_t> bytes;
};

// Datagrams that must reach no handler of universe 1.
std::vector<BadPacket> badPackets()
{
    std::vector<BadPacket> cases;
    std::vector<uint8_t> preview = dataPacket(1, 513);
    // Sets the preview flag in the options byte; such data is not meant for live output. The
    // packet is otherwise well formed.
    preview[112] |= 0x80;
    cases.push_back({"preview", preview});
    std::vector<uint8_t> startCode = dataPacket(1, 513);
    startCode[125] = 0xDD;
    cases.push_back({"start code", startCode});
    std::vector<uint8_t> rootLength = dataPacket(1, 513);
    // Lowers the low byte of the root layer's length by one, so the length no longer agrees with
    // the datagram's size.
    rootLength[17] -= 1;
    cases.push_back({"root length", rootLength});
    std::vector<uint8_t> truncated = dataPacket(1, 513);
    // The opposite mismatch: the lengths stay as they were and the datagram is one byte short of
    // them.
    truncated.pop_back();
    cases.push_back({"truncated", truncated});
    // A valid packet, dropped only because no handler is registered for universe 2.
    cases.push_back({"other universe", dataPacket(2, 513)});
    std::vector<uint8_t> tooMany = dataPacket(1, 513);
    // The count is big-endian in bytes 123 and 124: 600 is 0x0258, written as 0x02 and 0x58, above
    // the limit of 513.
    tooMany[123] = 600 >> 8, tooMany[124] = 600 & 0xFF;
    cases.push_back({"600 values", tooMany});
    std::vector<uint8_t> countPastEnd = dataPacket(1, 11);
    // Claims 12 values where 11 are present, so trusting the count would read one byte past the
    // datagram. The high byte is already 0.
    countPastEnd[124] = 12;
    cases.push_back({"count past the datagram", countPastEnd});
    std::vector<uint8_t> zeroCount = dataPacket(1, 11);
    // A count of 0 leaves no room even for the start code, unlike the valid count of 1.
    zeroCount[124] = 0;
    cases.push_back({"no values", zeroCount});
    std::vector<uint8_t> identifier = dataPacket(1, 513);
    identifier[4] = 'X';
    cases.push_back({"identifier", identifier});
    std::vector<uint8_t> headerOnly = dataPacket(1, 513);
    // Ends before the count at byte 123, so the size has to be checked before the later fields are
    // read.
    headerOnly.resize(100);
    cases.push_back({"header only", headerOnly});
    cases.push_back({"empty", {}});
    return cases;
}

TEST_F(SacnTransportTest, BadPacketsAreDropped)
{
    listen(1);
    ASSERT_TRUE(open());
    for (const BadPacket &c : badPackets()) {
        link.incoming.push_back(c.bytes);
        transport.service();
        EXPECT_TRUE(delivered.empty()) << c.name;
        delivered.clear();
    }
}

// A datagram that fails a check ends nothing: the good packets before and after it in the same
// call both reach their handlers.
TEST_F(SacnTransportTest, ABadPacketBetweenTwoGoodOnesEndsNothing)
{
    listen(1);
    // The good packets need different universes: two of the same universe read together would be
    // reduced to the newer one, and the loss of the first would go unnoticed.
    listen(3);
    ASSERT_TRUE(open());
    for (const BadPacket &c : badPackets()) {
        link.incoming.push_back(dataPacket(1, 513, 0x11));
        link.incoming.push_back(c.bytes);
        link.incoming.push_back(dataPacket(3, 513, 0x33));
        transport.service();
        ASSERT_EQ(delivered.size(), 2u) << c.name;
        EXPECT_EQ(delivered[0].universe, 1) << c.name;
        EXPECT_EQ(delivered[1].universe, 3) << c.name;
        EXPECT_EQ(lastByte, 0x33) << c.name;
        EXPECT_TRUE(link.incoming.empty()) << c.name;
        delivered.clear();
    }
}

TEST_F(SacnTransportTest, HandlersJoinAndLeaveTheirGroups)
{
    ASSERT_TRUE(open());
    // Without a handler the transport opens for sending only; the first handler brings up the
    // receive socket, and removing the last one closes it again.
    EXPECT_FALSE(link.receiving);
    listen(1);
    listen(2);
    EXPECT_TRUE(link.receiving);
    EXPECT_EQ(link.groups, (std::set<uint32_t>{Group1, Group2}));
    EXPECT_TRUE(transport.setReceiveHandler(1, nullptr));
    EXPECT_EQ(link.groups, (std::set<uint32_t>{Group2}));
    EXPECT_TRUE(link.receiving);
    EXPECT_TRUE(transport.setReceiveHandler(2, nullptr));
    EXPECT_FALSE(link.receiving);
}

TEST_F(SacnTransportTest, HandlerRegisteredWhileClosedIsJoinedAtOpen)
{
    // The two bytes of the universe differ, so a swapped byte order would give 0xEFFF0201 and
    // fail.
    listen(0x0102);
    EXPECT_TRUE(link.groups.empty());
    ASSERT_TRUE(open());
    EXPECT_EQ(link.groups, (std::set<uint32_t>{0xEFFF0102}));
}

TEST_F(SacnTransportTest, FailingReceiveSocketRegistersNothing)
{
    ASSERT_TRUE(open());
    link.receiveSocketWorks = false;
    EXPECT_FALSE(transport.setReceiveHandler(1, [](uint16_t, const uint8_t *, uint32_t) {}));
    link.receiveSocketWorks = true;
    // Had the failed registration been kept, this successful one would join Group1 as well.
    listen(2);
    EXPECT_EQ(link.groups, (std::set<uint32_t>{Group2}));
}

TEST_F(SacnTransportTest, OpenFailuresLeaveNothingOpen)
{
    link.up = false;
    EXPECT_FALSE(open());
    link.up = true;
    link.sendSocketWorks = false;
    EXPECT_FALSE(open());
    link.sendSocketWorks = true;
    // Open needs the receive socket only when a handler is registered, so this one is required to
    // reach the third failure.
    listen(1);
    link.receiveSocketWorks = false;
    EXPECT_FALSE(open());
    EXPECT_FALSE(transport.isOpen());
    link.receiveSocketWorks = true;
    EXPECT_TRUE(open());
}

TEST_F(SacnTransportTest, SecondOpenReopensInsteadOfStopping)
{
    listen(1);
    ASSERT_TRUE(open());
    ASSERT_TRUE(open());
    EXPECT_TRUE(transport.isOpen());
    // The fake link forgets its groups on close, so finding Group1 here and a delivery below shows
    // that the handler survived the second open and is still joined.
    EXPECT_EQ(link.groups, (std::set<uint32_t>{Group1}));
    link.incoming.push_back(dataPacket(1, 513));
    transport.service();
    EXPECT_EQ(delivered.size(), 1u);
}

// A desk that sends many universes before the unit's: every one waiting is read in the call, so
// the unit's own packet behind the others is delivered at once, and nothing is left for later.
TEST_F(SacnTransportTest, EveryWaitingDatagramIsReadAndTheOwnUniverseBehindOthersArrives)
{
    listen(1);
    ASSERT_TRUE(open());
    // 399 packets of other universes and then the own one make 400. Reads cost no time here, so
    // the budget cannot end the call early.
    for (uint16_t universe = 2; universe <= 400; ++universe)
        link.incoming.push_back(dataPacket(universe, 513));
    link.incoming.push_back(dataPacket(1, 513));
    transport.service();
    EXPECT_EQ(delivered.size(), 1u);
    EXPECT_EQ(transport.datagramsRead(), 400u);
    EXPECT_TRUE(link.incoming.empty());
}

// DMX is state: of the packets of one universe that a call reads together, only the newest
// reaches the handler, and only once; each universe keeps its own.
TEST_F(SacnTransportTest, OfThePacketsReadTogetherOnlyTheNewestOfEachUniverseArrives)
{
    listen(1);
    listen(3);
    ASSERT_TRUE(open());
    link.incoming.push_back(dataPacket(1, 513, 0x01));
    link.incoming.push_back(dataPacket(3, 513, 0x03));
    link.incoming.push_back(dataPacket(1, 11, 0x02));
    link.incoming.push_back(dataPacket(2, 513, 0x04));
    // The three packets of universe 1 differ in length, 512, 10 and 4 slots, so the delivered
    // length of 4 tells which one arrived.
    link.incoming.push_back(dataPacket(1, 5, 0x05));
    transport.service();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].universe, 1);
    EXPECT_EQ(delivered[0].length, 4u);
    EXPECT_EQ(delivered[1].universe, 3);
    EXPECT_EQ(delivered[1].length, 512u);
    // Counts datagrams read, not delivered: the replaced ones and the one for universe 2 are
    // included.
    EXPECT_EQ(transport.datagramsRead(), 5u);
}

// A sender that outpaces the reader cannot hold the call past its budget, on a clock that each
// read advances: the call stops there with the newest packet of its universe that it read handed
// on, and leaves the rest waiting; the next calls read on, so the last packet sent is not lost.
TEST_F(SacnTransportTest, ACallReadsForItsBudgetKeepsTheNewestPacketAndTheNextGoesOn)
{
    listen(1);
    ASSERT_TRUE(open());
    constexpr int64_t CostUs = 2;
    link.readCostUs = CostUs;
    // Every third packet is the unit's, its first slot numbered; the others are another universe's.
    constexpr int Flood = 6000;
    // Packet i = 0 carries 0, i = 3 carries 1 and so on; the number wraps at 256, so the checks
    // below cast to uint8_t as well.
    for (int i = 0; i < Flood; ++i)
        link.incoming.push_back(i % 3 == 0 ? dataPacket(1, 2, uint8_t(i / 3)) : dataPacket(2, 2));
    const int64_t startUs = link.clockUs;
    transport.service();
    const int64_t spentUs = link.clockUs - startUs;
    EXPECT_GE(spentUs, SacnTransport::ReadBudgetUs);
    // The overrun allowed is one batch: a batch begun just inside the budget is still read to its
    // end.
    EXPECT_LE(spentUs, SacnTransport::ReadBudgetUs + SacnTransport::BatchSlots * CostUs);
    const int read = int(transport.datagramsRead());
    // Only reads move the clock, so the time spent divided by the cost gives the number of
    // datagrams read.
    EXPECT_EQ(read, int(spentUs / CostUs));
    ASSERT_LT(read, Flood);
    EXPECT_EQ(link.incoming.size(), size_t(Flood - read));
    // The last index read is read - 1, and dividing by 3 gives the newest own packet up to there.
    // With 1001 read, index 1000 gives number 333, carried as 77.
    EXPECT_EQ(lastByte, uint8_t((read - 1) / 3));
    // One delivery per batch, rounded up: older packets are replaced within a batch, not across
    // the whole call, so a long call can reach the same handler several times.
    EXPECT_EQ(delivered.size(), size_t((read + SacnTransport::BatchSlots - 1) / SacnTransport::BatchSlots));
    // The bound on calls makes a transport that stops reading fail the check below instead of
    // looping for ever.
    for (int call = 0; call < 10 && !link.incoming.empty(); ++call)
        transport.service();
    EXPECT_TRUE(link.incoming.empty());
    EXPECT_EQ(transport.datagramsRead(), uint64_t(Flood));
    // The last own packet is i = 5997, number 1999, carried as 207.
    EXPECT_EQ(lastByte, uint8_t((Flood - 1) / 3));
}

// A send buffer that is full makes no send wait: the packets that cannot go are dropped and
// counted, the sequence runs on, and receiving goes on in the same call.
TEST_F(SacnTransportTest, PacketsThatCannotGoAtOnceAreDroppedAndCounted)
{
    listen(1);
    ASSERT_TRUE(open());
    std::vector<uint8_t> priorities(512, 50);
    // With priorities given, the universe sends two packets per round, slot data and priorities,
    // which is why two drops are counted below.
    transport.startUniverse(4, 100, priorities.data());
    transport.setResendAll(true);
    link.sendsBlocked = true;
    link.incoming.push_back(dataPacket(1, 513));
    transport.service();
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(transport.sendsDropped(), 2u);
    EXPECT_EQ(delivered.size(), 1u);
    link.sendsBlocked = false;
    transport.service();
    ASSERT_EQ(link.sent.size(), 2u);
    // The two dropped packets used up sequence numbers 0 and 1, so the first to go out carries 2.
    EXPECT_EQ(link.sent[0].bytes[sacn::SequenceOffset], 2);
    EXPECT_EQ(transport.sendsDropped(), 2u);
}

TEST_F(SacnTransportTest, StartedUniverseIsResentEvery800MsAndChangesAtOnce)
{
    ASSERT_TRUE(open());
    transport.startUniverse(1, 150, nullptr);
    transport.service();
    EXPECT_TRUE(link.sent.empty());
    // The interval runs from the start of the universe and has to be exceeded: nothing goes at
    // exactly 800 ms, and the packet goes at 801.
    link.advanceMs(800);
    transport.service();
    EXPECT_TRUE(link.sent.empty());
    link.advanceMs(1);
    transport.service();
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].group, Group1);
    ASSERT_EQ(link.sent[0].bytes.size(), sacn::PacketSize);
    sacn::DataPacket packet;
    ASSERT_TRUE(sacn::parse(link.sent[0].bytes.data(), link.sent[0].bytes.size(), &packet));
    EXPECT_EQ(packet.universe, 1);
    EXPECT_EQ(packet.slotCount, 512u);
    EXPECT_EQ(link.sent[0].bytes[108], 150);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&link.sent[0].bytes[44])), "CorvaneProcessor");
    // The return value is the state before the call: Active at first, then Changed, since the
    // first change has not been sent yet, even though the value is the same.
    EXPECT_EQ(transport.setSlot(1, 4, 99), SacnTransport::Active);
    EXPECT_EQ(transport.setSlot(1, 4, 99), SacnTransport::Changed);
    transport.service();
    ASSERT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[1].bytes[sacn::SlotsOffset + 4], 99);
    // The change was sent once and the clock has not moved, so nothing more is due.
    transport.service();
    EXPECT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(transport.stopUniverse(1), SacnTransport::Active);
    link.advanceMs(5000);
    transport.service();
    EXPECT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(transport.setSlot(1, 4, 1), SacnTransport::Idle);
    EXPECT_EQ(transport.setSlot(9, 4, 1), SacnTransport::Idle);
    // Resending all includes universe 1 although it is stopped. Universe 9 was never started and
    // adds no packet, so exactly one is sent.
    transport.setResendAll(true);
    transport.service();
    EXPECT_EQ(link.sent.size(), 3u);
}

TEST_F(SacnTransportTest, SequenceRunsAndAlternatesWithThePriorityPacket)
{
    ASSERT_TRUE(open());
    transport.startUniverse(3, 100, nullptr);
    transport.setResendAll(true);
    std::vector<int> sequence;
    for (int i = 0; i < 257; ++i) {
        transport.service();
        sequence.push_back(link.sent.back().bytes[sacn::SequenceOffset]);
    }
    EXPECT_EQ(sequence[0], 0);
    EXPECT_EQ(sequence[255], 255);
    // The sequence goes from 255 to 1: 0 is used only for the first packet and skipped on
    // wrapping.
    EXPECT_EQ(sequence[256], 1);

    std::vector<uint8_t> priorities(512, 50);
    priorities[7] = 201;
    transport.startUniverse(4, 120, priorities.data());
    link.sent.clear();
    transport.service();
    transport.service();
    std::vector<Sent> four;
    // Universe 3 is still being resent, so its packets are filtered out by group.
    for (const Sent &sent : link.sent) {
        if (sent.group == 0xEFFF0004)
            four.push_back(sent);
    }
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[0].bytes[sacn::StartCodeOffset], 0);
    EXPECT_EQ(four[1].bytes[sacn::StartCodeOffset], sacn::PriorityStartCode);
    EXPECT_EQ(four[1].bytes[sacn::SlotsOffset], 50);
    EXPECT_EQ(four[1].bytes[sacn::SlotsOffset + 7], 120);
    // Both kinds of packet draw on one sequence per universe: data 0, priorities 1, data 2,
    // priorities 3.
    for (size_t i = 0; i < four.size(); ++i) {
        EXPECT_EQ(four[i].bytes[sacn::SequenceOffset], i) << i;
    }
}

// The per-address priority packet a universe is started with: each address's priority is sent as
// given up to the highest valid one, 200; above it the address falls back to the universe's
// priority.
TEST(SacnAddressPriority, PrioritiesUpTo200AreSentAsGivenAndHigherOnesTakeTheUniverses)
{
    constexpr uint8_t UniversePriority = 120;
    struct Case
    {
        size_t address;
        uint8_t given;
        uint8_t sent;
    };
    // 119 and 121 lie on either side of the universe's 120, so neither raising low priorities to
    // it nor capping high ones at it would pass. 200 and 201 mark the limit, and 511 is the last
    // address.
    const Case cases[] = {
        {0, 0, 0},
        {1, 1, 1},
        {2, 119, 119},
        {3, 121, 121},
        {4, 199, 199},
        {5, 200, 200},
        {6, 201, UniversePriority},
        {7, 254, UniversePriority},
        {511, 255, UniversePriority},
    };
    std::vector<uint8_t> priorities(512, 100);
    for (const Case &c : cases)
        priorities[c.address] = c.given;
    FakeLink link;
    SacnTransport transport(&link);
    ASSERT_TRUE(transport.open(1, {}, "CorvaneProcessor"));
    transport.startUniverse(9, UniversePriority, priorities.data());
    transport.setResendAll(true);
    transport.service();
    std::vector<uint8_t> priorityPacket;
    for (const Sent &datagram : link.sent) {
        if (datagram.bytes.size() > sacn::StartCodeOffset &&
            datagram.bytes[sacn::StartCodeOffset] == sacn::PriorityStartCode)
            priorityPacket = datagram.bytes;
    }
    // Also catches a missing priority packet, whose size would be 0, before the loop indexes into
    // it.
    ASSERT_EQ(priorityPacket.size(), sacn::PacketSize);
    for (const Case &c : cases) {
        EXPECT_EQ(int(priorityPacket[sacn::SlotsOffset + c.address]), int(c.sent))
            << "address " << c.address << " given priority " << int(c.given);
    }
    // An address outside the cases keeps its 100, so a fallback affects only its own address.
    EXPECT_EQ(int(priorityPacket[sacn::SlotsOffset + 8]), 100);
}

// The descriptors open in the process, less the one that lists them.
std::set<int> openDescriptors()
{
    std::set<int> descriptors;
    if (DIR *folder = opendir("/proc/self/fd")) {
        while (const dirent *entry = readdir(folder)) {
            // Skips "." and "..", and the descriptor of this listing, which is closed before the
            // set is returned.
            if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != dirfd(folder))
                descriptors.insert(std::atoi(entry->d_name));
        }
        closedir(folder);
    }
    return descriptors;
}

// The unit's send socket on the loopback address: a send that cannot go at once must fail at once
// rather than hold the engine tick, so the socket is non-blocking.
TEST(SocketSacnLink, TheSendSocketNeverWaits)
{
    SocketSacnLink link;
    // The link does not hand out its descriptor, so it is found as the one that is open after the
    // call and was not before. Nothing else may open a descriptor in between.
    const std::set<int> before = openDescriptors();
    ASSERT_TRUE(link.openSendSocket(0, 0x7F000001));
    std::vector<int> opened;
    for (int descriptor : openDescriptors()) {
        if (before.count(descriptor) == 0)
            opened.push_back(descriptor);
    }
    ASSERT_EQ(opened.size(), 1u);
    const int flags = fcntl(opened[0], F_GETFL);
    ASSERT_NE(flags, -1);
    // Checks the flag on the socket itself, which then covers every send on it, whatever flags the
    // single call passes.
    EXPECT_TRUE(flags & O_NONBLOCK);
    const sacn::Packet packet = sacn::blankPacket();
    EXPECT_TRUE(link.send(packet.data(), packet.size(), sacn::groupAddress(1)));
    link.closeSockets();
}

} // namespace
