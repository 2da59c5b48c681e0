#include "artnet/ArtNetNode.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint32_t Address = 0xC0A80A05; // 192.168.10.5
constexpr uint32_t Netmask = 0xFFFFFF00;
constexpr uint32_t Broadcast = 0xC0A80AFF;
constexpr uint32_t Desk = 0xC0A80A20;
constexpr uint32_t Foreign = 0xC0A80B20;

struct Datagram
{
    std::vector<uint8_t> bytes;
    uint32_t address = 0;
    uint16_t port = artnet::Port;
};

class FakeLink : public ArtNetLink
{
public:
    bool interfaceState(int, InterfaceState *state) override
    {
        if (!up)
            return false;
        state->address = Address;
        state->netmask = Netmask;
        state->mac = MacAddress{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
        return true;
    }
    bool openSocket(int, int *error) override
    {
        if (socketError) {
            *error = socketError;
            return false;
        }
        ++opens;
        socketOpen = true;
        return true;
    }
    void closeSocket() override { socketOpen = false; }
    // Each datagram read costs readCostUs of the clock.
    int receive(DatagramBatch &batch) override
    {
        int count = 0;
        while (count < batch.slotCount() && !incoming.empty()) {
            const Datagram datagram = incoming.front();
            incoming.pop_front();
            DatagramBatch::Datagram &slot = batch.datagram(count++);
            slot.length = std::min(slot.capacity, datagram.bytes.size());
            std::copy_n(datagram.bytes.begin(), slot.length, slot.bytes);
            // Stale bytes after the datagram show reads past its end.
            std::fill(slot.bytes + slot.length, slot.bytes + slot.capacity, uint8_t(0xEE));
            slot.sourceAddress = datagram.address;
            slot.sourcePort = datagram.port;
            clockUs += readCostUs;
        }
        batch.setCount(count);
        return count;
    }
    bool send(const uint8_t *data, size_t length, uint32_t address) override
    {
        if (sendsBlocked)
            return false;
        sent.push_back({std::vector<uint8_t>(data, data + length), address});
        return true;
    }
    int64_t nowUs() override { return clockUs; }
    void advanceMs(int64_t ms) { clockUs += ms * 1000; }

    void push(std::vector<uint8_t> bytes, uint32_t address = Desk, uint16_t port = artnet::Port)
    {
        incoming.push_back({std::move(bytes), address, port});
    }

    bool up = true;
    int socketError = 0;
    int opens = 0;
    bool socketOpen = false;
    int64_t clockUs = 1000 * 1000;
    int64_t readCostUs = 0;
    // A send buffer that is full: every send fails at once.
    bool sendsBlocked = false;
    std::deque<Datagram> incoming;
    std::vector<Datagram> sent;
};

std::vector<uint8_t> dmx(uint16_t portAddress, const std::vector<uint8_t> &data)
{
    std::vector<uint8_t> bytes(artnet::DmxHeaderSize + data.size());
    artnet::writeDmx(7, portAddress, data.data(), data.size(), bytes.data());
    return bytes;
}

std::vector<uint8_t> poll(uint8_t flags)
{
    std::vector<uint8_t> bytes(artnet::PollSize);
    artnet::writePoll(bytes.data());
    bytes[12] = flags;
    return bytes;
}

std::vector<uint8_t> pollReply(uint32_t address, std::vector<std::pair<uint8_t, uint8_t>> ports)
{
    artnet::PollReplyFields fields;
    fields.address = address;
    std::vector<uint8_t> bytes(artnet::PollReplySize);
    artnet::writePollReply(fields, bytes.data());
    for (size_t k = 0; k < ports.size(); ++k) {
        bytes[174 + k] = ports[k].first;
        bytes[190 + k] = ports[k].second;
    }
    return bytes;
}

struct Received
{
    uint16_t portAddress;
    std::vector<uint8_t> data;
};

class ArtNetNodeTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(node.open(2, 0x00FF, 0x1234, "CorvaneProcessor")); }

    void listen(uint16_t portAddress)
    {
        node.setReceiveHandler(portAddress, [this, portAddress](const uint8_t *data, uint32_t length) {
            received.push_back({portAddress, std::vector<uint8_t>(data, data + length)});
        });
    }

    std::vector<uint8_t> lastReply()
    {
        link.sent.clear();
        link.push(poll(0));
        node.service();
        if (link.sent.size() != 1)
            return {};
        return link.sent.back().bytes;
    }

    FakeLink link;
    ArtNetNode node{&link};
    std::vector<Received> received;
};

