// The event processor: the per-pass selection as a table of bursts, the queue's timers, and the
// road from a posted event to one record in a real session archive.

#include "DispatchTesting.h"

#include "notifications_dispatch/EventProcessor.h"

#include "notifications_system/NotificationEvent.h"
#include "session_archive/SessionArchive.h"

#include "archive/ArchiveException.h"
#include "testing/LogCapture.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

namespace {

using namespace dispatch_testing;

// Entry labels: "off:A@0" is panel A going offline at 0 ms, "on:" its return, "err:" and "clr:" a
// device error of panel A and its clearing.
QString label(const SessionNotificationEventData::Event &event)
{
    // Only the last character of the serial number is kept, so the panels of one test must differ
    // there. A payload of another family would leave kind and panel unset.
    const auto &payload = payloadBase(event.second);
    QString kind;
    QChar panel;
    if (const auto *connectivity = dynamic_cast<const AbstractPanelConnectivityEventPayload *>(&payload)) {
        kind = payload.isClearedEvent() ? QStringLiteral("on") : QStringLiteral("off");
        panel = connectivity->panel.serialNumber.back();
    } else if (const auto *device = dynamic_cast<const AbstractDeviceErrorEventPayload *>(&payload)) {
        kind = payload.isClearedEvent() ? QStringLiteral("clr") : QStringLiteral("err");
        panel = device->panel.serialNumber.back();
    }
    return QStringLiteral("%1:%2@%3").arg(kind, panel).arg(baseTime().msecsTo(event.first));
}

QStringList labels(const SessionNotificationEventData &record)
{
    QStringList all;
    for (const auto &event : record.events)
        all << label(event);
    return all;
}

// Reverses label: "err:B@300" splits at the @ into "err:B" and "300", then at the colon. The text
// must hold both separators and a panel letter, as the parts are read unchecked. A kind other than
// off, on and err becomes a device clearing.
SessionNotificationEventData::Event parse(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('@'));
    const QString kind = parts[0].section(QLatin1Char(':'), 0, 0);
    const char panel = parts[0].section(QLatin1Char(':'), 1, 1).at(0).toLatin1();
    const qint64 at = parts[1].toLongLong();
    if (kind == QLatin1String("off"))
        return entryAt(at, offline(panel));
    if (kind == QLatin1String("on"))
        return entryAt(at, online(panel));
    if (kind == QLatin1String("err"))
        return entryAt(at, deviceError(panel));
    return entryAt(at, deviceCleared(panel));
}

// One row of the table: the waiting events, the two settings and the moment of the pass in ms
// after baseTime. reported is what must be left in the pending record, deferred what the call must
// hand back.
struct FilterCase
{
    const char *what;
    QStringList pending;
    bool notifyOnErrorCleared;
    qint64 delaySeconds;
    qint64 nowMs;
    QStringList reported;
    QStringList deferred;
};

// Panels A to J, 300 ms apart, so J comes at 2700 ms. A from above 0 leaves out the first ones but
// keeps the letters and times of the others: from = 1 starts with B at 300 ms.
QStringList tenDeviceErrors(int from = 0)
{
    QStringList errors;
    for (int i = from; i < 10; ++i)
        errors << QStringLiteral("err:%1@%2").arg(QLatin1Char(char('A' + i))).arg(i * 300);
    return errors;
}

