/*
 * Decorates the layer rows for the view and translates edits and drops into commands. Names come
 * from the source model, but visibility is read from the committed layer at each query. Nothing is
 * written to the source model here: setData and dropMimeData only issue commands. Dragging and
 * dropping meet in LayerDragPayload, which carries the layer id from mimeData to dropMimeData.
 */
#include "models/LayerProxyModel.h"

#include "models/CommittedObjects.h"
#include "models/LayerDragPayload.h"

#include "appengine/object_models/ArchiveObjectModel.h"
#include "commands/CommandExecutor.h"
#include "commands/LayerCommands.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QCoreApplication>
#include <QMimeData>

LayerProxyModel::LayerProxyModel(QObject *parent) : QIdentityProxyModel(parent) { }

void LayerProxyModel::setCurrentLayer(quint32 layerId)
{
    if (layerId == m_currentLayer)
        return;
    m_currentLayer = layerId;
    const int rows = rowCount();
    // Both the old and the new current row change their text, and the empty role list tells views
    // that any role may have changed.
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, 0), {});
}

quint32 LayerProxyModel::layerIdAt(const QModelIndex &index) const
{
    bool ok = false;
    const uint layerId = index.data(ArchiveObjectModel::ObjectIdRole).toUInt(&ok);
    // A row without a numeric id yields INVALID_OBJECT instead of 0, which could be taken for a
    // real id.
    return ok ? quint32(layerId) : Archive::INVALID_OBJECT;
}

QVariant LayerProxyModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole) {
        const QVariant shown = QIdentityProxyModel::data(index, role);
        if (index.isValid() && layerIdAt(index) == m_currentLayer)
            return shown.toString() + QCoreApplication::translate("LayerProxyModel", " (Current)");
        return shown;
    }
    if (role == Qt::CheckStateRole) {
        if (!index.isValid())
            return QVariant();
        // The check state is looked up by id at each call, so no copy of it can go stale.
        const Archive::ConstObjectPtr object = ItemModels::committedObject(LAYER_ARRAY_ID, layerIdAt(index));
        const auto *layer = object.as<Layer>();
        if (!layer)
            return QVariant();
        return layer->visible ? Qt::Checked : Qt::Unchecked;
    }
    return QIdentityProxyModel::data(index, role);
}

Qt::ItemFlags LayerProxyModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags source = QIdentityProxyModel::flags(index);
    // The invalid index stands for the space around the rows; without the drop flag there, views
    // would refuse drops between rows and below the last one.
    if (!index.isValid())
        return source | Qt::ItemIsDropEnabled;
    return source | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable;
}

bool LayerProxyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    if (role == Qt::EditRole) {
        const QString name = value.toString();
        // An empty name is refused before a command is made, so the layer keeps its old name.
        if (name.isEmpty())
            return false;
        executeCommandAndDispose(Layers::Commands::setName(layerIdAt(index), name));
        return true;
    }
    if (role == Qt::CheckStateRole) {
        // Only Qt::Checked makes the layer visible; any other value hides it.
        executeCommandAndDispose(Layers::Commands::setVisible(layerIdAt(index), value.toInt() == Qt::Checked));
        return true;
    }
    return false;
}

QStringList LayerProxyModel::mimeTypes() const
{
    return {QString::fromLatin1(LayerDragPayload::MimeType)};
}

Qt::DropActions LayerProxyModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

QMimeData *LayerProxyModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    // A multiple selection drags its first layer only.
    const QModelIndex &first = indexes.first();
    data->setData(QString::fromLatin1(LayerDragPayload::MimeType),
                  first.isValid() ? LayerDragPayload::write(layerIdAt(first)) : QByteArray());
    return data;
}

bool LayerProxyModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int column, const QModelIndex &) const
{
    // Column -1 passes, since Qt reports it for a drop onto an item or onto empty space.
    if (column > 0 || !data)
        return false;
    return data->hasFormat(QString::fromLatin1(LayerDragPayload::MimeType));
}

bool LayerProxyModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                   const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // Qt's convention is to report an ignored drop as handled, without changing anything.
    if (action == Qt::IgnoreAction)
        return true;
    const int rows = rowCount();
    int targetRow = row;
    bool atEnd = false;
    // Qt gives row -1 for a drop onto an item or onto empty space, and the row count for one below
    // the last row. With 5 rows, a drop onto row 2 targets row 2 with ontoItem set, one in the
    // empty space targets row 4 with atEnd set, and one between rows 1 and 2 arrives as row 2 and
    // skips this block.
    if (row == -1 || row == rows) {
        if (parent.isValid()) {
            targetRow = parent.row();
        } else {
            targetRow = rows - 1;
            atEnd = true;
        }
    }
    const bool ontoItem = parent.isValid();
    // A payload without a layer id moves nothing (a failed conversion must not name layer 0).
    const std::optional<quint32> sourceId =
        LayerDragPayload::read(data->data(QString::fromLatin1(LayerDragPayload::MimeType)));
    if (!sourceId)
        return false;
    const QModelIndex target = index(targetRow, 0);
    // In an empty list the target row is -1, so the drop ends here without a command.
    if (!target.isValid())
        return false;
    std::unique_ptr<ArchiveCommand> command =
        std::make_unique<MoveLayerIndexCommand>(*sourceId, layerIdAt(target), ontoItem, atEnd);
    executeCommand(command);
    return true;
}
