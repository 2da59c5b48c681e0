// The fine-control spin box (its text with and without trailing zeros, steps from keys, buttons
// and the wheel with and without Shift held), the drop-down button (its size beside a framed spin
// box, the arrow in a grab) and the spin box with defaults (its layout, the menu of preset values,
// where the menu opens and what choosing an entry sets), all on shown widgets of the offscreen
// platform.
#include "vortan_widgets/DoubleSpinBoxWithDefaults.h"
#include "vortan_widgets/DoubleSpinBoxWithFineControl.h"
#include "vortan_widgets/DropDownToolButton.h"

#include "testing/Grabs.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace spin_boxes_with_defaults_test {

// Lets go of every modifier: the keyboard state that the spin box asks for follows the last key
// or mouse event delivered.
void releaseModifiers(QWidget *widget)
{
    QTest::keyRelease(widget, Qt::Key_Shift, Qt::NoModifier);
}

// Zeros go only from behind the decimal point, and the point goes with the last of them. With 3
// decimals 100.0 is first "100.000", then "100", and its remaining zeros stay. With 0 decimals
// "10" has no point, so nothing is cut. In the German locale the separator is a comma, so "1,500"
// keeps its zeros.
TEST(DoubleSpinBoxWithFineControlTest, TrailingZerosAreTrimmedOnlyWhenAsked)
{
    struct Case
    {
        int decimals;
        double value;
        bool trim;
        const char *locale;
        QString text;
    };
    const Case cases[] = {
        {3, 1.5, true, "C", QStringLiteral("1.5")},
        {3, 2.0, true, "C", QStringLiteral("2")},
        {3, 0.05, true, "C", QStringLiteral("0.05")},
        {3, 1.05, true, "C", QStringLiteral("1.05")},
        {0, 10.0, true, "C", QStringLiteral("10")},
        {3, 100.0, true, "C", QStringLiteral("100")},
        {3, 0.0, true, "C", QStringLiteral("0")},
        {3, -0.5, true, "C", QStringLiteral("-0.5")},
        {3, 1.234, true, "C", QStringLiteral("1.234")},
        // Off: the ordinary text.
        {3, 1.5, false, "C", QStringLiteral("1.500")},
        {3, 100.0, false, "C", QStringLiteral("100.000")},
        // Only a full stop counts as the decimal separator.
        {3, 1.5, true, "de_DE", QStringLiteral("1,500")},
    };
    for (const Case &c : cases) {
        DoubleSpinBoxWithFineControl spinBox;
        spinBox.setLocale(QLocale(QString::fromLatin1(c.locale)));
        // The default range starts at 0 and ends at 99.99, so without this line -0.5 and 100 would
        // be limited before their text is made.
        spinBox.setRange(-1000, 1000);
        // The decimals must be set before the value, which is rounded to them: with the default of
        // two, 1.234 would already be stored as 1.23.
        spinBox.setDecimals(c.decimals);
        spinBox.setTrimTrailingZeros(c.trim);
        spinBox.setValue(c.value);
        EXPECT_EQ(spinBox.text(), c.text) << c.value << " " << c.locale;
    }
}

TEST(DoubleSpinBoxWithFineControlTest, TrimmingShowsAtTheNextTextUpdateAndLeavesTheSuffix)
{
    DoubleSpinBoxWithFineControl spinBox;
    spinBox.setLocale(QLocale::c());
    EXPECT_FALSE(spinBox.trimTrailingZeros());
    spinBox.setDecimals(3);
    spinBox.setSuffix(QStringLiteral(" Hz"));
    spinBox.setValue(1.5);
    spinBox.setTrimTrailingZeros(true);
    // Switching the trimming on does not rewrite the text, so the old "1.500" stays until the
    // value is set again.
    EXPECT_EQ(spinBox.text(), QStringLiteral("1.500 Hz"));
    spinBox.setValue(2.25);
    // The suffix is added after the number is formatted, so "2.250" is trimmed to "2.25" first and
    // the zeros are found although " Hz" follows in the box.
    EXPECT_EQ(spinBox.text(), QStringLiteral("2.25 Hz"));
    EXPECT_EQ(spinBox.cleanText(), QStringLiteral("2.25"));

    // Typed text is read back as usual and shown trimmed.
    spinBox.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&spinBox));
    // Selects the number, so the typed text replaces it instead of being inserted into it.
    spinBox.selectAll();
    QTest::keyClicks(&spinBox, QStringLiteral("7.500"));
    // Return makes the box read the typed text and write it anew, which turns "7.500" into "7.5".
    QTest::keyClick(&spinBox, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(spinBox.value(), 7.5);
    EXPECT_EQ(spinBox.text(), QStringLiteral("7.5 Hz"));
}

