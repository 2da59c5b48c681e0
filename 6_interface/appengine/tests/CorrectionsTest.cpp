/*
 * Checks how detected corrections are stored, offered to the user and applied as commands. Fixture
 * addresses and topology links each have a store held by a test class; the tests fill it by hand,
 * trigger its QAction and then read the archive, the undo stack and the store itself. A command
 * that succeeds takes the applied entries out of the store, while a refused one leaves them there,
 * which RefusingExecutor brings about by taking the executor's place. The action manager, the
 * notification controller and the executor are global, so whatever a test installs there has to be
 * taken down again.
 */
#include "EngineTesting.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/tools/AssociationCorrections.h"
#include "appengine/tools/PresetEditor.h"
#include "appengine/tools/RootNodeConfigurationCorrections.h"
#include "appengine/tools/TopologyCorrections.h"

#include "command_helpers/FixtureEditHelpers.h"
#include "commands/CommandExecutor.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QUndoCommand>

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;
using command_test::commitEdit;

// In hexadecimal text the leading zeros drop out, so this one reads 10203040000. AddressB is
// 0x10000 higher, the same step the tests use to make further distinct addresses.
constexpr quint64 AddressA = 0x0000'0102'0304'0000;
constexpr quint64 AddressB = 0x0000'0102'0305'0000;

// Reads the address from the archive, so it shows what a command really changed and not what is
// still pending. The id must belong to an existing fixture, as the result is not checked before
// use.
quint64 addressOf(quint32 fixtureId)
{
    return Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>()->nodeAddress;
}

// Refuses every command, counting them; installed while it lives.
class RefusingExecutor : public CommandExecutor
{
public:
    // The initialiser runs before the body, so the executor in place is remembered before this one
    // replaces it. Swapping the order would make the destructor reinstall a dying object.
    RefusingExecutor() : m_previous(CommandExecutor::instance()) { CommandExecutor::setInstance(this); }
    ~RefusingExecutor() override { CommandExecutor::setInstance(m_previous); }
    // The command is taken by reference and left untouched, so its ownership stays with the caller
    // after the refusal.
    bool executeCommand(std::unique_ptr<ArchiveCommand> &) override
    {
        ++refused;
        return false;
    }
    bool executeUndoCommand(std::unique_ptr<QUndoCommand> &) override
    {
        ++refused;
        return false;
    }
    std::shared_ptr<const PlatformDefinition> platformDefinition() const override { return nullptr; }

    int refused = 0;

private:
    // Not owned. It must outlive this object, and nested replacements have to end in reverse order
    // of their creation.
    CommandExecutor *m_previous;
};

// Every added, changed and removed signal of the corrections notification.
class NotificationLog
{
public:
    NotificationLog()
    {
        // The lambda captures this, so the log must stay at its address until the destructor has
        // removed the listener.
        m_listener = NotificationController::addListener(
            [this](const NotificationId &id, NotificationController::SignalType type, void *) {
                // The controller reports on other notifications too; without the filter their
                // signals would spoil the counts.
                if (id == AssociationCorrections::notificationId())
                    seen.push_back(type);
            },
            nullptr);
    }
    ~NotificationLog() { NotificationController::removeListener(m_listener); }
    std::vector<NotificationController::SignalType> seen;

private:
    int m_listener;
};

class AssociationCorrectionsTest : public EngineTest
{
protected:
    // The global objects go before the engine is torn down. m_corrections is a member of the test
    // object, so it is destroyed later still, after the action manager instance has gone.
    void TearDown() override
    {
        ActionManager::destroyInstance();
        NotificationController::clearAll();
        EngineTest::TearDown();
    }
    quint32 fixture(int index) const { return smallProject().fixtures.at(size_t(index)); }

    // Gives the pairs as "id:address" with the address in hexadecimal, separated by single spaces,
    // in the order the store iterates them. Two corrections read "5:10203040000 6:10203050000",
    // and an empty store gives an empty string.
    std::string corrections() const
    {
        std::string text;
        for (const auto &[fixtureId, address] : m_corrections.corrections())
            text += (text.empty() ? "" : " ") + std::to_string(fixtureId) + ":" +
                QString::number(address, 16).toStdString();
        return text;
    }

    AssociationCorrections m_corrections;
};

