/*
 * Gives a targets model its defaults, the same look for every index and no reaction to the mouse,
 * so that a subclass has to supply only count and position.
 */
#include "vortan_widgets/ColourTargetsLayerModel.h"

ColourTargetsLayerModel::ColourTargetsLayerModel(QObject *parent)
    : QObject(parent),
      m_defaultBrush(QColor::fromRgba64(0xFFFF, 0xFFFF, 0xFFFF, 0x8080), Qt::SolidPattern),
      m_defaultPen(QBrush(Qt::white), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
{ }

bool ColourTargetsLayerModel::moveTarget(size_t, const QPointF &)
{
    return false;
}

void ColourTargetsLayerModel::setTargetPressed(size_t, bool) { }

QBrush ColourTargetsLayerModel::brush(size_t) const
{
    return m_defaultBrush;
}

QPen ColourTargetsLayerModel::pen(size_t) const
{
    return m_defaultPen;
}

bool ColourTargetsLayerModel::isMovable(size_t) const
{
    // This only allows a drag to start; each step still needs moveTarget to accept it.
    return true;
}
