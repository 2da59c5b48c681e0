/*
 * Executes the commands that set the colour space targets of video inputs and of fixture types,
 * and checks the entries they leave in the current preset's SpectrelPreset. Expected targets are
 * built by small helpers, turned into one line of text and compared with the text of the stored
 * entry, where a lacking entry reads as "no entry". Input and output commands follow different
 * rules: inputs start from a Rec. 2020 default and carry an override flag, outputs start from
 * Match Input, carry a fraction and write targets only for types in use. Tables of cases feed both
 * the behaviour tests and the test of the undo texts.
 */
#include "commands/InputColourSpaceCommands.h"
#include "commands/OutputColourSpaceCommands.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/FixtureTemplateState.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace colour_space_commands_test {
namespace {

using namespace command_test;
using Spectrel::RgbTargets;
using Spectrel::WhiteTargets;

// Two HDMI inputs allow tests with one changed and one unchanged input of the same kind. The DVI
// and SDI inputs are there because the override switch acts on HDMI inputs only, while the resets
// accept the others too.
const VideoInputKey Hdmi1{VideoInputKey::Hdmi, 0};
const VideoInputKey Hdmi2{VideoInputKey::Hdmi, 1};
const VideoInputKey Dvi1{VideoInputKey::Dvi, 0};
const VideoInputKey Sdi1{VideoInputKey::Sdi, 0};

// Two fixture types that the project's fixtures use (they have a template index) and one that no
// fixture uses.
constexpr FixTemplateKey UsedPanel{1, 3, 0x1A2};
// Differs from UsedPanel in the first field alone, so a key comparison that ignored that field
// would mix up the two entries.
constexpr FixTemplateKey OtherUsedPanel{2, 3, 0x1A2};
constexpr FixTemplateKey UnusedPanel{9, 3, 0x1A2};

// Coordinates that are not finite have to be refused; these two constants feed those rows.
constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

// The targets as one line, so that a failure shows the whole record.
std::string describe(const Spectrel::Targets &t)
{
    // Points are printed with 10 significant digits, so comparisons of these texts ignore rounding
    // in the last bits, such as in 0.6 + 10 / 100.0 against 0.7. A tiny value like 2^-52 still
    // prints as about 2.220446049e-16 and stays distinct from 0.
    const auto point = [](const QPointF &p) {
        return QStringLiteral("(%1, %2)").arg(p.x(), 0, 'g', 10).arg(p.y(), 0, 'g', 10);
    };
    // Each call of arg fills the lowest markers still open, so the order of the calls must follow
    // the numbering: gamut, four modes, four points, then the temperature as the tenth. A field
    // added in the middle needs its marker and its argument at the same position.
    return QStringLiteral("gamut %1 modes %2 %3 %4 white %5 red %6 green %7 blue %8 white %9 %10 K")
        .arg(int(t.gamut))
        .arg(int(t.redMode))
        .arg(int(t.greenMode))
        .arg(int(t.blueMode))
        .arg(int(t.whiteMode))
        .arg(point(t.red), point(t.green), point(t.blue), point(t.white))
        .arg(t.temperature)
        .toStdString();
}
std::string describe(const Spectrel::InputTargets &t)
{
    // The cast selects the overload for the shared base; without it the function would call itself
    // without end. The suffix appears only when the flag is set, so entries that differ in nothing
    // else still give different texts.
    return describe(static_cast<const Spectrel::Targets &>(t)) + (t.overridesTargets ? " override" : "");
}
std::string describe(const Spectrel::OutputTargets &t)
{
    // The cast to the base avoids endless recursion here as well. The fraction is promoted to an
    // integer by to_string and is printed as a number, not as a character.
    return describe(static_cast<const Spectrel::Targets &>(t)) + " fraction " + std::to_string(t.lumaOnlyFraction);
}
// Takes the result of a lookup, which is null when there is no entry. That gives tests one way to
// compare both content and absence, and a real entry goes on to the overload for its own type.
template<class Entry> std::string describe(const Entry *entry)
{
    return entry ? describe(*entry) : std::string("no entry");
}

// The static pointer holds the preset while the caller uses the returned reference. The next call
// replaces it, so a reference must not be kept across calls or edits. The preset must have a
// SpectrelPreset, since it is dereferenced without a check.
const SpectrelPreset &committedSpectrel()
{
    static Archive::ConstObjectPtr held;
    held = Archive::getObject(editPresetRef);
    return *held.as<Preset>()->spectrelPreset;
}

std::string storedInput(const VideoInputKey &key)
{
    return describe(committedSpectrel().findInput(key));
}
std::string storedOutput(const FixTemplateKey &key)
{
    return describe(committedSpectrel().findOutput(key));
}

// Applies a change to the preset's SpectrelPreset as one committed edit, outside the commands
// under test. Several entries can be set in one call and appear together. It needs a project whose
// preset has a SpectrelPreset.
void editSpectrel(const std::function<void(SpectrelPreset &)> &change)
{
    commitEdit([&] { change(*Archive::editObject(editPresetRef).as<Preset>()->spectrelPreset); });
}

// The standard points of the targets' tables.
const QPointF Rec709Red(0.64, 0.33), Rec709Green(0.30, 0.60), Rec709Blue(0.15, 0.06);
// These literals are the reference for what the commands must store, so they have to agree with
// the tables in the commands' code. They also explain the kept coordinates in the tables of cases
// below, for example 0.292 beside a newly set red x.
const QPointF Rec2020Red(0.708, 0.292), Rec2020Green(0.170, 0.797), Rec2020Blue(0.131, 0.046);
const QPointF DciP3Red(0.680, 0.320), DciP3Green(0.265, 0.690), DciP3Blue(0.150, 0.060);
const QPointF D65(0.3127, 0.3290);

// A target of one standard gamut with the D65 white.
Spectrel::Targets standardTargets(RgbTargets gamut, QPointF red, QPointF green, QPointF blue)
{
    Spectrel::Targets t;
    // A standard gamut means that the gamut and all three primaries name the same standard. The
    // tests rely on this when a single type command is expected to move the whole target.
    t.gamut = t.redMode = t.greenMode = t.blueMode = gamut;
    t.red = red;
    t.green = green;
    t.blue = blue;
    t.whiteMode = WhiteTargets::D65;
    t.white = D65;
    t.temperature = 6500;
    return t;
}

// The Rec. 2020 target with the gamut (and the named modes) Custom.
Spectrel::Targets custom2020(bool allPrimariesCustom)
{
    Spectrel::Targets t = standardTargets(RgbTargets::Rec2020, Rec2020Red, Rec2020Green, Rec2020Blue);
    t.gamut = RgbTargets::Custom;
    // The points stay those of Rec. 2020 in both variants; only the mode names differ. Input
    // commands start from primaries named Rec. 2020, so they expect false. Output commands leave
    // Match Input with every primary Custom and expect true.
    if (allPrimariesCustom)
        t.redMode = t.greenMode = t.blueMode = RgbTargets::Custom;
    return t;
}

Spectrel::InputTargets inputEntry(const Spectrel::Targets &targets, bool overridesTargets = false)
{
    Spectrel::InputTargets entry;
    // Assigns the shared part alone, through a reference to the base, and leaves the override flag
    // to be set separately. Tests can thus combine one set of targets with either state of the
    // flag.
    static_cast<Spectrel::Targets &>(entry) = targets;
    entry.overridesTargets = overridesTargets;
    return entry;
}

// Builds an output entry the same way as inputEntry does for inputs. The default fraction of 0
// matches what a target command gives to an entry that it creates.
Spectrel::OutputTargets outputEntry(const Spectrel::Targets &targets, quint8 fraction = 0)
{
    Spectrel::OutputTargets entry;
    static_cast<Spectrel::Targets &>(entry) = targets;
    entry.lumaOnlyFraction = fraction;
    return entry;
}

// The current preset with an empty SpectrelPreset; a tracker that gives UsedPanel and
// OtherUsedPanel a template index.
class ColourSpaceCommandsTest : public CommandHarnessTest
{
protected:
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override
    {
        auto project = std::make_unique<object_test::ProjectTestDatabase>();
        auto preset = std::make_unique<Preset>();
        auto spectrel = std::make_unique<SpectrelPreset>();
        preset->setSpectrelPreset(spectrel);
        // The preset is stored under the id of editPresetRef because both the commands and
        // committedSpectrel find it through that reference.
        project->add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
        auto tracker = std::make_unique<FixtureUsageTracker>();
        Archive::ObjectId index = 0;
        // UsedPanel receives index 0 and OtherUsedPanel index 1, so an index of 0 must count as in
        // use. UnusedPanel is left out on purpose: the absence of an index is what marks it as
        // unused.
        for (const FixTemplateKey &key : {UsedPanel, OtherUsedPanel}) {
            FixtureTemplateState state(key);
            state.setId(index++);
            tracker->setTemplateIndex(state);
        }
        project->add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), fixtureUsageTrackerRef.objectId);
        return project;
    }
};

