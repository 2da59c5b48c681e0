// The hexadecimal spin box (digits per range, upper-case text) and the rectangle editor: a typed
// width reported after 500 ms on the test's clock while the edit stays open, committed by Return
// or by an edit of another box, clamped by a constrainer, and setRect with the same rectangle.
#include "vortan_widgets/RectEditWidget.h"
#include "vortan_widgets/HexSpinBox.h"
#include "vortan_widgets/RectConstrainer.h"

#include "os/threads/WaitClock.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace rect_edit_widget_test {

// Tests the validation and text of HexSpinBox, then the way RectEditWidget turns box edits into
// rectChanged signals. An edit in a box stays pending until the manual clock passes the delay,
// Return is pressed, another box is edited, or commitEdit() or setRect() is called. The delay
// reports the new rectangle but leaves rect() at the old one, while Return also moves rect(). The
// fixture's type() and advance() stand for the user and for time, so no test waits in real time
// for the delay.
TEST(HexSpinBoxTest, AcceptsAsManyDigitsAsTheMaximumHas)
{
    struct Case
    {
        uint32_t maximum;
        const char *text;
        QValidator::State state;
    };
    // The digit count of the maximum sets the limit: 255 is 0xFF and allows two, 359 is 0x167 and
    // allows three, 15 allows one. A bare prefix is Intermediate, so that the user can go on
    // typing.
    const Case cases[] = {
        {255, "0xFF", QValidator::Acceptable},
        {255, "0xff", QValidator::Acceptable},
        {255, "0x100", QValidator::Invalid},
        {15, "0x1F", QValidator::Invalid},
        {359, "0x167", QValidator::Acceptable},
        {4294967295u, "0xFFFFFFFF", QValidator::Acceptable},
        {4294967295u, "0x1FFFFFFFF", QValidator::Invalid},
        {255, "0xG", QValidator::Invalid},
        {255, "0x", QValidator::Intermediate},
    };
    for (const Case &c : cases) {
        HexSpinBox box;
        // The full 32-bit rows leave the range alone, so they test the default maximum as well.
        if (c.maximum != 4294967295u)
            box.setRange(0, c.maximum);
        // validate() takes both arguments by non-const reference, so they have to be variables.
        QString text = QLatin1String(c.text);
        int pos = text.size();
        EXPECT_EQ(box.validate(text, pos), c.state) << c.text << " up to " << c.maximum;
    }
}

TEST(HexSpinBoxTest, ShowsUpperCaseDigitsAndReportsTheValue)
{
    HexSpinBox box;
    box.setRange(0, 255);
    std::vector<uint32_t> changed;
    QObject::connect(&box, QOverload<uint32_t>::of(&HexSpinBox::valueChanged),
                     [&changed](uint32_t value) { changed.push_back(value); });
    box.setValue(171);
    EXPECT_EQ(box.text(), QStringLiteral("0xAB"));
    // Comparing the whole list also shows that one setValue() gives one signal.
    EXPECT_EQ(changed, std::vector<uint32_t>{171u});
    // Lower-case digits are read too, although the box shows upper case: 1 * 16 + 15 is 31.
    EXPECT_DOUBLE_EQ(box.valueFromText(QStringLiteral("0x1f")), 31.0);

    HexSpinBox wide;
    wide.setValue(4294967295.0);
    EXPECT_EQ(wide.text(), QStringLiteral("0xFFFFFFFF"));
}

// Caps the width at 100; every other limit is the boxes' own.
class WidthCap : public RectConstrainer
{
public:
    int minimumX() override { return -32768; }
    int maximumX() override { return 32767; }
    int minimumY() override { return -32768; }
    int maximumY() override { return 32767; }
    int minimumWidth() override { return 1; }
    int maximumWidth() override { return 100; }
    int minimumHeight() override { return 1; }
    int maximumHeight() override { return 32767; }
    // A width of up to 100 passes untouched. Beyond that setWidth() keeps the left edge and moves
    // the right one: x 10 with width 120 ends at 109 instead of 129, and RightEdge is added to the
    // edges.
    Vortan::Edges constrain(QRect &rect, Vortan::Edges edges) override
    {
        if (rect.width() <= 100)
            return edges;
        rect.setWidth(100);
        return edges | Vortan::RightEdge;
    }
};

class RectEditWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // QRect corners are inclusive, so this is 109 - 10 + 1 = 100 wide and 69 - 20 + 1 = 50
        // high.
        editor.setRect(QRect(QPoint(10, 20), QPoint(109, 69)));
        editor.show();
        editor.activateWindow();
        // The focus checks and typed keys need an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    }

    // Looks the box up by object name; a box renamed in the editor would come back as null and
    // crash the caller.
    QSpinBox *box(const char *name) { return editor.findChild<QSpinBox *>(QLatin1String(name)); }

    // The old text is selected so that the first key replaces it. The manual clock stands still
    // while the keys arrive, so no delay can run out halfway through a number.
    void type(QSpinBox *spinBox, const QString &text)
    {
        spinBox->setFocus();
        spinBox->selectAll();
        QTest::keyClicks(spinBox, text);
    }

    // No event loop runs between the steps of a test, so posted events are delivered here, before
    // the caller counts signals.
    void advance(uint64_t ms)
    {
        clock.advanceMs(ms);
        QCoreApplication::sendPostedEvents();
    }

    // Declared before the editor, which is built with it, so that it is also destroyed after it.
    ManualWaitClock clock;
    RectEditWidget editor{clock, nullptr};
};

