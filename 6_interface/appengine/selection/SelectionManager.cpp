/*
 * Applies flag-driven changes to one bitset per type and collects every flipped id in two pending
 * change sets, one for ids that entered and one for ids that left. The select() and clear()
 * methods write through recordSelect(), recordDeselect() and clearType(), which keep bitset and
 * pending set in step, and then call announce(). While a lock is held announce() does nothing, so
 * the pending sets build up until the last unlock(). A bitset's size doubles as its type's
 * capacity and bounds the ids accepted.
 */
#include "appengine/selection/SelectionManager.h"

#include "vortan_core/Log.h"

#include <algorithm>

namespace {

// Sets the bit, first growing the bitset to hold it.
void setGrowing(Bitvector &bits, Archive::ObjectId objectId)
{
    bits.set(objectId, true);
}

} // namespace

SelectionManager::SelectionManager(const std::vector<std::pair<TypeId, size_t>> &types, QObject *parent)
    : QObject(parent)
{
    // No later method adds a key, so the set of selectable types is fixed here and references into
    // the map stay valid.
    for (const auto &[typeId, capacity] : types)
        m_selection[typeId] = Bitvector(capacity);
}

const Bitvector &SelectionManager::selection(TypeId typeId) const
{
    // The static gives unregistered types something to return by reference. For a registered type
    // the caller gets the live bitset, which follows later changes.
    static const Bitvector empty;
    const auto found = m_selection.find(typeId);
    return found == m_selection.end() ? empty : found->second;
}

bool SelectionManager::isSelected(TypeId typeId, Archive::ObjectId objectId) const
{
    const Bitvector &bits = selection(typeId);
    if (bits.size() == 0)
        return false;
    if (objectId == AnyObject)
        return bits.any();
    return bits.test(objectId);
}

void SelectionManager::select(TypeId typeId, const Bitvector &ids, SelectionFlags flags)
{
    // A bitset that has a size but no bit set passes this test, so with Clear it still empties the
    // type.
    if (typeId == AllTypes || ids.size() == 0)
        return;
    const auto found = m_selection.find(typeId);
    if (found == m_selection.end()) {
        logMessage(LogPriorities::Warning, "Selection of type %u ignored: the type is not selectable", typeId);
        return;
    }
    Bitvector &bits = found->second;
    // The ids are read after this clearing, so with Clear `ids` must be a set of its own and not
    // the reference selection() returns for the same type.
    if (flags & Clear)
        clearType(typeId, bits);
    uint32_t outside = 0;
    for (uint32_t id : ids) {
        if (id >= bits.size()) {
            ++outside;
            continue;
        }
        const bool selected = bits.test(id);
        if (flags & Select) {
            if (!selected)
                recordSelect(typeId, bits, id);
            else if (flags & Deselect)
                recordDeselect(typeId, bits, id);
        } else if ((flags & Deselect) && selected) {
            recordDeselect(typeId, bits, id);
        }
    }
    if (outside != 0)
        logMessage(LogPriorities::Warning,
                   "Selection of %u ids of type %u ignored: at or beyond the type's capacity of %zu", outside, typeId,
                   bits.size());
    announce();
}

void SelectionManager::select(TypeId typeId, Archive::ObjectId objectId, SelectionFlags flags)
{
    if (typeId == AllTypes || objectId == AnyObject)
        return;
    Bitvector *bits = selectable(typeId, objectId);
    if (!bits)
        return;
    // Only this exact combination takes the shortcut, which also skips aboutToNotify(). With 3 and
    // 4 selected, a call for 4 clears both and selects 4 again, and announce() reports only 3 as
    // deselected.
    if (flags == SelectionFlags(Clear | Select)) {
        // Clicking the one selected object again keeps the selection as it is.
        if (bits->test(objectId) && bits->count() == 1)
            return;
        clearType(typeId, *bits);
    } else if (flags & Clear) {
        clearType(typeId, *bits);
    }
    const bool selected = bits->test(objectId);
    if (flags & Select) {
        if (!selected)
            recordSelect(typeId, *bits, objectId);
    } else if ((flags & Deselect) && selected) {
        recordDeselect(typeId, *bits, objectId);
    }
    announce();
}

