#pragma once
// The key of a fixture template (a panel type): product, family and manufacturer id. Ordered by
// manufacturer id, then family id, then product id, all unsigned; the key with every bit set names
// no template. Nested in other values it travels in a block of its code (149) around its stream
// form: uint8 family id, uint16 manufacturer id, uint8 product id.

#include <QtGlobal>

#include <cstdint>
#include <tuple>

class InStream;
class OutStream;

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
    bool operator<(const FixTemplateKey &other) const
    {
        return std::tie(manufacturerId, familyId, productId) <
            std::tie(other.manufacturerId, other.familyId, other.productId);
    }
};

InStream &operator>>(InStream &in, FixTemplateKey &key);
OutStream &operator<<(OutStream &out, const FixTemplateKey &key);
