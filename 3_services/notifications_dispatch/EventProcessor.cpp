#include "notifications_dispatch/EventProcessor.h"

#include "notifications_system/NotificationEvent.h"

#include "archive/ArchiveException.h"
#include "vortan_core/Log.h"

EventProcessor::EventProcessor(std::unique_ptr<WriteAccessor> writeAccessor) : m_writeAccessor(std::move(writeAccessor))
{
    createQueues();
}

EventProcessor::~EventProcessor() = default;

void EventProcessor::createQueues()
{
    for (int value = FirstCondition; value <= LastCondition; ++value) {
        if (isNotificationConditionAggregable(Condition(value)))
            createQueue(Condition(value));
    }
}

void EventProcessor::createQueue(Condition condition)
{
    auto *queue = new EventQueue(condition, this);
    m_queues[condition] = queue;
    connect(queue, &EventQueue::timeout, this, [this, condition] { onQueueTimeout(condition); });
}

void EventProcessor::applySettings(const std::map<Condition, NotificationConditionSettings> &settings)
{
    for (const auto &[condition, entry] : settings) {
        m_conditionStates[condition] = entry.notifyOnErrorCleared;
        if (EventQueue *found = queue(condition)) {
            found->setNotifyOnErrorCleared(entry.notifyOnErrorCleared);
            if (entry.notifyAfter)
                found->setNotifyAfterSeconds(entry.notifyAfter->count());
        }
    }
}

bool EventProcessor::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != NotificationEvent::eventType())
        return false;
    const auto *notification = static_cast<const NotificationEvent *>(event);
    // A valueless payload cannot be judged or stored; it is consumed all the same.
    if (notification->payload.valueless_by_exception())
        return true;
    const SessionNotificationEventData record(notification->timestamp, notification->payload);
    const AbstractNotificationEventPayload &payload = payloadBase(notification->payload);
    const bool notifiesCleared = m_conditionStates.emplace(record.condition, false).first->second;
    // Only the clearing of a reversible condition without queue is judged here: the queues judge
    // their own cleared events in their passes.
    if (!notifiesCleared && payload.isClearedEvent() && payload.eventKind() == NotificationEventKind::Reversible)
        return true;
    if (EventQueue *found = queue(record.condition))
        found->addEvent(record);
    else
        storeEvent(record);
    return true;
}

void EventProcessor::storeEvent(const SessionNotificationEventData &record)
{
    if (record.events.empty() || !m_writeAccessor)
        return;
    try {
        auto transaction = m_writeAccessor->beginTransaction();
        transaction->add(SessionNotificationEventData(record));
        transaction->commit();
    } catch (const Archive::archive_exception &error) {
        logMessage(LogPriorities::Error, "Notification of condition %d with %zu events not stored: %s",
                   int(record.condition), record.events.size(), error.what());
    }
}

void EventProcessor::onQueueTimeout(Condition condition)
{
    EventQueue *found = queue(condition);
    if (!found)
        return;
    found->process(QDateTime::currentDateTime());
    storeEvent(found->pending());
    found->rollOver();
}

EventQueue *EventProcessor::queue(Condition condition) const
{
    const auto found = m_queues.find(condition);
    return found == m_queues.end() ? nullptr : found->second;
}

bool EventProcessor::conditionState(Condition condition) const
{
    const auto found = m_conditionStates.find(condition);
    return found != m_conditionStates.end() && found->second;
}
