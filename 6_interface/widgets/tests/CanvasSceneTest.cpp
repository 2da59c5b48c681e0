/*
 * These tests run a CanvasScene over a small in-memory project and compare its items and private
 * record with what was stored. SceneProject holds the database, the engine and the scene. A test
 * either stores objects and calls reload(), or passes the change entries that its helpers return
 * to the scene's handlers. The geometry cache, the layer cache and the template lookup exist
 * outside any one scene, so a test that needs them loads them before the scene reads them, and
 * they are reset afterwards.
 */
#include "widgets/tests/CanvasStatesTesting.h"

#include "widgets/canvas/CanvasScene.h"

#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasGroup.h"
#include "widgets/canvas/CanvasLayer.h"
#include "widgets/canvas/CanvasScenePrivate.h"
#include "widgets/canvas/CanvasToolTip.h"

#include "appengine/layers/LayerCache.h"
#include "appengine/settings/ZentavoPreferences.h"
#include "appengine/tests/SettingsStore.h"
#include "command_helpers/ProjectTemplates.h"
#include "engine_record/ZentavoAppEngine.h"
#include "zentavo_objects/ArchiveImageData.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include "testing/Grabs.h"
#include "testing/LogCapture.h"

#include <QAction>
#include <QBuffer>
#include <QElapsedTimer>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSettings>
#include <QStatusTipEvent>
#include <QTranslator>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The template lookup installed by SceneProject answers to this key alone and returns null for
// other keys.
const FixTemplateKey PanelKey(1, 1, 0x100);

// The cache is created on the first call and then kept for the whole run. Its contents therefore
// outlive a test, and a test that loads it has to clear it again.
LayerCache &layerCache()
{
    static LayerCache *cache = LayerCache::create();
    return *cache;
}

// A project of 40 x 40 panels, with a layer array; the scene over it.
struct SceneProject
{
    // Declared first, so it is constructed before the engine and the scene and destroyed after
    // them.
    object_test::ProjectTestDatabase database{{{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512},
                                               {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 64}}};
    // The id the database gave to the panel template. Fixtures refer to their template by this id
    // and not by the key.
    quint32 templateId = 0;
    ZentavoAppEngine engine;
    std::unique_ptr<CanvasScene> scene;

    // The template lookup hands out the address of this member, so the lookup must be unset before
    // the project goes away.
    FixtureTemplate panel;

    // The template, the canvas properties and the lookup are in place before the scene is made.
    // Without stored canvas properties a later reload() builds no items at all.
    SceneProject()
    {
        layerCache();
        panel.key = PanelKey;
        panel.setDimensions(40, 40, 40, 40);
        templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, panel.clone());
        database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
        // The callback keeps a pointer to this project. Installing it replaces the one set before,
        // so with two projects alive the later one answers the lookups.
        setLibraryTemplateLookup([this](const FixTemplateKey &key) { return key == PanelKey ? &panel : nullptr; });
        scene = std::make_unique<CanvasScene>(engine);
    }
    // The scene goes first, while the geometry cache and the database it works with still exist.
    // Dropping the cache then keeps one test's polygons out of the next, and the lookup is unset
    // last because it captures this project.
    ~SceneProject()
    {
        scene.reset();
        CanvasGeometryCache::destroyInstance();
        setLibraryTemplateLookup(nullptr);
    }

    // Read-only access for checks. Tests that need to force a state go through scene->record()
    // instead.
    const CanvasScenePrivate &record() const { return scene->record(); }

    // Stores a layer and returns the entry that describes an addition: the new object is set and
    // the old one is empty. Tests pass the entry to handleLayerChanges(), or drop it and let
    // reload() read the database.
    Archive::ArrayObjectChange addLayer(quint32 id, qint32 index = 0, bool visible = true)
    {
        auto layer = std::make_unique<Layer>();
        layer->index = index;
        layer->visible = visible;
        database.add(LAYER_ARRAY_ID, std::move(layer), id);
        return {id, Archive::getObject(LAYER_ARRAY_ID, id), {}};
    }
    // Stores a fixture under the given id and returns its addition entry. Neither the layer nor
    // the group has to exist yet, and several tests depend on that.
    Archive::ArrayObjectChange addFixture(quint32 id, quint32 layerId, quint32 groupId = Archive::INVALID_OBJECT)
    {
        auto fixture = std::make_unique<Fixture>(templateId);
        // Lays the fixtures out in rows of 40, one panel size apart, so that neighbours touch
        // without overlapping. Both operations on the id are integer ones: id 41 gives column 1,
        // row 1 and so (40, 40), and id 2199 gives (1560, 2160).
        fixture->position = QPointF(40.0 * (id % 40), 40.0 * (id / 40));
        fixture->layerId = layerId;
        fixture->groupId = groupId;
        database.add(FIXTURE_ARRAY_ID, std::move(fixture), id);
        return {id, Archive::getObject(FIXTURE_ARRAY_ID, id), {}};
    }
    // Fills only the group's own member list. The groupId of each fixture is a separate value that
    // the caller passes to addFixture() when the test needs both directions.
    Archive::ArrayObjectChange addGroup(quint32 id, const std::set<quint32> &members, bool locked = false)
    {
        auto group = std::make_unique<Group>();
        group->fixtures = members;
        group->locked = locked;
        database.add(GROUP_ARRAY_ID, std::move(group), id);
        return {id, Archive::getObject(GROUP_ARRAY_ID, id), {}};
    }
    // Changes a stored object in one transaction and returns an entry with both states. The old
    // object is fetched before the edit and the new one after the commit, so the handlers can
    // compare them. The object must exist and be a T, since the result of the cast is dereferenced
    // at once.
    template<class T, class Edit> Archive::ArrayObjectChange edit(Archive::ArrayId array, quint32 id, Edit change)
    {
        Archive::ArrayObjectChange entry{id, {}, Archive::getObject(array, id)};
        Archive::EditTransaction transaction(database.id());
        change(*Archive::editObject(array, id).as<T>());
        transaction.commit();
        entry.newObject = Archive::getObject(array, id);
        return entry;
    }
    // Returns an entry with an empty new object, which is how the handlers recognise a removal.
    // The old object is fetched first because the id no longer leads to it after the commit.
    Archive::ArrayObjectChange remove(Archive::ArrayId array, quint32 id)
    {
        Archive::ArrayObjectChange entry{id, {}, Archive::getObject(array, id)};
        Archive::EditTransaction transaction(database.id());
        Archive::removeObject(array, entry.oldObject);
        transaction.commit();
        return entry;
    }
};

