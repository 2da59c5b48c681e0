#pragma once
// Work that may only happen once a command step's edit transaction has committed: changes of
// process state outside the database (the live-control tracker) and the adoption of what a step
// recorded (a removal snapshot), so that a step the database rolls back leaves both as they were.
//
// A command step opens one scope around its transaction and runs the scope's actions after the
// commit; a scope destroyed without running them drops them. Helpers queue actions with add on
// the innermost open scope; with none open (an edit outside any command) the action runs at once.
// Main thread only.

#include <functional>
#include <vector>

class StepCommitActions
{
public:
    StepCommitActions();
    ~StepCommitActions();
    StepCommitActions(const StepCommitActions &) = delete;
    StepCommitActions &operator=(const StepCommitActions &) = delete;

    // Runs the queued actions in order (also those they queue), then closes the scope.
    void run();

    static void add(std::function<void()> action);

private:
    std::vector<std::function<void()>> m_actions;
    StepCommitActions *m_outer;
    bool m_open = true;
};
