/*
 * Lays fixtures out as a turned grid of columns and rows, which can be dragged out from an origin
 * cell, moved as a whole, or resized by its edges and corners. The property model holds the
 * counts, gaps, angles and position; values() takes a snapshot of them, and gestures write their
 * results back. updateGeometry derives m_outline and m_boundsRect, on which hit tests, hovering,
 * snapping, wiring and painting rely, so it has to follow a change of the layout. hover or
 * dragToSize leaves the grabbed edges in m_cornerCode, which pressAt and dragResize then read.
 * Bits of that code are 1 top, 2 left, 4 bottom and 8 right.
 */
#include "widgets/canvas/GridArrayTool.h"

#include "widgets/canvas/ArrayToolGeometry.h"
#include "widgets/canvas/CanvasScenePrivate.h"
#include "widgets/canvas/CanvasToolTip.h"

#include "appengine/tools/ArrayToolPropertyModel.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ArrayToolGeometry;
using P = ArrayToolPropertyModel;

namespace {

// A tool tip's area in scene units around its position, wide enough for any of its corners.
QRectF gridToolTipArea(const CanvasToolTip *tip, double lod)
{
    if (!tip)
        return QRectF();
    // Dividing by the level of detail turns the tip's pixel size into scene units. An 80 by 20 tip
    // at level 2 measures 40 by 10, and the area returned is 80 by 20 centred on its position.
    const QSizeF size = tip->boundingRect().size() / lod;
    return QRectF(tip->pos() - QPointF(size.width(), size.height()), size * 2);
}

QSizeF gridToolTipSize(const CanvasToolTip *tip, double lod)
{
    return tip ? tip->boundingRect().size() / lod : QSizeF(0, 0);
}

// Whole pixels of the canvas unit, half away from zero.
qint64 gridPixels(double value, double unit)
{
    // A unit of zero, below zero or NaN cannot divide, so the value itself is rounded. With a unit
    // of 5, 7.5 gives 2 and -7.5 gives -2.
    if (!(unit > 0))
        return std::llround(value);
    return std::llround(value / unit);
}

} // namespace

GridArrayTool::GridArrayTool(ArrayToolPropertyModel *model, CanvasScenePrivate *scene) : CanvasArrayTool(model, scene)
{
    if (m_model)
        connect(m_model, &ArrayToolPropertyModel::gridTopologyChanged, this, &GridArrayTool::setTopology);
    announceShape(0, ArrayTopology::NoTopology);
}

GridArrayTool::~GridArrayTool()
{
    if (m_scene && m_scene->dragToolTip)
        m_scene->dragToolTip->hide();
    if (m_scene && m_scene->sizeToolTip)
        m_scene->sizeToolTip->hide();
}

// The snapshot does not follow later writes to the model, so a method that holds one goes on
// computing with the state from before its own changes. dragResize depends on this when it
// compares old and new counts.
GridArrayTool::Values GridArrayTool::values() const
{
    Values v;
    v.columns = count(P::Width);
    v.rows = count(P::Height);
    v.gapX = number(P::HSpace);
    v.gapY = number(P::VSpace);
    v.fixtureRotation = number(P::FixtureRotation);
    v.arrayRotation = number(P::GridRotation);
    v.position = QPointF(number(P::XPosition), number(P::YPosition));
    v.unit = number(P::UnitScale);
    return v;
}

void GridArrayTool::initialise()
{
    // The template size has to be known first, since the position below is derived from it.
    if (m_model)
        updateTemplateMetrics(m_model->value(P::TemplateKey).value<FixTemplateKey>());
    const QPointF origin(number(P::XOrigin), number(P::YOrigin));
    const double turn = number(P::GridRotation) + number(P::FixtureRotation);
    // The origin is the centre of the first cell while the position is that cell's corner, so half
    // a template is taken off, turned by both angles. With no rotation, a 10 by 20 template and an
    // origin of (100, 100), the position is (95, 90).
    const QPointF position = origin + rotated(QPointF(-m_templateSize.width() / 2, -m_templateSize.height() / 2), turn);
    if (m_model) {
        m_model->setValue(P::XPosition, position.x());
        m_model->setValue(P::YPosition, position.y());
    }
    if (m_scene && m_scene->dragToolTip)
        m_scene->dragToolTip->show();
    if (m_scene && m_scene->sizeToolTip)
        m_scene->sizeToolTip->show();
    updateGeometry();
}

quint32 GridArrayTool::fixtureCount() const
{
    return cappedProduct(count(P::Width), count(P::Height), limit());
}

