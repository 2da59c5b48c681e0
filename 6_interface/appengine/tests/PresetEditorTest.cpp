/*
 * Checks how the preset editor buffers edits and when it turns them into undo commands. In the
 * fixture tests a recording executor catches the commands without running them, so the project
 * keeps the values it was set up with. A gated edit goes out 250 ms after its first call on a
 * manual clock, or sooner when another kind, subject or selection takes over. The final test uses
 * the real executor instead, to see where override edits land. The executor is global state and
 * must be installed before the editor commits anything.
 */
#include "appengine/tools/PresetEditor.h"

#include "appengine/notifications/NotificationController.h"
#include "commands/ColourParameterCommands.h"
#include "commands/ColourReplaceCommands.h"
#include "commands/VideoInputCommands.h"
#include "commands/tests/CommandHarness.h"
#include "zentavo_objects/ActiveAreaPreset.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include "os/threads/WaitClock.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QUndoCommand>

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace preset_editor_test {

using namespace command_test;

// Takes every command without running it and records its class, its merge key where it has one,
// refuses while `refuse` is set.
class RecordingExecutor : public CommandExecutor
{
public:
    // The earlier global executor is kept here and put back by the destructor, so nested
    // replacements have to end in the reverse order of their start. Otherwise a destroyed executor
    // could become the global one again.
    RecordingExecutor() : m_previous(CommandExecutor::instance()) { CommandExecutor::setInstance(this); }
    ~RecordingExecutor() override { CommandExecutor::setInstance(m_previous); }

    bool executeCommand(std::unique_ptr<ArchiveCommand> &command) override
    {
        // Ownership moves to a QUndoCommand pointer so that both entry points share one recording
        // path. On success executeUndoCommand has emptied it, and the caller's pointer stays null.
        std::unique_ptr<QUndoCommand> taken(command.release());
        const bool pushed = executeUndoCommand(taken);
        // After a refusal the command is still held in taken, so it goes back to the caller, who
        // owns it again. The downcast is valid because the pointer came from an ArchiveCommand a
        // few lines above.
        if (!pushed)
            command.reset(static_cast<ArchiveCommand *>(taken.release()));
        return pushed;
    }
    bool executeUndoCommand(std::unique_ptr<QUndoCommand> &command) override
    {
        int status = 0;
        // The demangler allocates its result with malloc and returns null on failure. That is why
        // the buffer is released with free, which accepts null, and why the raw type name serves
        // as the fallback.
        char *name = abi::__cxa_demangle(typeid(*command).name(), nullptr, nullptr, &status);
        classes.emplace_back(name ? name : typeid(*command).name());
        std::free(name);
        // The name is recorded before this check, so classes also counts refused attempts, while
        // commands holds accepted ones only. The refusal test relies on that count.
        if (refuse)
            return false;
        // The command is stored without calling its redo, so the archive does not change. Keeping
        // it alive lets a test look at its merge key or type later.
        commands.push_back(std::move(command));
        return true;
    }
    std::shared_ptr<const PlatformDefinition> platformDefinition() const override { return {}; }

    // This list and commands line up by index only while nothing is refused and both are cleared
    // together. Several tests clear just one of them, so an index into one must not be used for
    // the other afterwards.
    std::vector<std::string> classes;
    std::vector<std::unique_ptr<QUndoCommand>> commands;
    bool refuse = false;

private:
    // Not owned; it is only remembered for the destructor.
    CommandExecutor *m_previous;
};

const VideoInputKey Dvi{VideoInputKey::Dvi, 0};

// The small project with `inputs` video inputs (DVI 0, then SDI 0, 1, ...), the edit preset on DVI 0.
void addInputs(object_test::ProjectTestDatabase &project, int inputs)
{
    // With 20 inputs, n = 0 gives DVI 0, n = 1 gives SDI 0 and n = 19 gives SDI 18, so the highest
    // SDI index is two below the number of inputs.
    for (int n = 0; n < inputs; ++n) {
        auto state = std::make_unique<VideoInputState>();
        state->key = n == 0 ? Dvi : VideoInputKey{VideoInputKey::Sdi, quint8(n - 1)};
        state->locked = true;
        state->resolution = QSize(1920, 1080);
        project.add(VIDEO_INPUT_ARRAY_ID, std::move(state));
    }
    // The project's edit preset as the application keeps it: an EditPreset, on DVI 0.
    commitEdit([] {
        // The stored preset is read first because its base part is copied into the new object and
        // its sequence is needed for the replacement.
        const Archive::ConstObjectPtr old = Archive::getObject(editPresetRef);
        auto preset = std::make_unique<EditPreset>();
        // Assigning through the Preset base copies the shared part alone and leaves what
        // EditPreset adds at its defaults. The input, input preset and active area are then set on
        // top, so this copy must come before them.
        static_cast<Preset &>(*preset) = *old.as<Preset>();
        auto dvi = std::make_unique<VideoInputPreset>(Dvi);
        preset->setVideoInputPreset(dvi);
        preset->setVideoInput(Dvi);
        auto area = std::make_unique<ActiveAreaPreset>();
        // QRect built from two points includes both corners, so 1919 and 1079 give 1920 x 1080,
        // the resolution of the inputs above.
        area->area = QRect(QPoint(0, 0), QPoint(1919, 1079));
        preset->setActiveAreaPreset(area);
        // The new object takes the place of the old one under the same object id, so editPresetRef
        // still finds it.
        Archive::replaceObject(PRESET_ARRAY_ID, editPresetRef.objectId, old.sequence(),
                               Archive::ObjectPtr(std::move(preset)));
    });
}

VideoInputKey sdi(int index)
{
    return VideoInputKey{VideoInputKey::Sdi, quint8(index)};
}

class PresetEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The editor is a member and so is built before this body runs, when the project has no
        // added inputs yet. It has to load them explicitly after they are in the archive.
        addInputs(project, 20);
        editor.loadInputs();
    }
    // Notifications are held globally, so anything left here would be seen by the next test in the
    // process.
    void TearDown() override { NotificationController::clearAll(); }

    // Moves the editor's clock on and runs the timer checks it posts.
    void advance(uint64_t ms)
    {
        // Moving the clock only posts the checks; they run when the event loop is processed. Both
        // steps are needed, and no real time has to pass, which keeps the intervals exact.
        clock.advanceMs(ms);
        QCoreApplication::processEvents();
    }

    // Members are built in this order and destroyed in reverse. The editor goes first, while its
    // clock, the executor and the project still exist.
    SmallProject project;
    RecordingExecutor executor;
    ManualWaitClock clock;
    PresetEditor editor{nullptr, 1000, clock};
};

