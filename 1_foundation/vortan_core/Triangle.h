#pragma once
// A triangle of three corners with a containment test (points on the edges are inside; either
// corner order works) and a closest-point query. The terms of the barycentric test are computed
// once, at construction. A plain value type.

#include <QPointF>

class Triangle
{
public:
    Triangle() = default;
    Triangle(const QPointF &a, const QPointF &b, const QPointF &c);

    bool contains(const QPointF &point) const;
    // The point itself when contained, else the closest point on the edges a-b, b-c, c-a (the
    // earlier edge on a tie).
    QPointF closestPoint(const QPointF &point) const;
    // Corner 0, 1 or 2 (a, b, c); any other index ends the program with a fatal report.
    const QPointF &vertex(int index) const;

private:
    QPointF m_a, m_b, m_c;
    QPointF m_e1, m_e2;
    double m_determinant = 0.0;
    double m_lower = 0.0;
    double m_upper = 0.0;
};
