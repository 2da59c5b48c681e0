/*
 * Checks the commands that set single colour parameters and gains, for the defaults, for groups
 * and for fixtures. A round trip pairs a command with a function that makes the same change on a
 * copy of the committed preset; the harness runs the command and the result must equal the copy as
 * a whole, so an edit that touches a further member fails too. Other tests execute commands
 * directly to count merged steps, or call prepare() to see a refusal. They share the project from
 * makeProject, whose overrides, gains and group memberships decide where a target's values come
 * from.
 */
#include "commands/ColourParameterCommands.h"
#include "commands/CommandExecutor.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/ColourSpace.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr Archive::ArrayId Defaults = Archive::INVALID_ID;
// Has to match FIXTURE_ARRAY_ID, under which makeProject stores the fixtures; the group id below
// has to match the one the commands use.
constexpr Archive::ArrayId Fixtures = 2;
constexpr Archive::ArrayId Groups = 3;
// The key for an edit that is not part of a drag. Despite the name, two such edits of the same
// class and targets do merge, as the test of merged runs shows.
constexpr quint32 OneOff = ColourCommands::NoMergeKey;

// Sets one bit per object id: ids({9, 10}) has bits 9 and 10 set. An id given twice has the effect
// of one.
Bitvector ids(std::initializer_list<uint32_t> objectIds)
{
    Bitvector bits;
    for (uint32_t id : objectIds)
        bits.set(id, true);
    return bits;
}

// One command with what it changes in the colour preset.
struct RoundTripCase
{
    const char *name;
    // A factory and not a finished command, because the cases are copied out of an initializer
    // list and a unique_ptr cannot be copied.
    std::function<std::unique_ptr<ArchiveCommand>()> make;
    // Turns the preset before the command into the one expected after it. It must name each member
    // the command touches, including side effects such as the flag that is set along with the
    // gamma.
    std::function<void(ColourPreset &)> change;
};

// Group 4 has a parameter override (luminance 300) and red gain 0x1000; groups 5 and 6 have
// neither; fixture 9 is in group 4 without gains of its own, fixture 10 in no group.
class ColourParameterCommandsTest : public command_test::CommandHarnessTest
{
protected:
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override
    {
        auto project = std::make_unique<object_test::ProjectTestDatabase>();
        auto colour = std::make_unique<ColourPreset>();
        // Differs from the default parameters in the luminance alone, which is how the tests tell
        // the override from the defaults.
        ColourParameters overridden;
        overridden.luminance = 300;
        colour->groupParameters[4] = overridden;
        ColourGains groupGains;
        groupGains.red = 0x1000;
        colour->groupGains[4] = groupGains;
        auto preset = std::make_unique<Preset>();
        preset->setColourPreset(colour);
        project->add(PRESET_ARRAY_ID, std::move(preset), 0);
        auto inGroup = std::make_unique<Fixture>();
        inGroup->groupId = 4;
        project->add(FIXTURE_ARRAY_ID, std::move(inGroup), 9);
        project->add(FIXTURE_ARRAY_ID, std::make_unique<Fixture>(), 10);
        return project;
    }

    // Gives the command a name to pass on, so tests can hand in the result of make_unique
    // directly.
    bool execute(std::unique_ptr<ArchiveCommand> command) { return executeCommand(command); }

    // Runs the command through the harness (redo, undo, redo, undo, each compared with the whole
    // project) and checks the colour preset after each redo.
    void expectRoundTrip(std::unique_ptr<ArchiveCommand> command, const std::function<void(ColourPreset &)> &change)
    {
        // Taken before the command runs, or the expected change would be applied on top of the
        // command's own.
        ColourPreset after = command_test::committedColour();
        change(after);
        // once() puts the finished command where a row has a factory. The row has no name of its
        // own; expectRoundTrips supplies one through SCOPED_TRACE. The check keeps its own copy of
        // the expected preset.
        harness.run({"", {}, {command_test::once(std::move(command))}, command_test::pushed(), [after] {
                         EXPECT_TRUE(command_test::committedColour() == after);
                     }});
    }

