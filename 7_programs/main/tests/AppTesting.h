/*
 * Puts a known project into the shared database before each case and takes it out again
 * afterwards. SetUp empties the arrays, commits templates, fixtures and groups at fixed ids, then
 * commits a usage tracker that reads those templates back, and only then rebuilds the topology and
 * resets the selection and the recorded boxes and calls. The free helpers wrap each edit in a
 * transaction of its own, so one step can read what the step before it committed.
 */
#pragma once
// What the tests of the selection actions, Mirel mode control and the confirmations share: the
// launched application (once per process) and a small project in its project database, removed
// again after each case.

#include "main/tests/LaunchedApp.h"
#include "main/tests/TestManagementApp.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "hardware/UnitSeams.h"
#include "main/ApplicationEvents.h"
#include "topology/FixtureTopology.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/StorageLocations.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "os/util/Bitvector.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace app_testing {

// The launch runs once per process; later calls find the application launched.
inline void launchApp()
{
    LaunchedApp::launched();
}

// An edit that throws skips the commit call, so callers need no failure path of their own.
inline void commit(const std::function<void()> &edit)
{
    Archive::EditTransaction transaction;
    edit();
    transaction.commit();
}

// The id goes to the archive as a variable and is returned after the commit. With the default
// INVALID_OBJECT the caller so learns the id that was given; SetUp passes fixed ids instead,
// because its fixtures and groups refer to each other by number.
inline Archive::ObjectId addObject(Archive::ArrayId arrayId, std::unique_ptr<Archive::ObjectBase> object,
                                   Archive::ObjectId id = Archive::INVALID_OBJECT)
{
    commit([&] { Archive::addObject(arrayId, id, Archive::ObjectPtr(std::move(object))); });
    return id;
}

// Each id is a bit position and has to be below size.
inline Bitvector bits(size_t size, std::initializer_list<quint32> ids)
{
    Bitvector set(size);
    for (quint32 id : ids)
        set.set(id);
    return set;
}

// The comma goes before each id but the first, while the text is still empty: ids 0 and 5 give
// "0,5", and an empty set gives an empty string.
inline std::string idsText(const Bitvector &set)
{
    std::string text;
    for (const quint32 id : set)
        text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
}

// The project: a panel template (0) and a root-node template (1) with 4 ports; fixtures 0, 1, 2
// in group 0 and wired 0 -> 1 -> 2 over their main links, 3 loose and ungrouped, 4 a root node,
// 5 associated with a panel's node and ungrouped, 6 whose template is missing (a damaged file),
// 7 in group 1 alone. Arrays touched are emptied again after each case.
class AppProjectTest : public ::testing::Test
{
protected:
    static constexpr FixTemplateKey PanelKey{1, 3, 0x1A2};
    static constexpr FixTemplateKey RootKey{3, 3, 0x1A2};
    // Stands both in fixture 5 and in the tracker's entry for it; the two must agree.
    static constexpr quint64 AssociatedNode = 0x0000'0102'0304'0000;

