/*
 * Holds one 16-bit colour, fills the area inside the frame with it and emits it on a release;
 * setting an equal colour causes no repaint.
 */
#include "vortan_widgets/ColourLabel.h"

#include <QMouseEvent>
#include <QPainter>

ColourLabel::ColourLabel(QRgba64 colour, QWidget *parent) : QFrame(parent), m_colour(colour)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

ColourLabel::ColourLabel(QWidget *parent) : ColourLabel(QRgba64::fromRgba64(0, 0, 0, 0xFFFF), parent) { }

void ColourLabel::setColour(QRgba64 colour)
{
    if (quint64(colour) == quint64(m_colour))
        return;
    m_colour = colour;
    update();
}

void ColourLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed, even when the pointer has left it.
    if (rect().contains(event->localPos().toPoint()))
        emit clicked(m_colour);
}

void ColourLabel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    const int frame = frameWidth();
    const QRect swatch = rect().adjusted(frame, frame, -frame, -frame);
    QPainter painter(this);
    // Goes first, since the translucent colour is blended over it.
    if (m_colour.alpha() != 0xFFFF)
        painter.fillRect(swatch, m_checkerboard);
    painter.fillRect(swatch, QColor::fromRgba64(m_colour));
}
