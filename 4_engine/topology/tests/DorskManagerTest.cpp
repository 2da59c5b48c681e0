#include "topology/DorskManager.h"

#include "topology/NetworkLoadCalculator.h"
#include "topology/PanelTopology.h"
#include "topology/UnitApplicationHooks.h"

#include "command_helpers/ProjectTemplates.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/DorskConfiguration.h"
#include "zentavo_objects/DorskFixture.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectIterator.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace dorsk_manager_test {

using Writes = std::vector<std::pair<PID, QByteArray>>;

// The application's side: every batch of writes and every connection call, in order.
class RecordingHooks : public UnitApplicationHooks
{
public:
    void setPanelParameters(const ParameterWriteList &writes, bool checkValid) override
    {
        batches.push_back(writes);
        checkedValid = checkedValid || checkValid;
    }
    void connectToPanel(NodeAddress address, bool connect) override { connections.emplace_back(address, connect); }
    QString projectPath() const override { return path; }

    std::vector<ParameterWriteList> batches;
    std::vector<std::pair<NodeAddress, bool>> connections;
    bool checkedValid = false;
    QString path = QStringLiteral("/projects/Main stage.v2.zprj");
};

QByteArray bytes(std::initializer_list<quint8> values)
{
    QByteArray result;
    for (quint8 value : values)
        result.append(char(value));
    return result;
}

std::vector<Parameter> unitParameters()
{
    std::vector<Parameter> definitions;
    const auto add = [&](quint16 id, quint16 instance, Parameter::Access access) {
        definitions.push_back(Parameter::define(PID(id, instance), 1, access, Parameter::Type::UnsignedInt,
                                                Parameter::Unit::Dimensionless, 0, Parameter::Scope::All));
    };
    for (quint16 id = 1101; id <= 1104; ++id)
        add(id, 0, Parameter::Access::ReadWrite);
    for (quint16 j = 0; j < 10; ++j)
        add(1109, j, Parameter::Access::ReadOnly);
    return definitions;
}

class DorskManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        unitTemplate.key = dorskFixTemplateKey;
        unitTemplate.fixtureClass = FixtureClass::DistributionUnit;
        for (const Parameter &parameter : unitParameters())
            unitTemplate.addParameter(parameter, false);
        setLibraryTemplateLookup([this](const FixTemplateKey &key) -> const FixtureTemplate * {
            return key == dorskFixTemplateKey ? &unitTemplate : nullptr;
        });
        UnitApplicationHooks::setInstance(&hooks);
        database.add(USAGE_TRACKER_ARRAY_ID, std::make_unique<FixtureUsageTracker>(), fixtureUsageTrackerRef.objectId);
        database.add(MISC_ARRAY_ID, std::make_unique<DorskConfiguration>(), dorskConfigurationRef.objectId);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<PanelNetworkState>(8), panelNetworkStateRef.objectId);
        auto platform = std::make_shared<VarroPlatformDefinition>();
        calculator.setPlatformDefinition(platform);
        topology.setPlatformDefinition(platform);
        manager.setPlatformDefinition(platform);
    }
    void TearDown() override
    {
        UnitApplicationHooks::setInstance(nullptr);
        setLibraryTemplateLookup(nullptr);
    }

    // A unit panel on the trunk's first output at the sub-port, with output statuses.
    std::shared_ptr<Panel> unitPanel(quint32 id, quint64 address, quint32 trunk, quint8 subPort,
                                     const std::vector<int> &statuses = {})
    {
        auto panel = std::make_shared<Panel>(NodeAddress(address), dorskFixTemplateKey);
        panel->setId(id);
        panel->interface = Panel::Interface(qint32(trunk * 10), subPort);
        panel->setParameterDefinitions(unitParameters());
        for (size_t j = 0; j < statuses.size(); ++j) {
            if (statuses[j] >= 0)
                panel->setReportedValue(PID(1109, quint16(j)), bytes({quint8(statuses[j])}));
        }
        return panel;
    }
    void commitPanels(const std::vector<std::shared_ptr<Panel>> &panels)
    {
        Archive::EditTransaction transaction(database.id());
        for (const auto &panel : panels) {
            Archive::ObjectId id = panel->id();
            if (Archive::getObject(PANEL_ARRAY_ID, id))
                Archive::replaceObject(PANEL_ARRAY_ID, id, Archive::getObject(PANEL_ARRAY_ID, id).sequence(),
                                       Archive::ObjectPtr(std::make_shared<Panel>(*panel)));
            else
                Archive::addObject(PANEL_ARRAY_ID, id, Archive::ObjectPtr(std::make_shared<Panel>(*panel)));
        }
        transaction.commit();
    }
    static void processEvents(int ms = 0)
    {
        QElapsedTimer timer;
        timer.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        } while (timer.elapsed() < ms);
    }
    std::vector<std::shared_ptr<const DorskFixture>> dorskFixtures() const
    {
        std::vector<std::shared_ptr<const DorskFixture>> found;
        Archive::ObjectIterator<DorskFixture> fixtures(Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID));
        while (fixtures.next())
            found.push_back(fixtures.shared());
        return found;
    }
    const PanelNetworkState &network() const
    {
        networkHolder = Archive::getObject(panelNetworkStateRef);
        return *networkHolder.as<PanelNetworkState>();
    }
    // Adds the unit panel, lets its DorskFixture be made and configures that fixture to it.
    quint32 configureUnit(const std::shared_ptr<Panel> &panel)
    {
        commitPanels({panel});
        Archive::ArrayChange<Panel> change;
        change.added.push_back(panel);
        manager.applyPanelChanges(change);
        processEvents();
        quint32 fixtureId = Archive::INVALID_OBJECT;
        for (const auto &fixture : dorskFixtures()) {
            if (fixture->nodeAddress == panel->nodeAddress.value)
                fixtureId = fixture->id();
        }
        ConfiguredFixturesChangeSet configured;
        ConfiguredFixtures::Entry entry;
        entry.fixtureClass = 3;
        entry.panelId = panel->id();
        entry.interface = panel->interface;
        configured.added[fixtureId] = entry;
        manager.applyConfiguredFixtureChanges(configured);
        return fixtureId;
    }

    object_test::ProjectTestDatabase database{
        {{PANEL_ARRAY_ID, 0x80000000u, QStringLiteral("panel"), 2048},
         {FIXTURE_TEMPLATE_STATE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture_template_state"), 128}}};
    FixtureTemplate unitTemplate;
    RecordingHooks hooks;
    PanelTopology topology;
    NetworkLoadCalculator calculator;
    DorskManager manager{&topology, &calculator};
    mutable Archive::ConstObjectPtr networkHolder;
};

TEST_F(DorskManagerTest, AddedUnitPanelsGetFixturesAndForcedLinkFlags)
{
    const auto first = unitPanel(3, 0x01aabbccdd01ull << 16, 2, 1, {1, 0, 1, 1, 1, 1, 1, 1, 1, -1});
    const auto second = unitPanel(4, 0x01aabbccdd02ull << 16, 0, 1);
    auto other = std::make_shared<Panel>(NodeAddress(0x0011ull << 16), FixTemplateKey(1, 1, 1));
    other->setId(5);
    commitPanels({first, second, other});
    Archive::ArrayChange<Panel> change;
    change.added = {first, second, other};
    manager.applyPanelChanges(change);
    processEvents();

    const auto fixtures = dorskFixtures();
    ASSERT_EQ(fixtures.size(), 2u);
    EXPECT_EQ(fixtures[0]->nodeAddress, first->nodeAddress.value);
    EXPECT_EQ(fixtures[1]->nodeAddress, second->nodeAddress.value);
    EXPECT_NE(fixtures[0]->templateId, Archive::INVALID_OBJECT);

    // Trunk 2, sub-port 1: {20, 1} to {29, 1}; the missing status of output 9 writes nothing.
    for (qint32 j = 0; j < 9; ++j)
        EXPECT_EQ(network().portLinkUp(Panel::Interface(20 + j, 1)), j != 1) << j;
    EXPECT_FALSE(network().portLinkUp(Panel::Interface(29, 1)));
}

TEST_F(DorskManagerTest, UnchangedStatusBytesWriteNoFlagAndReportedSettingsAreStored)
{
    const auto before = unitPanel(3, 0x01aabbccdd01ull << 16, 1, 1, {1, 1});
    commitPanels({before});
    Archive::ArrayChange<Panel> added;
    added.added.push_back(before);
    manager.applyPanelChanges(added);
    processEvents();
    ASSERT_TRUE(network().portLinkUp(Panel::Interface(11, 1)));

    // Output 0 drops in the project behind the manager's back; output 1's bytes stay, output 1
    // in the project must stay as it is.
    {
        Archive::EditTransaction transaction(database.id());
        Archive::editObject(panelNetworkStateRef)
            .as<PanelNetworkState>()
            ->setPortLinkUp(Panel::Interface(11, 1), false);
        transaction.commit();
    }
    auto after = std::make_shared<Panel>(*before);
    after->setReportedValue(PID(1109, 0), bytes({0}));
    after->setReportedValue(PID(1101, 0), bytes({42}));
    Archive::ArrayChange<Panel> changed;
    changed.changed.push_back({3, before, after});
    manager.applyPanelChanges(changed);
    processEvents();
    EXPECT_FALSE(network().portLinkUp(Panel::Interface(10, 1)));
    EXPECT_FALSE(network().portLinkUp(Panel::Interface(11, 1)));

    const auto config = Archive::getObject(dorskConfigurationRef);
    const std::optional<DorskProperties> stored = config.as<DorskConfiguration>()->properties(DorskPosition{0, 0});
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->name.isNull());
    EXPECT_EQ(stored->screenBrightness, 42);
    EXPECT_EQ(stored->showIdTimeout, 1);
    EXPECT_EQ(stored->blackoutTimeout, 0);
    EXPECT_FALSE(stored->linkLedBlackout);
}

TEST_F(DorskManagerTest, ConfiguredUnitIsSentEverythingOnce)
{
    {
        Archive::EditTransaction transaction(database.id());
        DorskProperties properties;
        properties.name = QString(300, QChar(0xe9)); // é, one Latin-1 byte each
        properties.screenBrightness = 80;
        properties.linkLedBlackout = true;
        Archive::editObject(dorskConfigurationRef)
            .as<DorskConfiguration>()
            ->setProperties(DorskPosition{1, 1}, properties);
        transaction.commit();
    }
    const auto panel = unitPanel(3, 0x01aabbccdd01ull << 16, 1, 1);
    configureUnit(panel);
    processEvents();
    ASSERT_EQ(hooks.batches.size(), 1u);
    EXPECT_FALSE(hooks.checkedValid);
    const Writes &writes = hooks.batches[0].at(panel->nodeAddress);
    ASSERT_EQ(writes.size(), 1u + 10 + 1 + 1 + 5);
    EXPECT_EQ(writes[0], std::make_pair(PID(1106, 0), bytes({1})));
    for (quint16 j = 0; j < 10; ++j)
        EXPECT_EQ(writes[1 + j], std::make_pair(PID(1108, j), bytes({0})));
    EXPECT_EQ(writes[11].first, PID(1107, 0));
    EXPECT_EQ(writes[11].second, bytes({1, 1}));
    EXPECT_EQ(writes[12], std::make_pair(PID(1105, 0), QByteArray("Main stage.v2", 14)));
    EXPECT_EQ(writes[13].first, PID(1100, 0));
    EXPECT_EQ(writes[13].second.size(), 254);
    EXPECT_EQ(writes[13].second.back(), '\0');
    EXPECT_EQ(quint8(writes[13].second[0]), 0xe9);
    EXPECT_EQ(writes[14], std::make_pair(PID(1101, 0), bytes({80})));
    EXPECT_EQ(writes[17], std::make_pair(PID(1104, 0), bytes({1})));

    processEvents(20);
    EXPECT_EQ(hooks.batches.size(), 1u);
}

TEST_F(DorskManagerTest, TrunkMoveMarksBothTrunksAndStoredSettingsChangeIsSent)
{
    const auto a = unitPanel(3, 0x01aabbccdd01ull << 16, 0, 1);
    const auto b = unitPanel(4, 0x02aabbccdd02ull << 16, 0, 2);
    const auto c = unitPanel(5, 0x01aabbccdd03ull << 16, 1, 1);
    const quint32 fixtureA = configureUnit(a);
    configureUnit(b);
    configureUnit(c);
    processEvents();
    hooks.batches.clear();

    auto moved = std::make_shared<Panel>(*a);
    moved->interface = Panel::Interface(10, 2);
    commitPanels({moved});
    ConfiguredFixturesChangeSet change;
    ConfiguredFixtures::Entry old;
    old.fixtureClass = 3;
    old.panelId = 3;
    old.interface = a->interface;
    ConfiguredFixtures::Entry now = old;
    now.interface = moved->interface;
    change.changed[fixtureA] = {old, now};
    manager.applyConfiguredFixtureChanges(change);
    processEvents();
    ASSERT_EQ(hooks.batches.size(), 1u);
    const ParameterWriteList &batch = hooks.batches[0];
    ASSERT_EQ(batch.size(), 3u);
    const Writes &movedWrites = batch.at(a->nodeAddress);
    EXPECT_EQ(movedWrites.front(), std::make_pair(PID(1106, 0), bytes({1})));
    EXPECT_EQ(movedWrites.size(), 1u + 10 + 1 + 5); // no project name
    EXPECT_EQ(batch.at(b->nodeAddress).size(), 1u); // the place only
    EXPECT_EQ(batch.at(b->nodeAddress)[0].first, PID(1107, 0));
    EXPECT_EQ(batch.at(c->nodeAddress).size(), 1u);

    hooks.batches.clear();
    const Archive::ConstObjectPtr before = Archive::getObject(dorskConfigurationRef);
    {
        Archive::EditTransaction transaction(database.id());
        DorskProperties properties;
        properties.blackoutTimeout = 7;
        Archive::editObject(dorskConfigurationRef)
            .as<DorskConfiguration>()
            ->setProperties(DorskPosition{0, 2}, properties);
        transaction.commit();
    }
    manager.onConfigurationChanged(
        Archive::ObjectChangeSignal(database.id(), 0, 9, Archive::getObject(dorskConfigurationRef), before));
    processEvents();
    ASSERT_EQ(hooks.batches.size(), 1u);
    ASSERT_EQ(hooks.batches[0].size(), 1u);
    EXPECT_EQ(hooks.batches[0].at(b->nodeAddress).at(3), std::make_pair(PID(1103, 0), bytes({7})));
}

TEST_F(DorskManagerTest, LoadsAreSentAtMostOnceASecond)
{
    const auto panel = unitPanel(3, 0x01aabbccdd01ull << 16, 0, 1);
    configureUnit(panel);
    processEvents();
    hooks.batches.clear();

    Bitvector outputs(40);
    outputs.set(1);
    QElapsedTimer clock;
    clock.start();
    manager.onLoadsChanged(outputs);
    processEvents(300);
    outputs.set(2);
    manager.onLoadsChanged(outputs);
    while (hooks.batches.empty() && clock.elapsed() < 60000) // the bound of a hang
        processEvents(5);
    EXPECT_GE(clock.elapsed(), 1000);
    ASSERT_EQ(hooks.batches.size(), 1u);
    const Writes &writes = hooks.batches[0].at(panel->nodeAddress);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].first, PID(1108, 1));
    EXPECT_EQ(writes[1].first, PID(1108, 2));
}

