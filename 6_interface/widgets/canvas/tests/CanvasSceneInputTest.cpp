// Mouse, keyboard and view events sent into a real canvas view's viewport (or, for keys, to the
// scene), with the scene's monotonic clock injected.
#include "widgets/canvas/tests/CanvasDragProject.h"

#include "widgets/canvas/CanvasTransformController.h"
#include "widgets/canvas/CanvasView.h"
#include "widgets/canvas/CanvasViewEvents.h"

#include "appengine/actions/ActionManager.h"
#include "topology/FixtureTopology.h"
#include "zentavo_objects/GuiState.h"
#include "zentavo_objects/VideoProperties.h"

#include "testing/Grabs.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

using canvas_drag_test::DragProject;

namespace {

// Fixtures are 40 x 40; a point inside fixture n placed at p is p + (20, 20).
struct InputView
{
    // Members are destroyed in reverse order, so the view and the controller go before the project
    // whose scene and engine they use. Keep the project first.
    DragProject project;
    CanvasTransformController controller;
    std::unique_ptr<CanvasView> view;
    // The time in milliseconds that the scene reads. It stands still unless a test or click()
    // advances it, so double-click timing doesn't depend on how fast the test runs.
    qint64 now = 100000;

    explicit InputView(const std::function<void(CanvasProperties &)> &canvas = {}) : project(canvas)
    {
        project.database.add(MISC_ARRAY_ID, std::make_unique<GuiState>(), guiStateRef.objectId);
        project.database.add(MISC_ARRAY_ID, std::make_unique<VideoProperties>(), videoPropertiesRef.objectId);
        // The lambda reads now at the moment of the call, so a later change to now takes effect at
        // once. It captures this; the unique_ptr member keeps the struct from being copied, so the
        // pointer stays valid.
        project.record().monotonicClock = [this] { return now; };
        controller.setZoomRange(15, 800);
        controller.setZoomStep(3);
        controller.setZoomLevel(100);
        view = std::make_unique<CanvasView>(project.engine);
        view->setTransformController(&controller);
        view->resize(800, 600);
    }
    // The view lets go of the scene and is destroyed here, while the project that holds the scene
    // still exists.
    ~InputView()
    {
        view->setCanvasScene(nullptr);
        view.reset();
    }

    CanvasScenePrivate &record() { return project.record(); }

    // Puts the project on screen and ends with the scene knowing its view. The tests set up
    // fixtures, groups and wiring before calling it and select afterwards. Events are processed
    // once after the scene is attached and again after centring, so that layout and scrolling have
    // settled before a test maps a scene point to a pixel.
    void show()
    {
        project.load();
        view->show();
        view->setCanvasScene(project.scene.get());
        QApplication::processEvents();
        controller.setCenter(QPointF(300, 200));
        QApplication::processEvents();
        // The pointer comes over the view: the scene takes it as its view.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(view.get(), &enter);
    }

    // The result is a whole viewport pixel, so mapping it back to the scene can miss the original
    // point by a fraction. Tests that compare positions after a drag allow for that.
    QPoint at(const QPointF &scenePos) const { return view->mapFromScene(scenePos); }

