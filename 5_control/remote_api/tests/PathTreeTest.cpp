// The endpoint path tree built from the registry's tables, resolution of request paths, moving
// through a match, the element list operations and the registry lookups.

#include "remote_api/controller/EndPointRegistry.h"

#include <gtest/gtest.h>

#include <set>

using namespace RemoteApi;

// Checks the path tree against the process-wide registry, which has to be initialised before a
// lookup. A request path is split into elements, resolvePath walks the tree with them, and the
// match lists the node it reached followed by that node's subtree. Alongside the nodes a match
// holds a binding: the group, the collection and the keys met on the way down, which next and
// previous keep in step with the current node. The tests compare nodes by joined path and bindings
// by a one-line text. The last test swaps in small local tables and has to put the real ones back.
class PathTreeTest : public ::testing::Test
{
protected:
    // Runs once for the suite, not once per test. The tests here read the registry without
    // changing it, so they can share one set-up.
    static void SetUpTestSuite() { initialiseRegistry(); }

    // The null last argument starts the walk at the root; a match passed there would make it start
    // from that match instead. With bind off, the nodes are found but the binding stays empty.
    static PathMatch resolve(const QString &path, bool bind = true)
    {
        return resolvePath(registry(), splitPath(path, QLatin1Char('/')), bind, nullptr);
    }
    static QString pathOf(const PathNode *node)
    {
        // Without keys a parameter is written as its template text, such as {number}. A null node
        // gives "(none)", so a failed lookup shows up as differing text and not as a crash.
        return node ? joinPath(node->path(), nullptr, QLatin1Char('/')) : QStringLiteral("(none)");
    }
    static const CollectionHandler *collectionAt(const QString &path)
    {
        const PathMatch match = resolve(path);
        // The node owns the handler and the match merely points at nodes, so the returned pointer
        // stays good after the local match is gone.
        return match.isEmpty() ? nullptr : match.current()->collection.get();
    }
    // The binding as one line: group@depth collection@depth keys.
    static std::string bindingText(const Binding &binding)
    {
        // "0@3 collection@2 3" reads as group 0 found at depth 3, a collection at depth 2 and the
        // key 3. Without a group the text starts "255@-", and without a collection " none"
        // follows.
        std::string text = std::to_string(binding.group) + "@" +
            (binding.groupDepth == Binding::NoDepth ? "-" : std::to_string(binding.groupDepth)) +
            (binding.collection ? " collection@" + std::to_string(binding.collectionDepth) : std::string(" none"));
        // An invalid key gets a word of its own, which tells a key that could not be converted
        // apart from a binding that has no key.
        for (const QVariant &key : binding.keys)
            text += key.isValid() ? " " + key.toString().toStdString() : std::string(" invalid");
        return text;
    }
};