TEST_F(DorskManagerTest, LoadValuesAreWholePercentOr255)
{
    // 3 × 10 bits × 60 Hz = 1800 bit/s per pixel; a trunk output takes 420,000 pixels. Outputs 0,
    // 1 and 2 are loaded at 0.999, exactly full and just over.
    auto video = std::make_unique<VideoProperties>();
    video->outputBitDepth = 10;
    database.add(MISC_ARRAY_ID, std::move(video), videoPropertiesRef.objectId);
    auto timing = std::make_unique<VideoTimingState>();
    timing->outputFrameRate = 60.0;
    database.add(MISC_STATE_ARRAY_ID, std::move(timing), videoTimingStateRef.objectId);
    database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
    const auto addFixture = [&](quint32 horizontal, quint32 vertical) {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->setDimensions(horizontal, vertical, horizontal, vertical);
        fixtureTemplate->rotationPenalty = false;
        const quint32 templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
        return database.add(FIXTURE_ARRAY_ID, std::make_unique<Fixture>(templateId));
    };
    const std::pair<quint32, qint32> placed[] = {
        {addFixture(420, 999), 0}, {addFixture(600, 700), 1}, {addFixture(600, 700), 2}, {addFixture(1, 1), 2}};
    auto configured = std::make_unique<ConfiguredFixtures>();
    for (const auto &[fixtureId, output] : placed) {
        ConfiguredFixtures::Entry entry;
        entry.fixtureClass = 0;
        entry.interface = Panel::Interface(output, 0);
        configured->setFixture(fixtureId, entry);
    }
    database.add(MISC_STATE_ARRAY_ID, std::move(configured), configuredFixturesRef.objectId);
    calculator.reload();

    const auto panel = unitPanel(30, 0x01aabbccdd01ull << 16, 0, 1);
    configureUnit(panel);
    processEvents();
    ASSERT_EQ(hooks.batches.size(), 1u);
    const Writes &writes = hooks.batches[0].at(panel->nodeAddress);
    EXPECT_EQ(writes[1], std::make_pair(PID(1108, 0), bytes({99})));
    EXPECT_EQ(writes[2], std::make_pair(PID(1108, 1), bytes({100})));
    EXPECT_EQ(writes[3], std::make_pair(PID(1108, 2), bytes({255})));
    EXPECT_EQ(writes[4], std::make_pair(PID(1108, 3), bytes({0})));
}

