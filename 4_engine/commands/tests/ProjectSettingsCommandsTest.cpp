/*
 * Checks the commands that change project-wide settings: seam and module switches, IP control,
 * stacking, failover, distribution units and general project properties. A command reads one
 * well-known object and is refused when that object is missing, when a value is out of range or,
 * with the exception of the button switch, when nothing would change. In the setups, edit and
 * removed return functions that do their work only when called, while committed reads the present
 * state for the checks. Some commands merge with the step before them, which the rows show by the
 * number of steps they expect. Commands that need consent are given counting checks, so that the
 * tests see when and how often they ask.
 */
#include "commands/DorskCommands.h"
#include "commands/FailoverCommands.h"
#include "commands/MirelModeCommands.h"
#include "commands/ProjectPropertyCommands.h"
#include "commands/StackingCommands.h"
#include "commands/tests/CommandHarness.h"
#include "commands/tests/SettingsProject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace project_settings_commands_test {

using namespace command_test;
using namespace settings_test;
using namespace std::chrono_literals;

// Replaces the harness's usual project with the settings project, which holds the objects that the
// references in these tests name.
class ProjectSettingsCommandsTest : public CommandHarnessTest
{
protected:
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override { return makeSettingsProject(); }
};

// --- Seam and module adjustment switches

MirelModeData mirel()
{
    // Returns a copy, so a check can go on using it whatever is committed later.
    return committed<MirelModeData>(mirelModeDataRef);
}

TEST_F(ProjectSettingsCommandsTest, MirelSwitches)
{
    // Only builds the setup; the seam correction is switched off when the row runs it.
    const auto seamOff =
        edit<MirelModeData>(mirelModeDataRef, [](MirelModeData &m) { m.seamCorrectionEnabled = false; });
    // The project starts with seam correction, module CMS and hidden adjustments on, and with fine
    // controls off. The undo text is the same for switching on and off. Switching fine controls on
    // and off again stays two steps, although the second brings back the first value.
    runRows({
        {"seam correction on",
         seamOff,
         {make<EnableSeamCorrectionCommand>(true)},
         pushed(),
         [] {
             // One copy serves all the expectations below, so they look at the same state.
             const MirelModeData m = mirel();
             EXPECT_TRUE(m.seamCorrectionEnabled);
             // The other switches and the selection mask stay.
             EXPECT_TRUE(m.moduleCmsEnabled);
             // Starts out true like the module CMS switch, so a command that rewrote the whole
             // object with plain values could be noticed here.
             EXPECT_TRUE(m.hideAdjustments);
             EXPECT_FALSE(m.fineControls);
             EXPECT_EQ(m.selectionMask, MirelModeData::AllSeams);
         },
         "Enable Seam Correction"},
        {"seam correction on while on refused", {}, {make<EnableSeamCorrectionCommand>(true)}, refused()},
        {"seam correction off keeps its text",
         {},
         {make<EnableSeamCorrectionCommand>(false)},
         pushed(),
         [] { EXPECT_FALSE(mirel().seamCorrectionEnabled); },
         "Enable Seam Correction"},
        {"module CMS off",
         {},
         {make<EnableModuleCMSCommand>(false)},
         pushed(),
         [] { EXPECT_FALSE(mirel().moduleCmsEnabled); },
         "Enable Module CMS"},
        {"adjustments shown",
         {},
         {make<HideAdjustmentsCommand>(false)},
         pushed(),
         [] { EXPECT_FALSE(mirel().hideAdjustments); },
         "Hide Adjustments"},
        {"fine controls on and off are two steps",
         {},
         {make<MirelFineControlsCommand>(true), make<MirelFineControlsCommand>(false)},
         pushed(2),
         [] { EXPECT_FALSE(mirel().fineControls); },
         "Toggle MIREL Fine Controls"},
        {"no switches object", removed(mirelModeDataRef), {make<MirelFineControlsCommand>(true)}, refused()},
    });
}

// --- IP control and stacking

StackingProperties stacking()
{
    // A copy of the committed stacking settings, read afresh on each call.
    return committed<StackingProperties>(stackingPropertiesRef);
}