    // Builds one event and delivers it synchronously to the viewport, where a graphics view
    // receives its mouse input. As in Qt's own events, button is the one that changed and buttons
    // are those held after the change: a press includes its button, a release leaves it out, and a
    // move has no changed button.
    void mouse(QEvent::Type type, const QPointF &scenePos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint local = at(scenePos);
        QMouseEvent event(type, local, view->viewport()->mapToGlobal(local), button, buttons, modifiers);
        QApplication::sendEvent(view->viewport(), &event);
    }
    void press(const QPointF &p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, p, button, button, m);
    }
    void moveTo(const QPointF &p, Qt::MouseButtons held = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mouse(QEvent::MouseMove, p, Qt::NoButton, held, m);
    }
    // Reports no button as still held, so it suits the end of a one-button gesture. A release
    // during a chord has to go through mouse() with the remaining buttons.
    void release(const QPointF &p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonRelease, p, button, Qt::NoButton, m);
    }
    void click(const QPointF &p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(p, button, m);
        release(p, button, m);
        // Clicks of a table are far apart in time: none counts as a double click.
        now += 10000;
    }
    // Goes straight to the scene, so neither keyboard focus nor an active window is needed, and
    // the key handling of the view is bypassed.
    void key(int code, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, code, m);
        QApplication::sendEvent(project.scene.get(), &event);
        QKeyEvent up(QEvent::KeyRelease, code, m);
        QApplication::sendEvent(project.scene.get(), &up);
    }

    // Reads the application-wide selection manager rather than the items, and returns an ordered
    // set so that comparisons don't depend on the order of selection.
    std::set<quint32> selectedFixtures() const
    {
        std::set<quint32> ids;
        for (const quint32 id : ZentavoSelectionManager::instance()->selection(ZentavoSelectionManager::Fixtures))
            ids.insert(id);
        return ids;
    }
    // Groups are a selection kind of their own. Checking both kinds shows that selecting a group
    // leaves no fixture ids selected, and the reverse.
    std::set<quint32> selectedGroups() const
    {
        std::set<quint32> ids;
        for (const quint32 id : ZentavoSelectionManager::instance()->selection(ZentavoSelectionManager::Groups))
            ids.insert(id);
        return ids;
    }
};

// The centre of a fixture, 20 away from each edge, so rounding to a pixel can't move a press off
// the fixture.
const QPointF Inside(20, 20);

// Three ungrouped fixtures in a row and a group of two below them.
void addRowAndGroup(DragProject &project)
{
    project.addFixture(1, QPointF(100, 100));
    project.addFixture(2, QPointF(200, 100));
    project.addFixture(3, QPointF(300, 100));
    // Membership is written on both sides: fixtures 4 and 5 carry group id 7, and the group lists
    // them.
    project.addFixture(4, QPointF(100, 300), 0, 7);
    project.addFixture(5, QPointF(200, 300), 0, 7);
    project.addGroup(7, {4, 5});
}

} // namespace

TEST(CanvasSceneInput, ClickSelection)
{
    struct Row
    {
        const char *name;
        // Fixture ids selected before the click. The two sets at the end of the row are the whole
        // selection expected afterwards, not a difference.
        std::set<quint32> before;
        QPointF point;
        Qt::KeyboardModifiers modifiers;
        std::set<quint32> fixtures;
        std::set<quint32> groups;
    };
    // The points come from addRowAndGroup(): (200, 100) + Inside is (220, 120), the centre of
    // fixture 2, and (100, 300) + Inside is the centre of fixture 4, a member of group 7. The
    // point (600, 500) is empty, as the fixtures reach no further than x 340 and y 340.
    const Row rows[] = {
        {"a click on a selected fixture shrinks the selection to it",
         {1, 2, 3},
         QPointF(200, 100) + Inside,
         Qt::NoModifier,
         {2},
         {}},
        {"Ctrl+click on a selected fixture deselects it",
         {1, 2},
         QPointF(200, 100) + Inside,
         Qt::ControlModifier,
         {1},
         {}},
        {"Ctrl+click on another fixture adds it", {1}, QPointF(300, 100) + Inside, Qt::ControlModifier, {1, 3}, {}},
        {"a click on another fixture replaces the selection", {1}, QPointF(300, 100) + Inside, Qt::NoModifier, {3}, {}},
        {"a click on a grouped fixture selects its group", {1}, QPointF(100, 300) + Inside, Qt::NoModifier, {}, {7}},
        {"Shift+click selects the grouped fixture itself", {1}, QPointF(100, 300) + Inside, Qt::ShiftModifier, {4}, {}},
        {"a click on the empty canvas clears the selection", {1, 2}, QPointF(600, 500), Qt::NoModifier, {}, {}},
    };
    for (const Row &row : rows) {
        // A new view and project for each row, so that neither the click state nor the undo stack
        // carries over.
        InputView input;
        addRowAndGroup(input.project);
        input.show();
        input.project.selectFixtures(row.before);
        input.click(row.point, Qt::LeftButton, row.modifiers);
        EXPECT_EQ(input.selectedFixtures(), row.fixtures) << row.name;
        EXPECT_EQ(input.selectedGroups(), row.groups) << row.name;
        // A press on a selected fixture can be the start of a move, so the state has to be back to
        // idle once the button is up.
        EXPECT_EQ(input.record().state, CanvasScenePrivate::Idle) << row.name;
        EXPECT_EQ(input.project.stack.count(), 0) << row.name << ": a click moves nothing";
    }
}

