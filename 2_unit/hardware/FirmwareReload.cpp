#include "hardware/FirmwareReload.h"

#include "hardware/BoardServices.h"
#include "hardware/BringUp.h"
#include "hardware/SystemFiles.h"
#include "hardware/UnitSeams.h"
#include "vortan_core/Log.h"
#include "vortan_core/ProgressReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace Hardware {

namespace {

// Long enough for both copies and the flush on the unit's disk.
constexpr int reloadWatchdogSeconds = 60;
constexpr uint64_t reloadSteps = 4;

struct ReloadPaths
{
    QString kernelSource;
    QString rootfsSource;
    QString kernelNext;
    QString kernel;
    QString rootfsNext;
};

int restartStopwatch()
{
    return int(bootStopwatch().restart());
}

void advance(ProgressReporter *progress)
{
    if (progress)
        progress->advance();
}

// Removes what an earlier attempt left at target, then copies source there; a failure logs its
// line. None left there is as good as one removed.
bool copyInto(SystemFiles &files, const QString &source, const QString &target, const char *removeFailure,
              const char *copyFailure)
{
    const int removed = files.remove(target);
    if (removed != 0 && removed != ENOENT) {
        debugPrintf("%s", removeFailure);
        return false;
    }
    if (files.copy(source, target) != 0) {
        debugPrintf("%s", copyFailure);
        return false;
    }
    return true;
}

bool install(const ReloadPaths &paths, ProgressReporter *progress)
{
    SystemFiles &files = systemFiles();
    const ProgressReporter::ScopedStage stage(progress, reloadSteps);

    if (!copyInto(files, paths.kernelSource, paths.kernelNext, "Failed to remove existing kernel file\n",
                  "Failed to copy kernel image\n"))
        return false;
    debugPrintf("Kernel copy took %dms\n", restartStopwatch());
    advance(progress);

    if (!copyInto(files, paths.rootfsSource, paths.rootfsNext, "Failed to remove existing rootfs file\n",
                  "Failed to copy rootfs\n"))
        return false;
    debugPrintf("Rootfs copy took %dms\n", restartStopwatch());
    advance(progress);

    files.sync();
    debugPrintf("Disk flush took %dms\n", restartStopwatch());
    advance(progress);

    if (const int error = files.rename(paths.kernelNext, paths.kernel)) {
        debugPrintf("Kernal rename failed: %d\n", error);
        return false;
    }
    // The caller resets the board straight away, and only the system partition is unmounted
    // before: the new kernel's directory entry must be on disk by then.
    files.sync();
    debugPrintf("Kernel rename took %dms\n", restartStopwatch());
    advance(progress);
    return true;
}

// After a failure: the previous kernel stays, and must not start with a new or partly written
// root file system.
void removeLeftovers(const ReloadPaths &paths)
{
    SystemFiles &files = systemFiles();
    for (const QString &path : {paths.kernelNext, paths.rootfsNext}) {
        const int error = files.remove(path);
        if (error != 0 && error != ENOENT)
            debugPrintf("Failed to remove %s: %d\n", path.toLocal8Bit().constData(), error);
    }
    files.sync();
}

} // namespace

bool reloadFirmware(const QString &directory, QString &errorText, ProgressReporter *progress)
{
    debugPrintf("Reloading firmware from %s\n", directory.toLocal8Bit().constData());
    bootStopwatch().start();

    const QDir folder(directory);
    if (!folder.exists(QStringLiteral("kernel.bin")) || !folder.exists(QStringLiteral("rootfs.bin"))) {
        errorText = QCoreApplication::translate("QObject", "Firmware image is invalid");
        debugPrintf("Firmware files missing\n");
        return false;
    }
    const StorageRoots &roots = storageRoots();
    const ReloadPaths paths{
        folder.absoluteFilePath(QStringLiteral("kernel.bin")), folder.absoluteFilePath(QStringLiteral("rootfs.bin")),
        roots.path("/boot/boot/bzImage.next"), roots.path("/boot/boot/bzImage"), roots.path("/boot/boot/rootfs.next")};

    overrideWatchdogTimeout(reloadWatchdogSeconds);
    const bool installed = install(paths, progress);
    if (!installed)
        removeLeftovers(paths);
    clearWatchdogTimeoutOverride();
    return installed;
}

} // namespace Hardware
