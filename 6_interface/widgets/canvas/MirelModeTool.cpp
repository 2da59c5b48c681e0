/*
 * Keeps the selection and highlighting of seams, modules and panels in step with the current mode,
 * the project and the canvas items. enterMode restores the selection from the committed items and
 * announces the mode through a signal that the tool itself handles in onMirelModeChange; leaveMode
 * undoes this. selectionMode is a bit mask that picks which of the parallel id maps is in use. The
 * handlers for mode, layer and association changes share a pattern: they read the committed items,
 * gather ids per fixture in local maps and queue the resulting changes to run later from the event
 * loop.
 */
#include "widgets/canvas/MirelModeTool.h"

#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasScenePrivate.h"
#include "widgets/canvas/MirelToolHooks.h"

#include "appengine/settings/ZentavoPreferences.h"
#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/EditTransaction.h"
#include "mirel/MirelModeCache.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/MirelAdjacentFixtures.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/MirelModeData.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QAction>
#include <QGraphicsScene>
#include <QGuiApplication>

#include <set>

namespace {

constexpr quint16 MirelResetPid = 7;

// The mode's record of the open project, or null without a project database.
template<typename Record> const Record *mirelProjectRecord(const Archive::ObjectRef &ref)
{
    try {
        return Archive::getObject(ref).as<Record>();
    } catch (const Archive::archive_exception &) {
        return nullptr;
    }
}

const MirelItems *committedMirelItems(quint32 fixtureId)
{
    return Archive::getObject(MIREL_ITEMS_ARRAY_ID, fixtureId).as<MirelItems>();
}

void appendMirelId(FixtureToMirelMap &map, quint32 fixtureId, qint32 id)
{
    map[fixtureId].push_back(id);
}

// A map can hold fixtures with empty lists, which collect leaves behind, so testing the map itself
// for emptiness would not tell whether there is an id to send.
bool anyMirelIds(const FixtureToMirelMap &map)
{
    for (const auto &entry : map) {
        if (!entry.second.empty())
            return true;
    }
    return false;
}

} // namespace

MirelModeTool::MirelModeTool(CanvasScenePrivate *canvasPrivate)
    : canvas(canvasPrivate), colourTable{QColor(255, 255, 255), QColor(255, 0, 0),   QColor(0, 255, 0),
                                         QColor(0, 0, 255),     QColor(0, 255, 255), QColor(255, 0, 255),
                                         QColor(255, 255, 0)}
{
    pendingRedraw.cursorPoint = QPointF(-1.0, -1.0);
    pendingRedraw.cursorHidden = true;
    createActions();
    adjustmentMask.resize(AdjustmentTypes);
    // The cast gives null for an application object without a GUI; state changes are then not
    // followed.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this,
                &MirelModeTool::onApplicationStateChanged);
    }
    if (ZentavoPreferences *preferences = ZentavoPreferences::instance()) {
        canvasSelectionMode = preferences->value(ZentavoPreferences::CanvasSelectionMode).toInt();
        connect(preferences, &Preferences::valueChanged, this, &MirelModeTool::handlePreferenceValueChange);
    }
    // The tool listens to its own signal. Emitted from the tool's own thread, it calls
    // onMirelModeChange directly, so the mode has changed by the time emit returns in enterMode.
    connect(this, &MirelModeTool::emitMirelModeChange, this, &MirelModeTool::onMirelModeChange);
    // Queued connections can carry these types only once they are registered.
    qRegisterMetaType<FixtureToMirelMap>("FixtureToMirelMap");
    qRegisterMetaType<FixtureToMirelSettingsMap>("FixtureToMirelSettingsMap");
    qRegisterMetaType<Zentavo::MirelAdjustmentType>("Zentavo::MirelAdjustmentType");
}

