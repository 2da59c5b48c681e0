// The archive change dispatch of the application object: the transponders of the watched arrays
// and objects, the forwarders that bring every commit to the main thread, the handlers that tell
// the caches, tools, views and the platform configuration in their fixed order, the reload of
// every service when a project was opened, and the edit callback.
//
// Each handler tells the services of its row that exist and take the change; services that are
// still shells without a change interface (the canvas scenes, the per-fixture
// image cache) are reached in their place once they take one. Every step is noted in the engine
// trace.
#include "main/ManagementApp.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/camera/ArriCameraManager.h"
#include "appengine/layers/LayerCache.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/snapshots/VideoSnapshotHandler.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "appengine/tools/FixturePainter.h"
#include "appengine/tools/PresetEditor.h"
#include "appengine/tools/SpectrelTool.h"
#include "appengine/tools/VideoFrameEyeDropper.h"
#include "appengine/wall/HighlightTool.h"
#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ArrayChange.h"
#include "archive/ArrayTransponder.h"
#include "archive/ObjectTransponder.h"
#include "engine_record/EngineMembers.h"
#include "engine_record/ToolSet.h"
#include "fixture_library/DiskFixtureLibrary.h"
#include "live_control/LiveControlTracker.h"
#include "main/MirelModeControl.h"
#include "main/UserInterface.h"
#include "mirel/MirelAdjacencyManager.h"
#include "mirel/MirelInterface.h"
#include "mirel/MirelModeCache.h"
#include "mirel/SpectrelServer.h"
#include "models/AddFixtureProxyModel.h"
#include "models/CalvioSupportTracker.h"
#include "models/ClipboardHelper.h"
#include "models/DerivedChanges.h"
#include "models/GroupModel.h"
#include "models/RedundancyErrorMonitor.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "topology/DorskManager.h"
#include "topology/FixtureTopology.h"
#include "topology/LomexMacRemapper.h"
#include "topology/NetworkLoadCalculator.h"
#include "topology/PanelTopology.h"
#include "vortan_core/Log.h"
#include "widgets/calvio/AvailableProfiles.h"
#include "widgets/calvio/ProfiledTypes.h"
#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasScene.h"
#include "zentavo_objects/CachedProfile.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/MirelAdjacentFixtures.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/MirelModeData.h"
#include "zentavo_objects/MirelModeState.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QThread>

namespace ArchiveWatchesDetail {

// A singleton service, skipped while it does not exist.
template<class T, class Operation> void tell(const char *step, T *service, Operation operation)
{
    // Returns before the note, so the trace lists only the steps that had a service to tell.
    if (!service)
        return;
    // Noted before the operation runs, so notes written inside it follow their own step in the
    // trace.
    EngineTrace::note(step);
    operation(*service);
}

// Turns the untyped change set into lists of added, removed and changed objects of class T. A
// signal without a change set gives an empty result, so the services can take it without a check
// of their own.
template<class T> Archive::ArrayChange<T> typedChanges(const Archive::ArrayChangeSignal &signal)
{
    if (!signal.changes)
        return {};
    return Archive::ArrayChange<T>::fromChangeSet(*signal.changes);
}

// Reduces a commit to panel ids for the platform configuration, which takes them in this form
// instead of the raw signal.
PanelChanges panelChangesOf(const Archive::ArrayChangeSignal &signal)
{
    PanelChanges changes;
    if (!signal.changes)
        return changes;
    for (const Archive::ArrayObjectChange &change : *signal.changes) {
        // The class decides, not just the presence of an object: as<Panel>() gives null for an
        // absent object and for one of another class. If panel 7 had no old object and has a Panel
        // now, 7 goes to added. An entry with a Panel on neither side goes into no set.
        const bool before = change.oldObject.as<Panel>() != nullptr;
        const bool after = change.newObject.as<Panel>() != nullptr;
        if (before && after)
            changes.changed.insert(change.objectId);
        else if (after)
            changes.added.insert(change.objectId);
        else if (before)
            changes.removed.insert(change.objectId);
    }
    return changes;
}

// The object as it was before the commit, null when there was none or it was of another class. The
// pointer points into the signal's holder, so it may be used only while the signal lives.
template<class T> const T *objectBefore(const Archive::ObjectChangeSignal &signal)
{
    return signal.oldObject.as<T>();
}

// The object as committed; null tells the handler that it was removed or is of another class. It's
// bound to the life of the signal in the same way.
template<class T> const T *objectAfter(const Archive::ObjectChangeSignal &signal)
{
    return signal.newObject.as<T>();
}

// The committed singleton of the current database, null when it is absent or of another class.
template<class T> Archive::ConstObjectPtr readObject(const Archive::ObjectRef &ref)
{
    // The holder is returned, not a plain pointer, so that the object stays alive while the caller
    // reads it. An archive exception, such as one for a missing database, ends in the same empty
    // holder as an absent object.
    try {
        Archive::ConstObjectPtr holder = Archive::getObject(ref);
        if (holder.as<T>())
            return holder;
    } catch (const Archive::archive_exception &) { }
    return {};
}

// These three ids form the middle number of the keys in objectHandlers.
constexpr Archive::ArrayId MiscArray = 0;
// Array 4 is watched in two ways: as a whole through arrayHandlers, and for its object 0 through
// objectHandlers, which leads to onEditPresetChange.
constexpr Archive::ArrayId PresetArray = 4;
// The rows of this array outnumber those of the other two in the object table.
constexpr Archive::ArrayId MiscStateArray = 9;

// The signal's changes to the engine's canvas scene, when there are both.
template<class Call>
void forwardToCanvasScene(ZentavoAppEngine &engine, const char *step, const Archive::ArrayChangeSignal &signal,
                          Call call)
{
    // Both checks are needed before the call below: the scene is reached through toolSet, and the
    // change set is handed on as a reference.
    if (!engine.toolSet || !signal.changes)
        return;
    EngineMembers::forward(step, engine.toolSet->canvasScene,
                           [&](CanvasScene &canvas) { call(canvas, *signal.changes); });
}

} // namespace ArchiveWatchesDetail

// The one list of watched arrays. Installing the watches walks it and the dispatcher looks
// handlers up in it, so a new row is enough to have an array watched and handled. Ids without a
// row, such as 7 or 9, aren't watched as whole arrays.
const std::map<Archive::ArrayId, ManagementApp::ArrayHandler> &ManagementApp::arrayHandlers()
{
    // Built on the first call and constant afterwards, so later calls only read it.
    static const std::map<Archive::ArrayId, ArrayHandler> table = {
        {1, &ManagementApp::onFixtureTemplateArrayChange},
        {2, &ManagementApp::onFixtureArrayChange},
        {3, &ManagementApp::onGroupArrayChange},
        {4, &ManagementApp::onPresetArrayChange},
        {5, &ManagementApp::onLiveControlValueArrayChange},
        {6, &ManagementApp::onPanelArrayChange},
        {8, &ManagementApp::onVideoInputArrayChange},
        {10, &ManagementApp::onLayerArrayChange},
        {12, &ManagementApp::onMirelItemsArrayChange},
        {14, &ManagementApp::onFixtureTemplateStateArrayChange},
        {15, &ManagementApp::onOutputColorimetryArrayChange},
        {16, &ManagementApp::onColourLutDataArrayChange},
        {17, &ManagementApp::onCalvioProfileArrayChange},
        {18, &ManagementApp::onFrameStoreArrayChange},
        {20, &ManagementApp::onSpectralPreviewArrayChange},
    };
    return table;
}

