/*
 * Walks one action through a list of states and checks its state, its enabling and the signals
 * emitted after each step.
 */
#include "vortan_widgets/FeedbackAction.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(FeedbackActionTest, BusyDisablesAndOnlyChangesEmit)
{
    FeedbackAction action;
    QSignalSpy spy(&action, &FeedbackAction::stateChanged);

    struct Step
    {
        int state;
        bool enabled;
        // The total since the start, not the step's own share: the repeated 1 leaves it at 1.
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
    // The signal carries the new state, here the 0 of the last step.
    EXPECT_EQ(spy.last().at(0).toInt(), 0);
}
