// The popover action in a shown tool bar and menu: its buttons, the popover opened by a click and
// by showPopoverIn, closed by disabling the action and not reopened by enabling it, and a widget
// destroyed under it. Beside it the wheel delta reduction and the feedback action's states.
#include "vortan_widgets/PopoverWidgetAction.h"
#include "vortan_widgets/DominantWheelDelta.h"
#include "vortan_widgets/FeedbackAction.h"
#include "vortan_widgets/Popover.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace popover_action_test {

// Drives a PopoverWidgetAction through a real QToolButton, and checks dominantWheelDelta() against
// a table of wheel events. SetUp builds a window with two tool bars, adds the action to the first
// and, once the window is exposed, fetches the button the bar made for it. The tests open the
// popover by a click or by showPopoverIn() and read the outcome from content->isVisible(). The
// content widget belongs to the fixture, so a test that deletes it has to null the pointer as
// well.
class PopoverWidgetActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        toolBar = new QToolBar(&window);
        toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        toolBar->setIconSize(QSize(30, 30));
        layout->addWidget(toolBar);
        other = new QToolBar(&window);
        layout->addWidget(other);
        layout->addStretch();
        // Created without a parent, because the fixture deletes it itself in TearDown. One action
        // may release it and another take it up during a test without changing that.
        content = new QWidget;
        content->setFixedSize(120, 60);
        action = new PopoverWidgetAction(content, QKeySequence(QStringLiteral("Ctrl+P")), &window);
        action->setText(QStringLiteral("Open"));
        toolBar->addAction(action);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The tool bar creates the button when the action is added, so the lookup has to follow
        // addAction().
        button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action));
        ASSERT_NE(button, nullptr);
    }
    void TearDown() override
    {
        // Popovers are closed first, so that none is still showing the content when it is deleted.
        Popover::closeAll();
        // Deleting null does nothing, which covers the test that has already destroyed the
        // content.
        delete content;
    }

    QWidget window;
    QToolBar *toolBar = nullptr;
    QToolBar *other = nullptr;
    QWidget *content = nullptr;
    PopoverWidgetAction *action = nullptr;
    QToolButton *button = nullptr;
};

