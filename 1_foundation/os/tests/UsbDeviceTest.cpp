/*
 * Tests USB transfers, the device list and the sysfs scanner without hardware. A fake devfs stands
 * in for the kernel: it records the calls made, holds submitted URBs until a test completes them,
 * and can refuse, stall or unplug on demand. A transfer blocks its caller, so a test starts it on
 * another thread, waits for its URB to be in flight, completes it and reads the result from the
 * future. The list tests script the scanner's answers instead, and the scanner tests read a
 * temporary folder laid out like sysfs.
 */
#include "os/usb/USBDevice.h"
#include "FakeUsbDevfs.h"
#include "os/usb/UsbDeviceList.h"
#include "os/usb/UsbSysfsScanner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The info and the fake node must carry the same path, since open looks the device up by it.
const std::string nodePath = "/fake/usb/001/007";

// interfaceCount is the value that matters to open, which claims interfaces 0 to interfaceCount -
// 1.
UsbDeviceInfo deviceInfo(uint16_t interfaceCount)
{
    UsbDeviceInfo info;
    info.path = nodePath;
    info.vendorId = 0x1234;
    info.productId = 0x5678;
    info.interfaceCount = interfaceCount;
    return info;
}

// Runs a transfer on its own thread; the result is read through the future.
std::future<int> transferAsync(USBDevice device, uint8_t endpoint, char *buffer, int length, int timeoutMs)
{
    // std::launch::async forces a real thread; a deferred call would not start before get, and the
    // test would wait in vain for the URB. The handle is captured by copy, but the buffer only as
    // a pointer, so it must outlive the transfer.
    return std::async(std::launch::async,
                      [=]() mutable { return device.bulkRead(0, endpoint, buffer, length, timeoutMs); });
}

class UsbDeviceTest : public ::testing::Test
{
protected:
    USBDevice openDevice(uint16_t interfaceCount = 1)
    {
        // The node has to exist before open is called, or there is nothing to open.
        devfs.addNode(nodePath);
        USBDevice device(boost::make_shared<USBDevicePrivate>(deviceInfo(interfaceCount), devfs), true);
        EXPECT_TRUE(device.open(1));
        return device;
    }

    // As a fixture member it outlives the handles local to a test body, which still close through
    // it when they are destroyed.
    FakeUsbDevfs devfs;
};

TEST_F(UsbDeviceTest, OpenClaimsEveryInterfaceAndCloseReleasesThem)
{
    USBDevice device = openDevice(2);
    EXPECT_TRUE(device.isOpen());
    EXPECT_TRUE(device.open(1)); // already open
    device.close();
    EXPECT_FALSE(device.isOpen());
    // The exact list also proves that the second open neither opened nor claimed anything again,
    // and that the interfaces are released before the descriptor is closed.
    EXPECT_EQ(devfs.calls(),
              (std::vector<std::string>{"open " + nodePath, "claim 0", "claim 1", "release 0", "release 1", "close"}));
    EXPECT_EQ(devfs.openDescriptors(), 0);
    device.close(); // nothing when closed
    EXPECT_EQ(device.bulkRead(0, 0x82, nullptr, 0, 10), -9);
}

TEST_F(UsbDeviceTest, ClaimHeldByAKernelDriverDetachesItAndRetriesBusyConnects)
{
    struct Case
    {
        int busyReplies;
        int connectCalls;
    };
    // Connect is repeated while it answers busy, up to ten times: 3 busy replies make 4 calls, and
    // 50 stop at 10. Even then the claim is tried again and the open succeeds.
    for (const Case &c : {Case{0, 1}, Case{3, 4}, Case{50, 10}}) {
        // A fresh fake for each case, hiding the fixture's, so that the recorded calls start
        // empty.
        FakeUsbDevfs devfs;
        FakeUsbDevfs::Node node;
        node.claimedByDriver = {0};
        node.connectBusyReplies = c.busyReplies;
        devfs.addNode(nodePath, node);
        USBDevice device(boost::make_shared<USBDevicePrivate>(deviceInfo(1), devfs), true);
        EXPECT_TRUE(device.open(1)) << c.busyReplies;
        std::vector<std::string> expected{"open " + nodePath, "claim 0", "disconnect 0"};
        expected.insert(expected.end(), size_t(c.connectCalls), "connect 0");
        expected.push_back("claim 0");
        EXPECT_EQ(devfs.calls(), expected) << c.busyReplies;
    }
}

