// The snapping slider on a shown widget of the offscreen platform: drags near a mark with and
// without Alt (the snap distance scales with the screen, so these cases also run at 192 DPI), the
// double click back to the default, the no-value mode, status and tool tips, the marks in a grab
// and a slider with an empty range.
#include "vortan_widgets/VortanSlider.h"

#include "testing/Grabs.h"
#include "zentavo_objects/IconFiles.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace vortan_slider_test {

// Reads the style's geometry of the slider the way the slider itself does.
class ProbeSlider : public VortanSlider
{
public:
    using VortanSlider::VortanSlider;

    QRect handleRect() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    }

    // The leading edge of the handle at a value, by the mark rule (truncating).
    int markPosition(int value) const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const int sliderMin = groove.x();
        const int sliderMax = groove.right() - handleRect().width() + 1;
        return sliderMin + (value - minimum()) * (sliderMax - sliderMin) / (maximum() - minimum());
    }

    int markLineX(int value) const
    {
        const QRect handle = handleRect();
        return markPosition(value) + (handle.center() - handle.topLeft()).x();
    }
};

class VortanSliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(int(dpiScaled(460)), int(dpiScaled(80)));
        slider = new ProbeSlider(&window);
        slider->setObjectName(QStringLiteral("slider"));
        slider->setOrientation(Qt::Horizontal);
        slider->setGeometry(int(dpiScaled(10)), int(dpiScaled(10)), int(dpiScaled(400)), int(dpiScaled(60)));
        slider->setRange(0, 100);
        slider->setDefaultValue(50);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void move(const QPoint &pos, Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent event(QEvent::MouseMove, pos, slider->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(slider, &event);
    }

    // Presses the handle at its centre and drags it so that its leading edge lies `offset` pixels
    // from the mark of 50.
    int dragToMarkPlus(int offset, Qt::KeyboardModifiers modifiers)
    {
        const QRect handle = slider->handleRect();
        const QPoint press = handle.center();
        QTest::mousePress(slider, Qt::LeftButton, modifiers, press);
        const int clickOffset = press.x() - handle.left();
        move(QPoint(slider->markPosition(50) + offset + clickOffset, press.y()), modifiers);
        QTest::mouseRelease(slider, Qt::LeftButton, modifiers,
                            QPoint(slider->markPosition(50) + offset + clickOffset, press.y()));
        return slider->value();
    }

    QWidget window;
    ProbeSlider *slider = nullptr;
};

TEST_F(VortanSliderTest, ADragNearTheMarkSnapsUnlessAltIsHeld)
{
    const int r = int(dpiScaled(5));
    struct Case
    {
        int offset;
        Qt::KeyboardModifiers modifiers;
        bool snaps;
    };
    const Case cases[] = {
        {r, Qt::NoModifier, true},       {-r, Qt::NoModifier, true},  {r - 1, Qt::NoModifier, true},
        {r + 3, Qt::NoModifier, false},  {r, Qt::AltModifier, false}, {-r, Qt::AltModifier, false},
        {r - 1, Qt::AltModifier, false},
    };
    for (const Case &c : cases) {
        slider->setValue(0);
        const int value = dragToMarkPlus(c.offset, c.modifiers);
        if (c.snaps)
            EXPECT_EQ(value, 50) << "offset " << c.offset;
        else
            EXPECT_NE(value, 50) << "offset " << c.offset << " modifiers " << int(c.modifiers);
        EXPECT_FALSE(slider->isSliderDown());
    }
}

TEST_F(VortanSliderTest, ADoubleClickOnTheHandleReturnsToTheOneDefault)
{
    slider->setValue(20);
    QTest::mouseDClick(slider, Qt::LeftButton, Qt::NoModifier, slider->handleRect().center());
    EXPECT_EQ(slider->value(), 50);

    slider->addSnapValue(80, QStringLiteral("second"));
    slider->setValue(20);
    QTest::mouseDClick(slider, Qt::LeftButton, Qt::NoModifier, slider->handleRect().center());
    EXPECT_EQ(slider->value(), 20);
}

