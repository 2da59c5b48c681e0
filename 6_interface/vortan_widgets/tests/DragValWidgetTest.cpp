// The drag value widget on a shown, active window of the offscreen platform: the shown and edited
// texts as a table, typed numbers (also one far outside the range), drags with and without Ctrl
// and the fraction carried between moves, wheel notches and half notches, an empty range, the
// no-value state, committing while typing or on Return and focus loss, the editor opened by Tab
// with its text selected, focus reasons, the size hint and the text in a grab. Drag distances and
// the hint follow the screen, so these cases also run at 192 DPI.
#include "vortan_widgets/DragValWidget.h"

#include "testing/Grabs.h"
#include "zentavo_objects/IconFiles.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace drag_val_widget_test {

// A window that counts the mouse presses its children pass on.
class Window : public QWidget
{
public:
    // Counts presses that reach the window because a child ignored them; Qt hands an ignored mouse
    // press on to the parent widget. Tests compare the count before and after a press to tell
    // whether the drag widget took it.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        // Accepting ends the event's journey here, so one passed-on press raises the count by one.
        event->accept();
    }
};

// Holds a drag value widget between two line edits on an active window. The integer range 100 to
// 1000 is shown as 10.0 to 100.0, so one integer step is 0.1 on display and the starting value 550
// reads "55.0%". The numbers expected in the tests below rest on this setup unless they set a
// range of their own.
class DragValWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(int(dpiScaled(300)), int(dpiScaled(120)));
        before = new QLineEdit(&window);
        before->setObjectName(QStringLiteral("before"));
        before->setGeometry(0, 0, int(dpiScaled(100)), int(dpiScaled(24)));
        widget = new DragValWidget(&window);
        widget->setObjectName(QStringLiteral("dragVal"));
        // 900 integer steps cover a display span of 90: 550 lies 450 steps above the minimum,
        // which shows as 10 + 450 / 10 = 55.0.
        widget->setRange(100, 1000, 10.0, 100.0);
        widget->setDecimals(1);
        widget->setText(QStringLiteral("%"));
        widget->setValue(550);
        widget->setGeometry(0, int(dpiScaled(40)), int(dpiScaled(160)), widget->sizeHint().height());
        // Created after the drag widget, because Qt's default tab order follows creation order:
        // before, widget, after. The Tab and Backtab test depends on it.
        after = new QLineEdit(&window);
        after->setObjectName(QStringLiteral("after"));
        after->setGeometry(0, int(dpiScaled(80)), int(dpiScaled(100)), int(dpiScaled(24)));
        window.show();
        window.activateWindow();
        // Focus moves and key events need an active window. A failed ASSERT in SetUp also keeps
        // the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Finds the inner line edit by its object name, so renaming the editor in the widget makes
    // this return null and breaks the tests that use it.
    QLineEdit *editor() const { return widget->findChild<QLineEdit *>(QStringLiteral("dragValEditor")); }

    // A point near the left edge at half height, which leaves room to drag to the right. Mouse and
    // wheel events both start from it.
    QPoint inside() const { return QPoint(int(dpiScaled(20)), widget->height() / 2); }

    void move(const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A move names no button that changed but lists the left one as held, which is how Qt
        // describes a move during a drag. sendEvent delivers it at once, so the value can be
        // checked on the next line.
        QMouseEvent event(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(widget, &event);
    }

    // The angle is in Qt's eighths of a degree, so 120 is one notch of an ordinary wheel. The
    // pixel delta stays empty, leaving the angle as the sole source of movement.
    void wheel(int angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint pos = inside();
        QWheelEvent event(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(widget, &event);
    }

    // Presses inside, moves right by the given pixels in one-pixel moves and releases.
    void drag(int pixels, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint start = inside();
        QTest::mousePress(widget, Qt::LeftButton, modifiers, start);
        for (int x = 1; x <= pixels; ++x)
            move(start + QPoint(x, 0), modifiers);
        // Releases where the last move ended, so the release adds no distance of its own.
        QTest::mouseRelease(widget, Qt::LeftButton, modifiers, start + QPoint(pixels, 0));
    }

    // Owns the three child widgets through Qt's parent link; the raw pointers below are never
    // deleted by hand and end with the fixture.
    Window window;
    QLineEdit *before = nullptr;
    DragValWidget *widget = nullptr;
    QLineEdit *after = nullptr;
};

// One row of the text table: a range with its display range and format, the value put in, the
// value expected after limiting, and the texts with the unit (shown) and without it (edited).
struct TextCase
{
    int minimum, maximum;
    double displayMinimum, displayMaximum;
    int decimals;
    const char *unit;
    bool plusSign;
    int value;
    int expectedValue;
    const char *shown;
    const char *edited;
};

TEST_F(DragValWidgetTest, ShowsTheMappedNumberWithDecimalsSignAndUnit)
{
    // Traced example: -50 in -100 to 100 shown as -1 to 1 gives -1 + 50 * 2 / 200 = -0.50. With
    // the plus sign on, zero carries it too. Values outside the range, such as 5000 and -5, are
    // limited before they are turned into text.
    const TextCase cases[] = {
        {100, 1000, 10, 100, 1, "%", false, 550, 550, "55.0%", "55.0"},
        {100, 1000, 10, 100, 1, "%", false, 100, 100, "10.0%", "10.0"},
        {100, 1000, 10, 100, 1, "%", false, 5000, 1000, "100.0%", "100.0"},
        {100, 1000, 10, 100, 1, "%", false, -5, 100, "10.0%", "10.0"},
        {2000, 11000, 2000, 11000, 0, "K", false, 6500, 6500, "6500K", "6500"},
        {-100, 100, -1, 1, 2, "", true, 0, 0, "+0.00", "+0.00"},
        {-100, 100, -1, 1, 2, "", true, -50, -50, "-0.50", "-0.50"},
        {-100, 100, -1, 1, 2, " dB", true, 100, 100, "+1.00 dB", "+1.00"},
        // An empty range shows the display minimum.
        {5, 5, 3, 9, 0, "", false, 7, 5, "3", "3"},
    };
    for (const TextCase &c : cases) {
        // A new widget for each row, so no option, unit or value is carried over from the row
        // before.
        DragValWidget w;
        w.setRange(c.minimum, c.maximum, c.displayMinimum, c.displayMaximum);
        w.setDecimals(c.decimals);
        w.setText(QString::fromUtf8(c.unit));
        w.setOption(DragValWidget::ShowPlusSign, c.plusSign);
        w.setValue(c.value);
        EXPECT_EQ(w.value(), c.expectedValue) << c.shown;
        EXPECT_EQ(w.valueText(w.value(), false), QString::fromUtf8(c.shown));
        EXPECT_EQ(w.valueText(w.value(), true), QString::fromUtf8(c.edited));
        QLineEdit *edit = w.findChild<QLineEdit *>(QStringLiteral("dragValEditor"));
        ASSERT_NE(edit, nullptr);
        // Opening the editor must fill it with the text without the unit, the form that can be
        // typed back as a number.
        w.setEditing(true);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.edited)) << c.shown;
    }
}

