/*
 * Collects each thread's edits in a context of its own and turns them into committed array state.
 * The edit methods run under editLock; they keep a record in the calling thread's context and a
 * matching entry in the array's pending view, so the thread sees its own changes before they are
 * committed. commitContext and handleRemoteEdit both pass their records through validateAndApply
 * and then deliverChanges, which calls the change handlers once editLock and writeLock are free.
 * Locks are taken in the order editLock, writeLock, notifierLock, readLock. initialise must have
 * built the arrays before they are used.
 */
#include "archive/Database.h"

#include "archive/ArchiveException.h"
#include "archive/Controller.h"

#include "os/threads/Clock.h"
#include "os/threads/WaitClock.h"

#include "vortan_core/Check.h"
#include "vortan_core/Log.h"

#include <QDateTime>
#include <QThread>

#include <algorithm>
#include <climits>
#include <exception>
#include <set>

namespace Archive {

namespace {

// Delivery and commit callback together should stay below this; longer ones are reported.
constexpr uint64_t DeliveryWarningUs = 5000;

uint32_t secondsSinceEpoch()
{
    return uint32_t(QDateTime::currentSecsSinceEpoch());
}

// Rethrows the exception being handled to learn its type, so it may be called only inside a catch
// block: without a current exception the bare throw ends the process.
std::string describeCurrentException()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// The objects of Modify, Add and Restore records must carry the id the record names: a handle
// naming another slot would put an object under the wrong id.
bool payloadNamesRecord(const EditRecord &record)
{
    return record.payload && record.payload->id() == record.objectId;
}

// The entry's object and its writable pointer are the same object, because the transaction already
// owns it; a later editObject returns it again instead of cloning it.
PendingEntry pendingEntryOf(const ObjectPtr &object)
{
    return PendingEntry{object.shared(), object.shared(), object.sequence(), object.stamp(), false};
}

PendingEntry removalMarker()
{
    PendingEntry marker;
    marker.removed = true;
    return marker;
}

} // namespace

Database::Database()
{
    m_autoSaveTimer.setSingleShot(true);
    m_autoSaveTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_autoSaveTimer, &QTimer::timeout, this, &Database::checkAutoSave);
}

Database::~Database()
{
    // The wake-up callback captures this, so it has to be gone before the object is. The pointer
    // is set by initialise, hence the test.
    if (m_clock)
        m_clock->removeWakeUp(m_clockWakeUpId);
}

// Does not return. Callers such as array() rely on this and use the checked value straight after
// the call.
void Database::fail(int code, ArrayId arrayId, ObjectId objectId) const
{
    throw archive_exception(code, m_id, arrayId, objectId);
}

void Database::initialise(const DatabaseSettings &settings, const std::vector<ArrayDefinition> &table, DatabaseId id)
{
    m_arrays.reserve(16);
    for (const ArrayDefinition &row : table) {
        if (row.id == ArrayDefinition::EndOfTable)
            break;
        auto created = std::make_unique<Array>(row.id, row.capacity);
        created->configure(row.name, row.format, this);
        // Arrays are indexed by their id. A table with ids 2 and 5 gives six elements, and the
        // four gaps stay null, which is why findArray may return null for an id inside the range.
        if (m_arrays.size() <= row.id)
            m_arrays.resize(size_t(row.id) + 1);
        m_arrays[row.id] = std::move(created);
        // m_arrayOrder lists just the ids that have an array, each once and in table order, so
        // loops over it can use m_arrays without a null test. A repeated id replaces the earlier
        // array but keeps its place.
        if (std::find(m_arrayOrder.begin(), m_arrayOrder.end(), row.id) == m_arrayOrder.end())
            m_arrayOrder.push_back(row.id);
    }
    m_id = id;
    m_name = settings.name;
    // The file form is held twice: the working value, and the value from the settings that clear()
    // goes back to.
    m_singleFile = m_settingsSingleFile = settings.singleFile;
    m_binary = m_settingsBinary = settings.binary;
    m_binarySuffix = settings.binarySuffix;
    m_textSuffix = settings.textSuffix;
    m_indexFileName = settings.indexFileName;
    m_streamVersion = m_settingsStreamVersion = settings.streamVersion;
    m_autoSaveDelayMs = settings.autoSaveDelayMs;
    // The longest delay is at least four times the normal one: a delay of 3000 with a maximum of
    // 5000 gives 12000. The sum is done in 64 bits, so a large delay cannot overflow before the
    // result is capped at INT_MAX.
    m_autoSaveMaxDelayMs = int(std::min<int64_t>(
        INT_MAX, std::max<int64_t>(4 * int64_t(settings.autoSaveDelayMs), settings.autoSaveMaxDelayMs)));
    m_safeWrite = settings.safeWrite;
    // A change marked on another thread starts the timers on the database's own thread.
    connect(this, &Database::requestAutoSaveTimer, this, &Database::routeAutoSaveRequest, Qt::DirectConnection);
    m_clock = settings.clock ? settings.clock : &systemWaitClock();
    // An advance of a clock that runs only when advanced looks at the deadlines on our thread.
    m_clockWakeUpId =
        m_clock->addWakeUp([this] { QMetaObject::invokeMethod(this, &Database::checkAutoSave, Qt::QueuedConnection); });
    m_initialised = true;
}