// One target command on an input without an entry: the entry it creates (override off) and its
// undo text; the harness checks that undo removes the entry again.
struct InputClassCase
{
    // Serves twice: as the name of the row and as the undo text the command must show.
    std::string text;
    CommandFactory command;
    Spectrel::Targets expected;
};

// Lists each input target command once, with the target expected on an input that had no entry.
// The case is kept apart from the check so that the test of the undo texts can build the same
// commands without executing them.
std::vector<InputClassCase> inputClassCases()
{
    const VideoInputKeys hdmi{Hdmi1};
    // Takes the start target by value, so each case changes its own copy and the shared base stays
    // as it was for the next one.
    const auto with = [](Spectrel::Targets t, const std::function<void(Spectrel::Targets &)> &change) {
        change(t);
        return t;
    };
    const Spectrel::Targets custom = custom2020(false);
    // A command on the white leaves the primaries alone and makes the white mode Custom. The
    // temperature of 6500 stays in the record although the point no longer follows from it.
    const auto whiteCustom = [&](QPointF white) {
        return with(custom, [&](Spectrel::Targets &t) {
            t.whiteMode = WhiteTargets::Custom;
            t.white = white;
        });
    };
    return {
        {"Set Input Colour Space Targets Type", make<SetInputColourSpaceTargetsTypeCommand>(hdmi, RgbTargets::Rec709),
         standardTargets(RgbTargets::Rec709, Rec709Red, Rec709Green, Rec709Blue)},
        {"Set Input Colour Space Red Target Type",
         make<SetInputColourSpaceRedTargetTypeCommand>(hdmi, RgbTargets::Rec709),
         with(custom,
              [](Spectrel::Targets &t) {
                  // Only red moves to Rec. 709. Green and blue keep their Rec. 2020 modes and
                  // points, and the gamut turns Custom because the three no longer agree.
                  t.redMode = RgbTargets::Rec709;
                  t.red = Rec709Red;
              })},
        {"Set Input Colour Space Red Target X", make<SetInputColourSpaceRedTargetXCommand>(hdmi, 0.6),
         with(custom,
              [](Spectrel::Targets &t) {
                  t.redMode = RgbTargets::Custom;
                  // Setting x alone keeps the y already in effect: 0.6 is the new value and 0.292
                  // comes from the Rec. 2020 red. The commands for y work the other way round,
                  // with 0.708 kept as x.
                  t.red = QPointF(0.6, 0.292);
              })},
        {"Set Input Colour Space Red Target Y", make<SetInputColourSpaceRedTargetYCommand>(hdmi, 0.3),
         with(custom,
              [](Spectrel::Targets &t) {
                  t.redMode = RgbTargets::Custom;
                  t.red = QPointF(0.708, 0.3);
              })},
        {"Set Input Colour Space Red Target", make<SetInputColourSpaceRedTargetCommand>(hdmi, QPointF(0.65, 0.31)),
         with(custom,
              [](Spectrel::Targets &t) {
                  t.redMode = RgbTargets::Custom;
                  t.red = QPointF(0.65, 0.31);
              })},
        {"Set Input Colour Space Green Target Type",
         make<SetInputColourSpaceGreenTargetTypeCommand>(hdmi, RgbTargets::DciP3),
         with(custom,
              [](Spectrel::Targets &t) {
                  t.greenMode = RgbTargets::DciP3;
                  // Takes the DCI-P3 green point together with the mode; a mode without its
                  // matching point would make the record contradict itself.
                  t.green = DciP3Green;
              })},
        {"Set Input Colour Space Green Target X", make<SetInputColourSpaceGreenTargetXCommand>(hdmi, 0.2),
         with(custom,
              [](Spectrel::Targets &t) {
                  t.greenMode = RgbTargets::Custom;
                  t.green = QPointF(0.2, 0.797);
              })},
        {"Set Input Colour Space Green Target Y", make<SetInputColourSpaceGreenTargetYCommand>(hdmi, 0.7),
         with(custom,
              [](Spectrel::Targets &t) {
                  t.greenMode = RgbTargets::Custom;
                  t.green = QPointF(0.170, 0.7);
              })},
        {"Set Input Colour Space Green Target", make<SetInputColourSpaceGreenTargetCommand>(hdmi, QPointF(0.21, 0.71)),
         with(custom,
              [](Spectrel::Targets &t) {
                  t.greenMode = RgbTargets::Custom;
                  t.green = QPointF(0.21, 0.71);
              })},
        {"Set Input Colour Space Blue Target Type",
         make<SetInputColourSpaceBlueTargetTypeCommand>(hdmi, RgbTargets::Rec709),
         with(custom,
              [](Spectrel::Targets &t) {
                  t.blueMode = RgbTargets::Rec709;
                  t.blue = Rec709Blue;
              })},
        {"Set Input Colour Space Blue Target X", make<SetInputColourSpaceBlueTargetXCommand>(hdmi, 0.14),
         with(custom,
              [](Spectrel::Targets &t) {
                  t.blueMode = RgbTargets::Custom;
                  t.blue = QPointF(0.14, 0.046);
              })},
        // A primary's y is kept at 2^-52 or above.
        {"Set Input Colour Space Blue Target Y", make<SetInputColourSpaceBlueTargetYCommand>(hdmi, 0.0),
         with(custom,
              [](Spectrel::Targets &t) {
                  t.blueMode = RgbTargets::Custom;
                  t.blue = QPointF(0.131, std::numeric_limits<double>::epsilon());
              })},
        {"Set Input Colour Space Blue Target", make<SetInputColourSpaceBlueTargetCommand>(hdmi, QPointF(0.15, 0.05)),
         with(custom,
              [](Spectrel::Targets &t) {
                  t.blueMode = RgbTargets::Custom;
                  // The pair is stored as given, because its y of 0.05 is well above the lower
                  // bound that changes the 0.0 in the case before.
                  t.blue = QPointF(0.15, 0.05);
              })},
        {"Set Input Colour Space White Target Type",
         make<SetInputColourSpaceWhiteTargetTypeCommand>(hdmi, WhiteTargets::Custom), whiteCustom(D65)},
        {"Set Input Colour Space White Target X", make<SetInputColourSpaceWhiteTargetXCommand>(hdmi, 0.31),
         whiteCustom(QPointF(0.31, 0.3290))},
        // The white's y has no lower bound.
        {"Set Input Colour Space White Target Y", make<SetInputColourSpaceWhiteTargetYCommand>(hdmi, 0.0),
         whiteCustom(QPointF(0.3127, 0.0))},
        {"Set Input Colour Space White Target", make<SetInputColourSpaceWhiteTargetCommand>(hdmi, QPointF(0.30, 0.31)),
         whiteCustom(QPointF(0.30, 0.31))},
        {"Set Input Colour Space White Temperature",
         make<SetInputColourSpaceWhiteTemperatureCommand>(hdmi, static_cast<unsigned short>(5000)),
         with(custom,
              [](Spectrel::Targets &t) {
                  t.whiteMode = WhiteTargets::ColourTemperature;
                  t.temperature = 5000;
                  // A temperature sets three members together: the mode, the number and the white
                  // point derived from it. The point is taken from planckianXy here as well, so
                  // this case checks the link between them and not the formula.
                  t.white = planckianXy(5000);
              })},
    };
}

