#pragma once
// One node of the endpoint path tree: its element, its children ordered by element text (a
// parameter child, "{" sorting after letters, digits and "-", comes after its plain siblings), the
// endpoint id of a leaf, the group id of a group prefix node and, at a collection node, its own
// copy of the collection's handler. A node owns its children and its handler copy.
//
// The tree is built once on the main thread and only read afterwards, without locks.

#include "remote_api/controller/PathElement.h"
#include "remote_api/registry/CollectionHandler.h"
#include "remote_api/registry/EndPointId.h"

#include <map>
#include <memory>

namespace RemoteApi {

class PathNode
{
public:
    PathNode(PathNode *parent_, const PathElement &element_) : parent(parent_), element(element_) { }
    PathNode(const PathNode &) = delete;
    PathNode &operator=(const PathNode &) = delete;

    // The first child in key order whose key matches the element: a plain element finds its
    // text, a parameter child matches anything, a parameter element the first child.
    PathNode *findChild(const PathElement &element) const;
    // The number of ancestors: 0 for the root.
    quint32 depth() const;
    // The elements from the top down to this node, the root left out; the root's own path is its
    // single element.
    PathElementList path() const;

    PathNode *parent = nullptr;
    std::map<PathElement, std::unique_ptr<PathNode>> children;
    PathElement element;
    EndPointId endPointId = NoEndPoint;
    quint8 group = 255;
    std::unique_ptr<CollectionHandler> collection;
};

} // namespace RemoteApi
