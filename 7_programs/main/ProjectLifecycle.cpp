// Creating, opening, converting and closing the project of the application object.
#include "main/ProjectLifecycle.h"

#include "../../3_services/processor_status/SharedClientInfo.h"
#include "appengine/actions/ActionManager.h"
#include "appengine/editing/UndoStack.h"
#include "appengine/layers/LayerCache.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/settings/ApplicationVersion.h"
#include "appengine/settings/PersistentRecentFiles.h"
#include "appengine/state/StateMachine.h"
#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/VersionException.h"
#include "comm/Synchro.h"
#include "command_helpers/StackingOrder.h"
#include "engine_record/ToolSet.h"
#include "fixture_library/DiskFixtureLibrary.h"
#include "fixture_library/FixtureLibrary.h"
#include "fixture_library/FixtureLibraryModel.h"
#include "live_control/LiveControlTracker.h"
#include "live_control_templates/LiveControlLibrary.h"
#include "main/CrashClientInfo.h"
#include "main/ManagementApp.h"
#include "main/UserInterface.h"
#include "mirel/MirelAdjacencyManager.h"
#include "mirel/MirelModeCache.h"
#include "models/ClipboardHelper.h"
#include "models/GroupModel.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "vortan_core/Log.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "vortan_widgets/FeedbackAction.h"
#include "widgets/canvas/CanvasGeometryCache.h"
#include "zentavo_session_data/ZentavoProject.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <optional>
#include <sys/stat.h>

// The version record and the stream-version checks.

ProjectVersionRecord ProjectVersionRecord::current()
{
    ProjectVersionRecord record;
    record.version = applicationSoftwareVersion();
    // The leading :: is needed: inside this member function the plain name would find the record's
    // own buildRevision field and not the free function.
    record.buildRevision = QString::fromLatin1(::buildRevision());
    return record;
}

// Old means 0.x and 1.0 to 1.3; 1.4 and 2.0 are not old. In initialiseProject this leads to a
// notification, while the backup depends on the stream versions of the directories.
bool isOldProjectVersion(const SoftwareVersion &version)
{
    return version.major == 0 || (version.major == 1 && version.minor <= 3);
}

// An empty map counts as current: nothing was read at another version, so neither a backup nor a
// migration save is needed.
bool arraysAllCurrent(const ArrayVersionMap &versions)
{
    for (const auto &entry : versions)
        if (entry.first != ProjectStreamVersion)
            return false;
    return true;
}

uint16_t lowestStreamVersion(const ArrayVersionMap &versions)
{
    // The map is sorted by version, so its first key is the lowest.
    return versions.empty() ? ProjectStreamVersion : versions.begin()->first;
}

ArrayVersionMap newProjectArrayVersions()
{
    // Directories left out here, such as 18 to 20, get the same version from directoryVersion,
    // which falls back to ProjectStreamVersion.
    return {{ProjectStreamVersion, {0, 1, 2, 3, 4, 10, 16}}};
}

QString oldProjectVersionText(const ProjectVersionRecord &record, const ArrayVersionMap &versions)
{
    // The prefix tells the two forms apart: a known software version gets a "v", while a bare
    // number is the lowest stream version found, for example "40". The text goes to
    // backupOldProject.
    if (hasKnownVersion(record.version))
        return QStringLiteral("v") + record.version.toString(false);
    return QString::number(lowestStreamVersion(versions));
}

