// The canvas capacity editor driven as a user does: the shown maximum, the red marks and the
// verdict for the budget cases of a rate-limited platform and of one with a fixed budget.
#include "widgets/project/CanvasCapacityWidget.h"

#include "widgets/style/ZentavoStyle.h"

#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "testing/Grabs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace canvas_capacity_widget_test {

// Compared for exact equality with palette colours and drawn pixels, so it has to match the
// widget's own red to the last digit.
const QColor warningRed(225, 29, 37);

// Types the text into a spin box as a user does and leaves the field.
void typeInto(QAbstractSpinBox *box, const QString &text)
{
    box->setFocus();
    // Selecting everything first makes the typed text replace the old value instead of being
    // inserted into it. Enter then makes the spin box interpret the text.
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Enter);
}

// Shows a capacity widget set up for one platform and reaches its child controls by object name. A
// renamed child makes findChild return null, which the callers dereference without a check.
struct Editor
{
    explicit Editor(const PlatformDefinition &platform)
    {
        widget.setPlatformCapabilities(&platform);
        widget.setCapacity(CanvasCapacity());
        widget.show();
        // Typing depends on keyboard focus, which needs an active window; the events are processed
        // so that this has happened before the first key.
        widget.activateWindow();
        QApplication::processEvents();
    }
    QSpinBox *width() { return widget.findChild<QSpinBox *>(QStringLiteral("widthEdit")); }
    QSpinBox *height() { return widget.findChild<QSpinBox *>(QStringLiteral("heightEdit")); }
    QDoubleSpinBox *rate() { return widget.findChild<QDoubleSpinBox *>(QStringLiteral("frameRateEdit")); }
    QCheckBox *ultraLowLatency() { return widget.findChild<QCheckBox *>(QStringLiteral("ultraLowLatencyEdit")); }
    QLabel *label(const char *name) { return widget.findChild<QLabel *>(QString::fromLatin1(name)); }
    // A label draws its text with the WindowText role, whereas the line edit inside a spin box
    // uses Text, hence the different roles in these two checks.
    bool pixelsRed() { return label("pixelsLabel")->palette().color(QPalette::WindowText) == warningRed; }
    bool heightRed() { return height()->findChild<QLineEdit *>()->palette().color(QPalette::Text) == warningRed; }

    CanvasCapacityWidget widget;
};

// One row of typed input and the expected display. The pixel mark and the height mark are
// separate, and either one makes the capacity unacceptable.
struct BudgetCase
{
    const char *name;
    bool rateLimited;
    const char *width;
    const char *height;
    const char *rate; // null: left at 60
    bool ultraLowLatency;
    // May differ from the typed width: 1921 is shown and stored as 1920.
    int shownWidth;
    QString maximumText;
    bool pixelsRed;
    bool heightRed;
    bool acceptable;
};

TEST(CanvasCapacityWidgetTest, BudgetsMarksAndVerdicts)
{
    // On the rate-limited platform 9,000,000 pixels at 60 Hz become 4,500,000 at 120 Hz, too few
    // for the 8,294,400 of UHD. Ultra low latency halves the budget as well, but 2000 x 2048 is
    // only 4,096,000, so that row fails on height alone. For the fixed budget of 8,847,360, 4094 x
    // 2161 gives 8,847,134 and fits, while one more line gives 8,851,228 and does not.
    const BudgetCase cases[] = {
        {"odd width", true, "1921", "1080", nullptr, false, 1920, "9,000,000 Pixels Max", false, false, true},
        {"UHD at 60 Hz", true, "3840", "2160", nullptr, false, 3840, "9,000,000 Pixels Max", false, false, true},
        {"UHD at 120 Hz", true, "3840", "2160", "120", false, 3840, "4,500,000 Pixels Max", true, false, false},
        {"ultra low latency, 2047 high", true, "2000", "2047", nullptr, true, 2000, "4,500,000 Pixels Max", false,
         false, true},
        {"ultra low latency, 2048 high", true, "2000", "2048", nullptr, true, 2000, "4,500,000 Pixels Max", false, true,
         false},
        {"fixed budget, 4094 x 2161", false, "4094", "2161", nullptr, false, 4094, "8,847,360 Pixels Max", false, false,
         true},
        {"fixed budget, 4094 x 2162", false, "4094", "2162", nullptr, false, 4094, "8,847,360 Pixels Max", true, false,
         false},
    };
    // Declared outside the loop so that both definitions outlive the editors that are handed a
    // pointer to them.
    const VarroPlatformDefinition limited;
    const CaskoPlatformDefinition fixed;
    for (const BudgetCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The cast gives both branches a common base type; two sibling classes alone would not
        // compile in a conditional expression.
        Editor editor(c.rateLimited ? static_cast<const PlatformDefinition &>(limited) : fixed);
        EXPECT_EQ(editor.rate()->isVisibleTo(&editor.widget), c.rateLimited);
        // The fixed platform hides this label, yet its text is still compared below, so it must be
        // kept up to date while hidden.
        EXPECT_EQ(editor.label("maxPixelsLabel")->isVisibleTo(&editor.widget), c.rateLimited);
        QSignalSpy changes(&editor.widget, &CanvasCapacityWidget::capacityChanged);
        typeInto(editor.width(), QString::fromLatin1(c.width));
        typeInto(editor.height(), QString::fromLatin1(c.height));
        if (c.rate)
            typeInto(editor.rate(), QString::fromLatin1(c.rate));
        // The click goes near the left edge, where the check box has its indicator, because the
        // middle of a wide check box can lie beyond the part that reacts.
        if (c.ultraLowLatency)
            QTest::mouseClick(editor.ultraLowLatency(), Qt::LeftButton, {},
                              QPoint(5, editor.ultraLowLatency()->height() / 2));
        EXPECT_FALSE(changes.isEmpty());
        EXPECT_EQ(editor.width()->value(), c.shownWidth);
        EXPECT_EQ(editor.widget.capacity().resolution.width(), c.shownWidth);
        EXPECT_TRUE(editor.widget.capacity().customResolution);
        EXPECT_EQ(editor.label("maxPixelsLabel")->text(), c.maximumText);
        EXPECT_EQ(editor.pixelsRed(), c.pixelsRed);
        EXPECT_EQ(editor.heightRed(), c.heightRed);
        EXPECT_EQ(editor.widget.hasHeightWarning(), c.heightRed);
        EXPECT_EQ(editor.widget.isAcceptable(), c.acceptable);
        if (c.pixelsRed) {
            QLabel *pixels = editor.label("pixelsLabel");
            // The palette alone does not prove what is painted, since a style may draw with other
            // colours. One pixel of the exact red is enough; smoothed glyph edges blend with the
            // background and would not match.
            const QImage grab = Grabs::image(pixels->grab());
            bool redDrawn = false;
            for (int y = 0; y < grab.height() && !redDrawn; ++y)
                for (int x = 0; x < grab.width() && !redDrawn; ++x)
                    redDrawn = QColor(grab.pixel(x, y)) == warningRed;
            EXPECT_TRUE(redDrawn) << Grabs::keep(grab, QStringLiteral("capacity_pixels_over_limit")).toStdString();
        }
    }
}

