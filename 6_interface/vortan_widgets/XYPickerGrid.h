#pragma once
// The minor and major grid of the chromaticity chart (x 0 ... 0.8, y 0 ... 0.9, reaching 0.01 to
// the left of and below the axes), its spacing following the zoom. Interface thread.

#include <QGraphicsItem>
#include <QLineF>
#include <QVector>

namespace XYPickerDetail {

// The spacing of the minor and of the major grid at a zoom (1 = the first painted scale).
double minorGridSpacing(double zoom);
double majorGridSpacing(double zoom);
// The zoom of a painter's level of detail: relative to the first level of detail asked for in the
// process (at most dpiScaled(500)), which every grid then shares.
double gridZoom(double levelOfDetail);
// The grid lines of spacing a inside r (scene units, y upwards): vertical lines at whole
// multiples of a from the larger of 0 and r's left edge to its right edge, then horizontal ones
// likewise, each starting at start (below and left of the axes) or r's edge, whichever is larger.
QVector<QLineF> gridLines(const QRectF &r, double a, double start);

class Grid : public QGraphicsItem
{
public:
    Grid();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QRectF m_bounds;
};

} // namespace XYPickerDetail
