/*
 * Draws two overlaid line grids whose spacing gets finer as the chart is enlarged. paint() turns
 * the painter's scale into a zoom relative to a process-wide reference, looks up a spacing for
 * each grid and has gridLines() produce just the lines near the exposed area.
 */
#include "vortan_widgets/XYPickerGrid.h"

#include "zentavo_objects/IconFiles.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPalette>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>
#include <utility>

namespace XYPickerDetail {

namespace {

struct SpacingStep
{
    double zoomThreshold;
    double spacing;
};

constexpr SpacingStep MinorSteps[] = {{0.25, 0.05}, {0.5, 0.025}, {1.0, 0.02},
                                      {1.2, 0.01},  {2.0, 0.005}, {8.0, 0.0025}};
constexpr SpacingStep MajorSteps[] = {{1, 0.1}, {4, 0.05}, {12, 0.025}, {16, 0.02}};

// The last step whose threshold the zoom reaches, or the first below them all.
template<size_t N> double spacingAt(const SpacingStep (&steps)[N], double zoom)
{
    double spacing = steps[0].spacing;
    for (const SpacingStep &step : steps) {
        if (step.zoomThreshold <= zoom)
            spacing = step.spacing;
    }
    return spacing;
}

} // namespace

double minorGridSpacing(double zoom)
{
    return spacingAt(MinorSteps, zoom);
}

double majorGridSpacing(double zoom)
{
    return spacingAt(MajorSteps, zoom);
}

QVector<QLineF> gridLines(const QRectF &r, double a, double start)
{
    const double left = std::max(start, r.left());
    const double low = std::max(start, r.top());
    const double right = r.right();
    const double high = r.bottom();
    QVector<QLineF> lines;
    // Rounds inwards to whole multiples of a. With left 0.13, right 0.31 and a = 0.05, i runs from
    // 3 to 6 and gives lines at 0.15, 0.2, 0.25 and 0.3.
    for (double i = std::ceil(std::max(0.0, left) / a); i <= std::trunc(right / a); ++i)
        lines.append(QLineF(i * a, low, i * a, high));
    for (double j = std::ceil(std::max(0.0, low) / a); j <= std::trunc(high / a); ++j)
        lines.append(QLineF(left, j * a, right, j * a));
    return lines;
}

Grid::Grid() : m_bounds(-0.01, -0.01, 0.81, 0.91)
{
    setZValue(2);
    // Makes Qt fill exposedRect with the area that really needs painting; without the flag it
    // would be the whole bounding rectangle.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
}

double gridZoom(double levelOfDetail)
{
    // The first painted scale of any grid is zoom 1 for all of them, so that every chart of the
    // process shows the same grid at the same scale.
    static const double reference = std::min(levelOfDetail, dpiScaled(500));
    return levelOfDetail / reference;
}

QRectF Grid::boundingRect() const
{
    return m_bounds;
}

void Grid::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const double zoom = gridZoom(QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform()));

    const QRectF exposed = option->exposedRect;
    // Widens the exposed area by 0.01 on each side so that lines on its border are drawn too, then
    // cuts it back to the item's bounds.
    const QRectF r = QRectF(exposed.x() - 0.01, exposed.y() - 0.01, exposed.width() + 0.02, exposed.height() + 0.02)
                         .intersected(m_bounds);
    if (r.isEmpty())
        return;

    painter->save();
    // Exclusion blends the lines with what lies beneath. The surrounding save() and restore() keep
    // this mode from leaking into later items.
    painter->setCompositionMode(QPainter::CompositionMode_Exclusion);
    const QColor mid = scene() ? scene()->palette().color(QPalette::Mid) : QPalette().color(QPalette::Mid);
    const std::pair<double, double> grids[] = {{0.25, minorGridSpacing(zoom)}, {0.5, majorGridSpacing(zoom)}};
    // The major lines start further outside the axes than the minor ones, so they stand out like
    // longer ticks.
    const double starts[] = {-0.005, -0.01};
    for (int g = 0; g < 2; ++g) {
        QColor colour = mid;
        colour.setAlphaF(grids[g].first);
        // Width 0 is a cosmetic pen: one pixel wide at any zoom.
        QPen pen(QBrush(colour), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter->setPen(pen);
        painter->drawLines(gridLines(r, grids[g].second, starts[g]));
    }
    painter->restore();
}

} // namespace XYPickerDetail
