#pragma once
// The usbdevfs calls a USB device handle makes, behind a thin interface so that tests can stand a
// scripted device in for the kernel. Every call returns 0 (or a descriptor) on success and a negated
// errno on failure. Calls may come from any thread; an implementation must be thread-safe.

#include <linux/usbdevice_fs.h>

#include <string>

class UsbDevfs
{
public:
    virtual ~UsbDevfs() = default;

    // Opens a device node read-write and close-on-exec: a descriptor, or a negated errno.
    virtual int open(const std::string &path) = 0;
    virtual void close(int descriptor) = 0;

    virtual int claimInterface(int descriptor, unsigned interfaceNumber) = 0;
    virtual int releaseInterface(int descriptor, unsigned interfaceNumber) = 0;
    // Detaches the kernel driver from an interface, and asks the kernel to attach one again.
    virtual int disconnectDriver(int descriptor, unsigned interfaceNumber) = 0;
    virtual int connectDriver(int descriptor, unsigned interfaceNumber) = 0;

    // The URB and its buffer belong to the kernel from a successful submission until it is reaped.
    virtual int submitUrb(int descriptor, usbdevfs_urb *urb) = 0;
    // Hands back one finished URB without waiting; -EAGAIN when none has finished.
    virtual int reapUrbNoDelay(int descriptor, usbdevfs_urb **urb) = 0;
    virtual int discardUrb(int descriptor, usbdevfs_urb *urb) = 0;

    // The poll() events on the descriptor that tell that a URB can be reaped (POLLOUT for usbdevfs).
    virtual short completionEvents() const = 0;
};