MirelModeTool::~MirelModeTool()
{
    removeApplicationFilter();
    // The shared actions die with the tool that made them; a later tool makes its own.
    if (fineControlsAction && fineControlsAction->parent() == this) {
        // The parent of one action stands for the whole set. The actions are children, which
        // QObject's destructor deletes after this body, so the shared pointers would dangle if
        // they were not nulled here. A tool that does not own them leaves them alone.
        for (QAction **action : {&fineControlsAction,
                                 &hideAdjustmentsAction,
                                 &horizontalSeamsAction,
                                 &verticalSeamsAction,
                                 &allSeamsAction,
                                 &allEdgeSeamsAction,
                                 &horizontalEdgeSeamsAction,
                                 &verticalEdgeSeamsAction,
                                 &modulesAction,
                                 &panelsAction,
                                 &whiteAction,
                                 &redAction,
                                 &greenAction,
                                 &blueAction,
                                 &cyanAction,
                                 &magentaAction,
                                 &yellowAction,
                                 &seamCorrectionAction,
                                 &moduleCorrectionAction,
                                 &resetSeamsAction,
                                 &resetModulesAction}) {
            *action = nullptr;
        }
        selectionActionGroup = nullptr;
        colourActionGroup = nullptr;
    }
}

// The flag keeps installing and removing paired, so a repeated call does nothing. Without an
// application object it stays false and a later call tries again.
void MirelModeTool::installApplicationFilter()
{
    if (filtering)
        return;
    if (QCoreApplication *application = QCoreApplication::instance()) {
        application->installEventFilter(this);
        filtering = true;
    }
}

void MirelModeTool::removeApplicationFilter()
{
    if (!filtering)
        return;
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
    filtering = false;
}

template<typename Visit> void MirelModeTool::forEachTakingPart(Visit &&visit) const
{
    if (!canvas)
        return;
    const MirelModeCache &cache = MirelModeCache::instance();
    // The index in fixtureItems is the fixture id, and a slot may be null. Fixtures that are not
    // associated, or are of class 1 or 2, are passed over.
    for (size_t index = 0; index < canvas->fixtureItems.size(); ++index) {
        CanvasFixture *item = canvas->fixtureItems[index];
        if (!item || !(item->state() & qint32(AssociatedState)) || item->fixtureClass() == 1 ||
            item->fixtureClass() == 2) {
            continue;
        }
        // A fixture the mode cache could not number (too many seams or modules) takes no part,
        // so that no walk reads another fixture's ids.
        if (!cache.entries().count(quint32(index)))
            continue;
        visit(quint32(index), item);
    }
}

// Any seam bit selects the seam map; Modules must match exactly, and whatever is left, a mode of 0
// included, falls to the panels. The result refers to the member itself, so erasing through it, as
// handleFixtureAssociationChange does, changes the tool's state.
FixtureToMirelMap &MirelModeTool::selectedOfMode()
{
    if (selectionMode & SeamBits)
        return selectedSeams;
    return selectionMode == Modules ? selectedModules : selectedPanels;
}

FixtureToMirelMap &MirelModeTool::highlightedOfMode()
{
    if (selectionMode & SeamBits)
        return highlightedSeams;
    return selectionMode == Modules ? highlightedModules : highlightedPanels;
}

FixtureToMirelMap &MirelModeTool::pressAddedOfMode()
{
    if (selectionMode & SeamBits)
        return pressAddedSeams;
    return selectionMode == Modules ? pressAddedModules : pressAddedPanels;
}