TEST_F(ProjectSettingsCommandsTest, IpControlAndStacking)
{
    // Makes a setup that puts the project into the given mode. The mode is captured by value
    // because the setup runs after this lambda has returned.
    const auto asMode = [](StackingMode mode) {
        return edit<StackingProperties>(stackingPropertiesRef, [mode](StackingProperties &s) { s.mode = mode; });
    };
    // The project starts with IP control off, stacking disabled and stack id 0, so asking for
    // those values is refused. Stack ids use the full range from 0 to 255. Names are compared with
    // regard to case, so "stage left" replaces "Stage Left". Stack groups can be switched only by
    // a leader: a member and a project with stacking disabled are both refused, and so is a leader
    // asking for the state the group already has.
    runRows({
        {"IP control on",
         {},
         {make<SetIpControlEnabledCommand>(true)},
         pushed(),
         [] { EXPECT_TRUE(committed<IpControlProfile>(ipControlProfileRef).enabled); },
         "Set IP Controls Enabled"},
        {"IP control off while off refused", {}, {make<SetIpControlEnabledCommand>(false)}, refused()},
        {"leader",
         {},
         {make<SetStackingModeCommand>(StackingMode::Leader)},
         pushed(),
         [] { EXPECT_EQ(stacking().mode, StackingMode::Leader); },
         "Set Stacking Mode"},
        {"same mode refused", {}, {make<SetStackingModeCommand>(StackingMode::Disabled)}, refused()},
        {"stack id 255",
         {},
         {make<SetStackIdCommand>(static_cast<unsigned char>(255))},
         pushed(),
         [] { EXPECT_EQ(stacking().stackingId, 255); },
         "Set Stacking ID"},
        {"stack id 0 back from 200",
         edit<StackingProperties>(stackingPropertiesRef, [](StackingProperties &s) { s.stackingId = 200; }),
         {make<SetStackIdCommand>(static_cast<unsigned char>(0))},
         pushed(),
         [] { EXPECT_EQ(stacking().stackingId, 0); }},
        {"same stack id refused", {}, {make<SetStackIdCommand>(static_cast<unsigned char>(0))}, refused()},
        {"name",
         {},
         {make<SetStackingNameCommand>(QStringLiteral("Stage Left"))},
         pushed(),
         [] { EXPECT_EQ(stacking().stackingName, QStringLiteral("Stage Left")); },
         "Set Stacking Name"},
        {"same name refused",
         edit<StackingProperties>(stackingPropertiesRef,
                                  [](StackingProperties &s) { s.stackingName = QStringLiteral("Stage Left"); }),
         {make<SetStackingNameCommand>(QStringLiteral("Stage Left"))},
         refused()},
        {"name differing in case changes",
         edit<StackingProperties>(stackingPropertiesRef,
                                  [](StackingProperties &s) { s.stackingName = QStringLiteral("Stage Left"); }),
         {make<SetStackingNameCommand>(QStringLiteral("stage left"))},
         pushed(),
         [] { EXPECT_EQ(stacking().stackingName, QStringLiteral("stage left")); }},
        {"stack group as leader",
         asMode(StackingMode::Leader),
         {make<SetStackGroupEnabledCommand>(StackGroup::Camera, true)},
         pushed(),
         [] { EXPECT_TRUE(stacking().isStackGroupEnabled(int(StackGroup::Camera))); },
         "Set Stack Group Enabled"},
        {"stack group off as leader",
         [asMode] {
             // The second pair of parentheses runs the setup that asMode returns; without it the
             // mode would stay as it was.
             asMode(StackingMode::Leader)();
             // Freeze is the one enabled group here. Switching it off has to leave enabledGroups
             // empty, not merely make the query answer false.
             edit<StackingProperties>(stackingPropertiesRef, [](StackingProperties &s) {
                 s.setStackGroupEnabled(int(StackGroup::Freeze), true);
             })();
         },
         {make<SetStackGroupEnabledCommand>(StackGroup::Freeze, false)},
         pushed(),
         [] { EXPECT_TRUE(stacking().enabledGroups.empty()); }},
        {"stack group as member refused",
         asMode(StackingMode::Member),
         {make<SetStackGroupEnabledCommand>(StackGroup::Camera, true)},
         refused()},
        {"stack group while disabled refused",
         {},
         {make<SetStackGroupEnabledCommand>(StackGroup::Camera, true)},
         refused()},
        {"unchanged stack group refused",
         asMode(StackingMode::Leader),
         {make<SetStackGroupEnabledCommand>(StackGroup::Camera, false)},
         refused()},
        {"no stacking object",
         removed(stackingPropertiesRef),
         {make<SetStackIdCommand>(static_cast<unsigned char>(3))},
         refused()},
    });
}

