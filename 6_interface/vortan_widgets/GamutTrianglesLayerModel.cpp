/*
 * Gives gamut models their defaults: one brush and one pen for every index, which subclasses
 * change through the protected members or by overriding.
 */
#include "vortan_widgets/GamutTrianglesLayerModel.h"

GamutTrianglesLayerModel::GamutTrianglesLayerModel(QObject *parent)
    : QObject(parent),
      m_defaultBrush(Qt::NoBrush),
      m_defaultPen(QBrush(Qt::white), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
{ }

QString GamutTrianglesLayerModel::text(size_t) const
{
    return QString();
}

QBrush GamutTrianglesLayerModel::brush(size_t) const
{
    return m_defaultBrush;
}

QPen GamutTrianglesLayerModel::pen(size_t) const
{
    return m_defaultPen;
}
