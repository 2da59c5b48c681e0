/*
 * Drives runControlCommand with lines of text against a small simulated wall, compares the answers
 * word for word, and then looks at the simulator itself to see that accepted commands took effect.
 * The rows of a table run in order on one simulator, so later rows depend on what earlier ones
 * left behind. Cards are named by index, and an index stays with its card when another is removed.
 * The last test checks the card limit on both ways in, the add command and the parsed wall
 * description.
 */
#include "panel_simulator/PanelSimulatorControl.h"

#include "panel_simulator/PanelSimulator.h"
#include "panel_simulator/PanelWall.h"

#include <gtest/gtest.h>

namespace {

PanelSimulator twoCards()
{
    PanelWall wall;
    for (quint8 last : {0x01, 0x02}) {
        SimulatedCard card;
        card.mac = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, last};
        card.port = last - 1;
        card.nodes.push_back({0, FixTemplateKey(0x01, 0x01, 0x0ca1)});
        card.parameters[0][{700, 0}] = QByteArray::fromHex("0000");
        wall.cards.push_back(card);
    }
    return PanelSimulator(wall);
}

struct ControlCase
{
    const char *line;
    const char *answer;
};

TEST(PanelSimulatorControl, AnswersEachCommand)
{
    // The rows share one simulator: {700, 0} of card 1 reads 0000 before the set row and 012c
    // after it. Numbers may be written in hexadecimal, as 0x2bc is 700, and a refused row must
    // leave what the accepted ones set alone.
    const ControlCase cases[] = {
        {"list",
         "0 00:1a:2b:3c:4d:01 port 0 version 4 assigned 0 requests 0 assignments 0 reboots 0\n"
         "1 00:1a:2b:3c:4d:02 port 1 version 4 assigned 0 requests 0 assignments 0 reboots 0"},
        {"get 1 0 700 0", "0000"},
        {"set 1 0 0x2bc 0 012c", "ok"},
        {"get 1 0 700 0", "012c"},
        {"set 0 2 28 0 deadbeef", "ok"},
        {"get 0 2 28 0", "deadbeef"},
        {"get 0 0 28 0", "error: no such parameter"},
        {"set 0 0 28 0 0g", "error: bad value"},
        {"set 0 0 65536 0 00", "error: bad sub slot, pid or instance"},
        {"get 2 0 700 0", "error: unknown command or card: get 2 0 700 0"},
        {"silence 0 x", "error: bad round count"},
        {"silence 0 3", "ok"},
        {"  ", "error: empty command"},
        {"frobnicate 0", "error: unknown command: frobnicate 0"},
        {"assignment 0", "error: no assignment received"},
        {"move 1 3", "ok"},
        {"move 1 x", "error: bad port"},
        {"type 1 0 0ca10205", "ok"},
        {"type 1 4 0ca10205", "error: no such node"},
        {"type 1 0 0ca102", "error: bad sub slot or template"},
        {"fault 1 drop 2", "ok"},
        {"fault 1 errors 2", "error: unknown fault or value: errors 2"},
        {"fault 1 version -1", "ok"},
        {"fault 1 delay 5", "ok"},
        {"fault 1 delay -1", "error: unknown fault or value: delay -1"},
        {"fault 0 refuse 1", "ok"},
        {"fault 0 refuse 2", "error: unknown fault or value: refuse 2"},
        {"fault 0 busy 7", "ok"},
        {"fault 0 busy 100", "error: unknown fault or value: busy 100"},
        {"fault 0 busyinterval 800", "ok"},
        {"fault 0 busyinterval 60001", "error: unknown fault or value: busyinterval 60001"},
        {"fault 0 dropafter 2", "ok"},
        {"fault 0 dropafter -2", "error: unknown fault or value: dropafter -2"},
        {"block 0 0 0", "error: no such block"},
        {"block 0 0 256", "error: bad sub slot or block id"},
        {"block 1 0 49", "00ff10"},
    };
    PanelSimulator simulator = twoCards();
    // Seeded by hand because none of the rows writes a block; the block row for card 1 reads these
    // bytes back.
    simulator.card(1).blocks[0][49] = QByteArray::fromHex("00ff10");
    for (const ControlCase &c : cases) {
        SCOPED_TRACE(c.line);
        bool quit = false;
        EXPECT_EQ(runControlCommand(simulator, QString::fromLatin1(c.line), &quit), QString::fromLatin1(c.answer));
        EXPECT_FALSE(quit);
    }
    // An ok alone does not prove that the right field was set. The refused rows refuse 2, busy
    // 100, busyinterval 60001 and dropafter -2 each came after the accepted one and must not have
    // overwritten its value.
    const SimulatedCard &told = simulator.wall().cards[0];
    EXPECT_TRUE(told.refusesAnswers);
    EXPECT_EQ(told.busyReplies, 7);
    EXPECT_EQ(told.busyIntervalMs, 800);
    EXPECT_EQ(told.dropAfterChunks, 2);
    // The silenced card sits out its rounds; the other one has moved and changed its type.
    const std::vector<PanelSimulator::Frame> round = simulator.announcementRound();
    // Card 0 was silenced for three rounds and this is the first, so the one frame is from card 1,
    // on port 3 since its move.
    ASSERT_EQ(round.size(), 1u);
    EXPECT_EQ(round[0].port, 3);
    // The command's text names the parts in the opposite order to the constructor: 0ca1, 02, 05
    // becomes FixTemplateKey(0x05, 0x02, 0x0ca1).
    EXPECT_EQ(simulator.wall().cards[1].nodes[0].key, FixTemplateKey(0x05, 0x02, 0x0ca1));
    EXPECT_EQ(simulator.faults(1).dropRequests, 2);
    EXPECT_EQ(simulator.faults(1).delayMs, 5);
    bool quit = false;
    EXPECT_EQ(runControlCommand(simulator, QStringLiteral("quit"), &quit), QStringLiteral("ok"));
    EXPECT_TRUE(quit);
}