namespace ProjectCrashInfo {

// The write below goes through raw byte offsets, so these checks tie them to the real struct:
// moving or resizing a field stops the build instead of sending bytes into a neighbouring field.
static_assert(ProjectPathOffset == offsetof(SharedClientInfo, projectPath));
static_assert(WorkingFolderOffset == offsetof(SharedClientInfo, projectWorkingFolder));
static_assert(ProjectUuidOffset == offsetof(SharedClientInfo, projectUuid));
static_assert(PathFieldBytes == SharedClientInfo::PathFieldSize);

void write(SharedClientInfo &info, const QString &projectPath, const QString &workingFolder, const QUuid &uuid)
{
    char *bytes = reinterpret_cast<char *>(&info);
    // The fields are zeroed before anything is stored, so a short path leaves no tail of a longer
    // earlier one. Together with the strict size test in store this also keeps the terminating
    // zero: a path of PathFieldBytes - 1 bytes fits, one of PathFieldBytes does not.
    std::memset(bytes + ProjectPathOffset, 0, PathFieldBytes);
    std::memset(bytes + WorkingFolderOffset, 0, PathFieldBytes);
    std::memset(bytes + ProjectUuidOffset, 0, UuidBytes);
    const auto store = [bytes](size_t offset, const QString &path) {
        const QByteArray utf8 = path.toUtf8();
        // A cut path would name another file: too long a path is left zeroed.
        if (!path.isEmpty() && size_t(utf8.size()) < PathFieldBytes)
            std::memcpy(bytes + offset, utf8.constData(), size_t(utf8.size()));
    };
    // The working folder is stored only along with a project path. An empty path and a null uuid
    // therefore leave the three fields zeroed, which is how closeOpenProject wipes them.
    if (!projectPath.isEmpty()) {
        store(ProjectPathOffset, projectPath);
        store(WorkingFolderOffset, workingFolder);
    }
    if (!uuid.isNull())
        std::memcpy(bytes + ProjectUuidOffset, uuid.toRfc4122().constData(), UuidBytes);
}

} // namespace ProjectCrashInfo

namespace ProjectLifecycleDetail {

// Despite its name the result is used as a directory, as the database is not kept in a single
// file: indexFileIn looks for the index file inside it.
QString streamFileIn(const QString &workingFolder)
{
    return workingFolder + QLatin1Char('/') + QLatin1String(ProjectStreamFileName);
}

// Destroys the project object without its working folder: the object deletes its folder when it
// goes, so the folder steps aside for that moment. It then takes the name under which the next
// open of the project file looks for a leftover folder (a new project's folder is named without
// the file), so that open offers to recover it.
void destroyKeepingFolder(std::unique_ptr<ZentavoProject> &project, const QString &keptName)
{
    // Read first, because the project object that knows the folder is gone further down.
    const QString folder = project->workingFolder();
    if (folder.isEmpty() || !QFileInfo::exists(folder)) {
        project.reset();
        return;
    }
    // For a folder /w/a and keptName b the path goes from /w/a to /w/a.kept, and once the object
    // is destroyed to /w/b.
    const QString aside = folder + QStringLiteral(".kept");
    if (!QDir().rename(folder, aside)) {
        // The folder is worth more than the few bytes of the object that would delete it.
        logMessage(LogPriorities::Error, "Could not set aside %s: its project object is kept", qPrintable(folder));
        // Gives up ownership without running the destructor, so the folder stays where it is while
        // the caller's pointer becomes null as after a reset.
        project.release();
        return;
    }
    // The destructor now finds nothing under the folder's own name, and the renamed folder
    // survives.
    project.reset();
    const QString target = QFileInfo(folder).path() + QLatin1Char('/') + keptName;
    // A folder already under the target name would make the rename fail, so it is removed first.
    // When target equals folder that name has just been vacated, and the rename simply puts the
    // folder back. If the last rename fails, the work remains under the ".kept" name.
    if (target != folder)
        QDir(target).removeRecursively();
    if (!QDir().rename(aside, target))
        logMessage(LogPriorities::Error, "Could not move %s to %s", qPrintable(aside), qPrintable(target));
}

QString indexFileIn(const QString &workingFolder)
{
    return streamFileIn(workingFolder) + QStringLiteral("/.corvane_project");
}

// Goes through stat to keep the full nanoseconds: markFolderAsPacked copies this time and
// folderNewerThanFile compares it, so rounding could make equal times differ. Empty when the path
// cannot be examined.
std::optional<timespec> modificationTime(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status.st_mtim;
}

// Whether the database in the working folder was written after the project file: its index file
// is written last on every database save, and a freshly extracted folder carries the file's time.
bool folderNewerThanFile(const QString &workingFolder, const QString &projectFile)
{
    // Without an index there is no sign of a later write, so the answer is no. A missing project
    // file below gives yes, because the folder is then the sole copy.
    const auto index = modificationTime(indexFileIn(workingFolder));
    if (!index)
        return false;
    const auto file = modificationTime(projectFile);
    if (!file)
        return true;
    // Seconds decide, nanoseconds break a tie, and equal times are not newer. An index at 100 s
    // 500 ns is newer than a file at 100 s 200 ns; at 100 s 200 ns it is not, which is the state
    // markFolderAsPacked sets up.
    return index->tv_sec > file->tv_sec || (index->tv_sec == file->tv_sec && index->tv_nsec > file->tv_nsec);
}

// A folder just extracted holds what the file holds: its index takes the file's time.
void markFolderAsPacked(const QString &workingFolder, const QString &projectFile)
{
    const auto file = modificationTime(projectFile);
    if (!file)
        return;
    // The first entry is the access time, left as it is by UTIME_OMIT; the second is the
    // modification time. A failure is just logged: an index that still looks newer makes
    // writeBackOnClose pack the folder once more.
    const timespec times[2] = {{0, UTIME_OMIT}, *file};
    if (::utimensat(AT_FDCWD, QFile::encodeName(indexFileIn(workingFolder)).constData(), times, 0) != 0)
        logMessage(LogPriorities::Warning, "Could not date the index of %s: %s", qPrintable(workingFolder),
                   std::strerror(errno));
}

} // namespace ProjectLifecycleDetail

