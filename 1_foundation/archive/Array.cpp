/*
 * Stores one array of the object database as a vector of slots, each with an object or nothing
 * plus a sequence and a stamp. Edits wait in one map per thread; the validate methods check an
 * edit, and the apply methods swap it in between beginApply and endApply, or rollbackApply takes
 * the whole run back. Collected changes then go to the receivers. Saving stages files in a rename
 * journal, and the marks of changed slots are cleared only after its commit. Reads take the
 * database's read lock; pending reads take the edit lock before it.
 */
#include "archive/Array.h"
#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ArrayChangeSignal.h"
#include "archive/Controller.h"
#include "archive/CountedBlock.h"
#include "archive/Database.h"
#include "archive/ObjectChangeSignal.h"
#include "archive/ObjectElement.h"
#include "archive/StreamFiles.h"
#include "archive/TypeCodes.h"

#include "os/files/DurableFile.h"
#include "os/files/FileCalls.h"
#include "os/files/FileSystem.h"
#include "os/files/RenameJournal.h"

#include "vortan_core/Check.h"
#include "vortan_core/Log.h"

#include <QFile>
#include <QFileInfo>

#include <exception>
#include <mutex>
#include <stdexcept>

namespace Archive {

namespace {

// Holds the database's lock when the array has a database (a bare array in tests has none).
class DatabaseLock
{
public:
    // The lock is named by a member function, readLock or editLock, and fetched only when there is
    // a database. The mutex is recursive, so a method holding it may call another one that takes
    // it again.
    DatabaseLock(const Database *database, RecursiveMutex &(Database::*lock)() const)
        : m_mutex(database ? &(database->*lock)() : nullptr)
    {
        if (m_mutex)
            m_mutex->lock();
    }
    ~DatabaseLock()
    {
        if (m_mutex)
            m_mutex->unlock();
    }
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

private:
    RecursiveMutex *m_mutex;
};

ConstObjectPtr toHandle(const PendingEntry &entry)
{
    return ConstObjectPtr(entry.object, entry.sequence, entry.stamp);
}

} // namespace

Array::Array(ArrayId id, uint64_t capacity) : m_id(id), m_capacity(capacity), m_ids(capacity) { }

Array::~Array() = default;

// The format word carries the chunk size and the file kind together. The database may be null; the
// methods then skip its locks and reports.
void Array::configure(const QString &name, uint32_t format, Database *database)
{
    m_name = name;
    m_format = format;
    m_database = database;
}

// Replaces the file kind and keeps the chunk size bits. The former kind is returned so that a
// caller can put it back.
bool Array::setBinary(bool binary)
{
    const bool wasBinary = (m_format & BinaryFiles) != 0;
    m_format = (m_format & ChunkSizeMask) | (binary ? BinaryFiles : TextFiles);
    return wasBinary;
}

// Drops slots, ids and change marks, but leaves the threads' pending edits and the registered
// receivers alone. The checksum blocks are all marked, because none of them describes the empty
// array.
void Array::clear()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_objectCount = 0;
    m_ids.reset();
    m_changed.clear();
    m_checksumDirty = true;
    m_checksumBlocks.markAllChanged();
    formatMismatch = false;
}

void Array::fail(int code, ObjectId id) const
{
    throw archive_exception(code, m_database ? m_database->id() : INVALID_ID, m_id, id);
}

// With INVALID_OBJECT the allocator picks the id; otherwise exactly the requested one is reserved,
// which fails when its slot holds an object or the allocator refuses it. The database hears of the
// id only on success.
bool Array::allocateId(ObjectId &id)
{
    if (id != INVALID_OBJECT) {
        if (holdsObject(id) || !m_ids.reserve(id))
            return false;
    } else if (!m_ids.allocate(id)) {
        return false;
    }
    if (m_database)
        m_database->reportIdAllocated(m_id, id);
    return true;
}

// The slot must be empty first: an id released under a live object could be given out a second
// time.
void Array::releaseId(ObjectId id)
{
    if (holdsObject(id))
        fail(RecoverIdFailed, id);
    m_ids.release(id);
    if (m_database)
        m_database->reportIdReleased(m_id, id);
}

// An id past the end gives a default handle, while an emptied slot gives a null handle that still
// carries the sequence and stamp of its removal.
ConstObjectPtr Array::slot(ObjectId id) const
{
    return id < m_slots.size() ? m_slots[id] : ConstObjectPtr();
}

uint32_t Array::sequenceOf(ObjectId id) const
{
    return id < m_slots.size() ? m_slots[id].sequence() : 0;
}

ConstObjectPtr Array::object(ObjectId id) const
{
    DatabaseLock lock(m_database, &Database::readLock);
    return slot(id);
}

ObjectId Array::occupiedFrom(size_t from) const
{
    for (size_t index = from; index < m_slots.size(); ++index) {
        if (m_slots[index])
            return ObjectId(index);
    }
    return INVALID_OBJECT;
}

