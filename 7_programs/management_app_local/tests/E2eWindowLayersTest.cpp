// The layers as the operator meets them in the work area: the layers button of the canvas's right
// tool bar ("Layer 1", "Create, delete and manage layers") opens the layers panel, in which a layer
// is added with the panel's button, renamed in place, hidden with its check box (its fixtures leave
// the canvas and the selection) and removed with the panel's button (the question about its
// fixtures answered); each step is undone with Ctrl+Z and redone with Ctrl+Shift+Z, the stored
// layers compared after each. A grab of the window at each probe point.
#include "management_app_local/tests/E2eWindowSupport.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "engine_record/ToolSet.h"
#include "main_work_area/MainWidget.h"
#include "property_widgets/LayersWidget.h"
#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasView.h"
#include "widgets/dialogs/ZentavoMessageBox.h"
#include "widgets/tests/FileBrowserTesting.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/ConstArrayIterator.h"
#include "vortan_widgets/Popover.h"
#include "vortan_widgets/PopoverWidgetAction.h"
#include "vortan_widgets/ShrinkWrappedListView.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace e2e_window;

// The project's layers as stored, top of the stack first: "<name> <shown|hidden> <fixtures>",
// then the number of fixtures of the project, so that one failure shows the whole state.
std::string storedLayers()
{
    std::vector<std::pair<qint32, std::string>> rows;
    for (auto layers = Archive::ConstArrayIterator::committed(LAYER_ARRAY_ID); layers.next();) {
        if (const auto *layer = layers.object().as<Layer>()) {
            rows.emplace_back(layer->index,
                              layer->name.toStdString() + (layer->visible ? " shown " : " hidden ") +
                                  std::to_string(layer->fixtures.size()));
        }
    }
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::string text;
    for (const auto &[index, row] : rows) {
        text += row + " | ";
    }
    return text + std::to_string(fixtureIds().size()) + " fixtures";
}

// The id of the stored layer of that name; the directory's capacity when there is none.
quint32 layerNamed(const QString &name)
{
    for (auto layers = Archive::ConstArrayIterator::committed(LAYER_ARRAY_ID); layers.next();) {
        const auto *layer = layers.object().as<Layer>();
        if (layer && layer->name == name) {
            return quint32(layers.id());
        }
    }
    return 999;
}

