/*
 * Builds a project in a test database, lets a test place panels and groups, and plays
 * press-and-move gestures on the scene's record. Objects added before load() are read by its two
 * reloads; later ones arrive through the followers it connects. Selection changes take a separate
 * path, from the selection manager's signal to the scene. Code that asks for the global
 * CommandExecutor gets the forwarding one, which a test can make refuse or interrupt. Results are
 * read back from the archive or from the scene's items, so stored and displayed positions can be
 * compared.
 */
#pragma once
// A project for the canvas drag tests and benchmarks: panels (40 x 40 pixels) on layer 0 of a
// 1920 x 1080 canvas, the canvas scene over it, the selection, a real undo stack behind the
// executor, and the project's change signals delivered as the application object does (geometry
// cache first, then the scene). Main thread only.

#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasGroup.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasScenePrivate.h"

#include "appengine/layers/LayerCache.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "command_helpers/ProjectTemplates.h"
#include "commands/CommandExecutor.h"
#include "engine_record/ZentavoAppEngine.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/ArrayChange.h"
#include "archive/ArrayTransponder.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectTransponder.h"

#include <QObject>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <set>

namespace canvas_drag_test {

// The stored template and the library lookup share this key; the lookup gives null for any other.
const FixTemplateKey DragPanelKey(1, 1, 0x100);

// The cache is created on the first call and then shared by every later project in the process;
// ~DragProject() leaves it in place.
inline LayerCache &dragLayerCache()
{
    static LayerCache *cache = LayerCache::create();
    return *cache;
}

// The executor of the project: the undo stack's, or a test's stand-in around it.
class ForwardingExecutor : public CommandExecutor
{
public:
    explicit ForwardingExecutor(CommandExecutor &inner) : m_inner(inner) { }
    bool executeCommand(std::unique_ptr<ArchiveCommand> &command) override
    {
        // A refusal leaves the command with the caller and skips duringExecute, so the undo stack
        // sees nothing.
        if (refuseAll)
            return false;
        // The result is kept first, so duringExecute runs after the inner executor has finished
        // but before the caller learns the outcome.
        const bool pushed = m_inner.executeCommand(command);
        // What arrives while a real executor shows an error box (its nested event loop).
        if (duringExecute)
            duringExecute();
        return pushed;
    }
    // This path honours refuseAll but does not run duringExecute.
    bool executeUndoCommand(std::unique_ptr<QUndoCommand> &command) override
    {
        return !refuseAll && m_inner.executeUndoCommand(command);
    }
    std::shared_ptr<const PlatformDefinition> platformDefinition() const override
    {
        return m_inner.platformDefinition();
    }

