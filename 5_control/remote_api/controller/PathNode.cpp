/*
 * Searches a node's children and works out depth and path from the parent links at each call, so
 * neither is stored.
 */
#include "remote_api/controller/PathNode.h"

#include <algorithm>

namespace RemoteApi {

PathNode *PathNode::findChild(const PathElement &wanted) const
{
    // A scan rather than a lookup: a parameter child matches any text.
    for (const auto &[key, child] : children) {
        // Plain children come first in key order, so an exact text wins over a parameter sibling.
        if (key.matches(wanted))
            return child.get();
    }
    return nullptr;
}

quint32 PathNode::depth() const
{
    quint32 ancestors = 0;
    for (const PathNode *node = parent; node; node = node->parent)
        ++ancestors;
    return ancestors;
}

PathElementList PathNode::path() const
{
    if (!parent)
        return {element};
    PathElementList elements;
    // Climbs from this node and stops before the root, so the elements come out in reverse.
    for (const PathNode *node = this; node->parent; node = node->parent)
        elements.push_back(node->element);
    std::reverse(elements.begin(), elements.end());
    return elements;
}

} // namespace RemoteApi