// The table has a fixed set of slots and holds null where no item exists, so its size says nothing
// about how many fixtures are shown.
int itemCount(const CanvasScenePrivate &record)
{
    int count = 0;
    for (const CanvasFixture *item : record.fixtureItems)
        count += item != nullptr;
    return count;
}

} // namespace

TEST(CanvasScene, ReloadBuildsEverySlotAndCloseFreesThem)
{
    SceneProject project;
    project.addLayer(0);
    // Fills every slot, ids 0 to 2199. The first ten fixtures name group 0 and the others have no
    // group.
    for (quint32 id = 0; id < CanvasScenePrivate::FixtureSlots; ++id)
        project.addFixture(id, 0, id < 10 ? 0 : Archive::INVALID_OBJECT);
    // Locked, so its ten members must appear in lockedGroupMembers after the reload.
    project.addGroup(0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true);
    // Loaded ahead of the scene, because group items show the polygons that this cache computes.
    CanvasGeometryCache::instance().reload();
    project.scene->reload();
    const CanvasScenePrivate &record = project.record();
    EXPECT_EQ(itemCount(record), 2200);
    CanvasLayer *layer = project.scene->layerItem(0);
    ASSERT_NE(layer, nullptr);
    // The first, a middle and the last slot, to catch a table that is off by one at either end.
    for (quint32 id : {0u, 1099u, 2199u}) {
        CanvasFixture *item = project.scene->canvasFixture(qint32(id));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->parentItem(), layer);
        EXPECT_EQ(item->fixtureId(), qint32(id));
        EXPECT_EQ(project.scene->fixtureItem(qint32(id)), static_cast<AssociationCanvasItem *>(item));
    }
    ASSERT_NE(project.scene->groupItem(0), nullptr);
    // Groups are top-level items and not children of a layer. Qt therefore does not hide them
    // along with a layer, and the scene has to work out their visibility itself.
    EXPECT_EQ(project.scene->groupItem(0)->parentItem(), nullptr);
    EXPECT_EQ(record.lockedGroupMembers.count(), 10u);
    EXPECT_TRUE(record.waitingItems.empty());
    // Layer, 2200 fixtures, the group and its anchor, and the scene's two tool tips with their texts.
    EXPECT_EQ(project.scene->items().size(), 2207);

    project.scene->projectClosed();
    EXPECT_EQ(itemCount(record), 0);
    // Only the scene's own tool tips stay, with their texts.
    ASSERT_EQ(project.scene->items().size(), 4);
    for (QGraphicsItem *item : project.scene->items()) {
        // items() also lists child items, so a tool tip's text is traced back to the tip that owns
        // it.
        QGraphicsItem *tip = item->parentItem() ? item->parentItem() : item;
        EXPECT_TRUE(tip == record.dragToolTip || tip == record.sizeToolTip);
    }
    EXPECT_TRUE(record.groupItems.empty());
    EXPECT_TRUE(record.layerItems.empty());
    EXPECT_EQ(record.lockedGroupMembers.count(), 0u);
    // Ids below and above the table give null instead of reading outside it.
    EXPECT_EQ(project.scene->fixtureItem(-1), nullptr);
    EXPECT_EQ(project.scene->fixtureItem(5000), nullptr);
}

TEST(CanvasScene, FixtureWaitsForItsLayer)
{
    SceneProject project;
    // Layer 3 does not exist yet. Both items are made and entered in their slots, but they are
    // kept under layer id 3 in waitingItems and stay out of the scene.
    project.scene->handleFixtureChanges({project.addFixture(0, 3), project.addFixture(1, 3)});
    const CanvasScenePrivate &record = project.record();
    CanvasFixture *first = project.scene->canvasFixture(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->scene(), nullptr);
    ASSERT_EQ(record.waitingItems.count(3), 1u);
    EXPECT_EQ(record.waitingItems.at(3).size(), 2u);

    // The arriving layer collects both waiting items as its children, which also brings them into
    // the scene. Its index of 2 becomes its z value.
    project.scene->handleLayerChanges({project.addLayer(3, 2)});
    EXPECT_TRUE(record.waitingItems.empty());
    CanvasLayer *layer = project.scene->layerItem(3);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(first->parentItem(), layer);
    EXPECT_EQ(first->scene(), project.scene.get());
    EXPECT_EQ(layer->zValue(), 2);

    // A waiting fixture whose layer is removed instead stays out of the scene, freed on close.
    project.scene->handleFixtureChanges({project.addFixture(2, 7)});
    // Fixture 2 waits under id 7, while the layer removed next is 3, so its entry and its item
    // have to survive that removal.
    ASSERT_EQ(record.waitingItems.count(7), 1u);
    project.scene->handleLayerChanges({project.remove(LAYER_ARRAY_ID, 3)});
    EXPECT_EQ(project.scene->layerItem(3), nullptr);
    // The fixtures on the removed layer went with its item; their slots are empty.
    EXPECT_EQ(project.scene->canvasFixture(0), nullptr);
    // Deleting a QGraphicsItem deletes its children as well, so the scene must empty these slots
    // or they would point to freed items.
    EXPECT_EQ(project.scene->canvasFixture(1), nullptr);
    ASSERT_NE(project.scene->canvasFixture(2), nullptr);
    EXPECT_EQ(project.scene->canvasFixture(2)->scene(), nullptr);
    // The waiting item belongs to no scene and no parent, so clearing the scene's items would not
    // reach it and closing has to free it separately.
    project.scene->projectClosed();
    EXPECT_TRUE(record.waitingItems.empty());
    EXPECT_EQ(project.scene->canvasFixture(2), nullptr);
}