// Walks the whole tree once and checks the structural rules that resolving and locating depend on,
// then compares the leaves with the endpoint path table.
TEST_F(PathTreeTest, TreeShape)
{
    const std::vector<const PathNode *> all = collectSubtree(registry(), nullptr);
    ASSERT_EQ(all.size(), 557u);
    EXPECT_EQ(all.front(), registry().get());
    // The root has the text "api", yet joined paths of the nodes below leave it out, and a request
    // that starts with "api" finds nothing.
    EXPECT_EQ(all.front()->element.text, QStringLiteral("api"));
    EXPECT_FALSE(all.front()->element.isParameter);
    EXPECT_EQ(all.front()->depth(), 0u);
    EXPECT_EQ(pathOf(all.front()), QStringLiteral("api"));

    std::set<QString> leaves;
    int groups = 0;
    int collections = 0;
    int parameters = 0;
    for (const PathNode *node : all) {
        // A node either has children or carries an endpoint id, not both and not neither, so
        // endpoints sit on leaves alone.
        EXPECT_EQ(node->children.empty(), node->endPointId != NoEndPoint) << pathOf(node).toStdString();
        if (node->endPointId != NoEndPoint) {
            leaves.insert(pathOf(node));
            const PathMatch located = locateEndPoint(registry(), node->endPointId, false);
            // Getting back to the same node from its id also proves the ids unique: two leaves
            // sharing one id could not both be the node located.
            EXPECT_EQ(located.current(), node);
        }
        // 255 marks a node where no group begins.
        groups += node->group != 255 ? 1 : 0;
        if (node->collection) {
            ++collections;
            // A collection has exactly one child and it is the parameter. Together with the check
            // below that a parameter's parent is a collection, this pairs them one to one, which
            // is why both counts are 10.
            ASSERT_EQ(node->children.size(), 1u) << pathOf(node).toStdString();
            EXPECT_TRUE(node->children.begin()->first.isParameter);
        }
        if (node->element.isParameter) {
            ++parameters;
            EXPECT_TRUE(node->parent->collection) << pathOf(node).toStdString();
        }
        for (const auto &[key, child] : node->children) {
            EXPECT_EQ(child->parent, node);
            // The key a child is stored under has to agree with the child's own element, or a
            // lookup by key would reach a node of another name.
            EXPECT_EQ(child->element.text, key.text);
        }
    }
    EXPECT_EQ(groups, 23);
    EXPECT_EQ(collections, 10);
    EXPECT_EQ(parameters, 10);
    std::set<QString> expected;
    for (const auto &entry : endPointPaths())
        expected.insert(entry.first);
    EXPECT_EQ(leaves, expected);
    // Sorted, and none the prefix of another at an element boundary.
    for (auto path = leaves.begin(); std::next(path) != leaves.end(); ++path)
        EXPECT_FALSE(std::next(path)->startsWith(*path + QLatin1Char('/'))) << path->toStdString();
    // Depth counts the elements below the root: groups 1, items 2, {number} 3, brightness 4.
    EXPECT_EQ(resolve(QStringLiteral("groups/items/{number}/brightness")).current()->depth(), 4u);
    EXPECT_EQ(resolve(QStringLiteral("input")).current()->depth(), 1u);
}

