// The redundancy error monitor against the platform definitions of the Orlen (eight outputs in
// pairs, named by number) and the Varro (trunks whose direct ports carry panels without cable
// redundancy): the errors per output, their signal and log lines, the fixture errors that follow
// them, and nothing at all while inputs or result stay the same.

#include "models/RedundancyErrorMonitor.h"

#include "platform_definitions/OrlenPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"

#include "vortan_core/Log.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/FixtureErrors.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Interface = Panel::Interface;

void collectLines(LogPriority priority, time_t, const char *text, void *lines)
{
    std::string line = text;
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    static_cast<std::vector<std::string> *>(lines)->push_back(std::to_string(priority) + " " + line);
}

class RedundancyErrorMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZentavoObjects::registerTypes();
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("redundancy-errors");
        settings.streamVersion = ProjectStreamVersion;
        databaseId = Archive::createDatabase(settings,
                                             {{MISC_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("misc"), 32},
                                              {MISC_STATE_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("misc_state"), 32},
                                              {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
        Archive::setCurrentDatabaseId(databaseId);
        Archive::EditTransaction transaction;
        auto configured = std::make_unique<ConfiguredFixtures>();
        configured->setFixture(7, entry(0, {2, 0}));
        configured->setFixture(8, entry(0, {3, 0}));
        configured->setFixture(9, entry(1, {2, 0}));
        configured->setFixture(10, entry(0, {44, 0}));
        add(MISC_STATE_ARRAY_ID, configuredFixturesRef.objectId, std::move(configured));
        add(MISC_STATE_ARRAY_ID, fixtureErrorsRef.objectId, std::make_unique<FixtureErrors>());
        auto properties = std::make_unique<ProjectProperties>();
        properties->redundantNetworkLoops = 0b10; // loop 1: outputs 2 and 3
        add(MISC_ARRAY_ID, projectPropertiesRef.objectId, std::move(properties));
        auto network = std::make_unique<PanelNetworkState>(1);
        network->channelLoops.addInterface({2, 0});
        add(MISC_STATE_ARRAY_ID, panelNetworkStateRef.objectId, std::move(network));
        transaction.commit();

        addLogSink(collectLines, &lines);
        QObject::connect(&monitor, &RedundancyErrorMonitor::badRedundancyConnectionsChanged, [this] { ++signalled; });
    }
    void TearDown() override
    {
        removeLogSink(collectLines, &lines);
        monitor.reset();
        Archive::destroyDatabase(databaseId);
    }

    static ConfiguredFixtures::Entry entry(qint32 fixtureClass, Interface output)
    {
        ConfiguredFixtures::Entry e;
        e.fixtureClass = fixtureClass;
        e.panelId = 100 + quint32(output.output);
        e.interface = output;
        return e;
    }
    template<class T> static void add(Archive::ArrayId arrayId, Archive::ObjectId id, std::unique_ptr<T> object)
    {
        Archive::addObject(arrayId, id, Archive::ObjectPtr(std::move(object)));
    }

    // Commits the network with these loops and hands its change signal to the monitor.
    void setLoops(const OutputPortMap &loops)
    {
        {
            Archive::EditTransaction transaction;
            Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>()->channelLoops.loops = loops;
            transaction.commit();
        }
        monitor.onPanelNetworkStateChanged(Archive::ObjectChangeSignal(databaseId, panelNetworkStateRef.arrayId,
                                                                       panelNetworkStateRef.objectId,
                                                                       Archive::getObject(panelNetworkStateRef), {}));
    }

    // "fixture=value" per RedundancyCabling entry, after the event loop turned.
    static std::string fixtureErrors()
    {
        QCoreApplication::processEvents();
        std::string text;
        const auto object = Archive::getObject(fixtureErrorsRef);
        for (const auto &[key, value] : object.as<FixtureErrors>()->entries)
            if (key.type == FixtureErrorType::RedundancyCabling)
                text +=
                    (text.empty() ? "" : " | ") + std::to_string(key.fixtureId) + "=" + value.toString().toStdString();
        return text;
    }

    std::string takeLines()
    {
        std::string text;
        for (const std::string &line : lines)
            text += (text.empty() ? "" : " | ") + line;
        lines.clear();
        return text;
    }

    std::string errorsText() const
    {
        std::string text;
        for (const auto &[output, error] : monitor.errors()) {
            text += (text.empty() ? "" : " ") + std::to_string(output.output) + ":" + std::to_string(int(error.state));
            for (const Interface &connected : error.connections)
                text += "," + std::to_string(connected.output);
        }
        return text;
    }

    Archive::DatabaseId databaseId = 0;
    RedundancyErrorMonitor monitor;
    std::vector<std::string> lines;
    int signalled = 0;
};

TEST_F(RedundancyErrorMonitorTest, AnEnabledLoopWithoutCableIsAnErrorOfItsOutput)
{
    monitor.setPlatformDefinition(std::make_shared<OrlenPlatformDefinition>());
    EXPECT_EQ(signalled, 0);
    EXPECT_EQ(takeLines(), "");
    monitor.start();
    // Output index 2 (named "3") has no connection while its loop is enabled: kind 1.
    EXPECT_EQ(errorsText(), "2:1");
    EXPECT_EQ(signalled, 1);
    EXPECT_EQ(takeLines(), "130 [Redundancy Topology]: No loops detected while redundancy enabled: 3=>No connection");
    // Both fixtures on output 2, whatever their class; the one on output 3 has none.
    EXPECT_EQ(fixtureErrors(),
              "7=No loops detected while redundancy enabled: 3=>No connection | "
              "9=No loops detected while redundancy enabled: 3=>No connection");
    EXPECT_FALSE(monitor.hasCableRedundancyErrors());
    EXPECT_FALSE(monitor.hasPortError(0));

    // The same topology again: no signal, no line.
    setLoops({{{2, 0}, {}}});
    EXPECT_EQ(signalled, 1);
    EXPECT_EQ(takeLines(), "");

    // The wrong partner: the error changes, the fixtures keep the text they got first.
    setLoops({{{2, 0}, {{6, 0}}}});
    EXPECT_EQ(errorsText(), "2:2,6");
    EXPECT_EQ(signalled, 2);
    EXPECT_EQ(takeLines(), "130 [Redundancy Topology]: Incorrect loop connection: 3=>7");
    EXPECT_EQ(fixtureErrors(),
              "7=No loops detected while redundancy enabled: 3=>No connection | "
              "9=No loops detected while redundancy enabled: 3=>No connection");

    // Correctly cabled: no errors, logged once, the fixture errors cleared.
    setLoops({{{2, 0}, {{3, 0}}}, {{3, 0}, {{2, 0}}}});
    EXPECT_EQ(errorsText(), "");
    EXPECT_EQ(takeLines(), "132 [Redundancy Topology]: No errors detected");
    EXPECT_EQ(fixtureErrors(), "");
    setLoops({{{3, 0}, {{2, 0}}}, {{2, 0}, {{3, 0}}}});
    EXPECT_EQ(takeLines(), "");

    // The loop switched off with the cable still there: kind 0 on both outputs, a line each.
    {
        Archive::EditTransaction transaction;
        Archive::editObject(projectPropertiesRef).as<ProjectProperties>()->redundantNetworkLoops = 0;
        transaction.commit();
    }
    monitor.onProjectPropertiesChanged(Archive::ObjectChangeSignal(databaseId, projectPropertiesRef.arrayId,
                                                                   projectPropertiesRef.objectId,
                                                                   Archive::getObject(projectPropertiesRef), {}));
    EXPECT_EQ(errorsText(), "2:0,3 3:0,2");
    EXPECT_EQ(takeLines(),
              "130 [Redundancy Topology]: Loop detected while redundancy disabled: 3=>4 | "
              "130 [Redundancy Topology]: Loop detected while redundancy disabled: 4=>3");
    EXPECT_EQ(fixtureErrors(),
              "7=Loop detected while redundancy disabled: 3=>4 | "
              "8=Loop detected while redundancy disabled: 4=>3 | "
              "9=Loop detected while redundancy disabled: 3=>4");

    // Signals without an object of the expected class change nothing.
    const int before = signalled;
    monitor.onProjectPropertiesChanged(Archive::ObjectChangeSignal(databaseId, panelNetworkStateRef.arrayId,
                                                                   panelNetworkStateRef.objectId,
                                                                   Archive::getObject(panelNetworkStateRef), {}));
    monitor.onPanelNetworkStateChanged(Archive::ObjectChangeSignal());
    EXPECT_EQ(monitor.enabledLoops(), 0u);
    EXPECT_EQ(signalled, before);

    // Reset: no signal, nothing kept but the definition.
    monitor.reset();
    EXPECT_EQ(errorsText(), "");
    EXPECT_EQ(signalled, before);
    EXPECT_EQ(monitor.errorHelper(), nullptr);
    EXPECT_NE(monitor.platformDefinition(), nullptr);
}

TEST_F(RedundancyErrorMonitorTest, DirectTrunkPortsHaveNoCableRedundancy)
{
    monitor.setPlatformDefinition(std::make_shared<VarroPlatformDefinition>());
    monitor.start();
    takeLines();
    fixtureErrors();
    // Trunk A's direct port (44) joined to output 10: an error of a port whose panels cannot run
    // cable redundancy.
    setLoops({{{44, 0}, {{10, 0}}}});
    ASSERT_EQ(monitor.errors().count(Interface(44, 0)), 1u);
    EXPECT_TRUE(monitor.hasCableRedundancyErrors());
    EXPECT_TRUE(monitor.hasPortError(0));
    EXPECT_FALSE(monitor.hasPortError(1));
    EXPECT_FALSE(monitor.hasPortError(9));
    EXPECT_EQ(takeLines(),
              "130 [Redundancy Topology]: Trunk A: Tarvo panels currently do not support cable redundancy.");
    EXPECT_EQ(fixtureErrors(), "10=Trunk A: Tarvo panels currently do not support cable redundancy");

    // A fixture map change reaches the helper: fixture 8 moves onto the direct port.
    {
        Archive::EditTransaction transaction;
        Archive::editObject(configuredFixturesRef).as<ConfiguredFixtures>()->setFixture(8, entry(0, {44, 0}));
        transaction.commit();
    }
    monitor.onConfiguredFixturesChanged(Archive::ObjectChangeSignal(databaseId, configuredFixturesRef.arrayId,
                                                                    configuredFixturesRef.objectId,
                                                                    Archive::getObject(configuredFixturesRef), {}));
    EXPECT_EQ(fixtureErrors(),
              "8=Trunk A: Tarvo panels currently do not support cable redundancy | "
              "10=Trunk A: Tarvo panels currently do not support cable redundancy");
}

TEST_F(RedundancyErrorMonitorTest, WithoutDefinitionOrProjectNothingIsReported)
{
    // No definition: no error can be computed, none is reported.
    monitor.setTopology({{{2, 0}, {}}});
    monitor.setEnabledLoops(0b10);
    EXPECT_EQ(errorsText(), "");
    EXPECT_EQ(signalled, 0);
    EXPECT_FALSE(monitor.hasPortError(0));
    EXPECT_FALSE(monitor.hasCableRedundancyErrors());
    // Errors before start write no fixture error.
    monitor.setPlatformDefinition(std::make_shared<OrlenPlatformDefinition>());
    EXPECT_EQ(errorsText(), "2:1");
    EXPECT_EQ(fixtureErrors(), "");
    EXPECT_EQ(monitor.errorHelper(), nullptr);
}

} // namespace