void Database::clearArrays()
{
    m_arrays.clear();
    m_arrayOrder.clear();
    m_initialised = false;
}

void Database::clear()
{
    // With all four locks held, no edit, commit or delivery on another thread can run while the
    // arrays are emptied one by one.
    AllLocks locks(*this);
    m_filePath = QString();
    {
        // uuid() takes this mutex and none of the database's locks, so AllLocks does not keep its
        // readers out.
        std::lock_guard<std::mutex> lock(m_uuidMutex);
        m_uuid = QUuid();
    }
    for (ArrayId arrayId : m_arrayOrder)
        m_arrays[arrayId]->clear();
    m_modified = false;
    // The next file is created as the settings say, not as the last one opened was.
    m_singleFile = m_settingsSingleFile;
    m_binary = m_settingsBinary;
    m_streamVersion = m_settingsStreamVersion;
}

Array *Database::findArray(ArrayId id) const
{
    return id < m_arrays.size() ? m_arrays[id].get() : nullptr;
}

Array &Database::array(ArrayId id) const
{
    Array *found = findArray(id);
    if (!found)
        fail(ArrayNotPresent, id);
    return *found;
}

// Takes the locks in the order that commits use. Two threads can then not each hold a lock the
// other is waiting for; a different order here could deadlock against a commit. Waiting for
// notifierLock also waits for a running delivery to finish.
Database::AllLocks::AllLocks(const Database &database) : m_database(database)
{
    m_database.m_editLock.lock();
    m_database.m_writeLock.lock();
    m_database.m_notifierLock.lock();
    m_database.m_readLock.lock();
}

Database::AllLocks::~AllLocks()
{
    m_database.m_readLock.unlock();
    m_database.m_notifierLock.unlock();
    m_database.m_writeLock.unlock();
    m_database.m_editLock.unlock();
}

bool Database::holdsAllLocks() const
{
    return m_editLock.isHeldByCurrentThread() && m_writeLock.isHeldByCurrentThread() &&
        m_notifierLock.isHeldByCurrentThread() && m_readLock.isHeldByCurrentThread();
}

void Database::setUuid(const QUuid &uuid)
{
    std::lock_guard<RecursiveMutex> write(m_writeLock);
    {
        std::lock_guard<std::mutex> lock(m_uuidMutex);
        m_uuid = uuid;
    }
    markModified();
}

QUuid Database::uuid() const
{
    std::lock_guard<std::mutex> lock(m_uuidMutex);
    return m_uuid;
}

void Database::setController(Controller *controller)
{
    std::lock_guard<RecursiveMutex> write(m_writeLock);
    m_controller = controller;
}

void Database::markModified()
{
    // The flag is set before the signal goes out, so whatever the signal starts already finds the
    // database modified.
    m_modified = true;
    emit requestAutoSaveTimer();
}

void Database::routeAutoSaveRequest()
{
    // The direct connection runs this on the thread that marked the change, but a QTimer may be
    // started only on the thread it belongs to. From other threads the request is posted: of three
    // changes marked before the event loop gets to it, the first finds the flag false and posts,
    // the other two find it true and add nothing.
    if (QThread::currentThread() == thread()) {
        startAutoSaveTimer();
        return;
    }
    // One posted request stands for every change marked until it is handled: it starts the timers
    // from the time it runs, after all of them, as one request per change would.
    if (!m_autoSaveRequestPosted.exchange(true))
        QMetaObject::invokeMethod(
            this, [this] { takePostedAutoSaveRequest(); }, Qt::QueuedConnection);
}

