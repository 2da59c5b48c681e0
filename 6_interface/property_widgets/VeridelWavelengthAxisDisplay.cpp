/*
 * Draws the labels and the title into a pixmap once and copies that pixmap on later paints. A null
 * m_cache is the sign that a drawing is due: retranslate and resizeEvent set it, and paintEvent
 * then calls drawCache before it copies.
 */
#include "property_widgets/VeridelWavelengthAxisDisplay.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace Veridel {

WavelengthAxisDisplay::WavelengthAxisDisplay(QWidget *parent, const AxisParameters &axis)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), m_axis(axis)
{
    setContentsMargins(0, 0, 0, 0);
}

void WavelengthAxisDisplay::retranslate()
{
    m_cache = QPixmap();
    // Two rows of 1.25 font heights: a font height of 16 gives 40 pixels. drawCache uses the same
    // factor for its rows.
    setFixedHeight(int(2 * 1.25 * fontMetrics().height()));
}

void WavelengthAxisDisplay::paintEvent(QPaintEvent *)
{
    if (m_cache.isNull())
        drawCache();
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_cache);
}

void WavelengthAxisDisplay::resizeEvent(QResizeEvent *event)
{
    m_cache = QPixmap();
    QWidget::resizeEvent(event);
}

void WavelengthAxisDisplay::drawCache()
{
    const int w = width();
    m_cache = QPixmap(std::max(w, 1), std::max(height(), 1));
    m_cache.fill(palette().color(QPalette::Base));
    QPainter painter(&m_cache);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral(" 000 "));
    const double rowHeight = 1.25 * metrics.height();
    // With w = 300, labelWidth = 40 and an axis from 400 to 700, the limit is 259. The label 400
    // would start at -20 and moves to 0, 600 starts at 180 and stays centred, and 700 would start
    // at 280 and moves to 259.
    const int rightmostLeft = w - 1 - labelWidth;
    const std::vector<double> ticks = tickWavelengths(m_axis);
    // The first tick and every second one after it.
    for (size_t i = 0; i < ticks.size(); i += 2) {
        int left = int(wavelengthToPixel(m_axis, ticks[i], w)) - labelWidth / 2;
        Qt::Alignment alignment = Qt::AlignHCenter;
        if (left < 0) {
            left = 0;
            alignment = Qt::AlignLeft;
        } else if (left > rightmostLeft) {
            left = rightmostLeft;
            alignment = Qt::AlignRight;
        }
        // A QRect made from two points includes both corners, so the right and bottom edges are
        // one less.
        painter.drawText(QRect(QPoint(left, 0), QPoint(left + labelWidth - 1, int(rowHeight) - 1)),
                         int(alignment | Qt::AlignVCenter), QString::number(ticks[i], 'g', 6));
    }
    painter.drawText(QRect(QPoint(0, int(rowHeight)), QPoint(w - 1, 2 * int(rowHeight) - 1)), Qt::AlignCenter,
                     QStringLiteral("Wavelength (nm)"));
}

} // namespace Veridel
