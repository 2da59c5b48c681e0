/*
 * Sets up a small project around a real CanvasScene, so a test can edit archive objects and look
 * at the scene items that result. The constructor fills the database first, loads the caches and
 * the scene from it, and installs the two transponders last; from then on commits travel through
 * forwardFixtures and forwardLayers. Tests write with change, edit, setLayerVisible and addGroup,
 * and read back with item and fixture. The selection manager, command executor, caches and
 * template lookup are shared by the whole process, so projects must not overlap in time; the
 * destructor takes that state down again.
 */
#pragma once
// An in-memory project for the canvas scene's tests: 40 x 40 panels on layer 0 (shown) and
// layer 1 (hidden), a real undo stack behind the command executor, a selection manager, and the
// committed changes handed to the layer cache, the geometry cache and the scene in the order the
// application object hands them on. Each helper commits one transaction, so one change set.

#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasScenePrivate.h"

#include "appengine/layers/LayerCache.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "command_helpers/ProjectTemplates.h"
#include "commands/CommandExecutor.h"
#include "engine_record/ZentavoAppEngine.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/ArrayChange.h"
#include "archive/ArrayTransponder.h"
#include "archive/EditTransaction.h"

#include <QUndoStack>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace canvas_test {

// One fixture to add: id, layer, top-left position, wiring (link point -> downstream id),
// rotation and group.
struct WiredFixture
{
    // Becomes the object id in the fixture array, which item() and fixture() take to find it
    // again.
    quint32 id = 0;
    quint32 layerId = 0;
    QPointF position;
    std::map<quint8, quint32> links;
    double rotation = 0;
    // Sets the fixture's own field and creates no Group; addGroup fills in both sides.
    quint32 groupId = Archive::INVALID_OBJECT;
};

struct WiredCanvasProject
{
    // The one key the template lookup answers; for other keys it returns null.
    static inline const FixTemplateKey panelKey{1, 1, 0x300};

    object_test::ProjectTestDatabase database{{{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512},
                                               {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 64}}};
    // The lookup hands out a pointer to this member, while the database gets a clone of its own.
    FixtureTemplate panel;
    quint32 templateId = 0;
    // Declared before the executor, which is given its address, so it is constructed earlier and
    // destroyed later.
    QUndoStack undoStack;
    UndoStackCommandExecutor executor{&undoStack};
    ZentavoAppEngine engine;
    // Held by pointer because it can be built only after the caches are loaded, and has to go
    // before the singletons do.
    std::unique_ptr<CanvasScene> scene;
    std::unique_ptr<Archive::ArrayTransponder> fixtureWatch;
    std::unique_ptr<Archive::ArrayTransponder> layerWatch;
    // Goes up after the scene has handled a fixture change set, so a test that sees the new count
    // can inspect the items. addGroup calls edit once per member, each with its own transaction.
    int fixtureChangeSets = 0;

