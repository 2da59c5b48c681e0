/*
 * Reads an object id from a model index, keeping a missing id (all bits set) apart from data that
 * does not convert (0).
 */
#include "property_models/IndexObjectId.h"

#include <QVariant>

quint32 indexObjectId(const QModelIndex &index)
{
    constexpr quint32 noObject = 0xFFFFFFFFu;
    if (!index.model())
        return noObject;
    const QVariant data = index.data(Qt::UserRole + 1);
    if (!data.isValid())
        return noObject;
    if (data.userType() == QMetaType::UInt)
        return data.value<quint32>();
    bool ok = false;
    const uint converted = data.toUInt(&ok);
    return ok ? converted : 0;
}
