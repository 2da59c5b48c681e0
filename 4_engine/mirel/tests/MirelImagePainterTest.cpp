/*
 * Draws into a complete in-memory image and compares the pixels that result with exact expected
 * sets. The fixture owns the byte buffer, and the painter writes into it through a raw pointer;
 * the helpers turn byte positions back into coordinates. Cases that draw several times zero the
 * pixel area in between, leaving the header and palette alone. Most cases cross an image edge,
 * since a coordinate let through there would land in another row or outside the buffer.
 */
#include "mirel/MirelImagePainter.h"

#include "mirel/MirelImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

using Pixel = std::pair<int, int>;
using Pixels = std::set<Pixel>;

class MirelImagePainterTest : public ::testing::Test
{
protected:
    MirelImagePainterTest() : buffer(MirelImage::Bytes, 0), painter(buffer.data())
    {
        MirelImage::initialise(buffer.data());
        painter.setColour(1);
    }

    // Does no range check: an x of 4246 would read the first pixel of the next row.
    uchar at(int x, int y) const { return buffer[MirelImage::PixelOffset + size_t(y) * MirelImage::Width + size_t(x)]; }

    // Every pixel that is not 0.
    Pixels painted() const
    {
        // Inverts the row-by-row layout: offset 4247 past the header is pixel (1, 1). Painting
        // with colour 0 would go unnoticed here.
        Pixels set;
        for (size_t i = MirelImage::PixelOffset; i < buffer.size(); ++i) {
            if (buffer[i]) {
                const size_t p = i - MirelImage::PixelOffset;
                set.emplace(int(p % MirelImage::Width), int(p / MirelImage::Width));
            }
        }
        return set;
    }

    // Declared before the painter because the painter's initialiser takes its data pointer;
    // resizing it later could leave that pointer dangling.
    std::vector<uchar> buffer;
    MirelImagePainter painter;
};

TEST_F(MirelImagePainterTest, HeaderIsTheFormatsAndTheLastPixelIsTheLastByte)
{
    EXPECT_EQ(MirelImage::Bytes, 9597016u);
    // Two little-endian 16-bit values: 0x1096 is the width 4246 and 0x08D4 the height 2260.
    EXPECT_EQ(std::vector<uchar>(buffer.begin(), buffer.begin() + 4), (std::vector<uchar>{0x96, 0x10, 0xD4, 0x08}));
    painter.setPixel(4245, 2259);
    // Unchecked, (4246, 0) would alias to (0, 1) and (-1, 5) to (4245, 4), while (0, 2260) would
    // fall just past the buffer.
    painter.setPixel(4246, 0);
    painter.setPixel(0, 2260);
    painter.setPixel(-1, 5);
    EXPECT_EQ(buffer.back(), 1);
    EXPECT_EQ(painted(), (Pixels{{4245, 2259}}));
}

TEST_F(MirelImagePainterTest, ColourKeepsItsLowByte)
{
    // 258 - 256 = 2.
    painter.setColour(258);
    painter.setPixel(3, 4);
    EXPECT_EQ(at(3, 4), 2);
}