TEST_F(PresetEditorTest, TenGainCallsWithinTheIntervalGiveOneCommitWithTheLastValue)
{
    // Ten calls 10 ms apart: one commit, 250 ms after the first, not after the last.
    for (int call = 0; call < 10; ++call) {
        // The calls fall at 0, 10, up to 90 ms with values 1000 to 1009, and the loop leaves the
        // clock at 100 ms.
        editor.setRedGain(quint16(1000 + call));
        advance(10);
    }
    // The clock now stands at 249 ms after the first call, one short of the interval. If each call
    // restarted the wait, the step to 250 ms below would give no commit either.
    advance(149);
    ASSERT_TRUE(executor.classes.empty()) << "committed before its interval";
    advance(1);
    ASSERT_EQ(executor.classes, std::vector<std::string>{"SetRedGainCommand"});
    // The static cast rests on the class name asserted just before; a different class there would
    // make it undefined.
    const auto *command = static_cast<const SetRedGainCommand *>(executor.commands[0].get());
    const quint32 firstKey = command->mergeKey();
    // The executor never ran the command, so 1009 comes from the editor's own buffer and not from
    // the project.
    EXPECT_EQ(editor.colourGains().red, 1009);
    // A further interval without an edit must not produce a second command.
    advance(250);
    EXPECT_EQ(executor.commands.size(), 1u);

    // Within the hold-off (1000 ms after a commit): the same gesture; once it passed, a new one.
    editor.setRedGain(2000);
    // The first commit was at 250 ms and this edit starts at 500 ms, so it goes out at 750 ms,
    // still inside the hold-off. It gets the same merge key, which marks both commands as one
    // gesture.
    advance(250);
    ASSERT_EQ(executor.commands.size(), 2u);
    EXPECT_EQ(static_cast<const SetRedGainCommand *>(executor.commands[1].get())->mergeKey(), firstKey);
    // The clock reaches 1750 ms, a full 1000 ms after the second commit, so the next edit counts
    // as a new gesture and its key differs.
    advance(1000);
    editor.setRedGain(3000);
    advance(250);
    ASSERT_EQ(executor.commands.size(), 3u);
    EXPECT_NE(static_cast<const SetRedGainCommand *>(executor.commands[2].get())->mergeKey(), firstKey);
}