TEST(PanelSimulatorControl, AddsAndRemovesCards)
{
    // The new card gets index 2, the next after the two present. Once card 0 is removed its index
    // answers to nothing, and list still shows the others as 1 and 2 rather than counting them
    // anew.
    const ControlCase cases[] = {
        {R"(add {"mac": "00:1a:2b:3c:4d:03", "port": 2, "version": 3,)"
         R"( "nodes": [{"subSlot": 0, "template": "0ca10101"}, {"subSlot": 1, "template": "0ca10102"}]})",
         "2"},
        {R"(add {"mac": "00:1a:2b:3c:4d:03", "port": 2, "nodes": [{"subSlot": 0, "template": "0ca10101"}]})",
         "error: bad card: its address is taken on port 2"},
        {R"(add {"mac": "00:1a:2b:3c:4d", "port": 2})", "error: bad card: no valid \"mac\""},
        {R"(add {"mac": "00:1a:2b:3c:4d:04", "version": 9, "nodes": []})", "error: bad card: a number out of range"},
        {"remove 0", "ok"},
        {"remove 0", "error: unknown command or card: remove 0"},
        {"get 0 0 700 0", "error: unknown command or card: get 0 0 700 0"},
        {"remove 3", "error: unknown command or card: remove 3"},
        {"list",
         "1 00:1a:2b:3c:4d:02 port 1 version 4 assigned 0 requests 0 assignments 0 reboots 0\n"
         "2 00:1a:2b:3c:4d:03 port 2 version 3 assigned 0 requests 0 assignments 0 reboots 0"},
    };
    PanelSimulator simulator = twoCards();
    for (const ControlCase &c : cases) {
        SCOPED_TRACE(c.line);
        bool quit = false;
        EXPECT_EQ(runControlCommand(simulator, QString::fromLatin1(c.line), &quit), QString::fromLatin1(c.answer));
    }
    const std::vector<PanelSimulator::Frame> round = simulator.announcementRound();
    ASSERT_EQ(round.size(), 2u);
    EXPECT_EQ(round[1].port, 2);
    EXPECT_EQ(simulator.wall().cards[2].nodes.size(), 2u);
    EXPECT_EQ(simulator.wall().cards[2].nodes[1].key, FixTemplateKey(0x02, 0x01, 0x0ca1));
}

// A move onto a port where another card has the card's address would give two cards that answer
// to one address: refused, the card stays where it was.
TEST(PanelSimulatorControl, AMoveOntoATakenAddressIsRefused)
{
    PanelSimulator simulator = twoCards();
    bool quit = false;
    ASSERT_EQ(runControlCommand(
                  simulator,
                  R"(add {"mac": "00:1a:2b:3c:4d:01", "port": 3, "nodes": [{"subSlot": 0, "template": "0ca10101"}]})",
                  &quit),
              "2");
    // Moving card 0 to its own port is accepted, so a card does not clash with itself. Card 1 may
    // join port 3 because its address differs, and card 0 can follow once card 2, the holder of
    // its address there, is removed.
    const ControlCase cases[] = {
        {"move 2 0", "error: its address is taken on port 0"},
        {"move 0 3", "error: its address is taken on port 3"},
        {"move 0 0", "ok"},
        {"move 1 3", "ok"},
        {"remove 2", "ok"},
        {"move 0 3", "ok"},
    };
    for (const ControlCase &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(runControlCommand(simulator, QString::fromLatin1(c.line), &quit), QString::fromLatin1(c.answer));
    }
    EXPECT_EQ(simulator.wall().cards[0].port, 3);
    EXPECT_EQ(simulator.wall().cards[1].port, 3);
    EXPECT_EQ(simulator.findCard(3, simulator.wall().cards[0].wireAddress()), 0u);
}

// The simulator holds at most 4096 cards, from a description or added, removed ones included.
TEST(PanelSimulatorControl, TheNumberOfCardsIsBounded)
{
    PanelWall wall;
    for (size_t i = 0; i < PanelWall::MaximumCards; ++i) {
        SimulatedCard card;
        // The index is spread over the last two bytes to make the addresses distinct; 4095 gives
        // 0f:ff.
        card.mac = {0x00, 0x1a, 0x2b, 0x3c, quint8(i >> 8), quint8(i)};
        wall.cards.push_back(card);
    }
    PanelSimulator simulator(wall);
    bool quit = false;
    ASSERT_EQ(runControlCommand(simulator, "remove 0", &quit), "ok");
    // The fifth byte ff does not occur above, where it ends at 0f, so the refusal comes from the
    // count and not from a taken address. The removed card still uses up its place.
    EXPECT_EQ(runControlCommand(
                  simulator,
                  R"(add {"mac": "00:1a:2b:3c:ff:01", "port": 0, "nodes": [{"subSlot": 0, "template": "0ca10101"}]})",
                  &quit),
              "error: bad card: the simulator holds 4096 cards already");

    QByteArray json = "{\"cards\": [";
    // Running up to and including the maximum gives 4097 entries, one too many; each has its own
    // port, so the equal addresses do not clash.
    for (size_t i = 0; i <= PanelWall::MaximumCards; ++i)
        json +=
            QByteArray(i ? "," : "") + "{\"mac\": \"00:1a:2b:3c:4d:01\", \"port\": " + QByteArray::number(int(i)) + "}";
    json += "]}";
    QString error;
    EXPECT_FALSE(parsePanelWall(json, &error));
    EXPECT_EQ(error, "4097 cards, more than the 4096 a wall may have");
}

} // namespace
