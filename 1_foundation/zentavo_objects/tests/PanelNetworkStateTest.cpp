/*
 * Checks link, trunk and loop state against tables of cases. A loop map, built by hand in loopsOf
 * or through the adders, is classified one interface at a time, and the classes are gathered into
 * a report in which two entries for the same fault shrink to one. The stream tests compare bytes
 * written by hand in writeSample with what sample() writes, so those two helpers must describe the
 * same state and change together. Port activity is tested apart from the rest, on a fixed clock.
 */
#include "ObjectTestSupport.h"

#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/PortActivity.h"
#include "zentavo_objects/RedundantLoop.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/TypeCodes.h"
#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using object_test::baseBlock;
using object_test::readObject;
using object_test::streamOf;
using Interface = Panel::Interface;
using State = RedundantLoopState;

// A report as "output:state{outputs} ..." so that one failure shows all of it.
std::string describe(const RedundantLoopReport &report)
{
    // Output 6 in state 3 with output 7 gives "6:3{7,} ". The trailing comma and space belong to
    // the format, and the expected strings below contain them.
    std::ostringstream text;
    for (const auto &[output, entry] : report) {
        text << output << ":" << int(entry.state) << "{";
        for (const quint32 member : entry.outputs)
            text << member << ",";
        text << "} ";
    }
    return text.str();
}

// Fills the map directly instead of going through addConnection, so a test gets exactly the
// entries it lists. An empty set makes an interface with no connections; a key listed twice would
// keep the later set.
ChannelLoopState loopsOf(std::initializer_list<std::pair<Interface, std::set<Interface>>> entries)
{
    ChannelLoopState loops;
    for (const auto &[key, members] : entries)
        loops.loops[key] = members;
    return loops;
}

TEST(PanelNetworkStateTest, TrunksAndLinks)
{
    // New trunks start with the link down, mode 0 and autodetect on.
    PanelNetworkState state(4);
    ASSERT_EQ(state.trunks.size(), 4u);
    for (quint32 trunk = 0; trunk < 4; ++trunk) {
        EXPECT_FALSE(state.trunkLinkUp(trunk));
        EXPECT_EQ(state.trunkDistributionMode(trunk), 0u);
        EXPECT_TRUE(state.trunkAutodetect(trunk));
    }
    // With four trunks the valid indexes are 0 to 3, so 4 is the first one out of range.
    // Autodetect answers false here although a real trunk starts with true.
    EXPECT_FALSE(state.trunkDistributionMode(4).has_value());
    EXPECT_FALSE(state.trunkAutodetect(4));
    EXPECT_FALSE(state.trunkLinkUp(4));

    // Setters past the end are ignored and must not grow the map, hence the size check after them.
    state.setTrunkDistributionMode(7, 1);
    state.setTrunkLinkUp(7, true);
    state.setTrunkAutodetect(7, false);
    EXPECT_EQ(state.trunks.size(), 4u);

    state.setTrunkDistributionMode(2, 1);
    state.setTrunkLinkUp(2, true);
    state.setTrunkAutodetect(2, false);
    EXPECT_EQ(state.trunkDistributionMode(2), 1u);
    EXPECT_TRUE(state.trunkLinkUp(2));
    EXPECT_FALSE(state.trunkAutodetect(2));

    EXPECT_TRUE(PanelNetworkState().trunks.empty());

    EXPECT_FALSE(state.portLinkUp({1, 0}));
    // A link set to false is still an entry in the map, but it does not count as up.
    state.setPortLinkUp({1, 2}, false);
    EXPECT_FALSE(state.anyPortLinkUp(1));
    state.setPortLinkUp({1, 3}, true);
    EXPECT_TRUE(state.portLinkUp({1, 3}));
    EXPECT_TRUE(state.anyPortLinkUp(1));
    EXPECT_FALSE(state.anyPortLinkUp(0));
    EXPECT_FALSE(state.anyPortLinkUp(2));
    // Removing {1, 3} takes away the one link that was up, and removing the unknown {9, 9} changes
    // nothing. The {1, 2} entry stays, which is why one link is left at the end.
    state.removePortLink({1, 3});
    state.removePortLink({9, 9});
    EXPECT_FALSE(state.anyPortLinkUp(1));
    EXPECT_EQ(state.interfaceLinks.size(), 1u);
}

