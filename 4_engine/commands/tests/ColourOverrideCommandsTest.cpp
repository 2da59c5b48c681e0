/*
 * Checks the commands that add and remove parameter overrides of groups, and gain entries of
 * groups and fixtures, in the colour preset. A parameter override also counts as a use of the
 * group's slot in the usage tracker, which has room for 64 groups, so these tests watch two
 * committed objects: the preset through committedColour and the tracker through usesOf and
 * usedSlots. Gain entries take no slot. Rows of setup, command, outcome and check cover most
 * cases; one undo and the translated refusal text are tested by calling a command directly.
 */
#include "commands/ColourOverrideCommands.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

namespace colour_override_commands_test {

using namespace command_test;

constexpr Archive::ArrayId Fixtures = FIXTURE_ARRAY_ID;
constexpr Archive::ArrayId Groups = GROUP_ARRAY_ID;

// The returned reference points into the object kept by holder, so the caller's holder has to
// outlive it.
const GroupUsageTracker &tracker(Archive::ConstObjectPtr &holder)
{
    holder = Archive::getObject(groupUsageTrackerRef);
    return *holder.as<GroupUsageTracker>();
}

// The number of uses counted for one group's slot. It can be above one, as when another preset
// overrides the same group. The count is copied out before the local holder lets go of the
// tracker.
quint16 usesOf(qint32 groupId)
{
    Archive::ConstObjectPtr holder;
    return tracker(holder).overrideCount(groupId);
}

// Counts occupied slots, where usesOf counts the uses of a single group's slot.
int usedSlots()
{
    Archive::ConstObjectPtr holder;
    return tracker(holder).usedSlotCount();
}

// Gives slots to made-up groups from 100 on until `used` slots are taken.
std::function<void()> slotsInUse(int used)
{
    // Returns a setup step; the number is captured by value because the step runs after this
    // function has returned.
    return [used] {
        commitEdit([used] {
            auto *edited = Archive::editObject(groupUsageTrackerRef).as<GroupUsageTracker>();
            // The tracker's own count ends the loop, so slots already taken are included. Group A
            // holds one at the start, so slotsInUse(62) adds 61 groups, 100 to 160. The number
            // asked for has to lie within the 64 slots. Starting at 100 keeps clear of groups 20
            // to 22, which the tests use as new ones.
            for (qint32 group = 100; edited->usedSlotCount() < used; ++group)
                edited->incrementSlot(edited->assignSlot(group));
        });
    };
}

// Looks for an entry of the group in the committed preset, whatever its values are.
bool overridden(quint32 groupId)
{
    return committedColour().groupParameters.count(groupId) != 0;
}

// Group A of the small project has a parameter override (one use of its slot) and gains; group B
// has neither; 20 to 22 are further group ids without any.
class ColourOverrideCommandsTest : public CommandHarnessTest
{
protected:
    quint32 groupA() const { return smallProject().groupA; }
    quint32 groupB() const { return smallProject().groupB; }
    // A member of group A without gains of its own, so the gains that apply to it are the group's.
    // The gains rows depend on this.
    quint32 fixtureOfA() const { return smallProject().fixtures[0]; }
};

// Capacity is counted in new slots, not in targets. With 62 taken, groups 20, 21 and 22 need three
// where two are free, so the whole command is refused and its text names both numbers.
TEST_F(ColourOverrideCommandsTest, ParameterOverridesStayWithinTheGroupSlots)
{
    const quint32 a = groupA();
    const quint32 b = groupB();
    runRows({
        {"62 slots used: 3 new groups do not fit",
         slotsInUse(62),
         {make<SetColourOverriddenCommand>(Groups, idSet({20, 21, 22}), true)},
         refused("Set Colour Overridden",
                 "There is insufficient capacity to override the colour of 3 groups.\nYou can only override 2 more.")},
        {"62 slots used: 2 new groups take the last two",
         slotsInUse(62),
         {make<SetColourOverriddenCommand>(Groups, idSet({20, 21}), true)},
         pushed(),
         [] {
             // Groups 20 and 21 take one slot each: 62 + 2 = 64, the full tracker.
             EXPECT_EQ(usedSlots(), 64);
             EXPECT_EQ(usesOf(20), 1);
             EXPECT_TRUE(overridden(21));
         }},
        // Group B holds a slot for another preset's override: it needs no new one.
        {"a group holding a slot passes at 64",
         [&] {
             commitEdit([&] {
                 auto *edited = Archive::editObject(groupUsageTrackerRef).as<GroupUsageTracker>();
                 edited->incrementSlot(edited->assignSlot(qint32(b)));
             });
             // Runs after B has its slot, so B's is among the 64. In the other order no slot would
             // be left for B. The second pair of parentheses calls the step that slotsInUse
             // returns.
             slotsInUse(64)();
         },
         {make<SetColourOverriddenCommand>(Groups, idSet({b}), true)},
         pushed(),
         [&] {
             // One use from the setup and one from the new override.
             EXPECT_EQ(usesOf(qint32(b)), 2);
             EXPECT_TRUE(overridden(b));
         }},
        {"removing is never refused for capacity",
         slotsInUse(64),
         {make<SetColourOverriddenCommand>(Groups, idSet({a}), false)},
         pushed(),
         [&] {
             EXPECT_FALSE(overridden(a));
             EXPECT_EQ(usesOf(qint32(a)), 0) << "the slot is free again";
             // A had a single use. Dropping it releases the slot, so 64 becomes 63.
             EXPECT_EQ(usedSlots(), 63);
         }},
    });
}

// Targets already in the requested state are skipped, and if none is left to change the command is
// refused. Parameter overrides exist for groups, so fixture targets are refused too.
TEST_F(ColourOverrideCommandsTest, OnlyTargetsNotInTheRequestedStateChange)
{
    const quint32 a = groupA();
    const quint32 b = groupB();
    const quint32 fixture = fixtureOfA();
    runRows({
        // A and B already overridden: the other three change, A's and B's uses stay at one.
        {"5 selected, 2 overridden",
         [&] {
             // Puts B into the state a real override leaves: an entry in the preset and, below,
             // one use in the tracker. The value 7 marks the entry, so overwriting it with the
             // defaults would show.
             editColour([&](ColourPreset &p) { p.groupParameters[b].lowEndBoost = 7; });
             commitEdit([&] {
                 auto *edited = Archive::editObject(groupUsageTrackerRef).as<GroupUsageTracker>();
                 edited->incrementSlot(edited->assignSlot(qint32(b)));
             });
         },
         {make<SetColourOverriddenCommand>(Groups, idSet({a, b, 20, 21, 22}), true)},
         pushed(),
         [&] {
             // A count of 2 here would mean that a skipped group had been counted again.
             EXPECT_EQ(usesOf(qint32(a)), 1);
             EXPECT_EQ(usesOf(qint32(b)), 1);
             EXPECT_EQ(committedColour().groupParameters.at(b).lowEndBoost, 7) << "kept as it was";
             for (qint32 g : {20, 21, 22})
                 EXPECT_EQ(usesOf(g), 1);
             // A new override starts from the parameters that applied: the defaults.
             EXPECT_TRUE(committedColour().groupParameters.at(20) == committedColour().parameters);
         }},
        {"only overridden groups", {}, {make<SetColourOverriddenCommand>(Groups, idSet({a}), true)}, refused()},
        {"fixture targets", {}, {make<SetColourOverriddenCommand>(Fixtures, idSet({fixture}), true)}, refused()},
        {"no targets", {}, {make<SetColourOverriddenCommand>(Groups, Bitvector(), true)}, refused()},
        // Undo brings the removed override back with its values (luminance 300).
        {"removal",
         {},
         {make<SetColourOverriddenCommand>(Groups, idSet({a}), false)},
         pushed(),
         [&] { EXPECT_FALSE(overridden(a)); }},
        {"failing redo", {}, {make<SetColourOverriddenCommand>(Groups, idSet({b}), true)}, failedRedo()},
        {"failing undo", {}, {make<SetColourOverriddenCommand>(Groups, idSet({b}), true)}, failedUndo()},
    });
}

// Executes one removal and undoes it by hand. The luminance of 300 comes from the project's own
// override of group A, so the undo has to put back the saved parameters and not a fresh copy of
// the defaults, and the tracker has to get its use back as well.
TEST_F(ColourOverrideCommandsTest, ARedoAfterUndoGivesTheOverrideItsLastValues)
{
    const quint32 a = groupA();
    std::unique_ptr<ArchiveCommand> command = std::make_unique<SetColourOverriddenCommand>(Groups, idSet({a}), false);
    ASSERT_TRUE(executeCommand(command));
    EXPECT_FALSE(overridden(a));
    harness.stack().undo();
    // Stops the test if the entry is missing, since at() below needs it.
    ASSERT_TRUE(overridden(a));
    EXPECT_EQ(committedColour().groupParameters.at(a).luminance, 300);
    EXPECT_EQ(usesOf(qint32(a)), 1);
}

// A new gain entry starts as a copy of the gains that applied before: a fixture takes those of its
// group, a group without an entry takes the defaults. Fixtures are valid targets here, unlike for
// parameter overrides.
TEST_F(ColourOverrideCommandsTest, GainsEntriesOfFixturesAndGroups)
{
    const quint32 a = groupA();
    const quint32 b = groupB();
    const quint32 fixture = fixtureOfA();
    runRows({
        {"a fixture entry takes its group's gains",
         {},
         {make<SetColourGainsOverriddenCommand>(Fixtures, idSet({fixture}), true)},
         pushed(),
         [&] {
             const ColourPreset colour = committedColour();
             ASSERT_EQ(colour.fixtureGains.count(fixture), 1u);
             EXPECT_TRUE(colour.fixtureGains.at(fixture) == colour.groupGains.at(a));
         }},
        {"removing the fixture entry lets the group's gains apply",
         [&] { editColour([&](ColourPreset &p) { p.fixtureGains[fixture].blue = 5; }); },
         {make<SetColourGainsOverriddenCommand>(Fixtures, idSet({fixture}), false)},
         pushed(),
         [&] { EXPECT_EQ(committedColour().fixtureGains.count(fixture), 0u); }},
        // Its gains come from group A: it has none of its own to remove.
        {"a fixture without an entry",
         {},
         {make<SetColourGainsOverriddenCommand>(Fixtures, idSet({fixture}), false)},
         refused()},
        {"a group entry from the defaults",
         {},
         {make<SetColourGainsOverriddenCommand>(Groups, idSet({a, b}), true)},
         pushed(),
         [&] { EXPECT_TRUE(committedColour().groupGains.at(b) == ColourGains()); }},
        {"other arrays", {}, {make<SetColourGainsOverriddenCommand>(Archive::INVALID_ID, idSet({0}), true)}, refused()},
        {"gains take no group slot",
         {},
         {make<SetColourGainsOverriddenCommand>(Groups, idSet({b}), true)},
         pushed(),
         [&] {
             // B still has no use, and the one occupied slot is group A's.
             EXPECT_EQ(usesOf(qint32(b)), 0);
             EXPECT_EQ(usedSlots(), 1);
         }},
        {"failing undo", {}, {make<SetColourGainsOverriddenCommand>(Groups, idSet({b}), true)}, failedUndo()},
    });
}

// The remote endpoints build these commands: a project without the tracker or the edit preset's
// colour part refuses them instead of reading through nothing.
TEST_F(ColourOverrideCommandsTest, AProjectWithoutTrackerOrPresetRefusesSilently)
{
    const quint32 b = groupB();
    // Makes a setup step that deletes the referenced object. The reference is captured by value
    // because the step runs after the outer call has returned.
    auto removeObject = [](Archive::ObjectRef ref) {
        return [ref] { commitEdit([&] { Archive::removeObject(ref.arrayId, Archive::getObject(ref)); }); };
    };
    // The parameter command is tried without either object it works on. The gains command, which
    // takes no slot, is tried without the preset.
    runRows({
        {"no tracker",
         removeObject(groupUsageTrackerRef),
         {make<SetColourOverriddenCommand>(Groups, idSet({b}), true)},
         refused()},
        {"no edit preset",
         removeObject(editPresetRef),
         {make<SetColourOverriddenCommand>(Groups, idSet({b}), true)},
         refused()},
        {"no edit preset for gains",
         removeObject(editPresetRef),
         {make<SetColourGainsOverriddenCommand>(Groups, idSet({b}), true)},
         refused()},
    });
}

// The plural form and the free slots come from a translation built with lrelease.
TEST_F(ColourOverrideCommandsTest, TheCapacityMessageIsTranslatedWithThePluralNumber)
{
    // The translation is built while the test runs, so a machine without the tool skips the test
    // instead of failing it.
    if (QStandardPaths::findExecutable(QStringLiteral("lrelease")).isEmpty())
        GTEST_SKIP() << "lrelease (qttools5-dev-tools) is not installed";
    // Holds the built translation and deletes it when the test ends.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString qm = buildTestTranslation(QStringLiteral(COMMANDS_TEST_TRANSLATION), folder.path());
    ASSERT_FALSE(qm.isEmpty());
    QTranslator translator;
    ASSERT_TRUE(translator.load(qm));
    QCoreApplication::installTranslator(&translator);
    // Run by hand because no harness row is used here. It leaves 64 - 62 = 2 free slots, the
    // second number in the message.
    slotsInUse(62)();
    SetColourOverriddenCommand three(Groups, idSet({20, 21, 22}), true);
    // prepare() checks the capacity and makes the text, so the translator has to be installed by
    // now. The command is not executed.
    const bool accepted = three.prepare();
    // The text was made in prepare(), so error() still gives the German string once the translator
    // is gone.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_FALSE(accepted);
    // Guards the dereference in the next expectation.
    ASSERT_TRUE(three.error());
    EXPECT_EQ(*three.error(),
              QStringLiteral("Die Farbe von 3 Gruppen kann nicht überschrieben werden.\n"
                             "Es sind nur noch 2 möglich."));
}

} // namespace colour_override_commands_test
