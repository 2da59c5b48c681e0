#pragma once
// Keeps a view's selection of panel rows (through the panel filter) and the application's panel
// selection (kind 6) in step. Rows about to be removed leave the application selection first.
// Main thread only.

#include "models/ItemModelRoles.h"

#include "appengine/selection/SelectionModelBridge.h"
#include "os/util/Bitvector.h"

namespace ItemModels {

class PanelFilterModel;

class PanelSelectionModel : public SelectionModelBridge, public virtual ::PanelSelectionModel
{
public:
    explicit PanelSelectionModel(PanelFilterModel *model, QObject *parent = nullptr);

    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override
    {
        handleSelectionChange(deselected, selected);
    }

protected:
    bool acceptsType(IdChangeSet::TypeId typeId) const override;
    QModelIndex indexForId(IdChangeSet::TypeId typeId, Archive::ObjectId objectId) const override;
    void selectIndex(const QModelIndex &index, SelectionManager::SelectionFlags flags) override;
    void beginCollect() override;
    bool collectIndex(const QModelIndex &index) override;
    void commitCollected(SelectionManager::SelectionFlags &flags) override;
    void clearManagerSelection() override;
    IdChangeSet managerSelection() const override;

private:
    PanelFilterModel *m_filter;
    Bitvector m_pending;
};

} // namespace ItemModels
