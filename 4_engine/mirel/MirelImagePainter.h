#pragma once
// A small raster painter over a MirelImage buffer with one current palette index. Coordinates are
// pixels of the whole image; every write outside the image (as its header gives width and height
// at the moment of the call) is dropped, and nothing is reported. Real coordinates are rounded to
// the nearest integer, halves upwards (2.5 -> 3, -0.5 -> 0, -2.5 -> -2).
//
// No lock of its own: MirelVideoInterface, its only user, keeps drawing and transfers apart.

#include <QLine>
#include <QLineF>
#include <QPoint>
#include <QPointF>
#include <QRect>

#include <vector>

class MirelImagePainter
{
public:
    // The buffer is not owned and must hold a written header.
    explicit MirelImagePainter(uchar *image) : m_image(image) { }

    static int roundCoordinate(double value);

    // Only the low byte reaches the pixels.
    void setColour(int index) { m_colour = index; }
    int colour() const { return m_colour; }

    void fill();
    void setPixel(int x, int y);
    void setPixel(const QPoint &point) { setPixel(point.x(), point.y()); }
    void setPixel(const QPointF &point) { setPixel(roundCoordinate(point.x()), roundCoordinate(point.y())); }
    void setPixels(const std::vector<QPointF> &points);
    void fillRect(int x, int y, int width, int height);
    // Exactly the pixels from left to right and top to bottom.
    void fillRect(const QRect &rect) { fillRect(rect.left(), rect.top(), rect.width(), rect.height()); }
    // Both ends included, in either order.
    void drawHorizontalLine(int x0, int x1, int y);
    void drawVerticalLine(int x, int y0, int y1);
    // Bresenham from the first point to the second, both included; ties step the minor axis, so
    // the pixels depend on the direction.
    void drawLine(int x0, int y0, int x1, int y1);
    void drawLine(const QLine &line) { drawLine(line.x1(), line.y1(), line.x2(), line.y2()); }
    void drawLines(const std::vector<QLineF> &lines);
    // Copies rows x columns bytes (row by row) to (x + c, y + r) inside clip (both edges included);
    // 255 is transparent, other bytes are written as they are, whatever the current colour.
    void drawBitmap(int x, int y, const QRect &clip, const uchar *bitmap, int columns, int rows);
    void drawBitmap(const QPoint &at, const QRect &clip, const uchar *bitmap, int columns, int rows)
    {
        drawBitmap(at.x(), at.y(), clip, bitmap, columns, rows);
    }
    void drawBitmap(const QPointF &at, const QRect &clip, const uchar *bitmap, int columns, int rows)
    {
        drawBitmap(roundCoordinate(at.x()), roundCoordinate(at.y()), clip, bitmap, columns, rows);
    }

private:
    void put(int x, int y, uchar value);

    uchar *m_image;
    int m_colour = 0;
};
