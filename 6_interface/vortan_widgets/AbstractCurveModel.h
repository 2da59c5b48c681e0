#pragma once
// The curves of a curve editor as its views read them: a number of spline curves, each with the
// colour and pen style it is drawn in, and signals when the count or one curve changes. The
// colour curves model holds five (white, red, green, blue, then a dashed grey one). The view edits
// one curve through addPoint, movePoint and removePoint; a model that offers no editing keeps
// their read-only defaults (nothing added, moved or removed). A model emits curveChanged inside
// the call that changed the curve, so a view sees the new points as soon as the call returns.
// Main thread.

#include "vortan_core/CubicSplineCurve.h"

#include <QColor>
#include <QObject>
#include <QPointF>

class AbstractCurveModel : public QObject
{
    Q_OBJECT

public:
    explicit AbstractCurveModel(QObject *parent = nullptr) : QObject(parent) { }

    virtual unsigned curveCount() const = 0;
    // Index below curveCount.
    virtual CubicSplineCurve curve(unsigned index) const = 0;
    virtual QColor curveColour(unsigned index) const = 0;
    // A solid line for the model's curves, no pen beyond them.
    virtual Qt::PenStyle curvePenStyle(unsigned index) const
    {
        return index < curveCount() ? Qt::SolidLine : Qt::NoPen;
    }
    // The index of the point added at the position (in curve coordinates, 0 to 1), or -1.
    virtual int addPoint(unsigned curve, const QPointF &position)
    {
        Q_UNUSED(curve);
        Q_UNUSED(position);
        return -1;
    }
    virtual void movePoint(unsigned curve, unsigned point, const QPointF &position)
    {
        Q_UNUSED(curve);
        Q_UNUSED(point);
        Q_UNUSED(position);
    }
    // Whether the model took the removal.
    virtual bool removePoint(unsigned curve, unsigned point)
    {
        Q_UNUSED(curve);
        Q_UNUSED(point);
        return false;
    }

signals:
    void curveCountChanged(unsigned count);
    void curveChanged(unsigned index);
};