TEST_F(PresetEditorTest, ChangesOfKindOrSubjectFlushAtOnce)
{
    editor.setRedGain(100);
    advance(50);
    // Only 50 ms have passed, so the red gain is committed by the change of kind and not by its
    // interval. The blue gain then waits for its own 250 ms.
    editor.setBlueGain(200);
    ASSERT_EQ(executor.classes, std::vector<std::string>{"SetRedGainCommand"});
    advance(250);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    ASSERT_EQ(executor.classes, (std::vector<std::string>{"SetRedGainCommand", "SetBlueGainCommand"}));
    EXPECT_NE(static_cast<const SetRedGainCommand *>(executor.commands[0].get())->mergeKey(),
              static_cast<const SetBlueGainCommand *>(executor.commands[1].get())->mergeKey());

    // Contrast of input A, then of input B: A's whole settings at once.
    executor.classes.clear();
    editor.setInputContrast(Dvi, 50);
    editor.setInputContrast(sdi(0), 60);
    ASSERT_EQ(executor.classes, std::vector<std::string>{"SetInputPropertiesCommand"});
    // Input B's contrast is still pending at this point and goes out when its interval ends, which
    // makes the second command.
    advance(250);
    EXPECT_EQ(executor.classes.size(), 2u);

    // Colour-correction entries are part of the key; a switch commits at once.
    executor.classes.clear();
    editor.setColourCorrectionHue(3, 10);
    editor.setColourCorrectionHue(4, 10);
    EXPECT_EQ(executor.classes, std::vector<std::string>{"SetColourCorrectionSpectrumCommand"});
    // Two commands come from this one call: the pending hue of entry 4 is flushed, then the switch
    // itself is sent. With entry 3 from before, that makes three.
    editor.setUmbrelEnabled(false);
    EXPECT_EQ(executor.classes.size(), 3u);
}

TEST_F(PresetEditorTest, ActiveAreaDragsByHandle)
{
    // The clock is never moved in this test, so no commit here can come from the interval.
    const QRect stored = editor.activeArea();
    // Setting the rectangle that is already there counts as no edit: nothing becomes pending and
    // the target stays 0.
    editor.setActiveArea(stored, 4);
    EXPECT_FALSE(editor.commitPending());
    EXPECT_EQ(editor.target(), 0u);

    // Bottom-left corner: every call; bottom edge: gated.
    for (int step = 1; step <= 3; ++step)
        editor.setActiveArea(stored.adjusted(step, 0, 0, 0), 6);
    EXPECT_EQ(executor.classes.size(), 3u);
    executor.classes.clear();
    for (int step = 1; step <= 3; ++step)
        editor.setActiveArea(stored.adjusted(0, 0, 0, -step), 4);
    EXPECT_TRUE(executor.classes.empty());
    // The same rectangle set directly ends the drag: the pending commit goes out.
    editor.setActiveArea(editor.activeArea(), 0);
    // The three bottom edge steps collapse into one command, sent by the ungated call with handle
    // 0 although its rectangle is unchanged.
    EXPECT_EQ(executor.classes, std::vector<std::string>{"SetActiveAreaCommand"});
    EXPECT_FALSE(editor.commitPending());
}

