/*
 * Exercises LiveControlTracker through its public calls: masks of controlled operations per group,
 * per video input and for the global target, and callbacks that owners subscribe to a channel.
 * Masks come in by adding and removing bits or by rebuildFromProfile, and are read back through
 * the mask getters and through derived questions about rotation, position and active area. The
 * rotation marks form a second view beside the group masks, so several tests check that both
 * change together. Dispatch tests pass a previous and a new value and look at which callbacks ran.
 */
#include "live_control/LiveControlTracker.h"

#include "zentavo_objects/LiveControlProfile.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace live_control_tracker_test {

// Turns an operation code into its mask bit: code 5 gives 32, code 16 gives 65536. The code must
// stay below 32, since a shift by the full width of the type is undefined.
constexpr quint32 bit(quint32 code)
{
    return 1u << code;
}

// These two keys differ in both kind and number, so an entry filed under the wrong key shows up as
// a wrong mask.
const VideoInputKey sdiA{VideoInputKey::Sdi, 0};
const VideoInputKey hdmi2{VideoInputKey::Hdmi, 1};

class LiveControlTrackerTest : public ::testing::Test
{
protected:
    // Google Test builds a new fixture object for each test, so each one starts with an empty
    // tracker.
    LiveControlTracker tracker;
};

TEST_F(LiveControlTrackerTest, GroupSetsAddAndTakeOutOperations)
{
    tracker.addGroupControls(3, bit(2) | bit(LiveControlTracker::RotationOffsetCode));
    // A second add has to merge with the first: 4 + 65536 from the line above plus 32 gives 65572.
    // Replacing the mask would leave 32 alone.
    tracker.addGroupControls(3, bit(5));
    EXPECT_EQ(tracker.groupControls(3), bit(2) | bit(5) | bit(16));
    EXPECT_TRUE(tracker.isRotationControlled(3));
    EXPECT_TRUE(tracker.rotationControlledGroups().test(3));

    // Taking out code 16 must also drop the rotation mark, while code 5, which is not in the mask,
    // stays.
    tracker.removeGroupControls(3, bit(16) | bit(2));
    EXPECT_EQ(tracker.groupControls(3), bit(5));
    EXPECT_FALSE(tracker.isRotationControlled(3));
    EXPECT_FALSE(tracker.rotationControlledGroups().test(3));

    tracker.removeGroupControls(3, bit(5));
    // Group 9 was not added before. Removing from it must do no harm, and reading it gives an
    // empty mask.
    tracker.removeGroupControls(9, bit(5));
    EXPECT_EQ(tracker.groupControls(3), 0u);
    EXPECT_EQ(tracker.groupControls(9), 0u);

    tracker.addGroupControls(4, bit(16));
    // Dropping the whole group has to clear its rotation mark too, although no single code is
    // named.
    tracker.removeGroup(4);
    EXPECT_EQ(tracker.groupControls(4), 0u);
    EXPECT_FALSE(tracker.rotationControlledGroups().any());
}

TEST_F(LiveControlTrackerTest, BitThirtyOneNamesNoOperation)
{
    // All 32 bits go in and the top one is filtered out, so codes 0 to 30 are the ones that can be
    // tracked.
    tracker.addGroupControls(1, 0xFFFFFFFFu);
    EXPECT_EQ(tracker.groupControls(1), 0x7FFFFFFFu);
}

TEST_F(LiveControlTrackerTest, VideoInputSetsIgnoreTheInternalKind)
{
    tracker.addVideoInputControls(sdiA, bit(1) | bit(7));
    tracker.addVideoInputControls(hdmi2, bit(3));
    // Neither an Internal key nor a default-built one may create an entry. The two real inputs
    // must read the same afterwards.
    tracker.addVideoInputControls({VideoInputKey::Internal, 0}, bit(4));
    tracker.addVideoInputControls(VideoInputKey(), bit(4));
    EXPECT_EQ(tracker.videoInputControls(sdiA), bit(1) | bit(7));
    EXPECT_EQ(tracker.videoInputControls(hdmi2), bit(3));
    EXPECT_EQ(tracker.videoInputControls({VideoInputKey::Internal, 0}), 0u);

    tracker.removeVideoInputControls(sdiA, bit(7));
    EXPECT_EQ(tracker.videoInputControls(sdiA), bit(1));
    // With its last code gone the SDI input reads 0, and the HDMI entry must not be touched by
    // that.
    tracker.removeVideoInputControls(sdiA, bit(1));
    EXPECT_EQ(tracker.videoInputControls(sdiA), 0u);
    EXPECT_EQ(tracker.videoInputControls(hdmi2), bit(3));
}