// The node count of a row includes the matched node itself, so groups/items has 37: itself and the
// 36 of its {number} subtree.
TEST_F(PathTreeTest, Resolution)
{
    struct Case
    {
        const char *path;
        bool bind;
        size_t nodes; // 0: not found
        const char *first; // the matched node's path
        std::string binding;
    };
    // Expected when binding is off, and also when the matched node has no group or collection at
    // or above it.
    const std::string empty = "255@- none";
    // A parameter accepts whatever text stands in its place, so "three" still finds the leaf and
    // the failure shows in the key. What a bad key becomes depends on the collection: invalid for
    // groups, 4294967295 for presets. Empty elements are dropped and blanks trimmed, so
    // "groups//items/" equals "groups/items", and a path of nothing but slashes is the root. "{x}"
    // is itself a parameter and matches a plain name, here devices. Case counts, and an element
    // too many finds nothing.
    const std::vector<Case> cases = {
        {"groups/items/3/brightness", true, 1, "groups/items/{number}/brightness", "0@3 collection@2 3"},
        {"groups/items/3", true, 36, "groups/items/{number}", "0@3 collection@2 3"},
        {"groups/items", true, 37, "groups/items", "255@- collection@2"},
        {"groups/items/three/brightness", true, 1, "groups/items/{number}/brightness", "0@3 collection@2 invalid"},
        {"groups/items/abc/brightness", true, 1, "groups/items/{number}/brightness", "0@3 collection@2 invalid"},
        {"presets/items/abc/name", true, 1, "presets/items/{number}/name", "19@3 collection@2 4294967295"},
        {"input/active", true, 4, "input/active", "1@2 none"},
        {"groups/items/3/brightness", false, 1, "groups/items/{number}/brightness", empty},
        {"groups/items/3", false, 36, "groups/items/{number}", empty},
        {"input/active", false, 4, "input/active", empty},
        {"", true, 557, "api", empty},
        {"/", true, 557, "api", empty},
        {"//", true, 557, "api", empty},
        {"groups//items/", true, 37, "groups/items", "255@- collection@2"},
        {" groups / items ", true, 37, "groups/items", "255@- collection@2"},
        {"{x}", true, 9, "devices", empty},
        {"processing", true, 98, "processing", "16@1 none"},
        {"Groups/items", true, 0, "", ""},
        {"api", true, 0, "", ""},
        {"api/groups", true, 0, "", ""},
        {"groups/items/3/brightness/x", true, 0, "", ""},
        {"groups/nothing", true, 0, "", ""},
    };
    for (const Case &c : cases) {
        const PathMatch match = resolve(QString::fromLatin1(c.path), c.bind);
        ASSERT_EQ(match.nodes.size(), c.nodes) << c.path;
        EXPECT_EQ(match.index, 0u) << c.path;
        EXPECT_EQ(match.tracking, c.bind || c.nodes == 0) << c.path;
        // An empty match has no current node to read, so the remaining checks do not apply to it.
        if (c.nodes == 0)
            continue;
        EXPECT_EQ(pathOf(match.current()).toStdString(), c.first) << c.path;
        EXPECT_EQ(bindingText(match.binding), c.binding) << c.path;
    }
    const PathMatch leaf = resolve(QStringLiteral("groups/items/3/brightness"));
    EXPECT_EQ(leaf.current()->endPointId, 136);
    // Compares addresses: the binding has to point at the very handler owned by the groups/items
    // node.
    EXPECT_EQ(leaf.binding.collection, collectionAt(QStringLiteral("groups/items")));
    EXPECT_EQ(leaf.binding.keys.first(), QVariant(3u));

    // The order is depth first, a parent ahead of its children: brightness-limit is followed by
    // its own enabled and value before the next sibling comes.
    const std::vector<const char *> subtree = {
        "groups/items/{number}", "groups/items/{number}/brightness", "groups/items/{number}/brightness-limit",
        "groups/items/{number}/brightness-limit/enabled", "groups/items/{number}/brightness-limit/value"};
    const PathMatch group = resolve(QStringLiteral("groups/items/3"));
    for (size_t i = 0; i < subtree.size(); ++i)
        EXPECT_EQ(pathOf(group.nodes[i]).toStdString(), subtree[i]);
}

TEST_F(PathTreeTest, NormalisedRequestPaths)
{
    // Normalising lowers the case and strips braces, in place. The raw elements fail on "Groups"
    // alone, since the tree's names are lower case.
    PathElementList elements = splitPath(QStringLiteral("Groups/ITEMS/{3}/Brightness"), QLatin1Char('/'));
    EXPECT_TRUE(resolvePath(registry(), elements, true, nullptr).isEmpty());
    normalisePath(elements);
    // Without its braces the 3 is a plain text again, so it can be read as the key of the item
    // instead of standing for an unnamed one.
    EXPECT_FALSE(elements[2].isParameter);
    EXPECT_EQ(elements[2].text, QStringLiteral("3"));
    const PathMatch match = resolvePath(registry(), elements, true, nullptr);
    ASSERT_FALSE(match.isEmpty());
    EXPECT_EQ(bindingText(match.binding), "0@3 collection@2 3");
}

TEST_F(PathTreeTest, ResolvingFromAnotherMatch)
{
    const PathMatch items = resolve(QStringLiteral("groups/items"));
    // The walk continues from the node of the given match and takes over its binding. The
    // collection at depth 2 comes from items, and "5" adds the group at depth 3 and the key.
    // Depths still count from the root, not from the starting node.
    const PathMatch leaf =
        resolvePath(registry(), splitPath(QStringLiteral("5/gamma"), QLatin1Char('/')), true, &items);
    ASSERT_EQ(leaf.nodes.size(), 1u);
    EXPECT_EQ(pathOf(leaf.current()), QStringLiteral("groups/items/{number}/gamma"));
    EXPECT_EQ(bindingText(leaf.binding), "0@3 collection@2 5");
    // A start that matched nothing leads nowhere, even with no elements to follow. With a null
    // start the same empty list gives the whole tree.
    const PathMatch none;
    EXPECT_TRUE(resolvePath(registry(), {}, true, &none).isEmpty());
}

