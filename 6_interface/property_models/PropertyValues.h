#pragma once
// Reading the values that views and remote clients hand to setValue: whole numbers of a range,
// enumerations as their registered type or as a number, and stored frames as
// std::optional<FrameId> (registered as "std::optional<FrameId>") or as a frame number. Each
// refuses what does not fit instead of guessing. Any thread.

#include <QMetaType>
#include <QVariant>
#include <QtGlobal>

#include <cmath>
#include <optional>

// The id of a stored frame (its object id in the frame store).
using FrameId = quint32;

Q_DECLARE_METATYPE(std::optional<FrameId>)

namespace PropertyValues {

// Registers std::optional<FrameId> under its name, once.
void registerFrameIdType();

// A whole number read from a value; false for a value that is not a whole number of the range.
bool readNumber(const QVariant &value, qlonglong lowest, qlonglong highest, quint32 &number);

// A value of the enumeration's registered type, or a number; false for anything else or a number
// above the highest.
template<class T> bool readEnum(const QVariant &value, quint32 highest, T &result)
{
    if (value.userType() == qMetaTypeId<T>()) {
        result = value.value<T>();
        return quint32(result) <= highest;
    }
    quint32 number = 0;
    if (!readNumber(value, 0, highest, number))
        return false;
    result = T(number);
    return true;
}

// A frame as its registered optional type or as a frame number; empty for anything else.
std::optional<FrameId> frameOf(const QVariant &value);

// A finite number read from a value; false (the number untouched) for a value that is no number,
// NaN or infinite.
inline bool readDouble(const QVariant &value, double &number)
{
    bool ok = false;
    const double read = value.toDouble(&ok);
    if (!ok || !std::isfinite(read))
        return false;
    number = read;
    return true;
}

// A valid value that converts to bool.
inline bool readBool(const QVariant &value, bool &flag)
{
    if (!value.isValid() || !value.canConvert<bool>())
        return false;
    flag = value.toBool();
    return true;
}

} // namespace PropertyValues
