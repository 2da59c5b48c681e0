#pragma once
// A handle on a USB device found by a scan of the device list. Copies share one USBDevicePrivate;
// the device is closed when its last handle and its list entry are gone. A default-constructed
// handle refers to no device: it does not open and its transfers return -9.
// Any thread may call; see USBDevicePrivate for the transfer contract.

#include "os/usb/USBDevicePrivate.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

class USBDevice
{
public:
    USBDevice() = default;
    // present: the device was seen by the latest scan.
    USBDevice(boost::shared_ptr<USBDevicePrivate> device, bool present);

    bool open(uint8_t configurationValue);
    void close();
    bool isOpen() const;
    bool isPresent() const { return m_present; }

    uint16_t vendorId() const;
    uint16_t productId() const;
    const std::string &serial() const;
    const std::string &product() const;

    // Bulk transfers of length bytes with a time-out in milliseconds; the first argument is not
    // used. The endpoint's direction bit decides the direction, so both are the same operation.
    // Result: bytes transferred, 0 on time-out, -1 on an error or a close, -9 without an open
    // device, or the negated errno of a refused submission.
    int bulkRead(int unused, uint8_t endpoint, void *buffer, int length, int timeoutMs);
    int bulkWrite(int unused, uint8_t endpoint, const void *buffer, int length, int timeoutMs);

    const boost::shared_ptr<USBDevicePrivate> &device() const { return m_device; }

private:
    boost::shared_ptr<USBDevicePrivate> m_device;
    bool m_present = false;
};
