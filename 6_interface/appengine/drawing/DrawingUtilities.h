#pragma once
// Small drawing helpers of the interface: lengths scaled to the screen's logical resolution, the
// choice of double-resolution image files ("name@2x.png") on dense screens, icons and pixmaps
// from image files, pixmaps drawn at their pixel size, colour blending, the painter path of a
// spline curve and wrapped text whose last line is elided.
//
// The screen resolution rule, dpiScaled, the double-resolution file lookup and icons from files are
// those of zentavo_objects/IconFiles.h, and the spline curve path that of
// vortan_widgets/SplineCurvePath.h, both included here. Main thread only.

#include "vortan_widgets/SplineCurvePath.h"
#include "zentavo_objects/IconFiles.h"

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRgba64>
#include <QString>
#include <QStringList>

class CubicSplineCurve;
class QPainter;

// The icon of the one file at dpiScaled of the size (truncated to whole pixels).
QPixmap pixmapFromFile(const QString &path, int size);
QPixmap pixmapFromFile(const QString &path, int width, int height);
QPixmap hiDpiPixmap(const QString &path);

// Draws the whole pixmap into the rectangle at the point with the pixmap's size in pixels.
void drawPixmap(QPainter &painter, double x, double y, const QPixmap &pixmap);
void drawPixmap(QPainter &painter, const QPointF &point, const QPixmap &pixmap);

// The alpha-weighted mix: amount 1 or more gives the first colour, 0 or less the second;
// transparent when both weights vanish.
QColor blendColours(const QColor &first, const QColor &second, double amount);
QRgba64 toRgba64(const QColor &colour);
QColor colourFromRgba64(QRgba64 rgba);

// Strokes splineCurvePath with the painter's pen.
void drawSplineCurve(QPainter &painter, const CubicSplineCurve &curve, const QRect &rect);

// Draws the text wrapped to the rectangle's width in the painter's font, at most max(lines, 1)
// full lines that leave room for one more below them; the rest of the text goes elided on the
// right onto the next line. Flags are alignment bits (a vertical alignment places a text of
// `lines` lines; -1 leaves it at the top) and text flags.
void drawWrappedText(QPainter &painter, const QRectF &rect, const QString &text, int flags, int lines);
