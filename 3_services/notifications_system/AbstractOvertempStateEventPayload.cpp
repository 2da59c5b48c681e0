/*
 * Implements the over-temperature payloads: the abstract base formats, compares and streams the
 * state and its readings, while the two concrete classes add only a title and the raised or
 * cleared answer. The stream operators work on the base, so both classes share one byte layout,
 * and the reader must take the fields in the order the writer put them.
 */
#include "notifications_system/AbstractOvertempStateEventPayload.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <QObject>

namespace {

// A reading: its pair block, the sensor's name and the temperature, a double in the binary encoding.
constexpr uint64_t MinimumTemperatureReadingBytes = Archive::minimumBytes<Archive::TypeBlock, QString, double>();

} // namespace

Condition AbstractOvertempStateEventPayload::condition() const
{
    return Condition::OvertempStateIncreased;
}

NotificationEventKind AbstractOvertempStateEventPayload::eventKind() const
{
    return NotificationEventKind::Reversible;
}

QStringList AbstractOvertempStateEventPayload::details() const
{
    QStringList lines{notificationValueOrUnknown(state)};
    // The two-argument arg() fills both places in one pass, so a sensor name that itself contains
    // "%2" is left alone. It takes strings only, which is why the temperature is formatted first.
    for (const auto &reading : temperatures)
        lines << QObject::tr("%1: %2").arg(notificationValueOrUnknown(reading.first),
                                           QStringLiteral("%1").arg(double(reading.second), 0, 'g', -1));
    return lines;
}

bool AbstractOvertempStateEventPayload::hasEqualFields(const AbstractNotificationEventPayload &other) const
{
    const auto &that = dynamic_cast<const AbstractOvertempStateEventPayload &>(other);
    // Equal sizes are settled here, so the loop below can index both vectors with the same i.
    if (state != that.state || temperatures.size() != that.temperatures.size())
        return false;
    for (size_t i = 0; i < temperatures.size(); ++i) {
        // Order counts: the same two readings swapped compare as different.
        if (temperatures[i].first != that.temperatures[i].first ||
            !(temperatures[i].second == that.temperatures[i].second))
            return false;
    }
    return true;
}

const char *OvertempStateIncreasedEventPayload::name() const
{
    return QT_TRANSLATE_NOOP("NotificationEvents", "Overtemp State Increased");
}

const char *OvertempStateDecreasedEventPayload::name() const
{
    return QT_TRANSLATE_NOOP("NotificationEvents", "Overtemp State Decreased");
}

bool OvertempStateDecreasedEventPayload::isClearedEvent() const
{
    return true;
}

OutStream &operator<<(OutStream &out, const AbstractOvertempStateEventPayload &payload)
{
    out << payload.state;
    Archive::writeCountedBlock(out, Archive::TypeCode::Vector, payload.temperatures, [&](const auto &reading) {
        out.beginType(Archive::TypeCode::Pair, true);
        out << reading.first << reading.second;
        out.endType(Archive::TypeCode::Pair);
    });
    return out;
}

InStream &operator>>(InStream &in, AbstractOvertempStateEventPayload &payload)
{
    in >> payload.state;
    // A payload that already held readings would otherwise keep them in front of the ones read.
    payload.temperatures.clear();
    // The readings are appended as they are read, never reserved on the count's word.
    Archive::readCountedBlock(in, Archive::TypeCode::Vector, MinimumTemperatureReadingBytes, [&] {
        std::pair<QString, float> reading;
        in.beginType(Archive::TypeCode::Pair);
        in >> reading.first >> reading.second;
        in.endType(Archive::TypeCode::Pair);
        // A reading joins the list only after its pair block has been closed, as a whole.
        payload.temperatures.push_back(std::move(reading));
    });
    return in;
}