// The same scheme for single objects. A key consists of a leading 0, the array id and the object
// id: {0, 9, 4} leads to onVideoTimingStateChange. The dispatcher builds its key with the same
// leading 0, and a row with another number there would never be found.
const std::map<ManagementApp::ArchiveObjectKey, ManagementApp::ObjectHandler> &ManagementApp::objectHandlers()
{
    // Gaps in the object ids, such as 19 in array 9, are objects without a watch.
    static const std::map<ArchiveObjectKey, ObjectHandler> table = {
        {{0, ArchiveWatchesDetail::MiscArray, 0}, &ManagementApp::onCanvasPropertiesChange},
        {{0, ArchiveWatchesDetail::MiscArray, 1}, &ManagementApp::onVideoPropertiesChange},
        {{0, ArchiveWatchesDetail::MiscArray, 3}, &ManagementApp::onLiveControlProfileChange},
        {{0, ArchiveWatchesDetail::MiscArray, 5}, &ManagementApp::onMirelModeDataChange},
        {{0, ArchiveWatchesDetail::MiscArray, 7}, &ManagementApp::onArchiveImageDataChange},
        {{0, ArchiveWatchesDetail::MiscArray, 9}, &ManagementApp::onDorskConfigurationChange},
        {{0, ArchiveWatchesDetail::MiscArray, 10}, &ManagementApp::onFailoverPropertiesChange},
        {{0, ArchiveWatchesDetail::MiscArray, 12}, &ManagementApp::onIpControlProfileChange},
        {{0, ArchiveWatchesDetail::MiscArray, 13}, &ManagementApp::onStackingPropertiesChange},
        {{0, ArchiveWatchesDetail::MiscArray, 14}, &ManagementApp::onProjectPropertiesChange},
        {{0, ArchiveWatchesDetail::MiscArray, 15}, &ManagementApp::onTestPatternPropertiesChange},
        {{0, ArchiveWatchesDetail::MiscArray, 16}, &ManagementApp::onFallbackFrameChange},
        {{0, ArchiveWatchesDetail::MiscArray, 17}, &ManagementApp::onFrameStoreDirectoryChange},
        {{0, ArchiveWatchesDetail::PresetArray, 0}, &ManagementApp::onEditPresetChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 0}, &ManagementApp::onVideoModeStateChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 1}, &ManagementApp::onConfiguredFixturesChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 2}, &ManagementApp::onPanelProgressChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 3}, &ManagementApp::onPanelNetworkStateChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 4}, &ManagementApp::onVideoTimingStateChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 5}, &ManagementApp::onLiveControlStateChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 6}, &ManagementApp::onMirelAdjacentFixturesChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 7}, &ManagementApp::onMirelModeStateChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 8}, &ManagementApp::onRemoteAppStateChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 9}, &ManagementApp::onVideoSnapshotStateChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 10}, &ManagementApp::onVideoPipelineStateChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 11}, &ManagementApp::onFailoverNetworkStateChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 12}, &ManagementApp::onSpectrelStateChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 13}, &ManagementApp::onOutputColorimetryStateChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 14}, &ManagementApp::onPanelOutputStateChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 15}, &ManagementApp::onCameraStateChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 16}, &ManagementApp::onStackingMemberStateChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 17}, &ManagementApp::onStackingCommunicationStateChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 18}, &ManagementApp::onFixtureErrorsChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 20}, &ManagementApp::onSpectralPreviewUiParamsChange},
        {{0, ArchiveWatchesDetail::MiscStateArray, 21}, &ManagementApp::onSpectralPreviewOutputChange},
    };
    return table;
}

// The ids come out in ascending order, because the table is a sorted map.
std::vector<Archive::ArrayId> ManagementApp::watchedArrays()
{
    std::vector<Archive::ArrayId> ids;
    for (const auto &entry : arrayHandlers())
        ids.push_back(entry.first);
    return ids;
}

// Lists the keys in the order of the map, which is also the order in which the object watches are
// installed.
std::vector<ManagementApp::ArchiveObjectKey> ManagementApp::watchedObjects()
{
    std::vector<ArchiveObjectKey> keys;
    for (const auto &entry : objectHandlers())
        keys.push_back(entry.first);
    return keys;
}

// Attaches one transponder for each row of the two tables. It can be called again while watches
// are installed, and then replaces them.
void ManagementApp::installArchiveWatches()
{
    // The old transponders go first: once detached, none of their deliveries is still running,
    // so every change they queued carries the old generation.
    m_arrayTransponders.clear();
    m_objectTransponders.clear();
    // Raised after the old transponders are gone and before new ones exist, which separates the
    // two sets of changes. If the number goes from 4 to 5, a change that was queued with 4 is
    // dropped when its turn comes, while the new watches deliver with 5.
    ++m_watchGeneration;
    for (const auto &entry : arrayHandlers()) {
        // The try stands inside the loop so that an array that can't be watched costs a warning
        // and only its own updates; the remaining rows are still installed.
        try {
            auto transponder = std::make_unique<Archive::ArrayTransponder>(entry.first, Archive::CURRENT_DATABASE);
            // The user pointer stays null because the forwarder finds the application through
            // instance(), which can report that it is gone.
            transponder->setCallback(&ManagementApp::forwardArrayChange, nullptr);
            // The map owns the transponder from here on, and clearing the map detaches it.
            m_arrayTransponders[entry.first] = std::move(transponder);
        } catch (const Archive::archive_exception &failure) {
            logMessage(LogPriorities::Warning, "Array %u is not watched: %s", entry.first, failure.what());
        }
    }
    // The object watches come second and are built in the same way, each with its own try.
    for (const auto &entry : objectHandlers()) {
        try {
            auto transponder = std::make_unique<Archive::ObjectTransponder>(entry.first.arrayId, entry.first.objectId,
                                                                            Archive::CURRENT_DATABASE);
            transponder->setCallback(&ManagementApp::forwardObjectChange, nullptr);
            // Stored under the full key from the table, the leading 0 included.
            m_objectTransponders[entry.first] = std::move(transponder);
        } catch (const Archive::archive_exception &failure) {
            logMessage(LogPriorities::Warning, "Object %u/%u is not watched: %s", entry.first.arrayId,
                       entry.first.objectId, failure.what());
        }
    }
}

// Detaches first and raises the number afterwards, as in installArchiveWatches, so changes still
// waiting in the event queue are recognised as old and dropped.
void ManagementApp::removeArchiveWatches()
{
    m_arrayTransponders.clear();
    m_objectTransponders.clear();
    ++m_watchGeneration;
}

// Tested on the main thread when a queued change is about to be handled. The number alone isn't
// enough: a change that took its number after the removal would match, so watches have to be
// installed as well.
bool ManagementApp::isCurrentWatchGeneration(quint64 generation) const
{
    return generation == m_watchGeneration.load() && archiveWatchesInstalled();
}

template<class Signal>
void ManagementApp::forwardChange(const Signal &signal, void (ManagementApp::*dispatcher)(Signal))
{
    // Null before the application object exists and after it has gone; the change is then dropped.
    ManagementApp *app = instance();
    if (!app)
        return;
    // On the application's own thread the handlers run at once, before the delivery returns. Such
    // a change is therefore handled ahead of changes from other threads that are still queued.
    if (QThread::currentThread() == app->thread()) {
        (app->*dispatcher)(signal);
        return;
    }
    // Read on the delivering thread at the moment of delivery. Read later on the main thread, it
    // would always match and the test below would let old changes through.
    const quint64 generation = app->m_watchGeneration.load();
    // The lambda keeps its own copy of the signal, since the reference is good only during the
    // callback. With app as the context object, Qt runs the lambda on the application's thread and
    // discards it if the application is destroyed first.
    QMetaObject::invokeMethod(
        app,
        [app, signal, generation, dispatcher] {
            if (app->isCurrentWatchGeneration(generation))
                (app->*dispatcher)(signal);
        },
        Qt::QueuedConnection);
}

// The unnamed pointer is the null user pointer given to setCallback. May run on whatever thread
// delivers the commit, and so touches nothing of the application itself.
void ManagementApp::forwardArrayChange(void *, const Archive::ArrayChangeSignal &signal)
{
    forwardChange(signal, &ManagementApp::arrayTransponderCallbackDispatcher);
}

// The counterpart for single objects; it differs only in the signal type and in the dispatcher it
// names.
void ManagementApp::forwardObjectChange(void *, const Archive::ObjectChangeSignal &signal)
{
    forwardChange(signal, &ManagementApp::objectTransponderCallbackDispatcher);
}

// Runs on the application's thread, either directly from forwardChange or from the event queue.
// The signal comes by value, so the handlers have a copy that lasts through their whole run.
void ManagementApp::arrayTransponderCallbackDispatcher(Archive::ArrayChangeSignal signal)
{
    // The direct path in forwardChange has no generation test, so this check is what stops a
    // change there once the watches are removed.
    if (!archiveWatchesInstalled())
        return;
    const auto &table = arrayHandlers();
    const auto handler = table.find(signal.arrayId);
    // An array id without a row is ignored.
    if (handler != table.end())
        (this->*handler->second)(signal);
}

