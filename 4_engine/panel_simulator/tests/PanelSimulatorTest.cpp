/*
 * Puts raw frame bytes into PanelSimulator and checks the bytes, ports and addresses that come
 * back. The usual path is that makeCard and wallOf build a wall, assign marks card 0 as assigned
 * where block transfers need it, ask or askCard sends a request, and the reply is compared with a
 * frame written out by hand. The wire layout follows the card's version. Time does not pass by
 * itself: announcements come from calling announcementRound, and held-back replies from calling
 * advanceClock with a time in microseconds.
 */
#include "panel_simulator/PanelSimulator.h"

#include "zentavo_objects/PanelMessage.h"

#include "testing/Bytes.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

using testing_support::bytes;

constexpr MacAddress UnitAddress{0x02, 0x00, 0x00, 0x00, 0x00, 0x10};

QByteArray asBytes(const std::vector<quint8> &frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame.data()), int(frame.size()));
}

// A card with two nodes and a small parameter table in the given version (version 1 cards have
// only the root node).
SimulatedCard makeCard(int version, quint8 last = 0x01)
{
    // The link address, port states, code list flags and transaction number have distinct values,
    // so a field written to the wrong place shows in a byte comparison. The announcement test
    // spells out the same values, and changing one here breaks it.
    SimulatedCard card;
    card.mac = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, last};
    card.version = version;
    card.linkB = 0x001a2b3c4d020000;
    card.statusA = 0x81;
    card.statusB = 0x01;
    card.codeListFlags = 0x05;
    card.readZero = true;
    card.writeTransaction = 7;
    card.nodes.push_back({0, FixTemplateKey(0x02, 0x01, 0x0ca1)});
    // The version 1 announcement is expected at 29 bytes, 4 of header, 20 of link and status data
    // and 5 for one node, so this card must not carry a second.
    if (version != 1)
        card.nodes.push_back({3, FixTemplateKey(0x05, 0x02, 0x0ca1)});
    card.parameters[0][{2, 0}] = QByteArray::fromHex("0102030405060708");
    card.parameters[0][{28, 0}] = QByteArray::fromHex("deadbeef");
    card.parameters[0][{700, 0}] = QByteArray::fromHex("0000");
    // The same id as in the root table but other bytes, so that a reply taken from the wrong sub
    // slot's table is noticed.
    card.parameters[3][{2, 0}] = QByteArray::fromHex("1112131415161718");
    return card;
}

PanelWall wallOf(std::vector<SimulatedCard> cards)
{
    PanelWall wall;
    wall.cards = std::move(cards);
    return wall;
}

// Sends a frame to card 0 of the simulator and gives its one reply, or an empty array.
QByteArray ask(PanelSimulator &simulator, const QByteArray &request, size_t size = 0)
{
    const MacAddress to = simulator.wall().cards[0].wireAddress();
    const std::vector<PanelSimulator::Frame> replies =
        simulator.receive(simulator.wall().cards[0].port, UnitAddress, to,
                          reinterpret_cast<const quint8 *>(request.constData()), size ? size : size_t(request.size()));
    // Silence is a legal outcome here: assignments, ignored frames, dropped requests and replies
    // held back for later end up as an empty array, so a caller that expects an answer has to
    // check for it.
    if (replies.empty())
        return {};
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].destination, UnitAddress);
    EXPECT_EQ(replies[0].source, to);
    return asBytes(replies[0].bytes);
}

// The reply as the card's Ethernet sends it: padded with zeros to 46 bytes.
QByteArray padded(QByteArray frame)
{
    // 46 bytes is the smallest Ethernet payload. The length field inside the frame keeps the
    // unpadded size, so a 33-byte reply is sent as 46 bytes that still say 33.
    if (frame.size() < 46)
        frame.append(QByteArray(46 - frame.size(), '\0'));
    return frame;
}

struct AnnouncementCase
{
    int version;
    QByteArray expected;
};

TEST(PanelSimulatorAnnouncement, FollowsTheLayoutOfEachVersion)
{
    // These 20 bytes are the same in the five layouts and take frame bytes 4 to 23, which is why
    // other tests find the assigned flag at byte 23 and the write transaction number, where a
    // version has one, at byte 24.
    const QByteArray links = bytes({
        0,    0,    0,    0,    0,    0,    0,    0, // link address A: none, this port faces the unit
        0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x02, 0x00, 0x00, // link address B: the next card
        0x81, // status of port A
        0x01, // status of port B
        0x05, // code lists 0 and 1 not empty
        0x02, // not assigned; parameter {0, 0} to be read
    });
    const QByteArray root = bytes({0x00, 0x0c, 0xa1, 0x01, 0x02}); // sub slot 0, key 0x0ca1,01,02
    const QByteArray sub = bytes({0x03, 0x0c, 0xa1, 0x02, 0x05}); // sub slot 3, key 0x0ca1,02,05
    // Versions 3 and 4 carry two bytes after the link data and a zero before the second node: 4 +
    // 20 + 2 + 5 + 1 + 5 = 37. Version 2 has one byte and no zero, 4 + 20 + 1 + 5 + 5 = 35.
    // Version 1 goes straight to the root node, 4 + 20 + 5 = 29. Version 0 has the layout of
    // version 4 but sends 0 in place of the write transaction number 7.
    const AnnouncementCase cases[] = {
        {4, bytes({0x01, 0x43, 0x00, 37}) + links + bytes({0x07, 0x00}) + root + bytes({0x00}) + sub},
        {3, bytes({0x01, 0x33, 0x00, 37}) + links + bytes({0x07, 0x00}) + root + bytes({0x00}) + sub},
        {2, bytes({0x01, 0x23, 0x00, 35}) + links + bytes({0x07}) + root + sub},
        {1, bytes({0x01, 0x13, 0x00, 29}) + links + root},
        {0, bytes({0x01, 0x03, 0x00, 37}) + links + bytes({0x00, 0x00}) + root + bytes({0x00}) + sub},
    };
    for (const AnnouncementCase &c : cases) {
        SCOPED_TRACE(c.version);
        PanelSimulator simulator(wallOf({makeCard(c.version)}));
        const std::vector<quint8> frame = simulator.announcement(0);
        EXPECT_BYTES(asBytes(frame), c.expected);

        // The unit's reader finds the same entries.
        const size_t nodes = simulator.wall().cards[0].nodes.size();
        ASSERT_EQ(announcementEntryCount(frame.data(), frame.size()), int(nodes));
        for (size_t i = 0; i < nodes; ++i) {
            const std::optional<AnnouncementEntry> entry = announcementEntry(frame.data(), frame.size(), int(i));
            ASSERT_TRUE(entry);
            EXPECT_EQ(entry->subSlot, simulator.wall().cards[0].nodes[i].subSlot);
            EXPECT_EQ(entry->key, simulator.wall().cards[0].nodes[i].key);
        }
    }
}

