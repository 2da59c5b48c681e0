#include "vortan_core/Triangle.h"

#include "vortan_core/Geometry.h"
#include "vortan_core/Log.h"

#include <algorithm>

Triangle::Triangle(const QPointF &a, const QPointF &b, const QPointF &c)
    : m_a(a),
      m_b(b),
      m_c(c),
      m_e1(b.y() - c.y(), c.x() - b.x()),
      m_e2(c.y() - a.y(), a.x() - c.x()),
      m_determinant((b.y() - c.y()) * (a.x() - c.x()) + (c.x() - b.x()) * (a.y() - c.y())),
      m_lower(std::min(m_determinant, 0.0)),
      m_upper(std::max(m_determinant, 0.0))
{ }

bool Triangle::contains(const QPointF &point) const
{
    const QPointF v = point - m_c;
    const double l1 = QPointF::dotProduct(v, m_e1);
    const double l2 = QPointF::dotProduct(v, m_e2);
    const double l3 = m_determinant - l1 - l2;
    auto within = [this](double l) { return l >= m_lower && l <= m_upper; };
    return within(l1) && within(l2) && within(l3);
}

QPointF Triangle::closestPoint(const QPointF &point) const
{
    if (contains(point))
        return point;
    const SegmentPoint edges[3] = {
        closestPointOnSegment(point, m_a, m_b),
        closestPointOnSegment(point, m_b, m_c),
        closestPointOnSegment(point, m_c, m_a),
    };
    const SegmentPoint *best = &edges[0];
    for (const SegmentPoint &edge : edges)
        if (edge.distance < best->distance)
            best = &edge;
    return best->point;
}

const QPointF &Triangle::vertex(int index) const
{
    switch (index) {
    case 0:
        return m_a;
    case 1:
        return m_b;
    case 2:
        return m_c;
    }
    // Reported under the triangle's historic source name, which the crash reports carry.
    reportFatalError("index must be between 0 and 2 inclusive", __LINE__, "src/vortan_core/math/triangle");
}
