// The Calvio support tracker on a small project: three fixtures configured to three panels, all
// of a template that defines the Calvio parameter. What a panel that cannot apply the correction
// does to the global scope and to a group's scope, the errors that follow (written once the event
// loop turns, in one transaction) and the notification that counts them.

#include "models/CalvioSupportTracker.h"

#include "appengine/notifications/NotificationController.h"
#include "appengine/tools/PresetEditor.h"
#include "topology/ConfiguredFixturesChangeSet.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureErrors.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Calvio::SupportLevel;
using Calvio::SupportTracker;

constexpr quint32 Global = SupportTracker::GlobalScope;
constexpr quint32 GroupId = 5;

// Fixtures 0, 1 and 2 sit on panels 10, 11 and 12, and fixtures 1 and 2 belong to group 5. The
// tracker is built but not started, so a test can first arrange panels and colour settings and
// then call start(). Later changes are handed to the tracker by the test, through its
// on...Changed() methods or the editor's signal.
class CalvioSupportTrackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZentavoObjects::registerTypes();
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("calvio-support");
        settings.streamVersion = ProjectStreamVersion;
        databaseId =
            Archive::createDatabase(settings,
                                    {{FIXTURE_TEMPLATE_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("templates"), 128},
                                     {FIXTURE_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("fixtures"), 2200},
                                     {GROUP_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("groups"), 200},
                                     {PRESET_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("presets"), 129},
                                     {PANEL_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("panels"), 2048},
                                     {MISC_STATE_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("misc_state"), 32},
                                     {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
        // The calls below name an array and an object but no database, so the new one has to be
        // made current before the first of them.
        Archive::setCurrentDatabaseId(databaseId);
        Archive::EditTransaction transaction;
        // Template 0 defines the parameter and template 1 does not. The fixtures start on template
        // 0, so at first only a panel's status can take support away.
        add(FIXTURE_TEMPLATE_ARRAY_ID, 0, calvioTemplate(true));
        add(FIXTURE_TEMPLATE_ARRAY_ID, 1, calvioTemplate(false));
        auto configured = std::make_unique<ConfiguredFixtures>();
        for (quint32 id = 0; id < 3; ++id) {
            auto fixture = std::make_unique<Fixture>(0);
            if (id > 0)
                fixture->groupId = GroupId;
            add(FIXTURE_ARRAY_ID, id, std::move(fixture));
            // The address is the fixture number plus one, shifted by 16 bits: panel 10 gets
            // 0x10000, panel 11 gets 0x20000 and panel 12 gets 0x30000. No two are alike and none
            // is zero.
            add(PANEL_ARRAY_ID, 10 + id, std::make_unique<Panel>(NodeAddress(quint64(id + 1) << 16), FixTemplateKey()));
            configured->setFixture(id, entry(10 + id, 0));
        }
        add(MISC_STATE_ARRAY_ID, configuredFixturesRef.objectId, std::move(configured));
        add(MISC_STATE_ARRAY_ID, fixtureErrorsRef.objectId, std::make_unique<FixtureErrors>());
        // Membership is recorded twice, in each fixture's groupId and in this bit set. Both have
        // to name fixtures 1 and 2.
        Bitvector members(FixtureErrorUpdater::FixtureSlots);
        members.set(1);
        members.set(2);
        add(GROUP_ARRAY_ID, GroupId, std::make_unique<Group>(members));
        // The correction is not switched on here; the tests that start the tracker without calling
        // setColour() rely on the default being on.
        auto preset = std::make_unique<Preset>();
        preset->colourPreset = std::make_unique<ColourPreset>();
        add(PRESET_ARRAY_ID, 0, std::move(preset));
        transaction.commit();

        // Created after the commit, so the objects it will read are in place. The connection is
        // made before start(), so the signal from starting is recorded too.
        tracker = std::make_unique<SupportTracker>(&editor);
        QObject::connect(tracker.get(), &SupportTracker::supportChanged,
                         [this](const SupportTracker::ScopeIds &ids) { signalled.push_back(ids); });
    }
    void TearDown() override
    {
        // The tracker goes while the database and the editor it uses still exist. Notifications
        // are held outside this fixture, so they are cleared to keep a notice from showing up in
        // the next test.
        tracker.reset();
        NotificationController::clearAll();
        Archive::destroyDatabase(databaseId);
    }

    static ConfiguredFixtures::Entry entry(quint32 panelId, qint32 fixtureClass)
    {
        ConfiguredFixtures::Entry e;
        e.fixtureClass = fixtureClass;
        e.panelId = panelId;
        return e;
    }
    // Both kinds of template are otherwise empty, so the parameter is the single difference a test
    // can observe between them.
    static std::unique_ptr<FixtureTemplate> calvioTemplate(bool withCalvio)
    {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        if (withCalvio)
            fixtureTemplate->addParameter(Parameter::define(PID(215, 0), 1, Parameter::Access::ReadWrite,
                                                            Parameter::Type::UnsignedInt,
                                                            Parameter::Unit::Dimensionless, 0, Parameter::Scope::All),
                                          false);
        return fixtureTemplate;
    }
    template<class T> static void add(Archive::ArrayId arrayId, Archive::ObjectId id, std::unique_ptr<T> object)
    {
        Archive::addObject(arrayId, id, Archive::ObjectPtr(std::move(object)));
    }

    // Sets the panel's Calvio status (0x941) to 0 (cannot) or removes it; the change as committed.
    Archive::ArrayChangeSignal setPanelSupport(std::initializer_list<std::pair<quint32, bool>> panels)
    {
        auto changes = std::make_shared<Archive::ArrayChangeSet>();
        Archive::EditTransaction transaction;
        for (const auto &[panelId, supported] : panels) {
            // The old state is fetched before editObject(), so that the change set can pair it
            // with the edited panel.
            const Archive::ConstObjectPtr old = Archive::getObject(PANEL_ARRAY_ID, panelId);
            Archive::ObjectPtr edited = Archive::editObject(PANEL_ARRAY_ID, panelId);
            auto &status = edited.as<Panel>()->errorStatus[1];
            if (supported)
                status.erase(PID(0x941, 0));
            else
                status[PID(0x941, 0)] = QByteArray(2, '\0');
            changes->insert({panelId, edited, old});
        }
        // The tracker is not told here. A test that has already started it passes the returned
        // signal to onPanelsChanged(); before start() the result can be dropped, because the
        // tracker reads the panels when it starts.
        transaction.commit();
        return Archive::ArrayChangeSignal(databaseId, PANEL_ARRAY_ID, changes);
    }

    // The second argument has three meanings: no value removes the group's override, true
    // overrides with the correction on, and false overrides with it off.
    void setColour(bool global, std::optional<bool> group)
    {
        {
            Archive::EditTransaction transaction;
            ColourPreset &colour = *Archive::editObject(editPresetRef).as<Preset>()->colourPreset;
            colour.parameters.calvioEnabled = global;
            // Overrides from an earlier call are dropped first; otherwise passing no value could
            // not remove one.
            colour.groupParameters.clear();
            if (group) {
                ColourParameters parameters;
                parameters.calvioEnabled = *group;
                colour.groupParameters[GroupId] = parameters;
            }
            transaction.commit();
        }
        // Sent after the inner block has committed, so the tracker reads the new colour settings
        // and not the old ones.
        emit editor.changed(PresetEditor::ColourChanged);
    }

    // "fixture" per CalvioUnsupportedPanel entry of FixtureErrors.
    static std::string errors()
    {
        // Fixture numbers are joined with spaces, as in "1 2". Errors of other types are passed
        // over, and no matching entry gives an empty string.
        std::string text;
        const auto errorsObject = Archive::getObject(fixtureErrorsRef);
        for (const auto &[key, value] : errorsObject.as<FixtureErrors>()->entries)
            if (key.type == FixtureErrorType::CalvioUnsupportedPanel)
                text += (text.empty() ? "" : " ") + std::to_string(key.fixtureId);
        return text;
    }

    static std::string notice()
    {
        const auto notification =
            NotificationController::notification(SupportTracker::FixtureErrorHelper::notificationId());
        return notification ? notification->text().toStdString() : "none";
    }

    // An empty value means that the correction is off for the scope, which is not the same as
    // "none", where it is on but no member supports it.
    static std::string levelOf(const std::optional<Calvio::ScopeSupport> &support)
    {
        if (!support)
            return "off";
        switch (support->level) {
        case SupportLevel::NoneSupported:
            return "none";
        case SupportLevel::AllSupported:
            return "all";
        case SupportLevel::PartlySupported:
            return "partly";
        }
        return "?";
    }

    // One pair of braces stands for one signal: "{5,global}" is a single signal naming both
    // scopes, while two signals would read "{5} {global}". Reading also clears the record, so each
    // check covers what happened since the one before.
    std::string takeSignalled()
    {
        std::string text;
        for (const auto &ids : signalled) {
            text += text.empty() ? "{" : " {";
            std::string inner;
            for (const quint32 id : ids)
                inner += (inner.empty() ? "" : ",") + (id == Global ? std::string("global") : std::to_string(id));
            text += inner + "}";
        }
        signalled.clear();
        return text;
    }

    // Error updates are put off until the event loop turns. Levels and signals can be checked at
    // once, but errors() and notice() have to wait for this call.
    static void settle() { QCoreApplication::processEvents(); }

    Archive::DatabaseId databaseId = 0;
    // Declared before the tracker, which keeps a pointer to it, and so destroyed after it.
    PresetEditor editor;
    std::unique_ptr<SupportTracker> tracker;
    std::vector<SupportTracker::ScopeIds> signalled;
};

TEST_F(CalvioSupportTrackerTest, OneUnsupportedPanelMakesTheCanvasPartlySupported)
{
    // Panel 11 carries fixture 1, so bit 1 is the one expected in the unsupported set: the set
    // holds fixture numbers, not panel numbers.
    setPanelSupport({{11, false}});
    tracker->start();
    EXPECT_EQ(levelOf(tracker->scopeSupport(Global)), "partly");
    EXPECT_EQ(tracker->scopeSupport(Global)->unsupported.count(), 1u);
    EXPECT_TRUE(tracker->scopeSupport(Global)->unsupported.test(1));
    EXPECT_EQ(takeSignalled(), "{global}");
    // support() answers for scopes that come from a group override. The global scope is not one of
    // them and is read through scopeSupport().
    EXPECT_EQ(tracker->support(Global), nullptr);
    // Nothing is written until the event loop turns; then in one update.
    EXPECT_EQ(errors(), "");
    EXPECT_TRUE(tracker->errorHelper()->updatePending());
    settle();
    EXPECT_EQ(errors(), "1");
    EXPECT_FALSE(tracker->errorHelper()->updatePending());
    EXPECT_EQ(tracker->errorHelper()->count(), 1);
    EXPECT_EQ(notice(), "Nonuniform Calvio correction caused by 1 unsupported panel(s)");
    const auto notification =
        NotificationController::notification(SupportTracker::FixtureErrorHelper::notificationId());
    EXPECT_EQ(notification->level, 3);
    EXPECT_TRUE(notification->icon.isNull());
    EXPECT_EQ(notification->toolTip(), QString());

    // The panel recovers: the scope is wholly supported, the error and the notice go.
    tracker->onPanelsChanged(setPanelSupport({{11, true}}));
    EXPECT_EQ(levelOf(tracker->scopeSupport(Global)), "all");
    EXPECT_EQ(takeSignalled(), "{global}");
    settle();
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(notice(), "none");
}

TEST_F(CalvioSupportTrackerTest, NoPanelSupportedWritesNothing)
{
    setPanelSupport({{10, false}, {11, false}, {12, false}});
    tracker->start();
    EXPECT_EQ(levelOf(tracker->scopeSupport(Global)), "none");
    settle();
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(notice(), "none");
    // The errors report a mixture within a scope. When all three panels lack support the result is
    // uniform, so not even an update is scheduled.
    EXPECT_FALSE(tracker->errorHelper()->updatePending());
}

TEST_F(CalvioSupportTrackerTest, SwitchingOffDropsTheErrors)
{
    setPanelSupport({{11, false}});
    tracker->start();
    settle();
    takeSignalled();
    setColour(false, std::nullopt);
    // Level and signal change at once; the error and the notice stay until settle().
    EXPECT_EQ(levelOf(tracker->scopeSupport(Global)), "off");
    EXPECT_EQ(takeSignalled(), "{global}");
    settle();
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(notice(), "none");
    EXPECT_EQ(tracker->errorHelper()->count(), 0);
    // Other preset changes do not re-read the colour settings.
    setColour(true, std::nullopt);
    EXPECT_EQ(levelOf(tracker->scopeSupport(Global)), "partly");
    emit editor.changed(0x01);
    // The single "{global}" comes from switching the correction back on. The 0x01 change adds no
    // second one.
    EXPECT_EQ(takeSignalled(), "{global}");
}

TEST_F(CalvioSupportTrackerTest, AGroupOverrideTakesItsMembersOutOfTheCanvas)
{
    setPanelSupport({{11, false}});
    tracker->start();
    settle();
    takeSignalled();

    // Group 5 holds fixtures 1 and 2; its own scope is partly supported, the canvas keeps only
    // fixture 0 and is wholly supported.
    setColour(true, true);
    EXPECT_EQ(tracker->scopeOf(GroupId), GroupId);
    // Group 7 has no override, so its fixtures count towards the canvas.
    EXPECT_EQ(tracker->scopeOf(7), Global);
    EXPECT_EQ(levelOf(tracker->scopeSupport(Global)), "all");
    EXPECT_EQ(tracker->scopeMembers(Global).count(), 1u);
    ASSERT_NE(tracker->support(GroupId), nullptr);
    EXPECT_EQ(levelOf(*tracker->support(GroupId)), "partly");
    // Both scopes change in one step, the group by appearing and the canvas by losing fixture 1,
    // and they arrive in one signal.
    EXPECT_EQ(takeSignalled(), "{5,global}");
    settle();
    EXPECT_EQ(errors(), "1");

    // The group switched off: no errors anywhere.
    setColour(true, false);
    // The override still exists, so the pointer is not null, but the value behind it is empty.
    // Fixtures 1 and 2 stay out of the canvas, whose result does not change and is not signalled.
    EXPECT_EQ(levelOf(*tracker->support(GroupId)), "off");
    EXPECT_EQ(takeSignalled(), "{5}");
    settle();
    EXPECT_EQ(errors(), "");

    // The override removed: the members return and the canvas is partly supported again.
    setColour(true, std::nullopt);
    // Now the pointer itself is null: without an override the group has no scope of its own.
    EXPECT_EQ(tracker->support(GroupId), nullptr);
    EXPECT_EQ(tracker->scopeMembers(Global).count(), 3u);
    EXPECT_EQ(levelOf(tracker->scopeSupport(Global)), "partly");
    EXPECT_EQ(takeSignalled(), "{5,global}");
    settle();
    EXPECT_EQ(errors(), "1");

    // Reset forgets the scopes, the helper and its notice, without a signal.
    tracker->reset();
    EXPECT_EQ(levelOf(tracker->scopeSupport(Global)), "off");
    EXPECT_EQ(tracker->errorHelper(), nullptr);
    EXPECT_EQ(notice(), "none");
    // After reset() the tracker no longer reacts to the editor, so a colour change brings no scope
    // back.
    emit editor.changed(PresetEditor::ColourChanged);
    EXPECT_EQ(takeSignalled(), "");
}

TEST_F(CalvioSupportTrackerTest, ConfiguredRecordsWithADisplayClassJoinTheirScope)
{
    // Start with no configured fixture.
    {
        Archive::EditTransaction transaction;
        auto *configured = Archive::editObject(configuredFixturesRef).as<ConfiguredFixtures>();
        for (quint32 id = 0; id < 3; ++id)
            configured->removeFixture(id);
        transaction.commit();
    }
    setPanelSupport({{12, false}});
    tracker->start();
    // The correction is on, but a scope without members has nobody to support it and counts as
    // "none", not as "all" or "off".
    EXPECT_EQ(levelOf(tracker->scopeSupport(Global)), "none");
    EXPECT_EQ(tracker->scopeMembers(Global).count(), 0u);
    takeSignalled();

    struct Case
    {
        const char *what;
        quint32 fixtureId;
        qint32 fixtureClass;
        quint32 panelId;
        size_t members;
        const char *level;
        const char *signalled;
    };
    // The steps build on each other. Fixture 0 is turned away as a root node, then joins as class
    // 0; fixture 2 makes the scope mixed; fixture 1 has no panel and leaves two members and no
    // signal.
    const Case cases[] = {
        {"a root node does not count", 0, 1, 10, 0, "none", ""},
        {"a fixture on a supporting panel", 0, 0, 10, 1, "all", "{global}"},
        {"a sub-fixture on a panel that cannot", 2, 2, 12, 2, "partly", "{global}"},
        {"a fixture without panel", 1, 0, ConfiguredFixtures::NoPanel, 2, "partly", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ConfiguredFixturesChangeSet changes;
        // The same record goes into the change set and into the database, and the commit comes
        // first, so the tracker finds both in agreement when it is told.
        changes.added[c.fixtureId] = entry(c.panelId, c.fixtureClass);
        {
            Archive::EditTransaction transaction;
            Archive::editObject(configuredFixturesRef)
                .as<ConfiguredFixtures>()
                ->setFixture(c.fixtureId, entry(c.panelId, c.fixtureClass));
            transaction.commit();
        }
        tracker->onConfiguredFixturesChanged(changes);
        EXPECT_EQ(tracker->scopeMembers(Global).count(), c.members);
        EXPECT_EQ(levelOf(tracker->scopeSupport(Global)), c.level);
        EXPECT_EQ(takeSignalled(), c.signalled);
        // The record of this step is undone for the next unless it joined.
        if (c.fixtureClass == 1 || c.panelId == ConfiguredFixtures::NoPanel) {
            Archive::EditTransaction transaction;
            Archive::editObject(configuredFixturesRef).as<ConfiguredFixtures>()->removeFixture(c.fixtureId);
            transaction.commit();
        }
    }
    settle();
    EXPECT_EQ(errors(), "2");

    // Fixture 2 moves to a supporting panel, then becomes a root node (leaves its scope).
    ConfiguredFixturesChangeSet moved;
    // The pair holds the record before and after. Only the change set is handed over here; the
    // stored record still names panel 12, so the expected "all" comes from the new entry for panel
    // 11.
    moved.changed[2] = {entry(12, 2), entry(11, 2)};
    tracker->onConfiguredFixturesChanged(moved);
    EXPECT_EQ(levelOf(tracker->scopeSupport(Global)), "all");
    ConfiguredFixturesChangeSet unconfigured;
    // Class 1 takes the fixture out of its scope although its panel supports the correction, which
    // leaves fixture 0 as the one member.
    unconfigured.changed[2] = {entry(11, 2), entry(11, 1)};
    tracker->onConfiguredFixturesChanged(unconfigured);
    EXPECT_EQ(tracker->scopeMembers(Global).count(), 1u);
    settle();
    EXPECT_EQ(errors(), "");
}

TEST_F(CalvioSupportTrackerTest, FixtureChangesMoveMembersAndFollowTheirTemplate)
{
    // The override is in place before start(), so the group has its own scope from the beginning,
    // with fixture 1 unsupported and fixture 2 supported.
    setColour(true, true);
    setPanelSupport({{11, false}});
    tracker->start();
    takeSignalled();
    // Edits one fixture and reports it as a committed change. The old object is fetched before the
    // edit, so the tracker can see which group or template the fixture came from.
    const auto changeFixture = [&](quint32 id, const std::function<void(Fixture &)> &edit) {
        auto changes = std::make_shared<Archive::ArrayChangeSet>();
        Archive::EditTransaction transaction;
        const Archive::ConstObjectPtr old = Archive::getObject(FIXTURE_ARRAY_ID, id);
        Archive::ObjectPtr edited = Archive::editObject(FIXTURE_ARRAY_ID, id);
        edit(*edited.as<Fixture>());
        changes->insert({id, edited, old});
        transaction.commit();
        tracker->onFixturesChanged(Archive::ArrayChangeSignal(databaseId, FIXTURE_ARRAY_ID, changes));
    };
    // Fixture 0 (canvas) joins group 5 (partly supported: 1 cannot, 2 can).
    EXPECT_EQ(levelOf(*tracker->support(GroupId)), "partly");
    changeFixture(0, [](Fixture &f) { f.groupId = GroupId; });
    EXPECT_EQ(tracker->scopeMembers(GroupId).count(), 3u);
    EXPECT_EQ(levelOf(tracker->scopeSupport(Global)), "none");
    // The group grows from two to three members, but its level and its unsupported set stay the
    // same, so it is not signalled. The canvas lost its last member and is.
    EXPECT_EQ(takeSignalled(), "{global}");
    // Fixture 2 takes a template without the Calvio parameter: 1 and 2 now cannot.
    changeFixture(2, [](Fixture &f) { f.templateId = 1; });
    // The level is still partly supported, because fixture 0 can apply the correction. The signal
    // comes from the unsupported set growing from {1} to {1, 2}.
    EXPECT_EQ(tracker->support(GroupId)->value().unsupported.count(), 2u);
    EXPECT_EQ(takeSignalled(), "{5}");
    settle();
    EXPECT_EQ(errors(), "1 2");

    // A root node in the fixture map joins no scope when it moves into the group.
    {
        Archive::EditTransaction transaction;
        add(FIXTURE_ARRAY_ID, 3, std::make_unique<Fixture>(0));
        // Class 1 makes fixture 3 a root node. Its Fixture object does get the group's number
        // below, so the configured class has to be what keeps it out.
        Archive::editObject(configuredFixturesRef).as<ConfiguredFixtures>()->setFixture(3, entry(13, 1));
        transaction.commit();
    }
    ConfiguredFixturesChangeSet rootNode;
    rootNode.added[3] = entry(13, 1);
    tracker->onConfiguredFixturesChanged(rootNode);
    changeFixture(3, [](Fixture &f) { f.groupId = GroupId; });
    EXPECT_FALSE(tracker->scopeMembers(GroupId).test(3));
    EXPECT_EQ(takeSignalled(), "");
}

TEST_F(CalvioSupportTrackerTest, ADismissedNoticeComesBackWithTheNextUpdate)
{
    setPanelSupport({{11, false}});
    tracker->start();
    settle();
    EXPECT_EQ(notice(), "Nonuniform Calvio correction caused by 1 unsupported panel(s)");
    // Removes the notice but not the error behind it, as a user dismissing it would.
    NotificationController::remove(SupportTracker::FixtureErrorHelper::notificationId());
    EXPECT_EQ(notice(), "none");
    // Panel 11 recovers while panel 12 fails: the count stays 1, the notice is posted again.
    tracker->onPanelsChanged(setPanelSupport({{11, true}, {12, false}}));
    settle();
    EXPECT_EQ(errors(), "2");
    EXPECT_EQ(tracker->errorHelper()->count(), 1);
    EXPECT_EQ(notice(), "Nonuniform Calvio correction caused by 1 unsupported panel(s)");
}

} // namespace
