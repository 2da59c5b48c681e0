// Formatting the system and user partitions through the mounts and mkfs.ext4, and the dump of
// the driver's debug files with the debug file system mounted already or not.

#include "hardware/StorageFormatting.h"
#include "RecordingSeams.h"
#include "hardware/ProcessCommandRunner.h"
#include "hardware/UnitSeams.h"
#include "testing/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using testing_support::RecordingMounts;
using testing_support::RecordingRunner;

class StorageFormattingTest : public ::testing::Test
{
protected:
    StorageFormattingTest() : installed(seams()) { }
    Hardware::UnitSeams seams()
    {
        Hardware::UnitSeams s;
        s.commands = &runner;
        s.mounts = &mounts;
        s.roots = Hardware::StorageRoots(root.path());
        return s;
    }
    QStringList all() const { return mounts.lines + runner.lines; }

    QTemporaryDir root;
    RecordingRunner runner;
    RecordingMounts mounts;
    Hardware::ScopedUnitSeams installed;
    const QString noatime = QString::number(MS_NOATIME);
};

TEST_F(StorageFormattingTest, SystemPartition)
{
    struct
    {
        const char *what;
        int unmountError;
        int mkfsCode;
        int mountError;
        bool result;
        QStringList mounts;
        QStringList commands;
    } cases[] = {
        {"mounted",
         0,
         0,
         0,
         true,
         {"umount /data", "mount /dev/sda2 /data ext4 " + noatime},
         {"mkfs.ext4 -F -q /dev/sda2"}},
        {"not mounted",
         EINVAL,
         0,
         0,
         true,
         {"umount /data", "mount /dev/sda2 /data ext4 " + noatime},
         {"mkfs.ext4 -F -q /dev/sda2"}},
        {"busy", EBUSY, 0, 0, false, {"umount /data"}, {}},
        {"mkfs fails: the old file system is mounted again",
         0,
         1,
         0,
         false,
         {"umount /data", "mount /dev/sda2 /data ext4 " + noatime},
         {"mkfs.ext4 -F -q /dev/sda2"}},
        {"mount fails",
         0,
         0,
         EIO,
         false,
         {"umount /data", "mount /dev/sda2 /data ext4 " + noatime},
         {"mkfs.ext4 -F -q /dev/sda2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (bool factory : {false, true}) {
            mounts = {};
            runner = {};
            mounts.unmountErrors["/data"] = c.unmountError;
            mounts.mountErrors["/data"] = c.mountError;
            runner.failAt = c.mkfsCode ? 0 : -1;
            EXPECT_EQ(factory ? Hardware::formatSystemPartitionForFactoryReset() : Hardware::formatSystemPartition(),
                      c.result);
            EXPECT_EQ(mounts.lines, c.mounts);
            EXPECT_EQ(runner.lines, c.commands);
        }
    }
}

TEST_F(StorageFormattingTest, UserPartition)
{
    EXPECT_TRUE(Hardware::formatUserPartition());
    EXPECT_EQ(all(), QStringList{"mkfs.ext4 -F -q /dev/sda3"}) << "neither unmounts nor mounts";

    runner = {};
    runner.failAt = 0;
    EXPECT_FALSE(Hardware::formatUserPartition());

    runner = {};
    EXPECT_TRUE(Hardware::reformatUserPartition());
    EXPECT_EQ(all(), QStringList({"umount /mnt", "mount /dev/sda3 /mnt ext4 " + noatime, "mkfs.ext4 -F -q /dev/sda3"}));

    mounts = {};
    runner = {};
    mounts.unmountErrors["/mnt"] = EBUSY;
    EXPECT_FALSE(Hardware::reformatUserPartition());
    EXPECT_EQ(all(), QStringList{"umount /mnt"}) << "a busy partition is not formatted";

    mounts = {};
    runner.failAt = 0;
    EXPECT_FALSE(Hardware::reformatUserPartition());
    EXPECT_EQ(mounts.lines, QStringList{"umount /mnt"}) << "nothing mounted after a failed format";
}

TEST_F(StorageFormattingTest, DebugfsDump)
{
    const QString find = "/usr/bin/find /sys/kernel/debug/nerin -type f -a ( ! -wholename "
                         "/sys/kernel/debug/nerin/xcvr/* ) -exec head -v {} +";
    runner.outputs["/usr/bin/find"] = "==> /sys/kernel/debug/nerin/maindma/reset <==\n";

    // Not mounted: mounted for the dump and unmounted after it.
    EXPECT_EQ(Hardware::dumpDriverDebugfs(), "==> /sys/kernel/debug/nerin/maindma/reset <==\n");
    EXPECT_EQ(runner.lines,
              QStringList(
                  {"/bin/mount -t debugfs none /sys/kernel/debug", find, "/bin/umount -t debugfs /sys/kernel/debug"}));

    runner.lines.clear();
    runner.failAt = 0;
    EXPECT_EQ(Hardware::dumpDriverDebugfs(), "Error mounting debugfs\n");
    EXPECT_EQ(runner.lines.size(), 1);

    // Already mounted, with the driver's directory in it: used as it is and left mounted.
    ASSERT_TRUE(QDir().mkpath(root.path() + "/sys/kernel/debug/nerin"));
    runner.lines.clear();
    runner.failAt = 0;
    EXPECT_EQ(Hardware::dumpDriverDebugfs(), "==> /sys/kernel/debug/nerin/maindma/reset <==\n");
    EXPECT_EQ(runner.lines, QStringList{find});
}

// The calling thread in a mount namespace of its own until destruction, then back in the one it
// came from (with its working folder). A mount made in the host's namespace is copied into every
// namespace another process creates meanwhile (the network namespace tests, `ip netns exec`) and
// stays alive there after it is unmounted here, holding its device busy: mkfs.ext4 then refuses it
// as "in use by the system". Mounts in a namespace of the test's own are never copied.
class PrivateMountNamespace
{
public:
    PrivateMountNamespace()
    {
        char folder[4096];
        if (!::getcwd(folder, sizeof folder)) {
            error = std::string("getcwd: ") + std::strerror(errno);
            return;
        }
        workingFolder = folder;
        home = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (home < 0) {
            error = std::string("opening the mount namespace: ") + std::strerror(errno);
            return;
        }
        if (::unshare(CLONE_NEWNS) != 0) {
            error = std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
            return;
        }
        entered = true;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            error = std::string("making / private: ") + std::strerror(errno);
    }
    ~PrivateMountNamespace()
    {
        if (entered) {
            EXPECT_EQ(::setns(home, CLONE_NEWNS), 0) << std::strerror(errno);
            EXPECT_EQ(::chdir(workingFolder.c_str()), 0) << std::strerror(errno);
        }
        if (home >= 0)
            ::close(home);
    }
    PrivateMountNamespace(const PrivateMountNamespace &) = delete;
    PrivateMountNamespace &operator=(const PrivateMountNamespace &) = delete;

    // Empty when the thread is in its own namespace.
    std::string error;

private:
    std::string workingFolder;
    int home = -1;
    bool entered = false;
};

// The unit's two data partitions as loop devices over image files, with real mkfs.ext4 and real
// mounts on folders of the test, in a mount namespace of the test's own: the unit paths are
// translated, nothing of the host is touched.
class LoopPartitions : public Hardware::SystemMounts, public Hardware::CommandRunner
{
public:
    LoopPartitions()
    {
        if (!own.error.empty())
            return;
        for (const char *partition : {"/dev/sda2", "/dev/sda3"}) {
            const QString image = folder.filePath(QFileInfo(partition).fileName() + ".img");
            QFile file(image);
            if (!file.open(QIODevice::WriteOnly) || !file.resize(64 << 20))
                return;
            file.close();
            QProcess losetup;
            losetup.start("losetup", {"--find", "--show", image});
            if (!losetup.waitForFinished(30000) || losetup.exitCode() != 0)
                return;
            devices[partition] = QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
        }
        for (const char *target : {"/data", "/mnt"}) {
            targets[target] = folder.filePath(QString(target).mid(1));
            QDir().mkpath(targets[target]);
        }
    }
    ~LoopPartitions() override
    {
        for (const QString &target : targets)
            ::umount2(target.toLocal8Bit().constData(), MNT_DETACH);
        for (const QString &device : devices)
            QProcess::execute("losetup", {"--detach", device});
    }
    // Why the partitions could not be set up; empty when they are.
    QString unavailable() const
    {
        if (!own.error.empty())
            return QString::fromStdString(own.error);
        return devices.size() == 2 ? QString() : QStringLiteral("no loop device could be set up");
    }

    int mount(const char *source, const char *target, const char *type, unsigned long flags, const void *data) override
    {
        return ::mount(devices.value(source, source).toLocal8Bit().constData(),
                       targets.value(target, target).toLocal8Bit().constData(), type, flags, data);
    }
    int unmount(const char *target) override
    {
        return ::umount(targets.value(target, target).toLocal8Bit().constData());
    }
    int execute(const QString &program, const QStringList &arguments) override
    {
        return real.execute(program, translated(arguments));
    }
    Hardware::CommandResult run(const QString &program, const QStringList &arguments, int timeoutMs) override
    {
        return real.run(program, translated(arguments), timeoutMs);
    }
    QString hostPath(const QString &target, const QString &name) const { return targets.value(target) + "/" + name; }

private:
    QStringList translated(QStringList arguments) const
    {
        for (QString &argument : arguments)
            argument = devices.value(argument, argument);
        return arguments;
    }

    PrivateMountNamespace own; // first in, last out: the devices and mounts live inside it
    QTemporaryDir folder;
    QMap<QString, QString> devices; // unit device -> loop device
    QMap<QString, QString> targets; // unit mount point -> folder
    Hardware::ProcessCommandRunner real;
};

TEST(StorageFormattingOnLoopDevices, FormatsAndMounts)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "loop devices and mounts need root";
    LoopPartitions partitions;
    if (const QString reason = partitions.unavailable(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    Hardware::UnitSeams seams;
    seams.mounts = &partitions;
    seams.commands = &partitions;
    Hardware::ScopedUnitSeams installed(seams);

    // A blank system partition gets its first file system, is mounted, and a second format
    // leaves nothing of what was written to it.
    ASSERT_TRUE(Hardware::formatSystemPartition());
    ASSERT_TRUE(testing_support::writeFileBytes(partitions.hostPath("/data", "settings.xml")));
    ASSERT_TRUE(Hardware::formatSystemPartition());
    EXPECT_FALSE(QFileInfo::exists(partitions.hostPath("/data", "settings.xml")));
    EXPECT_TRUE(QFileInfo::exists(partitions.hostPath("/data", "lost+found"))) << "an ext4 file system";

    // The user partition: formatted, then mountable as ext4; the reformat empties it again.
    ASSERT_TRUE(Hardware::formatUserPartition());
    ASSERT_EQ(partitions.mount("/dev/sda3", "/mnt", "ext4", MS_NOATIME, ""), 0) << std::strerror(errno);
    ASSERT_TRUE(testing_support::writeFileBytes(partitions.hostPath("/mnt", "show.zen")));
    ASSERT_TRUE(Hardware::reformatUserPartition());
    EXPECT_FALSE(QFileInfo::exists(partitions.hostPath("/mnt", "show.zen")));
    EXPECT_TRUE(QFileInfo::exists(partitions.hostPath("/mnt", "lost+found")));
}

} // namespace