// The start is clipped to the slots: with 5 slots and from = 7 the first one looked at is 4. Slot
// 0 is included.
ObjectId Array::occupiedDownFrom(size_t from) const
{
    for (size_t index = std::min(from + 1, m_slots.size()); index-- > 0;) {
        if (m_slots[index])
            return ObjectId(index);
    }
    return INVALID_OBJECT;
}

// INVALID_OBJECT starts at the front. With objects in slots 0 and 3 of 4, nextObject(0) gives slot
// 3 and nextObject(3) an empty handle, since the search then returns INVALID_OBJECT and slot()
// finds nothing there. An id past the slots raises FindError.
ConstObjectPtr Array::nextObject(ObjectId after) const
{
    DatabaseLock lock(m_database, &Database::readLock);
    if (after != INVALID_OBJECT && after >= m_slots.size())
        fail(FindError, after);
    return slot(occupiedFrom(after == INVALID_OBJECT ? 0 : size_t(after) + 1));
}

ConstObjectPtr Array::previousObject(ObjectId before) const
{
    DatabaseLock lock(m_database, &Database::readLock);
    if (before == INVALID_OBJECT)
        return slot(occupiedDownFrom(m_slots.size()));
    if (before >= m_slots.size())
        fail(FindError, before);
    // Id 0 has no predecessor, and before - 1 would wrap round to the largest id and start the
    // walk again at the end.
    return before == 0 ? ConstObjectPtr() : slot(occupiedDownFrom(before - 1));
}

// Clones the committed object, so the edit stays out of sight of readers. The handle keeps the
// committed sequence, whereas applyModify wants one more unless forced.
ObjectPtr Array::copyForEdit(ObjectId id) const
{
    if (!holdsObject(id))
        return ObjectPtr();
    const ConstObjectPtr &source = m_slots[id];
    std::shared_ptr<ObjectBase> copy(source->clone());
    if (!VORTAN_LOGIC_CHECK(copy))
        return ObjectPtr();
    // Set explicitly, so the id does not depend on what a class's clone() copies.
    copy->setId(source->id());
    return ObjectPtr(std::move(copy), source.sequence(), source.stamp());
}

// Recomputes only after a change and otherwise returns the stored value. The lock also guards that
// stored value, as this read method writes it.
uint32_t Array::stateChecksum()
{
    DatabaseLock lock(m_database, &Database::readLock);
    if (m_checksumDirty) {
        m_checksum = m_checksumBlocks.compute(m_objectCount, m_slots);
        m_checksumDirty = false;
    }
    return m_checksum;
}

// Goes through the free function so that the edit lands in the transaction on the owning database;
// an array without one uses the current database.
ObjectPtr Array::editObject(ObjectId id)
{
    return Archive::editObject(m_id, id, m_database ? m_database->id() : CURRENT_DATABASE);
}

// Null when the thread has no edits on this array. Edits are kept by thread, so one thread never
// sees another's through this lookup.
PendingEdits *Array::pendingEditsOf(ThreadKey thread)
{
    const auto found = m_pending.find(thread);
    return found == m_pending.end() ? nullptr : &found->second;
}

const PendingEdits *Array::pendingEditsOf(ThreadKey thread) const
{
    const auto found = m_pending.find(thread);
    return found == m_pending.end() ? nullptr : &found->second;
}

PendingEdits &Array::createPendingEdits(ThreadKey thread)
{
    return m_pending[thread];
}

void Array::dropPendingEdits(ThreadKey thread)
{
    m_pending.erase(thread);
}

// The calling thread's own edit wins over the slot, and its removal shows as an empty handle.
// Without an entry for the id the committed object is returned.
ConstObjectPtr Array::pendingObject(ObjectId id) const
{
    DatabaseLock lock(m_database, &Database::editLock);
    if (id == INVALID_OBJECT)
        return ConstObjectPtr();
    if (const PendingEdits *pending = pendingEditsOf(currentThreadKey())) {
        const auto found = pending->find(id);
        if (found != pending->end())
            return found->second.removed ? ConstObjectPtr() : toHandle(found->second);
    }
    return object(id);
}

// Null tells the caller to walk the committed slots alone. A start past the slots is accepted
// while a pending entry lies at or after it: with 10 slots and a pending add at 12, starting from
// 12 works and starting from 13 raises FindError.
const PendingEdits *Array::pendingWalk(ObjectId start) const
{
    const PendingEdits *pending = pendingEditsOf(currentThreadKey());
    if (!pending || pending->empty())
        return nullptr;
    if (start != INVALID_OBJECT && start >= m_slots.size() && pending->lower_bound(start) == pending->end())
        fail(FindError, start);
    return pending;
}

