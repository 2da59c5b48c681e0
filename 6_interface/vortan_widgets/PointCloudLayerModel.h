#pragma once
// The model behind a chromaticity chart layer of coloured dots (measured points): how many, where
// each sits (CIE 1931 x, y) and its colour. The layer item repaints on both signals. A model that
// does not give colours leaves them invalid. Main thread only.

#include <QColor>
#include <QObject>
#include <QPointF>

#include <cstddef>

class PointCloudLayerModel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual size_t count() const = 0;
    // Invalid by default.
    virtual QColor colour(size_t index) const;
    virtual QPointF position(size_t index) const = 0;

signals:
    void pointCountChanged();
    void pointDataChanged();
};
