#include "os/usb/UsbDeviceList.h"

#include "os/usb/KernelUsbDevfs.h"

#include <boost/make_shared.hpp>

#include <memory>

UsbDeviceList::UsbDeviceList(Scanner scanner, UsbDevfs &devfs) : m_scanner(std::move(scanner)), m_devfs(devfs)
{
    rescan();
}

UsbDeviceList::~UsbDeviceList() = default;

void UsbDeviceList::rescan()
{
    std::vector<UsbDeviceInfo> devices;
    const UsbScanResult result = m_scanner(devices);

    std::lock_guard<std::mutex> lock(m_lock);
    for (auto &entry : m_entries)
        entry.second.seen = false;
    if (result == UsbScanResult::BusUnavailable)
        return;
    for (UsbDeviceInfo &info : devices) {
        const uint32_t key = info.key();
        if (key == 0)
            continue;
        auto found = m_entries.find(key);
        if (found != m_entries.end()) {
            // The first device of a pair stays, open or not.
            found->second.seen = true;
            continue;
        }
        m_entries.emplace(key, Entry{boost::make_shared<USBDevicePrivate>(std::move(info), m_devfs), true});
    }
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        if (entry->second.seen)
            ++entry;
        else
            entry = m_entries.erase(entry);
    }
}

std::vector<USBDevice> UsbDeviceList::findByVendor(uint16_t vendorId) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<USBDevice> found;
    for (auto entry = m_entries.lower_bound(uint32_t(vendorId) << 16);
         entry != m_entries.end() && entry->first >> 16 == vendorId; ++entry)
        found.emplace_back(entry->second.device, entry->second.seen);
    return found;
}

std::vector<USBDevice> UsbDeviceList::find(uint16_t vendorId, uint16_t productId) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<USBDevice> found;
    const auto entry = m_entries.find(uint32_t(vendorId) << 16 | productId);
    if (entry != m_entries.end())
        found.emplace_back(entry->second.device, entry->second.seen);
    return found;
}

size_t UsbDeviceList::size() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_entries.size();
}

namespace {

std::mutex processListLock;
std::unique_ptr<UsbDeviceList> processList;

} // namespace

void usbDeviceListCreate()
{
    std::lock_guard<std::mutex> lock(processListLock);
    if (processList)
        return;
    const UsbSysfsScanner scanner;
    processList = std::make_unique<UsbDeviceList>(
        [scanner](std::vector<UsbDeviceInfo> &devices) { return scanner.scan(devices); }, KernelUsbDevfs::instance());
}

void usbDeviceListRescan()
{
    std::lock_guard<std::mutex> lock(processListLock);
    if (processList)
        processList->rescan();
}

void usbDeviceListDestroy()
{
    std::lock_guard<std::mutex> lock(processListLock);
    processList.reset();
}

std::vector<USBDevice> findUsbDevicesByVendor(uint16_t vendorId)
{
    std::lock_guard<std::mutex> lock(processListLock);
    return processList ? processList->findByVendor(vendorId) : std::vector<USBDevice>();
}

std::vector<USBDevice> findUsbDevices(uint16_t vendorId, uint16_t productId)
{
    std::lock_guard<std::mutex> lock(processListLock);
    return processList ? processList->find(vendorId, productId) : std::vector<USBDevice>();
}