TEST(PanelSimulatorAnnouncement, RoundPadsAndBroadcastsEveryCard)
{
    PanelSimulator simulator(wallOf({makeCard(4, 0x01), makeCard(1, 0x02)}));
    const std::vector<PanelSimulator::Frame> round = simulator.announcementRound();
    ASSERT_EQ(round.size(), 2u);
    for (size_t i = 0; i < round.size(); ++i) {
        EXPECT_EQ(round[i].destination, BroadcastMac);
        EXPECT_EQ(round[i].source, simulator.wall().cards[i].wireAddress());
        EXPECT_BYTES(asBytes(round[i].bytes), padded(asBytes(simulator.announcement(i))));
    }
}

TEST(PanelSimulatorParameters, ReadAnswersValuesAndErrorItems)
{
    // A read item is 3 bytes, so the request is 8 + 3 * 3 = 17 long. A value in the reply takes 4
    // bytes and its size, an error item 5: 8 + 12 + 8 + 5 = 33. An unknown parameter gives an
    // error item in its place and does not spoil the two values.
    PanelSimulator simulator(wallOf({makeCard(4)}));
    const QByteArray reply = ask(simulator,
                                 bytes({
                                     0x01, 0x45, 0x00, 17, // version 4, type 5, length 17
                                     0x01, // transaction number
                                     0x00, // sub slot: the root node
                                     0x00, 0x03, // read, three items
                                     0x00, 0x02, 0x00, // {2, 0}
                                     0x00, 0x1c, 0x00, // {28, 0}
                                     0x00, 0x63, 0x00, // {99, 0}: not in the table
                                 }));
    EXPECT_BYTES(reply,
                 padded(bytes({
                     0x01, 0x45, 0x00, 33, // version 4, type 5, length 33
                     0x01, // the request's transaction number
                     0x00, // sub slot
                     0x01, 0x03, // values, three items
                     0x00, 0x02, 0x00, 0x08, 1,    2,    3,    4,    5, 6, 7, 8, // {2, 0}: 8 bytes
                     0x00, 0x1c, 0x00, 0x04, 0xde, 0xad, 0xbe, 0xef, // {28, 0}: 4 bytes
                     0x00, 0x63, 0x00, 0xff, 0x02, // {99, 0}: error item, unknown parameter
                 })));
}

TEST(PanelSimulatorParameters, SubDevicesAnswerFromTheirOwnTable)
{
    // Both nodes have a parameter {2, 0}; the bytes 0x11 to 0x18 can come only from the table of
    // sub slot 3, while the root's are 1 to 8.
    PanelSimulator simulator(wallOf({makeCard(3)}));
    const QByteArray reply = ask(simulator,
                                 bytes({
                                     0x01, 0x35, 0x00, 11, // version 3, type 5, length 11
                                     0x04, // transaction number
                                     0x03, // sub slot 3
                                     0x00, 0x01, // read, one item
                                     0x00, 0x02, 0x00, // {2, 0}
                                 }));
    EXPECT_BYTES(reply,
                 padded(bytes({
                     0x01, 0x35, 0x00, 20, // version 3, type 5, length 20
                     0x04, 0x03, // transaction number, sub slot
                     0x01, 0x01, // values, one item
                     0x00, 0x02, 0x00, 0x08, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, // {2, 0}
                 })));
}

TEST(PanelSimulatorParameters, VersionOneItemsHaveNoInstanceAndMarkErrorsWithZero)
{
    SimulatedCard card = makeCard(1);
    // In version 1 a length byte of 0 marks an error item, where version 4 uses 0xff. Without the
    // instance byte a value item takes 3 bytes and its size, an error item 4, so the reply is 8 +
    // 9 + 4 = 21 bytes.
    card.parameters[0][{2, 0}] = QByteArray::fromHex("010203040506");
    PanelSimulator simulator(wallOf({card}));
    const QByteArray reply = ask(simulator,
                                 bytes({
                                     0x01, 0x15, 0x00, 12, // version 1, type 5, length 12
                                     0x01, 0x00, // transaction number, sub slot
                                     0x00, 0x02, // read, two items
                                     0x00, 0x02, // {2}
                                     0x00, 0x63, // {99}
                                 }));
    EXPECT_BYTES(reply,
                 padded(bytes({
                     0x01, 0x15, 0x00, 21, // version 1, type 5, length 21
                     0x01, 0x00, // transaction number, sub slot
                     0x01, 0x02, // values, two items
                     0x00, 0x02, 0x06, 1,    2, 3, 4, 5, 6, // {2}: 6 bytes
                     0x00, 0x63, 0x00, 0x02, // {99}: error item (length byte 0), unknown parameter
                 })));
}

TEST(PanelSimulatorParameters, EmptyReadGetsAnEmptyReply)
{
    PanelSimulator simulator(wallOf({makeCard(4)}));
    const QByteArray reply = ask(simulator,
                                 bytes({
                                     0x01, 0x45, 0x00, 8, // version 4, type 5, length 8
                                     0x02, 0x00, // transaction number, sub slot
                                     0x00, 0x00, // read, no items
                                 }));
    EXPECT_BYTES(reply,
                 padded(bytes({
                     0x01, 0x45, 0x00, 8, // version 4, type 5, length 8
                     0x02, 0x00, // transaction number, sub slot
                     0x01, 0x00, // values, no items
                 })));
}