void Database::takePostedAutoSaveRequest()
{
    // Cleared before the timers start: a change marked from now on posts a request of its own.
    m_autoSaveRequestPosted.store(false);
    startAutoSaveTimer();
}

void Database::arrayChecksums(std::vector<std::pair<ArrayId, uint32_t>> &checksums)
{
    // A change handler already holds notifierLock and may not take editLock after it; readLock
    // (taken by each checksum) is enough to see one committed state.
    std::unique_lock<RecursiveMutex> edit(m_editLock, std::defer_lock);
    if (!isNotifying())
        edit.lock();
    checksums.clear();
    for (ArrayId arrayId : m_arrayOrder)
        checksums.emplace_back(arrayId, m_arrays[arrayId]->stateChecksum());
}

void Database::reportIdAllocated(ArrayId arrayId, ObjectId objectId)
{
    // The pointer is loaded once and both tested and called through the local copy, since another
    // thread may exchange it in between. The other report methods do the same.
    if (Controller *controller = m_controller.load())
        controller->idAllocated(arrayId, objectId);
}

void Database::reportIdReleased(ArrayId arrayId, ObjectId objectId)
{
    if (Controller *controller = m_controller.load())
        controller->idReleased(arrayId, objectId);
}

void Database::reportObjectModified(ArrayId arrayId, const ConstObjectPtr &object)
{
    if (Controller *controller = m_controller.load())
        controller->objectModified(arrayId, object);
}

void Database::reportObjectAdded(ArrayId arrayId, const ConstObjectPtr &object)
{
    if (Controller *controller = m_controller.load())
        controller->objectAdded(arrayId, object);
}

void Database::reportObjectRemoved(ArrayId arrayId, ObjectId objectId, uint32_t sequence)
{
    if (Controller *controller = m_controller.load())
        controller->objectRemoved(arrayId, objectId, sequence);
}

ConstObjectPtr Database::getObject(ArrayId arrayId, ObjectId objectId) const
{
    return array(arrayId).object(objectId);
}

ConstObjectPtr Database::getPendingObject(ArrayId arrayId, ObjectId objectId) const
{
    if (isNotifying())
        return getObject(arrayId, objectId);
    return array(arrayId).pendingObject(objectId);
}

void Database::refuseInsideNotification(ArrayId arrayId, ObjectId objectId) const
{
    // A handler's thread holds notifierLock, while a committing thread may hold editLock and wait
    // for notifierLock in deliverChanges. If the handler then waited for editLock, neither could
    // go on, so editing calls are refused before they touch that lock.
    if (isNotifying())
        fail(TransactionCallingTransponders, arrayId, objectId);
}

EditContext &Database::currentContext(ArrayId arrayId, ObjectId objectId)
{
    // The caller must hold editLock, which guards m_contexts. The reference returned is good until
    // commitContext or abortContext erases the thread's entry.
    const auto found = m_contexts.find(currentThreadKey());
    if (found == m_contexts.end())
        fail(TransactionNotStarted, arrayId, objectId);
    return found->second;
}

void Database::dropPendingViews(ThreadKey thread)
{
    for (ArrayId arrayId : m_arrayOrder)
        m_arrays[arrayId]->dropPendingEdits(thread);
}

void Database::beginContext()
{
    refuseInsideNotification();
    std::lock_guard<RecursiveMutex> edit(m_editLock);
    // A thread has at most one context and transactions do not nest. When one is already open,
    // emplace inserts nothing and the records collected so far stay as they are.
    if (!m_contexts.emplace(currentThreadKey(), EditContext()).second)
        fail(TransactionAlreadyStarted);
}

bool Database::inTransaction() const
{
    if (isNotifying())
        return false;
    std::lock_guard<RecursiveMutex> edit(m_editLock);
    return m_contexts.count(currentThreadKey()) != 0;
}

