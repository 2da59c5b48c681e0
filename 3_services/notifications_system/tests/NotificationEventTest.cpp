/*
 * Follows notification events from posting to delivery through the application object's queue. A
 * recorder installed as event filter notes the thread, time and payload of each event it takes.
 * The first test posts from a worker thread and delivers explicitly afterwards; the second posts
 * with no recorder installed and only has to finish without a failure. Both need an existing
 * application object, and the test thread must be the one that object belongs to.
 */
#include "notifications_system/NotificationEvent.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Stands in for the event processor: takes the notification events of the application object.
class NotificationRecorder : public QObject
{
public:
    struct Seen
    {
        QThread *thread;
        QDateTime timestamp;
        NotificationPayload payload;
    };
    std::vector<Seen> seen;

    bool eventFilter(QObject *, QEvent *event) override
    {
        // Other events pass on untouched; the type check is also what makes the static cast below
        // valid.
        if (event->type() != NotificationEvent::eventType())
            return false;
        const auto *notification = static_cast<NotificationEvent *>(event);
        seen.push_back({QThread::currentThread(), notification->timestamp, notification->payload});
        // True ends the delivery, so the application object itself does not receive the event.
        return true;
    }
};

TEST(NotificationEventTest, PostedFromAnyThreadArrivesOnTheMainThread)
{
    NotificationRecorder recorder;
    QCoreApplication::instance()->installEventFilter(&recorder);

    const QDateTime given(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QDateTime before = QDateTime::currentDateTime();
    // Starts as a type that registration does not return, so the later comparison shows that the
    // worker really set it.
    QEvent::Type typeOnWorker = QEvent::None;
    std::thread raiser([&] {
        typeOnWorker = NotificationEvent::eventType();
        // The payloads go out of scope before the events are delivered: the events own copies.
        PanelOfflineEventPayload offline(
            PanelIdentity{FixTemplateKey(1, 2, 3), QStringLiteral("SN"), QStringLiteral("mac")});
        postNotificationEvent(offline, given);
        postNotificationEvent(TestNotificationEventPayload(QStringLiteral("smtp"), QStringLiteral("a@b.c")));
    });
    // Joining first ensures that both events are queued and that the type written by the worker
    // can be read without a race.
    raiser.join();
    const QDateTime after = QDateTime::currentDateTime();
    // Delivers the queued events at once on the calling thread, limited to this event type, so no
    // running event loop is needed.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), NotificationEvent::eventType());
    QCoreApplication::instance()->removeEventFilter(&recorder);

    EXPECT_EQ(typeOnWorker, NotificationEvent::eventType());
    // Qt hands out registered types from the range that starts at QEvent::User.
    EXPECT_GE(int(NotificationEvent::eventType()), int(QEvent::User));
    ASSERT_EQ(recorder.seen.size(), 2u);
    for (const auto &seen : recorder.seen)
        EXPECT_EQ(seen.thread, QCoreApplication::instance()->thread());

    EXPECT_EQ(recorder.seen[0].timestamp, given);
    // Events of equal priority keep their posting order, so the panel event is first; 5 is its
    // fixed index in the variant.
    ASSERT_EQ(recorder.seen[0].payload.index(), 5u);
    EXPECT_EQ(std::get<PanelOfflineEventPayload>(recorder.seen[0].payload).panel.serialNumber, "SN");

    // No time was passed for this one, so its stamp must lie between the readings taken before the
    // worker started and after it ended.
    EXPECT_GE(recorder.seen[1].timestamp, before);
    EXPECT_LE(recorder.seen[1].timestamp, after);
    EXPECT_EQ(recorder.seen[1].timestamp.timeSpec(), Qt::LocalTime);
    ASSERT_EQ(recorder.seen[1].payload.index(), 18u);
    EXPECT_EQ(std::get<TestNotificationEventPayload>(recorder.seen[1].payload).emailAddress, "a@b.c");
}

TEST(NotificationEventTest, WithoutAProcessorTheApplicationDropsTheEvent)
{
    // Nothing filters the event here, so it reaches the application object, and the queue still
    // deletes it after delivery.
    postNotificationEvent(FailoverEventPayload(QStringLiteral("S"), QStringLiteral("N"), true));
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), NotificationEvent::eventType());
    SUCCEED();
}

} // namespace