TEST_F(AssociationCorrectionsTest, NoFixtureAndNoAddressTwice)
{
    // The first pair wins. Fixture 6 is turned down because AddressA is taken, and AddressB for
    // fixture 5 because that fixture already has a correction, so one pair is left of three calls.
    m_corrections.addCorrection(5, AddressA);
    m_corrections.addCorrection(6, AddressA);
    m_corrections.addCorrection(5, AddressB);
    EXPECT_EQ(corrections(), "5:10203040000");
    m_corrections.addCorrection(6, AddressB);
    EXPECT_EQ(corrections(), "5:10203040000 6:10203050000");
    // Freed by a removal, the address can be paired again.
    EXPECT_TRUE(m_corrections.removeFixture(5));
    // The result tells whether there was something to remove, so a repeated removal gives false.
    EXPECT_FALSE(m_corrections.removeFixture(5));
    m_corrections.addCorrection(7, AddressA);
    EXPECT_EQ(corrections(), "6:10203050000 7:10203040000");
    EXPECT_TRUE(m_corrections.hasCorrectionFor(fixtureBits({7})));
    // Fixture 5 was removed above and fixture 8 was never added, so neither bit finds a
    // correction.
    EXPECT_FALSE(m_corrections.hasCorrectionFor(fixtureBits({5, 8})));
}

// Each of the three tools names its standing notification by one identifier for the whole run.
TEST(ToolNotificationIdentifiers, FixedForTheRunAndDistinct)
{
    // Kept as copies, so that the later calls are compared with the values of the first ones.
    const QUuid association = AssociationCorrections::notificationId();
    const QUuid presetGroup = PresetEditor::notificationId();
    const QUuid rootNodes = RootNodeConfigurationCorrections::notificationId();
    for (const QUuid &id : {association, presetGroup, rootNodes})
        EXPECT_FALSE(id.isNull());
    EXPECT_NE(association, presetGroup);
    EXPECT_NE(association, rootNodes);
    EXPECT_NE(presetGroup, rootNodes);
    EXPECT_EQ(PresetEditor::notificationId(), presetGroup);
    EXPECT_EQ(RootNodeConfigurationCorrections::notificationId(), rootNodes);
    // Comparing addresses shows that the accessor hands out a reference to one lasting object, not
    // to a new one per call.
    EXPECT_EQ(&PresetEditor::notificationId(), &PresetEditor::notificationId());
}

TEST_F(AssociationCorrectionsTest, TheNotificationFollowsTheCorrections)
{
    // Registered before the first change, so the log holds the signals from the very first one.
    NotificationLog log;
    const QUuid id = AssociationCorrections::notificationId();
    EXPECT_FALSE(id.isNull());
    QAction *selected = m_corrections.applySelectedAction();
    QAction *all = m_corrections.applyAllAction();
    EXPECT_FALSE(selected->isEnabled());
    EXPECT_FALSE(all->isEnabled());
    EXPECT_EQ(selected->text().toStdString(), "Correct Association");
    EXPECT_EQ(selected->statusTip().toStdString(), "Apply the detected correction");
    EXPECT_EQ(all->toolTip().toStdString(), "Correct Association");
    EXPECT_EQ(all->statusTip().toStdString(), "Apply all detected corrections to association");
    // The context menu entry and the store share one QAction, so its enabled state is the same in
    // both places.
    EXPECT_EQ(ContextMenuActions::action(ContextMenuActions::CorrectAssociation), selected);

    // A check: ten additions with updates blocked post the notification once.
    m_corrections.setUpdatesBlocked(true);
    // The clear lies inside the blocked section, so the passing empty state between two checks
    // does not reach the listeners.
    m_corrections.clear();
    // The ids 0 to 9 get addresses from AddressA to AddressA + 0x90000. They must differ, since a
    // repeated address would be dropped.
    for (quint32 fixtureId = 0; fixtureId < 10; ++fixtureId)
        m_corrections.addCorrection(fixtureId, AddressA + 0x10000 * fixtureId);
    EXPECT_TRUE(log.seen.empty());
    EXPECT_FALSE(all->isEnabled());
    m_corrections.setUpdatesBlocked(false);
    EXPECT_EQ(log.seen, std::vector<NotificationController::SignalType>{NotificationController::Added});
    const auto notification = NotificationController::notification(id);
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->text().toStdString(),
              "The discovered topology doesn't match the expected topology but "
              "contains errors that can be corrected.");
    EXPECT_EQ(notification->action, all);
    EXPECT_EQ(notification->level, 1);
    EXPECT_EQ(notification->flags, 1u);
    EXPECT_TRUE(all->isEnabled());
    // One correction is enough for "apply all", while "apply selected" also needs a selected
    // fixture that has one.
    EXPECT_FALSE(selected->isEnabled());

    // A second check finding the same keeps the notification as it is.
    m_corrections.setUpdatesBlocked(true);
    m_corrections.clear();
    m_corrections.addCorrection(3, AddressA);
    m_corrections.setUpdatesBlocked(false);
    // The number of corrections fell from ten to one, yet no signal followed: the notification
    // depends on there being some, not on how many.
    EXPECT_EQ(log.seen.size(), 1u);

    // The selection enables apply selected on the next update.
    selectFixtures({3, 4});
    // One match is enough: fixture 3 has a correction and fixture 4 has none since the second
    // check.
    m_corrections.updateActions();
    EXPECT_TRUE(selected->isEnabled());
    selectFixtures({4});
    m_corrections.updateActions();
    EXPECT_FALSE(selected->isEnabled());

    // The last correction gone: no notification, both actions disabled.
    EXPECT_TRUE(m_corrections.removeFixture(3));
    EXPECT_FALSE(NotificationController::contains(id));
    EXPECT_EQ(log.seen.back(), NotificationController::Removed);
    EXPECT_FALSE(all->isEnabled());
    EXPECT_FALSE(selected->isEnabled());
}

