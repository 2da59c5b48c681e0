/*
 * Runs table rows against the undoable commands that edit the live control profile. A row names an
 * optional setup edit, the commands to execute, the expected outcome and, where it matters, a
 * check of the resulting state. That state lives in the profile object, in one control value
 * object per template parameter, and in the LiveControlTracker singleton, and the checks make sure
 * these agree. The setup helpers write only to the archive, so the fixture rebuilds the tracker
 * before a row's commands run and clears it at tear-down. The last test makes steps fail on
 * purpose and looks at the tracker afterwards.
 */
#include "commands/LiveControlCommands.h"
#include "commands/tests/CommandHarness.h"
#include "commands/tests/SettingsProject.h"

#include "live_control/LiveControlTracker.h"

#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace live_control_commands_test {

using namespace command_test;
using namespace settings_test;

// Zero is a usable group id here, as some rows assign group 0, so an unassigned parameter needs
// this separate value.
constexpr quint32 NoGroup = LiveControlProfile::NoGroup;
// The names count connectors from one while the key's index counts from zero, so Hdmi1 is index 0
// and Hdmi2 is index 1.
constexpr VideoInputKey Hdmi1{VideoInputKey::Hdmi, 0};
constexpr VideoInputKey Hdmi2{VideoInputKey::Hdmi, 1};
constexpr VideoInputKey Sdi1{VideoInputKey::Sdi, 0};
// A default-constructed key is what a parameter without a video input holds.
const VideoInputKey NoInput;

// Returned by value and read again on each call, so a check sees the state after the last command
// and keeps no reference into the archive.
LiveControlProfile profile()
{
    return committed<LiveControlProfile>(liveControlProfileRef);
}

// The object id within the array is the parameter's index. The value is copied out while the
// holder is still in scope. Pass only an index that the current template has, because the result
// is dereferenced without a check.
LiveControlValue controlValue(quint32 index)
{
    const Archive::ConstObjectPtr holder = Archive::getObject(LIVE_CONTROL_ARRAY_ID, index);
    return *holder.as<LiveControlValue>();
}

// Only builds the edit; nothing changes until the returned function is called as a row's setup.
std::function<void()> editProfile(std::function<void(LiveControlProfile &)> change)
{
    return edit<LiveControlProfile>(liveControlProfileRef, std::move(change));
}

// Assigns the parameters in the profile and in their control values, as a committed edit.
std::function<void()> assignGroups(std::vector<std::pair<int, quint32>> groups)
{
    // Captured by value because the returned function runs after this call has ended and its
    // parameter is gone.
    return [groups] {
        // One commit covers both objects, so the profile and the control values are never
        // committed in disagreement. The tracker is not touched here.
        commitEdit([&] {
            auto *edited = Archive::editObject(liveControlProfileRef).as<LiveControlProfile>();
            for (const auto &[index, group] : groups) {
                edited->setChannelGroups({index}, group);
                // The parameter index doubles as the object id: {{0, groupA}} sets channel 0 in
                // the profile and the group of value object 0.
                Archive::editObject(LIVE_CONTROL_ARRAY_ID, quint32(index)).as<LiveControlValue>()->group = group;
            }
        });
    };
}

// Does for video inputs what assignGroups does for groups: the profile and the matching control
// values change in one commit, and the tracker is left alone.
std::function<void()> assignInputs(std::vector<std::pair<int, VideoInputKey>> inputs)
{
    return [inputs] {
        commitEdit([&] {
            auto *edited = Archive::editObject(liveControlProfileRef).as<LiveControlProfile>();
            for (const auto &[index, key] : inputs) {
                edited->setChannelVideoInputs({index}, key);
                Archive::editObject(LIVE_CONTROL_ARRAY_ID, quint32(index)).as<LiveControlValue>()->videoInputKey = key;
            }
        });
    };
}

// Builds a bit set in the form the tracker reports, with bit n standing for parameter n. For {0,
// 2} the result is 1 + 4 = 5, and for {4, 5} it is 16 + 32 = 48.
quint32 codes(std::initializer_list<int> list)
{
    quint32 set = 0;
    // Entries must lie between 0 and 31, since a shift by the full width of the 32-bit set or more
    // is undefined.
    for (int code : list)
        set |= 1u << code;
    return set;
}

