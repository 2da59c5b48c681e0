#pragma once
// The value forms of the template and pack files: element texts read for a value, reals written
// in the shorter of fixed and exponent form with six significant digits, decimal numbers, and
// unsigned numbers read with their base taken from their prefix ("0x" hexadecimal, a leading "0"
// octal, else decimal). Pure functions; any thread.

#include <QString>
#include <QStringRef>
#include <QXmlStreamReader>
#include <QtGlobal>

#include <optional>

// The text of a value element, read so that a child element is a reader error; nothing when the
// reader failed while reading it (its message stands and the value is not checked).
inline std::optional<QString> valueText(QXmlStreamReader &reader)
{
    QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (reader.hasError())
        return std::nullopt;
    return text;
}

// QString::toUInt with base 10; nothing for text that is not such a number.
inline std::optional<quint32> decimalNumber(const QString &text)
{
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 10);
    return ok ? std::optional<quint32>(value) : std::nullopt;
}

// A decimal number that is not 0.
inline std::optional<quint32> nonZeroDecimal(const QString &text)
{
    const std::optional<quint32> value = decimalNumber(text);
    return value && *value != 0 ? value : std::nullopt;
}

// QString::toDouble; nothing for text that is not a number.
inline std::optional<double> realNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

inline QString realText(double value)
{
    return QString::number(value, 'g', 6);
}

// QString::toUInt with base 0: 0x1A2, 418 and 0642 are one number; 0 and *ok false for text that
// is not one.
inline quint32 prefixedNumber(const QStringRef &text, bool *ok = nullptr)
{
    return text.toUInt(ok, 0);
}

inline quint32 prefixedNumber(const QString &text, bool *ok = nullptr)
{
    return text.toUInt(ok, 0);
}
