/*
 * Checks a variant against an endpoint descriptor before it is set: first its type, then its range
 * or its size. The numeric checks rest on numberOf, which gives either a number or nothing, so
 * texts and JSON numbers take the same path. int32Of and floatOf narrow that number to the width
 * in which the bounds are compared, and they convert the descriptor's bounds in the same way as
 * the value. The two message functions word a failed check for the client.
 */
#include "remote_api/controller/ValueChecks.h"

#include <QVariantList>

#include <cmath>
#include <limits>

namespace RemoteApi {
namespace {

// The values the Boolean check compares against, by the variant's own equality.
const QVariant &booleanValue(int index)
{
    static const QVariant values[] = {
        QVariant(QStringLiteral("true")),  QVariant(QStringLiteral("True")),  QVariant(1),
        QVariant(QStringLiteral("false")), QVariant(QStringLiteral("False")), QVariant(0)};
    return values[index];
}

// Texts match in the listed spellings only: "true" and "True" pass, "TRUE" does not.
bool isBoolean(const QVariant &value)
{
    for (int index = 0; index < 6; ++index) {
        if (value == booleanValue(index))
            return true;
    }
    return false;
}

// A text, which converts to a number as a type, though not all of it reads as one.
bool isTextNotANumber(const QVariant &value)
{
    return (value.type() == QVariant::String || value.type() == QVariant::ByteArray) && !numberOf(value);
}

bool isIntegral(const QVariant &value)
{
    const std::optional<double> number = numberOf(value);
    // 5.0 and "5" pass, 5.5 does not. The finite test is needed because a text such as "inf" reads
    // as a number.
    return number && std::isfinite(*number) && *number - std::floor(*number) == 0.0;
}

std::optional<qint32> int32Of(const QVariant &value)
{
    const std::optional<double> number = numberOf(value);
    // The comparisons are negated so that a NaN, for which each of them is false, is refused too.
    // Both limits are exact as doubles, so the cast below stays in range.
    if (!number || !(*number >= double(std::numeric_limits<qint32>::min())) ||
        !(*number <= double(std::numeric_limits<qint32>::max())))
        return std::nullopt;
    return qint32(*number);
}

std::optional<float> floatOf(const QVariant &value)
{
    const std::optional<double> number = numberOf(value);
    if (!number)
        return std::nullopt;
    return float(*number);
}

bool nearlyEqual(float p, float q)
{
    // The tolerance is one part in 100000 of the smaller magnitude. Against a bound of 100 the
    // value 100.0005 passes (50 <= 100) and 100.002 does not (200 > 100). Against a bound of 0
    // only 0 itself is equal.
    return std::fabs(p - q) * 100000.0f <= std::min(std::fabs(p), std::fabs(q));
}

} // namespace

std::optional<double> numberOf(const QVariant &value)
{
    // Null and invalid variants leave here without a number, so they fail every numeric range
    // check.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    double number = 0.0;
    if (value.type() == QVariant::String || value.type() == QVariant::ByteArray)
        number = value.toString().toDouble(&ok);
    else if (value.canConvert<double>())
        number = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

bool valueMatchesType(ValueType type, const QVariant &value)
{
    switch (type) {
    case Type::String:
    case Type::Enum:
        return value.canConvert<QString>();
    case Type::Boolean:
        return isBoolean(value);
    case Type::Integer:
        return isIntegral(value) || isTextNotANumber(value);
    case Type::Float:
        return numberOf(value).has_value() || isTextNotANumber(value);
    case Type::ByteArray:
        return value.canConvert<QByteArray>();
    case Type::Array:
        return value.canConvert<QVariantList>();
    case Type::TestPatternType:
        // canConvert judges by the variant's type and not its content, so a null text would pass
        // without this test.
        if (value.isNull())
            return false;
        return value.canConvert<QString>() || isIntegral(value);
    default:
        return false;
    }
}

bool checkRange(const EndPointDescriptor &descriptor, const QVariant &value)
{
    if (descriptor.type == Type::Integer) {
        const std::optional<qint32> min = int32Of(descriptor.min);
        const std::optional<qint32> max = int32Of(descriptor.max);
        const std::optional<qint32> number = int32Of(value);
        // A bound that is missing or not a number refuses every value of the endpoint; it does not
        // mean an open range.
        return min && max && number && *min <= *number && *number <= *max;
    }
    if (descriptor.type == Type::Float) {
        // Narrowing both sides makes the text "2.2" equal to a bound of 2.2 whatever the precision
        // each came with.
        const std::optional<float> min = floatOf(descriptor.min);
        const std::optional<float> max = floatOf(descriptor.max);
        const std::optional<float> number = floatOf(value);
        if (!min || !max || !number)
            return false;
        if (*min <= *number && *number <= *max)
            return true;
        return nearlyEqual(*number, *min) || nearlyEqual(*number, *max);
    }
    return true;
}

QString rangeErrorMessage(const EndPointDescriptor &descriptor)
{
    return QStringLiteral("Value for endpoint '") + descriptor.title + QStringLiteral("' not within allowed range: [") +
        descriptor.min.toString() + QLatin1Char(':') + descriptor.max.toString() + QLatin1Char(']');
}

bool checkSize(const EndPointDescriptor &descriptor, const QVariant &value)
{
    // A maximum of 0 or less means that the size is unlimited.
    if (descriptor.type != Type::ByteArray || descriptor.maxSize <= 0)
        return true;
    // Texts are measured as encoded, not in characters: a single "é" counts as two bytes.
    const qint64 size = value.type() == QVariant::String ? qint64(value.toString().toUtf8().size())
                                                         : qint64(value.toByteArray().size());
    return size <= descriptor.maxSize;
}

QString sizeErrorMessage(const EndPointDescriptor &descriptor)
{
    return QStringLiteral("Value for endpoint '") + descriptor.title +
        QStringLiteral("' is larger than the maximum size of ") + QString::number(descriptor.maxSize) +
        QStringLiteral(" bytes");
}

} // namespace RemoteApi
