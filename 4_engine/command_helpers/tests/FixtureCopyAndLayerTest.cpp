/*
 * Runs the fixture copy, layer swap, sub-device lookup, rotated bounds and stacking order helpers
 * against a small in-memory project. The copy and swap tests share one setup of four linked
 * fixtures whose layer, group and usage tracker objects have to agree with the fixtures, so they
 * check both sides of each relation. Edits run inside an EditTransaction that is committed before
 * anything is read back. The stacking order counter and the installed GeometryCache are global and
 * outlive a test's own objects, so a test sets the values it relies on.
 */
#include "command_helpers/FixtureEditHelpers.h"
#include "command_helpers/GeometryCache.h"
#include "command_helpers/StackingOrder.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <gtest/gtest.h>

#include <QPolygonF>

#include <cmath>
#include <limits>
#include <set>

namespace {

constexpr Archive::ArrayId MirelItemsArrayId = 12;

// The project arrays with the layers and the mirel items of the fixtures.
class LayeredProject : public object_test::ProjectTestDatabase
{
public:
    // The layer and mirel item arrays are passed to the base, because duplicating fixtures writes
    // to both besides the fixture array.
    LayeredProject()
        : ProjectTestDatabase({{LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 200},
                               {MirelItemsArrayId, 0x80000000u, QStringLiteral("mirel_items"), 2200}})
    { }
};

Bitvector bits(std::initializer_list<quint32> ids)
{
    // Builds a selection from fixture ids; duplicates collapse, as each id is one bit.
    Bitvector result;
    for (quint32 id : ids)
        result.set(id, true);
    return result;
}

const Fixture &fixtureAt(quint32 id)
{
    // The static handle keeps the object alive after the function returns; the next call replaces
    // it.
    static Archive::ConstObjectPtr held;
    held = Archive::getObject(FIXTURE_ARRAY_ID, id);
    return *held.as<Fixture>();
}

std::set<quint32> layerMembers(quint32 id)
{
    // Returns a copy of the set, so a result taken before an edit can be compared with one taken
    // after it.
    return Archive::getObject(LAYER_ARRAY_ID, id).as<Layer>()->fixtures;
}

std::set<quint32> groupMembers(quint32 id)
{
    return Archive::getObject(GROUP_ARRAY_ID, id).as<Group>()->fixtures;
}

class FixtureCopyTest : public ::testing::Test
{
protected:
    // The order matters: the templates must have ids before the tracker and the fixtures can refer
    // to them, and the layers and the group must exist before the fixtures join them.
    void SetUp() override
    {
        auto panel = std::make_unique<FixtureTemplate>();
        panel->name = QStringLiteral("panel");
        panelTemplate = project.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(panel));
        auto root = std::make_unique<FixtureTemplate>();
        root->fixtureClass = FixtureClass::RootNode;
        root->portCount = 4;
        rootTemplate = project.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(root));
        auto tracker = std::make_unique<FixtureUsageTracker>();
        // The tracker is told of both templates up front, so that it can count copies made from
        // them.
        tracker->addTemplate(*Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, panelTemplate).as<FixtureTemplate>());
        tracker->addTemplate(*Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, rootTemplate).as<FixtureTemplate>());
        project.add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), fixtureUsageTrackerRef.objectId);
        firstLayer = project.add(LAYER_ARRAY_ID, std::make_unique<Layer>());
        secondLayer = project.add(LAYER_ARRAY_ID, std::make_unique<Layer>());
        group = project.add(GROUP_ARRAY_ID, std::make_unique<Group>());
        otherGroup = project.add(GROUP_ARRAY_ID, std::make_unique<Group>());

        // A -> B -> C, all on the first layer; A and B in the group; D a root node on the second.
        Archive::EditTransaction transaction;
        for (int n = 0; n < 4; ++n) {
            auto fixture = std::make_unique<Fixture>(n < 3 ? panelTemplate : rootTemplate);
            // Position and zOrder differ per fixture, for example (20, 5) and 2 for C, so a copy
            // can be matched with its source.
            fixture->position = QPointF(10 * n, 5);
            fixture->zOrder = n;
            fixture->layerId = n < 3 ? firstLayer : secondLayer;
            fixture->groupId = n < 2 ? group : Archive::INVALID_OBJECT;
            // An invalid id asks for a new one; addObject writes the id it assigned back into the
            // variable.
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(FIXTURE_ARRAY_ID, id, Archive::ObjectPtr(std::move(fixture)));
            ids.push_back(id);
            // A relation is stored twice, as layerId or groupId in the fixture and as a member set
            // in the layer or group. Adding the object does not fill the sets here, so the setup
            // keeps both sides equal itself.
            Archive::editObject(LAYER_ARRAY_ID, n < 3 ? firstLayer : secondLayer).as<Layer>()->addFixture(id);
            if (n < 2)
                Archive::editObject(GROUP_ARRAY_ID, group).as<Group>()->addFixture(id);
        }
        setFixtureLink(ids[0], 0, ids[1]);
        setFixtureLink(ids[1], 0, ids[2]);
        transaction.commit();
        // A value far above the zOrders 0 to 3 of the sources shows whether a copy took its number
        // from the counter.
        setNextStackingOrder(40);
    }

    // Duplicates in one transaction; answers the new ids in ascending order.
    std::vector<quint32> duplicate(const Bitvector &sources, const std::map<quint32, quint32> &groupMap,
                                   quint32 &primaryId)
    {
        // newIds is filled by the helper. Iterating over a Bitvector gives ascending ids, which
        // the tests rely on to pair copies with sources. primaryId is passed by reference and may
        // come back changed.
        Bitvector newIds;
        Archive::EditTransaction transaction;
        duplicateFixtures(sources, groupMap, newIds, primaryId);
        transaction.commit();
        return std::vector<quint32>(newIds.begin(), newIds.end());
    }
    const FixtureUsageTracker &tracker()
    {
        // The member handle keeps the returned reference valid, and fetching anew on each call
        // shows the state after the latest commit.
        trackerHeld = Archive::getObject(fixtureUsageTrackerRef);
        return *trackerHeld.as<FixtureUsageTracker>();
    }

    // Declared before trackerHeld, so the handle is released before the project is destroyed.
    LayeredProject project;
    Archive::ConstObjectPtr trackerHeld;
    quint32 panelTemplate = 0, rootTemplate = 0, firstLayer = 0, secondLayer = 0, group = 0, otherGroup = 0;
    std::vector<quint32> ids;
};

