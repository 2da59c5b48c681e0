// The action-group tool button on a shown window: what it shows for the checked action, the menu
// it builds, the wheel steps (with disabled actions, wrap-around, no checked action, an action
// added to the group later) and the retranslation through the event loop.
#include "widgets/controls/ActionGroupToolButton.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace action_group_button_test {

// Four checkable actions in one group and a button on an exposed window. The button starts without
// the group, so a test can prepare checked and exclusive states before setActionGroup().
class ActionGroupToolButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : {"Grid", "Circle", "Radial", "Free"}) {
            // An action created with a group as its parent joins that group and is deleted with
            // it.
            auto *action = new QAction(QString::fromLatin1(name), &group);
            action->setCheckable(true);
            actions.push_back(action);
        }
        window.resize(200, 100);
        button = new ActionGroupToolButton(&window);
        button->setGeometry(10, 10, 80, 40);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // One wheel notch: away from the user (positive) or towards the user.
    void wheel(int delta, QPoint angle = QPoint())
    {
        // An omitted angle is a null point and is replaced by a vertical one. wheel(0) therefore
        // sends (0, 0), which the "zero counts" row relies on.
        if (angle.isNull())
            angle = QPoint(0, delta);
        QWheelEvent event(QPointF(20, 20), button->mapToGlobal(QPoint(20, 20)), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Delivered synchronously, so the accepted flag and the checked action can be read right
        // after the call.
        QCoreApplication::sendEvent(button, &event);
        EXPECT_TRUE(event.isAccepted());
    }

    std::string checkedName() const
    {
        QAction *checked = group.checkedAction();
        return checked ? checked->text().toStdString() : "none";
    }

    // Members are destroyed in reverse order: the window goes first and takes the button with it,
    // then the group deletes the actions.
    QActionGroup group{nullptr};
    std::vector<QAction *> actions;
    QWidget window;
    ActionGroupToolButton *button = nullptr;
};

TEST_F(ActionGroupToolButtonTest, ShowsTheCheckedActionAndListsTheGroupInItsMenu)
{
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    actions[1]->setChecked(true);
    // Switched off on purpose, so that the exclusive state expected below can come from
    // setActionGroup() alone.
    group.setExclusive(false);
    button->setActionGroup(&group);
    EXPECT_TRUE(group.isExclusive());
    ASSERT_NE(button->menu(), nullptr);
    EXPECT_EQ(button->menu()->parent(), button);
    EXPECT_EQ(button->menu()->actions(), group.actions());
    EXPECT_EQ(button->text(), QStringLiteral("Circle"));
    EXPECT_TRUE(button->isCheckable());
    EXPECT_TRUE(button->isChecked());
    // trigger() checks the action as a user's click would and makes the group emit triggered,
    // which the button has to follow.
    actions[3]->trigger();
    EXPECT_EQ(button->text(), QStringLiteral("Free"));
    // The same group again changes nothing; another group replaces the menu.
    QMenu *menu = button->menu();
    button->setActionGroup(&group);
    EXPECT_EQ(button->menu(), menu);
    QActionGroup second(nullptr);
    // Declared after its group, so it is destroyed first and leaves the group while that still
    // exists.
    QAction only(QStringLiteral("Only"), &second);
    only.setCheckable(true);
    button->setActionGroup(&second);
    EXPECT_EQ(button->menu()->actions(), QList<QAction *>{&only});
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_FALSE(button->isCheckable());
    // The first group no longer reaches the button.
    actions[0]->trigger();
    EXPECT_TRUE(button->text().isEmpty());
}

TEST_F(ActionGroupToolButtonTest, AnActionsMenuBecomesTheButtonsMenu)
{
    QAction withMenu(QStringLiteral("Modes"));
    // QAction::setMenu() takes no ownership; the menu stays a local object and the button is
    // expected to use that very menu, not a copy.
    QMenu menu;
    withMenu.setMenu(&menu);
    ActionGroupToolButton fromAction(&withMenu, &window);
    EXPECT_EQ(fromAction.menu(), &menu);
    EXPECT_EQ(fromAction.popupMode(), QToolButton::InstantPopup);
}