// Supplies the settings project and keeps the tracker in line with it. The tracker is a singleton
// that outlives the fixture, so without the rebuild and the clear one test's assignments could
// show up in another.
class LiveControlCommandsTest : public CommandHarnessTest
{
protected:
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override { return makeSettingsProject(); }
    // Every row starts with the tracker in step with its project.
    void beforeCommands() override { rebuildLiveControlTracker(); }
    void TearDown() override
    {
        CommandHarnessTest::TearDown();
        LiveControlTracker::instance().clear();
    }

    // The group ids belong to the project and are known only at run time, so the tests copy them
    // into locals that the row lambdas capture by value.
    quint32 a() const { return smallProject().groupA; }
    quint32 b() const { return smallProject().groupB; }
};

// The project starts enabled, with universe 0, start address 10 and eight parameters whose minimum
// is -32768; the rows that repeat such a value depend on this. Repeating the enabled state,
// universe or address is refused, while an unchanged minimum is still pushed. Several universes or
// addresses in a row merge into one undo step that keeps the last value. Address 504 is the
// highest that fits, as eight channels then occupy 504 to 511.
TEST_F(LiveControlCommandsTest, ProfileValues)
{
    runRows({
        {"off",
         {},
         {make<SetLiveControlEnabledCommand>(false)},
         pushed(),
         [] { EXPECT_FALSE(profile().enabled); },
         "Set Controls Enabled"},
        {"on while on refused", {}, {make<SetLiveControlEnabledCommand>(true)}, refused()},
        {"three universes one step",
         {},
         {make<SetLiveControlUniverseCommand>(quint16(3)), make<SetLiveControlUniverseCommand>(quint16(4)),
          make<SetLiveControlUniverseCommand>(quint16(5))},
         pushed(1),
         [] { EXPECT_EQ(profile().universe, 5); },
         "Set Control Universe"},
        {"same universe refused", {}, {make<SetLiveControlUniverseCommand>(quint16(0))}, refused()},
        {"two start addresses one step",
         {},
         {make<SetLiveControlStartAddressCommand>(quint16(20)), make<SetLiveControlStartAddressCommand>(quint16(504))},
         pushed(1),
         [] { EXPECT_EQ(profile().startAddress(), 504); },
         "Set Control Start Address"},
        // The last of eight channels would begin at 512, outside the frame.
        {"start address 505 refused", {}, {make<SetLiveControlStartAddressCommand>(quint16(505))}, refused()},
        {"same start address refused", {}, {make<SetLiveControlStartAddressCommand>(quint16(10))}, refused()},
        {"minimum",
         {},
         {make<SetLiveControlMinimumCommand>(quint8(2), qint16(-100))},
         pushed(),
         [] { EXPECT_EQ(profile().minimum(2), -100); },
         "Set Control Minimum"},
        {"unchanged minimum pushed", {}, {make<SetLiveControlMinimumCommand>(quint8(2), qint16(-32768))}, pushed()},
        {"maximum",
         {},
         {make<SetLiveControlMaximumCommand>(quint8(7), qint16(100))},
         pushed(),
         [] {
             EXPECT_EQ(profile().maximum(7), 100);
             // Setting one limit must leave the other at its starting value.
             EXPECT_EQ(profile().minimum(7), -32768);
         },
         "Set Control Maximum"},
        // An index past the template would write beyond its parameters.
        {"minimum of index 8 refused", {}, {make<SetLiveControlMinimumCommand>(quint8(8), qint16(1))}, refused()},
        {"maximum of index 255 refused", {}, {make<SetLiveControlMaximumCommand>(quint8(255), qint16(1))}, refused()},
        {"no profile", removed(liveControlProfileRef), {make<SetLiveControlEnabledCommand>(false)}, refused()},
        {"no profile for a limit",
         removed(liveControlProfileRef),
         {make<SetLiveControlMinimumCommand>(quint8(0), qint16(1))},
         refused()},
    });
}

