/*
 * Descends the path tree one element at a time and gathers the group, collection and keys on the
 * way. resolvePath calls Binding::enter for each node it steps into, then lists the subtree it
 * reached. next and previous move through that list and, when tracking, let Binding::follow adjust
 * the group and collection. locateEndPoint makes the same moves from the root to find a leaf by
 * its id.
 */
#include "remote_api/controller/PathMatch.h"

namespace RemoteApi {

void Binding::enter(const PathElement &childKey, const QString &elementText, const PathNode &node)
{
    if (node.group != 255) {
        group = node.group;
        groupDepth = node.depth();
    }
    if (node.collection) {
        collection = node.collection.get();
        collectionDepth = node.depth();
    }
    // Tests the tree's element, not the request's, and runs after the node's own collection is
    // taken, so a parameter node with a handler converts its text with that handler.
    if (childKey.isParameter && collection)
        keys << collection->textToKey(elementText);
}

void Binding::follow(const PathNode &node)
{
    const quint32 depth = node.depth();
    // A group set at depth 2 survives a move to depth 3 but is dropped on a move to another node
    // at depth 2 or above. NoDepth is the largest value, so an unset group also passes the test
    // and is harmlessly reset.
    if (groupDepth >= depth) {
        group = 255;
        groupDepth = NoDepth;
    }
    if (collectionDepth >= depth) {
        collection = nullptr;
        collectionDepth = NoDepth;
    }
    if (node.group != 255) {
        group = node.group;
        groupDepth = depth;
    }
    if (node.collection) {
        collection = node.collection.get();
        collectionDepth = depth;
    }
}

PathMatch::PathMatch(std::vector<const PathNode *> nodes_, const Binding *binding_)
    : nodes(std::move(nodes_)), tracking(binding_ != nullptr), binding(binding_ ? *binding_ : Binding())
{ }

bool PathMatch::next()
{
    if (nodes.empty() || index + 1 >= nodes.size())
        return false;
    ++index;
    if (tracking)
        binding.follow(*nodes[index]);
    return true;
}

bool PathMatch::previous()
{
    if (nodes.empty() || index == 0)
        return false;
    --index;
    if (tracking)
        binding.follow(*nodes[index]);
    return true;
}

namespace {

void appendSubtree(const PathNode &node, std::vector<const PathNode *> &nodes)
{
    // The node goes in before its children, which gives the pre-order that next relies on.
    nodes.push_back(&node);
    for (const auto &entry : node.children)
        appendSubtree(*entry.second, nodes);
}

PathMatch notFound()
{
    PathMatch match;
    match.tracking = true;
    return match;
}

} // namespace

std::vector<const PathNode *> collectSubtree(const PathTree &tree, const PathNode *node)
{
    std::vector<const PathNode *> nodes;
    if (!node)
        node = tree.get();
    if (node)
        appendSubtree(*node, nodes);
    return nodes;
}

PathMatch resolvePath(const PathTree &tree, const PathElementList &elements, bool bind, const PathMatch *from)
{
    // An empty match has no current node, so continuing from one again finds nothing.
    const PathNode *node = from ? from->current() : tree.get();
    if (!node)
        return notFound();
    // Works on a copy, so the match it starts from keeps its own keys.
    Binding binding = from ? from->binding : Binding();
    for (const PathElement &element : elements) {
        const PathNode *child = node->findChild(element);
        if (!child)
            return notFound();
        binding.enter(child->element, element.text, *child);
        node = child;
    }
    if (bind)
        return PathMatch(collectSubtree(tree, node), &binding);
    return PathMatch(collectSubtree(tree, node), nullptr);
}

PathMatch locateEndPoint(const PathTree &tree, const EndPointId &id, bool tracking)
{
    // Every inner node carries the id of no endpoint; it names no leaf.
    if (id == NoEndPoint)
        return PathMatch();
    const Binding empty;
    PathMatch match(collectSubtree(tree, nullptr), tracking ? &empty : nullptr);
    // Moves before it looks, so the root itself is never compared.
    while (match.next()) {
        if (match.current()->endPointId == id)
            return match;
    }
    return PathMatch();
}

} // namespace RemoteApi
