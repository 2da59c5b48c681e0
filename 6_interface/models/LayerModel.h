#pragma once
// The project's layers (layer array 10) as a flat list, one row per layer in array order with its
// name exactly as stored (an empty name stays empty), also under Qt::EditRole so that an editor
// starts from it. The layer list's property model drives it: reload when a project has opened,
// onLayerArrayChange for every committed change of the array, clear when the project closes.
// Sorting and the current-layer marker are the proxies' (LayerSortModel, LayerProxyModel).
//
// Main thread only.

#include "appengine/object_models/ArchiveObjectModel.h"

#include "archive/ArrayChangeSignal.h"

class LayerModel : public ArchiveObjectModel
{
public:
    explicit LayerModel(QObject *parent = nullptr);

    // In one model reset: a row per committed layer; ids that already have a row are kept.
    void reload();
    void onLayerArrayChange(const Archive::ArrayChangeSignal &signal);
    // In one model reset: no rows.
    void clear();

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The name of the committed layer, empty when there is none.
    static QString layerName(Archive::ObjectId layerId);
};
