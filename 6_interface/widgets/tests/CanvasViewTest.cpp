/*
 * Drives a real CanvasView through synthetic Qt events and checks its zoom, scrolling, display
 * modes and overlays against the controller, the scene and the stored project objects. ShownView
 * builds the project, the controller and the view, but attaches no scene until attach() is called,
 * so a test can first change the stored view state or look at the start states. Input goes in
 * through the helpers for wheel, mouse and timers; results come back from the controller, the
 * view's transform, its private record and the notices kept by NoticeScene. Project edits are
 * committed first and then handed to the view as change signals by the test itself. Queued work
 * runs only when events are processed, so the place of each processEvents() call matters.
 */
#include "widgets/canvas/CanvasView.h"

#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasNavigator.h"
#include "widgets/canvas/CanvasTemperatureScale.h"
#include "widgets/canvas/CanvasTransformController.h"
#include "widgets/canvas/CanvasViewEvents.h"
#include "widgets/canvas/CanvasViewPrivate.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/actions/ContextMenuTarget.h"
#include "appengine/layers/LayerCache.h"
#include "engine_record/ZentavoAppEngine.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/GuiState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectChangeSignal.h"

#include "testing/Grabs.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTimerEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

LayerCache &canvasViewLayerCache()
{
    // Created on the first call and kept for the whole process, so every ShownView shares one
    // cache. The static holds a plain pointer, so no destructor runs for the cache at exit.
    static LayerCache *cache = LayerCache::create();
    return *cache;
}

// A scene recording the view's notices.
class NoticeScene : public QGraphicsScene
{
public:
    // Names of the notices in order of arrival. It is not reset by itself, so a test that compares
    // the whole list clears it after attaching.
    std::vector<QString> notices;
    // Scene distance carried by the latest auto-scroll notice; it means something only once an
    // "autoScroll" entry is in the list.
    QPointF lastAutoScroll;

protected:
    bool event(QEvent *event) override
    {
        // The type is compared before the cast, because static_cast does no check of its own.
        // Returning true marks the notice as handled, while anything else must still reach
        // QGraphicsScene::event() for the scene to work as usual.
        if (event->type() == ViewAutoScrollEvent::eventType()) {
            lastAutoScroll = static_cast<ViewAutoScrollEvent *>(event)->delta;
            notices.push_back(QStringLiteral("autoScroll"));
            return true;
        }
        if (event->type() == GraphicsSceneEnterEvent::eventType()) {
            notices.push_back(QStringLiteral("enter"));
            return true;
        }
        if (event->type() == GraphicsSceneLeaveEvent::eventType()) {
            notices.push_back(QStringLiteral("leave"));
            return true;
        }
        return QGraphicsScene::event(event);
    }
};

// An 800 x 600 view over a 4000 x 3000 canvas of a project holding its canvas properties, its
// view state and its video properties, with a controller set up as the main widget sets it up.
struct ShownView
{
    object_test::ProjectTestDatabase database;
    ZentavoAppEngine engine;
    CanvasTransformController controller;
    NoticeScene scene;
    std::unique_ptr<CanvasView> view;

    explicit ShownView(double pixelPitch = 1.0, bool interpolated = false)
    {
        // The cache is set up before the project and the view exist, so it is in place for
        // whatever the view does later in this constructor.
        canvasViewLayerCache();
        auto properties = std::make_unique<CanvasProperties>();
        properties->capacity.resolution = QSize(4000, 3000);
        properties->pixelPitch = pixelPitch;
        properties->interpolated = interpolated;
        // The objects are stored under the ids of the well-known references, so that
        // Archive::getObject() and editObject() find them through those same references in the
        // helpers and tests.
        database.add(MISC_ARRAY_ID, std::move(properties), canvasPropertiesRef.objectId);
        database.add(MISC_ARRAY_ID, std::make_unique<GuiState>(), guiStateRef.objectId);
        database.add(MISC_ARRAY_ID, std::make_unique<VideoProperties>(), videoPropertiesRef.objectId);
        // Wider than the canvas on each side, so that points near a canvas edge can still be
        // brought to the middle of the view. At 100 % an 800 pixel wide view can centre on x from
        // about -1600 to 5600.
        scene.setSceneRect(-2000, -2000, 8000, 8000);
        controller.setZoomRange(15, 800);
        controller.setZoomStep(3);
        controller.setZoomLevel(100);
        view = std::make_unique<CanvasView>(engine);
        view->setTransformController(&controller);
        view->resize(800, 600);
        view->show();
        // Lets the show and resize events be handled before the test reads any viewport size.
        QApplication::processEvents();
    }
    ~ShownView()
    {
        // The view goes first, while the scene, the controller and the engine it was given are
        // still alive. Member destruction would also take it first, but only after this body, and
        // thus after the geometry cache had been destroyed.
        view.reset();
        CanvasGeometryCache::destroyInstance();
    }

