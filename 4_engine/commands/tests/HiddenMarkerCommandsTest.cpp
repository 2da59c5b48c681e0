/*
 * Runs the hidden marker commands on the small project: parameter edits, the per-group override
 * switch, resets, and the factories that build and execute them. The state lives in one
 * VideoProperties object, with a global parameter set and override sets keyed by group id. Tests
 * that need overrides commit them with editVideo, outside the undo stack, then run commands and
 * read the result through committedVideo or groupGain. Row tests leave undo and redo to the
 * harness, while the single tests drive the stack by hand, for instance to change the project
 * between redo and undo.
 */
#include "commands/HiddenMarkerCommands.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace hidden_marker_commands_test {

using namespace command_test;
using Field = HiddenMarkerParamSelector::Field;
using S = HiddenMarkerParamSelector;

constexpr char EditText[] = "Edit Hidden Markers";
// A provider instead of a fixed string lets a command ask for its text again after a change of
// language. The parameter rows share this one, so the text is not what keeps two of their commands
// from merging.
const ArchiveCommand::TextProvider text = [] { return QString::fromLatin1(EditText); };

// Returns a copy, so the handle can go on return and the caller compares values from one state.
VideoProperties committedVideo()
{
    const Archive::ConstObjectPtr holder = Archive::getObject(videoPropertiesRef);
    return *holder.as<VideoProperties>();
}

// Commits a change without a command, so the undo stack gets no entry. Tests use it to set a
// starting state and to play an edit that comes from elsewhere between two steps of the stack.
void editVideo(const std::function<void(VideoProperties &)> &change)
{
    commitEdit([&] {
        const Archive::ObjectPtr holder = Archive::editObject(videoPropertiesRef);
        change(*holder.as<VideoProperties>());
    });
}

// Overrides for groups 1 and 2 with marker gains 11 and 12 and a global gain of 10.
std::function<void()> twoOverrides()
{
    return [] {
        // Indexing with [] creates the entry for a group that has none, which is how groups 1 and
        // 2 get their overrides. As the three gains differ, an edit written to the wrong set shows
        // in the value read back.
        editVideo([](VideoProperties &video) {
            video.hiddenMarkers.redSpy.markerGain = 10;
            video.hiddenMarkerOverrides[1].redSpy.markerGain = 11;
            video.hiddenMarkerOverrides[2].redSpy.markerGain = 12;
        });
    };
}

// The group must have an override, since at() throws for a missing key. Where the override may be
// gone, tests look at count() instead.
int groupGain(quint32 groupId)
{
    return committedVideo().hiddenMarkerOverrides.at(groupId).redSpy.markerGain;
}

using IntCommand = SetHiddenMarkerParamCommand<int>;
// Names the field alone. Whether the global set or some group sets are meant comes from the id set
// passed to the command, or its absence.
const S redSpyGain = S::redSpy(Field::MarkerGain);

class HiddenMarkerCommandsTest : public CommandHarnessTest
{ };