    // Each case from the same project.
    void expectRoundTrips(const std::vector<RoundTripCase> &cases)
    {
        for (const RoundTripCase &c : cases) {
            SCOPED_TRACE(c.name);
            expectRoundTrip(c.make(), c.change);
        }
    }

    // Refers to the harness's stack and owns nothing. The harness belongs to the base class, which
    // is constructed first, so it exists when this is bound.
    QUndoStack &stack = harness.stack();
};

// Commands built without targets edit the defaults. A group target resolves to the group's
// override if it has one and otherwise to the defaults. Luminance takes an optional value, and
// std::nullopt clears it. With an empty target set the umbrel command is still pushed and changes
// nothing, whereas the luminance command refuses one in the test of fixture targets.
TEST_F(ColourParameterCommandsTest, EveryParameterCommandEditsItsMemberAndUndoes)
{
    expectRoundTrips({
        {"gamma", [] { return std::make_unique<SetColourSpaceGammaCommand>(0x2000, 1); },
         [](ColourPreset &p) {
             // The gamma command sets the flag as well, so both members belong to the expected
             // change.
             p.parameters.colourSpace.gamma = 0x2000;
             p.parameters.colourSpace.flag = true;
         }},
        {"luminance", [] { return std::make_unique<SetLuminanceCommand>(quint16(500), 1); },
         [](ColourPreset &p) { p.parameters.luminance = 500; }},
        {"overdrive", [] { return std::make_unique<SetOverdriveEnabledCommand>(true); },
         [](ColourPreset &p) { p.parameters.overdrive = true; }},
        {"limit enabled", [] { return std::make_unique<SetBrightnessLimitEnabledCommand>(true); },
         [](ColourPreset &p) { p.parameters.brightnessLimitEnabled = true; }},
        {"limit value", [] { return std::make_unique<SetBrightnessLimitValueCommand>(1234); },
         [](ColourPreset &p) { p.parameters.brightnessLimit = 1234; }},
        {"low end boost", [] { return std::make_unique<SetLowEndBoostCommand>(77, 1); },
         [](ColourPreset &p) { p.parameters.lowEndBoost = 77; }},
        {"umbrel", [] { return std::make_unique<SetUmbrelEnabledCommand>(false, 1); },
         [](ColourPreset &p) { p.parameters.umbrelEnabled = false; }},
        {"extended bit depth", [] { return std::make_unique<SetExtendedBitDepthEnabledCommand>(false, 1); },
         [](ColourPreset &p) { p.parameters.extendedBitDepthEnabled = false; }},
        {"calvio", [] { return std::make_unique<SetCalvioEnabledCommand>(false, 1); },
         [](ColourPreset &p) { p.parameters.calvioEnabled = false; }},
        {"group override", [] { return std::make_unique<SetLuminanceCommand>(Groups, ids({4}), std::nullopt, 1); },
         [](ColourPreset &p) { p.groupParameters[4].luminance.reset(); }},
        {"group without override edits the defaults",
         [] { return std::make_unique<SetLowEndBoostCommand>(Groups, ids({5}), 9, 1); },
         [](ColourPreset &p) { p.parameters.lowEndBoost = 9; }},
        // Both groups resolve to the defaults: exchanged once, or undo would leave the new value.
        {"two groups sharing the defaults",
         [] {
             return std::make_unique<SetColourSpaceGammaCommand>(Groups, ids({5, 6}), 0x1800, 1);
         },
         [](ColourPreset &p) {
             p.parameters.colourSpace.gamma = 0x1800;
             p.parameters.colourSpace.flag = true;
         }},
        {"an override and the defaults",
         [] {
             // Three targets but two places to write: group 4 has its own override, while 5 and 6
             // share the defaults.
             return std::make_unique<SetCalvioEnabledCommand>(Groups, ids({4, 5, 6}), false, 1);
         },
         [](ColourPreset &p) {
             p.parameters.calvioEnabled = false;
             p.groupParameters[4].calvioEnabled = false;
         }},
        {"empty target set", [] { return std::make_unique<SetUmbrelEnabledCommand>(Groups, Bitvector(), false, 1); },
         [](ColourPreset &) {}},
    });
}

