/*
 * Checks where the canvas geometry cache places fixtures and groups, using small projects built in
 * a test database. Apart from the last test, which covers installing and destroying the shared
 * instance, each test adds its objects through Project, calls reload() on a cache of its own and
 * then queries it. A fixture's local transform starts at the centre of its first pixel; the
 * group's rotation about its anchor and its offset come on top when the caller asks for them.
 * Expected positions are worked out by hand or taken from the built-in GeometryCache, and the
 * recompute counter shows which entries a drag has dirtied.
 */
#include "widgets/canvas/CanvasGeometryCache.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The tolerance absorbs the rounding of sines and cosines; exact comparison would fail on turned
// fixtures.
void expectNear(const QPointF &actual, const QPointF &expected, const std::string &what = std::string())
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
}

// Two opposite corners fix position and size. For QRectF the bottom right is the true x + width,
// without the off-by-one of QRect.
void expectNear(const QRectF &actual, const QRectF &expected, const std::string &what = std::string())
{
    expectNear(actual.topLeft(), expected.topLeft(), what);
    expectNear(actual.bottomRight(), expected.bottomRight(), what);
}

// The size is the range of ids the set can hold, not the number of entries: the tests use 2200 for
// fixture sets and 200 for group sets.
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
    // Declared first, so the database exists when the constructor adds the template and goes last
    // when the project is destroyed.
    object_test::ProjectTestDatabase database{{{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512}}};
    quint32 templateId = 0;
    PositionPreset *placements = nullptr;

    // A panel of 4 x 2 pixels and 10 x 5 physical units has a pitch of 10 / 4 = 5 / 2 = 2.5, the
    // pitch the interpolated canvases below use. Each fixture refers to this template by its id.
    Project()
    {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->setDimensions(4, 2, 10, 5);
        templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
    }
    // Stored under the fixed id of the canvas properties. Tests that skip this call get
    // whole-pixel placement, where the first pixel's centre lies 0.5 from the corner.
    void canvas(bool interpolated, double pitch)
    {
        auto canvas = std::make_unique<CanvasProperties>();
        canvas->interpolated = interpolated;
        canvas->pixelPitch = pitch;
        database.add(MISC_ARRAY_ID, std::move(canvas), canvasPropertiesRef.objectId);
    }
    // Placements are keyed by group id and list the offset, the anchor and the rotation in
    // degrees, in that order. An empty map leaves the groups unplaced.
    void preset(const std::map<quint32, GroupPlacement> &groups)
    {
        auto preset = std::make_unique<EditPreset>();
        preset->positionPreset = std::make_unique<PositionPreset>();
        preset->positionPreset->addGroupPlacements(groups);
        database.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
    }
    // The position is that of the unturned fixture's top left corner, not of its first pixel's
    // centre. Naming a group here sets one side of the membership only; the test must also list
    // the returned id in group().
    quint32 fixture(const QPointF &position, double rotation, quint32 group = Archive::INVALID_OBJECT,
                    quint32 id = Archive::INVALID_OBJECT)
    {
        auto fixture = std::make_unique<Fixture>(templateId);
        fixture->position = position;
        fixture->rotation = rotation;
        fixture->groupId = group;
        return database.add(FIXTURE_ARRAY_ID, std::move(fixture), id);
    }
    void group(quint32 id, const std::set<quint32> &members)
    {
        auto group = std::make_unique<Group>();
        group->fixtures = members;
        database.add(GROUP_ARRAY_ID, std::move(group), id);
    }
    void liveControl(quint32 id, quint8 code, quint32 group, double value)
    {
        auto control = std::make_unique<LiveControlValue>();
        control->code = code;
        control->target = 2;
        control->group = group;
        control->value = value;
        database.add(LIVE_CONTROL_ARRAY_ID, std::move(control), id);
    }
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
    // The corner at (10, 20) puts the first pixel's centre at (10.5, 20.5). As the turn is about
    // that centre, the local origin maps there whatever the angle.
    const quint32 turned = project.fixture(QPointF(10, 20), 90);
    CanvasGeometryCache cache;
    cache.reload();

    EXPECT_TRUE(cache.fixtureTransform(77, true).isIdentity()) << "unknown id";
    EXPECT_EQ(cache.fixtureRect(77), QRectF(0, 0, 0, 0));
    EXPECT_EQ(cache.fixturesBoundingRect(ids(2200, {77}), true), QRectF()) << "the empty entry has no outline";

    expectNear(cache.fixtureTransform(turned, true).map(QPointF(0, 0)), QPointF(10.5, 20.5));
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
    // The turn takes (10, 0) to (0, 10) about the anchor at the origin, and the offset (100, 0)
    // then gives (100, 10). Moving before turning would give (0, 110).
    expectNear(cache.fixtureTransform(simple, true).map(QPointF(0, 0)), QPointF(100, 10));

    // p -> R(r)(local(p) - anchor) + anchor + t
    const QTransform local = cache.fixtureTransform(turned, false);
    const QTransform scene = cache.fixtureTransform(turned, true);
    const QPointF anchor(7, 3), offset(20, -4);
    for (const QPointF &p : {QPointF(0, 0), QPointF(3, 1), QPointF(-0.5, 1.5)}) {
        const QPointF expected = QTransform().rotate(30).map(local.map(p) - anchor) + anchor + offset;
        expectNear(scene.map(p), expected);
        expectNear(cache.groupTransform(1).map(local.map(p)), expected, "the group's transform");
    }
    // The rotations add up: 15 for the fixture and 30 for its group.
    EXPECT_NEAR(cache.fixtureRotation(turned, true), 45, 1e-9);
    // A turn about the anchor leaves the anchor in place, so only the offset counts: (7 + 20, 3 -
    // 4).
    expectNear(cache.groupAnchorPosition(1), QPointF(27, -1));

    // The outline polygon: the members' bounds in group space, mapped to the scene.
    const QRectF inGroup = cache.fixturesBoundingRect(ids(2200, {turned}), false);
    const QPolygonF polygon = cache.groupPolygon(1);
    // A closed outline: the four corners with the first repeated at the end, so index 0 is the top
    // left and index 2 the bottom right.
    ASSERT_EQ(polygon.size(), 5);
    expectNear(polygon[0], cache.groupTransform(1).map(inGroup.topLeft()));
    expectNear(polygon[2], cache.groupTransform(1).map(inGroup.bottomRight()));
    expectNear(cache.groupsBoundingRect(ids(200, {1})), cache.fixturesBoundingRect(ids(2200, {turned}), true));
}