TEST_F(PathTreeTest, MovingThroughAMatchFollowsGroupAndCollection)
{
    PathMatch match = resolve(QStringLiteral("groups/items"));
    // At index 0 there is nothing before, so the move is refused.
    EXPECT_FALSE(match.previous());
    ASSERT_TRUE(match.next());
    EXPECT_EQ(pathOf(match.current()), QStringLiteral("groups/items/{number}"));
    // Stepping onto {number} picks up the group that begins there, but no key: no request text
    // named an item.
    EXPECT_EQ(bindingText(match.binding), "0@3 collection@2");
    ASSERT_TRUE(match.previous());
    // Stepping back above the node where the group begins takes the group out of the binding
    // again.
    EXPECT_EQ(bindingText(match.binding), "255@- collection@2");
    while (match.next()) { }
    // A refused next leaves the match on its last node: 37 nodes, so index 36.
    EXPECT_EQ(match.index, 36u);
    EXPECT_EQ(bindingText(match.binding), "0@3 collection@2");

    // The whole tree: the binding always holds the nearest group and collection above.
    PathMatch all = resolve(QString());
    while (all.next()) {
        // Climbs from the node to the root, and the first group and collection found win. 255 and
        // null mean not found yet, which keeps an outer one from replacing a nearer one.
        quint8 group = 255;
        const CollectionHandler *collection = nullptr;
        for (const PathNode *node = all.current(); node; node = node->parent) {
            if (group == 255)
                group = node->group;
            if (!collection)
                collection = node->collection.get();
        }
        ASSERT_EQ(all.binding.group, group) << pathOf(all.current()).toStdString();
        ASSERT_EQ(all.binding.collection, collection) << pathOf(all.current()).toStdString();
    }

    // Without tracking the move still succeeds, but the binding is not filled, although the node
    // reached starts group 0.
    PathMatch untracked = resolve(QStringLiteral("groups/items"), false);
    ASSERT_TRUE(untracked.next());
    EXPECT_EQ(bindingText(untracked.binding), "255@- none");
    PathMatch empty;
    EXPECT_FALSE(empty.next());
    EXPECT_FALSE(empty.previous());
}

TEST_F(PathTreeTest, LocatingEndPoints)
{
    const PathMatch tracked = locateEndPoint(registry(), 136, true);
    ASSERT_FALSE(tracked.isEmpty());
    EXPECT_EQ(pathOf(tracked.current()), QStringLiteral("groups/items/{number}/brightness"));
    // An id says nothing about which item is meant, so the group and collection are bound without
    // a key.
    EXPECT_EQ(bindingText(tracked.binding), "0@3 collection@2");
    EXPECT_EQ(bindingText(locateEndPoint(registry(), 136, false).binding), "255@- none");
    // Zero is a real endpoint id, so it cannot be used to mean none; NoEndPoint is for that.
    EXPECT_EQ(pathOf(locateEndPoint(registry(), 0, true).current()), QStringLiteral("presets/active/name"));
    // 322 and 323 are gaps below the existing 388. Ids are not contiguous, and a lookup has to
    // cope with holes as well as with ids past the end.
    for (EndPointId id : {EndPointId(322), EndPointId(323), EndPointId(389), NoEndPoint})
        EXPECT_TRUE(locateEndPoint(registry(), id, true).isEmpty()) << id;
}