TEST(CanvasSceneInput, BandSelection)
{
    struct Row
    {
        const char *name;
        QPointF from;
        QPointF to;
        Qt::KeyboardModifiers modifiers;
        std::set<quint32> fixtures;
        std::set<quint32> groups;
    };
    // With fixtures of 40 x 40, the band from (80, 280) to (260, 360) encloses 4 (x 100 to 140)
    // and 5 (x 200 to 240), both in group 7. Starting at (80, 80) it also encloses 1 and 2, which
    // have no group, so the result is individual fixtures. The band from (90, 90) to (230, 130)
    // cuts 1 and 2, whose lower edge is at 140, and so selects nothing.
    const Row rows[] = {
        {"only grouped fixtures: their group", {80, 280}, {260, 360}, Qt::NoModifier, {}, {7}},
        {"an ungrouped fixture caught: fixtures", {80, 80}, {260, 360}, Qt::NoModifier, {1, 2, 4, 5}, {}},
        {"Shift: fixtures", {80, 280}, {260, 360}, Qt::ShiftModifier, {4, 5}, {}},
        {"a band that contains nothing whole", {90, 90}, {230, 130}, Qt::NoModifier, {}, {}},
    };
    for (const Row &row : rows) {
        InputView input;
        addRowAndGroup(input.project);
        input.show();
        // Fixture 3 starts at x 300, outside the bands of the table. Its absence from the expected
        // sets shows that a band replaces the earlier selection, even when it catches nothing.
        input.project.selectFixtures({3});
        input.press(row.from, Qt::LeftButton, row.modifiers);
        // The starting points lie on empty canvas, and the press alone already enters the band
        // state, before any movement.
        EXPECT_EQ(input.record().state, CanvasScenePrivate::SelectingRect) << row.name;
        input.moveTo((row.from + row.to) / 2, Qt::LeftButton, row.modifiers);
        input.moveTo(row.to, Qt::LeftButton, row.modifiers);
        input.release(row.to, Qt::LeftButton, row.modifiers);
        EXPECT_EQ(input.selectedFixtures(), row.fixtures) << row.name;
        EXPECT_EQ(input.selectedGroups(), row.groups) << row.name;
        EXPECT_EQ(input.record().state, CanvasScenePrivate::Idle) << row.name;
    }
}

// The same rectangle is drawn in both directions. It spans x 90 to 250 and y 90 to 130, so it cuts
// fixtures 1 and 2, whose lower edge is at 140, and misses fixture 3 at x 300. Left to right needs
// whole fixtures and finds none; right to left takes those it touches.
TEST(CanvasSceneInput, BandByDragDirectionTouchesRightToLeft)
{
    for (const bool rightToLeft : {false, true}) {
        InputView input([](CanvasProperties &) {});
        addRowAndGroup(input.project);
        input.show();
        // In this mode the drag direction decides between containing and touching. It is set on
        // the scene's record directly, before the press.
        input.record().selectionMode = 2;
        const QPointF left(90, 90);
        const QPointF right(250, 130);
        // Both corners are on empty canvas: 90 is left of fixture 1, and 250 is right of fixture
        // 2, which ends at 240. A press on a fixture would not start a band.
        const QPointF from = rightToLeft ? right : left;
        const QPointF to = rightToLeft ? left : right;
        input.press(from);
        input.moveTo(to);
        input.release(to);
        EXPECT_EQ(input.selectedFixtures(), (rightToLeft ? std::set<quint32>{1, 2} : std::set<quint32>{}))
            << (rightToLeft ? "right to left" : "left to right");
    }
}