TEST(PanelSimulatorParameters, ReadThatOverflowsTheReplyAsksForTheRest)
{
    SimulatedCard card = makeCard(4);
    for (quint16 id = 0x100; id < 0x107; ++id)
        card.parameters[0][{id, 0}] = QByteArray(255, char(id));
    PanelSimulator simulator(wallOf({card}));
    QByteArray request = bytes({0x01, 0x45, 0x00, 8 + 21, 0x03, 0x00, 0x00, 7});
    for (int id = 0x100; id < 0x107; ++id)
        request += bytes({id >> 8, id & 0xFF, 0x00});
    const QByteArray reply = ask(simulator, request);
    // Five items of 4 + 255 bytes fit in 1500; the sixth is an error item of code 1.
    ASSERT_EQ(reply.size(), 8 + 5 * 259 + 5);
    // Byte 7 is the item count: five values and the error item. 1303 bytes are used after the
    // fifth value and a sixth would make 1562, so id 0x105 gets the error item and id 0x106 does
    // not appear at all.
    EXPECT_EQ(quint8(reply[7]), 6);
    EXPECT_BYTES(reply.right(5), bytes({0x01, 0x05, 0x00, 0xff, 0x01}));
}

TEST(PanelSimulatorParameters, WriteStoresAndAcknowledges)
{
    // A failed item does not undo the others: {700, 0} is stored although {99, 0} in the same
    // request is refused. Each item is acknowledged in 4 bytes, the last being 0 for written and 1
    // for failed, giving 8 + 2 * 4 = 16.
    PanelSimulator simulator(wallOf({makeCard(2)}));
    const QByteArray reply = ask(simulator,
                                 bytes({
                                     0x01, 0x25, 0x00, 19, // version 2, type 5, length 19
                                     0x09, 0x00, // transaction number, sub slot
                                     0x02, 0x02, // write, two items
                                     0x02, 0xbc, 0x00, 0x02, 0x01, 0x2c, // {700, 0} = 01 2c
                                     0x00, 0x63, 0x00, 0x01, 0x05, // {99, 0} = 05: not in the table
                                 }));
    EXPECT_BYTES(reply,
                 padded(bytes({
                     0x01, 0x25, 0x00, 16, // version 2, type 5, length 16
                     0x09, 0x00, // transaction number, sub slot
                     0x03, 0x02, // acknowledgements, two items
                     0x02, 0xbc, 0x00, 0x00, // {700, 0}: written
                     0x00, 0x63, 0x00, 0x01, // {99, 0}: failed
                 })));
    EXPECT_EQ(simulator.wall().cards[0].parameters.at(0).at({700, 0}), QByteArray::fromHex("012c"));
    // The announcement carries the card's write transaction number.
    EXPECT_EQ(simulator.announcement(0)[24], 0x09);
}

TEST(PanelSimulatorParameters, RepeatedTransactionGetsTheStoredReply)
{
    PanelSimulator simulator(wallOf({makeCard(4)}));
    auto write = [&](int transaction, int value) {
        return ask(simulator,
                   bytes({0x01, 0x45, 0x00, 14, transaction, 0x00, 0x02, 0x01, //
                          0x02, 0xbc, 0x00, 0x02, 0x00, value}));
    };
    const QByteArray first = write(5, 0x11);
    ASSERT_FALSE(first.isEmpty());
    // The same number again is a retry: the stored reply, the write not made again.
    EXPECT_BYTES(write(5, 0x22), first);
    // The second call asked for 0x22. That 0x11 is still there shows that the number decides what
    // counts as a retry, even when the request's contents differ.
    EXPECT_EQ(simulator.wall().cards[0].parameters.at(0).at({700, 0}), QByteArray::fromHex("0011"));
    // A read may carry the same number as the last write.
    const QByteArray read = ask(simulator, bytes({0x01, 0x45, 0x00, 11, 5, 0x00, 0x00, 0x01, 0x02, 0xbc, 0x00}));
    // The reply holds the value and not the stored acknowledgement, so the number of the last
    // write is compared with writes and not with reads.
    EXPECT_BYTES(read, padded(bytes({0x01, 0x45, 0x00, 14, 5, 0x00, 0x01, 0x01, 0x02, 0xbc, 0x00, 0x02, 0x00, 0x11})));
    write(6, 0x33);
    EXPECT_EQ(simulator.wall().cards[0].parameters.at(0).at({700, 0}), QByteArray::fromHex("0033"));
}

TEST(PanelSimulatorParameters, RebootSilencesTheCardAndItComesBackUnassigned)
{
    PanelSimulator simulator(wallOf({makeCard(4)}));
    const QByteArray assign = bytes({0x01, 0x44, 0x00, 46, 0x17, 0x70}) + QByteArray(40, '\0');
    EXPECT_TRUE(ask(simulator, assign).isEmpty());
    ASSERT_TRUE(simulator.state(0).assigned);
    // A write to parameter 0x7fff makes the card reboot. It gets no acknowledgement, whereas a
    // write to an unknown parameter such as {99, 0} is answered as failed.
    EXPECT_TRUE(
        ask(simulator, bytes({0x01, 0x45, 0x00, 13, 0x08, 0x00, 0x02, 0x01, 0x7f, 0xff, 0x00, 0x00, 0x00})).isEmpty());
    // The card misses exactly RebootSilence rounds and must be back in the next one. The loop and
    // the call after it count the rounds, so another announcementRound() in between would shift
    // them.
    for (int round = 0; round < PanelSimulator::RebootSilence; ++round)
        EXPECT_TRUE(simulator.announcementRound().empty());
    // Silent cards do not answer either.
    const std::vector<PanelSimulator::Frame> back = simulator.announcementRound();
    ASSERT_EQ(back.size(), 1u);
    // Bit 0 is clear although the card was assigned before: a reboot loses the assignment, and the
    // unit has to make it anew.
    EXPECT_EQ(back[0].bytes[23] & 0x01, 0);
    EXPECT_EQ(simulator.state(0).rebootsReceived, 1);
}

TEST(PanelSimulatorAssignment, IsConfirmedByTheNextAnnouncement)
{
    // An assignment gets no reply. The unit learns of it from bit 0 of announcement byte 23, which
    // is why the bit is read before and after.
    PanelSimulator simulator(wallOf({makeCard(4)}));
    QByteArray assign = bytes({
        0x01, 0x44, 0x00, 46, // version 4, type 4, length 46
        0x17, 0x70, // assign
    });
    assign += QByteArray(40, '\x5a'); // display settings: recorded as received
    EXPECT_EQ(simulator.announcement(0)[23] & 0x01, 0);
    EXPECT_TRUE(ask(simulator, assign).isEmpty());
    EXPECT_EQ(simulator.announcement(0)[23] & 0x01, 1);
    EXPECT_BYTES(asBytes(simulator.state(0).assignment), assign);

    // Zeros where 0x17 0x70 stood release the card. The frame keeps the full length, 4 + 42 = 46;
    // one of this type with 20 bytes is ignored, as a later test shows.
    QByteArray release = bytes({0x01, 0x44, 0x00, 46}) + QByteArray(42, '\0');
    ask(simulator, release);
    EXPECT_EQ(simulator.announcement(0)[23] & 0x01, 0);
    EXPECT_EQ(simulator.state(0).assignmentsReceived, 2);
}