// --- Failover

FailoverProperties failover()
{
    // A copy of the committed failover settings, so a check can compare several fields of one
    // state.
    return committed<FailoverProperties>(failoverPropertiesRef);
}

// A check that counts its calls and answers as told.
struct RecordingCheck
{
    // Shared, because the function is copied on its way into the command: all copies count into
    // the same number, which the test can still read.
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    // Copied by function(), so it has to be set before function() is called.
    bool answer = true;

    std::function<bool()> function() const
    {
        // Captures copies of the members and not this object, so the returned function may outlive
        // it.
        return [calls = calls, answer = answer] {
            ++*calls;
            return answer;
        };
    }
};

// Makes a setup with failover on. A given number adds a partner in the backup role that was last
// heard that many seconds ago; without a number the network state is left alone.
std::function<void()> failoverOnWithPartner(std::optional<quint32> absenceSeconds)
{
    return [absenceSeconds] {
        edit<FailoverProperties>(failoverPropertiesRef, [](FailoverProperties &f) { f.enabled = true; })();
        // Asks whether a number was given, not whether it differs from zero: 0 seconds still sets
        // up a partner, one that was heard just now.
        if (absenceSeconds)
            edit<FailoverNetworkState>(failoverNetworkStateRef, [absenceSeconds](FailoverNetworkState &state) {
                state.setPartnerRole(FailoverRole::Backup);
                state.setPartnerAbsenceDuration(*absenceSeconds);
            })();
    };
}

TEST_F(ProjectSettingsCommandsTest, FailoverCheckIsAskedOnlyWhileThePartnerIsPresent)
{
    // One situation for the failover switch, with the reply the check would give and how often it
    // should be asked.
    struct Case
    {
        std::string name;
        std::function<void()> setup;
        bool enable;
        // Rows that expect no question reply false, so a question asked by mistake could not pass
        // for consent.
        bool answer;
        int calls;
        Outcome outcome;
    };
    // The question comes only when failover is being switched off and the partner was heard 0
    // seconds ago. At 1 second the partner already counts as absent, and the command goes through
    // without asking. Switching on does not ask: it is pushed from off, and refused when failover
    // is on already.
    const std::vector<Case> cases = {
        {"off, partner heard 0 s ago, agreed", failoverOnWithPartner(0), false, true, 1, pushed()},
        {"off, partner heard 0 s ago, declined", failoverOnWithPartner(0), false, false, 1, refused()},
        {"off, partner heard 1 s ago", failoverOnWithPartner(1), false, false, 0, pushed()},
        {"off, no partner", failoverOnWithPartner(std::nullopt), false, false, 0, pushed()},
        {"off, no network state",
         [] {
             // Failover is switched on first and the network state removed afterwards. Both
             // helpers return functions, hence the calls at the end.
             failoverOnWithPartner(std::nullopt)();
             removed(failoverNetworkStateRef)();
         },
         false, false, 0, pushed()},
        {"on", failoverOnWithPartner(std::nullopt), false, false, 0, pushed()},
        {"on with a partner present", failoverOnWithPartner(0), true, false, 0, refused()},
        {"on from off", {}, true, false, 0, pushed()},
    };
    // Run one at a time instead of as a table, so that the number of questions can be compared
    // after each case.
    for (const Case &c : cases) {
        // A new check for each case starts its count at 0.
        RecordingCheck check;
        // Has to come before function(), which copies the reply.
        check.answer = c.answer;
        runRow({c.name, c.setup, {make<SetFailoverEnabled>(c.enable, check.function())}, c.outcome});
        EXPECT_EQ(*check.calls, c.calls) << c.name;
    }
    // No check at all refuses what it would have asked, silently.
    runRow({"empty check",
            failoverOnWithPartner(0),
            {make<SetFailoverEnabled>(false, std::function<bool()>())},
            refused()});
}

