/*
 * Executes the commands that put colour settings back to their defaults: parameters and gains, the
 * colour corrector and colour replace. A setup edit first moves the committed preset away from the
 * defaults, or exactly onto them, because a reset that would change nothing is refused. Resets
 * aimed at groups can create an override, which also takes a use in the group usage tracker, so
 * those rows check the preset and the tracker together. A refusal without arguments is silent,
 * while one with a title and a text expects that message.
 */
#include "commands/ColourResetCommands.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <gtest/gtest.h>

namespace colour_reset_commands_test {

using namespace command_test;

// The array id tells a parameter reset which kind of target its id set holds. The same command
// treats groups and fixtures differently: groups get parameters and gains, fixtures get gains
// only.
constexpr Archive::ArrayId Fixtures = FIXTURE_ARRAY_ID;
constexpr Archive::ArrayId Groups = GROUP_ARRAY_ID;

// Wraps an edit as a row's setup, to be run when the row starts. The outer lambda keeps its own
// copy of the function, but whatever that function captured by reference must outlive runRows.
std::function<void()> changeColour(std::function<void(ColourPreset &)> change)
{
    return [change] { editColour(change); };
}

// Reads how many uses the tracker counts for a group, from committed state. The reset commands
// have to keep this number in step with the overrides held in the preset.
quint16 usesOf(qint32 groupId)
{
    // The pointer is kept in a local so that the tracker is held while its count is read.
    const Archive::ConstObjectPtr holder = Archive::getObject(groupUsageTrackerRef);
    return holder.as<GroupUsageTracker>()->overrideCount(groupId);
}

class ColourResetCommandsTest : public CommandHarnessTest
{
protected:
    quint32 groupA() const { return smallProject().groupA; }
    quint32 groupB() const { return smallProject().groupB; }
};

TEST_F(ColourResetCommandsTest, TheDefaultParametersAndGains)
{
    // The expected values come from the command itself, which alone would not notice a wrong
    // constant in them. The row on the colour space therefore checks literal numbers as well.
    const ColourParameters reset = ResetColourParametersCommand::resetParameters();
    runRows({
        {"already the reset values",
         changeColour([&](ColourPreset &p) { p.parameters = reset; }),
         {make<ResetColourParametersCommand>()},
         refused()},
        {"one gain changed resets all",
         changeColour([&](ColourPreset &p) {
             // With the parameters already at the reset values, the green gain of 7 is the one
             // difference, so the push proves that the gains take part in the decision whether
             // anything changes.
             p.parameters = reset;
             p.gains.green = 7;
         }),
         {make<ResetColourParametersCommand>()},
         pushed(),
         [] {
             EXPECT_TRUE(committedColour().gains == ColourGains());
             EXPECT_TRUE(committedColour().parameters == ResetColourParametersCommand::resetParameters());
         },
         std::string("Reset Colour Parameters To Default")},
        // A freshly built ColourParameters has kind 0, gamma 4096 and 65535 K.
        {"the colour space after a reset",
         {},
         {make<ResetColourParametersCommand>()},
         pushed(),
         [] {
             const ColourSpace space = committedColour().parameters.colourSpace;
             EXPECT_EQ(space.kind, 3u);
             EXPECT_EQ(space.gamma, 9625);
             EXPECT_EQ(space.temperature, 6504);
             EXPECT_EQ(space.redX, 41943);
             EXPECT_EQ(space.whiteY, 21561);
             EXPECT_FALSE(space.flag);
         }},
        {"failing undo", {}, {make<ResetColourParametersCommand>()}, failedUndo()},
    });
}

TEST_F(ColourResetCommandsTest, TargetResetsOfGroupsAndFixtures)
{
    // Group A starts with an override and group B without one. Fixtures 0 and 3 are picked so that
    // one belongs to each group.
    const quint32 a = groupA();
    const quint32 b = groupB();
    const quint32 fixtureOfA = smallProject().fixtures[0];
    const quint32 fixtureOfB = smallProject().fixtures[3];
    runRows({
        {"a group override takes the reset values",
         {},
         {make<ResetColourParametersCommand>(Groups, idSet({a}))},
         pushed(),
         [&] {
             const ColourPreset colour = committedColour();
             // The lookup with at throws if the group has no entry, so an override removed by the
             // reset would fail here instead of being silently created by the map.
             EXPECT_TRUE(colour.groupParameters.at(a) == ResetColourParametersCommand::resetParameters());
             EXPECT_TRUE(colour.groupGains.at(a) == ColourGains());
             EXPECT_EQ(usesOf(qint32(a)), 1) << "an override that existed keeps its one use";
         }},
        // Undo (compared with the whole project by the harness) removes the override and the
        // use that the redo created, instead of leaving default-built parameters behind.
        {"a group without an override gets one, counted",
         {},
         {make<ResetColourParametersCommand>(Groups, idSet({b}))},
         pushed(),
         [&] {
             EXPECT_EQ(committedColour().groupParameters.count(b), 1u);
             // Creating the entry and counting its use belong to one step: the count must not stay
             // at 0 while the override exists.
             EXPECT_EQ(usesOf(qint32(b)), 1);
         }},
        {"fixtures reset gains only",
         changeColour([&](ColourPreset &p) {
             // The index operator creates the fixture's own entry if there is none, so the fixture
             // starts with a red gain of 9 to be reset.
             p.fixtureGains[fixtureOfB].red = 9;
             p.parameters.lowEndBoost = 3;
         }),
         {make<ResetColourParametersCommand>(Fixtures, idSet({fixtureOfA, fixtureOfB}))},
         pushed(),
         [&] {
             const ColourPreset colour = committedColour();
             EXPECT_TRUE(colour.fixtureGains.at(fixtureOfB) == ColourGains());
             // Its gains came from group A's entry: an own entry holds the reset gains.
             EXPECT_TRUE(colour.fixtureGains.at(fixtureOfA) == ColourGains());
             // The value 3 from the setup survives, which shows that a reset of fixtures leaves
             // the shared parameters alone.
             EXPECT_EQ(colour.parameters.lowEndBoost, 3);
         }},
        // Fixture B's gains are the defaults already; its group has no gains of its own.
        {"fixtures already at full gain",
         {},
         {make<ResetColourParametersCommand>(Fixtures, idSet({fixtureOfB}))},
         refused()},
        {"no targets", {}, {make<ResetColourParametersCommand>(Groups, Bitvector())}, refused()},
        {"failing redo of a created override",
         {},
         {make<ResetColourParametersCommand>(Groups, idSet({b}))},
         failedRedo()},
    });
}

TEST_F(ColourResetCommandsTest, ACreatedOverrideNeedsAFreeGroupSlot)
{
    const quint32 b = groupB();
    // Fills the tracker before the command runs, so that no slot is free for a new override.
    auto allSlotsUsed = [] {
        commitEdit([] {
            auto *edited = Archive::editObject(groupUsageTrackerRef).as<GroupUsageTracker>();
            // The loop ends on the count of used slots, not on a fixed number of groups, so slots
            // already in use are taken into account. With group A holding one of the 64, at most
            // 63 new groups are needed, starting at id 100.
            for (qint32 group = 100; edited->usedSlotCount() < GroupUsageTracker::SlotCount; ++group)
                edited->incrementSlot(edited->assignSlot(group));
        });
    };
    // The refusal names one group wanted and 0 slots left. Group A passes with the same full
    // tracker because its override already has its slot.
    runRows({
        {"all 64 slots used",
         allSlotsUsed,
         {make<ResetColourParametersCommand>(Groups, idSet({b}))},
         refused("Reset Colour Parameters To Default",
                 "There is insufficient capacity to override the colour of 1 groups.\nYou can only override 0 more.")},
        {"an existing override needs none",
         allSlotsUsed,
         {make<ResetColourParametersCommand>(Groups, idSet({smallProject().groupA}))},
         pushed()},
    });
}

TEST_F(ColourResetCommandsTest, TheCorrectorAndColourReplace)
{
    runRows({
        {"a corrector in use",
         changeColour([](ColourPreset &p) {
             p.correction.enabled = true;
             p.correction.colours[4].hue = 30;
             // Changes to both lists are made, so a reset that cleared the colours but forgot the
             // offsets would fail the comparison.
             p.correction.rgbOffsets[1].blue = -8;
         }),
         {make<ResetColourCorrectionCommand>()},
         pushed(),
         [] {
             const ColourCorrection correction = committedColour().correction;
             EXPECT_TRUE(correction.enabled);
             ColourCorrection zero;
             // Equality includes the switch, and the reset keeps it on, so the expected corrector
             // must be switched on too.
             zero.enabled = true;
             EXPECT_TRUE(correction == zero);
         },
         std::string("Reset 14-Way Colour Corrector To Default")},
        {"an all-zero corrector, on",
         changeColour([](ColourPreset &p) { p.correction.enabled = true; }),
         {make<ResetColourCorrectionCommand>()},
         refused()},
        {"one colour",
         changeColour([](ColourPreset &p) {
             p.correction.colours[11].saturation = 5;
             // The neighbouring entry is changed as well, to show that resetting colour 11 leaves
             // colour 10 at 6. Valid indexes run from 0 to 11: 12 is refused even while entry 11
             // differs from zero, so the index is not clamped to the last colour.
             p.correction.colours[10].saturation = 6;
         }),
         {make<ResetColourCorrectionColourCommand>(11)},
         pushed(),
         [] {
             EXPECT_EQ(committedColour().correction.colours[11].saturation, 0);
             EXPECT_EQ(committedColour().correction.colours[10].saturation, 6);
         }},
        {"colour 12",
         changeColour([](ColourPreset &p) { p.correction.colours[11].hue = 5; }),
         {make<ResetColourCorrectionColourCommand>(12)},
         refused()},
        {"colour -1", {}, {make<ResetColourCorrectionColourCommand>(-1)}, refused()},
        {"a colour already zero", {}, {make<ResetColourCorrectionColourCommand>(0)}, refused()},
        {"the black offsets",
         changeColour([](ColourPreset &p) { p.correction.rgbOffsets[1].red = 5; }),
         {make<ResetColourCorrectionRgbOffsetsCommand>(1)},
         pushed(),
         [] { EXPECT_EQ(committedColour().correction.rgbOffsets[1].red, 0); }},
        {"component 2", {}, {make<ResetColourCorrectionRgbOffsetsCommand>(2)}, refused()},
        {"offsets already zero", {}, {make<ResetColourCorrectionRgbOffsetsCommand>(0)}, refused()},
        {"colour replace keeps its switch",
         changeColour([](ColourPreset &p) {
             p.replace.enabled = true;
             p.replace.softness = 5;
             p.replace.target = QColor(10, 20, 30);
             p.replace.applyToBrightness = true;
         }),
         {make<SetColourReplaceResetCommand>()},
         pushed(),
         [] {
             // Softness, target and the brightness flag return to their defaults, while the switch
             // stays as the setup left it.
             ColourReplace expected;
             expected.enabled = true;
             EXPECT_TRUE(committedColour().replace == expected);
         },
         std::string("Reset Colour Replace To Default")},
        {"colour replace at its defaults, on",
         changeColour([](ColourPreset &p) { p.replace.enabled = true; }),
         {make<SetColourReplaceResetCommand>()},
         refused()},
        {"failing corrector reset",
         changeColour([](ColourPreset &p) { p.correction.colours[0].hue = 1; }),
         {make<ResetColourCorrectionCommand>()},
         failedUndo()},
    });
}

TEST_F(ColourResetCommandsTest, AProjectWithoutTheEditPresetRefusesSilently)
{
    // The setup removes the preset that the command would edit. The refusal takes no title or
    // text, so no message is expected.
    runRows({
        {"no edit preset",
         [] { commitEdit([] { Archive::removeObject(PRESET_ARRAY_ID, Archive::getObject(editPresetRef)); }); },
         {make<ResetColourParametersCommand>()},
         refused()},
    });
}

} // namespace colour_reset_commands_test
