#pragma once
// Keeps a view's selection of fixture template rows (normally through a FixtureTemplateProxyModel)
// and the application's template selection (kind 1) in step. Rows about to be removed leave the
// application selection first. Main thread only.

#include "appengine/selection/SelectionModelBridge.h"
#include "os/util/Bitvector.h"

namespace ItemModels {

class FixtureTemplateSelectionModel : public SelectionModelBridge
{
public:
    // The template directory holds 128 templates: one pending bit per id.
    static constexpr size_t TemplateCapacity = 128;

    explicit FixtureTemplateSelectionModel(QAbstractItemModel *model, QObject *parent = nullptr);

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
    void onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);

    QAbstractItemModel *m_served;
    Bitvector m_pending;
};

} // namespace ItemModels
