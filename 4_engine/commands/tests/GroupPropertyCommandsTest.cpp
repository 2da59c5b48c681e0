/*
 * Checks the undoable commands that change a group's name, colour, lock, offset, rotation and
 * anchor. Most cases are table rows handed to runRows: a setup that commits a starting state, the
 * commands to run, the expected outcome (pushed, refused or failed redo) and, for some, a check of
 * the committed data and the undo text. The helpers at the top write starting states through
 * commitEdit and read results back from the Archive, so checks look at committed objects and not
 * at the command. The last test instead fills a command by hand and inspects the values it
 * computed.
 */
#include "commands/GroupPropertyCommands.h"
#include "commands/tests/CommandHarness.h"

#include "command_helpers/GeometryCache.h"
#include "command_helpers/PresetDirectory.h"

#include "zentavo_objects/Group.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace group_property_commands_test {

using namespace command_test;

// The non-finite inputs feed the rows where a command has to be refused instead of storing a value
// that would spoil later arithmetic.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

Group committedGroup(quint32 groupId)
{
    // The holder stays in scope until the Group has been copied into the return value, so callers
    // get a snapshot that later commits don't change.
    const Archive::ConstObjectPtr holder = Archive::getObject(GROUP_ARRAY_ID, groupId);
    return *holder.as<Group>();
}

GroupPlacement placement(quint32 groupId)
{
    // Filled by committedCurrentPreset and declared outside the call, so it outlives the whole
    // pointer chain down to the placement.
    Archive::ConstObjectPtr holder;
    return committedCurrentPreset(holder)->positionPreset->groupPlacement(groupId);
}

// Gives the group a placement in the current preset as one committed edit. Tests call it first so
// that the command under test starts from known numbers.
void place(quint32 groupId, QPointF offset, QPointF anchor, double rotation)
{
    commitEdit([&] {
        Archive::ObjectPtr holder;
        editedCurrentPreset(holder)->positionPreset->addGroupPlacement(groupId, offset, anchor, rotation);
    });
}

void rename(quint32 groupId, const QString &name)
{
    commitEdit([&] { Archive::editObject(GROUP_ARRAY_ID, groupId).as<Group>()->name = name; });
}

