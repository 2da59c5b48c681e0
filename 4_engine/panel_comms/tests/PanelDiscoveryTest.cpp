// Discovery on simulated cards over veth pairs: announcements make nodes, their first replies make
// project panels; type changes, moves, dropped sub-devices, firmware status and the full table.

#include "panel_comms/tests/PanelTestSystem.h"

#include "testing/LogCapture.h"

namespace discovery_test {

using namespace panel_test;

const FixTemplateKey PanelKey(0x01, 0x01, 0x0ca1);
const FixTemplateKey OtherKey(0x02, 0x01, 0x0ca1);
const FixTemplateKey SubKey(0x05, 0x02, 0x0ca1);

class PanelDiscovery : public PanelSystem
{ };

TEST_F(PanelDiscovery, CardsOfEveryVersionAndTheirSubDevicesBecomeProjectPanels)
{
    project_->addTemplate(PanelKey);
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 1, 0, PanelKey), testCard(2, 2, 0, PanelKey, {1, 2}, SubKey),
                                       testCard(3, 4, 1, PanelKey, {1, 129}, SubKey)}));
    ASSERT_TRUE(waitForPanels(7)) << project_->panelCount();

    struct Expected
    {
        NodeAddress node;
        quint8 version;
        qint32 output;
        quint32 flags; // of the bits 0x84
    };
    // The sub-device type is not in the library: flagged unknown from its discovery on, whatever
    // the protocol, and the card's further announcements change none of it.
    const auto check = [&] {
        for (const Expected &e :
             {Expected{nodeOf(1), 1, 0, 0x04}, Expected{nodeOf(2), 2, 0, 0x04}, Expected{nodeOf(2, 2), 2, 0, 0x84},
              Expected{nodeOf(3), 4, 1, 0x00}, Expected{nodeOf(3, 129), 4, 1, 0x80}}) {
            const std::optional<PanelController::NodeState> s = state(e.node);
            ASSERT_TRUE(s) << e.node.toString().toStdString();
            EXPECT_FALSE(s->pending);
            EXPECT_EQ(s->protocolVersion, e.version);
            const std::shared_ptr<const Panel> panel = project_->panelOf(e.node);
            ASSERT_TRUE(panel);
            EXPECT_EQ(qint32(panel->id()), s->panelId);
            EXPECT_EQ(panel->interface, Panel::Interface(e.output, 0));
            EXPECT_EQ(panel->flags & 0x84, e.flags) << e.node.toString().toStdString();
        }
    };
    {
        SCOPED_TRACE("discovered");
        check();
    }
    network_->pump(300);
    {
        SCOPED_TRACE("after further announcements");
        check();
    }
    // A version 1 card sends 6 bytes of firmware, the size of the built-in definition.
    EXPECT_EQ(project_->panelOf(nodeOf(1))->parameterValue(PID(2, 0), false).toHex(), "010400000000");
    EXPECT_EQ(project_->panelOf(nodeOf(3))->serialNumber(), QStringLiteral("SN3"));
    // Sub-devices: the derived link addresses, ports marked towards the processor.
    const std::shared_ptr<const Panel> sub = project_->panelOf(nodeOf(3, 129));
    EXPECT_EQ(sub->portANeighbour.value, 0xFF001A2B3C4D0381ull);
    EXPECT_EQ(sub->portAState, 0x80);
    // A version 1 announcement names only its root.
    EXPECT_EQ(controller_->nodeAddresses().size(), 7u);
}

TEST_F(PanelDiscovery, AnUnansweredNodeStaysPendingAndLeavesNoObject)
{
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey)}));
    simulator().faults(0).dropRequests = 1000;
    ASSERT_TRUE(network_->waitUntil([&] { return state(nodeOf(1)).has_value(); }));
    network_->pump(300);
    EXPECT_TRUE(state(nodeOf(1))->pending);
    EXPECT_EQ(project_->panelCount(), 0u);
    // Later announcements do not repeat the initial reads: only its resends went out.
    std::vector<SentFrame> reads = requestsTo(nodeOf(1), 0);
    ASSERT_GE(reads.size(), 2u);
    for (const SentFrame &read : reads)
        EXPECT_EQ(quint8(read.payload[4]), 1);
    // Given up after four attempts, the node is forgotten and found anew by an announcement.
    ASSERT_TRUE(network_->waitUntil([&] { return requestsTo(nodeOf(1), 0).size() >= 5; }));
    EXPECT_EQ(project_->panelCount(), 0u);
}

