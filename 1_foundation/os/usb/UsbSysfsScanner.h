#pragma once
// Lists the whole devices of the sysfs "usb" bus through libsysfs (interfaces, whose names hold a
// colon, are left out). libsysfs only accepts a sysfs that is mounted, so the reading of one
// device's folder is also offered on its own.

#include "os/usb/UsbDeviceInfo.h"

#include <string>
#include <vector>

enum class UsbScanResult {
    Listed, // the bus was read; devices holds what is present
    NoSysfs, // sysfs is not mounted: nothing is present
    BusUnavailable, // the bus could not be opened: what is present is unknown
};

class UsbSysfsScanner
{
public:
    // devfsRoot is the folder of the usbdevfs nodes, "/dev/bus/usb" on the unit.
    explicit UsbSysfsScanner(std::string devfsRoot = "/dev/bus/usb");

    UsbScanResult scan(std::vector<UsbDeviceInfo> &devices) const;
    // Reads the attributes of one device folder, each on its own: a missing one keeps its default.
    // False when the folder cannot be opened.
    bool readDevice(const std::string &folder, UsbDeviceInfo &info) const;
    // Whole devices are named like "1-1.2"; their interfaces like "1-1.2:1.0".
    static bool isWholeDevice(const std::string &name);

private:
    std::string m_devfsRoot;
};
