/*
 * Checks the commands that select a video input, change or reset its settings, and set the active
 * area, its aspect lock and the scaler. Most rows begin with setUpVideo, which commits a known
 * edit preset, then run commands through runRows and read the committed preset back through
 * currentPreset() and currentArea(). The two subjects are tied together: some input settings, and
 * new rectangles or locks, also switch on the scaler flag stored in the active area. The limits
 * for rectangles come from activeAreaLimits, which is tested alone first and then through the
 * commands that obey it.
 */
#include "commands/ActiveAreaCommands.h"
#include "commands/ActiveAreaLimits.h"
#include "commands/VideoInputCommands.h"
#include "commands/tests/CommandHarness.h"

#include "platform_definitions/PlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/ActiveAreaPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace {

using namespace command_test;

// setUpVideo stores records for DVI and HDMI but none for SDI, so Sdi stands for an input the
// preset knows nothing about.
const VideoInputKey Dvi{VideoInputKey::Dvi, 0};
const VideoInputKey Hdmi{VideoInputKey::Hdmi, 0};
const VideoInputKey Sdi{VideoInputKey::Sdi, 0};
// All bits set, which is -1 converted to unsigned. Commands with this key do not merge even with
// each other.
constexpr unsigned int NoMerge = ~0u;

// The static pointer keeps the preset alive behind the returned reference. The next call replaces
// it, so references should not be kept across calls.
const Preset &currentPreset()
{
    static Archive::ConstObjectPtr held;
    held = Archive::getObject(editPresetRef);
    return *held.as<Preset>();
}

// Dereferences the active area without a test, so setUpVideo must have run before.
const ActiveAreaPreset &currentArea()
{
    return *currentPreset().activeAreaPreset;
}

// The edit preset shows DVI 0 (default settings) and keeps HDMI 0 with a changed black level;
// its active area is the whole 1920 x 1080 canvas, free, with the scaler on or off.
void setUpVideo(bool scalerOn, quint32 fadeTime = 0)
{
    // Everything is changed inside one commitEdit, so the tests meet the finished preset. The
    // callback copies the flag and the fade time.
    commitEdit([=] {
        const Archive::ObjectPtr edited = Archive::editObject(editPresetRef);
        Preset &preset = *edited.as<Preset>();
        auto dvi = std::make_unique<VideoInputPreset>(Dvi);
        preset.setVideoInputPreset(dvi);
        auto hdmi = std::make_unique<VideoInputPreset>(Hdmi);
        // Moves HDMI away from its defaults so that resetting it has something to change. DVI
        // stays at its defaults, and its reset is refused.
        hdmi->procAmp[0] = 40;
        preset.setVideoInputPreset(hdmi);
        preset.setVideoInput(Dvi);
        auto area = std::make_unique<ActiveAreaPreset>();
        // QRect's corner points are inclusive: a right edge of 1919 and a bottom edge of 1079 give
        // 1920 x 1080.
        area->area = QRect(QPoint(0, 0), QPoint(1919, 1079));
        area->flag = scalerOn;
        preset.setActiveAreaPreset(area);
        preset.fadeTimeMs = fadeTime;
    });
}

// DVI 0's settings with one change.
VideoInputPreset dviWith(const std::function<void(VideoInputPreset &)> &change)
{
    // Starts from the same defaults as the stored DVI record, so the result differs from the
    // preset only in what the callback changes.
    VideoInputPreset record(Dvi);
    change(record);
    return record;
}

VideoInputPreset withBlackLevel(qint16 level)
{
    // Index 0 of procAmp is the black level in these tests.
    return dviWith([=](VideoInputPreset &r) { r.procAmp[0] = level; });
}
VideoInputPreset withWindowWidth(qint16 width)
{
    // Index 2 of window is the width. Unlike the black level, a change here also switches the
    // scaler on.
    return dviWith([=](VideoInputPreset &r) { r.window[2] = width; });
}