TEST(PanelNetworkStateTest, ChannelLoopBuilding)
{
    ChannelLoopState loops;
    // Output -1 means no interface. The adders drop it, whether it comes as the key or as either
    // end of a connection.
    loops.addInterface({-1, 0});
    EXPECT_TRUE(loops.loops.empty());
    loops.addConnection({0, 0}, {-1, 0});
    loops.addConnection({-1, 0}, {0, 0});
    EXPECT_TRUE(loops.loops.empty());

    loops.addInterface({2, 0});
    // A connection is stored in one direction: {0, 0} gets {1, 0}, but {1, 0} does not become a
    // key. The repeat on the next line folds into the set.
    loops.addConnection({0, 0}, {1, 0});
    loops.addConnection({0, 0}, {1, 0});
    loops.addConnection({0, 0}, {1, 1});
    loops.addInterface({0, 0}); // keeps its connections
    EXPECT_EQ(loops.connections({0, 0}), (std::set<Interface>{{1, 0}, {1, 1}}));
    EXPECT_TRUE(loops.connections({2, 0}).empty());
    // Asking for an unknown interface gives an empty set and must not insert the key. The size of
    // 2 checked next, for {0, 0} and {2, 0}, would show an insertion.
    EXPECT_TRUE(loops.connections({5, 0}).empty());
    EXPECT_EQ(loops.loops.size(), 2u);
    EXPECT_EQ(loops, loopsOf({{{0, 0}, {{1, 0}, {1, 1}}}, {{2, 0}, {}}}));
    EXPECT_NE(loops, loopsOf({{{0, 0}, {{1, 0}}}, {{2, 0}, {}}}));
}

TEST(PanelNetworkStateTest, ChannelLoopText)
{
    // Each line brings its own line break in front, so the bare heading and the full text both end
    // without one.
    EXPECT_EQ(ChannelLoopState().toString(), QStringLiteral("Channel Loop State Now:"));
    EXPECT_EQ(loopsOf({{{0, 0}, {{1, 0}}}}).toString(),
              QStringLiteral("Channel Loop State Now:\n"
                             "    Output 0 dorsk index 0\n"
                             "        -> Output 1 dorsk index 0"));
    // Entries come out sorted by output and then index, whatever order they were listed in. An
    // interface without connections still gets its line, with no arrow below it.
    EXPECT_EQ(loopsOf({{{3, 2}, {}}, {{1, 0}, {{0, 4}, {2, 0}}}}).toString(),
              QStringLiteral("Channel Loop State Now:\n"
                             "    Output 1 dorsk index 0\n"
                             "        -> Output 0 dorsk index 4\n"
                             "        -> Output 2 dorsk index 0\n"
                             "    Output 3 dorsk index 2"));
}

TEST(PanelNetworkStateTest, LoopClassification)
{
    // A single connection is a plain loop when both outputs belong to one pair, such as 0-1 or
    // 4-5. Halving shows it: 4/2 and 5/2 are both 2, while 3/2 is 1. The same output on both ends
    // fails although the halves match. More than one connection is one-to-many even when both lead
    // to output 5, because interfaces are counted and not outputs.
    const struct
    {
        Interface at;
        std::set<Interface> connections;
        State state;
    } cases[] = {
        {{4, 0}, {{5, 0}}, State::LoopWithoutRedundancy},
        {{5, 0}, {{4, 0}}, State::LoopWithoutRedundancy},
        {{4, 1}, {{5, 2}}, State::LoopWithoutRedundancy}, // indices play no part
        {{0, 0}, {{1, 0}}, State::LoopWithoutRedundancy},
        {{4, 0}, {{3, 0}}, State::IncorrectLoop}, // 3 and 4 are not a pair
        {{4, 0}, {{6, 0}}, State::IncorrectLoop},
        {{4, 0}, {{4, 1}}, State::IncorrectLoop}, // the same output
        {{4, 0}, {}, State::NoLoopWithRedundancy},
        {{4, 0}, {{5, 0}, {5, 1}}, State::OneToMany},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(classifyRedundantLoop(c.at, c.connections), c.state) << c.at.output;
        // The same case again through the map, where the connections are looked up by interface.
        ChannelLoopState loops;
        loops.loops[c.at] = c.connections;
        EXPECT_EQ(classifyInterfaceLoops(c.at, loops), c.state) << c.at.output;
    }
    // An interface missing from the map is classed like one with an empty set.
    EXPECT_EQ(classifyInterfaceLoops({4, 0}, ChannelLoopState()), State::NoLoopWithRedundancy);
}

