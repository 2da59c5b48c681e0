/*
 * Tests actions that wait for a step to commit: with a scope object alive they are queued until
 * run is called, without one they execute at once, and a scope that ends without run discards
 * them.
 */
#include "command_helpers/StepCommitActions.h"

#include <gtest/gtest.h>

#include <string>

namespace step_commit_actions_test {

TEST(StepCommitActionsTest, ActionsRunAfterTheCommitOrNotAtAll)
{
    std::string log;
    StepCommitActions::add([&] { log += "outside;"; });
    EXPECT_EQ(log, "outside;") << "without a step the action runs at once";
    {
        StepCommitActions committed;
        StepCommitActions::add([&] { log += "first;"; });
        StepCommitActions::add([&] {
            log += "second;";
            // Added while run is already working through the queue, so run has to pick up late
            // arrivals as well.
            StepCommitActions::add([&] { log += "queued by an action;"; });
        });
        EXPECT_EQ(log, "outside;");
        committed.run();
    }
    EXPECT_EQ(log, "outside;first;second;queued by an action;");
    log.clear();
    {
        StepCommitActions failed;
        StepCommitActions::add([&] { log += "dropped;"; });
    }
    StepCommitActions::add([&] { log += "after;"; });
    EXPECT_EQ(log, "after;") << "a step that did not commit drops its actions and closes its scope";
    log.clear();
    {
        StepCommitActions outer;
        {
            StepCommitActions inner;
            StepCommitActions::add([&] { log += "inner;"; });
        }
        // With the inner scope gone, add reaches the outer one again, which does not inherit the
        // inner scope's dropped action.
        StepCommitActions::add([&] { log += "outer;"; });
        outer.run();
    }
    EXPECT_EQ(log, "outer;");
}

} // namespace step_commit_actions_test
