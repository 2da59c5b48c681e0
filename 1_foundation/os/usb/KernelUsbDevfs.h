#pragma once
// UsbDevfs on the kernel's usbdevfs nodes ("/dev/bus/usb/BBB/DDD"), through its ioctls.

#include "os/usb/UsbDevfs.h"

class KernelUsbDevfs : public UsbDevfs
{
public:
    int open(const std::string &path) override;
    void close(int descriptor) override;
    int claimInterface(int descriptor, unsigned interfaceNumber) override;
    int releaseInterface(int descriptor, unsigned interfaceNumber) override;
    int disconnectDriver(int descriptor, unsigned interfaceNumber) override;
    int connectDriver(int descriptor, unsigned interfaceNumber) override;
    int submitUrb(int descriptor, usbdevfs_urb *urb) override;
    int reapUrbNoDelay(int descriptor, usbdevfs_urb **urb) override;
    int discardUrb(int descriptor, usbdevfs_urb *urb) override;
    short completionEvents() const override;

    // The process-wide instance that production code uses.
    static KernelUsbDevfs &instance();
};
