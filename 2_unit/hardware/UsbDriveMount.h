#pragma once
// Mounting of USB sticks on the unit's one mount point "/usb", as vfat without access-time
// updates, set-user-id bits, device files or execution: a stick is outside input. A mount point
// that is busy already counts as mounted; an unmount refused as busy fails, since the stick is
// still mounted and must not be pulled. Each call prints one "Mounting ..." or "Unmounting ..."
// line on standard error. Any thread may call.

#include "os/mounts/MountOperations.h"

#include <QString>

namespace Hardware {

// The system calls and the mount point; tests replace them.
struct MountSystem
{
    int (*mount)(const char *source, const char *target, const char *type, unsigned long flags, const void *data);
    int (*unmount)(const char *target);
    const char *mountPoint;

    static MountSystem unit(); // the unit's mounts (UnitSeams.h) and "/usb"
};

// The flags of a stick's mount.
unsigned long usbStorageMountFlags();

// On a failed mount *error (when given) receives the system's error number.
bool mountUsbStorage(const QString &devicePath, int *error = nullptr);
bool unmountUsbStorage();
bool mountUsbStorage(const QString &devicePath, const MountSystem &system, int *error = nullptr);
bool unmountUsbStorage(const MountSystem &system);

// The two calls as the operations of a mount guard table.
class UsbDriveMount : public MountOperations
{
public:
    explicit UsbDriveMount(MountSystem system = MountSystem::unit());
    bool mount(const QString &devicePath, int *error) override;
    bool unmount() override;

private:
    MountSystem m_system;
};

} // namespace Hardware
