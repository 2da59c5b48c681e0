/*
 * Translates between rows of the filtered panel view and panel ids in the application's selection
 * manager. Single rows go straight to the manager through selectIndex, while a larger selection is
 * gathered as bits in m_pending and handed over in one call by commitCollected. Without a manager
 * instance, the calls that would change the selection do nothing.
 */
#include "models/PanelSelectionModel.h"

#include "models/PanelFilterModel.h"
#include "models/PanelModel.h"

#include "appengine/selection/ZentavoSelectionManager.h"

namespace ItemModels {

namespace {

constexpr size_t PanelCapacity = 2048;

} // namespace

PanelSelectionModel::PanelSelectionModel(PanelFilterModel *model, QObject *parent)
    : SelectionModelBridge(model, parent), m_filter(model), m_pending(PanelCapacity)
{
    // At this signal the rows still exist, so their panel ids can still be read; after the removal
    // the same row numbers would name other panels or none.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, model](const QModelIndex &parentIndex, int first, int last) {
                for (int row = first; row <= last; ++row)
                    selectIndex(model->index(row, 0, parentIndex), SelectionManager::Deselect);
            });
}

bool PanelSelectionModel::acceptsType(IdChangeSet::TypeId typeId) const
{
    return typeId == ZentavoSelectionManager::Panels;
}

QModelIndex PanelSelectionModel::indexForId(IdChangeSet::TypeId, Archive::ObjectId objectId) const
{
    return m_filter->mapFromSource(m_filter->panelModel()->indexOfPanel(objectId, 0));
}

void PanelSelectionModel::selectIndex(const QModelIndex &index, SelectionManager::SelectionFlags flags)
{
    ZentavoSelectionManager *manager = ZentavoSelectionManager::instance();
    if (!index.isValid() || !index.model() || !manager)
        return;
    manager->selectPanel(index.data(PanelModel::PanelIdRole).toUInt(), flags);
}

void PanelSelectionModel::beginCollect()
{
    // commitCollected leaves the bits set, so each round has to start from an empty vector.
    m_pending = Bitvector(PanelCapacity);
}

bool PanelSelectionModel::collectIndex(const QModelIndex &index)
{
    if (!index.isValid() || !index.model())
        return false;
    const uint panelId = index.data(PanelModel::PanelIdRole).toUInt();
    // The id is used as a bit position: 2047 is the last one that fits, 2048 is refused.
    if (panelId == PanelModel::NoId || panelId >= PanelCapacity)
        return false;
    m_pending.set(panelId);
    return true;
}

void PanelSelectionModel::commitCollected(SelectionManager::SelectionFlags &flags)
{
    if (ZentavoSelectionManager *manager = ZentavoSelectionManager::instance())
        manager->selectPanels(m_pending, flags);
}

IdChangeSet PanelSelectionModel::managerSelection() const
{
    return selectionOf(ZentavoSelectionManager::instance(), ZentavoSelectionManager::Panels);
}

void PanelSelectionModel::clearManagerSelection()
{
    if (ZentavoSelectionManager *manager = ZentavoSelectionManager::instance())
        manager->clearSelection(ZentavoSelectionManager::Panels);
}

} // namespace ItemModels
