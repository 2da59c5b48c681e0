#include "vortan_widgets/SplineCurvePath.h"

QPainterPath splineCurvePath(const AbstractSplineCurve &curve, const QRect &rect)
{
    QPainterPath path;
    if (rect.right() < rect.left() || rect.bottom() < rect.top())
        return path;
    const int w = rect.right() - rect.left() + 1;
    const int h = rect.bottom() - rect.top() + 1;
    for (int x = rect.left(); x <= rect.right(); ++x) {
        const double v = curve.valueAt(double(x - rect.left()) / w);
        const double f = v > 1 ? 0 : v > 0 ? 1 - v : 1;
        const QPointF point(x, rect.top() + h * f);
        if (x == rect.left())
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    return path;
}
