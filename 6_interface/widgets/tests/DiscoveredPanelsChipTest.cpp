// The discovered-panels chips offscreen: the text colour by the colour's luma, what the three
// states paint, the items, the fixture summary, the size, hover and click with mouse events, and
// the row of chips with its queued clicks.
#include "widgets/devices/DiscoveredPanelsChipWidget.h"

#include "testing/Grabs.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace discovered_panels_chip_test {

// Drives chip widgets without showing them: events are sent straight to a widget, painting is
// checked on grabbed images, and signals are counted by spies. The fixture sizes its chip by the
// size hint, which makes the item slots fall on known pixels, so any change of title or item count
// has to be followed by a resize before positions are used. The hover test is one long sequence in
// which the signal counts add up from step to step. The last test covers the row of chips, whose
// click handler may delete the chip that was clicked.
int luma(QRgb pixel)
{
    return (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel)) / 1000;
}

// The darkest and brightest luma inside the rectangle.
std::pair<int, int> lumaRange(const QImage &image, const QRect &rect)
{
    // Each bound starts at the opposite end, so the first pixel replaces both. The loops include
    // bottom() and right(), which for a QRect are the last pixels inside.
    int darkest = 255, brightest = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const int value = luma(image.pixel(x, y));
            darkest = std::min(darkest, value);
            brightest = std::max(brightest, value);
        }
    }
    return {darkest, brightest};
}

// The event is delivered before the call returns, at half the widget's height, so hover can be
// checked on the next line without moving the real pointer.
void moveMouse(QWidget *widget, int x)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(x, widget->height() / 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

class Chip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Neither shown nor in a layout, the chip would otherwise keep a size unrelated to its
        // slots.
        chip.resize(chip.sizeHint());
        chip.setItemText(0, QStringLiteral("12 fixtures\u2028in 3 strings"));
    }
    QImage grab() { return Grabs::image(chip.grab()); }

    DiscoveredPanelsChipWidget chip;
    // The spies connect to the chip while the fixture is built, so the chip has to be declared
    // before them.
    QSignalSpy in{&chip, &DiscoveredPanelsChipWidget::mouseIn};
    QSignalSpy out{&chip, &DiscoveredPanelsChipWidget::mouseOut};
    QSignalSpy clicks{&chip, &DiscoveredPanelsChipWidget::clicked};
};

TEST_F(Chip, TextIsWhiteOrBlackByTheColoursLuma)
{
    // Text turns black from a luma of 125 on. Full red gives 299 * 255 / 1000 = 76 and so white
    // text; cyan gives 701 * 255 / 1000 = 178 and so black; hue .75 lies near 67.
    const struct
    {
        const char *name;
        QColor colour;
        QColor text;
    } cases[] = {
        {"invalid", QColor(), Qt::white},
        {"hue 0", QColor::fromHsvF(0, 1, 1), Qt::white},
        {"hue .5", QColor::fromHsvF(0.5, 1, 1), Qt::black},
        {"hue .75", QColor::fromHsvF(0.75, 1, 1), Qt::white},
        {"luma 124", QColor(124, 124, 124), Qt::white},
        {"luma 125", QColor(125, 125, 125), Qt::black},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        chip.setColour(test.colour);
        EXPECT_EQ(chip.textColour(), test.text);
        // An invalid colour has no fill to compare, so just the text colour is checked.
        if (!test.colour.isValid()) {
            continue;
        }
        const QImage image = grab();
        // Five pixels are cut off at each side, since the black frame would otherwise pass for
        // black text.
        const QRect text = QRect(QPoint(0, 0), chip.size()).adjusted(5, 5, -5, -5);
        EXPECT_TRUE(Grabs::pixelIs(image, QPoint(2, 2), test.colour, QStringLiteral("chip_filled")));
        const auto range = lumaRange(image, text);
        if (test.text == Qt::white) {
            // Smoothed glyphs need not reach pure white or black. The limits of 200 and 60 still
            // lie well clear of the fills, whose luma is at most 124 under white text and at least
            // 125 under black.
            EXPECT_GT(range.second, 200) << "white text on " << test.name;
        } else {
            EXPECT_LT(range.first, 60) << "black text on " << test.name;
        }
        // HasFailure looks at the whole test so far, so after one failed case the images of the
        // later ones are kept too.
        if (HasFailure()) {
            Grabs::keep(image, QStringLiteral("chip_text_") + QString::fromUtf8(test.name).replace(' ', '_'));
        }
    }
}