TEST_F(PanelDiscovery, ASubDeviceTheCardNoLongerListsIsRemoved)
{
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(4, 4, 0, PanelKey, {3, 5}, SubKey)}));
    ASSERT_TRUE(waitForPanels(3));
    auto &nodes = simulator().card(0).nodes;
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [](const SimulatedNode &n) { return n.subSlot == 5; }),
                nodes.end());
    ASSERT_TRUE(waitForPanels(2));
    EXPECT_FALSE(state(nodeOf(4, 5)));
    EXPECT_TRUE(state(nodeOf(4, 3)));
    EXPECT_FALSE(project_->panelOf(nodeOf(4, 5)));
}

TEST_F(PanelDiscovery, ATypeChangeDropsTheNodeAndAMoveIsLogged)
{
    testing_support::LogCapture log;
    project_->addTemplate(PanelKey);
    project_->addTemplate(OtherKey);
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(0x5e, 4, 0, PanelKey)}));
    ASSERT_TRUE(waitForPanels(1));

    simulator().card(0).port = 1;
    ASSERT_TRUE(network_->waitUntil([&] { return project_->panelOf(nodeOf(0x5e))->interface.output == 1; }));
    EXPECT_TRUE(log.contains("Panel 00:1a:2b:3c:4d:5e(SN94) moved to output 2"));

    simulator().card(0).nodes[0].key = OtherKey;
    ASSERT_TRUE(network_->waitUntil([&] { return log.contains("has changed type"); }));
    EXPECT_TRUE(log.contains("Panel 00:1a:2b:3c:4d:5e(SN94) has changed type"));
    // Found anew by the next announcement, with its new type.
    ASSERT_TRUE(network_->waitUntil([&] {
        const std::shared_ptr<const Panel> panel = project_->panelOf(nodeOf(0x5e));
        return panel && panel->key == OtherKey;
    }));
    EXPECT_EQ(project_->panelCount(), 1u);
}

TEST_F(PanelDiscovery, TheWriteCounterFollowsTheCardOnlyWhileNothingIsOutstanding)
{
    SimulatedCard card = testCard(6, 4, 0, PanelKey);
    card.writeTransaction = 17;
    ASSERT_NO_FATAL_FAILURE(startWall({card}));
    ASSERT_TRUE(waitForPanels(1));
    EXPECT_EQ(state(nodeOf(6))->writeTransactionNumber, 17u);

    simulator().faults(0).dropRequests = 4;
    ASSERT_GE(controller_->readParameter(nodeOf(6), PID(2, 0)), 1);
    simulator().card(0).writeTransaction = 40;
    network_->pump(200);
    EXPECT_EQ(controller_->outstandingDestinations(), 1u);
    EXPECT_EQ(state(nodeOf(6))->writeTransactionNumber, 17u);
    ASSERT_TRUE(network_->waitUntil([&] { return state(nodeOf(6))->writeTransactionNumber == 40; }));
}

struct FirmwareCase
{
    quint8 last;
    FixTemplateKey key;
    const char *firmware;
    quint32 status;
};

TEST_F(PanelDiscovery, FirmwareStatusComparesWithTheLibrarysImage)
{
    const FixTemplateKey rcKey(0x03, 0x01, 0x0ca1);
    project_->addTemplate(PanelKey);
    project_->addTemplate(rcKey);
    PanelVersionInfo library;
    library.firmware = SoftwareVersion(2, 0, 0, 0);
    firmware_.versions[PanelKey] = library;
    library.firmware = SoftwareVersion(1, 0, 0, 0x40);
    firmware_.versions[rcKey] = library;
    const FirmwareCase cases[] = {
        {1, PanelKey, "0109000000000000", 1}, {2, PanelKey, "0200010000000000", 2},
        {3, PanelKey, "0000000000000000", 0}, {4, PanelKey, "0200000000000000", 0},
        {5, rcKey, "0100000000000000", 2}, // an RC is below the release
    };
    std::vector<SimulatedCard> cards;
    for (const FirmwareCase &c : cases) {
        SimulatedCard card = testCard(c.last, 4, 0, c.key);
        card.parameters[0][{2, 0}] = QByteArray::fromHex(c.firmware);
        cards.push_back(card);
    }
    ASSERT_NO_FATAL_FAILURE(startWall(cards));
    ASSERT_TRUE(waitForPanels(5));
    network_->pump(150); // announcements after the panels were made compare the versions
    for (const FirmwareCase &c : cases)
        EXPECT_EQ(project_->panelOf(nodeOf(c.last))->flags & 3, c.status) << c.firmware;
}

