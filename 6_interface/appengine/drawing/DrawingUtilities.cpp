/*
 * Loads image files at screen size, draws pixmaps, blends colours, strokes spline curves and lays
 * out wrapped text. The functions keep no state between calls. The shorter overloads pass their
 * arguments on to the fuller ones, so sizes and positions are worked out in one place. Drawing
 * goes through the caller's painter, whose font or pen is read but not changed.
 */
#include "appengine/drawing/DrawingUtilities.h"

#include "vortan_core/CubicSplineCurve.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

QPixmap pixmapFromFile(const QString &path, int size)
{
    return pixmapFromFile(path, size, size);
}

QPixmap pixmapFromFile(const QString &path, int width, int height)
{
    // A scaled width of 18.75 is cut to 18, not rounded to 19.
    const QSize scaled(int(dpiScaled(width)), int(dpiScaled(height)));
    return iconFromFiles({path}).pixmap(scaled, QIcon::Normal, QIcon::Off);
}

QPixmap hiDpiPixmap(const QString &path)
{
    return QPixmap(hiDpiFilePath(path));
}

void drawPixmap(QPainter &painter, double x, double y, const QPixmap &pixmap)
{
    // The target takes the pixel count as painter units, so a 32-pixel pixmap with a device pixel
    // ratio of 2 covers 32 units, not 16.
    painter.drawPixmap(QRectF(x, y, pixmap.width(), pixmap.height()), pixmap, QRectF(pixmap.rect()));
}

void drawPixmap(QPainter &painter, const QPointF &point, const QPixmap &pixmap)
{
    drawPixmap(painter, point.x(), point.y(), pixmap);
}

QColor blendColours(const QColor &first, const QColor &second, double amount)
{
    // The ends return an input untouched, so the formula below sees only amounts strictly between
    // 0 and 1.
    if (amount <= 0)
        return second;
    if (amount >= 1)
        return first;
    const double a1 = first.alphaF();
    const double a2 = second.alphaF();
    const double alpha = amount * a1 + (1 - amount) * a2;
    // Both colours are fully transparent here, and mix would divide by zero.
    if (alpha == 0)
        return QColor(Qt::transparent);
    // Weighting by alpha keeps a transparent colour from tinting the result: opaque red and fully
    // transparent blue at 0.5 give alpha 0.5 and red 0.5 / 0.5 = 1, with no blue.
    const auto mix = [&](double channel1, double channel2) {
        return (amount * channel1 * a1 + (1 - amount) * channel2 * a2) / alpha;
    };
    return QColor::fromRgbF(mix(first.redF(), second.redF()), mix(first.greenF(), second.greenF()),
                            mix(first.blueF(), second.blueF()), alpha);
}

QRgba64 toRgba64(const QColor &colour)
{
    return colour.rgba64();
}

QColor colourFromRgba64(QRgba64 rgba)
{
    return QColor::fromRgba64(rgba);
}

void drawSplineCurve(QPainter &painter, const CubicSplineCurve &curve, const QRect &rect)
{
    painter.strokePath(splineCurvePath(curve, rect), painter.pen());
}

void drawWrappedText(QPainter &painter, const QRectF &rect, const QString &text, int flags, int lines)
{
    const QFontMetricsF metrics(painter.font());
    const qreal lineHeight = metrics.lineSpacing();
    const int maxLines = std::max(lines, 1);
    qreal top = rect.top();

    const int vertical = flags & Qt::AlignVertical_Mask;
    if (vertical != 0 && vertical != Qt::AlignTop && lines != -1) {
        // The height comes from the requested line count, not from the lines the text really
        // needs: two lines of 20 centred in a height of 100 start 30 below the top.
        const qreal textHeight = maxLines * lineHeight;
        if (rect.height() > textHeight) {
            if (flags & Qt::AlignBottom)
                top = rect.top() + rect.height() + 1 - textHeight;
            else if (flags & Qt::AlignVCenter)
                top = rect.top() + (rect.height() - textHeight) / 2;
        }
    }

    QTextLayout layout(text, painter.font());
    QTextOption option;
    option.setAlignment(Qt::Alignment(flags & 0xFF));
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the next createLine, because it decides where the next
        // line's text starts. Positions stay at zero since draw is given the place.
        line.setLineWidth(rect.width());
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();

    for (int n = 0; n < layout.lineCount(); ++n) {
        const QTextLine line = layout.lineAt(n);
        // With top 0, bottom 100, line height 20 and five lines allowed, 100 > 40, 60 and 80 pass
        // but 100 > 100 fails: three full lines, then the rest on the fourth.
        if (rect.bottom() > top + 2 * lineHeight && n < maxLines) {
            line.draw(&painter, QPointF(rect.left(), top));
            top += lineHeight;
            continue;
        }
        // The rest runs from this line's start to the end of the text, so a last line that fits
        // comes out without an ellipsis.
        const QString rest = metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, rect.width());
        painter.drawText(QRectF(rect.left(), top, rect.width(), lineHeight), flags & 0x1F, rest);
        return;
    }
}
