/*
 * Streams a seam as three numbers and six flags in an order both operators must share, since
 * swapped flags would load as wrong settings unnoticed.
 */
#include "zentavo_objects/MirelSeam.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

InStream &operator>>(InStream &in, MirelSeam &seam)
{
    return in >> seam.x >> seam.y >> seam.id >> seam.selected >> seam.highlighted >> seam.vertical >> seam.visible >>
        seam.enabled >> seam.panelEdge;
}

OutStream &operator<<(OutStream &out, const MirelSeam &seam)
{
    return out << seam.x << seam.y << seam.id << seam.selected << seam.highlighted << seam.vertical << seam.visible
               << seam.enabled << seam.panelEdge;
}