TEST(PanelNetworkStateTest, LoopTexts)
{
    // The length is checked on its own so that a size which includes the terminating zero would be
    // noticed. States above 3 have length 0.
    const struct
    {
        int state;
        const char *text;
        int length;
    } cases[] = {
        {0, "Loop detected while redundancy disabled", 39},
        {1, "No loops detected while redundancy enabled", 42},
        {2, "Incorrect loop connection", 25},
        {3, "One-to-many connections", 23},
        {4, "", 0},
        {5, "", 0},
        {255, "", 0},
    };
    for (const auto &c : cases) {
        const QLatin1String text = panelLoopStatusText(State(c.state));
        EXPECT_EQ(QString(text), QLatin1String(c.text)) << c.state;
        EXPECT_EQ(text.size(), c.length) << c.state;
    }

    // Outputs are shown counting from 1, in ascending order: the set {2, 0} becomes "1, 3".
    EXPECT_EQ(panelConnectionListText({State::OneToMany, {2, 0}}), QStringLiteral("1, 3"));
    EXPECT_EQ(panelConnectionListText({State::OneToMany, {}}), QStringLiteral("No connection"));
    // A naming function replaces the default numbering and receives the output counted from 0, so
    // 1 becomes 'A' + 1 = "B".
    EXPECT_EQ(panelConnectionListText({State::IncorrectLoop, {3, 1}},
                                      [](quint32 output) { return QStringLiteral("Out %1").arg(char('A' + output)); }),
              QStringLiteral("Out B, Out D"));
}

TEST(PanelNetworkStateTest, DuplicateLoopsAreReportedOnce)
{
    // Two entries are the same fault when their states match and each output together with its
    // partners makes the same set. 0 with {1, 2}, 1 with {0, 2} and 2 with {0, 1} all make {0, 1,
    // 2}, so the lowest output stays. 7 with {2} makes {2, 7}, which differs from {2, 5} and is
    // kept. Entries without partners differ by their own output.
    const struct
    {
        RedundantLoopReport report;
        const char *expected;
    } cases[] = {
        {{{0, {State::OneToMany, {1, 2}}}, {1, {State::OneToMany, {0, 2}}}, {2, {State::OneToMany, {0, 1}}}},
         "0:3{1,2,} "},
        {{{0, {State::OneToMany, {1, 2}}}, {1, {State::IncorrectLoop, {0, 2}}}}, "0:3{1,2,} 1:2{0,2,} "},
        {{{2, {State::IncorrectLoop, {5}}}, {5, {State::IncorrectLoop, {2}}}, {7, {State::IncorrectLoop, {2}}}},
         "2:2{5,} 7:2{2,} "},
        {{{1, {State::NoLoopWithRedundancy, {}}}, {3, {State::NoLoopWithRedundancy, {}}}}, "1:1{} 3:1{} "},
        {{}, ""},
    };
    for (const auto &c : cases) {
        // Duplicates are removed in place, so each case works on a copy of the constant table.
        RedundantLoopReport report = c.report;
        removeDuplicateRedundantLoops(report);
        EXPECT_EQ(describe(report), c.expected);
    }
    EXPECT_TRUE(sameRedundantLoop(0, {State::OneToMany, {1, 2}}, 2, {State::OneToMany, {0, 1}}));
    // The outputs match, but the states differ, so these are two faults.
    EXPECT_FALSE(sameRedundantLoop(0, {State::OneToMany, {1, 2}}, 2, {State::IncorrectLoop, {0, 1}}));
    EXPECT_FALSE(sameRedundantLoop(0, {State::IncorrectLoop, {1}}, 2, {State::IncorrectLoop, {3}}));
}

