// Auto-save, save as, save copy and backup of the application object's project.
#include "main/ProjectSaving.h"

#include "appengine/notifications/NotificationController.h"
#include "appengine/settings/PersistentRecentFiles.h"
#include "appengine/state/StateMachine.h"
#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/Database.h"
#include "comm/Synchro.h"
#include "engine_record/ToolSet.h"
#include "main/ManagementApp.h"
#include "main/ProjectLifecycle.h"
#include "main/UserInterface.h"
#include "os/files/FileSystem.h"
#include "vortan_core/Log.h"
#include "vortan_core/ProgressReporter.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "zentavo_session_data/ProjectLibrary.h"
#include "zentavo_session_data/ZentavoProject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMetaObject>

#include <optional>
#include <system_error>

// Free helpers.

std::unique_ptr<ProgressReporter> CompressionProgress::reporter()
{
    // The amounts the reporter passes are ignored: a call counts as one step, which is enough for
    // waitForCompression() to see that work goes on. The callback holds this object's address, so
    // the reporter must not outlive it.
    return std::make_unique<ProgressReporter>([this](uint64_t, uint64_t, void *) { step(); });
}

// Waits without a time limit until no write is open. Readers don't exclude each other, so several
// compressions may hold the gate at once, and a write waits for the last of them.
void DatabaseFilesGate::beginRead()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_writers == 0; });
    ++m_readers;
}

// Readers and writers wait on the same condition variable with different conditions, so all are
// woken and test their own. The mutex is released first, so that a woken thread doesn't block on
// it at once.
void DatabaseFilesGate::endRead()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_readers;
    }
    m_changed.notify_all();
}

// On false nothing has been taken, and endWrite() must not be called. A zero timeout tests the
// readers once without waiting: with one reader inside, it returns false and m_writers stays as it
// was. Writers are counted and don't exclude each other here.
bool DatabaseFilesGate::tryBeginWrite(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_changed.wait_for(lock, timeout, [this] { return m_readers == 0; }))
        return false;
    ++m_writers;
    return true;
}

// Pairs with a tryBeginWrite() that returned true. Readers held in beginRead() go on once the
// count is back at zero.
void DatabaseFilesGate::endWrite()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_writers;
    }
    m_changed.notify_all();
}

// The thread starts inside the initialiser list and uses the mutex, the conditions and the flags
// at once. Members are initialised in the order of their declaration, so the thread must be
// declared after them.
AutoSaveThread::AutoSaveThread(std::function<void()> task) : m_task(std::move(task)), m_thread([this] { run(); }) { }

// A task that is already running is finished before the join returns; a request not yet begun is
// dropped, because run() tests m_stopping first. The destroying thread must hold no lock that the
// task needs, or the join never ends.
AutoSaveThread::~AutoSaveThread()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

// The request is a flag and not a count: three requests made during one run lead to one further
// run, which covers them all.
void AutoSaveThread::request()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending = true;
    }
    m_wake.notify_one();
}

// Both flags are needed: a request may be waiting to start, or its task may be running. run()
// changes from one to the other under the mutex, so there is no moment between them that looks
// idle.
void AutoSaveThread::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_stopping || (!m_pending && !m_running); });
}

// The mutex is held everywhere except during the task, so the flags change only under it.
void AutoSaveThread::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_pending; });
        if (m_stopping)
            break;
        // Cleared before the task starts, not after it: a request that arrives while the task runs
        // sets the flag again and gets a run of its own, since the running task may have missed
        // its change.
        m_pending = false;
        m_running = true;
        // Released for the task's duration, or request() would block its caller for the length of
        // a whole compression.
        lock.unlock();
        m_task();
        lock.lock();
        m_running = false;
        // With another request already waiting, the loop runs again at once, so the waiters are
        // left asleep.
        if (!m_pending)
            m_idle.notify_all();
    }
    // Reached when stopping: waiters in waitUntilIdle() also accept m_stopping and must be woken
    // to see it.
    m_idle.notify_all();
}

// The folder is dropped, and only the last suffix is removed from the name: a project named
// "line.2" plus its extension, with version text "1.4", gives "line.2.bck_1.4" plus the extension.
QString backupFileName(const QString &projectPath, const QString &versionText)
{
    return QFileInfo(projectPath).completeBaseName() + QStringLiteral(".bck_") + versionText + QLatin1Char('.') +
        ZentavoProject::fileExtension();
}