TEST(FilterPendingEventsTest, SelectsWhatOnePassReports)
{
    // A raise may be up to 100 ms short of the delay: at 4899 ms it counts 4999 < 5000 and waits,
    // while 59900 + 100 reaches 60000 and goes. In the burst of ten at 5000 ms, A counts 5100 and
    // is reported, B counts 4700 + 100 = 4800 and waits with the rest. At 10000 ms even J is 7300
    // ms old and due.
    const std::vector<FilterCase> cases = {
        {"offline and online 2 s apart cancel", {"off:A@0", "on:A@2000"}, false, 5, 5000, {}, {}},
        {"... also when clearing is notified", {"off:A@0", "on:A@2000"}, true, 5, 5000, {}, {}},
        {"a pair D apart is reported when clearing is notified",
         {"off:A@0", "on:A@6000"},
         true,
         5,
         11000,
         {"off:A@0", "on:A@6000"},
         {}},
        {"... and dropped whatever the gap when it is not", {"off:A@0", "on:A@6000"}, false, 5, 11000, {}, {}},
        {"a lone clearing is dropped when clearing is not notified", {"on:A@0"}, false, 5, 5000, {}, {}},
        {"... and reported alone when it is", {"on:A@0"}, true, 5, 5000, {"on:A@0"}, {}},
        {"a lone raise 5 s old is reported", {"off:A@0"}, false, 5, 5000, {"off:A@0"}, {}},
        {"a younger raise is deferred", {"off:A@0"}, false, 5, 4899, {}, {"off:A@0"}},
        {"with D = 0 a raise is reported at once", {"off:A@0"}, false, 0, 0, {"off:A@0"}, {}},
        {"with D = 60 a raise 55 s old waits", {"off:A@0"}, false, 60, 55000, {}, {"off:A@0"}},
        {"... and goes at 59.9 s", {"off:A@0"}, false, 60, 59900, {"off:A@0"}, {}},
        {"... unless its clearing came first", {"off:A@0", "on:A@30000"}, false, 60, 59900, {}, {}},
        {"ten device errors 0.3 s apart: the first pass reports the first",
         tenDeviceErrors(),
         false,
         5,
         5000,
         {"err:A@0"},
         tenDeviceErrors(1)},
        {"... the next reports the other nine", tenDeviceErrors(1), false, 5, 10000, tenDeviceErrors(1), {}},
        {"a repeated raise is reported once", {"err:A@0", "err:A@1000"}, false, 5, 6000, {"err:A@0"}, {}},
        {"... also when clearing is notified", {"err:A@0", "err:A@1000"}, true, 5, 6000, {"err:A@0"}, {}},
        {"a repeated raise and its clearing cancel", {"err:A@0", "err:A@1000", "clr:A@2000"}, false, 5, 9000, {}, {}},
        {"other subjects stay apart", {"off:A@0", "off:B@100", "on:A@200"}, false, 5, 6000, {"off:B@100"}, {}},
    };
    for (const FilterCase &test : cases) {
        std::vector<SessionNotificationEventData::Event> events;
        for (const QString &text : test.pending)
            events.push_back(parse(text));
        SessionNotificationEventData pending = recordOf(events);
        // Read before the call, which rewrites pending in place. The deferred record must carry
        // the condition even when it holds no event.
        const Condition condition = pending.condition;
        const SessionNotificationEventData deferred =
            filterPendingEvents(pending, test.notifyOnErrorCleared, test.delaySeconds, baseTime().addMSecs(test.nowMs));
        EXPECT_EQ(labels(pending), test.reported) << test.what;
        EXPECT_EQ(labels(deferred), test.deferred) << test.what;
        EXPECT_EQ(deferred.condition, condition) << test.what;
    }
}

// The selection written plainly, entry by entry with a search over every later entry, as the
// reference of the indexed pass.
SessionNotificationEventData referenceFilter(SessionNotificationEventData &pending, bool notify, qint64 delaySeconds,
                                             const QDateTime &now)
{
    // What stays in pending is reported, what moves to deferred waits for a later pass, and an
    // event in neither is dropped.
    SessionNotificationEventData deferred;
    deferred.condition = pending.condition;
    const bool reversible = isNotificationConditionReversible(pending.condition);
    const bool timeBased = isNotificationConditionTimeBased(pending.condition);
    const bool dropCleared = reversible && !notify;
    // These conditions pass untouched, repeats included: those with neither age nor clearing to
    // judge, and reversible ones without a delay whose clearings are wanted.
    if ((!reversible && !timeBased) || (reversible && !timeBased && notify))
        return deferred;
    auto &p = pending.events;
    const auto cleared = [&](size_t k) { return payloadBase(p[k].second).isClearedEvent(); };
    // Moves a raise that is too young to deferred and returns true. The next entry has then slid
    // into k, so the caller must not advance. A clearing is never deferred.
    const auto aged = [&](size_t k) {
        if (!cleared(k) && p[k].first.msecsTo(now) + 100 < delaySeconds * 1000) {
            deferred.events.push_back(p[k]);
            p.erase(p.begin() + std::ptrdiff_t(k));
            return true;
        }
        return false;
    };
    size_t i = 0;
    while (i < p.size()) {
        // A raise takes its clearing away at the pair step below, so a clearing met here has no
        // raise waiting before it and goes alone.
        if (dropCleared && cleared(i)) {
            p.erase(p.begin() + std::ptrdiff_t(i));
            continue;
        }
        size_t j = i + 1;
        while (j < p.size() && !payloadBase(p[i].second).isSameSubject(payloadBase(p[j].second)))
            ++j;
        if (j == p.size()) {
            if (!(timeBased && aged(i)))
                ++i;
            continue;
        }
        // The earlier raise stays and i is tried again, so a row of repeats shrinks to one with
        // the first time. With err:A at 0 and 1000 and clr:A at 2000, the second raise goes first,
        // then the first meets the clearing.
        if (!cleared(i) && !cleared(j)) {
            p.erase(p.begin() + std::ptrdiff_t(j));
            continue;
        }
        // With clearings unwanted the pair goes whatever the gap. Otherwise the gap must be
        // shorter than the delay: under 5 s, 2000 ms cancels and 6000 ms does not. j is erased
        // before i, since the other order would shift j.
        if (dropCleared || (timeBased && p[i].first.msecsTo(p[j].first) < delaySeconds * 1000)) {
            p.erase(p.begin() + std::ptrdiff_t(j));
            p.erase(p.begin() + std::ptrdiff_t(i));
            continue;
        }
        // The pair stays as two events, and the partner is judged when i gets to it. A raise can
        // still be too young here if now lies before its clearing, which the random bursts can
        // produce.
        if (!(timeBased && aged(i)))
            ++i;
    }
    return deferred;
}

