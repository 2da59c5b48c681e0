/*
 * Loads a CanvasGeometryCache from a small project database and checks the transforms, rectangles,
 * bounds and outlines it returns for fixtures and groups. Objects are stored first and read by
 * reload(); later edits are committed to the database and then handed to the cache's change
 * handlers by the test itself, so each test decides what the cache gets to hear about. Entries are
 * recomputed when they are next queried, and recomputeCount() shows how many were, which is how
 * the tests tell a needed update from a wasted one. Fixture sets are bit vectors of 2200 entries
 * and group sets of 200.
 */
#include "widgets/canvas/CanvasGeometryCache.h"

#include "appengine/layers/LayerCache.h"
#include "command_helpers/GroupFrame.h"
#include "commands/GroupPropertyCommands.h"
#include "live_control/LiveControlTracker.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "testing/LogCapture.h"

#include "archive/EditTransaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The limit of 1e-9 takes up the rounding of sines and cosines while staying far below any
// distance that matters on the canvas.
void expectNear(const QPointF &actual, const QPointF &expected, const std::string &what = std::string())
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
}

// Comparing two opposite corners covers position and size. For QRectF the bottom right is the true
// corner, x + width, without the offset of one that the integer QRect has.
void expectNear(const QRectF &actual, const QRectF &expected, const std::string &what = std::string())
{
    expectNear(actual.topLeft(), expected.topLeft(), what);
    expectNear(actual.bottomRight(), expected.bottomRight(), what);
}

// Builds a set of ids. The size is that of the table the ids index, 2200 for fixtures or 200 for
// groups, and not the number of ids given.
Bitvector ids(size_t size, std::initializer_list<quint32> set)
{
    Bitvector bits(size);
    for (const quint32 id : set)
        bits.set(id);
    return bits;
}

// A project of 4x2-pixel panels (10 x 5 physical), fixtures and groups added one by one.
struct Project
{
    object_test::ProjectTestDatabase database{{{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512},
                                               {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 999}}};
    quint32 templateId = 0;
    PositionPreset *placements = nullptr;

    Project()
    {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        // 4 x 2 pixels over 10 x 5 physical units makes one pixel 2.5 units wide, a ratio that
        // returns in the tests with an interpolated canvas.
        fixtureTemplate->setDimensions(4, 2, 10, 5);
        templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
    }
    // Stores the canvas properties. Tests that leave this out get a pixel-based canvas, where the
    // first pixel's centre is 0.5 from the corner. With interpolation the distance is half the
    // pitch, for example 1.25 at a pitch of 2.5.
    void canvas(bool interpolated, double pitch)
    {
        auto canvas = std::make_unique<CanvasProperties>();
        canvas->interpolated = interpolated;
        canvas->pixelPitch = pitch;
        database.add(MISC_ARRAY_ID, std::move(canvas), canvasPropertiesRef.objectId);
    }
    // Stores the edit preset with a placement (offset, anchor, rotation) for each group in the
    // map. An empty map leaves every group at the all-zero placement.
    void preset(const std::map<quint32, GroupPlacement> &groups)
    {
        auto preset = std::make_unique<EditPreset>();
        preset->positionPreset = std::make_unique<PositionPreset>();
        preset->positionPreset->addGroupPlacements(groups);
        database.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
    }
    // Adds a panel and returns its id. With INVALID_OBJECT as the id the database picks one; in a
    // new project these count up from 0, which some tests rely on when they loop over ids.
    quint32 fixture(const QPointF &position, double rotation, quint32 group = Archive::INVALID_OBJECT,
                    quint32 id = Archive::INVALID_OBJECT, quint32 layer = 0)
    {
        return fixtureOf(templateId, position, rotation, group, id, layer);
    }
    quint32 fixtureOf(quint32 templateOf, const QPointF &position, double rotation,
                      quint32 group = Archive::INVALID_OBJECT, quint32 id = Archive::INVALID_OBJECT, quint32 layer = 0)
    {
        auto fixture = std::make_unique<Fixture>(templateOf);
        fixture->layerId = layer;
        fixture->position = position;
        fixture->rotation = rotation;
        // Sets the fixture's side of the membership only. The group's own list of members is
        // stored by group(), and a test that uses both has to keep them in agreement.
        fixture->groupId = group;
        return database.add(FIXTURE_ARRAY_ID, std::move(fixture), id);
    }
    void group(quint32 id, const std::set<quint32> &members)
    {
        auto group = std::make_unique<Group>();
        group->fixtures = members;
        database.add(GROUP_ARRAY_ID, std::move(group), id);
    }
    // Stores one remote value for one group. The tests use code 14 for the X offset, 15 for the Y
    // offset and 16 for the rotation; an infinite value stands for one that has not been received.
    void liveControl(quint32 id, quint8 code, quint32 group, double value)
    {
        auto control = std::make_unique<LiveControlValue>();
        control->code = code;
        control->target = 2;
        control->group = group;
        control->value = value;
        database.add(LIVE_CONTROL_ARRAY_ID, std::move(control), id);
    }
    // Stores a root node template with ports but no pixel dimensions.
    quint32 rootNodeTemplate(quint16 ports)
    {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->fixtureClass = FixtureClass::RootNode;
        fixtureTemplate->portCount = ports;
        return database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
    }
    void layer(quint32 id, bool visible)
    {
        auto layer = std::make_unique<Layer>();
        layer->visible = visible;
        database.add(LAYER_ARRAY_ID, std::move(layer), id);
    }
    // Stores the live control profile, whose flag decides whether the remote values move their
    // groups at all.
    void liveControlEnabled(bool enabled)
    {
        auto profile = std::make_unique<LiveControlProfile>();
        profile->enabled = enabled;
        database.add(MISC_ARRAY_ID, std::move(profile), liveControlProfileRef.objectId);
    }
};

} // namespace

