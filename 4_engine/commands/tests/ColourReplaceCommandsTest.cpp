/*
 * Executes the commands that set single members of the colour replace and colour correction
 * settings and checks what they leave in the committed colour preset. Each row names a case and
 * gives a setup edit, the commands to execute in order, the expected outcome and, where needed, a
 * check of the committed state and the undo text. The rows show two rules working together: a
 * command that changes nothing is refused, and one that changes a part of the settings also
 * switches the whole on. The number given to pushed is the count of undo steps left after merging.
 */
#include "commands/ColourReplaceCommands.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/ColourPreset.h"

#include <gtest/gtest.h>

#include <vector>

namespace colour_replace_commands_test {

using namespace command_test;
using Spectrum = std::vector<ColourCorrection::ColourData>;
using Offsets = std::vector<ColourCorrection::RgbOffsets>;

// Returns the edit as a function so that a row can run it later as its setup. Both lambdas capture
// the flag by value, since the parameter no longer exists when the row runs.
std::function<void()> replaceOn(bool enabled)
{
    return [enabled] { editColour([enabled](ColourPreset &p) { p.replace.enabled = enabled; }); };
}

class ColourReplaceCommandsTest : public CommandHarnessTest
{ };

TEST_F(ColourReplaceCommandsTest, MembersAndTheSwitch)
{
    // The untouched preset has softness 100 and colour replace off, so setting 100 is refused
    // before it could touch the switch. Black in HSV still counts as a change from black in RGB,
    // because QColor's equality compares the colour model as well as the colour.
    runRows({
        {"softness unchanged", {}, {make<SetColourReplaceSoftnessCommand>(qint16(100), 1u)}, refused()},
        {"softness unchanged while off stays refused",
         replaceOn(false),
         {make<SetColourReplaceSoftnessCommand>(qint16(100), 1u)},
         refused()},
        // The harness's undo compares with the project from before: switched off again.
        {"softness switches colour replace on",
         {},
         {make<SetColourReplaceSoftnessCommand>(qint16(150), 1u)},
         pushed(),
         [] {
             EXPECT_EQ(committedColour().replace.softness, 150);
             // 150 differs from the stored 100, so one undo step carries both the new softness and
             // the switch.
             EXPECT_TRUE(committedColour().replace.enabled);
         },
         std::string("Set Colour Replace Softness")},
        {"off while on",
         replaceOn(true),
         {make<SetColourReplaceEnabledCommand>(false)},
         pushed(),
         [] {
             const ColourReplace replace = committedColour().replace;
             EXPECT_FALSE(replace.enabled);
             EXPECT_TRUE(replace == ColourReplace()) << "nothing else changes";
         }},
        {"the enable switch does not enable", {}, {make<SetColourReplaceEnabledCommand>(false)}, refused()},
        {"hue change off",
         {},
         {make<SetColourReplaceEnableHueChangeCommand>(false)},
         pushed(),
         [] {
             EXPECT_FALSE(committedColour().replace.applyToHue);
             // The value set here is false, yet colour replace goes on: the switch follows from a
             // member having changed, not from the member being turned on.
             EXPECT_TRUE(committedColour().replace.enabled);
         }},
        {"saturation", {}, {make<SetColourReplaceEnableSaturationChangeCommand>(true)}, pushed()},
        {"brightness change", {}, {make<SetColourReplaceEnableBrightnessChangeCommand>(true)}, pushed()},
        {"view matte", {}, {make<SetColourReplaceViewMatteCommand>(true)}, pushed()},
        {"source colour",
         {},
         {make<SetColourReplaceSourceCommand>(QColor(1, 2, 3), 1u)},
         pushed(),
         [] { EXPECT_EQ(committedColour().replace.source, QColor(1, 2, 3)); }},
        {"same colour in another model",
         {},
         {make<SetColourReplaceSourceCommand>(QColor(0, 0, 0).toHsv(), 1u)},
         pushed()},
        {"tolerances",
         {},
         {make<SetColourReplaceColourToleranceCommand>(qint16(10), 1u),
          make<SetColourReplaceBrightnessCommand>(qint16(20), 1u)},
         pushed(2)},
        {"failing redo", {}, {make<SetColourReplaceStrengthCommand>(qint16(5), 1u)}, failedRedo()},
        {"failing undo", {}, {make<SetColourReplaceModeCommand>(qint16(1))}, failedUndo()},
    });
}

TEST_F(ColourReplaceCommandsTest, MergingByKey)
{
    // Commands merge when both class and key agree: three targets with key 5 leave one step
    // holding the last red, 30, while strengths with keys 1 and 2 stay two steps. 0xFFFFFFFF is -1
    // as a signed number, which as the id of a Qt undo command means no merging, but as a key it
    // merges like the others. Mode commands carry no key; setting mode 1 twice is refused at the
    // second command, where nothing is left to change.
    runRows({
        {"three target colours with one key",
         {},
         {make<SetColourReplaceTargetCommand>(QColor(10, 0, 0), 5u),
          make<SetColourReplaceTargetCommand>(QColor(20, 0, 0), 5u),
          make<SetColourReplaceTargetCommand>(QColor(30, 0, 0), 5u)},
         pushed(1),
         [] { EXPECT_EQ(committedColour().replace.target, QColor(30, 0, 0)); }},
        {"the key -1 merges too",
         {},
         {make<SetColourReplaceTargetCommand>(QColor(10, 0, 0), 0xFFFFFFFFu),
          make<SetColourReplaceTargetCommand>(QColor(20, 0, 0), 0xFFFFFFFFu)},
         pushed(1)},
        {"strength with two keys",
         {},
         {make<SetColourReplaceStrengthCommand>(qint16(500), 1u),
          make<SetColourReplaceStrengthCommand>(qint16(400), 2u)},
         pushed(2)},
        {"classes never merge with each other",
         {},
         {make<SetColourReplaceSourceCommand>(QColor(10, 0, 0), 5u),
          make<SetColourReplaceTargetCommand>(QColor(20, 0, 0), 5u)},
         pushed(2)},
        {"the mode never merges",
         {},
         {make<SetColourReplaceModeCommand>(qint16(1)), make<SetColourReplaceModeCommand>(qint16(0))},
         pushed(2)},
        {"the mode again",
         {},
         {make<SetColourReplaceModeCommand>(qint16(1)), make<SetColourReplaceModeCommand>(qint16(1))},
         refused()},
    });
}

TEST_F(ColourReplaceCommandsTest, TheCorrectionLists)
{
    Spectrum spectrum(ColourCorrection::HueCount);
    spectrum[3].hue = 40;
    // The extra entry is default-built like the others, so the first 12 entries equal the stored
    // ones and only the length differs. The comparison has to include the length, and all 13
    // entries are stored.
    Spectrum longer(ColourCorrection::HueCount + 1);
    Offsets offsets(2);
    offsets[0].green = 12;
    runRows({
        {"a changed entry",
         {},
         {make<SetColourCorrectionSpectrumCommand>(spectrum, 1u)},
         pushed(),
         [&] {
             EXPECT_TRUE(committedColour().correction.colours == spectrum);
             EXPECT_TRUE(committedColour().correction.enabled);
         },
         std::string("Set Colour Correction")},
        {"the same list",
         {},
         {make<SetColourCorrectionSpectrumCommand>(Spectrum(ColourCorrection::HueCount), 1u)},
         refused()},
        {"one entry more, all common ones equal",
         {},
         {make<SetColourCorrectionSpectrumCommand>(longer, 1u)},
         pushed(),
         [] { EXPECT_EQ(committedColour().correction.colours.size(), 13u); }},
        {"the offsets switch the correction on",
         {},
         {make<SetColourCorrectionRgbCommand>(offsets, 1u)},
         pushed(),
         [] { EXPECT_TRUE(committedColour().correction.enabled); }},
        {"merged drags",
         {},
         {make<SetColourCorrectionRgbCommand>(offsets, 4u), make<SetColourCorrectionRgbCommand>(Offsets(3), 4u)},
         pushed(1)},
        {"the switch ignores the lists",
         {},
         {make<SetColourCorrectionEnabledCommand>(true)},
         pushed(),
         [] {
             // The expected value is a default-built correction with the switch on, so the
             // comparison also proves that switching on leaves both lists at their defaults.
             EXPECT_TRUE(committedColour().correction == [] {
                 ColourCorrection on;
                 on.enabled = true;
                 return on;
             }());
         }},
        {"failing list", {}, {make<SetColourCorrectionSpectrumCommand>(spectrum, 1u)}, failedUndo()},
    });
}

} // namespace colour_replace_commands_test