// An empty group set means no groups and is not another way to name the global set, which is why
// its row is refused although 50 differs from the stored 10.
TEST_F(HiddenMarkerCommandsTest, ParameterEditsAndTheirMerges)
{
    // twoOverrides() returns a function, hence the second pair of parentheses that runs it. Group
    // 3 is added on top with gain 13.
    const auto threeOverrides = [] {
        twoOverrides()();
        editVideo([](VideoProperties &video) { video.hiddenMarkerOverrides[3].redSpy.markerGain = 13; });
    };
    // An edit is pushed as soon as one addressed set would change: with groups {1, 2} and value
    // 12, group 2 already holds 12 but group 1 holds 11. Two edits merge if they have the same
    // selector and the same kind of target, global or group; otherwise they stay two entries.
    runRows({
        {"global edit",
         twoOverrides(),
         {make<IntCommand>(text, 50, redSpyGain)},
         pushed(),
         [] {
             EXPECT_EQ(committedVideo().hiddenMarkers.redSpy.markerGain, 50);
             EXPECT_EQ(groupGain(1), 11);
         },
         std::string(EditText)},
        {"the value already in place", twoOverrides(), {make<IntCommand>(text, 10, redSpyGain)}, refused()},
        {"groups without an override",
         twoOverrides(),
         {make<IntCommand>(text, idSet({4, 5}), 50, redSpyGain)},
         refused()},
        {"an empty group set", twoOverrides(), {make<IntCommand>(text, Bitvector(), 50, redSpyGain)}, refused()},
        {"only the groups with an override change",
         twoOverrides(),
         {make<IntCommand>(text, idSet({2, 4}), 50, redSpyGain)},
         pushed(),
         [] {
             // The command names {2, 4}. Group 1 is not among them and keeps 11, group 2 takes 50,
             // and group 4 has no override, so it is passed over and not given one.
             EXPECT_EQ(groupGain(1), 11);
             EXPECT_EQ(groupGain(2), 50);
             EXPECT_EQ(committedVideo().hiddenMarkerOverrides.count(4), 0u);
         }},
        {"one differing target is enough",
         twoOverrides(),
         {make<IntCommand>(text, idSet({1, 2}), 12, redSpyGain)},
         pushed(),
         [] { EXPECT_EQ(groupGain(1), 12); }},
        {"groups {1, 2} then {2, 3} merge",
         threeOverrides,
         {make<IntCommand>(text, idSet({1, 2}), 50, redSpyGain), make<IntCommand>(text, idSet({2, 3}), 60, redSpyGain)},
         pushed(1),
         [] {
             // The merged entry covers both group sets. Group 1 was in the first edit and keeps
             // 50, group 2 was in both and shows the later 60, group 3 was in the second. Undoing
             // that one entry has to bring back 11, 12 and 13.
             EXPECT_EQ(groupGain(1), 50);
             EXPECT_EQ(groupGain(2), 60);
             EXPECT_EQ(groupGain(3), 60);
         }},
        {"two global edits merge",
         twoOverrides(),
         {make<IntCommand>(text, 50, redSpyGain), make<IntCommand>(text, 60, redSpyGain)},
         pushed(1),
         [] { EXPECT_EQ(committedVideo().hiddenMarkers.redSpy.markerGain, 60); }},
        {"a global then a group edit do not merge",
         twoOverrides(),
         {make<IntCommand>(text, 50, redSpyGain), make<IntCommand>(text, idSet({1}), 60, redSpyGain)},
         pushed(2)},
        {"Red then Green do not merge",
         {},
         {make<IntCommand>(text, 50, S::starTracker(Colour::Red, Field::MarkerGain)),
          make<IntCommand>(text, 60, S::starTracker(Colour::Green, Field::MarkerGain))},
         pushed(2),
         [] {
             // Red is index 0, Green 1 and Blue 2. Both edits address the same field but different
             // elements, so merging them would lose one of the targets.
             EXPECT_EQ(committedVideo().hiddenMarkers.starTracker[0].markerGain, 50);
             EXPECT_EQ(committedVideo().hiddenMarkers.starTracker[1].markerGain, 60);
         }},
        {"size and gain of RedSpy do not merge",
         {},
         {make<IntCommand>(text, 50, redSpyGain), make<IntCommand>(text, 60, S::redSpy(Field::MarkerSize))},
         pushed(2)},
        {"a custom colour gain",
         {},
         {make<IntCommand>(text, 7, S::customGain(Colour::Blue))},
         pushed(),
         [] { EXPECT_EQ(committedVideo().hiddenMarkers.customMarkerColourGain[2], 7); }},
        {"a stored NaN never equals",
         [] {
             // NaN compares unequal even to itself, so the usual refusal of a value already in
             // place does not apply and the command is pushed.
             editVideo([](VideoProperties &video) {
                 video.hiddenMarkers.redSpy.trackerDistance = std::numeric_limits<double>::quiet_NaN();
             });
         },
         {make<SetHiddenMarkerParamCommand<double>>(text, std::numeric_limits<double>::quiet_NaN(),
                                                    S::redSpy(Field::TrackerDistance))},
         pushed()},
        {"output frames of another bit count",
         {},
         {make<SetHiddenMarkerParamCommand<Bitvector>>(text, makeBitvector(8, 0), S::set(Field::OutputFrames))},
         pushed(),
         [] { EXPECT_EQ(committedVideo().hiddenMarkers.outputFrames.size(), 8u); }},
        {"a flag of the set",
         {},
         {make<SetHiddenMarkerParamCommand<bool>>(text, false, S::set(Field::ClosedShutterMarkers))},
         pushed(),
         [] { EXPECT_FALSE(committedVideo().hiddenMarkers.closedShutterMarkers); }},
        {"a seed of a StarTracker colour",
         {},
         {make<SetHiddenMarkerParamCommand<unsigned short>>(text, 7, S::starTracker(Colour::Blue, Field::MarkerSeed))},
         pushed(),
         [] { EXPECT_EQ(committedVideo().hiddenMarkers.starTracker[2].markerSeed, 7); }},
        {"a selector of another type addresses nothing",
         {},
         {make<SetHiddenMarkerParamCommand<bool>>(text, true, S::redSpy(Field::MarkerGain))},
         refused()},
        {"a failing group edit", twoOverrides(), {make<IntCommand>(text, idSet({1, 2}), 50, redSpyGain)}, failedRedo()},
        {"a failing undo", twoOverrides(), {make<IntCommand>(text, 50, redSpyGain)}, failedUndo()},
    });
}