TEST(CanvasGeometryCacheTest, UngroupedFixturesTurnAboutTheirFirstPixel)
{
    Project project;
    const quint32 turned = project.fixture(QPointF(10, 20), 90);
    CanvasGeometryCache cache;
    cache.reload();

    // An unknown id is answered with neutral values instead of an error: the identity, an empty
    // rectangle and no bounds.
    EXPECT_TRUE(cache.fixtureTransform(77, true).isIdentity()) << "unknown id";
    EXPECT_EQ(cache.fixtureRect(77), QRectF(0, 0, 0, 0));
    EXPECT_EQ(cache.fixturesBoundingRect(ids(2200, {77}), true), QRectF()) << "the empty entry has no outline";

    // The position names the fixture's corner, but item coordinates start at the first pixel's
    // centre, so (0, 0) maps to (10, 20) + (0.5, 0.5) whatever the rotation is.
    expectNear(cache.fixtureTransform(turned, true).map(QPointF(0, 0)), QPointF(10.5, 20.5));
    // The rectangle stays in the fixture's own coordinates and ignores the turn. Rotated by 90
    // about the origin it spans x -1.5 to 0.5 and y -0.5 to 3.5; moved by (10.5, 20.5) that
    // becomes x 9 to 11 and y 20 to 24.
    EXPECT_EQ(cache.fixtureRect(turned), QRectF(-0.5, -0.5, 4, 2));
    EXPECT_NEAR(cache.fixtureRotation(turned, true), 90, 1e-9);
    // Turned a quarter clockwise about the first pixel's centre: its rectangle runs down and left.
    expectNear(cache.fixturesBoundingRect(ids(2200, {turned}), true), QRectF(9, 20, 2, 4));
}

TEST(CanvasGeometryCacheTest, GroupTurnsItsMembersAboutTheAnchorThenMoves)
{
    Project project;
    project.preset({{0, {QPointF(100, 0), QPointF(0, 0), 90}}, {1, {QPointF(20, -4), QPointF(7, 3), 30}}});
    const quint32 simple = project.fixture(QPointF(9.5, -0.5), 0, 0); // local origin at (10, 0)
    const quint32 turned = project.fixture(QPointF(3, 8), 15, 1);
    project.group(0, {simple});
    project.group(1, {turned});
    CanvasGeometryCache cache;
    cache.reload();

    expectNear(cache.fixtureTransform(simple, false).map(QPointF(0, 0)), QPointF(10, 0));
    // Worked through: the local origin (10, 0) turned by 90 about the anchor (0, 0) is (0, 10),
    // and the group's offset (100, 0) takes it to (100, 10).
    expectNear(cache.fixtureTransform(simple, true).map(QPointF(0, 0)), QPointF(100, 10));

    // p -> R(r)(local(p) - anchor) + anchor + t
    const QTransform local = cache.fixtureTransform(turned, false);
    const QTransform scene = cache.fixtureTransform(turned, true);
    const QPointF anchor(7, 3), offset(20, -4);
    for (const QPointF &p : {QPointF(0, 0), QPointF(3, 1), QPointF(-0.5, 1.5)}) {
        // The formula spelled out step by step: take the anchor away, turn by the group's 30
        // degrees, put the anchor back and add the offset. An offset added before the turn would
        // be rotated as well and give another place.
        const QPointF expected = QTransform().rotate(30).map(local.map(p) - anchor) + anchor + offset;
        expectNear(scene.map(p), expected);
        expectNear(cache.groupTransform(1).map(local.map(p)), expected, "the group's transform");
    }
    // Rotations add up: 15 for the fixture and 30 for its group.
    EXPECT_NEAR(cache.fixtureRotation(turned, true), 45, 1e-9);
    // The anchor is the fixed point of the turn, so it is moved by the offset alone: (7, 3) + (20,
    // -4).
    expectNear(cache.groupAnchorPosition(1), QPointF(27, -1));

    // The outline polygon: the members' bounds in group space, mapped to the scene.
    const QRectF inGroup = cache.fixturesBoundingRect(ids(2200, {turned}), false);
    const QPolygonF polygon = cache.groupPolygon(1);
    // A rectangle turned into a polygon has five points, the last repeating the first to close it.
    // Index 0 is the top left and 2 the bottom right, and the checks below index into it.
    ASSERT_EQ(polygon.size(), 5);
    expectNear(polygon[0], cache.groupTransform(1).map(inGroup.topLeft()));
    expectNear(polygon[2], cache.groupTransform(1).map(inGroup.bottomRight()));
    // The group's bounds are measured on its members as they lie in the scene. Bounding the turned
    // outline polygon instead would give a larger box, because that outline already surrounds a
    // member turned by 15 degrees.
    expectNear(cache.groupsBoundingRect(ids(200, {1})), cache.fixturesBoundingRect(ids(2200, {turned}), true));
}

