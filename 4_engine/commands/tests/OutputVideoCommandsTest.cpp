/*
 * Runs table rows against the undoable commands that edit the video output properties, then checks
 * the stored values, the undo text and the number of undo steps. The rows cover how values are
 * limited or refused, which repeated edits merge, and how the frame remapping list grows and is
 * reset. Setup edits and commands both go through the archive, and the checks read the committed
 * object back from it. Two further tests drive the executor and the undo stack directly, because
 * they look at what remains after an undo.
 */
#include "commands/OutputVideoCommands.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using namespace command_test;

namespace {

// Returns a reference into the object that the static holder keeps. The next call replaces the
// holder, so use the result at once and do not keep it across another call or a command.
const VideoProperties &video()
{
    static Archive::ConstObjectPtr holder;
    // Fetched on every call, not just when the static is first set up, so that checks see the
    // latest commit.
    holder = Archive::getObject(videoPropertiesRef);
    return *holder.as<VideoProperties>();
}

// Only wraps the change; the commit happens when the returned function is called. The change is
// captured by value because it must outlive this call.
std::function<void()> editVideo(std::function<void(VideoProperties &)> change)
{
    return [change] { commitEdit([&] { change(*Archive::editObject(videoPropertiesRef).as<VideoProperties>()); }); };
}

// Sets just the colour and leaves the rest of the entry at its defaults, so that it can be
// compared with a stored entry as a whole.
FrameRemappingSettings colourEntry(QRgb rgb)
{
    FrameRemappingSettings entry;
    entry.entry = rgb;
    return entry;
}

} // namespace

using OutputVideoCommandsTest = CommandHarnessTest;

