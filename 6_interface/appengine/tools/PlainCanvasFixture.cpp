/*
 * Draws a template as a translucent rectangle and answers the canvas's questions about its link
 * points, class and state. setTemplate() sets key, geometry and outline together, and the link
 * points fall back to the outline's centre while no template is found.
 */
#include "appengine/tools/PlainCanvasFixture.h"

#include <QBrush>
#include <QPen>

PlainCanvasFixture::PlainCanvasFixture(QGraphicsItem *parent, qint32 layerId)
    : QGraphicsRectItem(parent), m_layerId(layerId)
{
    setBrush(QBrush(QColor(255, 255, 255, 96)));
    // Width 0 makes a cosmetic pen: one pixel wide at any zoom.
    setPen(QPen(Qt::white, 0));
}

void PlainCanvasFixture::setTemplate(const FixTemplateKey &key, const PainterTemplate &fixtureTemplate)
{
    m_key = key;
    m_template = key.isComplete() && fixtureTemplate.found ? fixtureTemplate : PainterTemplate();
    setRect(QRectF(QPointF(0, 0), m_template.rect.size()));
}

void PlainCanvasFixture::setTemplateKey(const FixTemplateKey &key)
{
    // Without a library of its own the item keeps the geometry only for the key it was given.
    setTemplate(key, key == m_key ? m_template : PainterTemplate());
}

qint32 PlainCanvasFixture::templateClass() const
{
    return m_template.found ? m_template.fixtureClass : NoTemplateClass;
}

void PlainCanvasFixture::setState(qint32 mask)
{
    const qint32 before = m_state;
    m_state |= mask;
    // Acts only on the change into Placing. Setting it twice would otherwise save PlacingZValue as
    // the resting value, and clearState() could not bring the old stacking back.
    if ((m_state & Placing) && !(before & Placing)) {
        m_restingZValue = zValue();
        setOpacity(0.75);
        setZValue(PlacingZValue);
    }
    update();
}

void PlainCanvasFixture::clearState(qint32 mask)
{
    const qint32 before = m_state;
    m_state &= ~mask;
    // Clearing other bits, or Placing when it was not set, leaves opacity and stacking alone.
    if ((before & Placing) && !(m_state & Placing)) {
        setOpacity(1.0);
        setZValue(m_restingZValue);
    }
    update();
}

void PlainCanvasFixture::setRearView(bool rearView)
{
    m_rearView = rearView;
    update();
}

QPointF PlainCanvasFixture::linkOutPoint(quint8) const
{
    return m_template.found ? m_template.linkOut : rect().center();
}

QPointF PlainCanvasFixture::linkInPoint() const
{
    return m_template.found ? m_template.linkIn : rect().center();
}
