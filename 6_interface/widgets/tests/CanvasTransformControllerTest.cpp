/*
 * Tests the controller that holds the canvas's zoom level and centre: how it clamps the level,
 * which signals it sends, when its zoom actions are enabled, and how its 1:1 action is registered
 * with the context menus. The Controller fixture applies a range, step and level, then records
 * both overloads of zoomLevelChanged in one list, so one comparison covers level, cause and order.
 * Tests of defaults, centre and registration use a bare controller.
 */
#include "widgets/canvas/CanvasTransformController.h"

#include "appengine/actions/ContextMenuActions.h"

#include <QAction>
#include <QSignalSpy>

#include <climits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Operation = CanvasTransformController::ZoomOperation;

// A controller set up as the main widget sets it up (15..800, step 3, level 100), enabled, with
// every zoom signal recorded in the order it came.
struct Controller
{
    CanvasTransformController controller;
    // "level" for the one-argument signal, "level/operation" for the two-argument one.
    std::vector<QString> signalsSeen;

    // The settings come before the connections, so their signals are not recorded. The lambdas
    // capture this, which ties the fixture to its address; its QObject member already prevents
    // copying.
    Controller()
    {
        controller.setZoomRange(15, 800);
        controller.setZoomStep(3);
        controller.setZoomLevel(100);
        controller.setEnabled(true);
        QObject::connect(&controller, qOverload<uint>(&CanvasTransformController::zoomLevelChanged),
                         [this](uint level) { signalsSeen.push_back(QString::number(level)); });
        QObject::connect(&controller, qOverload<uint, Operation>(&CanvasTransformController::zoomLevelChanged),
                         [this](uint level, Operation operation) {
                             signalsSeen.push_back(QStringLiteral("%1/%2").arg(level).arg(int(operation)));
                         });
    }

    void startAt(uint level)
    {
        controller.setZoomLevel(level);
        // Drops the signals of the move itself, so that the list holds just what later calls send.
        signalsSeen.clear();
    }
};

std::string text(const QString &value)
{
    return value.toStdString();
}

} // namespace

TEST(CanvasTransformControllerTest, StartsAtItsDefaultsAndDisabled)
{
    CanvasTransformController controller;
    EXPECT_EQ(controller.zoomLevel(), 100u);
    EXPECT_EQ(controller.minimumZoom(), 20u);
    EXPECT_EQ(controller.maximumZoom(), 400u);
    EXPECT_EQ(controller.zoomStep(), 3u);
    EXPECT_EQ(controller.center(), QPointF(0, 0));
    EXPECT_FALSE(controller.isEnabled());
    for (QAction *action : {controller.zoomInAction(), controller.zoomOutAction(), controller.zoomOneToOneAction()})
        EXPECT_FALSE(action->isEnabled()) << text(action->text());
    EXPECT_TRUE(controller.scrollDragAction()->isEnabled());
}

