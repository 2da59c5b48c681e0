// The main window of the unit's program driven as an operator drives it, over the simulated unit
// with the show-sized wall.
#include "management_app_local/tests/E2eWindowSupport.h"

#include "appengine/editing/UndoStack.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/settings/ZentavoPreferences.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/ArrayToolPropertyModel.h"
#include "engine_record/ToolSet.h"
#include "main_work_area/MainWidget.h"
#include "main_work_area/WorkAreaActions.h"
#include "panel_comms/tests/PanelTestNetwork.h"
#include "vortan_widgets/StateAction.h"
#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasView.h"
#include "widgets/style/ZentavoStyle.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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
    return fixtureIds().size();
}

// The committed position of the fixture.
QPointF fixturePosition(quint32 fixtureId)
{
    const auto *fixture = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>();
    return fixture ? fixture->position : QPointF(-1, -1);
}

// The window's point (in grab pixels) that shows the scene's point on the canvas.
QPoint windowPointOf(const QPointF &scenePoint)
{
    auto *view = child<CanvasView>(QStringLiteral("CanvasView"));
    return view->viewport()->mapTo(&window(), view->mapFromScene(scenePoint));
}

// The share of the fixture's area on the grab that shows the colour: the pixels 2 inside the
// outline of its item, so that the outline and its orientation corner do not count (the links
// drawn over it do).
double fixtureShare(const QImage &grab, quint32 fixtureId, const QColor &colour)
{
    const CanvasFixture *item = app().engine().toolSet->canvasScene->canvasFixture(qint32(fixtureId));
    if (!item) {
        return 0;
    }
    const QRectF scene = item->sceneBoundingRect();
    const QRect area = QRect(windowPointOf(scene.topLeft()), windowPointOf(scene.bottomRight())).adjusted(2, 2, -2, -2);
    int matching = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            matching += grab.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
        }
    }
    return area.isEmpty() ? 0 : double(matching) / (double(area.width()) * area.height());
}

// The README's pictures, written as "<name>.png" into $CORVANE_README_PICTURES when it is set (a
// relative folder, such as docs/pictures, counts from the checkout).
void keepReadmePicture(const QImage &grab, const QString &name)
{
    const QString folder = qEnvironmentVariable("CORVANE_README_PICTURES");
    if (!folder.isEmpty()) {
        const QDir pictures(QDir(QStringLiteral(CORVANE_SOURCE_DIR)).filePath(folder));
        EXPECT_TRUE(grab.save(pictures.filePath(name + QStringLiteral(".png")), "PNG")) << name.toStdString();
    }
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

// The project of that name chosen in the start page's list and opened with Open, as the operator
// opens it; returns once the work area shows it.
void openFromStartPage(const QString &name)
{
    BlankSlateWidget *start = window().startPage();
    auto *list = start->findChild<QListView *>(QStringLiteral("projectList"));
    ASSERT_NE(list, nullptr);
    const QModelIndexList listed =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchStartsWith);
    ASSERT_EQ(listed.size(), 1) << name.toStdString();
    clickItem(list, listed.first());
    grabStep(QStringLiteral("chosen"));
    clickAction(start->findChild<QAction *>(QStringLiteral("openAction")));
    ASSERT_TRUE(pumpUntil([] {
        return app().currentProject() && window().mainPage() && window().basePage() == window().mainPage()->widget() &&
            window().pageStack().empty();
    })) << name.toStdString()
        << " did not open";
}

// How the canvas view shows the canvas rectangle: whole inside the viewport, in its middle, and
// fitted (at the zoom that Zoom To Fit gives the viewport: the largest multiple of 3 percent at
// which the canvas and a margin of 20 pixels fit), as one short text.
std::string canvasFraming()
{
    auto *view = child<CanvasView>(QStringLiteral("CanvasView"));
    const auto *canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
    if (!view || !canvas) {
        return "no canvas";
    }
    const QSizeF size(canvas->capacity.resolution);
    const QRect shown = view->mapFromScene(QRectF(QPointF(0, 0), size)).boundingRect();
    const QRect port = view->viewport()->rect();
    const QPoint offset = shown.center() - port.center();
    const double factor = std::min((port.width() - 40) / size.width(), (port.height() - 40) / size.height());
    const int fitLevel = 3 * int(factor * 100 / 3);
    const int level = qRound(view->transform().m11() * 100);
    return std::string(port.contains(shown) ? "inside" : "outside") +
        (std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 2 ? " centred" : " off centre") +
        (level == fitLevel ? " fitted" : " not fitted") + " (canvas " + std::to_string(shown.x()) + "," +
        std::to_string(shown.y()) + " " + std::to_string(shown.width()) + "x" + std::to_string(shown.height()) +
        " in " + std::to_string(port.width()) + "x" + std::to_string(port.height()) + " at " + std::to_string(level) +
        " %, fitted at " + std::to_string(fitLevel) + " %)";
}