TEST_F(ProjectSettingsCommandsTest, FailoverSettings)
{
    // The project starts as primary, with the partner-fail mode on and both timeouts at 1 second.
    // Mode values run from 0 to 3, so 4 is refused. Timeouts of the same kind merge: 5, 6 and 7
    // seconds make one step. Partner and video timeouts share their undo text but not their steps,
    // so two video timeouts followed by a partner timeout make two.
    runRows({
        {"backup",
         {},
         {make<SetFailoverRole>(FailoverRole::Backup)},
         pushed(),
         [] { EXPECT_EQ(failover().role, FailoverRole::Backup); },
         "Set Failover Role"},
        {"same role refused", {}, {make<SetFailoverRole>(FailoverRole::Primary)}, refused()},
        {"mode on",
         {},
         {make<SetFailoverModeEnabled>(FailoverMode::PreferPrimary, true)},
         pushed(),
         [] { EXPECT_TRUE(failover().mode(FailoverMode::PreferPrimary)); },
         "Set Failover Mode Enabled"},
        {"mode at its value refused", {}, {make<SetFailoverModeEnabled>(FailoverMode::OnPartnerFail, true)}, refused()},
        {"mode beyond the four refused", {}, {make<SetFailoverModeEnabled>(FailoverMode(4), true)}, refused()},
        {"timeouts 5, 6, 7 one step",
         {},
         {make<SetFailoverPartnerTimeout>(5s), make<SetFailoverPartnerTimeout>(6s),
          make<SetFailoverPartnerTimeout>(7s)},
         pushed(1),
         [] {
             // The merged step ends at the last value given.
             EXPECT_EQ(failover().partnerTimeout, 7);
             // The video timeout is a separate field and keeps its starting value.
             EXPECT_EQ(failover().partnerVideoTimeout, 1);
         },
         "Set Failover Partner Timeout"},
        {"video timeouts merge apart from partner timeouts",
         {},
         {make<SetFailoverPartnerVideoTimeout>(5s), make<SetFailoverPartnerVideoTimeout>(3600s),
          make<SetFailoverPartnerTimeout>(9s)},
         pushed(2),
         [] { EXPECT_EQ(failover().partnerVideoTimeout, 3600); },
         "Set Failover Partner Timeout"},
        {"same timeout refused", {}, {make<SetFailoverPartnerTimeout>(1s)}, refused()},
        {"timeout 65535",
         {},
         {make<SetFailoverPartnerTimeout>(65535s)},
         pushed(),
         [] { EXPECT_EQ(failover().partnerTimeout, 65535); }},
        // 65536 s would be stored as 0.
        {"timeout 65536 refused", {}, {make<SetFailoverPartnerTimeout>(65536s)}, refused()},
        {"negative timeout refused", {}, {make<SetFailoverPartnerVideoTimeout>(-1s)}, refused()},
        {"no failover object",
         removed(failoverPropertiesRef),
         {make<SetFailoverRole>(FailoverRole::Backup)},
         refused()},
    });
}

TEST_F(ProjectSettingsCommandsTest, FailoverReset)
{
    // The reset is refused when every setting is at its default; a single differing timeout is
    // enough for it to go through.
    runRows({
        {"reset refused at defaults", {}, {make<ResetFailoverToDefaultsCommand>()}, refused()},
        {"reset",
         edit<FailoverProperties>(failoverPropertiesRef,
                                  [](FailoverProperties &f) {
                                      // Moves four settings of different kinds away from their
                                      // defaults, so that the check can see each of them come
                                      // back.
                                      f.enabled = true;
                                      f.role = FailoverRole::Backup;
                                      f.setMode(FailoverMode::OnButtonPress, false);
                                      f.partnerVideoTimeout = 30;
                                  }),
         {make<ResetFailoverToDefaultsCommand>()},
         pushed(),
         [] {
             const FailoverProperties f = failover();
             EXPECT_FALSE(f.enabled);
             EXPECT_EQ(f.role, FailoverRole::Primary);
             // This mode is on by default, so the reset has to switch it on again and not just
             // clear everything.
             EXPECT_TRUE(f.mode(FailoverMode::OnButtonPress));
             EXPECT_EQ(f.partnerVideoTimeout, 1);
         },
         "Reset Failover Properties To Default"},
        {"reset of one timeout",
         edit<FailoverProperties>(failoverPropertiesRef, [](FailoverProperties &f) { f.partnerTimeout = 2; }),
         {make<ResetFailoverToDefaultsCommand>()},
         pushed()},
    });
}

