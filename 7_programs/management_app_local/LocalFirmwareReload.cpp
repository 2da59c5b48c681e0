// The processor firmware reload: a package from an upload, the firmware library or a chosen file,
// validated for this model, unpacked into the temporary folder and installed on the boot storage
// while the remote clients are stopped and the watchdog allows 60 s, then the reboot prompt.
#include "management_app_local/LocalManagementApp.h"

#include "appengine/progress/ZentavoProgressHandler.h"
#include "firmware/ProcessorFirmwareLibrary.h"
#include "fixture_library/FixtureLibrary.h"
#include "hardware/BoardServices.h"
#include "hardware/FirmwareReload.h"
#include "main/UserInterface.h"
#include "platform_definitions/PlatformDefinition.h"
#include "processor_comms/LocalProcessorComms.h"
#include "processor_comms/PropertiesPackets.h"
#include "video_engine/VideoEngine.h"
#include "vortan_core/FileArchive.h"
#include "vortan_core/Log.h"
#include "vortan_core/ProgressReporter.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

namespace FirmwareReloading {

const QString Image = QStringLiteral(":/images/firmware_reloading.png");

// A package name of the firmware library: a file name without any folder part.
bool isLibraryFileName(const QString &name)
{
    // fileName() drops everything up to the last slash, so "a/b.fw" becomes "b.fw" and no longer
    // equals the name. "." and ".." would pass that comparison and are ruled out by hand, as is
    // the backslash, which is not a separator on every platform.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
        QFileInfo(name).fileName() == name && !name.contains(QLatin1Char('\\'));
}

// An empty folder at the path: what it held is removed.
bool makeEmptyFolder(const QString &path)
{
    // Leftovers of an earlier package must go, or they would mix with the files of the next one.
    // False when they cannot be removed or the folder cannot be created.
    QDir folder(path);
    if (folder.exists() && !folder.removeRecursively())
        return false;
    return QDir().mkpath(path);
}

} // namespace FirmwareReloading

quint32 LocalManagementApp::firmwareSignature(int modelId)
{
    // The number that the first four bytes of a tagged firmware file must form, lowest byte first:
    // for models 0 to 2 the file starts with 06 06 06 2A. Models not listed, and -1 for a missing
    // platform definition, get 0.
    switch (modelId) {
    case 0:
    case 1:
    case 2:
        return 0x2A060606;
    case 3:
    case 6:
        return 0x2B160716;
    default:
        return 0;
    }
}

bool LocalManagementApp::isFirmwareVersionSupported(const SoftwareVersion &version, int comModuleType,
                                                    int boardRevision, QString *reason)
{
    constexpr uint8_t Beta = uint8_t(SoftwareVersion::Kind::Beta);
    // Each half ties a hardware limit to a minimum version, and failing one is enough to be
    // refused. Version 3.3.0 passes with module type 1 and board revision 5, but not with type 2
    // or with revision 6. The reason is written only on refusal, and only if the caller asked for
    // it.
    const bool supported = !((version < SoftwareVersion(3, 4, 0, Beta | 8) && comModuleType >= 2) ||
                             (version < SoftwareVersion(3, 4, 0, Beta | 9) && boardRevision >= 6));
    if (!supported && reason)
        *reason = QObject::tr("The current hardware only supports version 3.4.0 and later");
    return supported;
}

bool LocalManagementApp::isFirmwareVersionSupported(const SoftwareVersion &version, QString *reason) const
{
    // Fills in the module type and board revision of this unit; the other overload judges by its
    // arguments alone.
    return isFirmwareVersionSupported(version, Hardware::comModuleType(), Hardware::boardRevision(), reason);
}

void LocalManagementApp::showFirmwarePrompt(const QString &text, const QString &buttonText, int countdownSeconds)
{
    // The countdown must not be negative, since the cast would turn -1 into a huge number of
    // seconds.
    UserInterface::instance().showPrompt(text, FirmwareReloading::Image, buttonText, unsigned(countdownSeconds));
}

ProgressReporter &LocalManagementApp::firmwareReloadProgress()
{
    // Prefers the processor's own progress handler and falls back to the general one when there is
    // none.
    return m_processorProgressHandler ? m_processorProgressHandler->handler() : progressHandler();
}

