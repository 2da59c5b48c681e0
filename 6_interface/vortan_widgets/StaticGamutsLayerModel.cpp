#include "vortan_widgets/StaticGamutsLayerModel.h"

QPolygonF StaticGamutsLayerModel::polygon(size_t index) const
{
    return index < size_t(entries.size()) ? entries[int(index)].polygon : QPolygonF();
}