TEST_F(ProjectSettingsCommandsTest, FailoverResetUndoGivesBackTheVeryObject)
{
    // The reset needs something to change, or it would be refused.
    edit<FailoverProperties>(failoverPropertiesRef, [](FailoverProperties &f) { f.enabled = true; })();
    // Holding the old object keeps it alive, so its address can't be reused by a new one and the
    // comparisons of identity below mean what they say.
    const Archive::ConstObjectPtr before = Archive::getObject(failoverPropertiesRef);
    std::unique_ptr<ArchiveCommand> command = std::make_unique<ResetFailoverToDefaultsCommand>();
    ASSERT_TRUE(executeCommand(command));
    EXPECT_FALSE(failover().enabled);
    harness.stack().undo();
    // Compares the objects themselves, not their content: the undo puts the earlier object back
    // rather than an equal copy.
    EXPECT_EQ(Archive::getObject(failoverPropertiesRef).shared(), before.shared());
    harness.stack().redo();
    EXPECT_FALSE(failover().enabled);
    // A second round shows that the redo did not lose the earlier object.
    harness.stack().undo();
    EXPECT_EQ(Archive::getObject(failoverPropertiesRef).shared(), before.shared());
}

// --- Distribution units

std::optional<DorskProperties> unit(quint32 output, quint32 index)
{
    // Empty when the position has no record, which the tests keep apart from a record full of
    // defaults.
    return committed<DorskConfiguration>(dorskConfigurationRef).properties({output, index});
}

// Makes a setup that writes a whole record at the position: defaults first, then the given change.
// A record already there is replaced, not adjusted. Position and change are captured by value
// because the setup runs later.
std::function<void()> unitRecord(DorskPosition position, std::function<void(DorskProperties &)> change)
{
    return edit<DorskConfiguration>(dorskConfigurationRef, [position, change](DorskConfiguration &configuration) {
        DorskProperties record;
        change(record);
        configuration.setProperties(position, record);
    });
}

using Positions = SetDorskPropertiesCommand::Positions;