struct IgnoredCase
{
    const char *name;
    QByteArray frame;
    size_t size; // received bytes; 0 for the whole frame
};

TEST(PanelSimulatorParameters, IgnoresFramesACardWouldNotAccept)
{
    // The read rows each spoil something in the 11-byte read of {2, 0} that a version 4 card would
    // answer: for example a length of 12 with 11 bytes received, or a count of 2 with the 3 bytes
    // of one item after it.
    const IgnoredCase cases[] = {
        {"wrong version", bytes({0x01, 0x35, 0x00, 11, 0x01, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00}), 0},
        {"version above 4", bytes({0x01, 0x55, 0x00, 11, 0x01, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00}), 0},
        {"wrong start byte", bytes({0x02, 0x45, 0x00, 11, 0x01, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00}), 0},
        {"length beyond the received bytes", bytes({0x01, 0x45, 0x00, 12, 0x01, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00}),
         0},
        {"truncated item", bytes({0x01, 0x45, 0x00, 10, 0x01, 0x00, 0x00, 0x01, 0x00, 0x02}), 0},
        {"item count beyond the items", bytes({0x01, 0x45, 0x00, 11, 0x01, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00}), 0},
        {"unknown sub slot", bytes({0x01, 0x45, 0x00, 11, 0x01, 0x07, 0x00, 0x01, 0x00, 0x02, 0x00}), 0},
        {"a reply, not a request", bytes({0x01, 0x45, 0x00, 11, 0x01, 0x00, 0x01, 0x01, 0x00, 0x02, 0x00}), 0},
        {"short header", bytes({0x01, 0x45, 0x00}), 0},
        {"assignment too short", bytes({0x01, 0x44, 0x00, 20, 0x17, 0x70}) + QByteArray(14, '\0'), 0},
    };
    for (const IgnoredCase &c : cases) {
        SCOPED_TRACE(c.name);
        PanelSimulator simulator(wallOf({makeCard(4)}));
        EXPECT_TRUE(ask(simulator, c.frame, c.size).isEmpty());
        // A good assignment gets no reply either, so silence alone would not show that the short
        // one in the last row was ignored.
        EXPECT_FALSE(simulator.state(0).assigned);
    }
}

TEST(PanelSimulatorParameters, OnlyTheAddressedCardOnItsPortAnswers)
{
    // The sub-port takes the place of the first address byte on the wire: 00:1a:2b:3c:4d:01 with
    // sub-port 2 is reached as 02:1a:2b:3c:4d:01. The card's own address, without it, gets no
    // answer, and neither does the right one on port 0.
    SimulatedCard trunk = makeCard(4, 0x01);
    trunk.subPort = 2;
    trunk.port = 1;
    PanelSimulator simulator(wallOf({trunk}));
    const QByteArray read = bytes({0x01, 0x45, 0x00, 11, 0x01, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00});
    const auto *data = reinterpret_cast<const quint8 *>(read.constData());
    const MacAddress wire{0x02, 0x1a, 0x2b, 0x3c, 0x4d, 0x01};
    EXPECT_EQ(simulator.receive(1, UnitAddress, wire, data, size_t(read.size())).size(), 1u);
    EXPECT_TRUE(simulator.receive(0, UnitAddress, wire, data, size_t(read.size())).empty());
    EXPECT_TRUE(simulator.receive(1, UnitAddress, trunk.mac, data, size_t(read.size())).empty());
}

// Block tests call this first because an unassigned card answers block requests with status 0x83.
// It acts on card 0. A failed ASSERT leaves this helper and not the calling test, which then goes
// on with an unassigned card.
void assign(PanelSimulator &simulator)
{
    const int version = simulator.wall().cards[0].version;
    ask(simulator, bytes({0x01, version * 16 + 4, 0x00, 46, 0x17, 0x70}) + QByteArray(40, '\0'));
    ASSERT_TRUE(simulator.state(0).assigned);
}

// Builds the version 4 layout, with four bytes between block id and answer; version 2 has one, so
// its test writes the frame by hand. The tail depends on the operation: 0 reads and takes the
// number of bytes wanted, 1 starts a write and takes the block's size, 2 carries the data. The
// high length byte is fixed at 0, which limits the tail to 235 bytes. In the reply, byte 11 is the
// status.
QByteArray blockRequest(int transaction, int operation, int block, quint32 answer, quint32 offset,
                        const QByteArray &tail)
{
    return bytes({
               0x01,
               0x46,
               0x00,
               20 + tail.size(), // version 4, type 6, length
               transaction,
               0x00, // transaction number, sub slot
               operation,
               block, // operation, block id
               0x00,
               0x00,
               0x00,
               0x00, // extra byte, zero
               int(answer >> 24),
               int(answer >> 16) & 0xFF,
               int(answer >> 8) & 0xFF,
               int(answer & 0xFF), // answer
               int(offset >> 24),
               int(offset >> 16) & 0xFF,
               int(offset >> 8) & 0xFF,
               int(offset & 0xFF), // offset
           }) +
        tail;
}

TEST(PanelSimulatorBlocks, WriteIsAcknowledgedChunkByChunkAndStored)
{
    // The size comes first, then the data: the start announces 6 bytes and two chunks of 3 follow
    // at offsets 0 and 3, each with a transaction number of its own. Reusing the last number would
    // get the stored reply and lose the chunk.
    PanelSimulator simulator(wallOf({makeCard(4)}));
    assign(simulator);
    EXPECT_BYTES(ask(simulator, blockRequest(0x0a, 1, 0x30, 0, 0, bytes({0x00, 0x00, 0x00, 0x06}))),
                 padded(bytes({
                     0x01, 0x46, 0x00, 20, // version 4, type 6, length 20
                     0x0a, 0x00, // transaction number, sub slot
                     0x01, 0x30, // write start, block 0x30
                     0x00, 0x00, 0x00, // zero
                     100, // acknowledged
                     0x00, 0x00, 0x00, 0x00, // no challenge
                     0x00, 0x00, 0x00, 0x00, // offset
                 })));
    EXPECT_EQ(quint8(ask(simulator, blockRequest(0x0b, 2, 0x30, 0, 0, bytes({1, 2, 3})))[11]), 100);
    EXPECT_EQ(quint8(ask(simulator, blockRequest(0x0c, 2, 0x30, 0, 3, bytes({4, 5, 6})))[11]), 100);
    EXPECT_EQ(simulator.wall().cards[0].blocks.at(0).at(0x30), QByteArray::fromHex("010203040506"));
    EXPECT_EQ(simulator.announcement(0)[24], 0x0c);
}