TEST_F(AssociationCorrectionsTest, ApplySelectedAppliesOnlyTheSelectedFixturesCorrections)
{
    // Two triggers of "apply selected": from a fixture's context menu, and from the main menu
    // with no menu open. Either way only the selected fixtures' corrections are applied.
    ForeignActions foreign;
    ActionManager::instance();
    for (bool fromContextMenu : {true, false}) {
        SCOPED_TRACE(fromContextMenu ? "context menu" : "main menu");
        // Starting from an empty stack lets the count of 1 below stand for this pass alone.
        harness.stack().clear();
        m_corrections.clear();
        m_corrections.addCorrection(fixture(0), AddressA);
        m_corrections.addCorrection(fixture(3), AddressB);
        m_corrections.addCorrection(fixture(4), AddressB + 0x10000);
        // Of the three selected fixtures just fixture(0) has a correction; fixture(3) and
        // fixture(4) have one but are not selected.
        selectFixtures({fixture(0), fixture(1), fixture(2)});
        m_corrections.updateActions();
        ASSERT_TRUE(m_corrections.applySelectedAction()->isEnabled());

        if (fromContextMenu) {
            // Opening the context menu blocks in an event loop of its own, so the trigger is
            // queued beforehand and runs while the menu is open. Closing the menu lets
            // execContextMenu return.
            QTimer::singleShot(0, [this] {
                ASSERT_TRUE(ActionManager::instance()->currentMenu());
                m_corrections.applySelectedAction()->trigger();
                ActionManager::instance()->currentMenu()->close();
            });
            ContextMenuTarget target;
            target.arrayId = FIXTURE_ARRAY_ID;
            target.objectId = fixture(0);
            ActionManager::instance()->execContextMenu(target, QPoint(10, 10));
        } else {
            m_corrections.applySelectedAction()->trigger();
        }
        EXPECT_EQ(harness.stack().count(), 1);
        EXPECT_EQ(addressOf(fixture(0)), AddressA);
        EXPECT_EQ(addressOf(fixture(3)), 0u);
        // The applied pair has left the store. The other two remain, AddressB as 10203050000 and
        // AddressB + 0x10000 as 10203060000.
        EXPECT_EQ(corrections(),
                  std::to_string(fixture(3)) + ":10203050000 " + std::to_string(fixture(4)) + ":10203060000");
        EXPECT_FALSE(m_corrections.applySelectedAction()->isEnabled());
        EXPECT_TRUE(m_corrections.applyAllAction()->isEnabled());
        // Takes the address change back, so the second pass starts from the same project as the
        // first.
        harness.stack().undo();
    }

    // No selected fixture has a correction: nothing is sent.
    selectFixtures({fixture(1)});
    harness.stack().clear();
    m_corrections.applySelectedAction()->trigger();
    EXPECT_EQ(harness.stack().count(), 0);
}