TEST_F(ArtNetNodeTest, PollReplyHasTheLayoutByteForByte)
{
    listen(0x0103);
    listen(0x0001);
    const std::vector<uint8_t> reply = lastReply();
    ASSERT_EQ(reply.size(), 239u);
    std::vector<uint8_t> golden(239, 0);
    const char id[] = "Art-Net";
    std::copy(id, id + 8, golden.begin());
    golden[9] = 0x21;
    golden[10] = 192, golden[11] = 168, golden[12] = 10, golden[13] = 5;
    golden[14] = 0x36, golden[15] = 0x19;
    golden[20] = 0x00, golden[21] = 0xFF;
    golden[24] = 0x34, golden[25] = 0x12;
    const std::string name = "CorvaneProcessor";
    std::copy(name.begin(), name.end(), golden.begin() + 26);
    std::copy(name.begin(), name.end(), golden.begin() + 44);
    golden[173] = 2;
    golden[174] = 0x80, golden[175] = 0x80;
    golden[190] = 0x01, golden[191] = 0x03;
    const uint8_t mac[] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    std::copy(mac, mac + 6, golden.begin() + 201);
    EXPECT_EQ(reply, golden);
    EXPECT_EQ(link.sent.back().address, Broadcast);
}

TEST_F(ArtNetNodeTest, ShortNameIsCutToSeventeenCharacters)
{
    node.open(2, 0, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const std::vector<uint8_t> reply = lastReply();
    ASSERT_EQ(reply.size(), 239u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&reply[26])), "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&reply[44])), "ABCDEFGHIJKLMNOPQ");
}

TEST_F(ArtNetNodeTest, PollWithFlagBitIsAnsweredToItsSender)
{
    link.push(poll(0x01));
    link.push(poll(0x02));
    node.service();
    ASSERT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[0].address, Desk);
    EXPECT_EQ(link.sent[1].address, Broadcast);
}

TEST_F(ArtNetNodeTest, DmxReachesTheHandlerOfItsPortAddressOnly)
{
    listen(0x0001);
    listen(0x0003);
    link.push(dmx(0x0003, {10, 128, 255, 0}));
    link.push(dmx(0x0002, {1, 2}));
    node.service();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].portAddress, 0x0003);
    EXPECT_EQ(received[0].data, (std::vector<uint8_t>{10, 128, 255, 0}));
}

struct BadDatagram
{
    const char *name;
    std::vector<uint8_t> bytes;
    uint32_t source;
};

// Datagrams that must reach no handler of Port-Address 1.
std::vector<BadDatagram> badDatagrams()
{
    std::vector<uint8_t> valid = dmx(0x0001, {1, 2, 3, 4});
    std::vector<BadDatagram> cases;
    cases.push_back({"foreign subnet", valid, Foreign});
    cases.push_back({"ten bytes", std::vector<uint8_t>(valid.begin(), valid.begin() + 10), Desk});
    cases.push_back({"seventeen bytes", std::vector<uint8_t>(valid.begin(), valid.begin() + 17), Desk});
    cases.push_back({"length past the datagram", std::vector<uint8_t>(valid.begin(), valid.end() - 1), Desk});
    std::vector<uint8_t> wrongId = valid;
    wrongId[7] = 'x';
    cases.push_back({"wrong identifier", wrongId, Desk});
    std::vector<uint8_t> longLength = dmx(0x0001, std::vector<uint8_t>(512, 1));
    longLength.resize(18 + 600, 1);
    longLength[16] = 600 >> 8, longLength[17] = 600 & 0xFF;
    cases.push_back({"length 600", longLength, Desk});
    // The top bit of the field is no part of a Port-Address: 0x8001 is not 0x0001.
    std::vector<uint8_t> topBit = valid;
    topBit[15] |= 0x80;
    cases.push_back({"Port-Address bit 15", topBit, Desk});
    std::vector<uint8_t> unknownOpCode = valid;
    unknownOpCode[9] = 0x51;
    cases.push_back({"unknown OpCode", unknownOpCode, Desk});
    cases.push_back({"empty", {}, Desk});
    return cases;
}