TEST_F(ProjectSettingsCommandsTest, DistributionUnits)
{
    // Two units at chain places 0 and 1 of output 0. Most rows use this selection.
    const Positions two{{0, 0}, {0, 1}};
    // Units that already have the value are left out, and the command is refused when none remain.
    // Two steps merge only when the same units really change in both: 50 and then 40 on the same
    // pair is one step, while changing one unit first and both afterwards is two. Brightness and
    // timeouts go up to 255, as do both parts of a position.
    runRows({
        // Unit (0, 0) has 100 already; (0, 1) has no record and gets a whole new one.
        {"brightness 100 creates the missing record",
         unitRecord({0, 0}, [](DorskProperties &) {}),
         {make<SetDorskScreenBrightnessCommand>(two, 100u)},
         pushed(),
         [] {
             const std::optional<DorskProperties> created = unit(0, 1);
             // The record must exist before it is dereferenced below.
             ASSERT_TRUE(created);
             // 100 is also the default brightness, so the new record equals a default one. A
             // missing record still counts as a change, even when the value asked for is the
             // default.
             EXPECT_EQ(*created, DorskProperties());
             // The defaults are spelled out as well, because the comparison above would hold for
             // any defaults.
             EXPECT_EQ(created->name, QString());
             EXPECT_EQ(created->screenBrightness, 100);
             EXPECT_EQ(created->showIdTimeout, 1);
             EXPECT_EQ(created->blackoutTimeout, 0);
             EXPECT_FALSE(created->linkLedBlackout);
         },
         "Set Distribution Unit Screen Brightness"},
        {"brightness on units that have it refused",
         [] {
             // Both units now have real records with brightness 100. That is the difference from
             // the row before, where one record was missing and the same command went through.
             unitRecord({0, 0}, [](DorskProperties &) {})();
             unitRecord({0, 1}, [](DorskProperties &) {})();
         },
         {make<SetDorskScreenBrightnessCommand>(two, 100u)},
         refused()},
        {"two brightness steps over the same units merge",
         {},
         {make<SetDorskScreenBrightnessCommand>(two, 50u), make<SetDorskScreenBrightnessCommand>(two, 40u)},
         pushed(1),
         [] { EXPECT_EQ(unit(0, 1)->screenBrightness, 40); }},
        {"other units do not merge",
         {},
         {make<SetDorskScreenBrightnessCommand>(two, 50u),
          make<SetDorskScreenBrightnessCommand>(Positions{{0, 0}, {1, 0}}, 40u)},
         pushed(2)},
        // Only (0, 1) needs the second change, as in the first: the same units changed, one step.
        {"the units that change decide the merge",
         unitRecord({0, 0}, [](DorskProperties &r) { r.screenBrightness = 40; }),
         {make<SetDorskScreenBrightnessCommand>(Positions{{0, 1}}, 50u),
          make<SetDorskScreenBrightnessCommand>(two, 40u)},
         pushed(1)},
        // The first changes only (0, 1), the second both: two steps.
        {"a different subset of the same selection does not merge",
         unitRecord({0, 0}, [](DorskProperties &r) { r.screenBrightness = 40; }),
         {make<SetDorskScreenBrightnessCommand>(two, 40u), make<SetDorskScreenBrightnessCommand>(two, 50u)},
         pushed(2)},
        {"brightness 256 refused", {}, {make<SetDorskScreenBrightnessCommand>(two, 256u)}, refused()},
        {"brightness 255",
         {},
         {make<SetDorskScreenBrightnessCommand>(two, 255u)},
         pushed(),
         [] { EXPECT_EQ(unit(0, 0)->screenBrightness, 255); }},
        {"name",
         {},
         {make<SetDorskNameCommand>(two, QStringLiteral("FOH"))},
         pushed(),
         [] { EXPECT_EQ(unit(0, 1)->name, QStringLiteral("FOH")); },
         "Set Distribution Unit Name"},
        {"name the units carry refused",
         [] {
             // Both records carry the name already, so no unit is left to change.
             unitRecord({0, 0}, [](DorskProperties &r) { r.name = QStringLiteral("FOH"); })();
             unitRecord({0, 1}, [](DorskProperties &r) { r.name = QStringLiteral("FOH"); })();
         },
         {make<SetDorskNameCommand>(two, QStringLiteral("FOH"))},
         refused()},
        {"show ID timeout",
         {},
         {make<SetDorskShowIdTimeoutCommand>(two, 15u)},
         pushed(),
         [] { EXPECT_EQ(unit(0, 0)->showIdTimeout, 15); },
         "Set Distribution Unit Show ID Timeout"},
        {"show ID timeout 300 refused", {}, {make<SetDorskShowIdTimeoutCommand>(two, 300u)}, refused()},
        {"blackout timeout",
         {},
         {make<SetDorskBlackoutTimeoutCommand>(Positions{{3, 2}}, 5u)},
         pushed(),
         [] {
             EXPECT_EQ(unit(3, 2)->blackoutTimeout, 5);
             // Reaching chain place 2 must not create records for the places before it.
             EXPECT_FALSE(unit(3, 1));
         },
         "Set Distribution Unit Blackout Timeout"},
        {"blackout timeout 256 refused", {}, {make<SetDorskBlackoutTimeoutCommand>(two, 256u)}, refused()},
        {"LED blackout",
         {},
         {make<SetDorskLinkLedBlackoutCommand>(two, true)},
         pushed(),
         [] { EXPECT_TRUE(unit(0, 1)->linkLedBlackout); },
         "Set Distribution Unit LED Blackout Linked To Screen"},
        {"position 255", {}, {make<SetDorskNameCommand>(Positions{{255, 255}}, QStringLiteral("far"))}, pushed()},
        // The configuration would grow its lists to reach the position.
        {"output 256 refused",
         {},
         {make<SetDorskNameCommand>(Positions{{0, 0}, {256, 0}}, QStringLiteral("x"))},
         refused()},
        {"chain place 4294967295 refused",
         {},
         {make<SetDorskNameCommand>(Positions{{0, 0xFFFFFFFF}}, QStringLiteral("x"))},
         refused()},
        {"no units", {}, {make<SetDorskNameCommand>(Positions{}, QStringLiteral("x"))}, refused()},
        {"no configuration",
         removed(dorskConfigurationRef),
         {make<SetDorskNameCommand>(two, QStringLiteral("x"))},
         refused()},
    });
}

