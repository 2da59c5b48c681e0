/*
 * Answers questions about a condition by building an empty payload of its raise class and asking
 * that for its name and kind, so no second table has to be kept in step. The trait functions and
 * the name functions all go through one switch. Turning text or numbers back into conditions
 * relies on the range from FirstCondition to LastCondition, and the stream functions store a
 * condition as one byte.
 */
#include "notifications_system/Condition.h"

#include "notifications_system/NotificationPayload.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QCoreApplication>
#include <QVariant>

#include <stdexcept>
#include <string>

namespace {

// Runs the function on a default-constructed payload of the condition's raise class: the payload
// classes are the one source of a condition's name and kind.
template<class F> QVariant visitConditionPrototype(Condition condition, F function)
{
    // A new condition needs a case here as well as a raised LastCondition; without the case, every
    // name or trait query for it ends in the throw below. The prototype is a temporary that is
    // gone after the call, so the function must return a value and keep no reference to it.
    switch (condition) {
    case Condition::ProcessorBoot:
        return function(ProcessorBootEventPayload());
    case Condition::ActiveVideoSourceLost:
        return function(ActiveVideoSourceLostEventPayload());
    case Condition::ActiveTimingSourceLost:
        return function(ActiveTimingSourceLostEventPayload());
    case Condition::PanelOffline:
        return function(PanelOfflineEventPayload());
    case Condition::DeviceError:
        return function(DeviceErrorEventPayload());
    case Condition::OvertempStateIncreased:
        return function(OvertempStateIncreasedEventPayload());
    case Condition::ProcessorFanFailure:
        return function(ProcessorFanFailureEventPayload());
    case Condition::CableRedundantLoopError:
        return function(CableRedundantLoopErrorEventPayload());
    case Condition::RedundantPartnerLoss:
        return function(RedundantPartnerLossEventPayload());
    case Condition::Failover:
        return function(FailoverEventPayload());
    case Condition::TestNotification:
        return function(TestNotificationEventPayload());
    }
    // Only a cast from an unchecked number gets here; readCondition refuses such numbers.
    throw std::logic_error("Invalid notification condition " + std::to_string(int(condition)));
}

// Copying the initializer_list into the lambda copies no elements, only a view of the caller's
// array. That is enough because the lambda runs before this function returns. QVariant is the
// common result type that lets the bool and the text queries share one switch.
bool conditionKindIsOneOf(Condition condition, std::initializer_list<NotificationEventKind> kinds)
{
    return visitConditionPrototype(condition,
                                   [kinds](const AbstractNotificationEventPayload &prototype) {
                                       // For PanelOffline the prototype answers
                                       // ReversibleAggregable, so a list with only that kind gives
                                       // true and an empty list would give false.
                                       for (NotificationEventKind kind : kinds) {
                                           if (prototype.eventKind() == kind)
                                               return QVariant(true);
                                       }
                                       return QVariant(false);
                                   })
        .toBool();
}

QString internalNotificationConditionString(Condition condition, bool translated)
{
    return visitConditionPrototype(
               condition,
               [translated](const AbstractNotificationEventPayload &prototype) {
                   // The same literal serves as plain name and as translation key. Without an
                   // installed translation, translate() returns the source text, so both forms
                   // then read alike.
                   return QVariant(translated ? QCoreApplication::translate("NotificationEvents", prototype.name())
                                              : QString::fromLatin1(prototype.name()));
               })
        .toString();
}

} // namespace

bool isNotificationConditionTimeBased(Condition condition)
{
    // The delay applies to this one kind only: OvertempStateIncreased is Reversible, so it is
    // reversible here but not time-based.
    return conditionKindIsOneOf(condition, {NotificationEventKind::ReversibleAggregable});
}

bool isNotificationConditionReversible(Condition condition)
{
    return conditionKindIsOneOf(condition,
                                {NotificationEventKind::Reversible, NotificationEventKind::ReversibleAggregable});
}

bool isNotificationConditionAggregable(Condition condition)
{
    return conditionKindIsOneOf(condition,
                                {NotificationEventKind::Aggregable, NotificationEventKind::ReversibleAggregable});
}

QString notificationConditionString(Condition condition)
{
    return internalNotificationConditionString(condition, false);
}

QString notificationConditionDisplayString(Condition condition)
{
    return internalNotificationConditionString(condition, true);
}

std::optional<Condition> notificationConditionFromString(const QString &text)
{
    // Each step builds a prototype and compares its untranslated name, so the lookup does not
    // depend on the user's language. The bounds keep the cast inside the values the switch knows.
    for (int value = FirstCondition; value <= LastCondition; ++value) {
        if (notificationConditionString(Condition(value)) == text)
            return Condition(value);
    }
    return std::nullopt;
}

std::optional<Condition> conditionFromNumber(int value)
{
    // Both ends are included: 0 and 10 give a condition, -1 and 11 give none.
    if (value < FirstCondition || value > LastCondition)
        return std::nullopt;
    return Condition(value);
}

void writeCondition(OutStream &out, Condition condition)
{
    // Narrowing to one byte loses nothing for the declared conditions, whose numbers end at 10.
    out << quint8(condition);
}

void readCondition(InStream &in, Condition &condition)
{
    quint8 value = 0;
    in >> value;
    // A session archive comes from a file or a peer: a number without a condition would reach the
    // name and trait functions, which only know 0 to 10.
    const std::optional<Condition> read = conditionFromNumber(value);
    // The check comes before the assignment, so a refused byte such as 11 leaves the caller's
    // condition as it was.
    if (!read)
        throw std::runtime_error("Invalid notification condition " + std::to_string(value) + " in stream");
    condition = *read;
}