// Compares with an absolute tolerance, because mapping through a rotation leaves rounding errors.
// A NaN coordinate makes the comparison false, so it can't pass as a match.
bool near(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

class GroupPropertyCommandsTest : public CommandHarnessTest
{
protected:
    // The ids are looked up in smallProject() on each call and not kept in the fixture.
    quint32 a() const { return smallProject().groupA; }
    quint32 b() const { return smallProject().groupB; }
    Bitvector both() const { return idSet({a(), b()}); }
};

TEST_F(GroupPropertyCommandsTest, NameColourAndLock)
{
    const QString name = QStringLiteral("Stage left");
    runRows({
        {"rename only the group that differs",
         [&] { rename(a(), name); },
         {make<SetGroupNameCommand>(both(), name)},
         pushed(),
         [&] {
             // Group b is the one the command has to change; a already got the name in the setup.
             // One differing group is enough for a push, while the next row has none and is
             // refused.
             EXPECT_EQ(committedGroup(b()).name, name);
             EXPECT_EQ(committedGroup(a()).name, name);
         },
         std::string("Rename Group")},
        {"renaming to the same name",
         [&] { rename(a(), name); },
         {make<SetGroupNameCommand>(idSet({a()}), name)},
         refused()},
        {"renames never merge",
         {},
         {make<SetGroupNameCommand>(both(), QStringLiteral("x")),
          make<SetGroupNameCommand>(both(), QStringLiteral("y"))},
         pushed(2)},
        {"colours of one dialog merge",
         {},
         {make<SetGroupColourCommand>(both(), QColor(Qt::red)), make<SetGroupColourCommand>(both(), QColor(Qt::green))},
         pushed(1),
         [&] { EXPECT_EQ(committedGroup(a()).colour, QColor(Qt::green)); },
         std::string("Set Group Colour")},
        {"colours of other groups do not",
         {},
         {make<SetGroupColourCommand>(both(), QColor(Qt::red)),
          make<SetGroupColourCommand>(idSet({a()}), QColor(Qt::green))},
         pushed(2)},
        {"the colour already in place", {}, {make<SetGroupColourCommand>(both(), QColor(Qt::blue))}, refused()},
        {"locking an unlocked group",
         {},
         {make<SetGroupLockedCommand>(both(), true)},
         pushed(),
         [&] { EXPECT_TRUE(committedGroup(a()).locked); },
         std::string("Set Group Locked")},
        {"locking a locked group is still pushed",
         [&] { commitEdit([&] { Archive::editObject(GROUP_ARRAY_ID, a()).as<Group>()->locked = true; }); },
         {make<SetGroupLockedCommand>(idSet({a()}), true)},
         pushed()},
        {"a failing rename", {}, {make<SetGroupNameCommand>(both(), name)}, failedRedo()},
    });
}

TEST_F(GroupPropertyCommandsTest, OffsetsAndRotations)
{
    // Group a starts at 170 degrees so that a small positive turn crosses the half circle, and b
    // starts at zero so that its results equal the sum of the inputs.
    const auto setUp = [&] {
        place(a(), {50, 50}, {10, 10}, 170);
        place(b(), {0, 0}, {0, 0}, 0);
    };
    // Offsets are deltas and merge when they share a key: 50 + 1 + 1 + 1 = 53 and 50 + 0 + 0 + 2 =
    // 52. Relative rotations are wrapped, so 170 + 30 = 200 is stored as 200 - 360 = -160, whereas
    // an absolute 270 is kept as given. A relative turn builds on the absolute one before it: 20 +
    // 5 = 25.
    runRows({
        {"three offsets of one drag are one step",
         setUp,
         {make<SetGroupOffsetCommand>(both(), QPointF(1, 0), 7u),
          make<SetGroupOffsetCommand>(both(), QPointF(1, 0), 7u),
          make<SetGroupOffsetCommand>(both(), QPointF(1, 2), 7u)},
         pushed(1),
         [&] { EXPECT_EQ(placement(a()).offset, QPointF(53, 52)); },
         std::string("Move Groups")},
        {"with key -1 they stay three",
         setUp,
         {make<SetGroupOffsetCommand>(both(), QPointF(1, 0), NoGroupMergeKey),
          make<SetGroupOffsetCommand>(both(), QPointF(1, 0), NoGroupMergeKey),
          make<SetGroupOffsetCommand>(both(), QPointF(1, 0), NoGroupMergeKey)},
         pushed(3)},
        {"groups without a placement: pushed, nothing changes",
         {},
         {make<SetGroupOffsetCommand>(idSet({150}), QPointF(1, 0), NoGroupMergeKey)},
         pushed()},
        {"+30 on 170 records -160",
         setUp,
         {make<OffsetGroupRotationCommand>(idSet({a()}), 30.0)},
         pushed(),
         [&] { EXPECT_DOUBLE_EQ(placement(a()).rotation, -160.0); },
         std::string("Set Group Rotation")},
        {"an absolute rotation stays unwrapped",
         setUp,
         {make<SetGroupRotationCommand>(idSet({a()}), 270.0)},
         pushed(),
         [&] { EXPECT_DOUBLE_EQ(placement(a()).rotation, 270.0); }},
        {"an absolute and a relative rotation merge",
         setUp,
         {make<SetGroupRotationCommand>(both(), 20.0), make<OffsetGroupRotationCommand>(both(), 5.0)},
         pushed(1),
         [&] { EXPECT_DOUBLE_EQ(placement(b()).rotation, 25.0); }},
        {"a huge delta ends wrapped",
         setUp,
         {make<OffsetGroupRotationCommand>(idSet({a()}), 3.6e300)},
         pushed(),
         [&] {
             // At this magnitude adding 170 is lost to rounding, so only the range is checked:
             // -180 is excluded and 180 included.
             const double r = placement(a()).rotation;
             EXPECT_TRUE(r > -180.0 && r <= 180.0) << r;
         }},
        {"a NaN delta", setUp, {make<OffsetGroupRotationCommand>(both(), NaN)}, refused()},
        {"an infinite rotation", setUp, {make<SetGroupRotationCommand>(both(), Inf)}, refused()},
        {"a NaN offset delta", setUp, {make<SetGroupOffsetCommand>(both(), QPointF(NaN, 0), 7u)}, refused()},
        {"a failing drag step", setUp, {make<SetGroupOffsetCommand>(both(), QPointF(1, 0), 7u)}, failedRedo()},
    });
}

TEST_F(GroupPropertyCommandsTest, TheAnchorKeepsTheFixturesInPlace)
{
    // Given a single group id, the command takes a canvas point as the new anchor position; given
    // an id set, it takes a delta to add to the anchor.
    runRows({
        {"unrotated: the anchor moves, the offset stays",
         [&] {
             place(a(), {50, 50}, {0, 0}, 0);
         },
         {make<SetGroupAnchorPosCommand>(a(), QPointF(80, 60))},
         pushed(),
         [&] {
             // Without rotation the anchor is the canvas point minus the offset: (80, 60) - (50,
             // 50) = (30, 10).
             EXPECT_EQ(placement(a()).anchorPos, QPointF(30, 10));
             // Moving the pivot of an unrotated group shifts nothing on the canvas, so the offset
             // needs no correction.
             EXPECT_EQ(placement(a()).offset, QPointF(50, 50));
         },
         std::string("Move Group Anchor")},
        {"by a delta",
         [&] {
             // The delta is added to this anchor: (5, 5) + (1, 2) = (6, 7).
             place(a(), {50, 50}, {5, 5}, 0);
         },
         {make<SetGroupAnchorPosCommand>(idSet({a()}), QPointF(1, 2))},
         pushed(),
         [&] { EXPECT_EQ(placement(a()).anchorPos, QPointF(6, 7)); }},
        {"a NaN point",
         [&] {
             // The group has a valid placement, so the refusal can only come from the NaN
             // coordinate.
             place(a(), {50, 50}, {0, 0}, 0);
         },
         {make<SetGroupAnchorPosCommand>(a(), QPointF(NaN, 60))},
         refused()},
        {"an infinite delta",
         [&] {
             place(a(), {50, 50}, {0, 0}, 0);
         },
         {make<SetGroupAnchorPosCommand>(idSet({a()}), QPointF(Inf, 0))},
         refused()},
        {"nothing recorded", {}, {make<SetGroupAnchorPosCommand>()}, refused()},
    });
}

// 90 degrees, the anchor moved by (10, 0) in the group's own frame: the offset changes by
// (-10, 10).
TEST_F(GroupPropertyCommandsTest, ARotatedGroupsAnchorComesWithACompensatingOffset)
{
    // The quarter turn makes the two frames differ: a step of (10, 0) inside the group is a step
    // of (0, 10) on the canvas.
    place(a(), {100, 0}, {10, 10}, 90);
    const GroupPlacement before = placement(a());
    SetGroupAnchorPosCommand command;
    // The canvas point of the group-frame point anchor + (10, 0), through the group's transform.
    const QPointF canvasPoint = GeometryCache::instance().groupTransform(a()).map(before.anchorPos + QPointF(10, 0));
    // The command is filled directly and never pushed, so the committed placement stays as it was
    // and the results are read from values().
    command.setAnchor(a(), before, canvasPoint);
    // Stops the test here if the entry is absent, since the lookup by id below depends on it.
    ASSERT_EQ(command.values().size(), 1u);
    const auto &entry = command.values().at(a());
    EXPECT_TRUE(near(entry.anchor, QPointF(20, 10))) << entry.anchor.x() << ", " << entry.anchor.y();
    // The new pivot must land on the canvas point (100, 0) + (10, 10) + (0, 10) = (110, 20).
    // Subtracting the new anchor (20, 10) leaves the offset (90, 10), which keeps the fixtures
    // where they were.
    EXPECT_TRUE(near(entry.offset, QPointF(90, 10))) << entry.offset.x() << ", " << entry.offset.y();
}

} // namespace group_property_commands_test
