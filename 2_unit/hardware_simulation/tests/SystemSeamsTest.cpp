// The simulated unit's programs, storage and console: command lines recorded and answered from
// the table with no process started on the host, mounts as folders under the root, formats that
// empty them, and the console claim.

#include "hardware_simulation/CommandRunner.h"
#include "hardware_simulation/Console.h"
#include "hardware_simulation/Mounts.h"

#include "testing/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/mount.h>

using namespace Simulation;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

namespace {

// An entry matches by program name alone or by program and leading arguments. A line that no entry
// matches is still recorded, and comes back as not started.
TEST(SimulatedCommands, LinesAreRecordedAndAnsweredFromTheTable)
{
    Faults faults;
    CommandRunner runner(faults);
    runner.answer("ip", 0);
    runner.answer("tc", 2);
    runner.answer("find", 0, "==> /sys/kernel/debug/nerin/a <==\n1\n");
    runner.answer("/bin/mount", {"-t", "debugfs"},
                  [](const CommandRunner::CommandLine &) { return CommandRunner::exited(32); });

    // One command line and the exit code the table should give for it.
    struct Case
    {
        QString program;
        QStringList arguments;
        int exitCode;
    };
    // The two /bin/mount rows differ only in their arguments: the first begins with "-t debugfs"
    // and gets 32 from the handler, the second does not and finds no entry. mkfs.ext4 has no entry
    // at all.
    const Case cases[] = {
        {"ip", {"link", "add", "link", "nerin0", "nerin0.tAc1", "type", "vlan", "id", "769"}, 0},
        {"tc", {"qdisc", "add", "dev", "nerin0.tAc1", "root", "tbf"}, 2},
        {"/bin/mount", {"-t", "debugfs", "none", "/sys/kernel/debug"}, 32},
        {"/bin/mount", {"/dev/sda1", "/boot"}, Hardware::CommandRunner::NotStarted},
        {"mkfs.ext4", {"-F", "-q", "/dev/sda2"}, Hardware::CommandRunner::NotStarted},
    };
    for (const Case &c : cases)
        EXPECT_EQ(runner.execute(c.program, c.arguments), c.exitCode)
            << (QStringList{c.program} + c.arguments).join(' ').toStdString();
    // The entry was made for "find", yet it answers the full path too.
    const Hardware::CommandResult found = runner.run("/usr/bin/find", {"/sys/kernel/debug/nerin"}, 30000);
    EXPECT_TRUE(found.succeeded());
    EXPECT_EQ(found.standardOutput, "==> /sys/kernel/debug/nerin/a <==\n1\n");
    EXPECT_FALSE(runner.run("hdparm", {"-z", "/dev/sda"}, 2000).started);

    // Holds the five lines from execute and the two from run, in call order, unanswered ones
    // included. It must be checked before the calls below add more.
    EXPECT_THAT(runner.historyText(),
                ::testing::ElementsAre(
                    "ip link add link nerin0 nerin0.tAc1 type vlan id 769", "tc qdisc add dev nerin0.tAc1 root tbf",
                    "/bin/mount -t debugfs none /sys/kernel/debug", "/bin/mount /dev/sda1 /boot",
                    "mkfs.ext4 -F -q /dev/sda2", "/usr/bin/find /sys/kernel/debug/nerin", "hdparm -z /dev/sda"));

    runner.answer("ip", 1);
    EXPECT_EQ(runner.execute("ip", {"link"}), 1) << "the latest entry answers";
    // A fault named after the program goes before the table: 3 comes back although the latest
    // entry says 1.
    faults.inject("command.ip", 3);
    EXPECT_EQ(runner.execute("ip", {"link"}), 3);
    faults.inject("command.ip", Hardware::CommandRunner::NotStarted);
    EXPECT_EQ(runner.execute("ip", {"link"}), Hardware::CommandRunner::NotStarted);
    // Removes the older entry with 0 as well as the later one with 1, otherwise one of them would
    // still answer.
    runner.removeAnswers("ip");
    EXPECT_EQ(runner.execute("ip", {"link"}), Hardware::CommandRunner::NotStarted);
}

// Puts scripts that create a marker file first on the search path, runs each name through both
// execute and run, and then checks that the marker never appeared.
TEST(SimulatedCommands, NothingIsStartedOnTheHost)
{
    // Programs that would leave a file behind if anything ran them: a shell, and the unit's own
    // programs found first on the search path.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString marker = folder.filePath("ran");
    const QStringList programs = {"ip",       "tc",    "ifconfig", "hdparm", "mkfs.ext4", "date",     "hwclock",
                                  "modprobe", "mount", "umount",   "find",   "reboot",    "shutdown", "sh"};
    for (const QString &program : programs) {
        const QString path = folder.filePath(program);
        // A failed assertion leaves the test here, before PATH is changed, so later tests keep
        // their environment.
        ASSERT_TRUE(writeFileBytes(path, QString("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8()));
        // Without the execute permission the scripts could not run, and a missing marker would
        // prove nothing.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // PATH belongs to the whole process, so the old value is kept and put back before the final
    // checks.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", folder.path().toUtf8() + ":" + path);

    Faults faults;
    CommandRunner runner(faults);
    for (const QString &program : programs)
        runner.answer(program, 0);
    for (const QString &program : programs) {
        // The arguments matter for "sh": a real shell would create the marker from them even if it
        // were not the script in the folder.
        EXPECT_EQ(runner.execute(program, {"-c", "touch " + marker}), 0) << program.toStdString();
        EXPECT_TRUE(runner.run(program, {"-c", "touch " + marker}, 1000).succeeded()) << program.toStdString();
    }
    // A full path bypasses the search path, so this covers a runner that would start the host's
    // own shell.
    EXPECT_EQ(runner.execute("/bin/sh", {"-c", "touch " + marker}), 0);
    EXPECT_EQ(runner.execute("/bin/touch", {marker}), Hardware::CommandRunner::NotStarted);
    qputenv("PATH", path);
    EXPECT_FALSE(QFileInfo::exists(marker)) << "a program ran";
    // 14 programs, each run twice, plus the two full paths make 30 lines.
    EXPECT_EQ(runner.history().size(), 2 * programs.size() + 2);
}

// Gives each test its own root folder and mount table. The folder and faults are declared before
// mounts because its initialiser uses them, and they are destroyed after it.
class SimulatedMountsTest : public ::testing::Test
{
protected:
    // Unit paths start with a slash, so plain joining gives the host path: "/data" becomes the
    // "data" folder under the root.
    QString at(const QString &unitPath) const { return folder.path() + unitPath; }

    QTemporaryDir folder;
    Faults faults;
    Mounts mounts{folder.path(), faults};
};

TEST_F(SimulatedMountsTest, AMountLeadsTheMountPointToTheDevicesFiles)
{
    // Written before the mount, so this file lies in the mount point's own folder and not on the
    // device. It shows later whether the mount covers and uncovers that folder.
    ASSERT_TRUE(writeFileBytes(at("/data/on the root file system")));
    ASSERT_EQ(mounts.mount("/dev/sda2", "/data", "ext4", MS_NOATIME, ""), 0) << std::strerror(errno);
    EXPECT_EQ(mounts.mountedDevice("/data"), "/dev/sda2");
    EXPECT_FALSE(QFileInfo::exists(at("/data/on the root file system"))) << "covered by the mount";
    ASSERT_TRUE(writeFileBytes(at("/data/.config/settings"), "kept"));
    // The same file is reached by a second way, the device's folder, which shows that the write
    // went through the mount point to the partition.
    EXPECT_EQ(readFileBytes(mounts.devicePath("/dev/sda2") + "/.config/settings"), "kept");

    // A mount call that must fail, with the errno it should leave.
    struct Refusal
    {
        const char *source;
        const char *target;
        const char *type;
        int error;
    };
    // These run while /dev/sda2 is still mounted on /data; the two EBUSY rows depend on it.
    const Refusal refusals[] = {
        {"/dev/sda2", "/data", "ext4", EBUSY}, // the mount point is mounted
        {"/dev/sda2", "/mnt", "ext4", EBUSY}, // the device is mounted
        {"/dev/sda3", "/mnt", "vfat", EINVAL}, // not its file system
        {"/dev/sdb1", "/usb", "vfat", ENOENT}, // no USB drive
        {"/dev/sda3", "/nowhere", "ext4", ENOENT}, // no such mount point
    };
    for (const Refusal &r : refusals) {
        // Cleared so that a value left by the row before cannot pass for this one's error.
        errno = 0;
        EXPECT_EQ(mounts.mount(r.source, r.target, r.type, 0, nullptr), -1) << r.source << " " << r.target;
        EXPECT_EQ(errno, r.error) << r.source << " " << r.target;
    }

    ASSERT_EQ(mounts.unmount("/data"), 0);
    EXPECT_EQ(mounts.mountedDevice("/data"), QString());
    EXPECT_TRUE(QFileInfo::exists(at("/data/on the root file system"))) << "uncovered again";
    EXPECT_EQ(mounts.unmount("/data"), -1);
    EXPECT_EQ(errno, EINVAL) << "not mounted";
    ASSERT_EQ(mounts.mount("/dev/sda2", "/data", "ext4", 0, nullptr), 0);
    EXPECT_EQ(readFileBytes(at("/data/.config/settings")), "kept") << "a partition keeps its files";
}

// Fills a partition through its mount point, formats it while unmounted, and mounts it again to
// look inside, since the files are reached at /mnt only while it is mounted.
TEST_F(SimulatedMountsTest, AFormatEmptiesTheDevice)
{
    ASSERT_EQ(mounts.mount("/dev/sda3", "/mnt", "ext4", 0, nullptr), 0);
    ASSERT_TRUE(writeFileBytes(at("/mnt/projects/show.corvane_project")));
    EXPECT_FALSE(mounts.format("/dev/sda3", "ext4")) << "mkfs refuses a mounted file system";
    ASSERT_EQ(mounts.unmount("/mnt"), 0);
    ASSERT_TRUE(mounts.format("/dev/sda3", "ext4"));
    ASSERT_EQ(mounts.mount("/dev/sda3", "/mnt", "ext4", 0, nullptr), 0);
    // Hidden entries count as leftovers, while "." and ".." must be left out or no folder would
    // ever be empty.
    EXPECT_TRUE(QDir(at("/mnt")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    // The drive is unknown until added; without this the mount fails with ENOENT, as in the
    // refusals above.
    mounts.addDevice("/dev/sdb1", "vfat");
    ASSERT_EQ(mounts.mount("/dev/sdb1", "/usb", "vfat", MS_NOATIME, nullptr), 0);
    // Only the partition /dev/sdb1 was added, so the name of the whole drive matches nothing.
    ASSERT_TRUE(mounts.format("/dev/sdb", "ext4") == false) << "no such device";
    // Two mounts are open here, /mnt and /usb, and both must be gone afterwards.
    mounts.unmountAll();
    EXPECT_EQ(mounts.mountedDevice("/usb"), QString());
    EXPECT_EQ(mounts.mountedDevice("/mnt"), QString());
}

TEST_F(SimulatedMountsTest, TheDebugFileSystemNeedsNoDeviceAndMountsOnce)
{
    ASSERT_EQ(mounts.mount("none", "/sys/kernel/debug", "debugfs", 0, nullptr), 0);
    EXPECT_EQ(mounts.mount("none", "/sys/kernel/debug", "debugfs", 0, nullptr), -1);
    EXPECT_EQ(errno, EBUSY) << "already mounted";
    ASSERT_EQ(mounts.unmount("/sys/kernel/debug"), 0);
    // The fault is named by the call and the mount point, and its value becomes errno.
    faults.inject("mount./data", EIO);
    EXPECT_EQ(mounts.mount("/dev/sda2", "/data", "ext4", 0, nullptr), -1);
    EXPECT_EQ(errno, EIO);
    faults.inject("umount./data", EBUSY);
    // The EIO was used up by the failed call, so this mount succeeds. The umount fault, already
    // set, waits for the unmount below.
    ASSERT_EQ(mounts.mount("/dev/sda2", "/data", "ext4", 0, nullptr), 0);
    EXPECT_EQ(mounts.unmount("/data"), -1);
    EXPECT_EQ(errno, EBUSY);
}

// Claims the console, locks switching and sets the lights, reading the state back from the object,
// then makes opening and locking fail through faults.
TEST(SimulatedConsole, IsClaimedWithoutTouchingATerminal)
{
    Faults faults;
    Console console(faults);
    // The caller owns this descriptor and closes it at the end of the test.
    const int descriptor = console.openConsole();
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(console.lockSwitching(descriptor), 0);
    EXPECT_TRUE(console.isSwitchingLocked());
    EXPECT_EQ(console.setKeyboardLeds(0, 0x22), 0);
    EXPECT_EQ(console.keyboardLeds(), 0x22);
    faults.inject("console.open", EACCES);
    EXPECT_EQ(console.openConsole(), -1);
    EXPECT_EQ(errno, EACCES);
    faults.inject("console.lock", EPERM);
    // Uses the first descriptor, which the failed second open left usable, so the error comes from
    // the injected fault.
    EXPECT_EQ(console.lockSwitching(descriptor), -1);
    EXPECT_EQ(errno, EPERM);
    close(descriptor);
}

} // namespace