    // Direct access to the view's private record, for timer ids, the display mode and other state
    // that the tests compare.
    CanvasViewPrivate &d() { return view->record(); }

    void attach()
    {
        // Setting the scene and processing events are two steps: the zoom level is restored at
        // once, but the centre arrives with the queued events. A test that needs the moment in
        // between calls setCanvasScene() itself.
        view->setCanvasScene(&scene);
        QApplication::processEvents();
    }

    // Ctrl + wheel deltas, then the coalescing timer fires (sent, not waited for).
    void ctrlWheel(const std::vector<int> &deltas)
    {
        const QPointF centre(400, 300);
        for (int delta : deltas) {
            QWheelEvent event(centre, view->viewport()->mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &event);
        }
        // The id is read after the wheel events, since they are what starts the timer. With no
        // timer running it is -1 and fireTimer() does nothing.
        fireTimer(d().wheelTimer);
    }

    // Sends the timer event straight to the view, which makes the tests independent of real time.
    // The event goes to the view and not to its viewport, unlike the mouse and wheel events. The
    // id -1 stands for "not running".
    void fireTimer(int id)
    {
        if (id == -1)
            return;
        QTimerEvent event(id);
        QApplication::sendEvent(view.get(), &event);
    }

    void mouse(QEvent::Type type, const QPoint &position, Qt::MouseButtons buttons)
    {
        // Qt gives a move event no causing button, only the set of buttons held down. For a
        // release the caller passes the buttons still down afterwards, so NoButton after a left
        // drag.
        QMouseEvent event(type, position, view->viewport()->mapToGlobal(position),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }

    // Runs the edit inside a transaction and returns the signal that describes it. The old object
    // is fetched before the transaction and the new one after the commit, so the signal carries
    // both states. The caller must pass it on to the view's change handler.
    Archive::ObjectChangeSignal editCanvas(const std::function<void(CanvasProperties &)> &edit)
    {
        Archive::ConstObjectPtr before = Archive::getObject(canvasPropertiesRef);
        Archive::EditTransaction transaction(database.id());
        edit(*Archive::editObject(canvasPropertiesRef).as<CanvasProperties>());
        transaction.commit();
        return Archive::ObjectChangeSignal(database.id(), canvasPropertiesRef.arrayId, canvasPropertiesRef.objectId,
                                           Archive::getObject(canvasPropertiesRef), before);
    }
    // Same order as editCanvas(), for the low latency flag of the video properties.
    Archive::ObjectChangeSignal editVideo(bool lowLatency)
    {
        Archive::ConstObjectPtr before = Archive::getObject(videoPropertiesRef);
        Archive::EditTransaction transaction(database.id());
        Archive::editObject(videoPropertiesRef).as<VideoProperties>()->lowLatencyEnabled = lowLatency;
        transaction.commit();
        return Archive::ObjectChangeSignal(database.id(), videoPropertiesRef.arrayId, videoPropertiesRef.objectId,
                                           Archive::getObject(videoPropertiesRef), before);
    }
};

// Straight-line distance in the unit of its arguments, so a caller that wants screen pixels has to
// multiply by the zoom factor.
double distance(const QPointF &a, const QPointF &b)
{
    return QLineF(a, b).length();
}

} // namespace

// One notch of 120 is worth 18 percentage points, six steps of 3: 100 becomes 118, two notches
// give 136 and half a notch 109. Opposite deltas cancel within one coalesced batch. The result
// stays within 15 to 800, so 20 less one notch gives 15 and not 2.
TEST(CanvasViewTest, CtrlWheelZoomsByCoalescedNotches)
{
    struct Case
    {
        uint start;
        std::vector<int> deltas;
        uint expected;
    };
    const Case cases[] = {
        {100, {120}, 118},     {118, {-120}, 100}, {100, {120, 120}, 136},  {100, {60}, 109},        {100, {0}, 100},
        {100, {60, -60}, 100}, {20, {-120}, 15},   {100, {120 * 200}, 800}, {100, {-120 * 200}, 15},
    };
    ShownView shown;
    shown.attach();
    for (const Case &c : cases) {
        shown.controller.setZoomLevel(c.start);
        shown.ctrlWheel(c.deltas);
        EXPECT_EQ(shown.controller.zoomLevel(), c.expected) << c.start << " + " << c.deltas.size() << " events";
        // The timer must be gone after it fires, or the next case would begin with a batch still
        // open.
        EXPECT_EQ(shown.d().wheelTimer, -1);
        EXPECT_DOUBLE_EQ(shown.view->transform().m11(), shown.controller.zoomLevel() / 100.0);
    }
}