TEST_F(VortanSliderTest, StatusTipsFollowTheNumberOfSnapValues)
{
    const QString alt = QStringLiteral("Hold Alt to disable snapping to default value.");
    EXPECT_EQ(slider->statusTip(), QStringLiteral("Double-click handle for default value. ") + alt);
    slider->addSnapValue(80, 80);
    EXPECT_EQ(slider->statusTip(), alt);
    slider->removeSnapValues(80);
    EXPECT_EQ(slider->statusTip(), QStringLiteral("Double-click handle for default value. ") + alt);
    slider->clearSnapValues();
    EXPECT_EQ(slider->statusTip(), QString());
}

TEST_F(VortanSliderTest, AddingAnExistingValueOnlyRelabelsItAndResetTakesTheSmallest)
{
    slider->addSnapValue(20, QStringLiteral("low"));
    slider->addSnapValue(50, QStringLiteral("middle"));
    slider->removeSnapValues(50); // the old label no longer names it
    slider->setSnapToolTip([](const QVariant &label) { return label.toString(); });
    slider->setValue(90);
    slider->resetToDefaultValue();
    EXPECT_EQ(slider->value(), 20);

    const QPoint centre = slider->handleRect().center() - slider->handleRect().topLeft();
    const QPoint at(slider->markPosition(50) + centre.x(), centre.y());
    QHelpEvent help(QEvent::ToolTip, at, slider->mapToGlobal(at));
    EXPECT_TRUE(QCoreApplication::sendEvent(slider, &help));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("middle"));
    QToolTip::hideText();
}

TEST_F(VortanSliderTest, MarksAreDrawnAtTheirValueAndMoveWithSizeAndRange)
{
    const QColor ink = slider->palette().color(QPalette::Current, QPalette::WindowText);
    QImage grab = Grabs::image(slider->grab());
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(slider->markLineX(50), 0), ink, QStringLiteral("slider_mark")));
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(slider->markLineX(50), slider->height() - 1), ink,
                               QStringLiteral("slider_mark_bottom")));

    slider->resize(int(dpiScaled(200)), slider->height());
    grab = Grabs::image(slider->grab());
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(slider->markLineX(50), 0), ink, QStringLiteral("slider_mark_resized")));

    slider->setRange(0, 200);
    grab = Grabs::image(slider->grab());
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(slider->markLineX(50), 0), ink, QStringLiteral("slider_mark_range")));
    EXPECT_NE(grab.pixelColor(slider->markLineX(100), 0), ink);
}

TEST_F(VortanSliderTest, TheNoValueModeDrawsNoHandleUntilAValueIsPicked)
{
    slider->clearSnapValues();
    slider->setValue(10);
    const QImage withHandleLow = Grabs::image(slider->grab());
    slider->showNoValue();
    EXPECT_TRUE(slider->noValueMode());
    EXPECT_FALSE(slider->hasTracking());
    EXPECT_EQ(slider->sliderPosition(), 11);
    const QImage emptyLow = Grabs::image(slider->grab());
    EXPECT_FALSE(Grabs::sameImage(emptyLow, withHandleLow, QStringLiteral("slider_novalue_low")));

    // Above the groove, where the handle stands out, the empty slider shows its background.
    const QRect handle = slider->handleRect();
    const QPoint onHandle(handle.center().x(), handle.top() + 1);
    const QPoint farAway(slider->markPosition(90), handle.top() + 1);
    EXPECT_NE(withHandleLow.pixelColor(onHandle), withHandleLow.pixelColor(farAway));
    EXPECT_TRUE(
        Grabs::pixelIs(emptyLow, onHandle, emptyLow.pixelColor(farAway), QStringLiteral("slider_novalue_handle")));
    slider->setValue(90);

    const QPoint onGroove(slider->markPosition(20), slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, onGroove);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, onGroove);
    EXPECT_FALSE(slider->noValueMode());
    EXPECT_TRUE(slider->hasTracking());
    EXPECT_NE(slider->value(), 90);
}

TEST_F(VortanSliderTest, AnEmptyRangeIgnoresPressesAndDrawsNoMarks)
{
    slider->setRange(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, slider->handleRect().center(), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &press);
    EXPECT_FALSE(press.isAccepted());
    EXPECT_FALSE(slider->isSliderDown());
    const QColor ink = slider->palette().color(QPalette::Current, QPalette::WindowText);
    const QImage grab = Grabs::image(slider->grab());
    for (int x = 0; x < grab.width(); ++x)
        ASSERT_NE(grab.pixelColor(x, 0), ink) << "mark at " << x;
}

} // namespace vortan_slider_test
