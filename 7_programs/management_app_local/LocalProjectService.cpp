// The project service of the unit: the connected remote client creates, opens, saves under a new
// name, closes and deletes projects of the project library, and receives the open project from a
// temporary copy made in the background; the unit's own screen uses the same operations.
#include "management_app_local/LocalManagementApp.h"

#include "appengine/settings/PersistentRecentFiles.h"
#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "firmware/ProcessorFirmwareLibrary.h"
#include "main/UserInterface.h"
#include "management_app_local/ReplyPackets.h"
#include "processor_comms/FileTransferPackets.h"
#include "processor_comms/ProcessorComms.h"
#include "processor_comms/ProjectPackets.h"
#include "vortan_core/Log.h"
#include "zentavo_session_data/ProjectLibrary.h"
#include "zentavo_session_data/ZentavoProject.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFutureInterface>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>

namespace ProjectService {

// The library path of a name from a client or the unit's user; empty, and logged, for a name that
// is not a plain file name inside the library (a separator, "..", an absolute path, nothing).
QString libraryPath(const char *operation, const QString &name)
{
    const ProjectLibrary *library = ProjectLibrary::instance();
    const QString path = library ? library->filePath(name) : QString();
    if (path.isEmpty())
        logMessage(LogPriorities::Warning, "%s refused: \"%s\" is not a project name of the library", operation,
                   qPrintable(name));
    return path;
}

// Whether the path names a file directly in the library folder.
bool isLibraryFile(const QString &path)
{
    const ProjectLibrary *library = ProjectLibrary::instance();
    const QFileInfo file(path);
    return library && !library->filePath(file.fileName()).isEmpty() &&
        QDir::cleanPath(library->filePath(file.fileName())) == QDir::cleanPath(file.absoluteFilePath());
}

QFuture<LocalManagementApp::ProjectCopy> finishedFuture(const LocalManagementApp::ProjectCopy &file)
{
    QFutureInterface<LocalManagementApp::ProjectCopy> done;
    done.reportStarted();
    done.reportResult(file);
    done.reportFinished();
    return done.future();
}

} // namespace ProjectService

void LocalManagementApp::ServiceTasks::begin()
{
    const std::lock_guard<std::mutex> lock(mutex);
    ++running;
}

void LocalManagementApp::ServiceTasks::end()
{
    const std::lock_guard<std::mutex> lock(mutex);
    --running;
    idle.notify_all();
}

void LocalManagementApp::ServiceTasks::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(mutex);
    idle.wait(lock, [this] { return running == 0; });
}

void LocalManagementApp::waitForProjectServiceTasks()
{
    m_serviceTasks.waitUntilIdle();
}

template<class Function> auto LocalManagementApp::runServiceTask(Function function)
{
    m_serviceTasks.begin();
    return QtConcurrent::run(QThreadPool::globalInstance(), [this, function]() mutable {
        struct End
        {
            ServiceTasks &tasks;
            ~End() { tasks.end(); }
        } end{m_serviceTasks};
        return function();
    });
}

// Requests of the connected client.

void LocalManagementApp::handleNewRequest(ProcessorCommsKey sender, const NewProjectPacket &packet)
{
    // A refused name leaves the open project as it is.
    const QString path = ProjectService::libraryPath("New project", packet.data.filePath);
    if (path.isEmpty()) {
        ReplyPackets::sendProjectOpened(sender, ProjectOpenedPacket::CreateFailed, QString(), SendTimeoutMs);
        return;
    }
    if (currentProject())
        ManagementApp::closeProject(false);
    NewProjectData data = packet.data;
    data.filePath = path;
    // Success is told by projectActivated once the project has loaded.
    if (!newProject(data))
        ReplyPackets::sendProjectOpened(sender, ProjectOpenedPacket::CreateFailed, QString(), SendTimeoutMs);
}

void LocalManagementApp::handleOpenRequest(ProcessorCommsKey sender, const QString &name)
{
    if (currentProject() && QFileInfo(projectPath()).fileName() == name) {
        ReplyPackets::sendProjectOpened(sender, ProjectOpenedPacket::Opened, name, SendTimeoutMs);
        return;
    }
    const QString path = ProjectService::libraryPath("Open project", name);
    if (path.isEmpty()) {
        ReplyPackets::sendProjectOpened(sender, ProjectOpenedPacket::OpenFailed, QString(), SendTimeoutMs);
        return;
    }
    if (currentProject())
        ManagementApp::closeProject(false);
    if (!openProject(path, false))
        ReplyPackets::sendProjectOpened(sender, ProjectOpenedPacket::OpenFailed, QString(), SendTimeoutMs);
}

