/*
 * Checks the control profile model against project objects edited by commits, reading back its
 * values, flags, announced changes and undo commands. The fixture puts the objects into the
 * project, edit() changes one of them, and loadedModel() builds a model whose followers hand each
 * object change to the matching handler. A setValue() goes the other way: a command edits the
 * object and a follower brings the new value back. Tests build the model before an edit to check
 * the handlers, or after it to check load().
 */
#include "property_models/LiveControlProfilePropertyModel.h"

#include "property_models/tests/LiveControlTesting.h"
#include "property_models/tests/PropertyModelTesting.h"

#include "appengine/notifications/NotificationController.h"
#include "commands/tests/CommandHarness.h"
#include "live_control_templates/LiveControlLibrary.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/IpControlProfile.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlState.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/StackingCommunicationState.h"
#include "zentavo_objects/StackingMemberState.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "os/threads/Clock.h"

#include <QAction>

#include <gtest/gtest.h>

namespace property_model_test {
namespace {

using command_test::commitEdit;
using ControlModel = LiveControlProfilePropertyModel;

class LiveControlProfilePropertyModelTest : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        live_control_test::addLiveControlObjects(project());
        definition.features = 0x200 | 0x800 | 0x1000;
    }
    // The followers hang on the project's database, so they go before it.
    void TearDown() override
    {
        followers.clear();
        model.reset();
        CommandHarnessTest::TearDown();
    }

    // A model of the definition, loaded and following the seven objects; it replaces the one made
    // before.
    ControlModel &loadedModel(bool variant = false)
    {
        // The old followers hold a raw pointer to the old model, so they are cleared before the
        // assignment below destroys it.
        followers.clear();
        model = std::make_unique<ControlModel>(variant, &definition, nullptr);
        ControlModel *raw = model.get();
        const std::pair<Archive::ObjectRef, void (ControlModel::*)(const Archive::ObjectChangeSignal &)> handlers[] = {
            {ipControlProfileRef, &ControlModel::ipControlProfileChanged},
            {liveControlProfileRef, &ControlModel::liveControlProfileChanged},
            {liveControlStateRef, &ControlModel::liveControlStateChanged},
            {stackingPropertiesRef, &ControlModel::stackingPropertiesChanged},
            {stackingMemberStateRef, &ControlModel::stackingMemberStateChanged},
            {stackingCommunicationStateRef, &ControlModel::stackingCommunicationStateChanged},
            {projectPropertiesRef, &ControlModel::projectPropertiesChanged},
        };
        // The init capture copies the member pointer into the lambda: before C++20 a structured
        // binding cannot be captured by its plain name, and the table is gone once the function
        // returns.
        for (const auto &[ref, handler] : handlers) {
            followers.push_back(std::make_unique<ObjectFollower>(
                ref, [raw, handler = handler](const Archive::ObjectChangeSignal &change) { (raw->*handler)(change); }));
        }
        model->load();
        return *model;
    }

    // Runs the change in a commit of its own. The reference must name an existing object of the
    // given class, because the result of the cast is dereferenced at once.
    template<class Object> static void edit(const Archive::ObjectRef &ref, const std::function<void(Object &)> &change)
    {
        commitEdit([&] { change(*Archive::editObject(ref).as<Object>()); });
    }

    // Sets the stack up in three commits. The fixed leader name and serial give the line "Lead
    // (S0) - Leader" in the member text. The map goes from serial to name and replaces all earlier
    // members; errorFlags keeps its old value, so tests set it separately.
    static void setStacking(StackingMode mode, bool joined, std::map<QString, QString> members)
    {
        edit<StackingProperties>(stackingPropertiesRef, [&](StackingProperties &p) { p.mode = mode; });
        edit<StackingMemberState>(stackingMemberStateRef, [&](StackingMemberState &s) {
            s.joinedLeader = joined;
            s.leaderName = QStringLiteral("Lead");
            s.leaderSerial = QStringLiteral("S0");
        });
        edit<StackingCommunicationState>(stackingCommunicationStateRef,
                                         [&](StackingCommunicationState &s) { s.values = members; });
    }

