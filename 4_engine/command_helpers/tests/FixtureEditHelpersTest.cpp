/*
 * Tests the helpers that rotate, move, link and group fixtures, and the geometry that places them
 * on the canvas. One set of tests calls the helpers directly inside a transaction; another wraps
 * the group helpers in a command and runs it through the command harness, including failing redo
 * and undo. Groups are the common thread: members store positions relative to their group's
 * offset, so making or removing a group has to change the placement, the membership and the
 * positions together. The last test compares the drawing transform with the conversion the
 * commands use, so the two cannot drift apart.
 */
#include "command_helpers/FixtureEditHelpers.h"

#include "command_helpers/GeometryCache.h"
#include "command_helpers/GroupFrame.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

// The rule as written for ordinary angles: add or subtract 360 until in (-180, 180].
double wrapByLoops(double degrees)
{
    // The bounds are uneven on purpose: -180 itself moves on to 180. For example, -900 goes
    // through -540 and -180 and ends at 180.
    while (degrees <= -180)
        degrees += 360;
    while (degrees > 180)
        degrees -= 360;
    return degrees;
}

TEST(FixtureEditHelpersTest, RotationsWrapIntoTheHalfOpenRangeAndEndForEveryAngle)
{
    struct Case
    {
        double degrees;
        double wrapped;
    };
    // Both ends of the range appear: -180 becomes 180, while 180 stays. The first two rows are
    // sums as a rotation makes them, 360 to 0 and -180 to 180.
    const Case cases[] = {
        {170.0 + 190.0, 0.0}, {170.0 - 350.0, 180.0}, {-180.0, 180.0}, {180.0, 180.0},
        {540.0, 180.0},       {-179.5, -179.5},       {721.25, 1.25},  {-900.0, 180.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(wrapRotation(c.degrees), c.wrapped) << c.degrees;
    // The step of 7.25 is exact in binary, so the angles carry no rounding error of their own over
    // the range.
    for (double degrees = -1500.0; degrees <= 1500.0; degrees += 7.25)
        EXPECT_DOUBLE_EQ(wrapRotation(degrees), wrapByLoops(degrees)) << degrees;
    // Repeated subtraction is no use here: at 1e300, taking off 360 does not change the value and
    // a loop would not end. Only the range is checked, since such doubles are too coarse for a
    // meaningful angle.
    for (double huge : {1e17, -1e17, 1e300, std::numeric_limits<double>::max()}) {
        const double wrapped = wrapRotation(huge);
        EXPECT_TRUE(wrapped > -180.0 && wrapped <= 180.0) << huge << " -> " << wrapped;
    }
    EXPECT_TRUE(std::isnan(wrapRotation(std::numeric_limits<double>::infinity())));
}

TEST(FixtureEditHelpersTest, TheSurroundingRectGrowsTheCanvasByItsSizeOnEverySide)
{
    EXPECT_EQ(surroundingRect(QSize(1920, 1080), 1.0), QRectF(-1920, -1080, 5760, 3240));
    // The canvas is scaled first and then grown by the scaled size: 100 * 2.5 = 250, so the
    // rectangle starts at -250 and is 3 * 250 = 750 wide.
    EXPECT_EQ(surroundingRect(QSize(100, 50), 2.5), QRectF(-250, -125, 750, 375));
}

class RotateFixturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto canvas = std::make_unique<CanvasProperties>();
        // With a pitch other than 1, the half-pitch shift of the pivot differs between the two
        // modes: 0.5 when not interpolated, 2 when interpolated.
        canvas->pixelPitch = 4;
        project.add(MISC_ARRAY_ID, std::move(canvas), canvasPropertiesRef.objectId);
        auto fixture = std::make_unique<Fixture>();
        fixture->position = QPointF(10, 0);
        // Close to 180, so that a quarter turn leaves the range and has to wrap.
        fixture->rotation = 170;
        fixtureId = project.add(FIXTURE_ARRAY_ID, std::move(fixture));
    }

    bool rotate(const QPointF &centre, double degrees)
    {
        Archive::EditTransaction transaction;
        Bitvector ids;
        ids.set(fixtureId, true);
        const bool rotated = rotateFixtures(ids, centre, degrees);
        // Committed even when the rotation was refused, so a test for a refusal would see a
        // partial change.
        transaction.commit();
        return rotated;
    }
    const Fixture &fixture() { return *Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>(); }

    object_test::ProjectTestDatabase project;
    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
};

