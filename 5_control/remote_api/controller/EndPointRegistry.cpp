#include "remote_api/controller/EndPointRegistry.h"

#include "vortan_core/Log.h"

namespace RemoteApi {
namespace {

struct InstalledRegistry
{
    const EnumTypeTable *enumTypes = nullptr;
    const EndPointDescriptorTable *descriptors = nullptr;
    const GroupHandlerTable *groupHandlers = nullptr;
    const PathTree *tree = nullptr;
};

InstalledRegistry &installed()
{
    static InstalledRegistry references;
    return references;
}

PathTree &programTree()
{
    static PathTree tree;
    return tree;
}

// The node a group prefix or collection path names, found as a request path is resolved; none
// (and a log line) for a path of no node.
PathNode *tableEntryNode(const PathTree &tree, const QString &path, const char *what)
{
    PathNode *node = tree.get();
    for (const PathElement &element : splitPath(path, QLatin1Char('/'))) {
        node = node->findChild(element);
        if (!node) {
            logMessage(LogPriorities::Error, "Remote control: the %s \"%s\" names no endpoint path", what,
                       path.toUtf8().constData());
            return nullptr;
        }
    }
    return node;
}

template<typename Table, typename Key>
auto findIn(const Table *table, const Key &key) -> const typename Table::mapped_type *
{
    if (!table)
        return nullptr;
    const auto found = table->find(key);
    return found == table->end() ? nullptr : &found->second;
}

} // namespace

void buildPathTree(PathTree &tree, const EndPointPathTable &paths, const GroupPathTable &groups,
                   const CollectionTable &collections)
{
    tree = std::make_unique<PathNode>(nullptr, PathElement(QStringLiteral("api")));
    for (const auto &[path, id] : paths) {
        PathNode *node = tree.get();
        for (const PathElement &element : splitPath(path, QLatin1Char('/'))) {
            // An exact search: building must not let a parameter stand in for a plain element.
            auto &child = node->children[element];
            if (!child)
                child = std::make_unique<PathNode>(node, element);
            node = child.get();
        }
        node->endPointId = id;
    }
    // Groups before collections, so that no collection function runs while the tree is built.
    for (const auto &[prefix, group] : groups) {
        if (PathNode *node = tableEntryNode(tree, prefix, "group prefix"))
            node->group = group;
    }
    for (const auto &[path, handler] : collections) {
        if (PathNode *node = tableEntryNode(tree, path, "collection path"))
            node->collection = std::make_unique<CollectionHandler>(handler);
    }
}

void installRegistry(const EnumTypeTable &enumTypes, const EndPointDescriptorTable &descriptors,
                     const GroupHandlerTable &groupHandlers, PathTree &tree)
{
    installed() = InstalledRegistry{&enumTypes, &descriptors, &groupHandlers, &tree};
}

void initialiseRegistry()
{
    buildPathTree(programTree(), endPointPaths(), groupPaths(), collections());
    installRegistry(enumTypes(), endPointDescriptors(), groupHandlers(), programTree());
}

const PathTree &registry()
{
    static const PathTree none;
    return installed().tree ? *installed().tree : none;
}

const EnumTypeDescriptor *findEnumType(EnumKind kind)
{
    return findIn(installed().enumTypes, kind);
}

const EndPointDescriptor *findEndPoint(EndPointId id)
{
    return findIn(installed().descriptors, id);
}

const GroupHandler *findGroupHandler(quint8 group)
{
    return findIn(installed().groupHandlers, group);
}

} // namespace RemoteApi
