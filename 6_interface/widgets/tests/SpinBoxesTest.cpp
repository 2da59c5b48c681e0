// The position, rotation and trimmed spin boxes and the thumb wheel on a shown window, driven by
// QTest keys and synthetic mouse and wheel events: steps reported instead of applied, texts in the
// mapper's unit and without needless zeros, blank boxes, wrapped and snapped angles, the wheel's
// one change path (direction, difference, clamping and wrapping), its drag with the pointer put
// back, and its ribs.
#include "widgets/editors/PositionSpinBox.h"
#include "widgets/editors/RotationSpinBox.h"
#include "widgets/editors/SpinBoxWithoutZeros.h"
#include "widgets/editors/ThumbWheelWidget.h"

#include "testing/Grabs.h"
#include "vortan_widgets/PositionUnitMapper.h"
#include "widgets/style/ZentavoStyle.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace spin_boxes_test {

// Each test puts its boxes or wheels under one shown, active window, drives them with keys or
// synthetic events, and then compares the value, the text and the recorded signals. The window has
// to be active before a test starts, because keyboard focus depends on it. Boxes made with add()
// belong to the window and go with it. The two unit mappers outlive a test, so they are put back
// to millimetres and a pixel pitch of 1.0 afterwards. The wheel tests build on the same window and
// add their own mouse and wheel events.
class SpinBoxes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layout = new QVBoxLayout(&window);
        window.show();
        window.activateWindow();
        // A fatal failure here keeps the test body from running, so no test types into a window
        // that cannot give focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void TearDown() override
    {
        // The mappers are reached through static functions and shared by the whole program. A unit
        // left at inches would change the texts that the next test expects.
        for (PositionUnitMapper *mapper : {&PositionUnitMapper::horizontal(), &PositionUnitMapper::vertical()}) {
            mapper->setUnit(PositionUnitMapper::Millimetres);
            mapper->setPixelPitch(1.0);
        }
    }

    // The window owns the new box, so callers keep the pointer without deleting it. A child made
    // under a window that is already shown starts hidden, hence the explicit show() before the box
    // is given focus.
    template<typename Box> Box *add()
    {
        auto *box = new Box(&window);
        layout->addWidget(box);
        box->show();
        return box;
    }

    // Replaces the whole text through real key presses, so the box's own validation sees each
    // character, and then commits it with Return. The box keeps the focus afterwards, which later
    // key clicks in a test rely on.
    static void type(QAbstractSpinBox *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Held by value, so it is destroyed with the fixture and takes the layout and the added boxes
    // with it.
    QWidget window;
    QVBoxLayout *layout = nullptr;
};

TEST_F(SpinBoxes, PositionStepsAreReportedEvenAtTheEndsOfTheRange)
{
    auto *box = add<PositionSpinBox>();
    box->setRange(0.0, 100.0);
    box->setValue(100.0);
    QSignalSpy stepped(box, &PositionSpinBox::valueStepped);
    QSignalSpy changed(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Up);
    box->setValue(0.0);
    // Setting 0.0 reports a change of its own. Clearing it leaves the count below to Down and Page
    // Up alone.
    changed.clear();
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_PageUp);
    // Fatal, because the lines below read three recorded signals by index.
    ASSERT_EQ(stepped.count(), 3);
    EXPECT_EQ(stepped.at(0).at(0).toInt(), 1);
    EXPECT_EQ(stepped.at(1).at(0).toInt(), -1);
    // Page Up arrives as one report of 10 steps, not as ten reports of 1.
    EXPECT_EQ(stepped.at(2).at(0).toInt(), 10);
    EXPECT_EQ(changed.count(), 0);
    // The range leaves room above 0, so an applied Page Up would have shown here as a changed
    // value.
    EXPECT_DOUBLE_EQ(box->value(), 0.0);
}

