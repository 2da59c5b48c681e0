#include "os/mounts/MountGuard.h"

#include "vortan_core/Log.h"

#include <cerrno>

MountGuard::MountGuard(const QString &devicePath, std::shared_ptr<MountOperations> operations)
    : m_devicePath(devicePath), m_operations(std::move(operations))
{
    if (!m_operations) {
        m_error = ENOSYS;
        return;
    }
    int error = 0;
    m_mounted = m_operations->mount(m_devicePath, &error);
    // A refusal that names no reason still reads as a failure of the device.
    m_error = m_mounted ? 0 : (error != 0 ? error : EIO);
}

MountGuard::MountGuard(const QString &devicePath, int error) : m_devicePath(devicePath), m_error(error) { }

MountGuard::~MountGuard()
{
    if (m_mounted)
        m_operations->unmount();
}

MountGuardTable::MountGuardTable(std::shared_ptr<MountOperations> operations) : m_operations(std::move(operations)) { }

void MountGuardTable::setOperations(std::shared_ptr<MountOperations> operations)
{
    m_operations = std::move(operations);
}

boost::shared_ptr<MountGuard> MountGuardTable::acquire(const QString &diskName)
{
    const QString path = "/dev/" + diskName;
    for (const auto &entry : m_entries) {
        const boost::shared_ptr<MountGuard> guard = entry.second.reference.lock();
        if (!guard || !guard->isMounted())
            continue;
        if (entry.first == path)
            return guard;
        // The one mount point holds another disk: mounting over it would be reported as success
        // and unmounted under this guard when the other one is released.
        debugPrintf("Mount point busy with %s, %s not mounted\n", qPrintable(entry.first), qPrintable(path));
        return boost::shared_ptr<MountGuard>(new MountGuard(path, EBUSY));
    }
    boost::shared_ptr<MountGuard> guard(new MountGuard(path, m_operations));
    m_entries[path] = Entry{guard.get(), guard};
    return guard;
}

namespace {

MountGuardTable &processTable()
{
    static MountGuardTable table;
    return table;
}

} // namespace

void setMountGuardOperations(std::shared_ptr<MountOperations> operations)
{
    processTable().setOperations(std::move(operations));
}

boost::shared_ptr<MountGuard> acquireMountGuard(const QString &diskName)
{
    return processTable().acquire(diskName);
}