TEST_F(Chip, TheStatesPaintFillAndFrame)
{
    const QColor green(0, 200, 0);
    chip.setColour(green);
    const struct
    {
        int state;
        QColor frame;
        bool filled;
    } cases[] = {
        {DiscoveredPanelsChipWidget::Filled, Qt::black, true},
        {DiscoveredPanelsChipWidget::Outlined, green, false},
        {DiscoveredPanelsChipWidget::Disabled, Qt::black, false},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.state);
        chip.setState(test.state);
        const QImage image = grab();
        const QString name = QStringLiteral("chip_state_%1").arg(test.state);
        EXPECT_TRUE(Grabs::pixelIs(image, QPoint(0, 0), test.frame, name));
        // The opposite corner shows that the frame closes at the right and bottom edges.
        EXPECT_TRUE(Grabs::pixelIs(image, QPoint(chip.width() - 1, chip.height() - 1), test.frame, name));
        // This pixel lies inside the frame, which matters for Outlined: its frame is green while
        // its inside must not be.
        EXPECT_EQ(image.pixelColor(2, 2) == green, test.filled);
    }
}

TEST_F(Chip, ItemsAndTheFixtureSummary)
{
    chip.setItemCount(0);
    // A chip keeps at least one item, so a count of 0 becomes 1.
    EXPECT_EQ(chip.itemCount(), 1u);
    chip.setItemCount(3);
    EXPECT_EQ(chip.itemCount(), 3u);
    EXPECT_EQ(chip.itemText(2), QString());
    EXPECT_FALSE(chip.itemData(2).isValid());
    // Index 5 is past the three items: writes are dropped and reads give an empty text.
    chip.setItemText(5, QStringLiteral("ignored"));
    chip.setItemData(5, 1);
    EXPECT_EQ(chip.itemText(5), QString());

    chip.setFixtureSummary(12, 3);
    EXPECT_EQ(chip.itemText(0), QStringLiteral("12 fixtures\u2028in 3 strings"));
    EXPECT_EQ(chip.state(), DiscoveredPanelsChipWidget::Filled);
    // No fixtures decides alone; the 3 strings are not mentioned and the chip becomes Disabled.
    chip.setFixtureSummary(0, 3);
    EXPECT_EQ(chip.itemText(0), QStringLiteral("No fixtures detected"));
    EXPECT_EQ(chip.state(), DiscoveredPanelsChipWidget::Disabled);
}

TEST_F(Chip, TheSizeFollowsTitleAndItems)
{
    // At 96 DPI an item's slot is 90 plus twice the padding of 4 plus a line; one more pixel
    // closes the chip.
    EXPECT_EQ(chip.sizeHint().width(), 100);
    EXPECT_EQ(chip.minimumSizeHint(), chip.sizeHint());
    chip.setItemCount(3);
    // Three slots of 99 plus the one closing pixel: 3 * 99 + 1 = 298.
    EXPECT_EQ(chip.sizeHint().width(), 298);
    const int height = chip.sizeHint().height();
    chip.setTitle(QStringLiteral("A&B"));
    EXPECT_GT(chip.sizeHint().width(), 298 + 2);
    EXPECT_EQ(chip.sizeHint().height(), height);
    chip.setTitle(QString());
    EXPECT_EQ(chip.sizeHint().width(), 298);
}

