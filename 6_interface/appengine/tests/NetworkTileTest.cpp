/*
 * Checks the layout and painting of NetworkTile against a fake property model and a definition
 * that gives the numbers of outputs, trunks and pairs. Tests write properties by raw id into the
 * model, then read the tile's cells and texts or paint it to an image and sample pixels. In those
 * ids the low part is an index: 0x2000 plus an output holds its load, 0x4000 plus a pair switches
 * that pair on, and 0x8000 plus a pair holds its loop state. Expected positions are taken from the
 * tile's own rectangles, so they follow its geometry.
 */
#include "TileTesting.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "pipeline_tiles/NetworkTile.h"

#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tile_test;

namespace {

// Pixels are compared for exact equality with these colours, so samples must lie inside a filled
// area and not on an antialiased edge.
const QColor netGreen(0, 192, 0);
const QColor netRed(225, 29, 37);
const QColor netDark(22, 24, 26);

class NetworkTileTest : public ::testing::Test
{
protected:
    // The tile is given pointers to the fixture's list and model, which outlive it because the
    // test's local tile is destroyed first. Tests may set properties before or after this call;
    // the tile is expected to follow both.
    std::unique_ptr<NetworkTile> make(quint32 outputs, quint32 trunks, quint32 pairs)
    {
        auto tile = std::make_unique<NetworkTile>(&list, std::make_shared<TestDefinition>(outputs, trunks, pairs));
        tile->setModel(&model);
        return tile;
    }