TEST_F(ArtNetNodeTest, MalformedAndForeignDatagramsCallNothing)
{
    listen(0x0001);
    for (const BadDatagram &c : badDatagrams()) {
        link.push(c.bytes, c.source);
        node.service();
        EXPECT_TRUE(received.empty()) << c.name;
        received.clear();
    }
    link.push(dmx(0x0001, std::vector<uint8_t>(512, 7)));
    node.service();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].data.size(), 512u);
}

// A datagram that is dropped ends nothing: the good frames before and after it in the same call
// both reach their handlers.
TEST_F(ArtNetNodeTest, ABadDatagramBetweenTwoGoodOnesEndsNothing)
{
    listen(0x0001);
    listen(0x0003);
    for (const BadDatagram &c : badDatagrams()) {
        link.push(dmx(0x0001, {11}));
        link.push(c.bytes, c.source);
        link.push(dmx(0x0003, {33}));
        node.service();
        ASSERT_EQ(received.size(), 2u) << c.name;
        EXPECT_EQ(received[0].portAddress, 0x0001) << c.name;
        EXPECT_EQ(received[0].data, std::vector<uint8_t>{11}) << c.name;
        EXPECT_EQ(received[1].portAddress, 0x0003) << c.name;
        EXPECT_EQ(received[1].data, std::vector<uint8_t>{33}) << c.name;
        received.clear();
    }
}

// Length is bounded only by 512 and by the bytes the datagram holds: short frames arrive whole.
TEST_F(ArtNetNodeTest, ShortLengthsReachTheHandler)
{
    listen(0x0001);
    const std::vector<std::vector<uint8_t>> frames = {{}, {9}, {9, 8}, {1, 2, 3}};
    for (const std::vector<uint8_t> &frame : frames) {
        link.push(dmx(0x0001, frame));
        node.service();
        ASSERT_EQ(received.size(), 1u) << frame.size();
        EXPECT_EQ(received[0].data, frame);
        received.clear();
    }
}

// The reply names the Port-Address the node filters on, Net and Sub-Net included, across the
// 15 bits; one that does not fit them is never registered, so no reply can name another.
TEST_F(ArtNetNodeTest, ReplyNamesThePortAddressTheNodeReceives)
{
    struct Case
    {
        uint16_t portAddress;
        uint8_t net, subNet, swOut;
    };
    const Case cases[] = {{0x0001, 0, 0, 0x01}, {0x0123, 0x01, 0x2, 0x23}, {0x7FFF, 0x7F, 0xF, 0xFF}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.portAddress);
        listen(c.portAddress);
        const std::vector<uint8_t> reply = lastReply();
        ASSERT_EQ(reply.size(), 239u);
        EXPECT_EQ(reply[18], c.net);
        EXPECT_EQ(reply[19], c.subNet);
        EXPECT_EQ(reply[190], c.swOut);
        link.push(dmx(c.portAddress, {5, 6}));
        node.service();
        EXPECT_EQ(received.size(), 1u);
        received.clear();
        node.setReceiveHandler(c.portAddress, nullptr);
    }
    listen(0x8001);
    const std::vector<uint8_t> reply = lastReply();
    ASSERT_EQ(reply.size(), 239u);
    EXPECT_EQ(reply[174], 0x00) << "no port is reported";
    link.push(dmx(0x8001, {5, 6}));
    link.push(dmx(0x0001, {5, 6}));
    node.service();
    EXPECT_TRUE(received.empty());
}

TEST_F(ArtNetNodeTest, GoodInputMarksTheReceivingPortInTheNextReplyOnly)
{
    listen(0x0003);
    listen(0x0001);
    link.push(dmx(0x0001, {1, 2}));
    node.service();
    std::vector<uint8_t> reply = lastReply();
    ASSERT_EQ(reply.size(), 239u);
    EXPECT_EQ(reply[178], 0x80);
    EXPECT_EQ(reply[179], 0x00);
    link.push(dmx(0x0003, {1, 2}));
    node.service();
    reply = lastReply();
    ASSERT_EQ(reply.size(), 239u);
    EXPECT_EQ(reply[178], 0x00);
    EXPECT_EQ(reply[179], 0x80);
    reply = lastReply();
    ASSERT_EQ(reply.size(), 239u);
    EXPECT_EQ(reply[179], 0x00);
}

