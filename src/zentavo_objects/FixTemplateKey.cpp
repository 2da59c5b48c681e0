/*
 * Streams the key as family, manufacturer, product; both operators must keep this order, which
 * differs from the constructor's.
 */
#include "zentavo_objects/FixTemplateKey.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

InStream &operator>>(InStream &in, FixTemplateKey &key)
{
    return in >> key.familyId >> key.manufacturerId >> key.productId;
}

OutStream &operator<<(OutStream &out, const FixTemplateKey &key)
{
    return out << key.familyId << key.manufacturerId << key.productId;
}
