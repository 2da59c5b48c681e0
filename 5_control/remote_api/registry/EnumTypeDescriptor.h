#pragma once
// The registry's description of one remote-control enumeration: its kind, type name and the
// function that lists its names in value order (never empty).

#include "remote_api/registry/EndPointDescriptor.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace RemoteApi {

struct EnumTypeDescriptor
{
    EnumKind kind = NoEnum;
    QString name;
    std::function<QStringList()> names;
};

} // namespace RemoteApi
