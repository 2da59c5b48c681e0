#pragma once
// The simulated unit's storage and its mounts, all under the simulation root: each block device
// ("/dev/sda1" boot, "/dev/sda2" system, "/dev/sda3" user partition of the solid-state disk, and
// whatever a test adds, such as a USB drive "/dev/sdb1") keeps its files in a folder of its own,
// "<root>/devices/<name>", with its file system type beside it; a mount point is a folder under
// the root ("/data" is "<root>/data"), and mounting makes it lead to the device's folder (a
// symbolic link), unmounting makes it an empty folder again, with what it covered back in place.
// A format empties the device's folder and sets its type. The kernel's debug file system mounts
// without a device.
//
// Results as mount(2) and umount(2): ENOENT for a device or mount point that does not exist,
// EINVAL for a type other than the device's and for unmounting what is not mounted, EBUSY for a
// mount point or device that is mounted already. Flags and options are not modelled.
//
// Fault points: "mount.<target>" and "umount.<target>" with the unit path ("mount./data").
//
// Threads: any thread may call; calls are serialised.

#include "hardware/SystemMounts.h"
#include "hardware_simulation/Faults.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <mutex>

namespace Simulation {

class Mounts : public Hardware::SystemMounts
{
public:
    Mounts(const QString &root, Faults &faults);

    int mount(const char *source, const char *target, const char *type, unsigned long flags, const void *data) override;
    int unmount(const char *target) override;

    // A device (a unit path under "/dev") with a file system of the type; an existing device
    // keeps its files.
    void addDevice(const QString &device, const QString &type);
    // The same for a device that is plugged in only while its node (the unit path of the device,
    // "<root>/dev/<name>") exists, such as a USB stick: without the node it cannot be mounted
    // (ENOENT), as the kernel cannot mount a stick that was pulled out.
    void addRemovableDevice(const QString &device, const QString &type);
    void removeDevice(const QString &device);
    bool hasDevice(const QString &device) const;
    // Empties the device and gives it the type; false when it does not exist or is mounted.
    bool format(const QString &device, const QString &type);
    QString deviceType(const QString &device) const;
    // The folder that holds the device's files.
    QString devicePath(const QString &device) const;
    // The device mounted on a mount point, or an empty text.
    QString mountedDevice(const QString &target) const;
    // Every mount point goes back to an empty folder, as at boot.
    void unmountAll();

    // The unit's mount points that exist from the start.
    static QStringList mountPoints();

private:
    QString hostPath(const QString &unitPath) const;
    QString typeFile(const QString &device) const;
    QString coveredPath(const QString &target) const;
    int unmountLocked(const QString &target);
    QString mountedDeviceLocked(const QString &target) const;
    bool isPluggedLocked(const QString &device) const;

    const QString m_root;
    Faults &m_faults;
    mutable std::mutex m_lock;
    QSet<QString> m_removable;
};

} // namespace Simulation
