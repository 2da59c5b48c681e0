#include "appengine/selection/SelectionModelBridge.h"

#include <QScopedValueRollback>

namespace {

// The manager's flags for a view command; `toggled` stands for a Toggle without Select.
SelectionManager::SelectionFlags managerFlags(QItemSelectionModel::SelectionFlags command,
                                              SelectionManager::SelectionFlags toggled)
{
    SelectionManager::SelectionFlags flags;
    if (command & QItemSelectionModel::Select)
        flags = SelectionManager::Select;
    else if (command & QItemSelectionModel::Toggle)
        flags = toggled;
    else
        flags = SelectionManager::Deselect;
    if (command & QItemSelectionModel::Clear)
        flags |= SelectionManager::Clear;
    return flags;
}

} // namespace

SelectionModelBridge::SelectionModelBridge(QAbstractItemModel *model, QObject *parent)
    : QItemSelectionModel(model, parent)
{ }

// The base class's operations run while forwarding is still set: QItemSelectionModel's select of
// one index calls the virtual select of a selection, and its clear selects an empty selection with
// Clear, which would otherwise be forwarded to the manager a second time.

void SelectionModelBridge::select(const QModelIndex &index, QItemSelectionModel::SelectionFlags command)
{
    if (command == QItemSelectionModel::NoUpdate || m_forwarding) {
        QItemSelectionModel::select(index, command);
        return;
    }
    const QScopedValueRollback<bool> forwarding(m_forwarding, true);
    selectIndex(index,
                managerFlags(command, isSelected(index) ? SelectionManager::Deselect : SelectionManager::Select));
    QItemSelectionModel::select(index, command);
}

void SelectionModelBridge::select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command)
{
    if (command == QItemSelectionModel::NoUpdate || m_forwarding) {
        QItemSelectionModel::select(selection, command);
        return;
    }
    const QScopedValueRollback<bool> forwarding(m_forwarding, true);
    // A toggle (a view's control-click) leaves the choice per id to the manager, which toggles
    // with Select + Deselect: forwarded as Deselect alone, an unselected row would be selected in
    // the view but not in the manager.
    SelectionManager::SelectionFlags flags =
        managerFlags(command, SelectionManager::Select | SelectionManager::Deselect);

    Bitvector rows(model() ? size_t(model()->rowCount()) : 0);
    beginCollect();
    const QModelIndexList indexes = selection.indexes();
    QModelIndex reference;
    for (int i = 0; i < indexes.size(); ++i) {
        const QModelIndex &index = indexes[i];
        if (i == 0) {
            reference = index.parent();
        } else if (index.parent() != reference) {
            // One selection under several parents is refused; ids collected so far stay collected.
            rows.Base::reset();
            break;
        }
        if (collectIndex(index))
            rows.set(size_t(index.row()), true);
    }
    QItemSelection rebuilt;
    buildItemSelection(reference, rows, rebuilt);
    commitCollected(flags);
    if (flags & SelectionManager::Clear)
        command |= QItemSelectionModel::Clear;
    QItemSelectionModel::select(rebuilt, command);
}

void SelectionModelBridge::clear()
{
    const bool mirroring = m_forwarding;
    const QScopedValueRollback<bool> forwarding(m_forwarding, true);
    if (!mirroring)
        clearManagerSelection();
    QItemSelectionModel::clear();
}

void SelectionModelBridge::reset()
{
    const QScopedValueRollback<bool> forwarding(m_forwarding, true);
    QItemSelectionModel::reset();
    mirror(managerSelection(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

IdChangeSet SelectionModelBridge::selectionOf(const SelectionManager *manager, IdChangeSet::TypeId typeId)
{
    IdChangeSet selected;
    if (manager && manager->selection(typeId).any())
        selected.ids(typeId) = manager->selection(typeId);
    return selected;
}

void SelectionModelBridge::handleSelectionChange(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    if (m_forwarding)
        return;
    const QScopedValueRollback<bool> forwarding(m_forwarding, true);
    mirror(deselected, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    mirror(selected, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void SelectionModelBridge::buildItemSelection(const QModelIndex &parent, const Bitvector &rows,
                                              QItemSelection &selection) const
{
    const QAbstractItemModel *itemModel = model();
    if (!itemModel)
        return;
    rows.forEachRange([&](uint32_t first, uint32_t last) {
        selection.append(
            QItemSelectionRange(itemModel->index(int(first), 0, parent), itemModel->index(int(last), 0, parent)));
    });
}

void SelectionModelBridge::mirror(const IdChangeSet &changes, QItemSelectionModel::SelectionFlags command)
{
    SelectionVisitor visitor(*this);
    changes.accept(visitor);
    for (const auto &[parent, rows] : visitor.rows()) {
        QItemSelection selection;
        buildItemSelection(parent, rows, selection);
        select(selection, command);
    }
}

bool SelectionModelBridge::SelectionVisitor::acceptType(IdChangeSet::TypeId typeId)
{
    return m_bridge.acceptsType(typeId);
}

void SelectionModelBridge::SelectionVisitor::visit(IdChangeSet::TypeId typeId, Archive::ObjectId objectId)
{
    const QModelIndex index = m_bridge.indexForId(typeId, objectId);
    if (index.row() >= 0 && index.column() >= 0 && index.model())
        m_rows[index.parent()].set(size_t(index.row()), true);
}