    void SetUp() override
    {
        launchApp();
        // A fatal failure here ends SetUp before anything is written, and the case body is not
        // run.
        ASSERT_NE(Archive::currentDatabaseId(), Archive::INVALID_ID);
        // The fixed ids below need free slots, even if an earlier case left objects behind.
        emptyArrays();
        auto panel = std::make_unique<FixtureTemplate>();
        panel->name = QStringLiteral("Panel A");
        panel->key = PanelKey;
        auto root = std::make_unique<FixtureTemplate>();
        root->name = QStringLiteral("Root");
        root->key = RootKey;
        root->fixtureClass = FixtureClass::RootNode;
        root->portCount = 4;
        addObject(FIXTURE_TEMPLATE_ARRAY_ID, std::move(panel), 0);
        addObject(FIXTURE_TEMPLATE_ARRAY_ID, std::move(root), 1);

        const auto fixture = [](quint32 templateId, quint32 groupId, quint64 node) {
            auto made = std::make_unique<Fixture>(templateId);
            made->groupId = groupId;
            made->nodeAddress = node;
            return made;
        };
        auto first = fixture(0, 0, 0);
        // Fixture 0 points at 1 and fixture 1 at 2; fixture 2 gets no target and ends the chain.
        first->setLinkTarget(1, 255);
        auto second = fixture(0, 0, 0);
        second->setLinkTarget(2, 255);
        addObject(FIXTURE_ARRAY_ID, std::move(first), 0);
        addObject(FIXTURE_ARRAY_ID, std::move(second), 1);
        addObject(FIXTURE_ARRAY_ID, fixture(0, 0, 0), 2);
        addObject(FIXTURE_ARRAY_ID, fixture(0, Archive::INVALID_OBJECT, 0), 3);
        addObject(FIXTURE_ARRAY_ID, fixture(1, Archive::INVALID_OBJECT, 0), 4);
        addObject(FIXTURE_ARRAY_ID, fixture(0, Archive::INVALID_OBJECT, AssociatedNode), 5);
        addObject(FIXTURE_ARRAY_ID, fixture(99, Archive::INVALID_OBJECT, 0), 6);
        addObject(FIXTURE_ARRAY_ID, fixture(0, 1, 0), 7);
        // Membership is stored twice: these bits must match the groupId given to the fixtures
        // above.
        addObject(GROUP_ARRAY_ID, std::make_unique<Group>(bits(Group::FixtureBits, {0, 1, 2})), 0);
        addObject(GROUP_ARRAY_ID, std::make_unique<Group>(bits(Group::FixtureBits, {7})), 1);

        // Runs after the templates are committed, since addTemplate is handed the stored
        // templates.
        commit([] {
            auto tracker = std::make_unique<FixtureUsageTracker>();
            Archive::ObjectId id = fixtureUsageTrackerRef.objectId;
            Archive::addObject(USAGE_TRACKER_ARRAY_ID, id, Archive::ObjectPtr(std::move(tracker)));
            auto *edited = Archive::editObject(fixtureUsageTrackerRef).as<FixtureUsageTracker>();
            for (Archive::ObjectId templateId : {0u, 1u})
                edited->addTemplate(
                    *Archive::getPendingObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId).as<FixtureTemplate>());
            // Records fixture 5 as moved from no node (0) to its address, matching the nodeAddress
            // stored above.
            edited->moveFixtureNode(5, 0, AssociatedNode);
        });
        // The topology may be absent. Where it exists it is cleared first, so nothing of the
        // previous project stays in it.
        if (auto *topology = app().engine().fixtureTopology.get()) {
            topology->clear();
            topology->rebuild();
        }
        // Done last, so that a case sees only the boxes and calls it causes itself.
        selection().reset();
        headless().clear();
        app().calls.clear();
    }

    void TearDown() override
    {
        // The selection goes first, so it does not name fixtures that are removed below.
        selection().reset();
        if (auto *topology = app().engine().fixtureTopology.get())
            topology->clear();
        emptyArrays();
        headless().clear();
        app().calls.clear();
    }

    static ZentavoSelectionManager &selection() { return *ZentavoSelectionManager::instance(); }

    // Clear together with Select replaces the earlier selection instead of adding to it.
    void selectFixtures(std::initializer_list<quint32> ids)
    {
        selection().selectFixtures(bits(2200, ids), SelectionManager::Clear | SelectionManager::Select);
    }

    // Every object of the arrays the cases write.
    static void emptyArrays()
    {
        // One transaction covers all the arrays, so the removals are committed together.
        commit([] {
            for (Archive::ArrayId arrayId :
                 {FIXTURE_ARRAY_ID, GROUP_ARRAY_ID, FIXTURE_TEMPLATE_ARRAY_ID, USAGE_TRACKER_ARRAY_ID,
                  MISC_STATE_ARRAY_ID, MISC_ARRAY_ID, PANEL_ARRAY_ID, PRESET_ARRAY_ID, LAYER_ARRAY_ID}) {
                const uint64_t capacity = Archive::arrayCapacity(arrayId);
                for (Archive::ObjectId id = 0; id < capacity; ++id) {
                    // Ids may have gaps, so the whole capacity is walked and empty slots are
                    // skipped.
                    const Archive::ConstObjectPtr object = Archive::getObject(arrayId, id);
                    if (object)
                        Archive::removeObject(arrayId, object);
                }
            }
        });
    }
};

} // namespace app_testing