TEST_F(DorskManagerTest, RemovalErasesLinksAndResetLetsUnitsGo)
{
    const auto a = unitPanel(3, 0x01aabbccdd01ull << 16, 1, 1, {1, 1});
    const auto b = unitPanel(4, 0x02aabbccdd02ull << 16, 1, 2);
    const quint32 fixtureA = configureUnit(a);
    configureUnit(b);
    processEvents();
    ASSERT_TRUE(network().portLinkUp(Panel::Interface(10, 1)));
    hooks.batches.clear();

    {
        Archive::EditTransaction transaction(database.id());
        Archive::removeObject(PANEL_ARRAY_ID, Archive::getObject(PANEL_ARRAY_ID, 3));
        transaction.commit();
    }
    Archive::ArrayChange<Panel> removal;
    removal.removed.push_back(a);
    manager.applyPanelChanges(removal);
    processEvents();
    EXPECT_FALSE(network().portLinkUp(Panel::Interface(10, 1)));
    EXPECT_FALSE(network().portLinkUp(Panel::Interface(11, 1)));
    EXPECT_EQ(manager.entries().count(3), 0u);
    ASSERT_EQ(hooks.batches.size(), 1u);
    EXPECT_EQ(hooks.batches[0].at(b->nodeAddress).at(0).first, PID(1107, 0));

    ConfiguredFixturesChangeSet unconfigured;
    ConfiguredFixtures::Entry entry;
    entry.panelId = 3;
    entry.interface = a->interface;
    unconfigured.removed[fixtureA] = entry;
    manager.applyConfiguredFixtureChanges(unconfigured);
    processEvents();
    EXPECT_EQ(dorskFixtures().size(), 1u);

    manager.reset();
    ASSERT_EQ(hooks.connections.size(), 1u);
    EXPECT_EQ(hooks.connections[0], std::make_pair(b->nodeAddress, false));
    EXPECT_TRUE(manager.entries().empty());
}

