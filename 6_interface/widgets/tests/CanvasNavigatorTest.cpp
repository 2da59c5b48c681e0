/*
 * Checks the canvas overview and the panel that docks it in a canvas view, mostly by sending Qt
 * events to the widgets and reading their state back. A scale is canvas pixels per overview pixel,
 * so a larger scale means a smaller overview. The panel passes sizes, scene and controller on to
 * its view, while the zoom level runs both ways between slider and controller. The toggle action
 * is static and outlives a single test, so a test that sets its own must clear it again.
 */
#include "widgets/canvas/CanvasNavigator.h"

#include "appengine/tools/CanvasActiveArea.h"
#include "widgets/canvas/CanvasNavigatorScene.h"
#include "widgets/canvas/CanvasTransformController.h"
#include "zentavo_objects/CanvasProperties.h"

#include "testing/Grabs.h"
#include "widgets/tests/TestLayerCache.h"

#include "vortan_widgets/VortanSlider.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

namespace {

// An overview of a canvas with the space the canvas view leaves for it.
struct Overview
{
    CanvasNavigatorView view;

    Overview(const QSize &canvas, const QSize &available)
    {
        view.setCanvasSize(canvas);
        view.setAvailableSize(available);
    }
};

} // namespace

// The view starts at scale 10 between its limits, and the hint is the canvas divided by the scale:
// 1920 / 10 = 192 and 1080 / 10 = 108.
TEST(CanvasNavigatorViewTest, ScaleLimitsAndSizeHintsFollowCanvasAndSpace)
{
    Overview overview(QSize(1920, 1080), QSize(1000, 800));
    EXPECT_EQ(overview.view.maxScale(), 11.0);
    EXPECT_EQ(overview.view.minScale(), 2.75);
    EXPECT_EQ(overview.view.scale(), 10.0);
    EXPECT_EQ(overview.view.sizeHint(), QSize(192, 108));
    overview.view.setScale(2.75);
    // At 2.75 the plain quotient would be 698 wide, but the width is held at 600, six tenths of
    // the 1000 available. The height follows the ratio: 600 * 1080 / 1920 = 337.5, cut to 337.
    EXPECT_EQ(overview.view.sizeHint(), QSize(600, 337));
    EXPECT_EQ(overview.view.minimumSizeHint(), QSize(85, 48));
}

TEST(CanvasNavigatorViewTest, SetScaleClampsToTheLimits)
{
    struct Case
    {
        double requested;
        double expected;
    };
    // A negative request ends not at the nearer limit but at the largest scale, 11. A request of 1
    // is raised to 2.75, 5 stays, and 20 is cut to 11.
    const Case cases[] = {{-1, 11}, {1, 2.75}, {5, 5}, {20, 11}};
    Overview overview(QSize(1920, 1080), QSize(1000, 800));
    for (const Case &c : cases) {
        overview.view.setScale(c.requested);
        EXPECT_EQ(overview.view.scale(), c.expected) << c.requested;
    }
    // When the limits cross, the smallest scale wins.
    overview.view.setAvailableSize(QSize(1000, 50));
    // The last case left 11, and setAvailableSize alone has to correct it, without another
    // setScale. Fitting 1080 into 50 pixels needs 21.6, which lies above maxScale.
    EXPECT_EQ(overview.view.scale(), 1080.0 / 50);
}

TEST(CanvasNavigatorViewTest, PortraitCanvasIsLimitedByItsHeight)
{
    Overview overview(QSize(1080, 1920), QSize(100, 800));
    // maxScale 11, minScale max(2.4, 2.75); the width limit 1920 / 2.75 = 698 rather than 60.
    overview.view.setScale(2.75);
    // 1080 / 2.75 = 392.7, cut to 392. The height comes from that cut width, which gives 696, and
    // not from 1920 / 2.75 = 698, so both sides keep the ratio.
    EXPECT_EQ(overview.view.sizeHint().width(), 392);
    EXPECT_EQ(overview.view.sizeHint().height(), 392 * 1920 / 1080);
}

