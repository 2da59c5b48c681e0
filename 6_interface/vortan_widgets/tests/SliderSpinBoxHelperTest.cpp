// The slider and spin box couplings: the integer and double mappings as tables (rounding, the
// page step of a range far from zero, empty and inverted ranges, 16-bit and negative ranges whose
// products overflow an int), and the widgets kept in step as the user drags and types.
#include "vortan_widgets/SliderSpinBoxHelper.h"

#include "vortan_widgets/VortanSlider.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace slider_spin_box_helper_test {

using Range = QPair<int, int>;

TEST(SliderSpinBoxMapping, IntegerMappingsRoundToTheNearestAndStayInSixtyFourBits)
{
    struct Case
    {
        Range slider;
        Range value;
        // The input in both tables. In the second one it is a value of the value range, and
        // expectedValue is the slider position it maps to.
        int position;
        int expectedValue;
    };
    // At 65535 of 0..65535 the product is 65535 * 65535 = 4294836225, about twice what a 32-bit
    // int holds. The rows with -32768 check that the lower ends are taken off before scaling and
    // added after it.
    const Case toValue[] = {
        {{0, 100}, {0, 1000}, 37, 370},
        {{0, 65535}, {0, 65535}, 65535, 65535},
        {{0, 65535}, {0, 65535}, 0, 0},
        {{0, 65535}, {0, 65535}, 32768, 32768},
        {{0, 65535}, {-32768, 32767}, 0, -32768},
        {{0, 65535}, {-32768, 32767}, 65535, 32767},
        {{-32768, 32767}, {-32768, 32767}, -32768, -32768},
        {{-32768, 32767}, {0, 65535}, 32767, 65535},
        {{100, 100}, {5, 50}, 100, 5}, // empty slider range: everything is vmin
        {{100, 0}, {5, 50}, 50, 5}, // inverted
    };
    for (const Case &c : toValue)
        EXPECT_EQ(SliderSpinBoxHelper::toValue(c.position, c.slider, c.value), c.expectedValue)
            << c.slider.first << ".." << c.slider.second << " -> " << c.value.first << ".." << c.value.second << " at "
            << c.position;

    // 375 of 1000 is 37.5 on the slider and rounds up to 38, while 374 is 37.4 and gives 37. In
    // the row with 2000..11000, 100 lies 1900 below the minimum: -1900 + 0.5 = -1899.5 is cut to
    // -1899, and adding 2000 gives 101. The result is not clamped to the slider range.
    const Case toPosition[] = {
        {{0, 100}, {0, 1000}, 375, 38},
        {{0, 100}, {0, 1000}, 374, 37},
        {{0, 65535}, {0, 65535}, 65535, 65535},
        {{0, 65535}, {-32768, 32767}, 32767, 65535},
        {{0, 65535}, {-32768, 32767}, -32768, 0},
        {{-32768, 32767}, {-32768, 32767}, 32767, 32767},
        {{2000, 11000}, {2000, 11000}, 100, 101}, // negative intermediate, truncated toward zero
        {{5, 50}, {100, 100}, 70, 5}, // empty value range: everything is smin
        {{5, 50}, {100, 0}, 70, 5},
    };
    // The rows share one expectation, so the ranges and the input are streamed to tell which one
    // failed.
    for (const Case &c : toPosition)
        EXPECT_EQ(SliderSpinBoxHelper::toPosition(c.position, c.slider, c.value), c.expectedValue)
            << c.slider.first << ".." << c.slider.second << " <- " << c.value.first << ".." << c.value.second << " at "
            << c.position;
}

TEST(SliderSpinBoxMapping, DoubleMappings)
{
    const Range slider{0, 65535};
    const QPair<double, double> value{0.0, 100.0};
    EXPECT_DOUBLE_EQ(SliderDoubleSpinBoxHelper::toValue(65535, slider, value), 100.0);
    EXPECT_DOUBLE_EQ(SliderDoubleSpinBoxHelper::toValue(0, slider, value), 0.0);
    EXPECT_EQ(SliderDoubleSpinBoxHelper::toPosition(100.0, slider, value), 65535);
    // 0.1 of 100 is 65.535 slider steps, rounded to 66.
    EXPECT_EQ(SliderDoubleSpinBoxHelper::toPosition(0.1, slider, value), 66);
    // With an empty range there is no scale to divide by, so the result is the minimum of the
    // other range, here 0.0. The two lines below do the same for an empty and an inverted value
    // range.
    EXPECT_DOUBLE_EQ(SliderDoubleSpinBoxHelper::toValue(3, {3, 3}, value), 0.0);
    EXPECT_EQ(SliderDoubleSpinBoxHelper::toPosition(50.0, slider, {7.0, 7.0}), 0);
    EXPECT_EQ(SliderDoubleSpinBoxHelper::toPosition(50.0, slider, {7.0, 1.0}), 0);
}

