#pragma once
// The mount and unmount calls a mount guard rests on. Production code hands in the hardware
// layer's USB drive mount (one fixed mount point); tests hand in a fake.

#include <QString>

class MountOperations
{
public:
    virtual ~MountOperations() = default;
    // Mounts the device (such as "/dev/sdb1") on the mount point; true when it is mounted there.
    // On a refusal *error (when given) receives the system's error number (errno) of the reason.
    virtual bool mount(const QString &devicePath, int *error) = 0;
    // Unmounts the mount point; true on success.
    virtual bool unmount() = 0;
};