ObjectPtr Database::editObject(ArrayId arrayId, ObjectId objectId)
{
    refuseInsideNotification(arrayId, objectId);
    std::lock_guard<RecursiveMutex> edit(m_editLock);
    EditContext &context = currentContext(arrayId, objectId);
    Array &target = array(arrayId);
    const ThreadKey thread = currentThreadKey();
    // An object already touched in this transaction is answered from the pending view: the same
    // writable object comes back, so repeated edits gather under one record. An object removed in
    // the transaction gives null.
    if (PendingEdits *pending = target.pendingEditsOf(thread)) {
        const auto found = pending->find(objectId);
        if (found != pending->end()) {
            PendingEntry &entry = found->second;
            if (entry.removed)
                return ObjectPtr();
            if (!entry.writable) {
                // A restored object is shared with whoever kept it; the transaction edits its own
                // copy, which the restore then puts back.
                std::shared_ptr<ObjectBase> copy(entry.object->clone());
                if (!VORTAN_LOGIC_CHECK(copy))
                    return ObjectPtr();
                // The clone must carry the slot's id, because payloadNamesRecord refuses a payload
                // whose id differs from the record's.
                copy->setId(objectId);
                entry.object = copy;
                entry.writable = copy;
                // The record still points at the object as it was kept. Without this switch the
                // commit would put that one back and the edits made on the copy would be lost.
                if (EditRecord *record = context.find(arrayId, objectId))
                    record->payload = ConstObjectPtr(copy, record->payload.sequence(), record->payload.stamp());
            }
            return ObjectPtr(entry.writable, entry.sequence, entry.stamp);
        }
    }
    // editLock keeps commits out, so the committed slot cannot change under the copy.
    ObjectPtr copy = target.copyForEdit(objectId);
    if (!copy)
        return ObjectPtr();
    // The record, the pending entry and the returned handle share one copy. Whatever the caller
    // writes into it until the commit is therefore what gets applied, with no further call. The
    // two zeros are the expected sequence, not used for Modify, and a stamp that asks for no
    // forcing.
    context.append(EditRecord{EditRecord::Modify, arrayId, objectId, copy, 0, 0});
    target.createPendingEdits(thread)[objectId] = pendingEntryOf(copy);
    return copy;
}

void Database::addObject(ArrayId arrayId, ObjectId &objectId, const ObjectPtr &object)
{
    refuseInsideNotification(arrayId, objectId);
    std::lock_guard<RecursiveMutex> edit(m_editLock);
    EditContext &context = currentContext(arrayId, objectId);
    Array &target = array(arrayId);
    if (!object)
        fail(InternalError, arrayId, objectId);
    // Works on a local id, because allocateId takes it by reference: the caller's variable is
    // changed only once an id has been obtained.
    ObjectId id = objectId;
    if (!target.allocateId(id))
        fail(IdAllocationFailedOnAdd, arrayId, objectId);
    objectId = id;
    object->setId(id);
    // The new object goes on from the sequence the slot has reached, and the commit adds one: if
    // sequenceOf gives 4, the object is added with 5.
    const ObjectPtr handle(object.shared(), target.sequenceOf(id), object.stamp());
    context.append(EditRecord{EditRecord::Add, arrayId, id, handle, 0, 0});
    target.createPendingEdits(currentThreadKey())[id] = pendingEntryOf(handle);
}

void Database::removeObject(ArrayId arrayId, const ConstObjectPtr &object)
{
    refuseInsideNotification(arrayId, object.id());
    std::lock_guard<RecursiveMutex> edit(m_editLock);
    if (!object)
        fail(RemovedInvalidObject, arrayId);
    const ObjectId id = object->id();
    EditContext &context = currentContext(arrayId, id);
    Array &target = array(arrayId);
    PendingEdits &pending = target.createPendingEdits(currentThreadKey());
    // An earlier record for the object is rewritten in place instead of being followed by a second
    // one, since validateAndApply refuses two records for one slot. Removing an object twice in a
    // transaction does nothing the second time.
    EditRecord *record = context.find(arrayId, id);
    const auto found = pending.find(id);
    if (found != pending.end()) {
        if (found->second.removed)
            return;
        // An object added in this transaction has only this one version; any handle on it will do.
        const bool added = record && record->kind == EditRecord::Add;
        if (!added && found->second.sequence != object.sequence())
            fail(SequenceMismatchOnRemove, arrayId, id);
    }
    if (!record) {
        context.append(EditRecord{EditRecord::Remove, arrayId, id, ConstObjectPtr(), object.sequence(), 0});
    } else if (record->kind == EditRecord::Modify) {
        const PendingEntry &entry = found->second;
        record->kind = EditRecord::Remove;
        record->expectedSequence = object.sequence();
        record->payload = ConstObjectPtr(entry.object, entry.sequence, entry.stamp);
        record->stamp = 0;
    } else if (record->kind == EditRecord::Add || record->kind == EditRecord::AddRemove ||
               record->kind == EditRecord::Restore) {
        // Never committed: nothing is applied, and the id taken for it goes back at the end.
        record->kind = EditRecord::AddRemove;
        record->payload.reset();
    }
    // The marker hides the object from the rest of the transaction; erasing the entry would let
    // the committed version show through again.
    pending[id] = removalMarker();
}

