// The real seams of hardware access: the set installed by default, installing and restoring a set,
// where the storage roots put the unit's paths, and the command runner against real programs.

#include "hardware/CommandRunner.h"
#include "hardware/FpgaDevice.h"
#include "hardware/ProcessCommandRunner.h"
#include "hardware/StoragePaths.h"
#include "hardware/StorageRoots.h"
#include "hardware/SystemMounts.h"
#include "hardware/UnitSeams.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/types.h>

namespace {

// Takes the place of the kernel's mounts: both calls report success without touching a file
// system, and the counter shows that a mount call arrived here.
class CountingMounts : public Hardware::SystemMounts
{
public:
    int mount(const char *, const char *, const char *, unsigned long, const void *) override
    {
        ++mounts;
        return 0;
    }
    int unmount(const char *) override { return 0; }
    int mounts = 0;
};

TEST(UnitSeams, TheRealSetIsInstalledUntilAnotherIs)
{
    // Taken before anything is installed, so its pointers are the reference for the address
    // comparisons inside the block and after it.
    const Hardware::UnitSeams real = Hardware::UnitSeams::real();
    EXPECT_EQ(&Hardware::fpgaDevice(), real.fpga);
    EXPECT_EQ(Hardware::hdmiControllerPort(), "ttyS1");
    EXPECT_EQ(Hardware::copperPhyKit(), nullptr) << "the maker's kits are not part of this build";
    EXPECT_FALSE(Hardware::storageRoots().isRedirected());

    CountingMounts mounts;
    {
        Hardware::UnitSeams seams;
        seams.mounts = &mounts;
        seams.roots = Hardware::StorageRoots("/tmp/unit");
        // The guard lives only to the end of this block, and its destructor restores the earlier
        // set. The mounts object is declared outside the block because the installed set holds a
        // bare pointer to it.
        Hardware::ScopedUnitSeams installed(seams);
        EXPECT_EQ(&Hardware::systemMounts(), &mounts);
        EXPECT_EQ(&Hardware::fpgaDevice(), real.fpga) << "what a set leaves empty stays real";
        EXPECT_EQ(Hardware::hdmiControllerPort(), "ttyS1");
        // Goes through the accessor, so the counter rises from 0 to 1 and no real partition is
        // mounted.
        EXPECT_EQ(Hardware::systemMounts().mount("/dev/sda2", "/data", "ext4", 0, nullptr), 0);
        EXPECT_EQ(Hardware::storageRoots().path("/data"), "/tmp/unit/data");
    }
    EXPECT_EQ(mounts.mounts, 1);
    EXPECT_EQ(&Hardware::systemMounts(), real.mounts) << "the guard put the real set back";
}

// Reads both paths before and during a redirection, and one again after it: a path computed once
// and kept would fail one of the later checks.
TEST(UnitSeams, ThePartitionMountPointsFollowTheStorageRoots)
{
    EXPECT_EQ(Hardware::userStoragePath(), "/mnt");
    EXPECT_EQ(Hardware::systemPartitionPath(), "/data");
    {
        Hardware::UnitSeams seams;
        seams.roots = Hardware::StorageRoots("/tmp/unit");
        Hardware::ScopedUnitSeams installed(seams);
        EXPECT_EQ(Hardware::userStoragePath(), "/tmp/unit/mnt");
        EXPECT_EQ(Hardware::systemPartitionPath(), "/tmp/unit/data");
    }
    EXPECT_EQ(Hardware::userStoragePath(), "/mnt") << "not kept from an earlier set";
}

TEST(UnitSeams, TheRealFpgaDeviceIsTheKernels)
{
    EXPECT_EQ(Hardware::fpgaDevice().open("/nonexistent/nerin_pcie", O_RDWR | O_CLOEXEC), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(StorageRoots, PlaceUnitPathsUnderTheRoot)
{
    const Hardware::StorageRoots unit;
    EXPECT_EQ(unit.path("/data/.config"), "/data/.config");
    // The trailing slash must not show up doubled: "/data" is expected as
    // "/run/user/1000/sim/data".
    const Hardware::StorageRoots simulated("/run/user/1000/sim/");
    struct Case
    {
        const char *unitPath;
        const char *hostPath;
    };
    // Parent steps are resolved inside the root and stop there: "/../../etc/passwd" ends up as
    // "etc/passwd" below it. "/..hidden" merely begins with two dots and stays a name.
    const Case cases[] = {
        {"/data", "/run/user/1000/sim/data"},
        {"/", "/run/user/1000/sim"},
        {"/.processor_properties.xml", "/run/user/1000/sim/.processor_properties.xml"},
        {"/mnt/../usb", "/run/user/1000/sim/usb"},
        {"/../../etc/passwd", "/run/user/1000/sim/etc/passwd"},
        {"relative", "/run/user/1000/sim/relative"},
        {"/..hidden", "/run/user/1000/sim/..hidden"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(simulated.path(QString(c.unitPath)).toStdString(), c.hostPath) << c.unitPath;
    EXPECT_EQ(simulated.path(std::string("/usb")), "/run/user/1000/sim/usb");
    // A root of "/" leaves paths where they are, so it counts as no redirection.
    EXPECT_FALSE(Hardware::StorageRoots("/").isRedirected());
}

TEST(ProcessCommandRunner, RunsProgramsAndBoundsTheWait)
{
    Hardware::ProcessCommandRunner runner;
    EXPECT_EQ(runner.execute("true", {}), 0);
    EXPECT_EQ(runner.execute("sh", {"-c", "exit 3"}), 3);
    EXPECT_EQ(runner.execute("/nonexistent/program", {}), Hardware::CommandRunner::NotStarted);
    // The shell kills itself with a signal, so there is no exit code to pass on.
    EXPECT_EQ(runner.execute("sh", {"-c", "kill -9 $$"}), Hardware::CommandRunner::Crashed);

    Hardware::CommandResult echoed = runner.run("sh", {"-c", "printf 'a\\nb'"}, 30000);
    EXPECT_TRUE(echoed.succeeded());
    EXPECT_EQ(echoed.standardOutput, "a\nb");
    EXPECT_FALSE(runner.run("/nonexistent/program", {}, 1000).started);

    // A program that outlives the wait is killed rather than waited for: once run returns, its
    // process is gone. It names its process first; a wait too short for even that is tried again
    // longer. Had run waited for it instead, the ten minutes would end the test by its time-out.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pidFile = folder.filePath(QStringLiteral("pid"));
    QByteArray pid;
    // Tries waits of 100, 1000, 10000 and 100000 ms, each far below the 600 s sleep, so every run
    // has to end by its time limit.
    for (int waitMs = 100; pid.isEmpty() && waitMs <= 100000; waitMs *= 10) {
        // With exec, sleep takes over the shell's process and keeps its number, so the number in
        // the file is that of the process run has to end. Without it, sleep could be a child with
        // another number.
        const Hardware::CommandResult slow =
            runner.run("sh", {"-c", QStringLiteral("echo $$ > '%1'; exec sleep 600").arg(pidFile)}, waitMs);
        EXPECT_TRUE(slow.started);
        EXPECT_FALSE(slow.finished) << "still running at the end of the wait";
        QFile file(pidFile);
        if (file.open(QIODevice::ReadOnly))
            pid = file.readAll().trimmed();
    }
    // Needed before the kill below: an empty text converts to 0, which would address the test's
    // own process group.
    ASSERT_FALSE(pid.isEmpty()) << "the program never started";
    errno = 0;
    // Signal 0 delivers nothing and only checks that the process exists. An ended child that
    // nobody has waited for still exists, so ESRCH also shows that it was reaped.
    EXPECT_EQ(::kill(pid_t(pid.toInt()), 0), -1) << "process " << pid.toStdString() << " still runs";
    EXPECT_EQ(errno, ESRCH);
}

} // namespace
