// The unit's panel property model over receiver cards of the panel-network simulator: a panel
// controller on a network namespace of the test's own fills the open project's panel array, the
// platform configuration hands the changes to the real panel model (made by the unit's model
// factory), and what the model sends through the panel operations goes through the real panel
// controller onto the wire. The simulated root node holds the beacon parameter and the
// root-node configuration block exactly as the model built them. Needs root (a network namespace
// with veth pairs).
#include "management_app_local/tests/LocalTestSupport.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "command_helpers/ProjectTemplates.h"
#include "panel_comms/tests/PanelTestNetwork.h"
#include "panel_comms/tests/PanelTestProject.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "property_models/PanelOperations.h"
#include "property_models/PanelPropertyModel.h"

#include "testing/Bytes.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using panel_test::nodeOf;

const FixTemplateKey RootKey(0x10, 0x01, 0x0ca1);
const FixTemplateKey SubKey(0x11, 0x01, 0x0ca1);
const SimulatedPid BeaconPid{7, 0};

// The model's requests to the test's controller, as the unit's application object hands them
// to its own.
class ControllerOperations : public PanelOperations
{
public:
    explicit ControllerOperations(PanelController &controller) : m_controller(controller) { }

    void writePanelParameter(const std::set<quint64> &nodes, const PID &pid, const QByteArray &value,
                             bool onlyKnown) override
    {
        ParameterWriteList list;
        for (const quint64 node : nodes)
            list[NodeAddress(node)].emplace_back(pid, value);
        m_controller.writeParameterList(list, onlyKnown);
    }
    void sendRootNodeConfiguration(const std::set<quint64> &nodes, const QByteArray &block) override
    {
        std::set<NodeAddress> addresses;
        for (const quint64 node : nodes)
            addresses.insert(NodeAddress(node));
        m_controller.writeRootNodeConfigurations(addresses, block);
    }

private:
    PanelController &m_controller;
};

class PanelModelNetwork : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
        launched();
        ASSERT_TRUE(app().platformConfiguration());
        NewProjectData data;
        data.filePath = projectsDirectory() + QStringLiteral("/panel-model.zvb");
        ASSERT_TRUE(app().newProject(data));
        projectOpen = true;
        model = dynamic_cast<PanelPropertyModel *>(app().platformConfiguration()->panelModel());
        ASSERT_TRUE(model) << "the unit's factory makes the real panel model";

        // The root node takes the beacon and a name; its sub-fixtures are plain.
        for (const auto &[key, fixtureClass] :
             {std::pair{RootKey, FixtureClass::RootNode}, std::pair{SubKey, FixtureClass::Subdevice}}) {
            FixtureTemplate &type = cardTypes[key];
            type.key = key;
            type.fixtureClass = fixtureClass;
            type.name = QString::fromLatin1(fixtureClass == FixtureClass::RootNode ? "Root" : "Sub");
            type.addParameter(panel_test::definition(2, 8, Parameter::Access::ReadOnly), false);
            type.addParameter(panel_test::definition(3, 16, Parameter::Access::ReadOnly), false);
            type.addParameter(panel_test::definition(7, 1, Parameter::Access::ReadWrite), false);
        }
        setLibraryTemplateLookup([this](const FixTemplateKey &key) { return cardType(key); });
        network = std::make_unique<panel_test::PanelTestNetwork>(2);
        ASSERT_TRUE(network->ok()) << network->error().toStdString();
    }
    void TearDown() override
    {
        PanelOperations::install(previous);
        controller.reset();
        network.reset();
        QThreadPool::globalInstance()->waitForDone();
        setLibraryTemplateLookup(nullptr);
        if (projectOpen)
            app().closeProjectPrivate();
    }

    const FixtureTemplate *cardType(const FixTemplateKey &key) const
    {
        const auto found = cardTypes.find(key);
        return found == cardTypes.end() ? nullptr : &found->second;
    }

    std::map<FixTemplateKey, FixtureTemplate> cardTypes;
    panel_test::FirmwareTable firmware;
    std::unique_ptr<panel_test::PanelTestNetwork> network;
    std::unique_ptr<PanelController> controller;
    std::unique_ptr<ControllerOperations> operations;
    PanelOperations *previous = &PanelOperations::current();
    PanelPropertyModel *model = nullptr;
    bool projectOpen = false;
};

TEST_F(PanelModelNetwork, BeaconAndTheRootNodeBlockReachTheCardAsWritten)
{
    SimulatedCard card = panel_test::testCard(1, 4, 0, RootKey, {1, 2}, SubKey);
    for (auto &[slot, parameters] : card.parameters)
        parameters[BeaconPid] = QByteArray(1, '\0');
    PanelWall wall;
    wall.cards = {card};
    network->attachSimulator(std::make_unique<PanelSimulator>(wall), 50);
    controller = std::make_unique<PanelController>(network->portInterfaces(), 1, &firmware, nullptr);
    controller->setTemplateLookup([this](const FixTemplateKey &key) { return cardType(key); });
    ASSERT_TRUE(controller->start(0));
    operations = std::make_unique<ControllerOperations>(*controller);
    PanelOperations::install(operations.get());

    // The root node and its two sub-fixtures, read and committed by the controller.
    ASSERT_TRUE(network->waitUntil(
        [&] {
            const auto root = controller->nodeState(nodeOf(1));
            return Archive::objectCount(PANEL_ARRAY_ID) == 3 && root && !root->pending;
        },
        10000));
    const quint32 rootId = quint32(controller->nodeState(nodeOf(1))->panelId);
    Bitvector bits(2048);
    bits.set(rootId);
    ZentavoSelectionManager::instance()->selectPanels(bits, SelectionManager::Clear | SelectionManager::Select);
    ASSERT_EQ(model->value(PanelPropertyModel::PanelObjectId).toUInt(), rootId);

    // Beacon: parameter 7, one byte 01, on the root node.
    QAction *beacon = model->action(PanelPropertyModel::BeaconAction);
    ASSERT_TRUE(beacon->isEnabled());
    beacon->trigger();
    ASSERT_TRUE(network->waitUntil(
        [&] { return network->simulator()->card(0).parameters[0][BeaconPid] == QByteArray(1, '\x01'); }, 10000));

    // The configuration of the root node's sub-slots, copied and pasted back: the 1024-byte block.
    model->copyRootNodeConfiguration();
    ASSERT_TRUE(model->copiedRootNodeConfiguration());
    model->pasteRootNodeConfiguration();
    QByteArray golden = testing_support::bytes({0x02, 0x00, 0x00, 0x00}); // two used entries
    const QByteArray sub = testing_support::bytes({0x11, 0x01, 0xa1, 0x0c}); // product, family, maker LE
    golden += sub + sub; // sub-slots 1 and 2
    for (int slot = 3; slot <= 255; ++slot)
        golden += testing_support::bytes({0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_EQ(golden.size(), 1024);
    ASSERT_TRUE(network->waitUntil([&] { return network->simulator()->card(0).blocks[0].count(15) != 0; }, 10000));
    EXPECT_BYTES(network->simulator()->card(0).blocks[0][15], golden);
}

} // namespace
