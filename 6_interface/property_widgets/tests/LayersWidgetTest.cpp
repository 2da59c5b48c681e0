// The layers panel: its list and tool bar, the current layer sent from a selection and shown from
// the model, a panel without layers, and a rebinding; then over the real layer property model and
// command stack: picking, renaming in place (Enter keeps, Escape cancels), and the add and remove
// buttons.
#include "property_widgets/LayersWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "property_models/LayerPropertyModel.h"
#include "property_models/tests/PropertyModelTesting.h"

#include "appengine/dialogs/Dialogs.h"
#include "appengine/editing/UndoStack.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/tests/CommandHarness.h"
#include "models/LayerDelegate.h"
#include "models/LayerProxyModel.h"
#include "testing/Grabs.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/ConstArrayIterator.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <deque>
#include <memory>

#include <gtest/gtest.h>

namespace layers_widget_test {
namespace {

using panel_testing::FakePropertyModel;
using Edit = FakePropertyModel::Edit;

// Three layer rows "Top" (11), "Middle" (12) and "Bottom" (13), and an action pair.
class LayersWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each row carries its layer's id under LayerIdRole, and the panel finds rows by that id,
        // not by name or position. The item model takes ownership of the items.
        for (const auto &[name, id] : {std::pair{"Top", 11u}, {"Middle", 12u}, {"Bottom", 13u}}) {
            auto *item = new QStandardItem(QString::fromLatin1(name));
            item->setData(id, LayersWidget::LayerIdRole);
            layers.appendRow(item);
        }
        // The actions belong to the test and the fake only points to them, under the numbers 0 for
        // adding and 1 for removing.
        add.setObjectName(QStringLiteral("addLayerButton"));
        remove.setObjectName(QStringLiteral("removeLayerButton"));
        model.actions[0] = &add;
        model.actions[1] = &remove;
    }

    // The rows are passed separately from the property model, so a test can give other rows or
    // none at all.
    std::unique_ptr<LayersWidget> makePanel(QAbstractItemModel *shown)
    {
        auto panel = std::make_unique<LayersWidget>(&model, shown);
        panel->resize(300, 240);
        panel->show();
        // EXPECT and not ASSERT, because ASSERT works only in functions that return nothing.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        return panel;
    }
    // Gives -1 when the list has no current row.
    static int currentRow(const LayersWidget &panel) { return panel.list()->currentIndex().row(); }

    // The tests hold their panels in local variables, so a panel is gone before the model, rows
    // and actions it was built with.
    FakePropertyModel model{QStringLiteral("Layers")};
    QStandardItemModel layers;
    QAction add{QStringLiteral("Add")};
    QAction remove{QStringLiteral("Remove")};
};

TEST_F(LayersWidgetTest, ListAndToolBar)
{
    const auto panel = makePanel(&layers);
    ShrinkWrappedListView *list = panel->list();
    EXPECT_EQ(list->objectName(), QStringLiteral("layersList"));
    EXPECT_EQ(panel->contentWidget()->objectName(), QStringLiteral("LayersWidget"));
    EXPECT_EQ(panel->contentWidget()->windowTitle(), QStringLiteral("Form"));
    EXPECT_EQ(list->model(), &layers);
    EXPECT_TRUE(dynamic_cast<LayerDelegate *>(list->itemDelegate()));
    // A view does not take ownership of its delegate. With the list as parent, the delegate is
    // deleted along with it.
    EXPECT_EQ(list->itemDelegate()->parent(), list);
    // All three groups are checked, because a colour set for one of them alone would change as
    // soon as the window loses activation or the list is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_EQ(list->palette().color(group, QPalette::Base), QColor(Qt::transparent));
        EXPECT_EQ(list->palette().color(group, QPalette::Text), QColor(Qt::white));
    }
    EXPECT_TRUE(list->dragEnabled());
    // In an item view the drag and drop events arrive at the viewport, so that is the widget that
    // must accept them.
    EXPECT_TRUE(list->viewport()->acceptDrops());
    EXPECT_TRUE(list->showDropIndicator());
    EXPECT_EQ(list->dragDropMode(), QAbstractItemView::DragDrop);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->shrinkWrapOrientations(), Qt::Orientations(Qt::Vertical));

    // No Close; the model's two actions stand before Pin.
    EXPECT_FALSE(panel->closeAction()->isVisible());
    const QList<QAction *> bar = panel->toolBar()->actions();
    const int addAt = bar.indexOf(&add);
    const int removeAt = bar.indexOf(&remove);
    const int pinAt = bar.indexOf(panel->pinAction());
    // indexOf gives -1 for a missing action, and -1 + 1 = 0 could pass for a valid place, so
    // presence is settled before the order is compared.
    ASSERT_GE(addAt, 0);
    EXPECT_EQ(removeAt, addAt + 1);
    EXPECT_EQ(pinAt, removeAt + 1);
    EXPECT_EQ(panel->shownTitle(), QStringLiteral("Layers"));

    // Rows stand in white on the panel; nothing is selected yet.
    const QImage grab = Grabs::image(list->viewport()->grab());
    const QRect firstRow = list->visualRect(layers.index(0, 0));
    // Looks for the brightest pixel of the first row on a grey scale up to 255. Thin smoothed
    // strokes may not reach full white, so 200 is enough. The picture is saved only if the check
    // fails, as the message is not evaluated otherwise.
    int brightest = 0;
    for (int y = firstRow.top(); y <= firstRow.bottom(); ++y) {
        for (int x = firstRow.left(); x <= firstRow.right(); ++x)
            brightest = std::max(brightest, qGray(grab.pixel(x, y)));
    }
    EXPECT_GE(brightest, 200) << Grabs::keep(grab, QStringLiteral("layers_list")).toStdString();
}

