/*
 * Tests the colour replace model as a front for the preset editor. An accepted value goes to the
 * editor, becomes one undo command when the pending edit is committed, and comes back to the model
 * as an announced change. Refused values must leave no command behind. The copy, reset and enable
 * actions take the same way through the editor, and direct preset edits check that the model
 * follows without adding steps.
 */
#include "property_models/ColourReplacePropertyModel.h"

#include "property_models/tests/ColourStageTesting.h"

#include "appengine/tools/VideoFrameEyeDropper.h"

#include "zentavo_objects/ColourPreset.h"

#include <QAction>

#include <gtest/gtest.h>

namespace property_model_test {
namespace {

using command_test::committedColour;
using command_test::editColour;
using ReplaceModel = ColourReplacePropertyModel;

// The base class provides the model, the editor, the signal record and the undo helpers that the
// tests share.
class ColourReplacePropertyModelTest : public EditorStageTest<ReplaceModel>
{
protected:
    // Hides the base's function of the same name and calls it with the first and last property id,
    // 4 and 14.
    std::string values() const
    {
        return EditorStageTest::values(ReplaceModel::ReplaceColourTolerance, ReplaceModel::ReplaceMethod);
    }
};

// Each property's edit through the editor: the value, the stored field after the commit and the
// undo text of its command.
TEST_F(ColourReplacePropertyModelTest, EveryPropertyIsEditedThroughTheEditor)
{
    EXPECT_EQ(values(), "4=200 5=500 6=100 7=1000 8=#000000 9=#000000 10=true 11=false 12=false 13=false 14=0");
    struct Case
    {
        int id;
        QVariant value;
        std::string shown;
        const char *undoText;
    };
    const Case cases[] = {
        {4, 300, "300", "Set Colour Replace Colour Tolerance"},
        {5, 1000, "1000", "Set Colour Replace Brightness Tolerance"},
        {6, 60, "60", "Set Colour Replace Softness"},
        {7, 0, "0", "Set Colour Replace Strength"},
        {8, QColor(Qt::red), "#ff0000", "Set Colour Replace Source Colour"},
        {9, QColor(Qt::blue), "#0000ff", "Set Colour Replace Target Colour"},
        {10, false, "false", "Set Colour Replace Hue Enabled"},
        {11, true, "true", "Set Colour Replace Saturation Enabled"},
        {12, true, "true", "Set Colour Replace Brightness Enabled"},
        {13, true, "true", "Set Colour Replace View Matte"},
        {14, 1, "1", "Set Colour Replace Mode"},
    };
    // The rows run in order on one model, so every edit stays in force for the later ones.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const int entries = harness.stack().count();
        EXPECT_TRUE(model->setValue(c.id, c.value));
        commitPending();
        EXPECT_EQ(text(model->value(c.id)), c.shown);
        // A fatal check, because the next line reads the command at index entries, which exists
        // only if exactly one was added.
        ASSERT_EQ(harness.stack().count(), entries + 1);
        EXPECT_EQ(harness.stack().text(entries).toStdString(), c.undoText);
        EXPECT_EQ(record->take().find("v" + std::to_string(c.id) + "=" + c.shown) != std::string::npos, true);
    }
    // Setting a switch to the value it has adds no step.
    const int entries = harness.stack().count();
    // The loop has already set property 10 to false. The model accepts the value all the same, but
    // no command comes of it.
    EXPECT_TRUE(model->setValue(10, false));
    commitPending();
    EXPECT_EQ(harness.stack().count(), entries);
}

TEST_F(ColourReplacePropertyModelTest, RefusesValuesOutsideThePanelsRanges)
{
    // Several values lie just outside a range: softness accepts 60 in the test above and refuses
    // 59 here, and mode accepts 1 but not 2. The ids 0 and 15 fall outside the model's 4 to 14.
    const std::pair<int, QVariant> refused[] = {
        {4, 99},          {4, 1001},
        {5, 99},          {6, 59},
        {6, 1001},        {7, -1},
        {7, 1001},        {14, 2},
        {14, -1},         {4, QStringLiteral("many")},
        {8, QColor()},    {9, QStringLiteral("not a colour")},
        {10, QVariant()}, {0, 1},
        {15, 1},
    };
    for (const auto &[id, value] : refused)
        EXPECT_FALSE(model->setValue(id, value)) << id << " " << value.toString().toStdString();
    // Flushes the editor, so a refused value that had been left pending would show up as an undo
    // text.
    commitPending();
    EXPECT_EQ(undoTexts(), "");
    EXPECT_EQ(model->action(6), nullptr);
}

TEST_F(ColourReplacePropertyModelTest, CopiesOneColourOntoTheOther)
{
    // Source and target differ beforehand, so the copy is a real change. The edit itself adds no
    // undo step, which leaves the copy's text alone on the stack.
    editColour([](ColourPreset &colour) {
        colour.replace.source = QColor(Qt::red);
        colour.replace.target = QColor(Qt::green);
    });
    model->action(ReplaceModel::CopySourceToTargetAction)->trigger();
    commitPending();
    EXPECT_EQ(undoTexts(), "Set Colour Replace Target Colour");
    EXPECT_EQ(committedColour().replace.target, QColor(Qt::red));
    EXPECT_EQ(committedColour().replace.source, QColor(Qt::red));

    editColour([](ColourPreset &colour) { colour.replace.target = QColor(Qt::blue); });
    // The other direction is called directly instead of through its action.
    model->copyTargetToSource();
    commitPending();
    EXPECT_EQ(committedColour().replace.source, QColor(Qt::blue));
    EXPECT_EQ(model->action(ReplaceModel::CopyTargetToSourceAction)->text(),
              "Copy the target colour to the source colour");
}

// The eye dropper hands the picked pixel to the editor's source or target colour.
TEST_F(ColourReplacePropertyModelTest, APickedColourReachesTheSourceColour)
{
    editor.setColourReplaceSource(QColor(12, 34, 56));
    commitPending();
    // In hexadecimal 12, 34 and 56 are 0c, 22 and 38.
    EXPECT_EQ(text(model->value(ReplaceModel::ReplaceSourceColour)), "#0c2238");
    EXPECT_EQ(record->take(), "v8=#0c2238");
    // The model hands out the eye dropper's own action objects, so the pointers themselves must be
    // equal.
    EXPECT_EQ(model->action(ReplaceModel::PickSourceAction), VideoFrameEyeDropper::sourceAction());
    EXPECT_EQ(model->action(ReplaceModel::PickTargetAction), VideoFrameEyeDropper::targetAction());
}

TEST_F(ColourReplacePropertyModelTest, ARereadAnnouncesOnlyWhatChanged)
{
    editColour([](ColourPreset &colour) { colour.replace.strength = 400; });
    EXPECT_EQ(record->take(), "v7=400");
}

TEST_F(ColourReplacePropertyModelTest, SwitchAndResetAreOneStepEachAndFollowingAddsNone)
{
    QAction *enable = model->action(ReplaceModel::EnableAction);
    EXPECT_EQ(enable->objectName(), "colourReplaceToggle");
    // The switch commits at once, so no pending edit has to be flushed before the stack is read.
    enable->setChecked(true);
    EXPECT_EQ(undoTexts(), "Set Colour Replace Enabled");
    // Gives the reset something to undo: softness goes to 300 without a step and back to 100 with
    // the reset.
    editColour([](ColourPreset &colour) { colour.replace.softness = 300; });
    model->action(ReplaceModel::ResetAction)->trigger();
    EXPECT_EQ(undoTexts(), "Set Colour Replace Enabled | Reset Colour Replace To Default");
    // The reset keeps the switch as it was.
    EXPECT_TRUE(enable->isChecked());
    EXPECT_EQ(text(model->value(ReplaceModel::ReplaceSoftness)), "100");
    // Undoing the switch's step switches it off without a new step.
    harness.stack().undo();
    // The first undo takes back the reset and brings softness 300 back; this one takes back the
    // switch.
    harness.stack().undo();
    EXPECT_FALSE(enable->isChecked());
    EXPECT_EQ(text(model->value(ReplaceModel::ReplaceSoftness)), "300");
    // Undone commands remain in the count, so 2 means that following the undo pushed nothing in
    // their place.
    EXPECT_EQ(harness.stack().count(), 2);
}

} // namespace
} // namespace property_model_test
