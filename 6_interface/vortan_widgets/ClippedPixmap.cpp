/*
 * Returns the polygon as the item's shape and sets ItemClipsToShape, so painting stays inside that
 * shape.
 */
#include "vortan_widgets/ClippedPixmap.h"

ClippedPixmap::ClippedPixmap(const QPixmap &pixmap, const QPolygonF &clip)
{
    setFlags(flags() | QGraphicsItem::ItemClipsToShape);
    setTransformationMode(Qt::SmoothTransformation);
    setPixmap(pixmap);
    m_clip.addPolygon(clip);
}

QPainterPath ClippedPixmap::shape() const
{
    return m_clip;
}
