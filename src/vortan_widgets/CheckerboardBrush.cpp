/*
 * Draws one tile of two by two cells into a pixmap and hands it to QBrush as its texture, which
 * repeats over the area filled.
 */
#include "vortan_widgets/CheckerboardBrush.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

QPixmap checkerboard(int cellSize)
{
    // A size of zero or less becomes 1, since a pixmap without an area is null and cannot be
    // painted on.
    const int cell = std::max(cellSize, 1);
    QPixmap pixmap(2 * cell, 2 * cell);
    pixmap.fill(QColor(192, 192, 192));
    QPainter painter(&pixmap);
    painter.fillRect(0, 0, cell, cell, QColor(128, 128, 128));
    painter.fillRect(cell, cell, cell, cell, QColor(128, 128, 128));
    return pixmap;
}

} // namespace

CheckerboardBrush::CheckerboardBrush(int cellSize) : QBrush(checkerboard(cellSize)) { }