TEST_F(MirelImagePainterTest, RoundsHalvesUpwards)
{
    // The results match floor(value + 0.5), so negative halves also go up: -2.5 gives -2, whereas
    // -2.6 gives -3.
    const std::vector<std::pair<double, int>> cases = {
        {2.5, 3}, {2.49, 2}, {0.0, 0}, {-0.5, 0}, {-2.5, -2}, {-2.6, -3}, {-0.51, -1}, {7.0, 7},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(MirelImagePainter::roundCoordinate(value), expected) << value;
    painter.setPixel(QPointF(-0.5, 2.5));
    EXPECT_EQ(painted(), (Pixels{{0, 3}}));
}

TEST_F(MirelImagePainterTest, Lines)
{
    struct Case
    {
        QLine line;
        Pixels expected;
    };
    const std::vector<Case> cases = {
        {QLine(0, 0, 3, 3), {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {QLine(0, 0, 4, 1), {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
        // Ties step the minor axis: the reverse line is not the same set.
        {QLine(4, 1, 0, 0), {{4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},
        {QLine(5, 5, 5, 5), {{5, 5}}},
        {QLine(2, 4, 2, 1), {{2, 1}, {2, 2}, {2, 3}, {2, 4}}},
        {QLine(3, 0, 1, 0), {{1, 0}, {2, 0}, {3, 0}}},
        // Steep: y-major.
        {QLine(0, 0, 1, 3), {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        // Leaving the image and coming back loses only the outside pixels.
        {QLine(-2, 2, 2, -2), {{0, 0}}},
    };
    for (const Case &c : cases) {
        std::fill(buffer.begin() + MirelImage::PixelOffset, buffer.end(), 0);
        painter.drawLine(c.line);
        EXPECT_EQ(painted(), c.expected) << c.line.x1() << "," << c.line.y1() << " - " << c.line.x2() << ","
                                         << c.line.y2();
    }
    std::fill(buffer.begin() + MirelImage::PixelOffset, buffer.end(), 0);
    // The end points are rounded before the line is drawn: (0.4, 0.5) becomes (0, 1) and (2.5,
    // 0.6) becomes (3, 1), giving a level run.
    painter.drawLines({QLineF(0.4, 0.5, 2.5, 0.6)});
    EXPECT_EQ(painted(), (Pixels{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
}

TEST_F(MirelImagePainterTest, RectanglesAreClippedToTheImage)
{
    // A QRect built from two points includes both corners, so clipping leaves columns 4240 to 4245
    // and rows 2255 to 2259.
    painter.fillRect(QRect(QPoint(4240, 2255), QPoint(4250, 2265)));
    Pixels corner;
    for (int y = 2255; y <= 2259; ++y)
        for (int x = 4240; x <= 4245; ++x)
            corner.emplace(x, y);
    EXPECT_EQ(painted(), corner);

    std::fill(buffer.begin() + MirelImage::PixelOffset, buffer.end(), 0);
    painter.fillRect(0, 0, 5, 3);
    EXPECT_EQ(painted().size(), 15u);
    EXPECT_EQ(at(0, 3), 0);

    std::fill(buffer.begin() + MirelImage::PixelOffset, buffer.end(), 0);
    // Clipping shortens the rectangle instead of shifting it: columns -3 to 1 are asked for and
    // only 0 and 1 remain.
    painter.fillRect(-3, 0, 5, 1);
    EXPECT_EQ(painted(), (Pixels{{0, 0}, {1, 0}}));

    std::fill(buffer.begin() + MirelImage::PixelOffset, buffer.end(), 0);
    for (const QRect &rect : {QRect(5000, 0, 10, 10), QRect(0, -20, 10, 10), QRect(3, 3, 0, 4), QRect(3, 3, 4, -1)})
        painter.fillRect(rect);
    // x plus this width exceeds the int range, so the right edge has to be clipped without
    // overflowing. The count of 4236 also shows that the four rectangles before it painted
    // nothing.
    painter.fillRect(10, 10, 2147483647, 1);
    EXPECT_EQ(painted().size(), MirelImage::Width - 10);
}

TEST_F(MirelImagePainterTest, Runs)
{
    // Both ends are included and may come in either order.
    painter.drawHorizontalLine(5, 2, 7);
    EXPECT_EQ(painted(), (Pixels{{2, 7}, {3, 7}, {4, 7}, {5, 7}}));
    std::fill(buffer.begin() + MirelImage::PixelOffset, buffer.end(), 0);
    painter.drawHorizontalLine(-10, -1, 0);
    painter.drawHorizontalLine(0, 10, 2260);
    painter.drawHorizontalLine(4246, 5000, 3);
    painter.drawVerticalLine(4246, 0, 10);
    painter.drawVerticalLine(1, -5, -1);
    EXPECT_TRUE(painted().empty());
    painter.drawVerticalLine(1, 2262, 2258);
    EXPECT_EQ(painted(), (Pixels{{1, 2258}, {1, 2259}}));
}

TEST_F(MirelImagePainterTest, FillTakesTheWholeImageAndOnlyIt)
{
    painter.setColour(7);
    painter.fill();
    // Counted in place: a set of every pixel of the image takes most of a minute under
    // ThreadSanitizer.
    const auto pixels = buffer.begin() + MirelImage::PixelOffset;
    EXPECT_EQ(size_t(std::count(pixels, buffer.end(), uchar(7))), size_t(MirelImage::Width) * MirelImage::Height);
    // The palette lies before the pixels, so a fill starting too early could show up in its last
    // entry.
    EXPECT_EQ(MirelImage::paletteEntry(buffer.data(), 255), 0u);
}

TEST_F(MirelImagePainterTest, BitmapWritesItsOwnValuesInsideTheClip)
{
    // 3 columns x 2 rows.
    const uchar bitmap[] = {3, 255, 4, 255, 3, 3};
    at(0, 0);
    buffer[MirelImage::PixelOffset + 11] = 9; // (11, 0) under a transparent byte
    painter.setColour(1);
    // The position rounds to (10, 0), and the clip covers columns 0 to 11 of row 0. The 3
    // therefore lands at 10, the 255 leaves the 9 at 11 alone, and the 4 at 12 is cut off.
    painter.drawBitmap(QPointF(9.5, -0.5), QRect(0, 0, 12, 1), bitmap, 3, 2);
    EXPECT_EQ(painter.colour(), 1);
    EXPECT_EQ(at(10, 0), 3);
    EXPECT_EQ(at(11, 0), 9);
    EXPECT_EQ(at(12, 0), 0); // outside the clip
    EXPECT_EQ(at(11, 1), 0); // the second row is outside the clip
    // The clip reaches beyond the image here, so the image bounds must cut off the third column as
    // well; in the last row it would lie past the buffer's end.
    painter.drawBitmap(QPoint(4244, 2258), QRect(0, 0, 5000, 5000), bitmap, 3, 2);
    EXPECT_EQ(at(4244, 2258), 3);
    EXPECT_EQ(at(4245, 2259), 3);
}

} // namespace