TEST_F(ArtNetNodeTest, HandlersRegisteredWhileClosedStayAcrossReopen)
{
    node.close();
    listen(0x0005);
    node.service();
    EXPECT_TRUE(link.sent.empty());
    ASSERT_TRUE(node.open(2, 0, 0, "x"));
    link.push(dmx(0x0005, {4, 5}));
    node.service();
    EXPECT_EQ(received.size(), 1u);
    node.setReceiveHandler(0x0005, nullptr);
    link.push(dmx(0x0005, {4, 5}));
    node.service();
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(ArtNetNodeTest, SecondOpenReopensInsteadOfLeaking)
{
    EXPECT_TRUE(node.open(2, 0, 0, "again"));
    EXPECT_EQ(link.opens, 2);
    EXPECT_TRUE(link.socketOpen);
    EXPECT_TRUE(node.isOpen());
}

TEST(ArtNetNodeOpen, FailuresLeaveNothingOpen)
{
    FakeLink link;
    ArtNetNode node(&link);
    link.up = false;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(node.open(3, 0, 0, "x"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Interface 3 not connected\n");
    link.up = true;
    link.socketError = 98;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(node.open(3, 0, 0, "x"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to create ArtNet socket 98\n");
    EXPECT_FALSE(node.isOpen());
    EXPECT_FALSE(link.socketOpen);
}

// A desk that sends 199 universes before the unit's: every datagram waiting is read in the call,
// so the unit's own frame behind the others reaches its handler at once, and none is left over.
TEST_F(ArtNetNodeTest, EveryWaitingDatagramIsReadAndTheOwnUniverseBehindOthersArrives)
{
    listen(0x00C8);
    for (uint16_t universe = 1; universe < 0x00C8; ++universe)
        link.push(dmx(universe, std::vector<uint8_t>(512, 1)));
    link.push(dmx(0x00C8, std::vector<uint8_t>(512, 9)));
    node.service();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].data, std::vector<uint8_t>(512, 9));
    EXPECT_EQ(node.datagramsRead(), 200u);
    EXPECT_TRUE(link.incoming.empty());
}

// DMX is state: of the frames of one Port-Address that a call reads together, only the newest
// reaches the handler, and only once; each Port-Address keeps its own.
TEST_F(ArtNetNodeTest, OfTheFramesReadTogetherOnlyTheNewestOfEachPortAddressArrives)
{
    listen(0x0001);
    listen(0x0003);
    link.push(dmx(0x0001, {1}));
    link.push(dmx(0x0003, {3}));
    link.push(dmx(0x0001, {1, 1}));
    link.push(dmx(0x0002, {2}));
    link.push(dmx(0x0001, {1, 1, 1}));
    node.service();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].portAddress, 0x0001);
    EXPECT_EQ(received[0].data, (std::vector<uint8_t>{1, 1, 1}));
    EXPECT_EQ(received[1].portAddress, 0x0003);
    EXPECT_EQ(received[1].data, std::vector<uint8_t>{3});
    EXPECT_EQ(node.datagramsRead(), 5u);
}

// A sender that outpaces the reader cannot hold the call past its budget, on a clock that each
// read advances: the call stops there with the newest frame of its universe that it read handed
// on, and leaves the rest waiting; the next calls read on, so the last frame sent is not lost.
TEST_F(ArtNetNodeTest, ACallReadsForItsBudgetKeepsTheNewestFrameAndTheNextGoesOn)
{
    listen(0x0001);
    constexpr int64_t CostUs = 2;
    link.readCostUs = CostUs;
    // Every third datagram is the unit's, numbered; the others are another universe's.
    const auto frame = [](int i) { return std::vector<uint8_t>{uint8_t(i >> 8), uint8_t(i)}; };
    constexpr int Flood = 6000;
    for (int i = 0; i < Flood; ++i)
        link.push(i % 3 == 0 ? dmx(0x0001, frame(i)) : dmx(0x0002, {0}));
    const int64_t startUs = link.clockUs;
    node.service();
    const int64_t spentUs = link.clockUs - startUs;
    EXPECT_GE(spentUs, ArtNetNode::ReadBudgetUs);
    EXPECT_LE(spentUs, ArtNetNode::ReadBudgetUs + ArtNetNode::BatchSlots * CostUs);
    const int read = int(node.datagramsRead());
    EXPECT_EQ(read, int(spentUs / CostUs));
    ASSERT_LT(read, Flood);
    EXPECT_EQ(link.incoming.size(), size_t(Flood - read));
    ASSERT_FALSE(received.empty());
    const int newestRead = (read - 1) / 3 * 3;
    EXPECT_EQ(received.back().data, frame(newestRead));
    EXPECT_EQ(received.size(), size_t((read + ArtNetNode::BatchSlots - 1) / ArtNetNode::BatchSlots));
    for (int call = 0; call < 10 && !link.incoming.empty(); ++call)
        node.service();
    EXPECT_TRUE(link.incoming.empty());
    EXPECT_EQ(node.datagramsRead(), uint64_t(Flood));
    EXPECT_EQ(received.back().data, frame((Flood - 1) / 3 * 3));
}

// A send buffer that is full makes no send wait: each reply that cannot go is dropped and counted,
// and the frames read with the polls still arrive.
TEST_F(ArtNetNodeTest, RepliesThatCannotGoAtOnceAreDroppedAndCounted)
{
    listen(0x0001);
    link.sendsBlocked = true;
    link.push(poll(0x01));
    link.push(poll(0x00));
    link.push(dmx(0x0001, {5}));
    node.service();
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(node.sendsDropped(), 2u);
    EXPECT_EQ(received.size(), 1u);
    link.sendsBlocked = false;
    EXPECT_EQ(lastReply().size(), 239u);
    EXPECT_EQ(node.sendsDropped(), 2u);
}

// Of the polls one call reads, each destination draws one reply: the poller that asked for its
// own, and the broadcast address for all that asked for a broadcast. The frames among the polls
// still arrive, and the next call answers again.
TEST_F(ArtNetNodeTest, ThePollsOfACallDrawOneReplyForEachDestination)
{
    listen(0x0001);
    for (int i = 0; i < 500; ++i) {
        link.push(poll(0x01));
        link.push(poll(0x00), Desk + 1);
    }
    link.push(dmx(0x0001, {3, 4}));
    node.service();
    ASSERT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[0].address, Desk);
    EXPECT_EQ(link.sent[1].address, Broadcast);
    EXPECT_EQ(received.size(), 1u);
    EXPECT_TRUE(link.incoming.empty());
    link.sent.clear();
    link.push(poll(0x01));
    node.service();
    EXPECT_EQ(link.sent.size(), 1u);
}

