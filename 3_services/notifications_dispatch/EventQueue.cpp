#include "notifications_dispatch/EventQueue.h"

#include <QHash>

#include <limits>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

constexpr int PassIntervalMs = int(EventQueue::PassIntervalSeconds * 1000);
// A raised entry this much younger than the delay is reported already, so that a pass that runs a
// little early does not hold it for another 5 s.
constexpr qint64 AgeToleranceMs = 100;

// A bucket for the subject of a payload: equal subjects always share one, so a pass only compares
// entries of one bucket. It hashes a part of the identifying fields (those of the families that
// come in large bursts), never anything that isSameSubject does not compare.
size_t subjectBucket(const NotificationPayload &payload)
{
    const size_t condition = size_t(payloadBase(payload).condition());
    return std::visit(
        [condition](const auto &typed) -> size_t {
            using Payload = std::decay_t<decltype(typed)>;
            if constexpr (std::is_base_of_v<AbstractPanelConnectivityEventPayload, Payload>) {
                return condition ^ (qHash(typed.panel.serialNumber) * 31u) ^ qHash(typed.panel.macAddress);
            } else if constexpr (std::is_base_of_v<AbstractDeviceErrorEventPayload, Payload>) {
                return condition ^ (qHash(typed.panel.serialNumber) * 31u) ^ qHash(typed.panel.macAddress) ^
                    (size_t(typed.error.id) << 16) ^ typed.error.instance;
            } else {
                return condition;
            }
        },
        payload);
}

} // namespace

EventQueue::EventQueue(Condition condition, QObject *parent) : QObject(parent), m_condition(condition)
{
    m_pending.condition = condition;
    m_deferred.condition = condition;
    for (QTimer *timer : {&m_settleTimer, &m_batchTimer}) {
        timer->setParent(this);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this] { emit timeout(); });
    }
}

EventQueue::~EventQueue() = default;

void EventQueue::addEvent(const SessionNotificationEventData &record)
{
    if (record.condition != m_pending.condition)
        return;
    if (m_pending.events.empty())
        m_batchTimer.start(PassIntervalMs);
    m_settleTimer.start(PassIntervalMs);
    m_pending.appendEvents(record);
}

void EventQueue::process(const QDateTime &now)
{
    m_deferred = filterPendingEvents(m_pending, m_notifyOnErrorCleared, m_notifyAfterSeconds, now);
}

void EventQueue::rollOver()
{
    m_pending.events = std::move(m_deferred.events);
    m_pending.condition = m_deferred.condition;
    m_deferred.events.clear();
    m_deferred.condition = m_condition;
    if (!m_pending.events.empty()) {
        m_batchTimer.start(PassIntervalMs);
        m_settleTimer.start(PassIntervalMs);
    }
}

SessionNotificationEventData filterPendingEvents(SessionNotificationEventData &pending, bool notifyOnErrorCleared,
                                                 qint64 notifyAfterSeconds, const QDateTime &now)
{
    SessionNotificationEventData deferred;
    deferred.condition = pending.condition;
    const bool reversible = isNotificationConditionReversible(pending.condition);
    const bool timeBased = isNotificationConditionTimeBased(pending.condition);
    const bool dropCleared = reversible && !notifyOnErrorCleared;
    if ((!reversible && !timeBased) || (reversible && !timeBased && notifyOnErrorCleared))
        return deferred;

    // The entries stay where they are during the walk: a doubly linked list over their indices
    // removes one in constant time, and the entries kept are moved out once at the end. The
    // search for the next entry of the same subject walks only the entries of its bucket.
    auto &events = pending.events;
    const size_t count = events.size();
    constexpr size_t End = size_t(-1);
    std::vector<size_t> next(count), previous(count), bucketOf(count), placeInBucket(count);
    std::vector<const AbstractNotificationEventPayload *> payloads(count);
    std::vector<bool> cleared(count), live(count, true);
    // Local times convert to the epoch slowly: at most once per entry, when needed.
    constexpr qint64 NotConverted = std::numeric_limits<qint64>::min();
    std::vector<qint64> converted(count, NotConverted);
    const auto atMs = [&](size_t i) {
        if (converted[i] == NotConverted)
            converted[i] = events[i].first.toMSecsSinceEpoch();
        return converted[i];
    };
    std::vector<std::vector<size_t>> buckets;
    std::unordered_map<size_t, size_t> bucketIndex;
    for (size_t i = 0; i < count; ++i) {
        next[i] = i + 1 < count ? i + 1 : End;
        previous[i] = i == 0 ? End : i - 1;
        payloads[i] = &payloadBase(events[i].second);
        cleared[i] = payloads[i]->isClearedEvent();
        const auto [found, added] = bucketIndex.emplace(subjectBucket(events[i].second), buckets.size());
        if (added)
            buckets.emplace_back();
        bucketOf[i] = found->second;
        placeInBucket[i] = buckets[found->second].size();
        buckets[found->second].push_back(i);
    }
    size_t first = count == 0 ? End : 0;
    const auto unlink = [&](size_t i) {
        live[i] = false;
        if (previous[i] != End)
            next[previous[i]] = next[i];
        else
            first = next[i];
        if (next[i] != End)
            previous[next[i]] = previous[i];
    };
    // The first live entry after i with the same subject, or End.
    const auto sameSubjectAfter = [&](size_t i) {
        const std::vector<size_t> &bucket = buckets[bucketOf[i]];
        for (size_t place = placeInBucket[i] + 1; place < bucket.size(); ++place) {
            const size_t j = bucket[place];
            if (live[j] && payloads[i]->isSameSubject(*payloads[j]))
                return j;
        }
        return End;
    };
    std::vector<size_t> deferredIndices;
    const qint64 delayMs = notifyAfterSeconds * 1000;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // Holds back a raised entry that is too young (unlinking it).
    const auto ageCheck = [&](size_t i) {
        if (!cleared[i] && nowMs - atMs(i) + AgeToleranceMs < delayMs) {
            unlink(i);
            deferredIndices.push_back(i);
        }
    };

    size_t i = first;
    while (i != End) {
        const size_t following = next[i];
        if (dropCleared && cleared[i]) {
            unlink(i);
            i = following;
            continue;
        }
        const size_t j = sameSubjectAfter(i);
        if (j == End) {
            // Held back or reported: either way the walk goes on with the entry that followed.
            if (timeBased)
                ageCheck(i);
            i = following;
            continue;
        }
        // A raise repeated before its clearing reports nothing new: the repeat goes, and the first
        // raise is examined again against what follows.
        if (!cleared[i] && !cleared[j]) {
            unlink(j);
            continue;
        }
        const bool cancels = dropCleared || (timeBased && atMs(j) - atMs(i) < delayMs);
        if (cancels) {
            unlink(j);
            const size_t after = next[i];
            unlink(i);
            i = after;
            continue;
        }
        if (timeBased)
            ageCheck(i);
        i = following;
    }

    std::vector<SessionNotificationEventData::Event> kept;
    for (size_t k = first; k != End; k = next[k])
        kept.push_back(std::move(events[k]));
    for (size_t k : deferredIndices)
        deferred.events.push_back(std::move(events[k]));
    events = std::move(kept);
    return deferred;
}
