/*
 * Lays out, wires and previews fixtures on evenly spaced spokes, with each cell addressed as spoke
 * (column) and ring (row). The counts, gaps and rotations are read afresh from the property model,
 * and cellCentre turns a cell into a point for both the wiring walk and the preview, so the two
 * agree. updateGeometry supplies the bounding area and the point where the chain starts, and
 * updateWiringPath the point where it ends. Angles are summed in degrees, and positions go through
 * radians and onRay.
 */
#include "widgets/canvas/RadialArrayTool.h"

#include "widgets/canvas/ArrayToolGeometry.h"

#include "appengine/tools/ArrayToolPropertyModel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace ArrayToolGeometry;
using P = ArrayToolPropertyModel;

RadialArrayTool::RadialArrayTool(ArrayToolPropertyModel *model, CanvasScenePrivate *scene)
    : CircleArrayTool(model, scene, 2, ArrayTopology::NoRadialTopology)
{ }

quint32 RadialArrayTool::fixtureCount() const
{
    // A spoke count of 2^31 or more turns negative as a qint32 and yields no fixtures.
    const quint32 spokes = count(P::Width);
    if (qint32(spokes) < 0)
        return 0;
    return cappedProduct(spokes, count(P::Height), limit());
}

quint32 RadialArrayTool::chainLength() const
{
    // With 12 spokes of 3 fixtures, and a limit above both results, spoke wiring gives one chain
    // of 36 while ring wiring gives chains of 12.
    switch (m_topology) {
    case ArrayTopology::NoRadialTopology:
        return 1;
    case ArrayTopology::RadialInward:
    case ArrayTopology::RadialOutward:
        return cappedProduct(count(P::Width), count(P::Height), limit());
    case ArrayTopology::RadialClockwise:
    case ArrayTopology::RadialAnticlockwise:
        return std::min(count(P::Width), limit());
    default:
        return fixtureCount();
    }
}

double RadialArrayTool::ringDistance(int ring) const
{
    // Converted to double first, so the subtraction below cannot wrap as unsigned. With 3 rings,
    // height 20, gap 10 and radius 100, ring 0 lies at 2 * 30 + 100 = 160 and ring 2 at 100.
    const double k = double(count(P::Height));
    return (k - double(ring) - 1) * (number(P::VSpace) + m_templateSize.height()) + radius();
}

QPointF RadialArrayTool::cellCentre(int spoke, int ring) const
{
    const quint32 s = count(P::Width);
    // The zero step avoids dividing by zero when there are no spokes.
    const double step = s > 0 ? 2 * Pi / double(s) : 0.0;
    return onRay(ringDistance(ring), radians(number(P::GridRotation)) + double(spoke) * step);
}

void RadialArrayTool::dragToSize()
{
    sizeRingFromDrag();
    chooseTopology(ArrayTopology::NoRadialTopology);
}

void RadialArrayTool::updateGeometry()
{
    if (!hasGraphicsScene())
        return;
    const double m = std::max(m_templateSize.width(), m_templateSize.height());
    const double k = double(count(P::Height));
    // Uses the template's larger side because fixtures turn with their spoke. Radius 100, 3 rings,
    // gap 10 and a 30 by 20 template give 100 + 20 + 90 = 210, a square 420 wide.
    const double half = radius() + (k - 1) * number(P::VSpace) + k * m;
    const QPointF c = centre();
    const QRectF area = QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half).normalized();
    int firstRing = 0;
    if (m_topology != ArrayTopology::NoRadialTopology) {
        ArrayTopologyIterator first(count(P::Width), count(P::Height), m_topology);
        if (first.next())
            firstRing = first.row();
    }
    const double a = number(P::GridRotation);
    QPointF end = onRay(ringDistance(firstRing), radians(a));
    // Edge links start at the fixture's negative x edge; updateWiringPath ends at the opposite
    // one.
    if (m_edgeLinks)
        end += rotated(QPointF(-m_templateSize.width() / 2, 0), a + number(P::FixtureRotation));
    finishGeometry(area, end);
}

QPointF RadialArrayTool::updateWiringPath()
{
    m_wiringPath = QPainterPath();
    m_arrows.clear();
    const quint32 s = count(P::Width);
    const quint32 k = count(P::Height);
    int endSpoke = 0;
    int endRing = 0;
    if (m_topology != ArrayTopology::NoRadialTopology) {
        const bool rings =
            m_topology == ArrayTopology::RadialClockwise || m_topology == ArrayTopology::RadialAnticlockwise;
        const WalkEnd walked = walkWiring(s, k, [this](int spoke, int ring) { return cellCentre(spoke, ring); });
        // Around the rings the next array joins the first ring's last fixture.
        endSpoke = rings ? walked.firstChainColumn : walked.column;
        endRing = rings ? walked.firstChainRow : walked.row;
    }
    QPointF end = cellCentre(endSpoke, endRing);
    // Turned by the end spoke's own angle as well, since the chain may finish away from spoke 0;
    // the test on s guards the division.
    if (m_edgeLinks && s > 0)
        end += rotated(QPointF(m_templateSize.width() / 2, 0),
                       360.0 * endSpoke / double(s) + number(P::GridRotation) + number(P::FixtureRotation));
    m_chainEnd = end;
    m_wiringDirty = false;
    return m_chainEnd;
}

void RadialArrayTool::paintPreview(QPainter &painter)
{
    paintGuides(painter);
    painter.setPen(m_outlinePen);
    painter.setBrush(m_model && m_model->value(P::CapacityAvailable).toBool() ? m_validBrush : m_invalidBrush);
    const quint32 s = count(P::Width);
    const double a = number(P::GridRotation);
    const double f = number(P::FixtureRotation);
    const quint32 cells = limit();
    quint32 drawn = 0;
    ArrayTopologyIterator it(s, count(P::Height), m_topology);
    // The limit is tested before the iterator advances, so oversized counts cannot draw more than
    // limit() fixtures.
    while (drawn < cells && it.next()) {
        ++drawn;
        paintFixture(painter, cellCentre(it.column(), it.row()), double(it.column()) * 360.0 / double(s) + a + f);
    }
}

double RadialArrayTool::arrowAngle(const Arrow &arrow) const
{
    const double s = double(std::max<quint32>(count(P::Width), 1));
    const double a = number(P::GridRotation);
    switch (m_topology) {
    case ArrayTopology::RadialInward:
    case ArrayTopology::RadialOutward: {
        const QPointF c = centre();
        const double dy = arrow.y - c.y();
        // A level arrow is handled apart, as dy would divide by zero. Right of the centre gives
        // -90, and just above or below that the formula tends to 270 or -90, the same heading.
        const double turn = dy == 0 ? (arrow.x > c.x() ? 90.0 : -90.0) : std::atan((arrow.x - c.x()) / dy) * 180.0 / Pi;
        return (c.y() > arrow.y ? 180.0 : 0.0) - turn;
    }
    case ArrayTopology::RadialClockwise:
        return 180.0 / s + a;
    default:
        return a - 180.0 / s;
    }
}

int RadialArrayTool::arrowDirection(const Arrow &arrow) const
{
    switch (m_topology) {
    case ArrayTopology::RadialInward:
        return 1;
    case ArrayTopology::RadialOutward:
        return 2;
    case ArrayTopology::RadialClockwise:
        return 4;
    case ArrayTopology::RadialAnticlockwise:
        return 3;
    default:
        return arrow.direction;
    }
}
