#pragma once
// The devices on the USB bus, one per vendor and product id pair, keyed by
// vendor id * 65536 + product id. A rescan keeps the record (and an open device) of a pair that
// is still present, adds new pairs and drops those that are gone. Thread-safe.
//
// Production code uses the one process-wide list of the free functions below, scanned through
// libsysfs and opened through the kernel's usbdevfs; tests build lists of their own.

#include "os/usb/USBDevice.h"
#include "os/usb/UsbSysfsScanner.h"

#include <boost/shared_ptr.hpp>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

class UsbDevfs;

class UsbDeviceList
{
public:
    using Scanner = std::function<UsbScanResult(std::vector<UsbDeviceInfo> &)>;

    // Scans once. devfs must outlive every device of the list.
    UsbDeviceList(Scanner scanner, UsbDevfs &devfs);
    ~UsbDeviceList();
    UsbDeviceList(const UsbDeviceList &) = delete;
    UsbDeviceList &operator=(const UsbDeviceList &) = delete;

    void rescan();
    // Matching devices in key order; empty when none matches.
    std::vector<USBDevice> findByVendor(uint16_t vendorId) const;
    std::vector<USBDevice> find(uint16_t vendorId, uint16_t productId) const;
    size_t size() const;

private:
    struct Entry
    {
        boost::shared_ptr<USBDevicePrivate> device;
        bool seen = false;
    };

    Scanner m_scanner;
    UsbDevfs &m_devfs;
    mutable std::mutex m_lock;
    std::map<uint32_t, Entry> m_entries;
};

// The process-wide list: created (and scanned once) when it does not exist yet, rescanned when
// it exists, destroyed (devices without other handles are closed). Also destroyed at exit.
void usbDeviceListCreate();
void usbDeviceListRescan();
void usbDeviceListDestroy();
// Empty when the list does not exist or nothing matches.
std::vector<USBDevice> findUsbDevicesByVendor(uint16_t vendorId);
std::vector<USBDevice> findUsbDevices(uint16_t vendorId, uint16_t productId);