quint32 GridArrayTool::chainLength() const
{
    // Without a topology the fixtures are not wired to each other, so the chain is a single
    // fixture long.
    return m_topology != ArrayTopology::NoTopology ? fixtureCount() : 1;
}

bool GridArrayTool::contains(const QPointF &point) const
{
    const Values v = values();
    // The last call applies first: the position is moved to zero, the turn is made there, and the
    // point is moved back, so the grid turns about its position. The outline tested here leaves
    // out the fixtures' own rotation, unlike boundsPolygon.
    QTransform turn;
    turn.translate(v.position.x(), v.position.y());
    turn.rotate(v.arrayRotation);
    turn.translate(-v.position.x(), -v.position.y());
    return turn.map(QPolygonF(m_outline)).containsPoint(point, Qt::OddEvenFill);
}

QPolygonF GridArrayTool::boundsPolygon(const Values &v) const
{
    // m_boundsRect is relative to the position, so no translation back is needed before the turn.
    QTransform turn;
    turn.translate(v.position.x(), v.position.y());
    turn.rotate(v.arrayRotation);
    return turn.map(QPolygonF(m_boundsRect));
}

void GridArrayTool::updateGeometry()
{
    if (!hasGraphicsScene())
        return;
    const Values v = values();
    const double w = m_templateSize.width();
    const double h = m_templateSize.height();
    // There is one gap fewer than there are cells: 3 columns of width 10 with a gap of 2 take 34.
    const double W = (double(v.columns) - 1) * v.gapX + double(v.columns) * w;
    const double H = (double(v.rows) - 1) * v.gapY + double(v.rows) * h;
    const double m = std::max(w, h);
    const QRectF preview(v.position.x() - 2 * m, v.position.y() - 2 * m, W + 4 * m, H + 4 * m);
    // Strongly negative gaps can turn the extent inside out: 5 columns of a 10 by 10 template with
    // a gap of -30 give W = -70 and a preview width of -30. The previous outline and bounds then
    // stay in force.
    if (!(preview.width() > 0) || !(preview.height() > 0))
        return;
    m_outline = QRectF(v.position + m_pixelOffset, QSizeF(W, H));
    m_boundsRect = gridBounds(m_templateSize, W, H, v.fixtureRotation);

    QTransform turn;
    turn.translate(v.position.x(), v.position.y());
    turn.rotate(v.arrayRotation);
    turn.translate(-v.position.x(), -v.position.y());
    const QRectF area = turn.mapRect(preview);

    const double lod = m_levelOfDetail;
    CanvasToolTip *positionTip = m_scene->dragToolTip;
    CanvasToolTip *sizeTip = m_scene->sizeToolTip;
    QRectF tips;
    if (positionTip && sizeTip) {
        // Taken before the text and position change and again afterwards, so the area covers the
        // tips both where they were and where they end up.
        tips |= gridToolTipArea(positionTip, lod) | gridToolTipArea(sizeTip, lod);
        positionTip->setText(
            tr("%1px, %2px").arg(gridPixels(m_outline.left(), v.unit)).arg(gridPixels(m_outline.top(), v.unit)));
        sizeTip->setText(tr("%1x%2").arg(v.columns).arg(v.rows));
        const QPointF p0 = rotated(m_boundsRect.topLeft(), v.arrayRotation);
        const QPointF p2 = rotated(m_boundsRect.bottomRight(), v.arrayRotation);
        const QPointF base = m_outline.topLeft();
        const QSizeF s1 = gridToolTipSize(positionTip, lod);
        const QSizeF s2 = gridToolTipSize(sizeTip, lod);
        const double a = v.arrayRotation;
        QPointF positionAt;
        QPointF sizeAt;
        // Each quarter turn brings other corners of the bounds to the top and left, so the tips
        // are shifted by their own width or height to suit. The last branch takes the angles
        // between -90 and 0 and also whatever lies outside the other ranges.
        if (a >= 0 && a < 90) {
            positionAt = base + p0;
            sizeAt = base + p2 + (m_sizeTipFlipped ? QPointF(s2.width(), 0) : QPointF());
        } else if (a >= 90 && a <= 180) {
            positionAt = base + p0 + QPointF(s1.width(), 0);
            sizeAt = base + p2 - (m_sizeTipFlipped ? QPointF() : QPointF(s2.width(), 0));
        } else if (a > -181 && a <= -90) {
            positionAt = base + p0 + QPointF(s1.width(), s1.height());
            sizeAt = base + p2 - (m_sizeTipFlipped ? QPointF(0, s2.height()) : QPointF(s2.width(), s2.height()));
        } else {
            positionAt = base + p0 + QPointF(0, s1.height());
            sizeAt = base + p2 + (m_sizeTipFlipped ? QPointF(s2.width(), -s2.height()) : QPointF(0, -s2.height()));
        }
        positionTip->setPos(positionAt);
        sizeTip->setPos(sizeAt);
        tips |= gridToolTipArea(positionTip, lod) | gridToolTipArea(sizeTip, lod);
    }

    // The ghost link ends at the link-in point of the first cell in wiring order.
    int firstColumn = 0;
    int firstRow = 0;
    if (m_topology != ArrayTopology::NoTopology) {
        // The first wired cell need not be column 0, row 0; those values stand only when there is
        // no topology or the iterator yields nothing.
        ArrayTopologyIterator first(v.columns, v.rows, m_topology);
        if (first.next()) {
            firstColumn = first.column();
            firstRow = first.row();
        }
    }
    // Measured from the cell's corner: the middle of the left edge with edge links, otherwise the
    // centre. Only the fixture's rotation is applied here, because turn adds the array's.
    const QPointF link = rotated(QPointF(m_edgeLinks ? 0 : w / 2, h / 2), v.fixtureRotation);
    const QPointF end = turn.map(v.position + QPointF((v.gapX + w) * firstColumn, (v.gapY + h) * firstRow) + link);
    finishGeometry(area | tips, end);
}

