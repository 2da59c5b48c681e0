// The fixture type change over the command harness's small project with the grid layout installed:
// the two touching 320 x 160 panels of group A become 160 x 160 panels and stay touching; undo
// puts them back; without the grid layout they keep their positions.
#include "widgets/canvas/GridManipulation.h"

#include "commands/FixtureTypeCommands.h"
#include "commands/tests/CommandHarness.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <gtest/gtest.h>

#include <memory>

namespace grid_type_change_test {

using namespace command_test;

class GridTypeChange : public CommandHarnessTest
{
protected:
    void TearDown() override
    {
        GridManipulation::uninstallGridFixtureLayout();
        CommandHarnessTest::TearDown();
    }

    QPointF position(int n) const
    {
        const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, smallProject().fixtures.at(n));
        return object.as<Fixture>()->position;
    }

    bool changeFirstTwo()
    {
        Bitvector ids(Group::FixtureBits);
        ids.set(smallProject().fixtures.at(0), true);
        ids.set(smallProject().fixtures.at(1), true);
        std::unique_ptr<ArchiveCommand> command =
            std::make_unique<ChangeFixtureTypeCommand>(ids, SmallProject::otherPanelKey);
        return harness.executor().executeCommand(command);
    }
};

TEST_F(GridTypeChange, TouchingPanelsStayTouchingAfterTheChange)
{
    ASSERT_EQ(position(1), QPointF(320, 0));
    GridManipulation::installGridFixtureLayout();
    ASSERT_TRUE(changeFirstTwo());
    EXPECT_EQ(position(0), QPointF(0, 0));
    EXPECT_EQ(position(1), QPointF(160, 0));
    // The fixtures left out keep their places.
    EXPECT_EQ(position(2), QPointF(640, 0));
    harness.stack().undo();
    EXPECT_EQ(position(1), QPointF(320, 0));
}

TEST_F(GridTypeChange, WithoutTheGridLayoutPositionsStay)
{
    ASSERT_TRUE(changeFirstTwo());
    EXPECT_EQ(position(0), QPointF(0, 0));
    EXPECT_EQ(position(1), QPointF(320, 0));
}

} // namespace grid_type_change_test
