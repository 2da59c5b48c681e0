// The hooks of the application object that do the unit's work beyond the launch and the back end:
// processor properties, keyboard maps, project backups and the formatting of the internal storage.
#include "management_app_local/LocalManagementApp.h"

#include "appengine/fixture_service/ServerFixtureLibrary.h"
#include "appengine/redundancy/ProcessorRedundancyManager.h"
#include "appengine/settings/PersistentRecentFiles.h"
#include "firmware/ProcessorFirmwareLibrary.h"
#include "hardware/BoardServices.h"
#include "hardware/StorageFormatting.h"
#include "live_control_templates/LiveControlLibrary.h"
#include "management_app_local/ReplyPackets.h"
#include "processor_comms/MessagePackets.h"
#include "remote_api/controller/LocalRemoteIoController.h"
#include "vortan_core/Log.h"
#include "vortan_core/LoggingMessageHandler.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "vortan_widgets/FeedbackAction.h"
#include "zentavo_session_data/ProjectLibrary.h"
#include "zentavo_session_data/StorageLocations.h"
#include "zentavo_session_data/ZentavoProject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

QString LocalManagementApp::keyboardMapFile(quint8 layout)
{
    const char *code = layout == 1 ? "us" : layout == 2 ? "fr" : layout == 3 ? "de" : "uk";
    return QStringLiteral("/usr/share/keymaps/%1.qmap").arg(QLatin1String(code));
}

void LocalManagementApp::loadKeyboardMap(quint8 layout)
{
    using LoadKeymap = void (*)(const QString &);
    const QFunctionPointer function = QGuiApplication::platformFunction("EglFSLoadKeymap");
    if (function)
        reinterpret_cast<LoadKeymap>(function)(keyboardMapFile(layout));
}

void LocalManagementApp::processorPropertiesChanged(const ProcessorProperties::Data &oldData,
                                                    const ProcessorProperties::Data &newData)
{
    ManagementApp::processorPropertiesChanged(oldData, newData);
    auto *comms = dynamic_cast<LocalProcessorComms *>(ProcessorComms::instance());
    // Before the back end: the stored properties being loaded at start apply nothing here.
    if (!comms)
        return;
    if (isRemoteClientConnected()) {
        if (newData.networkChanged(oldData))
            takeControl();
        else
            ReplyPackets::sendProcessorProperties(SocketIds::Peer, newData, SendTimeoutMs);
    }
    comms->handleProcessorPropertiesChanged(oldData, newData);
    if (oldData.keyboardLayout != newData.keyboardLayout)
        loadKeyboardMap(newData.keyboardLayout);
    if (oldData.watchdogEnabled != newData.watchdogEnabled)
        Hardware::setWatchdogEnabled(newData.watchdogEnabled);
    if (oldData.userName != newData.userName) {
        if (engine().redundancyManager)
            engine().redundancyManager->setProcessorName(newData.userName);
        if (m_remoteIo)
            m_remoteIo->setProcessorName(newData.userName);
    }
}

bool LocalManagementApp::backupOldProject(const QString &sourcePath, const QString &suffix)
{
    const QFileInfo source(sourcePath);
    const QString name = source.completeBaseName() + QStringLiteral(".bck_") + suffix + QLatin1Char('.') +
        ZentavoProject::fileExtension();
    const QString target = QDir(projectsDirectory()).filePath(name);
    // The copy goes to a temporary name first and replaces an older backup only once it is
    // whole, so a failed copy never loses the backup that was there.
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);
    beginWatchdogOverride(60);
    bool copied = QFile::copy(sourcePath, partial);
    if (copied && QFile::exists(target) && !QFile::remove(target)) {
        logMessage(LogPriorities::Warning, "Cannot replace the project backup %s", qPrintable(target));
        copied = false;
    }
    if (copied && !QFile::rename(partial, target)) {
        logMessage(LogPriorities::Warning, "Cannot complete the project backup %s", qPrintable(target));
        copied = false;
    }
    endWatchdogOverride();
    if (!copied) {
        QFile::remove(partial);
        return false;
    }
    if (auto *library = ProjectLibrary::instance())
        library->addFile(target);
    backupNotifications << name;
    postBackupNotification(name);
    return true;
}

void LocalManagementApp::postBackupNotification(const QString &backupName)
{
    // Through the notification hook once the unit's notifications come in; logged until then.
    logQString(LogPriorities::Info, notificationText(ProjectVersionChangedNotificationId, backupName)());
}

bool LocalManagementApp::formatInternalStorage()
{
    if (currentProject())
        return false;
    if (formatInternalStorageAction)
        formatInternalStorageAction->setState(1);
    // The user packs live on the partition: the library lets go of them first.
    if (m_fixtureLibrary)
        m_fixtureLibrary->cleanLibrary();
    // mkfs of the user partition blocks the main thread for a while; "/mnt" is unmounted for it
    // and mounted again.
    beginWatchdogOverride(60);
    const bool formatted = Hardware::reformatUserPartition();
    endWatchdogOverride();
    if (formatted) {
        if (auto *library = ProjectLibrary::instance())
            library->reset();
        if (recentFiles())
            recentFiles()->clear();
        if (auto *firmware = ProcessorFirmwareLibrary::instance())
            firmware->clear();
        if (auto *liveControls = LiveControlLibrary::instance())
            liveControls->reset();
    }
    if (formatInternalStorageAction)
        formatInternalStorageAction->setState(formatted ? 2 : 3);
    // Whatever the format did, the library comes back with its built-in packs.
    if (m_fixtureLibrary) {
        LoggingMessageHandler messages(LogPriorities::Warning);
        if (!m_fixtureLibrary->restoreDefaults(true, progressHandler(), &messages))
            logMessage(LogPriorities::Warning,
                       "Formatting the internal storage: the fixture library defaults could "
                       "not be restored");
    }
    return formatted;
}

void LocalManagementApp::showMessage(const QString &title, const QString &text)
{
    // Before the back end there is nobody to tell: the launch's messages are logged only.
    auto *comms = ProcessorComms::instance();
    if (!comms) {
        logQString(LogPriorities::Warning, joinWithDetail(title, text));
        return;
    }
    if (isRemoteClientConnected()) {
        AlertMessagePacket alert;
        alert.title = title;
        alert.text = text;
        comms->sendPacket(SocketIds::Peer, alert, SendTimeoutMs);
        return;
    }
    ManagementApp::showMessage(title, text);
}
