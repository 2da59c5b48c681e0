/*
 * Turns loosely typed property values into frame ids and whole numbers, with readNumber as the one
 * range check that frameOf falls back on for plain numbers.
 */
#include "property_models/PropertyValues.h"

#include <cmath>

namespace PropertyValues {

void registerFrameIdType()
{
    static const int id = qRegisterMetaType<std::optional<FrameId>>("std::optional<FrameId>");
    Q_UNUSED(id);
}

bool readNumber(const QVariant &value, qlonglong lowest, qlonglong highest, quint32 &number)
{
    bool ok = false;
    const qlonglong read = value.toLongLong(&ok);
    // toLongLong rounds a real number: 2.5 is no whole number, so it is refused, not taken as 3.
    const int type = value.userType();
    if (ok && (type == QMetaType::Double || type == QMetaType::Float)) {
        const double real = value.toDouble();
        ok = std::isfinite(real) && std::floor(real) == real;
    }
    if (!ok || read < lowest || read > highest)
        return false;
    // The cast keeps the number only for ranges within 0 to 0xFFFFFFFF, such as the one frameOf
    // passes. A refused value leaves number untouched.
    number = quint32(read);
    return true;
}

std::optional<FrameId> frameOf(const QVariant &value)
{
    // An optional that is itself empty comes back as it is, so an empty result may also stem from
    // a value of the right type.
    if (value.userType() == qMetaTypeId<std::optional<FrameId>>())
        return value.value<std::optional<FrameId>>();
    quint32 number = 0;
    if (value.isValid() && readNumber(value, 0, 0xFFFFFFFF, number))
        return number;
    return std::nullopt;
}

} // namespace PropertyValues