TEST_F(FixtureCopyTest, CopiesOfAChainKeepOnlyTheLinksInsideTheSelection)
{
    // B is the primary, the second of the two sources, so its copy is the second new id.
    quint32 primary = ids[1];
    const std::vector<quint32> copies = duplicate(bits({ids[0], ids[1]}), {}, primary);
    ASSERT_EQ(copies.size(), 2u);
    const quint32 a = copies[0], b = copies[1];
    EXPECT_EQ(primary, b) << "the primary id follows its copy";
    EXPECT_EQ(fixtureAt(a).linkTarget(0), b);
    EXPECT_EQ(fixtureAt(b).linkTarget(0), Archive::INVALID_OBJECT) << "C was not selected";
    EXPECT_EQ(fixtureAt(ids[1]).linkTarget(0), ids[2]) << "the source keeps its link";
    for (quint32 copy : copies) {
        EXPECT_EQ(fixtureAt(copy).zOrder, 40) << "one number for the whole command";
        EXPECT_EQ(fixtureAt(copy).layerId, firstLayer);
        EXPECT_EQ(fixtureAt(copy).groupId, group) << "no group map: the source's group";
        EXPECT_TRUE(Archive::getObject(MirelItemsArrayId, copy).as<MirelItems>());
    }
    EXPECT_EQ(fixtureAt(a).position, fixtureAt(ids[0]).position);
    // Two copies use up a single number: both get 40 and the counter moves to 41.
    EXPECT_EQ(nextStackingOrder(), 41);
    EXPECT_EQ(layerMembers(firstLayer), (std::set<quint32>{ids[0], ids[1], ids[2], a, b}));
    EXPECT_EQ(groupMembers(group), (std::set<quint32>{ids[0], ids[1], a, b}));
    // The four fixtures of the setup were added without telling the tracker, so the count covers
    // the two copies alone.
    EXPECT_EQ(tracker().fixtureCount, 2u);
}

