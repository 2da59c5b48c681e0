// The unit's output property model over what the unit itself finds and computes: a panel too
// large for an output makes the unit's load calculator overload it, and the model raises the
// capacity banner, which goes when the panel is taken off the output. A cable loop between two
// trunks, found by topology probes through simulated receiver cards, reaches the unit's
// redundancy monitor and the model: cutting its return link raises the topology banner and one
// loop-error event, restoring it clears both. The loop cases need root (a network namespace with
// veth pairs).
#include "management_app_local/tests/LocalTestSupport.h"

#include "appengine/notifications/NotificationController.h"
#include "engine_record/ZentavoAppEngine.h"
#include "models/RedundancyErrorMonitor.h"
#include "panel_comms/PanelController.h"
#include "panel_comms/PanelControllerChannel.h"
#include "panel_comms/tests/PanelTestNetwork.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "property_models/OutputPropertyModel.h"
#include "property_models/tests/LoopErrorEvents.h"
#include "topology/NetworkLoadCalculator.h"
#include "topology/TopologyDiscovery.h"
#include "widgets/system_panels/NetworkTopologyGraphicsScene.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "testing/Bytes.h"
#include "testing/NetworkCarrier.h"

#include <QProcess>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

QString bannerText(const NotificationId &id)
{
    const auto notification = NotificationController::notification(id);
    return notification ? notification->text() : QString();
}

void commitEdit(const std::function<void()> &edit)
{
    Archive::EditTransaction transaction;
    edit();
    transaction.commit();
}

class UnitOutputModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        ASSERT_TRUE(app().platformConfiguration());
        NewProjectData data;
        data.filePath = projectsDirectory() + QStringLiteral("/output-model.zvb");
        ASSERT_TRUE(app().newProject(data));
        projectOpen = true;
        model = dynamic_cast<OutputPropertyModel *>(app().platformConfiguration()->outputModel());
        ASSERT_TRUE(model) << "the unit's factory makes the real output model";
    }
    void TearDown() override
    {
        if (projectOpen)
            app().closeProjectPrivate();
    }

    OutputPropertyModel *model = nullptr;
    bool projectOpen = false;
};

TEST_F(UnitOutputModel, AnOverloadedOutputRaisesTheCapacityBanner)
{
    const NotificationId &banner = OutputPropertyModel::capacityOverloadNotificationId;
    EXPECT_FALSE(NotificationController::contains(banner));

    // The output runs at 60 Hz, as the engine's timing report would say.
    commitEdit([] { Archive::editObject(videoTimingStateRef).as<VideoTimingState>()->outputFrameRate = 60.0; });
    // A 4096 x 4096 panel, configured on output 0 as the panel controller's commit does.
    Archive::ObjectId templateId = Archive::INVALID_OBJECT;
    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    commitEdit([&] {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->setDimensions(4096, 4096, 4096.0, 4096.0);
        fixtureTemplate->fixtureClass = FixtureClass::Fixture;
        fixtureTemplate->loadPenalty = 1.0;
        Archive::addObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId, Archive::ObjectPtr(std::move(fixtureTemplate)));
    });
    commitEdit([&] {
        Archive::addObject(FIXTURE_ARRAY_ID, fixtureId, Archive::ObjectPtr(std::make_unique<Fixture>(templateId)));
    });
    const auto configure = [&](bool onOutput) {
        commitEdit([&] {
            auto *configured = Archive::editObject(configuredFixturesRef).as<ConfiguredFixtures>();
            ASSERT_TRUE(configured);
            if (onOutput) {
                ConfiguredFixtures::Entry entry;
                entry.fixtureClass = 0;
                entry.panelId = fixtureId;
                entry.interface = Panel::Interface(0, 0);
                configured->setFixture(fixtureId, entry);
            } else {
                configured->removeFixture(fixtureId);
            }
        });
    };
    configure(true);
    ASSERT_TRUE(pumpUntil([&] { return NotificationController::contains(banner); }, 10000))
        << "total load " << app().engine().networkLoadCalculator->totalLoad();
    EXPECT_EQ(bannerText(banner), QStringLiteral("Panel network capacity has been exceeded."));
    EXPECT_TRUE(model->flags(OutputPropertyModel::OutputCapacityExceeded) & AbstractPropertyModel::Indicator2);

    // Taken off the output: the banner goes.
    configure(false);
    EXPECT_TRUE(pumpUntil([&] { return !NotificationController::contains(banner); }, 10000));
    EXPECT_FALSE(model->flags(OutputPropertyModel::OutputCapacityExceeded) & AbstractPropertyModel::Indicator2);
}

// Trunk A output 1 and trunk B output 1, on sub-port 1: the two ends of loop 0.
const Panel::Interface A1(0, 1);
const Panel::Interface B1(10, 1);