// A storm of polls, 10,000 a second from 200 hosts (two from each in every 40 ms tick), with a
// desk's poll among them: the desk is answered within Art-Net's 3 s (75 ticks), in the tick that
// reads its poll, and each destination draws one reply a tick. The storm asks for no broadcast
// when the desk does, so that only the desk's poll can draw one.
TEST_F(ArtNetNodeTest, APollStormFromManyHostsLeavesADesksPollAnswered)
{
    struct Case
    {
        const char *name;
        uint8_t deskFlags;
        bool stormAsksForBroadcasts; // every second host
    };
    const Case cases[] = {{"the desk asks for its own reply", 0x01, true},
                          {"the desk asks for a broadcast reply", 0x00, false}};
    constexpr int Hosts = 200;
    constexpr int PollsPerHost = 2;
    constexpr int TicksIn3s = 75;
    constexpr uint32_t FirstHost = 0xC0A80A28; // 192.168.10.40
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeLink link;
        ArtNetNode node(&link);
        ASSERT_TRUE(node.open(2, 0, 0, "x"));
        link.readCostUs = 2;
        const auto asksForItsOwn = [&c](int host) { return !c.stormAsksForBroadcasts || host % 2 == 0; };
        int answeredInTick = -1;
        for (int tick = 0; tick < TicksIn3s && answeredInTick < 0; ++tick) {
            link.sent.clear();
            for (int k = 0; k < Hosts * PollsPerHost; ++k) {
                // Deep in the tick's polls, away from the start of a batch.
                if (tick == 0 && k == 230)
                    link.push(poll(c.deskFlags), Desk);
                const int host = k % Hosts;
                link.push(poll(asksForItsOwn(host) ? 0x01 : 0x00), FirstHost + uint32_t(host));
            }
            node.service();
            ASSERT_TRUE(link.incoming.empty()) << "tick " << tick;
            std::map<uint32_t, int> replies;
            for (const Datagram &datagram : link.sent)
                ++replies[datagram.address];
            std::map<uint32_t, int> expected;
            for (int host = 0; host < Hosts; ++host)
                expected[asksForItsOwn(host) ? FirstHost + uint32_t(host) : Broadcast] = 1;
            if (tick == 0)
                expected[(c.deskFlags & 0x01) ? Desk : Broadcast] = 1;
            EXPECT_EQ(replies, expected) << "tick " << tick;
            if (replies != expected)
                break;
            if (replies.count((c.deskFlags & 0x01) ? Desk : Broadcast))
                answeredInTick = tick;
            link.advanceMs(40);
        }
        EXPECT_EQ(answeredInTick, 0);
    }
}