TEST_F(UsbDeviceTest, FailedOpenLeavesTheDeviceClosed)
{
    // No node at the path at all, then an interface that cannot be claimed even after detaching.
    USBDevice missing(boost::make_shared<USBDevicePrivate>(deviceInfo(1), devfs), true);
    EXPECT_FALSE(missing.open(1));

    FakeUsbDevfs::Node node;
    // Interface 0 can be claimed and interface 1 cannot, so open fails halfway and has to give
    // back the descriptor it already holds.
    node.neverClaimable = {1};
    devfs.addNode(nodePath, node);
    USBDevice device(boost::make_shared<USBDevicePrivate>(deviceInfo(2), devfs), true);
    EXPECT_FALSE(device.open(1));
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(devfs.openDescriptors(), 0);
    char buffer[4];
    EXPECT_EQ(device.bulkRead(0, 0x82, buffer, 4, 10), -9);

    // An info without a path and a default-constructed handle must fail with a plain result, not
    // crash.
    USBDevice nowhere(boost::make_shared<USBDevicePrivate>(UsbDeviceInfo(), devfs), true);
    EXPECT_FALSE(nowhere.open(1));
    EXPECT_EQ(USBDevice().bulkWrite(0, 0x02, buffer, 4, 10), -9);
}

TEST_F(UsbDeviceTest, TransferResultFollowsTheReapedStatus)
{
    struct Case
    {
        const char *name;
        uint8_t endpoint;
        int status;
        QByteArray data;
        int expected;
    };
    // A status of 0 gives the number of bytes actually moved, here 3 of the 8 asked for, while a
    // stall gives -1 and not the negated errno.
    const Case cases[] = {
        {"IN data", 0x82, 0, QByteArray("\x01\x02\x03", 3), 3},
        {"OUT", 0x02, 0, QByteArray(5, 'x'), 5},
        {"zero-length", 0x82, 0, QByteArray(), 0},
        {"stall", 0x82, -EPIPE, QByteArray(), -1},
    };
    USBDevice device = openDevice();
    for (const Case &c : cases) {
        char buffer[8] = {};
        // The transfer's own limit of 10 s is longer than the 5 s waited for the result. A lost
        // completion therefore fails the test instead of passing as the 0 of a time-out, which
        // looks the same as a zero-length transfer.
        std::future<int> result = transferAsync(device, c.endpoint, buffer, sizeof buffer, 10000);
        const std::vector<usbdevfs_urb *> urbs = devfs.waitForInFlight(1);
        ASSERT_EQ(urbs.size(), 1u) << c.name;
        EXPECT_EQ(urbs[0]->type, USBDEVFS_URB_TYPE_BULK);
        EXPECT_EQ(urbs[0]->endpoint, c.endpoint);
        EXPECT_EQ(urbs[0]->buffer_length, int(sizeof buffer));
        devfs.complete(urbs[0], c.status, c.data);
        ASSERT_EQ(result.wait_for(5s), std::future_status::ready) << c.name;
        EXPECT_EQ(result.get(), c.expected) << c.name;
        // Bit 0x80 of a USB endpoint address marks the IN direction; only then does the buffer
        // receive data to compare.
        if (c.endpoint & 0x80) {
            EXPECT_EQ(QByteArray(buffer, c.data.size()), c.data) << c.name;
        }
    }
}

TEST_F(UsbDeviceTest, RefusedSubmissionReturnsTheNegatedErrno)
{
    USBDevice device = openDevice();
    devfs.setSubmitError(-EINVAL);
    char buffer[4];
    // Nothing was submitted, so there is no URB to wait for and the error comes back unchanged,
    // unlike the -1 of a stall.
    EXPECT_EQ(device.bulkWrite(0, 0x02, buffer, 4, 1000), -EINVAL);
}

TEST_F(UsbDeviceTest, TimeOutCancelsTheUrbAndReturnsZero)
{
    USBDevice device = openDevice();
    char buffer[16];
    // Nobody completes this URB, so the 30 ms run out, the transfer cancels it and returns 0.
    EXPECT_EQ(device.bulkRead(0, 0x82, buffer, sizeof buffer, 30), 0);
    EXPECT_TRUE(devfs.waitForDiscards(1));
    // The cancelled URB came back through the reap before the transfer returned.
    EXPECT_TRUE(devfs.waitForInFlight(0).empty());
    // The device still serves the next transfer.
    std::future<int> next = transferAsync(device, 0x82, buffer, sizeof buffer, 10000);
    const std::vector<usbdevfs_urb *> urbs = devfs.waitForInFlight(1);
    ASSERT_EQ(urbs.size(), 1u);
    devfs.complete(urbs[0], 0, "ok");
    ASSERT_EQ(next.wait_for(5s), std::future_status::ready);
    // The two bytes of "ok" are counted, so nothing left from the cancelled transfer has been
    // taken for this one's result.
    EXPECT_EQ(next.get(), 2);
}