// The built-in geometry places a fixture's corner where the canvas places its first pixel's
// centre: the canvas's transforms are the built-in ones moved on by half a pitch, and its group
// pivot about the anchor matches the built-in pivot about the anchor less that half pitch.
TEST(CanvasGeometryCacheTest, AgreesWithTheBuiltInGeometryOnCommittedObjects)
{
    // The last case has a pitch of 3 without interpolation, and the pitch must then be ignored:
    // the half step stays 0.5 instead of becoming 1.5.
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
        const GeometryCache builtIn;

        const double h = interpolated ? pitch / 2 : 0.5;
        const QTransform half = QTransform::fromTranslate(h, h);
        for (const quint32 id : {loose, a, b, c}) {
            for (const bool withGroup : {false, true}) {
                // In Qt the left factor of a product is applied first, so the half pitch is added
                // after the fixture and group turns, along the scene's axes. With the factors
                // swapped it would turn with the fixture.
                const QTransform expected = builtIn.fixtureTransform(id, withGroup) * half;
                // One point would not reveal a wrong rotation; the second one does.
                for (const QPointF &p : {QPointF(0, 0), QPointF(2, 1)})
                    expectNear(cache.fixtureTransform(id, withGroup).map(p), expected.map(p),
                               "fixture " + std::to_string(id));
            }
            EXPECT_EQ(cache.fixtureRect(id), builtIn.fixtureRect(id));
        }
        const Bitvector all = ids(2200, {loose, a, b, c});
        expectNear(cache.fixturesBoundingRect(all, true), builtIn.fixturesBoundingRect(all, true).translated(h, h));
    }
}

