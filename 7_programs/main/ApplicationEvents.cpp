/*
 * Gives each posted event its type and carries out the calls brought to the main thread.
 * RunOnMainEvent marks itself done, calls its function and settles the poster's promise; its
 * destructor fails the promise if that never began.
 */
#include "main/ApplicationEvents.h"

#include "vortan_core/Log.h"

#include <exception>

RunOnMainEvent::RunOnMainEvent(std::function<void()> callable, std::promise<void> *promise)
    : QEvent(eventType()), m_callable(std::move(callable)), m_promise(promise)
{ }

RunOnMainEvent::~RunOnMainEvent()
{
    if (m_done || !m_promise)
        return;
    try {
        m_promise->set_exception(std::make_exception_ptr(std::future_error(std::future_errc::broken_promise)));
    } catch (const std::future_error &) {
        // The poster already satisfied the promise itself.
    }
}

QEvent::Type RunOnMainEvent::eventType()
{
    // The static is initialised once, even when two threads ask for the type at the same moment.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void RunOnMainEvent::run()
{
    if (m_done)
        return;
    // Set before the call, so a callable that reaches run() again doesn't start itself a second
    // time.
    m_done = true;
    std::exception_ptr failure;
    try {
        if (m_callable)
            m_callable();
    } catch (const std::exception &error) {
        logMessage(LogPriorities::Error, "Function run on the main thread failed: %s", error.what());
        failure = std::current_exception();
    } catch (...) {
        logMessage(LogPriorities::Error, "Function run on the main thread failed");
        failure = std::current_exception();
    }
    if (!m_promise)
        return;
    try {
        if (failure)
            m_promise->set_exception(failure);
        else
            m_promise->set_value();
    } catch (const std::future_error &) {
        // Already satisfied by the poster.
    }
}

QEvent::Type ApplicationLaunchedEvent::eventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QEvent::Type FixtureConnectionEvent::eventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}
