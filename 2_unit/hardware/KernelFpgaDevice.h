#pragma once
// The FPGA device calls as system calls on the kernel driver's node.

#include "hardware/FpgaDevice.h"

namespace Hardware {

class KernelFpgaDevice : public FpgaDevice
{
public:
    int open(const char *path, int flags) override;
    int close(int descriptor) override;
    int ioctl(int descriptor, unsigned long request, void *argument) override;
    void *mmap(void *address, size_t length, int protection, int flags, int descriptor, off_t offset) override;
    int munmap(void *address, size_t length) override;
    int poll(pollfd *descriptors, nfds_t count, int timeoutMs) override;
};

} // namespace Hardware