TEST_F(DorskManagerTest, OrdinaryFixturesAndUnsetPlatformChangeNothing)
{
    const quint32 ordinary = database.add(FIXTURE_ARRAY_ID, std::make_unique<Fixture>(0));
    ConfiguredFixturesChangeSet change;
    ConfiguredFixtures::Entry entry;
    entry.panelId = 7;
    change.added[ordinary] = entry;
    ConfiguredFixtures::Entry unpanelled;
    change.added[99] = unpanelled;
    manager.applyConfiguredFixtureChanges(change);
    processEvents();
    EXPECT_TRUE(manager.entries().empty());
    EXPECT_TRUE(hooks.batches.empty());

    DorskManager bare(&topology, &calculator);
    const auto panel = unitPanel(3, 0x01aabbccdd01ull << 16, 1, 1, {1});
    Archive::ArrayChange<Panel> added;
    added.added.push_back(panel);
    bare.applyPanelChanges(added);
    bare.onLoadsChanged(Bitvector(40));
    processEvents();
    EXPECT_TRUE(dorskFixtures().empty());
}

TEST(DorskNameTest, NamesAreCutToOneLengthByte)
{
    EXPECT_EQ(DorskManager::nameBytes(QString()), QByteArray(1, '\0'));
    EXPECT_EQ(DorskManager::nameBytes(QStringLiteral("FOH")), QByteArray("FOH", 4));
    const QByteArray cut = DorskManager::nameBytes(QString(300, QLatin1Char('x')));
    EXPECT_EQ(cut.size(), 254);
    EXPECT_EQ(cut.back(), '\0');
}

} // namespace dorsk_manager_test
