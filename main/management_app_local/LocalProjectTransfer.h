#pragma once
// The copy task of project import and export. Main thread.

#include <functional>
#include <future>

namespace project_transfer {

// Runs the task under the launch policy while the event loop turns, and answers its result. The
// default policy runs it on a thread of its own, or here on collecting the result when no thread
// can be started (deferred). An exception of the task is thrown again here.
bool runWhileEventsTurn(const std::function<bool()> &task,
                        std::launch policy = std::launch::async | std::launch::deferred);

} // namespace project_transfer