using namespace ProjectLifecycleDetail;

// Project queries.

QString ManagementApp::projectPath() const
{
    return m_currentProject ? m_currentProject->projectFilePath : QString();
}

QString ManagementApp::projectFileName() const
{
    return m_currentProject ? QFileInfo(m_currentProject->projectFilePath).fileName() : QString();
}

bool ManagementApp::isProjectOpen() const
{
    // The object alone is not enough; its database id must be valid too, and initialiseProject
    // sets that id after the database has opened.
    return m_currentProject && m_currentProject->databaseId != Archive::INVALID_ID;
}

void ManagementApp::setProjectFile(const QString &path, const QUuid &uuid)
{
    // The project must already be in m_currentProject when a path is set, since the working folder
    // for the crash information is read from it. The uuid is not stored in the project here; it
    // goes to the crash information alone.
    if (m_currentProject)
        m_currentProject->projectFilePath = path;
    if (SharedClientInfo *info = m_engine.sharedClientInfo.get())
        ProjectCrashInfo::write(*info, path, m_currentProject ? m_currentProject->workingFolder() : QString(), uuid);
}

bool ManagementApp::refuseWhileProjectOperationWaits(const char *operation) const
{
    // The life-cycle methods ask this before they change anything. The operation text begins the
    // log sentence, so it is worded like "Opening a project".
    if (!m_projectOperationWaiting)
        return false;
    // The close processes events while it waits; a request taken then would run the life cycle
    // inside itself.
    logMessage(LogPriorities::Warning, "%s refused: a project operation is running", operation);
    return true;
}

void ManagementApp::processEventsWhileWaiting()
{
    // The earlier value is put back rather than false, so that a nested wait does not lower the
    // flag while the outer one is still running. Events are handled for at most about 10 ms per
    // call, after which the caller looks at its own condition again.
    const bool wasWaiting = m_projectOperationWaiting;
    m_projectOperationWaiting = true;
    processEvents(QEventLoop::AllEvents, 10);
    m_projectOperationWaiting = wasWaiting;
}

ProgressReporter &ManagementApp::projectProgressHandler()
{
    return m_progressHandler;
}

// Hooks with their defaults.

bool ManagementApp::isRemoteAppConnected() const
{
    return false;
}

int ManagementApp::askQuestion(const QString &, const QString &, int)
{
    // The recovery question takes 1 as "recover", so with this default a leftover folder is
    // discarded.
    return 0;
}

void ManagementApp::raiseNotification(const QUuid &, const QString &, int) { }
void ManagementApp::afterProjectCreated(const QString &, ProgressReporter *) { }
void ManagementApp::afterProjectOpened(ProgressReporter *) { }
void ManagementApp::aboutToCloseProject() { }

// Create and open.