// Every kind's setter, committed at once by a change of target, gives its command class.
TEST_F(PresetEditorTest, EveryKindGivesItsCommand)
{
    // One table row: a label for the failure trace, the edit to make and the command classes
    // expected from it. An empty list means the setter must be ignored, and the entry "Veridel::"
    // is a marker for a looser name check, not a full class name.
    struct Row
    {
        const char *name;
        std::function<void(PresetEditor &)> edit;
        std::vector<std::string> classes;
    };
    // The lambdas capture this by reference, which is fine because the rows live and run within
    // the same scope.
    const VideoInputKey in = Dvi;
    const std::vector<Row> rows{
        {"input black level", [&](PresetEditor &e) { e.setInputBlackLevel(in, 1); }, {"SetInputPropertiesCommand"}},
        {"input highlight blue",
         [&](PresetEditor &e) { e.setInputHighlightBlue(in, 1); },
         {"SetInputPropertiesCommand"}},
        {"input dvi format", [&](PresetEditor &e) { e.setInputDviColourFormat(in, 1); }, {"SetInputPropertiesCommand"}},
        {"input hdmi format",
         [&](PresetEditor &e) { e.setInputHdmiColourFormat(in, 1); },
         {"SetInputPropertiesCommand"}},
        {"input range", [&](PresetEditor &e) { e.setInputQuantisationRange(in, 1); }, {"SetInputPropertiesCommand"}},
        {"input hdr", [&](PresetEditor &e) { e.setInputHdrFormat(in, 3); }, {"SetInputPropertiesCommand"}},
        {"input max cll override",
         [&](PresetEditor &e) { e.setInputMaxCllOverrideEnabled(in, true); },
         {"SetInputPropertiesCommand"}},
        {"input max cll", [&](PresetEditor &e) { e.setInputMaxCll(in, 400); }, {"SetInputPropertiesCommand"}},
        {"input pq gain", [&](PresetEditor &e) { e.setInputPqGain(in, 2.0); }, {"SetInputPropertiesCommand"}},
        {"input auto brighten",
         [&](PresetEditor &e) { e.setInputPqAutoBrighten(in, false); },
         {"SetInputPropertiesCommand"}},
        {"viewport",
         [](PresetEditor &e) { e.setInputViewport(QRect(0, 0, 100, 100), 0); },
         {"SetInputPropertiesCommand"}},
        {"viewport mode", [](PresetEditor &e) { e.setInputViewportMode(1); }, {"SetInputPropertiesCommand"}},
        {"active area", [](PresetEditor &e) { e.setActiveArea(QRect(0, 0, 100, 100), 0); }, {"SetActiveAreaCommand"}},
        {"aspect",
         [](PresetEditor &e) { e.setAspectRatioLock(AspectRatioLock::FourByThree); },
         {"SetActiveAreaAspectRatioCommand"}},
        {"scaler mode", [](PresetEditor &e) { e.setScalerMode(1); }, {"SetScalerModeCommand"}},
        {"temperature", [](PresetEditor &e) { e.setColourTemperature(6500); }, {"SetColourSpaceTemperatureCommand"}},
        {"temperature override",
         [](PresetEditor &e) { e.setColourTemperature(6500, true); },
         {"SetColourSpaceTemperatureCommand"}},
        {"gamma", [](PresetEditor &e) { e.setGamma(2); }, {"SetColourSpaceGammaCommand"}},
        {"luminance", [](PresetEditor &e) { e.setLuminance(2, true); }, {"SetLuminanceCommand"}},
        {"overdrive", [](PresetEditor &e) { e.setOverdriveEnabled(true); }, {"SetOverdriveEnabledCommand"}},
        {"limit enabled",
         [](PresetEditor &e) { e.setBrightnessLimitEnabled(true); },
         {"SetBrightnessLimitEnabledCommand"}},
        {"limit", [](PresetEditor &e) { e.setBrightnessLimit(5, true); }, {"SetBrightnessLimitValueCommand"}},
        {"veridel", [](PresetEditor &e) { e.setVeridelEnabled(true); }, {"Veridel::"}},
        {"preference override", [](PresetEditor &e) { e.setSpectralPreference(5, true); }, {"Veridel::"}},
        {"boost", [](PresetEditor &e) { e.setSpectralBoost(2); }, {"Veridel::"}},
        {"balance", [](PresetEditor &e) { e.setSpectralBalanceEnabled(true); }, {"Veridel::"}},
        {"red balance", [](PresetEditor &e) { e.setRedSpectralBalance(1); }, {"Veridel::"}},
        {"green balance", [](PresetEditor &e) { e.setGreenSpectralBalance(1); }, {"Veridel::"}},
        {"blue balance", [](PresetEditor &e) { e.setBlueSpectralBalance(1); }, {"Veridel::"}},
        {"low end boost", [](PresetEditor &e) { e.setLowEndBoost(4); }, {"SetLowEndBoostCommand"}},
        {"umbrel", [](PresetEditor &e) { e.setUmbrelEnabled(false); }, {"SetUmbrelEnabledCommand"}},
        {"bit depth",
         [](PresetEditor &e) { e.setExtendedBitDepthEnabled(false, true); },
         {"SetExtendedBitDepthEnabledCommand"}},
        {"calvio", [](PresetEditor &e) { e.setCalvioEnabled(false); }, {"SetCalvioEnabledCommand"}},
        {"red gain", [](PresetEditor &e) { e.setRedGain(1); }, {"SetRedGainCommand"}},
        {"green gain", [](PresetEditor &e) { e.setGreenGain(1, true); }, {"SetGreenGainCommand"}},
        {"blue gain", [](PresetEditor &e) { e.setBlueGain(1); }, {"SetBlueGainCommand"}},
        {"intensity", [](PresetEditor &e) { e.setIntensityGain(1); }, {"SetIntensityGainCommand"}},
        {"colour overridden", [](PresetEditor &e) { e.setColourOverridden(true); }, {"SetColourOverriddenCommand"}},
        {"veridel override", [](PresetEditor &e) { e.setVeridelOverrideEnabled(true); }, {"Veridel::"}},
        {"gains overridden",
         [](PresetEditor &e) { e.setColourGainsOverridden(true); },
         {"SetColourGainsOverriddenCommand"}},
        {"tolerance",
         [](PresetEditor &e) { e.setColourReplaceColourTolerance(5); },
         {"SetColourReplaceColourToleranceCommand"}},
        {"brightness tolerance",
         [](PresetEditor &e) { e.setColourReplaceBrightnessTolerance(5); },
         {"SetColourReplaceBrightnessCommand"}},
        {"softness", [](PresetEditor &e) { e.setColourReplaceSoftness(5); }, {"SetColourReplaceSoftnessCommand"}},
        {"strength", [](PresetEditor &e) { e.setColourReplaceStrength(5); }, {"SetColourReplaceStrengthCommand"}},
        {"source", [](PresetEditor &e) { e.setColourReplaceSource(Qt::red); }, {"SetColourReplaceSourceCommand"}},
        {"target", [](PresetEditor &e) { e.setColourReplaceTarget(Qt::red); }, {"SetColourReplaceTargetCommand"}},
        {"hue",
         [](PresetEditor &e) { e.setColourReplaceHueEnabled(false); },
         {"SetColourReplaceEnableHueChangeCommand"}},
        {"saturation",
         [](PresetEditor &e) { e.setColourReplaceSaturationEnabled(true); },
         {"SetColourReplaceEnableSaturationChangeCommand"}},
        {"brightness",
         [](PresetEditor &e) { e.setColourReplaceBrightnessEnabled(true); },
         {"SetColourReplaceEnableBrightnessChangeCommand"}},
        {"matte", [](PresetEditor &e) { e.setColourReplaceViewMatte(true); }, {"SetColourReplaceViewMatteCommand"}},
        {"mode", [](PresetEditor &e) { e.setColourReplaceMode(1); }, {"SetColourReplaceModeCommand"}},
        {"cc hue", [](PresetEditor &e) { e.setColourCorrectionHue(0, 1); }, {"SetColourCorrectionSpectrumCommand"}},
        {"cc saturation",
         [](PresetEditor &e) { e.setColourCorrectionSaturation(11, 1); },
         {"SetColourCorrectionSpectrumCommand"}},
        {"cc value", [](PresetEditor &e) { e.setColourCorrectionValue(5, 1); }, {"SetColourCorrectionSpectrumCommand"}},
        {"offset red", [](PresetEditor &e) { e.setRgbOffsetRed(0, 1); }, {"SetColourCorrectionRgbCommand"}},
        {"offset green", [](PresetEditor &e) { e.setRgbOffsetGreen(1, 1); }, {"SetColourCorrectionRgbCommand"}},
        {"offset blue", [](PresetEditor &e) { e.setRgbOffsetBlue(1, 1); }, {"SetColourCorrectionRgbCommand"}},
        {"lut", [](PresetEditor &e) { e.setColourLutStrength(5); }, {"SetColourLutStrengthCommand"}},
        {"cc index out of range", [](PresetEditor &e) { e.setColourCorrectionHue(12, 1); }, {}},
        {"cc negative index", [](PresetEditor &e) { e.setRgbOffsetRed(-1, 1); }, {}},
        {"offset row 2", [](PresetEditor &e) { e.setRgbOffsetBlue(2, 1); }, {}},
        {"unknown input",
         [](PresetEditor &e) {
             // The fixture adds only DVI and SDI inputs, so this key has no entry in the editor
             // and the edit must give no command.
             e.setInputContrast(VideoInputKey{VideoInputKey::Hdmi, 3}, 1);
         },
         {}},
    };
    // The rows share one editor and run in order, so edits of earlier rows remain in its buffer.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        executor.classes.clear();
        row.edit(editor);
        // A selection left after fixtures flushes whatever is pending.
        editor.setSelection(2, Bitvector());
        // Going to type 2 and back to -1 flushes the pending edit and returns the selection to its
        // starting point, so each row begins alike.
        editor.setSelection(-1, Bitvector());
        std::vector<std::string> got = executor.classes;
        // The emptiness test must come first, since reading the first element of an empty list is
        // undefined. Marker rows require exactly one command whose name contains "Veridel".
        if (!row.classes.empty() && row.classes[0] == "Veridel::") {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_NE(got[0].find("Veridel"), std::string::npos) << got[0];
        } else {
            // For the rows with an empty list this also proves that nothing at all was sent.
            EXPECT_EQ(got, row.classes);
        }
    }
}

