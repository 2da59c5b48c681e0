/*
 * Keeps two USB handles, the device found by the last scan and the one opened, and runs transfers
 * on the latter. The expected order is openRegistry, scan, open, transfers, then closeRegistry.
 * Handles are copied in and out under the lock, while the device calls run outside it.
 */
#include "hardware/UsbCoprocessorTransport.h"

#include "os/usb/UsbDeviceList.h"

#include <vector>

namespace Hardware {

void UsbCoprocessorTransport::openRegistry()
{
    usbDeviceListCreate();
}

void UsbCoprocessorTransport::closeRegistry()
{
    // Must stay outside the locked block: close takes the same non-recursive mutex.
    close();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_found = USBDevice();
    }
    usbDeviceListDestroy();
}

int UsbCoprocessorTransport::scan()
{
    usbDeviceListRescan();
    std::vector<USBDevice> devices = findUsbDevices(VendorId, ProductId);
    std::lock_guard<std::mutex> lock(m_lock);
    // With several matches the first is used, though the full count is returned; with none the
    // earlier find is forgotten.
    m_found = devices.empty() ? USBDevice() : devices.front();
    return int(devices.size());
}

bool UsbCoprocessorTransport::open(uint8_t configurationValue)
{
    USBDevice device;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        device = m_found;
    }
    // A failed open leaves m_open as it was.
    if (!device.open(configurationValue))
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    m_open = device;
    return true;
}

void UsbCoprocessorTransport::close()
{
    USBDevice device;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        device = m_open;
        // Cleared before the device is closed, so transfers starting from here on get an empty
        // handle.
        m_open = USBDevice();
    }
    device.close();
}

USBDevice UsbCoprocessorTransport::openDevice() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_open;
}

int UsbCoprocessorTransport::bulkRead(uint8_t endpoint, void *buffer, int length, int timeoutMs)
{
    return openDevice().bulkRead(0, endpoint, buffer, length, timeoutMs);
}

int UsbCoprocessorTransport::bulkWrite(uint8_t endpoint, const void *buffer, int length, int timeoutMs)
{
    return openDevice().bulkWrite(0, endpoint, buffer, length, timeoutMs);
}

} // namespace Hardware
