/*
 * Runs the commands that change the test pattern's properties and checks, for each, whether a step
 * reaches the undo stack, what the archive holds afterwards and what the undo text says. The
 * fixture puts a properties object with default values into the project, and most cases are rows
 * of one table handed to runRows. Checks read the committed object back through properties().
 * Whether setting the value already in force is refused or pushed differs from command to command,
 * and the rows pin that down.
 */
#include "commands/TestPatternCommands.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <gtest/gtest.h>

#include <memory>

using namespace command_test;

namespace {

const TestPatternProperties &properties()
{
    // The static holder keeps the object alive after the return, so the reference stays good until
    // the next call replaces it. Fetch it anew after each command instead of keeping it.
    static Archive::ConstObjectPtr holder;
    holder = Archive::getObject(testPatternPropertiesRef);
    return *holder.as<TestPatternProperties>();
}

} // namespace

class TestPatternCommandsTest : public CommandHarnessTest
{
protected:
    void beforeCommands() override
    {
        // Adding only when the object is missing lets this run more than once on the same project.
        if (!Archive::getObject(testPatternPropertiesRef))
            project().add(MISC_ARRAY_ID, std::make_unique<TestPatternProperties>(), testPatternPropertiesRef.objectId);
    }
};

TEST_F(TestPatternCommandsTest, Settings)
{
    const QColor black = QColor::fromRgba64(0, 0, 0, 65535);
    // One 16-bit step below opaque. At 8 bits per channel both alphas would round to 255, so the
    // checks compare rgba64().
    const QColor translucentBlack = QColor::fromRgba64(0, 0, 0, 65534);
    const QColor red = QColor::fromRgba64(65535, 0, 0, 65535);
    const QColor green = QColor::fromRgba64(0, 65535, 0, 65535);
    // A row gives its name, setup, commands, expected outcome, check and undo text; trailing parts
    // may be left out. Format and restriction push a step even for the same value, while the
    // foreground colour and orientation refuse it.
    runRows({
        {"same format pushed",
         {},
         {make<SetTestPatternFormat>(HdrFormat::Sdr)},
         pushed(),
         {},
         "Set Test Pattern Format"},
        {"format",
         {},
         {make<SetTestPatternFormat>(HdrFormat::Pq)},
         pushed(),
         [] { EXPECT_EQ(properties().format, quint8(HdrFormat::Pq)); }},
        {"same restriction pushed",
         {},
         {make<SetTestPatternColoursRestricted>(true)},
         pushed(),
         {},
         "Set Test Pattern Colours Restricted"},
        {"restriction off",
         {},
         {make<SetTestPatternColoursRestricted>(false)},
         pushed(),
         [] { EXPECT_FALSE(properties().coloursRestricted); }},
        {"same foreground refused", {}, {make<SetTestPatternForegroundColour>(black)}, refused()},
        {"only alpha differs",
         {},
         {make<SetTestPatternForegroundColour>(translucentBlack)},
         pushed(),
         [&] { EXPECT_EQ(properties().foregroundColour.rgba64(), translucentBlack.rgba64()); },
         "Set Test Pattern Foreground Colour"},
        {"custom colour",
         {},
         {make<SetTestPatternCustomColour>(red)},
         pushed(),
         [&] { EXPECT_EQ(properties().customColour.rgba64(), red.rgba64()); },
         "Set Test Pattern Custom Colour"},
        {"background A to B to C stays two",
         {},
         {make<SetTestPatternBackgroundColour>(red), make<SetTestPatternBackgroundColour>(green)},
         pushed(2),
         [&] { EXPECT_EQ(properties().backgroundColour.rgba64(), green.rgba64()); },
         "Set Test Pattern Background Colour"},
        {"orientation",
         {},
         {make<SetTestPatternGradientOrientation>(Qt::Vertical)},
         pushed(),
         [] { EXPECT_EQ(properties().gradientOrientation, Qt::Vertical); },
         "Set Test Pattern Gradient Direction"},
        {"same orientation refused", {}, {make<SetTestPatternGradientOrientation>(Qt::Horizontal)}, refused()},
        {"failing redo", {}, {make<SetTestPatternCustomColour>(red)}, failedRedo()},
        {"failing undo", {}, {make<SetTestPatternGradientOrientation>(Qt::Vertical)}, failedUndo()},
    });
}

TEST_F(TestPatternCommandsTest, AnOrientationPairThatEndsWhereItStartedLeavesTheStack)
{
    // This test calls the executor itself instead of runRows, so it puts the properties object in
    // place first.
    beforeCommands();
    std::unique_ptr<ArchiveCommand> there = std::make_unique<SetTestPatternGradientOrientation>(Qt::Vertical);
    ASSERT_TRUE(harness.executor().executeCommand(there));
    std::unique_ptr<ArchiveCommand> back = std::make_unique<SetTestPatternGradientOrientation>(Qt::Horizontal);
    // Horizontal is the starting value, so this second command cancels the first and neither stays
    // on the stack.
    harness.executor().executeCommand(back);
    EXPECT_EQ(harness.stack().count(), 0);
    EXPECT_EQ(properties().gradientOrientation, Qt::Horizontal);
}
