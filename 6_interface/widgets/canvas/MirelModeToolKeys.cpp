// Keyboard and wheel input of the Mirel mode: the application-wide filter, the key presses, and
// the moves of the seam selection with the arrow, backquote and section keys.

#include "widgets/canvas/MirelModeTool.h"

#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasScenePrivate.h"
#include "widgets/canvas/MirelToolHooks.h"
#include "widgets/canvas/MirelToolItems.h"
#include "widgets/editors/ThumbWheelWidget.h"

#include "appengine/actions/ActionManager.h"
#include "archive/Archive.h"
#include "mirel/MirelModeCache.h"
#include "zentavo_objects/AdjustmentKeyTable.h"
#include "zentavo_objects/MirelAdjacentFixtures.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Keys whose auto-repeated presses act: the nudges and the selection moves along a line.
bool keyRepeats(int key)
{
    // Left and Right are absent, so holding them moves the selection once per press, as do Space
    // and 0 for their own actions.
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    case Qt::Key_Equal:
    case Qt::Key_QuoteLeft:
    case Qt::Key_section:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

// Widgets that take typed text: every key reaches them unfiltered.
bool takesTypedKeys(const QWidget *widget)
{
    // The casts also match subclasses, and a null widget gives false, which covers the case of no
    // keyboard focus.
    return qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
        qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QLineEdit *>(widget);
}

// May be null when the archive has no such object, so both callers test it.
const MirelAdjacentFixtures *keysAdjacency()
{
    return Archive::getObject(mirelAdjacentFixturesRef).as<MirelAdjacentFixtures>();
}

// Adds an id once and keeps the order of arrival. The order matters because navigateSelection
// takes the front id as its reference seam.
void appendKeyItem(std::vector<qint32> &list, qint32 id)
{
    if (std::find(list.begin(), list.end(), id) == list.end())
        list.push_back(id);
}

// A fixture missing from the map counts as not holding the id, and the map is not changed by
// asking.
bool keyMapHolds(const FixtureToMirelMap &map, quint32 fixtureId, qint32 id)
{
    const auto found = map.find(fixtureId);
    return found != map.end() && std::find(found->second.begin(), found->second.end(), id) != found->second.end();
}

} // namespace

