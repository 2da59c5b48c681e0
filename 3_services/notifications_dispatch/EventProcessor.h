#pragma once
// The event filter of the application object that turns posted notification events into stored
// records: per condition it drops the cleared events nobody wants, stores the events of conditions
// that do not aggregate at once (one record each), and hands the others to the condition's
// EventQueue, whose passes store what remains of each burst as one record. Every record is one
// SessionNotificationEventData added to the session archive in a transaction of its own, which
// the event dispatcher hands to the handlers during the commit.
//
// A record the session archive refuses (its array full, say) is logged and dropped: nothing of it
// leaves the filter or a timer slot.
//
// Main thread only: the event filter, the queues' timers and every store.

#include "notifications_dispatch/EventQueue.h"

#include "notifications_system/NotificationConditionSettings.h"
#include "session_archive/SessionAccessors.h"

#include <QObject>

#include <map>
#include <memory>

class EventProcessor : public QObject
{
    Q_OBJECT

public:
    using WriteAccessor = DatabaseWrapper::WriteAccessorInterface<SessionNotificationEventData>;

    // Creates the queues of the aggregable conditions.
    explicit EventProcessor(std::unique_ptr<WriteAccessor> writeAccessor);
    ~EventProcessor() override;

    // Copies each entry's notify-on-error-cleared flag and, where set, its delay into the
    // condition's state and queue; conditions missing from the map keep what they had.
    void applySettings(const std::map<Condition, NotificationConditionSettings> &settings);

    // True for every NotificationEvent (consumed), false for anything else.
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Adds the record to the session archive in one transaction; nothing for an empty record.
    void storeEvent(const SessionNotificationEventData &record);
    // One pass of the condition's queue.
    void onQueueTimeout(Condition condition);

    // The queue of an aggregable condition, null for the others.
    EventQueue *queue(Condition condition) const;
    // Whether the condition notifies on error cleared, as the filter knows it (false until set).
    bool conditionState(Condition condition) const;

private:
    void createQueues();
    void createQueue(Condition condition);

    std::map<Condition, bool> m_conditionStates;
    std::unique_ptr<WriteAccessor> m_writeAccessor;
    std::map<Condition, EventQueue *> m_queues;
};