// A shown spin box at 10 with single step 1 and two decimals.
class FineStepsTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        spinBox.setLocale(QLocale::c());
        spinBox.setRange(0, 100);
        spinBox.setDecimals(2);
        spinBox.setSingleStep(1.0);
        spinBox.resize(120, spinBox.sizeHint().height());
        spinBox.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&spinBox));
        // The modifier state belongs to the application, so a Shift left held by an earlier test
        // would turn ordinary steps into fine ones here.
        releaseModifiers(&spinBox);
    }

    void TearDown() override { releaseModifiers(&spinBox); }

    // Asks the style where an arrow button lies, because its place depends on the style, the frame
    // and the button symbols. The option is filled by hand from the public properties, as the spin
    // box's own filling method is protected. The result is in the spin box's coordinates, ready
    // for a mouse click.
    QPoint buttonCentre(QStyle::SubControl button) const
    {
        QStyleOptionSpinBox option;
        option.initFrom(&spinBox);
        option.rect = spinBox.rect();
        option.frame = spinBox.hasFrame();
        option.subControls = QStyle::SC_All;
        option.buttonSymbols = spinBox.buttonSymbols();
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        return spinBox.style()->subControlRect(QStyle::CC_SpinBox, &option, button, &spinBox).center();
    }

    // Sends one wheel event to the middle of the box. A delta of 120 is one notch of an ordinary
    // wheel and makes one step. The modifiers given here are only written into the event; the
    // keyboard state the application reports is not set by this helper.
    void wheel(int delta, Qt::KeyboardModifiers modifiers)
    {
        const QPoint at = spinBox.rect().center();
        QWheelEvent event(at, spinBox.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&spinBox, &event);
    }

    DoubleSpinBoxWithFineControl spinBox;
};

// Each case starts at 10 with single step 1. A fine step is 1 / 10 = 0.1, so Shift with the up key
// gives 10.1. A page is ten steps: 10 + 10 * 1 = 20 without Shift and 10 + 10 * 0.1 = 11 with it.
TEST_F(FineStepsTest, ShiftHeldStepsATenthOfTheSingleStep)
{
    struct Case
    {
        const char *name;
        std::function<void(FineStepsTest &)> act;
        double value;
    };
    const Case cases[] = {
        {"up key", [](FineStepsTest &t) { QTest::keyClick(&t.spinBox, Qt::Key_Up); }, 11.0},
        {"shift up key", [](FineStepsTest &t) { QTest::keyClick(&t.spinBox, Qt::Key_Up, Qt::ShiftModifier); }, 10.1},
        {"shift down key", [](FineStepsTest &t) { QTest::keyClick(&t.spinBox, Qt::Key_Down, Qt::ShiftModifier); }, 9.9},
        {"page up key", [](FineStepsTest &t) { QTest::keyClick(&t.spinBox, Qt::Key_PageUp); }, 20.0},
        {"shift page up key", [](FineStepsTest &t) { QTest::keyClick(&t.spinBox, Qt::Key_PageUp, Qt::ShiftModifier); },
         11.0},
        {"up button",
         [](FineStepsTest &t) {
             QTest::mouseClick(&t.spinBox, Qt::LeftButton, Qt::NoModifier, t.buttonCentre(QStyle::SC_SpinBoxUp));
         },
         11.0},
        {"shift up button",
         [](FineStepsTest &t) {
             QTest::mouseClick(&t.spinBox, Qt::LeftButton, Qt::ShiftModifier, t.buttonCentre(QStyle::SC_SpinBoxUp));
         },
         10.1},
        {"shift down button",
         [](FineStepsTest &t) {
             QTest::mouseClick(&t.spinBox, Qt::LeftButton, Qt::ShiftModifier, t.buttonCentre(QStyle::SC_SpinBoxDown));
         },
         9.9},
        {"wheel", [](FineStepsTest &t) { t.wheel(120, Qt::NoModifier); }, 11.0},
        // The keyboard's state counts, not the event's modifiers.
        {"wheel while shift is held",
         [](FineStepsTest &t) {
             // A press without a release leaves Shift held while the wheel event, which itself
             // carries no modifier, is handled.
             QTest::keyPress(&t.spinBox, Qt::Key_Shift, Qt::ShiftModifier);
             t.wheel(120, Qt::NoModifier);
         },
         10.1},
        {"wheel saying shift while shift is up", [](FineStepsTest &t) { t.wheel(120, Qt::ShiftModifier); }, 11.0},
    };
    for (const Case &c : cases) {
        spinBox.setValue(10.0);
        c.act(*this);
        // Needed between the cases: the one that presses Shift does not let it go, and the next
        // case expects a full step.
        releaseModifiers(&spinBox);
        EXPECT_DOUBLE_EQ(spinBox.value(), c.value) << c.name;
        // The property must read 1 again after a fine step. A tenth left behind would make each
        // later step smaller and show up in the settings of the box.
        EXPECT_DOUBLE_EQ(spinBox.singleStep(), 1.0) << c.name;
    }
}