bool ManagementApp::initialiseProject(const QString &path, const NewProjectData *data, bool recover, bool discard,
                                      ProgressReporter *progress)
{
    // Creates, opens or converts a project. The object stays local until the last block moves it
    // into m_currentProject, so a failed attempt does not leave a half-loaded project there. The
    // callers close the old project beforehand, as an open one makes this return false.
    if (isProjectOpen())
        return false;
    auto project = std::make_unique<ZentavoProject>();
    // The data pointer selects the mode: non-null creates, null opens. An open can still turn into
    // a conversion below.
    const bool creating = data != nullptr;
    bool converting = false;
    // Set when the user chose to keep a leftover folder: it holds work that exists nowhere else.
    bool recoveredLeftover = false;
    QUuid uuid;
    QString streamFile;

    // The uuid made here names the folder and is later given to the database through
    // setDatabaseUuid, so both carry the same identity. An ordinary open does not come here and
    // keeps the uuid stored in its database.
    const auto createFolder = [&] {
        uuid = QUuid::createUuid();
        if (!project->createWorkingFolder(uuid, QString())) {
            reportMessage(tr("Error"), project->errorText());
            return false;
        }
        return true;
    };
    if (creating) {
        if (!createFolder())
            return false;
        streamFile = streamFileIn(project->workingFolder());
    } else {
        // Passed to openProjectFile as the decision on a leftover folder, true meaning discard.
        // When recover and discard are both set, recover wins, which is the choice that loses no
        // work.
        const auto discardLeftover = [&] {
            bool discardIt = true;
            if (recover)
                discardIt = false;
            else if (discard)
                discardIt = true;
            else {
                // Only the answer 1 keeps the folder; every other result, a timeout with a
                // different value included, discards it.
                discardIt = askQuestion(tr("Recover Project"),
                                        tr("It looks like Corvane did not shut down properly. Would you like to "
                                           "recover the previous project?"),
                                        RecoverQuestionTimeoutMs) != 1;
                // The question closes by itself on a unit nobody watches: the log says what it chose.
                logQString(LogPriorities::Notice,
                           discardIt ? QStringLiteral("Recover Project: the changes of the previous session of %1 "
                                                      "are discarded, it opens as last saved")
                                           .arg(path)
                                     : QStringLiteral("Recover Project: the changes of the previous session of %1 "
                                                      "are recovered")
                                           .arg(path));
            }
            recoveredLeftover = !discardIt;
            return discardIt;
        };
        switch (project->openProjectFile(path, discardLeftover, progress)) {
        case ProjectWorkingFolder::Opened:
            streamFile = streamFileIn(project->workingFolder());
            // A recovered folder keeps its own time, since it may hold changes the file lacks.
            // Dating it like the file would hide them from folderNewerThanFile.
            if (!recoveredLeftover)
                markFolderAsPacked(project->workingFolder(), path);
            // After a normal open the file and the folder agree, so the current write count counts
            // as packed. NotPacked stands in for a recovered folder so that the counts differ in
            // writeBackOnClose and the recovered work reaches the project file even if nothing
            // more is edited.
            m_packedWrites = recoveredLeftover ? NotPacked : m_databaseWrites.load();
            break;
        // The path stays in the recent files, since a locked folder says nothing against the file
        // itself; a damaged one is removed from the list.
        case ProjectWorkingFolder::FolderLocked:
            return false;
        case ProjectWorkingFolder::OpenDamaged: {
            const QString text = tr("%1 failed to load\n%2").arg(path, project->errorText());
            logQString(LogPriorities::Error, text);
            reportMessage(tr("Error"), text);
            if (m_recentFiles)
                m_recentFiles->remove(path);
            return false;
        }
        default:
            // Not a project file: taken as a bare database stream, converted below.
            logQString(LogPriorities::Info,
                       QStringLiteral("%1 is not a project file (%2): converting it").arg(path, project->errorText()));
            // The callback may have set this during the attempt. The folder made next is new,
            // holds no earlier work and may be deleted if the conversion fails.
            recoveredLeftover = false;
            if (!createFolder())
                return false;
            converting = true;
            // The database is read straight from the user's file; it moves into the working folder
            // with saveDatabaseAs, after the load.
            streamFile = path;
            break;
        }
    }

    // From here on each return must end the override, either through failed() or at the end of the
    // method.
    beginWatchdogOverride(ProjectLoadWatchdogSeconds);
    // Common way out for errors after this point. The database is cleared before the project
    // object goes, because destroying that object deletes the folder holding the database files.
    // It returns false so that callers can write "return failed()".
    const auto failed = [&] {
        try {
            Archive::clearDatabase();
        } catch (const Archive::archive_exception &error) {
            logMessage(LogPriorities::Error, "Clearing the project database failed: %s", error.what());
        }
        if (m_recentFiles)
            m_recentFiles->remove(path);
        // A recovered folder is kept under its own name: keptName equals the present one, so it is
        // moved aside and back and can be offered again at the next open.
        if (recoveredLeftover)
            destroyKeepingFolder(project, QFileInfo(project->workingFolder()).fileName());
        else
            project.reset();
        endWatchdogOverride();
        return false;
    };

    Archive::DatabaseFileSettings settings;
    settings.path = streamFile;
    settings.streamVersion = ProjectStreamVersion;
    settings.openExisting = !creating;
    settings.callbacks = &m_databaseCallbacks;
    settings.progress = progress;
    // The field works in both directions: it hands over this program's version record, and after
    // an existing database is opened it is read back below as the record of the file.
    settings.header = ProjectVersionRecord::current().toUserData();
    const Archive::DatabaseId databaseId = Archive::currentDatabaseId();
    try {
        Archive::openDatabase(settings, databaseId);
        // Set after openDatabase has returned, so an id in the project means that its database did
        // open.
        project->databaseId = databaseId;
    } catch (const version_exception &error) {
        const QString text = tr("The project was created in a newer software\nversion (%1) and is unable to load")
                                 .arg(newerStreamVersionText(settings.header, error.fileVersion()));
        logQString(LogPriorities::Error, path + QStringLiteral(": ") + text);
        reportMessage(tr("Error"), text);
        return failed();
    } catch (const Archive::archive_exception &error) {
        const QString format = creating ? tr("%1 failed to create\n%2") : tr("%1 failed to load\n%2");
        const QString text = format.arg(path, QString::fromLocal8Bit(error.what()));
        logQString(LogPriorities::Error, text);
        reportMessage(tr("Error"), text);
        return failed();
    }

    DatabaseOpenParameters parameters;
    parameters.arrayVersions = settings.versionsSeen;
    try {
        // A new or converted database takes the uuid of the folder just made. It must not happen
        // on a plain open, where the uuid variable is still null.
        if (creating || converting)
            Archive::setDatabaseUuid(uuid);
        if (creating) {
            parameters.arrayVersions = newProjectArrayVersions();
        } else {
            ProjectVersionRecord saved;
            ProjectVersionRecord::fromUserData(settings.header, saved);
            // The notification does not stop the load. The test after it is separate: one
            // directory read at another stream version is enough to require a backup, and without
            // that backup the load ends, before migrated data can replace the old.
            if (isOldProjectVersion(saved.version))
                raiseNotification(OldProjectNotificationId, QString(), 2);
            if (!arraysAllCurrent(parameters.arrayVersions) &&
                !backupOldProject(path, oldProjectVersionText(saved, parameters.arrayVersions)))
                return failed();
        }
    } catch (const Archive::archive_exception &error) {
        reportMessage(tr("Error"), QString::fromLocal8Bit(error.what()));
        return failed();
    }

    // Runs after the backup and before the saves below, so that those write the loaded objects.
    if (!loadProject(parameters, data))
        return failed();

    try {
        if (creating) {
            // The database has to be in the working folder before saveToFile packs that folder
            // into the project file.
            Archive::saveDatabase(true);
            // An existing file at the path is replaced only here, atomically, by the new project.
            const uint64_t written = m_databaseWrites.load();
            if (!project->saveToFile(path)) {
                reportMessage(tr("Error"), project->errorText());
                return failed();
            }
            // The count was taken before packing. If it was 7 and another write made it 8
            // meanwhile, 7 is recorded, the counts differ at close and the file is packed again.
            // Reading the count here would mark that write as packed.
            m_packedWrites = written;
        } else if (converting) {
            // Must come before saveToFile: until now the database lies at path, the very file that
            // saveToFile replaces.
            Archive::saveDatabaseAs(streamFileIn(project->workingFolder()), ProjectStreamVersion, 0, 2);
            const uint64_t written = m_databaseWrites.load();
            if (!project->saveToFile(path)) {
                reportMessage(tr("Error"), project->errorText());
                return failed();
            }
            // As for a new project, the earlier count is recorded. The branch for migrated
            // projects leaves m_packedWrites alone, since it writes the working folder and not the
            // project file; writeBackOnClose does that later.
            m_packedWrites = written;
        } else if (!arraysAllCurrent(parameters.arrayVersions)) {
            // The migrated objects reach the working folder at once.
            Archive::saveDatabase(true);
        }
    } catch (const Archive::archive_exception &error) {
        reportMessage(tr("Error"), QString::fromLocal8Bit(error.what()));
        return failed();
    }

    {
        // An auto-save asked for before the last close may still look for a project.
        const std::lock_guard<std::recursive_timed_mutex> lock(*m_projectMutex);
        m_currentProject = std::move(project);
        // Follows the move because it reads the working folder from m_currentProject. The uuid is
        // taken from the database, which has it in each of the three modes, while the local
        // variable is null after a plain open.
        setProjectFile(path, Archive::databaseUuid());
    }
    endWatchdogOverride();
    return true;
}

