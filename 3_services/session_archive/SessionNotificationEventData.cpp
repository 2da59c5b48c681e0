/*
 * Holds one stored notification as a list of timestamped payloads with a common condition, and
 * compares, extends and streams that list. The condition answers whether the notification is
 * time-based, reversible or aggregable, while the first event supplies the name. Only the events
 * go through the stream, as a vector of pairs.
 */
#include "session_archive/SessionNotificationEventData.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <QCoreApplication>

namespace {

// A pair tag, the smallest QDateTime, the variant tag and its kind index.
constexpr uint64_t MinEventBytes = 2 + 1 + 2 + 4;

} // namespace

// The condition is computed from the member events, not the arguments, so events must be declared
// before condition in the class.
SessionNotificationEventData::SessionNotificationEventData(const QDateTime &timestamp,
                                                           const NotificationPayload &payload)
    : events{{timestamp, payload}}, condition(conditionOfEvents(events))
{ }

// Translated at each call, so the text follows the translator installed at that moment.
QString SessionNotificationEventData::name() const
{
    if (events.empty())
        return QString();
    return QCoreApplication::translate("NotificationEvents", payloadBase(events.front().second).name());
}

bool SessionNotificationEventData::isTimeBased() const
{
    return isNotificationConditionTimeBased(condition);
}

bool SessionNotificationEventData::isReversible() const
{
    return isNotificationConditionReversible(condition);
}

bool SessionNotificationEventData::isAggregable() const
{
    return isNotificationConditionAggregable(condition);
}

// Gives the condition shared by all events. TestNotification stands for both an empty list and a
// mixed one: with conditions A, A, B the loop stops at the third event and returns it.
Condition SessionNotificationEventData::conditionOfEvents(const std::vector<Event> &events)
{
    if (events.empty())
        return Condition::TestNotification;
    const Condition first = payloadBase(events.front().second).condition();
    for (auto event = events.begin() + 1; event != events.end(); ++event) {
        if (payloadBase(event->second).condition() != first)
            return Condition::TestNotification;
    }
    return first;
}

void SessionNotificationEventData::appendEvents(const SessionNotificationEventData &other)
{
    // Added at the end in the other's order, so the first event, and with it the name, stays
    // unless this list was empty.
    events.insert(events.end(), other.events.begin(), other.events.end());
}

bool SessionNotificationEventData::operator==(const SessionNotificationEventData &other) const
{
    if (condition != other.condition || events.size() != other.events.size())
        return false;
    for (size_t i = 0; i < events.size(); ++i) {
        const NotificationPayload &mine = events[i].second;
        const NotificationPayload &theirs = other.events[i].second;
        // The alternatives are compared first, so isSameEvent is called only on two payloads of
        // the same kind.
        if (events[i].first != other.events[i].first || mine.index() != theirs.index())
            return false;
        // A valueless variant holds no payload that payloadBase could refer to, so this test must
        // come before the call below.
        if (mine.valueless_by_exception())
            continue; // both valueless: the indexes are equal
        if (!payloadBase(mine).isSameEvent(payloadBase(theirs)))
            return false;
    }
    return true;
}

void SessionNotificationEventData::write(OutStream &out) const
{
    out.beginType(Archive::TypeCode::Vector, true);
    out << quint32(events.size());
    for (const auto &[timestamp, payload] : events) {
        out.beginType(Archive::TypeCode::Pair, true);
        out << timestamp << payload;
        out.endType(Archive::TypeCode::Pair);
    }
    out.endType(Archive::TypeCode::Vector);
}

void SessionNotificationEventData::read(InStream &in)
{
    in.beginType(Archive::TypeCode::Vector);
    events.clear();
    quint32 count = 0;
    in >> count;
    // An event takes at least 9 bytes, so a count of 10 needs 90 bytes left in the stream. The
    // check stands before reserve so that a corrupt count cannot demand a huge allocation.
    in.checkCount(count, MinEventBytes);
    events.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        events.emplace_back();
        Event &event = events.back();
        in.beginType(Archive::TypeCode::Pair);
        in >> event.first >> event.second;
        in.endType(Archive::TypeCode::Pair);
    }
    in.endType(Archive::TypeCode::Vector);
}
