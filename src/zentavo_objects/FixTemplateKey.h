#pragma once
// The key of a fixture template (a panel type): product, family and manufacturer id. Ordered by
// manufacturer id, then family id, then product id, all unsigned; the key with every bit set names
// no template.
//
// Stand-in until its own implementation is built: the fields, the order and the default state,
// with no stream form (reading or writing throws; see StandInValue.h).

#include "zentavo_objects/StandInValue.h"

#include <QtGlobal>

#include <tuple>

struct FixTemplateKey : StandInValue<FixTemplateKey, 149>
{
    static constexpr const char *className = "FixTemplateKey";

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