void Database::restoreObject(ArrayId arrayId, const ConstObjectPtr &object)
{
    refuseInsideNotification(arrayId, object.id());
    std::lock_guard<RecursiveMutex> edit(m_editLock);
    if (!object)
        fail(RestoredInvalidObject, arrayId);
    const ObjectId id = object->id();
    EditContext &context = currentContext(arrayId, id);
    Array &target = array(arrayId);
    PendingEdits &pending = target.createPendingEdits(currentThreadKey());
    if (pending.count(id))
        fail(RestoredObjectHasPendingEdits, arrayId, id);
    // A restore puts an object back into an empty slot, so it is refused while a committed object
    // is there. The id is then taken at once, which keeps it from being given to an object added
    // before the commit.
    if (target.slot(id))
        fail(RestoredObjectAlreadyExists, arrayId, id);
    ObjectId reserved = id;
    if (!target.allocateId(reserved))
        fail(IdAllocationFailedOnRestore, arrayId, id);
    // The writable pointer stays null because the object may still be shared; editObject takes
    // this as the sign to clone it first.
    pending[id] = PendingEntry{object.shared(), nullptr, object.sequence(), object.stamp(), false};
    context.append(EditRecord{EditRecord::Restore, arrayId, id, object, object.sequence(), 0});
}

void Database::replaceObject(ArrayId arrayId, ObjectId objectId, uint32_t expectedSequence, const ObjectPtr &object)
{
    refuseInsideNotification(arrayId, objectId);
    std::lock_guard<RecursiveMutex> edit(m_editLock);
    EditContext &context = currentContext(arrayId, objectId);
    Array &target = array(arrayId);
    const PendingEdits *pending = target.pendingEditsOf(currentThreadKey());
    if (pending && pending->count(objectId))
        fail(ReplacedObjectHasPendingEdits, arrayId, objectId);
    const ConstObjectPtr committed = target.slot(objectId);
    if (!committed || !object)
        fail(ReplacedInvalidObject, arrayId, objectId);
    // The sequence is checked here for an early refusal and goes into the handle. The commit
    // raises it by one and validates it again, as another thread may commit a change to the object
    // in the meantime.
    if (committed.sequence() != expectedSequence)
        fail(SequenceMismatchOnReplace, arrayId, objectId);
    object->setId(objectId);
    const ObjectPtr handle(object.shared(), expectedSequence, object.stamp());
    context.append(EditRecord{EditRecord::Modify, arrayId, objectId, handle, 0, 0});
    target.createPendingEdits(currentThreadKey())[objectId] = pendingEntryOf(handle);
}

void Database::addArrayDependency(ArrayId arrayId)
{
    refuseInsideNotification(arrayId);
    std::lock_guard<RecursiveMutex> edit(m_editLock);
    EditContext &context = currentContext(arrayId, INVALID_OBJECT);
    Array &target = array(arrayId);
    // A guard names no object: its objectId field carries the array's checksum as it is now. At
    // commit the checksum is taken again before any record is applied, and a difference refuses
    // the whole transaction.
    context.append(EditRecord{EditRecord::ArrayGuard, arrayId, target.stateChecksum(), ConstObjectPtr(), 0, 0});
}

void Database::abortContext()
{
    // A change handler cannot have a transaction of its own here (it cannot open one), and must
    // not take editLock after notifierLock.
    if (isNotifying())
        return;
    std::lock_guard<RecursiveMutex> edit(m_editLock);
    const ThreadKey thread = currentThreadKey();
    const auto found = m_contexts.find(thread);
    if (found == m_contexts.end())
        return;
    dropPendingViews(thread);
    // Ids of objects both added and removed are included here. A commit hands them back during
    // validation, which an aborted transaction does not reach.
    const bool released = releaseTakenIds(found->second.records, true);
    // The context is erased before a failed release is reported, so the transaction is over even
    // when this throws.
    m_contexts.erase(found);
    if (!released)
        fail(InternalError);
}