TEST(PathElementTest, ElementsAndLists)
{
    const PathElement parameter(QStringLiteral("{number}"));
    EXPECT_TRUE(parameter.isParameter);
    // The braces are looked for before the text is trimmed. A leading blank therefore makes a
    // plain element, though its text ends up as {number}.
    EXPECT_FALSE(PathElement(QStringLiteral(" {number}")).isParameter);
    EXPECT_EQ(PathElement(QStringLiteral(" {number}")).text, QStringLiteral("{number}"));
    EXPECT_TRUE(PathElement(QStringLiteral("{}")).isParameter);
    // One character cannot serve as both the opening and the closing brace.
    EXPECT_FALSE(PathElement(QStringLiteral("{")).isParameter);
    // Matching works both ways round: a parameter on either side is enough. Two plain texts have
    // to be equal, case included.
    EXPECT_TRUE(parameter.matches(PathElement(QStringLiteral("3"))));
    EXPECT_TRUE(PathElement(QStringLiteral("3")).matches(parameter));
    EXPECT_FALSE(PathElement(QStringLiteral("a")).matches(PathElement(QStringLiteral("A"))));
    const QVariant three(3u);
    // A key replaces a parameter's text only; without a key the template stays, and a plain
    // element ignores the key.
    EXPECT_EQ(parameter.textFor(&three), QStringLiteral("3"));
    EXPECT_EQ(parameter.textFor(nullptr), QStringLiteral("{number}"));
    EXPECT_EQ(PathElement(QStringLiteral("gamma")).textFor(&three), QStringLiteral("gamma"));
    // Inner braces go as well as the outer pair, so {Se{ri}al} becomes serial and is no longer a
    // parameter.
    PathElement normalised(QStringLiteral("{Se{ri}al}"));
    normalised.normalise();
    EXPECT_EQ(normalised.text, QStringLiteral("serial"));
    EXPECT_FALSE(normalised.isParameter);

    const PathElementList split = splitPath(QStringLiteral("a/ /b"), QLatin1Char('/'));
    ASSERT_EQ(split.size(), 3u);
    // Empty pieces are dropped before trimming. The blank between the slashes is not empty at that
    // point, so it stays as an element whose text is then trimmed to nothing.
    EXPECT_EQ(split[1].text, QString());
    EXPECT_TRUE(splitPath(QStringLiteral("///"), QLatin1Char('/')).empty());

    const PathElementList leaf = splitPath(QStringLiteral("groups/items/{number}/brightness"), QLatin1Char('/'));
    const QList<QVariant> keys = {three};
    const QList<QVariant> noKey = {QVariant()};
    EXPECT_EQ(joinPath(leaf, &keys, QLatin1Char('/')), QStringLiteral("groups/items/3/brightness"));
    EXPECT_EQ(joinPath(leaf, nullptr, QLatin1Char('/')), QStringLiteral("groups/items/{number}/brightness"));
    // An invalid key is written as nothing. The double slash that remains would split into three
    // elements, not the four it was joined from.
    EXPECT_EQ(joinPath(leaf, &noKey, QLatin1Char('/')), QStringLiteral("groups/items//brightness"));
    EXPECT_EQ(parameterIndex(leaf), 2u);
    EXPECT_FALSE(parameterIndex(split));

    // The first list is the prefix. Its 3 matches {number}, while a prefix longer than the path is
    // refused and an empty one is accepted.
    EXPECT_TRUE(prefixMatches(splitPath(QStringLiteral("groups/items/3"), QLatin1Char('/')), leaf));
    EXPECT_FALSE(prefixMatches(splitPath(QStringLiteral("groups/items/3"), QLatin1Char('/')),
                               splitPath(QStringLiteral("groups/items"), QLatin1Char('/'))));
    EXPECT_TRUE(prefixMatches({}, leaf));
    EXPECT_FALSE(prefixMatches(splitPath(QStringLiteral("groups/x"), QLatin1Char('/')), leaf));

    EXPECT_TRUE(dropLeadingElements(leaf, 4).empty());
    // Dropping more elements than there are gives an empty list and does not read past the end.
    EXPECT_TRUE(dropLeadingElements(leaf, 9).empty());
    ASSERT_EQ(dropLeadingElements(leaf, 3).size(), 1u);
    EXPECT_EQ(dropLeadingElements(leaf, 3)[0].text, QStringLiteral("brightness"));
    EXPECT_EQ(dropLeadingElements(leaf, 0).size(), 4u);
}