TEST(PanelSimulatorBlocks, ReadServesTheStoredBlockInTheShortLayout)
{
    SimulatedCard card = makeCard(2);
    // Ten bytes, so a read of 1024 from offset 8 can give no more than 2. The count is a maximum:
    // the reply is cut at the block's end without an error.
    card.blocks[0][49] = QByteArray::fromHex("00112233445566778899");
    PanelSimulator simulator(wallOf({card}));
    assign(simulator);
    EXPECT_BYTES(ask(simulator,
                     bytes({
                         0x01, 0x26, 0x00, 21, // version 2, type 6, length 21
                         0x05, 0x00, // transaction number, sub slot
                         0x00, 49, // read, block 49
                         0x00, // zero
                         0x00, 0x00, 0x00, 0x00, // challenge answer
                         0x00, 0x00, 0x00, 0x08, // offset 8
                         0x00, 0x00, 0x04, 0x00, // 1024 bytes asked for
                     })),
                 padded(bytes({
                     0x01, 0x26, 0x00, 19, // version 2, type 6, length 19
                     0x05, 0x00, // transaction number, sub slot
                     0x00, 49, // read, block 49
                     100, // acknowledged
                     0x00, 0x00, 0x00, 0x00, // no challenge
                     0x00, 0x00, 0x00, 0x08, // offset
                     0x88, 0x99, // the last two bytes of the block
                 })));
}

TEST(PanelSimulatorBlocks, GuardedCardChallengesUntilAnswered)
{
    SimulatedCard card = makeCard(4);
    card.guarded = true;
    card.challenge = 0xC1C2C3C4;
    // Block 49 is the card's one block. The last request asks for block 48 and still gets 127, not
    // the 0x80 of an unknown block, so the challenge is checked before the block is looked up.
    card.blocks[0][49] = QByteArray::fromHex("0102");
    PanelSimulator simulator(wallOf({card}));
    assign(simulator);
    const QByteArray count = bytes({0x00, 0x00, 0x00, 0x02});
    const QByteArray challenged = ask(simulator, blockRequest(1, 0, 49, 0, 0, count));
    EXPECT_BYTES(challenged.left(16),
                 bytes({0x01, 0x46, 0x00, 20, 0x01, 0x00, 0x00, 49, 0, 0, 0, //
                        127, // challenge
                        0xC1, 0xC2, 0xC3, 0xC4}));
    // Not kept as the reply of its number: the answered request may reuse it.
    const quint32 answer = panelChallengeAnswer({0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x01}, 49, 0xC1C2C3C4);
    const QByteArray reply = ask(simulator, blockRequest(1, 0, 49, answer, 0, count));
    EXPECT_EQ(quint8(reply[11]), 100);
    EXPECT_BYTES(reply.mid(20, 2), bytes({0x01, 0x02}));
    // An answer for another block is wrong.
    EXPECT_EQ(quint8(ask(simulator, blockRequest(2, 0, 48, answer, 0, count))[11]), 127);
}

TEST(PanelSimulatorBlocks, BusyStatusesComeBeforeTheFinalOne)
{
    SimulatedCard card = makeCard(4);
    // With no interval set, the busy reports and the final reply come out of one receive() call.
    // Two reports divide the way to 100 into thirds, hence 33 and 66.
    card.busyReplies = 2;
    PanelSimulator simulator(wallOf({card}));
    assign(simulator);
    const QByteArray start = blockRequest(3, 1, 0, 0, 0, bytes({0, 0, 0, 1}));
    const auto replies = simulator.receive(0, UnitAddress, card.wireAddress(),
                                           reinterpret_cast<const quint8 *>(start.constData()), size_t(start.size()));
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0].bytes[11], 33);
    EXPECT_EQ(replies[1].bytes[11], 66);
    EXPECT_EQ(replies[2].bytes[11], 100);
}

TEST(PanelSimulatorBlocks, BusyCardWorksBetweenItsReports)
{
    SimulatedCard card = makeCard(4);
    card.busyReplies = 2;
    card.busyIntervalMs = 800;
    PanelSimulator simulator(wallOf({card}));
    assign(simulator);
    // Moves the clock away from 0, so the due times below show that the wait is counted from the
    // request: 1000000 + 800 * 1000 = 1800000 microseconds.
    simulator.advanceClock(1000000);
    EXPECT_TRUE(ask(simulator, blockRequest(3, 1, 0, 0, 0, bytes({0, 0, 0, 1}))).isEmpty());
    EXPECT_EQ(simulator.nextDue(), std::optional<qint64>(1800000));
    EXPECT_TRUE(simulator.advanceClock(1799999).empty());
    // A report every 800 ms, the reply 800 ms after the last one.
    for (const auto &[atUs, status] : {std::pair{1800000, 33}, std::pair{2600000, 66}, std::pair{3400000, 100}}) {
        SCOPED_TRACE(atUs);
        const std::vector<PanelSimulator::Frame> due = simulator.advanceClock(atUs);
        ASSERT_EQ(due.size(), 1u);
        EXPECT_EQ(due[0].bytes[11], status);
    }
    EXPECT_FALSE(simulator.nextDue());
    // A challenge is answered at once: the card has not started working.
    simulator.card(0).guarded = true;
    // The request carries answer 0, which a guarded card refuses. busyReplies is still 2 with 800
    // ms between reports, yet the 127 is returned by the same call.
    EXPECT_EQ(quint8(ask(simulator, blockRequest(4, 2, 0, 0, 0, bytes({1})))[11]), 127);
}

