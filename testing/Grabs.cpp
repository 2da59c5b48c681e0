/*
 * Compares images pixel by pixel and turns the first mismatch into a Google Test failure. The
 * checks convert their input to one known 32-bit format, test the geometry, then scan row by row.
 * A mismatch goes through one helper that saves the image and puts its path in the message, so a
 * passing check writes no file.
 */
#include "testing/Grabs.h"

#include <QCoreApplication>
#include <QDir>

namespace Grabs {

namespace {

QString colourText(QRgb rgba)
{
    // Channels are printed as stored: from sameImage, half-transparent pure red reads rgba(128, 0,
    // 0, 128), not 255 for red.
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(qRed(rgba)).arg(qGreen(rgba)).arg(qBlue(rgba)).arg(qAlpha(rgba));
}

::testing::AssertionResult failure(const QImage &image, const QString &name, const QString &what)
{
    return ::testing::AssertionFailure() << what.toStdString() << "; grab kept as " << keep(image, name).toStdString();
}

} // namespace

QString keep(const QImage &image, const QString &name)
{
    // Unset and empty mean the same here; the fallback needs a QCoreApplication to exist.
    QString folder = qEnvironmentVariable("CORVANE_GRAB_DIR");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    QDir().mkpath(folder);
    // A later failure with the same name writes over this file, so names should differ between
    // checks.
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    image.save(path);
    return path;
}

::testing::AssertionResult regionIs(const QImage &image, const QRect &rect, const QColor &colour, const QString &name)
{
    // colour.rgba() is not premultiplied, so the pixels are brought to that form before comparing.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (!argb.rect().contains(rect))
        return failure(argb, name,
                       QStringLiteral("the region lies outside the %1 x %2 grab").arg(argb.width()).arg(argb.height()));
    // QRect's bottom() and right() are inclusive, hence <=: top 3 with height 2 scans rows 3 and
    // 4.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            if (pixel != colour.rgba())
                return failure(argb, name,
                               QStringLiteral("pixel (%1, %2) is %3, expected %4 (premultiplied)")
                                   .arg(x)
                                   .arg(y)
                                   .arg(colourText(pixel), colourText(colour.rgba())));
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult pixelIs(const QImage &image, const QPoint &point, const QColor &colour, const QString &name)
{
    // Point (3, 4) gives left = right = 3 and top = bottom = 4; a point outside the image fails as
    // a region outside it.
    return regionIs(image, QRect(point, QSize(1, 1)), colour, name);
}

::testing::AssertionResult sameImage(const QImage &actual, const QImage &expected, const QString &name)
{
    // Compared premultiplied, as pixmaps hold and show them: a translucent pixel taken back out of
    // a pixmap is rounded by whichever conversion the processor's instruction set selects, one
    // step off on some processors.
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Equal sizes let the loops below read both images at the same coordinates.
    if (a.size() != e.size())
        return failure(a, name,
                       QStringLiteral("size %1 x %2, expected %3 x %4")
                           .arg(a.width())
                           .arg(a.height())
                           .arg(e.width())
                           .arg(e.height()));
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != e.pixel(x, y))
                return failure(a, name,
                               QStringLiteral("pixel (%1, %2) is %3, expected %4 (premultiplied)")
                                   .arg(x)
                                   .arg(y)
                                   .arg(colourText(a.pixel(x, y)), colourText(e.pixel(x, y))));
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace Grabs