TEST_F(LiveControlTrackerTest, RebuildFollowsTheProfileAlone)
{
    LiveControlProfileTemplate profileTemplate;
    // The order of the addParameter calls matters: the channel numbers assigned further down count
    // these parameters from 0, so channel 2 is code 9 and channel 6 is code 12.
    const auto parameter = [](quint8 code, quint8 target) {
        LiveControlDef def;
        def.code = code;
        def.target = target;
        return def;
    };
    profileTemplate.addParameter(parameter(16, LiveControlTracker::GroupTarget));
    profileTemplate.addParameter(parameter(4, LiveControlTracker::GroupTarget));
    profileTemplate.addParameter(parameter(9, LiveControlTracker::VideoInputTarget));
    profileTemplate.addParameter(parameter(10, LiveControlTracker::GroupTarget)); // assigned to none
    profileTemplate.addParameter(parameter(31, LiveControlTracker::GroupTarget)); // no operation
    profileTemplate.addParameter(parameter(6, 0)); // a global target
    profileTemplate.addParameter(parameter(12, LiveControlTracker::VideoInputTarget));
    LiveControlProfile profile(profileTemplate);
    // Of these four channels just 0 and 1 count, giving codes 16 and 4. Channel 4 carries code 31,
    // and channel 5 has a target that is not a group.
    profile.setChannelGroups({0, 1, 4, 5}, 7);
    // Channel 5 is assigned here as well, but its target is not a video input either, so hdmi2
    // ends up with code 9 alone.
    profile.setChannelVideoInputs({2, 5}, hdmi2);
    profile.setChannelVideoInputs({6}, sdiA);

    // Stale entries, as a step that failed after changing the tracker would leave them.
    tracker.addGroupControls(2, bit(16));
    // This bit must be gone after the rebuild, which proves that sdiA is replaced by code 12 and
    // not merged with it.
    tracker.addVideoInputControls(sdiA, bit(1));
    tracker.rebuildFromProfile(profile);

    EXPECT_EQ(tracker.groupControls(7), bit(16) | bit(4));
    EXPECT_TRUE(tracker.isRotationControlled(7));
    EXPECT_EQ(tracker.groupControls(2), 0u);
    EXPECT_FALSE(tracker.isRotationControlled(2));
    EXPECT_FALSE(tracker.rotationControlledGroups().test(2));
    EXPECT_EQ(tracker.videoInputControls(hdmi2), bit(9));
    EXPECT_EQ(tracker.videoInputControls(sdiA), bit(12));

    // A profile without parameters empties all that the previous rebuild had put in, including the
    // rotation mark of group 7.
    tracker.rebuildFromProfile(LiveControlProfile());
    EXPECT_EQ(tracker.groupControls(7), 0u);
    EXPECT_EQ(tracker.videoInputControls(hdmi2), 0u);
    EXPECT_FALSE(tracker.rotationControlledGroups().any());
}

TEST_F(LiveControlTrackerTest, GroupPositionsAreTheOffsetsAndTheRotation)
{
    // Codes 17 and 20 lie outside the position codes 14 to 16, so group 4 is controlled but its
    // position is not.
    tracker.addGroupControls(4, bit(17) | bit(20));
    tracker.addGroupControls(7, bit(15));
    Bitvector groups(LiveControlTracker::GroupCount);
    groups.set(4);
    // Group 7 does have a position code, but it is not in the queried set yet, so it must not
    // count.
    EXPECT_FALSE(tracker.isAnyGroupPositionControlled(groups));
    EXPECT_FALSE(tracker.isGroupPositionControlled(4));
    EXPECT_TRUE(tracker.isGroupPositionControlled(7));
    EXPECT_FALSE(tracker.isGroupPositionControlled(8)) << "no entry";
    groups.set(7);
    EXPECT_TRUE(tracker.isAnyGroupPositionControlled(groups));
    for (quint32 code : {14u, 15u, 16u}) {
        // Clearing also wipes group 7, which is still in the set. A true answer can then come from
        // group 4 and the code under test alone.
        tracker.clear();
        tracker.addGroupControls(4, bit(code));
        EXPECT_TRUE(tracker.isAnyGroupPositionControlled(groups)) << code;
        EXPECT_TRUE(tracker.isGroupPositionControlled(4)) << code;
    }
    // The loop leaves group 4 with code 16, so removing that code ends the control of its
    // position.
    tracker.removeGroupControls(4, bit(16));
    EXPECT_FALSE(tracker.isGroupPositionControlled(4));
    // Group operations do not put the active area under control.
    EXPECT_FALSE(tracker.isActiveAreaControlled());
    // A bitset shorter than the group ids holds none of them.
    EXPECT_FALSE(tracker.isAnyGroupPositionControlled(Bitvector(2)));
}