// The expected white point comes from the conversion function itself. The test therefore shows
// that the command stores the temperature, both coordinates and the flag in one step, not that the
// conversion is right.
TEST_F(ColourParameterCommandsTest, TheTemperatureSetsItsWhitePointAndModifiedFlagTogether)
{
    const FixedDaylightXy white = colourTemperatureToFixedXy(5600);
    expectRoundTrip(std::make_unique<SetColourSpaceTemperatureCommand>(5600, OneOff), [&](ColourPreset &p) {
        p.parameters.colourSpace.temperature = 5600;
        p.parameters.colourSpace.whiteX = white.x;
        p.parameters.colourSpace.whiteY = white.y;
        p.parameters.colourSpace.flag = true;
    });
}

// Parameters are kept for the defaults and for groups, so a fixture target has nowhere to go and
// is refused. The last entry of the list is refused for its empty target set instead.
TEST_F(ColourParameterCommandsTest, FixtureTargetsAreRefusedSilentlyForParametersOnly)
{
    std::unique_ptr<ArchiveCommand> refused[] = {
        std::make_unique<SetColourSpaceGammaCommand>(Fixtures, ids({9}), 0x2000, 1),
        std::make_unique<SetColourSpaceTemperatureCommand>(Fixtures, ids({9}), 5000, 1),
        std::make_unique<SetLuminanceCommand>(Fixtures, ids({9}), quint16(5), 1),
        std::make_unique<SetOverdriveEnabledCommand>(Fixtures, ids({9}), true),
        std::make_unique<SetBrightnessLimitEnabledCommand>(Fixtures, ids({9}), true),
        std::make_unique<SetBrightnessLimitValueCommand>(Fixtures, ids({9}), 5),
        std::make_unique<SetLowEndBoostCommand>(Fixtures, ids({9}), 5, 1),
        std::make_unique<SetUmbrelEnabledCommand>(Fixtures, ids({9}), false, 1),
        std::make_unique<SetExtendedBitDepthEnabledCommand>(Fixtures, ids({9}), false, 1),
        std::make_unique<SetCalvioEnabledCommand>(Fixtures, ids({9}), false, 1),
        std::make_unique<SetLuminanceCommand>(Groups, Bitvector(), quint16(5), 1),
    };
    // Calls prepare() alone, so no entry of the list changes the project for the next one.
    for (auto &command : refused) {
        EXPECT_FALSE(command->prepare()) << command->text().toStdString();
        EXPECT_FALSE(command->error()) << "refused without a text";
    }
    // The contrast to the list above: gains can be kept per fixture, so the same target is
    // accepted.
    EXPECT_TRUE(SetRedGainCommand(Fixtures, ids({9}), 5, 1).prepare());
}

