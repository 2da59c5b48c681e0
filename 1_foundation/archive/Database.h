#pragma once
// One typed object database: a fixed set of numbered arrays holding the stored objects, the
// per-thread edit transactions that change them, and an optional replication controller told of
// every committed change. The rest of the program reaches it through the free functions of
// Archive.h, by number.
//
// Any thread may read or edit. Edits stay private to the editing thread until it commits; a
// commit validates every record against the committed state by sequence numbers and applies all
// of them or none, then delivers the change signals on the committing thread.
//
// Locks. Four recursive locks, always taken in this order (a thread holding a later one never
// waits for an earlier one):
//     editLock -> writeLock -> notifierLock -> readLock
//  - readLock: the committed contents of the arrays. Readers and iterators take it alone.
//  - editLock: the transactions and pending views. Edit operations take it (and readLock when
//    they read committed slots).
//  - writeLock: the file, the UUID and the controller; saves take it alone.
//  - notifierLock: held while change signals are delivered.
// A commit takes editLock, writeLock and readLock to validate and apply, releases readLock, takes
// notifierLock while still holding the other two, then releases writeLock and editLock and delivers
// under notifierLock alone: other threads may edit meanwhile, and the next commit waits for this
// delivery before it delivers its own, so signals come in commit order. A delivery also holds
// each transponder list while it calls the list's handlers, which may take readLock: a commit
// therefore never takes a list's lock (it reads the lists' counts, which need none). Change handlers run under
// notifierLock and may read (readLock) but never edit: every edit entry point refuses with code
// TransactionCallingTransponders on a thread that holds notifierLock, before it takes editLock.
// Clearing, loading and creating the file take all four in the order above (AllLocks), which
// neither a commit nor a handler reading inside a delivery can hold against them. The controller's
// hooks run inside a commit with editLock, writeLock and readLock held (see Controller.h for what
// that asks of them).
//
// The database object lives on the thread that created it (its auto-save timers run there).
// The file layer (setFile to lastModified, and auto-save) is DatabaseFile.cpp.

#include "archive/ArchiveTypes.h"
#include "archive/Array.h"
#include "archive/ArrayDefinition.h"
#include "archive/DatabaseCallbacks.h"
#include "archive/DatabaseFileSettings.h"
#include "archive/DatabaseSettings.h"
#include "archive/EditContext.h"
#include "archive/EditRecord.h"
#include "archive/ObjectHandle.h"
#include "archive/ThreadKey.h"

#include "os/threads/RecursiveMutex.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ProgressReporter;
class WaitClock;

namespace Archive {

class Controller;

class Database : public QObject
{
    Q_OBJECT

public:
    Database();
    ~Database() override;

    // Creates the arrays of the table (up to a row with id ArrayDefinition::EndOfTable) and copies
    // the settings. Called once, right after construction.
    void initialise(const DatabaseSettings &settings, const std::vector<ArrayDefinition> &table, DatabaseId id);
    bool isInitialised() const { return m_initialised; }
    // Deletes every array; used only before the database is destroyed.
    void clearArrays();
    // Under all four locks: empties every array, forgets the file path and the UUID, clears
    // `modified`, and takes the layout, encoding and stream version of the settings again (an
    // opened or saved-as file had set its own). Arrays, settings, header, controller and
    // callbacks stay; nothing is notified.
    void clear();

    DatabaseId id() const { return m_id; }
    // Code ArrayNotPresent for an id outside the table.
    Array &array(ArrayId id) const;
    // Null for an id outside the table.
    Array *findArray(ArrayId id) const;
    // The array ids in table order; every walk over the arrays follows it.
    const std::vector<ArrayId> &arrayOrder() const { return m_arrayOrder; }

    // Locks (order above).
    RecursiveMutex &readLock() const { return m_readLock; }
    RecursiveMutex &editLock() const { return m_editLock; }
    RecursiveMutex &writeLock() const { return m_writeLock; }
    RecursiveMutex &notifierLock() const { return m_notifierLock; }
    // Holds all four locks for a scope, taken in order and released in reverse.
    class AllLocks
    {
    public:
        explicit AllLocks(const Database &database);
        ~AllLocks();
        AllLocks(const AllLocks &) = delete;
        AllLocks &operator=(const AllLocks &) = delete;

    private:
        const Database &m_database;
    };
    bool holdsAllLocks() const;
    // The calling thread is delivering this database's change signals.
    bool isNotifying() const { return m_notifierLock.isHeldByCurrentThread(); }

