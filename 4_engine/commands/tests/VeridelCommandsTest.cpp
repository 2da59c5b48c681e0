/*
 * Checks the commands that change the Veridel parameters in the edit preset's colour preset, where
 * the wall has one block and a group may have an override block of its own. The central rule is
 * how a group resolves: with an entry in groupVeridel it uses that entry, without one it reads and
 * writes the wall's block. Command objects are run through runRows tables first, then the free
 * functions in Veridel::Command are called and their effect is read from the harness's stack and
 * the committed preset. A second fixture leaves the colour preset out to show that the commands
 * are then refused.
 */
#include "commands/VeridelCommands.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace veridel_commands_test {
namespace {

using namespace command_test;
namespace C = Veridel::Command;

// The helpers below use DragKey unless told otherwise, so two commands in one row share a merge
// key by default. OtherKey is for rows that must differ in nothing but the key.
constexpr unsigned int DragKey = 7;
constexpr unsigned int OtherKey = 8;
// NaN is unequal to every number, itself included, so a plain test for a changed value would let
// it through. It needs a refusal of its own.
constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

// These are named arrays because the text is a template argument of translatedUndoText, and a
// string literal cannot be passed there directly.
constexpr char boostText[] = "Set Spectral Boost";
constexpr char overrideBoostText[] = "Override Spectral Boost";
constexpr char enabledText[] = "Set Veridel Enabled";

using DoubleCommand = SetVeridelParameterCommand<double>;
using BoolCommand = SetVeridelParameterCommand<bool>;

// The wall's parameters with boost 1.0; group 5 has an override (preference 50, boost 3.0); groups
// 2, 3 and 4 have none.
VeridelParameters groupFiveOverride()
{
    // The values differ from the wall's, so a check can tell which block was written: boost is 3.0
    // here and 1.0 for the wall. The comparison of whole blocks in OverrideSwitch also covers the
    // red balance.
    VeridelParameters parameters;
    parameters.spectralPreference = 50.0;
    parameters.spectralBoost = 3.0;
    parameters.redBalance = 12.0;
    return parameters;
}

class VeridelCommandsTest : public CommandHarnessTest
{
protected:
    // Stores the preset under the id of editPresetRef, the one these tests edit. The wall's block
    // is left at its defaults, and the checks for a boost of 1.0 rely on that.
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override
    {
        auto project = std::make_unique<object_test::ProjectTestDatabase>();
        auto colour = std::make_unique<ColourPreset>();
        // The mere presence of an entry makes group 5 an overriding group. Adding entries for 2, 3
        // or 4 here would break the rows that expect those groups to fall back to the wall.
        colour->groupVeridel[5] = groupFiveOverride();
        auto preset = std::make_unique<Preset>();
        preset->setColourPreset(colour);
        project->add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
        return project;
    }