TEST(PanelSimulatorBlocks, RefusingCardChallengesEveryAnswer)
{
    SimulatedCard card = makeCard(4);
    // The test does not set guarded; this flag is enough to make the card challenge, and the right
    // answer is refused just like 0.
    card.refusesAnswers = true;
    card.blocks[0][49] = QByteArray::fromHex("0102");
    PanelSimulator simulator(wallOf({card}));
    assign(simulator);
    const quint32 answer = panelChallengeAnswer({0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x01}, 49, card.challenge);
    for (quint32 given : {0u, answer}) {
        SCOPED_TRACE(given);
        EXPECT_EQ(quint8(ask(simulator, blockRequest(1, 0, 49, given, 0, bytes({0, 0, 0, 2})))[11]), 127);
    }
}

TEST(PanelSimulatorBlocks, CardDroppingOffAfterChunksGoesSilentUntilToldBack)
{
    SimulatedCard card = makeCard(4);
    // Counts data chunks and not the start: the start and one chunk are acknowledged, and the card
    // is gone when the second chunk comes.
    card.dropAfterChunks = 1;
    PanelSimulator simulator(wallOf({card}));
    assign(simulator);
    EXPECT_EQ(quint8(ask(simulator, blockRequest(1, 1, 0, 0, 0, bytes({0, 0, 0, 4})))[11]), 100);
    EXPECT_EQ(quint8(ask(simulator, blockRequest(2, 2, 0, 0, 0, bytes({1, 2})))[11]), 100);
    // The second chunk finds the card gone: no reply, no announcement, nothing stored.
    EXPECT_TRUE(ask(simulator, blockRequest(3, 2, 0, 0, 2, bytes({3, 4}))).isEmpty());
    EXPECT_TRUE(ask(simulator, blockRequest(3, 2, 0, 0, 2, bytes({3, 4}))).isEmpty());
    for (int round = 0; round < 20; ++round)
        EXPECT_TRUE(simulator.announcementRound().empty());
    // The first chunk's 2 of 4 bytes were acknowledged, but a block is stored only when complete,
    // so sub slot 0 has no blocks at all.
    EXPECT_FALSE(simulator.wall().cards[0].blocks.count(0));
    EXPECT_EQ(simulator.state(0).rebootsReceived, 0);

    // Plugged in again it comes back unassigned and takes a whole write.
    simulator.silence(0, 0);
    EXPECT_EQ(simulator.announcementRound().size(), 1u);
    EXPECT_FALSE(simulator.state(0).assigned);
    // The fault is used up by dropping off once. Were it still 1, the second chunk of the write
    // below would find the card gone again.
    EXPECT_EQ(simulator.wall().cards[0].dropAfterChunks, -1);
    assign(simulator);
    ask(simulator, blockRequest(4, 1, 0, 0, 0, bytes({0, 0, 0, 4})));
    ask(simulator, blockRequest(5, 2, 0, 0, 0, bytes({1, 2})));
    EXPECT_EQ(quint8(ask(simulator, blockRequest(6, 2, 0, 0, 2, bytes({3, 4})))[11]), 100);
    EXPECT_EQ(simulator.wall().cards[0].blocks.at(0).at(0), QByteArray::fromHex("01020304"));
}

TEST(PanelSimulatorBlocks, RepeatedTransactionIsNotWrittenTwice)
{
    PanelSimulator simulator(wallOf({makeCard(4)}));
    assign(simulator);
    ask(simulator, blockRequest(1, 1, 0x30, 0, 0, bytes({0, 0, 0, 4})));
    // The offset expected next moves from 0 to 2 here. Handling the repeat as a new chunk would
    // find offset 0 where 2 is due.
    const QByteArray first = ask(simulator, blockRequest(2, 2, 0x30, 0, 0, bytes({1, 2})));
    EXPECT_BYTES(ask(simulator, blockRequest(2, 2, 0x30, 0, 0, bytes({1, 2}))), first);
    EXPECT_EQ(quint8(ask(simulator, blockRequest(3, 2, 0x30, 0, 2, bytes({3, 4})))[11]), 100);
    EXPECT_EQ(simulator.wall().cards[0].blocks.at(0).at(0x30), QByteArray::fromHex("01020304"));
}

struct BlockErrorCase
{
    const char *name;
    bool assigned;
    std::vector<QByteArray> requests; // the last one's status is checked
    int status;
};

TEST(PanelSimulatorBlocks, ReportsErrors)
{
    // 0x83 is for a card not assigned, 0x80 for a block it does not have, and 0x81 for data that
    // does not continue a started write. 0x82 is for a size over the limit, either the announced
    // one, as with 2 bytes where 1 was announced, or the largest the card takes.
    const BlockErrorCase cases[] = {
        {"not assigned", false, {blockRequest(1, 0, 49, 0, 0, bytes({0, 0, 0, 1}))}, 0x83},
        {"unknown block", true, {blockRequest(1, 0, 50, 0, 0, bytes({0, 0, 0, 1}))}, 0x80},
        {"data without a start", true, {blockRequest(1, 2, 0x30, 0, 0, bytes({1}))}, 0x81},
        {"data at a wrong offset",
         true,
         {blockRequest(1, 1, 0x30, 0, 0, bytes({0, 0, 0, 4})), blockRequest(2, 2, 0x30, 0, 1, bytes({1}))},
         0x81},
        {"more data than announced",
         true,
         {blockRequest(1, 1, 0x30, 0, 0, bytes({0, 0, 0, 1})), blockRequest(2, 2, 0x30, 0, 0, bytes({1, 2}))},
         0x82},
        {"block too large", true, {blockRequest(1, 1, 0x30, 0, 0, bytes({0x7f, 0, 0, 0}))}, 0x82},
    };
    for (const BlockErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedCard card = makeCard(4);
        // With block 49 present, the first row has the missing assignment as its one fault.
        card.blocks[0][49] = QByteArray::fromHex("01");
        PanelSimulator simulator(wallOf({card}));
        if (c.assigned)
            assign(simulator);
        QByteArray reply;
        for (const QByteArray &request : c.requests)
            reply = ask(simulator, request);
        ASSERT_GE(reply.size(), 12);
        EXPECT_EQ(quint8(reply[11]), c.status);
    }
}