void ManagementApp::objectTransponderCallbackDispatcher(Archive::ObjectChangeSignal signal)
{
    if (!archiveWatchesInstalled())
        return;
    const auto &table = objectHandlers();
    // The signal carries no first number of the key, so the 0 used throughout the table is put in
    // here.
    const auto handler = table.find(ArchiveObjectKey{0, signal.arrayId, signal.objectId});
    if (handler != table.end())
        (this->*handler->second)(signal);
}

// Called with the database that is being edited, which isn't looked at. The load calculator gets
// only the notice and none of the edit's contents.
void ManagementApp::archiveEditCallback(Archive::DatabaseId)
{
    EngineMembers::forward("NetworkLoadCalculator::onArchiveEdit", m_engine.networkLoadCalculator,
                           [](NetworkLoadCalculator &calculator) { calculator.onArchiveEdit(); });
}

namespace ArchiveWatchesDetail {

// The platform configuration's step of a handler.
template<class Operation>
void tellPlatform(const std::shared_ptr<PlatformConfiguration> &platform, const char *step, Operation operation)
{
    // The plain pointer is handed on for the length of the call, and an empty shared pointer
    // becomes null, which tell() skips without a note.
    tell(step, platform.get(), operation);
}

} // namespace ArchiveWatchesDetail

// ---- Array handlers ----

void ManagementApp::onFixtureTemplateArrayChange(const Archive::ArrayChangeSignal &signal)
{
    // Sorted once and shared by the selection and the fixture library. The calculator and the
    // platform configuration take the raw signal instead.
    const auto changes = ArchiveWatchesDetail::typedChanges<FixtureTemplate>(signal);
    // The selection's shared template may be one of those changed.
    ArchiveWatchesDetail::tell(
        "ZentavoSelectionManager::handleFixtureTemplateArrayChange", ZentavoSelectionManager::instance(),
        [&](ZentavoSelectionManager &selection) { selection.handleFixtureTemplateArrayChange(changes); });
    // The check belongs here because the model is reached through toolSet before forward is even
    // called. The same test guards the tools in the other handlers.
    if (m_engine.toolSet)
        EngineMembers::forward("AddFixtureProxyModel::fixtureTemplatesChanged", m_engine.toolSet->addFixtureProxyModel,
                               [](AddFixtureProxyModel &model) { model.fixtureTemplatesChanged(); });
    // Gets the raw signal, unlike in the fixture handler, where the same calculator takes the
    // sorted changes.
    EngineMembers::forward("NetworkLoadCalculator::onFixtureTemplateArrayChange", m_engine.networkLoadCalculator,
                           [&](NetworkLoadCalculator &calculator) { calculator.onFixtureTemplateArrayChange(signal); });
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onFixtureTemplatesChange",
        [&](PlatformConfiguration &platform) { platform.onFixtureTemplatesChange(signal); });
    // The cast gives null when there is no library or it is of another kind; the project's
    // templates are then not passed on.
    if (auto *library = dynamic_cast<DiskFixtureLibrary *>(m_engine.fixtureLibrary)) {
        EngineTrace::note("DiskFixtureLibrary::updateProjectTemplates");
        // The library takes plain template values, so the objects held by the change lists are
        // copied into three vectors.
        std::vector<FixtureTemplate> added;
        std::vector<FixtureTemplate> removed;
        std::vector<FixtureTemplate> changed;
        for (const auto &fixtureTemplate : changes.added)
            added.push_back(*fixtureTemplate);
        for (const auto &fixtureTemplate : changes.removed)
            removed.push_back(*fixtureTemplate);
        // A modification carries both versions; the library is given the new one.
        for (const auto &modification : changes.changed)
            changed.push_back(*modification.newObject);
        library->updateProjectTemplates(added, removed, changed);
    }
}

// The widest fan-out of the array handlers. The selection comes first and the caches come before
// the canvas scene; the topology, the tools and the Mirel services follow, and the platform
// configuration is last.
void ManagementApp::onFixtureArrayChange(const Archive::ArrayChangeSignal &signal)
{
    // One sorted result serves most of the steps below; the scene, the painter, the support
    // tracker and the platform configuration work from the signal.
    const auto changes = ArchiveWatchesDetail::typedChanges<Fixture>(signal);
    auto *selection = ZentavoSelectionManager::instance();
    ArchiveWatchesDetail::tell("ZentavoSelectionManager::handleFixtureArrayChange", selection,
                               [&](ZentavoSelectionManager &manager) { manager.handleFixtureArrayChange(changes); });
    // Asked after the selection has taken the change, so fixtures that the commit removed have
    // been reported to it. With no fixture selected there is no common group to work out again.
    if (selection && selection->selection(ZentavoSelectionManager::Fixtures).any())
        updateCommonGroup();
    // The layer cache takes the sorted fixture changes here and the raw layer signal in
    // onLayerArrayChange.
    ArchiveWatchesDetail::tell("LayerCache::handleFixtureArrayChange", LayerCache::instance(),
                               [&](LayerCache &cache) { cache.handleFixtureArrayChange(changes); });
    ArchiveWatchesDetail::tell("CanvasGeometryCache::onFixtureArrayChange", &CanvasGeometryCache::instance(),
                               [&](CanvasGeometryCache &cache) { cache.onFixtureArrayChange(changes); });
    // The scene draws the fixtures at the geometry the cache now holds.
    ArchiveWatchesDetail::forwardToCanvasScene(
        m_engine, "CanvasScene::handleFixtureChanges", signal,
        [](CanvasScene &canvas, const Archive::ArrayChangeSet &set) { canvas.handleFixtureChanges(set); });
    // This calculator is told of fixtures, templates and several property objects in separate
    // handlers, since its result depends on more than one of them.
    EngineMembers::forward("NetworkLoadCalculator::onFixtureArrayChange", m_engine.networkLoadCalculator,
                           [&](NetworkLoadCalculator &calculator) { calculator.onFixtureArrayChange(changes); });
    EngineMembers::forward("FixtureTopology::applyFixtureChanges", m_engine.fixtureTopology,
                           [&](FixtureTopology &topology) { topology.applyFixtureChanges(changes); });
    if (m_engine.toolSet) {
        // The painter is interested only in fixtures that came or went. One that was moved or
        // edited is a Fixture before and after, and lands in neither list.
        EngineMembers::forward("FixturePainter::onFixturesChanged", m_engine.toolSet->fixturePainter,
                               [&](FixturePainter &painter) {
                                   std::vector<quint32> added;
                                   std::vector<quint32> removed;
                                   for (const Archive::ArrayObjectChange &change : *signal.changes) {
                                       // As with the panels, the class on each side decides: no
                                       // Fixture before and one now means added, the reverse means
                                       // removed.
                                       if (!change.oldObject.as<Fixture>() && change.newObject.as<Fixture>())
                                           added.push_back(change.objectId);
                                       else if (change.oldObject.as<Fixture>() && !change.newObject.as<Fixture>())
                                           removed.push_back(change.objectId);
                                   }
                                   painter.onFixturesChanged(added, removed);
                               });
        EngineMembers::forward("SupportTracker::onFixturesChanged", m_engine.toolSet->supportTracker,
                               [&](Calvio::SupportTracker &tracker) { tracker.onFixturesChanged(signal); });
    }
    // The adjacency manager is told before the Mirel interface, the same order as in the handlers
    // for layers and for adjacent fixtures.
    ArchiveWatchesDetail::tell("MirelAdjacencyManager::handleFixturesChange", MirelAdjacencyManager::instance(),
                               [&](MirelAdjacencyManager &manager) { manager.handleFixturesChange(changes); });
    EngineMembers::forward("MirelInterface::onFixturesChanged", m_engine.mirelInterface,
                           [&](MirelInterface &mirel) { mirel.onFixturesChanged(changes); });
    EngineMembers::forward("LomexMacRemapper::applyFixtureChanges", m_engine.lomexMacRemapper,
                           [&](LomexMacRemapper &remapper) { remapper.applyFixtureChanges(changes); });
    // Last, so that the engine's services have taken the change before the platform configuration
    // acts on it.
    ArchiveWatchesDetail::tellPlatform(m_platformConfiguration, "PlatformConfiguration::onFixturesChange",
                                       [&](PlatformConfiguration &platform) { platform.onFixturesChange(signal); });
}

