#include "vortan_core/EventLoopTask.h"

#include "vortan_core/Log.h"

#include <QEventLoop>

#include <system_error>
#include <thread>

namespace event_loop_task_detail {

void runWhileEventsTurn(const std::function<void()> &work, std::exception_ptr &error)
{
    const auto guarded = [&work, &error] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
    };
    QEventLoop loop;
    std::thread worker;
    try {
        worker = std::thread([&] {
            guarded();
            // Queued: the loop may not have started yet, and it belongs to the calling thread.
            QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
        });
    } catch (const std::system_error &failure) {
        logMessage(LogPriorities::Warning, "No thread for background work (%s); it runs here", failure.what());
        guarded();
        return;
    }
    loop.exec();
    // The loop ends early only when the application quits; the work still ends before its data goes.
    worker.join();
}

} // namespace event_loop_task_detail
