/*
 * Computes the overlay's rectangle in the target's coordinates from two corner points, moved
 * outwards by the anchor margins.
 */
#include "property_widgets/DiagonallyAnchoredStackingOverlay.h"

DiagonallyAnchoredStackingOverlay::DiagonallyAnchoredStackingOverlay(QWidget *target) : AnchoredStackingOverlay(target)
{ }

QRect DiagonallyAnchoredStackingOverlay::geometryHint() const
{
    QWidget *target = this->target();
    if (!target)
        return QRect();
    QWidget *top = topAnchor();
    QWidget *bottom = bottomAnchor();
    const QPoint topLeft = top ? top->mapTo(target, QPoint(0, 0)) : QPoint(0, 0);
    // The -1 gives the last pixel inside, since QRect counts both corners: a 100 by 20 anchor at
    // (10, 50) ends at (109, 69).
    const QPoint bottomRight = bottom ? bottom->mapTo(target, QPoint(bottom->width() - 1, bottom->height() - 1))
                                      : QPoint(target->width() - 1, target->height() - 1);
    const QMargins m = anchorMargins();
    return QRect(QPoint(topLeft.x() - m.left(), topLeft.y() - m.top()),
                 QPoint(bottomRight.x() + m.right(), bottomRight.y() + m.bottom()));
}