// Requests of the connected client.

void LocalManagementApp::handleFirmwareReloadPacket(const QString &fileName)
{
    auto *library = ProcessorFirmwareLibrary::instance();
    // Only a package of the library: a name with a folder in it would reach any file of the unit.
    if (!library || !FirmwareReloading::isLibraryFileName(fileName)) {
        logMessage(LogPriorities::Warning, "Firmware reload refused: \"%s\" is not a package of the library",
                   qPrintable(fileName));
        return;
    }
    const QString path = library->absoluteFilePath(fileName);
    // A well-formed name whose file is gone ends here without a message.
    if (!QFile::exists(path))
        return;
    // Queued, so that the reload, which stops the client comms, does not run inside the handling
    // of the client's own packet. The path is copied for the later call, and the reload runs
    // silently, without questions on the unit's screen.
    QMetaObject::invokeMethod(
        this, [this, path] { reloadProcessorFirmwarePrivate(path, true); }, Qt::QueuedConnection);
}

void LocalManagementApp::handleDeleteProcessorFirmwarePacket(const QStringList &fileNames)
{
    auto *library = ProcessorFirmwareLibrary::instance();
    if (!library)
        return;
    // Names are judged one by one: a bad one is logged and left out, and the others are still
    // deleted.
    QStringList plain;
    for (const QString &name : fileNames) {
        if (FirmwareReloading::isLibraryFileName(name))
            plain << name;
        else
            logMessage(LogPriorities::Warning, "Firmware deletion refused: \"%s\" is not a package of the library",
                       qPrintable(name));
    }
    if (!plain.isEmpty())
        library->removeFiles(plain);
}

// Operations of the unit's screen.

bool LocalManagementApp::confirmFirmwareOperation(const QString &title, const QString &text, const QString &icon)
{
    UserInterface::MessageBoxRequest box;
    box.title = title;
    box.text = text;
    box.informativeText = tr("Are you sure?");
    box.icon = QPixmap(icon);
    // Only the answer 0 counts as consent; Ok is listed first.
    box.buttons = {{QString(), 0, QMessageBox::Ok, QIcon()}, {QString(), 0, QMessageBox::Cancel, QIcon()}};
    // A box closed without a button counts as Cancel.
    return UserInterface::instance().showMessageBox(box) == 0;
}

