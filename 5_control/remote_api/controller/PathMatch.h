#pragma once
// Resolving a request path in the endpoint path tree. A match holds the node the path names and
// every node below it in pre-order, a position in that list, and what resolution bound on the
// way: the group and collection in force and the keys that the parameter elements stand for.
// A match with no nodes means that the path names no node.
//
// A match points into the tree and is valid as long as the tree is. Thread of the remote
// operations (main thread).

#include "remote_api/controller/PathNode.h"

#include <QList>
#include <QVariant>

#include <memory>
#include <vector>

namespace RemoteApi {

using PathTree = std::unique_ptr<PathNode>;

struct Binding
{
    static constexpr quint32 NoDepth = 0xFFFFFFFF;

    // Takes the group and collection of the node entered and, below a collection, converts the
    // element text of a parameter child into a key (whatever textToKey gives, invalid included).
    void enter(const PathElement &childKey, const QString &elementText, const PathNode &node);
    // On moving to another node of a match: forgets what was set at the node's depth or deeper,
    // then takes the node's own group and collection. Keys stay.
    void follow(const PathNode &node);

    quint8 group = 255;
    const CollectionHandler *collection = nullptr;
    QList<QVariant> keys;
    quint32 groupDepth = NoDepth;
    quint32 collectionDepth = NoDepth;
};

class PathMatch
{
public:
    PathMatch() = default;
    // Takes the node list over; with a binding, a copy of it that follows moves (tracking).
    PathMatch(std::vector<const PathNode *> nodes_, const Binding *binding_);

    bool isEmpty() const { return nodes.empty(); }
    const PathNode *current() const { return nodes.empty() ? nullptr : nodes[index]; }
    // False, with nothing changed, at the last (first) node.
    bool next();
    bool previous();

    std::vector<const PathNode *> nodes;
    quint32 index = 0;
    bool tracking = false;
    Binding binding;
};

// The node and everything below it in pre-order, children in key order; the root without a node.
std::vector<const PathNode *> collectSubtree(const PathTree &tree, const PathNode *node);
// From the root (or from a match's current node with its binding), one child per element; the
// empty match (tracking) when an element finds none. With bind the match holds the binding and
// tracks; without, it holds the empty binding.
PathMatch resolvePath(const PathTree &tree, const PathElementList &elements, bool bind, const PathMatch *from);
// The match positioned at the leaf of an endpoint, group and collection followed when tracking;
// the empty match when no leaf holds the id.
PathMatch locateEndPoint(const PathTree &tree, const EndPointId &id, bool tracking);

} // namespace RemoteApi