TEST_F(DragValWidgetTest, SetValueEmitsOnlyOnChangeAndANewRangeReLimits)
{
    QSignalSpy changes(widget, &DragValWidget::valueChanged);
    widget->setValue(550);
    EXPECT_EQ(changes.count(), 0);
    // The signal has to carry the limited value 1000, not the 2000 that was asked for.
    widget->setValue(2000);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.takeFirst().at(0).toInt(), 1000);
    // The held 1000 is above the new maximum, so setRange itself lowers it to 200 and reports that
    // as a change.
    widget->setRange(0, 200, 0, 20);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.takeFirst().at(0).toInt(), 200);
    // The same value under another display range: the editor shows the new number.
    widget->setRange(0, 200, 0, 2);
    // The integer stays 200, so there is no signal; the editor text still has to be refreshed,
    // from 20.0 under the former display range to 2.0.
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(editor()->text(), QStringLiteral("2.0"));
}

// With taken false the text is not a number, the old value must survive and the value field goes
// unused.
struct EditCase
{
    const char *text;
    bool taken;
    int value;
};

TEST_F(DragValWidgetTest, TypedNumbersMapBackOntoTheRange)
{
    // The second row traced: 900 * (55.05 - 10) + 45 = 40590, divided by 90 is 451, and 100 + 451
    // = 551. Adding half the display span before dividing is what rounds to the nearest step. "0"
    // lies below the display minimum and ends at 100.
    const EditCase cases[] = {
        {"55.04", true, 550}, // (900 * 45.04 + 45) / 90 = 450.9 -> 450
        {"55.05", true, 551}, // exactly half way up
        {"10", true, 100},     {"100", true, 1000}, {"0", true, 100},
        {"1e300", true, 1000}, // far above: the maximum, not a wrapped integer
        {"-1e300", true, 100}, {"abc", false, 0},   {"", false, 0},
    };
    for (const EditCase &c : cases) {
        // Resets to a value that no accepted row produces, so every accepted text shows up as a
        // change. The spy is made afterwards and does not count the reset.
        widget->setValue(300);
        QSignalSpy changes(widget, &DragValWidget::valueChanged);
        // Hands the text over directly, without opening the editor, which keeps number parsing
        // apart from focus and commit rules.
        widget->handleEdit(QString::fromUtf8(c.text));
        EXPECT_EQ(widget->value(), c.taken ? c.value : 300) << c.text;
        EXPECT_EQ(changes.count(), c.taken && c.value != 300 ? 1 : 0) << c.text;
    }
}

