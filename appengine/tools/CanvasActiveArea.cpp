/*
 * Stores a changed rectangle before signalling it, so slots already read the new one.
 */
#include "appengine/tools/CanvasActiveArea.h"

void CanvasActiveArea::setFractionRect(const QRectF &rect)
{
    if (rect == m_rect)
        return;
    const QRectF old = m_rect;
    m_rect = rect;
    emit geometryChanged(old, rect);
}