// Undo after a redo that created records leaves those positions without records.
TEST_F(ProjectSettingsCommandsTest, DistributionUnitUndoClearsCreatedRecords)
{
    // No setup gives this unit a record, so the command has to create one.
    std::unique_ptr<ArchiveCommand> command = std::make_unique<SetDorskScreenBrightnessCommand>(Positions{{0, 1}}, 60u);
    ASSERT_TRUE(executeCommand(command));
    EXPECT_EQ(unit(0, 1)->screenBrightness, 60);
    harness.stack().undo();
    // The undo takes the record away entirely instead of leaving one with defaults.
    EXPECT_FALSE(unit(0, 1));
    // Chain place 0 comes before the changed unit and must not have gained a record on the way.
    EXPECT_FALSE(unit(0, 0));
}

// --- Project properties

ProjectProperties properties()
{
    // A copy of the committed project properties, read afresh on each call.
    return committed<ProjectProperties>(projectPropertiesRef);
}

struct RecordingLoopsCheck
{
    // Shared for the same reason as the counter in RecordingCheck: copies of the function must
    // write into the list that the test reads.
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
    bool answer = true;

    std::function<bool(unsigned int, unsigned int, const QString &)> function() const
    {
        return [calls = calls, answer = answer](unsigned int from, unsigned int to, const QString &text) {
            // A change from 0 to 6 is noted as "0 -> 6 " followed by the text passed in.
            calls->push_back(std::to_string(from) + " -> " + std::to_string(to) + " " + text.toStdString());
            return answer;
        };
    }
};

