#include "command_helpers/StepCommitActions.h"

#include <utility>

namespace {

StepCommitActions *innermost = nullptr;

} // namespace

StepCommitActions::StepCommitActions() : m_outer(innermost)
{
    innermost = this;
}

StepCommitActions::~StepCommitActions()
{
    if (m_open)
        innermost = m_outer;
}

void StepCommitActions::run()
{
    // Closed first: an action that queues more work runs it at once (or in the outer scope).
    m_open = false;
    innermost = m_outer;
    std::vector<std::function<void()>> actions = std::move(m_actions);
    for (const auto &action : actions)
        action();
}

void StepCommitActions::add(std::function<void()> action)
{
    if (innermost)
        innermost->m_actions.push_back(std::move(action));
    else
        action();
}