TEST_F(FixtureCopyTest, AGroupMapSendsCopiesToTheDuplicatedGroup)
{
    struct Case
    {
        // Goes into the failure messages, since both cases run through the same assertions.
        const char *name;
        std::vector<int> sources; // indexes into ids
        bool mapGroup;
        std::vector<quint32> expectedGroups; // per copy, ascending
    };
    // With the map, the copies of A and B go to otherGroup, while C has no group to map and stays
    // ungrouped. Without it, the copy of B joins B's own group. Both cases use the same project,
    // so the second one finds the copies of the first still there.
    const std::vector<Case> cases = {
        {"mapped", {0, 1, 2}, true, {otherGroup, otherGroup, Archive::INVALID_OBJECT}},
        {"fixtures only", {1, 2}, false, {group, Archive::INVALID_OBJECT}},
    };
    for (const Case &c : cases) {
        Bitvector sources;
        for (int index : c.sources)
            sources.set(ids[index], true);
        std::map<quint32, quint32> groupMap;
        if (c.mapGroup)
            groupMap[group] = otherGroup;
        // With no primary among the sources, the id has to stay invalid.
        quint32 primary = Archive::INVALID_OBJECT;
        const std::vector<quint32> copies = duplicate(sources, groupMap, primary);
        EXPECT_EQ(primary, Archive::INVALID_OBJECT) << c.name;
        ASSERT_EQ(copies.size(), c.expectedGroups.size()) << c.name;
        for (size_t n = 0; n < copies.size(); ++n) {
            EXPECT_EQ(fixtureAt(copies[n]).groupId, c.expectedGroups[n]) << c.name << " copy " << n;
            // An ungrouped copy has no member set to look in.
            if (c.expectedGroups[n] != Archive::INVALID_OBJECT) {
                EXPECT_TRUE(groupMembers(c.expectedGroups[n]).count(copies[n])) << c.name << " copy " << n;
            }
        }
    }
}

TEST_F(FixtureCopyTest, ARootNodeCopyHasNoMirelItemsAndAnEmptySetStillAdvancesTheOrder)
{
    quint32 primary = Archive::INVALID_OBJECT;
    const std::vector<quint32> copies = duplicate(bits({ids[3]}), {}, primary);
    ASSERT_EQ(copies.size(), 1u);
    // The mirel items are stored under the fixture's own id, so looking up the copy's id is enough
    // to show that none were made.
    EXPECT_FALSE(Archive::getObject(MirelItemsArrayId, copies[0]));
    EXPECT_EQ(fixtureAt(copies[0]).layerId, secondLayer);
    EXPECT_EQ(fixtureAt(copies[0]).nodeAddress, 0u) << "a copy is not associated";
    EXPECT_EQ(tracker().rootNodeCount, 1u);
    EXPECT_TRUE(duplicate(Bitvector(), {}, primary).empty());
    // The two calls take the counter from 40 to 42, although the second one copied nothing.
    EXPECT_EQ(nextStackingOrder(), 42);
}