    // Models get the address of the definition, so it is declared first and destroyed last;
    // members go in reverse order, the followers before the model.
    VarroPlatformDefinition definition;
    std::unique_ptr<ControlModel> model;
    std::vector<std::unique_ptr<ObjectFollower>> followers;
};

TEST_F(LiveControlProfilePropertyModelTest, BeforeAnyLoadAndAfterLoad)
{
    ControlModel fresh(false, &definition, nullptr);
    // Protocol starts as -1, a number that none of the protocol cases uses, so a model that is not
    // loaded differs from one with protocol 0.
    EXPECT_EQ(text(fresh.value(ControlModel::Protocol)), "-1");
    for (int id :
         {int(ControlModel::Profile), int(ControlModel::ChannelCount), int(ControlModel::StartAddress), 8, 12, 13, 30})
        EXPECT_EQ(text(fresh.value(id)), "-") << id;
    EXPECT_EQ(fresh.flags(ControlModel::LiveEnabled), AbstractPropertyModel::Flags(2));
    // 10 is 2 + 8, the bits 1 and 3, which match the numbers 1 for DMX and 3 for sACN in the
    // summary cases of the next test.
    EXPECT_EQ(text(fresh.value(ControlModel::AvailableProtocols)), "10") << "DMX and sACN";
    EXPECT_EQ(fresh.title().toStdString(), "Control");
    ASSERT_NE(fresh.action(0), nullptr);
    EXPECT_EQ(fresh.action(0)->text().toStdString(), "Import...");
    EXPECT_EQ(fresh.action(1), nullptr);

    SignalRecord record(fresh);
    fresh.load();
    const std::string loaded = record.take();
    EXPECT_NE(loaded.find("v2=0"), std::string::npos) << loaded;
    EXPECT_NE(loaded.find("v15=23"), std::string::npos) << loaded;
    EXPECT_NE(loaded.find("v17=80"), std::string::npos) << loaded;
    fresh.load();
    EXPECT_EQ(record.take(), "") << "a second load of the same project changes nothing";
}

TEST_F(LiveControlProfilePropertyModelTest, ProtocolSummaryAndChannelCount)
{
    auto &model = loadedModel();
    struct Case
    {
        quint32 protocol;
        quint16 universe;
        const char *summary;
        uint universeFlags;
    };
    // Protocols 2 and 3 show the universe in the summary and give its flags the value 3; the
    // others leave the number out and keep 1. Protocol 4 has no summary at all.
    const Case cases[] = {
        {1, 0, "DMX", 1}, {2, 4, "Art-Net 4", 3}, {3, 7, "sACN 7", 3}, {5, 0, "Debug", 1}, {4, 0, "-", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.protocol);
        edit<LiveControlProfile>(liveControlProfileRef, [&](LiveControlProfile &p) {
            p.protocol = c.protocol;
            p.universe = c.universe;
        });
        const std::string summary = text(model.value(ControlModel::ProtocolSummary));
        EXPECT_EQ(summary == "<QString>" ? "-" : summary, c.summary);
        EXPECT_EQ(model.flags(ControlModel::Universe), AbstractPropertyModel::Flags(c.universeFlags));
    }

    // Three 8-bit and two 16-bit parameters are seven channels.
    SignalRecord record(model);
    edit<LiveControlProfile>(liveControlProfileRef, [](LiveControlProfile &p) {
        p.setTemplate(live_control_test::sevenChannelTemplate());
        p.enabled = true;
    });
    EXPECT_EQ(text(model.value(ControlModel::ChannelCount)), "7");
    EXPECT_EQ(text(model.value(ControlModel::Profile)), "Seven");
    EXPECT_EQ(text(model.value(ControlModel::StartAddress)), "0");
    // No value is announced for the start address, which stays 0. f7 to f9 rise to 0x3 because a
    // template is there now, and f5 falls to 0x2 after v9=true, because the flags of the profile
    // depend on whether live control is enabled.
    EXPECT_EQ(record.take(), "v5=Seven v6=7 f7=0x3 f8=0x3 f9=0x3 v9=true f5=0x2");
}

