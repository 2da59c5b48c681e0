#include "os/usb/USBDevice.h"

namespace {

const std::string emptyText;

} // namespace

USBDevice::USBDevice(boost::shared_ptr<USBDevicePrivate> device, bool present)
    : m_device(std::move(device)), m_present(present)
{ }

bool USBDevice::open(uint8_t configurationValue)
{
    return m_device && m_device->open(configurationValue);
}

void USBDevice::close()
{
    if (m_device)
        m_device->close();
}

bool USBDevice::isOpen() const
{
    return m_device && m_device->isOpen();
}

uint16_t USBDevice::vendorId() const
{
    return m_device ? m_device->info().vendorId : 0;
}

uint16_t USBDevice::productId() const
{
    return m_device ? m_device->info().productId : 0;
}

const std::string &USBDevice::serial() const
{
    return m_device ? m_device->info().serial : emptyText;
}

const std::string &USBDevice::product() const
{
    return m_device ? m_device->info().product : emptyText;
}

int USBDevice::bulkRead(int, uint8_t endpoint, void *buffer, int length, int timeoutMs)
{
    if (!m_device)
        return USBDevicePrivate::NoDescriptor;
    return m_device->transfer(endpoint, buffer, length, timeoutMs);
}

int USBDevice::bulkWrite(int unused, uint8_t endpoint, const void *buffer, int length, int timeoutMs)
{
    // An OUT transfer only reads the buffer.
    return bulkRead(unused, endpoint, const_cast<void *>(buffer), length, timeoutMs);
}
