#pragma once
// The calls through which hardware access reaches the FPGA board's device node "/dev/nerin_pcie"
// (requests and records in nerin_pcie/uapi/nerin_pcie.h): exactly the system calls that the
// register, DMA and push handles make. Each call behaves as its system call does: -1 (or
// MAP_FAILED) with errno set on failure. The real implementation is the kernel's; a simulated unit
// installs its own (see UnitSeams.h). Any thread may call; a descriptor is used by one thread at a
// time, as the handles do.

#include <poll.h>
#include <sys/types.h>

#include <cstddef>

namespace Hardware {

class FpgaDevice
{
public:
    virtual ~FpgaDevice() = default;

    virtual int open(const char *path, int flags) = 0;
    virtual int close(int descriptor) = 0;
    virtual int ioctl(int descriptor, unsigned long request, void *argument) = 0;
    virtual void *mmap(void *address, size_t length, int protection, int flags, int descriptor, off_t offset) = 0;
    virtual int munmap(void *address, size_t length) = 0;
    // Readiness of push-ring descriptors (and any other descriptors in the same call).
    virtual int poll(pollfd *descriptors, nfds_t count, int timeoutMs) = 0;
};

} // namespace Hardware