TEST_F(RotateFixturesTest, FixturesTurnAboutTheCentreLessHalfThePitch)
{
    // Not interpolated: the pivot is (0.5, 0.5) - (0.5, 0.5) = the origin.
    ASSERT_TRUE(rotate(QPointF(0.5, 0.5), 90));
    EXPECT_NEAR(fixture().position.x(), 0.0, 1e-9);
    EXPECT_NEAR(fixture().position.y(), 10.0, 1e-9);
    // 170 + 90 = 260, which wraps to -100.
    EXPECT_DOUBLE_EQ(fixture().rotation, -100.0);

    Archive::EditTransaction transaction;
    Archive::editObject(canvasPropertiesRef).as<CanvasProperties>()->interpolated = true;
    transaction.commit();
    // Interpolated at pitch 4: the pivot is (2, 2) - (2, 2).
    ASSERT_TRUE(rotate(QPointF(2, 2), -90));
    EXPECT_NEAR(fixture().position.x(), 10.0, 1e-9);
    EXPECT_NEAR(fixture().position.y(), 0.0, 1e-9);
    // -100 - 90 = -190 wraps to 170, so the opposite turn restores both the position and the
    // angle.
    EXPECT_DOUBLE_EQ(fixture().rotation, 170.0);
}

TEST_F(RotateFixturesTest, GroupOffsetAndLinkEditsReachOnlyTheListedFixtures)
{
    const Archive::ObjectId other = project.add(FIXTURE_ARRAY_ID, std::make_unique<Fixture>());
    Bitvector ids;
    ids.set(fixtureId, true);
    {
        Archive::EditTransaction transaction;
        // The project has no group 7: this call writes the id into the fixtures and does not need
        // the group object.
        setFixturesGroup(ids, 7);
        offsetFixtures(ids, QPointF(-3, 4));
        setFixtureLink(fixtureId, 1, other);
        // An invalid source id is accepted and has no effect, so a caller need not test for it.
        setFixtureLink(Archive::INVALID_OBJECT, 1, other);
        transaction.commit();
    }
    EXPECT_EQ(fixture().groupId, 7u);
    EXPECT_EQ(fixture().position, QPointF(7, 4));
    EXPECT_EQ(fixture().linkTarget(1), other);
    const auto untouched = Archive::getObject(FIXTURE_ARRAY_ID, other).as<Fixture>();
    EXPECT_EQ(untouched->groupId, Archive::INVALID_OBJECT);
    EXPECT_EQ(untouched->position, QPointF());
    {
        Archive::EditTransaction transaction;
        setFixturesGroup(ids, Archive::INVALID_OBJECT);
        // Linking to the invalid id is how a link is removed.
        setFixtureLink(fixtureId, 1, Archive::INVALID_OBJECT);
        transaction.commit();
    }
    EXPECT_EQ(fixture().groupId, Archive::INVALID_OBJECT);
    EXPECT_EQ(fixture().linkTarget(1), Archive::INVALID_OBJECT);
}

TEST_F(RotateFixturesTest, AGroupIsCreatedRemovedAndRestoredWithItsPlacement)
{
    auto preset = std::make_unique<Preset>();
    preset->positionPreset = std::make_unique<PositionPreset>();
    // The group placement is stored in a preset and not in the group, so a preset with a position
    // part must exist before a group can be created.
    project.add(PRESET_ARRAY_ID, std::move(preset), 0);
    Bitvector members;
    members.set(fixtureId, true);
    quint32 groupId = Archive::INVALID_OBJECT;
    const auto placementOf = [](quint32 id) {
        return Archive::getObject(editPresetRef).as<Preset>()->positionPreset->groupPlacement(id);
    };
    {
        Archive::EditTransaction transaction;
        // The result is the top left corner of the bounds, which becomes the group's offset. The
        // anchor is the middle of the bounds relative to it: half of 20 by 10 is (10, 5).
        EXPECT_EQ(createGroupObject(members, groupId, QRectF(4, 2, 20, 10)), QPointF(4, 2));
        setFixturesGroup(members, groupId);
        // createGroupObject leaves the fixtures alone, so the caller sets their group and
        // subtracts the offset: (10, 0) - (4, 2) = (6, -2).
        offsetFixtures(members, -QPointF(4, 2));
        transaction.commit();
    }
    ASSERT_NE(groupId, Archive::INVALID_OBJECT);
    EXPECT_EQ(placementOf(groupId).anchorPos, QPointF(10, 5));
    EXPECT_EQ(Archive::getObject(GROUP_ARRAY_ID, groupId).as<Group>()->fixtures, std::set<quint32>{fixtureId});
    EXPECT_EQ(fixture().position, QPointF(6, -2)) << "members are relative to the group's offset";

    Archive::ConstObjectPtr removed;
    GroupPlacement placement;
    {
        Archive::EditTransaction transaction;
        // Removal does the members' part too: it adds the offset back and clears their group id.
        // The object and its placement are handed out, as restoring needs both.
        removeGroupObject(members, groupId, removed, placement);
        transaction.commit();
    }
    EXPECT_FALSE(Archive::getObject(GROUP_ARRAY_ID, groupId).as<Group>());
    EXPECT_EQ(placement.offset, QPointF(4, 2));
    EXPECT_EQ(placementOf(groupId).offset, QPointF()) << "the placement went with the group";
    EXPECT_EQ(fixture().position, QPointF(10, 0)) << "absolute again";
    EXPECT_EQ(fixture().groupId, Archive::INVALID_OBJECT);

    {
        Archive::EditTransaction transaction;
        // Restoring brings back the group and its placement under the old id, but like creation it
        // leaves the members' positions to the caller.
        EXPECT_EQ(restoreGroupObject(groupId, removed, placement), QPointF(4, 2));
        transaction.commit();
    }
    // The handle is emptied, as the object has gone back into the project.
    EXPECT_FALSE(removed);
    EXPECT_TRUE(Archive::getObject(GROUP_ARRAY_ID, groupId).as<Group>());
    EXPECT_EQ(placementOf(groupId).anchorPos, QPointF(10, 5));
}

