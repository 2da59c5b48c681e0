#include "notifications_dispatch/EventDispatcher.h"

#include "vortan_core/Log.h"

EventDispatcher::EventDispatcher(std::unique_ptr<ReadAccessor> readAccessor,
                                 std::vector<std::unique_ptr<AbstractEventHandler>> handlers)
    : m_readAccessor(std::move(readAccessor)), m_handlers(std::move(handlers))
{
    if (m_readAccessor) {
        m_readAccessor->subscribe(
            [this](const Archive::ArrayChange<SessionNotificationEventData> &changes) { onEventArrayChange(changes); });
    }
}

EventDispatcher::~EventDispatcher()
{
    for (auto &handler : m_handlers)
        handler.reset();
    m_readAccessor.reset();
}

void EventDispatcher::onEventArrayChange(const Archive::ArrayChange<SessionNotificationEventData> &changes)
{
    if (!changes.added.empty()) {
        if (!changes.changed.empty())
            logMessage(LogPriorities::Error, "Trap: 'changes.changed.size()' is TRUE: notification records changed");
        if (!changes.removed.empty())
            logMessage(LogPriorities::Error, "Trap: 'changes.removed.size()' is TRUE: notification records removed");
        for (const auto &record : changes.added)
            dispatch(*record);
    } else if (!changes.changed.empty() || !changes.removed.empty()) {
        logMessage(LogPriorities::Error,
                   "Trap: '\"We do not support changing or removing events after initialisation\"' is TRUE");
    }
}

void EventDispatcher::dispatch(const SessionNotificationEventData &record)
{
    for (const auto &handler : m_handlers) {
        const SessionNotificationEventData copy(record);
        handler->handleEvent(copy);
    }
}