// Changing the protocol also changes other fields: 0 clears the enabled flag, 3 puts the universe
// at 1 and 2 puts it at 0. The project starts on protocol 1, which is why 1 is the refused repeat.
TEST_F(LiveControlCommandsTest, Protocol)
{
    runRows({
        {"protocol 0 while enabled switches off",
         {},
         {make<SetLiveControlProfileProtocolCommand>(0u)},
         pushed(),
         [] {
             EXPECT_EQ(profile().protocol, 0u);
             EXPECT_FALSE(profile().enabled);
         },
         "Set Control Protocol"},
        {"protocol 0 while disabled",
         editProfile([](LiveControlProfile &p) { p.enabled = false; }),
         {make<SetLiveControlProfileProtocolCommand>(0u)},
         pushed(),
         [] { EXPECT_FALSE(profile().enabled); }},
        {"sACN sets universe 1",
         editProfile([](LiveControlProfile &p) { p.universe = 7; }),
         {make<SetLiveControlProfileProtocolCommand>(3u)},
         pushed(),
         [] {
             // The setup moved the universe to 7, so a 1 here can only come from the command.
             // Unlike protocol 0, this one leaves the profile enabled.
             EXPECT_EQ(profile().universe, 1);
             EXPECT_TRUE(profile().enabled);
         }},
        {"Art-Net sets universe 0",
         editProfile([](LiveControlProfile &p) { p.universe = 7; }),
         {make<SetLiveControlProfileProtocolCommand>(2u)},
         pushed(),
         [] { EXPECT_EQ(profile().universe, 0); }},
        {"same protocol refused", {}, {make<SetLiveControlProfileProtocolCommand>(1u)}, refused()},
        {"protocol 0 on 0 refused",
         editProfile([](LiveControlProfile &p) { p.protocol = 0; }),
         {make<SetLiveControlProfileProtocolCommand>(0u)},
         refused()},
        // The assignments stay, and the tracker with them.
        {"assignments kept",
         assignGroups({{0, 0}}),
         {make<SetLiveControlProfileProtocolCommand>(3u)},
         pushed(),
         [] {
             EXPECT_EQ(profile().channelGroup(0), 0u);
             // Group 0 is a real assignment and not the unassigned value, so the tracker must
             // still report bit 0 for it.
             EXPECT_EQ(LiveControlTracker::instance().groupControls(0), codes({0}));
         }},
    });
}

