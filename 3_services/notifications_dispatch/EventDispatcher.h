#pragma once
// Follows the notification records of the session archive and hands every record added there to
// each of its handlers in list order (the logging handler, then the e-mail handler), each with its
// own copy, on the committing thread during the commit. Records stored before the dispatcher
// subscribed are never handed on.
//
// Records are only ever added. A change that modifies or removes records (a replicating peer's,
// say) is logged as the broken invariant it is and ignored; the records it adds are still handed
// on.

#include "notifications_dispatch/AbstractEventHandler.h"

#include "session_archive/SessionAccessors.h"

#include <QObject>

#include <memory>
#include <vector>

class EventDispatcher : public QObject
{
public:
    using ReadAccessor = DatabaseWrapper::ReadAccessorInterface<SessionNotificationEventData>;

    // Takes ownership of both; without an accessor it follows nothing.
    EventDispatcher(std::unique_ptr<ReadAccessor> readAccessor,
                    std::vector<std::unique_ptr<AbstractEventHandler>> handlers);
    // Deletes the handlers in list order, then the accessor.
    ~EventDispatcher() override;

    void onEventArrayChange(const Archive::ArrayChange<SessionNotificationEventData> &changes);
    void dispatch(const SessionNotificationEventData &record);

    const std::vector<std::unique_ptr<AbstractEventHandler>> &handlers() const { return m_handlers; }

private:
    std::unique_ptr<ReadAccessor> m_readAccessor;
    std::vector<std::unique_ptr<AbstractEventHandler>> m_handlers;
};