void LocalManagementApp::handleSaveAsRequest(ProcessorCommsKey sender, const SaveProjectAsPacket &packet)
{
    ProjectSavedPacket reply;
    reply.name = packet.name;
    const QString path = ProjectService::libraryPath("Save project as", packet.name);
    if (path.isEmpty()) {
        reply.result = ProjectSavedPacket::SaveFailed;
    } else if (ProjectLibrary::instance()->exists(packet.name)) {
        reply.result = ProjectSavedPacket::AlreadyExists;
    } else if (saveProjectAs(path)) {
        reply.result = ProjectSavedPacket::Saved;
        reply.databaseId = Archive::databaseUuid(currentProject()->databaseId);
    } else {
        reply.result = ProjectSavedPacket::SaveFailed;
    }
    if (auto *comms = ProcessorComms::instance())
        comms->sendPacket(sender, reply, SendTimeoutMs);
    // The client's copy is of the old file: it syncs again.
    m_remoteProjectSynced = false;
}

void LocalManagementApp::handleProjectRequest(ProcessorCommsKey sender, bool current, const QString &path)
{
    logQString(LogPriorities::Debug, tr("Commencing Export operation"));
    if (!current) {
        const QString file = ProjectService::libraryPath("Project file request", path);
        if (file.isEmpty()) {
            logQString(LogPriorities::Debug, tr("Export operation failed"));
            return;
        }
        sendProjectFile(sender, file);
        logQString(LogPriorities::Debug, tr("Export operation succeeded"));
        return;
    }
    // The copy current now: the main thread may replace the member meanwhile.
    const QFuture<ProjectCopy> copy = m_temporaryCopy;
    runServiceTask([this, sender, copy]() mutable {
        while (copy.isRunning()) {
            QMetaObject::invokeMethod(
                this, [this, sender] { sendFilePending(sender); }, Qt::QueuedConnection);
            QElapsedTimer waited;
            waited.start();
            while (copy.isRunning() && waited.elapsed() < FilePendingIntervalMs)
                QThread::msleep(5);
        }
        // A future without a result (no copy made yet) counts as no copy.
        const ProjectCopy file = copy.resultCount() > 0 ? copy.result() : ProjectCopy();
        const QString filePath = file ? file->fileName() : QString();
        if (filePath.isEmpty()) {
            logQString(LogPriorities::Debug, tr("Export operation failed"));
            return;
        }
        // The file is held until it has been sent, even when the copy is dropped meanwhile.
        QMetaObject::invokeMethod(
            this, [this, sender, file, filePath] { sendProjectFile(sender, filePath); }, Qt::QueuedConnection);
        logQString(LogPriorities::Debug, tr("Export operation succeeded"));
    });
}

void LocalManagementApp::sendFilePending(ProcessorCommsKey sender)
{
    if (auto *comms = ProcessorComms::instance())
        comms->sendPacket(sender, FilePendingPacket(), SendTimeoutMs);
}

void LocalManagementApp::sendProjectFile(ProcessorCommsKey sender, const QString &path)
{
    auto *comms = ProcessorComms::instance();
    if (!comms)
        return;
    // A request that comes in while a file goes to the client (the transfer processes events) is
    // refused, not started inside the running send.
    if (m_sendingFile) {
        logMessage(LogPriorities::Warning, "The project file %s was not sent: another file is being sent",
                   qPrintable(QFileInfo(path).fileName()));
        return;
    }
    // The firmware library's list must not change while the client's file transfer runs.
    ProcessorFirmwareLibrary *firmware = ProcessorFirmwareLibrary::instance();
    if (firmware)
        firmware->holdIndexingResults();
    m_sendingFile = true;
    if (!comms->sendFile(sender, 0, path, QByteArray(), m_backendProgress))
        logMessage(LogPriorities::Warning, "The project file %s was not sent", qPrintable(QFileInfo(path).fileName()));
    m_sendingFile = false;
    if (firmware)
        firmware->releaseIndexingResults();
}

// The temporary copy.

void LocalManagementApp::saveTemporaryCopy()
{
    const QString folder = m_projectImportExportFolder && m_projectImportExportFolder->isValid()
        ? m_projectImportExportFolder->path()
        : QString();
    // The database's changes reach the working folder first, so the copy holds the current state.
    // The save runs here: its callbacks belong to the main thread, and a copy still packing makes
    // it wait through the project mutex.
    if (isProjectOpen()) {
        try {
            Archive::saveDatabase(false, currentProject()->databaseId);
        } catch (const Archive::archive_exception &error) {
            logMessage(LogPriorities::Error, "Temporary project copy failed: %s", error.what());
            m_temporaryCopy = ProjectService::finishedFuture(ProjectCopy());
            return;
        }
    }
    const std::shared_ptr<std::recursive_timed_mutex> mutex = projectMutex();
    m_temporaryCopy = runServiceTask([this, folder, mutex] { return writeTemporaryCopy(folder, *mutex); });
}