TEST(FilterPendingEventsTest, IndexedPassMatchesThePlainSearchOnRandomBursts)
{
    // The fixed seed repeats the same bursts in each run, so a failing round can be reproduced.
    std::mt19937 random(65);
    for (int round = 0; round < 300; ++round) {
        // Each burst keeps to one condition, as a record does. Five panels for up to 39 events
        // make repeats and pairs frequent.
        const bool devices = round % 2;
        std::vector<SessionNotificationEventData::Event> events;
        const int count = int(random() % 40);
        for (int k = 0; k < count; ++k) {
            const char panel = char('A' + random() % 5);
            const bool clearing = random() % 2;
            const qint64 at = qint64(random() % 20000);
            events.push_back(entryAt(at,
                                     devices ? (clearing ? deviceCleared(panel) : deviceError(panel))
                                             : (clearing ? online(panel) : offline(panel))));
        }
        // The plain search takes a later index for a later time. Events of equal time may land in
        // either order, but both passes start from copies of the same sorted burst.
        std::sort(events.begin(), events.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        SessionNotificationEventData indexed = recordOf(events);
        if (events.empty())
            indexed.condition = devices ? Condition::DeviceError : Condition::PanelOffline;
        SessionNotificationEventData plain = indexed;
        const bool notify = random() % 2;
        const qint64 delay = qint64(random() % 8);
        // now can lie before some events. Their age is then negative, and a raise more than 100 ms
        // ahead waits even with a delay of 0.
        const QDateTime now = baseTime().addMSecs(qint64(random() % 30000));
        const auto deferredIndexed = filterPendingEvents(indexed, notify, delay, now);
        const auto deferredPlain = referenceFilter(plain, notify, delay, now);
        ASSERT_EQ(labels(indexed), labels(plain)) << "round " << round;
        ASSERT_EQ(labels(deferredIndexed), labels(deferredPlain)) << "round " << round;
    }
}

// A session archive of the test alone, with a processor storing into it.
class EventProcessorTest : public ::testing::Test
{
protected:
    using Accessor = DatabaseWrapper::ArchiveInterface::WriteAccessor<SessionNotificationEventData>;

    void SetUp() override
    {
        // The archive must outlive the processor, whose accessor writes to it, so TearDown
        // destroys them in the reverse order.
        archive = std::make_unique<SessionArchive>();
        processor = std::make_unique<EventProcessor>(std::make_unique<Accessor>());
    }
    void TearDown() override
    {
        // Needed for the test that installs the processor on the application; Qt ignores the
        // removal of a filter that was not installed.
        QCoreApplication::instance()->removeEventFilter(processor.get());
        processor.reset();
        archive.reset();
    }

    // Copies the records found under the ids 0 to 63 and skips an id that yields no record of this
    // type. The tests read the order of ids as the order of storing, and must stay within these 64
    // ids.
    std::vector<SessionNotificationEventData> stored() const
    {
        std::vector<SessionNotificationEventData> records;
        const Archive::ArrayId array = SessionArchive::Detail::notificationEventsArray;
        for (Archive::ObjectId id = 0; id < 64; ++id) {
            const auto object = Archive::getObject(array, id, SessionArchive::Detail::databaseId);
            if (const auto *record = object.as<SessionNotificationEventData>())
                records.push_back(*record);
        }
        return records;
    }

    // Calls the filter directly, without an event loop, so a record that needs no waiting is in
    // the archive when post returns. The filter must return true, which in Qt ends the event's
    // delivery.
    void post(const NotificationPayload &payload, qint64 atMs = 0)
    {
        NotificationEvent event(baseTime().addMSecs(atMs), payload);
        EXPECT_TRUE(processor->eventFilter(nullptr, &event));
    }

    std::unique_ptr<SessionArchive> archive;
    std::unique_ptr<EventProcessor> processor;
};

TEST_F(EventProcessorTest, SingleConditionsAreStoredAtOnceOneRecordEach)
{
    post(boot());
    post(FailoverEventPayload(QStringLiteral("S1"), QStringLiteral("partner"), true));
    post(TestNotificationEventPayload(QStringLiteral("smtp"), QStringLiteral("a@b.c")));
    post(boot());
    const auto records = stored();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].condition, Condition::ProcessorBoot);
    EXPECT_EQ(records[1].condition, Condition::Failover);
    EXPECT_EQ(records[2].condition, Condition::TestNotification);
    for (const auto &record : records)
        EXPECT_EQ(record.events.size(), 1u);

    QEvent other(QEvent::User);
    EXPECT_FALSE(processor->eventFilter(nullptr, &other)) << "other events pass on";
}

