// The port-usage rules over small tables: fullness by count, pixels and the 255-fixture limit, the
// groups of ports, the capacity left, stepping over ports, the join target and the template
// filter, with the over-full and out-of-range data of damaged projects.

#include "appengine/tools/RootNodePortUsage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr quint32 Root = 10;
constexpr quint32 None = RootNodePortUsage::NoFixture;
constexpr quint8 NoPort = RootNodePortUsage::NoPort;
const FixTemplateKey KeyA(1, 1, 5);
const FixTemplateKey KeyB(2, 1, 5);
const FixTemplateKey KeyC(3, 1, 5);

PortUsageFixture rootNode(quint32 id, quint16 ports)
{
    PortUsageFixture f;
    f.id = id;
    f.hasTemplate = true;
    f.fixtureClass = PortUsageClass::RootNode;
    f.portCount = ports;
    f.pixelCount = 1;
    return f;
}

PortUsageFixture subFixture(quint32 id, quint32 root, quint8 port, quint32 pixels, qint32 group = 0)
{
    PortUsageFixture f;
    f.id = id;
    f.hasTemplate = true;
    f.fixtureClass = PortUsageClass::SubFixture;
    f.pixelCount = pixels;
    f.feedingRootNode = root;
    f.feedingPort = port;
    f.subDeviceGroup = group;
    return f;
}

PortUsageFixture standalone(quint32 id)
{
    PortUsageFixture f;
    f.id = id;
    f.hasTemplate = true;
    f.fixtureClass = PortUsageClass::Fixture;
    f.pixelCount = 100;
    return f;
}

// A root node of four ports selected on port 0, limits 4 fixtures and 1,000 pixels a port,
// fixtures of 100 pixels.
RootNodePortUsage fourPortRoot()
{
    RootNodePortUsage usage;
    usage.recordFixture(rootNode(Root, 4));
    usage.selection.rootNodeId = Root;
    usage.selection.currentPort = 0;
    usage.selection.maxFixturesPerPort = 4;
    usage.selection.maxPixelsPerPort = 1000;
    usage.selection.pixelsPerFixture = 100;
    return usage;
}

// Fills a port with count fixtures of the given pixels, ids from firstId.
void fill(RootNodePortUsage &usage, quint8 port, int count, quint32 pixels, quint32 firstId)
{
    for (int i = 0; i < count; ++i)
        usage.recordFixture(subFixture(firstId + quint32(i), Root, port, pixels));
}

std::string portCounts(const RootNodePortUsage &usage)
{
    const PortUsageRecord *r = usage.find(Root);
    std::string text = "connected " + std::to_string(r->connectedCount);
    for (size_t p = 0; p < r->portFixtureCounts.size(); ++p)
        text += " | " + std::to_string(r->portFixtureCounts[p]) + "/" + std::to_string(r->portPixelCounts[p]) + "/g" +
            std::to_string(r->portGroups[p]);
    return text;
}

TEST(RootNodePortUsage, RecordingAndForgettingKeepThePortCounts)
{
    RootNodePortUsage usage = fourPortRoot();
    EXPECT_TRUE(usage.recordFixture(subFixture(20, Root, 1, 100, 3)));
    usage.recordFixture(subFixture(21, Root, 1, 150, 3));
    usage.recordFixture(subFixture(22, Root, 2, 50, 7));
    EXPECT_EQ(portCounts(usage), "connected 3 | 0/0/g-1 | 2/250/g3 | 1/50/g7 | 0/0/g-1");
    // A second record of one id changes nothing.
    EXPECT_FALSE(usage.recordFixture(subFixture(22, Root, 2, 50, 7)));
    EXPECT_EQ(usage.size(), 4u);

    usage.forgetFixture(21);
    EXPECT_EQ(portCounts(usage), "connected 2 | 0/0/g-1 | 1/100/g3 | 1/50/g7 | 0/0/g-1");
    // The last fixture of a port frees its group.
    usage.forgetFixture(22);
    EXPECT_EQ(portCounts(usage), "connected 1 | 0/0/g-1 | 1/100/g3 | 0/0/g-1 | 0/0/g-1");
    // Unknown ids and a second forget are ignored.
    usage.forgetFixture(22);
    usage.forgetFixture(999);
    EXPECT_EQ(portCounts(usage), "connected 1 | 0/0/g-1 | 1/100/g3 | 0/0/g-1 | 0/0/g-1");
    EXPECT_EQ(usage.size(), 2u);
    usage.clear();
    EXPECT_TRUE(usage.isEmpty());
}