TEST(CanvasScene, FollowsFixtureChanges)
{
    SceneProject project;
    project.addLayer(0, 1);
    project.addLayer(1, 5);
    project.addFixture(0, 0);
    project.addFixture(1, 0);
    CanvasGeometryCache::instance().reload();
    project.scene->reload();
    const CanvasScenePrivate &record = project.record();

    // Layer move, stacking, lock and a move to a layer that does not exist yet.
    project.scene->handleFixtureChanges({project.edit<Fixture>(FIXTURE_ARRAY_ID, 0, [](Fixture &f) {
        // One change entry carries three differences, and the handler must apply all of them to
        // the existing item.
        f.layerId = 1;
        f.zOrder = 4;
        f.locked = true;
    })});
    CanvasFixture *item = project.scene->canvasFixture(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parentItem(), project.scene->layerItem(1));
    EXPECT_EQ(item->layerId(), 1);
    EXPECT_EQ(item->zOrder(), 4);
    EXPECT_TRUE(record.lockedFixtures.test(0));
    EXPECT_TRUE(record.lockCacheDirty);

    // Layer 9 is missing, so the item is put on the waiting list while it remains a child of layer
    // 1. A waiting item can thus still be in the scene, unlike one that never had a layer.
    project.scene->handleFixtureChanges(
        {project.edit<Fixture>(FIXTURE_ARRAY_ID, 0, [](Fixture &f) { f.layerId = 9; })});
    EXPECT_EQ(item->parentItem(), project.scene->layerItem(1)) << "keeps its parent meanwhile";
    ASSERT_EQ(record.waitingItems.count(9), 1u);
    // Removal of a waiting fixture leaves no dangling entry in the waiting list.
    project.scene->handleFixtureChanges({project.remove(FIXTURE_ARRAY_ID, 0)});
    EXPECT_EQ(project.scene->canvasFixture(0), nullptr);
    EXPECT_TRUE(record.waitingItems.empty());
    EXPECT_FALSE(record.lockedFixtures.test(0));
    // Adding the layer now would attach whatever still waited for it. A stale entry would be a
    // pointer to the deleted item, so the new layer must come up without children.
    project.scene->handleLayerChanges({project.addLayer(9)});
    EXPECT_TRUE(project.scene->layerItem(9)->childItems().isEmpty());

    // The scene's own drag commit leaves the items alone.
    project.scene->record().committingDrag = true;
    // With committingDrag set, the handler leaves the items as they are: fixture 1 is gone from
    // the database, but its item is still in its slot.
    project.scene->handleFixtureChanges({project.remove(FIXTURE_ARRAY_ID, 1)});
    EXPECT_NE(project.scene->canvasFixture(1), nullptr);
}

TEST(CanvasScene, FollowsGroupAndLayerChanges)
{
    SceneProject project;
    project.addLayer(0);
    // The fixtures name group 4 before it is stored. The reload must cope with that, and the group
    // item appears only when its own change arrives.
    project.addFixture(0, 0, 4);
    project.addFixture(1, 0, 4);
    CanvasGeometryCache::instance().reload();
    project.scene->reload();
    const CanvasScenePrivate &record = project.record();

    project.scene->handleGroupChanges({project.addGroup(4, {0, 1})});
    ASSERT_NE(project.scene->groupItem(4), nullptr);
    EXPECT_EQ(record.lockedGroupMembers.count(), 0u);
    // Locking the group marks both members, and removing it below must clear those two marks
    // again, although the removal does not touch the fixtures.
    project.scene->handleGroupChanges({project.edit<Group>(GROUP_ARRAY_ID, 4, [](Group &g) { g.locked = true; })});
    EXPECT_EQ(record.lockedGroupMembers.count(), 2u);
    project.scene->handleGroupChanges({project.remove(GROUP_ARRAY_ID, 4)});
    EXPECT_EQ(project.scene->groupItem(4), nullptr);
    EXPECT_EQ(record.lockedGroupMembers.count(), 0u);

    // Visibility and stacking of a layer.
    project.scene->handleLayerChanges({project.edit<Layer>(LAYER_ARRAY_ID, 0, [](Layer &l) {
        // Only the layer item is hidden by this change. Its fixtures report being invisible too,
        // because in Qt a child is not visible while its parent is hidden.
        l.visible = false;
        l.index = 8;
    })});
    CanvasLayer *layer = project.scene->layerItem(0);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(layer->zValue(), 8);
    EXPECT_FALSE(project.scene->canvasFixture(0)->isVisible());
    // While fixtures are placed, the hidden current layer shows faintly.
    project.scene->record().state = CanvasScenePrivate::AddingOfflineFixtures;
    // Making the layer current while in this state refreshes its item: it is shown at opacity 0.4,
    // although the stored layer is still set to invisible.
    project.scene->record().setCurrentLayer(0);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->opacity(), 0.4);
    project.scene->record().state = CanvasScenePrivate::Idle;
    // The state was assigned directly, so the test asks for the refresh itself. The layer goes
    // back to hidden and to full opacity.
    project.scene->record().updateLayerItemVisibility(layer);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(layer->opacity(), 1.0);
}

// Layers stack by their signed index, all of them under the group outlines: a new project's first
// layer (-100) lies under the layers made after it (0, 100), and a group stays on top of the
// fixtures of every layer, so that a selected group takes a right click on a member.
TEST(CanvasScene, LayersStackByTheirSignedIndexUnderTheGroups)
{
    SceneProject project;
    project.addLayer(0, -100);
    project.addLayer(1, 0);
    project.addLayer(2, 100);
    // One fixture on each layer, with the same id as its layer, and all three in group 0. The
    // group thus has a member at every level of the stack.
    for (quint32 layerId : {0u, 1u, 2u})
        project.addFixture(layerId, layerId, 0);
    project.addGroup(0, {0, 1, 2});
    project.scene->reload();
    const double first = project.scene->layerItem(0)->zValue();
    const double second = project.scene->layerItem(1)->zValue();
    const double third = project.scene->layerItem(2)->zValue();
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    CanvasGroup *group = project.scene->groupItem(0);
    ASSERT_NE(group, nullptr);
    // The scene's whole stacking order, topmost first: the group before every fixture.
    const QList<QGraphicsItem *> stack = project.scene->items(Qt::DescendingOrder);
    // The list begins with the topmost item, so a smaller index means nearer to the top.
    for (quint32 fixtureId : {0u, 1u, 2u}) {
        SCOPED_TRACE(fixtureId);
        EXPECT_LT(stack.indexOf(group), stack.indexOf(project.scene->canvasFixture(qint32(fixtureId))));
    }
    // Moved in the layer order: renumbered from 0.
    project.scene->handleLayerChanges({project.edit<Layer>(LAYER_ARRAY_ID, 0, [](Layer &l) { l.index = 200; })});
    // Index 200 exceeds the 100 of layer 2, whose z value was read before the change, so the
    // former bottom layer is now above it.
    EXPECT_GT(project.scene->layerItem(0)->zValue(), third);
}

