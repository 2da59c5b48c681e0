/*
 * Converts between a variant map and the "(key=value)" list text. Writing turns each value into
 * text and escapes it before adding the brackets; parsing finds the items first, unescapes them
 * and then guesses the type from the text. Types are therefore not kept exactly: a string "42"
 * comes back as the int 42.
 */
#include "processor_comms/slp/SlpAttributes.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <limits>

namespace {

bool isReserved(QChar c)
{
    const ushort code = c.unicode();
    return code < 0x20 || code == 0x7F || QStringLiteral("(),\\!<=>~").contains(c);
}

// Gives 0 to 15 for a hex digit of either case and -1 for other characters, which unescapeSlpValue
// uses to recognise an escape.
int hexDigit(QChar c)
{
    const ushort code = c.unicode();
    if (code >= '0' && code <= '9')
        return code - '0';
    if (code >= 'a' && code <= 'f')
        return code - 'a' + 10;
    if (code >= 'A' && code <= 'F')
        return code - 'A' + 10;
    return -1;
}

QString valueText(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
        return QString::number(value.toInt());
    case QMetaType::UInt:
        return QString::number(value.toUInt());
    default:
        return value.toString();
    }
}

// A whole decimal number, or no value when it fits neither an int nor an unsigned 32-bit number.
QVariant numberValue(const QString &text)
{
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (!ok)
        return QVariant();
    if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
        return int(number);
    // Keeps the 32 bits of an unsigned value in an int: 3000000000 becomes -1294967296, and a
    // reader gets the original back by converting to unsigned.
    if (number > 0 && number <= qlonglong(std::numeric_limits<quint32>::max()))
        return int(quint32(number));
    return QVariant();
}

} // namespace

QString escapeSlpValue(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        // Two digits with a leading zero keep the escape at a fixed length: a comma becomes "\2C"
        // and a tab "\09".
        if (isReserved(c))
            escaped += QStringLiteral("\\%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            escaped += c;
    }
    return escaped;
}

QString unescapeSlpValue(const QString &text)
{
    if (!text.contains(QLatin1Char('\\')))
        return text;
    QString value;
    value.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a lone backslash near the end is copied as it
        // is. A decoded character is not looked at again: "\5C2C" gives "\2C", not a comma.
        if (text[i] == QLatin1Char('\\') && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
            hexDigit(text[i + 2]) >= 0) {
            value += QChar(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            value += text[i];
        }
    }
    return value;
}

QString formatSlpAttributes(const QVariantMap &attributes)
{
    QStringList items;
    for (auto entry = attributes.cbegin(); entry != attributes.cend(); ++entry) {
        if (entry.value().userType() == QMetaType::QByteArray)
            continue;
        items << QStringLiteral("(%1=%2)").arg(entry.key(), escapeSlpValue(valueText(entry.value())));
    }
    return items.join(QLatin1Char(','));
}

QVariantMap parseSlpAttributes(const QString &text)
{
    // Matching runs on the escaped text, where a bracket inside a value is still "\29" and cannot
    // end the item early.
    static const QRegularExpression item(QStringLiteral("\\((.+?)=(.+?)\\)"));
    static const QRegularExpression number(QStringLiteral("\\A-?\\d+\\z"));
    QVariantMap attributes;
    QRegularExpressionMatchIterator matches = item.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString key = unescapeSlpValue(match.captured(1));
        const QString valueText = unescapeSlpValue(match.captured(2));
        QVariant value;
        if (valueText == QLatin1String("true"))
            value = true;
        else if (valueText == QLatin1String("false"))
            value = false;
        else if (number.match(valueText).hasMatch())
            value = numberValue(valueText);
        else
            value = valueText;
        // An invalid variant marks a number outside both 32-bit ranges; its item is left out.
        if (value.isValid())
            attributes.insert(key, value);
    }
    return attributes;
}