TEST_F(EventProcessorTest, OvertemperatureDecreaseIsStoredOnlyWhenClearingIsNotified)
{
    const AbstractOvertempStateEventPayload::Temperatures temperatures{{QStringLiteral("board"), 81.5f}};
    post(OvertempStateDecreasedEventPayload(QStringLiteral("normal"), temperatures));
    EXPECT_TRUE(stored().empty());
    post(OvertempStateIncreasedEventPayload(QStringLiteral("hot"), temperatures));
    EXPECT_EQ(stored().size(), 1u) << "the increase is stored at once";

    // The setting is keyed by the increase but governs the decrease as well. The records add up
    // over the test: the increase and this second decrease make two.
    processor->applySettings({{Condition::OvertempStateIncreased, {std::nullopt, true}}});
    post(OvertempStateDecreasedEventPayload(QStringLiteral("normal"), temperatures));
    EXPECT_EQ(stored().size(), 2u);
}

TEST_F(EventProcessorTest, QueuedBurstsBecomeOneRecordPerConditionAndPass)
{
    // The events are dated 10 s before the real time, so they are old enough for the pass without
    // any wait.
    const QDateTime now = QDateTime::currentDateTime();
    for (char panel : {'A', 'B'}) {
        NotificationEvent event(now.addSecs(-10), offline(panel));
        processor->eventFilter(nullptr, &event);
    }
    NotificationEvent device(now.addSecs(-10), deviceError('C'));
    processor->eventFilter(nullptr, &device);
    EXPECT_TRUE(stored().empty()) << "aggregable conditions wait for their pass";

    // Runs a pass at once instead of waiting for a timer. The order of the calls gives the order
    // of the records: both offline events share the first, the device error has the second.
    processor->onQueueTimeout(Condition::PanelOffline);
    processor->onQueueTimeout(Condition::DeviceError);
    processor->onQueueTimeout(Condition::DeviceError); // nothing left: nothing stored
    const auto records = stored();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].condition, Condition::PanelOffline);
    EXPECT_EQ(records[0].events.size(), 2u);
    EXPECT_EQ(records[1].condition, Condition::DeviceError);
    EXPECT_FALSE(processor->queue(Condition::PanelOffline)->batchTimer().isActive() &&
                 !processor->queue(Condition::PanelOffline)->pending().events.empty());
}

TEST_F(EventProcessorTest, SettingsAppliedLaterJudgeTheWaitingEvents)
{
    EXPECT_FALSE(processor->conditionState(Condition::PanelOffline));
    const QDateTime now = QDateTime::currentDateTime();
    NotificationEvent event(now.addSecs(-10), offline('A'));
    processor->eventFilter(nullptr, &event);
    // The event is already queued, so this shows that a pass judges by the settings in force when
    // it runs, not by those at the event's arrival.
    processor->applySettings({{Condition::PanelOffline, {std::chrono::seconds(60), true}}});
    EventQueue *queue = processor->queue(Condition::PanelOffline);
    EXPECT_EQ(queue->notifyAfterSeconds(), 60);
    EXPECT_TRUE(queue->notifyOnErrorCleared());
    EXPECT_TRUE(processor->conditionState(Condition::PanelOffline));

    processor->onQueueTimeout(Condition::PanelOffline);
    EXPECT_TRUE(stored().empty()) << "10 s is too young for the new 60 s delay";
    EXPECT_EQ(queue->pending().events.size(), 1u) << "held for the next pass";

    processor->applySettings({{Condition::PanelOffline, {std::nullopt, false}}});
    EXPECT_EQ(queue->notifyAfterSeconds(), 60) << "no delay given keeps the delay";
}

