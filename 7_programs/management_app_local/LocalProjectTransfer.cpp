// Project files into and out of the unit's project library: the import of files the user picks,
// the export of one library project, and the project a remote client has sent.
#include "management_app_local/LocalManagementApp.h"

#include "appengine/state/StateMachine.h"
#include "engine_record/ToolSet.h"
#include "main/UserInterface.h"
#include "processor_comms/ProjectPackets.h"
#include "vortan_core/EventLoopTask.h"
#include "vortan_core/Log.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "zentavo_objects/FileType.h"
#include "zentavo_session_data/ProjectLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace project_transfer {

constexpr int ExportWatchdogSeconds = 60;
constexpr qint64 CopyChunkBytes = 1 << 20;

// Copies source over destination through a temporary file beside it: the old file is replaced
// only by a whole copy, and stays as it was when the copy fails.
bool copyReplacing(const QString &source, const QString &destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray buffer(int(CopyChunkBytes), Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(buffer.data(), buffer.size());
        if (read < 0)
            return false;
        if (read == 0)
            break;
        if (out.write(buffer.constData(), read) != read)
            return false;
    }
    return out.commit();
}

void log(const QString &text)
{
    logQString(LogPriorities::Debug, text);
}

// The project operation's state of the interface state machine for the scope's life; nothing
// without a state machine.
void enterScope(ZentavoAppEngine &engine, std::optional<StateMachine::OperationScope> &scope, int started, int finished)
{
    if (StateMachine *machine = engine.toolSet ? engine.toolSet->stateMachine.get() : nullptr)
        scope.emplace(*machine, started, finished);
}

struct WatchdogOverride
{
    explicit WatchdogOverride(uint32_t seconds) { beginWatchdogOverride(seconds); }
    ~WatchdogOverride() { endWatchdogOverride(); }
    WatchdogOverride(const WatchdogOverride &) = delete;
    WatchdogOverride &operator=(const WatchdogOverride &) = delete;
};

} // namespace project_transfer

void LocalManagementApp::importProject()
{
    ProjectLibrary *library = ProjectLibrary::instance();
    UserInterface &ui = UserInterface::instance();
    const QStringList paths = ui.chooseOpenFileNames(tr("Select projects to import"),
                                                     QStringLiteral("*.%1").arg(fileTypeExtension(FileType::Project)),
                                                     QStringLiteral("File/LastProjectImport"));
    project_transfer::log(tr("Commencing Import operation"));
    std::optional<StateMachine::OperationScope> scope;
    project_transfer::enterScope(engine(), scope, StateMachine::projectImportStartedEvent,
                                 StateMachine::projectImportFinishedEvent);

    bool failed = false;
    bool allFailed = true;
    for (const QString &path : paths) {
        const QString name = QFileInfo(path).fileName();
        bool replace = false;
        if (library && library->exists(name)) {
            const int choice = ui.confirmOverwriteOrSkip(name);
            if (choice == 2)
                return;
            if (choice == 1)
                continue;
            replace = true;
        }
        bool imported = false;
        if (library && replace) {
            // The library project stays until a whole copy replaces it.
            const QString destination = library->filePath(name);
            imported = !destination.isEmpty() &&
                runWhileEventsTurn([path, destination] { return project_transfer::copyReplacing(path, destination); });
            if (imported)
                library->addFile(destination);
        } else if (library) {
            imported = runWhileEventsTurn([library, path] { return library->importFile(path); });
        }
        if (imported) {
            allFailed = false;
        } else {
            project_transfer::log(tr("Failed to import %1").arg(name));
            ui.showBox(UserInterface::BoxKind::Critical, tr("Import Project"),
                       tr("Failed to import the project %1").arg(name));
            failed = true;
        }
    }
    if (!failed)
        project_transfer::log(tr("Import operation succeeded"));
    else if (allFailed)
        project_transfer::log(tr("Import operation failed"));
    else
        project_transfer::log(tr("Import operation partially successful (at least one project failed to import)"));
}

void LocalManagementApp::exportProjectFile(const QString &path)
{
    exportProject(QFileInfo(path).fileName());
}

void LocalManagementApp::exportProject(const QString &name)
{
    UserInterface &ui = UserInterface::instance();
    const UserInterface::FileChoice choice =
        ui.getSaveFileName(tr("Choose a location to export the project to"), tr("Project files"),
                           fileTypeExtension(FileType::Project), name, QStringLiteral("File/LastProjectExport"));
    if (choice.status != 0 || choice.path.isEmpty())
        return;
    project_transfer::log(tr("Commencing Export operation"));
    std::optional<StateMachine::OperationScope> scope;
    project_transfer::enterScope(engine(), scope, StateMachine::projectExportStartedEvent,
                                 StateMachine::projectExportFinishedEvent);
    ProjectLibrary *library = ProjectLibrary::instance();
    const QString source = library ? library->filePath(name) : QString();
    bool exported = false;
    if (!source.isEmpty()) {
        const project_transfer::WatchdogOverride watchdog(project_transfer::ExportWatchdogSeconds);
        const QString destination = choice.path;
        exported = runWhileEventsTurn([source, destination] { return QFile::copy(source, destination); });
    }
    if (exported) {
        project_transfer::log(tr("Export operation succeeded"));
        return;
    }
    project_transfer::log(tr("Export operation failed"));
    ui.showBox(UserInterface::BoxKind::Critical, tr("Export Project"), tr("Failed to export the project %1").arg(name));
}

void LocalManagementApp::handleIncomingProject(const std::shared_ptr<QSaveFile> &file)
{
    project_transfer::log(tr("Commencing Import operation"));
    const QString path = file->fileName();
    ProjectImportedPacket packet;
    packet.fileName = QFileInfo(path).fileName();
    packet.result = ProjectImportedPacket::Imported;
    if (file->commit()) {
        if (ProjectLibrary *library = ProjectLibrary::instance())
            library->addFile(path);
        project_transfer::log(tr("Import operation succeeded"));
    } else {
        project_transfer::log(tr("Failed to import %1").arg(path));
        packet.result = ProjectImportedPacket::ImportFailed;
    }
    if (auto *comms = ProcessorComms::instance())
        comms->sendPacket(SocketIds::Peer, packet, SendTimeoutMs);
}