TEST_F(SpinBoxes, PositionTextFollowsTheUnitAndTypedTextIsStoredInMillimetres)
{
    auto *box = add<PositionSpinBox>();
    box->setRange(-1000.0, 1000.0);
    box->setDecimals(2);
    PositionUnitMapper &vertical = PositionUnitMapper::vertical();
    box->setUnitMapper(&vertical);
    box->setUnitMapper(nullptr); // ignored
    // Compares addresses: the null call must leave the mapper set just before it in place.
    EXPECT_EQ(&box->mapper(), &vertical);
    vertical.setUnit(PositionUnitMapper::Inches);
    // The value stays in millimetres whatever the unit: 25.4 mm is shown as 1 inch, and the 2
    // typed below is read as inches and stored as 2 x 25.4 = 50.8.
    box->setValue(25.4);
    EXPECT_EQ(box->text(), QStringLiteral("1in"));
    EXPECT_EQ(box->suffix(), QStringLiteral("in"));
    type(box, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(box->value(), 50.8);
    // The horizontal mapper, which the box no longer follows, changes nothing.
    PositionUnitMapper::horizontal().setUnit(PositionUnitMapper::Pixels);
    EXPECT_EQ(box->text(), QStringLiteral("2in"));
    // Text that is not a number leaves the value.
    type(box, QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(box->value(), 50.8);
    struct Case
    {
        double value;
        const char *text;
    };
    vertical.setUnit(PositionUnitMapper::Millimetres);
    // With two decimals 12.5 would read 12.50 and loses one zero, while 12.0 loses its point as
    // well. The zeros of 100 stand before the point and must stay.
    for (const Case &c : {Case{12.5, "12.5mm"}, Case{12.0, "12mm"}, Case{-3.25, "-3.25mm"}, Case{100.0, "100mm"}}) {
        box->setValue(c.value);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.text)) << c.value;
    }
}

TEST_F(SpinBoxes, BlankBoxesStayBlankThroughUnitChanges)
{
    auto *box = add<PositionSpinBox>();
    box->setRange(-50.0, 1000.0);
    box->setValue(25.4);
    QSignalSpy changed(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged));
    box->setBlank(true);
    EXPECT_TRUE(box->isBlank());
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_TRUE(box->suffix().isEmpty());
    // A blank box rests at its minimum, here -50, and gets there without a valueChanged signal.
    EXPECT_DOUBLE_EQ(box->value(), -50.0);
    // No mapper was set on this box, yet it shows inches once it is no longer blank, so it follows
    // the horizontal mapper by default.
    PositionUnitMapper::horizontal().setUnit(PositionUnitMapper::Inches);
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_TRUE(box->suffix().isEmpty());
    // The value is stored and reported while the text stays empty. Ending the blank state then
    // shows this value, 25.4 mm as 1in, and not the one held before.
    box->setValue(25.4);
    EXPECT_TRUE(box->text().isEmpty());
    box->setBlank(false);
    EXPECT_EQ(box->suffix(), QStringLiteral("in"));
    EXPECT_EQ(box->text(), QStringLiteral("1in"));
    // Only the owner's own setValue reported a change.
    EXPECT_EQ(changed.count(), 1);

    auto *rotation = add<RotationSpinBox>();
    rotation->setValue(12.5);
    QSignalSpy rotationChanged(rotation, QOverload<double>::of(&QDoubleSpinBox::valueChanged));
    {
        // Signals are already blocked when setBlank() runs, so it must put back the earlier state
        // instead of simply unblocking. Once this scope ends, the box is unblocked again.
        const QSignalBlocker outer(rotation);
        rotation->setBlank(true);
        EXPECT_TRUE(rotation->signalsBlocked()) << "the blocking in force before is kept";
    }
    EXPECT_TRUE(rotation->text().isEmpty());
    EXPECT_TRUE(rotation->suffix().isEmpty());
    // The largest value, bounded by the box's own rules (which wrap it to the other end).
    EXPECT_EQ(std::abs(rotation->value()), 360.0);
    rotation->setBlank(false);
    EXPECT_FALSE(rotation->signalsBlocked());
    // Built from the value itself because the check above accepts either end, 360 or -360.
    EXPECT_EQ(rotation->text(), QString::number(rotation->value()) + QStringLiteral("°"));
    EXPECT_EQ(rotationChanged.count(), 0);
}