TEST_F(EventProcessorTest, QueueTimersArePrecise5sSingleShots)
{
    EventQueue *queue = processor->queue(Condition::DeviceError);
    ASSERT_TRUE(queue);
    // A queue exists just for the aggregable conditions; for the others queue gives null.
    for (int value = FirstCondition; value <= LastCondition; ++value)
        EXPECT_EQ(processor->queue(Condition(value)) != nullptr, isNotificationConditionAggregable(Condition(value)));
    // Listens to the queue's own signal, which both timers lead to, and must be in place before
    // addEvent starts them.
    QSignalSpy spy(queue, &EventQueue::timeout);
    queue->addEvent(recordOf({entryAt(0, deviceError('A'))}));
    for (const QTimer *timer : {&queue->batchTimer(), &queue->settleTimer()}) {
        EXPECT_TRUE(timer->isActive());
        EXPECT_TRUE(timer->isSingleShot());
        EXPECT_EQ(timer->interval(), 5000);
        EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
    }
    queue->addEvent(recordOf({entryAt(0, offline('A'))}));
    EXPECT_EQ(queue->pending().events.size(), 1u) << "another condition's record is ignored";
    EXPECT_TRUE(spy.wait(60000)); // the bound of a hang
    EXPECT_EQ(spy.count(), 2) << "both timers expire together after 5 s";
}

TEST_F(EventProcessorTest, EventsPostedFromAThreadAreFilteredOnTheMainThread)
{
    // Notes the thread of each notification event, then hands it to the real filter. The list has
    // no lock, so it relies on the filter running on one thread, which the test checks.
    class Watching : public EventProcessor
    {
    public:
        using EventProcessor::EventProcessor;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == NotificationEvent::eventType())
                threads.push_back(QThread::currentThread());
            return EventProcessor::eventFilter(watched, event);
        }
        std::vector<QThread *> threads;
    };
    // Takes the place of the fixture's processor, so TearDown also removes and destroys this one;
    // watching is only a second view of it.
    processor = std::make_unique<Watching>(std::make_unique<Accessor>());
    auto *watching = static_cast<Watching *>(processor.get());
    QCoreApplication::instance()->installEventFilter(processor.get());
    std::thread raiser([] {
        postNotificationEvent(boot());
        postNotificationEvent(boot(QStringLiteral("second")));
    });
    // The join ensures that both events are posted before the single processEvents call, which
    // delivers them on this thread. Boots need no queue, so their records exist when it returns.
    raiser.join();
    QCoreApplication::processEvents();
    ASSERT_EQ(watching->threads.size(), 2u);
    for (QThread *thread : watching->threads)
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(stored().size(), 2u);
}

TEST_F(EventProcessorTest, AStoreTheArchiveRefusesIsLoggedAndDropped)
{
    // Fails at the first step of a store, so no transaction ever begins.
    struct Refusing : DatabaseWrapper::WriteAccessorInterface<SessionNotificationEventData>
    {
        std::unique_ptr<DatabaseWrapper::SessionTransaction<SessionNotificationEventData>> beginTransaction() override
        {
            throw Archive::archive_exception(16, SessionArchive::Detail::databaseId, 2);
        }
    };
    processor = std::make_unique<EventProcessor>(std::make_unique<Refusing>());
    testing_support::LogCapture log;
    // post expects true here too: the exception must not leave eventFilter, and the event still
    // counts as handled.
    post(boot());
    post(boot());
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("not stored")) << log.text();
    // Only the accessor changes; the fixture's archive was up throughout. A single record at the
    // end shows that the two refused boots were not stored later.
    processor = std::make_unique<EventProcessor>(std::make_unique<Accessor>());
    post(boot());
    EXPECT_EQ(stored().size(), 1u) << "the next store goes through";
}

} // namespace