// Rebuilds the path and arrows from nothing and returns where the chain leaves its last cell. The
// path points start from the corner of m_outline, so updateGeometry must have run for the current
// values.
QPointF GridArrayTool::updateWiringPath()
{
    m_wiringPath = QPainterPath();
    m_arrows.clear();
    const Values v = values();
    const double w = m_templateSize.width();
    const double h = m_templateSize.height();
    QTransform turn;
    turn.translate(v.position.x(), v.position.y());
    turn.rotate(v.arrayRotation);
    turn.translate(-v.position.x(), -v.position.y());
    int endColumn = 0;
    int endRow = 0;
    if (m_topology != ArrayTopology::NoTopology) {
        const QPointF base = m_outline.topLeft() + rotated(QPointF(w / 2, h / 2), v.fixtureRotation);
        const WalkEnd walked = walkWiring(v.columns, v.rows, [&](int column, int row) {
            return turn.map(base + QPointF((v.gapX + w) * column, (v.gapY + h) * row));
        });
        endColumn = walked.column;
        endRow = walked.row;
    }
    QPointF end = turn.map(v.position + QPointF((w + v.gapX) * endColumn, (h + v.gapY) * endRow) +
                           rotated(QPointF(w / 2, h / 2), v.fixtureRotation));
    // Moves from the centre to the middle of the cell's right edge. The end is already in scene
    // coordinates, so this offset needs both rotations.
    if (m_edgeLinks)
        end += rotated(QPointF(w / 2, 0), v.arrayRotation + v.fixtureRotation);
    m_chainEnd = end;
    m_wiringDirty = false;
    return m_chainEnd;
}

// Sizes the array while it is first dragged out, keeping the origin cell in it whichever way the
// pointer goes. Both points are turned back by the grid rotation so that columns and rows can be
// counted along the axes.
void GridArrayTool::dragToSize()
{
    const QPointF origin(number(P::XOrigin), number(P::YOrigin));
    // Read before the model is written, so that the topology choice below learns whether the array
    // already had several columns and rows before this step.
    const quint32 columns = count(P::Width);
    const quint32 rows = count(P::Height);
    const double a = number(P::GridRotation);
    const double f = number(P::FixtureRotation);
    const double w = m_templateSize.width();
    const double h = m_templateSize.height();
    const QPointF turnedOrigin = rotated(origin, -a);
    const QPointF d = rotated(m_mousePos, -a) - turnedOrigin;
    // Cells of the pointer's offset, truncated toward zero; no template gives no cells.
    const auto cells = [](double length, double side) {
        if (!(side > 0))
            return 0;
        const double n = std::trunc(length / side);
        // The limit stays one below the largest int, so the conversion cannot overflow and adding
        // the origin cell to the count still fits.
        return int(
            std::clamp(n, -double(std::numeric_limits<int>::max() - 1), double(std::numeric_limits<int>::max() - 1)));
    };
    const QPoint next(cells(d.x(), w), cells(d.y(), h));
    if (next != m_extent) {
        const QPoint previous = m_extent;
        m_extent = next;
        // Dragging left or up makes the far cell the first one. With a width of 10, an offset of
        // -25 gives -2 cells, so the first centre lies 20 to the left and the width becomes 3; an
        // offset of +25 also gives 3 columns but leaves the centre at the origin.
        const QPointF centre = turnedOrigin + QPointF(std::min(next.x(), 0) * w, std::min(next.y(), 0) * h);
        const QPointF position = rotated(centre - rotated(QPointF(w / 2, h / 2), f), a);
        if (m_model) {
            m_model->setValue(P::XPosition, position.x());
            m_model->setValue(P::YPosition, position.y());
            m_model->setValue(P::Width, uint(std::abs(qint64(next.x())) + 1));
            m_model->setValue(P::Height, uint(std::abs(qint64(next.y())) + 1));
        }
        // The topology comes before updateGeometry, which looks up the first wired cell in it.
        chooseTopology(firstDragTopology(previous, next, columns > 1 && rows > 1, m_online, m_topology));
        updateGeometry();
    }
    // Names the corner the pointer is at, compared in scene axes without the grid's turn; equal
    // coordinates count as left and top.
    if (origin.x() >= m_mousePos.x())
        m_cornerCode = origin.y() >= m_mousePos.y() ? 3 : 6;
    else
        m_cornerCode = origin.y() >= m_mousePos.y() ? 9 : 12;
}

