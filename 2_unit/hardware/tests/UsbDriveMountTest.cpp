/*
 * Checks that a USB stick is mounted and unmounted with the right arguments, messages and error
 * codes. Two of the tests hand the mount code a MountSystem of fake functions, which note their
 * arguments in the shared calls record and answer with the errno the test put there. That record
 * outlives a test, so a test that uses it resets it first. The last test replaces only the mount
 * point and lets the real system calls fail.
 */
#include "hardware/UsbDriveMount.h"
#include "os/mounts/MountGuard.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/mount.h>

namespace {

// What the scripted system calls were asked, and what they answer.
struct Calls
{
    std::string source;
    std::string target;
    std::string type;
    unsigned long flags = 0;
    // Starts non-null, so that the later check for nullptr passes only if fakeMount was really
    // handed a null pointer.
    const void *data = reinterpret_cast<const void *>(1);
    int mounts = 0;
    int unmounts = 0;
    int error = 0; // errno of a failure, 0 for success
} calls;

int fakeMount(const char *source, const char *target, const char *type, unsigned long flags, const void *data)
{
    ++calls.mounts;
    calls.source = source;
    calls.target = target;
    calls.type = type;
    calls.flags = flags;
    calls.data = data;
    errno = calls.error;
    return calls.error == 0 ? 0 : -1;
}

int fakeUnmount(const char *target)
{
    ++calls.unmounts;
    calls.target = target;
    errno = calls.error;
    return calls.error == 0 ? 0 : -1;
}

const Hardware::MountSystem fakeSystem{fakeMount, fakeUnmount, "/usb"};

TEST(UsbDriveMount, MountsOnTheOneMountPointAsVfat)
{
    struct Case
    {
        int error;
        bool mounted;
        bool unmounted;
        const char *mountMessage;
        const char *unmountMessage;
    };
    // A busy mount point is a stick mounted already; a busy unmount leaves the stick mounted.
    const Case cases[] = {
        {0, true, true, "Mounting /dev/sdb1 succeeded\n", "Unmounting succeeded\n"},
        {EBUSY, true, false, "Mounting /dev/sdb1 succeeded\n", "Unmounting failed\n"},
        {ENODEV, false, false, "Mounting /dev/sdb1 failed\n", "Unmounting failed\n"},
        {EINVAL, false, false, "Mounting /dev/sdb1 failed\n", "Unmounting failed\n"},
    };
    for (const Case &c : cases) {
        calls = Calls();
        calls.error = c.error;
        ::testing::internal::CaptureStderr();
        // -1 is neither success nor an errno of the table, so a call that leaves the out parameter
        // untouched fails the check. For EBUSY it must become 0, as that refusal counts as
        // mounted.
        int reported = -1;
        EXPECT_EQ(Hardware::mountUsbStorage("/dev/sdb1", fakeSystem, &reported), c.mounted) << c.error;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.mountMessage);
        EXPECT_EQ(reported, c.mounted ? 0 : c.error) << "the reason of a refusal goes to the caller";
        EXPECT_EQ(calls.source, "/dev/sdb1");
        EXPECT_EQ(calls.target, "/usb");
        EXPECT_EQ(calls.type, "vfat");
        // Nothing on a stick runs, and no device file or set-user-id bit on it counts.
        EXPECT_EQ(calls.flags, static_cast<unsigned long>(MS_NOATIME | MS_NOSUID | MS_NODEV | MS_NOEXEC));
        EXPECT_EQ(calls.data, nullptr);
        ::testing::internal::CaptureStderr();
        // calls.error still holds the case's errno, so the unmount meets the same error as the
        // mount did.
        EXPECT_EQ(Hardware::unmountUsbStorage(fakeSystem), c.unmounted) << c.error;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.unmountMessage);
    }
}

TEST(UsbDriveMount, GuardsMountAndUnmountThroughTheHardwareCalls)
{
    calls = Calls();
    MountGuardTable table(std::make_shared<Hardware::UsbDriveMount>(fakeSystem));
    ::testing::internal::CaptureStderr();
    {
        // Leaving the block releases the guard, and the unmount must happen right then, before the
        // captured output is read.
        const boost::shared_ptr<MountGuard> guard = table.acquire("sdc1");
        EXPECT_TRUE(guard->isMounted());
        EXPECT_EQ(calls.source, "/dev/sdc1");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Mounting /dev/sdc1 succeeded\nUnmounting succeeded\n");
    EXPECT_EQ(calls.mounts, 1);
    EXPECT_EQ(calls.unmounts, 1);
}

TEST(UsbDriveMount, RealMountOfAMissingDeviceFails)
{
    // The real system calls on a mount point of our own: nothing is there to mount.
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    const QByteArray target = mountPoint.path().toLocal8Bit();
    Hardware::MountSystem system = Hardware::MountSystem::unit();
    EXPECT_STREQ(system.mountPoint, "/usb");
    // The struct holds a bare pointer, so target must stay alive and unchanged until the last use
    // of system.
    system.mountPoint = target.constData();
    ::testing::internal::CaptureStderr();
    int error = 0;
    EXPECT_FALSE(Hardware::mountUsbStorage(mountPoint.path() + "/no-such-device", system, &error));
    // Just non-zero, because the errno depends on who runs the test: without the right to mount it
    // is a permission error, with it the missing device.
    EXPECT_NE(error, 0);
    EXPECT_FALSE(Hardware::unmountUsbStorage(system)); // nothing mounted there
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Mounting " + target.toStdString() + "/no-such-device failed\nUnmounting failed\n");
}

} // namespace