TEST(CanvasGeometryCacheTest, DragStepRecomputesOnlyTheDraggedEntries)
{
    Project project;
    project.preset({{0, {QPointF(5, 5), QPointF(0, 0), 0}}});
    std::set<quint32> members;
    for (int i = 0; i < 6; ++i)
        members.insert(project.fixture(QPointF(10 * i, 0), 0, 0));
    const quint32 loose = project.fixture(QPointF(0, 50), 0);
    project.group(0, members);
    CanvasGeometryCache cache;
    cache.reload();
    // Entries are recomputed when they are queried, so asking for each id from 0 to loose is what
    // makes the counter show how many were dirty.
    const auto queryAll = [&] {
        std::vector<QPointF> origins;
        for (quint32 id = 0; id <= loose; ++id)
            origins.push_back(cache.fixtureTransform(id, true).map(QPointF(0, 0)));
        return origins;
    };
    const std::vector<QPointF> before = queryAll();
    const quint64 loaded = cache.recomputeCount();
    // The database numbers the fixtures from 0: six members and the loose one, id 6, make seven
    // entries.
    EXPECT_EQ(loaded, 7u);

    cache.dragMode = CanvasGeometryCache::DragFixtures;
    // The ids are set before the offset because setDragOffset() dirties the entries of the current
    // drag set. Fixture 1 belongs to the group and loose to none, so both kinds are covered.
    cache.dragIds = ids(2200, {1, loose});
    cache.setDragOffset(QPointF(3, 4));
    std::vector<QPointF> during = queryAll();
    EXPECT_EQ(cache.recomputeCount(), loaded + 2);
    for (quint32 id = 0; id <= loose; ++id)
        expectNear(during[id], before[id] + (cache.dragIds.test(id) ? QPointF(3, 4) : QPointF()), std::to_string(id));

    cache.setDragOffset(QPointF(3, 4));
    // 3 + 1e-14 is a different double from 3, so treating it as the same offset takes a comparison
    // with a tolerance.
    cache.setDragOffset(QPointF(3 + 1e-14, 4));
    queryAll();
    EXPECT_EQ(cache.recomputeCount(), loaded + 2) << "the same offset dirties nothing";

    // The scene ends the gesture: nothing is dirtied; the entries keep the preview.
    cache.dragMode = CanvasGeometryCache::DragNothing;
    cache.dragIds = Bitvector(2200);
    // The mode and the ids are cleared first, so this change of offset finds nothing to dirty and
    // the fixtures do not jump back to where the drag began.
    cache.setDragOffset(QPointF(0, 0));
    during = queryAll();
    EXPECT_EQ(cache.recomputeCount(), loaded + 2);
    expectNear(during[loose], before[loose] + QPointF(3, 4));

    // A group drag moves the anchor and the members with it (the earlier fixture preview is gone:
    // the members are recomputed for the new gesture).
    cache.dragMode = CanvasGeometryCache::DragGroups;
    cache.dragIds = ids(200, {0});
    cache.setDragOffset(QPointF(2, 0));
    during = queryAll();
    // The six members are recomputed and loose is not. Fixture 1 now lies at its first position
    // plus (2, 0), without the earlier (3, 4).
    EXPECT_EQ(cache.recomputeCount(), loaded + 2 + members.size());
    for (const quint32 id : members)
        expectNear(during[id], before[id] + QPointF(2, 0), std::to_string(id));
    // The anchor at (0, 0) with the placement's offset (5, 5) and the drag's (2, 0).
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
    // On this canvas 5 pixels are 5 x 2.5 = 12.5 units, so the fixture's origin ends at 1.25 +
    // 12.5 = 13.75. Had the second value counted, it would lie far beyond.
    project.liveControl(0, 14, 1, 5); // X offset, in canvas pixels
    project.liveControl(1, 14, 1, 100); // a second one for the same group and code: ignored
    project.liveControl(2, 16, 2, 90); // rotation: not scaled
    // An infinite value must not reach the transform; the group stays where it is without any live
    // control.
    project.liveControl(3, 15, 3, std::numeric_limits<double>::infinity());
    project.liveControl(4, 15, 250, 1); // a remote value for no group slot: skipped
    // Starts capturing before reload(), which writes the message about group 250.
    testing_support::LogCapture log;
    CanvasGeometryCache cache;
    cache.reload();

    const double h = 1.25;
    expectNear(cache.fixtureTransform(shifted, true).map(QPointF(0, 0)), QPointF(h + 12.5, h));
    EXPECT_NEAR(cache.fixtureRotation(turned, true), 90, 1e-9);
    expectNear(cache.fixtureTransform(unset, true).map(QPointF(0, 0)), QPointF(h, h));
    EXPECT_NE(log.text().find("live control of group 250"), std::string::npos) << log.text();

    // Disabled, the same values move nothing.
    Project still;
    still.liveControlEnabled(false);
    still.preset({});
    const quint32 member = still.fixture(QPointF(0, 0), 0, 1);
    still.group(1, {member});
    still.liveControl(0, 14, 1, 5);
    CanvasGeometryCache disabled;
    disabled.reload();
    expectNear(disabled.fixtureTransform(member, true).map(QPointF(0, 0)), QPointF(0.5, 0.5));
}

TEST(CanvasGeometryCacheTest, InstanceIsInstalledUntilDestroyed)
{
    Project project;
    CanvasGeometryCache &cache = CanvasGeometryCache::instance();
    EXPECT_EQ(&GeometryCache::instance(), &cache);
    EXPECT_EQ(&CanvasGeometryCache::instance(), &cache);
    // Destroyed while the project still exists; afterwards GeometryCache::instance() hands out an
    // object of another type, which the failing cast shows.
    CanvasGeometryCache::destroyInstance();
    EXPECT_EQ(dynamic_cast<CanvasGeometryCache *>(&GeometryCache::instance()), nullptr) << "built-in again";
}