TEST_F(RotateFixturesTest, AnAngleThatIsNotFiniteChangesNothing)
{
    for (double degrees :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::nan("")}) {
        // Adding or wrapping such an angle would give NaN, which would then be stored in the
        // project; the false result tells the caller that nothing was done.
        EXPECT_FALSE(rotate(QPointF(0, 0), degrees));
        EXPECT_EQ(fixture().position, QPointF(10, 0));
        EXPECT_EQ(fixture().rotation, 170.0);
    }
}

// Makes a group of the members as a creating command does: created on the first redo, removed by
// undo and restored under its id by the next redo, the members relative to its offset meanwhile.
class GroupMembersStep : public ArchiveCommand
{
public:
    GroupMembersStep(const Bitvector &members, const QRectF &bounds)
        : ArchiveCommand([] { return QStringLiteral("Group"); }), m_members(members), m_bounds(bounds)
    { }

protected:
    void redoApply() override
    {
        // Creating on every redo could assign a different id, and later commands that refer to the
        // group would miss it. Hence creation happens once, and afterwards the object saved by
        // undo is put back.
        const QPointF offset = lastAction() == NoActionYet ? createGroupObject(m_members, m_groupId, m_bounds)
                                                           : restoreGroupObject(m_groupId, m_removed, m_placement);
        // Needed after both branches, since removal has made the members ungrouped and absolute
        // again. The negated offset mirrors the one removal adds.
        setFixturesGroup(m_members, m_groupId);
        offsetFixtures(m_members, -offset);
    }
    void undoApply() override { removeGroupObject(m_members, m_groupId, m_removed, m_placement); }

private:
    Bitvector m_members;
    QRectF m_bounds;
    // Filled in by the first redo and kept through undo, so that the restored group gets the same
    // id.
    quint32 m_groupId = Archive::INVALID_OBJECT;
    // Holds the group between an undo and the next redo; empty while the group is in the project.
    Archive::ConstObjectPtr m_removed;
    GroupPlacement m_placement;
};

class GroupObjectRowsTest : public command_test::CommandHarnessTest
{ };

TEST_F(GroupObjectRowsTest, AGroupComesBackUnderItsIdWithItsPlacement)
{
    using namespace command_test;
    // The root node, in no group, at (1200, 800).
    const Bitvector members = idSet({quint32(smallProject().fixtures.back())});
    const QRectF bounds(1200, 800, 100, 50);
    // Counts the placements, to show that they come and go together with the group objects.
    const auto placed = [] {
        const Archive::ConstObjectPtr preset = Archive::getObject(editPresetRef);
        return preset.as<Preset>()->positionPreset->placements().size();
    };
    // The failing rows make the redo or the undo fail, so the command is also tried on the paths
    // where its edits do not go through.
    runRows({
        {"create, remove, restore",
         {},
         {make<GroupMembersStep>(members, bounds)},
         pushed(),
         [&] {
             EXPECT_EQ(Archive::objectCount(GROUP_ARRAY_ID), 3u);
             EXPECT_EQ(placed(), 3u);
             const Archive::ConstObjectPtr fixture = Archive::getObject(FIXTURE_ARRAY_ID, members.find_first());
             EXPECT_EQ(fixture.as<Fixture>()->position, QPointF(0, 0)) << "relative to the group at (1200, 800)";
         }},
        {"failing create", {}, {make<GroupMembersStep>(members, bounds)}, failedRedo()},
        {"failing removal", {}, {make<GroupMembersStep>(members, bounds)}, failedUndo()},
    });
}

} // namespace

