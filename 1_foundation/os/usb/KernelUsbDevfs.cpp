#include "os/usb/KernelUsbDevfs.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

int result(int rc)
{
    return rc < 0 ? -errno : 0;
}

int driverControl(int descriptor, unsigned interfaceNumber, unsigned long code)
{
    usbdevfs_ioctl command{};
    command.ifno = int(interfaceNumber);
    command.ioctl_code = int(code);
    command.data = nullptr;
    return result(::ioctl(descriptor, USBDEVFS_IOCTL, &command));
}

} // namespace

int KernelUsbDevfs::open(const std::string &path)
{
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    return descriptor < 0 ? -errno : descriptor;
}

void KernelUsbDevfs::close(int descriptor)
{
    ::close(descriptor);
}

int KernelUsbDevfs::claimInterface(int descriptor, unsigned interfaceNumber)
{
    unsigned int number = interfaceNumber;
    return result(::ioctl(descriptor, USBDEVFS_CLAIMINTERFACE, &number));
}

int KernelUsbDevfs::releaseInterface(int descriptor, unsigned interfaceNumber)
{
    unsigned int number = interfaceNumber;
    return result(::ioctl(descriptor, USBDEVFS_RELEASEINTERFACE, &number));
}

int KernelUsbDevfs::disconnectDriver(int descriptor, unsigned interfaceNumber)
{
    return driverControl(descriptor, interfaceNumber, USBDEVFS_DISCONNECT);
}

int KernelUsbDevfs::connectDriver(int descriptor, unsigned interfaceNumber)
{
    return driverControl(descriptor, interfaceNumber, USBDEVFS_CONNECT);
}

int KernelUsbDevfs::submitUrb(int descriptor, usbdevfs_urb *urb)
{
    return result(::ioctl(descriptor, USBDEVFS_SUBMITURB, urb));
}

int KernelUsbDevfs::reapUrbNoDelay(int descriptor, usbdevfs_urb **urb)
{
    return result(::ioctl(descriptor, USBDEVFS_REAPURBNDELAY, urb));
}

int KernelUsbDevfs::discardUrb(int descriptor, usbdevfs_urb *urb)
{
    return result(::ioctl(descriptor, USBDEVFS_DISCARDURB, urb));
}

short KernelUsbDevfs::completionEvents() const
{
    // usbdevfs reports finished URBs as writable.
    return POLLOUT;
}

KernelUsbDevfs &KernelUsbDevfs::instance()
{
    // Never destroyed: devices of the process-wide list may still close through it at exit.
    static KernelUsbDevfs *devfs = new KernelUsbDevfs;
    return *devfs;
}