void GridArrayTool::pressAt(bool &outside)
{
    const Values v = values();
    // A handle wins over the interior, since the hover tolerance reaches inside the bounds and
    // both could match.
    if (m_cornerCode != 0) {
        m_mouseState = Resizing;
    } else if (boundsPolygon(v).containsPoint(m_mousePos, Qt::OddEvenFill)) {
        m_mouseState = Moving;
        // Keeps the grabbed point under the pointer; dragMove subtracts this offset again.
        m_pressOffset = m_mousePos - v.position;
    } else {
        outside = true;
    }
}

void GridArrayTool::dragMove()
{
    if (!m_scene)
        return;
    const QPointF position(number(P::XPosition), number(P::YPosition));
    QPointF delta = m_mousePos - m_pressOffset - position;
    m_scene->snapToGrid(position, delta);
    const bool alt = m_modifiers.testFlag(Qt::AltModifier);
    // Alt inverts the setting: it suspends snapping when that is on and enables it when off.
    // Fixtures are consulted only if the canvas edges have left an axis unsnapped.
    if (m_scene->fixtureSnapping != alt) {
        bool snappedX = false;
        bool snappedY = false;
        m_scene->snapToCanvas(m_outline.translated(delta), CanvasScenePrivate::AllEdges, delta, snappedX, snappedY);
        if (!(snappedX && snappedY))
            m_scene->snapToFixtures(m_outline.translated(delta), delta, snappedX, snappedY);
    }
    addTo(P::XPosition, delta.x());
    addTo(P::YPosition, delta.y());
    // The origin travels with the position, as both describe the same first layout and dragToSize
    // and initialise derive the position from it.
    addTo(P::XOrigin, delta.x());
    addTo(P::YOrigin, delta.y());
}

void GridArrayTool::dragResize()
{
    const Values v = values();
    const double w = m_templateSize.width();
    const double h = m_templateSize.height();
    const QRectF B = m_boundsRect.translated(v.position);
    // The pointer is turned back about the position, so that it can be compared with the upright
    // bounds.
    const QPointF G = rotatedAbout(m_mousePos, v.position, -v.arrayRotation);
    double dW = 0;
    double dH = 0;
    if (m_cornerCode & 8)
        dW = (G.x() - w / 2 - B.left()) - B.width();
    else if (m_cornerCode & 2)
        dW = -(w / 2 + G.x() - B.left());
    if (m_cornerCode & 4)
        dH = (G.y() - h / 2 - B.top()) - B.height();
    else if (m_cornerCode & 1)
        dH = -(h / 2 + G.y() - B.top());
    const double pitchX = w + v.gapX;
    const double pitchY = h + v.gapY;
    // A pitch of zero or less has no cell to add or take.
    const double stepX = pitchX > 0 ? std::ceil(dW / pitchX) : 0;
    const double stepY = pitchY > 0 ? std::ceil(dH / pitchY) : 0;
    const quint32 columns = clampedCount(double(v.columns) + stepX, 1);
    const quint32 rows = clampedCount(double(v.rows) + stepY, 1);
    if (columns == v.columns && rows == v.rows)
        return;
    // Growing at the left or top must move the position the other way to hold the opposite edge
    // still: from 3 to 4 columns at a pitch of 12 it goes back by 12. The clamped counts are used
    // rather than the steps, so a step cut short does not push the array along.
    QPointF shift((double(columns) - double(v.columns)) * pitchX, (double(rows) - double(v.rows)) * pitchY);
    if (!(m_cornerCode & 2))
        shift.setX(0);
    if (!(m_cornerCode & 1))
        shift.setY(0);
    shift = rotated(shift, v.arrayRotation);
    if (shift.x() != 0) {
        addTo(P::XPosition, -shift.x());
        addTo(P::XOrigin, -shift.x());
    }
    if (shift.y() != 0) {
        addTo(P::YPosition, -shift.y());
        addTo(P::YOrigin, -shift.y());
    }
    if (m_model) {
        m_model->setValue(P::Width, uint(columns));
        m_model->setValue(P::Height, uint(rows));
    }
}

