#pragma once
// The calls through which the serial-wire debug line driver reaches "/dev/nerin-swd" (requests
// and records in nerin_swd/uapi/nerin_swd.h). Each behaves as its system call does: -1 with errno
// set on failure. The real one is the kernel's; the simulated unit has its own. One thread (the
// loader's) uses it.

namespace Hardware {

class SwdDevice
{
public:
    virtual ~SwdDevice() = default;

    virtual int open(const char *path, int flags) = 0;
    virtual int close(int descriptor) = 0;
    virtual int ioctl(int descriptor, unsigned long request, void *argument) = 0;
};

// The kernel's calls.
SwdDevice &kernelSwdDevice();

} // namespace Hardware
