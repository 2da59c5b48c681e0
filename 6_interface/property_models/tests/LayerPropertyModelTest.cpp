/*
 * Tests the model that holds the current layer and the actions that add and remove layers, on a
 * small project with a real undo stack. The fixture forwards selection changes and layer-array
 * changes to the model, which answers with a new current layer, a signal and the text of the
 * popover action. The current layer links the tests: removal acts on it, selection and undo move
 * it, and without one the remove action is off. The model shows a layer once it is attached.
 * Questions about deleting fixtures get scripted answers.
 */
#include "property_models/LayerPropertyModel.h"

#include "property_models/tests/PropertyModelTesting.h"

#include "appengine/actions/ContextMenuActions.h"
#include "appengine/dialogs/Dialogs.h"
#include "appengine/editing/UndoStack.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/state/StateMachine.h"
#include "commands/tests/CommandHarness.h"
#include "models/LayerProxyModel.h"
#include "vortan_widgets/PopoverWidgetAction.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/ConstArrayIterator.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <deque>

#include <gtest/gtest.h>

namespace property_model_test {
namespace {

using command_test::commitEdit;
using LayerModel = LayerPropertyModel;

// Answers the layer question as scripted (No when the script is empty) and records it.
class LayerDialogs : public Dialogs
{
public:
    bool confirmDeletingLayerFixtures(QWidget *) override
    {
        // Title and question are taken from the base class, so a test that compares the recorded
        // line checks the shared wording.
        shown.push_back(layerFixturesTitle().toStdString() + ": " + layerFixturesQuestion().toStdString());
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<bool> answers;
    std::vector<std::string> shown;
};

class LayerPropertyModelTest : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        Dialogs::install(&dialogs);
        model = std::make_unique<LayerModel>(nullptr, nullptr, &selection);
        // Watches the proxy model for the whole of a test and checks that its rows and indexes
        // stay consistent as layers come and go.
        tester = std::make_unique<QAbstractItemModelTester>(model->layerProxyModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The model is the context object of this connection, so Qt cuts it when the model is
        // destroyed, although the selection manager lives on.
        QObject::connect(&selection, &SelectionManager::selectionChanged, model.get(),
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             model->selectionChanged(deselected, selected);
                         });
        layers = std::make_unique<ArrayFollower>(
            LAYER_ARRAY_ID, [this](const Archive::ArrayChangeSignal &change) { model->layersChanged(change); });
        // The action is set before attach(), and the recorder is made after it, so the signals of
        // the first layer becoming current are not recorded.
        model->setLayersAction(&layersAction);
        model->attach();
        record = std::make_unique<SignalRecord>(*model);
    }
    void TearDown() override
    {
        // The recorder, the follower and the tester refer to the model, so they go before it. The
        // selection manager and the popover action are declared ahead of the model and outlive it.
        record.reset();
        layers.reset();
        tester.reset();
        model.reset();
        Dialogs::install(nullptr);
        CommandHarnessTest::TearDown();
    }

    quint32 firstLayer() const { return smallProject().firstLayer; }
    quint32 secondLayer() const { return smallProject().secondLayer; }
    // Without a current layer this reads "4294967295", the largest 32-bit id.
    std::string current() const { return text(model->value(LayerModel::CurrentLayer)); }
    static std::string id(quint32 layer) { return std::to_string(layer); }
    bool removeEnabled() const { return model->action(LayerModel::RemoveLayerAction)->isEnabled(); }
    static bool exists(quint32 layer) { return Archive::getObject(LAYER_ARRAY_ID, layer).as<Layer>() != nullptr; }