TEST_F(ColourSpaceCommandsTest, EveryInputTargetCommandCreatesItsEntryAndUndoRemovesIt)
{
    std::vector<CommandRow> rows;
    for (const InputClassCase &c : inputClassCases()) {
        // The expected text is built now and captured by value, since the case it comes from is
        // gone when the rows run after the loop.
        const std::string expected = describe(inputEntry(c.expected));
        rows.push_back({c.text,
                        {},
                        {c.command},
                        pushed(),
                        [expected] {
                            EXPECT_EQ(storedInput(Hdmi1), expected);
                            // The command named HDMI 1 only, so the second input must not gain an
                            // entry.
                            EXPECT_EQ(storedInput(Hdmi2), "no entry");
                        },
                        c.text});
    }
    // Guards against a case lost from the table: one command for the gamut, four for each of the
    // three primaries, four for the white and one for the temperature make 18.
    ASSERT_EQ(rows.size(), 18u);
    runRows(rows);
}

TEST_F(ColourSpaceCommandsTest, InputTargetCommandsMergeRunsOfOneFieldForTheSameInputs)
{
    const VideoInputKeys both{Hdmi1, Hdmi2};
    std::vector<CommandFactory> drag;
    // Imitates a drag with x going from 0.61 to 0.70 in steps of 0.01. After merging, one undo
    // step must hold the last value for both inputs.
    for (int step = 1; step <= 10; ++step)
        drag.push_back(make<SetInputColourSpaceRedTargetXCommand>(both, 0.6 + step / 100.0));
    Spectrel::Targets lastTarget = custom2020(false);
    lastTarget.redMode = RgbTargets::Custom;
    lastTarget.red = QPointF(0.7, 0.292);
    const std::string expectedLast = describe(inputEntry(lastTarget));
    // A run merges only if the command class and the set of inputs are the same. Red x followed by
    // red y stays two steps, and so does a command for HDMI 1 followed by one for both inputs,
    // although the sets overlap.
    runRows({
        {"ten red x steps are one step",
         {},
         drag,
         pushed(1),
         [=] {
             EXPECT_EQ(storedInput(Hdmi1), expectedLast);
             EXPECT_EQ(storedInput(Hdmi2), expectedLast);
         }},
        {"red x then red y",
         {},
         {make<SetInputColourSpaceRedTargetXCommand>(both, 0.6), make<SetInputColourSpaceRedTargetYCommand>(both, 0.3)},
         pushed(2)},
        {"other inputs",
         {},
         {make<SetInputColourSpaceRedTargetXCommand>(VideoInputKeys{Hdmi1}, 0.6),
          make<SetInputColourSpaceRedTargetXCommand>(both, 0.61)},
         pushed(2)},
        // The value the input has already is still a step (and would merge into a run).
        {"red x unchanged",
         [] { editSpectrel([](SpectrelPreset &s) { s.setInput(Hdmi1, Spectrel::defaultInputTargets()); }); },
         {make<SetInputColourSpaceRedTargetXCommand>(VideoInputKeys{Hdmi1}, 0.708)},
         pushed()},
    });
}