// The walk over the fixtures sets the views and gathers ids; after it the gathered changes are
// sent, the mode is signalled and the actions are triggered. active is set last, so it is still
// false during those steps. A call while already active does nothing.
void MirelModeTool::enterMode()
{
    if (active)
        return;
    installApplicationFilter();
    suspendedForRemote = false;

    const auto *modeData = mirelProjectRecord<MirelModeData>(mirelModeDataRef);
    // Without a stored record the mode starts with AllSeams.
    const int target = modeData ? modeData->selectionMask : AllSeams;
    if (canvas)
        canvas->rubberBand = QRectF();

    // Both are filled during the walk and sent after it in one call each, not one per fixture.
    std::set<quint32> parameterResets;
    FixtureToMirelMap staleHighlights;
    const PanelTopology *topology = canvas ? canvas->panelTopology.data() : nullptr;
    forEachTakingPart([&](quint32 fixtureId, CanvasFixture *item) {
        const auto *fixture = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>();
        if (!fixture)
            return;
        if (topology) {
            const quint32 panelId = topology->panelIdForNode(fixture->nodeAddress);
            if (panelId != PanelTopology::NoId) {
                if (const auto *panel = Archive::getObject(PANEL_ARRAY_ID, panelId).as<Panel>()) {
                    // An empty value or a first byte of 0 needs no reset. Otherwise the fixture
                    // joins the set whose parameter is written as a single zero byte after the
                    // walk.
                    const QByteArray value = panel->parameterValue(PID(MirelResetPid, 0), true);
                    if (!value.isEmpty() && value.at(0) != 0)
                        parameterResets.insert(fixtureId);
                }
            }
        }
        const MirelItems *items = committedMirelItems(fixtureId);
        if (!items)
            return;
        // Seams, modules and the panel item share the fields id, selected and highlighted, so one
        // generic lambda serves them. Selected ids go back into the tool's map, while highlighted
        // ones are gathered to be switched off, so the mode starts without them.
        const auto restore = [&](const auto &record, FixtureToMirelMap &selected) {
            if (record.selected)
                appendMirelId(selected, fixtureId, record.id);
            if (record.highlighted)
                appendMirelId(staleHighlights, fixtureId, record.id);
        };
        if (target & SeamBits) {
            item->setState(qint32(SeamViewState));
            for (const MirelSeam &seam : items->seams) {
                // Seams outside the target mode are passed over, so their stored selection is not
                // taken up again.
                if (seamInMode(seam.vertical, seam.panelEdge, target))
                    restore(seam, selectedSeams);
            }
        } else if (target == Modules) {
            item->setState(qint32(ModuleViewState));
            for (const MirelModule &module : items->modules)
                restore(module, selectedModules);
        } else if (target == Panels) {
            item->setState(qint32(PanelViewState));
            // A panel item with a negative id is skipped, so that id never enters the maps here.
            if (items->panelItem.id >= 0)
                restore(items->panelItem, selectedPanels);
        }
    });

    // In this map an entry is made only together with an id, so the plain emptiness test is
    // enough, unlike for the maps that collect fills.
    if (!staleHighlights.empty()) {
        setItemsHighlighted(staleHighlights, false);
        highlightedSeams.clear();
        highlightedModules.clear();
        highlightedPanels.clear();
    }
    if (!parameterResets.empty())
        MirelToolHooks::instance().setFixtureParameters(parameterResets, MirelResetPid, QByteArray(1, '\0'));
    refreshSeamsEnabled();
    // If target equals the selectionMode left from an earlier session, onMirelModeChange returns
    // at once. Otherwise it drops what belongs to the bits that went away and brings the seam
    // visibility in line.
    emit emitMirelModeChange(target);

    MirelRedrawRequest request;
    request.cursorPoint = QPointF(-1.0, -1.0);
    request.red = colourTable[0].red();
    request.green = colourTable[0].green();
    request.blue = colourTable[0].blue();
    request.cursorHidden = true;
    MirelToolHooks::instance().requestMirelRedraw(request);

    const std::map<int, QAction *> modeActions{{AllSeams, allSeamsAction},
                                               {EdgeSeams, allEdgeSeamsAction},
                                               {VerticalEdgeSeams, verticalEdgeSeamsAction},
                                               {HorizontalEdgeSeams, horizontalEdgeSeamsAction},
                                               {VerticalSeams, verticalSeamsAction},
                                               {HorizontalSeams, horizontalSeamsAction},
                                               {Modules, modulesAction},
                                               {Panels, panelsAction}};
    // A stored mask that equals none of these modes triggers no action; the mode signalled above
    // still holds.
    const auto modeAction = modeActions.find(target);
    if (modeAction != modeActions.end() && modeAction->second)
        modeAction->second->trigger();
    if (whiteAction)
        whiteAction->trigger();
    setCopyActionsState(0);
    active = true;
    if (canvas && canvas->scene)
        canvas->scene->update();
}

void MirelModeTool::leaveMode()
{
    removeApplicationFilter();
    if (canvas) {
        // Goes over the items directly instead of through forEachTakingPart, so a fixture that no
        // longer takes part loses its view state too.
        for (CanvasFixture *item : canvas->fixtureItems) {
            if (item)
                item->clearState(qint32(SeamViewState | ModuleViewState | PanelViewState));
        }
    }
    // While suspendedForRemote is set, the selection and its maps are kept; enterMode resets the
    // flag. Otherwise collectAll moves the ids out, they are sent directly rather than queued, and
    // clearing the maps also removes the empty lists that collect leaves.
    if (!suspendedForRemote) {
        constexpr int everyKind = 63;
        FixtureToMirelMap deselect;
        FixtureToMirelMap unhighlight;
        collectAll(everyKind, deselect, unhighlight);
        setItemsSelected(deselect, false);
        setItemsHighlighted(unhighlight, false);
        for (FixtureToMirelMap *map : {&selectedSeams, &selectedModules, &selectedPanels, &highlightedSeams,
                                       &highlightedModules, &highlightedPanels}) {
            map->clear();
        }
    }
    active = false;
}

