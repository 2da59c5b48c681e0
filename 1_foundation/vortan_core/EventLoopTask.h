#pragma once
// Runs slow work (file copies and writes, decoding, compression) on a thread of its own while the
// calling thread keeps turning its event loop: paints, timers (the watchdog's tick among them),
// posted events and sockets are served meanwhile, so the calling thread is never held for the
// length of the work. The caller decides what input may arrive meanwhile (a modal progress page
// over the window) and must expect any of its objects to change or go while it waits.
//
// The work must not touch what the calling thread owns without a lock (widgets, the object
// database). An exception it throws is thrown again on the calling thread once it ended.
//
// Any thread with an event loop (in practice the interface thread). The call returns once the
// work has ended, also when the application was told to quit meanwhile.

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace event_loop_task_detail {
// Runs the work; an exception it throws is stored in error.
void runWhileEventsTurn(const std::function<void()> &work, std::exception_ptr &error);
} // namespace event_loop_task_detail

template<class Work> auto runWhileEventsTurn(Work &&work)
{
    using Result = std::invoke_result_t<Work>;
    std::exception_ptr error;
    if constexpr (std::is_void_v<Result>) {
        event_loop_task_detail::runWhileEventsTurn(std::forward<Work>(work), error);
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<Result> result;
        event_loop_task_detail::runWhileEventsTurn([&] { result.emplace(work()); }, error);
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}