// Tells the scene, the group actions, the group model and the preset editor, in this order, and
// then the platform configuration.
void ManagementApp::onGroupArrayChange(const Archive::ArrayChangeSignal &signal)
{
    ArchiveWatchesDetail::forwardToCanvasScene(
        m_engine, "CanvasScene::handleGroupChanges", signal,
        [](CanvasScene &canvas, const Archive::ArrayChangeSet &set) { canvas.handleGroupChanges(set); });
    ArchiveWatchesDetail::tell("ActionManager::handleGroupArrayChange", ActionManager::instance(),
                               [&](ActionManager &actions) { actions.handleGroupArrayChange(signal); });
    // Noted by hand, since this call doesn't go through tell(), which would write the note itself.
    EngineTrace::note("GroupModel::onGroupArrayChange");
    GroupModel::instance()->onGroupArrayChange(signal);
    // The editor takes the change set as a reference, so a signal without one has to be left out
    // here.
    if (signal.changes)
        EngineMembers::forward("PresetEditor::removeDeletedGroups", m_engine.presetEditor,
                               [&](PresetEditor &editor) { editor.removeDeletedGroups(*signal.changes); });
    // Receives the whole signal, even when the change set is missing and the editor was left out.
    ArchiveWatchesDetail::tellPlatform(m_platformConfiguration, "PlatformConfiguration::onGroupsChange",
                                       [&](PlatformConfiguration &platform) { platform.onGroupsChange(signal); });
}

// Covers the whole preset array. Object 0 has a watch of its own as well, and onEditPresetChange
// does the work that concerns the current preset.
void ManagementApp::onPresetArrayChange(const Archive::ArrayChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(m_platformConfiguration, "PlatformConfiguration::onPresetsChange",
                                       [&](PlatformConfiguration &platform) { platform.onPresetsChange(signal); });
    // The user interface comes after the platform configuration and takes the same signal.
    UserInterface::instance().presetsChanged(signal);
}

void ManagementApp::onLiveControlValueArrayChange(const Archive::ArrayChangeSignal &signal)
{
    // The desk's new values go straight to the proxies that show them, and move the groups on
    // the canvas.
    EngineTrace::note("LiveControlTracker::handleValuesChanged");
    // The tracker is told before the geometry cache, in the same order as for the live control
    // profile.
    LiveControlTracker::instance().handleValuesChanged(signal);
    ArchiveWatchesDetail::tell("CanvasGeometryCache::onLiveControlValueArrayChange", &CanvasGeometryCache::instance(),
                               [&](CanvasGeometryCache &cache) { cache.onLiveControlValueArrayChange(signal); });
}

// Selection and topology services first, then the tools and the Spectrel server, with the platform
// configuration at the end.
void ManagementApp::onPanelArrayChange(const Archive::ArrayChangeSignal &signal)
{
    // Shared by each of the steps that take typed panel changes; only the support tracker and the
    // platform configuration are given something else.
    const auto changes = ArchiveWatchesDetail::typedChanges<Panel>(signal);
    ArchiveWatchesDetail::tell("ZentavoSelectionManager::handlePanelArrayChange", ZentavoSelectionManager::instance(),
                               [&](ZentavoSelectionManager &selection) { selection.handlePanelArrayChange(changes); });
    EngineMembers::forward("DorskManager::applyPanelChanges", m_engine.dorskManager,
                           [&](DorskManager &manager) { manager.applyPanelChanges(changes); });
    EngineMembers::forward("LomexMacRemapper::applyPanelChanges", m_engine.lomexMacRemapper,
                           [&](LomexMacRemapper &remapper) { remapper.applyPanelChanges(changes); });
    EngineMembers::forward("PanelTopology::applyPanelChanges", m_engine.panelTopology,
                           [&](PanelTopology &topology) { topology.applyPanelChanges(changes); });
    // One check covers both tools, since the two are reached through the same toolSet.
    if (m_engine.toolSet) {
        EngineMembers::forward("SupportTracker::onPanelsChanged", m_engine.toolSet->supportTracker,
                               [&](Calvio::SupportTracker &tracker) { tracker.onPanelsChanged(signal); });
        EngineMembers::forward("HighlightTool::applyPanelChanges", m_engine.toolSet->highlightTool,
                               [&](HighlightTool &tool) { tool.applyPanelChanges(changes); });
    }
    EngineMembers::forward("SpectrelServer::onPanelsChanged", m_engine.spectrelServer,
                           [&](SpectrelServer &server) { server.onPanelsChanged(changes); });
    ArchiveWatchesDetail::tellPlatform(m_platformConfiguration, "PlatformConfiguration::onPanelsChange",
                                       [&](PlatformConfiguration &platform) {
                                           // The id sets are built inside the operation, so they
                                           // cost nothing when there is no platform configuration.
                                           platform.onPanelsChange(ArchiveWatchesDetail::panelChangesOf(signal));
                                       });
}

// The active area takes the signal as it is, while the preset editor needs the change set itself
// and is skipped without one.
void ManagementApp::onVideoInputArrayChange(const Archive::ArrayChangeSignal &signal)
{
    if (m_engine.toolSet)
        EngineMembers::forward("CanvasActiveArea::onVideoInputStatesChanged", m_engine.toolSet->canvasActiveArea,
                               [&](CanvasActiveArea &area) { area.onVideoInputStatesChanged(signal); });
    if (signal.changes)
        EngineMembers::forward("PresetEditor::updateInputStates", m_engine.presetEditor,
                               [&](PresetEditor &editor) { editor.updateInputStates(*signal.changes); });
    ArchiveWatchesDetail::tellPlatform(m_platformConfiguration, "PlatformConfiguration::onVideoInputsChange",
                                       [&](PlatformConfiguration &platform) { platform.onVideoInputsChange(signal); });
}

// The layer and geometry caches are brought up to date before the scene hears of the change, so a
// redraw that reads them finds the new layers.
void ManagementApp::onLayerArrayChange(const Archive::ArrayChangeSignal &signal)
{
    ArchiveWatchesDetail::tell("LayerCache::handleLayerArrayChange", LayerCache::instance(),
                               [&](LayerCache &cache) { cache.handleLayerArrayChange(signal); });
    ArchiveWatchesDetail::tell("CanvasGeometryCache::onLayerArrayChange", &CanvasGeometryCache::instance(),
                               [&](CanvasGeometryCache &cache) { cache.onLayerArrayChange(signal); });
    // Goes through the helper that checks both toolSet and the change set, because the scene's
    // function takes the set by reference.
    ArchiveWatchesDetail::forwardToCanvasScene(
        m_engine, "CanvasScene::handleLayerChanges", signal,
        [](CanvasScene &canvas, const Archive::ArrayChangeSet &set) { canvas.handleLayerChanges(set); });
    ArchiveWatchesDetail::tell("MirelAdjacencyManager::handleLayersChange", MirelAdjacencyManager::instance(),
                               [&](MirelAdjacencyManager &manager) { manager.handleLayersChange(signal); });
    // Sorted inside the call, since the Mirel interface is the only receiver here that takes typed
    // layer changes.
    EngineMembers::forward("MirelInterface::onLayersChanged", m_engine.mirelInterface, [&](MirelInterface &mirel) {
        mirel.onLayersChanged(ArchiveWatchesDetail::typedChanges<Layer>(signal));
    });
    ArchiveWatchesDetail::tellPlatform(m_platformConfiguration, "PlatformConfiguration::onLayersChange",
                                       [&](PlatformConfiguration &platform) { platform.onLayersChange(signal); });
}

void ManagementApp::onMirelItemsArrayChange(const Archive::ArrayChangeSignal &signal)
{
    const auto changes = ArchiveWatchesDetail::typedChanges<MirelItems>(signal);
    // The cache is changed before the interface is told, so an interface that looks items up in it
    // gets the committed ones.
    EngineTrace::note("MirelModeCache::applyItemChanges");
    MirelModeCache::instance().applyItemChanges(changes);
    EngineMembers::forward("MirelInterface::onMirelItemsChanged", m_engine.mirelInterface,
                           [&](MirelInterface &mirel) { mirel.onMirelItemsChanged(changes); });
}

