#pragma once
// Mounting and unmounting of the unit's storage: the partitions of its solid-state disk ("/boot",
// "/data", "/mnt"), a USB drive on "/usb" and the kernel's debug file system. Paths are the unit's
// own; a simulated unit places them under its root. Results as mount(2) and umount(2): 0, or -1
// with errno set. Any thread may call.

namespace Hardware {

class SystemMounts
{
public:
    virtual ~SystemMounts() = default;

    virtual int mount(const char *source, const char *target, const char *type, unsigned long flags,
                      const void *data) = 0;
    virtual int unmount(const char *target) = 0;
};

} // namespace Hardware