// A card on the string of a veth pair that carries probes over to the other pair.
SimulatedCard loopingCard(quint8 last, int port, int loopPort)
{
    SimulatedCard card;
    card.mac = MacAddress{0x00, 0x1a, 0x2b, 0x3c, 0x4d, last};
    card.port = port;
    card.subPort = quint8(A1.dorskIndex);
    card.loopPort = loopPort;
    card.nodes.push_back({0, FixTemplateKey(1, 1, 0x0ca1)});
    return card;
}

// A project with loop 0 on; the unit's panel ports are veth pairs of the test's own namespace,
// cards on pair 0 (trunk A) and pair 1 (trunk B) cabled to each other. The probes go out of a
// panel controller over those ports, sweep by sweep on the test's clock. The unit's own sweep runs
// over its own ports, where nothing answers, and would write its empty map over the one found
// here: it is stopped for the case.
class UnitOutputModelLoops : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
        launched();
        ASSERT_TRUE(app().platformConfiguration());
        definition = app().platformDefinition();
        ASSERT_TRUE(definition && definition->platformType() == PlatformType::Varro) << "a unit with trunks";
        NewProjectData data;
        data.filePath = projectsDirectory() + QStringLiteral("/output-loops.zvb");
        data.redundantNetworkLoops = 0x1;
        ASSERT_TRUE(app().newProject(data));
        projectOpen = true;
        // The loops reach the monitor with the watches that may also restart the panel network
        // (queued): that restart has run before the unit's sweep is stopped.
        ASSERT_TRUE(pumpUntil([] { return app().engine().redundancyErrorMonitor->enabledLoops() == 0x1u; }, 10000));
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(app().topologyDiscovery());
        app().topologyDiscovery()->stop();
        model = dynamic_cast<OutputPropertyModel *>(app().platformConfiguration()->outputModel());
        ASSERT_TRUE(model) << "the unit's factory makes the real output model";
        ASSERT_EQ(model->value(OutputPropertyModel::RedundantNetworkLoops).toUInt(), 0x1u);

        network = std::make_unique<panel_test::PanelTestNetwork>(2);
        ASSERT_TRUE(network->ok()) << network->error().toStdString();
        network->attachSimulator(
            std::make_unique<PanelSimulator>(PanelWall{{loopingCard(1, 0, 1), loopingCard(2, 1, 0)}}), 0);
        // Pair 0 is the unit's port of A1, pair 1 that of B1, as the unit numbers its trunk outputs.
        std::vector<int> ports(size_t(B1.output) + 1, -1);
        ports[size_t(A1.output)] = network->portInterfaces()[0];
        ports[size_t(B1.output)] = network->portInterfaces()[1];
        controller = std::make_unique<PanelController>(ports, 2, nullptr, nullptr);
        ASSERT_TRUE(controller->start(0x1));
        channel = std::make_unique<PanelControllerChannel>(*controller);
        TopologyPortTable table;
        table.boardType = TopologyDiscovery::TrunkBoard;
        table.macAddresses[0] = network->unitMac(0);
        table.macAddresses[1] = network->unitMac(1);
        discovery = std::make_unique<TopologyDiscovery>(channel.get(), definition, table, [this] { return nowMs; });
        discovery->start(0x1);

        // The distribution box on trunk A reports its output's link.
        Archive::EditTransaction transaction;
        Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>()->setPortLinkUp(A1, true);
        transaction.commit();
    }
    void TearDown() override
    {
        discovery.reset();
        channel.reset();
        controller.reset();
        network.reset();
        // Pool threads that the application started while this thread was in the test's
        // namespaces stay in them: the pool is emptied, so that later tasks start where the
        // process is again.
        QThreadPool::globalInstance()->waitForDone();
        if (projectOpen)
            app().closeProjectPrivate();
    }

    // One sweep of probes, the frames travelling after each, then the end of the pause, which
    // writes the map and starts the next sweep.
    void sweep()
    {
        for (int tick = 0; tick < 1000 && discovery->isProbing(); ++tick) {
            discovery->onTimer();
            network->pump(1);
        }
        network->pump(50);
        nowMs += TopologyDiscovery::PauseMs + 1;
        discovery->onTimer();
    }
    // Sweeps until the condition holds; false after a bound that only a fault reaches.
    bool sweepUntil(const std::function<bool()> &condition)
    {
        for (int round = 0; round < 10; ++round) {
            sweep();
            if (network->waitUntil(condition, 1000))
                return true;
        }
        return false;
    }

    LoopCableRedundancyState loopState() const
    {
        return model->value(OutputPropertyModel::RedundantLoopStateFamily | 0).value<LoopCableRedundancyState>();
    }
    bool connected() const
    {
        const Archive::ConstObjectPtr held = Archive::getObject(panelNetworkStateRef);
        return held.as<PanelNetworkState>()->channelLoops.connections(A1) == ChannelLoopState::Connections{B1};
    }
    static bool linkSet(const char *state)
    {
        return QProcess::execute(
                   QStringLiteral("ip"),
                   {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("card1"), QLatin1String(state)}) == 0;
    }

    std::shared_ptr<const PlatformDefinition> definition;
    OutputPropertyModel *model = nullptr;
    bool projectOpen = false;
    std::unique_ptr<panel_test::PanelTestNetwork> network;
    std::unique_ptr<PanelController> controller;
    std::unique_ptr<PanelControllerChannel> channel;
    std::unique_ptr<TopologyDiscovery> discovery;
    quint64 nowMs = 1000;
};

