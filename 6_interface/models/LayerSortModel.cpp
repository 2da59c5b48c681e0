/*
 * Sorts rows by an order value that is looked up in the archive for each comparison, through the
 * object id the source row carries. lessThan defines the ascending order, and the constructor asks
 * for the descending one, so a layer with value 7 stands above one with value 3.
 */
#include "models/LayerSortModel.h"

#include "models/CommittedObjects.h"

#include "appengine/object_models/ArchiveObjectModel.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <optional>

namespace {

// The order value of the row's committed layer; none for an invalid index or a missing layer.
std::optional<qint32> orderOf(const QModelIndex &index)
{
    if (!index.isValid())
        return std::nullopt;
    bool ok = false;
    const uint layerId = index.data(ArchiveObjectModel::ObjectIdRole).toUInt(&ok);
    if (!ok)
        return std::nullopt;
    const Archive::ConstObjectPtr object = ItemModels::committedObject(LAYER_ARRAY_ID, layerId);
    const auto *layer = object.as<Layer>();
    if (!layer)
        return std::nullopt;
    return layer->index;
}

} // namespace

LayerSortModel::LayerSortModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    sort(0, Qt::DescendingOrder);
}

bool LayerSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const std::optional<qint32> leftOrder = orderOf(left);
    const std::optional<qint32> rightOrder = orderOf(right);
    // A missing value is less than a present one, and two missing values are equal because
    // has_value is then false.
    if (!leftOrder)
        return rightOrder.has_value();
    if (!rightOrder)
        return false;
    return *leftOrder < *rightOrder;
}