// QFile::copy() doesn't overwrite: when the target exists, the result is false and the target
// stays as it is. The watchdog override covers the copy because it blocks this thread for as long
// as the storage takes.
bool copyProjectFile(const QString &source, const QString &target)
{
    beginWatchdogOverride(LongOperationWatchdogSeconds);
    const bool copied = QFile::copy(source, target);
    endWatchdogOverride();
    return copied;
}

QString projectFileNameFromEntry(const QString &entry)
{
    QString name = entry;
    // Cleaned before the suffix is added: an entry of dots alone names no project.
    if (sanitiseFileName(name).isEmpty())
        return QString();
    // An entry that already ends in the extension is kept, so it isn't added twice. The comparison
    // is case sensitive: the extension typed in another case counts as part of the name and gets
    // the suffix after it.
    const QString suffix = QLatin1Char('.') + ZentavoProject::fileExtension();
    if (!name.endsWith(suffix, Qt::CaseSensitive))
        name += suffix;
    return name;
}

namespace Saving {

void logSaving(LogPriority priority, const char *text)
{
    logQString(priority, ManagementApp::tr(text));
}

// The operation arrives as source text and is translated here, while the reason arrives ready to
// show. Both go into one arg() call, so a percent sign in the reason isn't taken for a place
// marker.
void logFailure(const char *operation, const QString &reason)
{
    logQString(LogPriorities::Debug,
               ManagementApp::tr("%1 operation failed (%2)").arg(ManagementApp::tr(operation), reason));
}

// A thread of its own for the task; when none can be started for now, the task runs where its
// result is collected.
std::future<bool> startTask(std::function<bool()> task)
{
    try {
        // The task is copied and not moved, because the fallback below still needs it when no
        // thread could be started.
        return std::async(std::launch::async, task);
    } catch (const std::system_error &error) {
        if (error.code() != std::errc::resource_unavailable_try_again)
            throw;
        // A deferred task starts only when its result is asked for. wait_for() then reports
        // deferred and not timeout, so the loop in compressWhileProcessingEvents() ends at once
        // and get() runs the task on the calling thread.
        return std::async(std::launch::deferred, task);
    }
}

// The database's stream file in a working folder.
QString streamFileOf(const QString &workingFolder)
{
    return QDir(workingFolder).filePath(QString::fromLatin1(ProjectStreamFileName));
}

// The projectSaving state of the interface state machine for the scope's life; nothing without a
// state machine.
void enterSaveScope(ZentavoAppEngine &engine, std::optional<StateMachine::OperationScope> &scope)
{
    // The scope is built in the caller's optional, so it lasts as long as the caller's operation;
    // without a tool set or machine the optional stays empty.
    if (StateMachine *machine = engine.toolSet ? engine.toolSet->stateMachine.get() : nullptr)
        scope.emplace(*machine, StateMachine::projectSaveStartedEvent, StateMachine::projectSaveFinishedEvent);
}

// Releases the project mutex when the operation returns by any path.
struct Unlock
{
    // The mutex must already be locked by the thread that creates this object; nothing is locked
    // here.
    std::recursive_timed_mutex &mutex;
    ~Unlock() { mutex.unlock(); }
};

} // namespace Saving

// Auto-save.

const QUuid &ManagementApp::autoSaveFailureNotificationId()
{
    // Created once per run of the program, so the notice posted after a failure can be found and
    // removed after a later success.
    static const QUuid id = QUuid::createUuid();
    return id;
}

void ManagementApp::projectUpdateCallback(Archive::DatabaseId databaseId, bool beginning)
{
    if (ManagementApp *app = instance())
        app->archiveUpdateCallback(databaseId, beginning);
}

void ManagementApp::setAutoSaveEnabled(bool enabled)
{
    // Read by the update callback only, on this thread: a request already made still runs and
    // finds what the close left (no project).
    m_autoSave = enabled;
}