// The platform configuration is the only receiver. Without one, the change passes with no effect
// and no trace note.
void ManagementApp::onFixtureTemplateStateArrayChange(const Archive::ArrayChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onFixtureTemplateStatesChange",
        [&](PlatformConfiguration &platform) { platform.onFixtureTemplateStatesChange(signal); });
}

void ManagementApp::onOutputColorimetryArrayChange(const Archive::ArrayChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onOutputColorimetriesChange",
        [&](PlatformConfiguration &platform) { platform.onOutputColorimetriesChange(signal); });
}

void ManagementApp::onColourLutDataArrayChange(const Archive::ArrayChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onColourLutDataChange",
        [&](PlatformConfiguration &platform) { platform.onColourLutDataChange(signal); });
}

// Works on the two tool models alone and doesn't reach the platform configuration, unlike most of
// the other array handlers.
void ManagementApp::onCalvioProfileArrayChange(const Archive::ArrayChangeSignal &signal)
{
    // The type tree first, then the table: the table's new-profile notice may look at the tree.
    if (!m_engine.toolSet)
        return;
    // Sorted once, so both models work from the same lists.
    const auto changes = ArchiveWatchesDetail::typedChanges<Calvio::CachedProfile>(signal);
    EngineMembers::forward("ProfiledTypes::applyChanges", m_engine.toolSet->profiledTypes,
                           [&](Calvio::Models::ProfiledTypes &model) { model.applyChanges(changes); });
    EngineMembers::forward("AvailableProfiles::applyChanges", m_engine.toolSet->availableProfiles,
                           [&](Calvio::Models::AvailableProfiles &model) { model.applyChanges(changes); });
}

void ManagementApp::onFrameStoreArrayChange(const Archive::ArrayChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(m_platformConfiguration, "PlatformConfiguration::onFramesChange",
                                       [&](PlatformConfiguration &platform) { platform.onFramesChange(signal); });
}

void ManagementApp::onSpectralPreviewArrayChange(const Archive::ArrayChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onSpectralPreviewPanelsChange",
        [&](PlatformConfiguration &platform) { platform.onSpectralPreviewPanelsChange(signal); });
}

// ---- Object handlers ----

void ManagementApp::onCanvasPropertiesChange(const Archive::ObjectChangeSignal &signal)
{
    // The canvas view notes its centre in canvas pixels before anything takes a new canvas scale
    // (scene units per canvas pixel), so that it shows the same place once the scene has rescaled.
    const auto canvasScale = [](const CanvasProperties *canvas) {
        // Without interpolation a scene unit is one canvas pixel, whatever the pitch says. A pitch
        // of 2.5 gives a scale of 2.5 with interpolation and 1.0 without it.
        return canvas->interpolated ? canvas->pixelPitch : 1.0;
    };
    // Both versions are needed, because the view has to convert its centre from the old scale to
    // the new one.
    const auto *before = ArchiveWatchesDetail::objectBefore<CanvasProperties>(signal);
    const auto *after = ArchiveWatchesDetail::objectAfter<CanvasProperties>(signal);
    // A canvas that was just created or removed has no pair of scales to compare. A new pitch with
    // interpolation off is no change either, since both sides give 1.0. The new scale is passed
    // first and the old one second.
    if (before && after && canvasScale(before) != canvasScale(after))
        UserInterface::instance().canvasScaleChanged(canvasScale(after), canvasScale(before));
    // From here on the services take the new properties, the geometry cache first and the scene
    // near the end, so the scene rescales after the cache.
    ArchiveWatchesDetail::tell("CanvasGeometryCache::onCanvasPropertiesChange", &CanvasGeometryCache::instance(),
                               [&](CanvasGeometryCache &cache) { cache.onCanvasPropertiesChange(signal); });
    if (m_engine.toolSet)
        EngineMembers::forward("CanvasActiveArea::onCanvasPropertiesChanged", m_engine.toolSet->canvasActiveArea,
                               [&](CanvasActiveArea &area) { area.onCanvasPropertiesChanged(signal); });
    // The calculator gets the whole signal and can compare the old properties with the new.
    EngineMembers::forward("NetworkLoadCalculator::onCanvasPropertiesChange", m_engine.networkLoadCalculator,
                           [&](NetworkLoadCalculator &calculator) { calculator.onCanvasPropertiesChange(signal); });
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onCanvasPropertiesChange",
        [&](PlatformConfiguration &platform) { platform.onCanvasPropertiesChange(signal); });
    // Comes after the platform configuration, unlike in onFixtureTemplateArrayChange, where this
    // model is told before it.
    if (m_engine.toolSet)
        EngineMembers::forward("AddFixtureProxyModel::canvasPropertiesChanged", m_engine.toolSet->addFixtureProxyModel,
                               [&](AddFixtureProxyModel &model) { model.canvasPropertiesChanged(signal); });
    if (m_engine.toolSet)
        EngineMembers::forward("FixturePainter::onCanvasPropertiesChanged", m_engine.toolSet->fixturePainter,
                               [&](FixturePainter &painter) {
                                   // The painter gets only the new state, and null when the
                                   // properties were removed.
                                   painter.onCanvasPropertiesChanged(
                                       ArchiveWatchesDetail::objectAfter<CanvasProperties>(signal));
                               });
    // The scene takes the two untyped holders instead of the signal.
    if (m_engine.toolSet)
        EngineMembers::forward(
            "CanvasScene::onCanvasPropertiesChanged", m_engine.toolSet->canvasScene,
            [&](CanvasScene &canvas) { canvas.onCanvasPropertiesChanged(signal.oldObject, signal.newObject); });
    // The user interface is told twice when the scale changes: once before the services for the
    // view's centre, and here at the end for everything else.
    UserInterface::instance().canvasPropertiesChanged(signal);
}

// The tools, the calculator and the camera manager take the change before the platform
// configuration; the user interface is last.
void ManagementApp::onVideoPropertiesChange(const Archive::ObjectChangeSignal &signal)
{
    if (m_engine.toolSet)
        EngineMembers::forward("CanvasActiveArea::onVideoPropertiesChanged", m_engine.toolSet->canvasActiveArea,
                               [&](CanvasActiveArea &area) { area.onVideoPropertiesChanged(signal); });
    // The eye dropper also reads these properties in onProjectOpened, because opening a project
    // reloads it without a change signal.
    if (m_engine.toolSet)
        EngineMembers::forward("VideoFrameEyeDropper::onVideoPropertiesChanged", m_engine.toolSet->eyeDropper,
                               [&](VideoFrameEyeDropper &dropper) { dropper.onVideoPropertiesChanged(signal); });
    EngineMembers::forward("NetworkLoadCalculator::onVideoPropertiesChange", m_engine.networkLoadCalculator,
                           [&](NetworkLoadCalculator &calculator) { calculator.onVideoPropertiesChange(signal); });
    // The cameras are told of video properties only here; their settings are loaded in
    // onProjectOpened.
    EngineMembers::forward("ArriCameraManager::videoPropertiesChanged", m_engine.cameraManager,
                           [&](ArriCameraManager &camera) { camera.videoPropertiesChanged(signal); });
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onVideoPropertiesChange",
        [&](PlatformConfiguration &platform) { platform.onVideoPropertiesChange(signal); });
    UserInterface::instance().videoPropertiesChanged(signal);
}

void ManagementApp::onLiveControlProfileChange(const Archive::ObjectChangeSignal &signal)
{
    // The tracker is rebuilt only from a profile that exists. When the profile was removed, it
    // keeps what it has, while the steps below still get the signal.
    if (const auto *profile = ArchiveWatchesDetail::objectAfter<LiveControlProfile>(signal)) {
        EngineTrace::note("LiveControlTracker::rebuildFromProfile");
        LiveControlTracker::instance().rebuildFromProfile(*profile);
    }
    // After the tracker: the cache asks it which groups are under live control.
    ArchiveWatchesDetail::tell("CanvasGeometryCache::onLiveControlProfileChange", &CanvasGeometryCache::instance(),
                               [&](CanvasGeometryCache &cache) { cache.onLiveControlProfileChange(signal); });
    // The tools follow the cache, so the scene can ask for geometry that already takes the new
    // profile into account.
    if (m_engine.toolSet) {
        EngineMembers::forward("CanvasActiveArea::onLiveControlProfileChanged", m_engine.toolSet->canvasActiveArea,
                               [&](CanvasActiveArea &area) { area.onLiveControlProfileChanged(signal); });
        EngineMembers::forward("CanvasScene::handleLiveControlProfileChange", m_engine.toolSet->canvasScene,
                               [&](CanvasScene &canvas) { canvas.handleLiveControlProfileChange(signal); });
    }
    // Only told that something changed; the calculator gets no profile with the notice.
    EngineMembers::forward("NetworkLoadCalculator::onLiveControlChange", m_engine.networkLoadCalculator,
                           [](NetworkLoadCalculator &calculator) { calculator.onLiveControlChange(); });
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onLiveControlProfileChange",
        [&](PlatformConfiguration &platform) { platform.onLiveControlProfileChange(signal); });
}

