/*
 * Turns the primary screen's DPI into a whole-number scale and uses it to choose between an image
 * file and its denser variant. The three DPI functions share one helper and read the screen at
 * each call. Lengths, icons and pixmaps use a factor computed once instead, so they agree with one
 * another even if the screen changes later.
 */
#include "zentavo_objects/IconFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace {

int screenLogicalDpi(qreal (QScreen::*dpi)() const)
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    return roundedLogicalDpi((screen->*dpi)());
}

} // namespace

int roundedLogicalDpi(qreal screenDpi)
{
    return qRound(screenDpi / 96.0) * 96;
}

int logicalDpi()
{
    return screenLogicalDpi(&QScreen::logicalDotsPerInch);
}

int logicalDpiX()
{
    return screenLogicalDpi(&QScreen::logicalDotsPerInchX);
}

int logicalDpiY()
{
    return screenLogicalDpi(&QScreen::logicalDotsPerInchY);
}

QString hiDpiFilePathFor(const QString &path, double scaleFactor)
{
    // At the plain infix the candidate is the file itself; keep the path as given (a relative path
    // would otherwise come back with "./" in front).
    if (scaleFactor <= 1.5)
        return path;
    const QFileInfo info(path);
    const QString candidate =
        info.path() + QLatin1Char('/') + info.baseName() + QStringLiteral("@2x.") + info.completeSuffix();
    return QFile::exists(candidate) ? candidate : path;
}

namespace {

double scaleFactor()
{
    // If the first call comes before a primary screen exists, the factor is 96 / 96 = 1 and stays
    // so.
    static const double factor = logicalDpi() / 96.0;
    return factor;
}

} // namespace

double dpiScaled(double length)
{
    return length * scaleFactor();
}

QString hiDpiFilePath(const QString &path)
{
    return hiDpiFilePathFor(path, scaleFactor());
}

QIcon iconFromFiles(const QStringList &paths)
{
    QIcon icon;
    for (const QString &path : paths) {
        if (!QFile::exists(path))
            continue;
        icon.addFile(path, QSize(), QIcon::Normal, QIcon::Off);
        const QString dense = hiDpiFilePath(path);
        // Getting the same path back means there is no variant to add.
        if (dense != path)
            icon.addFile(dense, QSize(), QIcon::Normal, QIcon::Off);
    }
    return icon;
}

QPixmap filePixmap(const QString &path)
{
    QPixmap pixmap(hiDpiFilePath(path));
    // Qt can give a file named @2x a ratio of 2, which would make 64 pixels measure 32.
    pixmap.setDevicePixelRatio(1.0);
    return pixmap;
}
