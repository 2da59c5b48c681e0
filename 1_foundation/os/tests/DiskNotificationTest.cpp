#include "os/mounts/DiskNotification.h"

#include "os/threads/WaitClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What the listeners were told, as "sdb1+" for an insertion and "sdb1-" for a removal, and when
// (on the watcher's clock).
class Recorder
{
public:
    explicit Recorder(const WaitClock &clock) : m_clock(clock) { }

    static void record(const QString &diskName, bool inserted, void *userData)
    {
        auto *recorder = static_cast<Recorder *>(userData);
        std::lock_guard<std::mutex> lock(recorder->m_lock);
        recorder->m_events.push_back(diskName.toStdString() + (inserted ? "+" : "-"));
        recorder->m_times.push_back(recorder->m_clock.nowMs());
        recorder->m_changed.notify_all();
    }

    // The bound is reached only when the events do not come.
    bool waitFor(size_t count, std::chrono::milliseconds timeout = 30000ms)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] { return m_events.size() >= count; });
    }

    std::vector<std::string> events()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_events;
    }
    std::vector<uint64_t> times()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_times;
    }

private:
    const WaitClock &m_clock;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
    std::vector<uint64_t> m_times;
};

void otherListener(const QString &, bool, void *) { }

class DiskNotificationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        roots.devices = root.filePath("dev");
        roots.sysBlock = root.filePath("block");
        ASSERT_TRUE(QDir().mkpath(roots.devices));
        ASSERT_TRUE(QDir().mkpath(roots.sysBlock));
        // As sysfs links them: a disk behind a USB host controller and one behind a SATA port.
        link("sdb", "../devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb");
        link("sda", "../devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda");
        DiskNotification::addListener(Recorder::record, &recorder);
    }

    void TearDown() override
    {
        DiskNotification::stop();
        DiskNotification::removeListener(Recorder::record);
        DiskNotification::removeListener(Recorder::record);
    }

    void link(const QString &disk, const QString &target)
    {
        ASSERT_TRUE(QFile::link(target, roots.sysBlock + "/" + disk));
    }
    void create(const QString &name)
    {
        QFile file(roots.devices + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    void remove(const QString &name) { ASSERT_TRUE(QFile::remove(roots.devices + "/" + name)); }

    static std::vector<std::string> listed()
    {
        std::vector<std::string> disks;
        for (int index = 0; index < DiskNotification::diskCount(); ++index)
            disks.push_back(DiskNotification::diskAt(index).toStdString());
        std::sort(disks.begin(), disks.end());
        return disks;
    }

    QTemporaryDir root;
    DiskNotification::Roots roots;
    // Partition waits pass when the test advances this clock.
    ManualWaitClock clock;
    Recorder recorder{clock};
};

TEST_F(DiskNotificationTest, InitialScanListsPartitionsInPlaceOfTheirDisks)
{
    for (const char *name : {"sda", "sda1", "sda2", "sdb", "sdb1", "sdc", "hdc", "sd1", "tty0", "sdaa"})
        create(name);
    ASSERT_TRUE(QDir().mkpath(roots.devices + "/sdd")); // a folder is no disk
    struct Case
    {
        bool usbOnly;
        std::vector<std::string> disks;
    };
    const Case cases[] = {
        {false, {"hdc", "sd1", "sda1", "sda2", "sdaa", "sdb1", "sdc"}},
        {true, {"sdb1"}},
    };
    for (const Case &c : cases) {
        DiskNotification::start(c.usbOnly, roots);
        EXPECT_EQ(listed(), c.disks) << c.usbOnly;
        EXPECT_TRUE(DiskNotification::isPresent(QString::fromStdString(c.disks.back())));
        EXPECT_FALSE(DiskNotification::isPresent("sdb"));
        EXPECT_TRUE(DiskNotification::diskAt(-1).isNull());
        EXPECT_TRUE(DiskNotification::diskAt(DiskNotification::diskCount()).isNull());
        DiskNotification::stop();
        EXPECT_EQ(DiskNotification::diskCount(), 0);
    }
    EXPECT_TRUE(recorder.events().empty());
}

TEST_F(DiskNotificationTest, StickWithAPartitionIsReportedByItsPartition)
{
    DiskNotification::start(false, roots, clock);
    create("sdb");
    // The watcher has seen the whole disk and waits a second for its partitions.
    ASSERT_TRUE(clock.waitForWaiter(clock.nowMs() + 1000));
    create("sdb1");
    ASSERT_TRUE(recorder.waitFor(1));
    // The whole disk is not reported once its second is up. A disk that comes after the
    // advance is seen only once the watcher has looked at its deadlines again.
    clock.advanceMs(1000);
    create("sdc");
    ASSERT_TRUE(clock.waitForWaiter(clock.nowMs() + 1000));
    EXPECT_EQ(recorder.events(), (std::vector<std::string>{"sdb1+"}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"sdb1"}));
    clock.advanceMs(1000);
    ASSERT_TRUE(recorder.waitFor(2));

    remove("sdb1");
    remove("sdb"); // never listed: nobody hears of it
    ASSERT_TRUE(recorder.waitFor(3));
    create("sdd1"); // a marker after the removals
    ASSERT_TRUE(recorder.waitFor(4));
    EXPECT_EQ(recorder.events(), (std::vector<std::string>{"sdb1+", "sdc+", "sdb1-", "sdd1+"}));
}

