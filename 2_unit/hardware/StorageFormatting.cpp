/*
 * Re-creates the ext4 file systems of the two partitions and collects the driver's debug files as
 * text. Both system entry points share formatSystem, which unmounts, formats and mounts again; the
 * user partition splits this, with formatUserPartition doing the bare format and
 * reformatUserPartition adding the mounts around it. Programs go through commandRunner and mounts
 * through systemMounts, whose failures are read from errno.
 */
#include "hardware/StorageFormatting.h"

#include "hardware/CommandRunner.h"
#include "hardware/SystemMounts.h"
#include "hardware/UnitSeams.h"
#include "vortan_core/Log.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace {

constexpr LogPriority kFormatPriority = 0x84;
constexpr int kDebugfsWaitMs = 30000;
const char *const kDebugfsMountPoint = "/sys/kernel/debug";

void flushAndSync()
{
    // The C library's buffers go to the kernel first, as sync writes out just what the kernel
    // already holds.
    std::fflush(nullptr);
    ::sync();
}

// Returns the program's result, 0 for success. -F keeps mkfs.ext4 from stopping to ask for
// confirmation, which nobody could answer here.
int makeExt4(const char *device)
{
    return Hardware::commandRunner().execute(QStringLiteral("mkfs.ext4"),
                                             {QStringLiteral("-F"), QStringLiteral("-q"), QString::fromUtf8(device)});
}

bool formatSystem()
{
    logMessage(kFormatPriority, "Formatting system partition\n");
    flushAndSync();
    debugPrintf("Formatting system partition (/data)\n");
    Hardware::SystemMounts &mounts = Hardware::systemMounts();
    // EINVAL means that nothing is mounted there, which suits a format. Other errors, such as
    // EBUSY, stop before mkfs touches a file system still in use.
    if (mounts.unmount("/data") != 0 && errno != EINVAL) {
        // Saved at once, because the logging calls may change errno.
        const int error = errno;
        debugPrintf("Failed to unmount /data: %d (%s)\n", error, std::strerror(error));
        logMessage(kFormatPriority, "Formatting system partition failed\n");
        return false;
    }
    const int code = makeExt4("/dev/sda2");
    if (code != 0)
        debugPrintf("Failed formatting disk: %d\n", code);
    // The old file system is mounted again when the format failed: the unit keeps its settings.
    const bool mounted = mounts.mount("/dev/sda2", "/data", "ext4", MS_NOATIME, "") == 0;
    if (!mounted)
        debugPrintf("Failed to mount /dev/sda2 to /data: %d\n", errno);
    if (code == 0 && mounted)
        return true;
    logMessage(kFormatPriority, "Formatting system partition failed\n");
    return false;
}

} // namespace

namespace Hardware {

bool formatSystemPartition()
{
    return formatSystem();
}

bool formatSystemPartitionForFactoryReset()
{
    return formatSystem();
}

// The caller must have unmounted "/mnt" beforehand.
bool formatUserPartition()
{
    logMessage(kFormatPriority, "Formatting user partition\n");
    debugPrintf("Formatting user partition (/mnt)\n");
    const int code = makeExt4("/dev/sda3");
    if (code == 0)
        return true;
    debugPrintf("Failed formatting disk: %d\n", code);
    logMessage(kFormatPriority, "Formatting user partition failed\n");
    return false;
}

bool reformatUserPartition()
{
    SystemMounts &mounts = systemMounts();
    // Unlike formatSystem, this also gives up on EINVAL, so "/mnt" has to be mounted on entry.
    if (mounts.unmount("/mnt") != 0) {
        debugPrintf("Failed to umount /dev/mnt %d\n", errno);
        return false;
    }
    // After a failed format "/mnt" stays unmounted.
    if (!formatUserPartition())
        return false;
    if (mounts.mount("/dev/sda3", "/mnt", "ext4", MS_NOATIME, "") != 0) {
        debugPrintf("Failed to mount /dev/sda3 to /mnt: %d\n", errno);
        return false;
    }
    return true;
}

bool mountDebugfs(const QString &mountPoint)
{
    // debugfs has no backing device, so "none" fills the source argument.
    return commandRunner()
        .run(QStringLiteral("/bin/mount"),
             {QStringLiteral("-t"), QStringLiteral("debugfs"), QStringLiteral("none"), mountPoint}, kDebugfsWaitMs)
        .succeeded();
}

void unmountDebugfs(const QString &mountPoint)
{
    commandRunner().run(QStringLiteral("/bin/umount"), {QStringLiteral("-t"), QStringLiteral("debugfs"), mountPoint},
                        kDebugfsWaitMs);
}

QByteArray dumpDriverDebugfs()
{
    const QString mountPoint = QString::fromUtf8(kDebugfsMountPoint);
    // The driver's directory is there when a debug file system is already mounted (the normal
    // case on a running unit), where a second mount would fail.
    const bool alreadyMounted = QFileInfo(storageRoots().path(mountPoint + "/nerin")).isDir();
    if (!alreadyMounted && !mountDebugfs(mountPoint))
        return QByteArrayLiteral("Error mounting debugfs\n");
    // In -wholename the star also matches slashes, which leaves out the whole tree below xcvr.
    // head -v prints the name header even for a single file, and by default the first ten lines of
    // each. The text is returned without checking how the run ended, so it may be partial or
    // empty.
    const QByteArray text =
        commandRunner()
            .run(QStringLiteral("/usr/bin/find"),
                 {mountPoint + "/nerin", QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-a"),
                  QStringLiteral("("), QStringLiteral("!"), QStringLiteral("-wholename"), mountPoint + "/nerin/xcvr/*",
                  QStringLiteral(")"), QStringLiteral("-exec"), QStringLiteral("head"), QStringLiteral("-v"),
                  QStringLiteral("{}"), QStringLiteral("+")},
                 kDebugfsWaitMs)
            .standardOutput;
    // Undoes just the mount made above; one found in place may have other users.
    if (!alreadyMounted)
        unmountDebugfs(mountPoint);
    return text;
}

} // namespace Hardware