void LocalManagementApp::reloadFirmwareFromFile()
{
    UserInterface &ui = UserInterface::instance();
    const QString path =
        ui.chooseOpenFileName(tr("Select processor firmware"), QStringLiteral("*.fw"), "File/LastProcessorFirmware");
    if (path.isEmpty())
        return;
    const int answer =
        ui.question(tr("Reload Firmware"), tr("Do you want to transfer the firmware to internal storage?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    // Cancel, or any answer other than Yes and No, ends the operation before anything is touched.
    // Yes copies the package into the library and installs that copy; No installs the file from
    // where it is.
    if (answer != QMessageBox::Yes && answer != QMessageBox::No)
        return;
    ProgressReporter &progress = firmwareReloadProgress();
    // Two steps: import or validation, then the reload. The same reporter is passed on, so the
    // reload's own stage nests in the second step.
    ProgressReporter::ScopedStage stage(&progress, 2);
    QString reloadPath = path;
    if (answer == QMessageBox::Yes) {
        const std::optional<QString> imported = importFirmwareForReload(path, progress);
        if (!imported)
            return;
        reloadPath = *imported;
    } else if (!validateFirmwareForReload(path, progress)) {
        return;
    }
    progress.setPosition(1);
    reloadProcessorFirmwarePrivate(reloadPath, false, &progress);
}

std::optional<QString> LocalManagementApp::importFirmwareForReload(const QString &path, ProgressReporter &progress)
{
    auto *library = ProcessorFirmwareLibrary::instance();
    if (!library)
        return std::nullopt;
    const QString fileName = QFileInfo(path).fileName();
    // Asks only when the library already has a file of that name; any answer but 0 gives up the
    // whole reload.
    if (library->exists(fileName) && UserInterface::instance().confirmOverwrite(fileName) != 0)
        return std::nullopt;
    // Taken after the question, so the longer watchdog limit covers the import and not the user's
    // thinking time.
    ScopedWatchdogOverride watchdog;
    progress.setText(tr("Importing %1").arg(fileName));
    progress.setDetailText(QString());
    QString error;
    if (library->importFile(path, &error))
        return library->absoluteFilePath(fileName);
    // A failure without an error text is not shown; the caller sees an empty result either way.
    if (!error.isEmpty())
        showFirmwarePrompt(tr("Failed to import the firmware %1\n%2").arg(fileName, error));
    return std::nullopt;
}

bool LocalManagementApp::validateFirmwareForReload(const QString &path, ProgressReporter &progress)
{
    ScopedWatchdogOverride watchdog;
    const QFileInfo file(path);
    progress.setText(tr("Validating %1").arg(file.fileName()));
    progress.setDetailText(QString());
    QString error;
    // The reload validates the package again. Checking here stops a bad file before the comms are
    // stopped, and shows the user the actual reason.
    if (ProcessorFirmwareLibrary::validatePackage(file, true, nullptr, &error))
        return true;
    showFirmwarePrompt(tr("Failed to reload the firmware %1\n%2").arg(file.fileName(), error));
    return false;
}

void LocalManagementApp::reloadFirmware(const QString &path)
{
    if (path.isEmpty())
        return;
    // Only asks for consent; the package itself is checked inside the reload.
    if (!confirmFirmwareOperation(
            tr("Reload Firmware"),
            tr("The firmware, %1, will be reloaded on the processor.").arg(QFileInfo(path).fileName()),
            QStringLiteral(":/icons/firmware_reload_32x32.png")))
        return;
    reloadProcessorFirmwarePrivate(path, false);
}

void LocalManagementApp::deleteFirmware(const QString &path, bool skipConfirmation)
{
    auto *library = ProcessorFirmwareLibrary::instance();
    // Tested before the question, so the user is not asked about a deletion that cannot be carried
    // out.
    if (!library || path.isEmpty())
        return;
    if (!skipConfirmation &&
        !confirmFirmwareOperation(
            tr("Delete Firmware"),
            tr("The firmware, %1, will be removed from the processor.").arg(QFileInfo(path).fileName()),
            QStringLiteral(":/icons/firmware_delete_32x32.png")))
        return;
    library->removeFiles({path});
}

// The reload.

bool LocalManagementApp::reloadProcessorFirmwarePrivate(const QString &path, bool silent, ProgressReporter *progress)
{
    // The steps run in a fixed order: stop the remote clients, check the start of the file,
    // validate and unpack it, check the version, install, then clean up and reboot. Each refusal
    // falls through to the end instead of returning, so the comms restart and the temporary folder
    // is removed in every case. True only when the installation succeeded.
    takeControl();
    // Null when there is no instance or it is of another class; then nothing is stopped here or
    // started again at the end.
    auto *comms = dynamic_cast<LocalProcessorComms *>(ProcessorComms::instance());
    if (comms)
        comms->stop();
    if (!progress)
        progress = &firmwareReloadProgress();
    const QString folder = temporaryDirectory() + QStringLiteral("/expanded_firmware");
    bool installed = false;
    {
        ProgressReporter::ScopedStage stage(progress, 1);
        progress->setText(tr("Extracting firmware..."));
        progress->setDetailText(QString());
        ScopedWatchdogOverride watchdog;
        FirmwareReloading::makeEmptyFolder(folder);

        const auto definition = platformDefinition();
        const int modelId = definition ? int(definition->platformType()) : -1;
        QFile file(path);
        bool readable = file.open(QIODevice::ReadOnly);
        if (!readable) {
            logMessage(LogPriorities::Critical, "Failed to reload firmware - cannot read %s", qPrintable(path));
        } else if (file.read(2) != QByteArray("\x1F\x8B", 2)) {
            // The test above has already consumed two bytes, so the tag is read again from the
            // start.
            file.seek(0);
            const QByteArray tag = file.read(4);
            quint32 value = 0;
            // Lowest byte first: 06 06 06 2A becomes 0x2A060606. The cast to quint8 keeps bytes
            // from 0x80 up from being sign-extended over the higher bits. A file shorter than four
            // bytes fails the size test below.
            for (int i = 0; i < tag.size(); ++i)
                value |= quint32(quint8(tag[i])) << (8 * i);
            readable = tag.size() == 4 && value == firmwareSignature(modelId);
            if (!readable)
                logMessage(LogPriorities::Critical, "Failed to reload firmware - %s is not a firmware file of model %d",
                           qPrintable(QFileInfo(path).fileName()), modelId);
        } else {
            // A plain gzip file is rewound to its start. A tagged file stays at offset 4, just
            // behind its tag, and is handed to the archive at that position.
            file.seek(0);
        }
        if (readable) {
            // The whole package is checked for this model whatever path it came by; a refused one
            // ends as a failed extraction. The extraction stops before the archive outgrows the
            // free space of the temporary folder.
            QString error;
            FileArchive archive;
            const bool valid = ProcessorFirmwareLibrary::validatePackage(QFileInfo(path), true, nullptr, &error);
            // Evaluated left to right: a package that fails validation is neither opened nor
            // unpacked. The log line takes its text from the validation error or from the archive,
            // depending on which one failed.
            if (!valid || !archive.open(FileArchive::Read, &file, FileArchive::TarGzip) ||
                !archive.extractAll(folder)) {
                logMessage(LogPriorities::Critical, "Failed to extract firmware image from %s: %s",
                           qPrintable(QFileInfo(path).fileName()), qPrintable(valid ? archive.errorString() : error));
                if (!silent)
                    showFirmwarePrompt(tr("Failed to extract firmware image from file."));
            } else {
                // The version comes from the unpacked manifest, so it can be judged only after the
                // extraction.
                const SoftwareVersion version =
                    ProcessorFirmwareLibrary::readManifestVersion(folder + QStringLiteral("/manifest.xml"));
                QString reason;
                const bool supported = isFirmwareVersionSupported(version, &reason);
                if (!supported) {
                    logMessage(LogPriorities::Critical, "Firmware version is not supported - %s", qPrintable(reason));
                    if (!silent)
                        showFirmwarePrompt(tr("Firmware version is not supported"));
                }
                // Software before 2.1 needs the input EDID of rate 0, refused or not.
                if (version.major <= 1 || (version.major == 2 && version.minor == 0)) {
                    // Reached for every 1.x and 2.0.x version, but not for 2.1. A failure to set
                    // the rate is only printed and does not stop the installation.
                    startVideoEngine();
                    if (!setVideoInputEdidRate(0))
                        debugPrintf("ERROR: EDID reprogramming has failed!\n");
                }
                if (supported) {
                    // Reuses the reason text, which is still empty after a passed version check,
                    // for the cause of a failed installation.
                    if (!Hardware::reloadFirmware(folder, reason, progress)) {
                        logMessage(LogPriorities::Critical, "Failed to reload firmware - %s", qPrintable(reason));
                        if (!silent)
                            showFirmwarePrompt(tr("Failed to reload firmware"));
                    } else {
                        installed = true;
                    }
                }
            }
        }
        // The project is closed and the fixture packs are deleted only after a successful
        // installation; a refused or failed package leaves both as they were.
        if (installed) {
            if (currentProject())
                closeProject(false);
            if (FixtureLibrary *fixtures = FixtureLibrary::instance())
                fixtures->deleteAllPacks(*progress, nullptr);
            // Silent suppresses the failure prompts but not this one; it only shortens the
            // countdown from 10 seconds to 2. The %1 in the longer text is not filled in here but
            // passed on as it is.
            if (silent)
                showFirmwarePrompt(tr("Firmware reload is complete. The processor will now reboot."), tr("Reboot now"),
                                   2);
            else
                showFirmwarePrompt(tr("Firmware reload is complete. The processor will reboot in %1 seconds."),
                                   tr("Reboot now"), 10);
            // Still inside the block, so the watchdog override is in force while the reboot is
            // requested.
            Hardware::reboot();
        }
    }
    // Also runs after a refusal or failure, so that remote clients can connect again.
    if (comms)
        comms->start();
    // The block has ended by now, so the archive and the package file are closed before the
    // unpacked files are deleted.
    QDir(folder).removeRecursively();
    return installed;
}