TEST_F(ColourSpaceCommandsTest, InputTargetCommandsKeepTheOverrideAndRefuseWhatTheyCannotUse)
{
    // Stores the default targets with the override on. A command that rebuilt the entry from the
    // targets alone would lose the flag and fail the first row.
    const auto overrideOn = [] {
        editSpectrel([](SpectrelPreset &s) { s.setInput(Hdmi1, inputEntry(Spectrel::defaultInputTargets(), true)); });
    };
    Spectrel::Targets red = custom2020(false);
    red.redMode = RgbTargets::Custom;
    red.red = QPointF(0.6, 0.292);
    const std::string redWithOverride = describe(inputEntry(red, true));
    const VideoInputKeys hdmi{Hdmi1};
    // One coordinate that is not finite is enough to refuse a whole point. This also holds for the
    // white, which has no lower bound for y but still has to be finite.
    runRows({
        {"override stays on",
         overrideOn,
         {make<SetInputColourSpaceRedTargetXCommand>(hdmi, 0.6)},
         pushed(),
         [=] { EXPECT_EQ(storedInput(Hdmi1), redWithOverride); }},
        {"no inputs", {}, {make<SetInputColourSpaceRedTargetXCommand>(VideoInputKeys{}, 0.6)}, refused()},
        {"NaN x", {}, {make<SetInputColourSpaceRedTargetXCommand>(hdmi, Nan)}, refused()},
        {"infinite y", {}, {make<SetInputColourSpaceGreenTargetYCommand>(hdmi, -Infinity)}, refused()},
        {"NaN point", {}, {make<SetInputColourSpaceBlueTargetCommand>(hdmi, QPointF(0.1, Nan))}, refused()},
        {"infinite white", {}, {make<SetInputColourSpaceWhiteTargetCommand>(hdmi, QPointF(Infinity, 0.3))}, refused()},
        {"NaN white y", {}, {make<SetInputColourSpaceWhiteTargetYCommand>(hdmi, Nan)}, refused()},
        {"failing redo", {}, {make<SetInputColourSpaceRedTargetXCommand>(hdmi, 0.6)}, failedRedo()},
        {"failing undo", overrideOn, {make<SetInputColourSpaceRedTargetXCommand>(hdmi, 0.6)}, failedUndo()},
    });
}

