// The colour spin boxes: ranges, steps and wrapping per component and bit depth, the levels their
// values send, a component change, and the engine giving registered boxes its depth and level.
#include "vortan_widgets/ColourSpinBox.h"
#include "vortan_widgets/ColourPickerEngine.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace colour_spin_box_test {

using namespace ColourComponent;
using DecimalBox = ColourSpinBox<DoubleColourSpinBoxBase>;
using HexBox = ColourSpinBox<HexColourSpinBoxBase>;

// The level of the last levelChanged, or -1 when none came.
float lastLevel(const QSignalSpy &spy)
{
    // Argument 0 of the signal is the component and argument 1 the level.
    return spy.isEmpty() ? -1.0f : spy.last().at(1).value<float>();
}

struct RangeCase
{
    Component component;
    uint8_t bits;
    double maximum;
    double step;
    int decimals;
    bool wraps;
};

TEST(ColourSpinBoxTest, DecimalRangeFollowsComponentAndDepth)
{
    // Maxima are 2^bits - 1, so depth 0 leaves only the value 0. Hue ignores that formula: it
    // stops at 359, or at 359.9 with one decimal at 12 bits, and it alone wraps. The step is
    // written double(0.1f) because a float widened to double is about 0.1000000015, too far from
    // 0.1 for EXPECT_DOUBLE_EQ.
    const RangeCase cases[] = {
        {Red, 8, 255.0, 1.0, 0, false},          {Saturation, 8, 255.0, 1.0, 0, false},
        {Intensity, 10, 1023.0, 1.0, 0, false},  {Hue, 8, 359.0, 1.0, 0, true},
        {Hue, 12, 359.9, double(0.1f), 1, true}, {Red, 0, 0.0, 1.0, 0, false},
        {Cyan, 16, 65535.0, 1.0, 0, false},
    };
    for (const RangeCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "component " << c.component << " bits " << int(c.bits));
        DecimalBox box(c.component);
        box.setBitDepth(c.bits);
        EXPECT_EQ(box.minimum(), 0.0);
        EXPECT_DOUBLE_EQ(box.maximum(), c.maximum);
        EXPECT_DOUBLE_EQ(box.singleStep(), c.step);
        EXPECT_EQ(box.decimals(), c.decimals);
        EXPECT_EQ(box.wrapping(), c.wraps);
    }
}

TEST(ColourSpinBoxTest, HueWrapsFromTheTopToZero)
{
    DecimalBox box(Hue);
    box.setValue(359.0);
    // Hue is a circle and 360 would be the same hue as 0, so the step up from 359 lands on 0
    // instead of stopping.
    box.stepBy(1);
    EXPECT_EQ(box.value(), 0.0);
}

TEST(ColourSpinBoxTest, ValuesSendLevels)
{
    DecimalBox red(Red);
    // The signals belong to the base class that the ColourSpinBox template derives from, so the
    // spies name the base. No depth is set in this test: the expected 128 / 255 shows that a new
    // box works at 8 bits.
    QSignalSpy redLevels(&red, &DoubleColourSpinBoxBase::levelChanged);
    red.setValue(128.0);
    ASSERT_FALSE(redLevels.isEmpty());
    EXPECT_EQ(redLevels.last().at(0).value<Component>(), Red);
    EXPECT_FLOAT_EQ(lastLevel(redLevels), 128.0f / 255.0f);

    DecimalBox hue(Hue);
    QSignalSpy hueLevels(&hue, &DoubleColourSpinBoxBase::levelChanged);
    hue.setValue(90.0);
    // Hue is divided by the full circle and not by the box's maximum: 90 / 360 = 0.25, where 90 /
    // 359 would give 0.2507.
    EXPECT_FLOAT_EQ(lastLevel(hueLevels), 0.25f);

    HexBox hex(Red);
    QSignalSpy hexLevels(&hex, &HexColourSpinBoxBase::levelChanged);
    hex.setValue(200.0);
    EXPECT_FLOAT_EQ(lastLevel(hexLevels), 200.0f / 255.0f);
    EXPECT_EQ(hex.text(), "0xC8");
}

TEST(ColourSpinBoxTest, DepthZeroAlwaysSendsLevelZero)
{
    DecimalBox box(Green);
    QSignalSpy levels(&box, &DoubleColourSpinBoxBase::levelChanged);
    // The depth change alone has to send a level. With a maximum of 0, a plain division would be 0
    // / 0, and the resulting NaN would fail the comparison with 0.
    box.setBitDepth(0);
    ASSERT_FALSE(levels.isEmpty());
    EXPECT_EQ(lastLevel(levels), 0.0f);
    // 5 lies above the maximum of 0, so the box stays at 0 and the last level sent is still 0.
    box.setValue(5.0);
    EXPECT_EQ(lastLevel(levels), 0.0f);
}

TEST(ColourSpinBoxTest, HexRangeGrowsWithDepth)
{
    HexBox box(Blue);
    box.setValue(255.0);
    EXPECT_EQ(box.text(), "0xFF");
    // The range has to grow before 1023 is set, as that value lies above the 8-bit maximum of 255.
    box.setBitDepth(10);
    EXPECT_EQ(box.maximum(), 1023.0);
    box.setValue(1023.0);
    EXPECT_EQ(box.text(), "0x3FF");
    box.setBitDepth(32);
    // 2^32 - 1 is too large for a signed 32-bit int; a double holds it exactly.
    EXPECT_EQ(box.maximum(), 4294967295.0);
}

TEST(ColourSpinBoxTest, ComponentChangeReconfiguresAndSignals)
{
    DecimalBox box(Red);
    // The depth is set before the component changes, so the single decimal checked below proves
    // that the 12 bits were carried over: an 8-bit hue box has none.
    box.setBitDepth(12);
    QSignalSpy changed(&box, &DoubleColourSpinBoxBase::componentChanged);
    box.changeComponent(Hue);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(box.component(), Hue);
    EXPECT_EQ(box.decimals(), 1);
    EXPECT_TRUE(box.wrapping());
    // Choosing the component the box already has is no change and sends no second signal.
    box.changeComponent(Hue);
    EXPECT_EQ(changed.count(), 1);
}

TEST(ColourSpinBoxTest, EngineGivesDepthAndLevel)
{
    ColourPickerEngine engine(QRgba64::fromRgba64(0xFFFF, 0, 0, 0xFFFF));
    engine.setBitDepth(10);
    DecimalBox red(Red);
    // Registering is enough to configure the box: it takes the engine's 10 bits and then shows
    // full red as 1.0 * 1023.
    engine.addDoubleSpinBox(&red);
    EXPECT_EQ(red.bitDepth(), 10);
    EXPECT_EQ(red.maximum(), 1023.0);
    EXPECT_EQ(red.value(), 1023.0);

    // A typed value goes through the engine into the colour.
    red.setValue(0.0);
    EXPECT_EQ(engine.colour().red(), 0);
}

} // namespace colour_spin_box_test
