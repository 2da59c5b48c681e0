#pragma once
// The coprocessor's transport on the unit: the process-wide USB device list of the OS layer
// (libsysfs scan, usbdevfs transfers). Thread-safe as CoprocessorTransport requires.

#include "hardware/CoprocessorTransport.h"
#include "os/usb/USBDevice.h"

#include <mutex>

namespace Hardware {

class UsbCoprocessorTransport : public CoprocessorTransport
{
public:
    void openRegistry() override;
    void closeRegistry() override;
    int scan() override;
    bool open(uint8_t configurationValue) override;
    void close() override;
    int bulkRead(uint8_t endpoint, void *buffer, int length, int timeoutMs) override;
    int bulkWrite(uint8_t endpoint, const void *buffer, int length, int timeoutMs) override;

private:
    USBDevice openDevice() const;

    // Guards the two handles, not the transfers: a transfer runs on a copy of the open handle, so
    // a close from another thread ends it instead of waiting for it.
    mutable std::mutex m_lock;
    USBDevice m_found;
    USBDevice m_open;
};

} // namespace Hardware