// Returns only when attempt succeeds; there is no giving up. Meanwhile the watchdog is fed as long
// as the compression's step count keeps moving. With a stall limit of 30000 ms and the last step
// seen at 10 s, feeding stops at 40 s, and starts again if another step is counted.
void ManagementApp::waitForCompression(const std::function<bool(std::chrono::milliseconds)> &attempt)
{
    using Clock = std::chrono::steady_clock;
    // At least 1 ms, so that a zero setting doesn't turn the loop into a busy one.
    const auto attemptMs = std::chrono::milliseconds(std::max(1, m_autoSaveTiming.lockAttemptMs));
    const auto stallLimit = std::chrono::milliseconds(m_autoSaveTiming.stallLimitMs);
    uint64_t lastSteps = m_compressionProgress.steps();
    Clock::time_point lastProgress = Clock::now();
    bool stalled = false;
    while (!attempt(attemptMs)) {
        const uint64_t steps = m_compressionProgress.steps();
        const Clock::time_point now = Clock::now();
        if (steps != lastSteps) {
            lastSteps = steps;
            lastProgress = now;
        }
        if (now - lastProgress < stallLimit) {
            kickWatchdog(WatchdogClient::Interface);
        } else if (!stalled) {
            // A compression stuck on storage: the interface is frozen, so the watchdog must be
            // allowed to restart the unit rather than be fed for ever.
            stalled = true;
            // Logged once per wait, since stalled is never reset, even if progress resumes and
            // stops again.
            logQString(LogPriorities::Error,
                       tr("The project compression has made no progress for %1 s; the database write waits")
                           .arg(stallLimit.count() / 1000.0));
        }
    }
}

// Called in pairs around a database write: with beginning true before it, which takes the gate and
// the watchdog override, and with false after it, which gives both back and asks for an auto-save.
void ManagementApp::archiveUpdateCallback(Archive::DatabaseId, bool beginning)
{
    if (!beginning) {
        // Counted before the gate opens, so that a compression reading after it counts it too.
        ++m_databaseWrites;
        m_databaseFiles.endWrite();
        endWatchdogOverride();
        if (m_autoSave) {
            // The thread is created at the first write that needs it, so a null pointer means that
            // no auto-save was ever requested.
            if (!m_autoSaveThread)
                m_autoSaveThread = std::make_unique<AutoSaveThread>([this] { autoSave(); });
            m_autoSaveThread->request();
        }
        return;
    }

    // The setting is in milliseconds and the override in seconds, rounded down but at least 1:
    // 30500 gives 30, and 500 gives 1. The override stays in force until the end call of the same
    // write.
    beginWatchdogOverride(uint32_t(std::max(1, m_autoSaveTiming.stallLimitMs / 1000)));
    // A compression (auto-save, save as, save copy) that is reading the database files: they must
    // not change under it. Once they are in its file, it goes on beside this write, and the write
    // asks for the next auto-save, which takes what it wrote.
    if (m_databaseFiles.tryBeginWrite(std::chrono::milliseconds(0)))
        return;
    // Taken only after the first attempt has failed, so writes that find the gate free log
    // nothing.
    const auto waitStart = std::chrono::steady_clock::now();
    waitForCompression([this](std::chrono::milliseconds timeout) { return m_databaseFiles.tryBeginWrite(timeout); });
    const auto waitMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - waitStart);
    logQString(LogPriorities::Info,
               tr("The database write waited %1 ms for a running compression").arg(waitMs.count()));
}

// Shared by auto-save, save as and save copy. It takes the gate but not the project mutex, which
// the caller must hold: save as and save copy run it on a second thread, where locking the mutex
// their own thread holds would never succeed.
bool ManagementApp::compressProject(ZentavoProject &project, const QString &path)
{
    DatabaseFilesGate::ReadScope reading(m_databaseFiles);
    // Read inside the gate, where no write is open, so the number stands for exactly the writes
    // that the files contain.
    const uint64_t writesRead = m_databaseWrites.load();
    if (beforeDatabaseRead)
        beforeDatabaseRead();
    // Gives up the gate as soon as the database files are in the archive, so a waiting write
    // doesn't have to wait for the rest of the compression.
    project.databaseArchived = [this, &reading] {
        reading.end();
        if (afterDatabaseArchived)
            afterDatabaseArchived();
    };
    const std::unique_ptr<ProgressReporter> progress = m_compressionProgress.reporter();
    const bool saved = project.saveToFile(path, progress.get());
    // The callback refers to the local gate scope, so it must not stay on the project after this
    // method.
    project.databaseArchived = nullptr;
    // Only the project's own file counts as up to date. A copy saved elsewhere leaves the number
    // alone. If 7 writes were read and an eighth came after the gate was released, 7 is stored,
    // and the difference shows that the file lacks one.
    if (saved && path == project.projectFilePath)
        m_packedWrites = writesRead;
    return saved;
}

