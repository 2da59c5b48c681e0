// Formatting the system and user partitions through the mounts and mkfs.ext4, and the dump of
// the driver's debug files with the debug file system mounted already or not.

#include "hardware/StorageFormatting.h"
#include "RecordingSeams.h"
#include "hardware/UnitSeams.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>

namespace {

using testing_support::RecordingMounts;
using testing_support::RecordingRunner;

// Puts recording doubles in place of the mount calls and the command runner, and a temporary
// directory in place of the root, so no test touches a real disk. Member order matters: installed
// is declared after root, runner and mounts, so seams() takes the addresses of finished objects,
// and installed is destroyed before them.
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
    // Mount lines come first whatever the real sequence was, so a comparison with this list proves
    // what was called but not how mounts and commands interleave.
    QStringList all() const { return mounts.lines + runner.lines; }

    QTemporaryDir root;
    RecordingRunner runner;
    RecordingMounts mounts;
    Hardware::ScopedUnitSeams installed;
    const QString noatime = QString::number(MS_NOATIME);
};

TEST_F(StorageFormattingTest, SystemPartition)
{
    // unmountError and mountError are errno values, with 0 for success. EINVAL from the unmount
    // means nothing was mounted there and formatting goes on, while EBUSY stops it before mkfs.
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
        // Both entry points must give the same calls and result for every row.
        for (bool factory : {false, true}) {
            // Assigning fresh values keeps the objects the seams point to and drops the previous
            // round's lines and errors, so it has to come before the new errors are set.
            mounts = {};
            runner = {};
            mounts.unmountErrors["/data"] = c.unmountError;
            mounts.mountErrors["/data"] = c.mountError;
            // failAt is the index of the command that fails: 0 hits mkfs, the only command here,
            // and -1 hits none.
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
    // The busy case ran no command, so the runner is still empty and index 0 is again mkfs.
    runner.failAt = 0;
    EXPECT_FALSE(Hardware::reformatUserPartition());
    // Unlike the system partition, this one stays unmounted when mkfs fails.
    EXPECT_EQ(mounts.lines, QStringList{"umount /mnt"}) << "nothing mounted after a failed format";
}

TEST_F(StorageFormattingTest, DebugfsDump)
{
    // head -v prints a "==> name <==" line before each file, even a single one, which keeps the
    // files apart in the dump.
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
    // A failed mount ends the dump: neither find nor umount follows.
    EXPECT_EQ(runner.lines.size(), 1);

    // Already mounted, with the driver's directory in it: used as it is and left mounted.
    ASSERT_TRUE(QDir().mkpath(root.path() + "/sys/kernel/debug/nerin"));
    runner.lines.clear();
    // The first command is now find itself, and its output is still returned although it fails.
    runner.failAt = 0;
    EXPECT_EQ(Hardware::dumpDriverDebugfs(), "==> /sys/kernel/debug/nerin/maindma/reset <==\n");
    EXPECT_EQ(runner.lines, QStringList{find});
}

} // namespace
