#include "hardware_simulation/Mounts.h"

#include "hardware/StorageRoots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace Simulation {

namespace {

const char DebugfsType[] = "debugfs";
const char DebugfsMarker[] = ".debugfs";

int failWith(int error)
{
    errno = error;
    return -1;
}

} // namespace

Mounts::Mounts(const QString &root, Faults &faults) : m_root(root), m_faults(faults)
{
    for (const QString &point : mountPoints())
        QDir().mkpath(hostPath(point));
    for (const char *device : {"/dev/sda2", "/dev/sda3"}) {
        if (!hasDevice(device))
            addDevice(device, "ext4");
    }
    if (!hasDevice("/dev/sda1"))
        addDevice("/dev/sda1", "vfat");
}

QStringList Mounts::mountPoints()
{
    return {"/boot", "/data", "/mnt", "/usb", "/sys/kernel/debug"};
}

QString Mounts::hostPath(const QString &unitPath) const
{
    return Hardware::StorageRoots(m_root).path(unitPath);
}

QString Mounts::devicePath(const QString &device) const
{
    return m_root + "/devices/" + QFileInfo(device).fileName();
}

QString Mounts::typeFile(const QString &device) const
{
    return devicePath(device) + ".type";
}

QString Mounts::coveredPath(const QString &target) const
{
    QString name = QDir::cleanPath(target);
    name.replace('/', '_');
    return m_root + "/.covered/" + name;
}

void Mounts::addDevice(const QString &device, const QString &type)
{
    std::lock_guard<std::mutex> lock(m_lock);
    QDir().mkpath(devicePath(device));
    QFile file(typeFile(device));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(type.toUtf8());
}

void Mounts::addRemovableDevice(const QString &device, const QString &type)
{
    addDevice(device, type);
    std::lock_guard<std::mutex> lock(m_lock);
    m_removable.insert(device);
}

bool Mounts::isPluggedLocked(const QString &device) const
{
    return !m_removable.contains(device) || QFileInfo::exists(hostPath(device));
}

void Mounts::removeDevice(const QString &device)
{
    std::lock_guard<std::mutex> lock(m_lock);
    QDir(devicePath(device)).removeRecursively();
    QFile::remove(typeFile(device));
}

bool Mounts::hasDevice(const QString &device) const
{
    return device.startsWith("/dev/") && QFileInfo(devicePath(device)).isDir() && QFileInfo::exists(typeFile(device));
}

QString Mounts::deviceType(const QString &device) const
{
    QFile file(typeFile(device));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

QString Mounts::mountedDeviceLocked(const QString &target) const
{
    const QFileInfo point(hostPath(target));
    if (!point.isSymLink())
        return QString();
    return "/dev/" + QFileInfo(point.symLinkTarget()).fileName();
}

QString Mounts::mountedDevice(const QString &target) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return mountedDeviceLocked(target);
}

bool Mounts::format(const QString &device, const QString &type)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!hasDevice(device))
        return false;
    for (const QString &point : mountPoints()) {
        if (mountedDeviceLocked(point) == "/dev/" + QFileInfo(device).fileName())
            return false;
    }
    QDir folder(devicePath(device));
    for (const QFileInfo &entry :
         folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
    QFile file(typeFile(device));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(type.toUtf8());
    return true;
}

int Mounts::mount(const char *source, const char *target, const char *type, unsigned long flags, const void *data)
{
    (void)flags;
    (void)data;
    if (!source || !target || !type)
        return failWith(EFAULT);
    const QString unitTarget = QDir::cleanPath(QString::fromLocal8Bit(target));
    if (const int error = m_faults.take("mount." + unitTarget.toStdString()))
        return failWith(error);
    std::lock_guard<std::mutex> lock(m_lock);
    const QString point = hostPath(unitTarget);
    const QFileInfo pointInfo(point);
    if (pointInfo.isSymLink() || QFileInfo::exists(point + "/" + DebugfsMarker))
        return failWith(EBUSY);
    if (!pointInfo.isDir())
        return failWith(ENOENT);
    if (QString::fromLocal8Bit(type) == DebugfsType) {
        QFile marker(point + "/" + DebugfsMarker);
        return marker.open(QIODevice::WriteOnly) ? 0 : failWith(EIO);
    }
    const QString device = QString::fromLocal8Bit(source);
    if (!hasDevice(device) || !isPluggedLocked(device))
        return failWith(ENOENT);
    if (deviceType(device) != QString::fromLocal8Bit(type))
        return failWith(EINVAL);
    for (const QString &other : mountPoints()) {
        if (mountedDeviceLocked(other) == "/dev/" + QFileInfo(device).fileName())
            return failWith(EBUSY);
    }
    // What the mount point holds is covered while the device is mounted over it.
    const QString covered = coveredPath(unitTarget);
    QDir().mkpath(QFileInfo(covered).absolutePath());
    QDir(covered).removeRecursively();
    if (!QDir().rename(point, covered))
        return failWith(EIO);
    if (!QFile::link(devicePath(device), point)) {
        QDir().rename(covered, point);
        return failWith(EIO);
    }
    return 0;
}

int Mounts::unmountLocked(const QString &unitTarget)
{
    const QString point = hostPath(unitTarget);
    const QFileInfo pointInfo(point);
    if (QFileInfo::exists(point + "/" + DebugfsMarker) && !pointInfo.isSymLink())
        return QFile::remove(point + "/" + DebugfsMarker) ? 0 : failWith(EIO);
    if (!pointInfo.isSymLink())
        return failWith(EINVAL);
    if (!QFile::remove(point))
        return failWith(EBUSY);
    const QString covered = coveredPath(unitTarget);
    if (!QFileInfo(covered).isDir() || !QDir().rename(covered, point))
        QDir().mkpath(point);
    return 0;
}

int Mounts::unmount(const char *target)
{
    if (!target)
        return failWith(EFAULT);
    const QString unitTarget = QDir::cleanPath(QString::fromLocal8Bit(target));
    if (const int error = m_faults.take("umount." + unitTarget.toStdString()))
        return failWith(error);
    std::lock_guard<std::mutex> lock(m_lock);
    return unmountLocked(unitTarget);
}

void Mounts::unmountAll()
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const QString &point : mountPoints())
        unmountLocked(point);
}

} // namespace Simulation