TEST_F(FixtureCopyTest, SwappingLayersTwiceLeavesEverythingAsBefore)
{
    struct Case
    {
        const char *name;
        // Index 3 is the root node, which starts on the second layer; the others start on the
        // first.
        std::map<int, int> moves; // fixture index -> 0 for the first layer, 1 for the second
    };
    const std::vector<Case> cases = {
        {"one to the other layer", {{0, 1}}},
        {"both directions", {{0, 1}, {3, 0}}},
        {"to the layer it is on", {{1, 0}}},
    };
    // Takes a snapshot of both sides of the relation, the fixtures' layerId values and the layers'
    // member sets, so a mismatch on either side shows.
    const auto before = [&] {
        std::vector<quint32> layers;
        for (quint32 id : ids)
            layers.push_back(fixtureAt(id).layerId);
        return std::make_tuple(layers, layerMembers(firstLayer), layerMembers(secondLayer));
    };
    const auto original = before();
    for (const Case &c : cases) {
        std::map<quint32, quint32> layers;
        for (const auto &[index, layer] : c.moves)
            layers[ids[index]] = layer == 0 ? firstLayer : secondLayer;
        // swapFixtureLayers overwrites the map with the layers the fixtures came from, so the
        // request is kept separately for the comparison.
        const std::map<quint32, quint32> requested = layers;
        const auto swap = [&] {
            Archive::EditTransaction transaction;
            // Calling this again with the same map is the undo: the first call leaves {A:
            // firstLayer} where the request was {A: secondLayer}, and the second call exchanges
            // them again.
            swapFixtureLayers(layers);
            transaction.commit();
        };
        swap();
        for (const auto &[fixtureId, layer] : requested) {
            EXPECT_EQ(fixtureAt(fixtureId).layerId, layer) << c.name;
            EXPECT_TRUE(layerMembers(layer).count(fixtureId)) << c.name;
            // Being in the new layer is not enough; the fixture must also have left the old one.
            // For a move to its own layer, the other layer must not have gained it.
            const quint32 other = layer == firstLayer ? secondLayer : firstLayer;
            EXPECT_FALSE(layerMembers(other).count(fixtureId)) << c.name;
        }
        swap();
        // Since each case ends in the original state, the next case can start from the same
        // fixtures.
        EXPECT_EQ(before(), original) << c.name;
        EXPECT_EQ(layers, requested) << c.name << ": the map holds the layers asked for again";
    }
}