// Runs on the auto-save thread. The project mutex is held for the whole compression, so that a
// save as can't replace the current project while its folder is being read.
void ManagementApp::autoSave()
{
    Saving::logSaving(LogPriorities::Debug, "Commencing Auto Save operation");
    bool succeeded = false;
    {
        std::lock_guard<std::recursive_timed_mutex> lock(*m_projectMutex);
        // Tested under the mutex, because the project may have been closed since the request. This
        // return reports no result, so an earlier failure notice stays as it is.
        if (!isProjectOpen()) {
            Saving::logSaving(LogPriorities::Debug, "Auto Save operation failed (project unspecified or not open)");
            return;
        }
        ZentavoProject &project = *m_currentProject;
        succeeded = compressProject(project, project.projectFilePath);
        if (succeeded) {
            Saving::logSaving(LogPriorities::Debug, "Auto Save operation succeeded");
        } else {
            logQString(LogPriorities::Error,
                       tr("Auto Save operation failed (failed to compress working folder)") + QStringLiteral(": ") +
                           project.errorText());
        }
    }
    // Sent after the mutex is released and queued to this object's thread, so the notice and its
    // flag are handled there and not on the auto-save thread.
    QMetaObject::invokeMethod(
        this, [this, succeeded] { autoSaveFinished(succeeded); }, Qt::QueuedConnection);
}

void ManagementApp::autoSaveFinished(bool succeeded)
{
    const QUuid &id = autoSaveFailureNotificationId();
    if (succeeded) {
        m_autoSaveFailureNoticed = false;
        if (NotificationController::contains(id))
            NotificationController::remove(id);
        return;
    }
    // One notice per series of failures: fail, fail, success, fail posts two. The flag also keeps
    // a notice that has been removed from coming back at the next failed save.
    if (m_autoSaveFailureNoticed)
        return;
    m_autoSaveFailureNoticed = true;
    Notification notice;
    notice.level = Notification::Error;
    notice.text = [] {
        return tr("The project could not be saved automatically. Recent changes are not yet in the project file.");
    };
    NotificationController::post(notice, id);
}

// The caller must neither hold the project mutex nor be inside a database write: the auto-save
// needs the first and waits for the end of the second, so the wait would never end.
void ManagementApp::waitForAutoSaveIdle()
{
    if (m_autoSaveThread)
        m_autoSaveThread->waitUntilIdle();
}

// Save as, save copy and backup.

void ManagementApp::lockProjectMutexProcessingEvents()
{
    // Short attempts with event processing between them keep the interface alive while an
    // auto-save holds the mutex. It is recursive, so a thread that already holds it gets it at
    // once, and each lock needs its own unlock.
    while (!m_projectMutex->try_lock_for(std::chrono::milliseconds(5)))
        processEventsWhileWaiting();
}

// The project is used by reference on the other thread, so it must stay alive until this returns.
// Events go on being processed, so a database write may begin here meanwhile; it waits at the gate
// for the other thread.
bool ManagementApp::compressWhileProcessingEvents(ZentavoProject &project, const QString &path)
{
    std::future<bool> task = Saving::startTask([this, &project, path] { return compressProject(project, path); });
    while (task.wait_for(std::chrono::milliseconds(0)) == std::future_status::timeout) {
        processEventsWhileWaiting();
        // Waits up to 5 ms so the loop doesn't spin, and returns earlier when the task finishes.
        task.wait_for(std::chrono::milliseconds(5));
    }
    // An exception thrown in the task is thrown again here, so callers must handle it as well as a
    // false result.
    return task.get();
}

// Undoes the disabling at the start of a save as, in the opposite order. Both outcomes of the save
// end here, or the project would stay without replication.
void ManagementApp::enableReplication(Archive::DatabaseId databaseId)
{
    Comm::registerSynchroDatabase(databaseId);
    Comm::enableSynchro(databaseId, QVariant(), [](auto &&...) {});
    Comm::setSynchroSending(databaseId, true);
}

