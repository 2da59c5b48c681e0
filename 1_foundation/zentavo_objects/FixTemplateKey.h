#pragma once
// The key of a fixture template (a panel type): product, family and manufacturer id. Ordered by
// manufacturer id, then family id, then product id, all unsigned; the key with every bit set names
// no template. Nested in other values it travels in a block of its code (149) around its stream
// form: uint8 family id, uint16 manufacturer id, uint8 product id. Text forms for messages
// ("0x032c,255,255") and for cached template file names ("032cffff"). Any thread.

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <tuple>

class InStream;
class OutStream;
class QDebug;

struct FixTemplateKey
{
    static constexpr uint32_t staticTypeId() { return 149; }
    uint32_t typeId() const { return staticTypeId(); }

    FixTemplateKey() = default;
    constexpr FixTemplateKey(quint8 productId, quint8 familyId, quint16 manufacturerId)
        : productId(productId), familyId(familyId), manufacturerId(manufacturerId)
    { }

    quint8 productId = 0xFF;
    quint8 familyId = 0xFF;
    quint16 manufacturerId = 0xFFFF;

    bool operator==(const FixTemplateKey &other) const
    {
        return productId == other.productId && familyId == other.familyId && manufacturerId == other.manufacturerId;
    }
    bool operator!=(const FixTemplateKey &other) const { return !(*this == other); }
    // All three ids given: none is all ones.
    bool isComplete() const { return manufacturerId != 0xFFFF && familyId != 0xFF && productId != 0xFF; }
    bool operator<(const FixTemplateKey &other) const
    {
        return std::tie(manufacturerId, familyId, productId) <
            std::tie(other.manufacturerId, other.familyId, other.productId);
    }

    // "0x<manufacturer, 4 lowercase hex digits>,<family>,<product>", family and product in
    // decimal with at least two digits: 0x032c,05,05.
    QString toString() const;
    // Manufacturer, family and product as 4 + 2 + 2 lowercase hex digits: 032cffff.
    QString toHexString() const;
    // The inverse of toHexString, either case. A text that is not exactly 8 characters long gives
    // the all-ones key; a field that does not read as hexadecimal gives 0.
    static FixTemplateKey fromHexString(const QString &text);
};

// "0x" and the manufacturer id as four lowercase hex digits: 0x032c.
QString manufacturerIdText(quint16 manufacturerId);

// "{ 812 255 255 }" with automatic spacing on: manufacturer, family and product in decimal.
QDebug operator<<(QDebug debug, const FixTemplateKey &key);

InStream &operator>>(InStream &in, FixTemplateKey &key);
OutStream &operator<<(OutStream &out, const FixTemplateKey &key);

Q_DECLARE_METATYPE(FixTemplateKey)