bool canvasInView()
{
    return canvasFraming().rfind("inside centred fitted", 0) == 0;
}

// The window's posted work done (layouts, the scroll bars that a new scene brings), so that the
// view is judged as it settles, not in passing.
void settle()
{
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// A project opens with its whole canvas in the middle of the canvas view, fitted to it, with no
// Zoom To Fit: a new project from the start page, the same after Edit Topology and its Finish,
// and after the project is closed and opened again from the start page's list.
TEST(E2eWindowProject, AProjectOpensWithItsCanvasInView)
{
    launched();
    createProject(QStringLiteral("In view"));
    settle();
    EXPECT_TRUE(pumpUntil(canvasInView, 5000)) << canvasFraming();
    grabStep(QStringLiteral("opened"));

    clickAction(StateMachine::editTopologyAction);
    clickAction(StateMachine::finishEditTopologyAction);
    settle();
    EXPECT_TRUE(pumpUntil(canvasInView, 5000)) << "after Edit Topology: " << canvasFraming();

    closeProject();
    openFromStartPage(QStringLiteral("In view"));
    ASSERT_FALSE(HasFatalFailure());
    settle();
    EXPECT_TRUE(pumpUntil(canvasInView, 5000)) << "reopened: " << canvasFraming();
    grabStep(QStringLiteral("reopened"));
    closeProject();
}

// From the start page as an operator: a new project; a type of the wall chosen in the library
// panel and two fixtures placed with the pointer; an array of about the wall's size (16 x 13
// cards or more, as the grid snaps) drawn by a drag and committed; each undone and redone through
// the Undo and Redo buttons; the canvas zoomed to the fixtures; in the idle select mode a placed
// fixture chosen by a click and dragged onto the grid, the move undone and redone; saved under a
// new name, closed, and opened again from the start page's list, holding what was made and with no
// warning that it comes from an earlier version. A grab of the window at each step; the grabs
// show the fixtures drawn.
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
    chooseFromLibrary(FixTemplateKey(0x02, 0x01, 0x0CA1));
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
    for (const quint32 id : fixtureIds()) {
        EXPECT_NE(tools.canvasScene->fixtureItem(qint32(id)), nullptr) << id;
    }
    // Both are drawn with the fixture fill, which the canvas behind them does not have.
    const QImage placed = grabStep(QStringLiteral("placed"));
    const QColor fill = ZentavoStyle::colours().text;
    const QColor selectedFill = ZentavoStyle::colours().highlight;
    const QPoint empty = windowPointOf(QPointF(200, 100));
    EXPECT_NE(placed.pixelColor(empty).rgb(), fill.rgb()) << "the canvas at " << empty.x() << "," << empty.y();
    for (const quint32 fixtureId : fixtureIds()) {
        EXPECT_GT(fixtureShare(placed, fixtureId, fill), 0.9) << fixtureId;
    }
    undoAndRedo(one, two);

    // An array of about the wall's size drawn by dragging over the canvas, committed, undone and redone.
    canvasDrag(QPointF(168, 384), QPointF(168 + 16 * 64 - 1, 384 + 13 * 32 - 1));
    grabStep(QStringLiteral("array-drawn"));
    clickAction(tools.arrayToolModel->action(ArrayToolPropertyModel::CommitAction));
    // One command commits the whole array: its fixtures come in one change.
    ASSERT_TRUE(pumpUntil([] { return fixtureCount() >= 2 + 16 * 13; })) << fixtureState();
    const std::string withArray = fixtureState();
    const QImage array = grabStep(QStringLiteral("array"));
    // The array's fixtures show under the links drawn over them (its first one lies under the
    // placing preview, which follows the pointer).
    const std::vector<quint32> ids = fixtureIds();
    const quint32 last = ids.back();
    for (const quint32 fixtureId : {ids[ids.size() / 2], last}) {
        EXPECT_GT(fixtureShare(array, fixtureId, fill), 0.5) << fixtureId;
    }
    undoAndRedo(two, withArray);

    // The task left with Escape, as the operator leaves it: the canvas with the wall's array, the
    // README's picture, zoomed to the fixtures through the View menu (all chosen with Select All
    // from the Edit menu, then none again with a click on the empty canvas between them).
    leaveTask();
    auto *selection = ZentavoSelectionManager::instance();
    chooseFromMenu(child<QMenu>(QStringLiteral("editMenu")), MainWidget::selectAllAction);
    ASSERT_TRUE(pumpUntil([&] {
        return selection->selection(ZentavoSelectionManager::Fixtures).count() == ids.size();
    })) << selection->selection(ZentavoSelectionManager::Fixtures).count();
    const double scaleBefore = view->transform().m11();
    chooseFromMenu(child<QMenu>(QStringLiteral("viewMenu")), CanvasView::zoomToSelectionAction());
    EXPECT_TRUE(pumpUntil([&] { return view->transform().m11() > scaleBefore; })) << view->transform().m11();
    canvasClick(QPointF(600, 300));
    ASSERT_TRUE(pumpUntil([&] { return selection->selection(ZentavoSelectionManager::Fixtures).count() == 0; }))
        << selection->selection(ZentavoSelectionManager::Fixtures).count();
    const QImage idle = grabStep(QStringLiteral("idle"));
    for (const quint32 fixtureId : {ids[2], last}) {
        EXPECT_GT(fixtureShare(idle, fixtureId, fill), 0.5) << fixtureId;
    }
    keepReadmePicture(idle, QStringLiteral("canvas-wall"));

    // In the idle select mode, the first fixture chosen by a click and dragged with Snap To Grid on
    // (from the View menu): it lands on the grid point nearest the drag's end.
    QMenu *viewMenu = child<QMenu>(QStringLiteral("viewMenu"));
    chooseFromMenu(viewMenu, ZentavoPreferences::snapToGridAction());
    ASSERT_TRUE(ZentavoPreferences::snapToGridAction()->isChecked());
    const quint32 chosen = ids.front();
    const CanvasFixture *first = tools.canvasScene->canvasFixture(qint32(chosen));
    ASSERT_NE(first, nullptr);
    const QPointF grabbed = first->sceneBoundingRect().center();
    canvasClick(grabbed);
    EXPECT_TRUE(pumpUntil([&] { return selection->isSelected(ZentavoSelectionManager::Fixtures, chosen); }));
    EXPECT_EQ(selection->selection(ZentavoSelectionManager::Fixtures).count(), 1u);
    EXPECT_TRUE(first->isSelected()) << "the canvas marks the fixture chosen";
    const QImage selectedGrab = grabStep(QStringLiteral("selected"));
    EXPECT_GT(fixtureShare(selectedGrab, chosen, selectedFill), 0.9) << "the fixture shows the selection fill";
    const auto *canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
    ASSERT_NE(canvas, nullptr);
    const double step = canvas->gridSpacing;
    const QPointF drag(135, 63);
    const QPointF before = fixturePosition(chosen);
    const QPointF after(std::round((before.x() + drag.x()) / step) * step,
                        std::round((before.y() + drag.y()) / step) * step);
    ASSERT_NE(after, before + drag) << "the drag ends off the grid, so that the snap shows";
    canvasDrag(grabbed, grabbed + drag);
    EXPECT_TRUE(pumpUntil([&] { return fixturePosition(chosen) == after; }))
        << fixturePosition(chosen).x() << "," << fixturePosition(chosen).y() << " not " << after.x() << ","
        << after.y();
    const std::string moved = fixtureState();
    EXPECT_NE(moved, withArray);
    grabStep(QStringLiteral("moved"));
    undoAndRedo(withArray, moved);
    chooseFromMenu(viewMenu, ZentavoPreferences::snapToGridAction());
    EXPECT_FALSE(ZentavoPreferences::snapToGridAction()->isChecked());

    // Saved as a new project of the library, closed, and opened again from the start page.
    answerNextTextInput(QStringLiteral("Operator saved"));
    chooseFromMenu(child<QMenu>(QStringLiteral("projectMenu")), WorkAreaActions::action(WorkAreaActions::SaveAs));
    ASSERT_TRUE(pumpUntil([] { return app().openProjectPath().endsWith(QStringLiteral("/Operator saved.zvb")); }))
        << app().openProjectPath().toStdString();
    closeProject();
    grabStep(QStringLiteral("closed"));
    openFromStartPage(QStringLiteral("Operator saved"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(app().openProjectPath().endsWith(QStringLiteral("/Operator saved.zvb")));
    EXPECT_EQ(fixtureState(), moved) << "the reopened project holds what was made";
    EXPECT_FALSE(NotificationController::contains(ManagementApp::OldProjectNotificationId))
        << "a project of this software is not one of an earlier version";
    grabStep(QStringLiteral("reopened"));
    closeProject();
}

// The start page lists a project by its file's last modification time, newest first: a project
// saved under a new name, changed (the auto-save writes its file again) and closed (the close
// writes it once more) is listed with the time of the last write, before a project whose file was
// written between the last two.
TEST(E2eWindowProject, TheStartPageListsAProjectByItsFilesLastWriteNewestFirst)
{
    launched();
    createProject(QStringLiteral("Listed between"));
    const QString between = app().openProjectPath();
    closeProject();
    createProject(QStringLiteral("Listed"));
    answerNextTextInput(QStringLiteral("Listed again"));
    chooseFromMenu(child<QMenu>(QStringLiteral("projectMenu")), WorkAreaActions::action(WorkAreaActions::SaveAs));
    ASSERT_TRUE(pumpUntil([] { return app().openProjectPath().endsWith(QStringLiteral("/Listed again.zvb")); }))
        << app().openProjectPath().toStdString();
    const QString path = app().openProjectPath();
    const QDateTime savedAs = QFileInfo(path).lastModified();
    // A fixture placed: the auto-save writes the file again; a second one, and the close writes it
    // once more.
    chooseFromLibrary(wallKeys().front());
    canvasClick(QPointF(200, 200));
    ASSERT_TRUE(pumpUntil([] { return fixtureCount() == 1; })) << fixtureState();
    ASSERT_TRUE(pumpUntil([&] { return QFileInfo(path).lastModified() != savedAs; })) << "no auto-save";
    const QDateTime autoSaved = QFileInfo(path).lastModified();
    canvasClick(QPointF(400, 200));
    ASSERT_TRUE(pumpUntil([] { return fixtureCount() == 2; })) << fixtureState();
    leaveTask();
    closeProject();
    const QDateTime closed = QFileInfo(path).lastModified();
    ASSERT_GT(autoSaved.msecsTo(closed), 2) << "the close writes the file again";
    // The other project's file written between the two (its time changed, as a write changes it).
    QFile other(between);
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        other.setFileTime(autoSaved.addMSecs(autoSaved.msecsTo(closed) / 2), QFileDevice::FileModificationTime));
    other.close();

    auto *list = window().startPage()->findChild<QListView *>(QStringLiteral("projectList"));
    ASSERT_NE(list, nullptr);
    const auto listed = [list] {
        QStringList rows;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data().toString().startsWith(QStringLiteral("Listed")))
                rows << index.data().toString() + QLatin1Char(' ') +
                        index.data(Qt::UserRole + 2).toDateTime().toString(Qt::ISODateWithMs);
        }
        return rows.join(QStringLiteral(", "));
    };
    // The three projects' files, newest first: what the list must show.
    const auto line = [](const QString &file) {
        return QFileInfo(file).fileName() + QLatin1Char(' ') +
            QFileInfo(file).lastModified().toString(Qt::ISODateWithMs);
    };
    const QString expected =
        QStringList{line(path), line(between), line(QFileInfo(path).dir().filePath(QStringLiteral("Listed.zvb")))}.join(
            QStringLiteral(", "));
    EXPECT_TRUE(pumpUntil([&] { return listed() == expected; })) << listed().toStdString();
    grabStep(QStringLiteral("listed"));
}

} // namespace
