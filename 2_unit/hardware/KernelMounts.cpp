#include "hardware/KernelMounts.h"

#include <sys/mount.h>

namespace Hardware {

int KernelMounts::mount(const char *source, const char *target, const char *type, unsigned long flags, const void *data)
{
    return ::mount(source, target, type, flags, data);
}

int KernelMounts::unmount(const char *target)
{
    return ::umount(target);
}

} // namespace Hardware