TEST(CanvasScene, CurrentLayerCreatedLaterBecomesCurrentItem)
{
    SceneProject project;
    // The id is remembered although no such layer exists. When layer 6 is added, its item becomes
    // the current one without a second call.
    project.scene->record().setCurrentLayer(6);
    EXPECT_EQ(project.record().currentLayerItem, nullptr);
    project.scene->handleLayerChanges({project.addLayer(6)});
    EXPECT_EQ(project.record().currentLayerItem, project.scene->layerItem(6));
    // The current item pointer must be cleared with the layer, since the item it referred to is
    // deleted.
    project.scene->handleLayerChanges({project.remove(LAYER_ARRAY_ID, 6)});
    EXPECT_EQ(project.record().currentLayerItem, nullptr);
}

TEST(CanvasScene, SkipsIdsOutsideTheTables)
{
    SceneProject project;
    project.addLayer(0);
    // These objects are built by hand with their ids set directly and are never stored, so only
    // the handlers' own range checks are tested.
    auto fixture = std::make_unique<Fixture>(project.templateId);
    // Valid fixture ids run from 0 to 2199, so this is the first one past the table.
    fixture->setId(2200);
    fixture->layerId = 0;
    auto group = std::make_unique<Group>();
    group->setId(200);
    // Member 5000 is also outside the fixture table. As the group itself is skipped, no item is
    // made for it.
    group->fixtures = {0, 5000};
    group->locked = true;
    testing_support::LogCapture log;
    project.scene->handleFixtureChanges({{2200, Archive::ConstObjectPtr(std::move(fixture)), {}}});
    project.scene->handleGroupChanges({{200, Archive::ConstObjectPtr(std::move(group)), {}}});
    EXPECT_TRUE(project.record().groupItems.empty());
    EXPECT_EQ(itemCount(project.record()), 0);
    EXPECT_NE(log.text().find("fixture id 2200 added is outside the canvas, skipped"), std::string::npos);
    EXPECT_NE(log.text().find("group id 200 added is outside the canvas, skipped"), std::string::npos);
}

TEST(CanvasScene, PreferencesAndCanvasProperties)
{
    SceneProject project;
    CanvasScenePrivate &record = project.scene->record();
    // Keys 2 to 4 turn on the three flags and key 5 sets the selection mode. The call with key 9
    // must leave the mode at 2 and both scales at 1.0.
    record.handlePreferenceValueChange(2, true);
    record.handlePreferenceValueChange(3, true);
    record.handlePreferenceValueChange(4, true);
    record.handlePreferenceValueChange(5, 2);
    record.handlePreferenceValueChange(9, 7);
    EXPECT_TRUE(record.fixtureSnapping);
    EXPECT_TRUE(record.showGrid);
    EXPECT_TRUE(record.gridSnapping);
    EXPECT_EQ(record.selectionMode, 2);
    EXPECT_EQ(record.viewScale(), 1.0);
    EXPECT_EQ(record.pixelScale, 1.0);
}

// The canvas preferences reach the scene from the application's preferences: the stored values
// when the scene is made, each later change at once (here through the View menu's actions).
TEST(CanvasScene, ReadsTheCanvasPreferencesWhenMadeAndFollowsTheirChanges)
{
    // Redirects the settings to temporary stores before anything is cleared, so that the clearing
    // does not reach the real settings of whoever runs the tests.
    appengine_testing::useTemporarySettingsStores();
    QSettings().clear();
    // The next instance() call then starts from the emptied store and not from values loaded by an
    // earlier test.
    ZentavoPreferences::destroyInstance();
    // Puts the four values into one string so that a failure shows them all together. The bools
    // print as 1 or 0.
    const auto summary = [](const CanvasScenePrivate &record) {
        return QStringLiteral("fixtures %1 grid shown %2 grid %3 band %4")
            .arg(record.fixtureSnapping)
            .arg(record.showGrid)
            .arg(record.gridSnapping)
            .arg(record.selectionMode)
            .toStdString();
    };
    {
        ZentavoPreferences &preferences = *ZentavoPreferences::instance();
        // Made before any value is changed, so it shows the defaults: snapping to fixtures is on
        // and the rest is off. It stays alive to show later that older scenes follow changes too.
        SceneProject defaults;
        EXPECT_EQ(summary(defaults.record()), "fixtures 1 grid shown 0 grid 0 band 0");
        preferences.setValue(ZentavoPreferences::CanvasSnapToFixture, false);
        preferences.setValue(ZentavoPreferences::CanvasShowGrid, true);
        preferences.setValue(ZentavoPreferences::CanvasSelectionMode, 2);
        SceneProject stored;
        EXPECT_EQ(summary(stored.record()), "fixtures 0 grid shown 1 grid 0 band 2");
        // Each trigger toggles its preference. From the stored values, grid snapping goes from 0
        // to 1, fixture snapping from 0 to 1 and the shown grid from 1 to 0.
        ZentavoPreferences::snapToGridAction()->trigger();
        ZentavoPreferences::snapToFixturesAction()->trigger();
        ZentavoPreferences::showGridAction()->trigger();
        preferences.setValue(ZentavoPreferences::CanvasSelectionMode, 1);
        EXPECT_EQ(summary(stored.record()), "fixtures 1 grid shown 0 grid 1 band 1");
        EXPECT_EQ(summary(defaults.record()), "fixtures 1 grid shown 0 grid 1 band 1") << "every scene follows";
    }
    // Both scenes are gone at the end of the block above, before the preferences they follow are
    // destroyed. Clearing the store leaves the next test with defaults.
    QSettings().clear();
    ZentavoPreferences::destroyInstance();
}

