#pragma once
// The model behind a chromaticity chart layer of gamut polygons (usually triangles of colour
// spaces and calibration states): how many, the corners of each (CIE 1931 x, y; the layer fills
// and outlines the polygon closed), a text per polygon that the layer does not show, and the fill
// and outline of each. The layer item repaints on both signals. The base's brush is none and its
// pen a cosmetic solid white line. Main thread only.

#include <QBrush>
#include <QObject>
#include <QPen>
#include <QPolygonF>
#include <QString>

#include <cstddef>

class GamutTrianglesLayerModel : public QObject
{
    Q_OBJECT

public:
    explicit GamutTrianglesLayerModel(QObject *parent = nullptr);

    virtual size_t count() const = 0;
    // Empty by default.
    virtual QString text(size_t index) const;
    virtual QBrush brush(size_t index) const;
    virtual QPen pen(size_t index) const;
    virtual QPolygonF polygon(size_t index) const = 0;

    const QBrush &defaultBrush() const { return m_defaultBrush; }
    const QPen &defaultPen() const { return m_defaultPen; }

signals:
    void triangleCountChanged();
    void triangleDataChanged();

protected:
    QBrush m_defaultBrush;
    QPen m_defaultPen;
};