TEST(CanvasViewTest, ZoomToRectangleTakesTheLevelInWholeSteps)
{
    ShownView shown;
    shown.attach();
    const QWidget *port = shown.view->viewport();
    // The fit leaves 40 pixels of the viewport free in each direction, 20 on a side when centred.
    // The rectangle's width is derived from this, so the wanted factor is 1.427 whatever the frame
    // and scroll bars take away.
    const double w = port->width() - 40;
    // The rectangle is wide, so the width decides: 142.7 % gives 141 %.
    shown.view->zoomToSceneRect(QRectF(100, 100, w / 1.427, 10));
    // 142.7 / 3 is 47.6, cut to 47 whole steps, and 47 * 3 = 141. Rounding down keeps the
    // rectangle inside the view.
    EXPECT_EQ(shown.controller.zoomLevel(), 141u);
    EXPECT_LT(distance(shown.controller.center(), QPointF(100 + w / 1.427 / 2, 105)), 1e-9);

    // An empty rectangle only moves the centre.
    shown.view->zoomToSceneRect(QRectF(500, 400, 0, 0));
    EXPECT_EQ(shown.controller.zoomLevel(), 141u);
    EXPECT_EQ(shown.controller.center(), QPointF(500, 400));

    // A tiny rectangle asks for more than the range: clamped, no overflow.
    shown.view->zoomToSceneRect(QRectF(0, 0, 1e-9, 1e-9));
    EXPECT_EQ(shown.controller.zoomLevel(), 800u);
}

// At 35 x 30 the 40 pixel margins are larger than the viewport, so the space left for a fit is
// negative. The level then stays at 100 and only the centre moves, here to the middle of the 100 x
// 100 rectangle.
TEST(CanvasViewTest, AViewportInsideItsMarginsOnlyMovesTheCentre)
{
    ShownView shown;
    shown.attach();
    shown.view->resize(35, 30);
    QApplication::processEvents();
    shown.controller.setZoomLevel(100);
    shown.view->zoomToSceneRect(QRectF(0, 0, 100, 100));
    EXPECT_EQ(shown.controller.zoomLevel(), 100u);
    EXPECT_EQ(shown.controller.center(), QPointF(50, 50));
}

TEST(CanvasViewTest, ZoomToFitCoversTheCanvasOfAnEmptyProject)
{
    ShownView shown;
    shown.attach();
    // A start level far from the fitted one, so the check cannot pass unless the action really
    // zooms.
    shown.controller.setZoomLevel(400);
    CanvasView::zoomToFitAction()->setEnabled(true);
    CanvasView::zoomToFitAction()->trigger();
    // 4000 x 3000 into (w - 40) x (h - 40).
    const QWidget *port = shown.view->viewport();
    const double factor = std::min((port->width() - 40) / 4000.0, (port->height() - 40) / 3000.0);
    // Cut down to whole steps of 3 and held at the lower limit of 15. A viewport of the full 800 x
    // 600 would give min(0.19, 0.1867), so 18.67 / 3 is cut to 6 steps and the level is 18.
    EXPECT_EQ(shown.controller.zoomLevel(), std::max(15u, 3u * uint(factor * 100 / 3)));
    EXPECT_EQ(shown.controller.center(), QPointF(2000, 1500));
}

// First the controller moves the view, then a scroll bar moves the controller. At 100 % and pixel
// pitch 1 one scroll bar unit is one scene unit, so 50 units take x from 1000 to 1050. The
// tolerance allows for scroll bars holding whole pixels.
TEST(CanvasViewTest, CentreIsBoundBothWaysToTheController)
{
    ShownView shown;
    shown.attach();
    shown.controller.setZoomLevel(100);
    shown.controller.setCenter(QPointF(1000, 800));
    EXPECT_LT(distance(shown.d().viewCentreScenePoint(), QPointF(1000, 800)), 1.5);
    shown.view->horizontalScrollBar()->setValue(shown.view->horizontalScrollBar()->value() + 50);
    EXPECT_LT(distance(shown.controller.center(), QPointF(1050, 800)), 1.5);
}

