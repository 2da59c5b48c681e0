// The Mirel adjustment control: step summing on the flush timer (fired by sent timer events), the
// tool's nudges, the frame while held, titles, key hints and seam relabelling.

#include "property_widgets/MirelAdjustmentLink.h"
#include "property_widgets/MirelModeAdjustmentControl.h"
#include "property_widgets/tests/MirelRecordingTool.h"
#include "widgets/editors/ThumbWheelWidget.h"

#include "mirel/MirelInterface.h"
#include "testing/Grabs.h"

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using Adjustment = Zentavo::MirelAdjustmentType;
using mirel_test::fireTimer;
using mirel_test::MirelRecordingTool;

// One notch of the mouse wheel with Control held: a single step up (or down).
void turnOneStep(ThumbWheelWidget *wheel, bool up)
{
    // The event needs the position both in widget and in global coordinates; the centre keeps it
    // well inside the wheel.
    const QPoint centre = wheel->rect().center();
    QWheelEvent event(centre, wheel->mapToGlobal(centre), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers before it returns, so the event can live on the stack and the step is
    // already counted when the caller goes on.
    QCoreApplication::sendEvent(wheel, &event);
}

// Pairs one control of type WhiteRedGain with a tool that records what reaches the link. Whatever
// the control sends appears in the tool's vectors, and a change to its held set is seen by the
// control only after adjustmentMaskChanged.
class MirelAdjustmentControlTest : public ::testing::Test
{
protected:
    MirelAdjustmentControlTest() { control.setAdjustmentType(int(Adjustment::WhiteRedGain)); }

    // Declared before the control, so the tool is on the link before the control is built and
    // leaves it only after the control is gone.
    MirelRecordingTool tool;
    MirelModeAdjustmentControl control;
};

// Three steps up and three down sum to 0. The timer still runs, because the first step starts it,
// but the flush drops a zero sum instead of calling the tool with it.
TEST_F(MirelAdjustmentControlTest, StepsCancellingOutInsideTheIntervalSendNothing)
{
    for (int i = 0; i < 3; ++i)
        turnOneStep(control.thumbWheel(), true);
    for (int i = 0; i < 3; ++i)
        turnOneStep(control.thumbWheel(), false);
    ASSERT_TRUE(control.flushTimer()->isActive());
    EXPECT_EQ(control.flushTimer()->interval(), 30);
    fireTimer(control.flushTimer());
    EXPECT_TRUE(tool.nudges.empty());
    EXPECT_FALSE(control.flushTimer()->isActive());
}

TEST_F(MirelAdjustmentControlTest, StepsInPiecesMakeOneCallAndTheNextTurnStartsAgain)
{
    turnOneStep(control.thumbWheel(), true);
    // Restarting a QTimer registers it anew, normally under another id, so an unchanged id shows
    // that the interval still counts from the first step.
    const int timerId = control.flushTimer()->timerId();
    control.thumbWheel()->stepBy(3);
    turnOneStep(control.thumbWheel(), true);
    EXPECT_EQ(control.flushTimer()->timerId(), timerId) << "later moves do not restart the interval";
    EXPECT_TRUE(tool.nudges.empty());
    fireTimer(control.flushTimer());
    // 1 + 3 + 1 steps arrive as a single call with 5.
    EXPECT_EQ(tool.nudges, (std::vector<std::pair<int, int>>{{int(Adjustment::WhiteRedGain), 5}}));

    // The flush has cleared the sum, so this step down gives -1; a sum left over from before would
    // give 4.
    turnOneStep(control.thumbWheel(), false);
    EXPECT_TRUE(control.flushTimer()->isActive());
    fireTimer(control.flushTimer());
    EXPECT_EQ(tool.nudges.back(), std::make_pair(int(Adjustment::WhiteRedGain), -1));
    EXPECT_EQ(tool.nudges.size(), 2U);
}

// A nudge from the link is not passed straight back to the tool. It turns the wheel of the control
// with the matching type, and the wheel's movement then takes the same path as a user's turn:
// pending sum, timer, one call.
TEST_F(MirelAdjustmentControlTest, ToolNudgesOfItsTypeTurnTheWheel)
{
    emit MirelAdjustmentLink::instance().nudgeThumbWheel(int(Adjustment::WhiteGreenGain), 4);
    EXPECT_FALSE(control.flushTimer()->isActive());
    EXPECT_EQ(control.thumbWheel()->value(), 0);

    emit MirelAdjustmentLink::instance().nudgeThumbWheel(int(Adjustment::WhiteRedGain), 4);
    EXPECT_EQ(control.thumbWheel()->value(), 4);
    EXPECT_TRUE(control.flushTimer()->isActive());
    fireTimer(control.flushTimer());
    EXPECT_EQ(tool.nudges, (std::vector<std::pair<int, int>>{{int(Adjustment::WhiteRedGain), 4}}));
}

// Unlike steps, a reset does not wait for the flush timer: the call is recorded as soon as the
// click returns.
TEST_F(MirelAdjustmentControlTest, ResetButtonResetsItsType)
{
    QTest::mouseClick(control.resetButton(), Qt::LeftButton);
    EXPECT_EQ(tool.resets, std::vector<int>{int(Adjustment::WhiteRedGain)});
    EXPECT_EQ(control.resetButton()->text(), "Reset");
    EXPECT_EQ(control.resetButton()->toolTip(), "Reset");
}

TEST_F(MirelAdjustmentControlTest, FrameFollowsTheHeldBitOfItsType)
{
    // The fixed size places the probes: (1, 100) is halfway down the left edge and (30, 1) halfway
    // along the top, both one pixel in from the border.
    control.resize(60, 200);
    const QPoint edge(1, 100);
    const QColor frame(Qt::white);

    // Changing the set alone tells the control nothing; it asks the tool again when the link emits
    // adjustmentMaskChanged.
    tool.held.insert(int(Adjustment::WhiteBlueGain));
    emit MirelAdjustmentLink::instance().adjustmentMaskChanged();
    EXPECT_FALSE(control.isHighlighted()) << "another type's bit";
    EXPECT_NE(Grabs::image(control.grab()).pixelColor(edge), frame);

    tool.held.insert(int(Adjustment::WhiteRedGain));
    emit MirelAdjustmentLink::instance().adjustmentMaskChanged();
    EXPECT_TRUE(control.isHighlighted());
    const QImage held = Grabs::image(control.grab());
    EXPECT_TRUE(Grabs::pixelIs(held, edge, frame, "mirel_control_held_frame"));
    EXPECT_TRUE(Grabs::pixelIs(held, QPoint(30, 1), frame, "mirel_control_held_frame_top"));

    tool.held.erase(int(Adjustment::WhiteRedGain));
    emit MirelAdjustmentLink::instance().adjustmentMaskChanged();
    EXPECT_FALSE(control.isHighlighted());
    EXPECT_NE(Grabs::image(control.grab()).pixelColor(edge), frame);
}

TEST(MirelAdjustmentControlLabels, TitlesAndKeysOfEveryType)
{
    // Keys repeat between groups, such as Q for types 0 and 3, so a key identifies a type only
    // within its own group.
    const struct
    {
        int type;
        const char *title;
        const char *key;
    } rows[] = {
        {0, "Hue", "Q"},
        {1, "Saturation", "W"},
        {2, "Luminance", "E"},
        {3, "Luminance", "Q"},
        {4, "Red Gain", "W"},
        {5, "Green Gain", "E"},
        {6, "Blue Gain", "R"},
        {7, "Luminance", "1"},
        {8, "Red Gain", "2"},
        {9, "Green Gain", "3"},
        {10, "Blue Gain", "4"},
        {11, "Luminance", "1"},
        {12, "Start Luminance", "2"},
        {13, "End Luminance", "3"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.type);
        // A new control for each row, because a control keeps its old title when the next type has
        // none, which could hide a missing entry.
        MirelModeAdjustmentControl control;
        control.setAdjustmentType(row.type);
        EXPECT_EQ(control.titleLabel()->text(), row.title);
        EXPECT_EQ(control.keyLabel()->text(), row.key);
        EXPECT_EQ(control.keyLabel()->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(224, 224, 224));
        EXPECT_TRUE(control.thumbWheel()->wrapsAround());
    }
}

TEST(MirelAdjustmentControlLabels, TypesWithoutTitleKeepTheLastOne)
{
    MirelModeAdjustmentControl fresh;
    // The starting type 15 lies past the last titled type, 13, so a fresh control has an empty
    // title and the fallback key X.
    EXPECT_EQ(fresh.adjustmentType(), 15);
    EXPECT_EQ(fresh.titleLabel()->text(), "");
    EXPECT_EQ(fresh.keyLabel()->text(), "X");

    MirelModeAdjustmentControl control;
    control.setAdjustmentType(int(Adjustment::Saturation));
    // Type 14 has no title either: the key falls back to X while the title of the type set before
    // stays.
    control.setAdjustmentType(14);
    EXPECT_EQ(control.titleLabel()->text(), "Saturation");
    EXPECT_EQ(control.keyLabel()->text(), "X");
}

TEST(MirelAdjustmentControlLabels, SeamEndsFollowTheSelectedOrientation)
{
    MirelModeAdjustmentControl start;
    start.setAdjustmentType(int(Adjustment::SeamStartLuminance));
    MirelModeAdjustmentControl end;
    end.setAdjustmentType(int(Adjustment::SeamEndLuminance));
    // A control of the same seam group that must ignore the orientation and keep its title in
    // every row.
    MirelModeAdjustmentControl other;
    other.setAdjustmentType(int(Adjustment::SeamLuminance));

    // The rows build on each other, since the controls live through the whole loop. The second
    // expects the titles left by the first, and the last shows that the titles can leave the
    // neutral Start and End again.
    const struct
    {
        bool vertical;
        bool horizontal;
        const char *start;
        const char *end;
    } rows[] = {
        {true, false, "Top Luminance", "Bottom Luminance"},
        {false, false, "Top Luminance", "Bottom Luminance"}, // neither keeps the last titles
        {false, true, "Left Luminance", "Right Luminance"},
        {true, true, "Start Luminance", "End Luminance"},
        {false, true, "Left Luminance", "Right Luminance"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.start));
        emit MirelAdjustmentLink::instance().seamSelectionStateChanged(row.vertical, row.horizontal);
        EXPECT_EQ(start.titleLabel()->text(), row.start);
        EXPECT_EQ(end.titleLabel()->text(), row.end);
        EXPECT_EQ(other.titleLabel()->text(), "Luminance");
    }
    // The last row left "Left Luminance" here. Retranslating reads the title from the type again
    // and forgets the orientation until the next selection signal.
    start.retranslate();
    EXPECT_EQ(start.titleLabel()->text(), "Start Luminance") << "a retranslation puts the title back";
}

// A plain TEST without the fixture, so no recording tool is on the link. The flush must still
// clear the two pending steps, or they would be added to the first turn after a tool appears.
TEST(MirelAdjustmentControlLabels, WithoutToolNothingIsSentOrHeld)
{
    MirelModeAdjustmentControl control;
    control.setAdjustmentType(int(Adjustment::Hue));
    control.thumbWheel()->stepBy(2);
    fireTimer(control.flushTimer());
    emit MirelAdjustmentLink::instance().adjustmentMaskChanged();
    EXPECT_FALSE(control.isHighlighted());
    EXPECT_EQ(control.pendingSteps(), 0);
}

} // namespace