TEST(CanvasScene, CanvasPropertiesSetTheSceneRect)
{
    SceneProject project;
    CanvasScenePrivate &record = project.scene->record();
    CanvasProperties properties;
    properties.capacity.resolution = QSize(1920, 1080);
    properties.pixelPitch = 2.5;
    properties.interpolated = false;
    properties.groupNamesVisible = true;
    record.applyCanvasProperties(properties);
    EXPECT_EQ(record.pixelScale, 1.0) << "the pitch counts only when interpolated";
    EXPECT_EQ(record.canvasRect, QRectF(0, 0, 1920, 1080));
    // The scene reaches one full canvas beyond the canvas on each side: x starts at -1920 and the
    // width is 3 * 1920 = 5760, and the height is 3 * 1080 = 3240.
    EXPECT_EQ(project.scene->sceneRect(), QRectF(-1920, -1080, 5760, 3240));
    EXPECT_TRUE(record.groupNamesVisible);
    properties.interpolated = true;
    record.applyCanvasProperties(properties);
    EXPECT_EQ(record.pixelScale, 2.5);
    EXPECT_EQ(record.halfPixel[0], 1.25);
    // The same margin rule applied to the scaled canvas: 1920 * 2.5 = 4800 and 1080 * 2.5 = 2700,
    // with three times each as width and height.
    EXPECT_EQ(project.scene->sceneRect(), QRectF(-4800, -2700, 14400, 8100));
}

TEST(CanvasScene, GroupsHideWithTheirMembersLayers)
{
    SceneProject project;
    project.addLayer(0);
    project.addLayer(1);
    project.addFixture(0, 0, 4);
    project.addFixture(1, 1, 4);
    project.addGroup(4, {0, 1});
    // Whether a group is shown depends on the layers of its members, so the layer cache must know
    // both layers before the visibility is computed.
    layerCache().reload();
    CanvasGeometryCache::instance().reload();
    project.scene->reload();
    CanvasScenePrivate &record = project.scene->record();
    record.updateGroupVisibility();
    CanvasGroup *group = project.scene->groupItem(4);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isVisible());

    // Hides a layer in the database, then tells the layer cache and only then the scene. In the
    // opposite order the scene would decide about the group while the cache still had the layer as
    // visible.
    const auto hide = [&project](quint32 layerId) {
        const Archive::ArrayObjectChange change =
            project.edit<Layer>(LAYER_ARRAY_ID, layerId, [](Layer &l) { l.visible = false; });
        layerCache().handleLayerArrayChange(Archive::ArrayChangeSignal(
            project.database.id(), LAYER_ARRAY_ID,
            std::make_shared<const Archive::ArrayChangeSet>(Archive::ArrayChangeSet{change})));
        project.scene->handleLayerChanges({change});
    };
    hide(0);
    EXPECT_TRUE(group->isVisible()) << "one member is still on a visible layer";
    hide(1);
    EXPECT_FALSE(group->isVisible());
    // The cache outlives this test, so its layers are dropped here and cannot affect another one.
    layerCache().clear();
}

TEST(CanvasScene, PresetChangeRefreshesOnlyMovedGroups)
{
    SceneProject project;
    project.addLayer(0);
    project.addFixture(0, 0, 4);
    project.addFixture(1, 0, 4);
    project.addGroup(4, {0, 1});
    // Builds a preset that places group 4. Only the x coordinate differs between the presets, so a
    // comparison depends on that value alone.
    const auto presetWithOffset = [](double x) {
        auto preset = std::make_unique<EditPreset>();
        preset->positionPreset = std::make_unique<PositionPreset>();
        preset->positionPreset->addGroupPlacement(4, QPointF(x, 0), QPointF(40, 20), 0);
        return Archive::ConstObjectPtr(std::move(preset));
    };
    const Archive::ConstObjectPtr before = presetWithOffset(0);
    // The database gets a clone, which leaves the test's own object free to serve as the old state
    // in the calls below.
    project.database.add(PRESET_ARRAY_ID, before.as<Preset>()->clone(), editPresetRef.objectId);
    CanvasGeometryCache::instance().reload();
    project.scene->reload();
    CanvasGroup *group = project.scene->groupItem(4);
    ASSERT_NE(group, nullptr);
    const QPolygonF placed = group->polygon();

    // The geometry moves by 50; the scene learns of it from the preset change.
    const Archive::ConstObjectPtr moved = presetWithOffset(50);
    // The cache moves its polygon first and the scene has not been told. The cache and the group
    // item now differ, so any refresh of the item would be visible in its polygon.
    CanvasGeometryCache::instance().onPresetChange(
        Archive::ObjectChangeSignal(project.database.id(), PRESET_ARRAY_ID, 0, moved, before));
    ASSERT_NE(CanvasGeometryCache::instance().groupPolygon(4), placed);
    // The difference of 1e-13 counts as no move. If the scene refreshed the group anyway, it would
    // pick up the polygon already moved by 50 and the comparison would fail.
    project.scene->handleCurrentPresetChange(before, presetWithOffset(1e-13));
    EXPECT_EQ(group->polygon(), placed) << "a fuzzy-equal placement leaves the group";
    // An empty new preset gives nothing to compare with, and the group keeps its polygon.
    project.scene->handleCurrentPresetChange(before, {});
    EXPECT_EQ(group->polygon(), placed);
    project.scene->handleCurrentPresetChange(before, moved);
    EXPECT_EQ(group->polygon(), CanvasGeometryCache::instance().groupPolygon(4));
}