TEST(CanvasViewTest, DetachSavesAndReattachRestoresZoomAndCentre)
{
    ShownView shown;
    shown.attach();
    shown.controller.setZoomLevel(200);
    shown.controller.setCenter(QPointF(1200, 900));
    // Read back from the view, because whole-pixel scrolling can place it slightly beside the
    // requested point. The state saved on detach is compared with this value exactly.
    const QPointF centre = shown.d().viewCentreScenePoint();
    shown.view->setCanvasScene(nullptr);
    EXPECT_FALSE(shown.controller.isEnabled());
    EXPECT_TRUE(shown.view->transform().isIdentity());
    const auto *state = Archive::getObject(guiStateRef).as<GuiState>();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->zoomLevel, 200);
    EXPECT_EQ(state->viewCentre, centre);

    // Moves the controller away from the saved values while detached, so that level 200 and the
    // old centre can only come back from the stored view state.
    shown.controller.setZoomLevel(100);
    shown.controller.setCenter(QPointF(0, 0));
    shown.attach();
    EXPECT_TRUE(shown.controller.isEnabled());
    EXPECT_EQ(shown.controller.zoomLevel(), 200u);
    EXPECT_LT(distance(shown.controller.center(), centre), 1.5);
    EXPECT_DOUBLE_EQ(shown.view->transform().m11(), 2.0);
}