TEST_F(LiveControlTrackerTest, SubscriptionsReplaceAppendAndLeaveTogether)
{
    // Both owners hold the value 0 on purpose: subscriptions are told apart by the owner's
    // address, not by what it points to.
    const int first = 0;
    const int second = 0;
    std::vector<std::string> calls;
    tracker.subscribe(&first, 3, [&](double value) { calls.push_back("first " + std::to_string(int(value))); });
    tracker.subscribe(&second, 3, [&](double value) { calls.push_back("second " + std::to_string(int(value))); });
    // The same owner on the same channel replaces its callback and keeps its place, so it still
    // runs before the second owner. The count for channel 3 stays at 2.
    tracker.subscribe(&first, 3, [&](double value) { calls.push_back("first again " + std::to_string(int(value))); });
    // Channel 511 is the highest one accepted; 512 below is the first one beyond the range.
    tracker.subscribe(&first, 511, [&](double) { calls.push_back("last"); });
    // Out of range, no owner, no callback: ignored.
    tracker.subscribe(&first, 512, [&](double) { calls.push_back("beyond"); });
    tracker.subscribe(nullptr, 4, [&](double) { calls.push_back("nobody"); });
    tracker.subscribe(&first, 4, {});
    EXPECT_EQ(tracker.subscriptionCount(3), 2u);
    EXPECT_EQ(tracker.subscriptionCount(4), 0u);
    EXPECT_EQ(tracker.subscriptionCount(512), 0u);

    // The arguments are channel, previous value and new value. The callback receives the new one,
    // hence 7 and not 1 in the expected text.
    tracker.dispatchValue(3, 1.0, 7.0);
    tracker.dispatchValue(511, 1.0, 2.0);
    tracker.dispatchValue(512, 1.0, 2.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first again 7", "second 7", "last"}));

    calls.clear();
    // One call takes the owner off both channels it had joined, 3 and 511, and leaves the other
    // owner on channel 3.
    tracker.unsubscribe(&first);
    tracker.dispatchValue(3, 1.0, 8.0);
    tracker.dispatchValue(511, 1.0, 2.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"second 8"}));
}

TEST_F(LiveControlTrackerTest, DispatchSkipsNoValueNotANumberAndUnchangedValues)
{
    // Positive infinity stands for no value. Negative infinity is an ordinary value and gets
    // delivered.
    const double none = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int owner = 0;
    std::vector<double> received;
    tracker.subscribe(&owner, 0, [&](double value) { received.push_back(value); });
    struct Case
    {
        double previous;
        double value;
        bool delivered;
    };
    // A value is delivered when it is neither NaN nor positive infinity and compares unequal to
    // the previous one. NaN to 5 passes because NaN equals nothing, while 0.0 to -0.0 is held back
    // because the two compare equal.
    const Case cases[] = {
        {none, 5.0, true}, {5.0, 5.0, false},  {5.0, none, false}, {5.0, nan, false},
        {nan, 5.0, true},  {5.0, -none, true}, {0.0, -0.0, false}, {1e300, -1e300, true},
    };
    for (const Case &c : cases) {
        received.clear();
        tracker.dispatchValue(0, c.previous, c.value);
        EXPECT_EQ(received.size(), c.delivered ? 1u : 0u) << c.previous << " -> " << c.value;
    }
}