    bool refuseAll = false;
    std::function<void()> duringExecute;

private:
    // Not owned: the inner executor must outlive this one. DragProject declares undoExecutor
    // before executor for that reason.
    CommandExecutor &m_inner;
};

// Member order matters here: the database is built first and destroyed last, and the stack,
// undoExecutor and executor each refer to the one before.
struct DragProject
{
    object_test::ProjectTestDatabase database{
        {{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512},
         {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 64},
         {PANEL_ARRAY_ID, 0x80000000u, QStringLiteral("panel"), 2200},
         {FIXTURE_TEMPLATE_STATE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture_template_state"), 128},
         {MIREL_ITEMS_ARRAY_ID, 0x80000000u, QStringLiteral("mirel_items"), 2200}}};
    quint32 templateId = 0;
    // The library lookup hands out this member's address, while the database holds a clone.
    FixtureTemplate panel;
    ZentavoAppEngine engine;
    QUndoStack stack;
    UndoStackCommandExecutor undoExecutor{&stack};
    ForwardingExecutor executor{undoExecutor};
    std::unique_ptr<CanvasScene> scene;
    std::unique_ptr<Archive::ArrayTransponder> fixtureFollower;
    std::unique_ptr<Archive::ArrayTransponder> groupFollower;
    std::unique_ptr<Archive::ObjectTransponder> presetFollower;

    // The panels are `panelSize` pixels (40 x 40 unless given).
    explicit DragProject(const std::function<void(CanvasProperties &)> &canvas = {}, const QSize &panelSize = {40, 40})
    {
        // The result is unused; the call makes sure the layer cache exists before the project gets
        // its objects.
        dragLayerCache();
        panel.key = DragPanelKey;
        panel.setDimensions(panelSize.width(), panelSize.height(), panelSize.width(), panelSize.height());
        templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, panel.clone());
        auto properties = std::make_unique<CanvasProperties>();
        // Set before the callback runs, so a test can replace the spacing along with any other
        // canvas property.
        properties->gridSpacing = 10;
        if (canvas)
            canvas(*properties);
        database.add(MISC_ARRAY_ID, std::move(properties), canvasPropertiesRef.objectId);
        database.add(LAYER_ARRAY_ID, std::make_unique<Layer>(), 0);
        auto preset = std::make_unique<EditPreset>();
        // addGroup() and groupOffset() use the position preset without a null check, so it has to
        // be there from the start.
        preset->positionPreset = std::make_unique<PositionPreset>();
        auto groupTracker = std::make_unique<GroupUsageTracker>();
        // The tracker must read the preset before the std::move below leaves the pointer null.
        groupTracker->addPreset(*preset);
        database.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
        database.add(USAGE_TRACKER_ARRAY_ID, std::move(groupTracker), groupUsageTrackerRef.objectId);
        auto tracker = std::make_unique<FixtureUsageTracker>();
        // The tracker is given the stored template, not `panel`, so the template must already be
        // in the database.
        tracker->addTemplate(*Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId).as<FixtureTemplate>());
        database.add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), fixtureUsageTrackerRef.objectId);
        setLibraryTemplateLookup([this](const FixTemplateKey &key) { return key == DragPanelKey ? &panel : nullptr; });
        // The instance must exist before the connection at the end of this constructor and before
        // a test selects anything.
        ZentavoSelectionManager::createInstance(nullptr, nullptr);
        CommandExecutor::setInstance(&executor);
        scene = std::make_unique<CanvasScene>(engine);
        // The canvas preferences the cases are written for, whatever this machine has stored: no
        // snapping, no grid, the enclosing band; a case sets the one it is about.
        scene->record().fixtureSnapping = false;
        scene->record().showGrid = false;
        scene->record().gridSnapping = false;
        scene->record().selectionMode = 0;
        // The selection manager's changes reach the scene as the application connects them.
        QObject::connect(ZentavoSelectionManager::instance(), &SelectionManager::selectionChanged, scene.get(),
                         &CanvasScene::handleSelectionChange);
    }
    ~DragProject()
    {
        // The followers go first, so nothing that happens during the rest of the teardown is
        // delivered to the scene.
        fixtureFollower.reset();
        groupFollower.reset();
        presetFollower.reset();
        stack.clear();
        // Reset by hand because the member would otherwise outlive the selection manager and the
        // geometry cache destroyed below.
        scene.reset();
        // The global holds the address of a member, so it is cleared before the members are
        // destroyed. The template lookup, which captures `this`, is cleared below for the same
        // reason.
        CommandExecutor::setInstance(nullptr);
        ZentavoSelectionManager::destroyInstance();
        CanvasGeometryCache::destroyInstance();
        setLibraryTemplateLookup(nullptr);
    }
    // A copy would leave the lookup and the global executor pointing into the first object.
    DragProject(const DragProject &) = delete;
    DragProject &operator=(const DragProject &) = delete;

    CanvasScenePrivate &record() { return scene->record(); }

    // Writes the fixture's side of a group link; the member list comes from addGroup(). A grouped
    // fixture therefore needs its groupId here and its id in that call's members.
    quint32 addFixture(quint32 id, const QPointF &position, double rotation = 0,
                       quint32 groupId = Archive::INVALID_OBJECT, bool locked = false)
    {
        auto fixture = std::make_unique<Fixture>(templateId);
        fixture->position = position;
        fixture->rotation = rotation;
        fixture->layerId = 0;
        fixture->groupId = groupId;
        fixture->locked = locked;
        // As the project keeps them: the layer, the group and the usage tracker list the fixture.
        Archive::EditTransaction transaction(database.id());
        // The tracker, the fixture and the layer change in one transaction, so they become visible
        // together.
        const Archive::ObjectPtr tracker = Archive::editObject(fixtureUsageTrackerRef);
        // Must come before addObject(), which takes the fixture away.
        tracker.as<FixtureUsageTracker>()->addFixture(*fixture);
        Archive::ObjectId fixtureId = id;
        // The id goes in as a variable and is read again afterwards, so the layer entry and the
        // return value use the id as the call left it.
        Archive::addObject(FIXTURE_ARRAY_ID, fixtureId, Archive::ObjectPtr(std::move(fixture)));
        const Archive::ObjectPtr layer = Archive::editObject(LAYER_ARRAY_ID, 0);
        layer.as<Layer>()->addFixture(fixtureId);
        transaction.commit();
        return fixtureId;
    }
    // Stores the group, then its placement in the edit preset; groupOffset() reads that placement
    // back.
    void addGroup(quint32 id, const std::set<quint32> &members, const QPointF &offset = QPointF())
    {
        auto group = std::make_unique<Group>();
        for (const quint32 member : members)
            group->addFixture(member);
        database.add(GROUP_ARRAY_ID, std::move(group), id);
        Archive::EditTransaction transaction(database.id());
        const Archive::ObjectPtr edited = Archive::editObject(editPresetRef);
        edited.as<Preset>()->positionPreset->addGroupPlacement(id, offset, QPointF(), 0);
        transaction.commit();
    }

    // Loads the geometry and the items, then delivers every later commit.
    void load()
    {
        // The geometry is loaded before the scene, the same order the followers keep for later
        // commits.
        CanvasGeometryCache::instance().reload();
        scene->reload();
        CanvasScene *canvas = scene.get();
        // Created after the reloads, so the initial content is not delivered a second time.
        // Another load() replaces the followers, and their old connections end with them.
        fixtureFollower = std::make_unique<Archive::ArrayTransponder>(FIXTURE_ARRAY_ID);
        // The scene is the context object, so the connection ends with it and the captured raw
        // pointer is not used afterwards.
        QObject::connect(fixtureFollower.get(), &Archive::ArrayTransponder::arrayChanged, canvas,
                         [canvas](const Archive::ArrayChangeSignal &signal) {
                             CanvasGeometryCache::instance().onFixtureArrayChange(
                                 Archive::ArrayChange<Fixture>::fromChangeSet(*signal.changes));
                             canvas->handleFixtureChanges(*signal.changes);
                         });
        groupFollower = std::make_unique<Archive::ArrayTransponder>(GROUP_ARRAY_ID);
        QObject::connect(
            groupFollower.get(), &Archive::ArrayTransponder::arrayChanged, canvas,
            [canvas](const Archive::ArrayChangeSignal &signal) { canvas->handleGroupChanges(*signal.changes); });
        // Follows a single object, not the whole preset array, and hands the scene both its old
        // and new state.
        presetFollower = std::make_unique<Archive::ObjectTransponder>(PRESET_ARRAY_ID, editPresetRef.objectId);
        QObject::connect(presetFollower.get(), &Archive::ObjectTransponder::objectChanged, canvas,
                         [canvas](const Archive::ObjectChangeSignal &signal) {
                             CanvasGeometryCache::instance().onPresetChange(signal);
                             canvas->handleCurrentPresetChange(signal.oldObject, signal.newObject);
                         });
    }

    // Loads, selects the fixtures and gives the scene's record.
    CanvasScenePrivate &loadSelected(const std::set<quint32> &fixtureIds)
    {
        // Loading comes first so that the selection change finds the items in place.
        load();
        selectFixtures(fixtureIds);
        return record();
    }
    void selectFixtures(const std::set<quint32> &ids)
    {
        // One bit per slot, so the ids must lie below FixtureSlots.
        Bitvector bits(CanvasScenePrivate::FixtureSlots);
        for (const quint32 id : ids)
            bits.set(id);
        ZentavoSelectionManager::instance()->selectFixtures(bits, SelectionManager::SelectionFlags(5));
    }
    void selectGroups(const std::set<quint32> &ids)
    {
        Bitvector bits(CanvasScenePrivate::GroupSlots);
        for (const quint32 id : ids)
            bits.set(id);
        ZentavoSelectionManager::instance()->selectGroups(bits, SelectionManager::SelectionFlags(5));
    }

    QPointF position(quint32 fixtureId) const
    {
        const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId);
        const auto *fixture = object.as<Fixture>();
        // A missing fixture gives NaN, which equals nothing, so a comparison with an expected
        // position fails instead of matching by chance.
        return fixture ? fixture->position : QPointF(qQNaN(), qQNaN());
    }
    QPointF groupOffset(quint32 groupId) const
    {
        const Archive::ConstObjectPtr object = Archive::getObject(editPresetRef);
        return object.as<Preset>()->positionPreset->groupPlacement(groupId).offset;
    }
    // The top-left corner of the fixture's item on the scene.
    QPointF itemCorner(quint32 fixtureId)
    {
        CanvasFixture *item = scene->canvasFixture(qint32(fixtureId));
        // The corner of the item's own rectangle is mapped, so on a rotated fixture this is the
        // turned corner, not that of the bounding box.
        return item ? item->mapToScene(item->rect().topLeft()) : QPointF(qQNaN(), qQNaN());
    }

    // A gesture from the press at `from` through the moves; screen pixels equal scene units.
    void press(quint32 fixtureId, const QPointF &from)
    {
        // The screen position is the scene position rounded to whole pixels: (10.6, 20.4) gives
        // (11, 20).
        record().pressSelection(scene->canvasFixture(qint32(fixtureId)), nullptr, from, from.toPoint());
    }
    void pressGroup(quint32 groupId, const QPointF &from)
    {
        record().pressSelection(nullptr, scene->groupItem(groupId), from, from.toPoint());
    }
    void move(const QPointF &to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Continues the gesture begun by press() or pressGroup(), so one of them has to come
        // first.
        record().moveDrag(to, to.toPoint(), modifiers);
    }
};

} // namespace canvas_drag_test