TEST_F(UsbDeviceTest, UrbThatCompletesAfterAFailedCancelIsKeptUntilReaped)
{
    USBDevice device = openDevice();
    // The cancel will be refused, as when a URB completes at the very moment its time runs out.
    devfs.setDiscardFails(true);
    char buffer[16] = {};
    std::future<int> result = transferAsync(device, 0x82, buffer, sizeof buffer, 20);
    const std::vector<usbdevfs_urb *> urbs = devfs.waitForInFlight(1);
    ASSERT_EQ(urbs.size(), 1u);
    ASSERT_TRUE(devfs.waitForDiscards(1));
    // The kernel still holds the URB and will write it when reaped: the transfer must not have
    // given it (and the buffer) up.
    EXPECT_EQ(result.wait_for(100ms), std::future_status::timeout);
    devfs.complete(urbs[0], 0, "late");
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    // The transfer had passed its 20 ms, yet the data that arrived counts: the result is the 4
    // bytes of "late" and not the 0 of a time-out.
    EXPECT_EQ(result.get(), 4);
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("late"));
}

TEST(UsbDeviceEndTest, UnplugOrCloseEndsWaitingTransfers)
{
    for (const bool unplug : {true, false}) {
        FakeUsbDevfs devfs;
        devfs.addNode(nodePath);
        USBDevice device(boost::make_shared<USBDevicePrivate>(deviceInfo(1), devfs), true);
        ASSERT_TRUE(device.open(1));
        char buffer[8];
        // With a limit of 60 s, a result within 5 s can only come from the unplug or the close.
        std::future<int> pending = transferAsync(device, 0x82, buffer, sizeof buffer, 60000);
        ASSERT_EQ(devfs.waitForInFlight(1).size(), 1u);
        if (unplug)
            devfs.unplug();
        else
            device.close();
        ASSERT_EQ(pending.wait_for(5s), std::future_status::ready) << unplug;
        EXPECT_EQ(pending.get(), -1) << unplug;
        // Unplugged, the device stays open without a descriptor until it is closed.
        EXPECT_EQ(device.bulkRead(0, 0x82, buffer, sizeof buffer, 1000), -9) << unplug;
        // The two ways of ending differ here: close leaves the device closed, whereas after an
        // unplug it still counts as open and needs the close below.
        EXPECT_EQ(device.isOpen(), unplug);
        device.close();
        EXPECT_EQ(devfs.openDescriptors(), 0) << unplug;
    }
}

TEST_F(UsbDeviceTest, ConcurrentTransfersEachGetTheirOwnResult)
{
    USBDevice device = openDevice();
    constexpr int count = 4;
    char buffers[count][8];
    std::vector<std::future<int>> results;
    for (int i = 0; i < count; ++i)
        results.push_back(transferAsync(device, 0x82, buffers[i], 8, 10000));
    std::vector<usbdevfs_urb *> urbs = devfs.waitForInFlight(count);
    ASSERT_EQ(urbs.size(), size_t(count));
    // Complete in reverse order, each with as many bytes as its buffer's index + 1.
    for (int i = count - 1; i >= 0; --i) {
        // URBs are in flight in the order the threads submitted them, which need not be the order
        // of the futures. The row is found from the buffer address instead: a buffer 16 bytes past
        // the start is row 2, gets "ccc", and results[2] must then be 3.
        const int index = int(static_cast<char(*)[8]>(urbs[i]->buffer) - buffers);
        devfs.complete(urbs[i], 0, QByteArray(index + 1, char('a' + index)));
    }
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(results[i].wait_for(5s), std::future_status::ready);
        EXPECT_EQ(results[i].get(), i + 1);
        EXPECT_EQ(buffers[i][0], char('a' + i));
    }
}

TEST_F(UsbDeviceTest, LastHandleClosesTheDevice)
{
    {
        USBDevice device = openDevice();
        USBDevice copy = device;
        // Both handles share one device, which closes by itself once the last of them is gone,
        // with no call to close.
        EXPECT_TRUE(copy.isOpen());
    }
    EXPECT_EQ(devfs.openDescriptors(), 0);
}

// The list logic, on a scanner whose answers the test scripts.
class UsbDeviceListTest : public ::testing::Test
{
protected:
    static UsbDeviceInfo info(uint16_t vendorId, uint16_t productId, const char *product)
    {
        UsbDeviceInfo device;
        device.vendorId = vendorId;
        device.productId = productId;
        device.product = product;
        device.path = nodePath;
        return device;
    }

