#pragma once
// Geometry of the Mirel adjustment items inside a canvas fixture item, shared by the Mirel mode
// tool's pointer and keyboard handling: which fixture items take part, the module cells, which
// seam of a cell a point picks, and the distance of a point to a seam. Plain functions over the
// mode cache; GUI thread only (the cache is the main thread's).

#include "mirel/MirelModeCache.h"

#include <QPointF>
#include <QRectF>

#include <optional>

class CanvasFixture;

// A seam position: column and row of its record and its orientation.
struct MirelCellSeam
{
    int column = 0;
    int row = 0;
    bool vertical = false;

    bool operator==(const MirelCellSeam &other) const
    {
        return column == other.column && row == other.row && vertical == other.vertical;
    }
};

// The fixture's cache entry when the item takes part in the mode: an associated item (state 0x4)
// of a fixture class other than 1 and 2 whose fixture has adjustment items in the cache; null
// otherwise.
const MirelModeCache::Entry *mirelEntryTakingPart(const CanvasFixture *item);

// The size of one module cell of the item's rectangle; empty for a grid without columns or rows.
QSizeF mirelCellSize(const QRectF &rect, const MirelModeCache::Entry &entry);

// The seam of the cell (column, row) that a point picks, the point given inside the cell
// (0..width, 0..height), for a seam selection mode (bits 4, 8, 16, 32). None when the mode allows
// neither orientation or the cell is empty.
std::optional<MirelCellSeam> mirelCellSeamAt(const QPointF &inCell, const QSizeF &cell, int column, int row, int mode);

// The seam's segment in the item's local coordinates.
void mirelSeamSegment(const QRectF &rect, const QSizeF &cell, const MirelModeCache::SeamInfo &seam, QPointF &from,
                      QPointF &to);

// The distance of the point to the segment from a to b.
double mirelDistanceToSegment(const QPointF &point, const QPointF &a, const QPointF &b);

// The map of the item kind of a selection mode: seams for any seam bit (0x3C), modules for 1,
// panels for 2; null for any other mode.
template<class Map> Map *mirelKindMap(int mode, Map &seams, Map &modules, Map &panels)
{
    if (mode & 0x3C)
        return &seams;
    if (mode == 1)
        return &modules;
    if (mode == 2)
        return &panels;
    return nullptr;
}