// The fine step is a tenth of the single step, but at least one unit of the last decimal. With 0
// decimals 0.1 would be rounded away, so the step is 1 and 10 becomes 11. With 1 decimal and step
// 0.5 the tenth, 0.05, is raised to 0.1. From 99.95 the sum 100.05 is limited to the maximum of
// 100.
TEST_F(FineStepsTest, AFineStepIsNeverFinerThanTheTextShowsNorLeavesTheRange)
{
    struct Case
    {
        int decimals;
        double singleStep;
        double from;
        double value;
        QString text;
    };
    const Case cases[] = {
        {2, 1.0, 10.0, 10.1, QStringLiteral("10.10")},
        {1, 1.0, 10.0, 10.1, QStringLiteral("10.1")},
        // A tenth of the step would not show: the last decimal instead.
        {0, 1.0, 10.0, 11.0, QStringLiteral("11")},
        {1, 0.5, 10.0, 10.1, QStringLiteral("10.1")},
        {2, 1.0, 99.95, 100.0, QStringLiteral("100.00")},
    };
    for (const Case &c : cases) {
        // The decimals come first because the starting value is rounded to them: 99.95 needs the
        // two decimals of its own case, not those of the case before.
        spinBox.setDecimals(c.decimals);
        spinBox.setSingleStep(c.singleStep);
        spinBox.setValue(c.from);
        QTest::keyClick(&spinBox, Qt::Key_Up, Qt::ShiftModifier);
        EXPECT_DOUBLE_EQ(spinBox.value(), c.value) << c.decimals << " " << c.singleStep;
        EXPECT_EQ(spinBox.text(), c.text) << c.decimals << " " << c.singleStep;
        EXPECT_DOUBLE_EQ(spinBox.singleStep(), c.singleStep);
    }
}

// The pixels of two images of one size that differ, as a bounding rectangle.
QRect differingPixels(const QImage &a, const QImage &b)
{
    // Starts as a null rectangle. Uniting it with the first differing pixel gives just that pixel,
    // so the origin is not drawn into the box by mistake.
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    // Still empty when no pixel differs, which the caller uses to tell that nothing was drawn.
    return box;
}

TEST(DropDownToolButtonTest, ASquareTwoPixelsShorterThanAFramedSpinBox)
{
    QWidget window;
    // Several font sizes show that the side follows the font: a fixed side could match one of them
    // by chance but hardly all three.
    for (int points : {10, 14, 24}) {
        QFont font = window.font();
        font.setPointSize(points);
        DropDownToolButton button(&window);
        button.setFont(font);
        QDoubleSpinBox framed(&window);
        framed.setFont(font);
        ASSERT_TRUE(framed.hasFrame());
        // The expected side is taken from a real spin box with the same font and style, so the
        // test does not depend on the metrics of the platform.
        const int side = framed.sizeHint().height() - 2;
        EXPECT_EQ(button.sizeHint(), QSize(side, side)) << points;
        EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        EXPECT_EQ(button.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }
}

TEST(DropDownToolButtonTest, TheArrowIsDrawnInTheMiddleOfTheButton)
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *button = new DropDownToolButton(&window);
    auto *plain = new QToolButton(&window);
    // The plain button is the reference picture. At equal size both draw the same background and
    // border, so the pixels that differ are those of the arrow.
    plain->setFixedSize(button->sizeHint());
    layout->addWidget(button);
    layout->addWidget(plain);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The comparison walks over the first image's size and reads the second at the same points, so
    // unequal sizes would read outside it.
    ASSERT_EQ(button->size(), plain->size());
    const QImage drawn = Grabs::image(button->grab());
    const QImage bare = Grabs::image(plain->grab());
    const QRect arrow = differingPixels(drawn, bare);
    ASSERT_FALSE(arrow.isEmpty()) << Grabs::keep(drawn, QStringLiteral("drop-down-button")).toStdString();
    // Centred: as far from the left as from the right edge (one pixel of rounding), and inside.
    EXPECT_LE(std::abs(arrow.left() - (drawn.width() - 1 - arrow.right())), 1)
        << Grabs::keep(drawn, QStringLiteral("drop-down-button")).toStdString();
    // The last row has the index height - 1, as the bottom of a rectangle is inclusive. In an
    // image 20 high, an arrow on rows 7 to 11 leaves 7 rows above and 19 - 11 = 8 below; the
    // difference of 1 is accepted, since an odd remainder cannot be split evenly.
    EXPECT_LE(std::abs(arrow.top() - (drawn.height() - 1 - arrow.bottom())), 1)
        << Grabs::keep(drawn, QStringLiteral("drop-down-button")).toStdString();
    // Being centred is not enough: if the whole face of the button differed, the box would be
    // centred as well, but it would start at 0.
    EXPECT_GT(arrow.left(), 0);
    EXPECT_GT(arrow.top(), 0);
}

