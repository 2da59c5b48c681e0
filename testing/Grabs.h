#pragma once
// Pixel checks on widget grabs for the widget tests. A check that fails writes the grab as
// "<name>.png" beside the test program (or into $CORVANE_GRAB_DIR when set) and names that file
// in its message, so that a reviewer sees what was drawn.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

namespace Grabs {

// Writes the image and returns the file's path.
QString keep(const QImage &image, const QString &name);

// Every pixel of the rectangle (in image pixels) has the colour (alpha included).
::testing::AssertionResult regionIs(const QImage &image, const QRect &rect, const QColor &colour, const QString &name);
// The pixel has the colour; the image is kept on failure.
::testing::AssertionResult pixelIs(const QImage &image, const QPoint &point, const QColor &colour, const QString &name);
// The two images have the same size and pixels.
::testing::AssertionResult sameImage(const QImage &actual, const QImage &expected, const QString &name);

inline QImage image(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace Grabs