TEST(CanvasNavigatorViewTest, UnknownOrEmptyCanvasHintsTheMinimumSide)
{
    CanvasNavigatorView unknown;
    EXPECT_EQ(unknown.sizeHint(), QSize(48, 48));

    // An empty canvas has no ratio: the hints fall back to the minimum side instead of dividing by 0.
    for (const QSize &empty : {QSize(0, 0), QSize(0, 1080), QSize(1920, 0)}) {
        Overview overview(empty, QSize(1000, 800));
        EXPECT_EQ(overview.view.heightForWidth(100), 48);
        EXPECT_EQ(overview.view.widthForHeight(100), 48);
        const QSize hint = overview.view.sizeHint();
        EXPECT_GE(hint.width(), 48);
        EXPECT_EQ(hint.height(), 48);
        EXPECT_EQ(overview.view.minimumSizeHint().height(), 48);
    }
}

// The argument is a display mode, not a flag: 1 mirrors and 3 does not. The sign of m11, the
// horizontal factor, tells whether left and right are swapped.
TEST(CanvasNavigatorViewTest, RearEditMirrorsAndSwitchingBackRestores)
{
    CanvasNavigatorView view;
    view.setMirrored(1);
    EXPECT_TRUE(view.isMirrored());
    EXPECT_LT(view.transform().m11(), 0);
    // Asking for the same mode again must not flip the view back, as multiplying by -1 on each
    // call would.
    view.setMirrored(1);
    EXPECT_LT(view.transform().m11(), 0);
    view.setMirrored(3);
    EXPECT_FALSE(view.isMirrored());
    EXPECT_GT(view.transform().m11(), 0);
}

TEST(CanvasNavigatorViewTest, SceneEnablesTheToggleActionAndTakesTheVisibleRect)
{
    QAction action;
    action.setCheckable(true);
    action.setEnabled(false);
    CanvasNavigator::setToggleAction(&action);
    CanvasActiveArea area(nullptr);
    CanvasNavigatorScene scene(&area);
    scene.setSceneRect(0, 0, 100, 50);
    CanvasNavigatorView view;

    // Without a scene the visible rectangle goes nowhere.
    view.showVisibleRect(QRectF(10, 10, 20, 20));
    EXPECT_EQ(scene.visibleRect(), QRectF(0, 0, 0, 0));

    view.setNavigatorScene(&scene);
    EXPECT_TRUE(action.isEnabled());
    action.setChecked(true);
    view.showVisibleRect(QRectF(10, 10, 20, 20));
    EXPECT_EQ(view.scene(), &scene);

    view.setNavigatorScene(nullptr);
    EXPECT_EQ(view.scene(), nullptr);
    EXPECT_FALSE(action.isEnabled());
    EXPECT_FALSE(action.isChecked());
    // The action is a local of this test, so the static pointer has to be cleared before the
    // action is destroyed.
    CanvasNavigator::setToggleAction(nullptr);
}

namespace {

// A navigator docked in a corner of a stand-in canvas view, over a 1920 x 1080 canvas.
struct DockedNavigator
{
    QWidget canvasView;
    // The parent must be constructed first, hence the order of the members. As a child widget the
    // navigator is deleted by canvasView.
    CanvasNavigator *navigator = new CanvasNavigator(&canvasView);

    // The corner is a sum of side bits: 1 top, 2 left, 4 bottom, 8 right. The default 12 docks at
    // the bottom right and leaves the top and left edges free.
    explicit DockedNavigator(qint32 corner = 12)
    {
        canvasView.resize(800, 600);
        navigator->corner = corner;
        navigator->setCanvasSize(QSize(1920, 1080));
        navigator->view()->setAvailableSize(QSize(1000, 800));
        navigator->setGeometry(500, 400, 200, 150);
    }

