// Seam links end to end: the adjacency manager finds two touching fixtures, the interface reads
// their seams through the panel controller from simulated receiver cards (their seam registers),
// and writes the averages and the unlinked value back to the cards. Needs root (a network
// namespace with veth pairs).

#include "mirel/tests/MirelNetworkProject.h"

#include "testing/Bytes.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using namespace mirel_test;
using panel_test::nodeOf;

const FixTemplateKey SeamPanelKey(0x02, 0x01, 0x0ca1);

// Definitions of the seam parameters of a 2 x 1 grid (vertical instances 0..2, horizontal 0..3).
std::vector<Parameter> seamDefinitions()
{
    std::vector<Parameter> definitions;
    auto add = [&](std::initializer_list<quint16> ids, int instances) {
        for (quint16 id : ids)
            for (int instance = 0; instance < instances; ++instance)
                definitions.push_back(Parameter::define(PID(id, quint16(instance)), 2, Parameter::Access::ReadWrite,
                                                        Parameter::Type::SignedInt, Parameter::Unit::Dimensionless,
                                                        Parameter::Cacheable, Parameter::Scope::All));
    };
    add({510, 514, 600, 601, 608, 609}, 4);
    add({511, 515, 602, 603, 610, 611}, 3);
    return definitions;
}

class MirelSeamLinkNetworkTest : public ::testing::Test, protected MirelNetworkProject
{
protected:
    void SetUp() override
    {
        SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
        ASSERT_NO_FATAL_FAILURE(create(2, SeamPanelKey, seamDefinitions(), 2, 1));
        left = addFixture({type, QPointF(0, 0), 0.0, 0, nodeOf(1).value, false});
        right = addFixture({type, QPointF(64, 0), 0.0, 0, nodeOf(2).value, false});

        std::vector<SimulatedCard> cards{panel_test::testCard(1, 4, 0, SeamPanelKey),
                                         panel_test::testCard(2, 4, 1, SeamPanelKey)};
        for (SimulatedCard &card : cards)
            addSeamRegisters(card, 0, 2, 1);
        // The controller makes both fixtures configured once their cards answered.
        ASSERT_NO_FATAL_FAILURE(start(std::move(cards), 2));
    }
    void TearDown() override { tearDown(); }

    void setReg(size_t card, quint16 id, quint8 instance, const char *hex)
    {
        network->simulator()->card(card).parameters[0][{id, instance}] = QByteArray::fromHex(hex);
    }
    // From no adjacency to the pair found, read and written: the counters of both seams done.
    void linkAndTransmit()
    {
        MirelAdjacencyManager *manager = MirelAdjacencyManager::instance();
        manager->reset();
        forgetAdjacency();
        manager->queueAllFixtures();
        manager->finishAdjustments();
        ASSERT_EQ(adjacency().pendingTransmission.size(), 2u);
        ASSERT_EQ(mirel->pendingLinkCount(), 1u);
        // The 1000 ms get timer and the 500 ms set timer run on their own.
        ASSERT_TRUE(network->waitUntil([&] { return adjacency().parametersSent == 2; }, 30000));
        EXPECT_TRUE(adjacency().pendingTransmission.empty());
        EXPECT_EQ(adjacency().parameterTotal, 2u);
    }

    quint32 left = 0;
    quint32 right = 0;
};

// The left card's right outline seam is vertical index 2, the right card's left one index 0.
TEST_F(MirelSeamLinkNetworkTest, WritesTheAverageOfBothSeamsToBothCards)
{
    struct Case
    {
        const char *leftValue, *rightValue, *average;
    };
    for (const Case &c :
         std::vector<Case>{{"fffd", "0000", "ffff"}, {"0003", "0004", "0003"}, {"7fff", "7fff", "7fff"}}) {
        SCOPED_TRACE(c.average);
        setReg(0, 511, 2, c.leftValue);
        setReg(1, 511, 0, c.rightValue);
        // Without start and end values on one card only the seam value is linked.
        network->simulator()->card(1).parameters[0].erase({602, 0});
        network->simulator()->card(1).parameters[0].erase({603, 0});
        // Something else than every expected value, so that the wait sees the write.
        setReg(0, 515, 2, "0101");
        setReg(1, 515, 0, "0101");
        ASSERT_NO_FATAL_FAILURE(linkAndTransmit());
        ASSERT_TRUE(network->waitUntil([&] { return reg(0, 515, 2).toHex() == c.average; }));
        ASSERT_TRUE(network->waitUntil([&] { return reg(1, 515, 0).toHex() == c.average; }));
        EXPECT_EQ(reg(0, 610, 2).toHex(), "7fff");
        EXPECT_EQ(reg(0, 515, 0).toHex(), "7fff") << "another seam of the card";
    }
}

TEST_F(MirelSeamLinkNetworkTest, LinksStartAndEndValuesWhenBothCardsHaveThem)
{
    setReg(0, 602, 2, "000a");
    setReg(0, 603, 2, "ffff");
    setReg(1, 602, 0, "0014");
    setReg(1, 603, 0, "fffe");
    ASSERT_NO_FATAL_FAILURE(linkAndTransmit());
    ASSERT_TRUE(network->waitUntil([&] { return reg(1, 611, 0).toHex() == "ffff"; }));
    EXPECT_EQ(reg(0, 610, 2).toHex(), "000f");
    EXPECT_EQ(reg(0, 611, 2).toHex(), "ffff");
    EXPECT_EQ(reg(1, 610, 0).toHex(), "000f");
    network->pump(200);
    EXPECT_EQ(reg(0, 515, 2).toHex(), "7fff") << "the seam value is not linked then";
    EXPECT_EQ(reg(1, 515, 0).toHex(), "7fff");

    // The right fixture moves away: both seams are unlinked.
    setReg(0, 515, 2, "0001");
    setReg(1, 515, 0, "0001");
    moveFixture(right, QPointF(300, 0));
    MirelAdjacencyManager::instance()->onAdjacencyTimerTimeout();
    ASSERT_EQ(mirel->pendingUnlinkCount(), 2u);
    ASSERT_TRUE(
        network->waitUntil([&] { return reg(0, 515, 2).toHex() == "7fff" && reg(1, 515, 0).toHex() == "7fff"; }, 4000));
    EXPECT_EQ(adjacency().parametersSent, 4u);
}

TEST_F(MirelSeamLinkNetworkTest, AProjectClosedBeforeTheGetTimerWritesNothing)
{
    setReg(0, 511, 2, "0004");
    setReg(1, 511, 0, "0008");
    MirelAdjacencyManager::instance()->queueAllFixtures();
    MirelAdjacencyManager::instance()->finishAdjustments();
    ASSERT_EQ(mirel->pendingLinkCount(), 1u);
    const size_t frames = network->frames().size();
    mirel->clear();
    network->pump(1700);
    EXPECT_EQ(reg(0, 610, 2).toHex(), "7fff");
    EXPECT_EQ(reg(0, 515, 2).toHex(), "7fff");
    EXPECT_EQ(reg(1, 515, 0).toHex(), "7fff");
    // No read or write went to either card (announcement replies aside).
    size_t parameterFrames = 0;
    for (size_t k = frames; k < network->frames().size(); ++k)
        parameterFrames += panel_test::isParameterFrame(network->frames()[k], 0) ||
            panel_test::isParameterFrame(network->frames()[k], 2);
    EXPECT_EQ(parameterFrames, 0u);
}

} // namespace