// The phase is limited to -1 to 1 before it is compared with the stored value: 1.5 is stored as 1,
// -7 as -1, and 2 on a stored 1 is refused as no change. Frame rates are not limited in this way:
// zero, infinite and NaN rates are refused outright.
TEST_F(OutputVideoCommandsTest, Values)
{
    // NaN compares unequal to everything, itself included, so a test for an unchanged value cannot
    // catch it. The phase command stores -1 for it and the rate command refuses it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Whether a repeated value is refused differs by command: bit depth, genlock source and
    // remapping refuse it, while input rotation pushes a step even for the 0 already stored. The
    // two low latency commands stay two steps although the second returns to the starting value.
    // Bit depth 264 would become 8 if cut to eight bits, so its refusal shows that the whole int
    // is checked.
    runRows({
        {"phase 1.5 stores 1",
         {},
         {make<SetGenlockPhaseOffsetFraction>(1.5)},
         pushed(),
         [] { EXPECT_EQ(video().phaseOffsetFraction, 1.0); },
         "Set Genlock Phase Offset Fraction"},
        {"phase -7 stores -1",
         {},
         {make<SetGenlockPhaseOffsetFraction>(-7.0)},
         pushed(),
         [] { EXPECT_EQ(video().phaseOffsetFraction, -1.0); }},
        {"phase NaN stores -1",
         {},
         {make<SetGenlockPhaseOffsetFraction>(nan)},
         pushed(),
         [] { EXPECT_EQ(video().phaseOffsetFraction, -1.0); }},
        {"phase 2 on 1 refused",
         editVideo([](VideoProperties &v) { v.phaseOffsetFraction = 1.0; }),
         {make<SetGenlockPhaseOffsetFraction>(2.0)},
         refused()},
        {"phase mode",
         {},
         {make<SetGenlockPhaseOffsetMode>(PhaseOffsetType(1))},
         pushed(),
         [] { EXPECT_EQ(video().phaseOffsetType, PhaseOffsetType(1)); },
         "Set Genlock Phase Offset Mode"},
        {"60 fractional against 60",
         editVideo([](VideoProperties &v) { v.genlockFrameRate = FrameRate(60, false); }),
         {make<SetGenlockFrameRate>(FrameRate(60, true))},
         pushed(),
         [] { EXPECT_TRUE(video().genlockFrameRate.fractional); },
         "Set Genlock Frame Rate"},
        {"same rate refused",
         editVideo([](VideoProperties &v) { v.genlockFrameRate = FrameRate(60, false); }),
         {make<SetGenlockFrameRate>(FrameRate(60, false))},
         refused()},
        {"NaN rate refused", {}, {make<SetGenlockFrameRate>(FrameRate(nan, false))}, refused()},
        {"infinite rate refused",
         {},
         {make<SetGenlockFrameRate>(FrameRate(std::numeric_limits<double>::infinity(), false))},
         refused()},
        {"zero rate refused", {}, {make<SetGenlockFrameRate>(FrameRate(0, false))}, refused()},
        {"bit depth 10 on 12",
         {},
         {make<SetOutputBitDepth>(10)},
         pushed(),
         [] { EXPECT_EQ(video().outputBitDepth, 10); },
         "Set Output Bit Depth"},
        {"bit depth 12 on 12 refused", {}, {make<SetOutputBitDepth>(12)}, refused()},
        {"bit depth 264 refused", {}, {make<SetOutputBitDepth>(264)}, refused()},
        {"bit depth -1 refused", {}, {make<SetOutputBitDepth>(-1)}, refused()},
        {"frame delay",
         {},
         {make<SetFrameDelay>(static_cast<unsigned char>(3))},
         pushed(),
         [] { EXPECT_EQ(video().frameDelay, 3); },
         "Set Frame Delay"},
        {"genlock source",
         {},
         {make<SetGenlockSource>(VideoInputKey{VideoInputKey::Hdmi, 1})},
         pushed(),
         [] {
             // The parentheses around the key keep its comma from splitting the macro's arguments.
             EXPECT_EQ(video().genlockSource, (VideoInputKey{VideoInputKey::Hdmi, 1}));
         },
         "Set Genlock Source"},
        {"same genlock source refused",
         {},
         {make<SetGenlockSource>(VideoInputKey{VideoInputKey::Internal, 0})},
         refused()},
        {"multiplication",
         {},
         {make<SetFrameRateMultiplicationFactor>(static_cast<unsigned char>(2))},
         pushed(),
         [] { EXPECT_EQ(video().frameRateMultiplicationFactor, 2); },
         "Set Frame Rate Multiplication Factor"},
        {"remapping off",
         {},
         {make<SetFrameRemappingEnabled>(false)},
         pushed(),
         [] { EXPECT_FALSE(video().frameRemappingEnabled); },
         "Set Frame Remapping Enabled"},
        {"remapping on unchanged", {}, {make<SetFrameRemappingEnabled>(true)}, refused()},
        {"lock",
         {},
         {make<SetHiddenMarkerLockEnabled>(true)},
         pushed(),
         [] { EXPECT_TRUE(video().hiddenMarkerLockEnabled); },
         "Lock Hidden Marker Controls"},
        {"unlock",
         editVideo([](VideoProperties &v) { v.hiddenMarkerLockEnabled = true; }),
         {make<SetHiddenMarkerLockEnabled>(false)},
         pushed(),
         {},
         "Unlock Hidden Marker Controls"},
        {"unchanged rotation pushed",
         {},
         {make<SetInputRotation>(static_cast<unsigned short>(0))},
         pushed(),
         {},
         "Set Input Rotation"},
        {"low latency twice, two steps",
         {},
         {make<SetLowLatencyEnabled>(true), make<SetLowLatencyEnabled>(false)},
         pushed(2),
         [] { EXPECT_FALSE(video().lowLatencyEnabled); },
         "Toggle Low Latency Enabled"},
        {"failing redo", {}, {make<SetOutputBitDepth>(8)}, failedRedo()},
        {"failing undo", {}, {make<SetLowLatencyEnabled>(true)}, failedUndo()},
    });
}

// The text is picked from the value being set, lock or unlock, and belongs to the command. Undo
// turns the lock off again but must not change the text to the unlock wording.
TEST_F(OutputVideoCommandsTest, TheLockTextStaysAfterUndo)
{
    std::unique_ptr<ArchiveCommand> command = std::make_unique<SetHiddenMarkerLockEnabled>(true);
    // Stops the test here on failure, since the undo and the text lookup below need an entry on
    // the stack.
    ASSERT_TRUE(harness.executor().executeCommand(command));
    harness.stack().undo();
    EXPECT_FALSE(video().hiddenMarkerLockEnabled);
    // An undone command stays in the stack for redo, so index 0 still finds it.
    EXPECT_EQ(harness.stack().text(0).toStdString(), "Lock Hidden Marker Controls");
}

