#include "os/usb/UsbSysfsScanner.h"

#include <sysfs/libsysfs.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

std::optional<std::string> attribute(sysfs_device *device, const char *name)
{
    sysfs_attribute *value = sysfs_get_device_attr(device, name);
    if (value == nullptr || value->value == nullptr)
        return std::nullopt;
    std::string text(value->value, value->len);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::optional<unsigned long> number(sysfs_device *device, const char *name, int base)
{
    const std::optional<std::string> text = attribute(device, name);
    if (!text)
        return std::nullopt;
    return std::strtoul(text->c_str(), nullptr, base);
}

} // namespace

UsbSysfsScanner::UsbSysfsScanner(std::string devfsRoot) : m_devfsRoot(std::move(devfsRoot)) { }

UsbScanResult UsbSysfsScanner::scan(std::vector<UsbDeviceInfo> &devices) const
{
    devices.clear();
    char mountPath[SYSFS_PATH_MAX];
    if (sysfs_get_mnt_path(mountPath, sizeof mountPath) != 0)
        return UsbScanResult::NoSysfs;
    sysfs_bus *bus = sysfs_open_bus("usb");
    if (bus == nullptr)
        return UsbScanResult::BusUnavailable;
    dlist *list = sysfs_get_bus_devices(bus);
    if (list == nullptr) {
        sysfs_close_bus(bus);
        return UsbScanResult::BusUnavailable;
    }
    sysfs_device *device = nullptr;
    dlist_for_each_data(list, device, sysfs_device)
    {
        UsbDeviceInfo info;
        if (isWholeDevice(device->name) && readDevice(device->path, info))
            devices.push_back(std::move(info));
    }
    sysfs_close_bus(bus);
    return UsbScanResult::Listed;
}

bool UsbSysfsScanner::isWholeDevice(const std::string &name)
{
    return name.find(':') == std::string::npos;
}

bool UsbSysfsScanner::readDevice(const std::string &folder, UsbDeviceInfo &info) const
{
    sysfs_device *device = sysfs_open_device_path(folder.c_str());
    if (device == nullptr)
        return false;
    info = UsbDeviceInfo();
    const std::optional<unsigned long> busNumber = number(device, "busnum", 10);
    const std::optional<unsigned long> deviceNumber = number(device, "devnum", 10);
    if (busNumber && deviceNumber) {
        char node[32];
        std::snprintf(node, sizeof node, "/%03lu/%03lu", *busNumber, *deviceNumber);
        info.path = m_devfsRoot + node;
    }
    info.vendorId = uint16_t(number(device, "idVendor", 16).value_or(0));
    info.productId = uint16_t(number(device, "idProduct", 16).value_or(0));
    info.serial = attribute(device, "serial").value_or(std::string());
    info.product = attribute(device, "product").value_or(std::string());
    info.configurationValue = uint8_t(number(device, "bConfigurationValue", 10).value_or(0));
    info.interfaceCount = uint16_t(number(device, "bNumInterfaces", 10).value_or(0));
    sysfs_close_device(device);
    return true;
}