// A gain command on a target without an entry creates one, unlike a parameter command, which falls
// back to editing the defaults.
TEST_F(ColourParameterCommandsTest, GainsOfEveryTargetKindRoundTrip)
{
    expectRoundTrips({
        {"default red", [] { return std::make_unique<SetRedGainCommand>(100, 1); },
         [](ColourPreset &p) { p.gains.red = 100; }},
        {"default green", [] { return std::make_unique<SetGreenGainCommand>(101, 1); },
         [](ColourPreset &p) { p.gains.green = 101; }},
        {"default blue", [] { return std::make_unique<SetBlueGainCommand>(102, 1); },
         [](ColourPreset &p) { p.gains.blue = 102; }},
        {"default intensity", [] { return std::make_unique<SetIntensityGainCommand>(103, 1); },
         [](ColourPreset &p) { p.gains.intensity = 103; }},
        {"group with gains", [] { return std::make_unique<SetGreenGainCommand>(Groups, ids({4}), 7, 1); },
         [](ColourPreset &p) { p.groupGains[4].green = 7; }},
        // A new entry copies the gains that applied: the group's for fixture 9, the defaults
        // for group 5 and fixture 10. Undo removes the entries again.
        {"new entries",
         [] {
             // Fixture 9 starts from group 4's gains, so its entry has red 0x1000 and blue 8.
             // Fixture 10 is in no group and gets the default gains with blue 8.
             return std::make_unique<SetBlueGainCommand>(Fixtures, ids({9, 10}), 8, 1);
         },
         [](ColourPreset &p) {
             // Copies the group's gains before blue is set, as the other order would overwrite the
             // 8. The entry for fixture 10 comes from operator[] with default values, which fits
             // because makeProject leaves the preset's default gains as they are.
             p.fixtureGains[9] = p.groupGains[4];
             p.fixtureGains[9].blue = 8;
             p.fixtureGains[10].blue = 8;
         }},
        {"new group entry", [] { return std::make_unique<SetIntensityGainCommand>(Groups, ids({5}), 9, 1); },
         [](ColourPreset &p) { p.groupGains[5].intensity = 9; }},
    });
}

// Undo has to erase the entry it created, not just reset red inside it. A leftover entry would
// keep the old copy, 0x1000, and hide the 0x2000 that the group gets next.
TEST_F(ColourParameterCommandsTest, AnUndoneNewGainEntryNoLongerHidesTheGroupsGains)
{
    ASSERT_TRUE(execute(std::make_unique<SetRedGainCommand>(Fixtures, ids({9}), 5, OneOff)));
    stack.undo();
    ASSERT_TRUE(execute(std::make_unique<SetRedGainCommand>(Groups, ids({4}), 0x2000, 2)));
    const Archive::ObjectRef fixture(Archive::CURRENT_DATABASE, Fixtures, 9);
    EXPECT_EQ(command_test::committedColour().gainsFor(fixture).red, 0x2000) << "the fixture follows its group again";
}

// Two commands merge when class, target set and key agree. The merged step has to keep the state
// before the first command for undo and the values of the last one for redo.
TEST_F(ColourParameterCommandsTest, RunsOfOneGestureMergeIntoOneStep)
{
    ASSERT_TRUE(execute(std::make_unique<SetRedGainCommand>(Groups, ids({4, 5}), 10, 7)));
    ASSERT_TRUE(execute(std::make_unique<SetRedGainCommand>(Groups, ids({4, 5}), 20, 7)));
    ASSERT_TRUE(execute(std::make_unique<SetRedGainCommand>(Groups, ids({4, 5}), 30, 7)));
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(command_test::committedColour().groupGains.at(5).red, 30);
    // Key 8 differs from 7 and starts the second step, the smaller target set starts the third and
    // the green gain the fourth.
    ASSERT_TRUE(execute(std::make_unique<SetRedGainCommand>(Groups, ids({4, 5}), 40, 8)));
    ASSERT_TRUE(execute(std::make_unique<SetRedGainCommand>(Groups, ids({4}), 50, 8)));
    ASSERT_TRUE(execute(std::make_unique<SetGreenGainCommand>(Groups, ids({4}), 60, 8)));
    EXPECT_EQ(stack.count(), 4) << "another key, another target set, another class: new steps";
    // Undoes the four steps in one go, back to the project as it was made.
    stack.setIndex(0);
    const ColourPreset restored = command_test::committedColour();
    EXPECT_EQ(restored.groupGains.at(4).red, 0x1000) << "the gains before the first command";
    EXPECT_EQ(restored.groupGains.count(5), 0u) << "the entry the run created is gone";
    // Redoes the first step alone. Red must be 30, the end of the run, not the 10 of its first
    // command.
    stack.setIndex(1);
    EXPECT_EQ(command_test::committedColour().groupGains.at(5).red, 30) << "redo puts the last value of the run back";

    // Two one-off edits of the same targets merge too; the unmerged classes never do.
    stack.clear();
    ASSERT_TRUE(execute(std::make_unique<SetLowEndBoostCommand>(1, OneOff)));
    ASSERT_TRUE(execute(std::make_unique<SetLowEndBoostCommand>(2, OneOff)));
    EXPECT_EQ(stack.count(), 1);
    ASSERT_TRUE(execute(std::make_unique<SetOverdriveEnabledCommand>(true)));
    ASSERT_TRUE(execute(std::make_unique<SetOverdriveEnabledCommand>(false)));
    ASSERT_TRUE(execute(std::make_unique<SetBrightnessLimitValueCommand>(5)));
    ASSERT_TRUE(execute(std::make_unique<SetBrightnessLimitValueCommand>(6)));
    // One merged low end boost step, two overdrive steps and two limit steps make five. The
    // overdrive and limit commands take no merge key.
    EXPECT_EQ(stack.count(), 5);
}

