/*
 * Paints a small circle over an ordinary label to show two flags. The setter stores the flags and
 * schedules a repaint, and the paint handler reads them back.
 */
#include "widgets/labels/ControlledPropertyLabel.h"

#include "widgets/style/ZentavoStyle.h"

#include <QPainter>

ControlledPropertyLabel::ControlledPropertyLabel(QWidget *parent) : QLabel(parent)
{
    setIndent(12);
}

void ControlledPropertyLabel::setControlState(bool controlled, bool active)
{
    if (controlled == m_controlled && active == m_active)
        return;
    m_controlled = controlled;
    m_active = active;
    update();
}

QRect ControlledPropertyLabel::indicatorRect() const
{
    // Corners inclusive: left width - 8, right width - 2, top (height - 6) / 2, bottom top + 6.
    const int top = (height() - 6) / 2;
    // In a label 100 wide and 20 high, top is 7, so the corners are (92, 7) and (98, 13), 7 pixels
    // each way.
    return QRect(QPoint(width() - 8, top), QPoint(width() - 2, top + 6));
}

void ControlledPropertyLabel::paintEvent(QPaintEvent *event)
{
    // The text goes first so that the circle lies over it.
    QLabel::paintEvent(event);
    if (!m_controlled)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(ZentavoStyle::colours().white);
    if (m_active)
        painter.setBrush(ZentavoStyle::colours().errorRed);
    else
        painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(indicatorRect());
}