TEST(PanelSimulatorProbes, ComeOutWhereTheStringIsWiredBack)
{
    // The first two cards form a string on port 0, whose end, the version 1 card, is wired back to
    // port 1. The third is behind sub-port 3 of port 2 and wired back to port 3.
    SimulatedCard first = makeCard(4, 0x01);
    SimulatedCard last = makeCard(1, 0x02);
    last.loopPort = 1;
    SimulatedCard trunk = makeCard(4, 0x03);
    trunk.port = 2;
    trunk.subPort = 3;
    trunk.loopPort = 3;
    PanelSimulator simulator(wallOf({first, last, trunk}));
    const QByteArray probe = bytes({
        0x01, 0x47, 0x00, 7, // version 4, type 7, length 7
        0x00, 0x00, 0x00, // trunk, output, sub-port
    });
    const auto *data = reinterpret_cast<const quint8 *>(probe.constData());
    // A probe goes to the broadcast address with its first byte replaced by the sub-port:
    // 00:ff:ff:ff:ff:ff for sub-port 0 and 03:ff:ff:ff:ff:ff for 3.
    auto send = [&](int port, quint8 subPort) {
        MacAddress to = BroadcastMac;
        to[0] = subPort;
        return simulator.receive(port, UnitAddress, to, data, size_t(probe.size()));
    };
    const std::vector<PanelSimulator::Frame> back = send(0, 0);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].port, 1);
    EXPECT_EQ(back[0].source, (MacAddress{0x00, 0x00, 0x00, 0x00, 0x00, 0x10}));
    EXPECT_BYTES(asBytes(back[0].bytes), padded(probe));
    // Behind a trunk only the probe of the card's sub-port comes back.
    EXPECT_TRUE(send(2, 0).empty());
    const std::vector<PanelSimulator::Frame> trunked = send(2, 3);
    ASSERT_EQ(trunked.size(), 1u);
    EXPECT_EQ(trunked[0].port, 3);
    EXPECT_EQ(trunked[0].source[0], 3);
    // Nothing comes back from a string without a loop, nor for a probe of another version.
    EXPECT_TRUE(send(1, 0).empty());
    QByteArray old = probe;
    old[1] = 0x37;
    EXPECT_TRUE(simulator
                    .receive(0, UnitAddress, BroadcastMac, reinterpret_cast<const quint8 *>(old.constData()),
                             size_t(old.size()))
                    .empty());
}

TEST(PanelSimulatorFaults, ChangeTheRepliesAsTold)
{
    const QByteArray read = bytes({0x01, 0x45, 0x00, 11, 0x07, 0x00, 0x00, 0x01, 0x00, 0x1c, 0x00});
    // {28, 0} = de ad be ef, as the fault-free card answers it.
    const QByteArray good = bytes({0x01, 0x45, 0x00, 16, 0x07, 0x00, 0x01, 0x01, 0x00, 0x1c, 0x00, 0x04, //
                                   0xde, 0xad, 0xbe, 0xef});
    struct Case
    {
        const char *name;
        std::function<void(PanelSimulator::CardFaults &)> set;
        QByteArray expected; // empty: no reply
    };
    // The last two rows bend the header's length field. A truncated item has 15 in place of 16
    // while the 16 bytes are still sent, so the last value byte lies outside the stated length.
    // The other says 62, more than the 46 bytes of the padded frame. The error row is 8 + 5 = 13
    // bytes long.
    const Case cases[] = {
        {"none", [](PanelSimulator::CardFaults &) {}, good},
        {"dropped", [](PanelSimulator::CardFaults &f) { f.dropRequests = 1; }, QByteArray()},
        {"error on every reply", [](PanelSimulator::CardFaults &f) { f.errorEveryReply = true; },
         bytes({0x01, 0x45, 0x00, 13, 0x07, 0x00, 0x01, 0x01, 0x00, 0x1c, 0x00, 0xff, 0x02})},
        {"wrong transaction number", [](PanelSimulator::CardFaults &f) { f.transactionOffset = 1; },
         bytes({0x01, 0x45, 0x00, 16, 0x08}) + good.mid(5)},
        {"wrong sub slot", [](PanelSimulator::CardFaults &f) { f.subSlotOffset = 2; },
         good.left(5) + bytes({0x02}) + good.mid(6)},
        {"truncated item", [](PanelSimulator::CardFaults &f) { f.truncateItems = true; },
         bytes({0x01, 0x45, 0x00, 15}) + good.mid(4)},
        {"length beyond the frame", [](PanelSimulator::CardFaults &f) { f.lengthBeyondFrame = true; },
         bytes({0x01, 0x45, 0x00, 62}) + good.mid(4)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PanelSimulator simulator(wallOf({makeCard(4)}));
        c.set(simulator.faults(0));
        const QByteArray reply = ask(simulator, read);
        EXPECT_BYTES(reply, c.expected.isEmpty() ? QByteArray() : padded(c.expected));
    }
}

TEST(PanelSimulatorFaults, AnnouncementsShowUnconfirmedAssignmentAndForeignVersions)
{
    PanelSimulator simulator(wallOf({makeCard(4)}));
    // The fault changes the announcement, not the state: assign() still finds the card assigned,
    // as its ASSERT needs.
    simulator.faults(0).neverConfirm = true;
    assign(simulator);
    EXPECT_EQ(simulator.announcement(0)[23] & 0x01, 0);
    // The version goes into the high half of byte 1: 5 * 16 + 3 = 0x53. Requests are still taken
    // as version 4, as the answered read below shows.
    simulator.faults(0).announcedVersion = 5;
    EXPECT_EQ(simulator.announcement(0)[1], 0x53);
    // The next request after a dropped one is answered again.
    simulator.faults(0).dropRequests = 1;
    // An empty read is enough. It carries the same bytes both times, so the difference lies in the
    // count of requests to drop having run out.
    const QByteArray read = bytes({0x01, 0x45, 0x00, 8, 0x01, 0x00, 0x00, 0x00});
    EXPECT_TRUE(ask(simulator, read).isEmpty());
    EXPECT_FALSE(ask(simulator, read).isEmpty());
}

// Sends a frame to one card and gives its replies.
std::vector<PanelSimulator::Frame> askCard(PanelSimulator &simulator, size_t card, const QByteArray &request)
{
    // Reads address and port from the wall, which keeps a removed card's entry, so a test can also
    // ask a card that is gone. Unlike ask(), it puts no limit on the number of replies.
    const SimulatedCard &c = simulator.wall().cards[card];
    return simulator.receive(c.port, UnitAddress, c.wireAddress(),
                             reinterpret_cast<const quint8 *>(request.constData()), size_t(request.size()));
}

TEST(PanelSimulatorCards, AddedCardIsAnnouncedFromTheNextRoundAndAnswers)
{
    PanelSimulator simulator(wallOf({makeCard(4, 0x01)}));
    QString error;
    SimulatedCard added = makeCard(2, 0x02);
    added.port = 1;
    EXPECT_EQ(simulator.addCard(added, &error), std::optional<size_t>(1));
    const std::vector<PanelSimulator::Frame> round = simulator.announcementRound();
    ASSERT_EQ(round.size(), 2u);
    EXPECT_EQ(round[1].port, 1);
    EXPECT_EQ(round[1].source, added.wireAddress());
    EXPECT_BYTES(asBytes(round[1].bytes), padded(asBytes(simulator.announcement(1))));
    // Version 2: items carry an instance byte.
    const QByteArray read = bytes({0x01, 0x25, 0x00, 11, 0x01, 0x00, 0x00, 0x01, 0x00, 0x1c, 0x00});
    const std::vector<PanelSimulator::Frame> replies = askCard(simulator, 1, read);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].port, 1);
    EXPECT_EQ(simulator.state(1).requestsReceived, 1);

    // Another card with the same address on the same port would never be reached; on another
    // port it is a card of its own.
    EXPECT_FALSE(simulator.addCard(added, &error));
    EXPECT_EQ(error, QStringLiteral("its address is taken on port 1"));
    added.port = 2;
    EXPECT_EQ(simulator.addCard(added, &error), std::optional<size_t>(2));
}

