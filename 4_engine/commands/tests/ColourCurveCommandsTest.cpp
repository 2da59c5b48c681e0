/*
 * Checks the commands that set the control points of a colour curve, switch the curves on or off,
 * and reset them. The tests are tables run by the harness: a row may prepare the colour preset
 * with editColour(), then runs its commands and states whether they are refused, pushed or fail.
 * Optional checks read the result through committedColour(). Rows without a setup rely on the
 * default preset, with the curves off and each curve running from (0, 0) to (1, 1).
 */
#include "commands/ColourCurveCommands.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/ColourPreset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace colour_curve_commands_test {

using namespace command_test;
using Points = std::vector<CurveControlPoint>;
using Curve = ColourCurves::Curve;

// As a merge key this value keeps a command a separate undo step, even when the next command
// carries the same key.
constexpr quint32 OneOff = 0xFFFFFFFFu;

// n points from (0, 0) in steps of 0.1.
Points evenPoints(size_t n)
{
    // For up to ten points the values stay within 0 to 0.9 and the steps are wider than 0.062. A
    // list of ten is therefore refused for its length alone, while nine points, ending at 0.8, are
    // accepted.
    Points points;
    for (size_t i = 0; i < n; ++i)
        points.push_back({0.1 * double(i), 0.1 * double(i)});
    return points;
}

std::function<void()> curvesOn(bool enabled)
{
    // Nothing is changed yet: the returned function is the setup of a row and runs when the
    // harness reaches it. The flag is captured by value because the parameter is gone by then.
    return [enabled] { editColour([enabled](ColourPreset &p) { p.curves.enabled = enabled; }); };
}

class ColourCurveCommandsTest : public CommandHarnessTest
{ };

TEST_F(ColourCurveCommandsTest, PointListsAreCheckedBeforeAnythingChanges)
{
    // Each comparison with NaN is false, so a test of the form "refuse if below the minimum or
    // above the maximum" would let it pass. The rows try it in x and in y.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Accepted lists have two to nine points, coordinates from 0 to 1, and x rising by at least
    // 0.062. The limit itself is allowed: starting from 0, the step to 0.062 is exactly that
    // number, with no rounding from a subtraction. The last row is a valid list, refused because
    // the curve already has these points.
    runRows({
        {"one point", {}, {make<SetColourCurvesControlPointsCommand>(Curve::Red, evenPoints(1), OneOff)}, refused()},
        {"ten points", {}, {make<SetColourCurvesControlPointsCommand>(Curve::Red, evenPoints(10), OneOff)}, refused()},
        {"two points",
         {},
         {make<SetColourCurvesControlPointsCommand>(Curve::Red, Points{{0, 0.2}, {1, 1}}, OneOff)},
         pushed()},
        {"nine points", {}, {make<SetColourCurvesControlPointsCommand>(Curve::Red, evenPoints(9), OneOff)}, pushed()},
        {"a step of exactly 0.062",
         {},
         {make<SetColourCurvesControlPointsCommand>(Curve::Master, Points{{0, 0}, {0.062, 0.5}, {1, 1}}, OneOff)},
         pushed()},
        {"a step of 0.0619",
         {},
         {make<SetColourCurvesControlPointsCommand>(Curve::Master, Points{{0, 0}, {0.0619, 0.5}, {1, 1}}, OneOff)},
         refused()},
        {"x going back",
         {},
         {make<SetColourCurvesControlPointsCommand>(Curve::Master, Points{{0.5, 0}, {0.2, 0.5}, {1, 1}}, OneOff)},
         refused()},
        {"y of 1.0001",
         {},
         {make<SetColourCurvesControlPointsCommand>(Curve::Green, Points{{0, 0}, {0.5, 1.0001}, {1, 1}}, OneOff)},
         refused()},
        {"negative x",
         {},
         {make<SetColourCurvesControlPointsCommand>(Curve::Green, Points{{-0.01, 0}, {1, 1}}, OneOff)},
         refused()},
        {"NaN y",
         {},
         {make<SetColourCurvesControlPointsCommand>(Curve::Blue, Points{{0, 0}, {0.5, nan}, {1, 1}}, OneOff)},
         refused()},
        {"NaN x",
         {},
         {make<SetColourCurvesControlPointsCommand>(Curve::Blue, Points{{0, 0}, {nan, 0.5}, {1, 1}}, OneOff)},
         refused()},
        {"the default points again",
         {},
         {make<SetColourCurvesControlPointsCommand>(Curve::Blue, Points{{0, 0}, {1, 1}}, OneOff)},
         refused()},
    });
}

