#pragma once
// The layer list as the view shows it, over LayerSortModel: the current layer's name followed by
// " (Current)", a check box of each layer's visibility, in-place renaming, and reordering by drag
// and drop. Every edit is an undoable command through the command executor; the rows follow the
// archive change a pushed command causes, so the result of setData does not depend on whether the
// executor accepted the command.
//
// The drag payload is LayerDragPayload's; the proxy writes the first dragged index's layer.
//
// Main thread only.

#include "archive/ArchiveTypes.h"

#include <QIdentityProxyModel>

class LayerProxyModel : public QIdentityProxyModel
{
public:
    explicit LayerProxyModel(QObject *parent = nullptr);

    // A new id re-signals the whole first column; the same id, or an empty list, signals nothing.
    void setCurrentLayer(quint32 layerId);
    quint32 currentLayer() const { return m_currentLayer; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    quint32 layerIdAt(const QModelIndex &index) const;

    quint32 m_currentLayer = Archive::INVALID_OBJECT;
};