// A frame reaches its handler once: later reads without ArtDmx of its Port-Address (a poll, a
// reply of another node) call nothing, so a desk that stopped sending no longer counts as a signal
// while other Art-Net traffic arrives.
TEST_F(ArtNetNodeTest, AFrameIsHandedOnOnceNotAgainWithLaterReads)
{
    listen(0x0001);
    link.push(dmx(0x0001, {9}));
    node.service();
    ASSERT_EQ(received.size(), 1u);
    link.push(poll(0x00));
    node.service();
    link.push(pollReply(Desk, {}));
    node.service();
    EXPECT_EQ(received.size(), 1u);
    // Also within one call: a batch of frames, then a batch that holds a poll alone.
    for (int i = 0; i < ArtNetNode::BatchSlots; ++i)
        link.push(dmx(0x0001, {uint8_t(i)}));
    link.push(poll(0x00));
    node.service();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received.back().data, std::vector<uint8_t>{uint8_t(ArtNetNode::BatchSlots - 1)});
}

TEST_F(ArtNetNodeTest, NodeStyleNeverPollsAndIgnoresReplies)
{
    link.advanceMs(10000);
    link.push(pollReply(Desk, {{0x80, 1}}));
    node.service();
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(node.nodesOf(1).empty());
}

TEST_F(ArtNetNodeTest, ControllerPollsAndAgesItsNodeTable)
{
    ASSERT_TRUE(node.startOutput(2, false, {}));
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].bytes, poll(0));
    EXPECT_EQ(link.sent[0].address, Broadcast);
    link.push(pollReply(Desk, {{0x80, 1}, {0x00, 2}, {0x80, 4}}));
    node.service();
    EXPECT_EQ(node.nodesOf(1), (std::map<uint32_t, int>{{Desk, 0}}));
    EXPECT_TRUE(node.nodesOf(2).empty());
    EXPECT_EQ(node.nodesOf(4).size(), 1u);
    const auto pollsSent = [this] {
        size_t polls = 0;
        for (const Datagram &datagram : link.sent)
            polls += datagram.bytes == poll(0);
        return polls;
    };
    link.advanceMs(1500);
    node.service();
    EXPECT_EQ(pollsSent(), 1u);
    link.advanceMs(1);
    node.service();
    EXPECT_EQ(pollsSent(), 2u);
    EXPECT_EQ(node.nodesOf(1).at(Desk), 1);
    // A reply in between resets the age.
    link.push(pollReply(Desk, {{0x80, 1}}));
    node.service();
    EXPECT_EQ(node.nodesOf(1).at(Desk), 0);
    for (int round = 1; round <= 3; ++round) {
        link.advanceMs(1501);
        node.service();
        EXPECT_EQ(node.nodesOf(1).empty(), round == 3) << round;
    }
}