void ManagementApp::restoreAfterFailedSaveAs(const QString &oldStreamFile, const QUuid &oldUuid)
{
    try {
        Archive::Database &database = Archive::database(m_currentProject->databaseId);
        // The file path tells how far the save as came: if it has changed, the database has moved
        // to the new folder and must be moved back; if not, at most the id has changed.
        if (database.filePath() != oldStreamFile) {
            // Every array is written into the old folder again, so that what the new folder
            // received since is not lost with it.
            database.setFilePath(oldStreamFile);
            Archive::setDatabaseUuid(oldUuid, m_currentProject->databaseId);
            Archive::saveDatabase(true, m_currentProject->databaseId);
        } else if (Archive::databaseUuid(m_currentProject->databaseId) != oldUuid) {
            Archive::setDatabaseUuid(oldUuid, m_currentProject->databaseId);
        }
    } catch (const Archive::archive_exception &error) {
        logQString(LogPriorities::Error,
                   tr("The project database could not be written back to its working folder: %1")
                       .arg(QString::fromLocal8Bit(error.what())));
    }
    // Outside the try block, so replication returns even when the write back failed.
    enableReplication(m_currentProject->databaseId);
}

// Moves the open database into a new working folder under a new id, compresses that folder to
// path, and only then makes the new project the current one. Until that point a failure leaves
// m_currentProject in place.
bool ManagementApp::saveProjectAs(const QString &path)
{
    const char *operation = "Save As";
    Saving::logSaving(LogPriorities::Debug, "Commencing Save As operation");
    if (!isProjectOpen()) {
        Saving::logFailure(operation, tr("project is unspecified or may not be open"));
        return false;
    }
    std::optional<StateMachine::OperationScope> scope;
    Saving::enterSaveScope(m_engine, scope);
    lockProjectMutexProcessingEvents();
    const Saving::Unlock unlock{*m_projectMutex};

    // An existing file at path stays until the new one has been written over it atomically.
    const QUuid newUuid = QUuid::createUuid();
    auto project = std::make_unique<ZentavoProject>();
    // The file the compression writes is the project's own from here: the close knows it holds
    // every write made before it.
    project->projectFilePath = path;
    // The database hasn't been touched yet, so this failure needs no restoring.
    if (!project->createWorkingFolder(newUuid, path)) {
        Saving::logFailure(operation, project->errorText());
        reportMessage(tr("Save As"), project->errorText());
        return false;
    }

    const Archive::DatabaseId databaseId = m_currentProject->databaseId;
    // Replication stops before the id changes and starts again only when the id is final, whether
    // new or restored.
    Comm::disableSynchro(databaseId);
    Comm::unregisterSynchroDatabase(databaseId);
    // Both are read before the change, because restoreAfterFailedSaveAs() can't get them from the
    // database afterwards.
    const QUuid oldUuid = Archive::databaseUuid(databaseId);
    const QString oldStreamFile = Saving::streamFileOf(m_currentProject->workingFolder());

    bool failed = false;
    QString failure;
    try {
        Archive::setDatabaseUuid(newUuid, databaseId);
        Archive::saveDatabaseAs(Saving::streamFileOf(project->workingFolder()), ProjectStreamVersion, 0, 0, databaseId);
        project->databaseId = databaseId;
    } catch (const std::exception &error) {
        // Archive exceptions and the stream failures of the write alike.
        Saving::logFailure(operation, tr("an archive exception occurred"));
        // Noted and not returned at once, so that failures of the write and of the compression
        // share the one restoring path below.
        failed = true;
        failure = QString::fromLocal8Bit(error.what());
    }
    if (!failed) {
        try {
            failed = !compressWhileProcessingEvents(*project, path);
            failure = project->errorText();
        } catch (const std::exception &error) {
            failed = true;
            failure = QString::fromLocal8Bit(error.what());
        }
        if (failed)
            Saving::logFailure(operation, tr("could not compress working folder"));
    }
    if (failed) {
        restoreAfterFailedSaveAs(oldStreamFile, oldUuid);
        reportMessage(tr("Save As"), failure);
        // The new folder goes with its object; the database no longer writes into it.
        return false;
    }

    // The old project object is let go only now, when the database no longer uses its working
    // folder.
    m_currentProject = std::move(project);
    setProjectFile(path, Archive::databaseUuid(databaseId));
    if (m_recentFiles)
        m_recentFiles->add(path);
    emit projectNameChanged(path);
    enableReplication(databaseId);
    Saving::logSaving(LogPriorities::Debug, "Save As operation succeeded");
    return true;
}