// The whole target is fixed when the command is built: an edit committed in between is written
// over.
TEST_F(ColourSpaceCommandsTest, RedoWritesTheTargetComputedAtConstruction)
{
    // The command is built while the input has no entry, so its target is worked out from the
    // default. The edit below comes after that on purpose.
    std::unique_ptr<ArchiveCommand> command =
        std::make_unique<SetInputColourSpaceRedTargetXCommand>(VideoInputKeys{Hdmi1}, 0.6);
    Spectrel::Targets green = Spectrel::defaultInputTargets();
    green.gamut = green.greenMode = RgbTargets::Custom;
    green.green = QPointF(0.2, 0.7);
    // Commits a custom green and turns the override on between building and executing the command.
    editSpectrel([&](SpectrelPreset &s) { s.setInput(Hdmi1, inputEntry(green, true)); });

    ASSERT_TRUE(executeCommand(command));
    // Green is expected back at the Rec. 2020 point (0.170, 0.797) instead of the committed (0.2,
    // 0.7). The override is treated differently from the target: it is taken from the entry as it
    // stands at redo.
    Spectrel::Targets red = custom2020(false);
    red.redMode = RgbTargets::Custom;
    red.red = QPointF(0.6, 0.292);
    EXPECT_EQ(storedInput(Hdmi1), describe(inputEntry(red, true))) << "the entry's override is kept";
    harness.stack().undo();
    // Undo returns to the entry found at redo, with its custom green, and not to the state without
    // an entry in which the command was built.
    EXPECT_EQ(storedInput(Hdmi1), describe(inputEntry(green, true)));
}

TEST_F(ColourSpaceCommandsTest, OverrideSwitchActsOnHdmiInputsWithAnEntry)
{
    // HDMI 1 starts with the override on and the other three with it off. This covers an HDMI
    // input that needs no change, one that does, and two inputs that the switch must leave alone.
    const auto entries = [] {
        editSpectrel([](SpectrelPreset &s) {
            s.setInput(Hdmi1, inputEntry(Spectrel::defaultInputTargets(), true));
            s.setInput(Hdmi2, Spectrel::defaultInputTargets());
            s.setInput(Dvi1, Spectrel::defaultInputTargets());
            s.setInput(Sdi1, Spectrel::defaultInputTargets());
        });
    };
    const std::string on = describe(inputEntry(Spectrel::defaultInputTargets(), true));
    const std::string off = describe(Spectrel::defaultInputTargets());
    runRows({
        {"DVI and SDI only",
         entries,
         {make<SetInputOverridesTargetsCommand>(VideoInputKeys{Dvi1, Sdi1}, true)},
         refused()},
        {"one of two HDMI inputs changes",
         entries,
         {make<SetInputOverridesTargetsCommand>(VideoInputKeys{Hdmi1, Hdmi2, Dvi1}, true)},
         pushed(),
         [=] {
             EXPECT_EQ(storedInput(Hdmi1), on);
             EXPECT_EQ(storedInput(Hdmi2), on);
             // The DVI input was named in the command and has an entry, yet it keeps its state
             // while the HDMI inputs take the flag.
             EXPECT_EQ(storedInput(Dvi1), off);
         },
         "Set HDMI InfoFrames Override Colour Space"},
        {"off",
         entries,
         {make<SetInputOverridesTargetsCommand>(VideoInputKeys{Hdmi1, Hdmi2}, false)},
         pushed(),
         [=] { EXPECT_EQ(storedInput(Hdmi1), off); }},
        {"HDMI without an entry", {}, {make<SetInputOverridesTargetsCommand>(VideoInputKeys{Hdmi1}, true)}, refused()},
    });

    // The rows are finished, so the entries are written again before a command is built directly
    // for a look at its contents.
    entries();
    const SetInputOverridesTargetsCommand command(VideoInputKeys{Hdmi1, Hdmi2}, true);
    // HDMI 1 already has the override, so the command records only HDMI 2. An empty record means
    // that there is nothing to do, as in the refused rows above.
    EXPECT_EQ(command.flags(), (std::map<VideoInputKey, int>{{Hdmi2, SetInputOverridesTargetsCommand::On}}));
}

TEST_F(ColourSpaceCommandsTest, InputResetSkipsDefaultEntries)
{
    Spectrel::Targets red = custom2020(false);
    red.redMode = RgbTargets::Custom;
    red.red = QPointF(0.6, 0.292);
    // Gives one entry that equals the default, one that differs by the override alone and one that
    // differs by its red target. The first must be skipped and the other two reset.
    const auto entries = [=] {
        editSpectrel([=](SpectrelPreset &s) {
            s.setInput(Hdmi1, Spectrel::defaultInputTargets());
            s.setInput(Hdmi2, inputEntry(Spectrel::defaultInputTargets(), true));
            s.setInput(Dvi1, inputEntry(red));
        });
    };
    const std::string defaults = describe(Spectrel::defaultInputTargets());
    runRows({
        {"default entries only",
         entries,
         {make<ResetInputColourSpaceToDefaultsCommand>(VideoInputKeys{Hdmi1})},
         refused()},
        {"a default with the override on and a custom target",
         entries,
         {make<ResetInputColourSpaceToDefaultsCommand>(VideoInputKeys{Hdmi1, Hdmi2, Dvi1})},
         pushed(),
         [=] {
             // The override is part of what a reset clears: the targets were the defaults already,
             // and only the flag had to go.
             EXPECT_EQ(storedInput(Hdmi2), defaults);
             EXPECT_EQ(storedInput(Dvi1), defaults);
         },
         "Reset Input Colour Space To Defaults"},
        // Undo removes the explicit default entry again (the harness compares the project).
        {"an input without an entry",
         {},
         {make<ResetInputColourSpaceToDefaultsCommand>(VideoInputKeys{Sdi1})},
         pushed(),
         [=] { EXPECT_EQ(storedInput(Sdi1), defaults); }},
        {"failing", entries, {make<ResetInputColourSpaceToDefaultsCommand>(VideoInputKeys{Dvi1})}, failedRedo()},
    });

    entries();
    // Four inputs lead to three entries. HDMI 2 is included for its override, DVI 1 for its red
    // target and SDI 1 because it has no entry and receives an explicit default one.
    const ResetInputColourSpaceToDefaultsCommand reset(VideoInputKeys{Hdmi1, Hdmi2, Dvi1, Sdi1});
    ASSERT_EQ(reset.entries().size(), 3u) << "HDMI 1 holds the default";
    EXPECT_EQ(reset.entries().count(Hdmi1), 0u);
}