TEST_F(ProjectSettingsCommandsTest, ProjectProperties)
{
    // NaN compares unequal to everything, itself included, so a plain check for an unchanged value
    // would not stop it.
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    // Makes a setup that stores the fade time directly in tenths of a second: 255 stands for 25.5
    // s.
    const auto fade = [](quint8 tenths) {
        return edit<ProjectProperties>(projectPropertiesRef,
                                       [tenths](ProjectProperties &p) { p.blackoutFadeTime = tenths; });
    };
    // The button switch is pushed even when nothing changes, unlike the other settings here. The
    // fade time is given in seconds and stored in rounded tenths: 0.25 s is 2.5 tenths and becomes
    // 3, while 0.2 s gives the 2 already stored and is refused. The largest value that fits is
    // 25.5 s, or 255 tenths. An empty freeze frame is a value of its own and takes the place of
    // frame 4.
    runRows({
        {"buttons unchanged pushed",
         {},
         {make<SetButtonsEnabledCommand>(true)},
         pushed(),
         [] { EXPECT_TRUE(properties().buttonsEnabled); },
         "Set Buttons Enabled"},
        {"buttons off",
         {},
         {make<SetButtonsEnabledCommand>(false)},
         pushed(),
         [] { EXPECT_FALSE(properties().buttonsEnabled); }},
        {"freeze behaviour",
         {},
         {make<SetFreezeButtonBehaviourCommand>(ProjectProperties::FreezeButtonBehaviour(2))},
         pushed(),
         [] { EXPECT_EQ(properties().freezeButtonBehaviour, ProjectProperties::FreezeButtonBehaviour(2)); },
         "Set Freeze Button Behaviour"},
        {"freeze frame emptied",
         edit<ProjectProperties>(projectPropertiesRef, [](ProjectProperties &p) { p.freezeButtonFrame = 4; }),
         {make<SetFreezeButtonFrameCommand>(std::optional<unsigned int>())},
         pushed(),
         [] { EXPECT_FALSE(properties().freezeButtonFrame); },
         "Set Freeze Button Frame"},
        {"freeze frame set",
         {},
         {make<SetFreezeButtonFrameCommand>(std::optional<unsigned int>(3))},
         pushed(),
         [] { EXPECT_EQ(properties().freezeButtonFrame, std::optional<quint32>(3)); }},
        {"fade 0.25 on 2 stores 3",
         {},
         {make<SetBlackoutFadeTimeCommand>(0.25f)},
         pushed(),
         [] { EXPECT_EQ(properties().blackoutFadeTime, 3); },
         "Set Blackout Fade Time"},
        {"fade 0.2 on 2 refused", {}, {make<SetBlackoutFadeTimeCommand>(0.2f)}, refused()},
        {"fade 25.5",
         {},
         {make<SetBlackoutFadeTimeCommand>(25.5f)},
         pushed(),
         [] { EXPECT_EQ(properties().blackoutFadeTime, 255); }},
        {"fade 0 from 25.5",
         fade(255),
         {make<SetBlackoutFadeTimeCommand>(0.0f)},
         pushed(),
         [] { EXPECT_EQ(properties().blackoutFadeTime, 0); }},
        // 25.6 s would be stored as 0 tenths; NaN would reach an undefined conversion.
        {"fade 25.6 refused", {}, {make<SetBlackoutFadeTimeCommand>(25.6f)}, refused()},
        {"fade -0.1 refused", {}, {make<SetBlackoutFadeTimeCommand>(-0.1f)}, refused()},
        {"fade NaN refused", {}, {make<SetBlackoutFadeTimeCommand>(NaN)}, refused()},
        {"fade infinite refused",
         {},
         {make<SetBlackoutFadeTimeCommand>(std::numeric_limits<float>::infinity())},
         refused()},
        {"no project properties", removed(projectPropertiesRef), {make<SetButtonsEnabledCommand>(true)}, refused()},
        {"no project properties for the fade",
         removed(projectPropertiesRef),
         {make<SetBlackoutFadeTimeCommand>(1.0f)},
         refused()},
    });
}

TEST_F(ProjectSettingsCommandsTest, RedundantLoops)
{
    {
        // Each block has its own check, so the questions of one case don't show up in the next.
        RecordingLoopsCheck check;
        // The value is a set of bits: loops 1 and 2 give 2 + 4 = 6.
        runRow({"loops 1 and 2",
                {},
                {make<SetRedundantNetworkLoopsCommand>(6u, check.function())},
                pushed(),
                [] { EXPECT_EQ(properties().redundantNetworkLoops, 6u); },
                "Set Redundant Network Loops"});
        // Comparing the whole list also shows that the question was asked just once, with the old
        // value, the new value and the undo text.
        EXPECT_EQ(*check.calls, std::vector<std::string>{"0 -> 6 Set Redundant Network Loops"});
    }
    {
        RecordingLoopsCheck check;
        // Set before function() copies the reply.
        check.answer = false;
        runRow({"declined", {}, {make<SetRedundantNetworkLoopsCommand>(6u, check.function())}, refused()});
        // The question was asked, and the refusal follows from the reply.
        EXPECT_EQ(check.calls->size(), 1u);
    }
    {
        RecordingLoopsCheck check;
        // The value is 6 already, so the command is refused before the check comes into play.
        runRow(
            {"loops unchanged never ask",
             edit<ProjectProperties>(projectPropertiesRef, [](ProjectProperties &p) { p.redundantNetworkLoops = 6; }),
             {make<SetRedundantNetworkLoopsCommand>(6u, check.function())},
             refused()});
        EXPECT_TRUE(check.calls->empty());
    }
    // Loop value 1 differs from the stored 0, so consent is needed. Without a function to ask, the
    // command is refused; calling an empty std::function would throw.
    runRow({"empty check",
            {},
            {make<SetRedundantNetworkLoopsCommand>(1u, SetRedundantNetworkLoopsCommand::Check())},
            refused()});
}

} // namespace project_settings_commands_test