TEST_F(UnitOutputModelLoops, ACutReturnLinkRaisesTheTopologyBannerAndOneLoopErrorEvent)
{
    const NotificationId &tarvoBanner = OutputPropertyModel::redundancyErrorNotificationId;
    const NotificationId &topologyBanner = OutputPropertyModel::secondRedundancyErrorNotificationId;
    property_model_test::LoopErrorEvents events;

    // The whole loop: A1's probe comes back on B1; the loop is found, nothing is wrong.
    ASSERT_TRUE(sweepUntil([&] { return loopState() == LoopCableRedundancyState(CableLoopState::LoopFound); }))
        << "map written: " << connected();
    EXPECT_TRUE(connected());
    EXPECT_TRUE(app().engine().redundancyErrorMonitor->errors().empty());
    EXPECT_FALSE(NotificationController::contains(topologyBanner));
    EXPECT_FALSE(NotificationController::contains(tarvoBanner));
    EXPECT_TRUE(events.seen.empty()) << events.seen.front();

    // The return link down: the probe goes nowhere, A1 has no connection while its loop is on.
    ASSERT_TRUE(linkSet("down"));
    ASSERT_TRUE(sweepUntil([&] { return NotificationController::contains(topologyBanner); }));
    EXPECT_EQ(bannerText(topologyBanner), QStringLiteral("Errors in the network topology were detected."));
    EXPECT_FALSE(NotificationController::contains(tarvoBanner)) << "no Tarvo panels on the loop";
    EXPECT_EQ(loopState(), LoopCableRedundancyState(CableLoopState::NoLoopFound));
    events.waitFor(1);
    // The same cut seen by the next sweep is no new event.
    sweep();
    network->pump(100);
    EXPECT_EQ(events.seen,
              std::vector<std::string>{"error A1: No connection No loops detected while redundancy enabled"});

    // Up again: the loop is found anew, the banner goes and the cleared event is sent.
    ASSERT_TRUE(linkSet("up"));
    ASSERT_TRUE(interfaceTransmits({}, QStringLiteral("card1")));
    ASSERT_TRUE(interfaceTransmits({}, QStringLiteral("nerin0.tBdirect")));
    ASSERT_TRUE(sweepUntil([&] { return !NotificationController::contains(topologyBanner); }));
    EXPECT_EQ(loopState(), LoopCableRedundancyState(CableLoopState::LoopFound));
    events.waitFor(2);
    EXPECT_EQ(
        events.seen,
        (std::vector<std::string>{"error A1: No connection No loops detected while redundancy enabled", "cleared A1"}));
}

// The unit's own topology diagram over the same loop: the probes that come back make A1 the first
// side of a loop found, and the cut return link leaves it with no loop found.
TEST_F(UnitOutputModelLoops, TheTopologyDiagramFollowsTheLoopFoundAndItsCut)
{
    auto *scene =
        dynamic_cast<SystemPanels::NetworkTopologyScene *>(app().platformConfiguration()->networkTopologyScene());
    ASSERT_TRUE(scene) << "the unit's factory makes the real diagram";
    const NetworkTopologyState &state = scene->state();
    EXPECT_EQ(state->enabledRedundantLoops(), 0x1u);
    ASSERT_TRUE(sweepUntil([&] { return state->loopStatus(A1) == quint8(CableLoopState::LoopFound); }));
    EXPECT_EQ(state->loopSide(A1), 1);
    EXPECT_EQ(state->loopSide(B1), 2);
    EXPECT_EQ(state->loopConnections().connections(A1), ChannelLoopState::Connections{B1});
    EXPECT_TRUE(state->isPortActive(A1)) << "the box reported the output's link";

    ASSERT_TRUE(linkSet("down"));
    ASSERT_TRUE(sweepUntil([&] { return state->loopStatus(A1) == quint8(CableLoopState::NoLoopFound); }));
    EXPECT_EQ(state->loopSide(A1), 1);
    ASSERT_TRUE(linkSet("up"));
}

} // namespace
