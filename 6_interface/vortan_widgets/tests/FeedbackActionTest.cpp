/*
 * Checks how an action's state drives its enabled flag and its change signal. A table of
 * successive states runs through one object, so each expected signal count is cumulative and
 * depends on the steps before it. A second test records the state and the enabled flag as a
 * connected receiver finds them while the signal is being delivered.
 */
#include "vortan_widgets/FeedbackAction.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

TEST(FeedbackActionTest, BusyDisablesAndOnlyChangesEmit)
{
    FeedbackAction action;
    QSignalSpy spy(&action, &FeedbackAction::stateChanged);

    struct Step
    {
        int state;
        bool enabled;
        int emitted;
    };
    // Idle to idle emits nothing; busy disables; any other state enables again.
    const Step steps[] = {{0, true, 0}, {1, false, 1}, {1, false, 1}, {2, true, 2}, {1, false, 3}, {0, true, 4}};
    for (const auto &step : steps) {
        action.setState(step.state);
        EXPECT_EQ(action.state(), step.state);
        EXPECT_EQ(action.isEnabled(), step.enabled) << "state " << step.state;
        EXPECT_EQ(spy.count(), step.emitted) << "state " << step.state;
    }
    // The argument of the last signal is the new state, here the final step's 0.
    EXPECT_EQ(spy.last().at(0).toInt(), 0);
}

TEST(FeedbackActionTest, NamedStatesAndTheEnablingBeforeTheSignal)
{
    EXPECT_EQ(int(FeedbackAction::Idle), 0);
    EXPECT_EQ(int(FeedbackAction::Busy), 1);
    EXPECT_EQ(int(FeedbackAction::Succeeded), 2);
    EXPECT_EQ(int(FeedbackAction::Failed), 3);
    FeedbackAction action;
    EXPECT_EQ(action.state(), FeedbackAction::Idle);
    // The receiver sees the enabling of the new state already made.
    std::vector<std::pair<int, bool>> seen;
    QObject::connect(&action, &FeedbackAction::stateChanged,
                     [&](int state) { seen.emplace_back(state, action.isEnabled()); });
    for (FeedbackAction::State state : {FeedbackAction::Busy, FeedbackAction::Failed, FeedbackAction::Busy,
                                        FeedbackAction::Succeeded, FeedbackAction::Succeeded, FeedbackAction::Idle})
        action.setState(state);
    // Six calls leave five entries: the second Succeeded in a row is no change, so {2, true}
    // stands there once.
    const std::vector<std::pair<int, bool>> expected = {{1, false}, {3, true}, {1, false}, {2, true}, {0, true}};
    EXPECT_EQ(seen, expected);
}