TEST(CanvasScene, DrawsTheFixturesOfVisibleLayersOnly)
{
    SceneProject project;
    project.addLayer(0, 1);
    project.addLayer(1, 2, false);
    project.addFixture(0, 0);
    project.addFixture(2, 1); // at (80, 0), on the hidden layer
    CanvasGeometryCache::instance().reload();
    project.scene->reload();
    QImage image(QSize(200, 100), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read. Source and target have equal
        // size, so nothing is scaled: scene point (x, y) lands on pixel (x + 20, y + 20).
        QPainter painter(&image);
        project.scene->render(&painter, QRectF(image.rect()), QRectF(-20, -20, 200, 100), Qt::IgnoreAspectRatio);
    }
    Grabs::keep(image, QStringLiteral("canvas-scene-two-layers"));
    // Pixel (40, 40) is scene point (20, 20), the middle of fixture 0. The hidden fixture would
    // cover pixels 100 to 139 across and 20 to 59 down, and the region below stays 2 pixels inside
    // that to avoid its edges.
    EXPECT_NE(image.pixelColor(40, 40), QColor(Qt::white)) << Grabs::keep(image, "canvas-scene-visible").toStdString();
    // The canvas grey shows where the hidden layer's fixture would be.
    EXPECT_TRUE(
        Grabs::regionIs(image, QRect(102, 22, 36, 36), QColor(64, 64, 64), QStringLiteral("canvas-scene-hidden")));
}

namespace {

// Encodes through a QBuffer, so the tests get real image bytes without writing a file.
QByteArray encodedPicture(const QImage &image, const char *format = "png")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// The CRC-32 that PNG puts at the end of each chunk, computed bit by bit: it starts with all bits
// set and is inverted at the end.
quint32 canvasScenePngCrc(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        // The cast keeps a negative char from being sign-extended, which would flip the upper 24
        // bits of the CRC as well.
        crc ^= quint8(c);
        // The subtraction makes a mask from the lowest bit: 1 gives 0xFFFFFFFF and 0 gives 0. The
        // polynomial is therefore applied only when a set bit is shifted out.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// A small PNG whose header declares the size: the pixels of a 1 x 1 picture follow, so decoding
// it would need gigabytes.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QByteArray bytes = encodedPicture(QImage(1, 1, QImage::Format_RGB32));
    // The IHDR chunk follows the 8-byte signature: length (4), type (4), width, height, ... CRC.
    const auto put = [&bytes](int at, quint32 value) {
        // PNG stores numbers with the highest byte first, so the shifts run 24, 16, 8, 0. For
        // example, 20000 is 0x4E20 and is written as 00 00 4E 20.
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
    };
    put(16, width);
    put(20, height);
    // Written last, because it covers the new size: 17 bytes from offset 12, which are the 4 of
    // the type and the 13 of the data. With a wrong CRC a reader could refuse the picture before
    // its size is looked at.
    put(29, canvasScenePngCrc(bytes.mid(12, 17)));
    return bytes;
}

using TipView = CanvasTipView;
using UpperCaseTranslator = CanvasUpperCaseTranslator;

// Writes the placement and the image bytes to the database only. The scene is not told, so callers
// reload it afterwards. The canvas properties must already be stored, as SceneProject does.
void setBackground(SceneProject &project, const QByteArray &bytes, QPointF position, double scale)
{
    project.edit<CanvasProperties>(MISC_ARRAY_ID, canvasPropertiesRef.objectId, [&](CanvasProperties &canvas) {
        canvas.backgroundPosition = position;
        canvas.backgroundScale = scale;
    });
    auto image = std::make_unique<ArchiveImageData>();
    image->data = bytes;
    project.database.add(MISC_ARRAY_ID, std::move(image), archiveImageDataRef.objectId);
}

} // namespace

TEST(CanvasScene, ReloadOfAFullProjectWithLinksMarksAndBackground)
{
    SceneProject project;
    project.addLayer(0);
    project.addLayer(1, 1);
    for (quint32 id = 0; id < CanvasScenePrivate::FixtureSlots; ++id) {
        auto fixture = std::make_unique<Fixture>(project.templateId);
        fixture->position = QPointF(40.0 * (id % 40), 40.0 * (id / 40));
        fixture->layerId = id % 2;
        fixture->groupId = id < 10 ? 0 : Archive::INVALID_OBJECT;
        // Strings of ten fixtures.
        if (id % 10 != 9)
            fixture->links[255] = id + 1;
        // Fixture 8 links to 9, 9 ends its string without a link, and 10 begins the next. A link
        // names an id that is stored only in the next round, which is fine because the scene reads
        // them all later.
        project.database.add(FIXTURE_ARRAY_ID, std::move(fixture), id);
    }
    project.addGroup(0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Only fixture 5 is entered here, so after the reload it is online while its neighbour 6 is
    // not.
    auto configured = std::make_unique<ConfiguredFixtures>();
    ConfiguredFixtures::Entry entry;
    entry.fixtureClass = 0;
    entry.panelId = 17;
    configured->setFixture(5, entry);
    project.database.add(MISC_STATE_ARRAY_ID, std::move(configured), configuredFixturesRef.objectId);
    setBackground(project, encodedPicture(QImage(1000, 500, QImage::Format_RGB32)), QPointF(10.7, 20.2), 0.5);
    CanvasGeometryCache::instance().reload();

    project.scene->reload();
    const CanvasScenePrivate &record = project.record();
    EXPECT_EQ(itemCount(record), 2200);
    EXPECT_EQ(record.layerItems.size(), 2u);
    EXPECT_EQ(record.groupItems.size(), 1u);
    // 2200 fixtures make 220 strings of ten, and each string has 9 links: 220 * 9 = 1980.
    EXPECT_EQ(record.links.size(), 1980u);
    const CanvasLink *link = record.links.link(0, 255);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->to, 1u);
    EXPECT_EQ(record.links.link(9, 255), nullptr);
    EXPECT_TRUE(project.scene->canvasFixture(5)->state() & CanvasFixture::Online);
    EXPECT_FALSE(project.scene->canvasFixture(6)->state() & CanvasFixture::Online);
    // The position loses its fraction, so 10.7 becomes 10 where rounding would give 11. The size
    // is 1000 x 500 times 0.5.
    EXPECT_EQ(record.backgroundRect, QRect(10, 20, 500, 250));
    EXPECT_FALSE(record.backgroundPixmap.isNull());

    project.scene->projectClosed();
    EXPECT_EQ(itemCount(record), 0);
    EXPECT_TRUE(record.layerItems.empty());
    EXPECT_TRUE(record.groupItems.empty());
    EXPECT_TRUE(record.waitingItems.empty());
    EXPECT_TRUE(record.links.empty());
    EXPECT_TRUE(record.pendingLinks.empty());
    EXPECT_TRUE(record.selectedFixtures.none());
    EXPECT_TRUE(record.lockedFixtures.none());
    EXPECT_TRUE(record.lockedGroupMembers.none());
    EXPECT_TRUE(record.backgroundPixmap.isNull());
    EXPECT_EQ(record.currentLayerItem, nullptr);
}