// A refusal leaves the mode untouched; on true, leaveMode has already run.
bool MirelModeTool::confirmExit(const QString &text)
{
    if (!MirelToolHooks::instance().askExit(tr("Exit MIREL Mode"), text))
        return false;
    leaveMode();
    return true;
}

// Moves the ids that bits covers from map to out and keeps the others, with the order preserved in
// both. It appends to out, so collectAll can pass one map for several kinds.
void MirelModeTool::collect(FixtureToMirelMap &map, FixtureToMirelMap &out, int bits)
{
    // The kind is read off the first id found, which requires that a map never mixes kinds. A map
    // without ids has nothing to move.
    int kind = 0;
    for (const auto &entry : map) {
        if (!entry.second.empty()) {
            kind = mirelItemKindMask(entry.second.front());
            break;
        }
    }
    if (!kind)
        return;
    const MirelModeCache &cache = MirelModeCache::instance();
    for (auto &[fixtureId, ids] : map) {
        // Creates the fixture's entry in out even if nothing moves, which is why the queue
        // functions test with anyMirelIds.
        std::vector<qint32> &moved = out[fixtureId];
        if (ids.empty())
            continue;
        std::vector<qint32> kept;
        for (const qint32 id : ids) {
            bool move = false;
            if (kind & SeamBits) {
                if (bits & SeamBits) {
                    // A seam unknown to the cache has no direction or edge to test, so any seam
                    // bit moves it out.
                    if (!cache.hasSeam(id)) {
                        move = true;
                    } else {
                        const MirelModeCache::SeamInfo &seam = cache.seam(id);
                        const bool onEdge = seam.edge != 0;
                        // Once bits holds a seam bit, a seam with a nonzero edge goes in either
                        // case, while an inner one goes only if bits shares a bit with its own
                        // direction. Take vertical seams 10, with an edge, and 11, without: if
                        // bits holds nothing of VerticalSeams, 10 moves and 11 stays.
                        move = seam.vertical ? (bits & VerticalSeams) || onEdge : (bits & HorizontalSeams) || onEdge;
                    }
                }
            } else {
                move = (bits & kind) != 0;
            }
            (move ? moved : kept).push_back(id);
        }
        ids = std::move(kept);
    }
}

void MirelModeTool::collectAll(int bits, FixtureToMirelMap &deselect, FixtureToMirelMap &unhighlight)
{
    collect(selectedSeams, deselect, bits);
    collect(selectedModules, deselect, bits);
    collect(selectedPanels, deselect, bits);
    collect(highlightedSeams, unhighlight, bits);
    collect(highlightedModules, unhighlight, bits);
    collect(highlightedPanels, unhighlight, bits);
}

// The lambda holds its own copy of the map, because callers pass locals that are gone when the
// event loop runs it. With the tool as context object, the call is dropped if the tool is
// destroyed first. A map without ids posts nothing.
void MirelModeTool::queueSelected(const FixtureToMirelMap &map, bool state)
{
    if (anyMirelIds(map))
        QMetaObject::invokeMethod(
            this, [this, map, state] { setItemsSelected(map, state); }, Qt::QueuedConnection);
}

// Follows the same copy and lifetime rules as queueSelected. Calls queued by one handler run in
// the order they were posted.
void MirelModeTool::queueHighlighted(const FixtureToMirelMap &map, bool state)
{
    if (anyMirelIds(map)) {
        QMetaObject::invokeMethod(
            this, [this, map, state] { setItemsHighlighted(map, state); }, Qt::QueuedConnection);
    }
}

void MirelModeTool::queueVisible(const FixtureToMirelMap &map, bool visible)
{
    if (anyMirelIds(map))
        QMetaObject::invokeMethod(
            this, [this, map, visible] { setSeamsVisible(map, visible); }, Qt::QueuedConnection);
}

