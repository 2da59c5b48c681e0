#pragma once
// The unit's mounts as the kernel's mount(2) and umount(2).

#include "hardware/SystemMounts.h"

namespace Hardware {

class KernelMounts : public SystemMounts
{
public:
    int mount(const char *source, const char *target, const char *type, unsigned long flags, const void *data) override;
    int unmount(const char *target) override;
};

} // namespace Hardware