class E2eWindowLayers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        if (HasFatalFailure()) {
            return;
        }
        createProject(QStringLiteral("Layers"));
    }
    void TearDown() override
    {
        if (app().currentProject()) {
            Popover::closeAll();
            closeProject();
        }
    }

    LayersWidget *panel() const { return qobject_cast<LayersWidget *>(MainWidget::layersAction->popoverWidget()); }
    ShrinkWrappedListView *list() const { return panel()->list(); }
    QModelIndex rowOf(quint32 layer) const
    {
        const QAbstractItemModel *rows = list()->model();
        for (int row = 0; row < rows->rowCount(); ++row) {
            if (rows->index(row, 0).data(LayersWidget::LayerIdRole).toUInt() == layer) {
                return rows->index(row, 0);
            }
        }
        return QModelIndex();
    }
    std::string shownRows() const
    {
        std::string text;
        const QAbstractItemModel *rows = list()->model();
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QModelIndex index = rows->index(row, 0);
            text += (row ? " | " : "") + index.data().toString().toStdString() +
                (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? " [x]" : " [ ]");
        }
        return text;
    }

    // The rows' names and check boxes, top first.
    std::string checks() const
    {
        std::string text;
        const QAbstractItemModel *rows = list()->model();
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QModelIndex index = rows->index(row, 0);
            text += (row ? " | " : "") + index.data(Qt::EditRole).toString().toStdString() +
                (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? " [x]" : " [ ]");
        }
        return text;
    }

    // The layers button of the tool bar clicked: the panel opens in its popover.
    void openPanel()
    {
        ASSERT_NE(MainWidget::layersAction, nullptr);
        EXPECT_TRUE(showsItsPicture(buttonOf(MainWidget::layersAction))) << "the layers button has no picture";
        clickAction(MainWidget::layersAction);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(panel(), nullptr) << "the layers button has no panel";
        ASSERT_TRUE(pumpUntil([&] { return panel()->isVisible(); }, 10000)) << "the layers panel did not open";
    }
    // Whether the button shows its picture (its icon's file is there).
    static bool showsItsPicture(const QToolButton *button)
    {
        return button && !button->icon().isNull() && !button->icon().pixmap(button->iconSize()).isNull();
    }
    // A button of the panel's tool bar, as the operator clicks it.
    void clickPanelButton(int action)
    {
        QAction *shown = panel()->model()->action(action);
        ASSERT_NE(shown, nullptr);
        auto *button = qobject_cast<QToolButton *>(panel()->toolBar()->widgetForAction(shown));
        ASSERT_TRUE(button && button->isVisible() && button->isEnabled()) << shown->objectName().toStdString();
        EXPECT_TRUE(showsItsPicture(button)) << shown->objectName().toStdString() << " is a blank button";
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A key as the operator's keyboard gives it: to the widget that has the focus.
    static void key(const QKeySequence &sequence)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keySequence(focus ? focus : static_cast<QWidget *>(&window()), sequence);
    }
    // Waits for the stored layers; false, with the state that showed, after the time.
    static ::testing::AssertionResult stored(const std::string &expected)
    {
        if (pumpUntil([&] { return storedLayers() == expected; }, 10000)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "stored " << storedLayers() << ", not " << expected;
    }
    // Ctrl+Z gives back the state before the step, Ctrl+Shift+Z the state after it.
    void undoAndRedo(const std::string &before, const std::string &after, const char *step)
    {
        SCOPED_TRACE(step);
        key(QKeySequence(Qt::CTRL | Qt::Key_Z));
        EXPECT_TRUE(stored(before)) << "undone";
        key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        EXPECT_TRUE(stored(after)) << "redone";
    }
    // The check box of the layer's row, clicked where the style draws it.
    void clickCheckBox(quint32 layer)
    {
        const QModelIndex index = rowOf(layer);
        ASSERT_TRUE(index.isValid());
        QStyleOptionViewItem option;
        option.initFrom(list());
        option.rect = list()->visualRect(index);
        option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = index.data().toString();
        const QRect box = list()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list());
        ASSERT_TRUE(box.isValid());
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, box.center());
    }
    // Two of the wall's fixtures placed on the canvas, the task left and both chosen.
    void placeTwoFixtures()
    {
        ASSERT_FALSE(wallKeys().empty()) << "no wall card type";
        placeFixtures(wallKeys().front(), {QPointF(200, 200), QPointF(600, 200)});
        ASSERT_FALSE(HasFatalFailure());
        auto *view = child<CanvasView>(QStringLiteral("CanvasView"));
        ASSERT_NE(view, nullptr);
        QTest::keySequence(view->viewport(), QKeySequence::SelectAll);
        ASSERT_TRUE(pumpUntil([] { return chosenFixtures() == 2; }, 10000)) << chosenFixtures();
    }
    static int chosenFixtures()
    {
        int chosen = 0;
        for (const quint32 fixture : fixtureIds()) {
            chosen +=
                ZentavoSelectionManager::instance()->isSelected(ZentavoSelectionManager::Fixtures, fixture) ? 1 : 0;
        }
        return chosen;
    }
    // How many of the project's fixtures the canvas shows.
    static int fixturesOnTheCanvas()
    {
        int shown = 0;
        for (const quint32 fixture : fixtureIds()) {
            const CanvasFixture *item = app().engine().toolSet->canvasScene->canvasFixture(qint32(fixture));
            shown += item && item->isVisible() ? 1 : 0;
        }
        return shown;
    }
};

