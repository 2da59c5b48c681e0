// The main window of the unit's program driven as an operator drives it, over the simulated unit
// with the show-sized wall.
#include "main/management_app_local/tests/E2eWindowSupport.h"

#include "appengine/editing/UndoStack.h"
#include "appengine/engine/ToolSet.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/ArrayToolPropertyModel.h"
#include "appengine/tools/FixturePainter.h"
#include "panel_comms/tests/PanelTestNetwork.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasView.h"
#include "widgets/devices/FixtureTypesWidgetDelegate.h"
#include "widgets/main_work_area/WorkAreaActions.h"
#include "widgets/property_widgets/AddFixtureWidget.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace e2e_window;

// The project's fixtures as "<template>@<x>,<y>" in id order, so that one failure shows them all.
std::string fixtureState()
{
    std::string text;
    for (auto fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); fixtures.next();) {
        if (const auto *fixture = fixtures.object().as<Fixture>()) {
            text += (text.empty() ? "" : " ") + std::to_string(fixture->templateId) + "@" +
                std::to_string(qRound(fixture->position.x())) + "," + std::to_string(qRound(fixture->position.y()));
        }
    }
    return text;
}

size_t fixtureCount()
{
    size_t count = 0;
    for (auto fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); fixtures.next();) {
        count += fixtures.object().as<Fixture>() ? 1 : 0;
    }
    return count;
}

// Undo, then redo, each through its button, each followed by the state it must bring back.
void undoAndRedo(const std::string &before, const std::string &after)
{
    clickAction(UndoStack::undoAction);
    EXPECT_TRUE(pumpUntil([&] { return fixtureState() == before; })) << "undo: " << fixtureState();
    clickAction(UndoStack::redoAction);
    EXPECT_TRUE(pumpUntil([&] { return fixtureState() == after; })) << "redo: " << fixtureState();
}

// Answers the next modal dialog of the window (the one-line text input of Save As): the text typed
// into its line edit and Return, from the event loop that the dialog runs.
void answerNextTextInput(const QString &text)
{
    auto *timer = new QTimer(&window());
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *edit = modal ? modal->findChild<QLineEdit *>() : nullptr;
        if (!edit || !edit->isVisible()) {
            return;
        }
        timer->stop();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        timer->deleteLater();
    });
    timer->start();
}

// From the start page as an operator: a new project; a type of the wall chosen in the library
// panel and two fixtures placed with the pointer; an array of about the wall's size (16 x 13
// cards or more, as the grid snaps) drawn by a drag and committed; each undone and redone through
// the Undo and Redo buttons; saved under a new name, closed, and opened again from the start
// page's list, holding what was made. A grab of the window at each step.
TEST(E2eWindowProject, AnOperatorMakesSavesAndReopensAProject)
{
    launched();
    grabStep(QStringLiteral("start-page"));
    createProject(QStringLiteral("Operator"));
    grabStep(QStringLiteral("new-project"));
    ToolSet &tools = *app().engine().toolSet;
    auto *view = child<CanvasView>(QStringLiteral("CanvasView"));
    ASSERT_NE(view, nullptr);
    // At the display's size the canvas tool bar keeps the zoom buttons behind its extension: the
    // View menu has them.
    chooseFromMenu(child<QMenu>(QStringLiteral("viewMenu")), CanvasView::zoomToFitAction());

    // The library panel: the wall's first type chosen in its tree.
    clickAction(StateMachine::addFixturesFromLibraryAction);
    auto *library = child<AddFixtureWidget>(QStringLiteral("AddFixtureWidget"));
    ASSERT_TRUE(library);
    ASSERT_TRUE(pumpUntil([&] { return library->isVisible(); }));
    QTreeView *tree = library->delegate()->treeView();
    const QModelIndexList found =
        tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Panel 0ca10102"), 1,
                             Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.first()).center());
    ASSERT_TRUE(
        pumpUntil([&] { return tools.fixturePainter->activeTemplateKey() == FixTemplateKey(0x02, 0x01, 0x0CA1); }));
    grabStep(QStringLiteral("library"));

    // Two fixtures placed with the pointer; the second undone and redone.
    ASSERT_EQ(fixtureCount(), 0u) << fixtureState();
    canvasClick(QPointF(200, 200));
    ASSERT_TRUE(pumpUntil([] { return fixtureCount() == 1; })) << fixtureState();
    const std::string one = fixtureState();
    canvasClick(QPointF(400, 200));
    ASSERT_TRUE(pumpUntil([] { return fixtureCount() == 2; })) << fixtureState();
    const std::string two = fixtureState();
    // The canvas holds an item for each fixture.
    for (auto fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); fixtures.next();) {
        if (fixtures.object().as<Fixture>()) {
            EXPECT_NE(tools.canvasScene->fixtureItem(qint32(fixtures.id())), nullptr) << fixtures.id();
        }
    }
    grabStep(QStringLiteral("placed"));
    undoAndRedo(one, two);

    // An array of about the wall's size drawn by dragging over the canvas, committed, undone and redone.
    canvasDrag(QPointF(168, 384), QPointF(168 + 16 * 64 - 1, 384 + 13 * 32 - 1));
    grabStep(QStringLiteral("array-drawn"));
    clickAction(tools.arrayToolModel->action(ArrayToolPropertyModel::CommitAction));
    // One command commits the whole array: its fixtures come in one change.
    ASSERT_TRUE(pumpUntil([] { return fixtureCount() >= 2 + 16 * 13; })) << fixtureState();
    const std::string withArray = fixtureState();
    grabStep(QStringLiteral("array"));
    undoAndRedo(two, withArray);

    // The task left with Escape, as the operator leaves it.
    leaveTask();
    grabStep(QStringLiteral("idle"));

    // Saved as a new project of the library, closed, and opened again from the start page.
    answerNextTextInput(QStringLiteral("Operator saved"));
    chooseFromMenu(child<QMenu>(QStringLiteral("projectMenu")), WorkAreaActions::action(WorkAreaActions::SaveAs));
    ASSERT_TRUE(pumpUntil([] { return app().openProjectPath().endsWith(QStringLiteral("/Operator saved.zvb")); }))
        << app().openProjectPath().toStdString();
    closeProject();
    grabStep(QStringLiteral("closed"));
    BlankSlateWidget *start = window().startPage();
    auto *list = start->findChild<QListView *>(QStringLiteral("projectList"));
    ASSERT_NE(list, nullptr);
    const QModelIndexList saved = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                       QStringLiteral("Operator saved"), 1, Qt::MatchStartsWith);
    ASSERT_EQ(saved.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(saved.first()).center());
    grabStep(QStringLiteral("chosen"));
    clickAction(start->findChild<QAction *>(QStringLiteral("openAction")));
    ASSERT_TRUE(pumpUntil([] {
        return app().currentProject() && window().mainPage() && window().basePage() == window().mainPage()->widget() &&
            window().pageStack().empty();
    }));
    EXPECT_TRUE(app().openProjectPath().endsWith(QStringLiteral("/Operator saved.zvb")));
    EXPECT_EQ(fixtureState(), withArray) << "the reopened project holds what was made";
    grabStep(QStringLiteral("reopened"));
    closeProject();
}

} // namespace
