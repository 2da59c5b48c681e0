/*
 * Passes device calls straight to the kernel through one shared, stateless object. The leading ::
 * matters, since an unqualified name would find the member itself and recurse.
 */
#include "hardware/SwdDevice.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace Hardware {

namespace {

class KernelSwdDevice : public SwdDevice
{
public:
    int open(const char *path, int flags) override { return ::open(path, flags); }
    int close(int descriptor) override { return ::close(descriptor); }
    int ioctl(int descriptor, unsigned long request, void *argument) override
    {
        return ::ioctl(descriptor, request, argument);
    }
};

} // namespace

SwdDevice &kernelSwdDevice()
{
    static KernelSwdDevice device;
    return device;
}

} // namespace Hardware