// Returning true stops an event here and false lets it travel on. Canvas mouse events are handled
// and passed on, typing and modal windows are left alone, and the remaining key and wheel events
// go to the tool's handlers.
bool MirelModeTool::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Pointer input of the canvas scene reaches the tool on its way to the scene, which then
    // keeps its own press position.
    if (canvas && watched == canvas->scene) {
        switch (type) {
        case QEvent::GraphicsSceneMousePress:
        case QEvent::GraphicsSceneMouseDoubleClick:
            handleMousePress(static_cast<QGraphicsSceneMouseEvent *>(event));
            return false;
        case QEvent::GraphicsSceneMouseMove:
            handleMouseMove(static_cast<QGraphicsSceneMouseEvent *>(event));
            return false;
        case QEvent::GraphicsSceneMouseRelease:
            handleMouseRelease(static_cast<QGraphicsSceneMouseEvent *>(event));
            return false;
        case QEvent::GraphicsSceneContextMenu: {
            auto *menuEvent = static_cast<QGraphicsSceneContextMenuEvent *>(event);
            showContextMenu(menuEvent);
            // Unaccepted, the scene shows no menu of its own in this mode.
            return menuEvent->isAccepted();
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    // A question box of the mode (or any other modal window) and typed text get their keys:
    // Escape cancels the box rather than deselecting, Space and Tab do what the box does.
    if (QApplication::activeModalWidget() || takesTypedKeys(QApplication::focusWidget()))
        return false;
    if (type == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        return handleKeyRelease(key) || key->isAccepted();
    }
    if (type == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPointF global = wheel->globalPosition();
        // Adding a half and taking the floor rounds the same way on both sides of zero. On a
        // screen left of the origin, -10.6 becomes -11, where a plain cast after adding the half
        // would give -10.
        const QPoint at(int(std::floor(global.x() + 0.5)), int(std::floor(global.y() + 0.5)));
        QWidget *under = QApplication::widgetAt(at);
        // Over a line edit or a thumb wheel, the turn belongs to that widget and not to the held
        // types.
        if (qobject_cast<QLineEdit *>(under) || qobject_cast<ThumbWheelWidget *>(under))
            return QObject::eventFilter(watched, event);
        handleWheelDelta(wheel);
        return true;
    }
    auto *key = static_cast<QKeyEvent *>(event);
    // Many handled keys return false from handleKeyPress, so the accept flag decides for them. It
    // is cleared by ignore() in the default case, which lets unknown keys through.
    return handleKeyPress(key) || key->isAccepted();
}

// Works in a fixed order: repeats, Tab, Ctrl, adjustment keys, then commands. A key that
// translates to an adjustment never reaches the switch at the end, so the key table takes
// precedence over the commands there.
bool MirelModeTool::handleKeyPress(QKeyEvent *event)
{
    const int key = event->key();
    // Repeats of other keys are swallowed.
    if (event->isAutoRepeat() && !keyRepeats(key))
        return false;
    if (key == Qt::Key_Tab && !event->isAutoRepeat()) {
        // The input video shows while Tab is held; the release brings the adjustment image back.
        MirelToolHooks::instance().setMirelVideoEnabled(false);
        return true;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Ctrl flips the fine controls for as long as it is held. fineToggledByCtrl makes this happen
    // once per hold and tells handleKeyRelease and onApplicationStateChanged that there is a flip
    // to undo.
    if (ctrl) {
        ctrlHeld = true;
        if (!fineToggledByCtrl && fineControlsAction) {
            fineControlsAction->toggle();
            fineToggledByCtrl = true;
        }
    } else {
        ctrlHeld = false;
    }

    const bool seamsEnabled = (selectionMode & AllSeams) && seamCorrectionAction && seamCorrectionAction->isChecked();
    const bool modulesEnabled =
        (selectionMode & (Modules | Panels)) && moduleCorrectionAction && moduleCorrectionAction->isChecked();
    const quint32 type = adjustmentForKey(quint32(key), seamsEnabled, modulesEnabled, currentColour == 0);
    if (type != NoAdjustment) {
        // With Shift the new type replaces the held ones; without it the types add up and are
        // nudged together.
        if (event->modifiers() & Qt::ShiftModifier)
            clearAdjustmentMask();
        updateAdjustmentMask(type, true);
        return true;
    }

    const auto deselectEverything = [this] {
        FixtureToMirelMap *selected = mirelKindMap(selectionMode, selectedSeams, selectedModules, selectedPanels);
        if (selected) {
            // The items must be unmarked while the map still names them; clearing it first would
            // leave them marked as selected.
            setItemsSelected(*selected, false);
            selected->clear();
        }
        if (canvas && canvas->scene)
            canvas->scene->update();
    };
    // The whole map is built first and written in one go: one write per fixture would scan the
    // growing selection again for each of up to 2,200 fixtures. Each fixture's new ids are gathered
    // in one reused buffer and then given to its list in one copy, so that a fixture of hundreds of
    // seams costs one allocation and no per-id checks of the list.
    const auto selectEverything = [this] {
        FixtureToMirelMap *selected = mirelKindMap(selectionMode, selectedSeams, selectedModules, selectedPanels);
        if (!selected || !canvas)
            return;
        std::vector<qint32> found;
        std::vector<qint32> held;
        for (CanvasFixture *item : canvas->fixtureItems) {
            const MirelModeCache::Entry *entry = mirelEntryTakingPart(item);
            // Hidden fixtures and those without a usable cache entry are left out, so Ctrl+A
            // selects just what can be seen.
            if (!entry || !item->isVisible())
                continue;
            const quint32 fixtureId = quint32(item->fixtureId());
            found.clear();
            if (selectionMode & SeamBits) {
                found.reserve(entry->seams.size());
                for (const MirelModeCache::SeamInfo &seam : entry->seams) {
                    // Items already marked as selected are not gathered again, nor are disabled
                    // seams or those outside the current mode.
                    if (!seam.selected && seam.enabled && seamInMode(seam.vertical, seam.edge, selectionMode))
                        found.push_back(seam.id);
                }
            } else if (selectionMode == Modules) {
                found.reserve(entry->modules.size());
                for (const MirelModeCache::ModuleInfo &module : entry->modules) {
                    if (!module.selected)
                        found.push_back(module.id);
                }
            } else if (selectionMode == Panels) {
                // A panel's id is FirstPanelId plus its fixture id. The cached id must agree with
                // that sum before it is taken.
                const qint32 panel = entry->fixtureItem.id;
                if (panel == MirelItems::FirstPanelId + qint32(fixtureId) && !entry->fixtureItem.selected)
                    found.push_back(panel);
            }
            // Stops here because operator[] below would otherwise create an empty list for a
            // fixture that adds nothing.
            if (found.empty())
                continue;
            std::vector<qint32> &list = (*selected)[fixtureId];
            if (list.empty()) {
                list.assign(found.begin(), found.end());
                continue;
            }
            // What the list held before, sorted once; the cache numbers each item once, so only
            // those can repeat.
            held.assign(list.begin(), list.end());
            std::sort(held.begin(), held.end());
            list.reserve(list.size() + found.size());
            for (const qint32 id : found) {
                if (!std::binary_search(held.begin(), held.end(), id))
                    list.push_back(id);
            }
        }
        setItemsSelected(*selected, true);
        if (canvas->scene)
            canvas->scene->update();
    };
    // Read after the Ctrl handling above, so Ctrl+Plus already uses the flipped setting: with fine
    // controls normally off, it nudges by 1 instead of 10.
    const bool fine = fineControlsAction && fineControlsAction->isChecked();
    const int step = fine ? 1 : 10;
    const bool anyHeld = adjustmentMask.count(true) > 0;
    switch (key) {
    case Qt::Key_Space: {
        QAction *const colours[] = {whiteAction, redAction,     greenAction, blueAction,
                                    cyanAction,  magentaAction, yellowAction};
        if (currentColour >= 0 && currentColour <= 6) {
            // Both directions wrap around the seven colours: from 6 a plain step goes to 0, and
            // from 0 a Ctrl step goes to 6. Adding 6 replaces subtracting 1, as -1 % 7 is negative
            // in C++.
            const int next = ctrlHeld ? (currentColour + 6) % 7 : (currentColour + 1) % 7;
            if (colours[next])
                colours[next]->trigger();
        }
        break;
    }
    // Equal is taken as Plus, so no Shift is needed on layouts where the two share a key.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        nudgeHeldThumbWheels(step);
        break;
    case Qt::Key_Minus:
        nudgeHeldThumbWheels(-step);
        break;
    // Up and Down serve two purposes: they nudge while a type is held and move the selection
    // otherwise. Left and Right have only the second.
    case Qt::Key_Up:
        if (anyHeld)
            nudgeHeldThumbWheels(step);
        else
            navigateSelection(key);
        break;
    case Qt::Key_Down:
        if (anyHeld)
            nudgeHeldThumbWheels(-step);
        else
            navigateSelection(key);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_QuoteLeft:
    case Qt::Key_section:
        navigateSelection(key);
        break;
    case Qt::Key_0:
        resetHeldAdjustments();
        break;
    case Qt::Key_A:
        if (ctrl)
            selectEverything();
        break;
    case Qt::Key_D:
        if (ctrl)
            deselectEverything();
        break;
    // An open context menu takes the first Escape; the selection is dropped only when no menu is
    // open.
    case Qt::Key_Escape:
        if (ActionManager::instance()->currentMenu())
            emit ActionManager::instance()->closeContextMenu();
        else
            deselectEverything();
        break;
    default:
        // Clears the accept flag that eventFilter looks at, so the key goes on to the widget it
        // was meant for.
        event->ignore();
        return false;
    }
    return false;
}

// Moves the seam selection one step. The step is worked out from one reference seam, the moves are
// gathered in two maps, and the selection changes only after findAdjacentItems agrees. Without
// adjacency data or a selected seam nothing happens.
void MirelModeTool::navigateSelection(int key)
{
    if (!keysAdjacency())
        return;
    const auto first = std::find_if(selectedSeams.begin(), selectedSeams.end(),
                                    [](const auto &entry) { return !entry.second.empty(); });
    if (first == selectedSeams.end())
        return;
    // Cycling turns about a single seam, so it is refused when several are selected; the arrow
    // keys move groups as well.
    const bool cycling = key == Qt::Key_QuoteLeft || key == Qt::Key_section;
    if (cycling && selectionIsMultiple())
        return;
    const quint32 fixtureId = first->first;
    const qint32 seamId = first->second.front();
    bool firstStep = true;
    // Runs at most twice. The second pass is there for cycling alone, when the first candidate
    // step led nowhere.
    for (;;) {
        if (cycling && !seamStepAllowed(seamId, fixtureId))
            return;
        const NavigationStep step = navigationStep(key, seamId, fixtureId, firstStep);
        FixtureToMirelMap additions;
        FixtureToMirelMap removals;
        // A refusal returns before anything is written, so a move that fails leaves the selection
        // as it was.
        if (!findAdjacentItems(step.direction, step.columnDelta, step.rowDelta, cycling, additions, removals))
            return;
        // One id can be in both maps: if seams 4 and 5 move to 5 and 6, seam 5 is left by one and
        // reached by the other. This has to be dealt with before either map is applied.
        splitCommonItems(additions, removals);
        for (const auto &[removedFixture, ids] : removals) {
            const auto list = selectedSeams.find(removedFixture);
            if (list == selectedSeams.end())
                continue;
            auto &kept = list->second;
            // The capture renames ids because a C++17 lambda cannot capture a structured binding
            // directly.
            kept.erase(
                std::remove_if(kept.begin(), kept.end(),
                               [&ids = ids](qint32 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }),
                kept.end());
            // A list that runs empty is taken out of the map with its fixture. The iterator is not
            // used after this.
            if (kept.empty())
                selectedSeams.erase(list);
        }
        setItemsSelected(removals, false);
        // Additions follow the removals, so an id taken out cannot be one that was just put in.
        for (const auto &[addedFixture, ids] : additions) {
            for (qint32 id : ids)
                appendKeyItem(selectedSeams[addedFixture], id);
        }
        setItemsSelected(additions, true);
        // findAdjacentItems stores a reverse step as soon as a cycling move finds a target. An
        // empty history therefore means that nothing was reached, and navigationStep is asked for
        // its second candidate.
        if (cycling && firstStep && navigationHistory.empty()) {
            firstStep = false;
            continue;
        }
        break;
    }
    if (canvas && canvas->scene)
        canvas->scene->update();
}

// Looks up a target for every selected item without touching the selection itself. The result says
// whether the caller may apply the two maps. A cycling step is accepted even when some item found
// no target, while an arrow move must succeed as a whole.
bool MirelModeTool::findAdjacentItems(int direction, int columnDelta, int rowDelta, bool cycling,
                                      FixtureToMirelMap &additions, FixtureToMirelMap &removals)
{
    const FixtureToMirelMap *selected = mirelKindMap(selectionMode, selectedSeams, selectedModules, selectedPanels);
    if (!selected || selected->empty())
        return true;
    const MirelModeCache &cache = MirelModeCache::instance();
    const bool seams = selectionMode & SeamBits;
    const quint32 kind = seams ? quint32(selectionMode) : quint32(selectionMode & (Modules | Panels));
    bool failed = false;
    // Edge seams without a target wait here, because their fate depends on the finished removals
    // map.
    std::vector<std::pair<quint32, qint32>> unmoved;
    for (const auto &[fixtureId, ids] : *selected) {
        // Guards the index into fixtureItems, whose slots may also be null.
        if (ids.empty() || !canvas || fixtureId >= canvas->fixtureItems.size() || !canvas->fixtureItems[fixtureId])
            continue;
        // A fixture without cache entry has no grid to step in.
        if (!cache.entries().count(fixtureId))
            continue;
        for (qint32 id : ids) {
            int column = 0;
            int row = 0;
            bool onPanelEdge = false;
            qint32 target = -1;
            quint32 targetFixture = fixtureId;
            if (seams) {
                const MirelModeCache::SeamInfo &seam = cache.seam(id);
                column = seam.column;
                row = seam.row;
                onPanelEdge = seam.edge;
            } else if (selectionMode == Modules) {
                const MirelModeCache::ModuleInfo &module = cache.module(id);
                column = module.column;
                row = module.row;
            }
            // Panels have no grid inside the fixture, so their target stays -1 and the step goes
            // straight to the neighbouring fixture.
            if (selectionMode != Panels)
                target = cache.offsetItem(columnDelta, rowDelta, fixtureId, id, kind, cycling);
            // A step that leaves the fixture's own grid is tried again across its edge, in the
            // neighbour.
            if (target == -1) {
                const std::pair<quint32, qint32> across =
                    stepAcrossFixtureEdge(direction, fixtureId, id, column, row, columnDelta, rowDelta);
                targetFixture = across.first;
                target = across.second;
            }
            if (target != -1) {
                // Remembers the way back for the next cycling key: after a step of (0, 1) it holds
                // (0, -1). Only the first target found stores it.
                if (cycling && navigationHistory.empty())
                    navigationHistory.emplace_back(-columnDelta, -rowDelta);
                appendKeyItem(additions[targetFixture], target);
                appendKeyItem(removals[fixtureId], id);
                if (seams) {
                    // The partner is the seam on the other side of a shared edge, packed with the
                    // fixture id in the low 32 bits and the seam id in the high 32. Seam 7 of
                    // fixture 3 is 30064771075. Both sides are added so that they stay selected
                    // together.
                    const qint64 partner = cache.adjacentSeam(target);
                    if (partner != -1)
                        appendKeyItem(additions[quint32(partner & 0xFFFFFFFF)], qint32(quint64(partner) >> 32));
                }
            } else if (seams && onPanelEdge) {
                unmoved.emplace_back(fixtureId, id);
            } else {
                // Ends the loop for this fixture only. The others are still visited, but an arrow
                // move is refused in the end.
                failed = true;
                break;
            }
        }
    }
    // A seam on a panel edge that cannot move leaves together with its partner across the edge.
    for (const auto &[fixtureId, id] : unmoved) {
        const qint64 partner = cache.adjacentSeam(id);
        // If the partner is not leaving, an arrow move is given up here, while a cycling step
        // keeps what has been gathered so far.
        if (partner == -1 || !keyMapHolds(removals, quint32(partner & 0xFFFFFFFF), qint32(quint64(partner) >> 32)))
            return cycling;
        appendKeyItem(removals[fixtureId], id);
    }
    return !failed || cycling;
}

// Translates a key into a direction and a column and row offset. Only Up, Down, Left and Right set
// a direction; an unknown key gives the default step.
MirelModeTool::NavigationStep MirelModeTool::navigationStep(int key, qint32 seamId, quint32 fixtureId, bool first)
{
    const MirelModeCache &cache = MirelModeCache::instance();
    const MirelModeCache::SeamInfo &seam = cache.seam(seamId);
    const MirelModeCache::Entry &entry = cache.entry(fixtureId);
    // When the mode includes horizontal or vertical seams, each step is one cell. Otherwise a seam
    // moving across its own line jumps the full grid: in a fixture of 4 rows, Up takes a
    // horizontal seam from row 4 to row 0.
    const bool wholeGrid = selectionMode & (HorizontalSeams | VerticalSeams);
    NavigationStep step;
    switch (key) {
    case Qt::Key_Up:
        step.rowDelta = !seam.vertical && !wholeGrid ? -entry.rows : -1;
        step.direction = Up;
        break;
    case Qt::Key_Down:
        step.rowDelta = !seam.vertical && !wholeGrid ? entry.rows : 1;
        step.direction = Down;
        break;
    case Qt::Key_Left:
        // Mirror image of the row case: here vertical seams jump by the column count and
        // horizontal ones move by one.
        step.columnDelta = seam.vertical && !wholeGrid ? -entry.columns : -1;
        step.direction = Left;
        break;
    case Qt::Key_Right:
        step.columnDelta = seam.vertical && !wholeGrid ? entry.columns : 1;
        step.direction = Right;
        break;
    case Qt::Key_QuoteLeft:
    case Qt::Key_section: {
        const std::pair<int, int> cycle = cycleStep(seamId, fixtureId, first);
        step.columnDelta = cycle.first;
        step.rowDelta = cycle.second;
        // Returns past the clearing below, since cycleStep manages the history itself.
        return step;
    }
    default:
        return step;
    }
    // After an arrow move the stored way back no longer fits the new position, so the next cycling
    // key must start afresh.
    navigationHistory.clear();
    return step;
}

// Gives the column and row offset of a cycling step. A stored way back wins and is used up;
// findAdjacentItems then stores its opposite, so repeated presses swing between two seams.
// Otherwise the offset follows from the seam's place, with first choosing between two candidates.
std::pair<int, int> MirelModeTool::cycleStep(qint32 seamId, quint32 fixtureId, bool first)
{
    if (!navigationHistory.empty()) {
        const std::pair<int, int> last = navigationHistory.back();
        navigationHistory.clear();
        return last;
    }
    const MirelModeCache &cache = MirelModeCache::instance();
    const MirelModeCache::SeamInfo &seam = cache.seam(seamId);
    const MirelModeCache::Entry &entry = cache.entry(fixtureId);
    if (seam.vertical) {
        if (selectionMode == AllSeams)
            return first ? std::make_pair(0, 1) : std::make_pair(-1, 1);
        // With 4 columns and 3 rows, a vertical seam at column 4, row 2 gets (0, 1) first and (-1,
        // 1) on the second try. At row 0 the row offset would be 0.
        const int rowDelta = seam.row == entry.rows - 1 ? 1 : 0;
        const int columnDelta = first ? 0 : (seam.column == entry.columns ? -1 : 0);
        return {columnDelta, rowDelta};
    }
    // A horizontal seam tries the row above first and then its own row. In EdgeSeams mode with 4
    // columns, a seam in column 3 gets (1, -1) and then (1, 0).
    const int rowDelta = first ? -1 : 0;
    const int columnDelta = selectionMode == EdgeSeams && seam.column == entry.columns - 1 ? 1 : 0;
    return {columnDelta, rowDelta};
}

// Decides whether cycling may start from this seam. AllSeams permits every seam, EdgeSeams only
// those on the outline that touch a corner, and other modes none.
bool MirelModeTool::seamStepAllowed(qint32 seamId, quint32 fixtureId) const
{
    if (selectionMode == AllSeams)
        return true;
    if (selectionMode != EdgeSeams)
        return false;
    const MirelModeCache &cache = MirelModeCache::instance();
    const MirelModeCache::SeamInfo &seam = cache.seam(seamId);
    const MirelModeCache::Entry &entry = cache.entry(fixtureId);
    const int columns = entry.columns;
    const int rows = entry.rows;
    if (seam.vertical) {
        if (seam.column != 0 && seam.column != columns)
            return false;
        // With 4 rows, rows 1 and 2 are refused while 0 and 3 pass. With one or two rows, each row
        // lies at an end, so nothing is refused.
        return !(rows > 2 && seam.row >= 1 && seam.row <= rows - 2);
    }
    // Horizontal seams are numbered from row 0 to row rows, one more than there are cells, so both
    // outer edges are tested. Their columns then follow the same corner rule.
    if (seam.row != 0 && seam.row != rows)
        return false;
    return !(columns > 2 && seam.column >= 1 && seam.column <= columns - 2);
}

// One seam is not multiple, and neither are two seams in different fixtures that each have a
// partner across an edge, since a shared edge is selected on both sides. Two seams in one fixture,
// or more than two in all, count as multiple.
bool MirelModeTool::selectionIsMultiple() const
{
    std::vector<qint32> seams;
    for (const auto &entry : selectedSeams) {
        if (entry.second.empty())
            continue;
        if (entry.second.size() > 1)
            return true;
        seams.push_back(entry.second.front());
    }
    if (seams.size() <= 1)
        return false;
    if (seams.size() > 2)
        return true;
    const MirelModeCache &cache = MirelModeCache::instance();
    return cache.adjacentSeam(seams[0]) == -1 || cache.adjacentSeam(seams[1]) == -1;
}

// Finds where a step lands in the neighbouring fixture. An id of -1 means nothing was reached,
// either because no neighbour lies that way or because it has no item at the position.
std::pair<quint32, qint32> MirelModeTool::stepAcrossFixtureEdge(int direction, quint32 fixtureId, qint32 seamId,
                                                                int column, int row, int columnDelta,
                                                                int rowDelta) const
{
    std::pair<quint32, qint32> result(fixtureId, -1);
    const MirelAdjacentFixtures *adjacency = keysAdjacency();
    if (!adjacency)
        return result;
    const MirelModeCache &cache = MirelModeCache::instance();
    const MirelModeCache::Entry &entry = cache.entry(fixtureId);
    const bool seams = selectionMode & SeamBits;
    const bool vertical = seams && cache.seam(seamId).vertical;
    const int across = std::abs(columnDelta);
    const int down = std::abs(rowDelta);
    // The search does not stop at the first match, so a later record in the same direction
    // replaces the earlier result.
    for (const MirelAdjacentFixtures::AdjacentEdge &record : adjacency->adjacentTo(fixtureId)) {
        if (record.ownEdges != direction)
            continue;
        if (selectionMode & Panels) {
            result = {record.fixtureId, MirelItems::FirstPanelId + qint32(record.fixtureId)};
            continue;
        }
        int targetColumn = column;
        int targetRow = row;
        switch (direction) {
        case Down:
            // The neighbour's row 0 holds horizontal seams on the very edge being crossed, so a
            // step of 1 must land on its row 1. Modules and vertical seams enter at row 0.
            targetRow = seams && !vertical ? down : 0;
            break;
        case Up:
            // Counts back from the far end: with 4 rows, a step of 1 enters at row 3. For
            // horizontal seams row 4 is the shared edge, so row 3 is the next one beyond it.
            targetRow = entry.rows - down;
            break;
        case Right:
            // Same rule as for Down, turned sideways: a vertical seam skips the shared edge at
            // column 0, while modules and horizontal seams enter there.
            targetColumn = seams && vertical ? across : 0;
            break;
        case Left:
            targetColumn = entry.columns - across;
            break;
        default:
            break;
        }
        const quint32 kind = seams ? quint32(selectionMode) : quint32(Modules);
        qint32 id = cache.itemId(record.fixtureId, targetColumn, targetRow, vertical, kind);
        // The neighbour's grid may be smaller: a position it lacks reaches nothing.
        if (seams) {
            const MirelModeCache::SeamInfo &seam = cache.seam(id);
            if (!cache.hasSeam(id) || seam.column != targetColumn || seam.row != targetRow ||
                bool(seam.vertical) != vertical)
                id = -1;
        } else {
            const MirelModeCache::ModuleInfo &module = cache.module(id);
            if (module.id != id || module.column != targetColumn || module.row != targetRow)
                id = -1;
        }
        result = {record.fixtureId, id};
    }
    return result;
}
