#pragma once
// An item view's selection model that keeps the view and the SelectionManager in step for one
// archive type: the view's selection commands go to the manager as selection flags, and the
// manager's changes, passed in by the bridge's owner, are mirrored into the view as whole rows.
// While the bridge talks to the manager or mirrors a change, it sets `forwarding`, so neither side
// echoes the other. Subclasses map rows to object ids.
//
// The rows of a change are gathered per parent index, but a forwarded selection's row bitset is
// sized by the root's row count: the bridge serves flat list models.
//
// Main thread only.

#include "appengine/selection/SelectionManager.h"

#include <QItemSelectionModel>

#include <map>

class SelectionModelBridge : public QItemSelectionModel
{
    Q_OBJECT

public:
    explicit SelectionModelBridge(QAbstractItemModel *model, QObject *parent = nullptr);

    void select(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override;
    void clear() override;
    // A model reset (new rows, or the same rows with new texts after a language change) is no
    // choice of the user's: the view's selection is dropped without telling the manager, then
    // rebuilt from the manager's selection, which stays as it was.
    void reset() override;

    // Mirrors one announcement of the manager; the owner calls it for every selectionChanged.
    // Ignored while the bridge itself is forwarding.
    void handleSelectionChange(const IdChangeSet &deselected, const IdChangeSet &selected);

    // Adds, per run of set rows ascending, the range (first, 0) to (last, 0) below the parent.
    void buildItemSelection(const QModelIndex &parent, const Bitvector &rows, QItemSelection &selection) const;

protected:
    // Whether manager changes of this archive type concern the bridge.
    virtual bool acceptsType(IdChangeSet::TypeId typeId) const = 0;
    // The object's index; invalid when it has no row.
    virtual QModelIndex indexForId(IdChangeSet::TypeId typeId, Archive::ObjectId objectId) const = 0;
    // Forwards one index to the manager.
    virtual void selectIndex(const QModelIndex &index, SelectionManager::SelectionFlags flags) = 0;
    // Collecting a selection's ids: forget the ids so far, add one index's id (false when it has
    // none), forward what was collected (the flags may be changed).
    virtual void beginCollect() = 0;
    virtual bool collectIndex(const QModelIndex &index) = 0;
    virtual void commitCollected(SelectionManager::SelectionFlags &flags) = 0;
    // Clears the bridge's archive type in the manager.
    virtual void clearManagerSelection() = 0;
    // The manager's selected ids of the bridge's archive type.
    virtual IdChangeSet managerSelection() const = 0;
    // The ids of the type that the manager holds selected; none without a manager.
    static IdChangeSet selectionOf(const SelectionManager *manager, IdChangeSet::TypeId typeId);

private:
    // Rows of the accepted ids of a change set, per parent index.
    class SelectionVisitor : public IdChangeSet::Visitor
    {
    public:
        explicit SelectionVisitor(const SelectionModelBridge &bridge) : m_bridge(bridge) { }
        bool acceptType(IdChangeSet::TypeId typeId) override;
        void visit(IdChangeSet::TypeId typeId, Archive::ObjectId objectId) override;
        // QModelIndex orders by row, column, internal id and model.
        const std::map<QModelIndex, Bitvector> &rows() const { return m_rows; }

    private:
        const SelectionModelBridge &m_bridge;
        std::map<QModelIndex, Bitvector> m_rows;
    };

    void mirror(const IdChangeSet &changes, QItemSelectionModel::SelectionFlags command);

    bool m_forwarding = false;
};