TEST(PanelNetworkStateTest, ReportOfTheFaults)
{
    // Outputs 0 and 1 are a looped pair, 2 is looped to 4, 3 stands alone, 6 sees 7 twice.
    const ChannelLoopState loops = loopsOf({
        {{0, 0}, {{1, 0}}},
        {{1, 0}, {{0, 0}}},
        {{2, 0}, {{4, 0}}},
        {{3, 0}, {}},
        {{4, 0}, {{2, 0}}},
        {{6, 0}, {{7, 0}, {7, 1}}},
        {{6, 1}, {}}, // a second key of output 6: the first entry stays
    });
    const struct
    {
        // Bit n stands for output n. With 0x03 outputs 0 and 1 have redundancy and their loop is
        // no longer a fault. With 0x08 output 3 has redundancy but no loop, which becomes one. The
        // entries for 2 and 6 appear under each mask.
        quint64 redundancyMask;
        const char *expected;
    } cases[] = {
        {0x00, "0:0{1,} 2:2{4,} 6:3{7,} "},
        {0x03, "2:2{4,} 6:3{7,} "},
        {0x0F, "2:2{4,} 3:1{} 6:3{7,} "},
        {0x08, "0:0{1,} 2:2{4,} 3:1{} 6:3{7,} "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(describe(buildRedundantLoopReport(loops, c.redundancyMask)), c.expected) << c.redundancyMask;

    // A platform's own classification takes the place of the pair rule.
    const auto everythingIncorrect = [](const Interface &, const ChannelLoopState::Connections &) {
        // The pair rule would give state 0 for outputs 0 and 1. Here both become state 2, and
        // since they name each other, one entry is left.
        return State::IncorrectLoop;
    };
    EXPECT_EQ(
        describe(buildRedundantLoopReport(loopsOf({{{0, 0}, {{1, 0}}}, {{1, 0}, {{0, 0}}}}), 0, everythingIncorrect)),
        "0:2{1,} ");
}

TEST(PanelNetworkStateTest, PortActivity)
{
    PortActivity activity;
    // Times are in nanoseconds and windows in milliseconds. Port 1 was seen 500 ms ago, port 2
    // exactly 1000 ms ago and port 3 one nanosecond more than that.
    activity.now = 5'000'000'000;
    activity.lastSeenNs = {{1, 4'500'000'000}, {2, 4'000'000'000}, {3, 3'999'999'999}};
    EXPECT_EQ(activity.lastSeen(1), 4'500'000'000);
    EXPECT_EQ(activity.lastSeen(9), 0);
    EXPECT_TRUE(activity.seenWithin(1, 1000));
    EXPECT_FALSE(activity.seenWithin(2, 1000)); // exactly the window: not within
    EXPECT_TRUE(activity.seenWithin(2, 1001));
    EXPECT_FALSE(activity.seenWithin(3, 1000));
    EXPECT_FALSE(activity.seenWithin(9, 1000));
    // One port inside the window is enough, here port 1. An empty list has none and gives false.
    EXPECT_TRUE(activity.anySeenWithin({9, 3, 1}, 1000));
    EXPECT_FALSE(activity.anySeenWithin({9, 3, 2}, 1000));
    EXPECT_FALSE(activity.anySeenWithin({}, 1000));
}

void writeSample(OutStream &out)
{
    // An interface is its own block of type 173. Output -1 goes out as the unsigned value
    // 0xFFFFFFFF.
    const auto panelInterface = [&](qint32 output, quint8 index) {
        out.beginType(173, true);
        out << quint32(output) << index;
        out.endType(173);
    };
    // The parts follow in a fixed order: port links, trunks, channel loops. Within this map {1, 0}
    // precedes {-1, 0}, because an interface without an output sorts last.
    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(2);
    panelInterface(1, 0);
    out << true;
    panelInterface(-1, 0);
    out << false;
    out.endType(Archive::TypeCode::Map);

    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(2);
    out << quint32(0);
    out.beginType(341, true);
    out << true << false << quint8(1); // linkUp, autodetect, mode
    out.endType(341);
    out << quint32(1);
    out.beginType(341, true);
    out << false << true << quint8(0);
    out.endType(341);
    out.endType(Archive::TypeCode::Map);

    // The loop state is a block around a map from interface to a set of interfaces. The second set
    // is empty but still has its block and a count of 0.
    out.beginType(182, true);
    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(2);
    panelInterface(0, 0);
    out.beginType(Archive::TypeCode::Set, true);
    out << quint32(2);
    panelInterface(1, 0);
    panelInterface(1, 2);
    out.endType(Archive::TypeCode::Set);
    panelInterface(3, 1);
    out.beginType(Archive::TypeCode::Set, true);
    out << quint32(0);
    out.endType(Archive::TypeCode::Set);
    out.endType(Archive::TypeCode::Map);
    out.endType(182);
}

PanelNetworkState sample()
{
    // Trunk 1 is left at its defaults, which match the second trunk block in writeSample: link
    // down, autodetect on, mode 0.
    PanelNetworkState state(2);
    state.setPortLinkUp({1, 0}, true);
    state.setPortLinkUp({-1, 0}, false);
    state.setTrunkLinkUp(0, true);
    state.setTrunkAutodetect(0, false);
    state.setTrunkDistributionMode(0, 1);
    state.setChannelLoops(loopsOf({{{0, 0}, {{1, 0}, {1, 2}}}, {{3, 1}, {}}}));
    return state;
}

void expectSame(const PanelNetworkState &a, const PanelNetworkState &b)
{
    EXPECT_EQ(a.interfaceLinks, b.interfaceLinks);
    EXPECT_EQ(a.trunks, b.trunks);
    EXPECT_EQ(a.channelLoops, b.channelLoops);
}

TEST(PanelNetworkStateTest, StreamForm)
{
    const PanelNetworkState state = sample();
    EXPECT_BYTES(streamOf([&](OutStream &out) { state.write(out); }), streamOf(writeSample));
    // Up to version 403 a base block comes before the fields, and from 404 on it is absent. 403
    // and 404 test both sides of that limit.
    const struct
    {
        uint16_t version;
        bool baseBlock;
    } versions[] = {{0, true}, {403, true}, {404, false}, {ProjectStreamVersion, false}};
    for (const auto &v : versions) {
        const auto read = readObject<PanelNetworkState>(streamOf(
                                                            [&](OutStream &out) {
                                                                if (v.baseBlock)
                                                                    baseBlock(out);
                                                                writeSample(out);
                                                            },
                                                            v.version),
                                                        v.version);
        ASSERT_TRUE(read) << v.version;
        expectSame(*read, state);
        EXPECT_EQ(read->trunkDistributionMode(0), 1u);
    }
    const auto copy = object_test::cloneOf(state);
    ASSERT_TRUE(copy);
    expectSame(*copy, state);
}

TEST(PanelNetworkStateTest, ReadingReplacesTheMaps)
{
    // One trunk, named twice: the values read last stay; the trunks of the object before are gone.
    const QByteArray bytes = streamOf([](OutStream &out) {
        out.beginType(Archive::TypeCode::Map, true);
        out << quint32(0);
        out.endType(Archive::TypeCode::Map);
        out.beginType(Archive::TypeCode::Map, true);
        out << quint32(2);
        for (const quint8 mode : {0, 1}) {
            // Both entries use key 5, so the count of 2 leaves one trunk, holding mode 1 from the
            // second entry. TrunkState takes the mode as its middle value, while the stream puts
            // it last.
            out << quint32(5);
            writeValueBlock(out, PanelNetworkState::TrunkState{false, mode, false});
        }
        out.endType(Archive::TypeCode::Map);
        writeValueBlock(out, ChannelLoopState());
    });
    // Reading starts from a filled object so that entries left over from before would show up.
    PanelNetworkState state = sample();
    object_test::BytesInStream in(bytes, ProjectStreamVersion);
    state.read(in.stream());
    EXPECT_TRUE(state.interfaceLinks.empty());
    ASSERT_EQ(state.trunks.size(), 1u);
    EXPECT_EQ(state.trunkDistributionMode(5), 1u);
    EXPECT_FALSE(state.trunkAutodetect(5));
    EXPECT_TRUE(state.channelLoops.loops.empty());
}

} // namespace