LocalManagementApp::ProjectCopy LocalManagementApp::writeTemporaryCopy(const QString &folder,
                                                                       std::recursive_timed_mutex &mutex)
{
    if (folder.isEmpty())
        return ProjectCopy();
    auto file = std::make_shared<QTemporaryFile>(
        QDir(folder).filePath(QStringLiteral("XXXXXX.") + ZentavoProject::fileExtension()));
    if (!file->open()) {
        logMessage(LogPriorities::Error, "Temporary project copy failed: %s", qPrintable(file->errorString()));
        return ProjectCopy();
    }
    // As the auto-save: no compression, save as or close changes the working folder meanwhile.
    const std::lock_guard<std::recursive_timed_mutex> lock(mutex);
    ZentavoProject *project = isProjectOpen() ? currentProject() : nullptr;
    if (!project)
        return ProjectCopy();
    if (!project->writeProjectFile(file.get()) || !file->flush()) {
        logMessage(LogPriorities::Error, "Temporary project copy failed: %s", qPrintable(project->errorText()));
        return ProjectCopy();
    }
    file->close();
    return file;
}

void LocalManagementApp::resetTemporaryCopy()
{
    // A copy still being written is released when its task ends.
    m_temporaryCopy = ProjectService::finishedFuture(ProjectCopy());
}

// Project operations of the application.

bool LocalManagementApp::openProject(const QString &path, bool recover)
{
    if (QDir::isRelativePath(path)) {
        const ProjectLibrary *library = ProjectLibrary::instance();
        if (!library || !library->exists(path))
            return false;
        return ManagementApp::openProjectFile(library->filePath(path), recover, false);
    }
    return ManagementApp::openProjectFile(path, recover, false);
}

void LocalManagementApp::openProjectFile(const QString &path)
{
    openProject(path, false);
}

bool LocalManagementApp::saveProjectAs(const QString &path)
{
    if (!ManagementApp::saveProjectAs(path))
        return false;
    if (ProjectService::isLibraryFile(path))
        ProjectLibrary::instance()->addFile(path);
    if (auto *comms = dynamic_cast<LocalProcessorComms *>(ProcessorComms::instance()))
        comms->setProjectName(QFileInfo(path).fileName());
    return true;
}

void LocalManagementApp::promptSaveProjectAs()
{
    const QString name = promptProjectName(tr("Save Project As"));
    if (name.isEmpty())
        return;
    const QString path = ProjectService::libraryPath("Save project as", name);
    if (!path.isEmpty())
        saveProjectAs(path);
}

void LocalManagementApp::closeProject(bool confirm)
{
    if (!currentProject())
        return;
    if (confirm && hasConfiguredFixtures() && !confirmCloseProject())
        return;
    // While a client is connected the actions are disabled already.
    if (!isRemoteClientConnected())
        disableProjectActions();
    closeProjectPrivate();
}

void LocalManagementApp::backupProject()
{
    if (!isProjectOpen())
        return;
    UserInterface::MessageBoxRequest request;
    request.title = tr("Save Project Copy");
    request.icon = QPixmap(QStringLiteral(":/icons/project_save_as_32x32.png"));
    request.text = tr("Choose a location for the backup");
    request.buttons.push_back({tr("Internal"), QMessageBox::AcceptRole, 0, QIcon()});
    request.buttons.push_back({tr("USB"), QMessageBox::AcceptRole, 0, QIcon()});
    request.buttons.push_back({QString(), QMessageBox::RejectRole, QMessageBox::Cancel, QIcon()});
    const int choice = UserInterface::instance().showMessageBox(request);
    QString target;
    if (choice == 0) {
        const QString name = promptProjectName(tr("Save Project Copy"));
        if (name.isEmpty())
            return;
        target = ProjectService::libraryPath("Save project copy", name);
    } else if (choice == 1) {
        const UserInterface::FileChoice file = UserInterface::instance().getSaveFileName(
            tr("Choose a location for the backup"), tr("Project files"), ZentavoProject::fileExtension(),
            projectFileName(), QStringLiteral("File/LastProjectExport"));
        if (file.status == 0)
            target = file.path;
    }
    if (target.isEmpty() || !saveProjectCopy(target))
        return;
    if (choice == 0)
        ProjectLibrary::instance()->addFile(target);
}

void LocalManagementApp::deleteProjects(const QStringList &names)
{
    ProjectLibrary *library = ProjectLibrary::instance();
    if (!library)
        return;
    QStringList plain;
    for (const QString &name : names) {
        if (!ProjectService::libraryPath("Delete project", name).isEmpty())
            plain << name;
    }
    // The open project stays open when its file goes.
    const QStringList deleted = library->removeFiles(plain, this);
    if (recentFiles()) {
        for (const QString &name : deleted)
            recentFiles()->remove(library->filePath(name));
    }
}

void LocalManagementApp::deleteProjectFile(const QString &path)
{
    const QFileInfo file(path);
    // A path is taken only inside the library.
    if (file.isAbsolute() && !ProjectService::isLibraryFile(path)) {
        logMessage(LogPriorities::Warning, "Delete project refused: %s is not in the project library",
                   qPrintable(path));
        return;
    }
    deleteProjects({file.fileName()});
}