// Takes the two versions out of the signal and leaves the work to applyMirelModeData, which
// onProjectOpened uses too.
void ManagementApp::onMirelModeDataChange(const Archive::ObjectChangeSignal &signal)
{
    applyMirelModeData(ArchiveWatchesDetail::objectBefore<MirelModeData>(signal),
                       ArchiveWatchesDetail::objectAfter<MirelModeData>(signal));
}

// Brings the Mirel tool, the interface and the canvas in line with the mode data. The old data may
// be null, which means that there is nothing to compare with and the mode has to be sent in any
// case.
void ManagementApp::applyMirelModeData(const MirelModeData *oldData, const MirelModeData *newData)
{
    // When the data was removed, the last mode stays in force.
    if (!newData)
        return;
    // The Mirel tool's check boxes follow the four switches.
    MirelToolInterface::instance().modeDataChanged(oldData, newData);
    // The seam mode travels as 16 bits: only a change there redraws the adjustment image.
    const auto mode = [](const MirelModeData &data) { return quint16(data.selectionMask); };
    // Two selection masks that agree in their low 16 bits count as the same mode. The check boxes
    // were updated above, so a change of a switch alone still reaches the tool even though the
    // rest is skipped.
    if (oldData && mode(*oldData) == mode(*newData))
        return;
    // Sends the same 16 bits that were compared, while the canvas below is given the mask as
    // unsigned.
    EngineMembers::forward("MirelInterface::setAdjustmentMode", m_engine.mirelInterface,
                           [&](MirelInterface &mirel) { mirel.setAdjustmentMode(mode(*newData)); });
    // The canvas's tool switches its selection mode (entering the mode reads the first one).
    if (oldData && m_engine.toolSet && m_engine.toolSet->canvasScene)
        m_engine.toolSet->canvasScene->notifyMirelModeChange(unsigned(newData->selectionMask));
}

void ManagementApp::onArchiveImageDataChange(const Archive::ObjectChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onCanvasBackgroundChange",
        [&](PlatformConfiguration &platform) { platform.onCanvasBackgroundChange(signal); });
}

// The manager takes the new configuration first, then the platform configuration gets the same
// signal.
void ManagementApp::onDorskConfigurationChange(const Archive::ObjectChangeSignal &signal)
{
    EngineMembers::forward("DorskManager::onConfigurationChanged", m_engine.dorskManager,
                           [&](DorskManager &manager) { manager.onConfigurationChanged(signal); });
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onDorskConfigurationChange",
        [&](PlatformConfiguration &platform) { platform.onDorskConfigurationChange(signal); });
}

void ManagementApp::onFailoverPropertiesChange(const Archive::ObjectChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onFailoverPropertiesChange",
        [&](PlatformConfiguration &platform) { platform.onFailoverPropertiesChange(signal); });
}

void ManagementApp::onIpControlProfileChange(const Archive::ObjectChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onIpControlProfileChange",
        [&](PlatformConfiguration &platform) { platform.onIpControlProfileChange(signal); });
}

void ManagementApp::onStackingPropertiesChange(const Archive::ObjectChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onStackingPropertiesChange",
        [&](PlatformConfiguration &platform) { platform.onStackingPropertiesChange(signal); });
}

// The project properties concern the network load, the panel topology and the redundancy check;
// each is told before the platform configuration.
void ManagementApp::onProjectPropertiesChange(const Archive::ObjectChangeSignal &signal)
{
    EngineMembers::forward("NetworkLoadCalculator::onProjectPropertiesChange", m_engine.networkLoadCalculator,
                           [&](NetworkLoadCalculator &calculator) { calculator.onProjectPropertiesChange(signal); });
    EngineMembers::forward(
        "PanelTopology::onProjectPropertiesChange", m_engine.panelTopology, [&](PanelTopology &topology) {
            // The topology needs only the new properties, and gets null when they were removed.
            topology.onProjectPropertiesChange(ArchiveWatchesDetail::objectAfter<ProjectProperties>(signal));
        });
    EngineMembers::forward("RedundancyErrorMonitor::onProjectPropertiesChanged", m_engine.redundancyErrorMonitor,
                           [&](RedundancyErrorMonitor &monitor) { monitor.onProjectPropertiesChanged(signal); });
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onProjectPropertiesChange",
        [&](PlatformConfiguration &platform) { platform.onProjectPropertiesChange(signal); });
}

void ManagementApp::onTestPatternPropertiesChange(const Archive::ObjectChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onTestPatternPropertiesChange",
        [&](PlatformConfiguration &platform) { platform.onTestPatternPropertiesChange(signal); });
}

void ManagementApp::onFallbackFrameChange(const Archive::ObjectChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onFallbackFrameChange",
        [&](PlatformConfiguration &platform) { platform.onFallbackFrameChange(signal); });
}

void ManagementApp::onFrameStoreDirectoryChange(const Archive::ObjectChangeSignal &signal)
{
    // The directory object arrives at the platform configuration as a change of the frame images;
    // the frames themselves go through onFrameStoreArrayChange.
    ArchiveWatchesDetail::tellPlatform(m_platformConfiguration, "PlatformConfiguration::onFrameImagesChange",
                                       [&](PlatformConfiguration &platform) { platform.onFrameImagesChange(signal); });
}

// Handles object 0 of the preset array, which the services treat as the current preset. The same
// commit may also arrive in onPresetArrayChange as a change of the array.
void ManagementApp::onEditPresetChange(const Archive::ObjectChangeSignal &signal)
{
    // The cache goes first again, before the active area and the load are worked out from the
    // preset.
    ArchiveWatchesDetail::tell("CanvasGeometryCache::onPresetChange", &CanvasGeometryCache::instance(),
                               [&](CanvasGeometryCache &cache) { cache.onPresetChange(signal); });
    if (m_engine.toolSet)
        EngineMembers::forward("CanvasActiveArea::onCurrentPresetChanged", m_engine.toolSet->canvasActiveArea,
                               [&](CanvasActiveArea &area) { area.onCurrentPresetChanged(signal); });
    EngineMembers::forward("NetworkLoadCalculator::onCurrentPresetChange", m_engine.networkLoadCalculator,
                           [&](NetworkLoadCalculator &calculator) { calculator.onCurrentPresetChange(signal); });
    // The editor gets only the notice, without the signal.
    EngineMembers::forward("PresetEditor::onEditPresetChanged", m_engine.presetEditor,
                           [](PresetEditor &editor) { editor.onEditPresetChanged(); });
    EngineMembers::forward("MirelInterface::onPresetChanged", m_engine.mirelInterface, [&](MirelInterface &mirel) {
        // The Mirel interface is given both presets, either of which may be null.
        mirel.onPresetChanged(ArchiveWatchesDetail::objectBefore<Preset>(signal),
                              ArchiveWatchesDetail::objectAfter<Preset>(signal));
    });
    // For the platform configuration this is the active preset, apart from the notice about the
    // array that onPresetArrayChange sends.
    ArchiveWatchesDetail::tellPlatform(m_platformConfiguration, "PlatformConfiguration::onActivePresetChange",
                                       [&](PlatformConfiguration &platform) { platform.onActivePresetChange(signal); });
}

