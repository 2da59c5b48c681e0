/*
 * Spreads fixtures evenly on a circle and lets the pointer size, move and reshape it. The ring
 * lives in the property model: centre, radius, count and rotations are read from it on each call,
 * and the drag methods write their results back. pressAt turns a press into a mouse state and
 * stores its offset from the centre in m_pressOffset, which dragMove and dragResize measure
 * against. Wiring and preview place their points through onRay, so they agree.
 */
#include "widgets/canvas/CircleArrayTool.h"

#include "widgets/canvas/ArrayToolGeometry.h"
#include "widgets/canvas/CanvasScenePrivate.h"

#include "appengine/tools/ArrayToolPropertyModel.h"

#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace ArrayToolGeometry;
using P = ArrayToolPropertyModel;

CircleArrayTool::CircleArrayTool(ArrayToolPropertyModel *model, CanvasScenePrivate *scene)
    : CircleArrayTool(model, scene, 1, ArrayTopology::NoCircleTopology)
{ }

// shape picks the signal that drives setTopology: 1 follows the circle topology, another value the
// radial one. Without a model nothing is connected and m_maxRadius stays 0.
CircleArrayTool::CircleArrayTool(ArrayToolPropertyModel *model, CanvasScenePrivate *scene, int shape,
                                 ArrayTopology noWiring)
    : CanvasArrayTool(model, scene)
{
    if (m_model) {
        m_maxRadius = m_model->canvasWidth();
        connect(m_model,
                shape == 1 ? &ArrayToolPropertyModel::circleTopologyChanged
                           : &ArrayToolPropertyModel::radialTopologyChanged,
                this, &CanvasArrayTool::setTopology);
    }
    announceShape(shape, noWiring);
}

QPointF CircleArrayTool::centre() const
{
    return QPointF(number(P::XPosition), number(P::YPosition));
}

double CircleArrayTool::radius() const
{
    return number(P::Radius);
}

// y grows downward on the canvas, hence the minus: distance 100 gives an offset of (0, -100) at
// angle 0 and (100, 0) after a quarter turn.
QPointF CircleArrayTool::onRay(double distance, double angle) const
{
    return centre() + QPointF(distance * std::sin(angle), -distance * std::cos(angle));
}

void CircleArrayTool::initialise()
{
    if (m_model) {
        updateTemplateMetrics(m_model->value(P::TemplateKey).value<FixTemplateKey>());
        m_model->setValue(P::XPosition, number(P::XOrigin));
        m_model->setValue(P::YPosition, number(P::YOrigin));
    }
    updateGeometry();
}

quint32 CircleArrayTool::fixtureCount() const
{
    const quint32 n = count(P::Width);
    // A count with the top bit set is a negative number read as unsigned, for example -1 as
    // 4294967295. It yields no fixtures instead of being cut to the limit.
    if (qint32(n) < 0)
        return 0;
    return std::min(n, limit());
}

quint32 CircleArrayTool::chainLength() const
{
    return m_topology == ArrayTopology::NoCircleTopology ? 1 : fixtureCount();
}

bool CircleArrayTool::contains(const QPointF &point) const
{
    // The band around the ring is for resizing and is left out: radius 100 at level of detail 2
    // has a margin of 5, so points nearer than 95 count. The half side keeps a very small ring
    // hittable.
    const double d = QLineF(centre(), point).length();
    return d < radius() - margin() || d < m_templateMinSide / 2;
}

// outside is only ever set to true, so the caller must pass it in as false. The ring band is
// tested first and wins over moving where a small ring's band reaches the centre.
void CircleArrayTool::pressAt(bool &outside)
{
    m_pressOffset = m_mousePos - centre();
    const double d = std::hypot(m_pressOffset.x(), m_pressOffset.y());
    const double r = radius();
    if (d > r - margin() && d < r + margin())
        m_mouseState = Resizing;
    else if (d < r - margin() || d < std::min(m_templateSize.width(), m_templateSize.height()) / 2)
        m_mouseState = Moving;
    else
        outside = true;
}

void CircleArrayTool::dragMove()
{
    if (!m_scene)
        return;
    const QPointF c = centre();
    // The centre is read anew on each step, so delta is just what is still missing: centre x 100,
    // pressed at 110, pointer now at 130 gives 130 - 10 - 100 = 20.
    QPointF delta = m_mousePos - m_pressOffset - c;
    m_scene->snapToGrid(c, delta);
    addTo(P::XPosition, delta.x());
    addTo(P::YPosition, delta.y());
    addTo(P::XOrigin, delta.x());
    addTo(P::YOrigin, delta.y());
}

