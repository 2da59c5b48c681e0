#pragma once
// A seam engine project over simulated receiver cards: the panel test network and project, the
// mode cache, adjacency manager, interface and change dispatch, and the panel controller with
// hooks forwarding to it. Needs root (the network makes a namespace with veth pairs).

#include "mirel/tests/ControllerHooks.h"
#include "mirel/tests/MirelTestProject.h"

#include "panel_comms/tests/PanelTestNetwork.h"
#include "panel_comms/tests/PanelTestProject.h"
#include "topology/PanelTopology.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace mirel_test {

struct MirelNetworkProject
{
    // The network with one port per card, the project (with any further arrays) and the engine
    // objects; a template of the key with a columns x rows module grid and the definitions.
    void create(int ports, const FixTemplateKey &key, const std::vector<Parameter> &definitions, quint16 columns,
                quint16 rows, const std::vector<Archive::ArrayDefinition> &furtherArrays = {})
    {
        network = std::make_unique<panel_test::PanelTestNetwork>(ports);
        ASSERT_TRUE(network->ok()) << network->error().toStdString();
        std::vector<Archive::ArrayDefinition> arrays{
            {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 100},
            {MIREL_ITEMS_ARRAY_ID, 0x80000000u, QStringLiteral("mirel_items"), 2200}};
        arrays.insert(arrays.end(), furtherArrays.begin(), furtherArrays.end());
        project = std::make_unique<panel_test::PanelTestProject>(arrays);
        MirelModeCache::instance().clear();
        MirelAdjacencyManager::instance()->reset();
        mirel = std::make_unique<MirelInterface>(&topology);
        dispatch = std::make_unique<ChangeDispatch>(mirel.get());
        addProjectObjects();
        type = project->addTemplate(key, FixtureClass::Fixture, definitions);
        edit<FixtureTemplate>(FIXTURE_TEMPLATE_ARRAY_ID, type, [&](FixtureTemplate &t) {
            t.setLdmCounts(columns, rows);
            t.setDimensions(32u * columns, 32u * rows, 32.0 * columns, 32.0 * rows);
        });
    }

    // The cards on the network and the controller running, once every fixture is configured.
    void start(std::vector<SimulatedCard> cards, size_t fixtures)
    {
        PanelWall wall;
        wall.cards = std::move(cards);
        network->attachSimulator(std::make_unique<PanelSimulator>(wall), 50);
        controller = std::make_unique<PanelController>(network->portInterfaces(), 1, &firmware, nullptr, intervals);
        controller->setTemplateLookup(project->lookup());
        ASSERT_TRUE(controller->start(0));
        hooks = std::make_unique<ControllerHooks>(*controller);
        ASSERT_TRUE(network->waitUntil([&] { return project->configured().fixtures().size() == fixtures; }, 8000));
        Archive::ConstArrayIterator panels = Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID);
        while (panels.next())
            topology.addDevice(*panels.object().as<Panel>());
    }

    void tearDown()
    {
        hooks.reset();
        MirelAdjacencyManager::instance()->reset();
        if (mirel)
            mirel->clear();
        dispatch.reset();
        mirel.reset();
        controller.reset();
        project.reset();
        network.reset();
        MirelModeCache::instance().clear();
    }

    // A register of a card's main slot.
    QByteArray reg(size_t card, quint16 id, quint8 instance) const
    {
        return network->simulator()->wall().cards[card].parameters.at(0).at({id, instance});
    }

    PanelTopology topology;
    std::unique_ptr<panel_test::PanelTestNetwork> network;
    std::unique_ptr<panel_test::PanelTestProject> project;
    std::unique_ptr<MirelInterface> mirel;
    std::unique_ptr<ChangeDispatch> dispatch;
    panel_test::FirmwareTable firmware;
    PanelController::Intervals intervals;
    std::unique_ptr<PanelController> controller;
    std::unique_ptr<ControllerHooks> hooks;
    Archive::ObjectId type = 0;
};

} // namespace mirel_test