void ManagementApp::createProject(const QString &path)
{
    NewProjectData data;
    data.filePath = path;
    newProject(data);
}

bool ManagementApp::openProject(const QString &path, bool)
{
    // With neither recover nor discard set, a leftover folder leads to the question to the user.
    return openProjectFile(path, false, false);
}

bool ManagementApp::openProjectFile(const QString &path, bool recoverWorkingFolder, bool discardWorkingFolder)
{
    if (refuseWhileProjectOperationWaits("Opening a project"))
        return false;
    // Opening the project that is already open succeeds without a reload. The paths are compared
    // as plain text, so another spelling of the same file closes and reopens it.
    if (m_currentProject && path == projectPath())
        return true;
    // Closing comes first because initialiseProject refuses to run beside an open project. If the
    // open then fails, the application is left without a project.
    closeProject(false);
    ProgressReporter &progress = projectProgressHandler();
    progress.beginStage(2, 0);
    const bool opened = initialiseProject(path, nullptr, recoverWorkingFolder, discardWorkingFolder, &progress);
    if (opened) {
        progress.setPosition(1);
        progress.setText(tr("Initialising User Interface"));
        progress.setDetailText(QString());
        // Needs m_currentProject, hence only after success, and runs before the hook so that the
        // hook finds synchronisation and stacking orders in place.
        finishProjectLoad();
        afterProjectOpened(&progress);
    }
    // Reached on success and failure alike, to match beginStage.
    progress.endStage();
    return opened;
}

