// The colour button and the colour label on shown widgets: tool tips by bit depth, the swatch and
// the checkerboard under it in grabs (inset by dpiScaled, so the dense-screen run checks the
// doubled inset), the double clicked signal of one click, and the label's release rows.
#include "vortan_widgets/ColourLabel.h"
#include "vortan_widgets/Popover.h"
#include "widgets/controls/ColourButton.h"
#include "widgets/controls/ColourPickerShow.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "testing/Grabs.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace colour_widgets_test {

// Each widget is a child of a window that is shown and exposed before a test touches it, because
// the checks compare grabs of what was really painted. Tests set a 16 bit per channel colour, grab
// the widget and compare pixels with values worked out here from the same colour and the
// checkerboard greys. Two fixtures hold the button and the label with their geometry helpers. The
// last test goes through the picker instead, where edits reach the button and a commit callback.
// Pictures that fail a comparison are kept through Grabs.
const QRgba64 orange = QRgba64::fromRgba64(0xFFFF, 0x8000, 0x0000, 0xFFFF);

// The grey of the default checkerboard (cell 10, grey 192 in the top-left cell) at a pixel of the
// widget that paints it.
int checkerGrey(const QPoint &pixel)
{
    // Integer division gives the cell, and the parity of column plus row gives its shade: (3,3) is
    // cell 0,0 and so 192, while (12,3) is cell 1,0 and so 128. Coordinates count from the
    // widget's own corner, not from the swatch, and must not be negative.
    return ((pixel.x() / 10 + pixel.y() / 10) % 2 == 0) ? 192 : 128;
}

// Near, for colours blended over the checkerboard.
::testing::AssertionResult near(const QColor &actual, const QColor &expected)
{
    // The largest of the three channel differences decides, so one channel that is off cannot be
    // averaged away. Alpha is not compared. The margin of 2 leaves room for rounding in the blend.
    const int d = std::max({std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
                            std::abs(actual.blue() - expected.blue())});
    if (d <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rgb(" << actual.red() << "," << actual.green() << "," << actual.blue()
                                         << ") instead of rgb(" << expected.red() << "," << expected.green() << ","
                                         << expected.blue() << ")";
}

// The window owns the button, so the raw pointer stays valid for the whole test and needs no
// delete.
class ColourButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(200, 120);
        button = new ColourButton(&window);
        button->setObjectName(QStringLiteral("colourButton"));
        button->setGeometry(10, 10, 80, 50);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QRect swatch() const
    {
        // The scaled inset can be fractional, so it is rounded up to leave out pixels that the
        // swatch covers partly. A scaled inset of 2.5 gives m = 3, and the 80 by 50 button then
        // has a swatch of 74 by 44 at (3,3).
        const int m = int(std::ceil(dpiScaled(button->swatchInset())));
        return QRect(m, m, button->width() - 2 * m, button->height() - 2 * m);
    }

    QWidget window;
    ColourButton *button = nullptr;
};

TEST_F(ColourButtonTest, ToolTipShowsTheComponentsAtTheBitDepth)
{
    struct Case
    {
        int bitDepth;
        const char *tip;
    };
    button->setColour(orange);
    // The green 0x8000 is 32768 at 16 bits, 512 at 10 and 128 at 8. Depths outside 8 to 16 are
    // expected to read like the nearer end: 4 like 8, and 20 like 16. The closing 8 checks the way
    // back down and leaves the tip that the language change below must reproduce.
    for (const Case &c : {Case{8, "rgb(255,128,0)"}, Case{16, "rgb(65535,32768,0)"}, Case{4, "rgb(255,128,0)"},
                          Case{10, "rgb(1023,512,0)"}, Case{20, "rgb(65535,32768,0)"}, Case{8, "rgb(255,128,0)"}}) {
        button->setBitDepth(uint8_t(c.bitDepth));
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(c.tip)) << c.bitDepth;
    }
    // A language change writes the same tip again.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(button, &change);
    EXPECT_EQ(button->toolTip(), QStringLiteral("rgb(255,128,0)"));
}