TEST(CanvasScene, ReloadWithoutCanvasPropertiesStaysEmpty)
{
    SceneProject project;
    project.addLayer(0);
    project.addFixture(0, 0);
    // The layer and the fixture are still stored, so the empty scene below comes from the missing
    // properties and not from an empty project.
    project.remove(MISC_ARRAY_ID, canvasPropertiesRef.objectId);
    testing_support::LogCapture log;
    project.scene->reload();
    EXPECT_EQ(itemCount(project.record()), 0);
    EXPECT_TRUE(project.record().layerItems.empty());
    EXPECT_NE(log.text().find("no canvas properties"), std::string::npos);
}

TEST(CanvasScene, BackgroundFollowsItsBytesAndTheCanvasProperties)
{
    SceneProject project;
    const QByteArray picture = encodedPicture(QImage(100, 50, QImage::Format_RGB32));
    setBackground(project, picture, QPointF(0, 0), 1.0);
    project.scene->reload();
    const CanvasScenePrivate &record = project.record();
    EXPECT_EQ(record.backgroundRect, QRect(0, 0, 100, 50));

    // Equal bytes change nothing; the scene's rectangle is kept even if changed by hand.
    auto same = std::make_unique<ArchiveImageData>();
    same->data = picture;
    const Archive::ConstObjectPtr stored = Archive::getObject(archiveImageDataRef);
    // The odd rectangle serves as a marker: placing the image again would set it back to (0, 0,
    // 100, 50).
    project.scene->record().backgroundRect = QRect(1, 1, 1, 1);
    project.scene->onBackgroundImageChanged(stored, Archive::ConstObjectPtr(std::move(same)));
    EXPECT_EQ(record.backgroundRect, QRect(1, 1, 1, 1));

    // A change of the scale alone places the stored image again.
    const auto change = project.edit<CanvasProperties>(MISC_ARRAY_ID, canvasPropertiesRef.objectId,
                                                       [](CanvasProperties &canvas) { canvas.backgroundScale = 2; });
    // No image bytes are passed here, so the scene must take the picture from the database. At
    // scale 2 the 100 x 50 image covers 200 x 100.
    project.scene->onCanvasPropertiesChanged(change.oldObject, change.newObject);
    EXPECT_EQ(record.backgroundRect, QRect(0, 0, 200, 100));

    // New bytes that do not decode drop the background.
    auto broken = std::make_unique<ArchiveImageData>();
    broken->data = QByteArray("not a picture");
    project.scene->onBackgroundImageChanged(stored, Archive::ConstObjectPtr(std::move(broken)));
    EXPECT_TRUE(record.backgroundPixmap.isNull());
    // A change that is not image data is ignored.
    project.scene->onBackgroundImageChanged(stored, Archive::ConstObjectPtr());
    EXPECT_TRUE(record.backgroundPixmap.isNull());
}