// A slider and a spin box side by side on a shown window, as a panel holds them.
template<typename SpinBox> class Coupled
{
public:
    // The window owns both widgets through their parent and deletes them. Nothing is shown yet, so
    // a test can couple and configure them first.
    Coupled()
    {
        auto *layout = new QVBoxLayout(&window);
        slider = new VortanSlider(&window);
        slider->setObjectName(QStringLiteral("slider"));
        slider->setOrientation(Qt::Horizontal);
        spinBox = new SpinBox(&window);
        spinBox->setObjectName(QStringLiteral("spinBox"));
        layout->addWidget(slider);
        layout->addWidget(spinBox);
    }

    // Typing needs the keyboard focus, which a widget has only in an active window. False means
    // that the window did not become active in time, so callers assert on it.
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    void type(const QString &text)
    {
        spinBox->setFocus();
        // Selected text is replaced by the first key, so the entry does not mix with the old
        // number. Return then commits it, which is needed where keyboard tracking is off.
        spinBox->selectAll();
        QTest::keyClicks(spinBox, text);
        QTest::keyClick(spinBox, Qt::Key_Return);
    }

    QWidget window;
    VortanSlider *slider = nullptr;
    SpinBox *spinBox = nullptr;
};

TEST(SliderSpinBoxHelperTest, SliderAndSpinBoxMoveEachOther)
{
    Coupled<QSpinBox> widgets;
    // With tracking on, typing "375" would pass through 3 and 37 on its way, and the count of
    // three changes below would not hold.
    widgets.spinBox->setKeyboardTracking(false);
    // The helper has the window as parent but lives on the stack. Declared after the widgets, it
    // is destroyed first and leaves its parent, so it is not deleted twice.
    SliderSpinBoxHelper helper(widgets.slider, widgets.spinBox, &widgets.window);
    helper.setRanges({0, 100}, {0, 1000});
    ASSERT_TRUE(widgets.show());
    QSignalSpy changed(&helper, &AbstractSliderSpinBoxHelper::valueChanged);

    widgets.slider->setValue(37);
    EXPECT_EQ(widgets.spinBox->value(), 370);
    widgets.type(QStringLiteral("375"));
    EXPECT_EQ(widgets.slider->value(), 38);
    widgets.type(QStringLiteral("374"));
    EXPECT_EQ(widgets.slider->value(), 37);
    // One signal for a move from either side, with no echo from the widget that follows. The
    // argument is the slider position, 38 for the typed 375, not the spin box's value.
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 37);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 38);
    EXPECT_EQ(changed.at(2).at(0).toInt(), 37);

    helper.setRanges({2000, 11000}, {2000, 11000});
    helper.setPageStep(100);
    // The same number toPosition() gives for 100 with these ranges in the table above.
    EXPECT_EQ(widgets.slider->pageStep(), 101);
}