// The free function keeps its result within int but not within the given maximum: infinity with a
// maximum of 10 gives INT_MAX. Limiting to the range is left to the widget's setValue.
TEST(DragValueForNumber, LimitsEveryNumberToTheIntRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double number;
        int minimum, maximum;
        double displayMinimum, displayMaximum;
        int expected;
    } cases[] = {
        {1e300, INT_MIN, INT_MAX, 0, 1, INT_MAX},
        {-1e300, INT_MIN, INT_MAX, 0, 1, INT_MIN},
        {inf, 0, 10, 0, 1, INT_MAX},
        {-inf, 0, 10, 0, 1, INT_MIN},
        {std::nan(""), 7, 10, 0, 1, 7},
        {0.5, INT_MIN, INT_MAX, 0, 1, 0}, // the middle of the whole int range
        {5, 3, 9, 2, 2, 3}, // no display span: the minimum
        {5, 3, 9, 4, 2, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dragValueForNumber(c.number, c.minimum, c.maximum, c.displayMinimum, c.displayMaximum), c.expected)
            << c.number;
}

TEST_F(DragValWidgetTest, HugeNumberTypedIntoTheEditorGivesTheMaximum)
{
    // Runs with both commit modes: committing while typing reaches 1000 before Return, otherwise
    // 550 stays until Return. Both must end at the same value.
    for (const bool whileTyping : {true, false}) {
        widget->setValue(550);
        widget->setOption(DragValWidget::CommitWhileTyping, whileTyping);
        widget->setEditing(true);
        ASSERT_TRUE(editor()->isVisible());
        QTest::keyClicks(editor(), QStringLiteral("1e300"));
        // The value is already limited in the first pass, yet the typed text must not be rewritten
        // as "100.0" under the user's cursor.
        EXPECT_EQ(editor()->text(), QStringLiteral("1e300"));
        EXPECT_EQ(widget->value(), whileTyping ? 1000 : 550);
        QTest::keyClick(editor(), Qt::Key_Return);
        EXPECT_FALSE(widget->isEditing());
        EXPECT_EQ(widget->value(), 1000);
        EXPECT_EQ(widget->valueText(widget->value(), false), QStringLiteral("100.0%"));
    }
}