void MirelModeTool::onMirelModeChange(int mode)
{
    // Choosing the current mode again must not disturb the selection.
    if (mode == selectionMode)
        return;
    // The bits that were set and no longer are: going from 6 to 2, for example, gives 4. A change
    // that only adds bits gives 0; views and selection then stay as they are, while seam
    // visibility is still worked out.
    const int removed = selectionMode & ~mode;
    selectionMode = mode;
    for (const int kind : {SeamBits, Modules, Panels}) {
        if (removed & kind)
            clearAdjustmentMask();
    }

    constexpr qint32 allViews = qint32(SeamViewState | ModuleViewState | PanelViewState);
    // Clears the other two views before setting the wanted one, so an item does not carry two at
    // once.
    const auto show = [](CanvasFixture *item, quint32 state) {
        item->clearState(allViews & ~qint32(state));
        item->setState(qint32(state));
    };
    FixtureToMirelMap shown;
    FixtureToMirelMap hidden;
    forEachTakingPart([&](quint32 fixtureId, CanvasFixture *item) {
        // A view changes only when its kind is left. Going from one seam mode to another matches
        // no branch and keeps the seam view.
        if (removed & Modules) {
            show(item, mode == Panels ? PanelViewState : SeamViewState);
        } else if (removed & Panels) {
            show(item, mode == Modules ? ModuleViewState : SeamViewState);
        } else if ((removed & SeamBits) && !(mode & SeamBits)) {
            show(item, mode == Modules ? ModuleViewState : PanelViewState);
        }
        const MirelItems *items = committedMirelItems(fixtureId);
        if (!items)
            return;
        for (const MirelSeam &seam : items->seams) {
            // Compares with the committed flag, so only seams whose visibility really differs are
            // sent.
            const bool member = seamInMode(seam.vertical, seam.panelEdge, mode);
            if (member && !seam.visible)
                appendMirelId(shown, fixtureId, seam.id);
            else if (!member && seam.visible)
                appendMirelId(hidden, fixtureId, seam.id);
        }
    });
    queueVisible(shown, true);
    queueVisible(hidden, false);

    FixtureToMirelMap deselect;
    FixtureToMirelMap unhighlight;
    // The ids leave the tool's maps at once, although the matching item changes are only queued.
    // Code that runs in between already sees the reduced selection.
    collectAll(removed, deselect, unhighlight);
    queueSelected(deselect, false);
    queueHighlighted(unhighlight, false);
    if (canvas && canvas->scene)
        canvas->scene->update(canvas->scene->sceneRect());
}

void MirelModeTool::refreshSeamsEnabled()
{
    const auto *adjacent = mirelProjectRecord<MirelAdjacentFixtures>(mirelAdjacentFixturesRef);
    // Without the record the seams keep their enabled state.
    if (!adjacent)
        return;
    const MirelModeCache &cache = MirelModeCache::instance();
    FixtureToMirelMap enable;
    FixtureToMirelMap disable;
    for (const auto &[fixtureId, records] : adjacent->adjacency) {
        if (!cache.entries().count(fixtureId))
            continue;
        // The edges are single bits, and ownEdges can combine several. Two or more records on an
        // edge disable its seams: with ownEdges of 3 and 2, edge 2 counts 2 and is disabled, while
        // edge 1 counts 1 and is enabled.
        for (const quint32 edge : {1u, 2u, 4u, 8u}) {
            int touching = 0;
            for (const MirelAdjacentFixtures::AdjacentEdge &record : records) {
                if (quint32(record.ownEdges) & edge)
                    ++touching;
            }
            cache.edgeSeamItems(touching < 2 ? enable[fixtureId] : disable[fixtureId], fixtureId, edge);
        }
    }
    setSeamsEnabled(enable, true);
    setSeamsEnabled(disable, false);
}