TEST(CanvasSceneInput, DragMovesTheWholeSelectionAsOneStep)
{
    InputView input;
    addRowAndGroup(input.project);
    input.show();
    input.project.selectFixtures({1, 2});
    const QPointF start = QPointF(100, 100) + Inside;
    // Fixture 1 is already selected, so the press takes hold of the whole selection instead of
    // shrinking it. The shrinking seen in ClickSelection happens when the button comes up without
    // a drag.
    input.press(start);
    EXPECT_EQ(input.record().state, CanvasScenePrivate::MovingSelection);
    input.moveTo(start + QPointF(25, 0));
    input.moveTo(start + QPointF(50, 30));
    input.release(start + QPointF(50, 30));
    EXPECT_EQ(input.record().state, CanvasScenePrivate::Idle);
    EXPECT_EQ(input.selectedFixtures(), (std::set<quint32>{1, 2})) << "a drag keeps the selection";
    // Two moves and a release yield a single undo step.
    EXPECT_EQ(input.project.stack.count(), 1);
    // The pointer's travel in the scene, to the canvas pixel the move command keeps.
    const QPointF travelled =
        input.view->mapToScene(input.at(start + QPointF(50, 30))) - input.view->mapToScene(input.at(start));
    // The stored position is in canvas pixels while the pointer's travel comes from rounded
    // viewport points, hence the tolerance of one unit below.
    const QPointF moved = input.project.position(1) - QPointF(100, 100);
    EXPECT_LE(std::abs(moved.x() - travelled.x()), 1.0);
    EXPECT_LE(std::abs(moved.y() - travelled.y()), 1.0);
    // Compared exactly, unlike the travel: a rounding difference between two fixtures would change
    // the arrangement of the selection.
    EXPECT_EQ(input.project.position(2) - QPointF(200, 100), moved) << "the selection moves as one";
    // Guards the comparison above, which would also hold if neither the pointer nor the fixtures
    // had moved. The drag asks for 50, and rounding takes far less than 5 of it.
    EXPECT_GT(travelled.x(), 45);
    EXPECT_EQ(input.project.position(3), QPointF(300, 100));
}

