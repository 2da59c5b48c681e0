#pragma once
// One numbered table of a database: the committed objects in slots indexed by object id, the id
// allocator, each thread's uncommitted edits, the validation and application of commit records
// (with an undo log, so that a commit applies all of its records or none), the change set of
// the commit being applied, the state checksum and the marks of objects changed since the last
// save.
//
// The array has no lock of its own; it uses its database's (see Database.h for their order):
//  - readLock guards the committed slots: object, nextObject, previousObject take it; slot,
//    sequenceOf and copyForEdit expect the caller to hold readLock or editLock;
//  - editLock guards the pending edits: the pending reads take it;
//  - commits validate and apply under editLock, writeLock and readLock.
// The transponder lists have their own locks; transponders may attach and detach on any thread.

#include "archive/ArchiveTypes.h"
#include "archive/ArrayChecksum.h"
#include "archive/ArrayObjectChange.h"
#include "archive/IdAllocator.h"
#include "archive/ObjectHandle.h"
#include "archive/ThreadKey.h"

#include "os/threads/Transponder.h"
#include "os/util/Bitvector.h"

#include <QDir>
#include <QString>

class RenameJournal;

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

class InStream;
class OutStream;

namespace Archive {

class Database;
struct DatabaseCallbacks;

// A thread's view of one object inside its open transaction.
struct PendingEntry
{
    // The object as the transaction sees it; null when removed.
    std::shared_ptr<const ObjectBase> object;
    // The same object when it is the thread's own copy (edited, added or replaced); null for an
    // object restored as it was committed.
    std::shared_ptr<ObjectBase> writable;
    uint32_t sequence = 0;
    uint32_t stamp = 0;
    // Removed in the open transaction.
    bool removed = false;
};

using PendingEdits = std::map<ObjectId, PendingEntry>;

class Array
{
public:
    static constexpr uint32_t BinaryFiles = 0x80000000u;
    static constexpr uint32_t TextFiles = 0x40000000u;
    static constexpr uint32_t ChunkSizeMask = 0x3FFFFFFFu;
    // A chunk size of all ones: run-time state, never saved or loaded.
    static constexpr uint32_t NotPersisted = ChunkSizeMask;

    Array(ArrayId id, uint64_t capacity);
    ~Array();
    Array(const Array &) = delete;
    Array &operator=(const Array &) = delete;

    void configure(const QString &name, uint32_t format, Database *database);
    // Replaces the file-kind bits (binary or text) keeping the chunk size; returns whether the
    // files were binary before.
    bool setBinary(bool binary);
    // Empties the slots, resets the allocator and the changed marks. Pending edits and
    // transponders stay.
    void clear();

    ArrayId id() const { return m_id; }
    uint32_t format() const { return m_format; }
    uint32_t chunkSize() const { return m_format & ChunkSizeMask; }
    bool isPersisted() const { return chunkSize() != NotPersisted; }
    const QString &name() const { return m_name; }
    uint64_t capacity() const { return m_capacity; }
    Database *database() const { return m_database; }

    // Id allocation. INVALID_OBJECT takes the next free id and writes it back; any other id
    // reserves exactly that one. False, with nothing changed, when the slot holds an object or
    // the allocator refuses. Reported to the database's controller.
    bool allocateId(ObjectId &id);
    // Throws code 10 when the slot holds an object.
    void releaseId(ObjectId id);
    const IdAllocator &ids() const { return m_ids; }

    // Committed reads. slot gives the slot unchanged (empty beyond the slots).
    size_t slotCount() const { return m_slots.size(); }
    ConstObjectPtr slot(ObjectId id) const;
    uint32_t sequenceOf(ObjectId id) const;
    uint32_t objectCount() const { return m_objectCount; }
    // Under readLock: the slot's content, empty for INVALID_OBJECT or beyond the slots.
    ConstObjectPtr object(ObjectId id) const;
    // Under readLock: the first slot holding an object above `after` (from 0 for
    // INVALID_OBJECT), or the last one below `before` (from the end for INVALID_OBJECT); empty
    // when there is none. A start at or beyond the slots throws code 12.
    ConstObjectPtr nextObject(ObjectId after) const;
    ConstObjectPtr previousObject(ObjectId before) const;
    // A clone of the committed object with its id, sequence and stamp; empty without one.
    ObjectPtr copyForEdit(ObjectId id) const;
    // The state checksum (ArrayChecksum.h), under readLock.
    uint32_t stateChecksum();
    // editObject of this array's object in its database.
    ObjectPtr editObject(ObjectId id);