// The spy exists before the first call, so the final check covers all three calls: setting a
// capacity from code must never look like a user's edit.
TEST(CanvasCapacityWidgetTest, SetCapacityShowsWithoutEmitting)
{
    const VarroPlatformDefinition limited;
    CanvasCapacityWidget widget;
    widget.setPlatformCapabilities(&limited);
    QSignalSpy changes(&widget, &CanvasCapacityWidget::capacityChanged);
    auto *width = widget.findChild<QSpinBox *>(QStringLiteral("widthEdit"));
    auto *rate = widget.findChild<QDoubleSpinBox *>(QStringLiteral("frameRateEdit"));
    // The first call shows the default too, although the stored value equals it.
    widget.setCapacity(CanvasCapacity());
    EXPECT_EQ(width->value(), 1920);
    // 1920 times 1080 is 2,073,600.
    EXPECT_EQ(widget.findChild<QLabel *>(QStringLiteral("pixelsLabel"))->text(), QStringLiteral("2,073,600 Pixels"));

    CanvasCapacity fractional;
    // A nominal 60 with the fractional flag set is displayed as 59.94.
    fractional.frameRate = FrameRate(60, true);
    widget.setCapacity(fractional);
    EXPECT_EQ(rate->text(), QStringLiteral("59.94"));
    // 59.94 Hz carries the full budget: the factor exceeds 1.
    EXPECT_EQ(widget.maximumPixels(), 9000000);
    widget.setCapacity(fractional);
    EXPECT_TRUE(changes.isEmpty());
}

// Set before the first show, the red count survives the style's polish of the label.
TEST(CanvasCapacityWidgetTest, OverBudgetBeforeTheFirstShowStaysRed)
{
    QApplication::setStyle(ZentavoStyle::instance());
    const VarroPlatformDefinition limited;
    CanvasCapacityWidget widget;
    widget.setPlatformCapabilities(&limited);
    // UHD has 8,294,400 pixels against 4,500,000 at 120 Hz. The capacity must be set before show,
    // since the point is that polishing happens afterwards.
    widget.setCapacity(CanvasCapacity(QSize(3840, 2160), FrameRate(120, false)));
    widget.show();
    QApplication::processEvents();
    EXPECT_FALSE(widget.isAcceptable());
    EXPECT_EQ(widget.findChild<QLabel *>(QStringLiteral("pixelsLabel"))->palette().color(QPalette::WindowText),
              warningRed);
}

// Checks the tab order in both directions of use: the call returns the last control in the chain,
// so that a caller can continue from it, and Tab from the preceding field lands on the first one.
TEST(CanvasCapacityWidgetTest, TabbingInSelectsTheWidth)
{
    QWidget window;
    auto *before = new QLineEdit(&window);
    auto *widget = new CanvasCapacityWidget(&window);
    before->move(0, 0);
    widget->move(0, 40);
    widget->setCapacity(CanvasCapacity());
    EXPECT_EQ(widget->chainTabOrder(before), widget->findChild<QCheckBox *>(QStringLiteral("ultraLowLatencyEdit")));
    window.show();
    window.activateWindow();
    // Focus has to be on the preceding field, and the events handled, before Tab is pressed;
    // otherwise the key would not start from there.
    before->setFocus();
    QApplication::processEvents();
    QTest::keyClick(before, Qt::Key_Tab);
    auto *width = widget->findChild<QSpinBox *>(QStringLiteral("widthEdit"));
    EXPECT_EQ(QApplication::focusWidget(), width);
    // Arriving by Tab selects the whole number, so typing replaces it at once.
    EXPECT_EQ(width->findChild<QLineEdit *>()->selectedText(), QStringLiteral("1920"));
}

} // namespace canvas_capacity_widget_test