// Every one of twenty inputs has its own qualifier: an edit of input 17 or 20 commits that input.
TEST_F(PresetEditorTest, TwentyInputsEachCommitTheirOwnSettings)
{
    std::set<quint32> qualifiers;
    // SDI 14, 15 and 18 are the 16th, 17th and 20th inputs, as DVI comes first. The choice covers
    // both sides of sixteen and the last input.
    for (const VideoInputKey &key : {Dvi, sdi(14), sdi(15), sdi(18)}) {
        SCOPED_TRACE(int(key.index));
        executor.commands.clear();
        editor.setInputContrast(key, 77);
        // The upper 16 bits of the target hold the input's qualifier. The mask drops the lower
        // half, and the lookup below must lead from the qualifier back to the same key.
        qualifiers.insert(editor.target() & 0xFFFF0000u);
        EXPECT_EQ(editor.inputKeyForQualifier(editor.target() & 0xFFFF0000u), key);
        editor.setSelection(2, Bitvector());
        editor.setSelection(-1, Bitvector());
        editor.setUmbrelEnabled(false);
        // The selection change has already flushed the input's edit, so that command is first. The
        // Umbrel switch may add another behind it, hence "at least one".
        ASSERT_GE(executor.commands.size(), 1u);
        const auto *command = dynamic_cast<const SetInputPropertiesCommand *>(executor.commands[0].get());
        ASSERT_NE(command, nullptr);
    }
    EXPECT_EQ(qualifiers.size(), 4u);
    // The set ignores the four qualifiers already in it, so 19 SDI inputs plus DVI must end at
    // exactly 20 distinct values.
    for (int n = 0; n < 19; ++n)
        qualifiers.insert(editor.inputEntry(sdi(n))->qualifier);
    qualifiers.insert(editor.inputEntry(Dvi)->qualifier);
    EXPECT_EQ(qualifiers.size(), 20u);
    // Zero is the target of an editor without a current edit, so no input may use it as its
    // qualifier.
    EXPECT_EQ(qualifiers.count(0u), 0u);
}