// Merges two ascending sequences, the occupied slots and the thread's pending entries. With
// objects in 2 and 5, and pending a removal of 2, a change of 5 and an add at 9, the walk gives
// the pending 5 and then 9. The edit lock keeps the entries steady and the read lock the slots.
ConstObjectPtr Array::nextPendingObject(ObjectId after) const
{
    DatabaseLock lock(m_database, &Database::editLock);
    const PendingEdits *pending = pendingWalk(after);
    if (!pending)
        return nextObject(after);
    DatabaseLock read(m_database, &Database::readLock);
    size_t from = after == INVALID_OBJECT ? 0 : size_t(after) + 1;
    auto entry = pending->lower_bound(ObjectId(from));
    for (;;) {
        const ObjectId committed = occupiedFrom(from);
        const ObjectId pendingId = entry == pending->end() ? INVALID_OBJECT : entry->first;
        if (pendingId == INVALID_OBJECT && committed == INVALID_OBJECT)
            return ConstObjectPtr();
        // The comparison is strict, so when both sides have the same id the pending entry is used
        // and not the slot it replaces.
        if (pendingId == INVALID_OBJECT || (committed != INVALID_OBJECT && committed < pendingId))
            return m_slots[committed];
        // A pending entry takes the place of its slot; a removal hides it.
        if (!entry->second.removed && entry->second.object)
            return toHandle(entry->second);
        // Both cursors step past the hidden id; otherwise the slot behind a removal would turn up
        // in the next round.
        from = size_t(pendingId) + 1;
        ++entry;
    }
}

// The mirror image of nextPendingObject: each round takes the higher of the next occupied slot and
// the next pending entry, with the pending one winning a tie.
ConstObjectPtr Array::previousPendingObject(ObjectId before) const
{
    DatabaseLock lock(m_database, &Database::editLock);
    const PendingEdits *pending = pendingWalk(before);
    if (!pending)
        return previousObject(before);
    DatabaseLock read(m_database, &Database::readLock);
    if (before == 0)
        return ConstObjectPtr();
    // `below` is one past the highest id still to visit.
    size_t below = before == INVALID_OBJECT ? std::max<size_t>(m_slots.size(), pending->rbegin()->first + size_t(1))
                                            : size_t(before);
    for (;;) {
        const ObjectId committed = below == 0 ? INVALID_OBJECT : occupiedDownFrom(below - 1);
        // lower_bound finds the first entry not under `below`, so the one before it is the highest
        // still to visit, and begin() means there is none.
        auto entry = pending->lower_bound(ObjectId(below));
        const ObjectId pendingId = entry == pending->begin() ? INVALID_OBJECT : std::prev(entry)->first;
        if (pendingId == INVALID_OBJECT && committed == INVALID_OBJECT)
            return ConstObjectPtr();
        if (pendingId == INVALID_OBJECT || (committed != INVALID_OBJECT && committed > pendingId))
            return m_slots[committed];
        const PendingEntry &found = std::prev(entry)->second;
        if (!found.removed && found.object)
            return toHandle(found);
        // Continues under the hidden id. At 0 neither side has anything left and the next round
        // returns empty.
        below = pendingId;
    }
}

// A change must carry the slot's sequence plus one: a slot at 4 accepts 5. Any other number means
// the edit was made from another state of the object; force skips that check but still needs an
// object.
bool Array::validateModify(ObjectId id, uint32_t sequence, bool force) const
{
    return holdsObject(id) && (force || sequence == m_slots[id].sequence() + 1);
}

bool Array::validateAdd(ObjectId id, uint32_t sequence, bool force) const
{
    // A slot that never existed has sequence 0, so an add there must carry 1.
    if (holdsObject(id))
        return false;
    return force || sequence == sequenceOf(id) + 1;
}

// A removal names the sequence it removes, not the next one, because applyRemove adds the one
// itself.
bool Array::validateRemove(ObjectId id, uint32_t sequence, bool force) const
{
    if (holdsObject(id))
        return force || m_slots[id].sequence() == sequence;
    // Forced onto an empty or missing slot: the id must be one the allocator can take.
    return force && m_ids.canReserve(id);
}

// The sequence is the one the object had when removed. Removing at 4 leaves the slot empty at 5,
// so a restore with 4 matches, and a slot that was used again since does not.
bool Array::validateRestore(ObjectId id, uint32_t sequence) const
{
    return id < m_slots.size() && !m_slots[id] && m_slots[id].sequence() == sequence + 1;
}

// Starts a run of apply calls, which ends with endApply or rollbackApply. The changes are
// collected only on request.
void Array::beginApply(bool collectChanges)
{
    m_undo.clear();
    m_collectChanges = collectChanges;
}

// Must run before an apply method touches the slot, the slot count or the allocator, since it
// captures the state to go back to. The reference points into the vector and holds only until the
// next record is added.
Array::Undo &Array::recordUndo(ObjectId id)
{
    m_undo.push_back(Undo{id, slot(id), m_slots.size(), 0, false, m_changed.test(id), std::nullopt});
    return m_undo.back();
}