    UsbDeviceList makeList()
    {
        // The lambda reads present and result anew at each scan, so a test changes them and calls
        // rescan to play a change on the bus. It refers to the fixture, which outlives the list.
        return UsbDeviceList(
            [this](std::vector<UsbDeviceInfo> &devices) {
                devices = present;
                return result;
            },
            devfs);
    }

    FakeUsbDevfs devfs;
    std::vector<UsbDeviceInfo> present;
    UsbScanResult result = UsbScanResult::Listed;
};

TEST_F(UsbDeviceListTest, KeepsOneDevicePerIdPairInKeyOrder)
{
    // Five entries make three devices: the second 0x2000/0x0002 loses to the first one, and the
    // entry whose ids are both zero is left out. "b" is scanned before "a" but sorts after it by
    // product id.
    present = {info(0x2000, 0x0002, "b"), info(0x2000, 0x0001, "a"), info(0x2000, 0x0002, "second b"),
               info(0x3000, 0x0001, "c"), info(0, 0, "no ids")};
    UsbDeviceList list = makeList();
    EXPECT_EQ(list.size(), 3u);
    const std::vector<USBDevice> byVendor = list.findByVendor(0x2000);
    ASSERT_EQ(byVendor.size(), 2u);
    EXPECT_EQ(byVendor[0].product(), "a");
    EXPECT_EQ(byVendor[1].product(), "b");
    EXPECT_TRUE(byVendor[1].isPresent());
    EXPECT_EQ(list.find(0x3000, 0x0001).size(), 1u);
    EXPECT_TRUE(list.find(0x3000, 0x0002).empty());
    EXPECT_TRUE(list.findByVendor(0x1fff).empty());
}

TEST_F(UsbDeviceListTest, RescanKeepsAnOpenDeviceAndDropsWhatIsGone)
{
    devfs.addNode(nodePath);
    present = {info(0x2000, 0x0001, "board"), info(0x2000, 0x0002, "other")};
    UsbDeviceList list = makeList();
    USBDevice board = list.find(0x2000, 0x0001).at(0);
    ASSERT_TRUE(board.open(1));

    // The same id pair comes back under another product text, while the second device is gone.
    present = {info(0x2000, 0x0001, "board again")};
    list.rescan();
    ASSERT_EQ(list.size(), 1u);
    const USBDevice again = list.find(0x2000, 0x0001).at(0);
    // The same underlying object must still be there; a new one for the same ids would not be open
    // and would part the list from the handle in use.
    EXPECT_EQ(again.device(), board.device());
    EXPECT_TRUE(again.isOpen());

    // A bus that cannot be read removes nothing; no sysfs at all means no devices.
    result = UsbScanResult::BusUnavailable;
    // The scan now hands back an empty vector in both of the following cases, so only its result
    // decides whether the entries stay.
    present.clear();
    list.rescan();
    EXPECT_EQ(list.size(), 1u);
    result = UsbScanResult::NoSysfs;
    list.rescan();
    EXPECT_EQ(list.size(), 0u);
    // The handle outlives the list entry.
    EXPECT_TRUE(board.isOpen());
}

// The device folders of a sysfs tree, read through libsysfs from a temporary folder.
class UsbSysfsScannerTest : public ::testing::Test
{
protected:
    // Lays out one device folder with a file per attribute, written byte for byte so that the
    // newlines and blanks of sysfs can be imitated. An attribute not given has no file at all.
    std::string addDevice(const QString &name, const std::map<QString, QByteArray> &attributes)
    {
        const QString folder = root.path() + "/devices/usb1/" + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        for (const auto &attribute : attributes) {
            QFile file(folder + "/" + attribute.first);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(attribute.second);
        }
        return folder.toStdString();
    }

    // Removes the whole tree when the fixture goes.
    QTemporaryDir root;
};