    // Under writeLock; marks the database modified.
    void setUuid(const QUuid &uuid);
    QUuid uuid() const;
    // Under writeLock; null removes it. Not owned.
    void setController(Controller *controller);
    Controller *controller() const { return m_controller.load(); }

    // Sets `modified` and asks for the auto-save timers (on the database's own thread).
    void markModified();
    bool isModified() const { return m_modified.load(); }
    void setModified(bool modified) { m_modified = modified; }

    // Every array's id and state checksum, in table order, under editLock.
    void arrayChecksums(std::vector<std::pair<ArrayId, uint32_t>> &checksums);

    // The controller's id and change hooks, called by the arrays; nothing without a controller.
    void reportIdAllocated(ArrayId arrayId, ObjectId objectId);
    void reportIdReleased(ArrayId arrayId, ObjectId objectId);
    void reportObjectModified(ArrayId arrayId, const ConstObjectPtr &object);
    void reportObjectAdded(ArrayId arrayId, const ConstObjectPtr &object);
    void reportObjectRemoved(ArrayId arrayId, ObjectId objectId, uint32_t sequence);

    // Committed reads under readLock: the slot of that id (an empty handle keeps the slot's
    // sequence and stamp; beyond the array both are 0).
    ConstObjectPtr getObject(ArrayId arrayId, ObjectId objectId) const;
    // The object as the calling thread's open transaction sees it; inside a change handler the
    // committed object.
    ConstObjectPtr getPendingObject(ArrayId arrayId, ObjectId objectId) const;

    // Transactions of the calling thread. Every operation refuses with code
    // TransactionCallingTransponders inside a change handler of this database and, except
    // beginContext, with TransactionNotStarted without an open transaction. Code TransactionAlreadyStarted when the
    // thread already has one.
    void beginContext();
    // Validates every record against the committed state, then applies all or none. Code
    // CommitFailure when validation finds a conflict; an error while applying rolls back what was
    // applied and is raised again. Either way the transaction is closed and nothing is notified.
    void commitContext();
    // Drops the pending views and returns the ids the transaction took. Nothing without a
    // transaction; code InternalError when an id cannot be returned.
    void abortContext();
    bool inTransaction() const;
    // A private writable copy of a committed object (the same copy on every call); empty when
    // the slot holds none or the transaction removed it.
    ObjectPtr editObject(ArrayId arrayId, ObjectId objectId);
    // Takes the requested id (or the next free one for INVALID_OBJECT, written back): code
    // IdAllocationFailedOnAdd when it cannot be allocated.
    void addObject(ArrayId arrayId, ObjectId &objectId, const ObjectPtr &object);
    void removeObject(ArrayId arrayId, const ConstObjectPtr &object);
    // Puts a removed object back under its own id.
    void restoreObject(ArrayId arrayId, const ConstObjectPtr &object);
    void replaceObject(ArrayId arrayId, ObjectId objectId, uint32_t expectedSequence, const ObjectPtr &object);
    // The commit fails if the array changes before it.
    void addArrayDependency(ArrayId arrayId);

    // Why a peer's edit was refused.
    struct RemoteEditRefusal
    {
        std::string reason;
        // The records do not fit the replica's slots (a sequence that does not follow, a slot
        // taken or empty): the replicas drifted apart, and a state synchronisation mends it.
        bool outOfStep = false;
    };
    // A peer's records (with its sequence numbers) and the receiving time: validated and applied
    // all or none like a commit, with the controller detached so that nothing is sent back,
    // then delivered. Never throws; false when the records were refused or failed. Without a
    // refusal to fill in, a refusal is printed.
    bool handleRemoteEdit(std::vector<EditRecord> records, uint32_t receiveTime, RemoteEditRefusal *refusal = nullptr);
    // Under editLock with the controller detached: reserves (a refusal is ignored) or returns an id
    // for a peer; returning an occupied id raises code RecoverIdFailed.
    void applyRemoteIdChange(bool allocate, ArrayId arrayId, ObjectId objectId);

