// The position and rotation spin boxes with their slider couplings, on a shown window: the text
// of a position in the mapper's unit, slider moves snapping to the grid, steps keeping the offset
// from the grid or refused at the range's ends, a typed value left alone by the owner while the
// box has focus, and rotations wrapped and put on right angles.
#include "widgets/editors/PositionSpinBox.h"
#include "widgets/editors/RotationSpinBox.h"
#include "widgets/editors/SliderPositionSpinBoxHelper.h"
#include "widgets/editors/SliderRotationSpinBoxHelper.h"

#include "vortan_widgets/PositionUnitMapper.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace editors_test {

// Puts a slider and a spin box of the given type side by side in a shown window. The window owns
// both widgets, and the test bodies join them with a helper of their own. That helper lives on the
// stack with the window as parent, so it is gone before the window would delete its children.
template<typename SpinBox> class Editors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QHBoxLayout(&window);
        slider = new QSlider(Qt::Horizontal, &window);
        slider->setObjectName(QStringLiteral("slider"));
        spinBox = new SpinBox(&window);
        spinBox->setObjectName(QStringLiteral("spinBox"));
        layout->addWidget(slider);
        layout->addWidget(spinBox);
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window, and the tests depend on the box gaining and
        // losing focus. A failure here makes gtest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void TearDown() override
    {
        // The mapper is reached through a static accessor and outlives the test, so a unit left at
        // pixels or a pitch of 2 would change the texts in the next test.
        PositionUnitMapper::horizontal().setUnit(PositionUnitMapper::Millimetres);
        PositionUnitMapper::horizontal().setPixelPitch(1.0);
    }

    // Selecting first makes the keys replace the old number, and Return commits it. The box keeps
    // the focus afterwards, which matters to a later setValue of the helper.
    void type(const QString &text)
    {
        spinBox->setFocus();
        spinBox->selectAll();
        QTest::keyClicks(spinBox, text);
        QTest::keyClick(spinBox, Qt::Key_Return);
    }

    QWidget window;
    QSlider *slider = nullptr;
    SpinBox *spinBox = nullptr;
};

using PositionEditors = Editors<PositionSpinBox>;
using RotationEditors = Editors<RotationSpinBox>;

TEST_F(PositionEditors, TheTextFollowsTheMappersUnit)
{
    spinBox->setRange(-10000.0, 50000.0);
    spinBox->setDecimals(2);
    spinBox->setValue(50.8);
    EXPECT_EQ(spinBox->text(), QStringLiteral("50.8mm"));
    PositionUnitMapper::horizontal().setUnit(PositionUnitMapper::Inches);
    // The stored value stays in millimetres and only the text is converted: 50.8 / 25.4 = 2.
    EXPECT_EQ(spinBox->text(), QStringLiteral("2in"));
    type(QStringLiteral("1.5"));
    // Typed text is read in the current unit: 1.5 x 25.4 = 38.1 mm.
    EXPECT_DOUBLE_EQ(spinBox->value(), 38.1);
    PositionUnitMapper::horizontal().setPixelPitch(2.0); // no effect outside pixels
    PositionUnitMapper::horizontal().setUnit(PositionUnitMapper::Pixels);
    // The pitch is in millimetres per pixel, so 38.1 / 2.0 = 19.05.
    EXPECT_EQ(spinBox->text(), QStringLiteral("19.05px"));
}

TEST_F(PositionEditors, SliderMovesSnapToTheGridAndTypedValuesStayAsTyped)
{
    SliderPositionSpinBoxHelper helper(slider, spinBox, &window);
    helper.setRanges({-10000, 50000}, {-10000.0, 50000.0});
    QSignalSpy changed(&helper, QOverload<double>::of(&SliderPositionSpinBoxHelper::valueChanged));

    slider->setValue(37); // no grid set: a grid of 1
    EXPECT_DOUBLE_EQ(spinBox->value(), 37.0);
    helper.snapStep = 25.0;
    // The slider already stands at 37, so this call emits nothing, even with the new grid. The
    // next one moves it: 38 / 25 = 1.52 rounds to 2 grid units, which is 50.
    slider->setValue(37);
    slider->setValue(38);
    EXPECT_DOUBLE_EQ(spinBox->value(), 50.0);
    type(QStringLiteral("12.75"));
    // The slider drops the fraction of 12.75, and the grid of 25 is not applied to a typed value.
    EXPECT_EQ(slider->value(), 12);
    // One report each for the first slider move, the snapped move and the typed value.
    ASSERT_EQ(changed.count(), 3);
    EXPECT_DOUBLE_EQ(changed.at(0).at(0).toDouble(), 37.0);
    EXPECT_DOUBLE_EQ(changed.at(1).at(0).toDouble(), 50.0);
    EXPECT_DOUBLE_EQ(changed.at(2).at(0).toDouble(), 12.75);

    // The owner's value does not overwrite what the user types.
    spinBox->setFocus();
    helper.setValue(300.5);
    EXPECT_EQ(slider->value(), 300);
    EXPECT_DOUBLE_EQ(spinBox->value(), 12.75);
    spinBox->clearFocus();
    // The same value is sent again because the first call reached just the slider; without focus
    // the box takes it too.
    helper.setValue(300.5);
    EXPECT_DOUBLE_EQ(spinBox->value(), 300.5);
}

