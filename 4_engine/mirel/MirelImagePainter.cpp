/*
 * Draws points, rectangles, lines and bitmaps as palette indexes straight into the image bytes,
 * limited to the size held in the header. Single pixels pass through one bounds-checked write,
 * while rectangles and horizontal lines clip first and then set whole runs of bytes. Sloping lines
 * are stepped pixel by pixel. The current colour must be set before drawing and applies to
 * everything except bitmaps, which bring their own values.
 */
#include "mirel/MirelImagePainter.h"

#include "mirel/MirelImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Truncation goes towards zero, so negative values are first measured from a whole number t below
// them. For -2.5, t is -3 and the rest 0.5 + 0.5 gives 1, hence -2; for -2.6 the rest is 0.9,
// which truncates to 0, hence -3.
int MirelImagePainter::roundCoordinate(double value)
{
    if (value >= 0.0)
        return int(std::trunc(value + 0.5));
    const double t = std::trunc(value - 1.0);
    return int(t + std::trunc(value - t + 0.5));
}

void MirelImagePainter::put(int x, int y, uchar value)
{
    const int width = int(MirelImage::width(m_image));
    const int height = int(MirelImage::height(m_image));
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    MirelImage::pixels(m_image)[size_t(y) * size_t(width) + size_t(x)] = value;
}

void MirelImagePainter::fill()
{
    const size_t bytes = size_t(MirelImage::width(m_image)) * MirelImage::height(m_image);
    std::memset(MirelImage::pixels(m_image), uchar(m_colour), bytes);
}

void MirelImagePainter::setPixel(int x, int y)
{
    put(x, y, uchar(m_colour));
}

void MirelImagePainter::setPixels(const std::vector<QPointF> &points)
{
    for (const QPointF &point : points)
        setPixel(point);
}

void MirelImagePainter::fillRect(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    const int imageWidth = int(MirelImage::width(m_image));
    const int imageHeight = int(MirelImage::height(m_image));
    // In 64 bits: x + width may pass INT_MAX.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    // Right and bottom are exclusive: x = -5 with width 10 fills columns 0 to 4. The minimum
    // brings the 64-bit sum back into int range.
    const int right = int(std::min<qint64>(qint64(x) + width, imageWidth));
    const int bottom = int(std::min<qint64>(qint64(y) + height, imageHeight));
    if (left >= right || top >= bottom)
        return;
    uchar *pixels = MirelImage::pixels(m_image);
    for (int row = top; row < bottom; ++row)
        std::memset(pixels + size_t(row) * size_t(imageWidth) + size_t(left), uchar(m_colour), size_t(right - left));
}

void MirelImagePainter::drawHorizontalLine(int x0, int x1, int y)
{
    if (x1 < x0)
        std::swap(x0, x1);
    const int width = int(MirelImage::width(m_image));
    // The memset below has no bounds test, so the ends are clamped here; a line wholly beside the
    // image ends up with x0 > x1 and is dropped.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width - 1);
    if (y < 0 || y >= int(MirelImage::height(m_image)) || x0 > x1)
        return;
    std::memset(MirelImage::pixels(m_image) + size_t(y) * size_t(width) + size_t(x0), uchar(m_colour),
                size_t(x1 - x0 + 1));
}

void MirelImagePainter::drawVerticalLine(int x, int y0, int y1)
{
    if (y1 < y0)
        std::swap(y0, y1);
    // Only the rows inside the image can be written; the rest would be dropped pixel by pixel.
    y0 = std::max(y0, 0);
    y1 = std::min(y1, int(MirelImage::height(m_image)) - 1);
    for (int y = y0; y <= y1; ++y)
        setPixel(x, y);
}

void MirelImagePainter::drawLine(int x0, int y0, int x1, int y1)
{
    const qint64 dx = qint64(x1) - x0;
    const qint64 dy = qint64(y1) - y0;
    if (dx == 0 && dy == 0) {
        setPixel(x0, y0);
        return;
    }
    if (dx == 0) {
        drawVerticalLine(x0, y0, y1);
        return;
    }
    if (dy == 0) {
        drawHorizontalLine(x0, x1, y0);
        return;
    }
    const int sx = dx > 0 ? 1 : -1;
    const int sy = dy > 0 ? 1 : -1;
    const qint64 ax = std::llabs(dx);
    const qint64 ay = std::llabs(dy);
    int x = x0;
    int y = y0;
    setPixel(x, y);
    if (ax > ay) {
        // The error term e decides when the minor axis moves. From (0, 0) to (4, 2) it starts at 0
        // and the pixels are (0,0), (1,1), (2,1), (3,2), (4,2); drawn backwards the line passes
        // (3,1) and (1,0) instead.
        qint64 e = 2 * ay - ax;
        while (x != x1) {
            if (e >= 0) {
                y += sy;
                e -= 2 * ax;
            }
            x += sx;
            e += 2 * ay;
            setPixel(x, y);
        }
    } else {
        qint64 e = 2 * ax - ay;
        while (y != y1) {
            if (e >= 0) {
                x += sx;
                e -= 2 * ay;
            }
            y += sy;
            e += 2 * ax;
            setPixel(x, y);
        }
    }
}

void MirelImagePainter::drawLines(const std::vector<QLineF> &lines)
{
    for (const QLineF &line : lines) {
        drawLine(roundCoordinate(line.x1()), roundCoordinate(line.y1()), roundCoordinate(line.x2()),
                 roundCoordinate(line.y2()));
    }
}

void MirelImagePainter::drawBitmap(int x, int y, const QRect &clip, const uchar *bitmap, int columns, int rows)
{
    for (int r = 0; r < rows; ++r) {
        const qint64 ty = qint64(y) + r;
        if (ty < clip.top() || ty > clip.bottom())
            continue;
        for (int c = 0; c < columns; ++c) {
            const qint64 tx = qint64(x) + c;
            const uchar value = bitmap[size_t(r) * size_t(columns) + size_t(c)];
            // Clip columns are tested here and image bounds in put, so a clip larger than the
            // image does no harm.
            if (value == 255 || tx < clip.left() || tx > clip.right())
                continue;
            put(int(tx), int(ty), value);
        }
    }
}