TEST(RootNodePortUsage, SubFixturesOffTheTableCountAsUnconnected)
{
    RootNodePortUsage usage = fourPortRoot();
    // Port 4 of four ports, port 200 and 255 (damaged or loose data), and an unknown root node.
    usage.recordFixture(subFixture(20, Root, 4, 100));
    usage.recordFixture(subFixture(21, Root, 200, 100));
    usage.recordFixture(subFixture(22, Root, NoPort, 100));
    usage.recordFixture(subFixture(23, 77, 0, 100));
    EXPECT_EQ(portCounts(usage), "connected 0 | 0/0/g-1 | 0/0/g-1 | 0/0/g-1 | 0/0/g-1");
    for (quint32 id : {20u, 21u, 22u, 23u}) {
        EXPECT_EQ(usage.find(id)->rootNodeId, None) << id;
        EXPECT_EQ(usage.find(id)->port, NoPort) << id;
    }
    usage.forgetFixture(20);
    EXPECT_EQ(portCounts(usage), "connected 0 | 0/0/g-1 | 0/0/g-1 | 0/0/g-1 | 0/0/g-1");
    // A root node whose template was not read has no ports.
    PortUsageFixture unread = rootNode(30, 4);
    unread.hasTemplate = false;
    usage.recordFixture(unread);
    EXPECT_TRUE(usage.find(30)->portFixtureCounts.empty());
    EXPECT_EQ(usage.find(30)->fixtureClass, PortUsageClass::NoTemplate);
}

struct FullnessCase
{
    const char *name;
    int fixtures; // on port 0
    quint32 pixels; // each
    quint32 perFixture; // pixelsPerFixture of the template to place
    quint32 maxFixtures;
    quint32 maxPixels;
    bool full;
    quint32 capacity;
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const FullnessCase &c, std::ostream *os)
{
    *os << c.name;
}

class PortFullness : public ::testing::TestWithParam<FullnessCase>
{ };

TEST_P(PortFullness, FollowsTheFixtureAndPixelLimits)
{
    const FullnessCase &c = GetParam();
    RootNodePortUsage usage = fourPortRoot();
    usage.selection.pixelsPerFixture = c.perFixture;
    usage.selection.maxFixturesPerPort = c.maxFixtures;
    usage.selection.maxPixelsPerPort = c.maxPixels;
    fill(usage, 0, c.fixtures, c.pixels, 100);
    EXPECT_EQ(usage.isPortFull(Root, 0), c.full);
    EXPECT_EQ(usage.portCapacity(), c.capacity);
}