// The built-in geometry gives the canvas's numbers for committed objects: the same transforms by
// id, groups turned about the same anchor, the same bounds; the form by fixture, whose origin is
// the corner, first moves the corner back onto the first pixel's centre.
TEST(CanvasGeometryCacheTest, AgreesWithTheBuiltInGeometryOnCommittedObjects)
{
    // The last pair has a pitch of 3 without interpolation; the pitch must then be ignored and the
    // half pixel stays 0.5.
    for (const auto &[interpolated, pitch] :
         std::vector<std::pair<bool, double>>{{false, 1.0}, {true, 2.5}, {false, 3.0}}) {
        SCOPED_TRACE(testing::Message() << "interpolated " << interpolated << ", pitch " << pitch);
        Project project;
        project.canvas(interpolated, pitch);
        project.preset({{0, {QPointF(40, -10), QPointF(12, 6), 33}}, {1, {QPointF(-5, 8), QPointF(0, 0), 0}}});
        const quint32 loose = project.fixture(QPointF(3, 4), -20);
        const quint32 a = project.fixture(QPointF(10, 2), 0, 0);
        const quint32 b = project.fixture(QPointF(-7, 11), 120, 0);
        const quint32 c = project.fixture(QPointF(1, 1), 45, 1);
        project.group(0, {a, b});
        project.group(1, {c});
        CanvasGeometryCache cache;
        cache.reload();
        // The base class on its own, next to the canvas's cache, both answering from the same
        // stored objects.
        const GeometryCache builtIn;

        const double h = interpolated ? pitch / 2 : 0.5;
        // Multiplied from the left below, so it acts before the expected transform: the
        // corner-based point (0, 0) first becomes (-h, -h) in coordinates that start at the first
        // pixel's centre.
        const QTransform backToCorner = QTransform::fromTranslate(-h, -h);
        for (const quint32 id : {loose, a, b, c}) {
            const auto fixture = Archive::getObject(FIXTURE_ARRAY_ID, id).as<Fixture>();
            for (const bool withGroup : {false, true}) {
                const QTransform expected = cache.fixtureTransform(id, withGroup);
                // Two points are compared because one alone would not show a wrong rotation about
                // it.
                for (const QPointF &p : {QPointF(0, 0), QPointF(2, 1)}) {
                    expectNear(builtIn.fixtureTransform(id, withGroup).map(p), expected.map(p),
                               "fixture " + std::to_string(id));
                    expectNear(builtIn.fixtureTransform(*fixture, withGroup).map(p), (backToCorner * expected).map(p),
                               "by fixture " + std::to_string(id));
                }
            }
            EXPECT_EQ(cache.fixtureRect(id), builtIn.fixtureRect(id));
        }
        for (const quint32 group : {0u, 1u})
            for (const QPointF &p : {QPointF(0, 0), QPointF(12, 6), QPointF(-3, 7)})
                expectNear(builtIn.groupTransform(group).map(p), cache.groupTransform(group).map(p),
                           "group " + std::to_string(group));
        const Bitvector all = ids(2200, {loose, a, b, c});
        for (const bool withGroup : {false, true})
            expectNear(builtIn.fixturesBoundingRect(all, withGroup), cache.fixturesBoundingRect(all, withGroup));
    }
}

TEST(CanvasGeometryCacheTest, DragStepRecomputesOnlyTheDraggedEntries)
{
    Project project;
    project.preset({{0, {QPointF(5, 5), QPointF(0, 0), 0}}});
    std::set<quint32> members;
    // The ids handed out are 0 to 5 for the members, and the loose fixture gets 6; the loops below
    // run over that range.
    for (int i = 0; i < 6; ++i)
        members.insert(project.fixture(QPointF(10 * i, 0), 0, 0));
    const quint32 loose = project.fixture(QPointF(0, 50), 0);
    project.group(0, members);
    CanvasGeometryCache cache;
    cache.reload();
    // Asks for every fixture once, which brings all outdated entries up to date, and returns where
    // their origins lie.
    const auto queryAll = [&] {
        std::vector<QPointF> origins;
        for (quint32 id = 0; id <= loose; ++id)
            origins.push_back(cache.fixtureTransform(id, true).map(QPointF(0, 0)));
        return origins;
    };
    const std::vector<QPointF> before = queryAll();
    const quint64 loaded = cache.recomputeCount();
    // Six members and one loose fixture, each computed once by the first round of queries.
    EXPECT_EQ(loaded, 7u);

    // Mode and ids are set before the offset, because setDragOffset() marks as outdated the
    // entries they name at that moment.
    cache.dragMode = CanvasGeometryCache::DragFixtures;
    cache.dragIds = ids(2200, {1, loose});
    cache.setDragOffset(QPointF(3, 4));
    std::vector<QPointF> during = queryAll();
    // One member and the loose fixture were dragged, so just these two are computed again.
    EXPECT_EQ(cache.recomputeCount(), loaded + 2);
    for (quint32 id = 0; id <= loose; ++id)
        expectNear(during[id], before[id] + (cache.dragIds.test(id) ? QPointF(3, 4) : QPointF()), std::to_string(id));

    cache.setDragOffset(QPointF(3, 4));
    // A difference of 1e-14 counts as the same offset, so rounding noise in mouse positions costs
    // no recomputation.
    cache.setDragOffset(QPointF(3 + 1e-14, 4));
    queryAll();
    EXPECT_EQ(cache.recomputeCount(), loaded + 2) << "the same offset dirties nothing";

    // The scene ends the gesture: nothing is dirtied; the entries keep the preview.
    cache.dragMode = CanvasGeometryCache::DragNothing;
    // The mode and the set are emptied before the offset returns to zero, so there is nothing left
    // for that call to mark. The cached entries go on holding the dragged position until something
    // else marks them.
    cache.dragIds = Bitvector(2200);
    cache.setDragOffset(QPointF(0, 0));
    during = queryAll();
    EXPECT_EQ(cache.recomputeCount(), loaded + 2);
    expectNear(during[loose], before[loose] + QPointF(3, 4));

    // A group drag moves the anchor and the members with it (the earlier fixture preview is gone:
    // the members are recomputed for the new gesture).
    cache.dragMode = CanvasGeometryCache::DragGroups;
    // In this mode the ids are those of groups, so the set has the size of the group table.
    cache.dragIds = ids(200, {0});
    cache.setDragOffset(QPointF(2, 0));
    during = queryAll();
    // The six members are computed again and the loose fixture is not. Member 1, which still held
    // the earlier preview of (3, 4), now shows the group's offset (2, 0) alone.
    EXPECT_EQ(cache.recomputeCount(), loaded + 2 + members.size());
    for (const quint32 id : members)
        expectNear(during[id], before[id] + QPointF(2, 0), std::to_string(id));
    // The anchor (0, 0) plus the preset offset (5, 5) plus the drag (2, 0).
    expectNear(cache.groupAnchorPosition(0), QPointF(7, 5));
}

