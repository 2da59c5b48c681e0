/*
 * Checks the edits that change a Spectrel::Targets value in place: primaries, white point, modes
 * and whole gamuts. Each test starts with a fresh project and default targets, calls the edit
 * functions and reads back both the point and its mode. The project comes into play for an
 * Achievable primary, whose starting point is taken from the Spectrel state stored there.
 */
#include "command_helpers/ColourSpaceTargetEdits.h"

#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/StandardColourSpaces.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

using Spectrel::RgbTargets;
using Spectrel::TargetColour;
using Spectrel::WhiteTargets;

// The floor for a primary's y, about 2.2e-16: an edit to 0 or below ends up here, so y stays above
// zero.
constexpr double Epsilon = std::numeric_limits<double>::epsilon();

class ColourSpaceTargetEditsTest : public ::testing::Test
{
protected:
    // A project whose Spectrel state holds a measured gamut with red at (0.6, 0.3).
    void addMeasuredGamut()
    {
        auto state = std::make_unique<SpectrelState>();
        Chromaticities gamut;
        gamut.setRed(QPointF(0.6, 0.3));
        gamut.setGreen(QPointF(0.3, 0.6));
        gamut.setBlue(QPointF(0.15, 0.06));
        state->achievableGamut = gamut;
        // The state must go in under the id of spectrelStateRef, since that is where the edit
        // looks for the measured gamut.
        project.add(spectrelStateRef.arrayId, std::move(state), spectrelStateRef.objectId);
    }

    object_test::ProjectTestDatabase project;
    Spectrel::Targets targets;
};

TEST_F(ColourSpaceTargetEditsTest, APrimaryYIsBoundedBelowTheWhiteYIsNot)
{
    // Editing y alone keeps the stored x, which for default targets is the Bt2020 green.
    setTargetPrimaryY(0, TargetColour::Green, targets);
    EXPECT_EQ(targets.greenMode, RgbTargets::Custom);
    EXPECT_EQ(targets.green.y(), Epsilon);
    EXPECT_EQ(targets.green.x(), StandardPrimaries::Bt2020.green.x());

    setTargetPrimary(QPointF(0.2, -1), TargetColour::Blue, targets);
    EXPECT_EQ(targets.blueMode, RgbTargets::Custom);
    EXPECT_EQ(targets.blue, QPointF(0.2, Epsilon));

    setTargetWhiteY(0, targets);
    EXPECT_EQ(targets.whiteMode, WhiteTargets::Custom);
    EXPECT_EQ(targets.white.y(), 0.0);
    // The y of 0 from the previous edit survives an edit of x, so the two coordinates are
    // independent.
    setTargetWhiteX(0.25, targets);
    EXPECT_EQ(targets.white, QPointF(0.25, 0));
}

TEST_F(ColourSpaceTargetEditsTest, AnAchievablePrimaryStartsFromTheProjectsGamut)
{
    targets.setPrimaryMode(TargetColour::Red, RgbTargets::Achievable);
    const QPointF stored = targets.red;

    // Without a Spectrel state the stored point is the start.
    Spectrel::Targets withoutState = targets;
    // The edit works on a copy, which leaves targets.red Achievable for the second half of the
    // test.
    setTargetPrimaryX(0.5, TargetColour::Red, withoutState);
    EXPECT_EQ(withoutState.redMode, RgbTargets::Custom);
    EXPECT_EQ(withoutState.red, QPointF(0.5, stored.y()));

    addMeasuredGamut();
    setTargetPrimaryX(0.5, TargetColour::Red, targets);
    EXPECT_EQ(targets.redMode, RgbTargets::Custom);
    // The y of 0.3 comes from the measured red (0.6, 0.3) and not from the stored point; only x is
    // the edited value.
    EXPECT_EQ(targets.red, QPointF(0.5, 0.3));

    // A primary that is not Achievable keeps its own point.
    setTargetPrimaryY(0.4, TargetColour::Green, targets);
    EXPECT_EQ(targets.green, QPointF(StandardPrimaries::Bt2020.green.x(), 0.4));
}

TEST_F(ColourSpaceTargetEditsTest, TheWhitePointFollowsTheLocusOnlyNearIt)
{
    setTargetWhiteTemperature(3200, targets);
    EXPECT_EQ(targets.whiteMode, WhiteTargets::ColourTemperature);
    EXPECT_EQ(targets.temperature, 3200);

    // Near the locus: a temperature, the mode stays.
    setTargetWhitePoint(planckianXy(5000), targets);
    EXPECT_EQ(targets.whiteMode, WhiteTargets::ColourTemperature);
    // The temperature is derived from a chromaticity, so it is compared within 20 and not exactly.
    EXPECT_NEAR(targets.temperature, 5000, 20);

    // Far from it: Custom and the point as given.
    setTargetWhitePoint(QPointF(0.2, 0.6), targets);
    EXPECT_EQ(targets.whiteMode, WhiteTargets::Custom);
    EXPECT_EQ(targets.white, QPointF(0.2, 0.6));

    // In Custom mode a point on the locus is stored as it is.
    setTargetWhitePoint(planckianXy(4000), targets);
    // The current mode decides here: the same kind of point that became a temperature above does
    // not switch Custom back.
    EXPECT_EQ(targets.whiteMode, WhiteTargets::Custom);
    EXPECT_EQ(targets.white, planckianXy(4000));
}

TEST_F(ColourSpaceTargetEditsTest, ModesAndGamutsPassThrough)
{
    setTargetGamut(RgbTargets::Rec709, targets);
    Spectrel::Targets expected;
    // The expected value is built with the setters of Targets itself, so the edit functions must
    // add nothing to them.
    expected.setGamut(RgbTargets::Rec709);
    EXPECT_TRUE(targets.fuzzyEquals(expected));

    setTargetPrimaryMode(RgbTargets::DciP3, TargetColour::Blue, targets);
    expected.setPrimaryMode(TargetColour::Blue, RgbTargets::DciP3);
    EXPECT_TRUE(targets.fuzzyEquals(expected));

    setTargetWhitePointMode(WhiteTargets::Aces, targets);
    expected.setWhitePointMode(WhiteTargets::Aces);
    EXPECT_TRUE(targets.fuzzyEquals(expected));
}

} // namespace
