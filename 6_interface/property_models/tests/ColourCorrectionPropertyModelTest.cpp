/*
 * Drives the fourteen-way corrector model through stored presets, typed values and its actions,
 * and checks what it shows, signals and puts on the undo stack. Edits made with editColour stand
 * for the project changing by itself: they reach the model as signals and add no undo step. Values
 * set on the model wait in the editor until commitPending turns them into a command, while the
 * switch and the reset run theirs at once. Ids 4 to 9 are the white and black offsets, and hue
 * entry k holds the three ids from 10 + 3k, up to 45.
 */
#include "property_models/ColourCorrectionPropertyModel.h"

#include "property_models/tests/ColourStageTesting.h"

#include <QAction>

#include <gtest/gtest.h>

namespace property_model_test {
namespace {

using command_test::editColour;
using CorrectionModel = ColourCorrectionPropertyModel;

class ColourCorrectionPropertyModelTest : public EditorStageTest<CorrectionModel>
{
protected:
    // Hides the base's two-argument values behind a fixed range, which the first test reads as ids
    // 4 to 45 in id=value pairs.
    std::string values() const
    {
        return EditorStageTest::values(CorrectionModel::WhiteRedOffset, CorrectionModel::LastProperty);
    }
    QAction *enable() { return model->action(CorrectionModel::EnableAction); }
};

TEST_F(ColourCorrectionPropertyModelTest, ShowsEveryEntryOfTheStoredCorrectorUnderItsId)
{
    editColour([](ColourPreset &colour) {
        colour.correction.rgbOffsets = {{1, 2, 3}, {-4, -5, -6}};
        // The numbers differ by entry and field, so a swapped id would show: entry 1 stores 101,
        // -201 and 301, expected at ids 13, 14 and 15.
        for (int k = 0; k < ColourCorrection::HueCount; ++k)
            colour.correction.colours[size_t(k)] = {qint16(100 + k), qint16(-200 - k), qint16(300 + k)};
    });
    std::string expected = "4=1 5=2 6=3 7=-4 8=-5 9=-6";
    for (int k = 0; k < ColourCorrection::HueCount; ++k)
        expected += " " + std::to_string(10 + 3 * k) + "=" + std::to_string(100 + k) + " " +
            std::to_string(11 + 3 * k) + "=" + std::to_string(-200 - k) + " " + std::to_string(12 + 3 * k) + "=" +
            std::to_string(300 + k);
    EXPECT_EQ(values(), expected);
    // Empties the record, so that the next take holds the signals of the following edit alone.
    record->take();

    // Only the black blue offset changes: one signal.
    editColour([](ColourPreset &colour) { colour.correction.rgbOffsets[1].blue = 7; });
    EXPECT_EQ(record->take(), "v9=7");
    EXPECT_EQ(model->value(2), QVariant(false));
    // Id 46 is one past the last entry, 10 + 3 * 11 + 2 = 45.
    EXPECT_FALSE(model->value(46).isValid());
    EXPECT_EQ(model->flags(20), AbstractPropertyModel::Flags(3));
    EXPECT_EQ(model->action(2), nullptr);
    EXPECT_EQ(model->title(), "14-Way Colour Correct");
}

TEST_F(ColourCorrectionPropertyModelTest, AnEditGoesThroughTheEditorAndSwitchesTheCorrectorOn)
{
    // Id 13 is the hue of orange.
    EXPECT_TRUE(model->setValue(13, -20));
    // The edit is still pending: no command exists yet and the model keeps showing the stored 0.
    EXPECT_EQ(undoTexts(), "");
    EXPECT_EQ(text(model->value(13)), "0");
    commitPending();
    EXPECT_EQ(undoTexts(), "Set Colour Correction");
    EXPECT_EQ(text(model->value(13)), "-20");
    // 13 = 10 + 3 * 1 + 0, so entry 1 receives the hue.
    EXPECT_EQ(command_test::committedColour().correction.colours[1].hue, -20);
    EXPECT_TRUE(enable()->isChecked());
    EXPECT_EQ(record->take(), "v13=-20");

    // An offset edit: the black green offset.
    EXPECT_TRUE(model->setValue(CorrectionModel::BlackGreenOffset, 15));
    commitPending();
    EXPECT_EQ(command_test::committedColour().correction.rgbOffsets[1].green, 15);
    EXPECT_EQ(undoTexts(), "Set Colour Correction | Set Colour Correction");
}

TEST_F(ColourCorrectionPropertyModelTest, RefusesValuesOutsideSixteenBitsAndIdsOfTheStackingBase)
{
    // 32768 and -32769 lie one step outside qint16, while -32768 below is the lowest value taken.
    for (const QVariant &bad : {QVariant(32768), QVariant(-32769), QVariant(QStringLiteral("five")), QVariant()}) {
        EXPECT_FALSE(model->setValue(20, bad)) << bad.toString().toStdString();
    }
    EXPECT_TRUE(model->setValue(20, -32768));
    EXPECT_FALSE(model->setValue(0, 1));
    EXPECT_FALSE(model->setValue(46, 1));
    commitPending();
    EXPECT_EQ(text(model->value(20)), "-32768");
    // The single step belongs to -32768 at id 20; the refused calls leave nothing pending.
    EXPECT_EQ(undoTexts(), "Set Colour Correction");
}

TEST_F(ColourCorrectionPropertyModelTest, TheSwitchIsOneUndoStepThatFollowingTheProjectDoesNotAdd)
{
    // No commitPending is needed here, because the toggle runs its command directly.
    enable()->setChecked(true);
    EXPECT_EQ(undoTexts(), "Set Colour Correction Enabled");
    EXPECT_TRUE(command_test::committedColour().correction.enabled);

    // Undo switches the corrector off and, through the editor, the switch, without a command.
    harness.stack().undo();
    EXPECT_FALSE(enable()->isChecked());
    // undoTexts puts an undone step in brackets.
    EXPECT_EQ(undoTexts(), "[Set Colour Correction Enabled]");
    harness.stack().redo();
    EXPECT_TRUE(enable()->isChecked());

    // The project switches it off: the switch follows and no step is added.
    editColour([](ColourPreset &colour) { colour.correction.enabled = false; });
    EXPECT_FALSE(enable()->isChecked());
    editColour([](ColourPreset &colour) { colour.correction.enabled = true; });
    EXPECT_TRUE(enable()->isChecked());
    EXPECT_EQ(undoTexts(), "Set Colour Correction Enabled");
    // Asking for the state it has adds nothing either.
    EXPECT_FALSE(model->setEnabled(true));
    EXPECT_EQ(undoTexts(), "Set Colour Correction Enabled");
}

TEST_F(ColourCorrectionPropertyModelTest, ResetRunsTheEditorsResetOnce)
{
    editColour([](ColourPreset &colour) {
        colour.correction.colours[4].saturation = 40;
        colour.correction.enabled = true;
    });
    model->action(CorrectionModel::ResetAction)->trigger();
    EXPECT_EQ(undoTexts(), "Reset 14-Way Colour Corrector To Default");
    // Id 23 is the saturation of entry 4: 10 + 3 * 4 + 1.
    EXPECT_EQ(text(model->value(23)), "0");
    // The reset keeps the switch as it was.
    EXPECT_TRUE(enable()->isChecked());
    EXPECT_EQ(model->action(CorrectionModel::ResetAction)->text(), "Reset To Defaults");
    // Nothing left to reset.
    model->action(CorrectionModel::ResetAction)->trigger();
    EXPECT_EQ(undoTexts(), "Reset 14-Way Colour Corrector To Default");
}

// A stored record can hold fewer entries than the corrector has.
TEST_F(ColourCorrectionPropertyModelTest, AShortStoredListShowsNoValueForTheMissingEntries)
{
    editColour([](ColourPreset &colour) {
        // Eleven entries leave index 11 without data, ids 43 to 45. One offset group leaves out
        // the black one, ids 7 to 9.
        colour.correction.colours.resize(11);
        colour.correction.colours[10].hue = 9;
        colour.correction.rgbOffsets.resize(1);
    });
    EXPECT_EQ(text(model->value(40)), "9");
    for (int id : {7, 8, 9, 43, 44, 45}) {
        EXPECT_EQ(text(model->value(id)), "-") << id;
        EXPECT_FALSE(model->setValue(id, 1)) << id;
    }
    // A missing entry is signalled too, with an invalid value printed as a dash. The hue of entry
    // 10 has id 10 + 3 * 10 = 40.
    EXPECT_EQ(record->take(), "v7=- v8=- v9=- v40=9 v43=- v44=- v45=-");
    commitPending();
    EXPECT_EQ(undoTexts(), "");
}

} // namespace
} // namespace property_model_test
