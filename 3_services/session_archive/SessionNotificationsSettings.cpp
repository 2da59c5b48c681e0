/*
 * Writes the notification settings as two elements, the recipients first and the condition
 * settings second, and rebuilds them in the same order. Both directions use paired helpers,
 * writeFlags with readFlags and writeConditionSettings with readConditionSettings, so a change to
 * one side must be matched in the other. Reading clears the old settings first, and each count
 * goes through readElementCount with the smallest size that one entry can have. A condition number
 * that conditionFromNumber does not accept costs its own entry alone, because the entry's
 * remaining fields are still taken from the stream.
 */
#include "session_archive/SessionNotificationsSettings.h"

#include "processor_comms/PacketElements.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/CopyWithoutId.h"

#include <optional>

namespace {

// An empty text is its uint32 length alone and an empty map is its uint16 code and uint32 count,
// so a recipient takes at least 14 bytes. With 28 bytes left, a count of 3 cannot be true.
constexpr uint64_t MinRecipientBytes = 4 + 4 + 2 + 4; // two texts and an empty map element
constexpr uint64_t FlagEntryBytes = 1 + 1;
// Counted without a delay, 5 bytes; a stored delay adds 8. A larger figure here would refuse valid
// streams whose conditions have no delay.
constexpr uint64_t ConditionEntryBytes = 1 + 1 + 2 + 1; // condition, flag, optional element

using PacketElements::readElementCount;

// The condition of a stored number, none (with a log line) above the last condition.
std::optional<Condition> readStoredCondition(InStream &in)
{
    quint8 number = 0;
    in >> number;
    const std::optional<Condition> condition = conditionFromNumber(number);
    if (!condition)
        logMessage(LogPriorities::Warning, "SessionNotificationsSettings: dropped the entry of unknown condition %u",
                   unsigned(number));
    return condition;
}

void writeFlags(OutStream &out, const std::map<Condition, bool> &flags)
{
    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(flags.size());
    for (const auto &[condition, enabled] : flags)
        out << quint8(condition) << enabled;
    out.endType(Archive::TypeCode::Map);
}

void readFlags(InStream &in, std::map<Condition, bool> &flags)
{
    flags.clear();
    in.beginType(Archive::TypeCode::Map);
    const quint32 count = readElementCount(in, FlagEntryBytes);
    for (quint32 i = 0; i < count; ++i) {
        const std::optional<Condition> condition = readStoredCondition(in);
        // Read even when the condition is unknown, so that the next entry begins at its own first
        // byte.
        bool enabled = false;
        in >> enabled;
        if (condition)
            flags[*condition] = enabled;
    }
    in.endType(Archive::TypeCode::Map);
}

void writeConditionSettings(OutStream &out, const NotificationConditionSettings &settings)
{
    out << settings.notifyOnErrorCleared;
    out.beginType(Archive::TypeCode::Optional, true);
    // The flag keeps no delay apart from a delay of 0 seconds: the first is the single byte 00,
    // the second is 01 and eight zero bytes.
    out << settings.notifyAfter.has_value();
    if (settings.notifyAfter)
        out << qint64(settings.notifyAfter->count());
    out.endType(Archive::TypeCode::Optional);
}

void readConditionSettings(InStream &in, NotificationConditionSettings &settings)
{
    in >> settings.notifyOnErrorCleared;
    in.beginType(Archive::TypeCode::Optional);
    bool present = false;
    in >> present;
    settings.notifyAfter.reset();
    if (present) {
        qint64 seconds = 0;
        in >> seconds;
        settings.notifyAfter = std::chrono::seconds(seconds);
    }
    in.endType(Archive::TypeCode::Optional);
}

} // namespace

void SessionNotificationsSettings::write(OutStream &out) const
{
    out.beginType(Archive::TypeCode::Vector, true);
    out << quint32(settings.emailSettings.size());
    for (const EmailSettings &recipient : settings.emailSettings) {
        out << recipient.smtpServer << recipient.address;
        writeFlags(out, recipient.enabledConditions);
    }
    out.endType(Archive::TypeCode::Vector);

    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(settings.notificationSettings.size());
    for (const auto &[condition, conditionSettings] : settings.notificationSettings) {
        out << quint8(condition);
        writeConditionSettings(out, conditionSettings);
    }
    out.endType(Archive::TypeCode::Map);
}

void SessionNotificationsSettings::read(InStream &in)
{
    settings.emailSettings.clear();
    settings.notificationSettings.clear();

    in.beginType(Archive::TypeCode::Vector);
    const quint32 recipientCount = readElementCount(in, MinRecipientBytes);
    // The count is already bounded by the bytes left, so the memory reserved here stays in
    // proportion to the stream.
    settings.emailSettings.reserve(recipientCount);
    for (quint32 i = 0; i < recipientCount; ++i) {
        settings.emailSettings.emplace_back();
        EmailSettings &recipient = settings.emailSettings.back();
        in >> recipient.smtpServer >> recipient.address;
        readFlags(in, recipient.enabledConditions);
    }
    in.endType(Archive::TypeCode::Vector);

    in.beginType(Archive::TypeCode::Map);
    const quint32 conditionCount = readElementCount(in, ConditionEntryBytes);
    for (quint32 i = 0; i < conditionCount; ++i) {
        const std::optional<Condition> condition = readStoredCondition(in);
        NotificationConditionSettings read;
        readConditionSettings(in, read);
        if (condition)
            settings.notificationSettings[*condition] = read;
    }
    in.endType(Archive::TypeCode::Map);
}

std::unique_ptr<Archive::ObjectBase> SessionNotificationsSettings::clone() const
{
    return copyWithoutId(*this);
}
