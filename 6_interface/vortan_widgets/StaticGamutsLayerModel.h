#pragma once
// A gamut layer model of fixed polygons that its creator fills in directly (and whose default
// brush and pen it sets). The names are kept with the polygons but not shown. Main thread only.

#include "vortan_widgets/GamutTrianglesLayerModel.h"

#include <QList>

class StaticGamutsLayerModel : public GamutTrianglesLayerModel
{
    Q_OBJECT

public:
    struct Entry
    {
        QString name;
        QPolygonF polygon;
    };

    using GamutTrianglesLayerModel::GamutTrianglesLayerModel;

    size_t count() const override { return size_t(entries.size()); }
    // An empty polygon for an index beyond the entries.
    QPolygonF polygon(size_t index) const override;

    void setDefaultBrush(const QBrush &brush) { m_defaultBrush = brush; }
    void setDefaultPen(const QPen &pen) { m_defaultPen = pen; }

    QList<Entry> entries;
};