// An undo may find fewer targets than the redo had. It restores those that are left and holds on
// to the replaced values of the others.
TEST_F(HiddenMarkerCommandsTest, AnOverrideRemovedBetweenRedoAndUndoKeepsItsEntry)
{
    twoOverrides()();
    // Writes 50 to both groups, while the command keeps the replaced 11 and 12.
    EXPECT_TRUE(HiddenMarker::Command::overrideRedSpyMarkerGain(idSet({1, 2}), 50));
    editVideo([](VideoProperties &video) { video.hiddenMarkerOverrides.erase(2); });
    harness.stack().undo();
    // Group 1 gets its old gain back. Group 2 must stay without an override: creating one just to
    // hold the old value would switch the override on again.
    EXPECT_EQ(groupGain(1), 11);
    EXPECT_EQ(committedVideo().hiddenMarkerOverrides.count(2), 0u);
    // The set-up edits left no entry, so index 0 is the gain edit. The cast to the concrete type
    // is needed to reach values().
    const auto *command = dynamic_cast<const IntCommand *>(harness.stack().command(0));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->values().at(2), 12) << "the value it replaced, kept for when the override returns";
}

// A reset is pushed even when it finds nothing to change, as the rows with the default set and
// without overrides show. A switch is refused in that case.
TEST_F(HiddenMarkerCommandsTest, OverrideSwitchAndReset)
{
    using Switch = HiddenMarkerOverrideEnabledCommand;
    using Reset = ResetHiddenMarkerControlsCommand;
    // The switch acts on the groups whose state would change. Turning on {2, 5} gives group 5 a
    // copy of the global set and leaves group 2 with its gain of 12, which a fresh copy would
    // overwrite with 10. If no group is left, as with id 200 past the capacity, the command is
    // refused.
    runRows({
        {"switching on copies the global set",
         twoOverrides(),
         {make<Switch>(idSet({5}), true)},
         pushed(),
         [] {
             const VideoProperties video = committedVideo();
             EXPECT_TRUE(video.hiddenMarkerOverrides.at(5) == video.hiddenMarkers);
         },
         std::string("Enable Hidden Markers Override")},
        {"only the group without an override changes",
         twoOverrides(),
         {make<Switch>(idSet({2, 5}), true)},
         pushed(),
         [] { EXPECT_EQ(groupGain(2), 12); }},
        {"all already on", twoOverrides(), {make<Switch>(idSet({1, 2}), true)}, refused()},
        {"off where none is on", twoOverrides(), {make<Switch>(idSet({5}), false)}, refused()},
        {"groups past the capacity are dropped", {}, {make<Switch>(idSet({200}), true)}, refused()},
        {"switching off",
         twoOverrides(),
         {make<Switch>(idSet({1}), false)},
         pushed(),
         [] { EXPECT_EQ(committedVideo().hiddenMarkerOverrides.count(1), 0u); },
         std::string("Disable Hidden Markers Override")},
        {"two switch-ons merge", {}, {make<Switch>(idSet({5}), true), make<Switch>(idSet({6}), true)}, pushed(1)},
        {"a switch-on and a switch-off do not",
         twoOverrides(),
         {make<Switch>(idSet({5}), true), make<Switch>(idSet({1}), false)},
         pushed(2)},
        {"a failing switch", twoOverrides(), {make<Switch>(idSet({1}), false)}, failedRedo()},
        {"a global reset of the default set is still pushed",
         {},
         {make<Reset>()},
         pushed(),
         [] { EXPECT_TRUE(committedVideo().hiddenMarkers == HiddenMarkerParameters()); },
         std::string("Reset Hidden Markers Controls")},
        {"a group reset gives the default set",
         twoOverrides(),
         {make<Reset>(idSet({1, 5}))},
         pushed(),
         [] {
             const VideoProperties video = committedVideo();
             // A group reset writes default parameters, not a copy of the global set, whose gain
             // stays at 10. Group 5 has no override and does not receive one from the reset.
             EXPECT_TRUE(video.hiddenMarkerOverrides.at(1) == HiddenMarkerParameters());
             EXPECT_EQ(video.hiddenMarkers.redSpy.markerGain, 10);
             EXPECT_EQ(video.hiddenMarkerOverrides.count(5), 0u);
         },
         std::string("Reset Override Hidden Markers Controls")},
        {"a group reset without overrides is pushed", {}, {make<Reset>(idSet({1}))}, pushed()},
        {"two global resets merge", twoOverrides(), {make<Reset>(), make<Reset>()}, pushed(1)},
        {"a global and a group reset do not", twoOverrides(), {make<Reset>(), make<Reset>(idSet({1}))}, pushed(2)},
        {"dropping and restoring the overrides of deleted groups",
         twoOverrides(),
         {once(std::make_unique<EditStepCommand>(
             [] {
                 // Drop and restore run within one step. The record returned by the drop is what
                 // the revert needs to bring back the gains 11 and 12. As the step ends where it
                 // began, its undo function is empty.
                 const HiddenMarkerOverrideChange record = HiddenMarker::setGroupOverridesEnabled(idSet({1, 2}), false);
                 // Reads through editObject because the step is still open and the check has to
                 // see the state not yet committed.
                 const Archive::ObjectPtr holder = Archive::editObject(videoPropertiesRef);
                 EXPECT_TRUE(holder.as<VideoProperties>()->hiddenMarkerOverrides.empty());
                 HiddenMarker::revertGroupOverrides(record);
             },
             [] {}))},
         pushed(),
         [] {
             EXPECT_EQ(groupGain(1), 11);
             EXPECT_EQ(groupGain(2), 12);
         }},
    });
}