TEST_F(DragValWidgetTest, TypingCommitsAtOnceOrOnlyOnReturnAndFocusLoss)
{
    QSignalSpy changes(widget, &DragValWidget::valueChanged);
    widget->setEditing(true);
    QTest::keyClicks(editor(), QStringLiteral("20"));
    EXPECT_EQ(widget->value(), 200);
    EXPECT_EQ(editor()->text(), QStringLiteral("20")); // the text being typed stays
    // The value goes 550, 100, 200: the first "2" is below the display minimum of 10 and gives the
    // range minimum.
    EXPECT_EQ(changes.count(), 2); // "2" and "20"
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_FALSE(widget->isEditing());
    // Keys no longer reach the hidden editor: the widget has the focus and Tab moves on.
    EXPECT_TRUE(widget->hasFocus());
    // With a null target QTest sends the key to the widget that has the keyboard focus, so this
    // shows where a user's key would really go.
    QTest::keyClicks(nullptr, QStringLiteral("3"));
    EXPECT_EQ(widget->value(), 200);
    EXPECT_FALSE(widget->isEditing());

    widget->setOption(DragValWidget::CommitWhileTyping, false);
    changes.clear();
    widget->setEditing(true);
    QTest::keyClicks(editor(), QStringLiteral("30"));
    // Had the number been committed per key, "3" would already have moved the value to 100.
    EXPECT_EQ(widget->value(), 200);
    EXPECT_EQ(changes.count(), 0);
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(widget->value(), 300);
    // One signal for the whole number, where committing while typing gave one per digit.
    EXPECT_EQ(changes.count(), 1);

    // Focus moving elsewhere closes the editor and applies the typed number.
    widget->setEditing(true);
    QTest::keyClicks(editor(), QStringLiteral("40"));
    after->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(widget->isEditing());
    EXPECT_EQ(widget->value(), 400);

    // A value set from outside drops the typed number.
    widget->setEditing(true);
    QTest::keyClicks(editor(), QStringLiteral("50"));
    // The pending "50" would become 500 on closing. setValue must discard it, so that the later
    // close leaves 600 alone.
    widget->setValue(600);
    widget->setEditing(false);
    EXPECT_EQ(widget->value(), 600);

    // Hiding the widget closes the editor and applies the typed number.
    widget->setEditing(true);
    QTest::keyClicks(editor(), QStringLiteral("70"));
    widget->hide();
    EXPECT_FALSE(widget->isEditing());
    EXPECT_EQ(widget->value(), 700);
}

