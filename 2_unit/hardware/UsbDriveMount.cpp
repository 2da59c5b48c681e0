/*
 * Mounts and unmounts the USB stick through a small table of function pointers. The free functions
 * taking a MountSystem do the work and the logging; the shorter overloads supply the unit's table,
 * and UsbDriveMount passes the one it was built with.
 */
#include "hardware/UsbDriveMount.h"

#include "hardware/SystemMounts.h"
#include "hardware/UnitSeams.h"
#include "vortan_core/Log.h"

#include <cerrno>
#include <sys/mount.h>

namespace Hardware {

namespace {

// A plain function, as MountSystem's pointer needs. It asks for the installed mounts at each call,
// so a set installed later is used even by an existing MountSystem.
int systemMount(const char *source, const char *target, const char *type, unsigned long flags, const void *data)
{
    return systemMounts().mount(source, target, type, flags, data);
}

int systemUnmount(const char *target)
{
    return systemMounts().unmount(target);
}

} // namespace

MountSystem MountSystem::unit()
{
    return MountSystem{systemMount, systemUnmount, "/usb"};
}

unsigned long usbStorageMountFlags()
{
    return MS_NOATIME | MS_NOSUID | MS_NODEV | MS_NOEXEC;
}

bool mountUsbStorage(const QString &devicePath, const MountSystem &system, int *error)
{
    const QByteArray source = devicePath.toLocal8Bit();
    const bool mounted =
        system.mount(source.constData(), system.mountPoint, "vfat", usbStorageMountFlags(), nullptr) == 0 ||
        errno == EBUSY;
    // Saved before the log line, which could change errno.
    const int refusal = mounted ? 0 : errno;
    debugPrintf("Mounting %s %s\n", source.constData(), mounted ? "succeeded" : "failed");
    if (error)
        *error = refusal;
    return mounted;
}

bool unmountUsbStorage(const MountSystem &system)
{
    const bool unmounted = system.unmount(system.mountPoint) == 0;
    debugPrintf("Unmounting %s\n", unmounted ? "succeeded" : "failed");
    return unmounted;
}

bool mountUsbStorage(const QString &devicePath, int *error)
{
    return mountUsbStorage(devicePath, MountSystem::unit(), error);
}

bool unmountUsbStorage()
{
    return unmountUsbStorage(MountSystem::unit());
}

// Only the mount point's pointer is copied, so its text must outlive this object.
UsbDriveMount::UsbDriveMount(MountSystem system) : m_system(system) { }

bool UsbDriveMount::mount(const QString &devicePath, int *error)
{
    return mountUsbStorage(devicePath, m_system, error);
}

bool UsbDriveMount::unmount()
{
    return unmountUsbStorage(m_system);
}

} // namespace Hardware