TEST_F(HiddenMarkerCommandsTest, UndoOfASwitchOnKeepsTheEditsForTheNextRedo)
{
    EXPECT_TRUE(HiddenMarker::Command::overrideEnabled(idSet({5}), true));
    // An edit that is not undone before the switch is (another session's, or a later merge).
    editVideo([](VideoProperties &video) { video.hiddenMarkerOverrides[5].redSpy.markerGain = 77; });
    // The undo takes out the override as it stands now, gain 77 included, and the command keeps
    // it. The redo puts that set back; copying the global set again would lose the 77.
    harness.stack().undo();
    EXPECT_EQ(committedVideo().hiddenMarkerOverrides.count(5), 0u);
    harness.stack().redo();
    EXPECT_EQ(groupGain(5), 77) << "the set taken out by the undo, with its edit";
}

TEST_F(HiddenMarkerCommandsTest, FactoriesTextsAndRefusals)
{
    namespace C = HiddenMarker::Command;
    // index() is the position of the next command to redo, so the entry before it is the one
    // executed last. Call this after at least one command was pushed.
    const auto lastText = [this] { return harness.stack().text(harness.stack().index() - 1).toStdString(); };

    // The text depends on the content: a name without data counts as clearing, and so does data
    // without a name in the override call further down.
    EXPECT_TRUE(C::setImageFile({QStringLiteral("a.png"), QByteArray()}));
    EXPECT_EQ(lastText(), "Clear custom markers image file");
    harness.stack().clear();
    EXPECT_TRUE(C::setImageFile({QStringLiteral("b.png"), QByteArray("x")}));
    EXPECT_EQ(lastText(), "Set custom markers image file");
    // The group edits below need this override, because groups without one are passed over.
    // Clearing the stack later drops the entries but leaves the override in the project.
    EXPECT_TRUE(C::overrideEnabled(idSet({1}), true));
    EXPECT_TRUE(C::overrideImageFile(idSet({1}), {QString(), QByteArray("x")}));
    EXPECT_EQ(lastText(), "Override clear custom Markers image file");
    harness.stack().clear();
    EXPECT_TRUE(C::setStarTrackerColourMarkerGain(Colour::Blue, 5));
    EXPECT_EQ(lastText(), "Set StarTracker Blue Marker Gain");
    EXPECT_TRUE(C::overrideCustomMarkerColourGain(idSet({1}), Colour::Green, 5));
    EXPECT_EQ(lastText(), "Override Custom Green Marker Gain");

    harness.stack().clear();
    // Taken right after the clear, so the value is 0, and the refused calls that follow must leave
    // it there.
    const int entries = harness.stack().count();
    EXPECT_FALSE(C::overrideBackgroundGain(Bitvector(), 5));
    EXPECT_FALSE(C::setMarkersMode(HiddenMarker::MarkersMode::None)) << "already stored";
    // The tests store per-colour values for Red, Green and Blue, at indexes 0 to 2. These other
    // values, two of them outside the named colours, must be refused before one is used as an
    // index.
    for (Colour colour : {Colour::Fourth, Colour::Global, Colour::Invalid, Colour(-3), Colour(3000)}) {
        EXPECT_FALSE(C::setStarTrackerColourMarkerGain(colour, 5));
        EXPECT_FALSE(C::overrideStarTrackerColourMarkerSeed(idSet({1}), colour, 5));
        EXPECT_FALSE(C::setCustomMarkerColourGain(colour, 5));
    }
    // The factories turn away NaN and both infinities for global and group targets. The command
    // class itself accepts a NaN, as its row above shows, so a command built directly does not get
    // this check.
    for (double distance : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(C::setRedSpyTrackerDistance(distance));
        EXPECT_FALSE(C::overrideRedSpyTrackerDistance(idSet({1}), distance));
        EXPECT_FALSE(C::setStarTrackerColourTrackerDistance(Colour::Red, distance));
        EXPECT_FALSE(C::overrideStarTrackerColourTrackerDistance(idSet({1}), Colour::Red, distance));
    }
    EXPECT_EQ(harness.stack().count(), entries) << "nothing refused was pushed";
    // The count alone would miss a value written without an entry, so the stored distance is
    // checked too.
    EXPECT_TRUE(committedVideo().hiddenMarkers.redSpy.trackerDistance == 5.0);

    EXPECT_TRUE(C::setRedSpyMarkerGain(1));
    EXPECT_TRUE(C::setRedSpyMarkerGain(2));
    EXPECT_EQ(harness.stack().count(), entries + 1) << "two gain edits in a row are one step";
    EXPECT_EQ(lastText(), "Set RedSpy Marker Gain");
    EXPECT_TRUE(C::setRedSpyTrackerDistance(7.5));
    EXPECT_EQ(committedVideo().hiddenMarkers.redSpy.trackerDistance, 7.5);
}