TEST_F(DragValWidgetTest, EditorFocusLostToItsContextMenuStaysOpen)
{
    widget->setEditing(true);
    // The context menu takes the focus for a moment and still works on the editor, so a popup
    // reason must not close it. The events are sent by hand; the real focus does not move.
    QFocusEvent popupOut(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(editor(), &popupOut);
    EXPECT_TRUE(widget->isEditing());
    QFocusEvent otherOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(editor(), &otherOut);
    EXPECT_FALSE(widget->isEditing());
}

TEST_F(DragValWidgetTest, TabOpensTheEditorWithItsTextSelectedAndTabLeavesIt)
{
    before->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    // Tab gives the focus to the drag widget, which opens its editor and passes the focus on to
    // it.
    ASSERT_TRUE(widget->isEditing());
    EXPECT_TRUE(editor()->hasFocus());
    EXPECT_EQ(editor()->text(), QStringLiteral("55.0"));
    EXPECT_EQ(editor()->selectedText(), QStringLiteral("55.0"));
    EXPECT_EQ(editor()->geometry(), widget->rect());

    // Without commits while typing, the 250 checked below can come only from leaving the editor.
    widget->setOption(DragValWidget::CommitWhileTyping, false);
    // Typing replaces the selected "55.0"; without the selection the digits would be added to the
    // old text.
    QTest::keyClicks(editor(), QStringLiteral("25"));
    QTest::keyClick(editor(), Qt::Key_Tab);
    // One Tab is enough to leave: the focus must not stop on the drag widget that contains the
    // editor.
    EXPECT_TRUE(after->hasFocus());
    EXPECT_FALSE(widget->isEditing());
    EXPECT_EQ(widget->value(), 250);

    // Going backwards has to land in the editor too, now with the committed number formatted to
    // one decimal.
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_TRUE(widget->isEditing());
    EXPECT_TRUE(editor()->hasFocus());
    EXPECT_EQ(editor()->selectedText(), QStringLiteral("25.0"));
}

TEST_F(DragValWidgetTest, OnlyKeyboardAndProgramFocusOpensTheEditor)
{
    // OtherFocusReason is the default of setFocus(), which makes it the program's case. A mouse
    // focus must not open the editor, since a press may be the start of a drag.
    const struct
    {
        Qt::FocusReason reason;
        bool opens;
    } cases[] = {
        {Qt::TabFocusReason, true},      {Qt::BacktabFocusReason, true},   {Qt::OtherFocusReason, true},
        {Qt::MouseFocusReason, false},   {Qt::ShortcutFocusReason, false}, {Qt::ActiveWindowFocusReason, false},
        {Qt::MenuBarFocusReason, false},
    };
    for (const auto &c : cases) {
        widget->setEditing(false);
        // Moves the focus away first; setFocus on a widget that already has it sends no new focus
        // event, and the row would test nothing.
        before->setFocus(Qt::MouseFocusReason);
        widget->setFocus(c.reason);
        EXPECT_EQ(widget->isEditing(), c.opens) << c.reason;
    }
}

TEST_F(DragValWidgetTest, DraggingSidewaysStepsOncePerPixelAndTenTimesWithCtrl)
{
    // One step per pixel of a 96-DPI screen.
    const int pixels = int(dpiScaled(7));
    QSignalSpy changes(widget, &DragValWidget::valueChanged);
    drag(pixels);
    EXPECT_EQ(widget->value(), 557);
    EXPECT_FALSE(widget->isEditing());
    drag(pixels, Qt::ControlModifier);
    EXPECT_EQ(widget->value(), 627);
    EXPECT_FALSE(widget->isEditing());
    // Far past the end: the maximum.
    widget->setPixelsPerStep(1);
    drag(50, Qt::ControlModifier);
    EXPECT_EQ(widget->value(), 1000);
    EXPECT_EQ(changes.last().at(0).toInt(), 1000);
}

TEST_F(DragValWidgetTest, AFractionOfAStepCarriesIntoTheNextMove)
{
    widget->setPixelsPerStep(2);
    const QPoint start = inside();
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, start);
    // At two pixels per step the first pixel is half a step, the second completes it and the third
    // leaves half a step over. If each move dropped its fraction, a slow drag of single pixels
    // would never change the value.
    const int expected[] = {550, 551, 551};
    for (int x = 1; x <= 3; ++x) {
        move(start + QPoint(x, 0));
        EXPECT_EQ(widget->value(), expected[x - 1]) << x;
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, start + QPoint(3, 0));

    // No steps at all for a zero or negative pixel count.
    for (const double pixels : {0.0, -1.0, 1e-13}) {
        // 1e-13 has to count as zero: dividing by it would turn a single pixel into 1e13 steps,
        // far beyond int.
        widget->setPixelsPerStep(pixels);
        drag(20);
        EXPECT_EQ(widget->value(), 551) << pixels;
    }
}

TEST_F(DragValWidgetTest, TheCursorHidesWhileDraggingAndAClickOpensTheEditor)
{
    EXPECT_EQ(widget->cursor().shape(), Qt::SizeHorCursor);
    const QPoint start = inside();
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, start);
    move(start + QPoint(3, 0));
    EXPECT_EQ(widget->cursor().shape(), Qt::BlankCursor);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, start + QPoint(3, 0));
    EXPECT_EQ(widget->cursor().shape(), Qt::SizeHorCursor);
    // A release that ends a drag must not count as a click, or each drag would leave the editor
    // open.
    EXPECT_FALSE(widget->isEditing());

    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_TRUE(widget->isEditing());
    EXPECT_TRUE(editor()->hasFocus());
    widget->setEditing(false);

    // A right-button click is not taken as a drag, and its release opens the editor too.
    const int presses = window.presses;
    QTest::mouseClick(widget, Qt::RightButton, Qt::NoModifier, start);
    EXPECT_EQ(window.presses, presses + 1);
    EXPECT_TRUE(widget->isEditing());
}

