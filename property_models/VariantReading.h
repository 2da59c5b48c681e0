#pragma once
// Reading edited values out of the QVariants that panels hand to setValue: each returns false for
// a value of another kind or outside its range and then leaves the target alone.

#include <QVariant>

#include <cmath>

namespace VariantReading {

// A finite number.
inline bool readDouble(const QVariant &value, double &number)
{
    bool ok = false;
    const double read = value.toDouble(&ok);
    if (!ok || !std::isfinite(read))
        return false;
    number = read;
    return true;
}

// A whole number from 0 to highest.
inline bool readUnsigned(const QVariant &value, quint64 highest, quint32 &number)
{
    bool ok = false;
    const qlonglong read = value.toLongLong(&ok);
    if (!ok || read < 0 || quint64(read) > highest)
        return false;
    number = quint32(read);
    return true;
}

} // namespace VariantReading

namespace VariantReading {

// A valid value that converts to bool.
inline bool readBool(const QVariant &value, bool &flag)
{
    if (!value.isValid() || !value.canConvert<bool>())
        return false;
    flag = value.toBool();
    return true;
}

} // namespace VariantReading
