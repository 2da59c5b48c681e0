#pragma once
// The notification conditions: the kinds of event the unit reports in the log, on screen and by
// e-mail. The numbers are stored in the session archive and in settings records and never change.
// Each condition's name and traits belong to its prototype payload class (the raise class); the
// functions here ask a default-constructed prototype, so the payloads are their single source.
//
// Traits, from the prototype's event kind: time-based (kind 3: a notify-after delay applies),
// reversible (kinds 2 and 3: the condition clears, and its clearing may be notified), aggregable
// (kinds 1 and 3: events wait in a queue and are reported in batches).
//
// Pure functions; any thread.

#include <QString>

#include <optional>

class InStream;
class OutStream;

enum class Condition {
    ProcessorBoot = 0,
    ActiveVideoSourceLost = 1,
    ActiveTimingSourceLost = 2,
    PanelOffline = 3,
    DeviceError = 4,
    OvertempStateIncreased = 5,
    ProcessorFanFailure = 6,
    CableRedundantLoopError = 7,
    RedundantPartnerLoss = 8,
    Failover = 9,
    TestNotification = 10,
};

constexpr int FirstCondition = 0;
constexpr int LastCondition = 10;

enum class NotificationEventKind { Single = 0, Aggregable = 1, Reversible = 2, ReversibleAggregable = 3 };

bool isNotificationConditionTimeBased(Condition condition);
bool isNotificationConditionReversible(Condition condition);
bool isNotificationConditionAggregable(Condition condition);

// The untranslated name ("Panel Offline"): the key of the settings file.
QString notificationConditionString(Condition condition);
// The name translated in the context "NotificationEvents": what the user sees.
QString notificationConditionDisplayString(Condition condition);
// The first condition whose untranslated name equals the text exactly (case matters); none for
// any other text, also for the names of clearing events ("Panel Online").
std::optional<Condition> notificationConditionFromString(const QString &text);
// The condition of that number, none outside 0 to 10.
std::optional<Condition> conditionFromNumber(int value);

// One byte, the condition's number. Reading a byte above 10 throws (the stream's failure), and the
// condition keeps its value.
void writeCondition(OutStream &out, Condition condition);
void readCondition(InStream &in, Condition &condition);
