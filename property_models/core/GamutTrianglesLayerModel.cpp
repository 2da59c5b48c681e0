/*
 * Defaults that ignore the index, so triangles share one brush and pen until a subclass overrides
 * triangleBrush or trianglePen.
 */
#include "property_models/core/GamutTrianglesLayerModel.h"

GamutTrianglesLayerModel::GamutTrianglesLayerModel(QObject *parent) : QObject(parent) { }

QVariant GamutTrianglesLayerModel::triangleValue(size_t) const
{
    return QVariant();
}

QBrush GamutTrianglesLayerModel::triangleBrush(size_t) const
{
    return m_defaultBrush;
}

QPen GamutTrianglesLayerModel::trianglePen(size_t) const
{
    return m_defaultPen;
}