// One target command on a fixture type in use without an entry; it starts from the Match Input
// default and creates an entry with fraction 0.
struct OutputClassCase
{
    std::string text;
    CommandFactory command;
    Spectrel::Targets expected;
};

// Lists each output target command once, with the target expected on a type that had no entry. A
// type command on one primary gives a full standard gamut here, whereas the input command for the
// same change leaves the other two primaries alone.
std::vector<OutputClassCase> outputClassCases()
{
    const FixTemplateKeys used{UsedPanel};
    // Leaving Match Input makes every primary Custom (keeping the stored Rec. 2020 points) and
    // the white D65.
    const auto custom = [](const std::function<void(Spectrel::Targets &)> &change) {
        // All primaries are Custom already in this start target, so the cases below change just a
        // point and no mode.
        Spectrel::Targets t = custom2020(true);
        change(t);
        return t;
    };
    return {
        {"Set Output Colour Space Targets Type", make<SetOutputColourSpaceTargetsTypeCommand>(used, RgbTargets::Custom),
         custom([](Spectrel::Targets &) {})},
        // A primary that leaves Match Input takes the whole target to the new gamut.
        {"Set Output Colour Space Red Target Type",
         make<SetOutputColourSpaceRedTargetTypeCommand>(used, RgbTargets::Rec709),
         standardTargets(RgbTargets::Rec709, Rec709Red, Rec709Green, Rec709Blue)},
        {"Set Output Colour Space Red Target X", make<SetOutputColourSpaceRedTargetXCommand>(used, 0.6),
         custom([](Spectrel::Targets &t) { t.red = QPointF(0.6, 0.292); })},
        {"Set Output Colour Space Red Target Y", make<SetOutputColourSpaceRedTargetYCommand>(used, 0.3),
         custom([](Spectrel::Targets &t) { t.red = QPointF(0.708, 0.3); })},
        {"Set Output Colour Space Red Target", make<SetOutputColourSpaceRedTargetCommand>(used, QPointF(0.65, 0.31)),
         custom([](Spectrel::Targets &t) { t.red = QPointF(0.65, 0.31); })},
        {"Set Output Colour Space Green Target Type",
         make<SetOutputColourSpaceGreenTargetTypeCommand>(used, RgbTargets::DciP3),
         standardTargets(RgbTargets::DciP3, DciP3Red, DciP3Green, DciP3Blue)},
        {"Set Output Colour Space Green Target X", make<SetOutputColourSpaceGreenTargetXCommand>(used, 0.2),
         custom([](Spectrel::Targets &t) { t.green = QPointF(0.2, 0.797); })},
        {"Set Output Colour Space Green Target Y", make<SetOutputColourSpaceGreenTargetYCommand>(used, 0.7),
         custom([](Spectrel::Targets &t) { t.green = QPointF(0.170, 0.7); })},
        {"Set Output Colour Space Green Target",
         make<SetOutputColourSpaceGreenTargetCommand>(used, QPointF(0.21, 0.71)),
         custom([](Spectrel::Targets &t) { t.green = QPointF(0.21, 0.71); })},
        {"Set Output Colour Space Blue Target Type",
         make<SetOutputColourSpaceBlueTargetTypeCommand>(used, RgbTargets::Rec2020),
         standardTargets(RgbTargets::Rec2020, Rec2020Red, Rec2020Green, Rec2020Blue)},
        {"Set Output Colour Space Blue Target X", make<SetOutputColourSpaceBlueTargetXCommand>(used, 0.14),
         custom([](Spectrel::Targets &t) { t.blue = QPointF(0.14, 0.046); })},
        {"Set Output Colour Space Blue Target Y", make<SetOutputColourSpaceBlueTargetYCommand>(used, 0.05),
         custom([](Spectrel::Targets &t) { t.blue = QPointF(0.131, 0.05); })},
        {"Set Output Colour Space Blue Target", make<SetOutputColourSpaceBlueTargetCommand>(used, QPointF(0.15, 0.05)),
         custom([](Spectrel::Targets &t) { t.blue = QPointF(0.15, 0.05); })},
    };
}

TEST_F(ColourSpaceCommandsTest, EveryOutputTargetCommandCreatesItsEntryAndUndoRemovesIt)
{
    std::vector<CommandRow> rows;
    for (const OutputClassCase &c : outputClassCases()) {
        // A created entry has fraction 0, the default of outputEntry, so the text also checks that
        // the command does not invent another value.
        const std::string expected = describe(outputEntry(c.expected));
        rows.push_back({c.text,
                        {},
                        {c.command},
                        pushed(),
                        [expected] {
                            EXPECT_EQ(storedOutput(UsedPanel), expected);
                            // The second type is in use as well, so its lack of an entry shows
                            // that the command writes the types it was given and not each type in
                            // use.
                            EXPECT_EQ(storedOutput(OtherUsedPanel), "no entry");
                        },
                        c.text});
    }
    // Outputs have one command for the gamut and four for each primary, which makes 13. The table
    // holds no commands for the white.
    ASSERT_EQ(rows.size(), 13u);
    runRows(rows);
}

