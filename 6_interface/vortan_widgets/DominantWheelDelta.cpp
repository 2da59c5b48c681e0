/*
 * Compares the two axes by magnitude but returns the signed value: (-120, 30) gives -120 and
 * horizontal.
 */
#include "vortan_widgets/DominantWheelDelta.h"

#include <QWheelEvent>

#include <cstdlib>

std::pair<int, Qt::Orientation> dominantWheelDelta(const QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    if (std::abs(delta.x()) > std::abs(delta.y()))
        return {delta.x(), Qt::Horizontal};
    return {delta.y(), Qt::Vertical};
}