TEST_F(PresetEditorTest, ARefusedCommandLeavesTheBufferEqualToTheProject)
{
    // A copy taken before the edits, used as the reference for what the buffer must return to.
    const ColourPreset committed = committedColour();
    executor.refuse = true;
    editor.setColourCorrectionHue(5, 99);
    editor.setUmbrelEnabled(!committed.parameters.umbrelEnabled);
    editor.setInputContrast(Dvi, 12);
    editor.setRedGain(5);
    editor.setGamma(7);
    // The five refusals are hue, Umbrel, contrast, red gain and gamma. Hue, contrast and red gain
    // are each flushed by the edit after them, while Umbrel and gamma go out at once, as the clock
    // does not move.
    EXPECT_EQ(executor.classes.size(), 5u);
    EXPECT_EQ(editor.colourCorrection(), committed.correction);
    EXPECT_EQ(editor.colourParameters(), committed.parameters);
    EXPECT_EQ(editor.colourGains(), committed.gains);
    EXPECT_EQ(*editor.inputProperties(Dvi), VideoInputPreset(Dvi));

    // Accepted again: the next command carries only the new edit.
    executor.refuse = false;
    executor.commands.clear();
    editor.setColourCorrectionHue(6, 1);
    // Writing back the committed value is used here as a change of kind, which flushes the pending
    // hue.
    editor.setUmbrelEnabled(committed.parameters.umbrelEnabled);
    ColourCorrection expected = committed.correction;
    expected.colours[6].hue = 1;
    // Only entry 6 differs from the committed state. The refused value 99 for entry 5 must not
    // come back with the later edit.
    EXPECT_EQ(editor.colourCorrection(), expected);
}

