/*
 * Runs the commands that move, turn, reorient, lock and restack fixtures on a small project and
 * compares the archive and the undo history with what is expected. A table row prepares the
 * project, hands command factories to the harness, names the outcome (pushed, refused, failed redo
 * or failed undo) and can add a check of the resulting fixtures. Preparation and checks go
 * straight to the archive, so they do not depend on the commands under test. The last two tests
 * work outside the tables, because they step in between building a command and running it, or do
 * not run it.
 */
#include "commands/FixturePlacementCommands.h"
#include "command_helpers/StackingOrder.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"

#include "archive/Archive.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace placement_test {
namespace {

using namespace command_test;

// As a quint32 this is 4294967295. Moves and turns about a point that carry it stay separate
// history entries, even when two equal commands follow one another.
constexpr quint32 NeverMerge = quint32(-1);
constexpr double Infinity = std::numeric_limits<double>::infinity();

// Returns a copy, so a check can go on using the fixture after the object from getObject has been
// let go.
Fixture fixture(Archive::ObjectId id)
{
    return *Archive::getObject(FIXTURE_ARRAY_ID, id).as<Fixture>();
}

// The tolerance is needed because positions pass through group frames and turns, which leave small
// rounding errors; an exact comparison could fail on a correct result.
void expectAt(Archive::ObjectId id, double x, double y)
{
    const QPointF position = fixture(id).position;
    EXPECT_NEAR(position.x(), x, 1e-9) << "fixture " << id;
    EXPECT_NEAR(position.y(), y, 1e-9) << "fixture " << id;
}

// Commits the angle as given, without wrapping it, so a row can start from a value such as 1e300
// that the rotate command has to bring back into range.
void setRotation(Archive::ObjectId id, double rotation)
{
    commitEdit([=] { Archive::editObject(FIXTURE_ARRAY_ID, id).as<Fixture>()->rotation = rotation; });
}

// Sets the interpolated flag together with the pitch. With a pitch of 2.5, a turn about a point
// shifts its pivot by 1.25 instead of the 0.5 used without one.
void setPitch(double pitch)
{
    commitEdit([=] {
        auto *canvas = Archive::editObject(canvasPropertiesRef).as<CanvasProperties>();
        canvas->interpolated = true;
        canvas->pixelPitch = pitch;
    });
}

// Rows name fixtures by their index in the small project, and f() turns this into the archive id
// the commands need. Fixture 0 lies in group A, 3 in group B and 5 outside the groups, so a choice
// of indices is also a choice of frames.
class FixturePlacementCommandsTest : public CommandHarnessTest
{
protected:
    SmallProject &p() const { return smallProject(); }
    Archive::ObjectId f(int n) const { return p().fixtures.at(n); }
    Bitvector ids(std::initializer_list<int> indices) const
    {
        // The set is indexed by archive id, so its length of 2200 bounds the ids, not the number
        // of fixtures picked.
        Bitvector set(2200);
        for (int n : indices)
            set.set(f(n));
        return set;
    }
};

// Moves with one key and one selection collapse into a single entry that adds up their deltas:
// three steps of 1 take fixture 5 from 1200 to 1203. A different key or selection starts a new
// entry. An empty selection is still pushed, while an infinite or NaN coordinate is refused.
TEST_F(FixturePlacementCommandsTest, MovesFollowTheGroupFrameAndMergeByKey)
{
    const Bitvector root = ids({5});
    // One fixture in a group and one outside, so the same canvas delta has to be converted
    // separately for the two frames.
    const Bitvector both = ids({0, 5});
    runRows({
        {"ungrouped",
         {},
         {make<MoveFixturesCommand>(root, QPointF(10, 5), 1u)},
         pushed(),
         [&] { expectAt(f(5), 1210, 805); },
         "Move Fixtures"},
        // Group B is turned by 90 degrees: a canvas step right is a step up in its frame.
        {"in a turned group",
         {},
         {make<MoveFixturesCommand>(ids({3}), QPointF(10, 0), 1u)},
         pushed(),
         [&] { expectAt(f(3), 0, 390); }},
        {"three steps of one drag",
         {},
         {make<MoveFixturesCommand>(both, QPointF(1, 0), 7u), make<MoveFixturesCommand>(both, QPointF(1, 0), 7u),
          make<MoveFixturesCommand>(both, QPointF(1, 0), 7u)},
         pushed(1),
         [&] { expectAt(f(5), 1203, 800); }},
        {"key -1 never merges",
         {},
         {make<MoveFixturesCommand>(root, QPointF(1, 0), NeverMerge),
          make<MoveFixturesCommand>(root, QPointF(1, 0), NeverMerge)},
         pushed(2)},
        {"one key, other fixtures",
         {},
         {make<MoveFixturesCommand>(root, QPointF(1, 0), 7u), make<MoveFixturesCommand>(both, QPointF(1, 0), 7u)},
         pushed(2)},
        {"other keys",
         {},
         {make<MoveFixturesCommand>(root, QPointF(1, 0), 7u), make<MoveFixturesCommand>(root, QPointF(1, 0), 8u)},
         pushed(2)},
        {"new positions",
         {},
         {make<MoveFixturesCommand>(std::map<quint32, QPointF>{{f(0), QPointF(3, 4)}}, NeverMerge)},
         pushed(),
         [&] { expectAt(f(0), 3, 4); }},
        {"empty selection", {}, {make<MoveFixturesCommand>(Bitvector(2200), QPointF(1, 0), 1u)}, pushed()},
        {"infinite delta", {}, {make<MoveFixturesCommand>(root, QPointF(Infinity, 0), 1u)}, refused()},
        {"position not a number",
         {},
         {make<MoveFixturesCommand>(std::map<quint32, QPointF>{{f(0), QPointF(std::nan(""), 0)}}, NeverMerge)},
         refused()},
        {"failing", {}, {make<MoveFixturesCommand>(both, QPointF(1, 0), 7u)}, failedRedo()},
        {"failing undo", {}, {make<MoveFixturesCommand>(both, QPointF(1, 0), 7u)}, failedUndo()},
    });
}

// Results are wrapped into the range above -180 up to and including 180: 170 + 20 = 190 becomes
// -170, and -170 - 10 = -180 becomes 180. Rotations carry no key, so the same selection is enough
// for a merge, also between a delta and a typed angle: the typed 45 replaces what came before, and
// the next delta of 10 makes 55.
TEST_F(FixturePlacementCommandsTest, RotationsWrapAndAlwaysMergeOverOneSelection)
{
    const Bitvector root = ids({5});
    runRows({
        {"170 + 20",
         [&] { setRotation(f(5), 170); },
         {make<RotateFixturesCommand>(root, 20.0)},
         pushed(),
         [&] { EXPECT_DOUBLE_EQ(fixture(f(5)).rotation, -170); },
         "Rotate Fixtures"},
        {"-170 - 10",
         [&] { setRotation(f(5), -170); },
         {make<RotateFixturesCommand>(root, -10.0)},
         pushed(),
         [&] { EXPECT_DOUBLE_EQ(fixture(f(5)).rotation, 180); }},
        {"both forms merge",
         {},
         {make<RotateFixturesCommand>(root, 10.0), make<RotateFixturesCommand>(std::map<quint32, double>{{f(5), 45.0}}),
          make<RotateFixturesCommand>(root, 10.0)},
         pushed(1),
         [&] { EXPECT_DOUBLE_EQ(fixture(f(5)).rotation, 55); }},
        {"other selections stay apart",
         {},
         {make<RotateFixturesCommand>(root, 10.0), make<RotateFixturesCommand>(ids({0, 5}), 10.0)},
         pushed(2)},
        {"typed angle kept as typed",
         {},
         {make<RotateFixturesCommand>(std::map<quint32, double>{{f(5), 270.0}})},
         pushed(),
         [&] { EXPECT_DOUBLE_EQ(fixture(f(5)).rotation, 270); }},
        {"a huge angle wraps",
         [&] { setRotation(f(5), 1e300); },
         {make<RotateFixturesCommand>(root, 10.0)},
         pushed(),
         [&] {
             // The 10 degrees vanish next to 1e300 in a double, so the range is checked and no
             // exact angle. A loop that subtracts 360 would not end here, because 1e300 - 360 is
             // again 1e300.
             const double rotation = fixture(f(5)).rotation;
             EXPECT_TRUE(rotation > -180 && rotation <= 180) << rotation;
         }},
        {"infinite delta", {}, {make<RotateFixturesCommand>(root, Infinity)}, refused()},
        {"typed angle not a number",
         {},
         {make<RotateFixturesCommand>(std::map<quint32, double>{{f(5), std::nan("")}})},
         refused()},
        {"failing", {}, {make<RotateFixturesCommand>(root, 10.0)}, failedRedo()},
    });
}

// The pivot is the given centre less half a pixel pitch, in the frame of the fixture's group. In
// group A the centre (10.5, 20.5) becomes (0.5, 0.5) and then (0, 0), so a fixture at the group's
// origin stays where it is. Two quarter turns under key 3 merge and end where one half turn does.
TEST_F(FixturePlacementCommandsTest, TurnsAboutAPointPivotOnThePixelCorner)
{
    const Bitvector root = ids({5});
    // This is fixture 5's own position, so the displacement measured below comes from the shift of
    // the pivot alone.
    const QPointF centre(1200, 800);
    runRows({
        // Half a pixel without a pitch: 180 degrees about (1199.5, 799.5).
        {"no pitch",
         {},
         {make<RotateFixturesAboutPointCommand>(root, 180.0, centre, 1u)},
         pushed(),
         [&] {
             // A half turn mirrors the position in the pivot: 2 * 1199.5 - 1200 = 1199 and 2 *
             // 799.5 - 800 = 799. With pitch 2.5 the same sum gives 2 * 1198.75 - 1200 = 1197.5.
             expectAt(f(5), 1199, 799);
             EXPECT_DOUBLE_EQ(fixture(f(5)).rotation, 180);
         },
         "Rotate Fixtures"},
        // Pitch 2.5: the pivot is the centre less 1.25, at (1198.75, 798.75).
        {"pitch 2.5",
         [] { setPitch(2.5); },
         {make<RotateFixturesAboutPointCommand>(root, 180.0, centre, 1u)},
         pushed(),
         [&] { expectAt(f(5), 1197.5, 797.5); }},
        // Group A lies at offset (10, 20) unturned: the centre maps into its frame first.
        {"in a group",
         {},
         {make<RotateFixturesAboutPointCommand>(ids({0}), 180.0, QPointF(10.5, 20.5), 1u)},
         pushed(),
         [&] { expectAt(f(0), 0, 0); }},
        {"one drag",
         {},
         {make<RotateFixturesAboutPointCommand>(root, 90.0, centre, 3u),
          make<RotateFixturesAboutPointCommand>(root, 90.0, centre, 3u)},
         pushed(1),
         [&] { expectAt(f(5), 1199, 799); }},
        {"key -1",
         {},
         {make<RotateFixturesAboutPointCommand>(root, 90.0, centre, NeverMerge),
          make<RotateFixturesAboutPointCommand>(root, 90.0, centre, NeverMerge)},
         pushed(2)},
        {"infinite angle", {}, {make<RotateFixturesAboutPointCommand>(root, -Infinity, centre, 1u)}, refused()},
        {"centre not a number",
         {},
         {make<RotateFixturesAboutPointCommand>(root, 90.0, QPointF(0, std::nan("")), 1u)},
         refused()},
        {"failing", {}, {make<RotateFixturesAboutPointCommand>(root, 90.0, centre, 1u)}, failedRedo()},
    });
}

// A quarter turn would change the footprint of a fixture that is not square, so a selection with
// such a fixture gets a half turn instead.
TEST_F(FixturePlacementCommandsTest, ReorientsByQuarterTurnsOnlyWhenEverythingIsSquare)
{
    runRows({
        // The other panel is 160 x 160.
        {"square",
         {},
         {make<ReorientFixturesCommand>(ids({2}))},
         pushed(),
         [&] {
             // With its centre at (720, 80) and a size of 160 the panel starts at (640, 0), which
             // is (-79.5, -79.5) from the pivot (719.5, 79.5). A quarter turn makes this (79.5,
             // -79.5), and so the position (799, 0).
             EXPECT_DOUBLE_EQ(fixture(f(2)).rotation, 90);
             // About its centre (720, 80) less half a pixel: the panel keeps its footprint.
             expectAt(f(2), 799, 0);
         },
         "Reorient Fixtures"},
        {"one not square",
         {},
         {make<ReorientFixturesCommand>(ids({0, 2}))},
         pushed(),
         [&] {
             // Fixture 2 alone would turn by 90, but here it follows fixture 0: one angle holds
             // for the whole selection.
             EXPECT_DOUBLE_EQ(fixture(f(0)).rotation, 180);
             EXPECT_DOUBLE_EQ(fixture(f(2)).rotation, 180);
         }},
        {"failing", {}, {make<ReorientFixturesCommand>(ids({0}))}, failedRedo()},
    });
}

// Locking an empty selection is refused, unlike moving one, which is pushed.
TEST_F(FixturePlacementCommandsTest, LocksAndSendsToBack)
{
    runRows({
        {"lock",
         {},
         {make<LockFixturesCommand>(ids({0, 1}), true)},
         pushed(),
         [&] {
             EXPECT_TRUE(fixture(f(0)).locked);
             EXPECT_TRUE(fixture(f(1)).locked);
         },
         "Set Fixtures Locked"},
        {"lock nothing", {}, {make<LockFixturesCommand>(Bitvector(2200), true)}, refused()},
        {"to back",
         [] { setLowestStackingOrder(0); },
         {make<SendFixturesToBackCommand>(ids({0, 1}))},
         pushed(),
         [&] {
             // The counter stood at 0, so both fixtures sent back share -1; fixture 2 was not
             // selected and stays at 0.
             EXPECT_EQ(fixture(f(0)).zOrder, -1);
             EXPECT_EQ(fixture(f(1)).zOrder, -1);
             EXPECT_EQ(fixture(f(2)).zOrder, 0);
         },
         "Send Fixtures To Back"},
        {"already at the back",
         [&] {
             // The fixture's -1 is written past the counter, which stays at 0. The command then
             // arrives at -1 as well, has nothing to change and is refused.
             setLowestStackingOrder(0);
             commitEdit([&] { Archive::editObject(FIXTURE_ARRAY_ID, f(0)).as<Fixture>()->zOrder = -1; });
         },
         {make<SendFixturesToBackCommand>(ids({0}))},
         refused()},
        {"failing", [] { setLowestStackingOrder(0); }, {make<LockFixturesCommand>(ids({0}), true)}, failedRedo()},
    });
}

TEST_F(FixturePlacementCommandsTest, AFixtureGoneBehindTheHistorysBackIsSkippedAndLogged)
{
    // Built while fixture 0 still exists. The removal below goes past the undo history, so the
    // command meets a selection that is out of date and has to carry out the rest of the move
    // instead of failing.
    std::unique_ptr<ArchiveCommand> move = std::make_unique<MoveFixturesCommand>(ids({0, 5}), QPointF(1, 0), 1u);
    commitEdit([&] { Archive::removeObject(FIXTURE_ARRAY_ID, Archive::getObject(FIXTURE_ARRAY_ID, f(0))); });
    // Has to be in place before the command runs, or the message would be missed.
    testing_support::LogCapture log;
    ASSERT_TRUE(executeCommand(move));
    expectAt(f(5), 1201, 800);
    EXPECT_TRUE(log.contains("no longer exists")) << log.text();
}

TEST_F(FixturePlacementCommandsTest, SendingToBackLowersTheCounterOnceAtConstruction)
{
    setLowestStackingOrder(0);
    // One construction lowers the counter by one step however many fixtures it covers: two
    // fixtures, from 0 to -1.
    SendFixturesToBackCommand mixed(ids({0, 1}));
    EXPECT_EQ(lowestStackingOrder(), -1);
    // The first command was not run, yet its number is used up, so this one gets -2.
    SendFixturesToBackCommand again(ids({0}));
    EXPECT_EQ(lowestStackingOrder(), -2);
    EXPECT_EQ(again.values().at(f(0)), -2);
    // The counter outlives the commands, so it is put back for whatever runs next.
    setLowestStackingOrder(0);
}

} // namespace
} // namespace placement_test
