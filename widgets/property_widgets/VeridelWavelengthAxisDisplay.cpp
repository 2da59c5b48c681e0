/*
 * Paints a wavelength scale with a caption below it from a cached pixmap. Resizing and
 * retranslating only drop the cache; the next paint event draws it again at the current size.
 */
#include "widgets/property_widgets/VeridelWavelengthAxisDisplay.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

namespace Veridel {

WavelengthAxisDisplay::WavelengthAxisDisplay(QWidget *parent, const AxisParameters &axis)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), m_axis(axis)
{
    setContentsMargins(0, 0, 0, 0);
}

void WavelengthAxisDisplay::retranslate()
{
    m_cache = QPixmap();
    // Two text rows of 1.25 font heights each: a font 16 pixels high gives 40.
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
    // A pixmap with a zero side is null, which could not be painted on and would look like an
    // empty cache at each paint.
    m_cache = QPixmap(std::max(w, 1), std::max(height(), 1));
    m_cache.fill(palette().color(QPalette::Base));
    QPainter painter(&m_cache);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral(" 000 "));
    const double rowHeight = 1.25 * metrics.height();
    const int rightmostLeft = w - 1 - labelWidth;
    if (m_axis.tickInterval > 0.0) {
        int tick = 0;
        // The extra 0.5 keeps a last tick at the maximum despite rounding in the sum. Every second
        // tick is labelled: from 400 in steps of 50 that is 400, 500, 600.
        for (double nm = m_axis.firstTick; nm < m_axis.maximum + 0.5; nm += m_axis.tickInterval, ++tick) {
            if (tick % 2 != 0)
                continue;
            int left = int(wavelengthToPixel(m_axis, nm, w)) - labelWidth / 2;
            Qt::Alignment alignment = Qt::AlignHCenter;
            // Labels that would stick out are moved inside and aligned to that edge.
            if (left < 0) {
                left = 0;
                alignment = Qt::AlignLeft;
            } else if (left > rightmostLeft) {
                left = rightmostLeft;
                alignment = Qt::AlignRight;
            }
            painter.drawText(QRect(QPoint(left, 0), QPoint(left + labelWidth - 1, int(rowHeight) - 1)),
                             int(alignment | Qt::AlignVCenter), QString::number(nm, 'g', 6));
        }
    }
    painter.drawText(QRect(QPoint(0, int(rowHeight)), QPoint(w - 1, 2 * int(rowHeight) - 1)), Qt::AlignCenter,
                     QStringLiteral("Wavelength (nm)"));
}

} // namespace Veridel