TEST_F(RectEditWidgetTest, ATypedWidthIsReportedAfterTheDelayAndCommittedByReturn)
{
    EXPECT_EQ(box("widthBox")->value(), 100);
    QSignalSpy changed(&editor, &RectEditWidget::rectChanged);
    type(box("widthBox"), QStringLiteral("120"));
    advance(RectEditWidget::CommitDelayMs - 1);
    EXPECT_EQ(changed.count(), 0);
    advance(1);
    ASSERT_EQ(changed.count(), 1);
    // Width 120 from x 10 puts the inclusive right edge at 10 + 120 - 1 = 129.
    EXPECT_EQ(changed.at(0).at(0).toRect(), QRect(QPoint(10, 20), QPoint(129, 69)));
    EXPECT_EQ(int(changed.at(0).at(1).value<Vortan::Edges>()), 8);
    EXPECT_EQ(editor.rect(), QRect(QPoint(10, 20), QPoint(109, 69))) << "the edit stays open";
    EXPECT_TRUE(box("widthBox")->hasFocus());

    QTest::keyClick(box("widthBox"), Qt::Key_Return);
    EXPECT_EQ(editor.rect(), QRect(QPoint(10, 20), QPoint(129, 69)));
    // Return signals again although the delay has already reported this same rectangle, because
    // only now is it committed.
    EXPECT_EQ(changed.count(), 2);
    advance(RectEditWidget::CommitDelayMs);
    EXPECT_EQ(changed.count(), 2) << "nothing pending";
}

TEST_F(RectEditWidgetTest, AnEditOfAnotherBoxCommitsThePendingOneFirst)
{
    QSignalSpy changed(&editor, &RectEditWidget::rectChanged);
    box("widthBox")->setValue(50);
    box("xBox")->setValue(0);
    // The clock has not moved yet: changing x was enough to commit the width, and that signal
    // still carries the old x of 10.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toRect(), QRect(10, 20, 50, 50));
    advance(RectEditWidget::CommitDelayMs);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toRect(), QRect(0, 20, 50, 50));
    EXPECT_EQ(int(changed.at(1).at(1).value<Vortan::Edges>()), 2);
}

TEST_F(RectEditWidgetTest, AConstrainerClampsTheCommittedRectangle)
{
    WidthCap cap;
    editor.setConstrainer(&cap);
    EXPECT_EQ(box("widthBox")->maximum(), 100);
    QSignalSpy changed(&editor, &RectEditWidget::rectChanged);
    // The box's own range now stops at 100; the constrainer's clamp is seen through a wider box.
    box("widthBox")->setRange(1, 1000);
    box("widthBox")->setValue(120);
    editor.commitEdit(true);
    // 120 is clamped to 100, which equals the committed width, so nothing is signalled, yet the
    // box must go back to showing 100.
    ASSERT_EQ(changed.count(), 0) << "clamped back to the rectangle it was";
    EXPECT_EQ(box("widthBox")->value(), 100);
    EXPECT_EQ(editor.rect().width(), 100);
}

TEST_F(RectEditWidgetTest, ConstrainedEdgesAreReportedAndShown)
{
    WidthCap cap;
    // Starts at width 40, so that the clamped 100 differs from the committed width and is
    // signalled, unlike in the test above.
    editor.setRect(QRect(10, 20, 40, 50));
    editor.setConstrainer(&cap);
    box("widthBox")->setRange(1, 1000);
    QSignalSpy changed(&editor, &RectEditWidget::rectChanged);
    box("widthBox")->setValue(120);
    editor.commitEdit(true);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toRect(), QRect(10, 20, 100, 50));
    EXPECT_EQ(box("widthBox")->value(), 100);
}

TEST_F(RectEditWidgetTest, SettingTheCommittedRectangleDoesNothing)
{
    QSignalSpy changed(&editor, &RectEditWidget::rectChanged);
    box("yBox")->setValue(5);
    // With y at 5 and height 50 the bottom is 54, exactly what the pending edit produces. The one
    // signal comes from committing that edit.
    editor.setRect(QRect(QPoint(10, 5), QPoint(109, 54)));
    EXPECT_EQ(changed.count(), 1) << "the pending edit is committed first; the same rectangle adds nothing";
    EXPECT_EQ(box("yBox")->value(), 5);
    editor.setRect(QRect(1, 2, 3, 4));
    // A different rectangle given to setRect() updates the boxes without a signal; rectChanged
    // reports edits.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(box("heightBox")->value(), 4);
}

} // namespace rect_edit_widget_test
