#pragma once
// The model behind a chromaticity chart layer of gamut triangles: how many, the corners of each
// (CIE 1931 x, y; the layer draws the polygon closed), its fill and outline, and a per-triangle
// value that the calibration layer does not use. The layer item repaints on both signals. The
// base has a default brush and pen. Main thread only.

#include <QBrush>
#include <QObject>
#include <QPen>
#include <QPolygonF>
#include <QVariant>

#include <cstddef>

class GamutTrianglesLayerModel : public QObject
{
    Q_OBJECT

public:
    explicit GamutTrianglesLayerModel(QObject *parent = nullptr);

    virtual size_t triangleCount() const = 0;
    // Invalid by default.
    virtual QVariant triangleValue(size_t index) const;
    virtual QBrush triangleBrush(size_t index) const;
    virtual QPen trianglePen(size_t index) const;
    virtual QPolygonF triangle(size_t index) const = 0;

    const QBrush &defaultBrush() const { return m_defaultBrush; }
    const QPen &defaultPen() const { return m_defaultPen; }

signals:
    void triangleCountChanged();
    void triangleDataChanged();

protected:
    QBrush m_defaultBrush;
    QPen m_defaultPen;
};