bool Database::releaseTakenIds(const std::vector<EditRecord> &records, bool includeAddRemove)
{
    bool released = true;
    for (const EditRecord &record : records) {
        const bool taken = record.kind == EditRecord::Add || record.kind == EditRecord::Restore ||
            (includeAddRemove && record.kind == EditRecord::AddRemove);
        Array *target = findArray(record.arrayId);
        // An occupied slot means that a committed object uses the id, so it must not be handed out
        // again.
        if (!taken || !target || target->slot(record.objectId))
            continue;
        // A refused release is remembered and the loop goes on, so one bad id does not hold back
        // those after it.
        try {
            target->releaseId(record.objectId);
        } catch (const archive_exception &) {
            released = false;
        }
    }
    return released;
}

void Database::clearChangeSets()
{
    for (ArrayId arrayId : m_arrayOrder)
        m_arrays[arrayId]->clearChanges();
}

// Needs editLock, writeLock and readLock held by the caller. On success, records holds just the
// applied ones in their order, and the result tells whether a persisted array was among those
// changed. On failure it throws and leaves the slots as they were.
bool Database::validateAndApply(std::vector<EditRecord> &records, uint32_t commitTime, Mode mode)
{
    // Pass 1: every record is checked against the committed state; one verdict for all.
    std::vector<size_t> kept;
    kept.reserve(records.size());
    std::vector<bool> idReturned(records.size(), false);
    std::set<std::pair<ArrayId, ObjectId>> slotsTouched;
    bool valid = true;
    ArrayId failedArray = INVALID_ID;
    ObjectId failedObject = INVALID_OBJECT;
    auto returnTakenIds = [&] {
        std::vector<EditRecord> notReturned;
        for (size_t index = 0; index < records.size(); ++index) {
            if (!idReturned[index])
                notReturned.push_back(records[index]);
        }
        releaseTakenIds(notReturned, false);
    };
    try {
        for (size_t index = 0; index < records.size(); ++index) {
            EditRecord &record = records[index];
            Array &target = array(record.arrayId);
            // A stamp other than zero asks for a forced change and is stored in place of the
            // commit time. The edit methods here write zero, so their records are not forced.
            const bool force = record.stamp != 0;
            bool ok = true;
            switch (record.kind) {
            case EditRecord::Modify:
                // A local record carries the sequence the edit started from: an object edited at 7
                // is validated and applied as 8. A peer's record already holds its final sequence
                // and must not be raised again.
                if (mode == Mode::Local)
                    record.payload.setSequence(record.payload.sequence() + 1);
                ok = payloadNamesRecord(record) &&
                    target.validateModify(record.objectId, record.payload.sequence(), force);
                break;
            case EditRecord::Add:
                if (mode == Mode::Peer) {
                    // A peer's record has not been through addObject, so its id is taken here.
                    // validateAdd then gives the verdict on the record.
                    ObjectId id = record.objectId;
                    target.allocateId(id);
                }
                if (mode == Mode::Local)
                    record.payload.setSequence(record.payload.sequence() + 1);
                ok =
                    payloadNamesRecord(record) && target.validateAdd(record.objectId, record.payload.sequence(), force);
                break;
            case EditRecord::Remove:
                ok = target.validateRemove(record.objectId, record.expectedSequence, force);
                break;
            case EditRecord::ArrayGuard:
                // For a guard, objectId is the checksum stored by addArrayDependency. The failure
                // names the array alone, and since there is nothing to apply, the record is not
                // kept.
                if (target.stateChecksum() != record.objectId && valid) {
                    valid = false;
                    failedArray = record.arrayId;
                }
                continue;
            case EditRecord::AddRemove:
                idReturned[index] = true;
                if (!target.slot(record.objectId))
                    target.releaseId(record.objectId);
                continue;
            case EditRecord::Restore:
                ok = payloadNamesRecord(record) && target.validateRestore(record.objectId, record.expectedSequence);
                break;
            default:
                fail(InternalError, record.arrayId, record.objectId);
            }
            // Two records for one slot would each be checked against the committed slot but
            // applied one after the other.
            if (!slotsTouched.emplace(record.arrayId, record.objectId).second)
                ok = false;
            // The exception names the first record that failed. The loop still runs on, so that
            // later AddRemove records are handled too.
            if (!ok && valid) {
                valid = false;
                failedArray = record.arrayId;
                failedObject = record.objectId;
            }
            kept.push_back(index);
        }
    } catch (...) {
        returnTakenIds();
        throw;
    }
    if (!valid) {
        returnTakenIds();
        fail(CommitFailure, failedArray, failedObject);
    }

    // Pass 2: apply in order. Should anything fail, every array puts back what was applied.
    std::vector<Array *> touched;
    // Each array is opened once, and all of them before the first change: records for arrays 3, 3
    // and 5 open 3 and 5. A failure at any record can then roll back every array in the list.
    for (size_t index : kept) {
        Array &target = array(records[index].arrayId);
        if (std::find(touched.begin(), touched.end(), &target) == touched.end()) {
            target.beginApply(target.hasTransponders());
            touched.push_back(&target);
        }
    }
    bool persistentChanged = false;
    try {
        for (size_t index : kept) {
            const EditRecord &record = records[index];
            Array &target = array(record.arrayId);
            const bool force = record.stamp != 0;
            const uint32_t stamp = force ? record.stamp : commitTime;
            switch (record.kind) {
            case EditRecord::Modify:
                target.applyModify(record.objectId, record.payload, stamp, force);
                break;
            case EditRecord::Add:
                target.applyAdd(record.objectId, record.payload, stamp, force);
                break;
            case EditRecord::Remove:
                target.applyRemove(record.objectId, record.expectedSequence, stamp, force);
                break;
            case EditRecord::Restore:
                target.applyRestore(record.objectId, record.payload, commitTime);
                break;
            }
            if (target.isPersisted())
                persistentChanged = true;
        }
    } catch (...) {
        debugPrintf("%s - commit rolled back\n", describeCurrentException().c_str());
        // Undone in the reverse of the order in which the arrays were opened.
        for (auto array = touched.rbegin(); array != touched.rend(); ++array)
            (*array)->rollbackApply();
        // Must follow the rollback: releaseTakenIds skips ids whose slot is occupied, and before
        // the rollback the added objects still sit in theirs.
        returnTakenIds();
        throw;
    }
    for (Array *array : touched)
        array->endApply();

    std::vector<EditRecord> applied;
    applied.reserve(kept.size());
    for (size_t index : kept)
        applied.push_back(std::move(records[index]));
    records.swap(applied);
    return persistentChanged;
}

