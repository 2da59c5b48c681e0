#pragma once
// The waiting room of one aggregable notification condition. Events collect in `pending`; a pass
// runs 5 s after the first event that finds the queue empty (the batch timer) and 5 s after the
// last one (the settle timer). A pass (EventProcessor::onQueueTimeout) keeps in pending what is
// reported now and holds back in `deferred` what is too young, which rollOver then makes the
// pending entries of the next pass.
//
// Main thread only, like its owner the event processor.

#include "session_archive/SessionNotificationEventData.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

class EventQueue : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 PassIntervalSeconds = 5;

    EventQueue(Condition condition, QObject *parent = nullptr);
    ~EventQueue() override;

    Condition condition() const { return m_condition; }
    bool notifyOnErrorCleared() const { return m_notifyOnErrorCleared; }
    void setNotifyOnErrorCleared(bool notify) { m_notifyOnErrorCleared = notify; }
    qint64 notifyAfterSeconds() const { return m_notifyAfterSeconds; }
    void setNotifyAfterSeconds(qint64 seconds) { m_notifyAfterSeconds = seconds; }

    const SessionNotificationEventData &pending() const { return m_pending; }
    const SessionNotificationEventData &deferred() const { return m_deferred; }
    const QTimer &settleTimer() const { return m_settleTimer; }
    const QTimer &batchTimer() const { return m_batchTimer; }

    // Appends the record's entries to pending (a record of another condition is ignored); starts
    // the batch timer when pending was empty and restarts the settle timer.
    void addEvent(const SessionNotificationEventData &record);
    // Moves what is not reported in this pass from pending to deferred.
    void process(const QDateTime &now);
    // The deferred entries become pending; when there are any, both timers start again.
    void rollOver();

signals:
    void timeout();

private:
    bool m_notifyOnErrorCleared = false;
    qint64 m_notifyAfterSeconds = 5;
    Condition m_condition;
    SessionNotificationEventData m_pending;
    SessionNotificationEventData m_deferred;
    QTimer m_settleTimer;
    QTimer m_batchTimer;
};

// One pass's selection over the pending record P (N: notify on error cleared, D: notify-after
// delay in seconds): drops cleared entries nobody wants, cancels a raised entry against the next
// entry of the same subject (its clearing, whatever the gap when N is false, within D seconds
// when it is true) and moves raised entries younger than D seconds less 100 ms out of P into the
// returned record. A later raised entry of the same subject that follows a raised one is a
// repeat: only the repeat goes, and the first is judged as usual. What stays in P is reported.
SessionNotificationEventData filterPendingEvents(SessionNotificationEventData &pending, bool notifyOnErrorCleared,
                                                 qint64 notifyAfterSeconds, const QDateTime &now);
