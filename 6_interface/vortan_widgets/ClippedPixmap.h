#pragma once
// A pixmap item that shows only the part of its pixmap inside a polygon (item coordinates, that is
// pixmap pixels): the chromaticity chart's background clipped to the spectral locus. Interface
// thread.

#include <QGraphicsPixmapItem>
#include <QPainterPath>

class ClippedPixmap : public QGraphicsPixmapItem
{
public:
    // No parent; the item clips its painting to the polygon, closed implicitly.
    ClippedPixmap(const QPixmap &pixmap, const QPolygonF &clip);

    QPainterPath shape() const override;

private:
    QPainterPath m_clip;
};