    // The calling thread's view, under editLock: its pending entries take the place of the slots
    // with the same ids, a removal hides the slot. Without pending edits these are the committed
    // reads. Code 12 when the start is beyond the slots and no pending entry lies at or above it.
    ConstObjectPtr pendingObject(ObjectId id) const;
    ConstObjectPtr nextPendingObject(ObjectId after) const;
    ConstObjectPtr previousPendingObject(ObjectId before) const;
    // The pending maps, under editLock.
    PendingEdits *pendingEditsOf(ThreadKey thread);
    const PendingEdits *pendingEditsOf(ThreadKey thread) const;
    PendingEdits &createPendingEdits(ThreadKey thread);
    void dropPendingEdits(ThreadKey thread);

    // Commit support, under the commit's locks. `force`: the record carries its own stamp, and
    // sequence numbers are not compared. Each validation accepts exactly what the apply of the
    // same record accepts, so a validated commit applies.
    bool validateModify(ObjectId id, uint32_t sequence, bool force) const;
    bool validateAdd(ObjectId id, uint32_t sequence, bool force) const;
    bool validateRemove(ObjectId id, uint32_t sequence, bool force) const;
    bool validateRestore(ObjectId id, uint32_t sequence) const;
    // The apply operations record what they change; between beginApply and endApply,
    // rollbackApply puts every slot, count, id and mark back as it was. The changes are collected
    // for takeChanges unless collectChanges is false (the database passes hasTransponders(): a
    // commit nobody watches as it begins builds no change set).
    void beginApply(bool collectChanges = true);
    void applyModify(ObjectId id, const ConstObjectPtr &entry, uint32_t stamp, bool force);
    void applyAdd(ObjectId id, const ConstObjectPtr &entry, uint32_t stamp, bool force);
    void applyRemove(ObjectId id, uint32_t sequence, uint32_t stamp, bool force);
    void applyRestore(ObjectId id, const ConstObjectPtr &entry, uint32_t stamp);
    void rollbackApply();
    void endApply();
    // Swaps the collected changes of the commit into `changes` (pass an empty set).
    void takeChanges(ArrayChangeSet &changes);
    void clearChanges();
    // Delivers a commit's changes: one ObjectChangeSignal per changed object, by ascending id,
    // to the transponders of that object, then one ArrayChangeSignal to the array transponders
    // (signals nobody would receive are not built). Nothing for an empty set. `changes` is left
    // empty.
    void emitChanges(ArrayChangeSet &changes);

    // Objects changed since the last save (persisted arrays only).
    const Bitvector &changed() const { return m_changed; }
    void clearChanged() { m_changed.clear(); }
    // Set by loading when the files did not match the format; the next save rewrites them.
    std::atomic<bool> formatMismatch{false};

    // For the array readers, while the database is loading (all four locks held): the slot of
    // that index takes the object (its id set to the index), sequence and stamp, and the id is
    // reserved. Code 9 when the slot already holds an object or the index is beyond the capacity.
    void setLoadedSlot(ObjectId index, std::shared_ptr<ObjectBase> object, uint32_t sequence, uint32_t stamp);