bool ManagementApp::newProject(const NewProjectData &data)
{
    if (refuseWhileProjectOperationWaits("Creating a project"))
        return false;
    closeProject(false);
    const QString path = data.filePath;
    const QFileInfo target(path);
    // Replacing a file needs write access to its directory, so that is what gets tested, not the
    // file's own permission. A directory at the path is refused as well.
    if (target.exists()) {
        // The old file stays until the new project file has been written over it; only what
        // cannot be replaced is refused here.
        if (!target.isFile() || !QFileInfo(target.absolutePath()).isWritable()) {
            reportWithContext(tr("New Project"), tr("Failed to remove %1").arg(path));
            return false;
        }
    } else if (!QDir(target.absolutePath()).exists()) {
        QDir().mkpath(target.absolutePath());
    }

    // Set after the last early return, so that it is matched by the restore at the end.
    setOverrideCursor(Qt::WaitCursor);
    ProgressReporter &progress = projectProgressHandler();
    if (!isRemoteAppConnected())
        progress.setText(tr("Creating %1").arg(target.fileName()));
    progress.beginStage(2, 0);
    // The recover and discard values have no effect here: with data given, initialiseProject skips
    // the branch that reads them.
    const bool created = initialiseProject(path, &data, true, false, &progress);
    if (created) {
        progress.setPosition(1);
        progress.setText(tr("Initialising User Interface"));
        finishProjectLoad();
        afterProjectCreated(path, &progress);
    }
    progress.endStage();
    restoreOverrideCursor();
    return created;
}

void ManagementApp::browseAndOpenProject()
{
    const QString path = chooseProjectFile(tr("Select a project to open"));
    // A null path means no file was chosen, and the current project stays open.
    if (path.isNull())
        return;
    openProject(path, false);
}

QString ManagementApp::chooseProjectFile(const QString &caption)
{
    return UserInterface::instance().chooseOpenFileName(
        caption, QStringLiteral("*.%1").arg(ZentavoProject::fileExtension()), QStringLiteral("File/LastProject"));
}