// Only ever grows. The new slots are empty with sequence 0, but they count towards the checksum,
// so their blocks are marked.
void Array::growSlots(size_t count)
{
    if (count <= m_slots.size())
        return;
    const size_t before = m_slots.size();
    m_slots.resize(count);
    m_checksumBlocks.markRangeChanged(before, count);
}

// The change marks choose which chunks to save, so an array that is not persisted needs none. The
// checksum covers it all the same.
void Array::markSlotChanged(ObjectId id)
{
    if (isPersisted())
        m_changed.set(id, true);
    m_checksumBlocks.markChanged(id);
    m_checksumDirty = true;
}

// An empty new object stands for a removal and an empty old one for an add or a restore.
void Array::noteChange(ObjectId id, const ConstObjectPtr &newObject, const ConstObjectPtr &oldObject)
{
    if (!m_collectChanges)
        return;
    // The first record of an id in one commit stays.
    m_changes.insert(ArrayObjectChange{id, newObject, oldObject});
}

// Its check comes before the undo record, so a refused change leaves no trace. The sequence comes
// from the entry and the stamp from the caller.
void Array::applyModify(ObjectId id, const ConstObjectPtr &entry, uint32_t stamp, bool force)
{
    if (!holdsObject(id) || !entry || (!force && entry.sequence() != m_slots[id].sequence() + 1))
        fail(SwapError, id);
    recordUndo(id);
    // A copy of the handle, because the next statement overwrites the slot and the receivers need
    // the old object.
    const ConstObjectPtr previous = m_slots[id];
    m_slots[id] = ConstObjectPtr(entry.shared(), entry.sequence(), stamp);
    if (m_database)
        m_database->reportObjectModified(m_id, m_slots[id]);
    noteChange(id, m_slots[id], previous);
    markSlotChanged(id);
}

// Leaves the allocator alone: the id has to be taken beforehand through allocateId. Adding id 7 to
// 5 slots grows them to 8, with 5 and 6 left empty.
void Array::applyAdd(ObjectId id, const ConstObjectPtr &entry, uint32_t stamp, bool force)
{
    if (holdsObject(id))
        fail(AddedObjectAlreadyExists, id);
    if (!entry || id >= m_capacity)
        fail(InternalError, id);
    if (!force && entry.sequence() != sequenceOf(id) + 1)
        fail(SequenceMismatchOnAdd, id);
    Undo &undo = recordUndo(id);
    growSlots(size_t(id) + 1);
    m_slots[id] = ConstObjectPtr(entry.shared(), entry.sequence(), stamp);
    ++m_objectCount;
    undo.objectCountChange = 1;
    if (m_database)
        m_database->reportObjectAdded(m_id, m_slots[id]);
    noteChange(id, m_slots[id], ConstObjectPtr());
    markSlotChanged(id);
}

// Empties the slot but keeps it, with the sequence raised by one, so that a later add or restore
// can be checked against it. Only a forced removal may meet an empty slot.
void Array::applyRemove(ObjectId id, uint32_t sequence, uint32_t stamp, bool force)
{
    if (!force && (!holdsObject(id) || m_slots[id].sequence() != sequence))
        fail(SequenceMismatchOnRemove, id);
    Undo &undo = recordUndo(id);
    if (!holdsObject(id)) {
        // A peer's removal of a slot this side never filled: make the id known to the allocator
        // (both reports are made) so that it is not handed out as fresh later.
        if (!m_ids.canReserve(id))
            fail(SequenceMismatchOnRemove, id);
        // Reserving and releasing both alter the allocator, so the whole of it is copied and
        // rollbackApply puts the copy back.
        undo.allocatorBefore = m_ids;
        ObjectId reserved = id;
        // The order matters: releaseId follows at once while the slot is still empty, as it would
        // raise for a filled one.
        allocateId(reserved);
        releaseId(id);
        growSlots(size_t(id) + 1);
    }
    const ConstObjectPtr previous = m_slots[id];
    m_slots[id] = ConstObjectPtr(nullptr, sequence + 1, stamp);
    // After the forced path above the id is free already and must not be released twice. The flag
    // lets rollbackApply take back a release made here.
    if (!m_ids.isFree(id)) {
        m_ids.release(id);
        undo.idReleased = true;
    }
    // Removing from an empty slot takes no object away, so the count stays and no change is noted.
    if (previous) {
        if (m_database)
            m_database->reportObjectRemoved(m_id, id, previous.sequence());
        noteChange(id, ConstObjectPtr(), previous);
        --m_objectCount;
        undo.objectCountChange = -1;
    }
    markSlotChanged(id);
}