TEST_F(LiveControlProfilePropertyModelTest, FlagsOfTheStateDependentIds)
{
    struct Case
    {
        const char *name;
        bool variant;
        quint32 protocol;
        bool withTemplate;
        bool enabled;
        StackingMode mode;
        quint32 errors;
        // Flags of ids 3, 5, 7, 8, 9, 22, 25, 26 and 27.
        std::vector<uint> flags;
    };
    // Id 3 has 3 for protocols 2 and 3 and 1 otherwise; id 5 drops to 2 when live control is
    // enabled; ids 7 to 9 need a template to get from 2 to 3. Id 25 has 3 when stacking is on and
    // the model is not the variant. Id 26 also needs errors: "sacn no profile" has the same error
    // flags as "art-net on", but its stacking is disabled, so it stays at 1.
    const Case cases[] = {
        {"bare", false, 0, false, false, StackingMode::Disabled, 0, {1, 3, 2, 2, 2, 5, 1, 1, 3}},
        {"dmx profile", false, 1, true, false, StackingMode::Leader, 0, {1, 3, 3, 3, 3, 3, 3, 1, 3}},
        {"art-net on", false, 2, true, true, StackingMode::Member, 2, {3, 2, 3, 3, 3, 7, 3, 3, 3}},
        {"sacn no profile", false, 3, false, false, StackingMode::Disabled, 2, {3, 3, 2, 2, 2, 5, 1, 1, 3}},
        {"variant leader", true, 1, false, false, StackingMode::Leader, 1, {1, 3, 2, 2, 2, 1, 1, 1, 3}},
        {"variant member", true, 1, false, false, StackingMode::Member, 1, {1, 3, 2, 2, 2, 5, 1, 1, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        edit<LiveControlProfile>(liveControlProfileRef, [&](LiveControlProfile &p) {
            p.setTemplate(c.withTemplate ? live_control_test::sevenChannelTemplate() : LiveControlProfileTemplate());
            p.protocol = c.protocol;
            // sACN universes start at 1, so protocol 3 gets a valid one; the other rows can use 0.
            p.universe = c.protocol == 3 ? 1 : 0;
            p.enabled = c.enabled;
        });
        setStacking(c.mode, false, {});
        edit<StackingCommunicationState>(stackingCommunicationStateRef,
                                         [&](StackingCommunicationState &s) { s.errorFlags = c.errors; });
        // Built after the edits, so the flags come from load() and not from a change handler.
        auto &model = loadedModel(c.variant);
        std::vector<uint> flags;
        for (int id : {3, 5, 7, 8, 9, 22, 25, 26, 27})
            flags.push_back(uint(model.flags(id)));
        EXPECT_EQ(flags, c.flags);
    }
    definition.features = 0;
    auto &model = loadedModel();
    EXPECT_EQ(model.flags(ControlModel::ButtonsEnabled), AbstractPropertyModel::Flags(1)) << "no front-panel buttons";
    EXPECT_EQ(text(model.value(ControlModel::AvailableProtocols)), "0");
}

TEST_F(LiveControlProfilePropertyModelTest, MemberCountAndText)
{
    // The map sorts by serial, so S1 comes before S2 in the text whatever the order here. S1 has
    // an empty name and is shown by its serial alone, while S2 becomes "Beta (S2)".
    const std::map<QString, QString> two = {{QStringLiteral("S2"), QStringLiteral("Beta")},
                                            {QStringLiteral("S1"), QString()}};
    struct Case
    {
        const char *name;
        bool variant;
        StackingMode mode;
        bool joined;
        const char *count;
        const char *text;
        const char *stackingName;
    };
    // The count is the two members plus the leader: 3 for a leader or a joined member, 2 for a
    // member that has not joined, and 0 with stacking disabled, though the text still lists both.
    // A leader shows its own stacking name; a member shows the leader's, even before it has
    // joined. The variant counts the same way but has no member text.
    const Case cases[] = {
        {"leader", false, StackingMode::Leader, false, "3", "Lead (S0) - Leader\nS1\nBeta (S2)", "Own"},
        {"joined member", false, StackingMode::Member, true, "3", "Lead (S0) - Leader\nS1\nBeta (S2)", "Theirs"},
        {"lone member", false, StackingMode::Member, false, "2", "S1\nBeta (S2)", "Theirs"},
        {"disabled", false, StackingMode::Disabled, true, "0", "S1\nBeta (S2)", "-"},
        {"variant leader", true, StackingMode::Leader, false, "3", "", "Own"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setStacking(c.mode, c.joined, two);
        edit<StackingProperties>(stackingPropertiesRef, [](StackingProperties &p) { p.stackingName = "Own"; });
        edit<StackingMemberState>(stackingMemberStateRef,
                                  [](StackingMemberState &s) { s.leaderStackingName = QStringLiteral("Theirs"); });
        auto &model = loadedModel(c.variant);
        EXPECT_EQ(text(model.value(ControlModel::StackMemberCount)), c.count);
        // toString() also turns a value without content into an empty string, which is what the
        // variant row expects.
        EXPECT_EQ(model.value(ControlModel::StackMembers).toString().toStdString(), c.text);
        EXPECT_EQ(text(model.value(ControlModel::StackingName)), c.stackingName);
    }

    // A change of the map comes through the forwarded signal.
    setStacking(StackingMode::Leader, false, two);
    auto &model = loadedModel();
    SignalRecord record(model);
    // Erasing S1 leaves Beta and the leader, so the count goes from 3 to 2; count and text are
    // announced, the count first.
    edit<StackingCommunicationState>(stackingCommunicationStateRef,
                                     [](StackingCommunicationState &s) { s.values.erase(QStringLiteral("S1")); });
    EXPECT_EQ(record.take(), "v24=2 v25=Lead (S0) - Leader\nBeta (S2)");
}

TEST_F(LiveControlProfilePropertyModelTest, StackingErrorsPostAndRemoveNotifications)
{
    setStacking(StackingMode::Member, true, {});
    auto &model = loadedModel();
    std::vector<std::string> events;
    // The listener filters for the ids of the four flags. Whatever is not a removal is written as
    // "+", so posting a notification again counts as "+" too.
    const int listener = NotificationController::addListener(
        [&events](const NotificationId &id, NotificationController::SignalType type, void *) {
            for (quint32 flag : {1u, 2u, 4u, 8u}) {
                if (id == ControlModel::notificationId(flag))
                    events.push_back((type == NotificationController::Removed ? "-" : "+") + std::to_string(flag));
            }
        },
        nullptr);
    const auto errors = [&](quint32 flags) {
        edit<StackingCommunicationState>(stackingCommunicationStateRef,
                                         [flags](StackingCommunicationState &s) { s.errorFlags = flags; });
    };
    errors(3);
    EXPECT_EQ(events, (std::vector<std::string>{"+1", "+2"}));
    const auto posted = NotificationController::notification(ControlModel::notificationId(2));
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->text().toStdString(), "Leader and member have different stacking protocol");
    EXPECT_EQ(posted->level, Notification::Error);
    EXPECT_EQ(model.flags(ControlModel::StackingErrors), AbstractPropertyModel::Flags(3));
    events.clear();
    // Flag 2 was posted already and is posted again, while the cleared flag 1 sends no removal.
    errors(2);
    EXPECT_EQ(events, (std::vector<std::string>{"+2"})) << "flag 1 stays posted until all clear";
    EXPECT_TRUE(NotificationController::contains(ControlModel::notificationId(1)));
    events.clear();
    // Only zero removes: both notifications go now, including that of flag 1, which had left
    // errorFlags one step before.
    errors(0);
    EXPECT_EQ(events, (std::vector<std::string>{"-1", "-2"}));
    for (quint32 flag : {1u, 2u, 4u, 8u})
        EXPECT_FALSE(NotificationController::contains(ControlModel::notificationId(flag)));
    EXPECT_EQ(model.flags(ControlModel::StackingErrors), AbstractPropertyModel::Flags(1));
    // The listener writes into the local events, so it has to be removed before they go out of
    // scope.
    NotificationController::removeListener(listener);
}

TEST_F(LiveControlProfilePropertyModelTest, EditsBuildOneCommandEach)
{
    // A profile is chosen by its name, so the library must hold "Seven" before the Profile row
    // runs.
    live_control_test::libraryWith(live_control_test::sevenChannelTemplate());
    edit<LiveControlProfile>(liveControlProfileRef, [](LiveControlProfile &p) { p.protocol = 2; });
    setStacking(StackingMode::Leader, false, {});
    struct Case
    {
        int id;
        QVariant value;
        const char *undoText;
    };
    // The rows build on each other: universe 9 is set under protocol 3, and start address 505
    // after the seven-channel profile. Counting from 0, the channels then take 505 to 511, the end
    // of the 512 slots of a DMX universe. Each row edits another property, so it does not merge
    // with the edit before it.
    const Case cases[] = {
        {ControlModel::Protocol, 3u, "Set Control Protocol"},
        {ControlModel::Universe, 9u, "Set Control Universe"},
        {ControlModel::Profile, QStringLiteral("Seven"), "Set Control Profile"},
        {ControlModel::StartAddress, 505u, "Set Control Start Address"},
        {ControlModel::LiveEnabled, true, "Set Controls Enabled"},
        {ControlModel::IpEnabled, true, "Set IP Controls Enabled"},
        {ControlModel::StackingModeProperty, QVariant::fromValue(StackingMode::Member), "Set Stacking Mode"},
        {ControlModel::StackId, 7u, "Set Stacking ID"},
        {ControlModel::StackingName, QStringLiteral("Wall"), "Set Stacking Name"},
        {ControlModel::ButtonsEnabled, false, "Set Buttons Enabled"},
        {ControlModel::FreezeButtonBehaviour, 1u, "Set Freeze Button Behaviour"},
        {ControlModel::FreezeButtonFrame, QVariant::fromValue(std::optional<FrameId>(4)), "Set Freeze Button Frame"},
    };
    auto &model = loadedModel();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const int before = harness.stack().count();
        EXPECT_TRUE(model.setValue(c.id, c.value));
        EXPECT_EQ(harness.stack().count(), before + 1);
        EXPECT_EQ(harness.stack().undoText().toStdString(), c.undoText);
    }
    // The commands changed the project's objects and the followers brought the result back. No row
    // sets ChannelCount; it follows from the template that was found by name.
    EXPECT_EQ(text(model.value(ControlModel::Protocol)), "3");
    EXPECT_EQ(text(model.value(ControlModel::Universe)), "9");
    EXPECT_EQ(text(model.value(ControlModel::ChannelCount)), "7");
    EXPECT_EQ(text(model.value(ControlModel::StartAddress)), "505");
    EXPECT_EQ(model.value(ControlModel::FreezeButtonFrame).value<std::optional<FrameId>>(), std::optional<FrameId>(4));

    // Equal values are refused without a command where the model compares, and by the commands
    // where they do.
    const int count = harness.stack().count();
    for (const Case &c : cases) {
        if (c.id == ControlModel::ButtonsEnabled || c.id == ControlModel::FreezeButtonBehaviour ||
            c.id == ControlModel::FreezeButtonFrame)
            continue;
        EXPECT_FALSE(model.setValue(c.id, c.value)) << c.id;
    }
    EXPECT_EQ(harness.stack().count(), count);

    // Selecting an unknown name clears the profile and switches live control off.
    EXPECT_TRUE(model.setValue(ControlModel::Profile, QStringLiteral("Nobody")));
    EXPECT_EQ(text(model.value(ControlModel::ChannelCount)), "-");
    EXPECT_EQ(text(model.value(ControlModel::LiveEnabled)), "false");

    // Id 18 is kept by the model: no command, and only its own change is announced.
    SignalRecord record(model);
    // Setting id 18 also makes the model stamp IpMessageTime, so the two clock readings must
    // enclose that time. The new time can be read but is not announced: the record holds v18
    // alone.
    const quint64 before = monotonicMs();
    EXPECT_TRUE(model.setValue(ControlModel::IpMessageSucceeded, false));
    EXPECT_EQ(record.take(), "v18=false");
    EXPECT_GE(model.value(ControlModel::IpMessageTime).toULongLong(), before);
    EXPECT_LE(model.value(ControlModel::IpMessageTime).toULongLong(), monotonicMs());
    // The one extra command is the choice of "Nobody", which cleared the template and the enabled
    // flag together.
    EXPECT_EQ(harness.stack().count(), count + 1);

    // Derived ids such as the channel count (6) and the member text (25) cannot be set, and
    // neither can a number such as -1.
    for (int id : {0, 1, 4, 6, 8, 10, 12, 13, 14, 15, 16, 17, 19, 23, 24, 25, 26, 30, -1})
        EXPECT_FALSE(model.setValue(id, 1)) << id;
}

TEST_F(LiveControlProfilePropertyModelTest, OutOfRangeUniversesAndStartAddressesAreRefused)
{
    edit<LiveControlProfile>(liveControlProfileRef,
                             [](LiveControlProfile &p) { p.setTemplate(live_control_test::sevenChannelTemplate()); });
    struct Case
    {
        quint32 protocol;
        int id;
        QVariant value;
        bool taken;
    };
    // Art-Net takes universes 0 to 32767 and sACN 1 to 63999. Cut to 16 bits, 70000 would be 4464
    // and 65536 + 5 would be 5, both valid, so the range has to be checked before the value is
    // narrowed. With seven channels the last start address is 512 - 7 = 505. A stack id of 256 no
    // longer fits a byte.
    const Case cases[] = {
        {2, ControlModel::Universe, 70000, false},
        {2, ControlModel::Universe, 32768, false},
        {2, ControlModel::Universe, 32767, true},
        {2, ControlModel::Universe, -1, false},
        {2, ControlModel::Universe, "many", false},
        {3, ControlModel::Universe, 0, false},
        {3, ControlModel::Universe, 64000, false},
        {3, ControlModel::Universe, 63999, true},
        {1, ControlModel::StartAddress, 506, false},
        {1, ControlModel::StartAddress, 505, true},
        {1, ControlModel::StartAddress, 600, false},
        {1, ControlModel::StartAddress, 65536 + 5, false},
        {1, ControlModel::StartAddress, -3, false},
        {1, ControlModel::Protocol, 4, false},
        {1, ControlModel::Protocol, 9, false},
        {1, ControlModel::StackId, 256, false},
        {1, ControlModel::StackingModeProperty, 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        // Each row starts from the same valid profile, so an edit taken by one row does not reach
        // the next. The start values also differ from the accepted ones, which would otherwise be
        // refused as equal.
        edit<LiveControlProfile>(liveControlProfileRef, [&](LiveControlProfile &p) {
            p.protocol = c.protocol;
            p.universe = c.protocol == 3 ? 1 : 0;
            p.setStartAddress(0);
        });
        auto &model = loadedModel();
        // Universe and start-address edits merge with the one before.
        harness.stack().clear();
        const int before = harness.stack().count();
        EXPECT_EQ(model.setValue(c.id, c.value), c.taken);
        EXPECT_EQ(harness.stack().count(), before + (c.taken ? 1 : 0));
    }
}

} // namespace
} // namespace property_model_test