TEST_F(AssociationCorrectionsTest, ApplyAllFromTheNotification)
{
    // Updates are not blocked here, so the notification is posted by the additions themselves and
    // updateActions is not needed.
    m_corrections.addCorrection(fixture(4), AddressB);
    m_corrections.addCorrection(fixture(0), AddressA);
    // Selecting one of the two fixtures shows that "apply all" pays no heed to the selection.
    selectFixtures({fixture(0)});
    const auto notification = NotificationController::notification(AssociationCorrections::notificationId());
    ASSERT_TRUE(notification && notification->action);
    notification->action->trigger();
    // Both addresses travel in a single command, so one undo step covers them.
    EXPECT_EQ(harness.stack().count(), 1);
    EXPECT_EQ(addressOf(fixture(0)), AddressA);
    EXPECT_EQ(addressOf(fixture(4)), AddressB);
    EXPECT_FALSE(m_corrections.hasCorrections());
    EXPECT_FALSE(NotificationController::contains(AssociationCorrections::notificationId()));
    EXPECT_FALSE(m_corrections.applyAllAction()->isEnabled());
}

TEST_F(AssociationCorrectionsTest, ARefusedCommandKeepsEveryCorrection)
{
    m_corrections.addCorrection(fixture(0), AddressA);
    m_corrections.addCorrection(fixture(3), AddressB);
    selectFixtures({fixture(0)});
    m_corrections.updateActions();
    // Installed after the set-up, so it meets nothing but the two triggers below. It stays in
    // place to the end of the test.
    RefusingExecutor refusing;
    m_corrections.applySelectedAction()->trigger();
    m_corrections.applyAllAction()->trigger();
    EXPECT_EQ(refusing.refused, 2);
    // Entries leave the store after a command has succeeded, not when it is sent, so the user can
    // try again.
    EXPECT_EQ(corrections(),
              std::to_string(fixture(0)) + ":10203040000 " + std::to_string(fixture(3)) + ":10203050000");
    EXPECT_TRUE(m_corrections.applySelectedAction()->isEnabled());
    EXPECT_TRUE(m_corrections.applyAllAction()->isEnabled());
    EXPECT_TRUE(NotificationController::contains(AssociationCorrections::notificationId()));
    EXPECT_EQ(addressOf(fixture(0)), 0u);
}

FixtureLinkDef link(quint32 fixtureId, quint8 linkPoint, quint32 targetId)
{
    FixtureLinkDef def;
    def.fixtureId = fixtureId;
    def.linkPoint = linkPoint;
    def.targetId = targetId;
    return def;
}

class TopologyCorrectionsTest : public EngineTest
{
protected:
    quint32 fixture(int index) const { return smallProject().fixtures.at(size_t(index)); }
    // Reads the link from the archive. A link point without a link gives Archive::INVALID_OBJECT,
    // as the tests below rely on.
    quint32 linkOf(quint32 fixtureId, quint8 linkPoint) const
    {
        return Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>()->linkTarget(linkPoint);
    }
    TopologyCorrections m_corrections;
};

TEST_F(TopologyCorrectionsTest, TheActionAndItsTexts)
{
    QAction *action = TopologyCorrections::correctTopologyAction();
    ASSERT_NE(action, nullptr);
    // The accessor is static, yet the action it returns is a child of this test's store and lives
    // no longer than that.
    EXPECT_EQ(action->parent(), &m_corrections);
    EXPECT_FALSE(action->isEnabled());
    EXPECT_EQ(action->text().toStdString(), "Correct Topology");
    EXPECT_EQ(action->toolTip().toStdString(), "Correct Topology");
    EXPECT_EQ(action->statusTip().toStdString(), "Apply all detected corrections to fixture topology");
    EXPECT_FALSE(action->icon().isNull());

    // Only links to add enable it; clearing leaves it until the next update.
    m_corrections.toggleDiscoveredLink(link(1, 255, 2));
    // The project has no such link to cancel against, so the discovered link counts as one to add.
    m_corrections.updateAction();
    EXPECT_TRUE(action->isEnabled());
    m_corrections.clear();
    EXPECT_TRUE(action->isEnabled());
    m_corrections.updateAction();
    EXPECT_FALSE(action->isEnabled());
}