    LayerDialogs dialogs;
    ZentavoSelectionManager selection{nullptr, nullptr};
    QAction layersAction;
    std::unique_ptr<LayerModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<ArrayFollower> layers;
    std::unique_ptr<SignalRecord> record;
};

TEST_F(LayerPropertyModelTest, OpensOnTheFirstLayerWithItsActions)
{
    EXPECT_EQ(current(), id(firstLayer()));
    EXPECT_EQ(model->title().toStdString(), "Layers");
    EXPECT_EQ(model->layerProxyModel()->currentLayer(), firstLayer());
    EXPECT_EQ(model->layerProxyModel()->rowCount(), 2);
    QAction *add = model->action(LayerModel::AddLayerAction);
    QAction *remove = model->action(LayerModel::RemoveLayerAction);
    ASSERT_TRUE(add && remove);
    EXPECT_EQ(add->objectName().toStdString(), "addLayerButton");
    EXPECT_EQ(remove->objectName().toStdString(), "removeLayerButton");
    EXPECT_EQ(add->toolTip().toStdString(), "Add layer");
    EXPECT_EQ(remove->toolTip().toStdString(), "Remove layer");
    EXPECT_TRUE(add->text().isEmpty());
    EXPECT_TRUE(add->isEnabled());
    EXPECT_TRUE(removeEnabled());
    EXPECT_EQ(model->action(2), nullptr);

    // Detaching drops the current layer and empties the list, so nothing can be removed and the
    // popover action falls back to its general text.
    model->detach();
    EXPECT_EQ(current(), "4294967295");
    EXPECT_EQ(model->layerProxyModel()->rowCount(), 0);
    EXPECT_FALSE(removeEnabled());
    EXPECT_EQ(layersAction.text().toStdString(), "Layers");
}

TEST_F(LayerPropertyModelTest, AddingMakesTheNewLayerCurrentAndUndoPicksTheFirst)
{
    ASSERT_TRUE(model->createLayer());
    // The application forwards the creation event; here the test does.
    Archive::ObjectId newest = Archive::INVALID_OBJECT;
    // Walks the committed layers and keeps the last id. This relies on the new layer coming last
    // in the order of the array.
    Archive::ConstArrayIterator all = Archive::ConstArrayIterator::committed(LAYER_ARRAY_ID);
    while (all.next())
        newest = all.id();
    model->selectObjects({newest});
    EXPECT_EQ(current(), id(newest));
    EXPECT_EQ(model->layerProxyModel()->rowCount(), 3);
    // The undo takes away the layer that is current, so the model has to choose another and picks
    // the first.
    harness.stack().undo();
    EXPECT_EQ(current(), id(firstLayer()));
    // Several or no created layers leave no current layer.
    model->selectObjects({firstLayer(), secondLayer()});
    EXPECT_EQ(current(), "4294967295");
    EXPECT_FALSE(removeEnabled());
}

TEST_F(LayerPropertyModelTest, RemovingAsksBeforeDeletingFixtures)
{
    // No keeps the layer and its fixtures; no command is pushed.
    const int before = harness.stack().count();
    // The first layer holds fixtures, so the model asks, and the empty script answers No.
    EXPECT_FALSE(model->removeLayer());
    EXPECT_EQ(dialogs.shown,
              std::vector<std::string>{"Layer contains fixtures: Deleting this layer will delete "
                                       "fixtures on this layer. Proceed?"});
    EXPECT_TRUE(exists(firstLayer()));
    EXPECT_EQ(harness.stack().count(), before);

    dialogs.answers.push_back(true);
    ASSERT_TRUE(model->removeLayer());
    EXPECT_FALSE(exists(firstLayer()));
    // The removed layer was the current one, so the model moves on to the layer that is left.
    EXPECT_EQ(current(), id(secondLayer()));
    // The last layer cannot be removed.
    EXPECT_FALSE(removeEnabled());
}

TEST_F(LayerPropertyModelTest, WithoutADialogTheLayerAndItsFixturesStay)
{
    // With no dialogs installed the question cannot be put, and the model takes that as a No
    // rather than deleting unasked.
    Dialogs::install(nullptr);
    const int before = harness.stack().count();
    EXPECT_FALSE(model->removeLayer());
    EXPECT_TRUE(exists(firstLayer()));
    EXPECT_TRUE(Archive::getObject(FIXTURE_ARRAY_ID, smallProject().fixtures.at(0)).as<Fixture>());
    EXPECT_EQ(harness.stack().count(), before);
}

TEST_F(LayerPropertyModelTest, RemovingAnEmptyLayerAsksNothing)
{
    ASSERT_TRUE(model->createLayer());
    Archive::ObjectId newest = Archive::INVALID_OBJECT;
    Archive::ConstArrayIterator all = Archive::ConstArrayIterator::committed(LAYER_ARRAY_ID);
    while (all.next())
        newest = all.id();
    // removeLayer() acts on the current layer. No creation event reaches the model here, so the
    // new, empty layer is made current by hand.
    ASSERT_TRUE(model->setValue(LayerModel::CurrentLayer, uint(newest)));
    ASSERT_TRUE(model->removeLayer());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(exists(newest));
    EXPECT_EQ(current(), id(firstLayer()));
}

TEST_F(LayerPropertyModelTest, TheCurrentLayerFollowsTheSelection)
{
    const auto &fixtures = smallProject().fixtures;
    struct Row
    {
        const char *what;
        // Positions in the small project's fixture list, not ids. Fixtures 3 and 4 lie on the
        // second layer and 0 on the first; when both layers are hit, as by {0, 3}, the second
        // becomes current.
        std::vector<size_t> fixtures;
        std::vector<quint32> groups;
        quint32 expected;
    };
    const Row rows[] = {
        {"fixtures on the second layer", {3, 4}, {}, secondLayer()},
        {"fixtures on two layers", {0, 3}, {}, secondLayer()},
        {"group A on the first layer", {}, {smallProject().groupA}, firstLayer()},
        {"group B on the second layer", {}, {smallProject().groupB}, secondLayer()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Bitvector fixtureBits(Group::FixtureBits);
        for (size_t index : row.fixtures)
            fixtureBits.set(fixtures.at(index));
        Bitvector groupBits(Group::GroupBits);
        for (quint32 group : row.groups)
            groupBits.set(group);
        // The newly selected objects count, not those that stay selected.
        selection.clearSelection(ZentavoSelectionManager::NoKind);
        if (row.groups.empty())
            selection.selectFixtures(fixtureBits, SelectionManager::Clear | SelectionManager::Select);
        else
            selection.selectGroups(groupBits, SelectionManager::Clear | SelectionManager::Select);
        EXPECT_EQ(current(), id(row.expected));
    }
}

TEST_F(LayerPropertyModelTest, SettingTheCurrentLayer)
{
    record->take();
    EXPECT_TRUE(model->setValue(LayerModel::CurrentLayer, uint(secondLayer())));
    EXPECT_EQ(record->take(), "v0=" + id(secondLayer()));
    // The same id again changes nothing and says nothing.
    EXPECT_FALSE(model->setValue(LayerModel::CurrentLayer, uint(secondLayer())));
    EXPECT_EQ(record->take(), "");
    // Ids that name no layer, and values that are no id, are refused.
    for (const QVariant &bad :
         {QVariant(0u), QVariant(998u), QVariant(5000u), QVariant(-1), QVariant("layer"), QVariant()}) {
        SCOPED_TRACE(bad.toString().toStdString());
        // The values are fixed while the layer ids come from the project, so one that happens to
        // name a real layer is passed over. Text and an invalid variant convert to 0, and -1 to
        // 4294967295.
        if (bad.toUInt() == secondLayer() || bad.toUInt() == firstLayer())
            continue;
        EXPECT_FALSE(model->setValue(LayerModel::CurrentLayer, bad));
    }
    EXPECT_EQ(current(), id(secondLayer()));
    EXPECT_FALSE(model->setValue(1, uint(firstLayer())));
}

TEST_F(LayerPropertyModelTest, ThePopoverActionShowsTheCurrentLayersName)
{
    // The rename does not go through the model: the commit changes the layer array, the follower
    // hands the change to layersChanged(), and from there the action gets the new name.
    commitEdit(
        [&] { Archive::editObject(LAYER_ARRAY_ID, firstLayer()).as<Layer>()->name = QStringLiteral("Stage left"); });
    EXPECT_EQ(layersAction.text().toStdString(), "Stage left");
    EXPECT_EQ(layersAction.toolTip().toStdString(), "Stage left");
    model->selectObjects({});
    EXPECT_EQ(layersAction.text().toStdString(), "Layers");
}

TEST_F(LayerPropertyModelTest, AttachingTakesThePopoverActionFromTheRegistry)
{
    QAction registered;
    // The registry is read when the model attaches, so the model that SetUp attached has to be
    // detached and attached again. Clearing the entry afterwards does not take the action from the
    // model: the rename below still reaches it.
    ContextMenuActions::registerAction(ContextMenuActions::Layers, &registered);
    model->detach();
    model->attach();
    ContextMenuActions::registerAction(ContextMenuActions::Layers, nullptr);
    commitEdit(
        [&] { Archive::editObject(LAYER_ARRAY_ID, firstLayer()).as<Layer>()->name = QStringLiteral("Upstage"); });
    EXPECT_EQ(registered.text().toStdString(), "Upstage");
    EXPECT_EQ(registered.toolTip().toStdString(), "Upstage");
    EXPECT_EQ(layersAction.text().toStdString(), "Layers") << "the earlier action is left alone";
}

// The layers panel given to the model opens from the layers popover action once the model is
// attached (until then the action stays disabled); a destroyed panel is forgotten; the model's end
// deletes the panel.
TEST_F(LayerPropertyModelTest, AttachingGivesThePanelToThePopoverAction)
{
    PopoverWidgetAction popover(nullptr);
    auto own = std::make_unique<LayerModel>(nullptr, nullptr, &selection);
    own->setLayersAction(&popover);
    // The panel has no parent and is handed to the model, which deletes it at its end. The
    // QPointer turns null when that happens, so the check does not touch a dead widget.
    auto *panel = new QWidget;
    const QPointer<QWidget> guard(panel);
    own->setPanel(panel);
    EXPECT_TRUE(panel->autoFillBackground());
    EXPECT_FALSE(popover.isEnabled()) << "before attaching";
    own->attach();
    EXPECT_EQ(popover.popoverWidget(), panel);
    EXPECT_TRUE(popover.isEnabled());
    EXPECT_EQ(popover.text(), Archive::getObject(LAYER_ARRAY_ID, firstLayer()).as<Layer>()->name);
    own.reset();
    // No event loop runs here, so a deletion that was put off with deleteLater() has to be
    // delivered by hand before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "the panel outlived its model";

    // A panel destroyed before the attach is not given.
    PopoverWidgetAction later(nullptr);
    LayerModel other(nullptr, nullptr, &selection);
    other.setLayersAction(&later);
    other.setPanel(new QWidget);
    // The test deletes the panel itself, so attach() must find no panel rather than pass on a
    // pointer to a dead one.
    delete other.panel();
    other.attach();
    EXPECT_EQ(later.popoverWidget(), nullptr);
    EXPECT_FALSE(later.isEnabled());
}

// The interface state machine: while it associates fixtures or adjusts seams and modules neither
// layer action can be used; leaving the state gives them back.
TEST_F(LayerPropertyModelTest, BusyStatesOfTheStateMachineDisableBothActions)
{
    UndoStack undoStack{12u};
    StateMachine machine(&undoStack, nullptr);
    machine.processPendingEvents();
    LayerModel busy(&machine, nullptr, &selection);
    busy.attach();
    QAction *add = busy.action(LayerModel::AddLayerAction);
    QAction *remove = busy.action(LayerModel::RemoveLayerAction);
    // Each event is processed before the next is posted, because the second may need the state
    // that the first leads to, as with associateStringEvent after addOnlineFixturesEvent.
    const auto post = [&machine](std::initializer_list<int> events) {
        for (const int event : events) {
            machine.post(event);
            machine.processPendingEvents();
        }
    };
    const auto state = [&] {
        return std::string(add->isEnabled() ? "add" : "-") + " " + (remove->isEnabled() ? "remove" : "-");
    };
    EXPECT_EQ(state(), "add remove");
    post({StateMachine::enterMirelModeEvent});
    EXPECT_EQ(state(), "- -") << "adjusting";
    post({StateMachine::exitMirelModeEvent});
    EXPECT_EQ(state(), "add remove");
    post({StateMachine::addOnlineFixturesEvent, StateMachine::associateStringEvent});
    EXPECT_EQ(state(), "- -") << "associating";
    post({StateMachine::cancelTaskEvent});
    EXPECT_EQ(state(), "add remove");
}

TEST_F(LayerPropertyModelTest, LayerIdsBeyondTheDirectoryAreIgnored)
{
    const quint32 fixture = smallProject().fixtures.at(3);
    // This fixture lies on the second layer, so with its own layer id the selection below would
    // make that layer current. With 5000 the id is passed over and the first layer stays.
    commitEdit([&] { Archive::editObject(FIXTURE_ARRAY_ID, fixture).as<Fixture>()->layerId = 5000; });
    Bitvector bits(Group::FixtureBits);
    bits.set(fixture);
    selection.selectFixtures(bits, SelectionManager::Clear | SelectionManager::Select);
    EXPECT_EQ(current(), id(firstLayer()));
    // Given directly as a created object, the same id is not passed over: it leaves the model
    // without a current layer.
    model->selectObjects({5000});
    EXPECT_EQ(current(), "4294967295");
}

} // namespace
} // namespace property_model_test