TEST_F(ColourSpaceCommandsTest, OutputTargetCommandsWriteOnlyTypesInUse)
{
    const FixTemplateKeys both{UsedPanel, OtherUsedPanel};
    std::vector<CommandFactory> drag;
    // The same drag as for the inputs, from 0.61 to 0.70 on both types, which must end as a single
    // undo step.
    for (int step = 1; step <= 10; ++step)
        drag.push_back(make<SetOutputColourSpaceRedTargetXCommand>(both, 0.6 + step / 100.0));
    Spectrel::Targets red = custom2020(true);
    red.red = QPointF(0.6, 0.292);
    // The expected entry combines the new red with the fraction of 40 from the setup: a target
    // command must carry an existing fraction over.
    const std::string redWithFraction = describe(outputEntry(red, 40));
    // A type that no fixture uses is passed over without a refusal, so even a command with nothing
    // but such types leaves an undo step that writes no entry. An empty set of types is refused.
    runRows({
        {"a type no fixture uses",
         {},
         {make<SetOutputColourSpaceRedTargetXCommand>(FixTemplateKeys{UnusedPanel}, 0.6)},
         pushed(),
         [] { EXPECT_EQ(storedOutput(UnusedPanel), "no entry"); }},
        {"used and unused",
         {},
         {make<SetOutputColourSpaceRedTargetXCommand>(FixTemplateKeys{UsedPanel, UnusedPanel}, 0.6)},
         pushed(),
         [] {
             EXPECT_NE(storedOutput(UsedPanel), "no entry");
             // The unused type is dropped on its own and does not keep the used one from being
             // written.
             EXPECT_EQ(storedOutput(UnusedPanel), "no entry");
         }},
        {"the fraction stays",
         [] {
             editSpectrel(
                 [](SpectrelPreset &s) { s.setOutput(UsedPanel, outputEntry(Spectrel::defaultOutputTargets(), 40)); });
         },
         {make<SetOutputColourSpaceRedTargetXCommand>(FixTemplateKeys{UsedPanel}, 0.6)},
         pushed(),
         [=] { EXPECT_EQ(storedOutput(UsedPanel), redWithFraction); }},
        {"ten steps are one", {}, drag, pushed(1)},
        {"no types", {}, {make<SetOutputColourSpaceRedTargetXCommand>(FixTemplateKeys{}, 0.6)}, refused()},
        {"NaN", {}, {make<SetOutputColourSpaceGreenTargetXCommand>(both, Nan)}, refused()},
        {"infinite point", {}, {make<SetOutputColourSpaceBlueTargetCommand>(both, QPointF(0.1, Infinity))}, refused()},
        {"failing", {}, {make<SetOutputColourSpaceRedTargetXCommand>(both, 0.6)}, failedUndo()},
    });
}

TEST_F(ColourSpaceCommandsTest, TheTrackerIsReadNotWritten)
{
    std::unique_ptr<ArchiveCommand> command =
        std::make_unique<SetOutputColourSpaceRedTargetXCommand>(FixTemplateKeys{UsedPanel}, 0.6);
    // The sequence number stands for the tracker's committed state. It must be the same after
    // execute, undo and redo, because the command looks up the template indexes without opening
    // the tracker for editing.
    const uint32_t before = Archive::getObject(fixtureUsageTrackerRef).sequence();
    ASSERT_TRUE(executeCommand(command));
    harness.stack().undo();
    harness.stack().redo();
    EXPECT_EQ(Archive::getObject(fixtureUsageTrackerRef).sequence(), before);
}

TEST_F(ColourSpaceCommandsTest, LumaOnlyFraction)
{
    // Starts the two types at 40 and 10, so setting 40 changes the second one only. The step is
    // still pushed, since one real change is enough.
    const auto oneAt40 = [] {
        editSpectrel([](SpectrelPreset &s) {
            s.setOutput(UsedPanel, outputEntry(Spectrel::defaultOutputTargets(), 40));
            s.setOutput(OtherUsedPanel, outputEntry(Spectrel::defaultOutputTargets(), 10));
        });
    };
    // Default targets with a fraction of 40 are also what a type without an entry must receive:
    // the command creates the entry and leaves the targets at Match Input.
    const std::string at40 = describe(outputEntry(Spectrel::defaultOutputTargets(), 40));
    const FixTemplateKeys both{UsedPanel, OtherUsedPanel};
    // Fractions merge when the set of types is the same: 20, 30 and 40 on both types leave one
    // step ending at 40. A following command for UsedPanel alone starts a new step.
    runRows({
        {"one of two has it already",
         oneAt40,
         {make<SetSpectrelLumaOnlyFractionCommand>(both, static_cast<unsigned char>(40))},
         pushed(),
         [=] {
             EXPECT_EQ(storedOutput(UsedPanel), at40);
             EXPECT_EQ(storedOutput(OtherUsedPanel), at40);
         },
         "Set Spectrel Luma Only Fraction"},
        // Any type, in use or not; undo removes the entry again.
        {"a type without an entry",
         {},
         {make<SetSpectrelLumaOnlyFractionCommand>(FixTemplateKeys{UnusedPanel}, static_cast<unsigned char>(40))},
         pushed(),
         [=] { EXPECT_EQ(storedOutput(UnusedPanel), at40); }},
        {"nothing changes",
         oneAt40,
         {make<SetSpectrelLumaOnlyFractionCommand>(FixTemplateKeys{UsedPanel}, static_cast<unsigned char>(40))},
         refused()},
        {"successive fractions merge",
         oneAt40,
         {make<SetSpectrelLumaOnlyFractionCommand>(both, static_cast<unsigned char>(20)),
          make<SetSpectrelLumaOnlyFractionCommand>(both, static_cast<unsigned char>(30)),
          make<SetSpectrelLumaOnlyFractionCommand>(both, static_cast<unsigned char>(40))},
         pushed(1),
         [=] { EXPECT_EQ(storedOutput(OtherUsedPanel), at40); }},
        {"other types do not merge",
         oneAt40,
         {make<SetSpectrelLumaOnlyFractionCommand>(both, static_cast<unsigned char>(20)),
          make<SetSpectrelLumaOnlyFractionCommand>(FixTemplateKeys{UsedPanel}, static_cast<unsigned char>(30))},
         pushed(2)},
        {"failing", {}, {make<SetSpectrelLumaOnlyFractionCommand>(both, static_cast<unsigned char>(5))}, failedUndo()},
    });
}

