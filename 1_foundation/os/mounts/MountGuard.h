#pragma once
// Keeps a removable disk mounted while somebody holds its guard: everyone who asks for the same
// disk while it is mounted shares one guard, and the disk is unmounted when the last holder lets
// it go. All disks share one mount point, so while one disk's guard is held a guard for another
// disk is refused (not mounted) instead of reporting success on the occupied point.
//
// Guards are acquired and released on the main thread only; the table is not locked.

#include "os/mounts/MountOperations.h"

#include <QString>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <map>
#include <memory>

class MountGuard
{
public:
    // Mounts the device through operations (none: not mounted, ENOSYS).
    MountGuard(const QString &devicePath, std::shared_ptr<MountOperations> operations);
    // Unmounts when the mount had succeeded.
    ~MountGuard();
    MountGuard(const MountGuard &) = delete;
    MountGuard &operator=(const MountGuard &) = delete;

    // A guard refused before any mount was tried: not mounted, with the reason's error number.
    MountGuard(const QString &devicePath, int error);

    bool isMounted() const { return m_mounted; }
    const QString &devicePath() const { return m_devicePath; }
    // Why the guard is not mounted, as an error number (errno): the system's refusal, EBUSY while
    // another disk holds the mount point, ENOSYS when no mount operations are installed; 0 when
    // mounted.
    int error() const { return m_error; }

private:
    QString m_devicePath;
    std::shared_ptr<MountOperations> m_operations;
    bool m_mounted = false;
    int m_error = 0;
};

// The guards by device path ("/dev/" + disk name). Holds no ownership: an entry's guard lives as
// long as its holders.
class MountGuardTable
{
public:
    explicit MountGuardTable(std::shared_ptr<MountOperations> operations = nullptr);

    void setOperations(std::shared_ptr<MountOperations> operations);
    // The mounted guard of the disk (such as "sdb1"), shared, or a new guard that mounts it now.
    // Never null; callers test isMounted().
    boost::shared_ptr<MountGuard> acquire(const QString &diskName);

private:
    struct Entry
    {
        MountGuard *guard = nullptr;
        boost::weak_ptr<MountGuard> reference;
    };

    std::shared_ptr<MountOperations> m_operations;
    std::map<QString, Entry> m_entries;
};

// The process-wide table; mounts nothing until the program has set its operations (at start-up).
void setMountGuardOperations(std::shared_ptr<MountOperations> operations);
boost::shared_ptr<MountGuard> acquireMountGuard(const QString &diskName);
