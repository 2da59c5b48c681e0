/*
 * Checks the angle wrapping and canvas rectangle as plain arithmetic, and the fixture edits
 * against a small test project. The project tests edit inside a transaction, commit it and then
 * read the fixture back through the archive, so they cover the stored result and not just the
 * edited copy.
 */
#include "commands/helpers/FixtureEditHelpers.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The rule as written for ordinary angles: add or subtract 360 until in (-180, 180].
double wrapByLoops(double degrees)
{
    // Usable as a reference only for moderate angles: near 1e300 subtracting 360 no longer changes
    // the double, so the loop would not end.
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
    // The cases gather at the ends of the range: -180, 540 and -900 all have to come out as 180,
    // while -179.5 stays as it is.
    const Case cases[] = {
        {170.0 + 190.0, 0.0}, {170.0 - 350.0, 180.0}, {-180.0, 180.0}, {180.0, 180.0},
        {540.0, 180.0},       {-179.5, -179.5},       {721.25, 1.25},  {-900.0, 180.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(wrapRotation(c.degrees), c.wrapped) << c.degrees;
    // The step of 7.25 is exact in binary, so the sweep gathers no rounding error that could blur
    // the comparison.
    for (double degrees = -1500.0; degrees <= 1500.0; degrees += 7.25)
        EXPECT_DOUBLE_EQ(wrapRotation(degrees), wrapByLoops(degrees)) << degrees;
    // These angles are checked for range only, since wrapByLoops cannot supply an expected value
    // for them.
    for (double huge : {1e17, -1e17, 1e300, std::numeric_limits<double>::max()}) {
        const double wrapped = wrapRotation(huge);
        EXPECT_TRUE(wrapped > -180.0 && wrapped <= 180.0) << huge << " -> " << wrapped;
    }
    EXPECT_TRUE(std::isnan(wrapRotation(std::numeric_limits<double>::infinity())));
}

TEST(FixtureEditHelpersTest, TheSurroundingRectGrowsTheCanvasByItsSizeOnEverySide)
{
    EXPECT_EQ(surroundingRect(QSize(1920, 1080), 1.0), QRectF(-1920, -1080, 5760, 3240));
    EXPECT_EQ(surroundingRect(QSize(100, 50), 2.5), QRectF(-250, -125, 750, 375));
}

// Holds a project with a canvas of pitch 4 and one fixture at (10, 0) turned by 170 degrees, close
// enough to 180 that a quarter turn has to wrap.
class RotateFixturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto canvas = std::make_unique<CanvasProperties>();
        // The pitch has no effect until a test switches the canvas to interpolated; before that
        // the half pitch is 0.5.
        canvas->pixelPitch = 4;
        project.add(MISC_ARRAY_ID, std::move(canvas), canvasPropertiesRef.objectId);
        auto fixture = std::make_unique<Fixture>();
        fixture->position = QPointF(10, 0);
        fixture->rotation = 170;
        fixtureId = project.add(FIXTURE_ARRAY_ID, std::move(fixture));
    }

    // Commits even when the rotation is refused, so a test of a refused angle would notice a stray
    // edit in the stored fixture.
    bool rotate(const QPointF &centre, double degrees)
    {
        Archive::EditTransaction transaction;
        Bitvector ids;
        ids.set(fixtureId, true);
        const bool rotated = rotateFixtures(ids, centre, degrees);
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
    // Compared with a tolerance because the cosine of 90 degrees computed from radians is not
    // exactly zero.
    EXPECT_NEAR(fixture().position.x(), 0.0, 1e-9);
    EXPECT_NEAR(fixture().position.y(), 10.0, 1e-9);
    // 170 + 90 = 260, which wraps to -100; the turn back below gives -190, which wraps to 170.
    EXPECT_DOUBLE_EQ(fixture().rotation, -100.0);

    Archive::EditTransaction transaction;
    Archive::editObject(canvasPropertiesRef).as<CanvasProperties>()->interpolated = true;
    transaction.commit();
    // Interpolated at pitch 4: the pivot is (2, 2) - (2, 2).
    ASSERT_TRUE(rotate(QPointF(2, 2), -90));
    EXPECT_NEAR(fixture().position.x(), 10.0, 1e-9);
    EXPECT_NEAR(fixture().position.y(), 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(fixture().rotation, 170.0);
}

TEST_F(RotateFixturesTest, GroupOffsetAndLinkEditsReachOnlyTheListedFixtures)
{
    // Stays out of the id set and serves as the link target, so its default values show that the
    // edits did not spread.
    const Archive::ObjectId other = project.add(FIXTURE_ARRAY_ID, std::make_unique<Fixture>());
    Bitvector ids;
    ids.set(fixtureId, true);
    {
        Archive::EditTransaction transaction;
        // No group 7 exists in this project; setFixturesGroup only writes the id into the
        // fixtures.
        setFixturesGroup(ids, 7);
        offsetFixtures(ids, QPointF(-3, 4));
        setFixtureLink(fixtureId, 1, other);
        // Must pass without effect, as commands may call it with no source fixture.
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
        setFixtureLink(fixtureId, 1, Archive::INVALID_OBJECT);
        transaction.commit();
    }
    EXPECT_EQ(fixture().groupId, Archive::INVALID_OBJECT);
    EXPECT_EQ(fixture().linkTarget(1), Archive::INVALID_OBJECT);
}

TEST_F(RotateFixturesTest, AnAngleThatIsNotFiniteChangesNothing)
{
    for (double degrees :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_FALSE(rotate(QPointF(0, 0), degrees));
        // Exact comparison is right here, because the values must be untouched and not merely
        // close.
        EXPECT_EQ(fixture().position, QPointF(10, 0));
        EXPECT_EQ(fixture().rotation, 170.0);
    }
}

} // namespace