TEST(SliderSpinBoxHelperTest, ClearShowsNoValueAndEmitsNothingThenSetValueShowsOneAgain)
{
    Coupled<QSpinBox> widgets;
    SliderSpinBoxHelper helper(widgets.slider, widgets.spinBox, &widgets.window);
    // The value range starts at 10, so that its minimum can be told from the slider's 0 after
    // clearing.
    helper.setRanges({0, 100}, {10, 1010});
    helper.setValue(40);
    QSignalSpy changed(&helper, &AbstractSliderSpinBoxHelper::valueChanged);

    helper.clear();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(widgets.slider->value(), 0);
    // Position 0 is also a valid position, so this mode is what marks the absence of a value. In
    // the same way the spin box still returns its minimum 10, and only its empty text shows that
    // nothing is set.
    EXPECT_TRUE(widgets.slider->noValueMode());
    EXPECT_EQ(widgets.spinBox->value(), 10);
    EXPECT_TRUE(widgets.spinBox->text().isEmpty());

    helper.setValue(40);
    EXPECT_FALSE(widgets.slider->noValueMode());
    // setValue() takes a slider position: 40 of 100 is 400 of 1000, plus the minimum 10.
    EXPECT_EQ(widgets.spinBox->value(), 410);
    EXPECT_EQ(widgets.spinBox->text(), QStringLiteral("410"));

    helper.setEnabled(false);
    EXPECT_FALSE(widgets.slider->isEnabled());
    EXPECT_FALSE(widgets.spinBox->isEnabled());
}

class SliderDoubleSpinBoxHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two decimals come first, since a QDoubleSpinBox rounds its values and limits to its
        // decimals and 0.05 needs both.
        widgets.spinBox->setDecimals(2);
        widgets.spinBox->setKeyboardTracking(false);
        helper.setRanges({0, 65535}, {0.0, 100.0});
        helper.setResolution(0.05);
        helper.setSingleStep(0.1);
        ASSERT_TRUE(widgets.show());
    }

    Coupled<QDoubleSpinBox> widgets;
    // Declared after the widgets, because members are initialised in that order and the helper is
    // given their pointers. It is also destroyed before them.
    SliderDoubleSpinBoxHelper helper{widgets.slider, widgets.spinBox, &widgets.window};
};

TEST_F(SliderDoubleSpinBoxHelperTest, TypedValuesSnapToTheResolution)
{
    // The single step of 0.1 is 65.535 slider steps, rounded to 66; no page step was set on its
    // own.
    EXPECT_EQ(widgets.slider->pageStep(), 66);
    QSignalSpy changed(&helper, &AbstractSliderSpinBoxHelper::valueChanged);
    widgets.type(QStringLiteral("0.12"));
    // 0.12 is 2.4 steps of 0.05, so it snaps to 2 steps, 0.10. The slider follows the snapped
    // value: 0.12 itself would stand at 79, not 66. The correction in the spin box adds no second
    // signal.
    EXPECT_DOUBLE_EQ(widgets.spinBox->value(), 0.1);
    EXPECT_EQ(widgets.slider->value(), 66);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 66);

    // The value already lies on this grid, so setting the resolution again moves nothing and
    // reports nothing.
    helper.setResolution(0.05);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(SliderDoubleSpinBoxHelperTest, SetValueLeavesWhatTheUserTypesAlone)
{
    helper.setValue(13107);
    // 13107 is exactly a fifth of 65535, so the value is 20 without rounding.
    EXPECT_DOUBLE_EQ(widgets.spinBox->value(), 20.0);
    EXPECT_EQ(widgets.slider->value(), 13107);

    widgets.spinBox->setFocus();
    ASSERT_TRUE(widgets.spinBox->hasFocus());
    widgets.spinBox->selectAll();
    // No Return follows and tracking is off, so 42 is text only and the slider still stands at
    // 13107.
    QTest::keyClicks(widgets.spinBox, QStringLiteral("42"));
    helper.setValue(13107); // the slider stands there already: the typed text stays
    EXPECT_EQ(widgets.spinBox->text(), QStringLiteral("42"));

    helper.setValue(65535); // a real slider move reaches the spin box through the slider
    EXPECT_EQ(widgets.slider->value(), 65535);
    EXPECT_DOUBLE_EQ(widgets.spinBox->value(), 100.0);
}

TEST_F(SliderDoubleSpinBoxHelperTest, ClearEmitsNothing)
{
    // Well away from 0, so that clearing really moves both widgets and a signal let through would
    // be counted.
    helper.setValue(30000);
    QSignalSpy changed(&helper, &AbstractSliderSpinBoxHelper::valueChanged);
    helper.clear();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(widgets.slider->value(), 0);
    EXPECT_TRUE(widgets.slider->noValueMode());
    EXPECT_DOUBLE_EQ(widgets.spinBox->value(), 0.0);
    EXPECT_TRUE(widgets.spinBox->text().isEmpty());
}

} // namespace slider_spin_box_helper_test