TEST(GeometryCacheTest, FixtureRectTransformAndAngleFromTheProject)
{
    object_test::ProjectTestDatabase project;
    auto fixtureTemplate = std::make_unique<FixtureTemplate>();
    fixtureTemplate->horizontalPixels = 8;
    fixtureTemplate->verticalPixels = 2;
    const quint32 templateId = project.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
    auto preset = std::make_unique<EditPreset>();
    preset->positionPreset = std::make_unique<PositionPreset>();
    // Group 5 has offset (100, 0), anchor (10, 10) and a turn of 90 degrees.
    preset->positionPreset->addGroupPlacement(5, QPointF(100, 0), QPointF(10, 10), 90);
    project.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);

    const GeometryCache &geometry = GeometryCache::instance();
    // The fixture is not added to the project. The geometry takes it as an argument and looks up
    // just its template and its group's placement.
    Fixture fixture(templateId);
    fixture.position = QPointF(10, 20);
    EXPECT_EQ(geometry.fixtureRect(fixture), QRectF(0, 0, 8, 2));
    EXPECT_EQ(geometry.fixtureRect(Fixture(77)), QRectF()) << "no template";
    EXPECT_EQ(geometry.fixtureTransform(fixture, true).mapRect(geometry.fixtureRect(fixture)), QRectF(10, 20, 8, 2));

    // Turned about its first pixel's centre (10.5, 20.5): the rectangle now runs down from there.
    fixture.rotation = 90;
    const QRectF turned = geometry.fixtureTransform(fixture, false).mapRect(geometry.fixtureRect(fixture));
    // From the pivot the rectangle reaches from -0.5 to 7.5 in x and from -0.5 to 1.5 in y. A
    // quarter turn maps (x, y) to (-y, x), so it covers 9 to 11 across and 20 to 28 down.
    EXPECT_NEAR(turned.left(), 9, 1e-9);
    EXPECT_NEAR(turned.top(), 20, 1e-9);
    EXPECT_NEAR(turned.width(), 2, 1e-9);
    EXPECT_NEAR(turned.height(), 8, 1e-9);
    EXPECT_NEAR(geometry.fixtureAngle(fixture, false), 90, 1e-9);

    // The group turns its fixtures a further 90 degrees about its anchor (10, 10) and moves them by
    // 100: the first pixel's centre (10.5, 20.5) goes to (100 + 10 - 10.5, 10 + 0.5). The commands
    // convert the stored corner about the anchor less half a pixel, (10, 20) to (99, 10); a fixture
    // there turned 180 degrees about its first pixel's centre is the same on the canvas.
    fixture.groupId = 5;
    const QPointF origin = geometry.fixtureTransform(fixture, true).map(QPointF(0.5, 0.5));
    EXPECT_NEAR(origin.x(), 99.5, 1e-9);
    EXPECT_NEAR(origin.y(), 10.5, 1e-9);
    Fixture ungrouped(templateId);
    // With the anchor less 0.5, (10, 20) lies (0.5, 10.5) from (9.5, 9.5). Turned, that is (-10.5,
    // 0.5), giving (-1, 10), and the offset of 100 makes it (99, 10).
    ungrouped.position = groupToCanvas({QPointF(100, 0), QPointF(10, 10), 90}, 0.5, fixture.position);
    ungrouped.rotation = 180;
    EXPECT_NEAR(ungrouped.position.x(), 99, 1e-9);
    EXPECT_NEAR(ungrouped.position.y(), 10, 1e-9);
    // Two opposite corners are enough to tell a wrong turn from a wrong shift.
    for (const QPointF &corner : {QPointF(0, 0), QPointF(8, 2)}) {
        const QPointF grouped = geometry.fixtureTransform(fixture, true).map(corner);
        const QPointF converted = geometry.fixtureTransform(ungrouped, false).map(corner);
        EXPECT_NEAR(grouped.x(), converted.x(), 1e-9) << "the commands' group conversion";
        EXPECT_NEAR(grouped.y(), converted.y(), 1e-9);
    }
    // The fixture's 90 and the group's 90 add up to 180, which is inside the range and must not
    // become -180. The false argument leaves the group out.
    EXPECT_NEAR(geometry.fixtureAngle(fixture, true), 180, 1e-9) << "in (-180, 180]";
    EXPECT_NEAR(geometry.fixtureAngle(fixture, false), 90, 1e-9);
    fixture.rotation = -100;
    EXPECT_NEAR(geometry.fixtureAngle(fixture, true), -10, 1e-9);
    fixture.groupId = 6; // a group without a placement
    // Without a placement the group adds nothing, so the two transforms must be exactly equal.
    EXPECT_EQ(geometry.fixtureTransform(fixture, true), geometry.fixtureTransform(fixture, false));
}
