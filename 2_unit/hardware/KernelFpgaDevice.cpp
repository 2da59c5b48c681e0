#include "hardware/KernelFpgaDevice.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Hardware {

int KernelFpgaDevice::open(const char *path, int flags)
{
    return ::open(path, flags);
}

int KernelFpgaDevice::close(int descriptor)
{
    return ::close(descriptor);
}

int KernelFpgaDevice::ioctl(int descriptor, unsigned long request, void *argument)
{
    return ::ioctl(descriptor, request, argument);
}

void *KernelFpgaDevice::mmap(void *address, size_t length, int protection, int flags, int descriptor, off_t offset)
{
    return ::mmap(address, length, protection, flags, descriptor, offset);
}

int KernelFpgaDevice::munmap(void *address, size_t length)
{
    return ::munmap(address, length);
}

int KernelFpgaDevice::poll(pollfd *descriptors, nfds_t count, int timeoutMs)
{
    return ::poll(descriptors, count, timeoutMs);
}

} // namespace Hardware