// Runs a merged drag as a harness row, then makes redo or undo fail for edits with several parts:
// shared defaults, two new entries, a merged pair, and a temperature with its white point. A step
// that stopped midway could leave such an edit half applied.
TEST_F(ColourParameterCommandsTest, MergedRunsAndFailingStepsThroughTheHarness)
{
    using namespace command_test;
    runRows({
        {"a drag of group gains",
         {},
         {make<SetRedGainCommand>(Groups, ids({4, 5}), 10, 7u), make<SetRedGainCommand>(Groups, ids({4, 5}), 20, 7u),
          make<SetRedGainCommand>(Groups, ids({4, 5}), 30, 7u)},
         pushed(1),
         [] {
             // Group 4 had a gains entry before the drag and group 5 had none, so the merged step
             // both changes an entry and creates one.
             EXPECT_EQ(command_test::committedColour().groupGains.at(4).red, 30);
             EXPECT_EQ(command_test::committedColour().groupGains.at(5).red, 30);
         },
         "Set Red Gain"},
        {"two groups sharing the defaults, failing redo",
         {},
         {make<SetColourSpaceGammaCommand>(Groups, ids({5, 6}), quint16(0x1800), 1u)},
         failedRedo()},
        {"new gain entries, failing redo", {}, {make<SetBlueGainCommand>(Fixtures, ids({9, 10}), 8, 1u)}, failedRedo()},
        {"new gain entries, failing undo", {}, {make<SetBlueGainCommand>(Fixtures, ids({9, 10}), 8, 1u)}, failedUndo()},
        {"a drag whose last step fails",
         {},
         {make<SetLuminanceCommand>(quint16(400), 3u), make<SetLuminanceCommand>(quint16(500), 3u)},
         failedRedo()},
        {"temperature, failing undo", {}, {make<SetColourSpaceTemperatureCommand>(5600, OneOff)}, failedUndo()},
    });
}

// The text can be read from a command that was neither prepared nor executed, so these are plain
// temporaries and the project is not touched. The strings are compared in full, so a change of one
// letter fails.
TEST_F(ColourParameterCommandsTest, UndoTextsAreTheFixedEnglishTexts)
{
    EXPECT_EQ(SetLowEndBoostCommand(1, 1).text(), QStringLiteral("Set Zez Odi Duroz"));
    EXPECT_EQ(SetColourSpaceTemperatureCommand(5000, 1).text(), QStringLiteral("Set Colour Temperature"));
    EXPECT_EQ(SetIntensityGainCommand(1, 1).text(), QStringLiteral("Set Intensity Gain"));
    EXPECT_EQ(SetBrightnessLimitEnabledCommand(true).text(), QStringLiteral("Set Brightness Limit Enabled"));
}

} // namespace