void Array::applyRestore(ObjectId id, const ConstObjectPtr &entry, uint32_t stamp)
{
    if (holdsObject(id))
        fail(RestoredObjectAlreadyExists, id);
    if (!entry || id >= m_slots.size())
        fail(RestoredInvalidObject, id);
    Undo &undo = recordUndo(id);
    // Two steps on from the removed object: removed at 4, the slot stood at 5, and the restored
    // object gets 6. The sequence thus keeps rising and neither earlier number is used again.
    m_slots[id] = ConstObjectPtr(entry.shared(), entry.sequence() + 2, stamp);
    ++m_objectCount;
    undo.objectCountChange = 1;
    if (m_database)
        m_database->reportObjectAdded(m_id, m_slots[id]);
    noteChange(id, m_slots[id], ConstObjectPtr());
    markSlotChanged(id);
}

// Undoes the run since beginApply. Changes already collected stay until clearChanges, and reports
// already made to the database are not taken back here.
void Array::rollbackApply()
{
    // Backwards, so a slot touched twice ends at its oldest state: after 4, 5 and 6 it is set to 5
    // and then to 4.
    for (auto undo = m_undo.rbegin(); undo != m_undo.rend(); ++undo) {
        if (undo->id < m_slots.size())
            m_slots[undo->id] = undo->previous;
        if (m_slots.size() > undo->previousSlotCount) {
            // Marked before the resize, while the slot count still tells which range disappears.
            m_checksumBlocks.markRangeChanged(undo->previousSlotCount, m_slots.size());
            m_slots.resize(undo->previousSlotCount);
        }
        // Signed arithmetic, because the recorded change is -1 for a removal and subtracting it
        // has to add one.
        m_objectCount = uint32_t(int64_t(m_objectCount) - undo->objectCountChange);
        if (undo->idReleased)
            m_ids.unrelease(undo->id);
        if (undo->allocatorBefore)
            m_ids = *undo->allocatorBefore;
        // Puts the mark back as it was, so a slot that was unsaved before the run is still written
        // by the next save.
        if (undo->wasMarkedChanged)
            m_changed.set(undo->id, true);
        else
            m_changed.reset(undo->id);
        m_checksumBlocks.markChanged(undo->id);
    }
    m_checksumDirty = true;
    m_undo.clear();
}

// Makes the run final. Dropping the records also lets go of the replaced objects they kept alive.
void Array::endApply()
{
    m_undo.clear();
}

// Swaps rather than copies, so the caller should pass an empty set: whatever it holds ends up as
// this array's collected changes.
void Array::takeChanges(ArrayChangeSet &changes)
{
    m_changes.swap(changes);
}

void Array::clearChanges()
{
    m_changes.clear();
}

void Array::deliver(TransponderList &list, const Transponder::Signal &signal)
{
    // The commit has happened whatever a receiver does: a failing receiver is reported and the
    // others still hear of it.
    try {
        list.notify(signal);
    } catch (const std::exception &e) {
        debugPrintf("Change notification of array %u failed: %s\n", m_id, e.what());
    }
}

// Empties the caller's set into a shared one, which the array signal can carry without a copy.
// Receivers of single objects are told first, then those of the whole array, who get the set in
// one signal.
void Array::emitChanges(ArrayChangeSet &changes)
{
    auto shared = std::make_shared<ArrayChangeSet>();
    shared->swap(changes);
    if (shared->empty())
        return;
    const DatabaseId databaseId = m_database ? m_database->id() : INVALID_ID;
    // Asked once up front, to spare a locked lookup for each change when nobody listens to single
    // objects.
    if (hasObjectTransponders()) {
        for (const ArrayObjectChange &change : *shared) {
            if (TransponderList *list = findObjectTransponders(change.objectId))
                deliver(*list,
                        ObjectChangeSignal(databaseId, m_id, change.objectId, change.newObject, change.oldObject));
        }
    }
    if (m_arrayTransponders.size() > 0)
        deliver(m_arrayTransponders, ArrayChangeSignal(databaseId, m_id, shared));
}

// Takes one record of a file. An index outside the capacity or a second object for the same slot
// raises ArrayLoadError. An empty record still stores its sequence and stamp. The slot is not
// marked as changed, since it matches what was read.
void Array::setLoadedSlot(ObjectId index, std::shared_ptr<ObjectBase> object, uint32_t sequence, uint32_t stamp)
{
    if (index >= m_capacity || holdsObject(index))
        fail(ArrayLoadError, index);
    growSlots(size_t(index) + 1);
    if (object) {
        object->setId(index);
        ObjectId reserved = index;
        // Has to come before the slot is filled, because allocateId refuses an id whose slot
        // already holds an object.
        allocateId(reserved);
        ++m_objectCount;
    }
    m_slots[index] = ConstObjectPtr(std::move(object), sequence, stamp);
    m_checksumBlocks.markChanged(index);
    m_checksumDirty = true;
}