TEST_F(ArtNetNodeTest, DmxWaitsForOwnReplyThenRunsItsSequence)
{
    ASSERT_TRUE(node.startOutput(1, false, {}));
    link.sent.clear();
    const uint8_t data[] = {1, 2, 3};
    node.sendDmx(4, data, 3);
    EXPECT_TRUE(link.sent.empty());
    // A reply of another node, or of the own address from another port, does not count.
    link.push(pollReply(Desk, {}));
    link.push(pollReply(Address, {}), Address, 6000);
    node.service();
    node.sendDmx(4, data, 3);
    EXPECT_TRUE(link.sent.empty());
    link.push(pollReply(Address, {}), Address);
    node.service();
    std::vector<uint8_t> sequence;
    for (int i = 0; i < 257; ++i) {
        node.sendDmx(4, data, 3);
        ASSERT_EQ(link.sent.size(), size_t(i + 1));
        sequence.push_back(link.sent.back().bytes[12]);
    }
    std::vector<uint8_t> first = dmx(4, {1, 2, 3});
    first[12] = 1;
    EXPECT_EQ(link.sent[0].bytes, first);
    EXPECT_EQ(link.sent[0].address, Broadcast);
    EXPECT_EQ(sequence[0], 1);
    EXPECT_EQ(sequence[254], 255);
    EXPECT_EQ(sequence[255], 1);
    EXPECT_EQ(sequence[256], 2);
}

TEST_F(ArtNetNodeTest, DmxDestinationFollowsTheNodeTable)
{
    struct Case
    {
        const char *name;
        int nodes;
        bool alwaysBroadcast;
        bool unicastOnly;
        uint64_t count;
        size_t unicasts; // copies to nodes
        bool broadcast;
    };
    const Case cases[] = {
        {"six nodes", 6, false, false, 1, 0, true},
        {"six nodes unicast only", 6, false, true, 1, 6, false},
        {"two nodes", 2, false, false, 1, 2, false},
        {"two nodes always broadcast", 2, true, false, 1, 0, true},
        {"no node few universes", 0, false, false, 29, 0, true},
        {"no node many universes", 0, false, false, 30, 0, false},
        {"no node many universes always broadcast", 0, true, false, 30, 0, true},
        {"no node unicast only", 0, false, true, 1, 0, false},
        {"no node unicast only always broadcast", 0, true, true, 1, 0, true},
    };
    for (const Case &c : cases) {
        FakeLink link;
        ArtNetNode node(&link);
        ASSERT_TRUE(node.open(2, 0, 0, "x"));
        std::set<int> broadcastSet;
        if (c.alwaysBroadcast)
            broadcastSet.insert(7);
        ASSERT_TRUE(node.startOutput(c.count, c.unicastOnly, broadcastSet));
        link.push(pollReply(Address, {}), Address);
        for (int i = 0; i < c.nodes; ++i)
            link.push(pollReply(Desk + uint32_t(i), {{0x80, 7}}));
        node.service();
        link.sent.clear();
        const uint8_t data[] = {1};
        node.sendDmx(7, data, 1);
        size_t unicasts = 0;
        bool broadcast = false;
        for (const Datagram &datagram : link.sent) {
            if (datagram.address == Broadcast)
                broadcast = true;
            else
                ++unicasts;
        }
        EXPECT_EQ(unicasts, c.unicasts) << c.name;
        EXPECT_EQ(broadcast, c.broadcast) << c.name;
    }
}

TEST_F(ArtNetNodeTest, StartOutputRefusesTooManyUniversesAndReportsPorts)
{
    EXPECT_FALSE(node.startOutput(32769, false, {}));
    ASSERT_TRUE(node.startOutput(32768, false, {}));
    std::vector<uint8_t> reply = lastReply();
    ASSERT_EQ(reply.size(), 239u);
    EXPECT_EQ(reply[173], 2);
    EXPECT_EQ(reply[174], 0x40);
    EXPECT_EQ(reply[175], 0x40);
    EXPECT_EQ(reply[200], 1);
    node.stopOutput();
    reply = lastReply();
    ASSERT_EQ(reply.size(), 239u);
    EXPECT_EQ(reply[173], 0);
    EXPECT_EQ(reply[200], 0);
    ArtNetNode closed(&link);
    EXPECT_FALSE(closed.startOutput(1, false, {}));
}

TEST(ArtNetNodeDeath, SendDmxWhileClosedIsAProgrammingError)
{
    FakeLink link;
    ArtNetNode node(&link);
    const uint8_t data[] = {1};
    EXPECT_DEATH(node.sendDmx(1, data, 1), "Assert: 'pInternals' is FALSE");
}

} // namespace