TEST_F(UsbSysfsScannerTest, ReadsEveryAttributeOnItsOwn)
{
    const UsbSysfsScanner scanner("/nodes");
    UsbDeviceInfo board;
    ASSERT_TRUE(scanner.readDevice(addDevice("1-1",
                                             {{"busnum", "1\n"},
                                              {"devnum", "7\n"},
                                              {"idVendor", "1a2b\n"},
                                              {"idProduct", "00c4\n"},
                                              {"serial", "SN001\n"},
                                              {"product", "Coprocessor\n"},
                                              {"bConfigurationValue", "1\n"},
                                              {"bNumInterfaces", " 2\n"}}),
                                   board));
    // Bus and device number are padded to three digits: 1 and 7 give 001/007.
    EXPECT_EQ(board.path, "/nodes/001/007");
    EXPECT_EQ(board.vendorId, 0x1a2b);
    EXPECT_EQ(board.productId, 0x00c4);
    // The ids are read as hexadecimal, and the key holds the vendor in the upper 16 bits and the
    // product in the lower: 0x1a2b and 0x00c4 make 0x1a2b00c4.
    EXPECT_EQ(board.key(), 0x1a2b00c4u);
    EXPECT_EQ(board.serial, "SN001");
    EXPECT_EQ(board.product, "Coprocessor");
    EXPECT_EQ(board.configurationValue, 1);
    // The attribute is " 2" with a leading blank, which the number parsing has to skip.
    EXPECT_EQ(board.interfaceCount, 2);

    // No serial number: the attributes after it are read all the same.
    UsbDeviceInfo stick;
    ASSERT_TRUE(scanner.readDevice(addDevice("1-2",
                                             {{"busnum", "1\n"},
                                              {"devnum", "12\n"},
                                              {"idVendor", "1a2b\n"},
                                              {"idProduct", "00c5\n"},
                                              {"product", "Stick"},
                                              {"bNumInterfaces", " 1\n"}}),
                                   stick));
    EXPECT_EQ(stick.path, "/nodes/001/012");
    EXPECT_EQ(stick.serial, "");
    EXPECT_EQ(stick.product, "Stick"); // no newline to drop: nothing is cut
    // A missing number reads as 0, and does not make readDevice fail.
    EXPECT_EQ(stick.configurationValue, 0);
    EXPECT_EQ(stick.interfaceCount, 1);

    // Without a device number there is no node to open.
    UsbDeviceInfo numberless;
    ASSERT_TRUE(scanner.readDevice(addDevice("1-3", {{"busnum", "1\n"}, {"idVendor", "1a2b\n"}}), numberless));
    EXPECT_EQ(numberless.path, "");
    EXPECT_EQ(numberless.vendorId, 0x1a2b);

    UsbDeviceInfo missing;
    // Missing attributes are tolerated, but a folder that does not exist makes the read fail.
    EXPECT_FALSE(scanner.readDevice((root.path() + "/nothing").toStdString(), missing));

    // Opening the device without a serial number claims its interface.
    FakeUsbDevfs devfs;
    devfs.addNode(stick.path);
    USBDevice device(boost::make_shared<USBDevicePrivate>(stick, devfs), true);
    ASSERT_TRUE(device.open(1));
    EXPECT_EQ(devfs.calls(), (std::vector<std::string>{"open /nodes/001/012", "claim 0"}));
}

TEST(UsbSysfsScanner, InterfacesAreNotWholeDevices)
{
    EXPECT_TRUE(UsbSysfsScanner::isWholeDevice("1-1"));
    EXPECT_TRUE(UsbSysfsScanner::isWholeDevice("usb1"));
    EXPECT_TRUE(UsbSysfsScanner::isWholeDevice("1-1.4.2"));
    // A colon in a sysfs name marks an interface of a device, here configuration 1, interface 0 of
    // device 1-1. Listing it would show a part as a device of its own.
    EXPECT_FALSE(UsbSysfsScanner::isWholeDevice("1-1:1.0"));
    EXPECT_FALSE(UsbSysfsScanner::isWholeDevice("1-1.4:1.2"));
}

TEST(UsbSysfsScanner, ScansTheMountedSysfs)
{
    // This machine's own sysfs: a USB bus when the kernel has one, else a bus that cannot be
    // opened, which must not read as an empty bus.
    std::vector<UsbDeviceInfo> devices;
    const UsbScanResult result = UsbSysfsScanner().scan(devices);
    if (QDir("/sys/bus/usb/devices").exists()) {
        // The devices found are not checked, since they depend on the machine.
        EXPECT_EQ(result, UsbScanResult::Listed);
    } else {
        EXPECT_EQ(result, UsbScanResult::BusUnavailable);
        EXPECT_TRUE(devices.empty());
    }
}

TEST(UsbProcessList, FindsNothingBeforeCreationOrAfterDestruction)
{
    EXPECT_TRUE(findUsbDevicesByVendor(0x1d6b).empty());
    usbDeviceListRescan(); // no list: nothing happens
    usbDeviceListCreate();
    usbDeviceListCreate(); // exists already
    usbDeviceListRescan();
    // One destroy is enough after two creates, because the second create kept the existing list.
    // The lookups below then find nothing again.
    usbDeviceListDestroy();
    EXPECT_TRUE(findUsbDevicesByVendor(0x1d6b).empty());
    EXPECT_TRUE(findUsbDevices(0x1d6b, 0x0002).empty());
}

} // namespace