// The current project, its path and the database id stay as they are; only a second archive is
// written.
bool ManagementApp::saveProjectCopy(const QString &path)
{
    Saving::logSaving(LogPriorities::Debug, "Commencing Save Copy operation");
    if (!isProjectOpen()) {
        Saving::logSaving(LogPriorities::Debug,
                          "Save Copy operation failed (project is unspecified or may not be open)");
        return false;
    }
    std::optional<StateMachine::OperationScope> scope;
    Saving::enterSaveScope(m_engine, scope);
    // No auto-save compresses meanwhile, and the database's timed writes wait for the copy's
    // compression: the archive holds one consistent state.
    lockProjectMutexProcessingEvents();
    const Saving::Unlock unlock{*m_projectMutex};

    const auto critical = [](const QString &text) {
        UserInterface::instance().messageBox(UserInterface::BoxKind::Critical, tr("Save error"), text, QMessageBox::Ok,
                                             QMessageBox::Ok);
    };
    bool compressed = false;
    try {
        // The compression reads files and not memory, so changes still in memory must be written
        // to the working folder first.
        Archive::saveDatabase(false, m_currentProject->databaseId);
        compressed = compressWhileProcessingEvents(*m_currentProject, path);
    } catch (const std::exception &error) {
        Saving::logSaving(LogPriorities::Debug, "Save Copy operation failed (an archive exception occurred)");
        critical(tr("%1 failed to save\n%2").arg(path, QString::fromLocal8Bit(error.what())));
        return false;
    }
    if (!compressed) {
        Saving::logSaving(LogPriorities::Debug, "Save Copy operation failed (could not compress working folder)");
        critical(tr("%1 failed to save").arg(path));
        return false;
    }
    Saving::logSaving(LogPriorities::Debug, "Save Copy operation succeeded");
    return true;
}

// Offers the current file name for the copy; a cancelled dialog ends it without a message. The
// result of the copy isn't used, because saveProjectCopy() shows its own write and compression
// errors.
void ManagementApp::backupProject()
{
    if (!isProjectOpen())
        return;
    const QString name = QFileInfo(m_currentProject->projectFilePath).fileName();
    const UserInterface::FileChoice choice = UserInterface::instance().getSaveFileName(
        tr("Choose a location for the backup"), tr("Project files"), ZentavoProject::fileExtension(), name,
        QStringLiteral("File/LastProject"));
    if (choice.status != 0 || choice.path.isEmpty())
        return;
    const QString path = choice.path;
    std::optional<StateMachine::OperationScope> scope;
    Saving::enterSaveScope(m_engine, scope);
    saveProjectCopy(path);
}

void ManagementApp::promptSaveProjectAs()
{
    const UserInterface::FileChoice choice = UserInterface::instance().getSaveFileName(
        tr("Choose a location for the project"), tr("Project files"), ZentavoProject::fileExtension(), QString(),
        QStringLiteral("File/LastProject"));
    if (choice.status == 0 && !choice.path.isEmpty())
        saveProjectAs(choice.path);
}

QString ManagementApp::promptProjectName(const QString &title)
{
    if (!m_currentProject)
        return QString();
    UserInterface &ui = UserInterface::instance();
    QString entry = QFileInfo(projectPath()).fileName();
    for (;;) {
        entry = ui.getText(title, tr("Choose a name for the project"), 100, entry);
        // A null text means cancelled, while an empty one is an entry and leads to the warning
        // below. The rejected entry is offered again in the next round.
        if (entry.isNull())
            return QString();
        // The name that will be written is the one checked.
        const QString name = projectFileNameFromEntry(entry);
        if (name.isEmpty()) {
            ui.messageBox(UserInterface::BoxKind::Warning, tr("Save Project As"), tr("You must enter a project name"),
                          QMessageBox::Ok, QMessageBox::Ok);
            continue;
        }
        const ProjectLibrary *library = ProjectLibrary::instance();
        // Without a library there is no check for an existing name. Answer 2 abandons the whole
        // prompt and doesn't ask for another name; other answers accept the name.
        if (library && library->exists(name) && ui.confirmOverwrite(name) == 2)
            return QString();
        return name;
    }
}