// The colour name is translated again with the text after a change of language.
TEST_F(HiddenMarkerCommandsTest, AColourFactoryTextTakesTheNewLanguage)
{
    // The translation file is compiled during the test, which takes this tool; where it is
    // missing, the test is skipped and does not fail.
    if (QStandardPaths::findExecutable(QStringLiteral("lrelease")).isEmpty())
        GTEST_SKIP() << "lrelease (qttools5-dev-tools) is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The result lies in the temporary folder, which is deleted together with the folder object,
    // so that object has to outlive the use of the file.
    const QString qm = buildTestTranslation(QStringLiteral(COMMANDS_TEST_TRANSLATION), folder.path());
    ASSERT_FALSE(qm.isEmpty());

    ASSERT_TRUE(HiddenMarker::Command::setStarTrackerColourMarkerGain(Colour::Blue, 5));
    // The stack hands out const commands, while retranslate changes the stored text.
    auto *command = const_cast<ArchiveCommand *>(dynamic_cast<const ArchiveCommand *>(harness.stack().command(0)));
    ASSERT_NE(command, nullptr);
    QTranslator translator;
    ASSERT_TRUE(translator.load(qm));
    QCoreApplication::installTranslator(&translator);
    // Installing a translator leaves a text that is already built as it was; retranslate builds it
    // anew. The sentence and the colour name both have to change, so a factory that kept the
    // finished word Blue would fail here.
    command->retranslate();
    EXPECT_EQ(command->text().toStdString(), "StarTracker-Markerverstärkung Blau setzen");
    // Without the translator the next retranslate has to return to the source text. Removing it
    // also keeps the German texts out of later tests.
    QCoreApplication::removeTranslator(&translator);
    command->retranslate();
    EXPECT_EQ(command->text().toStdString(), "Set StarTracker Blue Marker Gain");
}

} // namespace hidden_marker_commands_test
