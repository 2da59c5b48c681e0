#pragma once
// A brush of grey 128 and grey 192 squares of one cell size in pixels (at least 1), the grey 128
// square at the origin: what shows through transparent parts of a preview.

#include <QBrush>

class CheckerboardBrush : public QBrush
{
public:
    explicit CheckerboardBrush(int cellSize);
};