TEST_F(LiveControlTrackerTest, ACallbackMayUnsubscribeOthersWhileItRuns)
{
    const int first = 0;
    const int second = 0;
    const int third = 0;
    std::vector<std::string> calls;
    tracker.subscribe(&first, 9, [&](double) {
        calls.push_back("first");
        // The callback removes its own entry while it runs and then still reads its captures for
        // the next call, so the tracker must keep the running callable alive until it returns.
        tracker.unsubscribe(&first);
        tracker.unsubscribe(&second);
    });
    tracker.subscribe(&second, 9, [&](double) { calls.push_back("second"); });
    tracker.subscribe(&third, 9, [&](double) { calls.push_back("third"); });
    // The second owner is removed before its turn and must be skipped within this same dispatch.
    // The third must still be reached although the list changed in between.
    tracker.dispatchValue(9, 0.0, 1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
}

// Builds a profile from code and target pairs without assigning any channel to a group or video
// input, which is enough for global operations.
LiveControlProfile profileOf(const std::vector<std::pair<quint8, quint8>> &codesAndTargets)
{
    LiveControlProfileTemplate profileTemplate;
    for (const auto &[code, target] : codesAndTargets) {
        LiveControlDef def;
        def.code = code;
        def.target = target;
        profileTemplate.addParameter(def);
    }
    return LiveControlProfile(profileTemplate);
}

TEST_F(LiveControlTrackerTest, GlobalOperationsAndTheActiveArea)
{
    const quint8 global = LiveControlTracker::GlobalTarget;
    // Code 28 goes along as a constant companion, so the active area must be found among other
    // bits. Codes 10 to 13 answer true; 9 and 14 are the nearest that answer false.
    for (quint8 code = 0; code < 31; ++code) {
        tracker.rebuildFromProfile(profileOf({{code, global}, {28, global}}));
        EXPECT_EQ(tracker.globalControls(), bit(code) | bit(28)) << int(code);
        EXPECT_EQ(tracker.isActiveAreaControlled(), code >= 10 && code <= 13) << int(code);
    }
    // An active-area code of a group is no global control.
    tracker.rebuildFromProfile(profileOf({{12, LiveControlTracker::GroupTarget}, {17, 9}}));
    EXPECT_EQ(tracker.globalControls(), 0u);
    EXPECT_FALSE(tracker.isActiveAreaControlled());
    tracker.rebuildFromProfile(profileOf({{11, global}}));
    // The rebuild had put the active area under control through code 11. Clearing the controls
    // must end that as well.
    tracker.clearControls();
    EXPECT_FALSE(tracker.isActiveAreaControlled());
}

TEST_F(LiveControlTrackerTest, RotationMarksEndWithTheMarkedCodeAndTheGroupRange)
{
    tracker.addGroupControls(5, bit(16));
    tracker.removeGroup(5);
    tracker.addGroupControls(6, bit(16));
    // The removal names code 17 too, which the group does not have; the mark must go all the same.
    tracker.removeGroupControls(6, bit(16) | bit(17));
    EXPECT_FALSE(tracker.isRotationControlled(6));
    // The mark goes also when the group has no entry left to take codes from.
    tracker.addGroupControls(8, bit(16));
    tracker.removeGroup(8);
    tracker.addGroupControls(8, bit(17));
    tracker.removeGroupControls(8, bit(17));
    // Group 199 is the last of the 200 that can carry a mark. Removing code 16 from group 7, which
    // has no entry, must leave this mark alone.
    tracker.addGroupControls(199, bit(16));
    tracker.removeGroupControls(7, bit(16));
    EXPECT_TRUE(tracker.isRotationControlled(199));
    EXPECT_EQ(tracker.rotationControlledGroups().count(), 1u);

    // Ids beyond the 200 groups keep their codes but get no mark.
    for (quint32 groupId : {200u, 4096u, 0xFFFFFFFEu}) {
        tracker.addGroupControls(groupId, bit(16) | bit(14));
        EXPECT_EQ(tracker.groupControls(groupId), bit(16) | bit(14));
        EXPECT_FALSE(tracker.isRotationControlled(groupId));
        // The position answer comes from the codes kept for the group and not from the marks, so
        // it also works for ids beyond the range.
        EXPECT_TRUE(tracker.isGroupPositionControlled(groupId));
        tracker.removeGroupControls(groupId, bit(16));
        tracker.removeGroup(groupId);
    }
    EXPECT_EQ(tracker.rotationControlledGroups().size(), LiveControlTracker::GroupCount);
    // Adding and removing the large ids must neither grow the set of marks nor change it: group
    // 199 is still the single one.
    EXPECT_EQ(tracker.rotationControlledGroups().count(), 1u);
}

TEST_F(LiveControlTrackerTest, VideoInputEntriesGoWithTheirInput)
{
    tracker.addVideoInputControls(sdiA, bit(1));
    tracker.addVideoInputControls(hdmi2, bit(2));
    // Drops the whole entry of one input without naming its codes; the other input keeps its own.
    tracker.removeVideoInput(sdiA);
    EXPECT_EQ(tracker.videoInputControls(sdiA), 0u);
    EXPECT_EQ(tracker.videoInputControls(hdmi2), bit(2));
}

TEST_F(LiveControlTrackerTest, ControlsAndSubscriptionsClearApart)
{
    const int owner = 0;
    int calls = 0;
    tracker.subscribe(&owner, 2, [&](double) { ++calls; });
    tracker.addGroupControls(1, bit(16));
    tracker.rebuildFromProfile(profileOf({{10, LiveControlTracker::GlobalTarget}}));
    tracker.clearControls();
    tracker.dispatchValue(2, 0.0, 1.0);
    EXPECT_EQ(calls, 1) << "rebuilding and clearing the controls keep the subscriptions";

    tracker.addGroupControls(1, bit(16));
    tracker.clear();
    // 1 to 2 is a real change and would be delivered if the subscription had survived, so the
    // unchanged count proves that clear removed it.
    tracker.dispatchValue(2, 1.0, 2.0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(tracker.subscriptionCount(2), 0u);
    EXPECT_EQ(tracker.groupControls(1), 0u);
    EXPECT_FALSE(tracker.rotationControlledGroups().any());

    tracker.subscribe(&owner, 2, [&](double) { ++calls; });
    tracker.clearSubscriptions();
    EXPECT_EQ(tracker.subscriptionCount(2), 0u);
}

} // namespace live_control_tracker_test