void CircleArrayTool::sizeRingFromDrag()
{
    // Measured from the origin and capped: with m_maxRadius 500 a drag of 620 gives 500, and the
    // count is then derived from the capped radius.
    const double d = QLineF(QPointF(number(P::XOrigin), number(P::YOrigin)), m_mousePos).length();
    const double r = m_maxRadius > d ? d : m_maxRadius;
    if (!m_model)
        return;
    m_model->setValue(P::Radius, r);
    m_model->setValue(P::Width, ringCount(m_templateSize, r));
}

void CircleArrayTool::dragToSize()
{
    sizeRingFromDrag();
    chooseTopology(ArrayTopology::NoCircleTopology);
}

void CircleArrayTool::dragResize()
{
    const QPointF c = centre();
    // B is the pointer's distance at the previous step, D its distance now. The radius changes by
    // their difference, so grabbing the ring slightly off its line causes no jump.
    const double B = std::hypot(m_pressOffset.x(), m_pressOffset.y());
    const double D = QLineF(c, m_mousePos).length();
    const double F = m_model ? m_model->naturalRadius() : 0.0;
    const double r = radius();
    double next = 0;
    if (B > m_maxRadius) {
        next = m_maxRadius;
    } else if (B <= r - margin()) {
        next = F;
    } else if (r > m_maxRadius) {
        next = m_maxRadius;
    } else {
        const double G = D - B + r;
        // Radius 100, B 103 and D 110 give G = 107; with F = 106.5 the window runs from 105.435 to
        // 107.565, so the radius becomes 106.5.
        next = G >= 0.99 * F && G <= 1.01 * F ? F : G;
    }
    if (m_model)
        m_model->setValue(P::Radius, next);
    // The next step adds only the pointer's radial movement from here, even before a repaint.
    m_pressOffset = m_mousePos - c;
}

void CircleArrayTool::hover(QGraphicsSceneMouseEvent *event)
{
    m_pressOffset = m_mousePos - centre();
    const double d = std::hypot(m_pressOffset.x(), m_pressOffset.y());
    const double r = radius();
    if (d > r - margin() && d < r + margin())
        showHoverHandle(event, HandleSize / m_levelOfDetail);
    else if (d < r - margin() || d < m_templateMinSide / 2)
        showOverArray(event);
    else
        showOutside();
}

void CircleArrayTool::updateGeometry()
{
    if (!hasGraphicsScene())
        return;
    const double m = std::max(m_templateSize.width(), m_templateSize.height());
    const QPointF c = centre();
    const double r = radius();
    // Twice the longer template side is added all round, so fixtures centred on the ring fit at
    // any rotation: radius 100 and side 10 give a square of 240.
    const QRectF area = QRectF(c.x() - r - 2 * m, c.y() - r - 2 * m, 2 * r + 4 * m, 2 * r + 4 * m).normalized();
    const double a = number(P::GridRotation);
    QPointF end = onRay(r, radians(a));
    if (m_edgeLinks)
        end += rotated(QPointF(-m_templateSize.width() / 2, 0), a + number(P::FixtureRotation));
    finishGeometry(area, end);
}