    // Delivers the event at once, without the event loop, and also at positions outside the panel.
    // A release carries no held buttons, since Qt reports the state after the event there.
    void send(QEvent::Type type, const QPoint &local, Qt::MouseButton button = Qt::NoButton)
    {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, local, navigator->mapTo(&canvasView, local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(navigator, &event);
    }
};

} // namespace

TEST(CanvasNavigatorTest, ToggleActionAndTextsAreSetUpDisabledUntilAScene)
{
    DockedNavigator docked;
    QAction *action = CanvasNavigator::toggleAction();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->parent(), docked.navigator);
    EXPECT_TRUE(action->isCheckable());
    EXPECT_FALSE(action->isEnabled());
    EXPECT_EQ(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    EXPECT_EQ(action->text(), QStringLiteral("Toggle Navigator"));
    EXPECT_EQ(action->statusTip(), QStringLiteral("Toggle visibility of canvas navigator"));
    EXPECT_EQ(docked.navigator->zoomSlider()->toolTip(), QStringLiteral("Zoom level"));

    CanvasActiveArea area(nullptr);
    CanvasNavigatorScene scene(&area);
    docked.navigator->setScene(&scene);
    EXPECT_TRUE(action->isEnabled());
    docked.navigator->setScene(nullptr);
    EXPECT_FALSE(action->isEnabled());
}

// A zone is the sum of the hit edges in the same bits as the corner. They differ from Qt::Edge,
// where 4 is the right and 8 the bottom edge. Docked at 12, the panel reacts at 1, 2 and their sum
// 3, while its right and bottom edges do nothing.
TEST(CanvasNavigatorTest, OnlyTheFreeEdgesOfTheDockedCornerResize)
{
    struct Case
    {
        qint32 corner;
        QPoint hover;
        qint32 zone;
        Qt::CursorShape cursor;
    };
    // The panel is 200 x 150; the margin is 4 pixels at 96 DPI.
    const Case cases[] = {
        {12, {100, 0}, 1, Qt::SizeVerCursor},     {12, {0, 70}, 2, Qt::SizeHorCursor},
        {12, {2, 2}, 3, Qt::SizeFDiagCursor},     {12, {199, 70}, 0, Qt::ArrowCursor},
        {12, {100, 149}, 0, Qt::ArrowCursor},     {12, {100, 70}, 0, Qt::ArrowCursor},
        {3, {100, 149}, 4, Qt::SizeVerCursor},    {3, {199, 70}, 8, Qt::SizeHorCursor},
        {3, {198, 148}, 12, Qt::SizeFDiagCursor}, {3, {0, 70}, 0, Qt::ArrowCursor},
        {6, {100, 0}, 1, Qt::SizeVerCursor},      {6, {197, 1}, 9, Qt::SizeBDiagCursor},
        {6, {0, 70}, 0, Qt::ArrowCursor},         {9, {1, 148}, 6, Qt::SizeBDiagCursor},
        {9, {0, 70}, 2, Qt::SizeHorCursor},       {9, {100, 0}, 0, Qt::ArrowCursor},
    };
    // The last column is 199, so (197, 1) lies within 4 pixels of the right and the top edge and
    // gives 8 + 1 = 9. A new panel for each case carries no zone over.
    for (const Case &c : cases) {
        DockedNavigator docked(c.corner);
        docked.send(QEvent::MouseMove, c.hover);
        EXPECT_EQ(docked.navigator->grabEdge(), c.zone) << c.corner << " at " << c.hover.x() << "," << c.hover.y();
        EXPECT_EQ(docked.navigator->cursor().shape(), c.cursor) << c.corner;
    }
}

TEST(CanvasNavigatorTest, DraggingTheTopEdgeUpwardsEnlargesByTheCanvasRatio)
{
    DockedNavigator docked;
    const double s = docked.navigator->view()->scale();
    ASSERT_EQ(s, 10.0);
    docked.send(QEvent::MouseMove, QPoint(100, 0));
    docked.send(QEvent::MouseButtonPress, QPoint(100, 0), Qt::LeftButton);
    EXPECT_TRUE(docked.navigator->isResizing());
    const int d = 20;
    // Twenty pixels up make the overview 128 high instead of 108, and 1080 / 128 = 8.4375 is the
    // scale for that height. It lies within the limits, so no clamping blurs the result.
    docked.send(QEvent::MouseMove, QPoint(100, -d), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(docked.navigator->view()->scale(), 1080 * s / (1080 + d * s));
    docked.send(QEvent::MouseButtonRelease, QPoint(100, -d), Qt::LeftButton);
    EXPECT_FALSE(docked.navigator->isResizing());
}

TEST(CanvasNavigatorTest, ReleaseOutsideEndsTheDragOnTheNextEnter)
{
    DockedNavigator docked;
    docked.send(QEvent::MouseMove, QPoint(0, 70));
    docked.send(QEvent::MouseButtonPress, QPoint(0, 70), Qt::LeftButton);
    ASSERT_TRUE(docked.navigator->isResizing());
    // No release has reached the panel, as when the button goes up elsewhere. Without ending the
    // drag here, the panel would go on resizing with no button held.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(docked.navigator, &enter);
    EXPECT_FALSE(docked.navigator->isResizing());
}

TEST(CanvasNavigatorTest, ZoomLevelChangeMovesTheSliderWithoutEcho)
{
    DockedNavigator docked;
    VortanSlider *slider = docked.navigator->zoomSlider();
    slider->setRange(20, 400);
    // The spy starts after setRange, because a new range can move the value and emit valueChanged
    // by itself.
    QSignalSpy echoes(slider, &QSlider::valueChanged);
    docked.navigator->onZoomLevelChange(91);
    EXPECT_EQ(slider->value(), 91);
    EXPECT_EQ(echoes.count(), 0);
}

TEST(CanvasNavigatorTest, PanelHintsWrapTheOverviewAndTheZoomRow)
{
    DockedNavigator docked;
    const QSize button = docked.navigator->zoomOutButton()->sizeHint();
    const int sliderWidth = docked.navigator->zoomSlider()->minimumWidth();
    EXPECT_EQ(sliderWidth, 80);
    const QSize view = docked.navigator->view()->sizeHint();
    EXPECT_EQ(view, QSize(192, 108));
    // The extras add up in fours: 8 for both sides of the overview, 16 for both sides and the two
    // gaps in the zoom row, 12 for top, bottom and the gap between the rows. The wider row decides
    // the width.
    EXPECT_EQ(docked.navigator->sizeHint(),
              QSize(std::max(192 + 8, 2 * button.width() + 80 + 16), 108 + button.height() + 12));
}

TEST(CanvasNavigatorTest, GrabbedCornerFollowsTheEdgeThatAsksForTheLargerPanel)
{
    struct Case
    {
        QPoint drag;
        bool vertical;
    };
    // Straight up uses the top edge, straight left the left edge.
    const Case cases[] = {{{0, -20}, true}, {{-20, 0}, false}};
    for (const Case &c : cases) {
        DockedNavigator docked;
        docked.navigator->layout()->activate();
        const double s = docked.navigator->view()->scale();
        docked.send(QEvent::MouseMove, QPoint(1, 1));
        ASSERT_EQ(docked.navigator->grabEdge(), 3);
        docked.send(QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton);
        docked.send(QEvent::MouseMove, QPoint(1, 1) + c.drag, Qt::LeftButton);
        // From scale 10, 20 pixels up give 10800 / 1280 = 8.4375 and 20 to the left 19200 / 2120 =
        // 9.06. The edge that did not move asks for the old 10, and the smaller scale, hence the
        // larger panel, wins.
        const double expected = c.vertical ? 1080 * s / (1080 + 20 * s) : 1920 * s / (1920 + 20 * s);
        EXPECT_DOUBLE_EQ(docked.navigator->view()->scale(), expected) << c.vertical;
    }
}

TEST(CanvasNavigatorTest, ControllerBindsTheZoomRowBothWaysAndUnbinds)
{
    DockedNavigator docked;
    CanvasNavigator &navigator = *docked.navigator;
    VortanSlider *slider = navigator.zoomSlider();
    CanvasTransformController first;
    CanvasTransformController second;
    // Set before binding, so the slider can show 250 only if binding takes over the controller's
    // level.
    second.setZoomLevel(250);

    navigator.setController(&first);
    EXPECT_EQ(navigator.view()->controller(), &first);
    EXPECT_EQ(navigator.zoomOutButton()->defaultAction(), first.zoomOutAction());
    EXPECT_EQ(navigator.zoomInButton()->defaultAction(), first.zoomInAction());
    EXPECT_EQ(slider->minimum(), 20);
    EXPECT_EQ(slider->maximum(), 400);
    EXPECT_EQ(slider->value(), 100);

    // The slider asks the controller; the controller's change moves the slider without an echo.
    slider->setValue(150);
    EXPECT_EQ(first.zoomLevel(), 150u);
    QSignalSpy echoes(&first, QOverload<uint>::of(&CanvasTransformController::zoomLevelChanged));
    first.setZoomLevel(91);
    EXPECT_EQ(slider->value(), 91);
    EXPECT_EQ(echoes.count(), 1);

    // Bound to another, the first one neither moves nor is moved, and its actions leave the buttons.
    navigator.setController(&second);
    EXPECT_EQ(slider->value(), 250);
    // QToolButton keeps a former default action in its list when another is set, so the old one
    // has to be removed separately.
    EXPECT_FALSE(navigator.zoomOutButton()->actions().contains(first.zoomOutAction()));
    EXPECT_EQ(navigator.zoomOutButton()->defaultAction(), second.zoomOutAction());
    first.setZoomLevel(60);
    EXPECT_EQ(slider->value(), 250);
    slider->setValue(300);
    EXPECT_EQ(second.zoomLevel(), 300u);
    EXPECT_EQ(first.zoomLevel(), 60u);

    navigator.setController(nullptr);
    EXPECT_EQ(navigator.view()->controller(), nullptr);
    EXPECT_EQ(navigator.zoomOutButton()->defaultAction(), nullptr);
    EXPECT_EQ(navigator.zoomInButton()->defaultAction(), nullptr);
    EXPECT_EQ(slider->maximum(), 0);
    // Unbinding left a maximum of 0, where setValue(200) would change nothing and prove nothing.
    // The wider range lets the slider really move.
    slider->setRange(0, 400);
    slider->setValue(200);
    EXPECT_EQ(second.zoomLevel(), 300u);
}

TEST(CanvasNavigatorTest, ControllerDeletedFirstLeavesTheRowUnbound)
{
    DockedNavigator docked;
    auto controller = std::make_unique<CanvasTransformController>();
    docked.navigator->setController(controller.get());
    // Destroys the controller while it is bound. The navigator has to notice by itself and end up
    // as after setController(nullptr).
    controller.reset();
    EXPECT_EQ(docked.navigator->controller(), nullptr);
    EXPECT_EQ(docked.navigator->view()->controller(), nullptr);
    EXPECT_EQ(docked.navigator->zoomOutButton()->defaultAction(), nullptr);
    EXPECT_EQ(docked.navigator->zoomSlider()->maximum(), 0);
    // What would have reached it now does nothing.
    docked.navigator->setZoomLevel(120);
    docked.navigator->setController(nullptr);
}

namespace {

// The overview of a 1920 x 1080 canvas shown at 192 x 108 (a tenth), bound to a controller.
struct PannedOverview
{
    // Members are destroyed in reverse order: the controller goes while the view may still be
    // bound to it, then the view, the scene and the area.
    CanvasActiveArea area{nullptr};
    CanvasNavigatorScene scene{&area};
    CanvasNavigatorView view;
    CanvasTransformController controller;

    PannedOverview()
    {
        CanvasProperties canvas;
        canvas.capacity.resolution = QSize(1920, 1080);
        scene.setCanvasProperties(canvas);
        // A frame would take pixels from the viewport, and the overview would no longer be exactly
        // a tenth of the canvas.
        view.setFrameShape(QFrame::NoFrame);
        view.resize(192, 108);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setNavigatorScene(&scene);
        view.setController(&controller);
    }

    // Events go to the viewport, because a QGraphicsView gets its mouse and wheel input through
    // it; positions are in viewport pixels.
    void mouse(QEvent::Type type, const QPoint &at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }
    bool wheel(const QPoint &at, int delta, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        // A new event counts as accepted, so the flag is cleared first; true afterwards means that
        // a handler took the turn.
        event.setAccepted(false);
        QApplication::sendEvent(view.viewport(), &event);
        return event.isAccepted();
    }
    QPointF sceneAt(const QPoint &at) const { return view.mapToScene(at); }
};

} // namespace

TEST(CanvasNavigatorViewTest, ClickAndDragCentreTheCanvas)
{
    PannedOverview overview;
    overview.view.setCursor(Qt::CrossCursor);
    overview.mouse(QEvent::MouseButtonPress, QPoint(96, 54), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(overview.controller.center(), overview.sceneAt(QPoint(96, 54)));
    // The middle of the view maps to about (96 * 10, 54 * 10). The tolerance of 10 scene units is
    // one overview pixel.
    EXPECT_NEAR(overview.controller.center().x(), 960, 10);
    EXPECT_NEAR(overview.controller.center().y(), 540, 10);
    EXPECT_EQ(overview.view.cursor().shape(), Qt::ArrowCursor);

    // During a drag Qt names the held button only in buttons and gives NoButton as the cause of
    // the move.
    overview.mouse(QEvent::MouseMove, QPoint(20, 30), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(overview.controller.center(), overview.sceneAt(QPoint(20, 30)));

    // Another button does not centre; without a controller nothing moves.
    overview.mouse(QEvent::MouseButtonRelease, QPoint(20, 30), Qt::LeftButton, Qt::NoButton);
    overview.mouse(QEvent::MouseButtonPress, QPoint(150, 90), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(overview.controller.center(), overview.sceneAt(QPoint(20, 30)));
    overview.view.setController(nullptr);
    overview.mouse(QEvent::MouseButtonPress, QPoint(150, 90), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(overview.controller.center(), overview.sceneAt(QPoint(20, 30)));

    // Entering the overview shows the arrow.
    overview.view.setCursor(Qt::CrossCursor);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&overview.view, &enter);
    EXPECT_EQ(overview.view.cursor().shape(), Qt::ArrowCursor);
}

TEST(CanvasNavigatorViewTest, CtrlWheelZoomsByThreeStepsANotch)
{
    struct Case
    {
        int delta;
        Qt::KeyboardModifiers modifiers;
        uint zoom;
        bool accepted;
    };
    // From the initial 100 one notch is 9, three steps of 3, so 109 or 91, and 240 makes two
    // notches, 118. Ctrl is required, and Shift may be held with it.
    const Case cases[] = {
        {120, Qt::ControlModifier, 109, true},
        {-120, Qt::ControlModifier, 91, true},
        {240, Qt::ControlModifier | Qt::ShiftModifier, 118, true},
        // Less than a notch is no step, but still centres.
        {119, Qt::ControlModifier, 100, true},
        {-60, Qt::ControlModifier, 100, true},
        {120, Qt::NoModifier, 100, false},
        {120, Qt::ShiftModifier, 100, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.delta);
        PannedOverview overview;
        EXPECT_EQ(overview.wheel(QPoint(48, 27), c.delta, c.modifiers), c.accepted);
        EXPECT_EQ(overview.controller.zoomLevel(), c.zoom);
        // The point is a quarter of the way in, about (480, 270) in the scene. An unused turn must
        // leave the default centre alone.
        EXPECT_EQ(overview.controller.center(), c.accepted ? overview.sceneAt(QPoint(48, 27)) : QPointF());
    }
    PannedOverview unbound;
    unbound.view.setController(nullptr);
    EXPECT_FALSE(unbound.wheel(QPoint(48, 27), 120, Qt::ControlModifier));
}

TEST(CanvasNavigatorTest, ShownOverviewKeepsTheCanvasRatio)
{
    struct Case
    {
        QSize canvas;
        QSize shown;
    };
    const Case cases[] = {{QSize(1920, 1080), QSize(192, 108)}, {QSize(1080, 1920), QSize(108, 192)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.canvas.width());
        QWidget canvasView;
        canvasView.resize(1000, 800);
        auto *navigator = new CanvasNavigator(&canvasView);
        CanvasActiveArea area(nullptr);
        CanvasNavigatorScene scene(&area);
        CanvasProperties canvas;
        canvas.capacity.resolution = c.canvas;
        scene.setCanvasProperties(canvas);
        testLayerCache();
        navigator->setScene(&scene);
        navigator->setCanvasSize(c.canvas);
        navigator->setAvailableSize(QSize(1000, 800));
        navigator->resize(navigator->sizeHint());
        canvasView.show();
        navigator->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvasView));
        navigator->layout()->activate();
        // Half the width and half the height from the top left: the frame's right edge falls at 96
        // of 192, or 54 of 108.
        navigator->showVisibleRect(QRectF(QPointF(0, 0), QSizeF(c.canvas) / 2));
        const QImage shown = Grabs::image(navigator->view()->grab());
        // The image is kept only on failure, because gtest evaluates the streamed message only
        // when the check fails.
        EXPECT_EQ(shown.size(), c.shown) << Grabs::keep(shown, "navigator-shown").toStdString();
        // The red frame of the visible quarter ends half-way across.
        bool red = false;
        // Seven columns around the middle allow for rounding and the width of the line. Once red
        // is set the inner loop stops running, so a later pixel cannot overwrite the find.
        for (int x = shown.width() / 2 - 3; x <= shown.width() / 2 + 3; ++x) {
            for (int y = 0; y < shown.height() && !red; ++y)
                red = shown.pixelColor(x, y) == QColor(255, 0, 0);
        }
        EXPECT_TRUE(red) << Grabs::keep(shown, "navigator-visible-rect").toStdString();
    }
}