TEST_F(ColourButtonTest, AnOpaqueColourFillsTheSwatchAndAnAbsentOneShowsThePlainButton)
{
    // Taken before any colour is set, as the reference for the button once its colour is removed
    // again.
    const QImage plain = Grabs::image(button->grab());
    button->setColour(orange);
    const QImage coloured = Grabs::image(button->grab());
    EXPECT_TRUE(Grabs::regionIs(coloured, swatch(), QColor(255, 128, 0), QStringLiteral("colour-button-opaque")));
    button->setColour(std::nullopt);
    EXPECT_TRUE(button->toolTip().isEmpty());
    EXPECT_TRUE(Grabs::sameImage(Grabs::image(button->grab()), plain, QStringLiteral("colour-button-absent")));
    // A second absent colour changes nothing.
    button->setToolTip(QStringLiteral("kept"));
    // The tip set by hand acts as a marker: had the repeated absent colour been applied again, the
    // tip would have been emptied as it was above.
    button->setColour(std::nullopt);
    EXPECT_EQ(button->toolTip(), QStringLiteral("kept"));
}

TEST_F(ColourButtonTest, HalfAlphaShowsTheCheckerboardUnderTheSwatch)
{
    button->setColour(QRgba64::fromRgba64(0xFFFF, 0, 0, 0x8000));
    const QImage grab = Grabs::image(button->grab());
    // 0x8000 of 65535 is a hair over one half. Over the light cell (192) the red blend is 127.5 +
    // 96, rounded to 224, with green and blue at 96; over the dark cell (128) it is 192 and 64.
    const double alpha = 0x8000 / 65535.0;
    const QRect area = swatch();
    // One pixel in a light and one in a dark cell of the checkerboard.
    for (const QPoint &pixel : {QPoint(area.left() + 1, area.top() + 1), QPoint(12, area.top() + 1)}) {
        // The second probe has x = 12, which lies in the second column of cells, so the pair
        // covers both greys as long as the inset keeps the first probe inside the top-left cell.
        const int grey = checkerGrey(pixel);
        const QColor expected(int(std::lround(255 * alpha + grey * (1 - alpha))), int(std::lround(grey * (1 - alpha))),
                              int(std::lround(grey * (1 - alpha))));
        EXPECT_TRUE(near(grab.pixelColor(pixel), expected))
            << pixel.x() << "," << pixel.y() << "; grab kept as "
            << Grabs::keep(grab, QStringLiteral("colour-button-alpha")).toStdString();
    }
}