TEST(CanvasTransformControllerTest, ZoomCallsStayInsideTheRangeAndNameTheirCause)
{
    struct Case
    {
        const char *name;
        uint start;
        void (*call)(CanvasTransformController &);
        uint level;
        // The cause named by the two-argument signal; a clamped call keeps its own cause, so
        // zooming in from 799 still reports In.
        Operation operation;
    };
    // Levels move by steps times 3 and are clamped to 15..800: 799 + 3 = 802 gives 800, and 16 - 3
    // = 13 gives 15. Seven steps down from 20 is 20 - 21 = -1, which in unsigned arithmetic would
    // wrap to a huge value and end at 800 instead of 15.
    const Case cases[] = {
        {"zoom in", 100, [](CanvasTransformController &c) { c.zoomIn(); }, 103, Operation::In},
        {"zoom in near the maximum", 799, [](CanvasTransformController &c) { c.zoomIn(); }, 800, Operation::In},
        {"zoom out", 100, [](CanvasTransformController &c) { c.zoomOut(); }, 97, Operation::Out},
        {"zoom out from 16", 16, [](CanvasTransformController &c) { c.zoomOut(); }, 15, Operation::Out},
        {"zoom out from 17", 17, [](CanvasTransformController &c) { c.zoomOut(); }, 15, Operation::Out},
        {"one to one", 250, [](CanvasTransformController &c) { c.zoomOneToOne(); }, 100, Operation::OneToOne},
        {"steps up", 100, [](CanvasTransformController &c) { c.zoomBy(2); }, 106, Operation::Step},
        {"steps down", 100, [](CanvasTransformController &c) { c.zoomBy(-2); }, 94, Operation::Step},
        {"many steps up", 100, [](CanvasTransformController &c) { c.zoomBy(1000); }, 800, Operation::Step},
        {"many steps down", 100, [](CanvasTransformController &c) { c.zoomBy(-1000); }, 15, Operation::Step},
        {"a fall larger than the level", 20, [](CanvasTransformController &c) { c.zoomBy(-7); }, 15, Operation::Step},
        // steps times the step leaves the int range; the level saturates instead of wrapping.
        {"the most steps up", 100, [](CanvasTransformController &c) { c.zoomBy(INT_MAX); }, 800, Operation::Step},
        {"the most steps down", 100, [](CanvasTransformController &c) { c.zoomBy(INT_MIN); }, 15, Operation::Step},
        {"set above the range", 100, [](CanvasTransformController &c) { c.setZoomLevel(5000); }, 800, Operation::Set},
        {"set below the range", 100, [](CanvasTransformController &c) { c.setZoomLevel(0); }, 15, Operation::Set},
    };
    for (const Case &c : cases) {
        Controller fixture;
        fixture.startAt(c.start);
        c.call(fixture.controller);
        EXPECT_EQ(fixture.controller.zoomLevel(), c.level) << c.name;
        // A change sends both signals once, the one with the level alone first; an extra, missing
        // or swapped signal fails the comparison.
        const std::vector<QString> expected = {QString::number(c.level),
                                               QStringLiteral("%1/%2").arg(c.level).arg(int(c.operation))};
        EXPECT_EQ(fixture.signalsSeen, expected) << c.name;
    }
}

TEST(CanvasTransformControllerTest, UnchangedLevelEmitsNothing)
{
    Controller fixture;
    fixture.controller.zoomOneToOne();
    fixture.controller.setZoomRange(15, 800);
    fixture.controller.zoomBy(0);
    fixture.startAt(800);
    fixture.controller.zoomIn();
    fixture.startAt(15);
    // At the minimum, 15 - 3 = 12 and 15 - 9 = 6 both clamp back to 15, so neither call has a
    // change to report.
    fixture.controller.zoomOut();
    fixture.controller.zoomBy(-3);
    EXPECT_TRUE(fixture.signalsSeen.empty());
}

TEST(CanvasTransformControllerTest, HugeStepsSaturate)
{
    Controller fixture;
    // With a 32-bit uint, 100 + UINT_MAX wraps to 99 and 800 - UINT_MAX to 801, which would leave
    // the level at 99 or 800 instead of at the limits expected here.
    fixture.controller.setZoomStep(UINT_MAX);
    fixture.controller.zoomIn();
    EXPECT_EQ(fixture.controller.zoomLevel(), 800u);
    fixture.controller.zoomOut();
    EXPECT_EQ(fixture.controller.zoomLevel(), 15u);
    fixture.controller.zoomBy(INT_MAX);
    EXPECT_EQ(fixture.controller.zoomLevel(), 800u);
}

