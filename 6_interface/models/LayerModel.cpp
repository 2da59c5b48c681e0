/*
 * Lists the layers by handing rows of id and name to the base class, in full on reload and step by
 * step on array changes. Names are read from committed layers, so an edit shows only after its
 * change has been committed.
 */
#include "models/LayerModel.h"

#include "models/CommittedObjects.h"
#include "models/CommittedRows.h"

#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"

LayerModel::LayerModel(QObject *parent) : ArchiveObjectModel(parent) { }

void LayerModel::reload()
{
    std::vector<Row> rows;
    ItemModels::appendCommittedRows<Layer>(rows, LAYER_ARRAY_ID,
                                           [](const Layer &layer, Archive::ObjectId) { return layer.name; });
    reloadRows(std::move(rows));
}

void LayerModel::onLayerArrayChange(const Archive::ArrayChangeSignal &signal)
{
    if (!signal.changes)
        return;
    handleArrayChange(*signal.changes, &LayerModel::layerName);
}

void LayerModel::clear()
{
    clearRows();
}

QVariant LayerModel::data(const QModelIndex &index, int role) const
{
    // The base is asked for the display text, so an editor opens with the same name the row shows.
    if (role == Qt::EditRole)
        return ArchiveObjectModel::data(index, Qt::DisplayRole);
    return ArchiveObjectModel::data(index, role);
}

QString LayerModel::layerName(Archive::ObjectId layerId)
{
    const Archive::ConstObjectPtr object = ItemModels::committedObject(LAYER_ARRAY_ID, layerId);
    const auto *layer = object.as<Layer>();
    return layer ? layer->name : QString();
}