// Expects both locks held and releases them itself. The warning is a printf format that must take
// exactly one long long, the time in microseconds.
void Database::deliverChanges(std::unique_lock<RecursiveMutex> &edit, std::unique_lock<RecursiveMutex> &write,
                              const char *warning)
{
    // The change sets are taken out while editLock and writeLock are still held, so changes of a
    // following commit cannot mix with them.
    std::vector<std::pair<Array *, ArrayChangeSet>> changes;
    for (ArrayId arrayId : m_arrayOrder) {
        ArrayChangeSet set;
        m_arrays[arrayId]->takeChanges(set);
        if (!set.empty())
            changes.emplace_back(m_arrays[arrayId].get(), std::move(set));
    }
    // Taken before the other two locks are let go. The next commit then has to wait here until
    // this delivery is done, and handlers see commits in the order they were applied. During the
    // handlers other threads can already edit.
    std::lock_guard<RecursiveMutex> notifier(m_notifierLock);
    write.unlock();
    edit.unlock();
    const uint64_t startUs = monotonicUs();
    for (auto &change : changes)
        change.first->emitChanges(change.second);
    if (m_callbacks.commitCallback) {
        // The changes are committed by now, so a std::exception from the callback is logged and
        // does not reach the caller as a failed commit.
        try {
            m_callbacks.commitCallback(m_id);
        } catch (const std::exception &e) {
            debugPrintf("Database commit callback failed: %s\n", e.what());
        }
    }
    const uint64_t elapsedUs = monotonicUs() - startUs;
    if (elapsedUs > DeliveryWarningUs)
        debugPrintf(warning, static_cast<long long>(elapsedUs));
}