// The Spectrel tool hears of the video mode before the active area and the scene do. The three
// belong to toolSet and are skipped together without one.
void ManagementApp::onVideoModeStateChange(const Archive::ObjectChangeSignal &signal)
{
    if (m_engine.toolSet) {
        EngineMembers::forward("SpectrelTool::videoModeStateChanged", m_engine.toolSet->spectrelTool,
                               [&](SpectrelTool &tool) { tool.videoModeStateChanged(signal); });
        EngineMembers::forward("CanvasActiveArea::onVideoModeStateChanged", m_engine.toolSet->canvasActiveArea,
                               [&](CanvasActiveArea &area) { area.onVideoModeStateChanged(signal); });
        EngineMembers::forward("CanvasScene::handleVideoModeStateChange", m_engine.toolSet->canvasScene,
                               [&](CanvasScene &canvas) { canvas.handleVideoModeStateChange(signal); });
    }
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onVideoModeStateChange",
        [&](PlatformConfiguration &platform) { platform.onVideoModeStateChange(signal); });
}

void ManagementApp::onPanelProgressChange(const Archive::ObjectChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onPanelProgressChange",
        [&](PlatformConfiguration &platform) { platform.onPanelProgressChange(signal); });
}

void ManagementApp::onPanelNetworkStateChange(const Archive::ObjectChangeSignal &signal)
{
    // The monitor gets this state and, in its other handler, the project properties; it is started
    // when a project is opened.
    EngineMembers::forward("RedundancyErrorMonitor::onPanelNetworkStateChanged", m_engine.redundancyErrorMonitor,
                           [&](RedundancyErrorMonitor &monitor) { monitor.onPanelNetworkStateChanged(signal); });
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onPanelNetworkStateChange",
        [&](PlatformConfiguration &platform) { platform.onPanelNetworkStateChange(signal); });
}

void ManagementApp::onVideoTimingStateChange(const Archive::ObjectChangeSignal &signal)
{
    // Null when the state was removed, which makes the flag below false.
    const auto *timing = ArchiveWatchesDetail::objectAfter<VideoTimingState>(signal);
    // True only when the timing state exists and knows the rate of the internal reference input.
    // onProjectOpened sets the flag with the same expression, so a change to one has to be made in
    // the other.
    m_inputRateValid = timing &&
        timing->inputFrameRate(VideoInputKey{VideoInputKey::Internal, VideoInputKey::ReferenceInput}) !=
            VideoTimingState::UnknownRate;
    // Told after the flag is set, so code that reads the flag during this step sees the new value.
    EngineMembers::forward("NetworkLoadCalculator::onVideoTimingStateChange", m_engine.networkLoadCalculator,
                           [&](NetworkLoadCalculator &calculator) { calculator.onVideoTimingStateChange(signal); });
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onVideoTimingStateChange",
        [&](PlatformConfiguration &platform) { platform.onVideoTimingStateChange(signal); });
}

void ManagementApp::onLiveControlStateChange(const Archive::ObjectChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onLiveControlStateChange",
        [&](PlatformConfiguration &platform) { platform.onLiveControlStateChange(signal); });
}

// The manager and the interface take the change before the Qt signal goes out.
void ManagementApp::onMirelAdjacentFixturesChange(const Archive::ObjectChangeSignal &signal)
{
    ArchiveWatchesDetail::tell("MirelAdjacencyManager::handleAdjacentFixturesChange", MirelAdjacencyManager::instance(),
                               [&](MirelAdjacencyManager &manager) { manager.handleAdjacentFixturesChange(signal); });
    EngineMembers::forward(
        "MirelInterface::onAdjacentFixturesChanged", m_engine.mirelInterface, [&](MirelInterface &mirel) {
            mirel.onAdjacentFixturesChanged(ArchiveWatchesDetail::objectBefore<MirelAdjacentFixtures>(signal),
                                            ArchiveWatchesDetail::objectAfter<MirelAdjacentFixtures>(signal));
        });
    // Emitted last, so receivers that are connected directly find the manager and the interface
    // already up to date.
    emit mirelAdjacentFixturesChange(signal);
}

void ManagementApp::onMirelModeStateChange(const Archive::ObjectChangeSignal &signal)
{
    EngineMembers::forward("MirelInterface::onMirelModeStateChange", m_engine.mirelInterface,
                           [&](MirelInterface &mirel) {
                               // The interface compares the two states itself; on creation the old
                               // one is null, on removal the new one.
                               mirel.onMirelModeStateChange(ArchiveWatchesDetail::objectBefore<MirelModeState>(signal),
                                                            ArchiveWatchesDetail::objectAfter<MirelModeState>(signal));
                           });
}

// Deliberately without effect: the object has its row and is watched, but its commits end here.
void ManagementApp::onRemoteAppStateChange(const Archive::ObjectChangeSignal &) { }

void ManagementApp::onVideoSnapshotStateChange(const Archive::ObjectChangeSignal &signal)
{
    // The handler is an application member and not part of the engine record, so it goes through
    // tell(), which skips it while it is null.
    ArchiveWatchesDetail::tell("VideoSnapshotHandler::onVideoSnapshotStateChange", m_videoSnapshotHandler,
                               [&](VideoSnapshotHandler &handler) { handler.onVideoSnapshotStateChange(signal); });
}

void ManagementApp::onVideoPipelineStateChange(const Archive::ObjectChangeSignal &signal)
{
    // The active area follows the pipeline state as well as the video properties, the inputs and
    // the preset, each through its own handler.
    if (m_engine.toolSet)
        EngineMembers::forward("CanvasActiveArea::onVideoPipelineStateChanged", m_engine.toolSet->canvasActiveArea,
                               [&](CanvasActiveArea &area) { area.onVideoPipelineStateChanged(signal); });
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onVideoPipelineStateChange",
        [&](PlatformConfiguration &platform) { platform.onVideoPipelineStateChange(signal); });
}

void ManagementApp::onFailoverNetworkStateChange(const Archive::ObjectChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onFailoverNetworkStateChange",
        [&](PlatformConfiguration &platform) { platform.onFailoverNetworkStateChange(signal); });
}

void ManagementApp::onSpectrelStateChange(const Archive::ObjectChangeSignal &signal)
{
    EngineMembers::forward("SpectrelServer::onStateChanged", m_engine.spectrelServer, [&](SpectrelServer &server) {
        // The server gets the old and new state as typed pointers, and the platform configuration
        // the signal itself.
        server.onStateChanged(ArchiveWatchesDetail::objectBefore<SpectrelState>(signal),
                              ArchiveWatchesDetail::objectAfter<SpectrelState>(signal));
    });
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onSpectrelStateChange",
        [&](PlatformConfiguration &platform) { platform.onSpectrelStateChange(signal); });
}

void ManagementApp::onOutputColorimetryStateChange(const Archive::ObjectChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onOutputColorimetryStateChange",
        [&](PlatformConfiguration &platform) { platform.onOutputColorimetryStateChange(signal); });
}

void ManagementApp::onPanelOutputStateChange(const Archive::ObjectChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onPanelOutputStateChange",
        [&](PlatformConfiguration &platform) { platform.onPanelOutputStateChange(signal); });
}

void ManagementApp::onCameraStateChange(const Archive::ObjectChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(m_platformConfiguration, "PlatformConfiguration::onCameraStateChange",
                                       [&](PlatformConfiguration &platform) { platform.onCameraStateChange(signal); });
}

void ManagementApp::onStackingMemberStateChange(const Archive::ObjectChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onStackingMemberStateChange",
        [&](PlatformConfiguration &platform) { platform.onStackingMemberStateChange(signal); });
}

void ManagementApp::onStackingCommunicationStateChange(const Archive::ObjectChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onStackingCommunicationStateChange",
        [&](PlatformConfiguration &platform) { platform.onStackingCommunicationStateChange(signal); });
}

void ManagementApp::onFixtureErrorsChange(const Archive::ObjectChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onFixtureErrorsChange",
        [&](PlatformConfiguration &platform) { platform.onFixtureErrorsChange(signal); });
}

void ManagementApp::onSpectralPreviewUiParamsChange(const Archive::ObjectChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onSpectralPreviewParametersChange",
        [&](PlatformConfiguration &platform) { platform.onSpectralPreviewParametersChange(signal); });
}

void ManagementApp::onSpectralPreviewOutputChange(const Archive::ObjectChangeSignal &signal)
{
    ArchiveWatchesDetail::tellPlatform(
        m_platformConfiguration, "PlatformConfiguration::onSpectralPreviewOutputChange",
        [&](PlatformConfiguration &platform) { platform.onSpectralPreviewOutputChange(signal); });
}

// ---- Project opened ----

