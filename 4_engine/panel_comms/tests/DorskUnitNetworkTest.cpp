// The distribution unit manager's writes reaching a simulated distribution unit through the panel
// controller on a veth pair: the unit is discovered as a panel, its DorskFixture is configured on
// it, and the card ends up holding its trunk, place, project name, settings and output loads.

#include "panel_comms/tests/PanelTestSystem.h"

#include "topology/DorskManager.h"
#include "topology/NetworkLoadCalculator.h"
#include "topology/PanelTopology.h"
#include "topology/UnitApplicationHooks.h"

#include "command_helpers/ProjectTemplates.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "zentavo_objects/DorskConfiguration.h"
#include "zentavo_objects/DorskFixture.h"
#include "zentavo_objects/FixtureTemplateNames.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

namespace panel_test {
namespace {

using testing_support::bytes;

// The application object's part: the writes go to the controller, as the processor side hands
// them over (only the parameters the panel lists).
class ControllerHooks : public UnitApplicationHooks
{
public:
    explicit ControllerHooks(PanelController &controller) : m_controller(controller) { }
    void setPanelParameters(const ParameterWriteList &writes, bool) override
    {
        // The true restricts the write to parameters the panel lists and to values that fit them,
        // so the definitions and the card's values below must agree.
        m_controller.writeParameterList(writes, true);
        ++batches;
    }
    void connectToPanel(NodeAddress node, bool connect) override { m_controller.connectToPanel(node, connect); }
    QString projectPath() const override { return QStringLiteral("/projects/Main stage.zprj"); }

    // Counts calls, not parameters, so the test can tell one combined write from several small
    // ones.
    int batches = 0;

private:
    PanelController &m_controller;
};

std::vector<Parameter> unitDefinitions()
{
    std::vector<Parameter> definitions;
    const auto add = [&](quint16 id, quint16 instance, quint8 size, Parameter::Access access) {
        definitions.push_back(Parameter::define(PID(id, instance), size, access, Parameter::Type::UnsignedInt,
                                                Parameter::Unit::Dimensionless, 0, Parameter::Scope::All));
    };
    add(1100, 0, 255, Parameter::Access::WriteOnly);
    for (quint16 id = 1101; id <= 1104; ++id)
        add(id, 0, 1, Parameter::Access::ReadWrite);
    add(1105, 0, 255, Parameter::Access::WriteOnly);
    add(1106, 0, 1, Parameter::Access::WriteOnly);
    add(1107, 0, 2, Parameter::Access::WriteOnly);
    for (quint16 j = 0; j < 4; ++j)
        add(1108, j, 1, Parameter::Access::WriteOnly);
    return definitions;
}

class DorskUnitNetwork : public PanelSystem
{
protected:
    void TearDown() override
    {
        // Both point at locals of the test body, and this also runs when an ASSERT leaves the body
        // early. Clearing them here keeps later tests from reaching objects that are gone.
        UnitApplicationHooks::setInstance(nullptr);
        setLibraryTemplateLookup(nullptr);
        PanelSystem::TearDown();
    }
};

TEST_F(DorskUnitNetwork, ConfiguredUnitReceivesItsPlaceSettingsAndLoads)
{
    const Archive::ObjectId templateId =
        project_->addTemplate(dorskFixTemplateKey, FixtureClass::DistributionUnit, unitDefinitions());
    // A copy of the archived template: the lookup below hands out its address, so it has to stay
    // put for as long as the lookup is installed.
    const FixtureTemplate unitTemplate =
        *Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId).as<FixtureTemplate>();
    setLibraryTemplateLookup([&](const FixTemplateKey &key) -> const FixtureTemplate * {
        return key == dorskFixTemplateKey ? &unitTemplate : nullptr;
    });
    {
        Archive::EditTransaction transaction;
        auto config = std::make_unique<DorskConfiguration>();
        DorskProperties properties;
        // Longer than the parameter can carry, to force the cut that is checked at the end: 300
        // characters go in, 253 arrive.
        properties.name = QString(300, QLatin1Char('n'));
        properties.screenBrightness = 60;
        properties.showIdTimeout = 5;
        config->setProperties(DorskPosition{0, 0}, properties);
        Archive::ObjectId id = dorskConfigurationRef.objectId;
        Archive::addObject(MISC_ARRAY_ID, id, Archive::ObjectPtr(std::move(config)));
        transaction.commit();
    }