TEST(CanvasScene, BackgroundSizeBound)
{
    SceneProject project;
    CanvasScenePrivate &record = project.scene->record();
    // One bit per pixel keeps this large picture at about 2 MiB while its sides are still 4096
    // long.
    record.setBackgroundImage(QPointF(0, 0), encodedPicture(QImage(4096, 4096, QImage::Format_Mono)), 1.0);
    EXPECT_EQ(record.backgroundRect, QRect(0, 0, 4096, 4096));
    EXPECT_FALSE(record.backgroundPixmap.isNull());

    struct Case
    {
        const char *name;
        QByteArray bytes;
        QPointF position;
        double scale;
        const char *logged;
    };
    const QByteArray small = encodedPicture(QImage(10, 10, QImage::Format_RGB32));
    // The limit applies to each side: 16385 x 1 has few pixels and is still refused. In the right
    // edge case the position itself fits an int, but 2147483640 + 10 exceeds the largest value,
    // 2147483647.
    const std::vector<Case> cases = {
        {"declares 20000 x 20000", pngDeclaring(20000, 20000), {0, 0}, 1.0, "larger than 16384 x 16384"},
        {"declares 16385 x 1", pngDeclaring(16385, 1), {0, 0}, 1.0, "larger than 16384 x 16384"},
        {"scale beyond int", small, {0, 0}, 1e300, "out of range"},
        {"position beyond int", small, {1e12, 0}, 1.0, "out of range"},
        {"right edge beyond int", small, {2147483640.0, 0}, 1.0, "out of range"},
        {"scale not a number", small, {0, 0}, std::nan(""), "out of range"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A valid background is set before each case, so a null pixmap afterwards shows that the
        // failed call dropped the old picture and did not just leave things alone.
        record.setBackgroundImage(QPointF(0, 0), small, 1.0);
        ASSERT_FALSE(record.backgroundPixmap.isNull());
        // A new capture for each case keeps a message logged by an earlier case from satisfying
        // the check.
        testing_support::LogCapture log;
        record.setBackgroundImage(c.position, c.bytes, c.scale);
        EXPECT_TRUE(record.backgroundPixmap.isNull());
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
    }
}

TEST(CanvasScene, StatusTipsGoToTheViewUnderTheMouse)
{
    SceneProject project;
    CanvasScenePrivate &record = project.scene->record();
    // The stack starts with one tip, the general hint about zooming and panning, which shows again
    // when the others have been popped.
    ASSERT_EQ(record.statusTips.size(), 1u);
    // Without a view nothing is sent.
    record.pushStatusTip([] { return QStringLiteral("first"); });
    // Tips are pushed as functions and not as finished strings, so the text can be produced again
    // after the language changes.
    record.pushStatusTip([] { return QStringLiteral("second"); });
    record.popStatusTip();
    TipView view;
    // Setting a view sends it the tip on top of the stack. The second one was popped before any
    // view existed, so only the first arrives.
    record.setView(&view);
    ASSERT_EQ(view.tips, std::vector<QString>{QStringLiteral("first")});
    // The same view again sends nothing.
    record.setView(&view);
    EXPECT_EQ(view.tips.size(), 1u);
    record.popStatusTip();
    EXPECT_EQ(view.tips.back(), QStringLiteral("Ctrl+wheel to zoom, Space+drag to pan"));
    EXPECT_EQ(record.statusTips.size(), 1u);

    // Leaving clears the view's tip; the other view then gets the current one.
    TipView other;
    // Changing the view does two things: the old one receives an empty tip, so no stale text stays
    // there, and the new one receives the current tip.
    record.setView(&other);
    EXPECT_EQ(view.tips.back(), QString());
    EXPECT_EQ(other.tips, std::vector<QString>{QStringLiteral("Ctrl+wheel to zoom, Space+drag to pan")});
    record.setView(nullptr);
    EXPECT_EQ(other.tips.back(), QString());

    // The top tip is translated again when shown.
    record.setView(&view);
    // The translator is installed only around retranslate(), so the upper-case text proves that
    // the tip was produced again and other tests keep their normal texts.
    UpperCaseTranslator translator;
    QCoreApplication::installTranslator(&translator);
    project.scene->retranslate();
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(view.tips.back(), QStringLiteral("CTRL+WHEEL TO ZOOM, SPACE+DRAG TO PAN"));
}

TEST(CanvasScene, CanvasCursorFollowsTheView)
{
    SceneProject project;
    CanvasScenePrivate &record = project.scene->record();
    // Views are never windows: a window keeps its cursor attribute when unset.
    QWidget window;
    QWidget first(&window);
    QWidget second(&window);
    record.setView(&first);
    // The record remembers the cursor as well as setting it on the view, and can therefore move it
    // to the next view and take it off the old one.
    record.setViewCursor(QCursor(Qt::ClosedHandCursor));
    EXPECT_TRUE(first.testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(first.cursor().shape(), Qt::ClosedHandCursor);
    record.setView(&second);
    EXPECT_FALSE(first.testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(second.cursor().shape(), Qt::ClosedHandCursor);
    record.unsetViewCursor();
    EXPECT_FALSE(second.testAttribute(Qt::WA_SetCursor));
    EXPECT_FALSE(record.cursorSet);
    // Unsetting again leaves a cursor set by someone else alone.
    second.setCursor(Qt::WaitCursor);
    // Since cursorSet is already false, this call must not touch the view, or it would remove the
    // wait cursor that the record did not set.
    record.unsetViewCursor();
    EXPECT_EQ(second.cursor().shape(), Qt::WaitCursor);
}

TEST(CanvasToolTip, GrowsFromItsPositionTowardTheCorner)
{
    CanvasToolTip tip;
    tip.setText(QStringLiteral("120px, 40px"));
    const QRectF text = tip.textItem()->boundingRect();
    // The box is 5 larger than the text in both directions. With the text placed 3 in from the top
    // left, 2 remain at the right and at the bottom.
    const double w = text.width() + 5;
    const double h = text.height() + 5;
    struct Case
    {
        int corner;
        QRectF box;
    };
    // In the corner number, bit 0 decides the horizontal side and bit 1 the vertical one. A clear
    // bit makes the box extend to the left or upward from the position, a set bit to the right or
    // downward: corner 2 starts at x = -w and y = 0.
    for (const Case &c :
         {Case{0, {-w, -h, w, h}}, Case{1, {0, -h, w, h}}, Case{2, {-w, 0, w, h}}, Case{3, {0, 0, w, h}}}) {
        SCOPED_TRACE(c.corner);
        tip.setCorner(c.corner);
        EXPECT_EQ(tip.rect(), c.box);
        EXPECT_EQ(tip.textItem()->pos(), c.box.topLeft() + QPointF(3, 3));
    }
    // The tip keeps its size on screen at any zoom, and the very high z value keeps it above
    // layers and their fixtures.
    EXPECT_TRUE(tip.flags() & QGraphicsItem::ItemIgnoresTransformations);
    EXPECT_EQ(tip.zValue(), 1000000005);
}

TEST(CanvasScene, DrawsTheBackgroundInItsRectangleWhileShown)
{
    SceneProject project;
    QImage red(100, 50, QImage::Format_RGB32);
    red.fill(Qt::red);
    setBackground(project, encodedPicture(red), QPointF(10, 20), 1.0);
    project.scene->reload();
    // Renders the scene onto a fresh white image at scale 1 without an offset, so the pixel
    // coordinates in the checks equal scene coordinates.
    const auto draw = [&project] {
        QImage image(QSize(200, 100), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        project.scene->render(&painter, QRectF(image.rect()), QRectF(0, 0, 200, 100), Qt::IgnoreAspectRatio);
        return image;
    };
    const QImage shown = draw();
    // The picture covers x 10 to 109 and y 20 to 69. This region lies 2 pixels inside it, and the
    // two grey regions below stay 2 pixels outside it, so blended edges do not matter.
    EXPECT_TRUE(Grabs::regionIs(shown, QRect(12, 22, 96, 46), Qt::red, QStringLiteral("canvas-background-shown")));
    // Around the picture, the canvas grey.
    const QColor canvasGrey(64, 64, 64);
    EXPECT_TRUE(Grabs::regionIs(shown, QRect(0, 0, 200, 18), canvasGrey, QStringLiteral("canvas-background-above")));
    EXPECT_TRUE(Grabs::regionIs(shown, QRect(112, 0, 88, 100), canvasGrey, QStringLiteral("canvas-background-right")));

    // Only the visibility flag changes and the image stays stored, so the grey across the whole
    // view comes from the flag alone.
    const auto hidden =
        project.edit<CanvasProperties>(MISC_ARRAY_ID, canvasPropertiesRef.objectId,
                                       [](CanvasProperties &canvas) { canvas.backgroundVisible = false; });
    project.scene->onCanvasPropertiesChanged(hidden.oldObject, hidden.newObject);
    EXPECT_TRUE(Grabs::regionIs(draw(), QRect(0, 0, 200, 100), canvasGrey, QStringLiteral("canvas-background-hidden")));
}
