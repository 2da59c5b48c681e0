/*
 * Checks the tracker's bookkeeping of which operations act on which group and video input. Group
 * tests compare the code set with both views of the rotation flag, the query by id and the bit
 * vector, since these must not drift apart. The last test builds a profile and expects the tracker
 * to mirror it and nothing older.
 */
#include "live_control/LiveControlTracker.h"

#include "zentavo_objects/LiveControlProfile.h"

#include <gtest/gtest.h>

namespace live_control_tracker_test {

constexpr quint32 bit(quint32 code)
{
    return 1u << code;
}

const VideoInputKey sdiA{VideoInputKey::Sdi, 0};
const VideoInputKey hdmi2{VideoInputKey::Hdmi, 1};

class LiveControlTrackerTest : public ::testing::Test
{
protected:
    // Google Test makes a new fixture object for each test, so every test starts with an empty
    // tracker.
    LiveControlTracker tracker;
};

TEST_F(LiveControlTrackerTest, GroupSetsAddAndTakeOutOperations)
{
    tracker.addGroupControls(3, bit(2) | bit(LiveControlTracker::RotationOffsetCode));
    // The second call must add to the first: codes 2, 16 and 5 are all expected afterwards.
    tracker.addGroupControls(3, bit(5));
    EXPECT_EQ(tracker.groupControls(3), bit(2) | bit(5) | bit(16));
    EXPECT_TRUE(tracker.isRotationControlled(3));
    EXPECT_TRUE(tracker.rotationControlledGroups().test(3));

    // Taking out code 16 has to drop the rotation flag although the group keeps code 5.
    tracker.removeGroupControls(3, bit(16) | bit(2));
    EXPECT_EQ(tracker.groupControls(3), bit(5));
    EXPECT_FALSE(tracker.isRotationControlled(3));
    EXPECT_FALSE(tracker.rotationControlledGroups().test(3));

    tracker.removeGroupControls(3, bit(5));
    // Group 9 never had an entry; taking codes from it must leave it at 0.
    tracker.removeGroupControls(9, bit(5));
    EXPECT_EQ(tracker.groupControls(3), 0u);
    EXPECT_EQ(tracker.groupControls(9), 0u);

    tracker.addGroupControls(4, bit(16));
    // Erasing the whole entry must clear the rotation bit as well, not just the codes.
    tracker.removeGroup(4);
    EXPECT_EQ(tracker.groupControls(4), 0u);
    EXPECT_FALSE(tracker.rotationControlledGroups().any());
}

TEST_F(LiveControlTrackerTest, BitThirtyOneNamesNoOperation)
{
    tracker.addGroupControls(1, 0xFFFFFFFFu);
    EXPECT_EQ(tracker.groupControls(1), 0x7FFFFFFFu);
}

TEST_F(LiveControlTrackerTest, VideoInputSetsIgnoreTheInternalKind)
{
    tracker.addVideoInputControls(sdiA, bit(1) | bit(7));
    tracker.addVideoInputControls(hdmi2, bit(3));
    tracker.addVideoInputControls({VideoInputKey::Internal, 0}, bit(4));
    tracker.addVideoInputControls(VideoInputKey(), bit(4));
    EXPECT_EQ(tracker.videoInputControls(sdiA), bit(1) | bit(7));
    EXPECT_EQ(tracker.videoInputControls(hdmi2), bit(3));
    EXPECT_EQ(tracker.videoInputControls({VideoInputKey::Internal, 0}), 0u);

    // Removing one of two codes keeps the other, and emptying sdiA must not touch hdmi2.
    tracker.removeVideoInputControls(sdiA, bit(7));
    EXPECT_EQ(tracker.videoInputControls(sdiA), bit(1));
    tracker.removeVideoInputControls(sdiA, bit(1));
    EXPECT_EQ(tracker.videoInputControls(sdiA), 0u);
    EXPECT_EQ(tracker.videoInputControls(hdmi2), bit(3));
}

TEST_F(LiveControlTrackerTest, RebuildFollowsTheProfileAlone)
{
    LiveControlProfileTemplate profileTemplate;
    const auto parameter = [](quint8 code, quint8 target) {
        LiveControlDef def;
        def.code = code;
        def.target = target;
        return def;
    };
    // A parameter's position in this order is its channel number below: code 16 is channel 0 and
    // code 12 is channel 6.
    profileTemplate.addParameter(parameter(16, LiveControlTracker::GroupTarget));
    profileTemplate.addParameter(parameter(4, LiveControlTracker::GroupTarget));
    profileTemplate.addParameter(parameter(9, LiveControlTracker::VideoInputTarget));
    profileTemplate.addParameter(parameter(10, LiveControlTracker::GroupTarget)); // assigned to none
    profileTemplate.addParameter(parameter(31, LiveControlTracker::GroupTarget)); // no operation
    profileTemplate.addParameter(parameter(6, 0)); // a global target
    profileTemplate.addParameter(parameter(12, LiveControlTracker::VideoInputTarget));
    LiveControlProfile profile(profileTemplate);
    // Channels 0, 1, 4 and 5 carry the codes 16, 4, 31 and 6. Only 16 and 4 are expected on group
    // 7, because 31 names no operation and 6 has a global target.
    profile.setChannelGroups({0, 1, 4, 5}, 7);
    // Channel 2 brings code 9 to hdmi2; channel 5 is the global one again and must add nothing.
    profile.setChannelVideoInputs({2, 5}, hdmi2);
    profile.setChannelVideoInputs({6}, sdiA);

    // Stale entries, as a step that failed after changing the tracker would leave them.
    tracker.addGroupControls(2, bit(16));
    tracker.addVideoInputControls(sdiA, bit(1));
    tracker.rebuildFrom(profile);

    // Group 2 and code 1 of sdiA come from the stale entries, so they must be gone, while sdiA
    // holds code 12 from channel 6.
    EXPECT_EQ(tracker.groupControls(7), bit(16) | bit(4));
    EXPECT_TRUE(tracker.isRotationControlled(7));
    EXPECT_EQ(tracker.groupControls(2), 0u);
    EXPECT_FALSE(tracker.isRotationControlled(2));
    EXPECT_FALSE(tracker.rotationControlledGroups().test(2));
    EXPECT_EQ(tracker.videoInputControls(hdmi2), bit(9));
    EXPECT_EQ(tracker.videoInputControls(sdiA), bit(12));

    // A default profile assigns nothing, so rebuilding from it must leave the tracker empty.
    tracker.rebuildFrom(LiveControlProfile());
    EXPECT_EQ(tracker.groupControls(7), 0u);
    EXPECT_EQ(tracker.videoInputControls(hdmi2), 0u);
    EXPECT_FALSE(tracker.rotationControlledGroups().any());
}

} // namespace live_control_tracker_test