    // Streams and files. The hooks are
    // the database's save-progress callbacks, may be null; their results are not used.
    // Writing runs under writeLock (commits cannot change the slots meanwhile); reading runs
    // while the database is loading under all four locks. Stream failures are std::runtime_error.
    //
    // The "ArchiveArray" block of slots first .. last - 1: a uint32 count, then per slot an
    // "ObjectBase" block of index, sequence, stamp (uint32 each) and the object element. Empty
    // slots are recorded too, so sequence numbers survive.
    void writeContents(OutStream &out, ObjectId first, ObjectId last, const DatabaseCallbacks *hooks) const;
    // The whole array, for a database stream file; nothing for an array that is not persisted.
    // Clears the changed marks unless keepChanged.
    void saveToStream(OutStream *stream, bool keepChanged, const DatabaseCallbacks *hooks);
    // Reads one block into the slots: code 9 for an index read twice or beyond the capacity.
    void readContents(InStream &in);
    void loadFromStream(InStream *stream);
    // The array's own files in a database directory: "<name>.<suffix>" for chunk size 0, else
    // "<name>/<first>-<last>.<suffix>" per chunk ("<first>.<suffix>" for chunk size 1), binary or
    // text by the format. Writes the chunks holding a changed slot, or all of them with saveAll
    // (which keeps the changed marks) or when loading found the files in another layout and
    // rewriteAllowed (then the old files are replaced). All-or-nothing: the files are written as
    // durable temporaries and put in place through the database's save journal (a failure is
    // code 7, and leaves the old files, or new ones that the next open or save finishes).
    void save(uint16_t version, const QDir &databaseDir, bool saveAll, const DatabaseCallbacks *hooks,
              bool rewriteAllowed);
    // The same as one step of a database's save: the new files are staged in the journal, and
    // once it is committed finishSave takes the result.
    struct StagedSave
    {
        bool staged = false;
        bool rewrite = false;
    };
    StagedSave stageSave(RenameJournal &journal, uint16_t version, const QDir &databaseDir, bool saveAll,
                         const DatabaseCallbacks *hooks, bool rewriteAllowed);
    void finishSave(const StagedSave &save, bool saveAll);
    // Reads the array's files in either layout and kind; no file leaves the array empty. Sets
    // formatMismatch (and says so on standard error) when they are not in the configured layout.
    void load(const QDir &databaseDir, uint16_t maxVersion, VersionsSeen &versionsSeen);

    // The transponders watching one object of this array (the list is made on first use), and
    // those watching the whole array.
    TransponderList &objectTransponders(ObjectId id);
    TransponderList &arrayTransponders() { return m_arrayTransponders; }
    // A transponder is attached to the array or to one of its objects.
    bool hasTransponders();

private:
    struct Undo
    {
        ObjectId id;
        ConstObjectPtr previous;
        size_t previousSlotCount;
        int objectCountChange;
        bool idReleased;
        bool wasMarkedChanged;
        std::optional<IdAllocator> allocatorBefore;
    };

    bool holdsObject(ObjectId id) const { return id < m_slots.size() && m_slots[id]; }
    void growSlots(size_t count);
    Undo &recordUndo(ObjectId id);
    void noteChange(ObjectId id, const ConstObjectPtr &newObject, const ConstObjectPtr &oldObject);
    void markSlotChanged(ObjectId id);
    [[noreturn]] void fail(int code, ObjectId id) const;
    // Scans for a slot holding an object from `from` upwards (or downwards), INVALID_OBJECT when
    // there is none.
    ObjectId occupiedFrom(size_t from) const;
    ObjectId occupiedDownFrom(size_t from) const;
    // The calling thread's pending edits for a walk from `start`, null when it has none; code 12
    // when the start lies beyond the slots and every pending entry.
    const PendingEdits *pendingWalk(ObjectId start) const;
    TransponderList *findObjectTransponders(ObjectId id);
    bool hasObjectTransponders();
    void deliver(TransponderList &list, const Transponder::Signal &signal);

    ArrayId m_id;
    uint32_t m_format = BinaryFiles;
    QString m_name;
    uint64_t m_capacity;
    std::vector<ConstObjectPtr> m_slots;
    uint32_t m_objectCount = 0;
    IdAllocator m_ids;
    std::map<ThreadKey, PendingEdits> m_pending;
    Bitvector m_changed;
    Database *m_database = nullptr;
    ArrayChangeSet m_changes;
    // Whether this commit's changes are collected (see beginApply).
    bool m_collectChanges = true;
    std::vector<Undo> m_undo;

    bool m_checksumDirty = true;
    uint32_t m_checksum = 0;
    ArrayChecksum m_checksumBlocks;

    std::mutex m_transpondersMutex;
    std::map<ObjectId, std::unique_ptr<TransponderList>> m_objectTransponders;
    TransponderList m_arrayTransponders;
};

} // namespace Archive