void ManagementApp::finishProjectLoad()
{
    // Both actions are blocked while a project is open; closeProjectPrivate enables them again.
    // Either pointer may be null.
    if (restoreFactorySettingsAction)
        restoreFactorySettingsAction->setEnabled(false);
    if (formatInternalStorageAction)
        formatInternalStorageAction->setEnabled(false);

    const Archive::DatabaseId databaseId = m_currentProject->databaseId;
    // The database is registered, then enabled, then allowed to send. closeOpenProject undoes this
    // in reverse, disabling before it unregisters.
    Comm::registerSynchroDatabase(databaseId);
    Comm::enableSynchro(databaseId, QVariant(), [](auto &&...) {});
    Comm::setSynchroSending(databaseId, true);

    if (m_engine.fixtureLibrary)
        m_engine.fixtureLibrary->fixtureLibraryModel()->invalidate();

    // Each stacking value is set to 0 before it is worked out from the fixtures, so nothing of the
    // previous project's range is left in place.
    setLowestStackingOrder(0);
    setLowestStackingOrder(lowestStackingOrderOfFixtures());
    setNextStackingOrder(0);
    setNextStackingOrder(stackingOrderAfterFixtures());
    // The layer order is only ever raised here: with 7 as the next order, a computed 4 changes
    // nothing and a computed 9 sets 9.
    const qint32 layerOrder = layerOrderAfterLayers();
    if (nextLayerOrder() < layerOrder)
        setNextLayerOrder(layerOrder);
}

// Close.

void ManagementApp::closeProject(bool)
{
    closeProjectPrivate();
}

void ManagementApp::closeProjectPrivate()
{
    if (refuseWhileProjectOperationWaits("Closing the project"))
        return;
    StateMachine *machine = m_engine.toolSet ? m_engine.toolSet->stateMachine.get() : nullptr;
    // Lives until the method returns, so the operation spans the wait for the mutex as well as the
    // close itself. Without a state machine it stays empty.
    std::optional<StateMachine::OperationScope> scope;
    if (machine)
        scope.emplace(*machine, StateMachine::projectCloseStartedEvent, StateMachine::projectCloseFinishedEvent);

    // A running auto-save finishes first; the event loop keeps running meanwhile.
    while (!m_projectMutex->try_lock_for(std::chrono::milliseconds(5)))
        processEventsWhileWaiting();

    // The mutex is held from here on, so an auto-save can no longer be in progress. It is
    // recursive: events handled on this thread during the final save may lock it again without a
    // deadlock, and refuseWhileProjectOperationWaits turns away nested life-cycle calls.
    if (isProjectOpen())
        closeOpenProject();

    // Done even when no project was open, so a close always leaves the two actions enabled.
    if (restoreFactorySettingsAction)
        restoreFactorySettingsAction->setEnabled(true);
    if (formatInternalStorageAction)
        formatInternalStorageAction->setEnabled(true);
    m_projectMutex->unlock();
}