void SelectionManager::clear(TypeId typeId)
{
    if (typeId == AllTypes) {
        for (auto &[type, bits] : m_selection)
            clearType(type, bits);
    } else {
        const auto found = m_selection.find(typeId);
        if (found != m_selection.end())
            clearType(typeId, found->second);
    }
    announce();
}

void SelectionManager::lock()
{
    if (m_lockCount++ == 0)
        beginBatch();
}

void SelectionManager::unlock()
{
    if (m_lockCount == 0) {
        logMessage(LogPriorities::Warning, "Unbalanced locking of selection manager");
        return;
    }
    // The count is already 0 when endBatch() runs, so a change made by an override is announced at
    // once, together with the pending ones.
    if (--m_lockCount == 0) {
        endBatch();
        announce();
    }
}

void SelectionManager::beginBatch() { }

void SelectionManager::endBatch() { }

void SelectionManager::aboutToNotify(const IdChangeSet &, const IdChangeSet &) { }

Bitvector *SelectionManager::selectable(TypeId typeId, Archive::ObjectId objectId)
{
    const auto found = m_selection.find(typeId);
    if (found == m_selection.end()) {
        logMessage(LogPriorities::Warning, "Selection of id %u of type %u ignored: the type is not selectable",
                   objectId, typeId);
        return nullptr;
    }
    if (objectId >= found->second.size()) {
        logMessage(LogPriorities::Warning,
                   "Selection of id %u of type %u ignored: at or beyond the type's capacity of %zu", objectId, typeId,
                   found->second.size());
        return nullptr;
    }
    return &found->second;
}

void SelectionManager::recordSelect(TypeId typeId, Bitvector &bits, Archive::ObjectId objectId)
{
    bits.set(objectId);
    setGrowing(m_pendingSelected.ids(typeId), objectId);
}

void SelectionManager::recordDeselect(TypeId typeId, Bitvector &bits, Archive::ObjectId objectId)
{
    bits.reset(objectId);
    setGrowing(m_pendingDeselected.ids(typeId), objectId);
}

void SelectionManager::clearType(TypeId typeId, Bitvector &bits)
{
    if (bits.none())
        return;
    // Both bitsets need the same length for the |= below; a pending one grown by single ids may
    // still be shorter.
    Bitvector &pending = m_pendingDeselected.ids(typeId);
    // Every id is below the capacity, so the pending bitset is never longer than the selection.
    if (pending.size() < bits.size())
        pending.resize(bits.size());
    pending |= bits;
    bits.Base::reset();
}

void SelectionManager::announce()
{
    // A receiver that changes the selection lands here again and returns; the loop of the outer
    // call picks its change up in the next round.
    if (m_announcing)
        return;
    m_announcing = true;
    while (m_lockCount == 0 && !(m_pendingSelected.isEmpty() && m_pendingDeselected.isEmpty())) {
        // The sets are moved out before anyone is notified, so that changes made by receivers
        // gather in fresh ones.
        IdChangeSet deselected = std::move(m_pendingDeselected);
        IdChangeSet selected = std::move(m_pendingSelected);
        m_pendingDeselected.clear();
        m_pendingSelected.clear();

        // An id that left and came back (or came and left) within the batch did not change.
        for (const auto &entry : m_selection) {
            const TypeId typeId = entry.first;
            if (!deselected.hasType(typeId) || !selected.hasType(typeId))
                continue;
            Bitvector &left = deselected.ids(typeId);
            Bitvector &entered = selected.ids(typeId);
            // The set operators need equal lengths. If 3 and 4 were selected and a replace chose 4
            // and 5, left holds 3, 4 and entered 4, 5; removing the common 4 leaves 3 as
            // deselected and 5 as selected.
            const size_t size = std::max(left.size(), entered.size());
            left.resize(size);
            entered.resize(size);
            const Bitvector both = left & entered;
            left -= both;
            entered -= both;
            if (left.none())
                deselected.erase(typeId);
            if (entered.none())
                selected.erase(typeId);
        }

        aboutToNotify(deselected, selected);
        if (!deselected.isEmpty() || !selected.isEmpty())
            emit selectionChanged(deselected, selected);
    }
    m_announcing = false;
}
