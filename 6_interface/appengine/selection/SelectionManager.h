#pragma once
// The application's selection of archived objects: for each registered archive type a bitset of
// selected object ids, sized to the type's capacity. Changes are made with selection flags, may be
// batched under nested locks, and are announced once per batch as the pair (deselected ids,
// selected ids); ids that left and entered within one batch cancel out.
//
// Only registered types and ids below their type's capacity can be selected: any other id is
// ignored with a warning, so no bit is written and no bitset grows.
//
// Main thread only. A receiver of selectionChanged may change the selection again; that change is
// announced on its own, after the current emission has reached every receiver.

#include "appengine/selection/IdChangeSet.h"

#include <QObject>

#include <map>
#include <utility>
#include <vector>

class SelectionManager : public QObject
{
    Q_OBJECT

public:
    using TypeId = IdChangeSet::TypeId;

    enum SelectionFlag : uint {
        Select = 1,
        Deselect = 2,
        Clear = 4,
    };
    Q_DECLARE_FLAGS(SelectionFlags, SelectionFlag)

    // The type id that names every type (clear) or none (select).
    static constexpr TypeId AllTypes = TypeId(-1);
    // The object id that names any object of a type (isSelected) or none (select).
    static constexpr Archive::ObjectId AnyObject = Archive::INVALID_OBJECT;

    // (type id, capacity in ids) per selectable type; a type listed twice keeps the later capacity.
    explicit SelectionManager(const std::vector<std::pair<TypeId, size_t>> &types, QObject *parent = nullptr);

    // The type's bitset; an empty one for a type that is not registered.
    const Bitvector &selection(TypeId typeId) const;
    // AnyObject: whether any id of the type is selected.
    bool isSelected(TypeId typeId, Archive::ObjectId objectId) const;

    // Select + Deselect toggles each id of the bitset; Clear first clears the type. A bitset of
    // size 0 changes nothing, Clear included.
    void select(TypeId typeId, const Bitvector &ids, SelectionFlags flags);
    // Clear + Select on the type's only selected id changes nothing; the one-id form never
    // toggles (Select + Deselect keeps a selected id).
    void select(TypeId typeId, Archive::ObjectId objectId, SelectionFlags flags);
    // AllTypes clears every registered type.
    void clear(TypeId typeId);

    // Nested: the changes made until the last unlock are announced once, at that unlock.
    void lock();
    void unlock();

signals:
    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);

protected:
    // The first lock of a batch, and its last unlock before the announcement.
    virtual void beginBatch();
    virtual void endBatch();
    // Called once per announcement, also when both sets came out empty after cancelling.
    virtual void aboutToNotify(const IdChangeSet &deselected, const IdChangeSet &selected);

private:
    // The type's bitset, or null with a warning when the type or the id is outside the selection.
    Bitvector *selectable(TypeId typeId, Archive::ObjectId objectId);
    void recordSelect(TypeId typeId, Bitvector &bits, Archive::ObjectId objectId);
    void recordDeselect(TypeId typeId, Bitvector &bits, Archive::ObjectId objectId);
    void clearType(TypeId typeId, Bitvector &bits);
    void announce();

    std::map<TypeId, Bitvector> m_selection;
    IdChangeSet m_pendingSelected;
    IdChangeSet m_pendingDeselected;
    unsigned m_lockCount = 0;
    // Set while announcing, so that changes made by receivers wait for the next round.
    bool m_announcing = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SelectionManager::SelectionFlags)