TEST_F(PositionEditors, StepsKeepTheOffsetFromTheGridAndStayInRange)
{
    SliderPositionSpinBoxHelper helper(slider, spinBox, &window);
    helper.setRanges({0, 10}, {0.0, 10.0});
    helper.setSingleStep(1.0);
    spinBox->setDecimals(2);
    QSignalSpy stepped(&helper, &SliderPositionSpinBoxHelper::valueStepped);
    QSignalSpy changed(&helper, QOverload<double>::of(&SliderPositionSpinBoxHelper::valueChanged));
    // One row of the step table: stepBy(steps) is called on the value from, and to is the value
    // expected afterwards.
    struct Case
    {
        double grid;
        double step;
        double from;
        int steps;
        double to;
        bool reported; // false: refused, nothing changes
    };
    // The step is turned into whole grid units and added to the old value, so 2.3 goes to 3.3 and
    // not to 3. With a grid of 2, a step of 1 is half a unit and rounds up, giving 4 + 2 = 6,
    // while 0.5 is a quarter and rounds to nothing, yet is still reported. 9.5 + 1 = 10.5 is
    // refused, not cut to 10.
    const Case cases[] = {
        {-1.0, 1.0, 2.3, 1, 3.3, true},    {1.0, 1.0, 2.3, -2, 0.3, true},
        {2.0, 1.0, 4.0, 1, 6.0, true},     {2.0, 0.5, 4.0, 1, 4.0, true}, // under half a grid unit: stays
        {1.0, 1.0, 9.5, 1, 9.5, false}, // would leave the range
        {1.0, 1.0, 0.25, -1, 0.25, false},
    };
    for (const Case &c : cases) {
        helper.snapStep = c.grid;
        helper.setSingleStep(c.step);
        helper.setValue(c.from);
        // The spy counts over all rows, so each row compares with the count before its own step.
        const int steppedBefore = stepped.count();
        spinBox->stepBy(c.steps);
        EXPECT_NEAR(spinBox->value(), c.to, 1e-9) << c.from << " by " << c.steps;
        EXPECT_EQ(slider->value(), int(c.to)) << c.from;
        EXPECT_EQ(stepped.count() - steppedBefore, c.reported ? 1 : 0) << c.from << " by " << c.steps;
    }
    // Neither steps nor the owner's setValue may arrive as valueChanged; steps have their own
    // signal.
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(RotationEditors, AnglesWrapAndStepAcrossHalfATurn)
{
    SliderRotationSpinBoxHelper helper(slider, spinBox, &window);
    slider->setRange(-180, 180);
    QSignalSpy changed(&helper, &AbstractSliderSpinBoxHelper::valueChanged);
    QSignalSpy stepped(&helper, &SliderRotationSpinBoxHelper::valueStepped);

    type(QStringLiteral("190"));
    // 190 lies past half a turn and wraps to 190 - 360 = -170.
    EXPECT_DOUBLE_EQ(spinBox->value(), -170.0);
    EXPECT_EQ(slider->value(), -170);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), -170);

    helper.setValue(179); // the box still has focus: only the slider moves
    EXPECT_DOUBLE_EQ(spinBox->value(), -170.0);
    EXPECT_EQ(slider->value(), 179);
    spinBox->clearFocus();
    helper.setValue(179);
    spinBox->stepBy(2);
    // 179 + 2 = 181 wraps to -179. The signal carries the step of 2, not the new angle, and
    // valueChanged stays at its one earlier report.
    EXPECT_DOUBLE_EQ(spinBox->value(), -179.0);
    EXPECT_EQ(slider->value(), -179);
    ASSERT_EQ(stepped.count(), 1);
    EXPECT_EQ(stepped.at(0).at(0).toInt(), 2);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(RotationEditors, RightAnglesSnapTheSliderToQuarterTurns)
{
    SliderRotationSpinBoxHelper helper(slider, spinBox, &window);
    slider->setRange(-180, 180);
    helper.setValue(100);
    helper.setSnapToRightAngles(true);
    // With right angles on, a slider unit is 22.5 degrees, so -8 to 8 covers -180 to 180 and a
    // quarter turn is 4 units. The 100 degrees set before go to the nearest right angle, 90, at
    // slider value 4.
    EXPECT_EQ(slider->minimum(), -8);
    EXPECT_EQ(slider->maximum(), 8);
    EXPECT_DOUBLE_EQ(spinBox->value(), 90.0);
    EXPECT_EQ(slider->value(), 4);

    QSignalSpy changed(&helper, &AbstractSliderSpinBoxHelper::valueChanged);
    type(QStringLiteral("-90"));
    EXPECT_EQ(slider->value(), -4);
    type(QStringLiteral("90"));
    EXPECT_EQ(slider->value(), 4);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 90);

    // 2 units are 45 degrees, halfway between two right angles, and go to 90, so the slider
    // springs back to 4. Likewise -6 is -135 degrees and goes to -180.
    slider->setValue(2);
    EXPECT_EQ(slider->value(), 4);
    slider->setValue(-6);
    EXPECT_EQ(slider->value(), -8);
    EXPECT_DOUBLE_EQ(spinBox->value(), -180.0);
    slider->setValue(3);
    EXPECT_EQ(slider->value(), 4);
    EXPECT_DOUBLE_EQ(spinBox->value(), 90.0);
    EXPECT_EQ(changed.last().at(0).toInt(), 90);

    QSignalSpy stepped(&helper, &SliderRotationSpinBoxHelper::valueStepped);
    // One step is now a quarter turn, and the signal reports it as 90 degrees. The result stays
    // 180 and is not wrapped to -180.
    spinBox->stepBy(1);
    EXPECT_DOUBLE_EQ(spinBox->value(), 180.0);
    EXPECT_EQ(stepped.last().at(0).toInt(), 90);

    helper.setSnapToRightAngles(false);
    EXPECT_EQ(slider->minimum(), -180);
    // The slider counts in single degrees again and keeps the angle: 8 units become 180.
    EXPECT_EQ(slider->value(), 180);
}

} // namespace editors_test