void Database::commitContext()
{
    refuseInsideNotification();
    std::unique_lock<RecursiveMutex> edit(m_editLock);
    std::unique_lock<RecursiveMutex> write(m_writeLock);
    const ThreadKey thread = currentThreadKey();
    const auto found = m_contexts.find(thread);
    if (found == m_contexts.end())
        fail(TransactionNotStarted);
    // The context leaves the map before anything can fail. After a failed commit the transaction
    // is therefore over: the thread can begin a new one and has nothing to abort.
    EditContext context = std::move(found->second);
    m_contexts.erase(found);
    // An empty transaction ends here without a call to the controller, change handlers or commit
    // callback.
    if (context.records.empty()) {
        dropPendingViews(thread);
        return;
    }
    std::unique_lock<RecursiveMutex> read(m_readLock);
    const uint32_t commitTime = secondsSinceEpoch();
    Controller *controller = m_controller.load();
    if (controller)
        controller->beginCommit(commitTime);
    dropPendingViews(thread);
    bool persistentChanged = false;
    try {
        persistentChanged = validateAndApply(context.records, commitTime, Mode::Local);
    } catch (...) {
        if (controller)
            controller->abortCommit();
        // Changes already collected for the failed commit would otherwise go out with the next
        // delivery.
        clearChangeSets();
        throw;
    }
    if (controller)
        controller->endCommit();
    if (persistentChanged)
        markModified();
    // Has to come before deliverChanges, which takes notifierLock: readLock is the last in the
    // lock order and may not be held while waiting for it.
    read.unlock();
    deliverChanges(edit, write, "WARNING - Database::commitContext() transponders took %lldus\n");
}

bool Database::handleRemoteEdit(std::vector<EditRecord> records, uint32_t receiveTime, RemoteEditRefusal *refusal)
{
    // An empty batch counts as applied and takes no lock.
    if (records.empty())
        return true;
    if (isNotifying()) {
        if (refusal)
            refusal->reason = "inside a change notification";
        else
            debugPrintf("Database::handleRemoteEdit() refused inside a change notification\n");
        return false;
    }
    std::unique_lock<RecursiveMutex> edit(m_editLock);
    std::unique_lock<RecursiveMutex> write(m_writeLock);
    std::unique_lock<RecursiveMutex> read(m_readLock);
    // Detached, so that a peer's changes are not sent back to it.
    Controller *controller = m_controller.exchange(nullptr);
    bool applied = true;
    try {
        if (validateAndApply(records, receiveTime, Mode::Peer))
            markModified();
    } catch (const archive_exception &error) {
        // Validation refuses a record that does not fit its slot as a commit failure.
        refuseRemoteEdit(refusal, error.what(),
                         error.code() == CommitFailure || error.code() == SequenceMismatchOnAdd ||
                             error.code() == SequenceMismatchOnRemove || error.code() == SequenceMismatchOnReplace);
        applied = false;
    } catch (...) {
        refuseRemoteEdit(refusal, describeCurrentException(), false);
        applied = false;
    }
    // setController needs writeLock, which is still held, so this cannot overwrite a controller
    // set in the meantime.
    m_controller = controller;
    read.unlock();
    deliverChanges(edit, write, "WARNING - Database::handleRemoteEdit() transponders took %lldus\n");
    return applied;
}

void Database::refuseRemoteEdit(RemoteEditRefusal *refusal, const std::string &reason, bool outOfStep)
{
    if (refusal) {
        refusal->reason = reason;
        refusal->outOfStep = outOfStep;
    } else {
        debugPrintf("Database::handleRemoteEdit() refused: %s\n", reason.c_str());
    }
    // handleRemoteEdit goes on to deliverChanges after a refusal as well; with the sets emptied,
    // no change of the refused batch reaches a handler.
    clearChangeSets();
}

void Database::applyRemoteIdChange(bool allocate, ArrayId arrayId, ObjectId objectId)
{
    std::lock_guard<RecursiveMutex> edit(m_editLock);
    std::lock_guard<RecursiveMutex> write(m_writeLock);
    Array &target = array(arrayId);
    // Puts the controller back on every way out, also when releaseId throws. It is declared after
    // the locks and so destroyed before them, which means the controller is attached again while
    // they are still held.
    struct Reattach
    {
        std::atomic<Controller *> &slot;
        Controller *controller;
        ~Reattach() { slot = controller; }
    } reattach{m_controller, m_controller.exchange(nullptr)};
    if (allocate) {
        ObjectId id = objectId;
        target.allocateId(id);
    } else {
        target.releaseId(objectId);
    }
}

} // namespace Archive