// A new template moves the start address down when its channels would run past the frame, creates
// or removes control values to match the parameter count, and clears all group and input
// assignments. Applying an identical template is still a step, because this command does not
// compare first.
TEST_F(LiveControlCommandsTest, Template)
{
    runRows({
        {"10 channels at 507 move to 502",
         [] {
             commitEdit([] {
                 auto *p = Archive::editObject(liveControlProfileRef).as<LiveControlProfile>();
                 // The two-channel template goes in before the address, since 507 has room for two
                 // channels (507 and 508) but not for the eight the project starts with.
                 p->setTemplate(profileTemplate(QStringLiteral("two"), 2));
                 p->setStartAddress(507);
                 // Runs after the template change and inside the same commit, so the control
                 // values are matched to the two-parameter profile before the command under test
                 // sees them.
                 syncLiveControlValues();
             });
         },
         {make<SetLiveControlProfileCommand>(profileTemplate(QStringLiteral("ten"), 10))},
         pushed(),
         [] {
             // Ten channels from 507 would end at 516. The last start that fits is 512 - 10 = 502,
             // which occupies 502 to 511.
             EXPECT_EQ(profile().startAddress(), 502);
             EXPECT_EQ(profile().name, QStringLiteral("ten"));
             EXPECT_TRUE(profile().enabled);
             // The extra parentheses keep the commas of the braced list from being read as macro
             // argument separators.
             EXPECT_EQ(controlValueIds(), (std::vector<quint32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
             EXPECT_EQ(controlValue(9).code, 9);
         },
         "Set Control Profile"},
        {"an empty template switches off",
         {},
         {make<SetLiveControlProfileCommand>(LiveControlProfileTemplate())},
         pushed(),
         [] {
             // With no parameters there is nothing to control, so the command clears the flag
             // itself and removes every control value.
             EXPECT_FALSE(profile().enabled);
             EXPECT_EQ(profile().parameterCount(), 0);
             EXPECT_TRUE(controlValueIds().empty());
         }},
        {"8 to 5 removes values 5 to 7",
         {},
         {make<SetLiveControlProfileCommand>(profileTemplate(QStringLiteral("five"), 5, 8, 20))},
         pushed(),
         [] {
             EXPECT_EQ(controlValueIds(), (std::vector<quint32>{0, 1, 2, 3, 4}));
             // This template numbers its codes from 20, so parameter 4 has 20 + 4 = 24. Values
             // that survive the shrink must therefore take on the new definition and not just stay
             // in place.
             EXPECT_EQ(controlValue(4).code, 24);
             EXPECT_EQ(controlValue(4).target, 1);
         }},
        {"and back recreates them",
         {},
         {make<SetLiveControlProfileCommand>(profileTemplate(QStringLiteral("five"), 5, 8, 20)),
          make<SetLiveControlProfileCommand>(profileTemplate(QStringLiteral("eight"), 8))},
         pushed(),
         [] {
             EXPECT_EQ(controlValueIds(), (std::vector<quint32>{0, 1, 2, 3, 4, 5, 6, 7}));
             // Value 7 was removed by the first command and created again by the second, with
             // codes counted from 0 once more.
             EXPECT_EQ(controlValue(7).code, 7);
         }},
        // Undo brings back the assignments (the snapshots compare every field).
        {"the template clears the assignments",
         [] {
             // Each helper only returns a function, so the trailing call is what commits the edit.
             // Without it the setup would do nothing and the checks for cleared assignments would
             // pass for the wrong reason.
             assignGroups({{0, 0}, {1, 1}})();
             assignInputs({{4, Hdmi1}})();
         },
         {make<SetLiveControlProfileCommand>(profileTemplate(QStringLiteral("other"), 8))},
         pushed(),
         [] {
             EXPECT_EQ(profile().channelsWithGroup(0), std::vector<int>{});
             EXPECT_EQ(profile().channelVideoInput(4), NoInput);
             // The group is held in the control value as well as in the profile, so clearing just
             // one of them would leave the two in conflict.
             EXPECT_EQ(controlValue(0).group, NoGroup);
             EXPECT_EQ(LiveControlTracker::instance().groupControls(0), 0u);
             EXPECT_EQ(LiveControlTracker::instance().videoInputControls(Hdmi1), 0u);
         }},
        {"the same template is pushed",
         {},
         {make<SetLiveControlProfileCommand>(profileTemplate(QStringLiteral("eight"), 8))},
         pushed()},
        {"16-bit parameters count two channels",
         {},
         {make<SetLiveControlProfileCommand>(profileTemplate(QStringLiteral("wide"), 255, 16))},
         pushed(),
         [] {
             // 510 channels from 2 end at the frame's end.
             EXPECT_EQ(profile().startAddress(), 2);
             // There is one value object per parameter and not per channel: 255 values for 510
             // channels.
             EXPECT_EQ(controlValueIds().size(), 255u);
         }},
        {"no profile",
         removed(liveControlProfileRef),
         {make<SetLiveControlProfileCommand>(LiveControlProfileTemplate())},
         refused()},
    });
}

// Templates come from files: one wider than the frame starts at channel 0, one that cannot begin
// inside it anywhere is refused; both are logged.
TEST_F(LiveControlCommandsTest, TemplatesWiderThanTheFrame)
{
    // Adds up to 513 channels: 255 parameters of two channels make 510, the narrow one takes
    // channel 510, and the last takes two from 511. The last one still begins inside the
    // 512-channel frame, which is why this template is accepted.
    LiveControlProfileTemplate wide = profileTemplate(QStringLiteral("513"), 255, 16);
    LiveControlDef narrow;
    narrow.code = 3;
    wide.addParameter(narrow);
    LiveControlDef last;
    last.code = 4;
    last.width = 16;
    wide.addParameter(last);
    {
        // Each block has its own capture, so a message logged by the first command cannot satisfy
        // the check of the second.
        testing_support::LogCapture log;
        std::unique_ptr<ArchiveCommand> command = std::make_unique<SetLiveControlProfileCommand>(wide);
        ASSERT_TRUE(executeCommand(command));
        EXPECT_EQ(profile().startAddress(), 0);
        EXPECT_EQ(profile().parameterCount(), 257);
        EXPECT_EQ(controlValueIds().size(), 257u);
        EXPECT_TRUE(log.contains("more than the DMX frame")) << log.text();
    }
    {
        testing_support::LogCapture log;
        std::unique_ptr<ArchiveCommand> command =
            std::make_unique<SetLiveControlProfileCommand>(profileTemplate(QStringLiteral("600"), 300, 16));
        // At two channels each, parameter 256 would begin at channel 512 even with a start address
        // of 0, so no start can bring all 300 inside the frame.
        EXPECT_FALSE(executeCommand(command));
        // A refused template leaves the profile from the block above in place, with its 255 + 2
        // parameters.
        EXPECT_EQ(profile().parameterCount(), 257);
        EXPECT_TRUE(log.contains("do not fit")) << log.text();
    }
}

// The rows tell two refusals apart. If the first listed parameter already has the requested group
// or input, the command is refused without a message. If it is a later one, as with {1, 0} when 0
// has the group, the refusal carries a message. Clearing with NoGroup is not held to this, since
// {0, 1, 2} passes although parameter 2 has no group to begin with.
TEST_F(LiveControlCommandsTest, Assignments)
{
    const quint32 groupA = a();
    const quint32 groupB = b();
    runRows({
        {"group",
         {},
         {make<SetLiveControlGroupCommand>(std::vector<unsigned int>{0, 2}, groupA)},
         pushed(),
         [groupA] {
             EXPECT_EQ(profile().channelsWithGroup(groupA), (std::vector<int>{0, 2}));
             EXPECT_EQ(controlValue(2).group, groupA);
             EXPECT_EQ(LiveControlTracker::instance().groupControls(groupA), codes({0, 2}));
         },
         "Set Control Group"},
        {"no indices refused", {}, {make<SetLiveControlGroupCommand>(std::vector<unsigned int>{}, groupA)}, refused()},
        {"the first parameter's group refused",
         assignGroups({{0, groupA}}),
         {make<SetLiveControlGroupCommand>(std::vector<unsigned int>{0, 1}, groupA)},
         refused()},
        {"operations the group has refused with the message",
         assignGroups({{0, groupA}}),
         {make<SetLiveControlGroupCommand>(std::vector<unsigned int>{1, 0}, groupA)},
         refused("Set Control Group", "Properties of the group are already assigned to a control.")},
        // An index past the template would reach beyond the assignment lists.
        {"index beyond the template refused",
         {},
         {make<SetLiveControlGroupCommand>(std::vector<unsigned int>{0, 8}, groupA)},
         refused()},
        {"index 4294967295 refused",
         {},
         {make<SetLiveControlGroupCommand>(std::vector<unsigned int>{0xFFFFFFFF}, groupA)},
         refused()},
        // Undo gives each parameter its own group back (compared in the snapshots).
        {"two previous groups",
         assignGroups({{0, groupA}, {1, groupB}}),
         {make<SetLiveControlGroupCommand>(std::vector<unsigned int>{0, 1, 2}, NoGroup)},
         pushed(),
         [groupA, groupB] {
             // Parameters 0 and 1 join the six that never had a group, which makes all eight.
             EXPECT_EQ(profile().channelsWithGroup(NoGroup).size(), 8u);
             EXPECT_EQ(LiveControlTracker::instance().groupControls(groupA), 0u);
             EXPECT_EQ(LiveControlTracker::instance().groupControls(groupB), 0u);
         }},
        {"video input",
         {},
         {make<SetLiveControlVideoInputCommand>(std::vector<unsigned int>{4, 5}, Hdmi1)},
         pushed(),
         [] {
             EXPECT_EQ(profile().channelsWithVideoInput(Hdmi1), (std::vector<int>{4, 5}));
             EXPECT_EQ(controlValue(5).videoInputKey, Hdmi1);
             EXPECT_EQ(LiveControlTracker::instance().videoInputControls(Hdmi1), codes({4, 5}));
         },
         "Set Control Video Input"},
        {"the first parameter's input refused",
         assignInputs({{4, Hdmi1}}),
         {make<SetLiveControlVideoInputCommand>(std::vector<unsigned int>{4}, Hdmi1)},
         refused()},
        {"operations the input has refused with the message",
         assignInputs({{4, Hdmi1}}),
         {make<SetLiveControlVideoInputCommand>(std::vector<unsigned int>{5, 4}, Hdmi1)},
         refused("Set Control Video Input", "Properties of the video input are already assigned to a control.")},
        {"input index beyond the template refused",
         {},
         {make<SetLiveControlVideoInputCommand>(std::vector<unsigned int>{12}, Hdmi1)},
         refused()},
        {"two previous inputs",
         assignInputs({{4, Hdmi1}, {5, Hdmi2}}),
         {make<SetLiveControlVideoInputCommand>(std::vector<unsigned int>{4, 5}, Sdi1)},
         pushed(),
         [] {
             // The two parameters came from different inputs, so the tracker has to drop a bit
             // from each old input as well as set both bits for the new one.
             EXPECT_EQ(LiveControlTracker::instance().videoInputControls(Sdi1), codes({4, 5}));
             EXPECT_EQ(LiveControlTracker::instance().videoInputControls(Hdmi1), 0u);
             EXPECT_EQ(LiveControlTracker::instance().videoInputControls(Hdmi2), 0u);
         }},
    });
}

// A step that did not commit leaves the tracker as the committed profile has it.
TEST_F(LiveControlCommandsTest, FailedStepsRebuildTheTracker)
{
    const quint32 groupA = a();
    const quint32 groupB = b();
    auto &tracker = LiveControlTracker::instance();

    runRow({"failed group redo",
            assignGroups({{0, groupA}}),
            {make<SetLiveControlGroupCommand>(std::vector<unsigned int>{2}, groupA)},
            failedRedo()});
    // Parameter 2 was never committed to the group, so the set is 1 and not 5.
    EXPECT_EQ(tracker.groupControls(groupA), codes({0}));

    runRow({"failed group undo",
            assignGroups({{0, groupA}}),
            {make<SetLiveControlGroupCommand>(std::vector<unsigned int>{2}, groupA)},
            failedUndo()});
    // A failed undo leaves the command's change committed, so parameter 2 stays in the group
    // beside 0.
    EXPECT_EQ(tracker.groupControls(groupA), codes({0, 2}));

    runRow({"failed template redo",
            assignGroups({{0, groupA}}),
            {make<SetLiveControlProfileCommand>(profileTemplate(QStringLiteral("five"), 5))},
            failedRedo()});
    // The template change would have cleared the assignments, but as it did not commit, parameter
    // 0 keeps its group in the tracker too.
    EXPECT_EQ(tracker.groupControls(groupA), codes({0}));

    // Whatever the tracker claimed before, the failed step leaves the committed state.
    const CommandFactory stale = [groupB](const InjectedFailure *failure) {
        // Puts in a bit that no committed assignment backs. It is done in the factory because a
        // setup edit would come before the rebuild in beforeCommands, which would wipe it.
        // Reverting just the command's own input bits would leave it behind, so only a full
        // rebuild removes it.
        LiveControlTracker::instance().addGroupControls(groupB, codes({7}));
        // Hands the injected failure on to the real factory, so that the wrapped command fails
        // just as in the other rows.
        return make<SetLiveControlVideoInputCommand>(std::vector<unsigned int>{4}, Hdmi1)(failure);
    };
    runRow({"failed input redo", {}, {stale}, failedRedo()});
    EXPECT_EQ(tracker.groupControls(groupB), 0u);
    EXPECT_EQ(tracker.videoInputControls(Hdmi1), 0u);
}

} // namespace live_control_commands_test