TEST_F(ActionGroupToolButtonTest, WheelStepsSkipDisabledActionsAndWrap)
{
    button->setActionGroup(&group);
    struct Step
    {
        const char *name;
        // Indexes into the fixture's actions: 0 Grid, 1 Circle, 2 Radial, 3 Free.
        std::vector<int> disabled;
        int start; // index checked before the step, -1 none
        int delta;
        std::string checked;
        int triggered; // triggered signals of the step
    };
    // Traced example: from Grid with 1 and 2 disabled, a step towards the user passes Circle and
    // Radial and lands on Free.
    const Step steps[] = {
        {"towards the user steps to the next", {}, 0, -120, "Circle", 1},
        {"away from the user steps to the previous", {}, 1, 120, "Grid", 1},
        {"zero counts as towards the user", {}, 1, 0, "Radial", 1},
        {"the next from the last wraps to the first", {}, 3, -120, "Grid", 1},
        {"the previous from the first wraps to the last", {}, 0, 120, "Free", 1},
        {"disabled actions are skipped", {1, 2}, 0, -120, "Free", 1},
        {"disabled actions are skipped backwards", {3, 2}, 0, 120, "Circle", 1},
        {"none checked, away from the user: the last enabled", {3}, -1, 120, "Radial", 1},
        {"none checked, towards the user: the first enabled", {0}, -1, -120, "Circle", 1},
        {"only the checked one enabled: it is triggered again", {0, 2, 3}, 1, -120, "Circle", 1},
        {"all disabled: nothing", {0, 1, 2, 3}, 1, -120, "Circle", 0},
    };
    QSignalSpy triggered(&group, &QActionGroup::triggered);
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        // Undoes the previous row's disabled set, which would otherwise carry over into this one.
        for (QAction *action : actions)
            action->setEnabled(true);
        if (s.start >= 0) {
            actions[size_t(s.start)]->setChecked(true);
        } else if (QAction *checked = group.checkedAction()) {
            // setChecked(false) can clear the checked action even in an exclusive group, whereas
            // triggering it again leaves it checked.
            checked->setChecked(false);
        }
        // setChecked() emits no triggered signal, so the button is brought in line by hand before
        // the step.
        button->updateFromAction(group.checkedAction());
        // Disabled after the start state is set, because a row may disable its own start action,
        // as the last one does.
        for (int index : s.disabled)
            actions[size_t(index)]->setEnabled(false);
        // From here the count covers the wheel step alone.
        triggered.clear();
        wheel(s.delta);
        EXPECT_EQ(checkedName(), s.checked);
        EXPECT_EQ(triggered.count(), s.triggered);
        if (s.triggered) {
            EXPECT_EQ(button->text().toStdString(), s.checked);
        }
    }
}

TEST_F(ActionGroupToolButtonTest, TheLargerDeltaDecidesAndTheWheelNeverReachesTheParent)
{
    button->setActionGroup(&group);
    actions[1]->setChecked(true);
    // (-240, 120): the horizontal delta is larger and negative, so the next action.
    wheel(0, QPoint(-240, 120));
    EXPECT_EQ(checkedName(), "Radial");
    ActionGroupToolButton empty(&window);
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // A new event starts out accepted; ignoring it first means that the accepted flag below has to
    // be set during delivery.
    event.ignore();
    QCoreApplication::sendEvent(&empty, &event);
    EXPECT_TRUE(event.isAccepted());
}

TEST_F(ActionGroupToolButtonTest, AnActionAddedToTheGroupLaterClearsTheButton)
{
    actions[0]->setChecked(true);
    button->setActionGroup(&group);
    // Joins the group after the button built its menu, so the group knows the action and the menu
    // does not.
    QAction later(QStringLiteral("Later"), &group);
    later.setCheckable(true);
    // With a real icon on the action, the null icon expected below shows that nothing was copied
    // from it.
    later.setIcon(QIcon(QPixmap(8, 8)));
    later.trigger();
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_TRUE(button->icon().isNull());
    EXPECT_FALSE(button->isChecked());
    // The wheel walks only the menu's actions: from none in the menu, away from the user, to the
    // last.
    wheel(120);
    EXPECT_EQ(checkedName(), "Free");
}

TEST_F(ActionGroupToolButtonTest, RetranslationCopiesTheCheckedTextThroughTheEventLoop)
{
    actions[2]->setChecked(true);
    button->setActionGroup(&group);
    actions[2]->setText(QStringLiteral("Radial (translated)"));
    // Sent directly, yet the button still shows the old text afterwards: the copy is queued, which
    // leaves time for the action's own text to be translated first.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(button, &change);
    EXPECT_EQ(button->text(), QStringLiteral("Radial"));
    // Runs just the button's queued calls, so the test does not depend on other events or on
    // timing.
    QCoreApplication::sendPostedEvents(button, QEvent::MetaCall);
    EXPECT_EQ(button->text(), QStringLiteral("Radial (translated)"));
}

} // namespace action_group_button_test