INSTANTIATE_TEST_SUITE_P(Table, PortFullness,
                         ::testing::Values(FullnessCase{"Empty", 0, 0, 100, 4, 1000, false, 4},
                                           FullnessCase{"OneSlotLeft", 3, 100, 100, 4, 1000, false, 1},
                                           FullnessCase{"FullByCount", 4, 100, 100, 4, 1000, true, 0},
                                           FullnessCase{"FullByPixels", 2, 460, 100, 4, 1000, true, 0},
                                           FullnessCase{"PixelsExactlyFit", 2, 400, 100, 4, 1000, false, 2},
                                           FullnessCase{"CapacityByPixels", 1, 100, 300, 10, 1000, false, 3},
                                           // More fixtures or pixels than the limits (another library version): room 0.
                                           FullnessCase{"OverFullByCount", 6, 10, 100, 4, 1000, true, 0},
                                           FullnessCase{"OverFullByPixels", 3, 500, 100, 10, 1000, true, 0},
                                           // A template of no pixels is limited by the fixture count only.
                                           FullnessCase{"ZeroPixelTemplate", 1, 0, 0, 4, 0, false, 3},
                                           FullnessCase{"ZeroPixelTemplateFull", 4, 0, 0, 4, 0, true, 0}),
                         [](const ::testing::TestParamInfo<FullnessCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(RootNodePortUsage, TwoHundredFiftyFiveSubFixturesFillEveryPort)
{
    RootNodePortUsage usage = fourPortRoot();
    usage.selection.maxFixturesPerPort = 0xFFFF;
    usage.selection.maxPixelsPerPort = 0xFFFFFFFF;
    usage.selection.pixelsPerFixture = 1;
    fill(usage, 0, 200, 1, 100);
    fill(usage, 1, 54, 1, 300);
    EXPECT_FALSE(usage.isPortFull(Root, 2));
    EXPECT_EQ(usage.portCapacity(), 1u);
    usage.recordFixture(subFixture(400, Root, 3, 1));
    for (quint8 p = 0; p < 4; ++p)
        EXPECT_TRUE(usage.isPortFull(Root, p)) << int(p);
    EXPECT_EQ(usage.portCapacity(), 0u);
    // Without a root node, port or record there is no limit; an unknown root is never full.
    usage.selection.currentPort = NoPort;
    EXPECT_EQ(usage.portCapacity(), RootNodePortUsage::Unlimited);
    usage.selection.rootNodeId = None;
    EXPECT_EQ(usage.portCapacity(), RootNodePortUsage::Unlimited);
    EXPECT_FALSE(usage.isPortFull(77, 0));
}

TEST(RootNodePortUsage, ADrawnArrayCountsItsWiredCellsOnTheCurrentPort)
{
    RootNodePortUsage usage = fourPortRoot();
    fill(usage, 0, 1, 100, 100);
    usage.selection.arrayDrawn = true;
    usage.selection.arrayWiredCount = 8; // 100 + 100 + 800 = 1,000: fits
    EXPECT_FALSE(usage.isPortFull(Root, 0));
    usage.selection.arrayWiredCount = 9;
    EXPECT_TRUE(usage.isPortFull(Root, 0));
    EXPECT_FALSE(usage.isPortFull(Root, 1)); // only the current port
    usage.selection.committing = true;
    EXPECT_FALSE(usage.isPortFull(Root, 0));
}

struct StepCase
{
    const char *name;
    quint8 from;
    quint8 current;
    bool backwards;
    bool allowNone;
    std::vector<int> fullPorts;
    quint8 result;
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const StepCase &c, std::ostream *os)
{
    *os << c.name;
}

class PortStepping : public ::testing::TestWithParam<StepCase>
{ };

TEST_P(PortStepping, StopsAtAFreePortOrNone)
{
    const StepCase &c = GetParam();
    RootNodePortUsage usage = fourPortRoot();
    quint32 id = 100;
    for (int p : c.fullPorts) {
        fill(usage, quint8(p), 4, 100, id);
        id += 10;
    }
    usage.selection.currentPort = c.current;
    quint8 port = c.from;
    usage.stepPort(port, 4, c.backwards, c.allowNone);
    EXPECT_EQ(int(port), int(c.result));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PortStepping,
    ::testing::Values(StepCase{"ForwardFromNone", NoPort, NoPort, false, true, {}, 0},
                      StepCase{"ForwardSkipsFull", 0, NoPort, false, true, {1, 2}, 3},
                      StepCase{"ForwardLastToNone", 3, NoPort, false, true, {}, NoPort},
                      StepCase{"ForwardLastWraps", 3, NoPort, false, false, {}, 0},
                      StepCase{"ForwardWrapSkipsFull", 3, NoPort, false, false, {0, 1}, 2},
                      StepCase{"ForwardFullToNone", 1, NoPort, false, true, {2, 3}, NoPort},
                      StepCase{"ForwardStopsAtCurrent", 1, 1, false, false, {0, 2, 3}, 1},
                      // Every port full, none not allowed and no current port: one round, then none.
                      StepCase{"EveryPortFull", 2, NoPort, false, false, {0, 1, 2, 3}, NoPort},
                      StepCase{"EveryPortFullFromNone", NoPort, NoPort, false, false, {0, 1, 2, 3}, NoPort},
                      StepCase{"BackwardFromNone", NoPort, NoPort, true, true, {}, 3},
                      StepCase{"BackwardSkipsFull", 3, NoPort, true, true, {2, 1}, 0},
                      // From port 0 backwards without any fullness test.
                      StepCase{"BackwardZeroToNone", 0, NoPort, true, true, {3}, NoPort},
                      StepCase{"BackwardZeroToLast", 0, NoPort, true, false, {3}, 3},
                      StepCase{"BackwardEveryPortFull", 3, NoPort, true, false, {0, 1, 2, 3}, 3},
                      StepCase{"BackwardFullToNone", 2, NoPort, true, true, {0, 1}, NoPort}),
    [](const ::testing::TestParamInfo<StepCase> &info) { return std::string(info.param.name); });

TEST(RootNodePortUsage, StepsNowhereOnARootNodeWithoutPorts)
{
    RootNodePortUsage usage;
    quint8 port = NoPort;
    usage.stepPort(port, 0, false, false);
    EXPECT_EQ(port, NoPort);
}

struct JoinCase
{
    const char *name;
    quint32 selectedRoot;
    quint8 port;
    qint32 activeClass;
    bool associating;
    quint32 id;
    quint8 resultPort;
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const JoinCase &c, std::ostream *os)
{
    *os << c.name;
}

class JoinTarget : public ::testing::TestWithParam<JoinCase>
{ };

// The table, oldest first: standalone 1, root node 10 (4 ports), sub-fixtures 20 and 21 on ports 0
// and 1 of it, a loose sub-fixture 30 and, for the rows that need one, a standalone 40 last.
TEST_P(JoinTarget, IsTheNewestQualifyingFixture)
{
    const JoinCase &c = GetParam();
    RootNodePortUsage usage;
    usage.recordFixture(standalone(1));
    usage.recordFixture(rootNode(Root, 4));
    usage.recordFixture(subFixture(20, Root, 0, 10));
    usage.recordFixture(subFixture(21, Root, 1, 10));
    usage.recordFixture(subFixture(30, None, NoPort, 10));
    if (std::string(c.name).find("AfterStandalone") != std::string::npos)
        usage.recordFixture(standalone(40));
    usage.selection.rootNodeId = c.selectedRoot;
    const auto target = usage.joinTarget(c.port, c.activeClass, c.associating);
    EXPECT_EQ(target.first, c.id);
    EXPECT_EQ(int(target.second), int(c.resultPort));
}

INSTANTIATE_TEST_SUITE_P(
    Table, JoinTarget,
    ::testing::Values(
        JoinCase{"AssociatingIsTheRootNode", Root, 2, PortUsageClass::SubFixture, true, Root, 2},
        // No root node selected: the newest record only.
        JoinCase{"LooseSubFixtureForASubFixture", None, NoPort, PortUsageClass::SubFixture, false, 30, NoPort},
        JoinCase{"StandaloneAfterASubFixture", None, NoPort, PortUsageClass::Fixture, false, None, NoPort},
        JoinCase{"StandaloneAfterStandalone", None, NoPort, PortUsageClass::Fixture, false, 40, NoPort},
        JoinCase{"SubFixtureAfterStandalone", None, NoPort, PortUsageClass::SubFixture, false, None, NoPort},
        // A root node selected: the root node itself or the newest sub-fixture on the port.
        JoinCase{"RootWithoutPort", Root, NoPort, PortUsageClass::Fixture, false, Root, NoPort},
        JoinCase{"RootWithoutPortForASubFixture", Root, NoPort, PortUsageClass::SubFixture, false, None, NoPort},
        JoinCase{"LastOnPortZero", Root, 0, PortUsageClass::SubFixture, false, 20, NoPort},
        JoinCase{"LastOnPortOne", Root, 1, PortUsageClass::SubFixture, false, 21, NoPort},
        JoinCase{"EmptyPortGivesTheRootAndPort", Root, 3, PortUsageClass::SubFixture, false, Root, 3},
        JoinCase{"StandaloneOnASubFixturePort", Root, 1, PortUsageClass::Fixture, false, None, NoPort}),
    [](const ::testing::TestParamInfo<JoinCase> &info) { return std::string(info.param.name); });

TEST(RootNodePortUsage, AnEmptyTableHasNoJoinTarget)
{
    RootNodePortUsage usage;
    const auto target = usage.joinTarget(0, PortUsageClass::SubFixture, false);
    EXPECT_EQ(target.first, None);
    EXPECT_EQ(target.second, NoPort);
}

TEST(RootNodePortUsage, TheTemplateFilterOffersWhatFitsAndMatchesThePortGroup)
{
    RootNodePortUsage usage = fourPortRoot();
    const std::map<FixTemplateKey, qint32> map{{KeyA, 1}, {KeyB, 2}, {KeyC, 1}};
    // KeyC's template cannot be found; KeyB is too big for any port's 1,000 pixels.
    const auto lookup = [](const FixTemplateKey &key) -> qint64 {
        if (key == KeyA)
            return 100;
        if (key == KeyB)
            return 1200;
        return -1;
    };
    EXPECT_EQ(usage.templateFilterFor(map, lookup, NoPort, true), (std::set<FixTemplateKey>{KeyA}));
    // With the selected port holding group 2, a group-1 template does not join.
    usage.selection.maxPixelsPerPort = 5000;
    EXPECT_EQ(usage.templateFilterFor(map, lookup, NoPort, true), (std::set<FixTemplateKey>{KeyA, KeyB}));
    usage.recordFixture(subFixture(20, Root, 0, 1200, 2));
    EXPECT_EQ(usage.templateFilterFor(map, lookup, NoPort, true), (std::set<FixTemplateKey>{KeyB}));
    // Every port full: nothing fits.
    for (quint8 p = 0; p < 4; ++p)
        fill(usage, p, 4, 1, 100 + 10u * p);
    EXPECT_TRUE(usage.templateFilterFor(map, lookup, NoPort, true).empty());
    EXPECT_TRUE(usage.templateFilterFor(map, lookup, 0, false).empty());
}

} // namespace