TEST_F(PresetEditorTest, ResetCommitsThePendingEditFirst)
{
    editor.setInputContrast(sdi(3), 40);
    EXPECT_TRUE(editor.commitPending());
    // The spy has to be connected before the reset, as it records only signals emitted afterwards.
    QSignalSpy locks(&editor, &PresetEditor::currentInputLockChanged);
    editor.reset();
    EXPECT_EQ(executor.classes, std::vector<std::string>{"SetInputPropertiesCommand"});
    // Reset drops the loaded inputs after the pending edit went out, so the lookup gives null and
    // the current input is a default key.
    EXPECT_EQ(editor.inputProperties(sdi(3)), nullptr);
    EXPECT_EQ(editor.currentInput(), VideoInputKey());
    // This stops the test on a wrong count, because the next line reads the first recorded signal.
    ASSERT_EQ(locks.count(), 1);
    EXPECT_FALSE(locks.at(0).at(0).toBool());
}

// Override edits through the real executor: they land on the selected groups or fixtures.
TEST(PresetEditorOverrideTest, OverridesGoToTheSelection)
{
    SmallProject project;
    CommandHarness harness;
    PresetEditor editor;
    editor.setSelection(3, idSet({project.groupB}));
    editor.setRedGain(1234, true);
    // The red gain is still pending when the selection moves from group to fixture. It must be
    // committed to the group it was made for, not to the new selection.
    editor.setSelection(2, idSet({project.fixtures[0]}));
    EXPECT_EQ(committedColour().groupGains.at(project.groupB).red, 1234);
    // An override stays with its group and leaves the preset's own gain alone.
    EXPECT_NE(committedColour().gains.red, 1234);
    editor.setBlueGain(4321, true);
    editor.setSelection(-1, Bitvector());
    // Checked first because at() throws when the fixture has no entry.
    ASSERT_EQ(committedColour().fixtureGains.count(project.fixtures[0]), 1u);
    EXPECT_EQ(committedColour().fixtureGains.at(project.fixtures[0]).blue, 4321);
    // One undo step for each override edit: the two are not merged.
    EXPECT_EQ(harness.stack().count(), 2);
}

} // namespace preset_editor_test