// Offset edits merge only when both the index and the kind of edit match; a change from offset to
// colour, or to another index, starts a new step. Indices run from 0 to 255.
TEST_F(OutputVideoCommandsTest, FrameRemapping)
{
    const QColor red(255, 0, 0);
    // Undo of an edit keeps the length the list had grown to, so the rows that edit start from a
    // list long enough.
    const auto fourEntries =
        editVideo([](VideoProperties &v) { v.setFrameRemappingSettings(3, FrameRemappingSettings()); });
    // Setting index 3 in the setup gives a list of four entries, enough for the merge rows at 1
    // and 2, and the row at 255 first grows its own list to 256. A zero offset beyond the list is
    // refused because it would change nothing. Reset looks at contents and not length: three
    // default entries are refused, while one entry with colour 7 is enough to push.
    runRows({
        {"zero offset beyond the list refused", {}, {make<SetFrameRemappingSettings>(5u, QPoint(0, 0))}, refused()},
        {"offset edits of one index merge",
         fourEntries,
         {make<SetFrameRemappingSettings>(1u, QPoint(1, 0)), make<SetFrameRemappingSettings>(1u, QPoint(2, 0)),
          make<SetFrameRemappingSettings>(1u, QPoint(3, 1))},
         pushed(1),
         [] { EXPECT_EQ(video().frameRemappingSettings(1).videoOffset(), QPoint(3, 1)); },
         "Set Frame Remapping Video Offset"},
        {"video then colour: a new step",
         fourEntries,
         {make<SetFrameRemappingSettings>(1u, QPoint(1, 0)), make<SetFrameRemappingSettings>(1u, red)},
         pushed(2)},
        {"other index: a new step",
         fourEntries,
         {make<SetFrameRemappingSettings>(1u, QPoint(1, 0)), make<SetFrameRemappingSettings>(2u, QPoint(1, 0))},
         pushed(2)},
        {"index 255 accepted",
         editVideo([](VideoProperties &v) { v.setFrameRemappingSettings(255, FrameRemappingSettings()); }),
         {make<SetFrameRemappingSettings>(255u, red)},
         pushed()},
        {"index 256 refused", {}, {make<SetFrameRemappingSettings>(256u, red)}, refused()},
        {"reset of zero entries refused",
         editVideo([](VideoProperties &v) { v.setFrameRemappingSettings(2, FrameRemappingSettings()); }),
         {make<ResetFrameRemappingCommand>()},
         refused()},
        {"reset of an empty list refused", {}, {make<ResetFrameRemappingCommand>()}, refused()},
        {"reset with a colour",
         editVideo([](VideoProperties &v) { v.setFrameRemappingSettings(2, colourEntry(7)); }),
         {make<ResetFrameRemappingCommand>()},
         pushed(),
         [] {
             // Reset empties the list instead of filling it with default entries, and leaves the
             // enabled switch as it was.
             EXPECT_TRUE(video().frameRemappingList().empty());
             EXPECT_TRUE(video().frameRemappingEnabled);
         },
         "Reset Frame Remapping To Defaults"},
        {"failing remapping undo", fourEntries, {make<SetFrameRemappingSettings>(0u, red)}, failedUndo()},
    });
}

// A colour at index 3 of an empty list gives three zero video entries and the colour; undo leaves
// the grown list, with zero video entries.
TEST_F(OutputVideoCommandsTest, UndoLeavesTheGrownList)
{
    std::unique_ptr<ArchiveCommand> command = std::make_unique<SetFrameRemappingSettings>(3u, QColor(Qt::red));
    ASSERT_TRUE(harness.executor().executeCommand(command));
    // Index 3 needs four entries. The assertion also guards the direct access to element 3 below.
    ASSERT_EQ(video().frameRemappingList().size(), 4u);
    EXPECT_EQ(video().frameRemappingList()[3], colourEntry(QColor(Qt::red).rgba()));
    EXPECT_EQ(video().frameRemappingList()[0], FrameRemappingSettings());
    harness.stack().undo();
    // Checked before the loop, which would pass without comparing anything if the list were empty.
    ASSERT_EQ(video().frameRemappingList().size(), 4u);
    // The static holder in video() keeps the list alive for the whole loop, so the body must not
    // call video() again.
    for (const FrameRemappingSettings &entry : video().frameRemappingList())
        EXPECT_EQ(entry, FrameRemappingSettings());
}
