#pragma once
// The USB transport under the coprocessor link: the coprocessor microcontroller found on the bus
// by its vendor and product id, opened with a configuration value, and bulk transfers with
// time-outs on its two endpoints. Every bulk transfer carries one whole packet of the link.
//
// Threads: the link's comms thread scans, opens and reads; requests write from any thread; close
// may come from another thread and ends a pending read (it returns TransferFailed).

#include <cstdint>

namespace Hardware {

class CoprocessorTransport
{
public:
    static constexpr uint16_t VendorId = 0x1785;
    static constexpr uint16_t ProductId = 0x0108;
    static constexpr uint8_t ConfigurationValue = 1;
    static constexpr uint8_t OutEndpoint = 0x01; // requests
    static constexpr uint8_t InEndpoint = 0x82; // replies and unsolicited packets

    // Results of the bulk transfers besides a byte count (those of the USB device layer).
    static constexpr int TimedOut = 0;
    static constexpr int TransferFailed = -1;
    static constexpr int NoDevice = -9;

    virtual ~CoprocessorTransport() = default;

    // The device registry of the bus: created before the first scan, released when the link ends.
    virtual void openRegistry() = 0;
    virtual void closeRegistry() = 0;
    // Rescans the bus: how many devices carry the coprocessor's ids. The first of them is the one
    // that open takes.
    virtual int scan() = 0;
    // Opens the device found by the last scan; false when there was none or it cannot be opened.
    virtual bool open(uint8_t configurationValue) = 0;
    // Closes the open device, if any.
    virtual void close() = 0;
    // Bytes transferred, TimedOut, TransferFailed (an error, a close or an unplug), NoDevice
    // without an open device, or the negated errno of a refused transfer.
    virtual int bulkRead(uint8_t endpoint, void *buffer, int length, int timeoutMs) = 0;
    virtual int bulkWrite(uint8_t endpoint, const void *buffer, int length, int timeoutMs) = 0;
};

} // namespace Hardware