void ManagementApp::onProjectOpened(ProgressReporter *progress)
{
    // The stage is divided into 11 positions, which have to match the calls of step() below. A
    // further step needs both a larger total here and its own number.
    ProgressReporter::ScopedStage stage(progress, 11);
    // The reporter is optional; without one the calls of step() do nothing.
    const auto step = [progress](uint64_t position) {
        if (progress)
            progress->setPosition(position);
    };

    // Runs before any service is reloaded, while they may still hold the state of the project
    // before.
    aboutToActivateProject();
    step(1);

    // The group actions are rebuilt as a whole, since no change signal describes the groups of a
    // project that has just been opened.
    ArchiveWatchesDetail::tell("ActionManager::rebuildGroupActions", ActionManager::instance(),
                               [](ActionManager &actions) { actions.rebuildGroupActions(); });
    step(2);

    // The model needs the platform's definition by reference, so the platform configuration and
    // its definition both have to exist. When one is missing, the model isn't told, but the
    // progress still moves on to 3.
    if (m_engine.toolSet && m_platformConfiguration && m_platformConfiguration->definition())
        EngineMembers::forward(
            "AddFixtureProxyModel::projectOpened", m_engine.toolSet->addFixtureProxyModel,
            [this](AddFixtureProxyModel &model) { model.projectOpened(*m_platformConfiguration->definition()); });
    step(3);

    // Loads the panels of the whole project; later commits bring only differences through
    // applyPanelChanges.
    EngineMembers::forward("PanelTopology::loadProject", m_engine.panelTopology,
                           [](PanelTopology &topology) { topology.loadProject(); });
    step(4);

    // The holder is kept in a variable of its own because the profile pointer below points into
    // it.
    const Archive::ConstObjectPtr liveControl =
        ArchiveWatchesDetail::readObject<LiveControlProfile>(liveControlProfileRef);
    if (const auto *profile = liveControl.as<LiveControlProfile>()) {
        EngineTrace::note("LiveControlTracker::rebuildFromProfile");
        // Has to come before the geometry cache is reloaded, as that cache asks the tracker which
        // groups are under live control. A project without a profile leaves the tracker as it was.
        LiveControlTracker::instance().rebuildFromProfile(*profile);
    }
    step(5);

    EngineTrace::note("MirelModeCache::rebuild");
    // The Mirel items are read anew before the services further down that work on Mirel data.
    MirelModeCache::instance().rebuild();
    // The geometry is built again from the whole project, after the tracker and before the layer
    // cache and the active area.
    ArchiveWatchesDetail::tell("CanvasGeometryCache::reload", &CanvasGeometryCache::instance(),
                               [](CanvasGeometryCache &cache) { cache.reload(); });
    ArchiveWatchesDetail::tell("LayerCache::reload", LayerCache::instance(), [](LayerCache &cache) { cache.reload(); });
    if (m_engine.toolSet)
        EngineMembers::forward("CanvasActiveArea::reload", m_engine.toolSet->canvasActiveArea,
                               [](CanvasActiveArea &area) { area.reload(); });
    step(6);

    // Every fixture is queued here, whereas a later commit names just the fixtures it changed.
    ArchiveWatchesDetail::tell("MirelAdjacencyManager::queueAllFixtures", MirelAdjacencyManager::instance(),
                               [](MirelAdjacencyManager &manager) { manager.queueAllFixtures(); });
    EngineMembers::forward("SpectrelServer::markProjectLoaded", m_engine.spectrelServer,
                           [](SpectrelServer &server) { server.markProjectLoaded(); });
    EngineMembers::forward("ArriCameraManager::loadSettings", m_engine.cameraManager,
                           [](ArriCameraManager &camera) { camera.loadSettings(); });
    // The reload takes the place of the separate notices for fixtures, templates and properties
    // that this calculator gets during normal running.
    EngineMembers::forward("NetworkLoadCalculator::reload", m_engine.networkLoadCalculator,
                           [](NetworkLoadCalculator &calculator) { calculator.reload(); });
    // The painter starts afresh for the project; its lists of added and removed fixtures apply
    // only to commits after this.
    if (m_engine.toolSet)
        EngineMembers::forward("FixturePainter::resetForProject", m_engine.toolSet->fixturePainter,
                               [](FixturePainter &painter) { painter.resetForProject(); });
    step(7);

    // A full rebuild, which later calls of applyFixtureChanges then keep up to date.
    EngineMembers::forward("FixtureTopology::rebuild", m_engine.fixtureTopology,
                           [](FixtureTopology &topology) { topology.rebuild(); });
    // Started after the panel topology was loaded in step 4 and the fixture topology just above.
    EngineMembers::forward("RedundancyErrorMonitor::start", m_engine.redundancyErrorMonitor,
                           [](RedundancyErrorMonitor &monitor) { monitor.start(); });
    step(8);

    EngineMembers::forward("PresetEditor::loadInputs", m_engine.presetEditor,
                           [](PresetEditor &editor) { editor.loadInputs(); });
    if (m_engine.toolSet) {
        // The opened project sends no change signal for its video properties, so the eye dropper
        // is asked to read them.
        EngineMembers::forward("VideoFrameEyeDropper::readVideoProperties", m_engine.toolSet->eyeDropper,
                               [](VideoFrameEyeDropper &dropper) { dropper.readVideoProperties(); });
        EngineMembers::forward("SupportTracker::start", m_engine.toolSet->supportTracker,
                               [](Calvio::SupportTracker &tracker) { tracker.start(); });
    }
    step(9);

    const Archive::ConstObjectPtr configured =
        ArchiveWatchesDetail::readObject<ConfiguredFixtures>(configuredFixturesRef);
    const auto *configuredFixtures = configured.as<ConfiguredFixtures>();
    // False when the object is missing, is of another class or counts no display fixtures.
    m_hasConfiguredFixtures = configuredFixtures && configuredFixtures->displayFixtureCount() != 0;
    const Archive::ConstObjectPtr timingHolder =
        ArchiveWatchesDetail::readObject<VideoTimingState>(videoTimingStateRef);
    const auto *timing = timingHolder.as<VideoTimingState>();
    // The same test as in onVideoTimingStateChange, made on the stored object because no change
    // signal has come for it yet.
    m_inputRateValid = timing &&
        timing->inputFrameRate(VideoInputKey{VideoInputKey::Internal, VideoInputKey::ReferenceInput}) !=
            VideoTimingState::UnknownRate;
    const Archive::ConstObjectPtr mirelData = ArchiveWatchesDetail::readObject<MirelModeData>(mirelModeDataRef);
    // With null as the old data the mode goes to the Mirel interface even if it equals the mode of
    // the previous project, and the canvas isn't notified of a mode change. Without mode data the
    // call does nothing.
    applyMirelModeData(nullptr, mirelData.as<MirelModeData>());
    step(10);

    // The platform configuration gets the whole engine record, after the services in it have been
    // loaded for the new project.
    ArchiveWatchesDetail::tellPlatform(m_platformConfiguration, "PlatformConfiguration::onProjectOpened",
                                       [this](PlatformConfiguration &platform) { platform.onProjectOpened(m_engine); });
    // The engine record has its own step for an opened project, which follows that of the platform
    // configuration.
    m_engine.projectOpened();
    EngineTrace::note("GroupModel::reload");
    // Reads the groups as a whole; onGroupArrayChange passes on the later changes.
    GroupModel::instance()->reload();
    ArchiveWatchesDetail::tell("ClipboardHelper::updatePasteAction", ClipboardHelper::instance(),
                               [](ClipboardHelper &clipboard) { clipboard.updatePasteAction(); });
    // The canvas draws the opened project's layers, fixtures and groups.
    if (m_engine.toolSet) {
        EngineMembers::forward("CanvasScene::reload", m_engine.toolSet->canvasScene,
                               [](CanvasScene &canvas) { canvas.reload(); });
    }
    // The page is shown once the canvas has been reloaded, so it doesn't appear with the contents
    // of the project before.
    UserInterface::instance().showProjectPage();
    step(11);

    // The new watches start after the reloads, so their changes meet services that already hold
    // this project. It also raises the generation, which drops changes still queued from the
    // watches before.
    installArchiveWatches();
    // Comes after the watches are in place, so a commit made in this step is delivered to the
    // handlers like any later one.
    projectActivated();
}
