// The colour slider (levels from press positions on a 101-pixel strip, drags, wheel notches per
// bit depth, gradients from the reference colour in exact pixels, a strip of one pixel) and the
// hue/saturation wheel (the wheel image by its rules, where it is drawn and kept, presses, the
// pointer moved back onto the rim), and the engine driving both.
#include "vortan_widgets/ColourSlider.h"
#include "vortan_widgets/ColourPickerEngine.h"
#include "vortan_widgets/HSPicker.h"

#include "testing/Grabs.h"
#include "vortan_core/Hsv.h"

#include <QCursor>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace colour_slider_test {

using namespace ColourComponent;

// The event goes straight to the widget through sendEvent, which returns after the widget has
// handled it, so a test can check results on the next line without showing the widget or running
// an event loop.
void press(QWidget *widget, QPoint at, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// A move carries no button of its own (Qt::NoButton); the buttons argument is the set held during
// the move, which is what separates a drag from a hover.
void move(QWidget *widget, QPoint at, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Qt measures wheel turns in eighths of a degree and an ordinary notch is 15 degrees, hence 120
// per notch. A positive count raises the level.
void wheel(QWidget *widget, int notches)
{
    QWheelEvent event(QPointF(5, 5), QPointF(widget->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

TEST(ColourSliderTest, PressPositionsGiveLevelsAndVerticalSlidersInvertThem)
{
    struct Case
    {
        Qt::Orientation orientation;
        int at;
        float level;
    };
    // A strip of 101 pixels has 100 steps between its first and last position, so pixel 50 gives
    // 50 / 100 = 0.5. Positions off the strip are clamped to its ends. A vertical slider counts
    // from the bottom: -10 lies above the top and gives 1, 200 lies below the bottom and gives 0.
    const Case cases[] = {
        {Qt::Horizontal, 50, 0.5f}, {Qt::Horizontal, -10, 0.0f}, {Qt::Horizontal, 200, 1.0f},
        {Qt::Vertical, 50, 0.5f},   {Qt::Vertical, -10, 1.0f},   {Qt::Vertical, 200, 0.0f},
    };
    for (const Case &c : cases) {
        ColourSlider slider(Red, c.orientation);
        slider.resize(c.orientation == Qt::Horizontal ? QSize(101, 12) : QSize(12, 101));
        // levelChanged is overloaded, so the spy has to name the signature it wants. Argument 0 is
        // the component and argument 1 the level, which is why the level is read with at(1) below.
        QSignalSpy levels(&slider, QOverload<Component, float>::of(&ColourSlider::levelChanged));
        QSignalSpy pressed(&slider, &ColourSlider::pressed);
        press(&slider, c.orientation == Qt::Horizontal ? QPoint(c.at, 5) : QPoint(5, c.at));
        EXPECT_FLOAT_EQ(slider.level(), c.level) << c.orientation << " at " << c.at;
        // Asserted rather than expected, because the next line reads the first recorded signal and
        // there must be one.
        ASSERT_EQ(levels.count(), 1);
        EXPECT_FLOAT_EQ(levels.at(0).at(1).toFloat(), c.level);
        EXPECT_EQ(pressed.count(), 1);
    }
}

TEST(ColourSliderTest, DragsMoveOnlyWithTheLeftButtonAlone)
{
    ColourSlider slider(Red, Qt::Horizontal);
    slider.resize(101, 12);
    press(&slider, QPoint(10, 5));
    // Pixel 30 of 100 steps gives 0.3.
    move(&slider, QPoint(30, 5));
    EXPECT_FLOAT_EQ(slider.level(), 0.3f);
    // With the right button held as well, the move to pixel 80 must leave 0.3 standing instead of
    // giving 0.8.
    move(&slider, QPoint(80, 5), Qt::LeftButton | Qt::RightButton);
    EXPECT_FLOAT_EQ(slider.level(), 0.3f);

    // One pixel has no span: its one position is level 0, not 0 / 0.
    ColourSlider thin(Red, Qt::Horizontal);
    thin.resize(1, 12);
    press(&thin, QPoint(0, 5));
    EXPECT_FLOAT_EQ(thin.level(), 0.0f);
}

TEST(ColourSliderTest, WheelNotchesStepByTheBitDepth)
{
    struct Case
    {
        Component component;
        uint8_t bits;
        float step;
    };
    // An ordinary component steps by one value of its depth, 1 / (2^bits - 1): 1 / 255 at 8 bits
    // and 1 / 1023 at 10. Hue steps by a whole degree at 8 bits and by a tenth of a degree at 10.
    const Case cases[] = {{Red, 8, 1.0f / 255}, {Red, 10, 1.0f / 1023}, {Hue, 8, 1.0f / 360}, {Hue, 10, 1.0f / 3600}};
    for (const Case &c : cases) {
        ColourSlider slider(c.component, Qt::Horizontal);
        slider.setBitDepth(c.bits);
        slider.setLevel(0.5f);
        wheel(&slider, 1);
        // The tolerance is far below the smallest step, 1 / 3600 or about 0.00028, so neither a
        // missing step nor one taken at the wrong depth can pass.
        EXPECT_NEAR(slider.level(), 0.5f + c.step, 1e-6) << c.component << " " << int(c.bits);
    }
    // No level was set here, so there is nothing to step from: the first notch brings the slider
    // to 0 and not to 1 / 255.
    ColourSlider empty(Red, Qt::Horizontal);
    wheel(&empty, 1);
    EXPECT_FLOAT_EQ(empty.level(), 0.0f) << "the first turn from no level";
}

TEST(ColourSliderTest, GradientsRunFromTheReferenceColour)
{
    ColourSlider slider(Red, Qt::Horizontal);
    // With 256 pixels for 256 values, the first and last pixels show the two end stops exactly, so
    // the grab can be compared without a tolerance.
    slider.resize(256, 12);
    slider.setColour(QColor(10, 20, 30));
    // The slider's own component runs over its full range while the others keep the reference's
    // values; the reference's red of 10 does not appear in the stops.
    EXPECT_EQ(slider.gradientStops(), (QGradientStops{{0, QColor(0, 20, 30)}, {1, QColor(255, 20, 30)}}));
    const QImage grab = Grabs::image(slider.grab());
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(0, 6), QColor(0, 20, 30), QStringLiteral("colour_slider_red_start")));
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(255, 6), QColor(255, 20, 30), QStringLiteral("colour_slider_red_end")));

    slider.setComponent(Alpha);
    slider.setColour(QColor(10, 20, 30, 200));
    // Alpha ends at the reference's own alpha, 200, and not at 255.
    EXPECT_EQ(slider.gradientStops(), (QGradientStops{{0, QColor(10, 20, 30, 0)}, {1, QColor(10, 20, 30, 200)}}));
    // Cyan is the complement of red, so its gradient runs red downwards from 255 to 0. The
    // reference colour survives the component change, but its alpha of 200 does not enter these
    // stops, which are opaque.
    slider.setComponent(Cyan);
    EXPECT_EQ(slider.gradientStops(), (QGradientStops{{0, QColor(255, 20, 30)}, {1, QColor(0, 20, 30)}}));
    slider.setComponent(Hue);
    // Seven stops bound the six spans of the hue circle.
    EXPECT_EQ(slider.gradientStops().size(), 7);
}

TEST(ColourSliderTest, AnAbsentLevelHidesTheMarker)
{
    ColourSlider slider(Red, Qt::Horizontal);
    slider.resize(101, 12);
    slider.setColour(QColor(10, 20, 30));
    // setColour gives the gradient its reference but sets no level, so this first grab is the
    // picture without a marker that both later grabs are compared with.
    const QImage plain = Grabs::image(slider.grab());
    slider.setLevel(0.5f);
    EXPECT_FALSE(Grabs::sameImage(Grabs::image(slider.grab()), plain, QStringLiteral("colour_slider_marker")));
    // An empty ColourLevel takes the level away again; level() then reports -1, which lies outside
    // the range from 0 to 1.
    slider.setLevel(ColourLevel());
    EXPECT_FLOAT_EQ(slider.level(), -1.0f);
    EXPECT_TRUE(Grabs::sameImage(Grabs::image(slider.grab()), plain, QStringLiteral("colour_slider_no_marker")));
}

// The colour of the wheel's pixel (x, y) by the rules: the quadrants meet between pixels R - 1
// and R; in each, the offsets from the centre count whole pixels from 0.
QColor wheelColour(int x, int y, int R)
{
    const bool right = x >= R;
    const bool up = y < R;
    // Mirrors the column about the line between R - 1 and R. With R = 100, columns 100 and 99 both
    // give 0, and columns 199 and 0 both give 99.
    const int i = right ? x - R : R - 1 - x;
    const int j = up ? R - 1 - y : y - R;
    const int a = std::min(i, j);
    const int b = std::max(i, j);
    // The angle from the nearer axis, in units where a full turn is 6. It is at most 45 degrees,
    // so t runs from 0 to 0.75. The four pixels at the centre have b = 0 and would otherwise
    // divide 0 by 0.
    const double t = b == 0 ? 0.0 : std::atan(double(a) / b) / M_PI * 3.0;
    const bool steep = j >= i;
    // Hue goes clockwise from the top: up is 0, right 1.5, down 3 and left 4.5. The two halves of
    // a quadrant meet at the diagonal, for example t = 0.75 and 1.5 - 0.75 = 0.75 at the upper
    // right.
    double hue = 0;
    if (right && up)
        hue = steep ? t : 1.5 - t;
    else if (right)
        hue = steep ? 3 - t : 1.5 + t;
    else if (!up)
        hue = steep ? 3 + t : 4.5 - t;
    else
        hue = steep ? 6 - t : 4.5 + t;
    // Saturation is cut down to a whole step of 255 before the conversion. At pixel (199, 99) the
    // offsets are 99 and 0, so 0.99 * 255 = 252.45 becomes 252.
    const int w = int(std::sqrt(double(a * a + b * b)) / R * 255);
    float r = 0, g = 0, bl = 0;
    hsiToRgb(float(hue / 6), w / 255.0f, 1.0f, r, g, bl);
    return QColor(int(255 * r), int(255 * g), int(255 * bl));
}

TEST(HSPickerTest, TheWheelIsBuiltOnTheEvenSideDrawnCentredAndKept)
{
    QWidget window;
    HSPicker picker(&window);
    // The shorter side, 200, sets the wheel's size. The spare width of 101 leaves the wheel
    // starting at column 50, the offset added to the probes in the grab.
    picker.setGeometry(0, 0, 301, 200);
    window.resize(301, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage grab = Grabs::image(picker.grab());
    ASSERT_EQ(picker.wheel().size(), QSize(200, 200));
    EXPECT_EQ(picker.radius(), 100);
    const QImage wheel = picker.wheel().toImage();
    // The four ends of the axes, two of the centre pixels, and points on both sides of the
    // diagonals, all inside the circle. (170, 30) has offsets 70 and 69, so it lies right beside a
    // diagonal.
    const QPoint probes[] = {{100, 0},  {199, 99}, {100, 199}, {0, 100}, {100, 99}, {99, 100},
                             {140, 69}, {69, 140}, {150, 120}, {90, 39}, {170, 30}, {30, 170}};
    for (const QPoint &p : probes) {
        const QColor expected = wheelColour(p.x(), p.y(), 100);
        EXPECT_EQ(wheel.pixelColor(p), expected) << p.x() << "," << p.y();
        EXPECT_TRUE(Grabs::pixelIs(grab, p + QPoint(50, 0), expected, QStringLiteral("hs_picker_wheel")));
    }
    EXPECT_EQ(wheel.pixelColor(0, 0).alpha(), 0) << "outside the circle";

    // A side of 201 rounds down to the even 200, so the wheel on hand still fits. The cache key
    // would differ if the grab had made a new pixmap.
    const qint64 cached = picker.wheel().cacheKey();
    picker.resize(301, 201);
    picker.grab();
    EXPECT_EQ(picker.wheel().cacheKey(), cached);
}

TEST(HSPickerTest, PressesPickHueAndSaturationInsideTheWheel)
{
    HSPicker picker;
    picker.resize(200, 200);
    picker.grab(); // builds the wheel, radius 100
    QSignalSpy changed(&picker, &HSPicker::colourChanged);
    press(&picker, QPoint(100, 100));
    ASSERT_EQ(changed.count(), 1);
    // The centre has no direction of its own; its hue is fixed at 0.25, the same as straight to
    // the right, with saturation 0.
    EXPECT_FLOAT_EQ(changed.at(0).at(0).toFloat(), 0.25f);
    EXPECT_FLOAT_EQ(changed.at(0).at(1).toFloat(), 0.0f);
    QTest::mouseRelease(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));

    press(&picker, QPoint(100, 50)); // straight up, half way out
    EXPECT_FLOAT_EQ(picker.hue(), 0.0f);
    EXPECT_FLOAT_EQ(picker.saturation(), 0.5f);
    press(&picker, QPoint(50, 100)); // left
    EXPECT_FLOAT_EQ(picker.hue(), 0.75f);

    const int before = changed.count();
    // This is about 140 pixels from the centre, in the widget's corner but beyond the radius of
    // 100, so no signal may follow.
    press(&picker, QPoint(199, 199));
    EXPECT_EQ(changed.count(), before) << "outside the wheel";

    // Hue and saturation count only as a pair: with the saturation missing, hue() reads -1
    // although 0.5 was passed.
    picker.setHueSaturation(0.5f, std::nullopt);
    EXPECT_FLOAT_EQ(picker.hue(), -1.0f);
}

TEST(HSPickerTest, ADragOutsideStaysOnTheRimAndMovesThePointerThere)
{
    QWidget window;
    HSPicker picker(&window);
    picker.setGeometry(0, 0, 200, 200);
    window.resize(200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    picker.grab();
    // Tries whether the platform lets a program place the pointer. The check of QCursor::pos()
    // further down means nothing where it does not, so the test is skipped there.
    QCursor::setPos(picker.mapToGlobal(QPoint(3, 4)));
    if (QCursor::pos() != picker.mapToGlobal(QPoint(3, 4)))
        GTEST_SKIP() << "this platform does not move the pointer";
    press(&picker, QPoint(100, 60));
    // The position is 300 pixels from the centre and is pulled back along the same direction to
    // the radius of 100, giving (200, 100): saturation 1, hue 0.25.
    move(&picker, QPoint(100 + 300, 100)); // far to the right
    EXPECT_FLOAT_EQ(picker.saturation(), 1.0f);
    EXPECT_FLOAT_EQ(picker.hue(), 0.25f);
    EXPECT_EQ(QCursor::pos(), picker.mapToGlobal(QPoint(200, 100)));
    const float hue = picker.hue();
    // Taken as a real drag, this point at the lower right would give hue 0.375.
    move(&picker, QPoint(120, 120)); // the move the warp caused is ignored
    EXPECT_FLOAT_EQ(picker.hue(), hue);
}

TEST(ColourPickerEngineWidgets, SlidersAndWheelsFollowTheEngine)
{
    ColourPickerEngine engine(QRgba64::fromRgba64(0, 0, 0, 0xFFFF));
    ColourSlider red(Red, Qt::Horizontal), green(Green, Qt::Horizontal), hue(Hue, Qt::Horizontal);
    HSPicker wheel;
    for (ColourSlider *slider : {&red, &green, &hue})
        engine.addSlider(slider);
    engine.addHsPicker(&wheel);
    green.setLevel(0.7f); // not affected by red: left as it is
    // From black, red at 0.5 gives (32767, 0, 0), as 0.5 * 65535 = 32767.5 is cut to a whole
    // number. Pure red is reported with hue 1, not 0.
    engine.handleLevelChange(Red, 0.5f);
    EXPECT_FLOAT_EQ(red.level(), 0.5f);
    EXPECT_FLOAT_EQ(hue.level(), 1.0f);
    EXPECT_FLOAT_EQ(green.level(), 0.7f);
    // A slider whose level is left alone still takes the new reference colour, since its gradient
    // depends on the other components.
    EXPECT_EQ(green.colour(), QColor::fromRgba64(QRgba64::fromRgba64(32767, 0, 0, 0xFFFF)));
    EXPECT_FLOAT_EQ(wheel.hue(), 1.0f);
    EXPECT_FLOAT_EQ(wheel.saturation(), 1.0f);

    // Emitting the signal by hand stands in for a press, so the wheel needs no size or painting.
    // Hue 0.25 at full saturation has green as its largest component, so green equals the
    // intensity, and this time the green slider does give up its 0.7.
    emit wheel.colourChanged(0.25f, 1.0f); // at the intensity red left: 0.5
    EXPECT_EQ(engine.colour().green(), 32767);
    EXPECT_FLOAT_EQ(green.level(), 0.5f);
}

} // namespace colour_slider_test