// Creates the list on first request. It sits behind a unique_ptr, so the reference stays good when
// the map takes in further ids.
TransponderList &Array::objectTransponders(ObjectId id)
{
    std::lock_guard<std::mutex> lock(m_transpondersMutex);
    std::unique_ptr<TransponderList> &list = m_objectTransponders[id];
    if (!list)
        list = std::make_unique<TransponderList>();
    return *list;
}

bool Array::hasTransponders()
{
    return hasObjectTransponders() || m_arrayTransponders.size() > 0;
}

// True as soon as a list was requested for some object, even if that list has no receivers.
bool Array::hasObjectTransponders()
{
    std::lock_guard<std::mutex> lock(m_transpondersMutex);
    return !m_objectTransponders.empty();
}

TransponderList *Array::findObjectTransponders(ObjectId id)
{
    std::lock_guard<std::mutex> lock(m_transpondersMutex);
    const auto found = m_objectTransponders.find(id);
    return found == m_objectTransponders.end() ? nullptr : found->second.get();
}

// Streams and files ------------------------------------------------------------------------------

namespace {

// The smallest slot record: its block, index, sequence and stamp, and the "NULL" block.
constexpr uint64_t MinimumSlotRecordBytes = minimumBytes<TypeBlock, quint32, quint32, quint32, TypeBlock>();

// With a chunk size of 50, first = 100 gives "100-149" before the suffix; with 1 it gives plain
// "100". The last number follows from the chunk size, even where the array ends earlier.
QString chunkFileName(size_t first, uint32_t chunkSize, const QString &suffix)
{
    QString name = QString::number(first);
    if (chunkSize >= 2)
        name += QLatin1Char('-') + QString::number(first + chunkSize - 1);
    return name + QLatin1Char('.') + suffix;
}

// The chunk size a chunk file's name was written with: "first-last" gives last - first + 1, a name
// without "-" 1; 0 for a name that is neither.
uint64_t chunkSizeOfName(const QString &fileName)
{
    const QString base = fileName.section(QLatin1Char('.'), 0, 0);
    const QStringList bounds = base.split(QLatin1Char('-'));
    bool firstOk = false;
    const qulonglong first = bounds[0].toULongLong(&firstOk);
    if (!firstOk || bounds.size() > 2)
        return 0;
    if (bounds.size() == 1)
        return 1;
    bool lastOk = false;
    const qulonglong last = bounds[1].toULongLong(&lastOk);
    // "100-149" gives 50, while a range that runs backwards, such as "149-100", gives 0 and
    // matches no chunk size in use.
    return lastOk && last >= first ? last - first + 1 : 0;
}

void readStreamFile(Array &array, const QString &path, bool binary, uint16_t maxVersion, uint16_t &version)
{
    std::unique_ptr<InStream> in = openInStreamFile(path, binary, maxVersion);
    version = in->version();
    array.readContents(*in);
}

} // namespace

// Writes the slots from first up to but not including last, clipped to the slots there are: with
// 120 slots, 100 to 150 gives 20 records. Empty slots are written too, so the sequence of a
// removed object survives a reload. readContents expects the same order of fields.
void Array::writeContents(OutStream &out, ObjectId first, ObjectId last, const DatabaseCallbacks *hooks) const
{
    const DatabaseId databaseId = m_database ? m_database->id() : INVALID_ID;
    const ObjectId end = std::min<ObjectId>(last, ObjectId(m_slots.size()));
    const uint32_t count = end > first ? end - first : 0;
    out.beginType(TypeCode::ArchiveArray, true);
    out << quint32(count);
    if (hooks && hooks->arrayStarted)
        hooks->arrayStarted(databaseId, m_id, count);
    for (ObjectId index = first; index < end; ++index) {
        if (hooks && hooks->objectStarted)
            hooks->objectStarted(databaseId, m_id, index);
        const ConstObjectPtr &entry = m_slots[index];
        out.beginType(TypeCode::ObjectBase, true);
        out << quint32(index) << quint32(entry.sequence()) << quint32(entry.stamp());
        writeObjectElement(out, entry.get());
        out.endType(TypeCode::ObjectBase);
    }
    out.endType(TypeCode::ArchiveArray);
}

// An array that is not persisted writes nothing at all, and loadFromStream reads nothing for it,
// so both ends of a stream must agree on which arrays are persisted.
void Array::saveToStream(OutStream *stream, bool keepChanged, const DatabaseCallbacks *hooks)
{
    VORTAN_FATAL_CHECK(stream);
    if (!isPersisted())
        return;
    writeContents(*stream, 0, ObjectId(m_slots.size()), hooks);
    // Reached only when the whole array was written; an exception before it leaves the marks for
    // another save.
    if (!keepChanged)
        clearChanged();
}