    SimulatedCard unit = testCard(1, 4, 0, dorskFixTemplateKey);
    auto &values = unit.parameters[0];
    values[{1100, 0}] = QByteArray(1, '\0');
    for (quint16 id = 1101; id <= 1106; ++id)
        values[{id, 0}] = QByteArray(1, '\0');
    values[{1105, 0}] = QByteArray(1, '\0');
    values[{1107, 0}] = QByteArray(2, '\0');
    // The loads start at 0x77 and not at zero, so that the zero expected later can only come from
    // a write.
    for (quint8 j = 0; j < 4; ++j)
        values[{1108, j}] = QByteArray(1, char(0x77));
    startWall({unit});
    ASSERT_TRUE(waitForPanels(1));
    const std::shared_ptr<const Panel> panel = project_->panelOf(nodeOf(1));
    ASSERT_TRUE(panel);

    const auto platform = std::make_shared<CaskoPlatformDefinition>();
    PanelTopology topology;
    NetworkLoadCalculator calculator;
    calculator.setPlatformDefinition(platform);
    DorskManager manager(&topology, &calculator);
    manager.setPlatformDefinition(platform);
    ControllerHooks hooks(*controller_);
    UnitApplicationHooks::setInstance(&hooks);

    // Starts invalid and names the fixture only once addObject has run; the change set below uses
    // it as its key.
    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    {
        Archive::EditTransaction transaction;
        auto fixture = std::make_unique<DorskFixture>(templateId);
        fixture->nodeAddress = panel->nodeAddress.value;
        Archive::addObject(FIXTURE_ARRAY_ID, fixtureId, Archive::ObjectPtr(std::move(fixture)));
        transaction.commit();
    }
    // The change set is filled by hand and given straight to the manager, so the test does not
    // depend on the controller's own commit of configured fixtures.
    ConfiguredFixturesChangeSet configured;
    ConfiguredFixtures::Entry entry;
    entry.fixtureClass = 3;
    entry.panelId = panel->id();
    entry.interface = panel->interface;
    configured.added[fixtureId] = entry;
    manager.applyConfiguredFixtureChanges(configured);

    const auto valueOf = [&](quint16 id, quint8 instance) { return simulator().card(0).parameters[0][{id, instance}]; };
    // Instance 3 is the last of the four output loads. Its change from 0x77 to zero shows that the
    // writes have reached the card, so the values can be read after it.
    ASSERT_TRUE(network_->waitUntil([&] { return valueOf(1108, 3) == QByteArray(1, '\0'); }));
    // Name, place, settings and loads have to arrive through a single call of the hook.
    EXPECT_EQ(hooks.batches, 1);
    EXPECT_EQ(valueOf(1106, 0), QByteArray(1, '\0'));
    // Two bytes, as parameter 1107 is defined: the index from the panel's interface, then 1.
    EXPECT_EQ(valueOf(1107, 0), bytes({panel->interface.dorskIndex, 1}));
    // The project path is reduced to its file name without folder and extension. The length of 11
    // is the 10 characters of "Main stage" and the terminating zero, which QByteArray takes from
    // the literal.
    EXPECT_EQ(valueOf(1105, 0), QByteArray("Main stage", 11));
    const QByteArray name = valueOf(1100, 0);
    // 253 characters and a terminating zero make 254 bytes. That is the longest value a write can
    // carry, because a length byte of 255 would read as the error marker.
    EXPECT_EQ(name.size(), 254);
    EXPECT_EQ(name.left(253), QByteArray(253, 'n'));
    EXPECT_EQ(name.back(), '\0');
    // Brightness 60 and timeout 5 come from the properties stored in the configuration above, one
    // byte each.
    EXPECT_EQ(valueOf(1101, 0), bytes({60}));
    EXPECT_EQ(valueOf(1102, 0), bytes({5}));
    EXPECT_EQ(valueOf(1104, 0), bytes({0}));

    // The writes left on the wire as parameter write requests to the unit.
    EXPECT_FALSE(requestsTo(nodeOf(1), 2).empty());

    // Reset while the hooks, the calculator and the topology still exist, since the manager was
    // set up to work with them.
    manager.reset();
    EXPECT_TRUE(manager.entries().empty());
}

} // namespace
} // namespace panel_test