TEST_F(FixtureCopyTest, ASubDeviceIsLocatedUnderItsRootNodeByPortAndIndex)
{
    const auto addRoot = [&](quint16 ports, quint64 address) {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->fixtureClass = FixtureClass::RootNode;
        fixtureTemplate->portCount = ports;
        const quint32 templateId = project.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
        const quint32 fixtureId = project.add(FIXTURE_ARRAY_ID, std::make_unique<Fixture>(templateId));
        Archive::EditTransaction transaction;
        // The tracker's map from node address to fixture is what the lookup starts from; the
        // fixture itself need not carry the address.
        Archive::editObject(fixtureUsageTrackerRef).as<FixtureUsageTracker>()->nodeFixtures[address] = fixtureId;
        transaction.commit();
        return qint32(fixtureId);
    };
    const qint32 four = addRoot(4, 0x1234'0000);
    const qint32 none = addRoot(0, 0x2222'0000);
    const qint32 all = addRoot(256, 0x3333'0000);
    const qint32 tooMany = addRoot(300, 0x4444'0000);
    (void)none;
    (void)tooMany;
    // What a failed lookup gives: no fixture, port 255 and index 0.
    const SubDeviceLocation nowhere{-1, 255, 0};
    struct Case
    {
        quint64 address;
        SubDeviceLocation expected;
    };
    // The low part of the address counts from 1 and is divided evenly among the ports. With 4
    // ports each has 64 places: 0x41 is 65, and 64 / 64 gives port 1, index 0; 0xFF gives 254, so
    // port 3, index 62. With 256 ports each has one place, so 0x41 is port 64, index 0. Zero or
    // 300 ports leave no usable share, a low part of 0 is the root node itself, and extra high
    // bits must not be dropped.
    const Case cases[] = {
        {0x1234'0041, {four, 1, 0}},  {0x1234'0001, {four, 0, 0}}, {0x1234'00FF, {four, 3, 62}},
        {0x1234'0080, {four, 1, 63}}, {0x1234'0000, nowhere},      {0x1234'0100, nowhere},
        {0x9999'0001, nowhere},       {0x2222'0041, nowhere},      {0x3333'0041, {all, 64, 0}},
        {0x4444'0041, nowhere},       {0xFFFF'1234'0041, nowhere},
    };
    for (const Case &c : cases) {
        const SubDeviceLocation found = locateSubDevice(c.address);
        EXPECT_EQ(found, c.expected) << std::hex << c.address << ": " << std::dec << found.fixtureId << ' '
                                     << int(found.port) << ' ' << int(found.index);
    }
}

// Answers one rectangle for every template.
class FixedGeometry : public GeometryCache
{
public:
    // The rectangle starts half a pixel before the origin, which puts the origin on the first
    // pixel's centre.
    QRectF templateRect(const FixtureTemplate &, bool) const override { return QRectF(-0.5, -0.5, 40, 20); }
};

TEST(RotatedBoundsTest, TheBoundsHoldTheTurnedCornersAtEveryAngle)
{
    FixedGeometry geometry;
    // The cache is replaced for the whole process and points at a local object, so it has to be
    // taken out again before the test returns.
    GeometryCache::install(&geometry);
    const FixtureTemplate fixtureTemplate;
    const QPointF position(100, 50);
    // Without a turn the bounds start at the position itself: the -0.5 of the template's rectangle
    // does not show up in the result.
    EXPECT_EQ(rotatedBounds(position, fixtureTemplate, 0), QRectF(100, 50, 40, 20));
    // The rule's own result for the corners of the rectangle turned about the position.
    const auto cornerBounds = [&](double degrees) {
        // The slow but plain way to the bounds: turn all four corners and take the box around
        // them. At 90 degrees the 40 by 20 rectangle must come out 20 wide and 40 high.
        const double radians = degrees * M_PI / 180;
        QPolygonF corners;
        for (const QPointF &corner : {QPointF(0, 0), QPointF(40, 0), QPointF(40, 20), QPointF(0, 20)})
            corners << rotatePoint(position + corner, position, std::sin(radians), std::cos(radians));
        return corners.boundingRect();
    };
    // Negative angles and angles beyond a full turn are included, as are exact quarter turns,
    // where the corners that set the bounds change.
    for (double degrees :
         {0.0, 30.0, 90.0, 135.0, 180.0, 200.0, 270.0, 300.0, 359.5, -45.0, -90.0, -179.0, 450.0, -450.0, 1e6}) {
        const QRectF bounds = rotatedBounds(position, fixtureTemplate, degrees);
        const QRectF expected = cornerBounds(degrees);
        EXPECT_NEAR(bounds.x(), expected.x(), 1e-6) << degrees;
        EXPECT_NEAR(bounds.y(), expected.y(), 1e-6) << degrees;
        EXPECT_NEAR(bounds.width(), expected.width(), 1e-6) << degrees;
        EXPECT_NEAR(bounds.height(), expected.height(), 1e-6) << degrees;
    }
    GeometryCache::install(nullptr);
}

TEST(StackingOrderTest, TheCounterStartsAfterTheProjectsLargestNumber)
{
    LayeredProject project;
    EXPECT_EQ(stackingOrderAfterFixtures(), 0) << "no fixtures";
    struct Case
    {
        qint32 order;
        qint32 after;
    };
    // The fixtures add up in one project, so each row is the answer for all fixtures so far: -5
    // leaves it at 4 because 3 is still the largest. After the largest qint32 there is no next
    // number, and the result stays there instead of overflowing.
    const Case cases[] = {
        {3, 4}, {-5, 4}, {17, 18}, {std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::max()}};
    for (const Case &c : cases) {
        auto fixture = std::make_unique<Fixture>();
        fixture->zOrder = c.order;
        project.add(FIXTURE_ARRAY_ID, std::move(fixture));
        EXPECT_EQ(stackingOrderAfterFixtures(), c.after) << c.order;
    }
    setNextStackingOrder(std::numeric_limits<qint32>::max());
    advanceStackingOrder();
    EXPECT_EQ(nextStackingOrder(), std::numeric_limits<qint32>::max()) << "stays at the largest number";
    // Negative numbers are ordinary values for the counter; it is not raised to zero.
    setNextStackingOrder(-2);
    advanceStackingOrder();
    EXPECT_EQ(nextStackingOrder(), -1);
}

} // namespace