TEST_F(TopologyCorrectionsTest, TopologyErrorsAreTheLinksToRemove)
{
    struct Row
    {
        const char *name;
        std::vector<FixtureLinkDef> projectLinks;
        std::vector<FixtureLinkDef> discoveredLinks;
        bool error;
    };
    // The question is put for fixture 7 and link point 255 in each row. The target plays no part,
    // so 9 and 12 both make an error, while a change of fixture or link point does not.
    const std::vector<Row> rows = {
        {"a link to remove", {link(7, 255, 9)}, {}, true},
        {"only a link to add", {}, {link(7, 255, 9)}, false},
        {"another target", {link(7, 255, 12)}, {}, true},
        {"both targets", {link(7, 255, 9), link(7, 255, 12)}, {}, true},
        {"another link point", {link(7, 254, 9)}, {}, false},
        {"another fixture", {link(6, 255, 9), link(8, 255, 9)}, {}, false},
        {"confirmed by discovery", {link(7, 255, 9)}, {link(7, 255, 9)}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_corrections.clear();
        // Project links go in first as links to remove. A discovered link that equals one of them
        // cancels it, as in the last row, where nothing is left to report.
        for (const FixtureLinkDef &def : row.projectLinks)
            m_corrections.addProjectLink(def);
        for (const FixtureLinkDef &def : row.discoveredLinks)
            m_corrections.toggleDiscoveredLink(def);
        EXPECT_EQ(m_corrections.isTopologyError(7, 255), row.error);
    }
    m_corrections.clear();
    m_corrections.addProjectLink(link(7, 255, 9));
    m_corrections.addProjectLink(link(7, 255, 12));
    EXPECT_EQ(m_corrections.linksToRemove().size(), 2u);
    // Adding the same project link again neither duplicates it nor toggles it away. Entries with
    // different targets count separately, hence two.
    m_corrections.addProjectLink(link(7, 255, 9));
    EXPECT_EQ(m_corrections.linksToRemove().size(), 2u);
}

TEST_F(TopologyCorrectionsTest, ApplyingRunsOneCommand)
{
    QAction *action = TopologyCorrections::correctTopologyAction();
    // Empty sets: no command.
    action->setEnabled(true);
    // A disabled QAction ignores trigger(), so it was enabled by hand to reach the handler with
    // nothing to apply.
    action->trigger();
    EXPECT_EQ(harness.stack().count(), 0);

    // Gives the archive a real link to remove. This edit does not land on the undo stack, where
    // the count is still 1 after the correction below.
    commitEdit([this] { setFixtureLink(fixture(0), 255, fixture(1)); });
    m_corrections.addProjectLink(link(fixture(0), 255, fixture(1)));
    m_corrections.updateAction();
    {
        // The inner scope puts the former executor back before the second trigger, which is meant
        // to succeed.
        RefusingExecutor refusing;
        action->trigger();
        EXPECT_EQ(refusing.refused, 1);
    }
    EXPECT_EQ(m_corrections.linksToRemove().size(), 1u);
    EXPECT_TRUE(action->isEnabled());

    action->trigger();
    EXPECT_EQ(harness.stack().count(), 1);
    EXPECT_EQ(linkOf(fixture(0), 255), Archive::INVALID_OBJECT);
    EXPECT_TRUE(m_corrections.linksToRemove().empty());
    EXPECT_TRUE(m_corrections.linksToAdd().empty());
    EXPECT_FALSE(action->isEnabled());

    // Removing and adding in one step.
    m_corrections.addProjectLink(link(fixture(3), 255, fixture(4)));
    // One removal and two additions are now pending. They go out as one command, so the stack
    // grows from 1 to 2 and a single undo reverses them.
    m_corrections.toggleDiscoveredLink(link(fixture(1), 255, fixture(2)));
    m_corrections.toggleDiscoveredLink(link(fixture(0), 255, fixture(1)));
    m_corrections.updateAction();
    action->trigger();
    EXPECT_EQ(harness.stack().count(), 2);
    EXPECT_EQ(linkOf(fixture(1), 255), fixture(2));
    EXPECT_EQ(linkOf(fixture(0), 255), fixture(1));
    harness.stack().undo();
    EXPECT_EQ(linkOf(fixture(1), 255), Archive::INVALID_OBJECT);
}

} // namespace
