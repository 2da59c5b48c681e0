#pragma once
// What a scan of the USB bus tells about one device: its usbdevfs node and its sysfs attributes.

#include <cstdint>
#include <string>

struct UsbDeviceInfo
{
    // usbdevfs node "<root>/BBB/DDD" of busnum and devnum; empty when either is missing.
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string serial;
    std::string product;
    uint8_t configurationValue = 0;
    uint16_t interfaceCount = 0;

    // The list key: vendor id * 65536 + product id.
    uint32_t key() const { return uint32_t(vendorId) << 16 | productId; }
};