TEST(CanvasGeometryCacheTest, ReloadPlacesGroupsByTheLiveControlValuesAlreadyReceived)
{
    Project project;
    project.canvas(true, 2.5);
    project.liveControlEnabled(true);
    project.preset({});
    const quint32 shifted = project.fixture(QPointF(0, 0), 0, 1);
    const quint32 turned = project.fixture(QPointF(0, 0), 0, 2);
    const quint32 unset = project.fixture(QPointF(0, 0), 0, 3);
    project.group(1, {shifted});
    project.group(2, {turned});
    project.group(3, {unset});
    // Offsets arrive in canvas pixels and are scaled by the pitch: 5 * 2.5 = 12.5 units.
    project.liveControl(0, 14, 1, 5); // X offset, in canvas pixels
    // Were this value used, the group would be moved by 250 units instead of 12.5.
    project.liveControl(1, 14, 1, 100); // a second one for the same group and code: ignored
    project.liveControl(2, 16, 2, 90); // rotation: not scaled
    // An infinite value leaves the group where its placement puts it, so the fixture of group 3
    // stays at (h, h).
    project.liveControl(3, 15, 3, std::numeric_limits<double>::infinity());
    // Groups have ids below 200, so 250 has no slot; the value is passed over and named in the
    // log.
    project.liveControl(4, 15, 250, 1); // a remote value for no group slot: skipped
    // Has to exist before reload(), which is when the skipped value is logged.
    testing_support::LogCapture log;
    CanvasGeometryCache cache;
    cache.reload();

    const double h = 1.25;
    expectNear(cache.fixtureTransform(shifted, true).map(QPointF(0, 0)), QPointF(h + 12.5, h));
    EXPECT_NEAR(cache.fixtureRotation(turned, true), 90, 1e-9);
    expectNear(cache.fixtureTransform(unset, true).map(QPointF(0, 0)), QPointF(h, h));
    EXPECT_NE(log.text().find("group id 250"), std::string::npos) << log.text();

    // Disabled, the same values move nothing.
    Project still;
    still.liveControlEnabled(false);
    still.preset({});
    const quint32 member = still.fixture(QPointF(0, 0), 0, 1);
    still.group(1, {member});
    still.liveControl(0, 14, 1, 5);
    CanvasGeometryCache disabled;
    disabled.reload();
    // This project has no canvas properties, so the half pixel is 0.5. With live control enabled
    // the value 5 would have moved the origin to x = 5.5.
    expectNear(disabled.fixtureTransform(member, true).map(QPointF(0, 0)), QPointF(0.5, 0.5));
}

TEST(CanvasGeometryCacheTest, InstanceIsInstalledUntilDestroyed)
{
    Project project;
    // The first call creates the cache and puts it in place of the built-in geometry, so code that
    // knows only GeometryCache::instance() gets the canvas's numbers too.
    CanvasGeometryCache &cache = CanvasGeometryCache::instance();
    EXPECT_EQ(&GeometryCache::instance(), &cache);
    EXPECT_EQ(&CanvasGeometryCache::instance(), &cache);
    // From here on the reference taken above refers to a destroyed object and must not be used;
    // the next line asks the base class for its instance again.
    CanvasGeometryCache::destroyInstance();
    EXPECT_EQ(dynamic_cast<CanvasGeometryCache *>(&GeometryCache::instance()), nullptr) << "built-in again";
}

namespace {

// The layer cache of the test program: one for the whole run, as in the application.
LayerCache &layerCache()
{
    // Created at the first call and kept until the program ends. Its contents carry over from test
    // to test, so a test that uses it clears and reloads it first.
    static LayerCache *cache = LayerCache::create();
    return *cache;
}

// Commits one edit of a stored object and returns it as the array's change delivers it.
template<class T, class Edit> Archive::ArrayObjectChange commitEdit(Archive::ArrayId array, quint32 id, Edit edit)
{
    Archive::ArrayObjectChange change;
    change.objectId = id;
    // The old object is read before the edit and the new one after the commit, so the change
    // carries both states, and handlers can compare them to find out what moved. Nothing is sent
    // to the cache here; the caller passes the result on.
    change.oldObject = Archive::getObject(array, id);
    Archive::EditTransaction transaction;
    edit(*Archive::editObject(array, id).as<T>());
    transaction.commit();
    change.newObject = Archive::getObject(array, id);
    return change;
}

Archive::ArrayObjectChange commitRemoval(Archive::ArrayId array, quint32 id)
{
    // The new object is left empty, which is how a change tells that the object was removed.
    Archive::ArrayObjectChange change;
    change.objectId = id;
    change.oldObject = Archive::getObject(array, id);
    Archive::EditTransaction transaction;
    Archive::removeObject(array, change.oldObject);
    transaction.commit();
    return change;
}

Archive::ArrayChange<Fixture> fixtureChange(std::initializer_list<Archive::ArrayObjectChange> changes)
{
    return Archive::ArrayChange<Fixture>::fromChangeSet(Archive::ArrayChangeSet(changes));
}

Archive::ArrayChangeSignal arraySignal(Archive::ArrayId array,
                                       std::initializer_list<Archive::ArrayObjectChange> changes)
{
    return Archive::ArrayChangeSignal(0, array, std::make_shared<const Archive::ArrayChangeSet>(changes));
}

Archive::ObjectChangeSignal objectSignal(const Archive::ArrayObjectChange &change)
{
    return Archive::ObjectChangeSignal(0, 0, change.objectId, change.newObject, change.oldObject);
}

// Scene position of the first pixel's centre, with the group's placement included. Asking for it
// also brings an outdated entry up to date, which matters when recomputations are being counted.
QPointF originOf(const CanvasGeometryCache &cache, quint32 id)
{
    return cache.fixtureTransform(id, true).map(QPointF(0, 0));
}

} // namespace