    WiredCanvasProject()
    {
        // The static local makes create() run for the first project of the process only. Later
        // projects find the same cache, which is why it is cleared on both construction and
        // destruction.
        static LayerCache *cache = LayerCache::create();
        (void)cache;
        panel.key = panelKey;
        panel.setDimensions(40, 40, 40, 40);
        templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, panel.clone());
        // The lambda captures this, so the lookup has to be reset before the project is gone.
        setLibraryTemplateLookup([this](const FixTemplateKey &key) { return key == panelKey ? &panel : nullptr; });
        // A canvas of its own size, so the scene rect is fixed and repaints stay where they are asked.
        auto canvas = std::make_unique<CanvasProperties>();
        canvas->capacity.resolution = QSize(1920, 1080);
        database.add(MISC_ARRAY_ID, std::move(canvas), canvasPropertiesRef.objectId);
        // The id doubles as the layer's index, and the comparison with 0 shows layer 0 and hides
        // layer 1.
        for (const quint32 layerId : {0u, 1u}) {
            auto layer = std::make_unique<Layer>();
            layer->index = qint32(layerId);
            layer->visible = layerId == 0;
            database.add(LAYER_ARRAY_ID, std::move(layer), layerId);
        }
        // Has to exist by the time its selectionChanged signal is connected to the scene below.
        ZentavoSelectionManager::createInstance(nullptr, nullptr);
        CommandExecutor::setInstance(&executor);
        // Clearing drops what an earlier project left behind; the reload then reads the layers
        // added above, so it must come after them.
        LayerCache::instance()->clear();
        LayerCache::instance()->reload();
        CanvasGeometryCache::instance().reload();
        scene = std::make_unique<CanvasScene>(engine);
        scene->reload();
        // As the application has it: canvas edits on, and the selection manager's changes reach
        // the scene (its rules for the rotate action read both).
        scene->record().editsEnabled = true;
        QObject::connect(ZentavoSelectionManager::instance(), &SelectionManager::selectionChanged, scene.get(),
                         &CanvasScene::handleSelectionChange);
        // The watches come last because their callbacks dereference scene. What was added above
        // reaches the caches and the scene through their reload calls instead.
        fixtureWatch = std::make_unique<Archive::ArrayTransponder>(FIXTURE_ARRAY_ID);
        fixtureWatch->setCallback(&WiredCanvasProject::forwardFixtures, this);
        layerWatch = std::make_unique<Archive::ArrayTransponder>(LAYER_ARRAY_ID);
        layerWatch->setCallback(&WiredCanvasProject::forwardLayers, this);
    }
    ~WiredCanvasProject()
    {
        // Reset by hand, since members are otherwise destroyed only after this body, when the
        // singletons would already be gone. The watches go first so that no change is forwarded to
        // a scene that no longer exists.
        fixtureWatch.reset();
        layerWatch.reset();
        scene.reset();
        CommandExecutor::setInstance(nullptr);
        ZentavoSelectionManager::destroyInstance();
        CanvasGeometryCache::destroyInstance();
        LayerCache::instance()->clear();
        setLibraryTemplateLookup(nullptr);
    }
    // The transponders and the template lookup hold this object's address, which a copy would not
    // carry over.
    WiredCanvasProject(const WiredCanvasProject &) = delete;
    WiredCanvasProject &operator=(const WiredCanvasProject &) = delete;

    // Static because the transponder takes a plain function and a context pointer; self is the
    // this passed to setCallback in the constructor.
    static void forwardFixtures(void *self, const Archive::ArrayChangeSignal &signal)
    {
        auto *project = static_cast<WiredCanvasProject *>(self);
        const auto change = Archive::ArrayChange<Fixture>::fromChangeSet(*signal.changes);
        LayerCache::instance()->handleFixtureArrayChange(change);
        CanvasGeometryCache::instance().onFixtureArrayChange(change);
        project->scene->handleFixtureChanges(*signal.changes);
        ++project->fixtureChangeSets;
    }
    static void forwardLayers(void *self, const Archive::ArrayChangeSignal &signal)
    {
        auto *project = static_cast<WiredCanvasProject *>(self);
        LayerCache::instance()->handleLayerArrayChange(signal);
        CanvasGeometryCache::instance().onLayerArrayChange(signal);
        project->scene->handleLayerChanges(*signal.changes);
    }

    CanvasScenePrivate &record() { return scene->record(); }
    CanvasFixture *item(quint32 id) const { return scene->canvasFixture(qint32(id)); }
    // Dereferences the result directly, so the id must be that of a fixture in the array.
    const Fixture &fixture(quint32 id) const { return *Archive::getObject(FIXTURE_ARRAY_ID, id).as<Fixture>(); }

    // Adds the fixtures, and removes those listed, in one transaction.
    void change(const std::vector<WiredFixture> &added, const std::vector<quint32> &removed = {})
    {
        Archive::EditTransaction transaction(database.id());
        for (const WiredFixture &wanted : added) {
            auto fixture = std::make_unique<Fixture>(templateId);
            fixture->position = wanted.position;
            fixture->layerId = wanted.layerId;
            fixture->links = wanted.links;
            fixture->rotation = wanted.rotation;
            fixture->groupId = wanted.groupId;
            Archive::ObjectId id = wanted.id;
            Archive::addObject(FIXTURE_ARRAY_ID, id, Archive::ObjectPtr(std::move(fixture)), database.id());
        }
        for (const quint32 id : removed)
            Archive::removeObject(FIXTURE_ARRAY_ID, Archive::getObject(FIXTURE_ARRAY_ID, id));
        transaction.commit();
    }
    // changeFixture runs between the start of the transaction and its commit, so however many
    // fields it alters, they arrive as one change set.
    void edit(quint32 id, const std::function<void(Fixture &)> &changeFixture)
    {
        Archive::EditTransaction transaction(database.id());
        changeFixture(*Archive::editObject(FIXTURE_ARRAY_ID, id).as<Fixture>());
        transaction.commit();
    }
    void setLayerVisible(quint32 layerId, bool visible)
    {
        Archive::EditTransaction transaction(database.id());
        Archive::editObject(LAYER_ARRAY_ID, layerId).as<Layer>()->visible = visible;
        transaction.commit();
    }
    // The group is added before its members are edited, so each groupId names an existing group
    // when the fixture change is forwarded. No transponder watches the group array, hence the
    // scene is told by hand at the end, once group and members agree.
    void addGroup(quint32 groupId, const std::set<quint32> &members)
    {
        auto group = std::make_unique<Group>();
        group->fixtures = members;
        database.add(GROUP_ARRAY_ID, std::move(group), groupId);
        for (const quint32 id : members)
            edit(id, [groupId](Fixture &fixture) { fixture.groupId = groupId; });
        scene->handleGroupChanges({{groupId, Archive::getObject(GROUP_ARRAY_ID, groupId), {}}});
    }
};

} // namespace canvas_test