void Array::readContents(InStream &in)
{
    readCountedBlock(in, TypeCode::ArchiveArray, MinimumSlotRecordBytes, [&] {
        in.beginType(TypeCode::ObjectBase);
        quint32 index = 0;
        quint32 sequence = 0;
        quint32 stamp = 0;
        in >> index >> sequence >> stamp;
        // The object's reader learns its own id from context value 0.
        in.setContext(0, QVariant(index));
        std::shared_ptr<ObjectBase> object;
        try {
            object = readSharedObjectElement(in);
        } catch (...) {
            // Cleared on failure as well, so that no later reader takes this id for its own.
            in.setContext(0, QVariant());
            throw;
        }
        in.setContext(0, QVariant());
        setLoadedSlot(index, std::move(object), sequence, stamp);
        in.endType(TypeCode::ObjectBase);
    });
}

// Adds to what the array holds. A record for an occupied slot raises ArrayLoadError, so clear()
// comes first when reloading.
void Array::loadFromStream(InStream *stream)
{
    VORTAN_FATAL_CHECK(stream);
    if (!isPersisted())
        return;
    // Set before reading, so the stored checksum is not used again even when the load stops
    // halfway.
    m_checksumDirty = true;
    readContents(*stream);
}

// Saves this array by itself: stage the files, commit the journal, then clear the marks. When the
// commit fails the marks stay, so the next save writes the same slots again. A persisted array
// needs its database here for the file names.
void Array::save(uint16_t version, const QDir &databaseDir, bool saveAll, const DatabaseCallbacks *hooks,
                 bool rewriteAllowed)
{
    if (!isPersisted())
        return;
    RenameJournal journal(databaseDir.absolutePath(), m_database->journalFileName());
    const StagedSave staged = stageSave(journal, version, databaseDir, saveAll, hooks, rewriteAllowed);
    if (!staged.staged)
        return;
    if (journal.commit() != RenameJournal::Result::Written) {
        logQString(LogPriorities::Error,
                   QStringLiteral("Saving array %1 failed: %2").arg(m_id).arg(journal.errorString()));
        throw archive_exception(FileSaveError, INVALID_ID, m_id);
    }
    finishSave(staged, saveAll);
}