void ManagementApp::closeOpenProject()
{
    // Expects the mutex held and a project open. The hook comes first, while project and database
    // are still complete; then the caches are emptied, the data is written back, and the database
    // and the project object go last.
    aboutToCloseProject();

    // Not only the selected objects: the side column's open and pinned panels belong to this
    // project too, and the next one starts with an empty column and no current kind.
    if (auto *selection = ZentavoSelectionManager::instance()) {
        selection->reset();
    }
    if (m_engine.fixtureLibrary)
        m_engine.fixtureLibrary->fixtureLibraryModel()->invalidate();

    m_inputRateValid = false;
    m_hasConfiguredFixtures = false;
    // Taken away before the database is cleared below, so that emptying it is not reported as
    // changes to the project.
    removeArchiveWatches();

    if (auto *actions = ActionManager::instance())
        actions->clearGroupActions();
    GroupModel::instance()->clear();
    if (auto *clipboard = ClipboardHelper::instance())
        clipboard->projectClosed();
    // These caches belong to the process and outlive the project, so entries left behind could be
    // served to the next one.
    MirelModeCache::instance().clear();
    MirelAdjacencyManager::instance()->reset();
    CanvasGeometryCache::instance().clear();
    LayerCache::instance()->clear();
    LiveControlTracker::instance().clear();
    if (auto *liveControls = LiveControlLibrary::instance())
        liveControls->removeProjectTemplates();
    // The closed project's fixture templates no longer serve keys that no registered pack has.
    if (auto *disk = qobject_cast<DiskFixtureLibrary *>(m_engine.fixtureLibrary)) {
        // A reporter of its own keeps this clean-up out of the progress shown for the project.
        ProgressReporter silent;
        disk->clearProjectTemplates(silent);
    }
    m_engine.projectClosed();
    if (m_platformConfiguration)
        m_platformConfiguration->onProjectClosed(m_engine);
    NotificationController::clearAll();

    const Archive::DatabaseId databaseId = m_currentProject->databaseId;
    Comm::disableSynchro(databaseId);
    Comm::unregisterSynchroDatabase(databaseId);

    // Switched off before the final write, so that no new auto-save is started between that write,
    // the packing and the clearing.
    setAutoSaveEnabled(false);

    // Must run while the database and the project object still exist. A false result means the
    // project file lacks changes that the working folder holds, so the folder has to outlive the
    // object.
    const bool kept = !writeBackOnClose();
    // Worked out now because it needs the project path and the database uuid, and both are about
    // to go.
    const QString keptName =
        ProjectWorkingFolder::folderName(m_currentProject->projectFilePath, Archive::databaseUuid());

    try {
        Archive::clearDatabase();
    } catch (const Archive::archive_exception &error) {
        logMessage(LogPriorities::Error, "Clearing the project database failed: %s", error.what());
    }
    // A kept folder gets the name that the next open of the file looks for; otherwise the reset
    // deletes it, its content being in the project file.
    if (kept)
        destroyKeepingFolder(m_currentProject, keptName);
    else
        m_currentProject.reset();
    // The project pointer is already null, so this just zeroes the path, folder and uuid in the
    // crash information.
    setProjectFile(QString(), QUuid());

    // Undo steps of the closed project must not be applied to the next one.
    if (m_engine.toolSet && m_engine.toolSet->undoStack)
        m_engine.toolSet->undoStack->clear();
    UserInterface::instance().showStartPage();
}

bool ManagementApp::writeBackOnClose()
{
    ZentavoProject &project = *m_currentProject;
    const QString path = project.projectFilePath;
    // Stays false when nothing needed writing and also when the write throws. The method goes on
    // in both cases, because earlier writes may still be waiting to be packed.
    bool wrote = false;
    try {
        wrote = Archive::saveDatabase(false);
    } catch (const Archive::archive_exception &error) {
        // The folder holds the last successful write; the project file may be older still.
        logMessage(LogPriorities::Error, "Final database write failed: %s", error.what());
        reportMessage(
            tr("Close Project"),
            tr("The last changes to %1 could not be written:\n%2").arg(path, QString::fromLocal8Bit(error.what())));
    }
    // Also a write of the database made earlier that no compression has packed yet.
    if (!wrote && m_packedWrites.load() == m_databaseWrites.load() &&
        !folderNewerThanFile(project.workingFolder(), path))
        return true;

    // Reached when one of three signs puts the file behind: a write just now, differing counts
    // (say 5 writes, 3 packed) or an index newer than the file. Packing runs on its own thread so
    // the interface stays responsive. std::launch::async is required: a deferred task would never
    // report ready and the loop would not end. The captured project reference stays valid, as this
    // method waits for the task.
    auto task = std::async(std::launch::async, [&project, path] { return project.saveToFile(path); });
    while (task.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        processEventsWhileWaiting();
        // Sleeps up to 5 ms but wakes as soon as the task is done, which keeps the loop from
        // spinning when there are no events.
        task.wait_for(std::chrono::milliseconds(5));
    }
    QString failure;
    try {
        // get() rethrows what the task threw, so a false result and an exception end in the same
        // failure report. The error text is read after the task has finished, not while it may
        // still be writing it.
        if (task.get())
            return true;
        failure = project.errorText();
    } catch (const std::exception &error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    logQString(LogPriorities::Error, QStringLiteral("Saving %1 on close failed: %2").arg(path, failure));
    reportMessage(tr("Close Project"),
                  tr("The project could not be saved to %1:\n%2\nThe changes are kept and are offered for "
                     "recovery when the project is opened again.")
                      .arg(path, failure));
    // Makes closeOpenProject keep the working folder, which is what the message promises the user.
    return false;
}