// A project attached to a view that is already shown, whose viewport then changes size as the
// layout around the opened project settles (scroll bars, tool bars, the side column): each resize
// frames the project again for the new size, fitted when the project keeps no view state and at
// its kept zoom and centre otherwise, until the operator zooms or scrolls. Afterwards a resize
// keeps the operator's zoom and the scene point in the middle of the view.
TEST(CanvasViewTest, TheViewOfAnOpenedProjectHoldsWhileTheLayoutSettles)
{
    struct Case
    {
        const char *name;
        quint16 keptZoom; // 0: no view state kept
        QPointF keptCentre;
    };
    for (const Case &c : {Case{"fitted", 0, {}}, Case{"kept", 150, QPointF(700, 600)}}) {
        SCOPED_TRACE(c.name);
        ShownView shown;
        {
            // The kept state has to be committed before attach(), which is when the view reads it.
            // A zoom level of 0 makes the view fit the canvas instead.
            Archive::EditTransaction transaction(shown.database.id());
            auto *state = Archive::editObject(guiStateRef).as<GuiState>();
            state->zoomLevel = c.keptZoom;
            state->viewCentre = c.keptCentre;
            transaction.commit();
        }
        shown.attach();
        const QPointF centre = c.keptZoom == 0 ? QPointF(2000, 1500) : c.keptCentre;
        // Worked out anew at each call because the viewport size changes between the checks. At
        // 600 x 900 the width allows at most 560 / 4000, or 14 %, so the lower limit decides and
        // the level is 15.
        const auto fittedLevel = [&] {
            const QWidget *port = shown.view->viewport();
            const double factor = std::min((port->width() - 40) / 4000.0, (port->height() - 40) / 3000.0);
            return std::max(15u, 3u * uint(factor * 100 / 3));
        };
        const auto expectFramed = [&](const char *when) {
            SCOPED_TRACE(when);
            // The kept level must not change with the size, while the fitted level has to follow
            // it.
            EXPECT_EQ(shown.controller.zoomLevel(), c.keptZoom == 0 ? fittedLevel() : uint(c.keptZoom));
            // In screen pixels: the view's middle pixel shows the centre.
            EXPECT_LT(distance(shown.d().viewCentreScenePoint(), centre) * shown.controller.zoomLevel() / 100.0, 1.5);
        };
        expectFramed("attached");
        for (const QSize &size : {QSize(1400, 760), QSize(600, 900), QSize(1000, 500)}) {
            shown.view->resize(size);
            QApplication::processEvents();
            expectFramed(qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        }

        // The operator's zoom and centre stay through a resize.
        shown.controller.setZoomLevel(300);
        shown.controller.setCenter(QPointF(1000, 1000));
        shown.view->resize(1300, 700);
        QApplication::processEvents();
        EXPECT_EQ(shown.controller.zoomLevel(), 300u);
        EXPECT_LT(distance(shown.d().viewCentreScenePoint(), QPointF(1000, 1000)), 1.5);
    }
}

TEST(CanvasViewTest, ADetachBeforeTheQueuedCentreDropsIt)
{
    ShownView shown;
    {
        Archive::EditTransaction transaction(shown.database.id());
        auto *state = Archive::editObject(guiStateRef).as<GuiState>();
        state->zoomLevel = 150;
        state->viewCentre = QPointF(700, 600);
        transaction.commit();
    }
    shown.controller.setCenter(QPointF(5, 5));
    // Attached without processing events, so level 150 is already in place while the move to the
    // kept centre is still queued.
    shown.view->setCanvasScene(&shown.scene);
    EXPECT_EQ(shown.controller.zoomLevel(), 150u);
    shown.view->setCanvasScene(nullptr);
    const QPointF afterDetach = shown.controller.center();
    // The queued centre would be delivered here. After the detach it must no longer reach the
    // controller, which would otherwise jump to a point of a project that has been closed.
    QApplication::processEvents();
    EXPECT_EQ(shown.controller.center(), afterDetach);
}

// Scene coordinates grow with the pixel pitch, so the same spot on the canvas goes from (1000,
// 500) at pitch 1 to (2500, 1250) at pitch 2.5. The transform is divided by the pitch, which gives
// 0.4 at level 100.
TEST(CanvasViewTest, APixelPitchChangeKeepsTheCentre)
{
    ShownView shown;
    shown.attach();
    shown.controller.setZoomLevel(100);
    shown.controller.setCenter(QPointF(1000, 500));
    // Has to come before the edit, while the centre is still expressed in the old pitch.
    shown.view->rememberCentreForScaleChange();
    shown.view->onCanvasPropertiesChanged(shown.editCanvas([](CanvasProperties &properties) {
        properties.pixelPitch = 2.5;
        properties.interpolated = true;
    }));
    EXPECT_EQ(shown.controller.center(), QPointF(2500, 1250));
    EXPECT_DOUBLE_EQ(shown.view->transform().m11(), 1.0 / 2.5);
    // A pitch of zero would make the transform singular: taken as 1.
    shown.view->onCanvasPropertiesChanged(
        shown.editCanvas([](CanvasProperties &properties) { properties.pixelPitch = 0.0; }));
    EXPECT_DOUBLE_EQ(shown.view->transform().m11(), 1.0);
}

// Auto-scroll is tied to the pointer's place in the viewport during a left drag. On the left the
// columns 0 to 15 count and column 16 does not; at the bottom the row 16 above the last one
// already does. Releasing the button stops the timer.
TEST(CanvasViewTest, LeftDragNearAnEdgeAutoScrollsUntilRelease)
{
    ShownView shown;
    shown.attach();
    shown.controller.setCenter(QPointF(2000, 2000));
    const QWidget *port = shown.view->viewport();
    shown.mouse(QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton);
    shown.mouse(QEvent::MouseMove, QPoint(400, 300), Qt::LeftButton);
    EXPECT_EQ(shown.d().autoScrollTimer, -1);
    shown.mouse(QEvent::MouseMove, QPoint(16, 300), Qt::LeftButton);
    EXPECT_EQ(shown.d().autoScrollTimer, -1);
    shown.mouse(QEvent::MouseMove, QPoint(400, port->height() - 1 - 16), Qt::LeftButton);
    EXPECT_NE(shown.d().autoScrollTimer, -1);
    shown.mouse(QEvent::MouseButtonRelease, QPoint(400, 300), Qt::NoButton);
    EXPECT_EQ(shown.d().autoScrollTimer, -1);

    shown.mouse(QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton);
    shown.mouse(QEvent::MouseMove, QPoint(15, 300), Qt::LeftButton);
    // Without a running timer fireTimer() would return at once and the scroll checks below would
    // have nothing to measure.
    ASSERT_NE(shown.d().autoScrollTimer, -1);
    QCursor::setPos(port->mapToGlobal(QPoint(5, 300)));
    // Some platforms do not let a program place the cursor. The scroll step is checked only where
    // the cursor really arrived.
    if (port->mapFromGlobal(QCursor::pos()) == QPoint(5, 300)) {
        const int before = shown.view->horizontalScrollBar()->value();
        shown.fireTimer(shown.d().autoScrollTimer);
        EXPECT_EQ(shown.view->horizontalScrollBar()->value(), before - 16);
        // Stops the test before back() is called on an empty list, which is undefined.
        ASSERT_FALSE(shown.scene.notices.empty());
        // The bar moves in pixels but the notice is in scene units, so 16 pixels are divided by
        // the scale: at a scale of 0.5 they would be 32 units.
        EXPECT_EQ(shown.scene.notices.back(), QStringLiteral("autoScroll"));
        // The difference of two mapped points: exact up to the rounding of the view's offset.
        EXPECT_NEAR(shown.scene.lastAutoScroll.x(), -16.0 / shown.view->transform().m11(), 1e-9);
    }
    // Outside the condition, so the drag ends whether or not the cursor could be placed.
    shown.mouse(QEvent::MouseButtonRelease, QPoint(400, 300), Qt::NoButton);
}

// While Space is held the view is not interactive, so dragging scrolls and does not touch items.
// The release has to undo all of it: drag mode, the checked action and the interactive flag.
TEST(CanvasViewTest, SpaceHoldsScrollDragWhileNoButtonIsDown)
{
    ShownView shown;
    shown.attach();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(shown.view.get(), &press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_EQ(shown.view->dragMode(), QGraphicsView::ScrollHandDrag);
    EXPECT_FALSE(shown.view->isInteractive());
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(shown.view.get(), &release);
    EXPECT_EQ(shown.view->dragMode(), QGraphicsView::NoDrag);
    EXPECT_FALSE(shown.controller.scrollDragAction()->isChecked());
    EXPECT_TRUE(shown.view->isInteractive());
}

TEST(CanvasViewTest, EnterAndLeaveReachTheScene)
{
    ShownView shown;
    shown.attach();
    // Showing and attaching may already have left notices. The comparison covers the whole list,
    // so it also checks the order and that nothing else arrives.
    shown.scene.notices.clear();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(shown.view.get(), &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(shown.view.get(), &leave);
    EXPECT_EQ(shown.scene.notices, (std::vector<QString>{QStringLiteral("enter"), QStringLiteral("leave")}));
}

// Low latency takes "Video Only" away only where the platform supports video at normal latency:
// the action stays visible but is disabled, and the display mode falls back to Edit. With no
// capability the action is hidden, yet the chosen mode stays.
TEST(CanvasViewTest, VideoModesFollowThePlatformAndLowLatency)
{
    struct Case
    {
        CanvasVideoCapability capability;
        bool lowLatency;
        bool visible;
        bool enabled;
        CanvasDisplayMode modeAfter; // having chosen "Video Only"
    };
    const Case cases[] = {
        // A hidden action is disabled too.
        {CanvasVideoCapability::None, false, false, false, CanvasDisplayMode::VideoOnly},
        {CanvasVideoCapability::NormalLatencyOnly, false, true, true, CanvasDisplayMode::VideoOnly},
        {CanvasVideoCapability::NormalLatencyOnly, true, true, false, CanvasDisplayMode::Edit},
        {CanvasVideoCapability::Always, true, true, true, CanvasDisplayMode::VideoOnly},
    };
    for (const Case &c : cases) {
        ShownView shown;
        shown.attach();
        shown.view->setPlatformConfiguration(c.capability);
        shown.view->refreshFromProject();
        QAction *video = shown.d().modeAction(CanvasDisplayMode::VideoOnly);
        video->trigger();
        // The mode has to be chosen first, or a fallback to Edit could not be told from a choice
        // that never took effect.
        ASSERT_EQ(shown.d().displayMode, CanvasDisplayMode::VideoOnly);
        shown.view->onVideoPropertiesChanged(shown.editVideo(c.lowLatency));
        EXPECT_EQ(video->isVisible(), c.visible) << int(c.capability) << c.lowLatency;
        EXPECT_EQ(video->isEnabled(), c.enabled) << int(c.capability) << c.lowLatency;
        EXPECT_EQ(shown.d().displayMode, c.modeAfter) << int(c.capability) << c.lowLatency;
        // The checked action has to follow the mode, also when the mode was changed by the
        // fallback and not by a click.
        EXPECT_EQ(shown.d().modeAction(c.modeAfter)->isChecked(), true);
    }
}

TEST(CanvasViewTest, HeatMapOnCapabilityOneInLowLatencyFallsBackToEdit)
{
    ShownView shown;
    shown.attach();
    shown.view->setPlatformConfiguration(CanvasVideoCapability::NormalLatencyOnly);
    shown.view->refreshFromProject();
    QAction *heat = shown.d().modeAction(CanvasDisplayMode::HeatMap);
    // Enabled by hand, so the trigger does not depend on the state in which the refresh left the
    // action.
    heat->setEnabled(true);
    heat->trigger();
    shown.view->onVideoPropertiesChanged(shown.editVideo(true));
    EXPECT_EQ(shown.d().displayMode, CanvasDisplayMode::Edit);
    shown.view->disableVideoDisplayModes();
    EXPECT_FALSE(shown.d().modeAction(CanvasDisplayMode::VideoAndFixtures)->isEnabled());
}

// Rear Edit turns the horizontal scale negative, which mirrors the canvas. Triggering it a second
// time must leave it at -1, since the mode sets the mirror and does not toggle it; only Edit
// brings back 1.
TEST(CanvasViewTest, RearEditMirrorsAndHeatMapShowsTheLegend)
{
    ShownView shown;
    shown.attach();
    auto *legend = new CanvasTemperatureScale;
    shown.view->setTemperatureScale(legend);
    EXPECT_EQ(legend->topLabel->text(), QStringLiteral("70 %1C").arg(QChar(0x00b0)));
    EXPECT_EQ(legend->bottomLabel->text(), QStringLiteral("0 %1C").arg(QChar(0x00b0)));
    EXPECT_FALSE(legend->isVisible());

    shown.controller.setZoomLevel(100);
    QAction *rear = shown.d().modeAction(CanvasDisplayMode::RearEdit);
    rear->setEnabled(true);
    rear->trigger();
    EXPECT_DOUBLE_EQ(shown.view->transform().m11(), -1.0);
    rear->trigger();
    EXPECT_DOUBLE_EQ(shown.view->transform().m11(), -1.0);
    shown.d().modeAction(CanvasDisplayMode::Edit)->setEnabled(true);
    shown.d().modeAction(CanvasDisplayMode::Edit)->trigger();
    EXPECT_DOUBLE_EQ(shown.view->transform().m11(), 1.0);

    QAction *heat = shown.d().modeAction(CanvasDisplayMode::HeatMap);
    heat->setEnabled(true);
    heat->trigger();
    EXPECT_TRUE(legend->isVisible());
    // A hidden scroll bar still reports a width, so it counts only while visible. The legend ends
    // where the bar begins, and the + 1 is there because QRect::right() is the last column inside
    // the rectangle.
    const int scrollWidth = shown.view->verticalScrollBar()->isVisible() ? shown.view->verticalScrollBar()->width() : 0;
    EXPECT_EQ(legend->geometry().right() + 1, shown.view->width() - scrollWidth);
    EXPECT_EQ(legend->y(), (shown.view->height() - legend->height()) / 2);
    // The legend's top text is drawn over the canvas, at the right edge.
    const QImage grab = Grabs::image(shown.view->grab());
    // mapTo() requires the view to be an ancestor of the label, so the legend must have become a
    // child of the view by now.
    const QRect label(legend->topLabel->mapTo(shown.view.get(), QPoint(0, 0)), legend->topLabel->size());
    bool inked = false;
    // Looks for one pixel darker than mid grey inside the label and stops at the first. Both
    // bounds are inclusive, as QRect::bottom() and right() lie inside the rectangle.
    for (int y = label.top(); y <= label.bottom() && !inked; ++y)
        for (int x = label.left(); x <= label.right() && !inked; ++x)
            inked = qGray(grab.pixel(x, y)) < 128;
    // The streamed message is evaluated only when the check fails, so Grabs::keep() does not run
    // on a pass.
    EXPECT_TRUE(inked) << Grabs::keep(grab, QStringLiteral("canvas_view_heat_map")).toStdString();
}

// The navigator is set before the scene here, and its toggle becomes usable on attach. Unlike the
// navigator, the toggle action outlives a replacement, so code holding its pointer stays valid.
TEST(CanvasViewTest, NavigatorStartsBottomRightAndMovesToItsCorner)
{
    ShownView shown;
    auto *navigator = new CanvasNavigator;
    shown.view->setNavigator(navigator);
    EXPECT_EQ(CanvasNavigator::toggleAction(), CanvasView::toggleNavigatorAction());
    shown.attach();
    QAction *toggle = CanvasView::toggleNavigatorAction();
    EXPECT_TRUE(toggle->isEnabled());
    toggle->setChecked(true);
    EXPECT_TRUE(navigator->isVisible());
    // Sits on top of the horizontal scroll bar if there is one, otherwise at the lower edge of the
    // view. The + 1 makes up for bottom() being the last row inside.
    EXPECT_EQ(navigator->geometry().bottom() + 1,
              shown.view->height() -
                  (shown.view->horizontalScrollBar()->isVisible() ? shown.view->horizontalScrollBar()->height() : 0));
    shown.d().cornerActions[0]->trigger();
    EXPECT_EQ(navigator->pos(), QPoint(0, 0));
    EXPECT_EQ(navigator->corner, CanvasViewPrivate::Top | CanvasViewPrivate::Left);

    // Replacing the navigator deletes the old one; the toggle survives it.
    QPointer<CanvasNavigator> old = navigator;
    shown.view->setNavigator(new CanvasNavigator);
    EXPECT_TRUE(old.isNull());
    ASSERT_NE(CanvasNavigator::toggleAction(), nullptr);
    EXPECT_EQ(CanvasNavigator::toggleAction(), toggle);
    shown.view->setCanvasScene(nullptr);
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_FALSE(toggle->isChecked());
}

// No scene is attached here, so these are the states before a project is shown: both edit modes,
// the heat map and zoom to fit are off.
TEST(CanvasViewTest, ActionsCarryTheirTextsAndStartStates)
{
    ShownView shown;
    EXPECT_EQ(CanvasView::zoomToFitAction()->text(), QStringLiteral("Zoom To Fit"));
    EXPECT_EQ(CanvasView::zoomToFitAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    EXPECT_FALSE(CanvasView::zoomToFitAction()->isEnabled());
    EXPECT_EQ(CanvasView::zoomToSelectionAction()->statusTip(), QStringLiteral("Centre the canvas on the selection"));
    const QList<QAction *> modes = CanvasView::displayModeGroup()->actions();
    // Fatal on a mismatch, because the loop below indexes six actions.
    ASSERT_EQ(modes.size(), 6);
    const QString texts[] = {"Edit",    "Rear Edit", "Video Only", "Video And Fixtures", "Video On Fixtures Only",
                             "Heat Map"};
    const bool enabled[] = {false, false, true, true, true, false};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(modes[i]->text(), texts[i]);
        EXPECT_EQ(modes[i]->isEnabled(), enabled[i]) << i;
        // Qt numbers the function keys in sequence, so action 0 gets F1 and action 5 gets F6. The
        // order of the actions, the keys and the CanvasDisplayMode values must therefore stay the
        // same.
        EXPECT_EQ(modes[i]->shortcut(), QKeySequence(Qt::Key_F1 + i));
        EXPECT_EQ(modes[i]->data().value<CanvasDisplayMode>(), CanvasDisplayMode(i));
    }
    EXPECT_TRUE(modes[0]->isChecked());
}

TEST(CanvasViewTest, MirelModeFitsTheFixturesAndRestoresTheViewAfterwards)
{
    ShownView shown;
    auto *navigator = new CanvasNavigator;
    shown.view->setNavigator(navigator);
    shown.attach();
    shown.controller.setZoomLevel(200);
    shown.controller.setCenter(QPointF(1500, 1200));
    QAction *toggle = CanvasView::toggleNavigatorAction();
    toggle->setChecked(true);
    // Taken before the mode is entered, as the reference for the centre after leaving it.
    const QPointF centre = shown.d().viewCentreScenePoint();

    shown.d().enteredMirelModeState();
    // The work area hides its lower pane meanwhile: the view is higher.
    shown.view->resize(800, 720);
    QApplication::processEvents();
    EXPECT_FALSE(shown.controller.isEnabled());
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_FALSE(navigator->isVisible());
    EXPECT_EQ(shown.view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    for (QAction *mode : CanvasView::displayModeGroup()->actions())
        EXPECT_FALSE(mode->isEnabled());
    // Space does not switch on scroll drag meanwhile.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(shown.view.get(), &press);
    EXPECT_EQ(shown.view->dragMode(), QGraphicsView::NoDrag);

    // A zoom made during the mode must not survive it: the level expected after the exit is the
    // 200 from before.
    shown.controller.setZoomLevel(50);
    // The resize comes after the exit, so restoring the centre once is not enough: it must also
    // hold through the new size and the return of the scroll bars.
    shown.d().exitedMirelModeState();
    // The lower pane back when the work area lays itself out, after the mode's end.
    shown.view->resize(800, 600);
    QApplication::processEvents();
    EXPECT_TRUE(shown.controller.isEnabled());
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_TRUE(navigator->isVisible());
    EXPECT_EQ(shown.view->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(shown.controller.zoomLevel(), 200u);
    // The same scene point in the middle as before, also after the resize and with the scroll bars
    // back (within a viewport pixel: half a scene unit at level 200).
    EXPECT_LE(distance(shown.d().viewCentreScenePoint(), centre), 0.75)
        << shown.d().viewCentreScenePoint().x() << "," << shown.d().viewCentreScenePoint().y();
    EXPECT_TRUE(shown.d().modeAction(CanvasDisplayMode::RearEdit)->isEnabled());
}

TEST(CanvasViewTest, ZoomOneToOneFromTheContextMenuCentresOnTheClickedPoint)
{
    ShownView shown;
    shown.attach();
    shown.controller.setZoomLevel(200);
    shown.controller.setCenter(QPointF(1000, 1000));
    // From the tool bar: the centre stays.
    shown.controller.zoomOneToOneAction()->trigger();
    EXPECT_EQ(shown.controller.zoomLevel(), 100u);
    EXPECT_LT(distance(shown.controller.center(), QPointF(1000, 1000)), 1.5);

    shown.controller.setZoomLevel(200);
    ContextMenuTarget target;
    target.hasScenePosition = true;
    target.scenePosition = QPointF(1700, 1300);
    target.arrayId = 0;
    target.objectId = 0;
    // Queued before the menu opens, because execContextMenu() does not return until the menu is
    // closed. The callback runs in the menu's own event loop, triggers the action while the target
    // is current, and then closes the popup so the call can return. Capturing by reference works
    // since shown outlives that call.
    QTimer::singleShot(0, [&shown] {
        shown.controller.zoomOneToOneAction()->trigger();
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    ActionManager::instance()->execContextMenu(target, QPoint(100, 100));
    EXPECT_EQ(shown.controller.zoomLevel(), 100u);
    // An exact match, unlike the tool bar case: the centre is the clicked scene position itself
    // and not the point the view already showed.
    EXPECT_EQ(shown.controller.center(), QPointF(1700, 1300));
    // Drops the shared manager so that its menu target does not carry over into another test.
    ActionManager::destroyInstance();
}