TEST(PanelSimulatorCards, RemovedCardAnswersNothingMore)
{
    SimulatedCard looped = makeCard(4, 0x02);
    looped.loopPort = 1;
    PanelSimulator simulator(wallOf({makeCard(4, 0x01), looped, makeCard(4, 0x03)}));
    const QByteArray read = bytes({0x01, 0x45, 0x00, 11, 0x01, 0x00, 0x00, 0x01, 0x00, 0x1c, 0x00});
    // The reply is due at 10 ms, 10000 microseconds, as the clock still stands at 0. The test
    // later advances to just that time.
    simulator.faults(1).delayMs = 10;
    ASSERT_TRUE(askCard(simulator, 1, read).empty()); // held back
    simulator.removeCard(1);

    // Not announced, not answering, not forwarding probes; its held-back reply is lost with it.
    const std::vector<PanelSimulator::Frame> round = simulator.announcementRound();
    ASSERT_EQ(round.size(), 2u);
    EXPECT_EQ(round[0].source, simulator.wall().cards[0].wireAddress());
    EXPECT_EQ(round[1].source, simulator.wall().cards[2].wireAddress());
    EXPECT_TRUE(simulator.advanceClock(10000).empty());
    EXPECT_FALSE(simulator.nextDue());
    EXPECT_TRUE(askCard(simulator, 1, read).empty());
    EXPECT_EQ(simulator.state(1).requestsReceived, 1); // the one before it was removed
    const QByteArray probe = bytes({0x01, 0x47, 0x00, 7, 0x00, 0x00, 0x00});
    EXPECT_TRUE(simulator
                    .receive(0, UnitAddress, BroadcastMac, reinterpret_cast<const quint8 *>(probe.constData()),
                             size_t(probe.size()))
                    .empty());
    // The others keep their indexes and answer; the address is free for a new card.
    EXPECT_EQ(askCard(simulator, 2, read).size(), 1u);
    QString error;
    // The result is index 3 and not the free 1: a removed card's index is not given out again, so
    // index 1 does not come to mean another card.
    EXPECT_EQ(simulator.addCard(looped, &error), std::optional<size_t>(3));
    // Answered at once, so the 10 ms delay set for card 1 did not pass to the new card with its
    // address.
    EXPECT_EQ(askCard(simulator, 3, read).size(), 1u);
}

TEST(PanelSimulatorFaults, DelayHoldsBackOnlyThatCardsReplies)
{
    PanelSimulator simulator(wallOf({makeCard(4, 0x01), makeCard(4, 0x02)}));
    simulator.faults(0).delayMs = 30;
    // A reply is due at the clock of its request plus the delay: 100000 + 30000 = 130000 for the
    // first and 110000 + 30000 = 140000 for the second.
    simulator.advanceClock(100000);
    const QByteArray read = bytes({0x01, 0x45, 0x00, 11, 0x01, 0x00, 0x00, 0x01, 0x00, 0x1c, 0x00});
    QByteArray second = read;
    second[4] = 0x02;
    ASSERT_TRUE(askCard(simulator, 0, read).empty());
    simulator.advanceClock(110000);
    ASSERT_TRUE(askCard(simulator, 0, second).empty());
    // The other card answers at once, meanwhile.
    EXPECT_EQ(askCard(simulator, 1, read).size(), 1u);
    EXPECT_EQ(simulator.nextDue(), std::optional<qint64>(130000));

    EXPECT_TRUE(simulator.advanceClock(129999).empty());
    std::vector<PanelSimulator::Frame> due = simulator.advanceClock(130000);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].source, simulator.wall().cards[0].wireAddress());
    EXPECT_EQ(due[0].destination, UnitAddress);
    EXPECT_EQ(due[0].bytes[4], 0x01);
    EXPECT_EQ(simulator.nextDue(), std::optional<qint64>(140000));
    // A clock set back does not run backwards; a late look gives what fell due meanwhile.
    EXPECT_TRUE(simulator.advanceClock(0).empty());
    EXPECT_EQ(simulator.clock(), 130000);
    due = simulator.advanceClock(500000);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].bytes[4], 0x02);
    EXPECT_FALSE(simulator.nextDue());

    // A reply held for less time overtakes one held for longer; without a delay replies come at
    // once again.
    simulator.faults(0).delayMs = 20;
    askCard(simulator, 0, read);
    // A new delay applies to requests received after it is set. At clock 500000 the first reply is
    // due at 520000 and the second at 505000, and one advance to 520000 gives both in order of due
    // time, not of request.
    simulator.faults(0).delayMs = 5;
    askCard(simulator, 0, second);
    due = simulator.advanceClock(520000);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].bytes[4], 0x02);
    EXPECT_EQ(due[1].bytes[4], 0x01);
    simulator.faults(0).delayMs = 0;
    EXPECT_EQ(askCard(simulator, 0, read).size(), 1u);
}

} // namespace
