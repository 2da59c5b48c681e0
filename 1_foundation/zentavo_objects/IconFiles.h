#pragma once
// Icons made from image files, and the screen resolution rule that chooses their files: on a
// screen whose logical DPI rounds to more than 1.5 times 96, each file is joined by its
// double-resolution variant ("dir/name@2x.tar.png" for "dir/name.tar.png": the infix after the
// base name, before the complete suffix) where that exists. Paths may be Qt resource paths
// (":/icons/…"). The drawing utilities of the interface (appengine/drawing/DrawingUtilities.h)
// build on these.
//
// The scale factor of hiDpiFilePath and dpiScaled is logicalDpi / 96, fixed at its first use. Main
// thread only (the screen is read on first use).

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// 96 with Qt::AA_Use96Dpi or without a primary screen; else the screen's logical DPI rounded to a
// whole multiple of 96 (half away from zero), so 144 gives 192 and 120 gives 96.
int logicalDpi();
int logicalDpiX();
int logicalDpiY();
// The rounding rule of logicalDpi on a screen's DPI.
int roundedLogicalDpi(qreal screenDpi);

// A length written for a 96-DPI screen times the interface scale factor (logicalDpi / 96, fixed
// at the first call); callers truncate it where they need whole pixels.
double dpiScaled(double length);

// The double-resolution file when the scale factor is above 1.5 and that file exists; otherwise
// the path unchanged. The "For" form applies the rule to a given factor.
QString hiDpiFilePath(const QString &path);
QString hiDpiFilePathFor(const QString &path, double scaleFactor);

// Every existing file of the list, each with its double-resolution file when hiDpiFilePath gives
// one; a null icon when no file exists.
QIcon iconFromFiles(const QStringList &paths);

// The picture of hiDpiFilePath(path) at its own pixel size (device pixel ratio 1: the interface
// scales its lengths itself, so a double-resolution file shows twice as large); null for a
// missing file.
QPixmap filePixmap(const QString &path);
