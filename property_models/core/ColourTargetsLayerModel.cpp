/*
 * Defaults for a subclass that supplies only target count and positions: all targets look alike
 * and are enabled, yet stay put until requestTargetMove is overridden too.
 */
#include "property_models/core/ColourTargetsLayerModel.h"

ColourTargetsLayerModel::ColourTargetsLayerModel(QObject *parent) : QObject(parent) { }

bool ColourTargetsLayerModel::requestTargetMove(size_t, const QPointF &)
{
    return false;
}

void ColourTargetsLayerModel::targetPressed(size_t, bool) { }

QBrush ColourTargetsLayerModel::targetBrush(size_t) const
{
    return m_defaultBrush;
}

QPen ColourTargetsLayerModel::targetPen(size_t) const
{
    return m_defaultPen;
}

bool ColourTargetsLayerModel::isTargetEnabled(size_t) const
{
    return true;
}
