/*
 * Checks how mount guards share the single mount point, using a fake that logs each mount and
 * unmount as text. Acquiring a device that is already mounted gives the same guard, and releasing
 * the last holder unmounts it. Each test therefore depends on how long its guards live, and
 * compares the log with the guards' mounted state and error. The last test does the same through
 * the process-wide functions.
 */
#include "os/mounts/MountGuard.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <string>
#include <vector>

namespace {

// Records the calls; its one mount point holds what was mounted last.
class FakeMount : public MountOperations
{
public:
    // The error is written only on failure. A refusal of 0 leaves the caller with a failed mount
    // and no reason.
    bool mount(const QString &devicePath, int *error) override
    {
        calls.push_back("mount " + devicePath.toStdString());
        if (!succeed)
            *error = refusal;
        return succeed;
    }
    bool unmount() override
    {
        calls.push_back("unmount");
        return true;
    }

    std::vector<std::string> calls;
    bool succeed = true;
    int refusal = EINVAL; // the system's reason of a failed mount
};

class MountGuardTest : public ::testing::Test
{
protected:
    // Must stay declared before the table, which is built from it. The pointer is shared, so a
    // test can change the outcome between two acquisitions.
    std::shared_ptr<FakeMount> mount = std::make_shared<FakeMount>();
    MountGuardTable table{mount};
};

TEST_F(MountGuardTest, HoldersOfOneDiskShareOneMount)
{
    {
        const boost::shared_ptr<MountGuard> first = table.acquire("sdb1");
        const boost::shared_ptr<MountGuard> second = table.acquire("sdb1");
        EXPECT_EQ(first, second);
        EXPECT_TRUE(first->isMounted());
        EXPECT_EQ(first->devicePath(), "/dev/sdb1");
        EXPECT_EQ(mount->calls, (std::vector<std::string>{"mount /dev/sdb1"}));
    }
    // Both holders went out of scope with the block, yet there is a single unmount.
    EXPECT_EQ(mount->calls, (std::vector<std::string>{"mount /dev/sdb1", "unmount"}));
    // Released: the next holder mounts again.
    EXPECT_TRUE(table.acquire("sdb1")->isMounted());
    // The guard acquired above was a temporary that died at the end of its statement, hence the
    // second unmount.
    EXPECT_EQ(mount->calls, (std::vector<std::string>{"mount /dev/sdb1", "unmount", "mount /dev/sdb1", "unmount"}));
}

TEST_F(MountGuardTest, FailedMountIsRetriedAndNeverUnmounted)
{
    mount->succeed = false;
    {
        const boost::shared_ptr<MountGuard> failed = table.acquire("sdb1");
        EXPECT_FALSE(failed->isMounted());
        EXPECT_EQ(failed->error(), EINVAL) << "the system's reason is kept for the user";
        // Held but not mounted: the next acquisition tries again.
        mount->succeed = true;
        // The failed guard is still held here, so a new guard shows that the table does not share
        // an unmounted one.
        const boost::shared_ptr<MountGuard> retried = table.acquire("sdb1");
        EXPECT_NE(failed, retried);
        EXPECT_TRUE(retried->isMounted());
        EXPECT_EQ(retried->error(), 0);
    }
    // Two attempts but one unmount: only the guard that mounted has something to undo.
    EXPECT_EQ(mount->calls, (std::vector<std::string>{"mount /dev/sdb1", "mount /dev/sdb1", "unmount"}));
}

TEST_F(MountGuardTest, ARefusalWithoutAReasonReadsAsAFailureOfTheDevice)
{
    mount->succeed = false;
    mount->refusal = 0; // the mount failed and left no error number
    const boost::shared_ptr<MountGuard> failed = table.acquire("sdb1");
    EXPECT_FALSE(failed->isMounted());
    // 0 is what a mounted guard reports, so a missing reason is replaced by EIO.
    EXPECT_EQ(failed->error(), EIO) << "a refused guard never reads as success";
}

TEST_F(MountGuardTest, SecondDiskIsRefusedWhileTheFirstHoldsTheMountPoint)
{
    const boost::shared_ptr<MountGuard> first = table.acquire("sdb1");
    ::testing::internal::CaptureStderr();
    boost::shared_ptr<MountGuard> second = table.acquire("sdc1");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Mount point busy with /dev/sdb1, /dev/sdc1 not mounted\n");
    EXPECT_FALSE(second->isMounted());
    EXPECT_EQ(second->error(), EBUSY);
    EXPECT_EQ(second->devicePath(), "/dev/sdc1");
    second.reset(); // releasing the refused guard leaves the first disk mounted
    // The log has no entry for sdc1: the refusal came from the table, without a call to mount.
    EXPECT_EQ(mount->calls, (std::vector<std::string>{"mount /dev/sdb1"}));
    EXPECT_TRUE(table.acquire("sdb1")->isMounted());
}

TEST_F(MountGuardTest, SecondDiskMountsOnceTheFirstIsReleased)
{
    // The returned guard is not kept, so sdb1 is mounted and unmounted again within this
    // statement.
    table.acquire("sdb1");
    const boost::shared_ptr<MountGuard> second = table.acquire("sdc1");
    EXPECT_TRUE(second->isMounted());
    // No unmount follows sdc1, because its guard is still held.
    EXPECT_EQ(mount->calls, (std::vector<std::string>{"mount /dev/sdb1", "unmount", "mount /dev/sdc1"}));
}

TEST(MountGuardProcessTable, MountsNothingWithoutOperations)
{
    // Relies on no operations having been set earlier in this process.
    EXPECT_FALSE(acquireMountGuard("sdz1")->isMounted());
    EXPECT_EQ(acquireMountGuard("sdz1")->error(), ENOSYS);
    const auto mount = std::make_shared<FakeMount>();
    setMountGuardOperations(mount);
    EXPECT_TRUE(acquireMountGuard("sdz1")->isMounted());
    // Takes the fake out of the process-wide table again; the guard above was already released, so
    // its unmount is in the log.
    setMountGuardOperations(nullptr);
    EXPECT_EQ(mount->calls, (std::vector<std::string>{"mount /dev/sdz1", "unmount"}));
}

} // namespace