// Prepares the new files without touching the ones in use. The journal belongs to the caller, so
// several arrays can share one commit; finishSave must follow only after that commit has
// succeeded.
Array::StagedSave Array::stageSave(RenameJournal &journal, uint16_t version, const QDir &databaseDir, bool saveAll,
                                   const DatabaseCallbacks *hooks, bool rewriteAllowed)
{
    StagedSave result;
    if (!isPersisted())
        return result;
    // After a load in another layout or file kind the whole array is written anew, but only if the
    // caller permits it.
    result.rewrite = rewriteAllowed && formatMismatch;
    if (m_changed.none() && !saveAll && !result.rewrite)
        return result;
    result.staged = true;
    const bool binary = (m_format & BinaryFiles) != 0;
    const QString suffix = binary ? m_database->binarySuffix() : m_database->textSuffix();
    const QString chunkFolder = databaseDir.absoluteFilePath(m_name);
    const QString singleFile = databaseDir.absoluteFilePath(m_name + QLatin1Char('.') + suffix);
    const QFileInfo chunkFolderInfo(chunkFolder);
    const uint32_t chunk = chunkSize();
    auto saveError = [this] { return archive_exception(FileSaveError, INVALID_ID, m_id); };

    if (result.rewrite) {
        // The files of the other layout or kind go once the new ones are in place.
        const QStringList files = databaseDir.entryList({m_name + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
        for (const QString &file : files) {
            const QString path = databaseDir.absoluteFilePath(file);
            // Temporary files are passed over, and so is the single file about to be replaced,
            // because removing it after the commit would delete the new data.
            if (!DurableFile::isTemporaryName(file) && (chunk != 0 || path != singleFile))
                journal.addRemoval(path);
        }
        if (chunk == 0 && chunkFolderInfo.exists())
            journal.addRemoval(chunkFolder);
    }

    auto writeFile = [&](RenameJournal &into, const QString &path, ObjectId first, ObjectId last) {
        std::unique_ptr<OutStream> out = openOutStreamFile(path, binary, version, true, nullptr, &into);
        writeContents(*out, first, last, hooks);
        out->checkStatus();
        out->close();
    };
    if (chunk == 0) {
        // The single-file layout has no parts, so one changed slot writes the whole array.
        writeFile(journal, singleFile, 0, ObjectId(m_slots.size()));
        return result;
    }
    if (result.rewrite || !chunkFolderInfo.isDir()) {
        // A new chunk folder is made whole under a temporary name and moved in as one; an old
        // one is moved away first and removed after.
        const QString building = DurableFile::temporaryPathFor(chunkFolder);
        if (fileCalls().mkdir(QFile::encodeName(building).constData(), 0777) != 0)
            throw saveError();
        RenameJournal inFolder(building, QString());
        // If a chunk fails, the partly filled temporary folder is removed before the exception
        // goes on.
        try {
            for (size_t first = 0; first < m_slots.size(); first += chunk)
                writeFile(inFolder, QDir(building).filePath(chunkFileName(first, chunk, suffix)), ObjectId(first),
                          ObjectId(first + chunk));
        } catch (...) {
            RenameJournal::removeTree(building);
            throw;
        }
        if (!inFolder.moveInTemporaryFolder()) {
            RenameJournal::removeTree(building);
            throw saveError();
        }
        // exists() follows a link and is false for one whose target is gone, so links are asked
        // for separately. A plain file in the folder's place is moved away as well.
        if (chunkFolderInfo.exists() || chunkFolderInfo.isSymLink()) {
            const QString away = DurableFile::temporaryPathFor(chunkFolder);
            journal.stage(chunkFolder, away);
            journal.addRemoval(away);
        }
        journal.stage(building, chunkFolder);
        return result;
    }
    const QDir folder(chunkFolder);
    // The chunks holding a changed slot.
    std::set<size_t> dirty;
    // With a chunk size of 50 a change in slot 120 marks chunk 2, whose file starts at slot 100.
    for (size_t bit = m_changed.find_first(); bit != Bitvector::npos; bit = m_changed.find_next(bit))
        dirty.insert(bit / chunk);
    for (size_t first = 0; first < m_slots.size(); first += chunk) {
        if (!saveAll && !dirty.count(first / chunk))
            continue;
        writeFile(journal, folder.filePath(chunkFileName(first, chunk, suffix)), ObjectId(first),
                  ObjectId(first + chunk));
    }
    return result;
}

// A save of everything leaves the change marks as they are; only a save of the changed slots
// clears them.
void Array::finishSave(const StagedSave &save, bool saveAll)
{
    if (!save.staged)
        return;
    if (save.rewrite)
        formatMismatch = false;
    if (!saveAll)
        clearChanged();
}

// Finds out from the disk how the array was stored, whatever the configured format says: a chunk
// folder comes before a single file, and binary files before text files. With neither folder nor
// file the array stays as it is and no error is raised.
void Array::load(const QDir &databaseDir, uint16_t maxVersion, VersionsSeen &versionsSeen)
{
    // The database checked its folder before loading; one that vanished since is a load error.
    if (!VORTAN_CHECK(databaseDir.exists()))
        throw std::runtime_error("Unable to open file, file doesn't exist");
    if (!isPersisted())
        return;
    m_checksumDirty = true;
    const bool configuredBinary = (m_format & BinaryFiles) != 0;
    bool foundBinary = configuredBinary;
    bool mismatch = false;
    bool read = false;
    uint16_t version = 0;
    const QString binarySuffix = m_database->binarySuffix();
    const QString textSuffix = m_database->textSuffix();

    const QFileInfo chunkFolder(databaseDir.filePath(m_name));
    if (chunkFolder.isDir()) {
        if (chunkSize() == 0)
            mismatch = true;
        const QDir folder(chunkFolder.absoluteFilePath());
        // Sorted by name, "100-149" comes before "50-99". That does no harm, as each record
        // carries its own index.
        const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
        QStringList files = folder.entryList({QStringLiteral("*.") + binarySuffix}, QDir::Files, order);
        if (!files.isEmpty()) {
            foundBinary = true;
        } else {
            files = folder.entryList({QStringLiteral("*.") + textSuffix}, QDir::Files, order);
            if (!files.isEmpty())
                foundBinary = false;
        }
        // One name is enough to tell the chunk size, because even the last chunk is named by its
        // full range.
        if (!files.isEmpty() && chunkSizeOfName(files.first()) != chunkSize())
            mismatch = true;
        for (const QString &file : files) {
            readStreamFile(*this, folder.filePath(file), foundBinary, maxVersion, version);
            read = true;
        }
    } else {
        const QFileInfo binaryFile(databaseDir.filePath(m_name + QLatin1Char('.') + binarySuffix));
        const QFileInfo textFile(databaseDir.filePath(m_name + QLatin1Char('.') + textSuffix));
        if (binaryFile.isFile())
            foundBinary = true;
        else if (textFile.isFile())
            foundBinary = false;
        else
            return;
        readStreamFile(*this, (foundBinary ? binaryFile : textFile).absoluteFilePath(), foundBinary, maxVersion,
                       version);
        read = true;
    }
    // Records the version of the last file read. An empty chunk folder records none.
    if (read)
        versionsSeen[version].insert(m_id);
    if (foundBinary != configuredBinary)
        mismatch = true;
    if (mismatch) {
        // Only noted here, with the objects loaded as usual; stageSave writes the configured
        // format when a rewrite is allowed.
        formatMismatch = true;
        debugPrintf("Loaded Archive Array id %d in a format that did not match its initialiser\n", int(m_id));
    }
}

} // namespace Archive