TEST_F(ColourSpaceCommandsTest, OutputResetRemovesEntriesThatDifferFromTheDefault)
{
    Spectrel::Targets red = custom2020(true);
    red.red = QPointF(0.6, 0.292);
    // One entry equals the default and the other differs in its red point and its fraction. The
    // unused type has no entry at all.
    const auto entries = [=] {
        editSpectrel([=](SpectrelPreset &s) {
            s.setOutput(UsedPanel, Spectrel::defaultOutputTargets());
            s.setOutput(OtherUsedPanel, outputEntry(red, 25));
        });
    };
    runRows({
        // Pushed although it changes nothing.
        {"default entries only",
         entries,
         {make<ResetOutputColourSpaceToDefaultsCommand>(FixTemplateKeys{UsedPanel, UnusedPanel})},
         pushed(),
         [] { EXPECT_NE(storedOutput(UsedPanel), "no entry"); },
         "Reset Output Colour Space To Defaults"},
        // Undo puts the custom entry back with its fraction (the harness compares the project).
        {"a custom entry",
         entries,
         {make<ResetOutputColourSpaceToDefaultsCommand>(FixTemplateKeys{UsedPanel, OtherUsedPanel})},
         pushed(),
         [] {
             // Output resets delete the entry, unlike input resets, which store an explicit
             // default. The default entry of UsedPanel remains because it does not differ from
             // what a reset would mean.
             EXPECT_EQ(storedOutput(OtherUsedPanel), "no entry");
             EXPECT_NE(storedOutput(UsedPanel), "no entry");
         }},
        {"failing",
         entries,
         {make<ResetOutputColourSpaceToDefaultsCommand>(FixTemplateKeys{OtherUsedPanel})},
         failedUndo()},
    });
}

// Without the current preset's SpectrelPreset (a damaged or foreign file) every command is
// refused silently and nothing is touched.
class MissingSpectrelPresetTest : public CommandHarnessTest
{
protected:
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override
    {
        auto project = std::make_unique<object_test::ProjectTestDatabase>();
        // The preset exists but never receives a SpectrelPreset, so the commands must check for it
        // after finding the preset. The helpers that read or edit stored entries cannot be used
        // with this project, as they dereference it unchecked.
        project->add(PRESET_ARRAY_ID, std::make_unique<Preset>(), editPresetRef.objectId);
        return project;
    }
};

TEST_F(MissingSpectrelPresetTest, EveryCommandIsRefused)
{
    const VideoInputKeys hdmi{Hdmi1};
    const FixTemplateKeys used{UsedPanel};
    // Takes one command from each family: targets, override and reset for inputs, and targets,
    // fraction and reset for outputs. None of them expects a message.
    runRows({
        {"input target", {}, {make<SetInputColourSpaceRedTargetXCommand>(hdmi, 0.6)}, refused()},
        {"override", {}, {make<SetInputOverridesTargetsCommand>(hdmi, true)}, refused()},
        {"input reset", {}, {make<ResetInputColourSpaceToDefaultsCommand>(hdmi)}, refused()},
        {"output target", {}, {make<SetOutputColourSpaceRedTargetXCommand>(used, 0.6)}, refused()},
        {"fraction", {}, {make<SetSpectrelLumaOnlyFractionCommand>(used, static_cast<unsigned char>(4))}, refused()},
        {"output reset", {}, {make<ResetOutputColourSpaceToDefaultsCommand>(used)}, refused()},
    });
}

TEST_F(ColourSpaceCommandsTest, UndoTextsTakeTheNewLanguage)
{
    std::vector<std::pair<std::unique_ptr<ArchiveCommand>, std::string>> commands;
    // The factories are called directly and the commands are never executed here. Some would be
    // refused in this project, such as the override switch on an input without an entry, but a
    // text is needed from the moment a command is built.
    for (const InputClassCase &c : inputClassCases())
        commands.emplace_back(c.command(nullptr), c.text);
    for (const OutputClassCase &c : outputClassCases())
        commands.emplace_back(c.command(nullptr), c.text);
    commands.emplace_back(std::make_unique<SetInputOverridesTargetsCommand>(VideoInputKeys{Hdmi1}, true),
                          "Set HDMI InfoFrames Override Colour Space");
    commands.emplace_back(std::make_unique<ResetInputColourSpaceToDefaultsCommand>(VideoInputKeys{Hdmi1}),
                          "Reset Input Colour Space To Defaults");
    commands.emplace_back(std::make_unique<SetSpectrelLumaOnlyFractionCommand>(FixTemplateKeys{UsedPanel}, 1),
                          "Set Spectrel Luma Only Fraction");
    commands.emplace_back(std::make_unique<ResetOutputColourSpaceToDefaultsCommand>(FixTemplateKeys{UsedPanel}),
                          "Reset Output Colour Space To Defaults");
    // Receives 35 commands, made up of 18 for input targets, 13 for output targets and the 4 added
    // singly, each paired with its source text. A new command class has to be added to this list
    // to have its text checked.
    expectRetranslated(commands);
}

} // namespace
} // namespace colour_space_commands_test
