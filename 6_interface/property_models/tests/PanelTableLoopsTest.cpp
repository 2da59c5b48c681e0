// The panel table over the real output model: the port column names the loop of a panel whose
// output is in a found cable loop that the project makes redundant, and the two port-status
// columns read primary and backup while the loop is redundant; the table follows the model's
// loop mask (property 47) and loop states (49) as the project and the discovered network change.

#include "property_models/OutputPropertyModel.h"

#include "property_models/tests/PropertyModelTesting.h"

#include "models/PanelFilterModel.h"
#include "models/PanelModel.h"
#include "models/tests/PanelProjectTesting.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/ProjectProperties.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace panel_table_loops_test {

using ItemModels::PanelModel;
using models_testing::PanelProject;
using property_model_test::ObjectFollower;

class PanelTableLoops : public ::testing::Test
{
protected:
    PanelTableLoops()
    {
        commit([] {
            Archive::ObjectId id = projectPropertiesRef.objectId;
            Archive::addObject(MISC_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<ProjectProperties>()));
            id = panelNetworkStateRef.objectId;
            Archive::addObject(MISC_STATE_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<PanelNetworkState>(1)));
        });
        output = std::make_unique<OutputPropertyModel>(false, definition, nullptr, nullptr, nullptr, nullptr);
        ItemModels::PanelModelSources sources;
        sources.definition = definition;
        sources.outputModel = [this] { return output.get(); };
        table = std::make_unique<PanelModel>(sources, &topology);
        tester = std::make_unique<QAbstractItemModelTester>(table.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        // As the configuration forwards them: the output model first, then the table.
        followers.push_back(
            std::make_unique<ObjectFollower>(projectPropertiesRef, [this](const Archive::ObjectChangeSignal &change) {
                output->projectPropertiesChanged(change);
            }));
        followers.push_back(
            std::make_unique<ObjectFollower>(panelNetworkStateRef, [this](const Archive::ObjectChangeSignal &change) {
                output->panelNetworkStateChanged(change);
                table->onPanelNetworkStateChanged(change);
            }));
        output->reload();

        // One panel on output 0: port A faces the processor, port B has a link onwards.
        Panel panel = PanelProject::panel(1, 0);
        panel.portAState = 0x85;
        panel.portBState = 0x05;
        project.commit({panel});
        table->load();
    }

    static void commit(const std::function<void()> &edit)
    {
        Archive::EditTransaction transaction;
        edit();
        transaction.commit();
    }
    static void setLoops(quint32 mask)
    {
        commit([mask] {
            Archive::editObject(projectPropertiesRef).as<ProjectProperties>()->redundantNetworkLoops = mask;
        });
    }
    // Outputs 0 and 1 (loop 0) cabled to each other, or that cable gone.
    static void setCable(bool present)
    {
        commit([present] {
            auto *network = Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>();
            network->channelLoops = PanelNetworkState().channelLoops;
            if (present) {
                network->channelLoops.addConnection(Panel::Interface(0, 0), Panel::Interface(1, 0));
                network->channelLoops.addConnection(Panel::Interface(1, 0), Panel::Interface(0, 0));
            }
        });
    }

    // "port | port 1 status | port 2 status" of the panel's row.
    std::string row() const
    {
        const auto cell = [this](int column) { return table->index(0, column).data().toString().toStdString(); };
        return cell(PanelModel::PortColumn) + " | " + cell(PanelModel::Port1StatusColumn) + " | " +
            cell(PanelModel::Port2StatusColumn);
    }
    PanelProject project;
    std::shared_ptr<const PlatformDefinition> definition = std::make_shared<CaskoPlatformDefinition>();
    PanelTopology topology;
    std::unique_ptr<OutputPropertyModel> output;
    std::unique_ptr<PanelModel> table;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::vector<std::unique_ptr<ObjectFollower>> followers;
};

TEST_F(PanelTableLoops, PanelTableFollowsTheLoopsOfTheModel)
{
    ASSERT_EQ(table->rowCount(), 1);
    QSignalSpy spy(table.get(), &QAbstractItemModel::dataChanged);
    const auto announced = [&spy] {
        bool any = false;
        for (const QList<QVariant> &arguments : spy)
            any = any ||
                (arguments[0].toModelIndex().column() <= PanelModel::PortColumn &&
                 arguments[1].toModelIndex().column() >= PanelModel::PortColumn);
        spy.clear();
        return any;
    };
    const std::string plain = "1 | In | Out";
    const std::string redundant = "1 | Primary, Active | Backup";
    const std::string looped = definition->loopName(0).toStdString() + " | Primary, Active | Backup";
    EXPECT_EQ(row(), plain);

    // The cable alone changes no text: the loop is not redundant yet.
    setCable(true);
    EXPECT_EQ(output->value(OutputPropertyModel::RedundantLoopEnabledFamily | 0).toUInt(), 0u);
    EXPECT_EQ(row(), plain);
    spy.clear();

    // Switched on: the statuses turn to primary and backup, the port to the loop's name.
    setLoops(0x1);
    EXPECT_EQ(output->value(OutputPropertyModel::RedundantNetworkLoops).toUInt(), 0x1u);
    EXPECT_TRUE(announced()) << "the mask reached the table";
    EXPECT_EQ(row(), looped);

    // Cut: the loop is no longer found; the port is the output's again, the loop stays redundant.
    setCable(false);
    EXPECT_TRUE(announced());
    EXPECT_EQ(row(), redundant);
    // Restored.
    setCable(true);
    EXPECT_TRUE(announced());
    EXPECT_EQ(row(), looped);

    // Switched off: back to the plain texts.
    setLoops(0x0);
    EXPECT_TRUE(announced());
    EXPECT_EQ(row(), plain);
}

} // namespace panel_table_loops_test
