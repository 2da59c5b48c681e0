/*
 * Draws axis numbers that keep their font size on screen while the chart is scaled.
 * labelledHundredths() picks the values for the zoom, and paint() computes positions in chart
 * units, then converts them to the unscaled, unmirrored coordinates in which the text is drawn.
 * Both axes share this code and the zoom reference, which is fixed at the first paint.
 */
#include "vortan_widgets/XYPickerLabels.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QPainter>
#include <QPalette>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace XYPickerDetail {

QVector<int> labelledHundredths(double zoom, double largest)
{
    QVector<int> result;
    if (zoom <= 0.5)
        return result;
    // The small addend keeps a quotient that lands just under a whole number from losing the last
    // label.
    const int last = int(largest / 0.01 + 1e-9);
    for (int i = 0; i <= last; ++i) {
        // For a largest value of 0.8, zoom 1 gives 9 labels, zoom 4 gives 17 and zoom 16 gives 41.
        // From 16 on, odd multiples of five such as 0.05 disappear again.
        if (i % 10 == 0 || (i % 5 == 0 && zoom >= 4 && zoom < 16) || (i % 2 == 0 && zoom >= 16))
            result.append(i);
    }
    return result;
}

Labels::Labels(bool yAxis)
    : m_bounds(yAxis ? QRectF(-0.15, -0.05, 0.21, 1.0) : QRectF(-0.05, -0.1, 0.9, 0.16)), m_largest(yAxis ? 0.9 : 0.8)
{
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
    setZValue(0);
}

QRectF Labels::boundingRect() const
{
    return m_bounds;
}

void Labels::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const double levelOfDetail = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    static const double reference = std::min(levelOfDetail, 500.0);
    const double zoom = levelOfDetail / reference;

    if (!option->exposedRect.intersects(m_bounds) || zoom <= 0.5)
        return;
    const bool yAxis = dynamic_cast<const YAxisLabels *>(this) != nullptr;

    painter->save();
    // Undo the chart's scale and mirroring so that the text is drawn at its font size, upright.
    const double s = scale() / painter->worldTransform().m11();
    painter->scale(s, -s);
    const QColor text = scene() ? scene()->palette().color(QPalette::Text) : QPalette().color(QPalette::Text);
    painter->setPen(QPen(text, 0));

    const QFontMetricsF metrics(option->fontMetrics);
    const double h = metrics.height();
    // Treats the text height as 0.03 chart units at zoom 1. Below, w is half the label's width and
    // t half its height, both divided by the zoom because the text does not grow with the chart.
    const double k = 0.03 / h;
    for (int i : labelledHundredths(zoom, m_largest)) {
        const double v = i * 0.01;
        const QString label = QString::number(v, 'g', 6);
        const double w = metrics.horizontalAdvance(label) * k / (2 * zoom);
        const double t = h * k / (2 * zoom);
        // The x labels are centred on their value. The y labels end w to the left of -0.01, and
        // the one for 0 starts twice as far out.
        const QPointF at = yAxis ? QPointF(-0.01 - (i == 0 ? 6 : 3) * w, v - t / 4) : QPointF(v - w, -(2 * t + 0.01));
        painter->drawText(QPointF(at.x() / s, -at.y() / s), label);
    }
    painter->restore();
}

XAxisLabels::XAxisLabels() : Labels(false) { }

XAxisLabels::~XAxisLabels() = default;

YAxisLabels::YAxisLabels() : Labels(true) { }

YAxisLabels::~YAxisLabels() = default;

} // namespace XYPickerDetail