TEST_F(DragValWidgetTest, AnEmptyRangeIgnoresPressesButAClickStillOpensTheEditor)
{
    // With minimum and maximum equal there is nothing to drag through, so the press is not taken.
    widget->setRange(100, 100, 10, 10);
    const QPoint start = inside();
    const int presses = window.presses;
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_EQ(window.presses, presses + 1); // passed on to the parent
    move(start + QPoint(5, 0));
    // The cursor keeps its shape because no drag was started by the press.
    EXPECT_EQ(widget->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, start + QPoint(5, 0));
    // Opens even though the pointer moved 5 pixels: with no drag running, the release counts as a
    // click.
    EXPECT_TRUE(widget->isEditing());
    EXPECT_EQ(widget->value(), 100);
}

TEST_F(DragValWidgetTest, WheelNotchesAndHalfNotchesStepTheValue)
{
    // Fractions of a notch add up, also across a change of direction. The last partial steps leave
    // 0.75, then 0.5, then -0.25, so the value stays 541, and the next full notch back makes -1.25
    // and gives 540. Dropping the remainder on reversal would reach 540 one row early. The final
    // row asks for 1000 steps and stops at the maximum.
    const struct
    {
        int angle;
        Qt::KeyboardModifiers modifiers;
        int value;
    } steps[] = {
        {120, Qt::NoModifier, 551},  {60, Qt::NoModifier, 551},       {60, Qt::NoModifier, 552},
        {-120, Qt::NoModifier, 551}, {120, Qt::ControlModifier, 561}, {-240, Qt::ControlModifier, 541},
        {90, Qt::NoModifier, 541},   {-30, Qt::NoModifier, 541},      {-90, Qt::NoModifier, 541},
        {-120, Qt::NoModifier, 540}, {120000, Qt::NoModifier, 1000},
    };
    for (const auto &s : steps) {
        wheel(s.angle, s.modifiers);
        EXPECT_EQ(widget->value(), s.value) << s.angle;
    }
}

TEST_F(DragValWidgetTest, ClearShowsDashesUntilTheNextValue)
{
    widget->setRange(2000, 11000, 2000, 11000);
    widget->setDecimals(2);
    widget->setText(QStringLiteral("K"));
    // Made after setRange, which has already raised 550 to the new minimum of 2000 and would
    // otherwise be counted.
    QSignalSpy changes(widget, &DragValWidget::valueChanged);
    widget->clear();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(widget->hasValue());
    // One dash stands for the whole part however many digits it has, and one for each decimal. The
    // unit stays; with no decimals the point goes as well.
    EXPECT_EQ(widget->valueText(widget->value(), false), QStringLiteral("-.--K"));
    EXPECT_EQ(editor()->text(), QString());
    widget->setDecimals(0);
    EXPECT_EQ(widget->valueText(widget->value(), false), QStringLiteral("-K"));

    // 2000 is also the value held before clear(), yet the signal must come: leaving the no-value
    // state counts as a change.
    widget->setValue(2000);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().at(0).toInt(), 2000);
    EXPECT_TRUE(widget->hasValue());
    EXPECT_EQ(widget->valueText(widget->value(), false), QStringLiteral("2000K"));
}

TEST_F(DragValWidgetTest, TheSizeHintHoldsTheWidestNumberAndTheEditorHeight)
{
    const QFontMetrics metrics(editor()->font());
    const QSize hint = widget->minimumSizeHint();
    EXPECT_EQ(widget->sizeHint(), hint);
    // The editor is laid over the whole widget, so the widget needs at least the editor's height
    // to show it uncut.
    EXPECT_EQ(hint.height(), editor()->minimumSizeHint().height());
    EXPECT_GT(hint.width(), metrics.horizontalAdvance(QStringLiteral("100.0%")));

    widget->setOption(DragValWidget::ShowPlusSign, true);
    // The sign adds exactly the advance of one '+', and going from one decimal to three adds two
    // digits. The other parts of the hint must not shift with these settings.
    EXPECT_EQ(widget->minimumSizeHint().width(), hint.width() + metrics.horizontalAdvance(QLatin1Char('+')));
    widget->setOption(DragValWidget::ShowPlusSign, false);
    widget->setDecimals(3);
    EXPECT_EQ(widget->minimumSizeHint().width(), hint.width() + 2 * metrics.horizontalAdvance(QLatin1Char('0')));

    // Before any range: a width for one digit.
    DragValWidget fresh;
    EXPECT_GT(fresh.minimumSizeHint().width(), metrics.horizontalAdvance(QLatin1Char('0')));
    EXPECT_LT(fresh.minimumSizeHint().width(), hint.width());
}