TEST(CanvasGeometryCacheTest, FixtureChangesRecomputeOnlyWhatMoved)
{
    Project project;
    project.preset({{0, {QPointF(100, 0), QPointF(0, 0), 0}}});
    const quint32 loose = project.fixture(QPointF(0, 0), 0);
    const quint32 member = project.fixture(QPointF(10, 0), 0, 0);
    const quint32 other = project.fixture(QPointF(0, 40), 0);
    project.group(0, {member});
    CanvasGeometryCache cache;
    cache.reload();
    // Brings every entry up to date, so that the count taken below grows only through later
    // changes.
    for (const quint32 id : {loose, member, other})
        cache.fixtureTransform(id, true);
    const QPolygonF polygonBefore = cache.groupPolygon(0);
    quint64 count = cache.recomputeCount();

    // A change that moves nothing (the lock) recomputes nothing.
    cache.onFixtureArrayChange(
        fixtureChange({commitEdit<Fixture>(FIXTURE_ARRAY_ID, loose, [](Fixture &fixture) { fixture.locked = true; })}));
    // Entries are computed when asked for, so they have to be queried before an unchanged count
    // proves anything.
    for (const quint32 id : {loose, member, other})
        cache.fixtureTransform(id, true);
    EXPECT_EQ(cache.recomputeCount(), count);

    // A move recomputes the moved fixture alone.
    cache.onFixtureArrayChange(fixtureChange(
        {commitEdit<Fixture>(FIXTURE_ARRAY_ID, loose, [](Fixture &fixture) { fixture.position = QPointF(5, 6); })}));
    // The new position (5, 6) plus the half pixel.
    expectNear(originOf(cache, loose), QPointF(5.5, 6.5));
    cache.fixtureTransform(member, true);
    cache.fixtureTransform(other, true);
    EXPECT_EQ(cache.recomputeCount(), count + 1);

    // Joining the group: placed by it, and the group's outline takes the new member.
    cache.onFixtureArrayChange(
        fixtureChange({commitEdit<Fixture>(FIXTURE_ARRAY_ID, other, [](Fixture &fixture) { fixture.groupId = 0; })}));
    // The group's list of members is edited in the database, and the returned change is not handed
    // to the cache; it was told about the fixture alone. The edit comes before the outline is
    // queried, since the outline has to include the new member.
    commitEdit<Group>(GROUP_ARRAY_ID, 0, [&](Group &group) { group.addFixture(other); });
    // The fixture's corner is still (0, 40); the group's offset (100, 0) and the half pixel take
    // the origin to (100.5, 40.5).
    expectNear(originOf(cache, other), QPointF(100.5, 40.5));
    EXPECT_NE(cache.groupPolygon(0), polygonBefore);
    expectNear(cache.groupPolygon(0).boundingRect(), cache.fixturesBoundingRect(ids(2200, {member, other}), true));

    // Added and removed fixtures.
    const quint32 added = project.fixture(QPointF(20, 20), 90);
    // A change with a new object and an empty old one stands for an addition.
    cache.onFixtureArrayChange(
        fixtureChange({{added, Archive::getObject(FIXTURE_ARRAY_ID, added), Archive::ConstObjectPtr()}}));
    expectNear(originOf(cache, added), QPointF(20.5, 20.5));
    EXPECT_EQ(cache.fixtureRect(added), QRectF(-0.5, -0.5, 4, 2));
    cache.onFixtureArrayChange(fixtureChange({commitRemoval(FIXTURE_ARRAY_ID, added)}));
    EXPECT_EQ(cache.fixturesBoundingRect(ids(2200, {added}), true), QRectF()) << "the entry went";

    // A new template: the rectangle follows.
    auto wide = std::make_unique<FixtureTemplate>();
    wide->setDimensions(8, 1, 20, 2.5);
    const quint32 wideId = project.database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(wide));
    // The steps above have caused recomputations of their own, so the count is taken afresh.
    count = cache.recomputeCount();
    cache.onFixtureArrayChange(fixtureChange(
        {commitEdit<Fixture>(FIXTURE_ARRAY_ID, loose, [&](Fixture &fixture) { fixture.templateId = wideId; })}));
    EXPECT_EQ(cache.fixtureRect(loose), QRectF(-0.5, -0.5, 8, 1));
    cache.fixtureTransform(loose, true);
    // The new template costs one recomputation, even though both the rectangle and the transform
    // were asked for.
    EXPECT_EQ(cache.recomputeCount(), count + 1);
}