TEST(CanvasSceneInput, CopyDragReleasedInPlaceIsOneUndoStep)
{
    InputView input;
    input.project.addFixture(1, QPointF(100, 100));
    input.show();
    input.project.selectFixtures({1});
    const QPointF start = QPointF(100, 100) + Inside;
    input.press(start, Qt::LeftButton, Qt::ControlModifier);
    input.moveTo(start + QPointF(60, 0), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(input.record().state, CanvasScenePrivate::CopyingSelection);
    // Back to the starting point before the release, so the total offset is zero. The copy is
    // still made and counts as one step.
    input.moveTo(start, Qt::LeftButton, Qt::ControlModifier);
    input.release(start, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(input.project.stack.count(), 1);
    // The original has id 1, so the copy may take the free id below it or the one after it. Either
    // is accepted.
    EXPECT_EQ(input.project.scene->canvasFixture(0) != nullptr || input.project.scene->canvasFixture(2) != nullptr,
              true)
        << "the copy has an item";
    input.project.stack.undo();
    // Counts the items with ids 0 to 9. The one left after the undo is the original.
    int items = 0;
    for (qint32 id = 0; id < 10; ++id)
        items += input.project.scene->canvasFixture(id) ? 1 : 0;
    EXPECT_EQ(items, 1) << "undo removes the copy";
}

TEST(CanvasSceneInput, RefusedMoveShowsTheForbiddenCursorAndChangesNothing)
{
    InputView input;
    // Unlike fixture 2, this one is added with the last argument true, and its presence in the
    // selection is what makes the move refused.
    input.project.addFixture(1, QPointF(100, 100), 0, Archive::INVALID_OBJECT, true);
    input.project.addFixture(2, QPointF(200, 100));
    input.show();
    input.project.selectFixtures({1, 2});
    const QPointF start = QPointF(200, 100) + Inside;
    // The press is on fixture 2, which could move alone. The refusal covers the selection as a
    // whole, and the state already tells so before the pointer moves.
    input.press(start);
    EXPECT_EQ(input.record().state, CanvasScenePrivate::PressedWithoutDrag);
    input.moveTo(start + QPointF(60, 0));
    EXPECT_EQ(input.view->cursor().shape(), Qt::ForbiddenCursor);
    input.release(start + QPointF(60, 0));
    EXPECT_EQ(input.record().state, CanvasScenePrivate::Idle);
    EXPECT_EQ(input.view->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(input.project.position(2), QPointF(200, 100));
    EXPECT_EQ(input.project.stack.count(), 0);
    // A plain click on fixture 2 would shrink the selection to {2} on release. Since the pointer
    // moved, that pending change is dropped and both stay selected.
    EXPECT_EQ(input.selectedFixtures(), (std::set<quint32>{1, 2})) << "a refused move drops the click selection";
}

TEST(CanvasSceneInput, ChordsNeitherStartNorEndGestures)
{
    InputView input;
    input.project.addFixture(1, QPointF(100, 100));
    input.show();
    const QPointF start(400, 400);
    input.press(start);
    // An assertion, because the chord below proves nothing unless a band is in progress.
    ASSERT_EQ(input.record().state, CanvasScenePrivate::SelectingRect);
    // The right button pressed and released while the left is held.
    input.mouse(QEvent::MouseButtonPress, start, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    // The left button is still reported as held, so the release belongs to the other button and
    // the band goes on until the left one comes up.
    input.mouse(QEvent::MouseButtonRelease, start, Qt::RightButton, Qt::LeftButton);
    EXPECT_EQ(input.record().state, CanvasScenePrivate::SelectingRect);
    input.release(start);
    EXPECT_EQ(input.record().state, CanvasScenePrivate::Idle);
}

// With the first press at time t, the event at t + 20 is ignored and the count stays 1, the one at
// t + 120 makes it 2, and a press later than the double-click interval starts again at 1.
TEST(CanvasSceneInput, DoubleClickWithinFiftyMillisecondsOfThePressIsIgnored)
{
    InputView input;
    input.project.addFixture(1, QPointF(100, 100));
    input.show();
    const QPointF point = QPointF(100, 100) + Inside;
    input.press(point);
    input.release(point);
    EXPECT_EQ(input.record().clickCounter.count, 1);
    input.now += 20;
    // Qt delivers the second press of a pair as a double-click event in place of a press. Events
    // sent by hand are not converted, so the test sends that type itself.
    input.mouse(QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
    input.release(point);
    EXPECT_EQ(input.record().clickCounter.count, 1) << "within 50 ms";
    input.now += 100;
    input.mouse(QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
    input.release(point);
    EXPECT_EQ(input.record().clickCounter.count, 2) << "later: a second press";
    // One millisecond past the interval is enough, since time moves only when the test moves it.
    input.now += QApplication::doubleClickInterval() + 1;
    input.press(point);
    input.release(point);
    EXPECT_EQ(input.record().clickCounter.count, 1) << "after the interval";
}

TEST(CanvasSceneInput, DoubleClickSelectsDownstreamAndTabWalksTheWiring)
{
    InputView input;
    for (quint32 id = 1; id <= 3; ++id)
        input.project.addFixture(id, QPointF(100.0 * id, 100));
    {
        // 1 -> 2 -> 3 on their main links.
        Archive::EditTransaction transaction(input.project.database.id());
        // The links map a link point to the id of the fixture it feeds.
        Archive::editObject(FIXTURE_ARRAY_ID, 1).as<Fixture>()->links[FixtureTopology::MainLink] = 2;
        Archive::editObject(FIXTURE_ARRAY_ID, 2).as<Fixture>()->links[FixtureTopology::MainLink] = 3;
        transaction.commit();
    }
    FixtureTopology topology(nullptr);
    // Rebuilt after the commit, so that the topology reflects the links just written.
    topology.rebuild();
    input.project.scene->setFixtureTopology(&topology);
    input.show();

    const QPointF second = QPointF(200, 100) + Inside;
    input.press(second);
    input.release(second);
    // Gets past the 50 ms in which a double click is ignored.
    input.now += 100;
    input.mouse(QEvent::MouseButtonDblClick, second, Qt::LeftButton, Qt::LeftButton);
    input.release(second);
    // Fixture 1 feeds the clicked one and stays out: the selection runs from the clicked fixture
    // downstream.
    EXPECT_EQ(input.selectedFixtures(), (std::set<quint32>{2, 3}));
    EXPECT_EQ(input.project.stack.count(), 0);

    input.project.selectFixtures({1});
    input.key(Qt::Key_Tab);
    EXPECT_EQ(input.selectedFixtures(), (std::set<quint32>{2}));
    input.key(Qt::Key_Tab);
    EXPECT_EQ(input.selectedFixtures(), (std::set<quint32>{3}));
    input.key(Qt::Key_Tab);
    EXPECT_EQ(input.selectedFixtures(), (std::set<quint32>{3})) << "the end of the string";
    // Shift+Tab can reach a widget as Backtab or as Tab with the Shift modifier. Both forms are
    // sent, and both walk upstream.
    input.key(Qt::Key_Backtab);
    EXPECT_EQ(input.selectedFixtures(), (std::set<quint32>{2}));
    input.key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(input.selectedFixtures(), (std::set<quint32>{1}));
    input.key(Qt::Key_Backtab);
    EXPECT_EQ(input.selectedFixtures(), (std::set<quint32>{1})) << "nothing feeds the first";
    // The topology is a local declared after the input view and is destroyed before it, so the
    // scene must drop its pointer first.
    input.project.scene->setFixtureTopology(nullptr);
}

TEST(CanvasSceneInput, BandIsDrawnAndEscapeEndsItArrowsNudge)
{
    InputView input;
    input.project.addFixture(1, QPointF(100, 100));
    input.show();
    input.press(QPointF(400, 400));
    input.moveTo(QPointF(500, 500));
    ASSERT_EQ(input.record().state, CanvasScenePrivate::SelectingRect);
    // Taken while the button is still down, because the band exists only during the gesture.
    const QImage grab = Grabs::image(input.view->viewport()->grab());
    // The band's outline crosses the middle of its top edge; the canvas beyond it is plain.
    const QPoint edge = input.at(QPointF(450, 400));
    // The reference pixel is 20 below the top edge and away from the outline. A difference from it
    // near the edge is taken as the outline.
    const QRgb plain = grab.pixel(input.at(QPointF(450, 420)));
    bool outlined = false;
    // Looks at one row above and one below as well, because mapping and pen placement can shift
    // the line by a pixel.
    for (int dy = -1; dy <= 1; ++dy)
        outlined = outlined || grab.pixel(edge + QPoint(0, dy)) != plain;
    EXPECT_TRUE(outlined) << "band not drawn, see " << Grabs::keep(grab, "canvas_input_band").toStdString();
    input.key(Qt::Key_Escape);
    EXPECT_EQ(input.record().state, CanvasScenePrivate::Idle);
    // Escape ended the band with the button held, so the pending release is delivered before the
    // key tests start.
    input.release(QPointF(500, 500));

    input.project.selectFixtures({1});
    input.key(Qt::Key_Right);
    EXPECT_EQ(input.project.position(1), QPointF(110, 100)) << "a grid cell";
    input.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(input.project.position(1), QPointF(110, 101)) << "a pixel";
    // Each key press is an undo step of its own: 100 to 110 across, then 100 to 101 down.
    EXPECT_EQ(input.project.stack.count(), 2);
}

TEST(CanvasSceneInput, ShiftClickOverOverlappingFixturesAsksWithTheChoiceMenu)
{
    InputView input;
    input.project.addFixture(1, QPointF(100, 100));
    // Fixture 1 covers 100 to 140 on both axes and fixture 2 covers 120 to 160, so (130, 130) lies
    // in both. Fixture 2 was added later and is on top.
    input.project.addFixture(2, QPointF(120, 120));
    input.show();
    const QPointF overlap(130, 130);
    int entries = 0;
    // Armed before the press, because the menu holds control inside the press until it closes. The
    // timer fires in the menu's event loop and answers it from there; arming it afterwards would
    // leave the test waiting.
    QTimer::singleShot(0, [&entries] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Without a popup, entries stays 0 and the check after the click reports it.
        if (!menu)
            return;
        entries = menu->actions().size();
        menu->setActiveAction(menu->actions().value(1));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    input.press(overlap, Qt::LeftButton, Qt::ShiftModifier);
    input.release(overlap, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(entries, 2);
    // Topmost first: the second entry is the fixture below.
    EXPECT_EQ(input.selectedFixtures(), (std::set<quint32>{1}));
    EXPECT_EQ(input.record().state, CanvasScenePrivate::Idle) << "a choice from the menu starts no move";

    // Closed without a choice: nothing is selected.
    input.now += 10000;
    // The first half left fixture 1 selected. Clearing it makes the final check show that closing
    // the menu selects nothing.
    ZentavoSelectionManager::instance()->clearSelection(ZentavoSelectionManager::NoKind);
    QTimer::singleShot(0, [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    input.press(overlap, Qt::LeftButton, Qt::ShiftModifier);
    input.release(overlap, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(input.selectedFixtures().empty());
}

// The upper 48 bits are written as six lower-case hex bytes. Low bits of 0 add nothing, low bits
// of 3 add ",3", and an address of 0 leaves the name without brackets.
TEST(CanvasSceneInput, ChoiceTextCarriesTheNodeAddress)
{
    EXPECT_EQ(CanvasScenePrivate::fixtureChoiceText("Tile", 0), "Tile");
    EXPECT_EQ(CanvasScenePrivate::fixtureChoiceText("Tile", 0x0011223344AB0000ull), "Tile [00:11:22:33:44:ab]");
    EXPECT_EQ(CanvasScenePrivate::fixtureChoiceText("Tile", 0x0011223344AB0003ull), "Tile [00:11:22:33:44:ab,3]");
}

TEST(CanvasSceneInput, ContextMenuOpensAtThePressUnlessACtrlRightPressSuppressedIt)
{
    InputView input;
    input.project.addFixture(1, QPointF(100, 100));
    input.show();
    ActionManager *actions = ActionManager::instance();
    // The target of the menu while it is open (reset when none opened).
    ContextMenuTarget shown;
    // Sends the context menu event by hand, since presses sent with sendEvent() don't produce one.
    // An open menu blocks sendEvent(), so the timer armed beforehand notes the target and closes
    // the popup, which lets the call return.
    auto contextAt = [&input, &shown, actions](const QPointF &scenePos, Qt::KeyboardModifiers modifiers) {
        shown.reset();
        const QPoint local = input.at(scenePos);
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, input.view->viewport()->mapToGlobal(local), modifiers);
        QTimer::singleShot(0, [&shown, actions] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                // Read before the popup closes, while the target still describes the open menu.
                shown = actions->contextMenuTarget();
                popup->close();
            }
        });
        QApplication::sendEvent(input.view->viewport(), &event);
    };
    input.project.selectFixtures({1});
    const QPointF onFixture = QPointF(100, 100) + Inside;
    // Ctrl with the right button does two things: the release takes the fixture out of the
    // selection, and the context menu event that follows opens nothing.
    input.press(onFixture, Qt::RightButton, Qt::ControlModifier);
    input.release(onFixture, Qt::RightButton, Qt::ControlModifier);
    contextAt(onFixture, Qt::ControlModifier);
    EXPECT_TRUE(shown.isReset()) << "suppressed";
    EXPECT_TRUE(input.selectedFixtures().empty()) << "Ctrl+right-click deselects on release";

    const QPointF empty(500, 400);
    // A right click without Ctrl comes in between, after which the menu opens again: the
    // suppression doesn't outlast the next press.
    input.click(empty, Qt::RightButton);
    contextAt(empty, Qt::NoModifier);
    EXPECT_EQ(shown.arrayId, MISC_ARRAY_ID) << "the canvas menu";
    EXPECT_TRUE(shown.hasScenePosition);
    // The position went through a whole pixel. Being one unit off on both axes gives a distance of
    // about 1.41, which still passes.
    EXPECT_LT(QLineF(shown.scenePosition, empty).length(), 1.5);
    ActionManager::destroyInstance();
}

// A right click on a member of the selected group opens the group's own menu, on the first layer
// of a new project (index -100) as on any other: the group lies over its members.
TEST(CanvasSceneInput, ARightClickOnASelectedGroupOpensTheGroupMenu)
{
    InputView input;
    {
        Archive::EditTransaction transaction(input.project.database.id());
        Archive::editObject(LAYER_ARRAY_ID, 0).as<Layer>()->index = -100;
        transaction.commit();
    }
    // Group id 0 is used on purpose of the check: it is a valid id, and "no group" is
    // Archive::INVALID_OBJECT. Code that treats 0 as none would fail here.
    input.project.addFixture(1, QPointF(100, 100), 0, 0);
    input.project.addFixture(2, QPointF(140, 100), 0, 0);
    input.project.addGroup(0, {1, 2});
    input.show();
    ActionManager *actions = ActionManager::instance();
    const QPointF onMember = QPointF(100, 100) + Inside;
    // The left click selects the group through its member, which is the precondition for the right
    // click below.
    input.click(onMember);
    EXPECT_EQ(input.selectedGroups(), std::set<quint32>({0}));

    ContextMenuTarget shown;
    input.click(onMember, Qt::RightButton);
    const QPoint local = input.at(onMember);
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, input.view->viewport()->mapToGlobal(local));
    // Armed before the event is sent, because the open menu blocks sendEvent() until this callback
    // closes it.
    QTimer::singleShot(0, [&shown, actions] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            shown = actions->contextMenuTarget();
            popup->close();
        }
    });
    QApplication::sendEvent(input.view->viewport(), &event);
    EXPECT_EQ(shown.arrayId, GROUP_ARRAY_ID) << "the group menu, not the fixture menu";
    EXPECT_EQ(shown.objectId, 0u);
    EXPECT_EQ(input.selectedGroups(), std::set<quint32>({0})) << "the right click kept the group";
    ActionManager::destroyInstance();
}

TEST(CanvasSceneInput, SceneFollowsTheViewUnderTheMouse)
{
    InputView input;
    input.show();
    // The enter and leave events go to the scene directly, naming the view. Leaving resets the
    // current view to null, so code using currentView() has to expect none.
    GraphicsSceneEnterEvent enter(input.view.get(), QPointF(10, 10));
    QApplication::sendEvent(input.project.scene.get(), &enter);
    EXPECT_EQ(input.record().currentView(), input.view.get());
    GraphicsSceneLeaveEvent leave(input.view.get());
    QApplication::sendEvent(input.project.scene.get(), &leave);
    EXPECT_EQ(input.record().currentView(), nullptr);
}
