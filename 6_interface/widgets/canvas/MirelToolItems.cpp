#include "widgets/canvas/MirelToolItems.h"

#include "widgets/canvas/CanvasFixture.h"

#include <QLineF>
#include <QSizeF>

#include <cmath>
#include <utility>

const MirelModeCache::Entry *mirelEntryTakingPart(const CanvasFixture *item)
{
    if (!item || item->fixtureId() < 0 || !(item->state() & CanvasFixture::Online))
        return nullptr;
    if (item->fixtureClass() == 1 || item->fixtureClass() == 2)
        return nullptr;
    // Fixtures whose template is too large for the numbering have no entry: their ids would be
    // another fixture's.
    const auto &entries = MirelModeCache::instance().entries();
    const auto found = entries.find(quint32(item->fixtureId()));
    return found == entries.end() ? nullptr : &found->second;
}

QSizeF mirelCellSize(const QRectF &rect, const MirelModeCache::Entry &entry)
{
    // A fixture without modules has no cells (and nothing to divide by).
    if (entry.columns <= 0 || entry.rows <= 0)
        return QSizeF();
    return QSizeF(rect.width() / entry.columns, rect.height() / entry.rows);
}

std::optional<MirelCellSeam> mirelCellSeamAt(const QPointF &inCell, const QSizeF &cell, int column, int row, int mode)
{
    if (!(cell.width() > 0) || !(cell.height() > 0))
        return std::nullopt;
    // Work on a cell whose long side runs along y; a wide cell is turned over its diagonal.
    const bool wide = cell.width() > cell.height();
    const double x = wide ? inCell.y() : inCell.x();
    const double y = wide ? inCell.x() : inCell.y();
    const double longSide = wide ? cell.width() : cell.height();
    const double shortSide = wide ? cell.height() : cell.width();
    const int acrossBits = wide ? (8 | 32) : (4 | 16);
    const int alongBits = wide ? (4 | 16) : (8 | 32);
    const bool across = mode & acrossBits;
    const bool along = mode & alongBits;
    const double half = longSide / 2;
    const double halfShort = shortSide / 2;
    double u = 0;
    double l = 0;
    double m = half;
    double t = 0;
    if (across && along) {
        u = l = (1 - shortSide / longSide) * longSide * 0.25;
        t = half - 2 * u;
    } else if (along) {
        l = half;
        t = half;
    } else if (across) {
        u = half;
        t = -half;
    } else {
        return std::nullopt;
    }
    // Picks in the turned cell: across seams at the near or far end, along seams on the near or
    // far side.
    enum Pick { AcrossNear, AcrossFar, AlongNear, AlongFar };
    Pick pick = AcrossNear;
    if (y <= u) {
        pick = AcrossNear;
    } else if (y >= longSide - u) {
        pick = AcrossFar;
    } else if (y > m - l && y < m + l) {
        pick = x > halfShort ? AlongFar : AlongNear;
    } else if (y <= m) {
        const double ratio = (y - u) / t;
        if (x >= halfShort)
            pick = ratio > (shortSide - x) / halfShort ? AlongFar : AcrossNear;
        else
            pick = ratio > x / halfShort ? AlongNear : AcrossNear;
    } else {
        const double ratio = (y - (u + m)) / t;
        if (x >= halfShort)
            pick = ratio > (x - halfShort) / halfShort ? AcrossFar : AlongFar;
        else
            pick = ratio > (halfShort - x) / halfShort ? AcrossFar : AlongNear;
    }
    int turnedColumn = wide ? row : column;
    int turnedRow = wide ? column : row;
    if (pick == AcrossFar)
        ++turnedRow;
    else if (pick == AlongFar)
        ++turnedColumn;
    const bool isAlong = pick == AlongNear || pick == AlongFar;
    MirelCellSeam seam;
    seam.column = wide ? turnedRow : turnedColumn;
    seam.row = wide ? turnedColumn : turnedRow;
    // Along seams of a tall cell are vertical, those of a wide cell horizontal.
    seam.vertical = isAlong != wide;
    return seam;
}

void mirelSeamSegment(const QRectF &rect, const QSizeF &cell, const MirelModeCache::SeamInfo &seam, QPointF &from,
                      QPointF &to)
{
    from = QPointF(rect.left() + seam.column * cell.width(), rect.top() + seam.row * cell.height());
    to = seam.vertical ? from + QPointF(0, cell.height()) : from + QPointF(cell.width(), 0);
}

double mirelDistanceToSegment(const QPointF &point, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    const double s = lengthSquared > 0 ? QPointF::dotProduct(point - a, ab) / lengthSquared : 0.0;
    if (s < 0)
        return QLineF(point, a).length();
    if (s > 1)
        return QLineF(point, b).length();
    return QLineF(point, a + s * ab).length();
}