TEST_F(E2eWindowLayers, TheLayersButtonOpensThePanelInWhichLayersAreAddedRenamedHiddenAndRemoved)
{
    ASSERT_FALSE(HasFatalFailure());
    placeTwoFixtures();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(MainWidget::layersAction->text().toStdString(), "Layer 1");
    const std::string opened = "Layer 1 shown 2 | 2 fixtures";
    ASSERT_TRUE(stored(opened));

    openPanel();
    ASSERT_FALSE(HasFatalFailure());
    grabStep(QStringLiteral("panel-open"));
    EXPECT_EQ(shownRows(), "Layer 1 (Current) [x]");
    EXPECT_EQ(panel()->shownTitle().toStdString(), "Layers");

    // Added with the panel's button: the new layer goes on top and becomes current.
    clickPanelButton(LayersWidget::AddLayerAction);
    const std::string added = "Layer 2 shown 0 | Layer 1 shown 2 | 2 fixtures";
    ASSERT_TRUE(stored(added));
    EXPECT_TRUE(pumpUntil([&] { return shownRows() == "Layer 2 (Current) [x] | Layer 1 [x]"; }, 10000)) << shownRows();
    EXPECT_EQ(MainWidget::layersAction->text().toStdString(), "Layer 2");
    grabStep(QStringLiteral("added"));
    undoAndRedo(opened, added, "add");
    const quint32 second = layerNamed(QStringLiteral("Layer 2"));
    const quint32 first = layerNamed(QStringLiteral("Layer 1"));
    ASSERT_TRUE(rowOf(second).isValid() && rowOf(first).isValid()) << shownRows();

    // Renamed in place: a double click on its row, the new name typed and Enter.
    const QPoint secondRow = list()->visualRect(rowOf(second)).center();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, secondRow);
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, secondRow);
    QLineEdit *editor = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
            for (QLineEdit *open : list()->viewport()->findChildren<QLineEdit *>()) {
                if (open->isVisible()) {
                    editor = open;
                }
            }
            return editor != nullptr;
        },
        10000))
        << "no editor opened on the row";
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Front"));
    QTest::keyClick(editor, Qt::Key_Return);
    const std::string renamed = "Front shown 0 | Layer 1 shown 2 | 2 fixtures";
    ASSERT_TRUE(stored(renamed));
    EXPECT_TRUE(pumpUntil([&] { return shownRows() == "Front (Current) [x] | Layer 1 [x]"; }, 10000)) << shownRows();
    EXPECT_EQ(MainWidget::layersAction->text().toStdString(), "Front");
    grabStep(QStringLiteral("renamed"));
    undoAndRedo(added, renamed, "rename");

    // Layer 1 hidden with its check box: its fixtures leave the canvas and the selection.
    ASSERT_EQ(fixturesOnTheCanvas(), 2);
    ASSERT_EQ(chosenFixtures(), 2);
    clickCheckBox(first);
    ASSERT_FALSE(HasFatalFailure());
    const std::string hidden = "Front shown 0 | Layer 1 hidden 2 | 2 fixtures";
    ASSERT_TRUE(stored(hidden));
    EXPECT_TRUE(pumpUntil([] { return fixturesOnTheCanvas() == 0; }, 10000)) << fixturesOnTheCanvas();
    EXPECT_EQ(chosenFixtures(), 0) << "hidden fixtures stayed chosen";
    EXPECT_TRUE(pumpUntil([&] { return checks() == "Front [x] | Layer 1 [ ]"; }, 10000)) << checks();
    grabStep(QStringLiteral("hidden"));
    key(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_TRUE(stored(renamed)) << "hiding undone";
    EXPECT_TRUE(pumpUntil([] { return fixturesOnTheCanvas() == 2; }, 10000))
        << "shown again: " << fixturesOnTheCanvas();
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_TRUE(stored(hidden)) << "hiding redone";
    EXPECT_TRUE(pumpUntil([] { return fixturesOnTheCanvas() == 0; }, 10000))
        << "hidden again: " << fixturesOnTheCanvas();
    // Shown again with its check box.
    clickCheckBox(first);
    ASSERT_TRUE(stored(renamed));
    EXPECT_TRUE(pumpUntil([] { return fixturesOnTheCanvas() == 2; }, 10000)) << fixturesOnTheCanvas();

    // Layer 1 (with the fixtures) removed with the panel's button after the question, answered
    // Yes: the layer and its fixtures go; Front stays and becomes current.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(rowOf(first)).center());
    ASSERT_TRUE(pumpUntil([&] { return shownRows().find("Layer 1 (Current)") != std::string::npos; }, 10000))
        << shownRows();
    const auto question = std::make_shared<QString>();
    file_browser_testing::answerModal<ZentavoMessageBox>([question](ZentavoMessageBox *box) {
        *question =
            box->windowTitle() + QStringLiteral(": ") + box->findChild<QLabel *>(QStringLiteral("messageText"))->text();
        QPushButton *yes = box->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Yes);
        if (!yes) {
            ADD_FAILURE() << "the question has no Yes";
            box->reject();
            return;
        }
        QTest::mouseClick(yes, Qt::LeftButton);
    });
    clickPanelButton(LayersWidget::RemoveLayerAction);
    const std::string removed = "Front shown 0 | 0 fixtures";
    ASSERT_TRUE(stored(removed));
    EXPECT_EQ(question->toStdString(),
              "Layer contains fixtures: Deleting this layer will delete fixtures on this layer. Proceed?");
    EXPECT_EQ(MainWidget::layersAction->text().toStdString(), "Front");
    // The last layer cannot be removed.
    EXPECT_FALSE(panel()->model()->action(LayersWidget::RemoveLayerAction)->isEnabled());
    grabStep(QStringLiteral("removed"));
    // The offscreen platform leaves the activation on the question that closed: the keys reach the
    // window again once it is active (as the other window cases keep it).
    window().activateWindow();
    ASSERT_TRUE(pumpUntil([] { return QApplication::activeWindow() == &window(); }, 10000));
    undoAndRedo(renamed, removed, "remove");
    key(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_TRUE(stored(renamed)) << "the removal undone once more";
    EXPECT_TRUE(pumpUntil([] { return fixturesOnTheCanvas() == 2; }, 10000)) << fixturesOnTheCanvas();

    // Closed (the answer's click outside it closed it), the panel opens again from the button.
    Popover::closeAll();
    ASSERT_TRUE(pumpUntil([&] { return !panel()->isVisible(); }, 10000));
    openPanel();
    EXPECT_EQ(checks(), "Front [x] | Layer 1 [x]");
    grabStep(QStringLiteral("open-again"));
}

} // namespace