TEST_F(DragValWidgetTest, TheStatusTipNamesCtrl)
{
    EXPECT_EQ(widget->statusTip(), QStringLiteral("Hold Ctrl to increase sensitivity whilst dragging or scrolling"));
}

// The bounding box of the pixels that differ from the image's top-left corner.
QRect inkBox(const QImage &image)
{
    // Takes the corner pixel as background, so the image needs at least one pixel and nothing may
    // be drawn in that corner.
    const QRgb background = image.pixel(0, 0);
    // Starts as a null rectangle. Uniting it with the first differing pixel gives just that pixel,
    // and an image of one colour returns it still empty.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

bool hasColour(const QImage &image, const QColor &colour)
{
    // Compares exactly, so the blended edge pixels of smoothed text do not match; at least one
    // pixel must have the full colour.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

TEST_F(DragValWidgetTest, TheNumberIsDrawnAtTheLeftMiddleInTheTextColour)
{
    const QColor active(255, 0, 0);
    const QColor disabled(0, 0, 255);
    QPalette palette = widget->palette();
    // Active and inactive get the same colour, so the result does not depend on whether the window
    // is active during the grab.
    palette.setColor(QPalette::Active, QPalette::WindowText, active);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, active);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    widget->setPalette(palette);
    widget->resize(int(dpiScaled(160)), int(dpiScaled(40)));

    const QImage shown = Grabs::image(widget->grab());
    const QRect ink = inkBox(shown);
    // The streamed part of an assertion runs just when it fails, so Grabs::keep is not called for
    // a passing check.
    ASSERT_FALSE(ink.isEmpty()) << Grabs::keep(shown, QStringLiteral("dragval_shown")).toStdString();
    const QFontMetrics metrics(widget->font());
    EXPECT_LE(ink.left(), int(dpiScaled(2))) << Grabs::keep(shown, QStringLiteral("dragval_shown")).toStdString();
    EXPECT_NEAR(ink.center().y(), widget->height() / 2, dpiScaled(3))
        << Grabs::keep(shown, QStringLiteral("dragval_shown")).toStdString();
    // The advance includes the blank space beside the glyphs while the ink does not, hence a
    // tolerance rather than equality.
    EXPECT_NEAR(ink.width(), metrics.horizontalAdvance(QStringLiteral("55.0%")), dpiScaled(3))
        << Grabs::keep(shown, QStringLiteral("dragval_shown")).toStdString();
    EXPECT_TRUE(hasColour(shown, active)) << Grabs::keep(shown, QStringLiteral("dragval_shown")).toStdString();

    widget->setEnabled(false);
    const QImage off = Grabs::image(widget->grab());
    EXPECT_TRUE(hasColour(off, disabled)) << Grabs::keep(off, QStringLiteral("dragval_disabled")).toStdString();
    // Checks that the normal colour is gone as well, since a number drawn in both colours would
    // pass the line above.
    EXPECT_FALSE(hasColour(off, active)) << Grabs::keep(off, QStringLiteral("dragval_disabled")).toStdString();
    // Enabled again so that the dashes are grabbed in the normal state.
    widget->setEnabled(true);

    // The dashes are narrower than the number.
    widget->setDecimals(2);
    widget->clear();
    const QImage dashes = Grabs::image(widget->grab());
    const QRect dashInk = inkBox(dashes);
    EXPECT_NEAR(dashInk.width(), metrics.horizontalAdvance(QStringLiteral("-.--%")), dpiScaled(3))
        << Grabs::keep(dashes, QStringLiteral("dragval_dashes")).toStdString();
}

} // namespace drag_val_widget_test