void MirelModeTool::handleLayerVisibilityChange(int layerId)
{
    const auto *layer = Archive::getObject(LAYER_ARRAY_ID, quint32(layerId)).as<Layer>();
    // Acts only on a layer that is now hidden; showing it again restores no selection here.
    if (!layer || layer->visible || !canvas)
        return;
    FixtureToMirelMap deselect;
    FixtureToMirelMap unhighlight;
    // Removes the given ids from one of the tool's maps straight away. An emptied list stays in
    // the map, and a fixture without an entry gets none.
    const auto drop = [](FixtureToMirelMap &map, quint32 fixtureId, const std::vector<qint32> &ids) {
        const auto found = map.find(fixtureId);
        if (found == map.end())
            return;
        std::vector<qint32> &list = found->second;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&ids](qint32 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }),
                   list.end());
    };
    for (const quint32 fixtureId : layer->fixtures) {
        if (fixtureId >= canvas->fixtureItems.size() || !canvas->fixtureItems[fixtureId])
            continue;
        const MirelItems *items = committedMirelItems(fixtureId);
        if (!items)
            continue;
        std::vector<qint32> ids;
        if (selectionMode & SeamBits) {
            ids = items->seamIds();
            drop(highlightedSeams, fixtureId, ids);
            drop(selectedSeams, fixtureId, ids);
        } else if (selectionMode == Modules) {
            ids = items->moduleIds();
            drop(highlightedModules, fixtureId, ids);
            drop(selectedModules, fixtureId, ids);
        } else if (selectionMode == Panels) {
            ids = {items->panelItem.id};
            // A fixture has a single panel item, so its lists are emptied whole instead of being
            // searched by id.
            highlightedPanels[fixtureId].clear();
            selectedPanels[fixtureId].clear();
        }
        if (ids.empty())
            continue;
        // The ids of the current kind are sent in full, whether or not they were selected or
        // highlighted.
        deselect[fixtureId] = ids;
        unhighlight[fixtureId] = ids;
    }
    queueSelected(deselect, false);
    queueHighlighted(unhighlight, false);
    // Called at once, while the two changes above are still waiting in the event loop.
    sendIdleRedraw(true);
}

void MirelModeTool::handleFixtureAssociationChange(const MirelAssociationChange &change)
{
    if (!canvas)
        return;
    // Applies the null and class tests of forEachTakingPart but not its AssociatedState test; the
    // two lists of the change say which way a fixture went.
    const auto itemOf = [this](quint32 fixtureId) -> CanvasFixture * {
        if (fixtureId >= canvas->fixtureItems.size())
            return nullptr;
        CanvasFixture *item = canvas->fixtureItems[fixtureId];
        return item && item->fixtureClass() != 1 && item->fixtureClass() != 2 ? item : nullptr;
    };
    FixtureToMirelMap visible;
    FixtureToMirelMap hidden;
    FixtureToMirelMap unhighlight;
    FixtureToMirelMap deselect;
    for (const quint32 fixtureId : change.associated) {
        CanvasFixture *item = itemOf(fixtureId);
        if (!item)
            continue;
        if (selectionMode & SeamBits) {
            if (const MirelItems *items = committedMirelItems(fixtureId)) {
                // Unlike onMirelModeChange, this sends each seam whatever its committed
                // visibility, so a newly associated fixture is brought fully in line with the
                // mode.
                for (const MirelSeam &seam : items->seams)
                    appendMirelId(seamInMode(seam.vertical, seam.panelEdge, selectionMode) ? visible : hidden,
                                  fixtureId, seam.id);
            }
            item->setState(qint32(SeamViewState));
        } else if (selectionMode == Modules) {
            item->setState(qint32(ModuleViewState));
        } else if (selectionMode == Panels) {
            item->setState(qint32(PanelViewState));
        }
    }
    for (const quint32 fixtureId : change.dissociated) {
        CanvasFixture *item = itemOf(fixtureId);
        if (!item)
            continue;
        if (const MirelItems *items = committedMirelItems(fixtureId)) {
            // Reads the flags of the committed record rather than the tool's maps, so an item
            // marked there is reset even if the maps do not list it.
            const auto gather = [&](const auto &record) {
                if (record.highlighted)
                    appendMirelId(unhighlight, fixtureId, record.id);
                if (record.selected)
                    appendMirelId(deselect, fixtureId, record.id);
            };
            if (selectionMode & SeamBits) {
                for (const MirelSeam &seam : items->seams)
                    gather(seam);
            } else if (selectionMode == Modules) {
                for (const MirelModule &module : items->modules)
                    gather(module);
            } else if (selectionMode == Panels) {
                gather(items->panelItem);
            }
            // The whole entry goes, not just the gathered ids, so no empty list remains for a
            // fixture that has left.
            highlightedOfMode().erase(fixtureId);
            selectedOfMode().erase(fixtureId);
        }
        // Stands outside the test for items, so the views come off even when the fixture has no
        // committed items.
        item->clearState(qint32(SeamViewState | ModuleViewState | PanelViewState));
    }
    queueHighlighted(unhighlight, false);
    queueSelected(deselect, false);
    queueVisible(visible, true);
    queueVisible(hidden, false);
}
