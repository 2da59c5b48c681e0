// The panel network's VLAN interfaces: their names and ids, the three commands of each creation
// and where a failure stops, the interfaces of every product type, and the lists of those found.

#include "hardware/PanelVlans.h"
#include "RecordingSeams.h"
#include "hardware/CommandRunner.h"
#include "hardware/IoEthNames.h"
#include "hardware/UnitSeams.h"
#include "os/net/NetworkInterfaces.h"

#include <gtest/gtest.h>

namespace {

using testing_support::RecordingRunner;

class PanelVlansTest : public ::testing::Test
{
protected:
    PanelVlansTest() : installed(seams()) { }
    Hardware::UnitSeams seams()
    {
        Hardware::UnitSeams s;
        s.commands = &runner;
        return s;
    }
    // The interface names of every "ip link add" line, in order.
    QStringList created() const
    {
        QStringList names;
        for (const QString &line : runner.lines)
            if (line.startsWith("ip link add"))
                names << line.section(' ', 5, 5) + "=" + line.section(' ', 9, 9);
        return names;
    }

    RecordingRunner runner;
    Hardware::ScopedUnitSeams installed;
    const MacAddress mac{0x00, 0x1a, 0x2B, 0x3c, 0x4d, 0x5e};
};

TEST(IoEthNames, NamesAndIdsOfTrunkOutputs)
{
    struct
    {
        int trunk;
        IoEth::Channel channel;
        const char *name;
        int vlanId;
    } cases[] = {
        {1, {1, false}, "nerin0.tAc1", 769},     {2, {3, false}, "nerin0.tBc3", 1283},
        {4, {15, false}, "nerin0.tDc15", 2319},  {1, {0, true}, "nerin0.tAdirect", 512},
        {4, {0, true}, "nerin0.tDdirect", 2048},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IoEth::interfaceName(c.trunk, c.channel), c.name);
        EXPECT_EQ(IoEth::vlanId(c.trunk, c.channel), c.vlanId) << c.name;
    }
    EXPECT_EQ(Hardware::trunkInterfaceName(2), "nerin0.tBp");
    EXPECT_EQ(Hardware::trunkVlanId(2), 1274);
}

TEST_F(PanelVlansTest, OneInterfaceIsThreeCommands)
{
    ASSERT_TRUE(Hardware::createPanelVlan("nerin0.port3", 3, mac));
    EXPECT_EQ(runner.lines,
              QStringList({"ip link add link nerin0 nerin0.port3 type vlan id 3",
                           "tc qdisc add dev nerin0.port3 root tbf latency 100ms burst 4kb mpu 64 rate 10mbit peakrate "
                           "12mbit minburst 1500",
                           "ip link set add 00:1a:2b:3c:4d:5e nerin0.port3 up"}));
}

TEST_F(PanelVlansTest, AFailingCommandStopsTheCreation)
{
    for (int failAt = 0; failAt < 3; ++failAt) {
        SCOPED_TRACE(failAt);
        runner.lines.clear();
        runner.failAt = failAt;
        EXPECT_FALSE(Hardware::createChannelVlan(1, {2, false}, mac));
        EXPECT_EQ(runner.lines.size(), failAt + 1) << "no command after the failed one";
    }
}

TEST_F(PanelVlansTest, EightPortsForTypes8And9)
{
    const std::vector<MacAddress> table(8, mac);
    for (int type : {8, 9}) {
        runner.lines.clear();
        ASSERT_TRUE(Hardware::createPanelVlans(type, table));
        EXPECT_EQ(created(),
                  QStringList({"nerin0.port1=1", "nerin0.port2=2", "nerin0.port3=3", "nerin0.port4=4", "nerin0.port5=5",
                               "nerin0.port6=6", "nerin0.port7=7", "nerin0.port8=8"}));
        EXPECT_EQ(runner.lines.size(), 24);
    }
}

TEST_F(PanelVlansTest, FourTrunksForType7WithTheirOwnAddresses)
{
    std::vector<MacAddress> table;
    for (uint8_t t = 0; t < 4; ++t)
        table.push_back({0x02, 0, 0, 0, 0, uint8_t(0x10 + t)});
    ASSERT_TRUE(Hardware::createPanelVlans(7, table));
    const QStringList names = created();
    ASSERT_EQ(names.size(), 52);
    EXPECT_EQ(
        names.mid(0, 13),
        QStringList({"nerin0.tAc1=769", "nerin0.tAc2=770", "nerin0.tAc3=771", "nerin0.tAc4=772", "nerin0.tAc5=773",
                     "nerin0.tAc6=774", "nerin0.tAc7=775", "nerin0.tAc8=776", "nerin0.tAc9=777", "nerin0.tAc10=778",
                     "nerin0.tAc15=783", "nerin0.tAdirect=512", "nerin0.tAp=762"}));
    EXPECT_EQ(names.mid(39, 13).first(), "nerin0.tDc1=2305");
    EXPECT_EQ(names.last(), "nerin0.tDp=2298");
    EXPECT_EQ(runner.lines.at(2), "ip link set add 02:00:00:00:00:10 nerin0.tAc1 up");
    EXPECT_EQ(runner.lines.last(), "ip link set add 02:00:00:00:00:13 nerin0.tDp up");
}

TEST_F(PanelVlansTest, CreationStopsAtTheFirstFailureAndOtherTypesHaveNone)
{
    runner.failAt = 3 * 13 + 1; // the tc command of trunk B's first channel
    EXPECT_FALSE(Hardware::createPanelVlans(7, std::vector<MacAddress>(4, mac)));
    EXPECT_EQ(runner.lines.size(), 3 * 13 + 2);

    runner.lines.clear();
    runner.failAt = -1;
    EXPECT_FALSE(Hardware::createPanelVlans(8, std::vector<MacAddress>(7, mac))) << "a MAC table too short";
    EXPECT_TRUE(runner.lines.isEmpty());
    EXPECT_TRUE(Hardware::createPanelVlans(3, {}));
    EXPECT_TRUE(runner.lines.isEmpty());
}

TEST_F(PanelVlansTest, ListsLeaveOutInterfacesThatDoNotExist)
{
    // No interface read into the process's table (an earlier case may have read this machine's,
    // where another run of the unit may have its panel network): every name is missing, the lists
    // stay empty and are looked for again on the next call.
    shutdownNetworkInterfaces();
    for (int type : {7, 8, 3}) {
        Hardware::setPanelProductType(type);
        EXPECT_TRUE(Hardware::panelInterfaceIndices().empty());
        EXPECT_TRUE(Hardware::panelVlanIds().empty());
    }
    Hardware::resetPanelInterfaceLists();
}

TEST(PanelInterfaceNames, PatternsNameEveryInterfaceTheListsLookFor)
{
    EXPECT_EQ(Hardware::panelInterfaceNamePatterns(7), "nerin0.t[A-D]c[1-10], nerin0.t[A-D]c15, nerin0.t[A-D]direct");
    EXPECT_EQ(Hardware::panelInterfaceNamePatterns(8), "nerin0.port[1-8]");
    EXPECT_EQ(Hardware::panelInterfaceNamePatterns(9), "nerin0.port[1-8]");
    EXPECT_EQ(Hardware::panelInterfaceNamePatterns(3), "");
}

} // namespace
