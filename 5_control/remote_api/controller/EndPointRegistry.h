#pragma once
// The installed registry: the endpoint path tree built from the path, group and collection
// tables, and the references to the enumeration types, endpoint descriptors and group handlers
// that the operations look records up in.
//
// initialiseRegistry runs on the main thread when the remote control is created, before any
// protocol server starts; afterwards everything is only read. Running it again replaces the tree:
// matches taken from the old one must not outlive it. Before installation the lookups find
// nothing and the tree is empty.

#include "remote_api/controller/PathMatch.h"
#include "remote_api/registry/RegistryTables.h"

namespace RemoteApi {

// Replaces the tree the handle owns: the root "api", one node per element of every endpoint
// path, the group ids on the prefix nodes, then a copy of each collection handler on its node.
void buildPathTree(PathTree &tree, const EndPointPathTable &paths, const GroupPathTable &groups,
                   const CollectionTable &collections);
// Installs references to the tables and to the tree handle; none is copied.
void installRegistry(const EnumTypeTable &enumTypes, const EndPointDescriptorTable &descriptors,
                     const GroupHandlerTable &groupHandlers, PathTree &tree);
// Builds the program's tree from the registry's tables and installs them.
void initialiseRegistry();

// The installed tree handle (an empty one before installation).
const PathTree &registry();
const EnumTypeDescriptor *findEnumType(EnumKind kind);
const EndPointDescriptor *findEndPoint(EndPointId id);
const GroupHandler *findGroupHandler(quint8 group);

} // namespace RemoteApi