void GridArrayTool::hover(QGraphicsSceneMouseEvent *event)
{
    const Values v = values();
    // Three screen pixels in scene units, so the edges are equally easy to grab at any zoom.
    const double Q = 3 * sceneUnitsPerScreenPixel(*event);
    const QRectF R = m_boundsRect.translated(v.position);
    const QPointF Pt = rotatedAbout(m_mousePos, v.position, -v.arrayRotation);
    int horizontal = 0;
    if (Pt.y() >= R.top() - Q && Pt.y() <= R.bottom() + Q) {
        // The right edge is tested before the left, and the bottom before the top, so those win
        // when the bounds are narrower than the tolerance.
        if (std::abs(Pt.x() - R.right()) <= Q)
            horizontal = 8;
        else if (std::abs(Pt.x() - R.left()) <= Q)
            horizontal = 2;
    }
    int vertical = 0;
    if (Pt.x() >= R.left() - Q && Pt.x() <= R.right() + Q) {
        if (std::abs(Pt.y() - R.bottom()) <= Q)
            vertical = 4;
        else if (std::abs(Pt.y() - R.top()) <= Q)
            vertical = 1;
    }
    // Near a corner both parts are set, for example 8 and 4 giving 12 for the bottom right, and a
    // drag then resizes both ways.
    m_cornerCode = horizontal | vertical;
    if (m_cornerCode != 0)
        showHoverHandle(event, HandleSize / (2 * m_levelOfDetail));
    else if (boundsPolygon(v).containsPoint(m_mousePos, Qt::OddEvenFill))
        showOverArray(event);
    else
        showOutside();
}

void GridArrayTool::paintPreview(QPainter &painter)
{
    const Values v = values();
    const double w = m_templateSize.width();
    const double h = m_templateSize.height();
    // From here on drawing is relative to the position and turned with the array, which is why
    // m_boundsRect is used as it stands and the circle at zero marks the pivot.
    painter.translate(v.position);
    painter.rotate(v.arrayRotation);
    QTransform fixtureTurn;
    fixtureTurn.rotate(v.fixtureRotation);
    const QPolygonF cell = fixtureTurn.map(QPolygonF(QRectF(0, 0, w, h)));
    painter.setPen(m_outlinePen);
    painter.setBrush(m_model && m_model->value(P::CapacityAvailable).toBool() ? m_validBrush : m_invalidBrush);
    const quint32 cells = limit();
    quint32 drawn = 0;
    ArrayTopologyIterator it(v.columns, v.rows, m_topology);
    // The limit is checked before the iterator advances, so huge counts in the model cannot make
    // painting run on past it.
    while (drawn < cells && it.next()) {
        ++drawn;
        painter.drawPolygon(cell.translated((v.gapX + w) * it.column(), (v.gapY + h) * it.row()));
    }
    painter.setPen(m_dashPen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_boundsRect);
    // Divided by the level of detail, the radius stays 10 pixels on screen at any zoom.
    const double radius = 10 / m_levelOfDetail;
    painter.drawEllipse(QPointF(0, 0), radius, radius);
}

double GridArrayTool::handleAngle()
{
    const double a = number(P::GridRotation);
    // Opposite edges and opposite corners share an angle. At a grid rotation of 30, the bottom
    // right corner, 12, gives 75, and so does the top left, 3; the left and right edges take the
    // rotation itself.
    switch (m_cornerCode) {
    case 1:
    case 4:
        return a + 90;
    case 3:
    case 12:
        return a + 45;
    case 6:
    case 9:
        return a + 135;
    default:
        return a;
    }
}

double GridArrayTool::arrowAngle(const Arrow &) const
{
    return number(P::GridRotation);
}