TEST(RegistryLookupTest, InstalledTablesAreReachedByReference)
{
    // The registry will refer to these local tables, so they have to live until the real ones are
    // installed again at the end of the test.
    EndPointDescriptorTable descriptors;
    descriptors.emplace(0,
                        EndPointDescriptor(0, QStringLiteral("Active Preset Name"), Type::String, AccessCode::ReadOnly,
                                           QStringLiteral("s"), QStringLiteral("d")));
    descriptors.emplace(388,
                        EndPointDescriptor(388, QStringLiteral("Last"), Type::Float, AccessCode::ReadWrite, QString(),
                                           QString(), {}, {}, NoEnum, {QVariant(0), QVariant(1.5)}, 2));
    PathTree tree;
    EndPointPathTable paths = {{QStringLiteral("a/b"), 0}, {QStringLiteral("a/c"), 388}};
    buildPathTree(tree, paths, {{QStringLiteral("a"), 4}}, {});
    // The enum types and group handlers are the real tables; just the descriptors and the tree are
    // replaced. That is why the enum and group lookups further down still find the usual entries.
    installRegistry(enumTypes(), descriptors, groupHandlers(), tree);

    EXPECT_EQ(registry().get(), tree.get());
    // Two paths give four nodes: the root, a, a/b and a/c.
    EXPECT_EQ(collectSubtree(registry(), nullptr).size(), 4u);
    EXPECT_EQ(resolvePath(registry(), splitPath(QStringLiteral("a/c"), QLatin1Char('/')), true, nullptr)
                  .current()
                  ->endPointId,
              388);
    ASSERT_TRUE(findEndPoint(388));
    EXPECT_EQ(findEndPoint(388)->title, QStringLiteral("Last"));
    EXPECT_EQ(findEndPoint(388)->max, QVariant(1.5));
    EXPECT_EQ(findEndPoint(388)->precision, 2);
    EXPECT_FALSE(findEndPoint(389));
    EXPECT_FALSE(findEndPoint(322));
    // Installed by reference: a later entry is seen.
    descriptors.emplace(5, EndPointDescriptor());
    EXPECT_TRUE(findEndPoint(5));

    EXPECT_FALSE(findEnumType(255));
    EXPECT_FALSE(findEnumType(27));
    ASSERT_TRUE(findEnumType(11));
    EXPECT_EQ(findEnumType(11)->name, QStringLiteral("VideoSource"));
    // The handlers run from 0 to 22, as many as the 23 groups counted in the tree.
    for (quint8 group = 0; group < 23; ++group)
        EXPECT_TRUE(findGroupHandler(group)) << int(group);
    EXPECT_FALSE(findGroupHandler(23));

    // A group prefix or collection path of no node is left out.
    buildPathTree(tree, paths, {{QStringLiteral("x"), 4}}, {{QStringLiteral("a/d"), CollectionHandler{}}});
    EXPECT_EQ(collectSubtree(tree, nullptr).size(), 4u);

    // Has to come before the end of the scope: the registry still refers to the local descriptors
    // and tree, which are destroyed there.
    initialiseRegistry();
    EXPECT_EQ(collectSubtree(registry(), nullptr).size(), 557u);
    ASSERT_TRUE(findEndPoint(388));
    // Id 388 was "Last" in the local table, so the title proves that the lookup reads the real one
    // again.
    EXPECT_EQ(findEndPoint(388)->title, QStringLiteral("FPGA Fan Status"));
}
