/*
 * Translates between rows of a model and template ids in the application's selection. A single row
 * goes to the manager through selectIndex; a group is gathered as bits between beginCollect and
 * commitCollected and sent in one call. Without a manager, selecting and clearing do nothing.
 */
#include "models/FixtureTemplateSelectionModel.h"

#include "appengine/object_models/ArchiveObjectModel.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "zentavo_objects/WellKnownObjects.h"

namespace ItemModels {

FixtureTemplateSelectionModel::FixtureTemplateSelectionModel(QAbstractItemModel *model, QObject *parent)
    : SelectionModelBridge(model, parent), m_served(model), m_pending(TemplateCapacity)
{
    // The signal before the removal is needed, because the ids are read from the rows and are gone
    // afterwards.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &FixtureTemplateSelectionModel::onRowsAboutToBeRemoved);
}

bool FixtureTemplateSelectionModel::acceptsType(IdChangeSet::TypeId typeId) const
{
    return typeId == FIXTURE_TEMPLATE_ARRAY_ID;
}

QModelIndex FixtureTemplateSelectionModel::indexForId(IdChangeSet::TypeId, Archive::ObjectId objectId) const
{
    // The type is not looked at: the id is searched for as a template id whatever the type.
    return ArchiveObjectModel::findRow(m_served, objectId);
}

void FixtureTemplateSelectionModel::selectIndex(const QModelIndex &index, SelectionManager::SelectionFlags flags)
{
    ZentavoSelectionManager *manager = ZentavoSelectionManager::instance();
    if (!index.isValid() || !manager)
        return;
    bool ok = false;
    const uint id = index.data(ArchiveObjectModel::ObjectIdRole).toUInt(&ok);
    if (ok)
        manager->selectFixtureTemplate(id, flags);
}

void FixtureTemplateSelectionModel::beginCollect()
{
    // Starts from an empty set; otherwise the ids of the previous group would be sent again.
    m_pending = Bitvector(TemplateCapacity);
}

bool FixtureTemplateSelectionModel::collectIndex(const QModelIndex &index)
{
    if (!index.isValid())
        return false;
    bool ok = false;
    const uint id = index.data(ArchiveObjectModel::ObjectIdRole).toUInt(&ok);
    // Ids beyond the directory's capacity have no bit (and no template).
    if (!ok || id == Archive::INVALID_OBJECT || id >= TemplateCapacity)
        return false;
    m_pending.set(id);
    return true;
}

void FixtureTemplateSelectionModel::commitCollected(SelectionManager::SelectionFlags &flags)
{
    if (ZentavoSelectionManager *manager = ZentavoSelectionManager::instance())
        manager->selectFixtureTemplates(m_pending, flags);
}

IdChangeSet FixtureTemplateSelectionModel::managerSelection() const
{
    return selectionOf(ZentavoSelectionManager::instance(), FIXTURE_TEMPLATE_ARRAY_ID);
}

void FixtureTemplateSelectionModel::clearManagerSelection()
{
    if (ZentavoSelectionManager *manager = ZentavoSelectionManager::instance())
        manager->clearSelection(FIXTURE_TEMPLATE_ARRAY_ID);
}

void FixtureTemplateSelectionModel::onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    // The last row is included. Over a filtering proxy, rows that the filter hides are announced
    // as removed too, so hiding a class also deselects its templates in the application.
    for (int row = first; row <= last; ++row)
        selectIndex(m_served->index(row, 0, parent), SelectionManager::Deselect);
}

} // namespace ItemModels