    // Settings and file state. The file layer sets them under the locks it holds.
    const QString &name() const { return m_name; }
    bool singleFile() const { return m_singleFile; }
    void setSingleFile(bool singleFile) { m_singleFile = singleFile; }
    bool binary() const { return m_binary; }
    void setBinary(bool binary) { m_binary = binary; }
    const QString &binarySuffix() const { return m_binarySuffix; }
    const QString &textSuffix() const { return m_textSuffix; }
    const QString &indexFileName() const { return m_indexFileName; }
    // The save journal of the directory layout, beside the index while a save moves its files
    // into place, or after a save was cut while doing so.
    QString journalFileName() const { return m_indexFileName + QStringLiteral(".journal"); }
    uint16_t streamVersion() const { return m_streamVersion; }
    void setStreamVersion(uint16_t version) { m_streamVersion = version; }
    int autoSaveDelayMs() const { return m_autoSaveDelayMs; }
    int autoSaveMaxDelayMs() const { return m_autoSaveMaxDelayMs; }
    bool safeWrite() const { return m_safeWrite; }
    const QString &filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }
    const QByteArray &header() const { return m_header; }
    void setHeader(const QByteArray &header) { m_header = header; }
    const DatabaseCallbacks &callbacks() const { return m_callbacks; }
    void setCallbacks(const DatabaseCallbacks &callbacks) { m_callbacks = callbacks; }

    // Database files. A database lives in one stream file (binary or text by its suffix: the
    // database's binarySuffix or textSuffix) holding the UUID and every array in table order, or
    // in a directory of the arrays' own files (Array::save) with an index file (indexFileName:
    // the header bytes and the UUID in Qt data-stream form). Every save is all-or-nothing, also
    // across a crash: a failed save leaves the previous files as they were, except that a
    // directory save cut after its journal was written is finished by the next open or save
    // (the directory then holds the new files). Opening a directory first finishes such a save
    // and removes the temporaries a cut save left.
    //
    // Attaches the file: loads it (openExisting) or starts a new one, and installs the callbacks
    // when given. Code DatabaseNotInitialised before initialise; otherwise what open or createFile
    // raise. Takes all four locks.
    void setFile(DatabaseFileSettings &settings);
    // A new database at filePath: code FileOpenError when something exists there; a new UUID,
    // marked modified; nothing is written before the first save. Needs all four locks held.
    void createFile();
    // Loads filePath. Code FileOpenError when nothing is there, for a bad or missing index file, a
    // null UUID, an unknown suffix, an unknown array id or any stream or array error;
    // version_exception, unchanged, when the file is newer than streamVersion. What was read before
    // a failure stays. Needs all four locks held.
    void open(ProgressReporter *progress, uint16_t streamVersion, VersionsSeen &versionsSeen, QByteArray &header);
    // Writes filePath when modified or forced; true when it wrote. Code DatabaseNotInitialised
    // before initialise, code FileSaveError when the save failed (`modified` then stays set). Takes writeLock.
    bool save(bool force);
    // Writes a copy to target (binaryChoice 0: own setting, 1: binary, else text; layoutChoice 0:
    // own setting, 1: one file, else a directory) with the given UUID (null: the own one) and
    // returns the UUID written. Code FileSaveError for the own path, a single-file target without
    // the right suffix, or a directory target that is not empty; stream failures as
    // std::runtime_error. The database's own state is unchanged.
    QUuid saveCopy(const QString &target, uint16_t version, int binaryChoice, int layoutChoice,
                   const QUuid *uuid = nullptr);
    // A copy that becomes the database's own file (UUID, path, encoding, layout and version), and
    // clears `modified`.
    QUuid saveAs(const QString &target, uint16_t version, int binaryChoice, int layoutChoice);
    // A copy packed into one gzip-compressed tar at target: a directory copy's entries at the top
    // level, or the stream file as "<base name of target>.<suffix>". False on any failure, the
    // previous target then intact. The temporary file an export cut by a crash left beside the
    // target goes.
    bool exportPacked(const QString &target, uint16_t version, int binaryChoice, int layoutChoice);
    // The file's (or the index file's) modification time, seconds since the Unix epoch.
    uint32_t lastModified() const;

signals:
    // Emitted by every change marked modified, on the marking thread. It reaches
    // startAutoSaveTimer on the database's thread: at once from that thread, else through one
    // posted request for all the changes marked until it is handled.
    void requestAutoSaveTimer();

public slots:
    // Starts the auto-save timers on the settings' clock: every change postpones the quiet-period
    // deadline, the maximum delay runs from the first unsaved change. Runs on the database's
    // thread.
    void startAutoSaveTimer();

private slots:
    // When either deadline has passed: saves when modified (a failure is logged), then stops both.
    void checkAutoSave();

private:
    struct FileChoices
    {
        bool binary;
        bool singleFile;
    };

    enum class Mode { Local, Peer };