TEST(CanvasTransformControllerTest, RangeChangeReclampsTheLevel)
{
    Controller fixture;
    // Level 100 lies below the new minimum, so the range change itself moves it to 150 and reports
    // that through both signals, with operation value 0.
    fixture.controller.setZoomRange(150, 300);
    EXPECT_EQ(fixture.controller.zoomLevel(), 150u);
    EXPECT_EQ(fixture.signalsSeen, (std::vector<QString>{"150", "150/0"}));
    EXPECT_FALSE(fixture.controller.zoomOutAction()->isEnabled());

    // An inverted range leaves the level at the minimum.
    fixture.controller.setZoomRange(500, 200);
    EXPECT_EQ(fixture.controller.zoomLevel(), 500u);
    // 500 + 3 = 503 and 500 - 30 = 470 both end at 500 again: where the bounds contradict each
    // other, the minimum wins over the maximum of 200.
    fixture.controller.zoomIn();
    EXPECT_EQ(fixture.controller.zoomLevel(), 500u);
    fixture.controller.zoomBy(-10);
    EXPECT_EQ(fixture.controller.zoomLevel(), 500u);
}

TEST(CanvasTransformControllerTest, ActionsFollowEnabledStateAndLevel)
{
    Controller fixture;
    CanvasTransformController &controller = fixture.controller;
    struct State
    {
        bool enabled;
        uint level;
        bool in, out, oneToOne;
    };
    // Each limit switches off one direction: no zooming in at 800, none out at 15. Zooming 1:1
    // stays enabled even at 100, where it would change nothing.
    const State states[] = {
        {true, 100, true, true, true},     {true, 800, false, true, true},    {true, 15, true, false, true},
        {false, 100, false, false, false}, {false, 800, false, false, false},
    };
    for (const State &s : states) {
        // The row before may have left the controller disabled. The row's own enabled value comes
        // last, so the actions must be worked out from a level already in place.
        controller.setEnabled(true);
        controller.setZoomLevel(s.level);
        controller.setEnabled(s.enabled);
        EXPECT_EQ(controller.zoomInAction()->isEnabled(), s.in) << s.level << s.enabled;
        EXPECT_EQ(controller.zoomOutAction()->isEnabled(), s.out) << s.level << s.enabled;
        EXPECT_EQ(controller.zoomOneToOneAction()->isEnabled(), s.oneToOne) << s.level << s.enabled;
        EXPECT_TRUE(controller.scrollDragAction()->isEnabled());
    }
    // Enablement follows later level changes too.
    controller.setEnabled(true);
    // 797 + 3 lands exactly on the maximum, which must already count as the limit; stepping back
    // to 797 makes zooming in possible again.
    controller.setZoomLevel(797);
    controller.zoomIn();
    EXPECT_FALSE(controller.zoomInAction()->isEnabled());
    controller.zoomOut();
    EXPECT_TRUE(controller.zoomInAction()->isEnabled());
}

