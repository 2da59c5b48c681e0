#pragma once
// The curves of a curve editor as its views read them: a number of spline curves, each with the
// colour and pen style it is drawn in, and signals when the count or one curve changes. The
// colour curves model holds five (white, red, green, blue, then a dashed grey one). Main thread.

#include "vortan_core/CubicSplineCurve.h"

#include <QColor>
#include <QObject>

class AbstractCurveModel : public QObject
{
    Q_OBJECT

public:
    explicit AbstractCurveModel(QObject *parent = nullptr) : QObject(parent) { }

    virtual unsigned curveCount() const = 0;
    // Index below curveCount.
    virtual CubicSplineCurve curve(unsigned index) const = 0;
    virtual QColor curveColour(unsigned index) const = 0;
    virtual Qt::PenStyle curvePenStyle(unsigned index) const = 0;

signals:
    void curveCountChanged(unsigned count);
    void curveChanged(unsigned index);
};