// Crafted projects and remote values may name fixtures and groups beyond the canvas's tables.
TEST(CanvasGeometryCacheTest, IdsOutsideTheTablesAreSkippedWithALogLine)
{
    Project project;
    project.liveControlEnabled(true);
    project.preset({});
    const quint32 member = project.fixture(QPointF(0, 0), 0, 1);
    project.group(1, {member});
    // Starts at 0, so when the value later leaves group 1 there is no shift to undo and no signal
    // to expect.
    project.liveControl(0, 14, 1, 0);
    CanvasGeometryCache cache;
    cache.reload();
    std::vector<Bitvector> moved;
    QObject::connect(&cache, &CanvasGeometryCache::groupGeometryChanged,
                     [&](const Bitvector &groups) { moved.push_back(groups); });

    testing_support::LogCapture log;
    // Never stored in the database: the change is put together by hand, because the id 2500 is
    // beyond the 2200 entries of the fixture table.
    auto beyond = std::make_shared<Fixture>(project.templateId);
    beyond->setId(2500);
    Archive::ArrayChange<Fixture> change;
    change.added.push_back(beyond);
    cache.onFixtureArrayChange(change);
    EXPECT_EQ(cache.fixtureRect(2500), QRectF(0, 0, 0, 0)) << "nothing stored for it";
    EXPECT_NE(log.text().find("fixture id 2500"), std::string::npos) << log.text();

    // A value object moved to a group beyond the table, then removed there.
    const Archive::ArrayObjectChange retargeted =
        commitEdit<LiveControlValue>(LIVE_CONTROL_ARRAY_ID, 0, [](LiveControlValue &value) {
            value.group = 250;
            value.value = 7;
        });
    cache.onLiveControlValueArrayChange(arraySignal(LIVE_CONTROL_ARRAY_ID, {retargeted}));
    // The removed object still names group 250, so the removal has to be skipped as well. It adds
    // the second of the two log lines counted below.
    cache.onLiveControlValueArrayChange(arraySignal(LIVE_CONTROL_ARRAY_ID, {commitRemoval(LIVE_CONTROL_ARRAY_ID, 0)}));
    EXPECT_EQ(moved.size(), 0u);
    size_t lines = 0;
    // Goes on searching one character after each hit, so every occurrence in the log is counted
    // once.
    for (size_t at = log.text().find("group id 250"); at != std::string::npos;
         at = log.text().find("group id 250", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << log.text();
    expectNear(originOf(cache, member), QPointF(0.5, 0.5));
}

TEST(CanvasGeometryCacheTest, LiveControlValuesMoveTheirGroups)
{
    Project project;
    project.canvas(true, 2.5);
    project.liveControlEnabled(true);
    project.preset({});
    const quint32 member = project.fixture(QPointF(0, 0), 0, 1);
    const quint32 turned = project.fixture(QPointF(0, 0), 0, 2);
    project.group(1, {member});
    project.group(2, {turned});
    // The values exist when the cache is loaded but have not been received yet, so both groups
    // start unmoved.
    project.liveControl(0, 14, 1, std::numeric_limits<double>::infinity());
    project.liveControl(1, 15, 1, std::numeric_limits<double>::infinity());
    project.liveControl(2, 14, 1, std::numeric_limits<double>::infinity()); // second for (1, X): ignored
    project.liveControl(3, 16, 2, std::numeric_limits<double>::infinity());
    CanvasGeometryCache cache;
    cache.reload();
    std::vector<Bitvector> moved;
    QObject::connect(&cache, &CanvasGeometryCache::groupGeometryChanged,
                     [&](const Bitvector &groups) { moved.push_back(groups); });
    const double h = 1.25;
    // Commits a new value for one stored object and passes the change to the cache, as a remote
    // update would.
    const auto setValue = [&](quint32 id, double value) {
        cache.onLiveControlValueArrayChange(arraySignal(
            LIVE_CONTROL_ARRAY_ID,
            {commitEdit<LiveControlValue>(LIVE_CONTROL_ARRAY_ID, id, [&](LiveControlValue &v) { v.value = value; })}));
    };

    struct Row
    {
        const char *what;
        quint32 valueId;
        double value;
        QPointF memberOrigin;
        double turnedRotation;
        bool emitted;
    };
    // The rows build on each other: each one starts from the state the row before it left. So the
    // Y row still shows X at h + 12.5, and the last two rows show the earlier values unchanged.
    const Row rows[] = {
        {"X offset 5 at pitch 2.5", 0, 5, {h + 12.5, h}, 0, true},
        {"Y offset -2", 1, -2, {h + 12.5, h - 5}, 0, true},
        {"the second X value is not indexed", 2, 100, {h + 12.5, h - 5}, 0, false},
        {"rotation is not scaled", 3, 90, {h + 12.5, h - 5}, 90, true},
        {"not a number changes nothing", 0, std::numeric_limits<double>::quiet_NaN(), {h + 12.5, h - 5}, 90, false},
        {"+infinity changes nothing", 1, std::numeric_limits<double>::infinity(), {h + 12.5, h - 5}, 90, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        moved.clear();
        setValue(row.valueId, row.value);
        expectNear(originOf(cache, member), row.memberOrigin);
        EXPECT_NEAR(cache.fixtureRotation(turned, true), row.turnedRotation, 1e-9);
        // Stops the row here when the count is wrong, because the next lines read the first
        // signal.
        ASSERT_EQ(moved.size(), row.emitted ? 1u : 0u);
        if (row.emitted) {
            const auto groups = moved.at(0);
            // The signal's set is as large as the group table and has a single bit on, since each
            // value belongs to one group.
            EXPECT_EQ(groups.size(), 200u);
            EXPECT_EQ(groups.count(), 1u);
        }
    }

    // Removing the Y value resets only Y.
    moved.clear();
    // The stored Y value became infinite in the last row while the cache kept the -2 from before.
    // The removal takes that shift away: y returns from h - 5 to h, and x keeps its 12.5.
    cache.onLiveControlValueArrayChange(arraySignal(LIVE_CONTROL_ARRAY_ID, {commitRemoval(LIVE_CONTROL_ARRAY_ID, 1)}));
    expectNear(originOf(cache, member), QPointF(h + 12.5, h));
    EXPECT_EQ(moved.size(), 1u);
}

TEST(CanvasGeometryCacheTest, ProfileChangesSwitchTheLiveControlledGroups)
{
    Project project;
    project.liveControlEnabled(false);
    project.preset({});
    const quint32 controlled = project.fixture(QPointF(0, 0), 0, 1);
    const quint32 free = project.fixture(QPointF(0, 0), 0, 2);
    project.group(1, {controlled});
    project.group(2, {free});
    project.liveControl(0, 14, 1, 4);
    LiveControlTracker tracker;
    // Codes are held as bits, so 1 << 14 says that group 1 is controlled by code 14, the X offset.
    // Group 2 is not added and must stay out of the signal.
    tracker.addGroupControls(1, 1u << 14);
    LiveControlTracker::setInstance(&tracker);
    CanvasGeometryCache cache;
    cache.reload();
    std::vector<Bitvector> moved;
    QObject::connect(&cache, &CanvasGeometryCache::groupGeometryChanged,
                     [&](const Bitvector &groups) { moved.push_back(groups); });
    expectNear(originOf(cache, controlled), QPointF(0.5, 0.5), "disabled");

    const auto enable = [&](bool enabled) {
        cache.onLiveControlProfileChange(objectSignal(
            commitEdit<LiveControlProfile>(MISC_ARRAY_ID, liveControlProfileRef.objectId,
                                           [&](LiveControlProfile &profile) { profile.enabled = enabled; })));
    };
    enable(true);
    ASSERT_EQ(moved.size(), 1u);
    // Switching the flag reports the groups the tracker knows as controlled and not all groups.
    EXPECT_EQ(moved.at(0), ids(200, {1}));
    // No canvas properties are stored, so the value 4 is not scaled: 0.5 + 4 = 4.5.
    expectNear(originOf(cache, controlled), QPointF(4.5, 0.5), "the value read at reload applies");
    expectNear(originOf(cache, free), QPointF(0.5, 0.5));

    enable(true);
    EXPECT_EQ(moved.size(), 1u) << "the same flag only re-indexes";
    enable(false);
    EXPECT_EQ(moved.size(), 2u);
    expectNear(originOf(cache, controlled), QPointF(0.5, 0.5));
    // The tracker is a local variable, so the global pointer to it has to be cleared before it
    // goes out of scope.
    LiveControlTracker::setInstance(nullptr);
}

TEST(CanvasGeometryCacheTest, PresetChangesRefreshTheGroupsTheyMove)
{
    Project project;
    project.preset({{0, {QPointF(10, 0), QPointF(0, 0), 0}},
                    {1, {QPointF(0, 10), QPointF(2, 2), 30}},
                    {2, {QPointF(0, 20), QPointF(0, 0), 0}}});
    const quint32 a = project.fixture(QPointF(0, 0), 0, 0);
    const quint32 b = project.fixture(QPointF(0, 0), 0, 1);
    const quint32 c = project.fixture(QPointF(0, 0), 0, 2);
    const quint32 d = project.fixture(QPointF(0, 0), 0, 3);
    project.group(0, {a});
    project.group(1, {b});
    project.group(2, {c});
    project.group(3, {d});
    CanvasGeometryCache cache;
    cache.reload();
    // Computes and caches the transform of b before the change, which is the state that has to
    // survive it.
    const QPointF bBefore = originOf(cache, b);
    // Edits the stored preset's placements and hands the old and new preset to the cache, which
    // finds out by comparing them which groups to refresh.
    const auto change = [&](auto edit) {
        cache.onPresetChange(objectSignal(
            commitEdit<Preset>(PRESET_ARRAY_ID, 0, [&](Preset &preset) { edit(*preset.positionPreset); })));
    };

    change([](PositionPreset &positions) {
        positions.setGroupOffset(0, QPointF(30, 0));
        // With a rotation of 30 degrees, a turn about (9, 9) instead of (2, 2) would put b
        // elsewhere, so an unchanged position shows that its entry was not computed again.
        positions.setGroupAnchorPos(1, QPointF(9, 9)); // the anchor alone is not examined
        positions.removeGroupPlacement(2);
        positions.addGroupPlacement(3, QPointF(0, 50), QPointF(), 0);
    });
    expectNear(originOf(cache, a), QPointF(30.5, 0.5));
    expectNear(originOf(cache, b), bBefore, "the cached transform stays");
    // Without a placement the group has no offset, so the 20 units down are gone.
    expectNear(originOf(cache, c), QPointF(0.5, 0.5), "back at the all-zero placement");
    expectNear(originOf(cache, d), QPointF(0.5, 50.5), "newly placed");
}

TEST(CanvasGeometryCacheTest, CanvasPropertiesRescaleOnlyWhenTheScaleChanges)
{
    Project project;
    project.canvas(false, 1.0);
    const quint32 loose = project.fixture(QPointF(0, 0), 0);
    CanvasGeometryCache cache;
    cache.reload();
    // Fills the entry, so that the count taken next stands for an up-to-date cache.
    cache.fixtureTransform(loose, true);
    const quint64 count = cache.recomputeCount();
    const auto change = [&](bool interpolated, double pitch) {
        cache.onCanvasPropertiesChange(objectSignal(
            commitEdit<CanvasProperties>(MISC_ARRAY_ID, canvasPropertiesRef.objectId, [&](CanvasProperties &canvas) {
                canvas.interpolated = interpolated;
                canvas.pixelPitch = pitch;
            })));
        // Queries the fixture again, because an entry marked as outdated is counted only once it
        // is computed.
        cache.fixtureTransform(loose, true);
    };
    change(false, 3.0);
    EXPECT_EQ(cache.recomputeCount(), count) << "the pitch of a canvas that is not interpolated";
    change(true, 1.0);
    EXPECT_EQ(cache.recomputeCount(), count + 1) << "the flag alone rescales";
    // The physical rectangle, its origin on the first pixel's centre.
    EXPECT_EQ(cache.fixtureRect(loose), QRectF(-1.25, -1.25, 10, 5));
    change(true, 2.5);
    // The origin does follow the canvas pitch: half of 2.5 on both axes.
    expectNear(originOf(cache, loose), QPointF(1.25, 1.25));
}

TEST(CanvasGeometryCacheTest, VisiblePathHoldsTheVisibleFixturesButNoRootNodes)
{
    Project project;
    project.layer(0, true);
    project.layer(1, false);
    // The one fixture that belongs in the path. The next is on the hidden layer, and the root node
    // is left out although its layer is visible.
    const quint32 shown = project.fixture(QPointF(0, 0), 0, Archive::INVALID_OBJECT, Archive::INVALID_OBJECT, 0);
    project.fixture(QPointF(50, 0), 0, Archive::INVALID_OBJECT, Archive::INVALID_OBJECT, 1);
    project.fixtureOf(project.rootNodeTemplate(2), QPointF(0, 40), 0, Archive::INVALID_OBJECT, Archive::INVALID_OBJECT,
                      0);
    LayerCache &layers = layerCache();
    // Empties what an earlier test may have left behind, then reads the layers and fixtures of
    // this project.
    layers.clear();
    layers.reload();
    CanvasGeometryCache cache;
    cache.reload();

    // Exactly the 4 x 2 panel at the origin; the hidden one would stretch the bounds to x = 54.
    expectNear(cache.visibleFixturesPath().boundingRect(), QRectF(0, 0, 4, 2));
    // With the winding rule overlapping panels stay filled, where the odd-even rule would cut a
    // hole at the overlap.
    EXPECT_EQ(cache.visibleFixturesPath().fillRule(), Qt::WindingFill);
    const quint64 count = cache.recomputeCount();
    cache.visibleFixturesPath();
    EXPECT_EQ(cache.recomputeCount(), count) << "built once";

    // A drag of the shown fixture rebuilds it with the preview.
    cache.dragMode = CanvasGeometryCache::DragFixtures;
    cache.dragIds = ids(2200, {shown});
    cache.setDragOffset(QPointF(10, 0));
    expectNear(cache.visibleFixturesPath().boundingRect(), QRectF(10, 0, 4, 2));

    // A layer change empties it; the layer cache tells which fixtures now show.
    const Archive::ArrayObjectChange hidden =
        commitEdit<Layer>(LAYER_ARRAY_ID, 0, [](Layer &layer) { layer.visible = false; });
    // The layer cache has to learn of the change first. The geometry cache asks it for the visible
    // fixtures when it rebuilds the path and would otherwise still find the fixture shown.
    layers.handleLayerArrayChange(arraySignal(LAYER_ARRAY_ID, {hidden}));
    cache.onLayerArrayChange(arraySignal(LAYER_ARRAY_ID, {hidden}));
    EXPECT_TRUE(cache.visibleFixturesPath().isEmpty());
    // The layer cache outlives this project, so it must not keep fixtures whose database is about
    // to go.
    layers.clear();
}

// A group turns about its anchor on the canvas; the commands convert stored corner positions
// with the pivot a - (h, h). Both are the same turn: ungrouping by the commands' conversion keeps
// every member where the canvas drew it, and an anchor moved by the anchor command lands where it
// was dropped, its members still.
TEST(CanvasGeometryCacheTest, TheAnchorPivotKeepsMembersStill)
{
    for (const auto &[rotation, pitch] : std::vector<std::pair<double, double>>{{90, 1}, {33, 1}, {-120, 2.5}}) {
        SCOPED_TRACE(testing::Message() << "rotation " << rotation << ", pitch " << pitch);
        Project project;
        // A pitch other than 1 counts only on an interpolated canvas, so the flag is derived from
        // it. Both kinds of canvas then have a half pixel of pitch / 2.
        project.canvas(pitch != 1, pitch);
        const GroupPlacement placement{QPointF(100, 20), QPointF(6, 3), rotation};
        project.preset({{0, placement}});
        const quint32 a = project.fixture(QPointF(2, 1), 0, 0);
        const quint32 b = project.fixture(QPointF(9, -4), 45, 0);
        project.group(0, {a, b});
        CanvasGeometryCache cache;
        cache.reload();
        const double h = pitch / 2;
        // The fixture's four corners as they lie in the scene; unlike the origin alone, they also
        // show a wrong rotation.
        const auto outline = [&](quint32 id) {
            return cache.fixtureTransform(id, true).map(QPolygonF(cache.fixtureRect(id)));
        };
        const QPolygonF before[] = {outline(a), outline(b)};

        for (const quint32 id : {a, b}) {
            const auto fixture = Archive::getObject(FIXTURE_ARRAY_ID, id).as<Fixture>();
            // Yields the corner position the fixture would be stored with outside the group. For
            // rotation 90 and a at (2, 1), the corner is (-3.5, -1.5) from the pivot (5.5, 2.5);
            // turned that is (1.5, -3.5), and with the pivot and the offset (100, 20) it comes to
            // (107, 19).
            const QPointF absolute = groupToCanvas(placement, h, fixture->position);
            // Places the fixture as an ungrouped one: both rotations combined, turned about the
            // first pixel's centre, which lies h from the converted corner.
            const QTransform ungrouped = QTransform().rotate(fixture->rotation + rotation) *
                QTransform::fromTranslate(absolute.x() + h, absolute.y() + h);
            const QPolygonF expected = ungrouped.map(QPolygonF(cache.fixtureRect(id)));
            // Four corners are enough, as the polygon's fifth point repeats the first.
            for (int corner = 0; corner < 4; ++corner)
                expectNear(expected[corner], before[id == a ? 0 : 1][corner], "ungrouped " + std::to_string(id));
        }

        const QPointF dropped(90, 35);
        // The command is used for its arithmetic and is not executed; its values are written to
        // the preset below.
        SetGroupAnchorPosCommand command;
        command.setAnchor(0, placement, dropped);
        ASSERT_EQ(command.values().size(), 1u);
        // Anchor and offset change together. For rotation 90 the anchor's scene position goes from
        // (106, 23) to (90, 35), a step of (-16, 12); turned back by 90 that is (12, 16), so the
        // anchor becomes (18, 19) and the offset (72, 16), which add up to the drop point.
        const SetGroupAnchorPosCommand::Entry moved = command.values().at(0);
        commitEdit<Preset>(PRESET_ARRAY_ID, 0, [&](Preset &preset) {
            preset.positionPreset->setGroupAnchorPos(0, moved.anchor);
            preset.positionPreset->setGroupOffset(0, moved.offset);
        });
        // A second cache reads the edited preset from the database, since the first one was not
        // told of the edit.
        CanvasGeometryCache after;
        after.reload();
        expectNear(after.groupAnchorPosition(0), dropped, "the anchor");
        for (const quint32 id : {a, b}) {
            const QPolygonF now = after.fixtureTransform(id, true).map(QPolygonF(after.fixtureRect(id)));
            for (int corner = 0; corner < 4; ++corner)
                expectNear(now[corner], before[id == a ? 0 : 1][corner], "member " + std::to_string(id));
        }
    }
}