// A spin box with defaults at the top left of a shown window.
class DoubleSpinBoxWithDefaultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Far enough from the screen's left edge for the widest menu at twice the density.
        window.move(450, 100);
        window.resize(240, 80);
        widget = new DoubleSpinBoxWithDefaults(&window);
        widget->spinBox()->setLocale(QLocale::c());
        widget->setGeometry(10, 10, 200, widget->sizeHint().height());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Button and menu are found as descendants, the button by its object name and the menu by
        // its type, so renaming the button or adding a second menu breaks this set-up.
        button = widget->findChild<DropDownToolButton *>(QStringLiteral("dropDownButton"));
        menu = widget->findChild<QMenu *>();
        ASSERT_NE(button, nullptr);
        ASSERT_NE(menu, nullptr);
    }

    QStringList menuTexts() const
    {
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts << action->text();
        return texts;
    }

    // Clicks the button and, while the menu is open, runs the step; the menu is closed afterwards
    // whatever the step did. Returns whether the menu was seen open, where it opened.
    bool clickButtonWhileOpen(const std::function<void()> &step, QPoint *openedAt = nullptr)
    {
        bool seenOpen = false;
        // Queued before the click, because opening the menu may not return until it is closed. The
        // callback then runs inside the menu's event loop, or in the event processing after the
        // click. It refers to local variables, so it has to run before this method returns.
        QTimer::singleShot(0, menu, [&] {
            seenOpen = QApplication::activePopupWidget() == menu && menu->isVisible();
            // Read before the step, which usually closes the menu.
            if (openedAt)
                *openedAt = menu->geometry().topLeft();
            if (seenOpen)
                step();
            // A menu left open by a failed step could keep the click below from returning and hang
            // the test run.
            if (menu->isVisible())
                menu->close();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        return seenOpen;
    }

    // Picks the entry by its place in the menu, so the menu must be open and laid out and the
    // index valid. The pointer moves there first, so that the entry is the current one when the
    // click arrives.
    void choose(int entry)
    {
        const QPoint at = menu->actionGeometry(menu->actions().at(entry)).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
    }

    QWidget window;
    DoubleSpinBoxWithDefaults *widget = nullptr;
    DropDownToolButton *button = nullptr;
    QMenu *menu = nullptr;
};

TEST_F(DoubleSpinBoxWithDefaultsTest, TheSpinBoxFillsTheRowAndTheButtonSitsAtItsRight)
{
    EXPECT_EQ(widget->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(widget->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    DoubleSpinBoxWithFineControl *spinBox = widget->spinBox();
    ASSERT_EQ(spinBox->parentWidget(), widget);
    EXPECT_FALSE(spinBox->trimTrailingZeros());
    EXPECT_FALSE(menu->isVisible());
    const int side = button->sizeHint().width();
    EXPECT_EQ(button->size(), QSize(side, side));
    // The right edge of a rectangle is its last column, so in the 200 pixel wide widget it is 199.
    EXPECT_EQ(button->geometry().right(), widget->width() - 1);
    // The box takes all that the button leaves, without a gap or margin: its width is 200 less the
    // side of the button, and its height is that of the row.
    EXPECT_EQ(spinBox->geometry(), QRect(0, 0, widget->width() - side, widget->height()));
    // The grab of the whole shows the button (with its arrow) at its place.
    const QImage whole = Grabs::image(widget->grab());
    const QImage alone = Grabs::image(button->grab());
    // Cutting the button's area out of the grab of the whole widget would reveal a spin box drawn
    // over it or a button placed elsewhere.
    EXPECT_TRUE(Grabs::sameImage(whole.copy(button->geometry()), alone, QStringLiteral("spin-box-with-defaults")));

    widget->spinBox()->setDecimals(3);
    widget->setTrimTrailingZeros(true);
    // The value is set last, since trimming shows only when the text is written again.
    widget->spinBox()->setValue(1.5);
    EXPECT_EQ(widget->spinBox()->text(), QStringLiteral("1.5"));
}

// The entry's text is only a label with six significant digits, while the value set comes from the
// entry's data. So 29.97002997 is listed as "29.97" but sets all its digits. The spin box then
// applies its own limits: 59.94 becomes 55 with a maximum of 55, and 59.9 with one decimal.
TEST_F(DoubleSpinBoxWithDefaultsTest, TheMenuOffersTheDefaultsAndSetsTheChosenOne)
{
    struct Case
    {
        std::vector<double> defaults;
        QStringList texts;
        double maximum;
        int decimals;
        int entry;
        double value;
    };
    const Case cases[] = {
        {{50, 59.94, 60}, {"50", "59.94", "60"}, 100, 2, 1, 59.94},
        {{50, 59.94, 60}, {"50", "59.94", "60"}, 100, 2, 2, 60},
        // Then limited by the range and the decimals as usual.
        {{50, 59.94, 60}, {"50", "59.94", "60"}, 55, 2, 1, 55},
        {{50, 59.94, 60}, {"50", "59.94", "60"}, 100, 1, 1, 59.9},
        // Six significant digits in the text, the whole value in the entry.
        {{29.97002997, 1234567, 0.0001}, {"29.97", "1.23457e+06", "0.0001"}, 2e6, 8, 0, 29.97002997},
        {{29.97002997, 1234567, 0.0001}, {"29.97", "1.23457e+06", "0.0001"}, 2e6, 8, 1, 1234567},
    };
    for (const Case &c : cases) {
        widget->spinBox()->setRange(0, c.maximum);
        widget->spinBox()->setDecimals(c.decimals);
        // None of the cases expects 1, so a choice that sets nothing cannot pass by keeping the
        // value of the case before.
        widget->spinBox()->setValue(1);
        widget->setDefaults(c.defaults);
        EXPECT_EQ(menuTexts(), c.texts);
        QPoint openedAt;
        EXPECT_TRUE(clickButtonWhileOpen([&] { choose(c.entry); }, &openedAt));
        EXPECT_FALSE(menu->isVisible());
        EXPECT_DOUBLE_EQ(widget->spinBox()->value(), c.value) << c.entry << " of " << c.texts.join(' ').toStdString();
        // Below the button, ending at its right edge.
        const QRect g = button->geometry();
        // The button's geometry is relative to the widget, hence the mapping from there. With its
        // right edge at 199 and a menu 80 wide, the menu starts at 199 - 80 = 119. The width
        // changes with the texts, so the place is checked anew for each list.
        EXPECT_EQ(openedAt, widget->mapToGlobal(QPoint(g.right() - menu->width(), g.bottom())));
    }
}

TEST_F(DoubleSpinBoxWithDefaultsTest, NewDefaultsReplaceTheOldAndAnEmptyListGivesAnEmptyMenu)
{
    widget->setDefaults({1, 2});
    widget->setDefaults({3});
    EXPECT_EQ(menuTexts(), QStringList{"3"});
    // The entry carries the number itself as a double, so choosing it needs no reading of the
    // shown text.
    EXPECT_EQ(menu->actions().at(0)->data(), QVariant(3.0));
    // A menu deletes the actions it owns when it is cleared, so this parent keeps replaced entries
    // from piling up.
    EXPECT_EQ(menu->actions().at(0)->parent(), menu);

    widget->setDefaults({});
    EXPECT_TRUE(menu->actions().isEmpty());
    widget->spinBox()->setValue(4);
    // Starts at -1, so that a step that never ran is not mistaken for an empty menu, which gives
    // 0.
    int actionsSeen = -1;
    EXPECT_TRUE(clickButtonWhileOpen([&] {
        actionsSeen = menu->actions().size();
        // Escape closes the menu without choosing, so the value of 4 has to survive.
        QTest::keyClick(menu, Qt::Key_Escape);
    }));
    EXPECT_EQ(actionsSeen, 0);
    EXPECT_DOUBLE_EQ(widget->spinBox()->value(), 4);
}

} // namespace spin_boxes_with_defaults_test