QPointF CircleArrayTool::updateWiringPath()
{
    m_wiringPath = QPainterPath();
    m_arrows.clear();
    const quint32 n = count(P::Width);
    const quint32 drawn = fixtureCount();
    const double a = number(P::GridRotation);
    const double a0 = radians(a);
    // The step uses the full count, not the drawn one: a ring of 12 cut to 5 fixtures keeps its 30
    // degree spacing and leaves the rest open.
    const double step = n > 0 ? 2 * Pi / double(n) : 0.0;
    const double r = radius();
    const auto at = [&](qint64 i) { return onRay(r, a0 + double(i) * step); };
    m_wiringPath.moveTo(at(0));
    // Counted here: the path drops the first line, which has no length.
    quint32 lines = 0;
    if (m_topology == ArrayTopology::CircleClockwise) {
        for (; lines < drawn; ++lines)
            m_wiringPath.lineTo(at(lines));
    } else if (m_topology == ArrayTopology::CircleAnticlockwise) {
        for (; lines < drawn; ++lines)
            m_wiringPath.lineTo(at(qint64(n) - lines));
    }
    const bool clockwise = m_topology == ArrayTopology::CircleClockwise;
    if (lines == 1) {
        const QPointF p = at(0);
        m_arrows.push_back(Arrow{p.x(), p.y(), clockwise ? 4 : 3});
    } else if (lines > 1) {
        const QPointF middle = (at(0) + at(clockwise ? 1 : -1)) / 2;
        m_arrows.push_back(Arrow{middle.x(), middle.y(), clockwise ? 4 : 3});
    }
    // The chain's last fixture; with fewer drawn than the ring holds, the last one drawn.
    qint64 k = 0;
    // Anticlockwise with n = 12 and 5 drawn visits 0, 11, 10, 9, 8, and the formula gives (12 - 5
    // + 1) % 12 = 8. With one drawn, the remainder turns 12 back into 0.
    if (m_topology == ArrayTopology::CircleAnticlockwise)
        k = drawn > 0 && n > 0 ? (qint64(n) - qint64(drawn) + 1) % qint64(n) : 0;
    else if (m_topology != ArrayTopology::NoCircleTopology)
        k = drawn > 0 ? qint64(drawn) - 1 : 0;
    QPointF end = at(k);
    if (m_edgeLinks && n > 0)
        end += rotated(QPointF(m_templateSize.width() / 2, 0),
                       360.0 * double(k) / double(n) + a + number(P::FixtureRotation));
    m_chainEnd = end;
    m_wiringDirty = false;
    return m_chainEnd;
}

void CircleArrayTool::paintGuides(QPainter &painter) const
{
    const double lod = m_levelOfDetail;
    const QPointF c = centre();
    const double a = number(P::GridRotation);
    painter.save();
    painter.translate(c);
    painter.setBrush(m_invalidBrush);
    painter.setPen(QPen());
    painter.drawRect(QRectF(-10 / lod, -0.5 / lod, 20 / lod, 1 / lod));
    painter.drawRect(QRectF(-0.5 / lod, -10 / lod, 1 / lod, 20 / lod));
    // The translation must be undone here, because the ellipse below takes its centre in scene
    // coordinates.
    painter.restore();
    painter.setPen(m_dashPen);
    painter.setBrush(Qt::NoBrush);
    const double r = radius();
    painter.drawEllipse(c, r, r);
    painter.save();
    painter.translate(onRay(r, radians(a)));
    painter.rotate(a);
    painter.drawRect(QRectF(-0.5 / lod, -10 / lod, 1 / lod, 20 / lod));
    painter.restore();
}

void CircleArrayTool::paintFixture(QPainter &painter, const QPointF &at, double degrees) const
{
    painter.save();
    painter.translate(at);
    painter.rotate(degrees);
    const double w = m_templateSize.width();
    const double h = m_templateSize.height();
    painter.drawRect(QRectF(-w / 2, -h / 2, w, h));
    painter.restore();
}

void CircleArrayTool::paintPreview(QPainter &painter)
{
    paintGuides(painter);
    // Set after paintGuides, which leaves its dashed pen and no brush on the painter.
    painter.setPen(m_outlinePen);
    painter.setBrush(m_model && m_model->value(P::CapacityAvailable).toBool() ? m_validBrush : m_invalidBrush);
    const quint32 n = count(P::Width);
    const quint32 drawn = fixtureCount();
    const double a = number(P::GridRotation);
    const double f = number(P::FixtureRotation);
    const double step = n > 0 ? 2 * Pi / double(n) : 0.0;
    const double r = radius();
    for (quint32 i = 0; i < drawn; ++i)
        paintFixture(painter, onRay(r, radians(a) + double(i) * step), double(i) * 360.0 / double(n) + a + f);
}

double CircleArrayTool::handleAngle()
{
    m_pressOffset = m_handlePos - centre();
    // A vertical offset would divide by zero. Otherwise the angle lies between -90 and 90 degrees,
    // the same for opposite sides: (10, 10) and (-10, -10) both give 45.
    if (m_pressOffset.x() == 0)
        return m_pressOffset.y() == 0 ? 0.0 : 90.0;
    return std::atan(m_pressOffset.y() / m_pressOffset.x()) * 180.0 / Pi;
}

double CircleArrayTool::arrowAngle(const Arrow &) const
{
    // The link from fixture 0 to its neighbour is square to the ray half a step on, so the arrow
    // turns by half a step: 22.5 degrees for 8 fixtures.
    const quint32 n = std::max<quint32>(count(P::Width), 1);
    const double a = number(P::GridRotation);
    return m_topology == ArrayTopology::CircleClockwise ? 180.0 / double(n) + a : a - 180.0 / double(n);
}