TEST_F(ColourCurveCommandsTest, APointEditSwitchesTheCurvesOnAndMergesByKey)
{
    const Points moved{{0, 0}, {0.5, 0.7}, {1, 1}};
    const Points movedAgain{{0, 0}, {0.5, 0.8}, {1, 1}};
    // An edit that changes points also turns the curves on, but points equal to the current ones
    // are refused before the switch is touched. Two edits with key 12 leave one step holding the
    // later points. The row with keys 12 and 13 also uses two different curves.
    runRows({
        // The harness's undo compares with the project from before: the curves off again.
        {"switched off",
         curvesOn(false),
         {make<SetColourCurvesControlPointsCommand>(Curve::Red, moved, 3u)},
         pushed(),
         [&] {
             EXPECT_TRUE(committedColour().curves.enabled);
             EXPECT_EQ(committedColour().curves.controlPoints(Curve::Red), moved);
         }},
        {"switched on",
         curvesOn(true),
         {make<SetColourCurvesControlPointsCommand>(Curve::Red, moved, 3u)},
         pushed(),
         [] { EXPECT_TRUE(committedColour().curves.enabled); }},
        {"identical points while off stay off",
         [&] { editColour([&](ColourPreset &p) { p.curves.setControlPoints(Curve::Red, moved); }); },
         {make<SetColourCurvesControlPointsCommand>(Curve::Red, moved, 3u)},
         refused()},
        {"key 12 merges",
         {},
         {make<SetColourCurvesControlPointsCommand>(Curve::Red, moved, 12u),
          make<SetColourCurvesControlPointsCommand>(Curve::Red, movedAgain, 12u)},
         pushed(1),
         [&] { EXPECT_EQ(committedColour().curves.controlPoints(Curve::Red), movedAgain); },
         std::string("Set Colour Curves Control Points")},
        {"the key -1 never merges",
         {},
         {make<SetColourCurvesControlPointsCommand>(Curve::Red, moved, OneOff),
          make<SetColourCurvesControlPointsCommand>(Curve::Red, movedAgain, OneOff)},
         pushed(2)},
        {"other keys do not merge",
         {},
         {make<SetColourCurvesControlPointsCommand>(Curve::Red, moved, 12u),
          make<SetColourCurvesControlPointsCommand>(Curve::Green, movedAgain, 13u)},
         pushed(2)},
        {"failing redo", {}, {make<SetColourCurvesControlPointsCommand>(Curve::Red, moved, 3u)}, failedRedo()},
        {"failing undo", {}, {make<SetColourCurvesControlPointsCommand>(Curve::Red, moved, 3u)}, failedUndo()},
    });
}

TEST_F(ColourCurveCommandsTest, TheSwitchAndTheReset)
{
    const Points moved{{0, 0.1}, {1, 0.9}};
    // The setup runs after this call has returned, so the inner function copies the points and the
    // flag; a reference to the parameter would dangle.
    auto changed = [&](bool enabled) {
        return [=] {
            editColour([&](ColourPreset &p) {
                p.curves.setControlPoints(Curve::Blue, moved);
                p.curves.enabled = enabled;
            });
        };
    };
    // A reset looks at the points only: with default points it is refused whether the curves are
    // on or off, and when it does run it leaves the switch as it found it.
    runRows({
        {"switch on",
         {},
         {make<SetColourCurvesEnabledCommand>(true)},
         pushed(),
         [] { EXPECT_TRUE(committedColour().curves.enabled); },
         std::string("Set Colour Curves Enabled")},
        {"switch to the current state", {}, {make<SetColourCurvesEnabledCommand>(false)}, refused()},
        {"reset of default points while on", curvesOn(true), {make<SetColourCurvesResetCommand>()}, refused()},
        {"reset of default points while off", {}, {make<SetColourCurvesResetCommand>()}, refused()},
        {"reset keeps the curves on",
         changed(true),
         {make<SetColourCurvesResetCommand>()},
         pushed(),
         [] {
             const ColourCurves curves = committedColour().curves;
             EXPECT_TRUE(curves.enabled);
             // The setup altered the blue curve alone, so the loop shows that blue is restored and
             // that the others still have their default points.
             for (int c = 0; c < ColourCurves::CurveCount; ++c)
                 EXPECT_EQ(curves.controlPoints(Curve(c)), (Points{{0, 0}, {1, 1}}));
         },
         std::string("Reset Colour Curves To Default")},
        {"reset keeps the curves off",
         changed(false),
         {make<SetColourCurvesResetCommand>()},
         pushed(),
         [] { EXPECT_FALSE(committedColour().curves.enabled); }},
        {"failing reset", changed(true), {make<SetColourCurvesResetCommand>()}, failedRedo()},
    });
}

} // namespace colour_curve_commands_test