TEST(CanvasTransformControllerTest, ActionsCarryTheirNamesKeysAndTips)
{
    Controller fixture;
    CanvasTransformController &controller = fixture.controller;
    struct Expected
    {
        QAction *action;
        const char *text;
        const char *objectName;
    };
    const Expected expected[] = {{controller.zoomInAction(), "Zoom In", "zoomInButton"},
                                 {controller.zoomOutAction(), "Zoom Out", "zoomOutButton"},
                                 {controller.zoomOneToOneAction(), "Zoom 1:1", "zoomOneToOneButton"}};
    for (const Expected &e : expected) {
        EXPECT_EQ(text(e.action->text()), e.text);
        EXPECT_EQ(text(e.action->objectName()), e.objectName);
        EXPECT_EQ(e.action->shortcutContext(), Qt::WindowShortcut) << e.text;
        ASSERT_FALSE(e.action->shortcut().isEmpty()) << e.text;
        // The tip is the text, three spaces and the shortcut in the platform's own notation, so
        // the expected string is built here rather than written out.
        EXPECT_EQ(text(e.action->toolTip()),
                  std::string(e.text) + "   " + text(e.action->shortcut().toString(QKeySequence::NativeText)));
    }
    const QList<QKeySequence> inKeys = controller.zoomInAction()->shortcuts();
    // Compared with Qt's bindings because these differ by platform. Ctrl+= comes last as a further
    // key, so shortcut() and the tip, which use the first, still show the standard one.
    EXPECT_EQ(inKeys.first(), QKeySequence::keyBindings(QKeySequence::ZoomIn).first());
    EXPECT_EQ(inKeys.last(), QKeySequence(Qt::CTRL | Qt::Key_Equal));
    EXPECT_EQ(controller.zoomOutAction()->shortcuts(), QKeySequence::keyBindings(QKeySequence::ZoomOut));
    EXPECT_EQ(controller.zoomOneToOneAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));

    QAction *scrollDrag = controller.scrollDragAction();
    EXPECT_EQ(text(scrollDrag->text()), "Scroll Drag");
    EXPECT_TRUE(scrollDrag->isCheckable());
    EXPECT_FALSE(scrollDrag->isChecked());

    // Retranslating sets the tips afresh instead of appending the shortcut again.
    controller.retranslate();
    EXPECT_EQ(text(controller.zoomOneToOneAction()->toolTip()),
              "Zoom 1:1   " + text(QKeySequence(Qt::CTRL | Qt::Key_0).toString(QKeySequence::NativeText)));
}

TEST(CanvasTransformControllerTest, TriggeredActionsZoomWithTheirOperation)
{
    // The fixture enables the controller, without which trigger() would do nothing. The level runs
    // 100, 103, 100, 97, 100, with operation values 2 for in, 3 for out and 4 for 1:1.
    Controller fixture;
    fixture.controller.zoomInAction()->trigger();
    fixture.controller.zoomOutAction()->trigger();
    fixture.controller.zoomOutAction()->trigger();
    fixture.controller.zoomOneToOneAction()->trigger();
    EXPECT_EQ(fixture.signalsSeen,
              (std::vector<QString>{"103", "103/2", "100", "100/3", "97", "97/3", "100", "100/4"}));
}

TEST(CanvasTransformControllerTest, CentreChangesOnlyBeyondFuzzyEquality)
{
    CanvasTransformController controller;
    QSignalSpy spy(&controller, &CanvasTransformController::centerChanged);

    controller.setCenter(QPointF(0, 0));
    EXPECT_EQ(spy.count(), 0);
    controller.setCenter(QPointF(500, 0));
    ASSERT_EQ(spy.count(), 1);
    // takeFirst also empties the spy, so the next count of 0 refers to the following call alone.
    EXPECT_EQ(spy.takeFirst().at(0).toPointF(), QPointF(500, 0));
    // 1e-13 against a non-zero coordinate is below the precision: no change.
    controller.setCenter(QPointF(500 + 1e-13, 0));
    // Doubles near 500 are about 5.7e-14 apart, so 500 + 1e-13 really differs from 500, and it is
    // the tolerance, not rounding, that holds the signal back.
    EXPECT_EQ(spy.count(), 0);
    // A coordinate that is exactly 0 compares absolutely: 2e-12 is a change.
    controller.setCenter(QPointF(500, 2e-12));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(controller.center().y(), 2e-12);
    controller.setCenter(QPointF(500, 2e-12));
    EXPECT_EQ(spy.count(), 1);
}

TEST(CanvasTransformControllerTest, RegistersZoomOneToOneForTheContextMenusUntilDestroyed)
{
    // Constructing the controller is enough to register its action. It is held by pointer so that
    // it can be destroyed within the test, after which the lookup must give null instead of a
    // stale pointer.
    auto controller = std::make_unique<CanvasTransformController>();
    EXPECT_EQ(ContextMenuActions::action(ContextMenuActions::ZoomOneToOne), controller->zoomOneToOneAction());
    controller.reset();
    EXPECT_EQ(ContextMenuActions::action(ContextMenuActions::ZoomOneToOne), nullptr);
}