    // Without a group set the command addresses the wall's block.
    static CommandFactory boost(double value, unsigned int mergeKey = DragKey)
    {
        return make<DoubleCommand>(ArchiveCommand::TextProvider(translatedUndoText<boostText>),
                                   &VeridelParameters::spectralBoost, value, mergeKey);
    }
    // With a group set each group is resolved first, so this may write override blocks, the wall's
    // block or both.
    static CommandFactory overrideBoost(const Bitvector &groups, double value, unsigned int mergeKey = DragKey)
    {
        return make<DoubleCommand>(ArchiveCommand::TextProvider(translatedUndoText<overrideBoostText>), groups,
                                   &VeridelParameters::spectralBoost, value, mergeKey);
    }
    static CommandFactory enabled(bool value, unsigned int mergeKey = DragKey)
    {
        return make<BoolCommand>(ArchiveCommand::TextProvider(translatedUndoText<enabledText>),
                                 &VeridelParameters::enabled, value, mergeKey);
    }
};

TEST_F(VeridelCommandsTest, ParameterCommands)
{
    // Groups 3 and 4 have no entry and resolve to DefaultsKey, group 5 resolves to itself, so
    // three groups give two targets. The map can be read without running the command.
    const DoubleCommand shared(translatedUndoText<overrideBoostText>, idSet({3, 4, 5}),
                               &VeridelParameters::spectralBoost, 2.0, DragKey);
    EXPECT_EQ(shared.targets(), (DoubleCommand::TargetMap{{Veridel::DefaultsKey, 2.0}, {5, 2.0}}))
        << "one entry for the groups that share the wall's block";
    // Rows do not build on one another: the first sets the wall's boost to 2.0, yet the second
    // expects 1.0 to be refused as the value in force. Non-finite values are refused for the wall
    // and for groups alike, and a set with no group in it has nothing to change.
    runRows({
        {"the wall's boost",
         {},
         {boost(2.0)},
         pushed(),
         [] {
             EXPECT_EQ(committedColour().veridel.spectralBoost, 2.0);
             // Group 5 has its own block and must not follow a change to the wall.
             EXPECT_EQ(committedColour().groupVeridel.at(5).spectralBoost, 3.0);
         },
         "Set Spectral Boost"},
        {"the boost in force", {}, {boost(1.0)}, refused()},
        {"a group's override",
         {},
         {overrideBoost(idSet({5}), 4.0)},
         pushed(),
         [] {
             EXPECT_EQ(committedColour().groupVeridel.at(5).spectralBoost, 4.0);
             EXPECT_EQ(committedColour().veridel.spectralBoost, 1.0);
         }},
        // A group without an override compares with and writes into the wall's parameters.
        {"a group without an override",
         {},
         {overrideBoost(idSet({2}), 2.0)},
         pushed(),
         [] {
             EXPECT_EQ(committedColour().veridel.spectralBoost, 2.0);
             // Writing through to the wall must not create an override for group 2 as a side
             // effect. The test uses count because at(2) would throw for a missing entry.
             EXPECT_EQ(committedColour().groupVeridel.count(2), 0u);
         }},
        {"a group without an override at the wall's value", {}, {overrideBoost(idSet({2}), 1.0)}, refused()},
        // Both resolve to the wall's block: exchanged once per step, so that undo (checked by the
        // harness against the project from before) gives back 1.0.
        {"two groups without an override",
         {},
         {overrideBoost(idSet({3, 4}), 2.0)},
         pushed(),
         [] { EXPECT_EQ(committedColour().veridel.spectralBoost, 2.0); }},
        {"an override and two groups without",
         {},
         {overrideBoost(idSet({2, 4, 5}), 2.5)},
         pushed(),
         [] {
             // Groups 2 and 4 lead to the wall's block and group 5 to its own, so one command
             // changes both blocks.
             EXPECT_EQ(committedColour().veridel.spectralBoost, 2.5);
             EXPECT_EQ(committedColour().groupVeridel.at(5).spectralBoost, 2.5);
         }},
        {"NaN", {}, {boost(Nan)}, refused()},
        {"infinite for groups", {}, {overrideBoost(idSet({2, 5}), Infinity)}, refused()},
        {"no groups", {}, {overrideBoost(Bitvector(200), 2.0)}, refused()},
        {"failing redo", {}, {overrideBoost(idSet({3, 4, 5}), 2.0)}, failedRedo()},
        {"failing undo", {}, {overrideBoost(idSet({3, 4, 5}), 2.0)}, failedUndo()},
    });
}

TEST_F(VeridelCommandsTest, MergingFollowsKeyParameterAndTargets)
{
    // Two edits become one step when key, parameter and groups agree: group 5 goes from 3.0 over
    // 4.0 to 5.0 in a single step. Another key or another group set keeps them apart, even if the
    // sets overlap as {5} and {2, 5} do. The wall's command and one for group 2 stay separate too,
    // although both write the wall's block. Switches stay separate under the same key.
    runRows({
        {"same key and groups",
         {},
         {overrideBoost(idSet({5}), 4.0), overrideBoost(idSet({5}), 5.0)},
         pushed(1),
         [] { EXPECT_EQ(committedColour().groupVeridel.at(5).spectralBoost, 5.0); }},
        {"different keys", {}, {overrideBoost(idSet({5}), 4.0), overrideBoost(idSet({5}), 5.0, OtherKey)}, pushed(2)},
        {"different groups", {}, {overrideBoost(idSet({5}), 4.0), overrideBoost(idSet({2, 5}), 5.0)}, pushed(2)},
        {"the wall and groups resolving to it", {}, {boost(2.0), overrideBoost(idSet({2}), 3.0)}, pushed(2)},
        {"switches never merge", {}, {enabled(true), enabled(false)}, pushed(2)},
    });
}

TEST_F(VeridelCommandsTest, OverrideSwitch)
{
    // Switching an override on adds an entry to groupVeridel and switching it off removes the
    // entry. A command is refused when no group in its set would change; with groups 2 and 5 it is
    // pushed because group 2 still lacks an override.
    runRows({
        {"groups 2 and 5, 5 has one",
         {},
         {make<SetVeridelOverrideEnabled>(idSet({2, 5}), true)},
         pushed(),
         [] {
             const ColourPreset colour = committedColour();
             EXPECT_TRUE(colour.groupVeridel.at(2) == colour.veridel) << "a copy of the wall's parameters";
             // Group 5 already had an override, which must keep its values and not be overwritten
             // with the wall's.
             EXPECT_TRUE(colour.groupVeridel.at(5) == groupFiveOverride());
         },
         "Enable Veridel Override"},
        {"already on", {}, {make<SetVeridelOverrideEnabled>(idSet({5}), true)}, refused()},
        {"already off", {}, {make<SetVeridelOverrideEnabled>(idSet({2, 3}), false)}, refused()},
        // Undoing both brings back group 5's own block with its values (the harness compares).
        {"disable, change the wall, undo both",
         {},
         {make<SetVeridelOverrideEnabled>(idSet({5}), false), boost(2.0)},
         pushed(2),
         [] {
             // The entry itself has to be gone. With the override removed, group 5 falls back to
             // the wall's block.
             EXPECT_EQ(committedColour().groupVeridel.count(5), 0u);
             EXPECT_EQ(committedColour().veridel.spectralBoost, 2.0);
         },
         "Set Spectral Boost"},
        {"enable, then edit the new override",
         {},
         {make<SetVeridelOverrideEnabled>(idSet({2}), true), overrideBoost(idSet({2}), 6.0)},
         pushed(2),
         [] {
             // Once group 2 has its own entry, the same kind of edit that went to the wall in
             // ParameterCommands lands in the group's block.
             EXPECT_EQ(committedColour().groupVeridel.at(2).spectralBoost, 6.0);
             EXPECT_EQ(committedColour().veridel.spectralBoost, 1.0);
         }},
        {"failing", {}, {make<SetVeridelOverrideEnabled>(idSet({2, 5}), false)}, failedUndo()},
    });
}

// One factory: its call, its undo text and what it changes in the colour preset.
struct FactoryCase
{
    // Compared with the undo text on the stack and also used to name the case in failure messages.
    std::string text;
    // Returns whether the command was accepted.
    std::function<bool()> call;
    // Applies the expected effect to a copy of the preset, independently of the command, so the
    // whole preset can be compared afterwards.
    std::function<void(ColourPreset &)> change;
};

// Lists the functions with values that differ from those in force, because an unchanged value
// would be refused: group 5's red balance goes from 12.0 to 10.0 and its boost from 3.0 to 2.5.
// The texts have to match the commands' own character for character.
std::vector<FactoryCase> factoryCases()
{
    // The lambdas outlive this function, so they capture the set by value.
    const Bitvector five = idSet({5});
    return {
        {"Set Veridel Enabled", [] { return C::setEnabled(true, 1); },
         [](ColourPreset &p) { p.veridel.enabled = true; }},
        {"Set Spectral Prefrence", [] { return C::setSpectralPreference(40.0, 1); },
         [](ColourPreset &p) { p.veridel.spectralPreference = 40.0; }},
        {"Set Spectral Boost", [] { return C::setSpectralBoost(2.5, 1); },
         [](ColourPreset &p) { p.veridel.spectralBoost = 2.5; }},
        {"Set Spectral Balance Enabled", [] { return C::setSpectralBalanceEnabled(true, 1); },
         [](ColourPreset &p) { p.veridel.spectralBalanceEnabled = true; }},
        {"Set Red Spectral Balance", [] { return C::setRedSpectralBalance(10.0, 1); },
         [](ColourPreset &p) { p.veridel.redBalance = 10.0; }},
        {"Set Green Spectral Balance", [] { return C::setGreenSpectralBalance(20.0, 1); },
         [](ColourPreset &p) { p.veridel.greenBalance = 20.0; }},
        {"Set Blue Spectral Balance", [] { return C::setBlueSpectralBalance(30.0, 1); },
         [](ColourPreset &p) { p.veridel.blueBalance = 30.0; }},
        {"Override Veridel Enabled", [=] { return C::overrideEnabled(five, true, 1); },
         [](ColourPreset &p) { p.groupVeridel[5].enabled = true; }},
        {"Override Spectral Prefrence", [=] { return C::overrideSpectralPreference(five, 40.0, 1); },
         [](ColourPreset &p) { p.groupVeridel[5].spectralPreference = 40.0; }},
        {"Override Spectral Boost", [=] { return C::overrideSpectralBoost(five, 2.5, 1); },
         [](ColourPreset &p) { p.groupVeridel[5].spectralBoost = 2.5; }},
        {"Override Spectral Balance Enabled", [=] { return C::overrideSpectralBalanceEnabled(five, true, 1); },
         [](ColourPreset &p) { p.groupVeridel[5].spectralBalanceEnabled = true; }},
        {"Override Red Spectral Balance", [=] { return C::overrideRedSpectralBalance(five, 10.0, 1); },
         [](ColourPreset &p) { p.groupVeridel[5].redBalance = 10.0; }},
        {"Override Green Spectral Balance", [=] { return C::overrideGreenSpectralBalance(five, 20.0, 1); },
         [](ColourPreset &p) { p.groupVeridel[5].greenBalance = 20.0; }},
        {"Override Blue Spectral Balance", [=] { return C::overrideBlueSpectralBalance(five, 30.0, 1); },
         [](ColourPreset &p) { p.groupVeridel[5].blueBalance = 30.0; }},
        {"Enable Veridel Override", [] { return C::enableOverride(idSet({2}), true); },
         [](ColourPreset &p) { p.groupVeridel[2] = p.veridel; }},
    };
}

TEST_F(VeridelCommandsTest, EveryFactoryRunsItsCommandWithItsText)
{
    QUndoStack &stack = harness.stack();
    // Holds for the whole loop, because each round undoes its own change before the next one
    // starts.
    const ColourPreset before = committedColour();
    for (const FactoryCase &c : factoryCases()) {
        SCOPED_TRACE(c.text);
        // Comparing the whole preset, not just one field, also catches a function that writes the
        // wrong parameter or touches a second block.
        ColourPreset after = before;
        c.change(after);
        ASSERT_TRUE(c.call());
        ASSERT_EQ(stack.count(), 1);
        EXPECT_EQ(stack.text(0).toStdString(), c.text);
        EXPECT_TRUE(committedColour() == after);
        stack.undo();
        EXPECT_TRUE(committedColour() == before);
        stack.redo();
        EXPECT_TRUE(committedColour() == after);
        // The redo left the change in place, and clear() drops steps without undoing them. This
        // undo returns the project to its first state, and clearing lets the next round expect a
        // count of 1 again.
        stack.undo();
        stack.clear();
    }
}

TEST_F(VeridelCommandsTest, FactoriesRefuseWhatChangesNothingOrIsNotFinite)
{
    QUndoStack &stack = harness.stack();
    EXPECT_FALSE(C::setSpectralBoost(1.0, 1)) << "the boost in force";
    // The value is compared with group 5's own 3.0, not with the wall's 1.0.
    EXPECT_FALSE(C::overrideSpectralBoost(idSet({5}), 3.0, 1)) << "group 5's boost in force";
    EXPECT_FALSE(C::setSpectralPreference(Nan, 1));
    // Group 2 leads to the wall and group 5 to its own block; the infinite value is refused for
    // the set as a whole.
    EXPECT_FALSE(C::overrideRedSpectralBalance(idSet({2, 5}), -Infinity, 1));
    EXPECT_FALSE(C::enableOverride(idSet({5}), true)) << "group 5 has one";
    EXPECT_FALSE(C::enableOverride(idSet({2}), false)) << "group 2 has none";
    EXPECT_EQ(stack.count(), 0);

    // Under the same key 3.0 to 4.0 and 4.0 to 4.5 merge into one step. The switches below use
    // that key as well, but change another parameter and do not merge with each other, which
    // brings the count from 1 to 3.
    EXPECT_TRUE(C::overrideSpectralBoost(idSet({5}), 4.0, DragKey));
    EXPECT_TRUE(C::overrideSpectralBoost(idSet({5}), 4.5, DragKey));
    EXPECT_EQ(stack.count(), 1) << "a drag is one step";
    EXPECT_TRUE(C::setEnabled(true, DragKey));
    EXPECT_TRUE(C::setEnabled(false, DragKey));
    EXPECT_EQ(stack.count(), 3) << "switches are a step each";
    // The first two undos take back the switches, the third takes the boost from 4.5 straight to
    // 3.0 without stopping at 4.0.
    stack.undo();
    stack.undo();
    stack.undo();
    EXPECT_EQ(committedColour().groupVeridel.at(5).spectralBoost, 3.0);
}

TEST_F(VeridelCommandsTest, UndoTextsTakeTheNewLanguage)
{
    // Every factory once, so that each leaves an entry of its own on the stack.
    std::vector<std::string> texts;
    for (const FactoryCase &c : factoryCases()) {
        ASSERT_TRUE(c.call()) << c.text;
        texts.push_back(c.text);
    }
    QUndoStack &stack = harness.stack();
    // Equal counts show that no two neighbouring commands merged although they share a key. The
    // loop below depends on this, as it pairs stack entry n with text n.
    ASSERT_EQ(stack.count(), int(texts.size()));
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    for (int n = 0; n < stack.count(); ++n) {
        // QUndoStack hands out const commands, while retranslate needs a mutable one. The
        // dynamic_cast gives null for a command of another kind, and the assertion stops before it
        // is used.
        auto *command = const_cast<ArchiveCommand *>(dynamic_cast<const ArchiveCommand *>(stack.command(n)));
        ASSERT_NE(command, nullptr);
        command->retranslate();
        EXPECT_EQ(command->text().toStdString(), "[de] " + texts[size_t(n)]);
    }
    // Takes the marking translator out again so that later tests in the same process see plain
    // texts.
    QCoreApplication::removeTranslator(&translator);
}

// Without a colour part in the current preset the commands are refused silently.
class MissingColourPresetTest : public CommandHarnessTest
{
protected:
    // The preset exists under the expected id but has no colour preset, so a refusal comes from
    // the missing part and not from a missing preset.
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override
    {
        auto project = std::make_unique<object_test::ProjectTestDatabase>();
        project->add(PRESET_ARRAY_ID, std::make_unique<Preset>(), editPresetRef.objectId);
        return project;
    }
};

// Setting a boost of 2.0 and enabling group 2's override are accepted in the other fixture, so the
// values themselves are no reason for refusal here.
TEST_F(MissingColourPresetTest, EveryCommandIsRefused)
{
    EXPECT_FALSE(C::setSpectralBoost(2.0, 1));
    EXPECT_FALSE(C::overrideSpectralBoost(idSet({2}), 2.0, 1));
    EXPECT_FALSE(C::overrideEnabled(idSet({2}), true, 1));
    EXPECT_FALSE(C::enableOverride(idSet({2}), true));
    EXPECT_EQ(harness.stack().count(), 0);
}

} // namespace
} // namespace veridel_commands_test