    [[noreturn]] void fail(int code, ArrayId arrayId = INVALID_ID, ObjectId objectId = INVALID_OBJECT) const;
    void refuseInsideNotification(ArrayId arrayId = INVALID_ID, ObjectId objectId = INVALID_OBJECT) const;
    EditContext &currentContext(ArrayId arrayId, ObjectId objectId);
    void dropPendingViews(ThreadKey thread);
    // Validates all records, then applies them all or none; returns whether a persisted array
    // changed. Removes ArrayGuard and AddRemove records (returning AddRemove ids).
    bool validateAndApply(std::vector<EditRecord> &records, uint32_t commitTime, Mode mode);
    // Returns the ids of the Add and Restore records (after a failed commit or an abort);
    // false when an id could not be returned.
    bool releaseTakenIds(const std::vector<EditRecord> &records, bool includeAddRemove);
    void clearChangeSets();
    void refuseRemoteEdit(RemoteEditRefusal *refusal, const std::string &reason, bool outOfStep);
    // Takes the arrays' change sets, takes notifierLock, releases the two given locks and
    // delivers; warns when delivery and callback take more than 5000 µs.
    void deliverChanges(std::unique_lock<RecursiveMutex> &edit, std::unique_lock<RecursiveMutex> &write,
                        const char *warning);

    // The database in its stream form, or as a directory of array files; arrayBinary, when set,
    // replaces every array's file kind for the write. Stream failures are std::runtime_error.
    void writeStreamFile(const QString &path, bool binary, uint16_t version, const QUuid &uuid, bool keepChanged,
                         std::optional<bool> arrayBinary);
    void writeDirectory(const QString &path, uint16_t version, bool saveAll, const QUuid &uuid, bool rewriteAllowed,
                        std::optional<bool> arrayBinary);
    void openDirectory(ProgressReporter *progress, uint16_t streamVersion, VersionsSeen &versionsSeen,
                       QByteArray &header);
    void openStreamFile(ProgressReporter *progress, uint16_t streamVersion, VersionsSeen &versionsSeen,
                        QByteArray &header);
    void setLoadedUuid(const QUuid &uuid);
    // The binary and layout choices of saveCopy, saveAs and exportPacked against the own settings.
    FileChoices resolveChoices(int binaryChoice, int layoutChoice) const;
    QUuid writeCopy(const QString &target, uint16_t version, FileChoices choices, const QUuid *uuid = nullptr);
    void armAutoSaveTimer();
    void stopAutoSaveTimers();
    // Runs on the thread that marked the change: starts the timers there when it is the
    // database's own thread, else posts one request to it unless one waits already.
    void routeAutoSaveRequest();
    void takePostedAutoSaveRequest();

    bool m_initialised = false;
    DatabaseId m_id = INVALID_ID;
    QString m_name;
    bool m_singleFile = true;
    bool m_binary = false;
    // The layout, encoding and stream version of the settings, which a file opened or saved as
    // replaces until the database is cleared.
    bool m_settingsSingleFile = true;
    bool m_settingsBinary = false;
    uint16_t m_settingsStreamVersion = 0;
    QString m_binarySuffix;
    QString m_textSuffix;
    QString m_indexFileName;
    QUuid m_uuid;
    uint16_t m_streamVersion = 0;
    int m_autoSaveDelayMs = DatabaseSettings::AutoSaveOff;
    int m_autoSaveMaxDelayMs = DatabaseSettings::AutoSaveOff;
    bool m_safeWrite = true;
    QString m_filePath;
    QByteArray m_header;

    // A leaf lock of its own, so that handlers may read the UUID while a commit holds writeLock.
    mutable std::mutex m_uuidMutex;
    mutable RecursiveMutex m_readLock;
    mutable RecursiveMutex m_editLock;
    mutable RecursiveMutex m_writeLock;
    mutable RecursiveMutex m_notifierLock;

    std::vector<std::unique_ptr<Array>> m_arrays;
    std::vector<ArrayId> m_arrayOrder;
    std::atomic<bool> m_modified{false};
    std::map<ThreadKey, EditContext> m_contexts;
    std::atomic<Controller *> m_controller{nullptr};
    DatabaseCallbacks m_callbacks;
    // Auto-save, on the database's thread only: the deadlines on m_clock while armed, and the
    // timer that wakes for the earlier one on a clock that runs by itself.
    WaitClock *m_clock = nullptr;
    int m_clockWakeUpId = 0;
    bool m_autoSaveArmed = false;
    uint64_t m_quietDeadlineMs = 0;
    uint64_t m_maxDeadlineMs = 0;
    QTimer m_autoSaveTimer{this};
    // A request posted from another thread waits to be handled on the database's thread.
    std::atomic<bool> m_autoSaveRequestPosted{false};
};

} // namespace Archive
