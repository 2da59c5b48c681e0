#pragma once
// A brush with a two-colour checkerboard texture, what shows through transparent parts of a colour
// swatch or a preview. The texture is a square of two cells a side: colour1 fills it, colour2 the
// top-left and bottom-right cells. Defaults: colour1 grey 128, colour2 grey 192, both opaque.
//
// Equal brushes (same colours and cell size) share one texture pixmap from a process-wide cache:
// each brush takes one reference on its texture and gives it back when destroyed; the last one
// frees the pixmap. Brushes are not copied. At exit the cache is marked dead and leaves its
// pixmaps alone (they must not be freed after the application object), so static brushes
// destroyed later do not touch it.
//
// Main thread only: the cache has no lock.

#include <QBrush>
#include <QColor>

#include <cstddef>

class CheckerboardBrush : public QBrush
{
public:
    // Cells of at least 1 pixel are drawn whatever the size given.
    explicit CheckerboardBrush(int cellSize);
    CheckerboardBrush(const QColor &colour1, const QColor &colour2, int cellSize);
    ~CheckerboardBrush();
    CheckerboardBrush(const CheckerboardBrush &) = delete;
    CheckerboardBrush &operator=(const CheckerboardBrush &) = delete;

    QColor colour1() const { return m_colour1; }
    QColor colour2() const { return m_colour2; }
    int cellSize() const { return m_cellSize; }

    // The textures the cache holds now.
    static size_t cachedTextureCount();

private:
    QColor m_colour1;
    QColor m_colour2;
    int m_cellSize;
};
