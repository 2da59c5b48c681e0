/*
 * Turns a fixture template key into archive bytes, message text and an eight-digit hexadecimal
 * name, and reads the first and last of these back. The stream puts the family first while both
 * texts put the manufacturer first, so neither order can be derived from the other.
 */
#include "zentavo_objects/FixTemplateKey.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QDebug>

InStream &operator>>(InStream &in, FixTemplateKey &key)
{
    return in >> key.familyId >> key.manufacturerId >> key.productId;
}

OutStream &operator<<(OutStream &out, const FixTemplateKey &key)
{
    return out << key.familyId << key.manufacturerId << key.productId;
}

QString FixTemplateKey::toString() const
{
    // The family and product are decimal here but hexadecimal in toHexString: family 16 shows as
    // "16" in this text and as "10" in the other.
    return QStringLiteral("0x%1,%2,%3")
        .arg(manufacturerId, 4, 16, QLatin1Char('0'))
        .arg(familyId, 2, 10, QLatin1Char('0'))
        .arg(productId, 2, 10, QLatin1Char('0'));
}

QString FixTemplateKey::toHexString() const
{
    return QStringLiteral("%1%2%3")
        .arg(manufacturerId, 4, 16, QLatin1Char('0'))
        .arg(familyId, 2, 16, QLatin1Char('0'))
        .arg(productId, 2, 16, QLatin1Char('0'));
}

namespace {

// The field as hexadecimal digits (either case); 0 when any character is not one, so that signs,
// blanks and "0x" prefixes do not pass.
quint16 hexField(const QString &text, int position, int length)
{
    quint16 value = 0;
    for (int i = position; i < position + length; ++i) {
        const ushort c = text.at(i).unicode();
        const int digit = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'             ? c - 'a' + 10
            : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                                               : -1;
        if (digit < 0)
            return 0;
        // Callers ask for at most four digits, so the value fits 16 bits: "032c" runs through 0,
        // 3, 50 and 812.
        value = quint16(value * 16 + digit);
    }
    return value;
}

} // namespace

FixTemplateKey FixTemplateKey::fromHexString(const QString &text)
{
    if (text.size() != 8)
        return FixTemplateKey();
    // The constructor takes product, family, manufacturer, the reverse of the text's order:
    // "032c05ff" gives product 255, family 5, manufacturer 812.
    return FixTemplateKey(quint8(hexField(text, 6, 2)), quint8(hexField(text, 4, 2)), hexField(text, 0, 4));
}

QString manufacturerIdText(quint16 manufacturerId)
{
    return QStringLiteral("0x%1").arg(manufacturerId, 4, 16, QLatin1Char('0'));
}

QDebug operator<<(QDebug debug, const FixTemplateKey &key)
{
    debug << "{" << unsigned(key.manufacturerId) << unsigned(key.familyId) << unsigned(key.productId) << "}";
    return debug;
}