    PropertyWidgetList list{nullptr};
    FakePropertyModel model;
};

TEST_F(NetworkTileTest, GridSize)
{
    // Up to four cells stay in one column; beyond that, columns are added. Cells fill a column
    // from the top, so six cells lie as 0-2 and 3-5. Pair 1 joins cells 2 and 3, which that column
    // break would part, hence four rows instead of three. Pair 0 joins cells 0 and 1, which share
    // a column already, and the grid stays 2 by 3.
    struct Case
    {
        quint32 outputs;
        quint32 trunks;
        quint32 pairs;
        int activePair; // -1 for none
        unsigned columns;
        unsigned rows;
    };
    const Case cases[] = {
        {0, 1, 0, -1, 0, 0},  {1, 1, 0, -1, 1, 1}, {3, 1, 0, -1, 1, 3},  {4, 1, 0, -1, 1, 4},
        {6, 1, 0, -1, 2, 3},  {6, 1, 3, -1, 2, 3}, {6, 1, 3, 1, 2, 4},   {6, 1, 3, 0, 2, 3},
        {6, 1, 0, 1, 2, 3}, // pair properties without pairs on the platform count for nothing
        {8, 1, 0, -1, 2, 4},  {9, 1, 0, -1, 3, 3}, {10, 1, 0, -1, 3, 4}, {12, 1, 0, -1, 3, 4},
        {16, 4, 0, -1, 1, 4}, // trunked: one cell per trunk
        {16, 2, 0, -1, 1, 2},
    };
    for (const Case &c : cases) {
        // A new model for each row, because a pair switched on in one row would otherwise still be
        // on in the next. It is declared before the tile so that it outlives it.
        FakePropertyModel fresh;
        if (c.activePair >= 0)
            fresh.setValue(0x4000 + c.activePair, true);
        NetworkTile tile(&list, std::make_shared<TestDefinition>(c.outputs, c.trunks, c.pairs));
        tile.setModel(&fresh);
        const auto size = tile.gridSize();
        EXPECT_EQ(size.first, c.columns) << c.outputs << " outputs, pair " << c.activePair;
        EXPECT_EQ(size.second, c.rows) << c.outputs << " outputs, pair " << c.activePair;
        // Trunked tiles have one cell per trunk, others one per output, and an empty grid has
        // none: 16 outputs in 4 trunks give 4 cells.
        EXPECT_EQ(tile.cells().size(), size.first ? c.trunks > 1 ? c.trunks : c.outputs : 0u);
        // Nothing is compared here; painting just has to get through each layout, the empty grid
        // included.
        paintTile(tile);
    }
}

TEST_F(NetworkTileTest, CellsAndBarsPerKind)
{
    // Untrunked: one bar per cell, in the cell's row.
    auto untrunked = make(6, 1, 0);
    ASSERT_EQ(untrunked->cells().size(), 6u);
    for (const NetworkTile::Cell &cell : untrunked->cells()) {
        // An assertion, not an expectation, because the next line reads the first bar.
        ASSERT_EQ(cell.bars.size(), 1u);
        EXPECT_TRUE(cell.cellRect.contains(cell.bars[0].center()));
    }
    // Labels count from 1, so cell 4 reads "5".
    EXPECT_EQ(untrunked->cells()[4].label.text(), QStringLiteral("5"));
    EXPECT_GT(untrunked->cells()[3].cellRect.x(), untrunked->cells()[2].cellRect.x()) << "the next column";

    // Trunked: one thin bar per link, or one bar for a trunk shown as one port.
    model.setValue(0x40001, true);
    auto trunked = make(16, 4, 0);
    ASSERT_EQ(trunked->cells().size(), 4u);
    EXPECT_EQ(trunked->cells()[0].label.text(), QStringLiteral("T1"));
    // 16 outputs over 4 trunks make 4 links, so 4 bars per trunk. The property set above belongs
    // to trunk index 1 and leaves trunk 0 as it was.
    EXPECT_EQ(trunked->cells()[0].bars.size(), 4u);
    EXPECT_DOUBLE_EQ(trunked->cells()[0].bars[0].width(), dpiScaled(3.5));
    EXPECT_EQ(trunked->cells()[1].bars.size(), 1u);
    // No other call is made before the bars are counted again, so the change of the property alone
    // must bring the new layout.
    model.setValue(0x40001, false); // relayout
    EXPECT_EQ(trunked->cells()[1].bars.size(), 4u);

    // Labels that do not fit the rows shrink the cell font in half points, not below 6.0.
    auto many = make(8, 1, 0);
    EXPECT_LT(many->cellFont().pointSizeF(), many->tileFont().pointSizeF());
    EXPECT_GE(many->cellFont().pointSizeF(), 6.0);
}

TEST_F(NetworkTileTest, PairedCellsShareTheirBars)
{
    // Pair n covers outputs 2n + 1 and 2n + 2, counted from 1, so pair 1 is cells 2 and 3.
    model.setValue(0x4000 + 1, true); // outputs 3 and 4 (cells 2 and 3)
    auto tile = make(6, 1, 3);
    const auto &cells = tile->cells();
    ASSERT_EQ(cells.size(), 6u);
    const double row = cells[0].cellRect.height();
    // Cell 2 starts two rows below cell 0, and its bars sit another half row down, level with the
    // border between the two cells: 2 + 0.5 = 2.5 rows.
    EXPECT_NEAR(cells[2].bars[0].center().y() - cells[0].bars[0].center().y(), 2.5 * row, 1e-9)
        << "the first cell's bars sit half a row lower";

    // Both outputs get full load, so a bar drawn in the second cell would show green; that makes
    // its absence below meaningful.
    model.setValue(0x2000 + 2, 1.0);
    model.setValue(0x2000 + 3, 1.0);
    model.setValue(0x8000 + 1, QVariant::fromValue(LoopCableRedundancyState(CableLoopState::LoopFound)));
    QImage image = paintTile(*tile);
    const QRectF &second = cells[3].cellRect;
    EXPECT_EQ(pixel(image, second.left(), second.center().y() - 2), netGreen) << "the joining line";
    // The rectangle is drawn in by 2 pixels on each side, so colour touching the bar's border does
    // not count.
    EXPECT_FALSE(contains(image, cells[3].bars[0].toAlignedRect().adjusted(2, 2, -2, -2), netGreen))
        << "the second cell draws no bars";
    EXPECT_EQ(pixel(image, cells[2].bars[0].center().x(), cells[2].bars[0].center().y()), netGreen);

    model.setValue(0x8000 + 1, QVariant::fromValue(LoopCableRedundancyState(CableLoopState::NoLoopFound)));
    image = paintTile(*tile);
    EXPECT_EQ(pixel(image, second.left(), second.center().y() - 2), netRed);
    model.setValue(0x8000 + 1, QVariant()); // read with first byte 1: no loop
    image = paintTile(*tile);
    EXPECT_EQ(pixel(image, second.left(), second.center().y() - 2), netRed);
}

TEST_F(NetworkTileTest, LoadBars)
{
    struct Case
    {
        double load;
        bool overload;
        // At a quarter and three quarters of a single bar's width, and of a thin bar's height from
        // the bottom.
        QColor quarter;
        QColor threeQuarters;
    };
    // Two samples tell the fills apart. A load of 0.5 fills the left half, so the quarter point is
    // green and the three-quarter point dark. An overload flag turns the whole bar red whatever
    // the load, unless the load is 0.
    const Case cases[] = {
        {0.0, false, netDark, netDark},   {0.0, true, netDark, netDark}, // no load: empty even when flagged
        {0.5, false, netGreen, netDark},  {1.0, false, netGreen, netGreen},
        {1.7, false, netGreen, netGreen}, // above 1 stays within the bar
        {0.5, true, netRed, netRed},
    };
    for (const Case &c : cases) {
        model.setValue(0x2000 + 1, c.load);
        // Load and flags are both written for each row, as the model is shared and keeps the
        // values of the row before.
        model.setFlags(0x2000 + 1, c.overload ? AbstractPropertyModel::SecondWarning : AbstractPropertyModel::Flags());
        auto tile = make(4, 1, 0);
        const QRectF bar = tile->cells()[1].bars[0];
        const QImage image = paintTile(*tile);
        const double y = bar.center().y();
        EXPECT_EQ(pixel(image, bar.x() + bar.width() / 4, y), c.quarter) << c.load << " " << c.overload;
        EXPECT_EQ(pixel(image, bar.x() + 3 * bar.width() / 4, y), c.threeQuarters) << c.load << " " << c.overload;
    }

    // Thin bars fill from the bottom, at least one pixel for any load above 0.
    model.setFlags(0x2000 + 1, AbstractPropertyModel::Flags());
    model.setValue(0x2000 + 1, 0.0001);
    // With 4 links per trunk, output 4 is the first link of trunk 1, which is why its bar is read
    // from cell 1 below. Output 1 is the second bar of trunk 0.
    model.setValue(0x2000 + 4, 0.5);
    auto trunked = make(16, 4, 0);
    const QImage image = paintTile(*trunked);
    const QRectF thin = trunked->cells()[0].bars[1];
    const QColor bottom = pixel(image, thin.center().x(), thin.bottom() - 0.5); // one pixel, antialiased
    // The single pixel may be blended with what lies behind it, so an exact colour can't be
    // expected. Green above 24 + 40 = 64 with little red is enough to tell it from an empty bar.
    EXPECT_GT(bottom.green(), netDark.green() + 40);
    EXPECT_LT(bottom.red(), 40);
    EXPECT_EQ(pixel(image, thin.center().x(), thin.top() + 1), netDark);
    const QRectF half = trunked->cells()[1].bars[0]; // link 4
    EXPECT_EQ(pixel(image, half.center().x(), half.bottom() - half.height() / 4), netGreen);
    EXPECT_EQ(pixel(image, half.center().x(), half.top() + half.height() / 4), netDark);
}

TEST_F(NetworkTileTest, TextsAndOffline)
{
    model.setValue(7, 10u);
    model.setValue(13, 59.94);
    auto tile = make(6, 1, 0);
    EXPECT_EQ(tile->title(), QStringLiteral("Network"));
    EXPECT_EQ(tile->objectName(), QStringLiteral("networkTile"));
    EXPECT_EQ(tile->propertyId(), 30);
    EXPECT_EQ(tile->action(), nullptr);
    EXPECT_EQ(tile->bitDepthText(), QStringLiteral("10b"));
    EXPECT_EQ(tile->rateText(), QStringLiteral("59.94"));
    // A whole number set as an integer still shows two decimals.
    model.setValue(13, 50);
    EXPECT_EQ(tile->rateText(), QStringLiteral("50.00"));

    model.setValue(0x2000, 1.0);
    QImage image = paintTile(*tile);
    // Shows that the load is painted while online, so the missing green after the switch has
    // something to be compared with.
    EXPECT_TRUE(contains(image, image.rect(), netGreen));

    // The spy starts after the first painting, so it counts just the one repaint caused by going
    // offline.
    QSignalSpy repaints(tile.get(), &PipelineTile::repaintRequested);
    model.setValue(4, true);
    EXPECT_EQ(repaints.size(), 1);
    model.setValue(0x2000, 0.5);
    model.setValue(49, 1);
    EXPECT_EQ(repaints.size(), 1) << "offline: load changes repaint nothing";
    image = paintTile(*tile);
    EXPECT_FALSE(contains(image, image.rect(), netGreen));
    // Even the dark of empty bars is gone: offline, the bars are left out and not drawn as
    // unloaded.
    EXPECT_FALSE(contains(image, image.rect(), netDark));
}

// The columns of the rate's red pixels in the rows of the info line: first and last.
std::pair<int, int> redColumns(const QImage &image, const QRectF &line)
{
    // Without a red pixel the result is {width, -1}, with first greater than last; the caller
    // tests for that before it uses the columns.
    int first = image.width();
    int last = -1;
    for (int y = int(line.top()); y <= int(line.bottom()) && y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Loose limits take in the antialiased edges of the glyphs, yet leave out white text,
            // whose green and blue are high.
            if (c.alpha() > 96 && c.red() > 150 && c.green() < 110 && c.blue() < 110) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

TEST_F(NetworkTileTest, ANarrowInfoLineDropsTheUnitAndThenOverlaps)
{
    // The unit is measured in the application font (its text has default settings), the rest in
    // the tile font: the application font decides whether the whole line fits.
    struct Case
    {
        const char *name;
        int unitFontPixels;
        unsigned bits;
        bool unitShown;
        bool overlaps;
    };
    // A 40-pixel unit leaves no room for itself. The largest 32-bit number then makes the bit
    // depth ten digits long, so that even the two remaining texts no longer fit side by side.
    const Case cases[] = {
        {"room for the unit", 6, 8, true, false},
        {"no room: the unit is left out", 40, 8, false, false},
        {"narrower still: the texts overlap", 40, 4294967295u, false, true},
    };
    const QFont applicationFont = QGuiApplication::font();
    model.setValue(13, 59.94);
    // The warning paints the rate red while the bit depth stays white, which lets the two be found
    // separately in the image.
    model.setFlags(13,
                   AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible |
                                                AbstractPropertyModel::Warning));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFont font = applicationFont;
        font.setPixelSize(c.unitFontPixels);
        // The large font is in force just while the tile is built and is put back straight after,
        // so the painting and the later rows run with the usual one.
        QGuiApplication::setFont(font);
        model.setValue(7, c.bits);
        auto tile = make(0, 1, 0); // no grid: the info line alone
        QGuiApplication::setFont(applicationFont);
        // The info line begins below the title, so the title's height is taken off the top.
        const QRectF content = tile->contentRect().adjusted(0, tile->titleBoundingRect().height(), 0, 0);
        const QRectF line(content.x(), content.y(), content.width(), QFontMetricsF(tile->tileFont()).height() + 2);
        const QSizeF rate = PipelineTile::plainText(tile->rateText(), tile->tileFont()).size();
        const QSizeF bits = PipelineTile::plainText(tile->bitDepthText(), tile->tileFont()).size();

        // The info line is measured in the tile font, which the host sets on the painter.
        const QImage image = paintTile(*tile, tile->tileFont());
        const auto [left, right] = redColumns(image, line);
        ASSERT_LE(left, right) << "the rate is drawn red while it warns";
        if (c.unitShown) {
            EXPECT_GT(right - left, rate.width() + 3) << "the unit beside the rate";
            continue;
        }
        EXPECT_LE(right - left, rate.width() + 1) << "the rate alone";
        // What is left of the width after both texts and the gap between them. A quarter of it
        // goes outside each text: with a slack of 20, each one sits 5 in from its end of the line.
        // A negative slack counts as 0, so the texts then start at the very ends and overlap.
        const double slack = content.width() - (rate.width() + dpiScaled(3) + bits.width());
        EXPECT_EQ(slack < 0, c.overlaps);
        EXPECT_NEAR(right, content.right() - std::max(0.0, slack / 4), 2.0) << "the rate at the line's right end";
        const int textLeft = int(content.left() + std::max(0.0, slack / 4));
        EXPECT_TRUE(contains(image, QRect(textLeft, int(line.top()), 3, int(line.height())), Qt::white))
            << "the bit depth at the line's left end";
    }
}

} // namespace