TEST_F(SpinBoxes, RotationsWrapSnapAndStep)
{
    auto *box = add<RotationSpinBox>();
    EXPECT_DOUBLE_EQ(box->minimum(), -360.0);
    EXPECT_DOUBLE_EQ(box->maximum(), 360.0);
    EXPECT_TRUE(box->wrapping());
    struct Case
    {
        bool snap;
        const char *typed;
        double value;
        const char *text;
    };
    // Typed angles are brought in by whole turns: 270 - 360 = -90 and -200 + 360 = 160, while 180
    // stays as it is. With snapping the nearest right angle wins and a half goes up, so -45 gives
    // 0 and 45 gives 90. -190 is the same angle as 170, which is nearest to 180.
    const Case cases[] = {
        {false, "270", -90.0, "-90°"}, {false, "-200", 160.0, "160°"}, {false, "12.50", 12.5, "12.5°"},
        {false, "180", 180.0, "180°"}, {true, "100", 90.0, "90°"},     {true, "-45", 0.0, "0°"},
        {true, "45", 90.0, "90°"},     {true, "-190", 180.0, "180°"},
    };
    for (const Case &c : cases) {
        box->setSnapToRightAngles(c.snap);
        type(box, QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(box->value(), c.value) << c.typed;
        EXPECT_EQ(box->text(), QString::fromUtf8(c.text)) << c.typed;
    }

    // The box still has the focus and the value 180 from the last row. A step is reported as 90
    // degrees while snapping is on and as 1 degree when it is off, and neither key moves the
    // value.
    QSignalSpy stepped(box, &RotationSpinBox::valueStepped);
    QTest::keyClick(box, Qt::Key_Up);
    box->setSnapToRightAngles(false);
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(stepped.count(), 2);
    EXPECT_EQ(stepped.at(0).at(0).toInt(), 90);
    EXPECT_EQ(stepped.at(1).at(0).toInt(), -1);
    EXPECT_DOUBLE_EQ(box->value(), 180.0);

    // Switching snapping on puts the value on the nearest right angle, once.
    box->setValue(44.0);
    // Made after 44 is set, so it records two changes: 44 to 0 when snapping is switched on (44
    // lies just below the halfway point of 45), and 0 to 30 by setValue().
    QSignalSpy changed(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged));
    box->setSnapToRightAngles(true);
    EXPECT_DOUBLE_EQ(box->value(), 0.0);
    box->setValue(30.0);
    box->setSnapToRightAngles(true); // unchanged: nothing
    // A value set by the program is not snapped, even with snapping on. Only a real switch from
    // off to on moves it.
    EXPECT_DOUBLE_EQ(box->value(), 30.0);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(SpinBoxes, TrimmedBoxKeepsOneDigitAfterThePoint)
{
    auto *box = add<SpinBoxWithoutZeros>();
    // The default range of a double spin box starts at 0 and ends at 99.99, which would clamp the
    // -0.5 and 100.0 cases.
    box->setRange(-1000.0, 1000.0);
    struct Case
    {
        int decimals;
        double value;
        const char *text;
    };
    // With three decimals 1.000 is cut to 1.0 and 1.250 to 1.25. With no decimals there is no
    // point, so the zeros of 100 are left alone.
    for (const Case &c : {Case{3, 1.0, "1.0"}, Case{3, 1.25, "1.25"}, Case{2, 12.5, "12.5"}, Case{2, 12.0, "12.0"},
                          Case{2, 12.25, "12.25"}, Case{3, -0.5, "-0.5"}, Case{0, 12.0, "12"}, Case{0, 100.0, "100"}}) {
        // Set before the value, because a double spin box rounds a value to the decimals in force
        // when it is set.
        box->setDecimals(c.decimals);
        box->setValue(c.value);
        EXPECT_EQ(box->text(), QString::fromLatin1(c.text)) << c.value << " with " << c.decimals;
    }
}

// Adds events that are sent straight to the wheel. They are handled before the helper returns, so
// a test can check the value on the next line.
class ThumbWheel : public SpinBoxes
{
protected:
    // Sends one vertical angle delta at the middle of the wheel, without a pixel delta. An
    // ordinary mouse notch is 120.
    static void turn(ThumbWheelWidget *wheel, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF at(wheel->width() / 2.0, wheel->height() / 2.0);
        QWheelEvent event(at, wheel->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(wheel, &event);
    }

    // Takes the global position, so that moves can be written as offsets from the press. "button"
    // is the one that caused the event, which is none for a move, and "buttons" are those held
    // once it has happened.
    static void mouse(ThumbWheelWidget *wheel, QEvent::Type type, const QPoint &global, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
    {
        const QPoint local = wheel->mapFromGlobal(global);
        QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(wheel, &event);
    }
};

TEST_F(ThumbWheel, EveryChangeReportsItsDirectionAndDifference)
{
    auto *wheel = add<ThumbWheelWidget>();
    EXPECT_EQ(wheel->minimum(), -1000);
    EXPECT_EQ(wheel->maximum(), 1000);
    EXPECT_EQ(wheel->pageStep(), 10);
    EXPECT_EQ(wheel->orientation(), Qt::Vertical);
    EXPECT_EQ(wheel->sizeHint(), QSize(20, 80));
    EXPECT_EQ(wheel->cogCount(), 17);
    struct Case
    {
        bool wraps;
        int from;
        int delta;
        int to;
    };
    // The range -1000 to 1000 wraps with a span of 2000, so both ends count as one place: 1000 + 1
    // - 2000 = -999, and 4001 takes off two spans to leave 1. Without wrapping the result stops at
    // the end of the range.
    const Case cases[] = {
        {false, 1000, 1, 1000},    {true, 1000, 1, -999}, {true, -1000, -1, 999},
        {false, -1000, -5, -1000}, {true, 0, 4001, 1},    {true, 0, -4001, -1},
        {false, 3, 0, 3},          {false, 10, -20, -10}, {true, 500, 2000, 500},
    };
    QSignalSpy directions(wheel, &ThumbWheelWidget::stepChange);
    // On this wheel the inherited signal carries the requested difference and not the new value.
    // It is sent even when the value stays put: 1000 + 1 without wrapping reports 1, and a step of
    // 0 reports 0.
    QSignalSpy differences(wheel, &QAbstractSlider::valueChanged);
    QSignalSpy doubles(wheel, &ThumbWheelWidget::doubleValueChanged);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        SCOPED_TRACE(c.delta);
        wheel->setWrapsAround(c.wraps);
        wheel->setValue(c.from);
        // setValue() goes through the same change path and may have reported already. What is
        // counted below must come from stepBy() alone.
        directions.clear();
        differences.clear();
        doubles.clear();
        wheel->stepBy(c.delta);
        EXPECT_EQ(wheel->value(), c.to);
        ASSERT_EQ(differences.count(), 1);
        EXPECT_EQ(differences.at(0).at(0).toInt(), c.delta);
        ASSERT_EQ(doubles.count(), 1);
        EXPECT_DOUBLE_EQ(doubles.at(0).at(0).toDouble(), c.to);
        // A step of 0 has no direction, so stepChange stays silent while the other two signals are
        // still sent.
        ASSERT_EQ(directions.count(), c.delta == 0 ? 0 : 1);
        if (c.delta != 0) {
            EXPECT_EQ(directions.at(0).at(0).toBool(), c.delta > 0);
        }
    }
    wheel->setWrapsAround(false);
    wheel->setValue(0);
    // The fraction is cut toward zero; rounding down would give -8.
    wheel->setDoubleValue(-7.9);
    EXPECT_EQ(wheel->value(), -7);
    // A wheel whose range is one value cannot wrap, and does not hang trying.
    wheel->setRange(5, 5);
    wheel->setWrapsAround(true);
    wheel->stepBy(3);
    EXPECT_EQ(wheel->value(), 5);
    // Counts of zero or less are ignored, so the wheel keeps its default of 17.
    wheel->setCogCount(0);
    wheel->setCogCount(-3);
    EXPECT_EQ(wheel->cogCount(), 17);
}

TEST_F(ThumbWheel, TheSecondConstructorCutsTowardZero)
{
    // The arguments after the parent are minimum, maximum, page step and value. Rounding down
    // would give -11 and -5 where -10 and -4 are expected. The wheel is a local child of the
    // window, so it is destroyed first and takes itself out of the window.
    ThumbWheelWidget wheel(Qt::Horizontal, &window, -10.7, 20.9, 3.9, -4.5);
    EXPECT_EQ(wheel.minimum(), -10);
    EXPECT_EQ(wheel.maximum(), 20);
    EXPECT_EQ(wheel.pageStep(), 3);
    EXPECT_EQ(wheel.singleStep(), 1);
    EXPECT_EQ(wheel.value(), -4);
    EXPECT_EQ(wheel.orientation(), Qt::Horizontal);
    EXPECT_EQ(wheel.sizeHint(), QSize(80, 20));
    EXPECT_EQ(wheel.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(wheel.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    ThumbWheelWidget vertical(Qt::Vertical, &window, 0, 10, 1, 0);
    EXPECT_EQ(vertical.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(vertical.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

TEST_F(ThumbWheel, WheelNotchesMovePageStepsOrSingleStepsWithControl)
{
    auto *wheel = add<ThumbWheelWidget>();
    struct Case
    {
        int delta;
        Qt::KeyboardModifiers modifiers;
        int moved;
    };
    // A delta smaller than a notch still counts as a whole one, so 60 moves 10, and 240 is two
    // notches and moves 20. A delta of 0 counts as one notch up. Control changes the unit from the
    // page step of 10 to the single step of 1.
    const Case cases[] = {
        {60, Qt::NoModifier, 10},     {120, Qt::NoModifier, 10},     {240, Qt::NoModifier, 20},
        {-60, Qt::NoModifier, -10},   {-360, Qt::NoModifier, -30},   {0, Qt::NoModifier, 10},
        {60, Qt::ControlModifier, 1}, {240, Qt::ControlModifier, 2}, {-60, Qt::ControlModifier, -1},
    };
    for (const Case &c : cases) {
        wheel->setValue(0);
        turn(wheel, c.delta, c.modifiers);
        EXPECT_EQ(wheel->value(), c.moved) << c.delta << " with " << int(c.modifiers);
    }
}

TEST_F(ThumbWheel, DraggingTurnsOneUnitPerPixelAndPutsThePointerBack)
{
    auto *wheel = add<ThumbWheelWidget>();
    wheel->setMinimumHeight(80);
    // Lets the layout size and place the wheel before its middle is mapped to the screen.
    QApplication::processEvents();
    const QPoint press = wheel->mapToGlobal(QPoint(wheel->width() / 2, wheel->height() / 2));
    QCursor::setPos(press);
    QSignalSpy differences(wheel, &QAbstractSlider::valueChanged);

    // Only the left button starts a drag.
    mouse(wheel, QEvent::MouseButtonPress, press, Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(wheel->isDragging());
    mouse(wheel, QEvent::MouseMove, press - QPoint(0, 5), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(wheel->value(), 0);
    mouse(wheel, QEvent::MouseButtonRelease, press, Qt::RightButton, Qt::NoButton);

    mouse(wheel, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(wheel->isDragging());
    EXPECT_TRUE(wheel->hasFocus());
    EXPECT_EQ(wheel->cursor().shape(), Qt::BlankCursor);
    // Up turns the value up; every move ends with the pointer back at the press.
    mouse(wheel, QEvent::MouseMove, press - QPoint(3, 7), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(wheel->value(), 7);
    EXPECT_EQ(QCursor::pos(), press);
    // Each move is measured from the press and not from the last event: 2 pixels down take 7 to 5.
    // Measured from the previous position it would be 9 pixels down, giving -2.
    mouse(wheel, QEvent::MouseMove, press + QPoint(0, 2), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(wheel->value(), 5);
    EXPECT_EQ(QCursor::pos(), press);
    // Sideways movement does not turn a vertical wheel, but the move still reports a difference of
    // 0, the third one counted below.
    mouse(wheel, QEvent::MouseMove, press + QPoint(9, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(wheel->value(), 5);
    mouse(wheel, QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(wheel->isDragging());
    EXPECT_NE(wheel->cursor().shape(), Qt::BlankCursor);
    mouse(wheel, QEvent::MouseMove, press - QPoint(0, 4), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(wheel->value(), 5);
    // The right button's move and the move after the release report nothing, so just the three
    // moves of the drag are here.
    ASSERT_EQ(differences.count(), 3);
    EXPECT_EQ(differences.at(0).at(0).toInt(), 7);
    EXPECT_EQ(differences.at(1).at(0).toInt(), -2);
    EXPECT_EQ(differences.at(2).at(0).toInt(), 0);

    // A horizontal wheel takes the x movement, rightwards up; without tracking it does not turn.
    ThumbWheelWidget horizontal(Qt::Horizontal, &window, -100, 100, 10, 0);
    layout->addWidget(&horizontal);
    horizontal.show();
    QApplication::processEvents();
    const QPoint start = horizontal.mapToGlobal(horizontal.rect().center());
    mouse(&horizontal, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // The 30 pixels downwards are ignored, and 6 to the right give 6.
    mouse(&horizontal, QEvent::MouseMove, start + QPoint(6, 30), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(horizontal.value(), 6);
    horizontal.setTracking(false);
    mouse(&horizontal, QEvent::MouseMove, start + QPoint(6, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(horizontal.value(), 6);
    mouse(&horizontal, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
}

TEST_F(ThumbWheel, RibsCrowdTowardsTheEndsAndMoveWithTheValue)
{
    ThumbWheelWidget wheel;
    wheel.setFixedSize(20, 80);
    wheel.setCogCount(4);
    // The body colour is fixed, while the ribs take the text colour of the style.
    const QColor body(0x20, 0x40, 0x80);
    const QColor rib = ZentavoStyle::colours().text;
    // At the minimum the phase is 0: rows at top + (1 - cos(k pi / 4)) x 40, cut to integers:
    // 0, 11, 39 (cos(pi / 2) is a hair above 0) and 68; each segment shows its first two rows and
    // its last.
    wheel.setValue(wheel.minimum());
    QImage grab = Grabs::image(wheel.grab());
    // The segments begin at rows 0, 11, 39 and 68, so their last rows are 10, 38, 67 and 78. The
    // rows checked next lie well inside the segments, where the body shows.
    for (const int row : {0, 1, 10, 11, 12, 38, 39, 40, 67, 68, 69, 78})
        EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(10, row), rib, QStringLiteral("thumb-wheel-ribs"))) << row;
    for (const int row : {5, 20, 30, 50, 60, 75})
        EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(10, row), body, QStringLiteral("thumb-wheel-ribs"))) << row;
    // Rib lines stop four pixels from either side; the body reaches the sides.
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(3, 40), body, QStringLiteral("thumb-wheel-ribs")));
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(4, 40), rib, QStringLiteral("thumb-wheel-ribs")));
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(15, 40), rib, QStringLiteral("thumb-wheel-ribs")));
    EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(16, 40), body, QStringLiteral("thumb-wheel-ribs")));
    // A turn moves the ribs.
    wheel.setValue(wheel.minimum() + 100);
    const QImage turned = Grabs::image(wheel.grab());
    EXPECT_FALSE(Grabs::sameImage(turned, grab, QStringLiteral("thumb-wheel-turned")));
    // A horizontal wheel is a plain bar.
    ThumbWheelWidget bar(Qt::Horizontal, nullptr, -10, 10, 1, 0);
    bar.setFixedSize(80, 20);
    grab = Grabs::image(bar.grab());
    // The rectangle leaves four pixels free on each side of the 80 x 20 bar: 80 - 8 = 72 and 20 -
    // 8 = 12.
    EXPECT_TRUE(Grabs::regionIs(grab, QRect(4, 4, 72, 12), body, QStringLiteral("thumb-wheel-bar")));
}

} // namespace spin_boxes_test
