/*
 * Supplies the fallback colour, so that subclasses must implement only count and position.
 */
#include "vortan_widgets/PointCloudLayerModel.h"

QColor PointCloudLayerModel::colour(size_t) const
{
    return QColor();
}