TEST_F(DiskNotificationTest, StickWithoutPartitionsIsReportedAfterASecond)
{
    DiskNotification::start(false, roots, clock);
    const uint64_t createdMs = clock.nowMs();
    create("sdb");
    create("tty5"); // other devices coming and going do not hurry it
    ASSERT_TRUE(clock.waitForWaiter(createdMs + 1000));
    clock.advanceMs(999);
    // The watcher looked at the clock again and still waits.
    ASSERT_TRUE(clock.waitForWaiter(createdMs + 1000));
    EXPECT_TRUE(recorder.events().empty());
    clock.advanceMs(1);
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.events(), (std::vector<std::string>{"sdb+"}));
    EXPECT_EQ(recorder.times()[0], createdMs + 1000);
    remove("sdb");
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.events(), (std::vector<std::string>{"sdb+", "sdb-"}));
}

TEST_F(DiskNotificationTest, DisksWaitingTogetherAreAllReportedAndOneThatWentIsNot)
{
    DiskNotification::start(false, roots, clock);
    create("sdb");
    create("sdc");
    create("sdd");
    remove("sdd");
    // A partition behind them is reported at once: the watcher has read everything before it.
    create("sde1");
    ASSERT_TRUE(recorder.waitFor(1));
    clock.advanceMs(1000);
    ASSERT_TRUE(recorder.waitFor(3));
    // A last marker: a report of the disk that went would have come before it.
    create("sdf1");
    ASSERT_TRUE(recorder.waitFor(4));
    std::vector<std::string> events = recorder.events();
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"sdb+", "sdc+", "sde1+", "sdf1+"}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"sdb", "sdc", "sde1", "sdf1"}));
}

TEST_F(DiskNotificationTest, UsbOnlyLeavesSataDisksOut)
{
    DiskNotification::start(true, roots);
    create("sda3");
    create("sdb1");
    create("sdb2"); // a report of the SATA disk would have come before this one
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.events(), (std::vector<std::string>{"sdb1+", "sdb2+"}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"sdb1", "sdb2"}));
}

TEST_F(DiskNotificationTest, ListenersAndListChanges)
{
    DiskNotification::addListener(Recorder::record, &recorder); // the same pair twice
    DiskNotification::addListener(otherListener, nullptr);
    DiskNotification::diskChanged("sdb1", true);
    ::testing::internal::CaptureStderr();
    DiskNotification::diskChanged("sdb1", true);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "DiskNotification Error - sdb1 already present\n");
    DiskNotification::diskChanged("sdz1", false); // never listed
    DiskNotification::removeListener(Recorder::record);
    DiskNotification::diskChanged("sdb1", false);
    EXPECT_EQ(recorder.events(), (std::vector<std::string>{"sdb1+", "sdb1+", "sdb1-"}));
    EXPECT_EQ(DiskNotification::diskCount(), 0);
    DiskNotification::removeListener(otherListener);
    DiskNotification::removeListener(otherListener); // none left: nothing
}

TEST_F(DiskNotificationTest, StartAndStop)
{
    create("sdb1");
    ::testing::internal::CaptureStderr();
    DiskNotification::Roots missing = roots;
    missing.devices = root.filePath("nothing");
    DiskNotification::start(false, missing);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "inotify_add_watch failed No such file or directory\n");
    EXPECT_EQ(DiskNotification::diskCount(), 0);

    DiskNotification::start(false, roots);
    ::testing::internal::CaptureStderr();
    DiskNotification::start(true, roots);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "DiskNotification already initialise\n");
    EXPECT_EQ(listed(), (std::vector<std::string>{"sdb1"}));
    DiskNotification::stop();
    DiskNotification::stop(); // stopped already: only empties the list

    // Listeners stay registered across a stop and a start.
    DiskNotification::start(false, roots);
    create("sdc1");
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.events(), (std::vector<std::string>{"sdc1+"}));
}

TEST_F(DiskNotificationTest, UsbDisksAreKnownByTheirSysfsLink)
{
    struct Case
    {
        const char *name;
        bool usb;
    };
    for (const Case &c :
         {Case{"sdb", true}, Case{"sdb1", true}, Case{"sdb12", true}, Case{"sda1", false}, Case{"sdc1", false}}) {
        EXPECT_EQ(isUsbDisk(c.name, roots.sysBlock), c.usb) << c.name;
    }
}

} // namespace