TEST_F(Chip, HoverAndClickFollowTheItemsData)
{
    chip.setItemCount(2);
    chip.setItemData(1, QStringLiteral("port 2"));
    chip.resize(chip.sizeHint());

    // Slots are 99 pixels wide here, so x = 50 falls on item 0 and x = 150 on item 1.
    moveMouse(&chip, 50);
    EXPECT_EQ(chip.hoveredItem(), 0);
    EXPECT_EQ(in.count(), 0) << "an item without data is hovered silently";
    const QImage hovered = grab();
    EXPECT_TRUE(Grabs::pixelIs(hovered, QPoint(2, 10), Qt::white, QStringLiteral("chip_hover_frame")));
    QTest::mouseClick(&chip, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
    EXPECT_EQ(clicks.count(), 0);

    moveMouse(&chip, 150);
    EXPECT_EQ(chip.hoveredItem(), 1);
    ASSERT_EQ(in.count(), 1);
    EXPECT_EQ(in.at(0).at(0), QVariant(QStringLiteral("port 2")));
    QTest::mouseClick(&chip, Qt::LeftButton, Qt::NoModifier, QPoint(150, 10));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0), QVariant(QStringLiteral("port 2")));

    // New data on the hovered item: the listeners leave the old and enter the new, also invalid.
    chip.setItemData(1, QVariant());
    // Still the first mouseOut: moving away from item 0, which had no data, sent none.
    ASSERT_EQ(out.count(), 1);
    EXPECT_EQ(out.at(0).at(0), QVariant(QStringLiteral("port 2")));
    ASSERT_EQ(in.count(), 2);
    EXPECT_FALSE(in.at(1).at(0).isValid());
    chip.setItemData(1, 7);
    // Both counts rise by one with each change of data under the mouse, here from an invalid value
    // to 7.
    EXPECT_EQ(out.count(), 2);
    EXPECT_EQ(in.count(), 3);

    // A Disabled chip hovers but is never clicked.
    chip.setState(DiscoveredPanelsChipWidget::Disabled);
    QTest::mouseClick(&chip, Qt::LeftButton, Qt::NoModifier, QPoint(150, 10));
    EXPECT_EQ(clicks.count(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&chip, &leave);
    EXPECT_EQ(chip.hoveredItem(), -1);
    // Leaving reports the item even though the chip is Disabled, and so does entering it again
    // below.
    EXPECT_EQ(out.count(), 3);
    moveMouse(&chip, 150);
    EXPECT_EQ(in.count(), 4);

    // Dropping the hovered item leaves it first.
    chip.setItemCount(1);
    EXPECT_EQ(chip.hoveredItem(), -1);
    EXPECT_EQ(out.count(), 4);
    // Far to the right of the one remaining slot, so no item is hovered.
    moveMouse(&chip, 1000);
    EXPECT_EQ(chip.hoveredItem(), -1);
}

TEST_F(Chip, HoverStartsUpToOneSlotLeftOfTheFirstItem)
{
    chip.setTitle(QStringLiteral("007"));
    chip.setItemData(0, 1);
    chip.resize(chip.sizeHint());
    const int firstItem = chip.sizeHint().width() - 99; // the title's extra width
    // 20 pixels left of the item is within one slot width of 99 and counts as item 0; 150 pixels
    // is beyond it and counts as none.
    moveMouse(&chip, firstItem - 20);
    EXPECT_EQ(chip.hoveredItem(), 0);
    EXPECT_EQ(in.count(), 1);
    moveMouse(&chip, firstItem - 150);
    EXPECT_EQ(chip.hoveredItem(), -1);
}

TEST(ChipArray, HidesWhileEmptyAndQueuesClicks)
{
    QWidget browser;
    int clicked = 0, hoverStarts = 0;
    std::unique_ptr<DiscoveredPanelsChipWidgetArray> chips;
    DiscoveredPanelsChipHandlers handlers;
    handlers.hoverStarted = [&](const QVariant &) { ++hoverStarts; };
    // The lambda captures the pointer by reference, so it may be written before the array exists;
    // it runs after the array has been created.
    handlers.clicked = [&](const QVariant &) {
        ++clicked;
        chips->resize(0); // the rebuild deletes the chip that was clicked
    };
    chips = std::make_unique<DiscoveredPanelsChipWidgetArray>(&browser, handlers);
    EXPECT_EQ(chips->parentWidget(), &browser);

    chips->resize(3);
    EXPECT_FALSE(chips->isHidden());
    ASSERT_EQ(chips->count(), 3u);
    chips->resize(0);
    EXPECT_TRUE(chips->isHidden());
    chips->resize(2);
    EXPECT_FALSE(chips->isHidden());

    DiscoveredPanelsChipWidget *chip = chips->widget(1);
    // The item needs data, because without it neither hover nor click is reported.
    chip->setItemData(0, 4);
    chip->resize(chip->sizeHint());
    moveMouse(chip, 10);
    EXPECT_EQ(hoverStarts, 1);
    QTest::mouseClick(chip, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // A direct call would delete the chip while it is still handling its own mouse event.
    EXPECT_EQ(clicked, 0) << "the click waits for the event loop";
    // Delivers the queued click; the handler then empties the row, which also hides it.
    QCoreApplication::processEvents();
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(chips->count(), 0u);
    EXPECT_TRUE(chips->isHidden());
}

} // namespace discovered_panels_chip_test