TEST_F(ColourButtonTest, OneClickEmitsClickedTwiceFirstWithFalse)
{
    QSignalSpy spy(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
    spy.clear();
    // On a plain button both signals carry false and look alike. Once it is checkable, the click
    // checks it, and the second signal carries the new state while the first still says false.
    button->setCheckable(true);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    EXPECT_TRUE(spy.at(1).at(0).toBool());
}

class ColourLabelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(200, 120);
        label = new ColourLabel(&window);
        label->setObjectName(QStringLiteral("colourLabel"));
        label->setGeometry(20, 20, 60, 40);
        // Clicks are collected in order, so a test can check both how many arrived and which
        // colour they carried.
        QObject::connect(label, &ColourLabel::clicked, [this](QRgba64 colour) { clicks.push_back(colour); });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void release(const QPointF &pos, Qt::MouseButton button = Qt::LeftButton)
    {
        // The event is built by hand because QTest's mouse functions take whole pixels, while the
        // cases need fractional positions and ones outside the label. No press is sent first, so
        // the release alone has to trigger the report.
        QMouseEvent event(QEvent::MouseButtonRelease, pos, label->mapToGlobal(pos.toPoint()), button, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(label, &event);
    }

    QRect inside() const
    {
        const int frame = label->frameWidth();
        return label->rect().adjusted(frame, frame, -frame, -frame);
    }

    QWidget window;
    ColourLabel *label = nullptr;
    std::vector<QRgba64> clicks;
};

TEST_F(ColourLabelTest, AReleaseInsideReportsTheColourWhateverTheButton)
{
    EXPECT_EQ(quint64(label->colour()), quint64(QRgba64::fromRgba64(0, 0, 0, 0xFFFF)));
    EXPECT_EQ(label->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(label->frameShadow(), QFrame::Sunken);
    label->setColour(orange);
    // The label is 40 high, so its last row is 39. The position is rounded before the hit test:
    // 39.4 becomes 39 and counts, 39.6 and 40.3 become 40 and do not, and -0.6 becomes -1, left of
    // column 0.
    const double h = label->height();
    struct Case
    {
        const char *name;
        QPointF pos;
        Qt::MouseButton button;
        bool reported;
    };
    const Case cases[] = {
        {"middle", {30, 20}, Qt::LeftButton, true},
        {"right button", {30, 20}, Qt::RightButton, true},
        {"last pixel row", {30, h - 1}, Qt::LeftButton, true},
        {"last row, rounded down", {30, h - 0.6}, Qt::LeftButton, true},
        {"rounded onto the row below", {30, h - 0.4}, Qt::LeftButton, false},
        {"just below", {30, h + 0.3}, Qt::LeftButton, false},
        {"first column", {0, 20}, Qt::LeftButton, true},
        {"left of it", {-0.6, 20}, Qt::LeftButton, false},
        {"far outside", {300, 300}, Qt::LeftButton, false},
    };
    for (const Case &c : cases) {
        clicks.clear();
        release(c.pos, c.button);
        // Fatal on purpose, since clicks[0] below may be read only when one click is there.
        ASSERT_EQ(clicks.size(), c.reported ? 1u : 0u) << c.name;
        if (c.reported) {
            // Comparing the packed value covers all four channels at 16 bits. A colour passed on
            // through 8 bits would come back with green 0x8080 and fail.
            EXPECT_EQ(quint64(clicks[0]), quint64(orange)) << c.name;
        }
    }
}

TEST_F(ColourLabelTest, PaintsTheColourInsideTheFrameWithACheckerboardUnderHalfAlpha)
{
    label->setColour(orange);
    EXPECT_TRUE(Grabs::regionIs(Grabs::image(label->grab()), inside(), QColor(255, 128, 0),
                                QStringLiteral("colour-label-opaque")));
    label->setColour(QRgba64::fromRgba64(0, 0, 0xFFFF, 0x8000));
    const QImage grab = Grabs::image(label->grab());
    const double alpha = 0x8000 / 65535.0;
    // The first probe is in a light cell, and x = 15 falls in the dark cell beside it. The
    // expected blue is 224 and then 192, with red and green at 96 and then 64.
    for (const QPoint &pixel : {inside().topLeft() + QPoint(1, 1), QPoint(15, inside().top() + 1)}) {
        const int grey = checkerGrey(pixel);
        const QColor expected(int(std::lround(grey * (1 - alpha))), int(std::lround(grey * (1 - alpha))),
                              int(std::lround(255 * alpha + grey * (1 - alpha))));
        EXPECT_TRUE(near(grab.pixelColor(pixel), expected))
            << pixel.x() << "," << pixel.y() << "; grab kept as "
            << Grabs::keep(grab, QStringLiteral("colour-label-alpha")).toStdString();
    }
    ColourLabel given(orange, nullptr);
    EXPECT_EQ(quint64(given.colour()), quint64(orange));
}

} // namespace colour_widgets_test

namespace colour_picker_show_test {

// A button without a colour opens the picker on opaque black; with no change callback, every
// change the user makes sets the button's colour, and closing commits once.
TEST(ColourPickerShowTest, ButtonWithoutColourFollowsThePicker)
{
    QWidget window;
    window.resize(600, 400);
    auto *button = new ColourButton(&window);
    button->setGeometry(10, 10, 40, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::vector<QRgba64> commits;
    const PopoverHandle handle =
        showColourPicker(button, Qt::BottomEdge, nullptr, [&commits](const QRgba64 &c) { commits.push_back(c); });
    ASSERT_TRUE(handle.isOpen());
    ColourPickerWidget *picker = ColourPickerWidget::shared();
    EXPECT_EQ(picker->colour(), QRgba64::fromRgba64(0, 0, 0, 0xFFFF));
    // Opening on black is only a starting value for the picker and must not be written to the
    // button.
    EXPECT_FALSE(button->colour().has_value());
    // Setting the spin box stands in for the user's edit. Only blue changes, so the result keeps
    // the zero red and green and the full alpha of the opening black.
    picker->findChild<ColourSpinBox<DoubleColourSpinBoxBase> *>("blueSpinBox")->setValue(255.0);
    ASSERT_TRUE(button->colour().has_value());
    EXPECT_EQ(*button->colour(), QRgba64::fromRgba64(0, 0, 0xFFFF, 0xFFFF));
    Popover::closeAll();
    // Checked with no event processing after the close, so the commit has to arrive during
    // closeAll itself.
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits.back(), QRgba64::fromRgba64(0, 0, 0xFFFF, 0xFFFF));
    // No event loop runs here to carry out deferred deletions, so those pending are delivered
    // while the window still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace colour_picker_show_test