TEST_F(PanelDiscovery, FaultyFirmwareIsFlagged)
{
    struct Case
    {
        const char *firmware;
        bool flagged;
    };
    const Case cases[] = {{"0102040000000000", true}, {"0102050000000000", false}, {"0101030000000000", false}};
    project_->addTemplate(PanelKey);
    std::vector<SimulatedCard> cards;
    for (quint8 i = 0; i < 3; ++i) {
        SimulatedCard card = testCard(quint8(i + 1), 4, 0, PanelKey);
        card.parameters[0][{2, 0}] = QByteArray::fromHex(cases[i].firmware);
        cards.push_back(card);
    }
    ASSERT_NO_FATAL_FAILURE(startWall(cards));
    ASSERT_TRUE(waitForPanels(3));
    for (quint8 i = 0; i < 3; ++i)
        EXPECT_EQ((project_->panelOf(nodeOf(quint8(i + 1)))->flags & Panel::FaultyFirmwareFlag) != 0, cases[i].flagged)
            << cases[i].firmware;
}

TEST_F(PanelDiscovery, AFullTableIgnoresFurtherNodes)
{
    std::vector<quint8> subs;
    for (int slot = 1; slot <= 255; ++slot)
        subs.push_back(quint8(slot));
    std::vector<SimulatedCard> cards;
    for (quint8 c = 1; c <= 9; ++c)
        cards.push_back(testCard(c, 4, 0, PanelKey, subs, SubKey));
    ASSERT_NO_FATAL_FAILURE(startWall(cards, 200));
    ASSERT_TRUE(network_->waitUntil([&] { return controller_->nodeAddresses().size() == 2048; }, 10000));
    network_->pump(300);
    EXPECT_EQ(controller_->nodeAddresses().size(), 2048u);
    EXPECT_FALSE(state(nodeOf(9)));
}

TEST_F(PanelDiscovery, ACardBehindASubPortIsReachedThroughIt)
{
    SimulatedCard card = testCard(0x5e, 4, 1, PanelKey);
    card.subPort = 2;
    ASSERT_NO_FATAL_FAILURE(startWall({card}));
    ASSERT_TRUE(waitForPanels(1));
    // One node address whatever the sub-port; the sub-port goes back into every request.
    const std::shared_ptr<const Panel> panel = project_->panelOf(NodeAddress(0x001A2B3C4D5E0000ull));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->interface, Panel::Interface(1, 2));
    const std::vector<SentFrame> reads = requestsTo(NodeAddress(0x001A2B3C4D5E0000ull), 0);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads[0].destination, (MacAddress{0x02, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}));
    EXPECT_EQ(reads[0].port, 1);
}

TEST_F(PanelDiscovery, ARootOnTheSecondEndOfALoopIsTakenToItsPrimaryOutput)
{
    PanelWall wall;
    SimulatedCard card = testCard(1, 4, 1, PanelKey);
    card.statusA = 0x81;
    wall.cards.push_back(card);
    network_->attachSimulator(std::make_unique<PanelSimulator>(wall), 0);
    network_->setAnswering(false);
    controller_ = std::make_unique<PanelController>(network_->portInterfaces(), 1, &firmware_, nullptr, intervals_);
    controller_->setTemplateLookup(project_->lookup());
    ASSERT_TRUE(controller_->start(1)); // loop 0: outputs 0 and 1
    network_->announce(0);
    // Heard on output 1, the card is reached through output 0, where its first read goes.
    const std::optional<SentFrame> read = network_->waitFor([](const SentFrame &f) { return isParameterFrame(f, 0); });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->port, 0);
    QByteArray reply = QByteArray::fromHex("0145000800000100");
    reply[4] = read->payload[4];
    network_->send(0, card.wireAddress(), reply);
    ASSERT_TRUE(waitForPanels(1));
    const std::shared_ptr<const Panel> panel = project_->panelOf(nodeOf(1));
    EXPECT_EQ(panel->interface, Panel::Interface(0, 0));
    EXPECT_TRUE(panel->viaRedundantOutput);
    EXPECT_EQ(panel->portAState, 0x01);
}

TEST_F(PanelDiscovery, MalformedAnnouncementsAreIgnored)
{
    ASSERT_NO_FATAL_FAILURE(startWall({}));
    const MacAddress card{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x77};
    // Version 4, length 31: shorter than its fixed part.
    QByteArray shortFrame(46, '\0');
    shortFrame[0] = 1;
    shortFrame[1] = 0x43;
    shortFrame[3] = 31;
    network_->send(0, card, shortFrame);
    // Version 4, one entry for sub slot 3 only: no root.
    QByteArray rootless(46, '\0');
    rootless[0] = 1;
    rootless[1] = 0x43;
    rootless[3] = 37;
    rootless[26] = 3;
    network_->send(0, card, rootless);
    network_->pump(100);
    EXPECT_TRUE(controller_->nodeAddresses().empty());
}

} // namespace discovery_test