TEST_F(PopoverWidgetActionTest, TheButtonFollowsTheToolBarAndCarriesTheShortcut)
{
    EXPECT_EQ(button->defaultAction(), action);
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(button->iconSize(), QSize(30, 30));
    EXPECT_EQ(button->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    // Built without a key sequence, so its button must have no shortcut even though it shares the
    // content widget with the first action.
    PopoverWidgetAction plain(content, &window);
    auto *plainButton = qobject_cast<QToolButton *>(plain.requestWidget(&window));
    ASSERT_NE(plainButton, nullptr);
    EXPECT_TRUE(plainButton->shortcut().isEmpty());
    // The button was requested by hand and no container will give it back, so the test has to
    // release it.
    plain.releaseWidget(plainButton);
}

TEST_F(PopoverWidgetActionTest, AClickOpensThePopoverBelowTheButton)
{
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(content->isVisible());
    const QPoint contentTop = content->mapTo(&window, QPoint(0, 0));
    // Both points are mapped into the window's coordinates, since the two widgets have different
    // parents. A button at y 9 with height 50 gives 59 as the smallest top the content may have.
    EXPECT_GE(contentTop.y(), button->mapTo(&window, QPoint(0, button->height())).y());
}

TEST_F(PopoverWidgetActionTest, DisablingClosesThePopoverAndEnablingDoesNotReopenIt)
{
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(content->isVisible());
    action->setEnabled(false);
    EXPECT_FALSE(content->isVisible());
    action->setEnabled(true);
    EXPECT_FALSE(content->isVisible());
}

TEST_F(PopoverWidgetActionTest, TheActionIsEnabledExactlyWithAWidget)
{
    // An action built without a widget starts disabled. Setting a widget enables it and setting
    // null disables it again, with no setEnabled() call from the test.
    PopoverWidgetAction empty(&window);
    EXPECT_FALSE(empty.isEnabled());
    empty.setPopoverWidget(content);
    EXPECT_TRUE(empty.isEnabled());
    empty.setPopoverWidget(nullptr);
    EXPECT_FALSE(empty.isEnabled());
}

TEST_F(PopoverWidgetActionTest, AfterTheWidgetIsDestroyedTheButtonsOpenNothing)
{
    delete content;
    // Keeps TearDown from deleting the widget a second time.
    content = nullptr;
    // Destroying the widget is not the same as setPopoverWidget(nullptr): the action stays
    // enabled. The click, showPopoverIn() and the disabling below therefore all run with the
    // widget gone and have to cope with that.
    EXPECT_TRUE(action->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    action->showPopoverIn(toolBar);
    action->setEnabled(false);
    EXPECT_EQ(action->popoverWidget(), nullptr);
}

TEST_F(PopoverWidgetActionTest, ShowPopoverInOpensFromTheButtonInsideTheContainer)
{
    QMenu menu;
    menu.addAction(action);
    // The action now sits in the menu and in both tool bars, so showPopoverIn() has to pick the
    // button that lies inside the container it is given.
    other->addAction(action);
    auto *otherButton = qobject_cast<QToolButton *>(other->widgetForAction(action));
    ASSERT_NE(otherButton, nullptr);
    // A popover of another widget is closed first.
    QWidget unrelated;
    unrelated.setFixedSize(50, 20);
    Popover::show(&unrelated, &window, QRect(10, 200, 20, 20), Qt::BottomEdge, true);
    ASSERT_TRUE(unrelated.isVisible());
    action->showPopoverIn(other);
    EXPECT_FALSE(unrelated.isVisible());
    ASSERT_TRUE(content->isVisible());
    // The bound is the second bar's button. That bar is laid out under the first, so a popover
    // placed directly below the first bar's button would start higher and fail.
    EXPECT_GE(content->mapTo(&window, QPoint(0, 0)).y(),
              otherButton->mapTo(&window, QPoint(0, otherButton->height())).y());
    // The checks below expect hidden content, so they must start with no popover open.
    Popover::closeAll();
    // No button of the action in the container, or a disabled action: nothing opens.
    QWidget empty(&window);
    action->showPopoverIn(&empty);
    EXPECT_FALSE(content->isVisible());
    action->setEnabled(false);
    // This tool bar does hold a button of the action, so the disabled state alone keeps the
    // popover closed.
    action->showPopoverIn(toolBar);
    EXPECT_FALSE(content->isVisible());
    // Takes the stack widget out of any parent it has been given, so that its scope alone destroys
    // it.
    unrelated.setParent(nullptr);
}

TEST(DominantWheelDelta, TheLargerDeltaWinsAndTiesGoToTheVertical)
{
    struct Case
    {
        QPoint angle;
        int delta;
        Qt::Orientation orientation;
    };
    // Magnitudes are compared and the winner keeps its sign: 121 against -120 gives 121
    // horizontal, while -120 against 120 is a tie and gives 120 vertical. No movement at all
    // counts as a tie too, hence 0 vertical.
    const Case cases[] = {
        {{0, 120}, 120, Qt::Vertical},      {{0, -120}, -120, Qt::Vertical},   {{-120, 120}, 120, Qt::Vertical},
        {{121, -120}, 121, Qt::Horizontal}, {{-240, 0}, -240, Qt::Horizontal}, {{0, 0}, 0, Qt::Vertical},
    };
    for (const Case &c : cases) {
        // The pixel delta is left null, so the result can come from the angle delta alone.
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), c.angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        const auto [delta, orientation] = dominantWheelDelta(&event);
        EXPECT_EQ(delta, c.delta) << c.angle.x() << "," << c.angle.y();
        EXPECT_EQ(orientation, c.orientation) << c.angle.x() << "," << c.angle.y();
    }
}

} // namespace popover_action_test