QRect rect(int left, int top, int right, int bottom)
{
    // Both corners belong to the rectangle, so width is right - left + 1: rect(10, 10, 41, 41) is
    // 32 x 32.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

class VideoInputCommandsTest : public CommandHarnessTest
{ };

TEST_F(VideoInputCommandsTest, InputSourceSettingsAndDefaults)
{
    const auto off = [] { setUpVideo(false); };
    const auto on = [] { setUpVideo(true); };
    // Selecting, setting and resetting are each refused for SDI, which has no record, and where
    // nothing would change. Changed settings go in as a whole record for one input, and the scaler
    // reacts to which fields differ. Three black levels under key 7 end as one step, while keys 7
    // and 8 or the key NoMerge give two.
    runRows({
        {"select the current input", off, {make<SetInputSourceCommand>(Dvi)}, refused()},
        {"select an input without settings", off, {make<SetInputSourceCommand>(Sdi)}, refused()},
        {"select HDMI",
         off,
         {make<SetInputSourceCommand>(Hdmi)},
         pushed(),
         [] {
             EXPECT_EQ(currentPreset().videoInput, Hdmi);
             // The preset must also be marked as containing a video input, not just hold the new
             // key.
             EXPECT_TRUE(currentPreset().kinds & Preset::VideoInput);
         },
         "Set Input Source"},
        {"unchanged settings", off, {make<SetInputPropertiesCommand>(VideoInputPreset(Dvi), 1u)}, refused()},
        // The preset keeps nothing for SDI: the edit would leave nothing to undo with.
        {"settings of an input without a record",
         off,
         {make<SetInputPropertiesCommand>(VideoInputPreset(Sdi), 1u)},
         refused()},
        {"black level leaves the scaler off",
         off,
         {make<SetInputPropertiesCommand>(withBlackLevel(9), 1u)},
         pushed(),
         [] {
             EXPECT_EQ(currentPreset().videoInputPreset(Dvi)->procAmp[0], 9);
             // The black level has no effect on the scaler, so the flag stays as the setup left
             // it.
             EXPECT_FALSE(currentArea().flag);
         },
         "Set Input Properties"},
        {"input area switches the scaler on",
         off,
         {make<SetInputPropertiesCommand>(withWindowWidth(1280), 1u)},
         pushed(),
         [] {
             EXPECT_EQ(currentPreset().videoInputPreset(Dvi)->window[2], 1280);
             // The input's record and the scaler flag in the active area are changed by the same
             // command, so both belong to the same undo step.
             EXPECT_TRUE(currentArea().flag);
         }},
        {"colour space value switches the scaler on",
         off,
         {make<SetInputPropertiesCommand>(dviWith([](VideoInputPreset &r) { r.colourSpace = 4; }), 1u)},
         pushed(),
         [] { EXPECT_TRUE(currentArea().flag); }},
        {"input area with the scaler on",
         on,
         {make<SetInputPropertiesCommand>(withWindowWidth(1280), 1u)},
         pushed(),
         [] { EXPECT_TRUE(currentArea().flag); }},
        {"one gesture is one step",
         off,
         {make<SetInputPropertiesCommand>(withBlackLevel(1), 7u),
          make<SetInputPropertiesCommand>(withBlackLevel(2), 7u),
          make<SetInputPropertiesCommand>(withBlackLevel(3), 7u)},
         pushed(1),
         [] { EXPECT_EQ(currentPreset().videoInputPreset(Dvi)->procAmp[0], 3); }},
        {"other merge keys are steps of their own",
         off,
         {make<SetInputPropertiesCommand>(withBlackLevel(1), 7u),
          make<SetInputPropertiesCommand>(withBlackLevel(2), 8u)},
         pushed(2)},
        {"merge key -1 never merges",
         off,
         {make<SetInputPropertiesCommand>(withBlackLevel(1), NoMerge),
          make<SetInputPropertiesCommand>(withBlackLevel(2), NoMerge)},
         pushed(2)},
        {"reset HDMI",
         off,
         {make<ResetVideoInputPropertiesToDefaultsCommand>(Hdmi)},
         pushed(),
         [] {
             // Comparing with a newly built record covers all settings that its equality looks at,
             // not just the black level of 40 from the setup.
             EXPECT_EQ(*currentPreset().videoInputPreset(Hdmi), VideoInputPreset(Hdmi));
             EXPECT_FALSE(currentArea().flag);
         },
         "Reset Video Input To Defaults"},
        {"reset of default settings", off, {make<ResetVideoInputPropertiesToDefaultsCommand>(Dvi)}, refused()},
        {"reset of an input without a record", off, {make<ResetVideoInputPropertiesToDefaultsCommand>(Sdi)}, refused()},
        {"failing selection", off, {make<SetInputSourceCommand>(Hdmi)}, failedRedo()},
        {"failing settings", off, {make<SetInputPropertiesCommand>(withWindowWidth(1280), 1u)}, failedUndo()},
    });
}

// Every apply sets the fade time to 0; undo does not bring it back.
TEST_F(VideoInputCommandsTest, TheFadeTimeIsZeroAfterEveryStep)
{
    // Each entry builds a new command when called and returns it as the base type, so one loop can
    // run all of them. Every one must change something in the preset from setUpVideo, or the
    // executor would refuse it and the assertion below would stop the test.
    const std::vector<std::function<std::unique_ptr<ArchiveCommand>()>> commands{
        [] { return std::make_unique<SetInputSourceCommand>(Hdmi); },
        [] { return std::make_unique<SetInputPropertiesCommand>(withBlackLevel(5), 1u); },
        [] { return std::make_unique<ResetVideoInputPropertiesToDefaultsCommand>(Hdmi); },
        [] { return std::make_unique<SetActiveAreaCommand>(rect(0, 0, 99, 99), AspectRatioLock::Free, 1u); },
        [] { return std::make_unique<SetActiveAreaAspectRatioCommand>(AspectRatioLock::FourByThree); },
        [] { return std::make_unique<SetScalerEnabledCommand>(true); },
        [] { return std::make_unique<SetScalerModeCommand>(2u); },
    };
    for (size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(i);
        // Each round needs a new 1500, because the round before leaves the fade time at 0 and the
        // check would then prove nothing.
        setUpVideo(false, 1500);
        std::unique_ptr<ArchiveCommand> command = commands[i]();
        ASSERT_TRUE(harness.executor().executeCommand(command));
        EXPECT_EQ(currentPreset().fadeTimeMs, 0u);
        harness.stack().undo();
        // Undo restores the command's own change but must not restore the 1500.
        EXPECT_EQ(currentPreset().fadeTimeMs, 0u);
        harness.stack().clear();
    }
}

TEST(ActiveAreaLimitsTest, LimitsOfTheLocksOnAFullHdCanvas)
{
    const QSize canvas(1920, 1080);
    // The last argument tells whether negative edges are allowed. Left and top may reach the last
    // column and row, 1919 and 1079, and the size runs from 32 up to the canvas.
    const ActiveAreaLimits free = activeAreaLimits(AspectRatioLock::Free, canvas, false);
    EXPECT_EQ(free.minimumLeft, 0);
    EXPECT_EQ(free.maximumLeft, 1919);
    EXPECT_EQ(free.minimumTop, 0);
    EXPECT_EQ(free.maximumTop, 1079);
    EXPECT_EQ(free.minimumWidth, 32);
    EXPECT_EQ(free.maximumWidth, 1920);
    EXPECT_EQ(free.minimumHeight, 32);
    EXPECT_EQ(free.maximumHeight, 1080);
    const ActiveAreaLimits negative = activeAreaLimits(AspectRatioLock::Free, canvas, true);
    // This is -(1920 - 1): an area as wide as the canvas at left -1919 still covers column 0,
    // since -1919 + 1920 - 1 = 0. The top follows the same rule with 1080.
    EXPECT_EQ(negative.minimumLeft, -1919);
    EXPECT_EQ(negative.minimumTop, -1079);
    const ActiveAreaLimits wide = activeAreaLimits(AspectRatioLock::SixteenByNine, canvas, false);
    // With a lock the width limits follow from the height limits: 32 x 16 / 9 is 56.9, of which
    // the whole part counts, and 1080 x 16 / 9 is exactly 1920.
    EXPECT_EQ(int(wide.minimumWidth), 56);
    EXPECT_EQ(int(wide.maximumWidth), 1920);
    const ActiveAreaLimits classic = activeAreaLimits(AspectRatioLock::FourByThree, canvas, false);
    // Likewise 32 x 4 / 3 is 42.7, cut to 42, and 1080 x 4 / 3 is 1440, which is narrower than the
    // canvas.
    EXPECT_EQ(int(classic.minimumWidth), 42);
    EXPECT_EQ(int(classic.maximumWidth), 1440);
    const ActiveAreaLimits reference = activeAreaLimits(AspectRatioLock::KeepReference, canvas, false);
    // On this canvas the reference lock gives the same width limits as no lock.
    EXPECT_EQ(reference.minimumWidth, 32);
    EXPECT_EQ(reference.maximumWidth, 1920);
}

class ActiveAreaCommandsTest : public CommandHarnessTest
{
protected:
    // Gives the executor a new platform definition with the ViewportEditing bit set or cleared and
    // its other features as constructed. Clearing it explicitly keeps the tests independent of
    // that definition's defaults.
    void allowNegativeEdges(bool allowed)
    {
        auto platform = std::make_shared<VarroPlatformDefinition>();
        if (allowed)
            platform->features |= PlatformFeature::ViewportEditing;
        else
            platform->features &= ~PlatformFeature::ViewportEditing;
        harness.executor().setPlatformDefinition(platform);
    }
};

// Defaults to no lock and no merging, so rows that test drags have to pass a key themselves.
CommandFactory area(const QRect &r, AspectRatioLock lock = AspectRatioLock::Free, unsigned int key = NoMerge)
{
    return make<SetActiveAreaCommand>(r, lock, key);
}

TEST_F(ActiveAreaCommandsTest, RectanglesWithinTheCanvasLimits)
{
    const auto off = [] { setUpVideo(false); };
    const auto on = [] { setUpVideo(true); };
    // Builds the check for a row. The inner lambda copies the expected values because it runs
    // after this call has returned. It tests the scaler flag too, as setting a rectangle switches
    // the scaler on even when the setup had it off.
    const auto areaIs = [](QRect expected, quint8 lock) {
        return [=] {
            EXPECT_EQ(currentArea().area, expected);
            EXPECT_EQ(currentArea().modeByte, lock);
            EXPECT_TRUE(currentArea().flag);
        };
    };
    // From left 0 the width would be 2147483647 + 1, one more than an int can hold. The lowest int
    // as right edge gives a hugely negative width instead, which is below the minimum of 32.
    constexpr int Extreme = std::numeric_limits<int>::max();
    constexpr int Lowest = std::numeric_limits<int>::min();
    // Set before the rows because those with left -1 and top -1 expect a refusal.
    allowNegativeEdges(false);
    // Most rows sit on a limit or one pixel beyond it. A lock only selects the limits here and
    // does not correct the shape: 56 x 100 is accepted and stored as it is under 16:9. The stored
    // lock values are 0 for free, 2 for 4:3 and 3 for 16:9, and KeepReference is stored as 0.
    // Unlike input settings, an unchanged rectangle is still pushed.
    runRows({
        {"whole canvas",
         off,
         {area(rect(0, 0, 1919, 1079))},
         pushed(),
         areaIs(rect(0, 0, 1919, 1079), 0),
         "Set Active Area"},
        {"width 32", on, {area(rect(10, 10, 41, 41))}, pushed(), areaIs(rect(10, 10, 41, 41), 0)},
        {"width 31", on, {area(rect(10, 10, 40, 41))}, refused()},
        {"width 1921", on, {area(rect(0, 0, 1920, 1079))}, refused()},
        {"height 1081", on, {area(rect(0, 0, 1919, 1080))}, refused()},
        {"left -1", on, {area(rect(-1, 0, 98, 99))}, refused()},
        {"top -1", on, {area(rect(0, -1, 99, 98))}, refused()},
        {"left past the canvas", on, {area(rect(1920, 0, 2019, 99))}, refused()},
        // Only the edges left and top and the size are tested.
        {"reaching past the right edge",
         on,
         {area(rect(1900, 0, 1999, 99))},
         pushed(),
         areaIs(rect(1900, 0, 1999, 99), 0)},
        // 32-bit edges whose size would overflow a 32-bit sum.
        {"extreme edges", on, {area(QRect(QPoint(0, 0), QPoint(Extreme, Extreme)))}, refused()},
        {"extreme negative size", on, {area(QRect(QPoint(0, 0), QPoint(Lowest, Lowest)))}, refused()},
        {"16:9 width 56",
         on,
         {area(rect(0, 0, 55, 99), AspectRatioLock::SixteenByNine)},
         pushed(),
         areaIs(rect(0, 0, 55, 99), 3)},
        {"16:9 width 55", on, {area(rect(0, 0, 54, 99), AspectRatioLock::SixteenByNine)}, refused()},
        {"4:3 width 42",
         on,
         {area(rect(0, 0, 41, 99), AspectRatioLock::FourByThree)},
         pushed(),
         areaIs(rect(0, 0, 41, 99), 2)},
        {"4:3 width 41", on, {area(rect(0, 0, 40, 99), AspectRatioLock::FourByThree)}, refused()},
        {"4:3 width 1441", on, {area(rect(0, 0, 1440, 99), AspectRatioLock::FourByThree)}, refused()},
        {"keep-reference lock stored as free",
         on,
         {area(rect(0, 0, 99, 99), AspectRatioLock::KeepReference)},
         pushed(),
         areaIs(rect(0, 0, 99, 99), 0)},
        {"unchanged rectangle is still a step", on, {area(rect(0, 0, 1919, 1079))}, pushed()},
        {"a drag is one step",
         off,
         {area(rect(0, 0, 999, 999), AspectRatioLock::Free, 4u), area(rect(0, 0, 899, 899), AspectRatioLock::Free, 4u),
          area(rect(0, 0, 799, 799), AspectRatioLock::Free, 4u)},
         pushed(1),
         areaIs(rect(0, 0, 799, 799), 0)},
        {"two drags",
         on,
         {area(rect(0, 0, 999, 999), AspectRatioLock::Free, 4u), area(rect(0, 0, 899, 899), AspectRatioLock::Free, 5u)},
         pushed(2)},
        {"failing area", off, {area(rect(0, 0, 99, 99))}, failedRedo()},
    });
}

TEST_F(ActiveAreaCommandsTest, NegativeEdgesNeedThePlatformFeature)
{
    const auto on = [] { setUpVideo(true); };
    allowNegativeEdges(true);
    // The accepted left edge of -1919 goes with a right edge of -1820, so the area is 100 wide and
    // lies wholly outside the canvas. That passes because the edges are tested on their own, and
    // -1920 is one too far.
    runRows({
        {"left -1919", on, {area(rect(-1919, 0, -1820, 99))}, pushed()},
        {"left -1920", on, {area(rect(-1920, 0, -1821, 99))}, refused()},
        {"top -1079", on, {area(rect(0, -1079, 99, -980))}, pushed()},
    });
    // Without a platform definition the feature counts as absent.
    harness.executor().setPlatformDefinition(nullptr);
    runRow({"no platform", on, {area(rect(-1, 0, 98, 99))}, refused()});
}

TEST_F(ActiveAreaCommandsTest, LocksScalerSwitchAndMode)
{
    const auto off = [] { setUpVideo(false); };
    const auto on = [] { setUpVideo(true); };
    using Ratio = SetActiveAreaAspectRatioCommand;
    // Setting a lock reshapes the area, whereas SetActiveAreaCommand keeps the given rectangle. A
    // lock already in force and KeepReference are refused here, although a rectangle may be set
    // with KeepReference. The scaler switch refuses an unchanged value, but the scaler mode pushes
    // it.
    runRows({
        {"16:9 on a full-height area",
         on,
         {make<Ratio>(AspectRatioLock::SixteenByNine)},
         pushed(),
         [] {
             // A height of 1080 asks for a width of 1080 x 16 / 9 = 1920, which the area already
             // has, so only the lock changes.
             EXPECT_EQ(currentArea().area, rect(0, 0, 1919, 1079));
             EXPECT_EQ(currentArea().modeByte, 3);
         },
         "Set Active Area Aspect Ratio"},
        {"4:3 on a full-height area",
         off,
         {make<Ratio>(AspectRatioLock::FourByThree)},
         pushed(),
         [] {
             // The height stays and the width becomes 1080 x 4 / 3 = 1440, which puts the
             // inclusive right edge at 1439. The top left corner does not move.
             EXPECT_EQ(currentArea().area, rect(0, 0, 1439, 1079));
             EXPECT_EQ(currentArea().modeByte, 2);
             // The setup had the scaler off, so it was the lock that switched it on.
             EXPECT_TRUE(currentArea().flag);
         }},
        {"free after 4:3 keeps the rectangle",
         on,
         {make<Ratio>(AspectRatioLock::FourByThree), make<Ratio>(AspectRatioLock::Free)},
         pushed(),
         [] {
             // Releasing the lock does not bring back the former width of 1920.
             EXPECT_EQ(currentArea().area, rect(0, 0, 1439, 1079));
             EXPECT_EQ(currentArea().modeByte, 0);
         }},
        {"the lock already set", on, {make<Ratio>(AspectRatioLock::Free)}, refused()},
        {"keep-reference lock", on, {make<Ratio>(AspectRatioLock::KeepReference)}, refused()},
        {"scaler on",
         off,
         {make<SetScalerEnabledCommand>(true)},
         pushed(),
         [] { EXPECT_TRUE(currentArea().flag); },
         "Set Scaler Enabled"},
        {"scaler already on", on, {make<SetScalerEnabledCommand>(true)}, refused()},
        {"scaler off", on, {make<SetScalerEnabledCommand>(false)}, pushed(), [] { EXPECT_FALSE(currentArea().flag); }},
        {"scaler mode",
         on,
         {make<SetScalerModeCommand>(2u)},
         pushed(),
         [] { EXPECT_EQ(currentArea().secondModeByte, 2); },
         "Set Scaler Mode"},
        {"unchanged scaler mode is still a step", on, {make<SetScalerModeCommand>(0u)}, pushed()},
        {"failing lock", off, {make<Ratio>(AspectRatioLock::SixteenByNine)}, failedUndo()},
    });
}

} // namespace
