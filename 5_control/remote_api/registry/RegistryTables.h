#pragma once
// The static tables of the remote-control registry: the endpoint path table, the group prefix
// table, the collection table, the enumeration types, the endpoint descriptors and the group
// handlers. Each is a constant built on first use behind a function-local static, so no table
// depends on the order of static initialisation, and none changes afterwards. The path tree
// (controller/EndPointRegistry.h) is built from the first three.
//
// Any thread may read them once built; they are first reached on the main thread when the remote
// control is created.

#include "remote_api/registry/CollectionHandler.h"
#include "remote_api/registry/EndPointDescriptor.h"
#include "remote_api/registry/EnumTypeDescriptor.h"
#include "remote_api/registry/GroupHandler.h"

#include <QString>
#include <QVariant>

#include <map>
#include <utility>
#include <vector>

namespace RemoteApi {

// {path, id} in ascending path text: 387 endpoints, ids 0 to 388 without 322 and 323.
using EndPointPathTable = std::vector<std::pair<QString, EndPointId>>;
// {prefix path, group id} in ascending prefix: 23 groups.
using GroupPathTable = std::vector<std::pair<QString, quint8>>;
// {collection path, handler} in ascending path: 10 collections.
using CollectionTable = std::vector<std::pair<QString, CollectionHandler>>;
using EnumTypeTable = std::map<EnumKind, EnumTypeDescriptor>;
using EndPointDescriptorTable = std::map<EndPointId, EndPointDescriptor>;
using GroupHandlerTable = std::map<quint8, GroupHandler>;

const EndPointPathTable &endPointPaths();
const GroupPathTable &groupPaths();
const CollectionTable &collections();
// Kinds 0 to 26.
const EnumTypeTable &enumTypes();
// The 387 endpoint descriptors, by id.
const EndPointDescriptorTable &endPointDescriptors();
// Groups 0 to 22; 6, 8, 17, 18, 21 and 22 are read-only (no setter).
const GroupHandlerTable &groupHandlers();

// The decimal keys of collections: an unsigned 32-bit number written in ASCII digits only, else
// an invalid key; the text of a key that converts to an unsigned number (3.0 writes "3"), else
// empty. Presets give 4294967295 for a text that is no such number.
QVariant numberKeyFromText(const QString &text);
QString numberKeyToText(const QVariant &key);
QVariant presetKeyFromText(const QString &text);
constexpr quint32 NoPresetKey = 4294967295u;

} // namespace RemoteApi
