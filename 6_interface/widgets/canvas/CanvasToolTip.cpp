/*
 * Fits a rectangle around a child text item and recomputes both through layOut() whenever the text
 * or the corner changes.
 */
#include "widgets/canvas/CanvasToolTip.h"

#include <QBrush>
#include <QFont>
#include <QGraphicsSimpleTextItem>

CanvasToolTip::CanvasToolTip(QGraphicsItem *parent)
    : QGraphicsRectItem(parent), m_text(new QGraphicsSimpleTextItem(QStringLiteral(" "), this))
{
    setFlag(ItemIgnoresTransformations);
    setFlag(ItemIgnoresParentOpacity);
    setBrush(QColor(166, 186, 207, 128));
    setZValue(1000000005);
    QFont font = m_text->font();
    font.setWeight(75);
    m_text->setFont(font);
    m_text->setPos(3, 3);
    layOut();
}

CanvasToolTip::~CanvasToolTip() = default;

void CanvasToolTip::setText(const QString &text)
{
    m_text->setText(text);
    layOut();
}

QString CanvasToolTip::text() const
{
    return m_text->text();
}

void CanvasToolTip::setCorner(int corner)
{
    m_corner = corner;
    layOut();
}

// The bounds are in the text item's own coordinates, so moving the text does not affect the next
// layout. With bounds of 40 by 12 at the origin the box is 45 by 17: corner 0 puts it at (-45,
// -17), corner 3 at (0, 0).
void CanvasToolTip::layOut()
{
    const QRectF bounds = m_text->boundingRect();
    const double width = bounds.width() + 5;
    const double height = bounds.height() + 5;
    const bool right = m_corner == 1 || m_corner == 3;
    const bool below = m_corner == 2 || m_corner == 3;
    const QRectF box(right ? bounds.x() : bounds.x() - width, below ? bounds.y() : bounds.y() - height, width, height);
    setRect(box);
    m_text->setPos(box.topLeft() + QPointF(3, 3));
}
