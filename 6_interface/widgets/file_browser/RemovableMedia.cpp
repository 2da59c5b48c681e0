/*
 * Hands the unit's storage roots to the mount guards, the file browser and the drive watcher. The
 * watcher starts last, once the guards and the browser are set up, and stops before the guards
 * lose their operations.
 */
#include "widgets/file_browser/RemovableMedia.h"

#include "hardware/UnitSeams.h"
#include "hardware/UsbDriveMount.h"
#include "os/mounts/DiskNotification.h"
#include "os/mounts/MountGuard.h"
#include "widgets/file_browser/FileBrowserDialog.h"

#include <memory>

void startRemovableMedia()
{
    const Hardware::StorageRoots &roots = Hardware::storageRoots();
    setMountGuardOperations(std::make_shared<Hardware::UsbDriveMount>());
    FileBrowserDialog::setUsbMountPoint(roots.path("/usb"));
    DiskNotification::Roots diskRoots;
    diskRoots.devices = roots.path("/dev");
    diskRoots.sysBlock = roots.path("/sys/block");
    DiskNotification::start(true, diskRoots);
}

void stopRemovableMedia()
{
    DiskNotification::stop();
    setMountGuardOperations(nullptr);
}