TEST_F(LayersWidgetTest, SelectionSendsTheCurrentLayer)
{
    const auto panel = makePanel(&layers);
    ASSERT_TRUE(model.sets.empty()) << "binding only reads";

    // Row 1 holds id 12, and the id is what must be sent, not the row number.
    QTest::mouseClick(panel->list()->viewport(), Qt::LeftButton, {},
                      panel->list()->visualRect(layers.index(1, 0)).center());
    EXPECT_EQ(model.sets, (std::vector<Edit>{{0, QVariant(12u)}}));

    model.sets.clear();
    // This leaves the view's current index where it was, so the panel has to follow the selection
    // to notice that no layer is picked any more.
    panel->list()->clearSelection();
    EXPECT_EQ(model.sets, (std::vector<Edit>{{0, QVariant(LayersWidget::NoLayer)}}));
    // Variants with different number types can compare as equal, so the type is checked by itself:
    // "no layer" must be an unsigned number like any other id.
    EXPECT_EQ(model.sets.front().value.userType(), int(QMetaType::UInt));
}

TEST_F(LayersWidgetTest, TheModelsCurrentLayerSelectsItsRow)
{
    // A second row of layer 13 further down: the first one wins.
    auto *twin = new QStandardItem(QStringLiteral("Twin"));
    twin->setData(13u, LayersWidget::LayerIdRole);
    layers.appendRow(twin);
    // The list now has two rows with id 13, rows 2 and 3.
    const auto panel = makePanel(&layers);

    struct Case
    {
        const char *what;
        QVariant value;
        int row;
    };
    // The cases build on each other. 13 selects row 2, the first of its two; 99 and NoLayer match
    // no row and must leave the selection there. So they expect 2 only because they follow 13, and
    // reordering the table changes the results.
    const Case cases[] = {
        {"the middle layer", 12u, 1},   {"the first of two rows of one layer", 13u, 2},
        {"an id no row holds", 99u, 2}, {"no current layer", LayersWidget::NoLayer, 2},
        {"the top layer", 11u, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        model.announce(0, c.value);
        EXPECT_EQ(currentRow(*panel), c.row);
        EXPECT_EQ(panel->list()->selectionModel()->selectedIndexes().size(), 1);
    }
    // Other properties are not the panel's.
    model.announce(1, 12u);
    // The id 12 would have selected row 1, so a row still at 0 shows that property 1 was ignored.
    EXPECT_EQ(currentRow(*panel), 0);
}

TEST_F(LayersWidgetTest, TheCurrentLayerAtBindingIsSelected)
{
    // Set before the panel exists and not announced, so the row can only come from the panel's own
    // reading at binding.
    model.values[0] = 13u;
    const auto panel = makePanel(&layers);
    EXPECT_EQ(currentRow(*panel), 2);
}

TEST_F(LayersWidgetTest, WithoutLayersTheListIsEmptyAndNothingIsWritten)
{
    const auto panel = makePanel(nullptr);
    EXPECT_EQ(panel->list()->model(), nullptr);
    // There is no row to find and no selection to set, and the click lands on an empty viewport.
    // The tool bar does not depend on the rows and still has the model's actions.
    model.announce(0, 12u);
    QTest::mouseClick(panel->list()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(model.sets.empty());
    EXPECT_GE(panel->toolBar()->actions().indexOf(&add), 0);
}

TEST_F(LayersWidgetTest, LayersGoneBeforeThePanel)
{
    auto shown = std::make_unique<QStandardItemModel>();
    shown->appendRow(new QStandardItem(QStringLiteral("Only")));
    const auto panel = makePanel(shown.get());
    // The rows are deleted under the living list. The announcement after that makes the panel
    // search for a layer, and it must not reach into the deleted model.
    shown.reset();
    model.announce(0, 12u);
    EXPECT_FALSE(panel->list()->currentIndex().isValid());
}

TEST_F(LayersWidgetTest, AnotherModelBringsItsOwnActions)
{
    const auto panel = makePanel(&layers);
    FakePropertyModel other{QStringLiteral("Other")};
    QAction otherAdd{QStringLiteral("Add")};
    other.actions[0] = &otherAdd;
    other.values[0] = 12u;
    // The rebinding has to take out both old actions, although the new model brings only one, and
    // has to read the new model's current layer: 12, which is row 1 of the same rows.
    panel->setModel(&other);
    const QList<QAction *> bar = panel->toolBar()->actions();
    EXPECT_EQ(bar.indexOf(&add), -1);
    EXPECT_EQ(bar.indexOf(&remove), -1);
    // A difference of one puts the new action directly before Pin, where the old ones stood.
    EXPECT_EQ(bar.indexOf(&otherAdd) + 1, bar.indexOf(panel->pinAction()));
    EXPECT_EQ(currentRow(*panel), 1);
}

// Answers the question about a layer's fixtures with Yes and counts it.
class YesDialogs : public Dialogs
{
public:
    bool confirmDeletingLayerFixtures(QWidget *) override
    {
        ++asked;
        return true;
    }
    int asked = 0;
};

// Joins the panel to the real property model, with the harness providing the project and the
// command stack. The test plays the part of the application, passing on array changes and
// answering dialogs.
class LayersOnTheRealModelTest : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        // Comes first, because the model and panel built below show the layers of the project that
        // the harness sets up.
        CommandHarnessTest::SetUp();
        Dialogs::install(&dialogs);
        model = std::make_unique<LayerPropertyModel>(nullptr, nullptr, &selection);
        // Watches the proxy through the whole test and checks after its changes that rows, indexes
        // and signals fit together.
        tester = std::make_unique<QAbstractItemModelTester>(model->layerProxyModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Hands each change of the layer array on to the model, which therefore keeps up with the
        // commands run later. It is made before attach() so that no change is missed, and it
        // captures this, so it may not outlive the model.
        follower = std::make_unique<property_model_test::ArrayFollower>(
            LAYER_ARRAY_ID, [this](const Archive::ArrayChangeSignal &change) { model->layersChanged(change); });
        model->attach();
        panel = std::make_unique<LayersWidget>(model.get(), model->layerProxyModel());
        panel->resize(300, 240);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    // Undoes SetUp from the outside in: the panel shows the model's rows, the follower calls into
    // the model, and the tester watches its proxy, so all three go before the model.
    void TearDown() override
    {
        panel.reset();
        follower.reset();
        tester.reset();
        model.reset();
        // The installed pointer leads to a member of this fixture, so it is withdrawn before the
        // object ends.
        Dialogs::install(nullptr);
        CommandHarnessTest::TearDown();
    }

    QAbstractItemModel *rows() const { return model->layerProxyModel(); }
    // Searches by id because a layer's row shifts as others come and go. Gives -1 when no row
    // holds it, which the removal test uses as proof that the layer is gone.
    int rowOf(quint32 layer) const
    {
        for (int row = 0; row < rows()->rowCount(); ++row) {
            if (rows()->index(row, 0).data(LayersWidget::LayerIdRole).toUInt() == layer)
                return row;
        }
        return -1;
    }
    // visualRect is in the viewport's coordinates, so these points suit only clicks sent to the
    // viewport.
    QPoint centreOf(int row) const { return panel->list()->visualRect(rows()->index(row, 0)).center(); }
    // Reads the stored object and not the row's text, which may carry the " (Current)" ending.
    // "<gone>" keeps a missing layer apart from one with an empty name.
    static QString nameOf(quint32 layer)
    {
        const auto *stored = Archive::getObject(LAYER_ARRAY_ID, layer).as<Layer>();
        return stored ? stored->name : QStringLiteral("<gone>");
    }
    // The open editor; a closed one stays hidden until its deferred deletion.
    QLineEdit *shownEditor() const
    {
        // The editor that a view opens is a child of its viewport. More than one can be there at a
        // time, hence the test for visibility.
        for (QLineEdit *editor : panel->list()->viewport()->findChildren<QLineEdit *>()) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }
    QLineEdit *openEditor(int row)
    {
        // A double click as a mouse gives it: press and release, then the second press.
        QTest::mouseClick(panel->list()->viewport(), Qt::LeftButton, {}, centreOf(row));
        QTest::mouseDClick(panel->list()->viewport(), Qt::LeftButton, {}, centreOf(row));
        QLineEdit *editor = shownEditor();
        // Selects the old name so that typing replaces it. If no editor opened, null is passed on
        // and the caller's assertion reports it.
        if (editor)
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        return editor;
    }
    // Clicks the button that the tool bar made for the action instead of triggering the action, so
    // the tool bar is part of the test.
    void clickButton(QAction *action)
    {
        auto *button = qobject_cast<QToolButton *>(panel->toolBar()->widgetForAction(action));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Declared before the model, which is given a pointer to the selection, so both outlast it.
    YesDialogs dialogs;
    ZentavoSelectionManager selection{nullptr, nullptr};
    std::unique_ptr<LayerPropertyModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<property_model_test::ArrayFollower> follower;
    std::unique_ptr<LayersWidget> panel;
};

TEST_F(LayersOnTheRealModelTest, PickingARowMakesItsLayerCurrent)
{
    const quint32 first = smallProject().firstLayer;
    const quint32 second = smallProject().secondLayer;
    // Nothing has been clicked yet: the first layer is current from the start and its row is
    // selected.
    EXPECT_EQ(panel->list()->currentIndex().row(), rowOf(first));

    QTest::mouseClick(panel->list()->viewport(), Qt::LeftButton, {}, centreOf(rowOf(second)));
    EXPECT_EQ(model->currentLayer(), second);
    // The ending in the row's text has to move with the current layer, so the old row is checked
    // for having lost it.
    EXPECT_TRUE(rows()->index(rowOf(second), 0).data().toString().endsWith(QStringLiteral(" (Current)")));
    EXPECT_FALSE(rows()->index(rowOf(first), 0).data().toString().endsWith(QStringLiteral(" (Current)")));

    // From the model's side: the row follows.
    ASSERT_TRUE(model->setValue(LayerPropertyModel::CurrentLayer, uint(first)));
    EXPECT_EQ(panel->list()->currentIndex().row(), rowOf(first));
    EXPECT_EQ(model->currentLayer(), first);
}

TEST_F(LayersOnTheRealModelTest, RenamingInPlace)
{
    const quint32 second = smallProject().secondLayer;
    // The count is compared with later ones. It must be the same after Escape, even though the
    // click in openEditor has made the layer current, so picking a layer puts no command on the
    // stack.
    const int before = harness.stack().count();

    QLineEdit *editor = openEditor(rowOf(second));
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, QStringLiteral("Roof"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(shownEditor(), nullptr);
    // The layer had no name at the start, so an empty string means that the typed "Roof" was
    // dropped.
    EXPECT_EQ(nameOf(second), QString());
    EXPECT_EQ(harness.stack().count(), before);

    // F2 on the current row opens the editor too.
    ASSERT_EQ(panel->list()->currentIndex().row(), rowOf(second));
    // The key goes to the list and not to an editor, as Escape has closed that one.
    QTest::keyClick(panel->list(), Qt::Key_F2);
    editor = shownEditor();
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Roof"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits on Enter through a queued call.
    QCoreApplication::processEvents();
    EXPECT_EQ(nameOf(second), QStringLiteral("Roof"));
    // Exactly one more command: the whole rename is a single step to undo.
    EXPECT_EQ(harness.stack().count(), before + 1);
    // The ending belongs to the displayed text only; the stored name above is plain "Roof".
    EXPECT_EQ(rows()->index(rowOf(second), 0).data().toString(), QStringLiteral("Roof (Current)"));
}

TEST_F(LayersOnTheRealModelTest, AddAndRemoveButtonsReachTheModel)
{
    clickButton(model->action(LayerPropertyModel::AddLayerAction));
    // The small project starts with two layers, so the new one makes three.
    ASSERT_EQ(rows()->rowCount(), 3);
    // The application forwards the creation event; here the test does.
    Archive::ObjectId newest = Archive::INVALID_OBJECT;
    Archive::ConstArrayIterator all = Archive::ConstArrayIterator::committed(LAYER_ARRAY_ID);
    // Keeps overwriting the id until the iterator runs out, which leaves the last layer it gives.
    // That one is selected in the model to make it current.
    while (all.next())
        newest = all.id();
    model->selectObjects({newest});
    EXPECT_EQ(panel->list()->currentIndex().row(), rowOf(newest));

    // The new layer is empty: removed without a question, and the first layer is current again.
    clickButton(model->action(LayerPropertyModel::RemoveLayerAction));
    EXPECT_EQ(rows()->rowCount(), 2);
    EXPECT_EQ(rowOf(newest), -1);
    EXPECT_EQ(dialogs.asked, 0);
    EXPECT_EQ(model->currentLayer(), smallProject().firstLayer);
    EXPECT_EQ(panel->list()->currentIndex().row(), rowOf(smallProject().firstLayer));

    // A layer with fixtures goes after the question.
    clickButton(model->action(LayerPropertyModel::RemoveLayerAction));
    EXPECT_EQ(dialogs.asked, 1);
    EXPECT_EQ(rows()->rowCount(), 1);
    EXPECT_EQ(model->currentLayer(), smallProject().secondLayer);
    EXPECT_EQ(panel->list()->currentIndex().row(), 0);
}

} // namespace
} // namespace layers_widget_test
