#pragma once
// The fixture of the controller tests on simulated cards: network, cards, project and controller.

#include "panel_comms/tests/PanelTestNetwork.h"
#include "panel_comms/tests/PanelTestProject.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

namespace panel_test {

// Network, simulated cards, project and controller of one test.
class PanelSystem : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
        network_ = std::make_unique<PanelTestNetwork>(2);
        ASSERT_TRUE(network_->ok()) << network_->error().toStdString();
        project_ = std::make_unique<PanelTestProject>();
    }
    void TearDown() override
    {
        controller_.reset();
        project_.reset();
        network_.reset();
    }

    void startWall(std::vector<SimulatedCard> cards, int announceMs = 50)
    {
        PanelWall wall;
        wall.cards = std::move(cards);
        network_->attachSimulator(std::make_unique<PanelSimulator>(wall), announceMs);
        controller_ = std::make_unique<PanelController>(network_->portInterfaces(), 1, &firmware_, nullptr, intervals_);
        controller_->setTemplateLookup(project_->lookup());
        ASSERT_TRUE(controller_->start(0));
    }

    bool waitForPanels(size_t count, int timeoutMs = 5000)
    {
        return network_->waitUntil([&] { return project_->panelCount() == count; }, timeoutMs);
    }

    std::optional<PanelController::NodeState> state(NodeAddress node) { return controller_->nodeState(node); }
    PanelSimulator &simulator() { return *network_->simulator(); }

    // The parameter requests that went to a node, taken from the collected frames.
    std::vector<SentFrame> requestsTo(NodeAddress node, int operation)
    {
        std::vector<SentFrame> found;
        for (const SentFrame &frame : network_->frames()) {
            MacAddress mac = frame.destination;
            mac[0] = 0;
            if (isParameterFrame(frame, operation) && mac == node.getMacAddress() &&
                quint8(frame.payload[5]) == quint8(node.subSlot()))
                found.push_back(frame);
        }
        return found;
    }

    FirmwareTable firmware_;
    PanelController::Intervals intervals_;
    std::unique_ptr<PanelTestNetwork> network_;
    std::unique_ptr<PanelTestProject> project_;
    std::unique_ptr<PanelController> controller_;
};

} // namespace panel_test
