// Mouse, keyboard, context-menu and view input of the canvas, routed by the canvas state. A press
// goes to the array being drawn first, then to the rotate handle, then to the state's own
// handling; in idle the scene selects, draws bands, moves and duplicates the selection, moves
// group anchors and edits the active area.
#include "widgets/canvas/CanvasScenePrivate.h"

#include "widgets/canvas/CanvasArrayTool.h"
#include "widgets/canvas/CanvasContextMenu.h"
#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasGroup.h"
#include "widgets/canvas/CanvasGroupAnchor.h"
#include "widgets/canvas/CanvasLayer.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasView.h"
#include "widgets/canvas/CanvasViewEvents.h"
#include "widgets/canvas/EditTopologyTool.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/ArrayTool.h"
#include "appengine/tools/AssociationTool.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "appengine/tools/FixturePainter.h"
#include "appengine/tools/PresetEditor.h"
#include "appengine/tools/VideoFrameEyeDropper.h"
#include "command_helpers/ProjectTemplates.h"
#include "live_control/LiveControlTracker.h"
#include "topology/FixtureTopology.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMenu>

#include <chrono>
#include <cmath>

namespace {

ZentavoSelectionManager *canvasInputSelection()
{
    return ZentavoSelectionManager::instance();
}

// Manhattan distance in screen pixels, so (10,10) to (13,14) gives 3 + 4 = 7. painterMouseMove
// compares it with Qt's start-drag distance to tell a click from the start of an array.
int canvasInputDistance(const QPoint &a, const QPoint &b)
{
    return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y());
}

bool canvasInputIsUndo(const QKeyEvent &key)
{
    return key.matches(QKeySequence::Undo);
}

// Ctrl+Shift+Z counts as redo even where the platform binds redo to another key. The modifier test
// is an exact match, so a further modifier such as Alt rules this second form out.
bool canvasInputIsRedo(const QKeyEvent &key)
{
    return key.matches(QKeySequence::Redo) ||
        (key.key() == Qt::Key_Z && key.modifiers() == (Qt::ControlModifier | Qt::ShiftModifier));
}

const SelectionManager::SelectionFlags canvasInputReplace(5);

} // namespace

// An installed monotonicClock replaces the system's clock. The fallback is steady_clock, because a
// change of the wall clock must not disturb the time difference that handleDoubleClick works out.
qint64 CanvasScenePrivate::monotonicMs() const
{
    if (monotonicClock)
        return monotonicClock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Must run before handleMousePress, since both callers read the click count from clickCounter
// straight afterwards. The position is given in screen coordinates, so zooming or scrolling the
// view does not alter it.
void CanvasScenePrivate::trackClick(const QGraphicsSceneMouseEvent &event)
{
    clickCounter.registerPress(event.screenPos(), int(event.button()), monotonicMs());
}

// A true result also proves that fixturePainter is set; several callers dereference the painter on
// the strength of it.
bool CanvasScenePrivate::arrayBeingDrawn() const
{
    return fixturePainter && fixturePainter->arrayTool();
}

// Without a painter or a tool the cast receives null and yields null, and a tool of another class
// is passed over, so in those cases the event is dropped silently.
void CanvasScenePrivate::forwardToArrayTool(QGraphicsSceneMouseEvent &event)
{
    if (auto *tool = qobject_cast<CanvasArrayTool *>(fixturePainter ? fixturePainter->arrayTool() : nullptr))
        tool->mouseEvent(&event);
}

bool CanvasScenePrivate::rotateToolDragging() const
{
    return rotateTool.state() == RotateTool::MovingAnchor || rotateTool.state() == RotateTool::Rotating;
}

// With clickCounter.time at 1000 ms, a double click at 1050 is dropped and one at 1051 is
// registered and handled like a press, with whatever click count the counter then holds.
void CanvasScenePrivate::handleDoubleClick(QGraphicsSceneMouseEvent &event)
{
    // The framework's double click follows a press it delivered just before; only a late one
    // (a slow second press the framework still pairs) counts as a press of its own.
    if (monotonicMs() - clickCounter.time <= 50)
        return;
    trackClick(event);
    handleMousePress(event, unsigned(clickCounter.count));
}

void CanvasScenePrivate::handleMousePress(QGraphicsSceneMouseEvent &event, unsigned clickCount)
{
    // A second button pressed while another is held starts nothing.
    if (event.buttons() != event.button())
        return;
    // These are recorded before any routing, because later events depend on them whoever takes the
    // press: handleMouseRelease ignores the release of a different button, and the Shift decisions
    // of the gesture use the key's state at the press, not its current one.
    pressedButton = event.button();
    shiftAtPress = event.modifiers().testFlag(Qt::ShiftModifier);
    lastMouseScenePos = event.scenePos();
    // The array tool may decline the press by returning false; it then goes on to the rotate
    // handle and the state like an ordinary one.
    if (arrayBeingDrawn() && fixturePainter->forwardPressToArrayTool(&event))
        return;
    if (rotateTool.isVisible() &&
        rotateTool.mousePress(event.scenePos(), event.button(), event.modifiers(), viewScale()))
        return;
    if (state == Idle)
        pressIdle(event, clickCount);
    else
        pressOtherState(event, clickCount);
}

// The callers pass exactly one of fixture and group and leave the other null. The origin is stored
// in scene coordinates, while pressSelection also gets the screen position.
void CanvasScenePrivate::startSelectionMove(CanvasFixture *fixture, CanvasGroup *group,
                                            const QGraphicsSceneMouseEvent &event)
{
    dragOrigin = event.scenePos();
    pressSelection(fixture, group, event.scenePos(), event.screenPos());
}

// The band starts with no size, so the redraw area is widened by one unit on each side to cover
// something. dragOrigin stays the fixed corner for every later updateBand.
void CanvasScenePrivate::startBand(const QPointF &scenePos, State bandState)
{
    dragOrigin = scenePos;
    rubberBand = QRectF(scenePos, QSizeF(0, 0));
    setState(bandState);
    scene->invalidate(rubberBand.adjusted(-1, -1, 1, 1));
}

void CanvasScenePrivate::updateBand(const QPointF &scenePos)
{
    // The old band is redrawn along with the new one, or a shrinking band would leave its former
    // edges on screen. Normalizing allows dragging in any direction: origin (100,100) and mouse
    // (40,70) give a rectangle at (40,70) of 60 by 30.
    const QRectF old = rubberBand;
    rubberBand = QRectF(dragOrigin, scenePos).normalized();
    QRectF dirty = old.united(rubberBand);
    // A drag exactly along one axis gives a rectangle with no area, which would redraw nothing.
    // From (10,10) to (50,10) the dirty area is 40 by 0 and becomes 42 by 2.
    if ((dirty.width() == 0) != (dirty.height() == 0))
        dirty.adjust(-1, -1, 1, 1);
    scene->invalidate(dirty);
}

// Handles the second and third click on a fixture. False means that nothing was selected, and
// pressIdle then starts no move; this covers an id outside 0 to FixtureSlots - 1, other click
// counts, and a triple click on a fixture whose template class is not 1.
bool CanvasScenePrivate::selectAlongWiring(CanvasFixture &fixture, unsigned clickCount, bool add)
{
    ZentavoSelectionManager *selection = canvasInputSelection();
    const FixtureTopology *topology = fixtureTopology;
    if (!selection || fixture.fixtureId() < 0 || quint32(fixture.fixtureId()) >= FixtureSlots)
        return false;
    const quint32 id = quint32(fixture.fixtureId());
    Bitvector ids(FixtureSlots);
    ids.set(id);
    if (clickCount == 2) {
        // The fixture, the chain its main link feeds and what hangs off the chain's ports.
        quint32 current = id;
        // With main links 3 to 5 to 8 and fixture 20 on a port of 8, clicking 3 gives {3, 5, 8,
        // 20}. The test for an id already set ends a ring such as 3 to 5 to 3, and ids are
        // range-checked because the bit vector has just FixtureSlots bits. Without a topology the
        // loop does not run and the clicked fixture alone is selected.
        for (size_t walked = 0; topology && walked < FixtureSlots; ++walked) {
            const boost::dynamic_bitset<> ports = topology->portFixtures(current);
            for (size_t port = ports.find_first(); port != ports.npos; port = ports.find_next(port)) {
                if (port < FixtureSlots)
                    ids.set(port);
            }
            current = topology->downstreamFixture(current, FixtureTopology::MainLink);
            if (current == FixtureTopology::NoFixture || current >= FixtureSlots || ids.test(current))
                break;
            ids.set(current);
        }
        selection->selectFixtures(
            ids, add ? SelectionManager::SelectionFlags(SelectionManager::Select) : canvasInputReplace);
        return true;
    }
    // The third click narrows what the second one selected: the fixture and its own port fixtures,
    // without the chain. It replaces the selection even when add is set.
    if (clickCount == 3 && fixture.templateClass() == 1) {
        if (topology) {
            const boost::dynamic_bitset<> ports = topology->portFixtures(id);
            for (size_t port = ports.find_first(); port != ports.npos; port = ports.find_next(port)) {
                if (port < FixtureSlots)
                    ids.set(port);
            }
        }
        selection->selectFixtures(ids, canvasInputReplace);
        return true;
    }
    return false;
}

void CanvasScenePrivate::pressIdle(QGraphicsSceneMouseEvent &event, unsigned clickCount)
{
    const Qt::MouseButton button = event.button();
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    // In the other display modes items can still be selected, but a press does not begin a move,
    // and further down groups and anchors are left out of the hit test.
    const bool canvasDisplay = displayMode <= 1;
    const QPointF pos = event.scenePos();
    dragOrigin = pos;

    // Repeated left clicks end here in every case, so a double click on empty canvas or on an
    // anchor neither starts a band nor changes the selection.
    if (button == Qt::LeftButton && clickCount >= 2) {
        const Hit hit = itemAt(pos, HitFixtures);
        if (hit.kind != HitFixture)
            return;
        auto *fixture = static_cast<CanvasFixture *>(hit.item);
        if (!selectAlongWiring(*fixture, clickCount, ctrl) || !canvasDisplay)
            return;
        startSelectionMove(fixture, nullptr, event);
        return;
    }
    // A non-zero handle takes the press before any hit test, so an item lying under the active
    // area's handle is not selected by it.
    if (button == Qt::LeftButton && activeAreaHandle != 0) {
        startActiveAreaEdit(ctrl);
        return;
    }
    if (button == Qt::MiddleButton) {
        startBand(pos, ZoomingRect);
        return;
    }

    int flags = HitFixtures | HitGroups | HitAnchors;
    if (button == Qt::LeftButton && shiftAtPress)
        flags |= HitAskWithMenu;
    bool groupsWanted = true;
    ZentavoSelectionManager *selection = canvasInputSelection();
    const bool fixturesSelected = selection &&
        (selection->currentKind() == ZentavoSelectionManager::Fixtures ||
         selection->currentKind() == ZentavoSelectionManager::Panels);
    // In these cases the press means the single fixture, not its group, for example when Ctrl
    // extends an existing fixture selection. Groups and anchors leave the flags, while the menu
    // request is kept: fixtures, groups, anchors and menu become fixtures and menu.
    if (displayMode > 1 || (fixturesSelected && ctrl) || (button == Qt::RightButton && shiftAtPress)) {
        flags = HitFixtures | (flags & HitAskWithMenu);
        groupsWanted = false;
    }
    bool menuShown = false;
    const Hit hit = itemAt(pos, flags, &menuShown);
    // Once the choice menu has run, the press no longer stands for a button held down on an item,
    // so the choice changes the selection but does not begin a drag.
    const bool moveWanted = button == Qt::LeftButton && canvasDisplay && !menuShown;

    if (hit.kind == HitGroup) {
        auto *group = static_cast<CanvasGroup *>(hit.item);
        handleItemClickSelection(GROUP_ARRAY_ID, quint32(group->groupId()), button, modifiers, menuShown);
        if (moveWanted)
            startSelectionMove(nullptr, group, event);
        return;
    }
    if (hit.kind == HitAnchor) {
        auto *anchor = static_cast<CanvasGroupAnchor *>(hit.item);
        // With a locked object in the selection the anchor is not picked up. The state makes
        // handleMouseMove show the forbidden cursor, and the release returns to idle.
        if (selectionContainsLocked()) {
            setState(PressedWithoutDrag);
            return;
        }
        // A right press on an anchor sets the flag that makes contextMenuWanted swallow the
        // context menu that follows. The state stays idle.
        if (button != Qt::LeftButton || !editsEnabled || menuShown) {
            if (button == Qt::RightButton)
                rightPressOnSelected = true;
            return;
        }
        // While live control drives the position of the group, its anchor cannot be dragged by
        // hand; the press ends here with the state still idle.
        if (liveControlEnabled && anchor->groupId() >= 0 &&
            LiveControlTracker::instance().isGroupPositionControlled(quint32(anchor->groupId())))
            return;
        pressedAnchor = anchor;
        // Keeping the grab offset stops the anchor from jumping to the pointer. With the anchor at
        // (100,100) and a press at (103,98) the offset is (3,-2), so moving to (153,148) puts the
        // anchor at (150,150).
        anchorOffset = pos - anchor->scenePos();
        setState(MovingGroupAnchor);
        return;
    }
    if (hit.kind == HitNone) {
        // A dismissed choice menu also arrives as HitNone. It must not begin a band, which is why
        // menuShown is tested beside the button.
        if (button == Qt::RightButton || menuShown)
            return;
        startBand(pos, SelectingRect);
        return;
    }

    auto *fixture = static_cast<CanvasFixture *>(hit.item);
    CanvasGroup *pressedGroupItem = nullptr;
    const bool shiftLeft = button == Qt::LeftButton && shiftAtPress;
    CanvasGroup *ownGroup = fixture->groupId() >= 0 ? groupItem(quint32(fixture->groupId())) : nullptr;
    // A plain press on a fixture stands for its group. Shift with the left button, a hit test
    // without groups, or a fixture without a group item leads to the fixture itself in the other
    // branch.
    if (!shiftLeft && groupsWanted && ownGroup) {
        const quint32 groupId = quint32(fixture->groupId());
        const bool selected = selection && selection->isSelected(ZentavoSelectionManager::Groups, groupId);
        if (selected) {
            if (button != Qt::LeftButton)
                return;
            // The selection shrinks to the group at the release, unless a drag follows.
            pendingSelect = PendingSelection{0, GROUP_ARRAY_ID, groupId};
        } else {
            handleItemClickSelection(GROUP_ARRAY_ID, groupId, button, modifiers, menuShown);
        }
        pressedGroupItem = ownGroup;
    } else {
        handleItemClickSelection(FIXTURE_ARRAY_ID, quint32(fixture->fixtureId()), button, modifiers, menuShown);
    }
    if (moveWanted)
        startSelectionMove(pressedGroupItem ? nullptr : fixture, pressedGroupItem, event);
}

void CanvasScenePrivate::pressOtherState(QGraphicsSceneMouseEvent &event, unsigned clickCount)
{
    const QPointF pos = event.scenePos();
    switch (state) {
    case AddingOfflineFixtures:
        // Each press may start one array, so the flag is cleared here. The array itself begins
        // later, in painterMouseMove, once the pointer has travelled the drag distance; a release
        // before that places a single fixture.
        arrayRequested = false;
        if (fixturePainter)
            fixturePainter->publishArrayStart();
        dragOrigin = pos;
        return;
    case AssociatingFixtures:
        arrayRequested = false;
        // A press on a fixture is a click on that fixture, and associationClickHit keeps
        // painterMouseMove from turning it into an array. The flag lasts until the release.
        if (itemAt(pos, HitFixtures).kind == HitFixture)
            associationClickHit = true;
        else if (fixturePainter)
            fixturePainter->publishArrayStart();
        dragOrigin = pos;
        return;
    case EditingTopology:
        if (topologyTool)
            topologyTool->mousePress(&event, int(clickCount));
        return;
    case MirelMode:
        // The seam-adjustment tool sees the press through its event filter.
        dragOrigin = pos;
        return;
    case RecordingPreset:
        if (event.button() == Qt::LeftButton) {
            // Although groups alone are asked for, itemAt still needs a fixture or an anchor under
            // the pointer, so a press in the empty part of a group toggles nothing.
            const Hit hit = itemAt(pos, HitGroups | (shiftAtPress ? HitAskWithMenu : 0));
            if (hit.kind == HitGroup)
                togglePresetMaskGroup(quint32(static_cast<CanvasGroup *>(hit.item)->groupId()));
        }
        return;
    case PickingColour:
        if (eyeDropper)
            eyeDropper->pick(pos);
        dragOrigin = pos;
        return;
    default:
        if (event.button() != Qt::RightButton)
            dragOrigin = pos;
        return;
    }
}

// Finds the item under a scene position. Candidates are gathered topmost first, with kinds running
// parallel to candidates; then a single candidate, the menu, or the stacking order decides. The
// view transform is handed over because Qt needs it to hit items that ignore transformations.
CanvasScenePrivate::Hit CanvasScenePrivate::itemAt(const QPointF &scenePos, int flags, bool *menuShown)
{
    if (menuShown)
        *menuShown = false;
    const auto *graphicsView = qobject_cast<QGraphicsView *>(view.data());
    const QList<QGraphicsView *> views = scene->views();
    const QGraphicsView *first = views.isEmpty() ? graphicsView : views.first();
    const QTransform transform = first ? first->viewportTransform() : QTransform();
    const bool fixturesWanted = flags & HitFixtures;
    const bool groupsWanted = flags & HitGroups;
    const bool anchorsWanted = flags & HitAnchors;
    std::vector<QGraphicsItem *> candidates;
    std::vector<HitKind> kinds;
    // Set for a fixture or an anchor even when its kind is not asked for. That lets a caller who
    // wants just groups still hit one through a fixture, while a group alone under the pointer
    // gives no hit.
    bool seen = false;
    for (QGraphicsItem *item : scene->items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder, transform)) {
        if (item->type() == CanvasFixture::Type) {
            const auto *fixture = static_cast<CanvasFixture *>(item);
            // An item being placed lies under the pointer itself. It is skipped before seen is
            // set, so it neither hides what is below it nor makes a group count as hit.
            if (fixture->state() & AssociationCanvasItem::Placing)
                continue;
            seen = true;
            if (fixturesWanted) {
                candidates.push_back(item);
                kinds.push_back(HitFixture);
            }
        } else if (dynamic_cast<CanvasGroupAnchor *>(item)) {
            seen = true;
            if (anchorsWanted) {
                candidates.push_back(item);
                kinds.push_back(HitAnchor);
            }
        } else if (dynamic_cast<CanvasGroup *>(item)) {
            if (groupsWanted) {
                candidates.push_back(item);
                kinds.push_back(HitGroup);
            }
        }
    }
    // A group is hit only through one of its fixtures or its anchor.
    if (!seen || candidates.empty())
        return Hit();
    if (candidates.size() == 1)
        return Hit{kinds[0], candidates[0]};
    if (flags & HitAskWithMenu) {
        // A fixture together with its own group is no real choice, so the fixture is returned
        // without a menu. Either may lie on top, hence both orders: with kinds {fixture, group}
        // the match comes at g = 1, f = 0.
        if (candidates.size() == 2) {
            for (size_t g = 0; g < 2; ++g) {
                const size_t f = 1 - g;
                if (kinds[g] == HitGroup && kinds[f] == HitFixture &&
                    static_cast<CanvasFixture *>(candidates[f])->groupId() ==
                        static_cast<CanvasGroup *>(candidates[g])->groupId())
                    return Hit{HitFixture, candidates[f]};
            }
        }
        // Set before the menu runs and left true when nothing is chosen, so that the caller can
        // tell a cancelled choice from an empty spot.
        if (menuShown)
            *menuShown = true;
        const int chosen = chooseItem(candidates);
        if (chosen < 0 || size_t(chosen) >= candidates.size())
            return Hit();
        return Hit{kinds[size_t(chosen)], candidates[size_t(chosen)]};
    }
    // When all three kinds are wanted, a fixture or anchor wins over a group stacked above it:
    // {group, fixture} returns the fixture. pressIdle then goes from the fixture to its group by
    // the group id.
    if (fixturesWanted && groupsWanted && anchorsWanted) {
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (kinds[i] != HitGroup)
                return Hit{kinds[i], candidates[i]};
        }
    }
    return Hit{kinds[0], candidates[0]};
}

// The upper 48 bits are written as six hex pairs and the lower 16 bits as a decimal suffix, left
// out when zero. 0x0102030405060010 gives "[01:02:03:04:05:06,16]" after the name. An address of
// zero leaves the bare name.
QString CanvasScenePrivate::fixtureChoiceText(const QString &templateName, quint64 nodeAddress)
{
    if (nodeAddress == 0)
        return templateName;
    QString mac = QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", unsigned((nodeAddress >> 56) & 0xFF),
                                    unsigned((nodeAddress >> 48) & 0xFF), unsigned((nodeAddress >> 40) & 0xFF),
                                    unsigned((nodeAddress >> 32) & 0xFF), unsigned((nodeAddress >> 24) & 0xFF),
                                    unsigned((nodeAddress >> 16) & 0xFF));
    if (const unsigned low = unsigned(nodeAddress & 0xFFFF))
        mac += QStringLiteral(",%1").arg(low);
    return templateName + QStringLiteral(" [") + mac + QStringLiteral("]");
}

int CanvasScenePrivate::chooseItem(const std::vector<QGraphicsItem *> &candidates)
{
    QMenu menu;
    // Menu positions can differ from candidate indices, because a group without an action gets no
    // entry. For {fixture, such a group, fixture} the two entries map to 0 and 2.
    std::map<QAction *, int> indices;
    for (size_t i = 0; i < candidates.size(); ++i) {
        QGraphicsItem *item = candidates[i];
        QAction *entry = nullptr;
        if (item->type() == CanvasFixture::Type) {
            const auto *fixture = static_cast<CanvasFixture *>(item);
            const std::shared_ptr<const FixtureTemplate> found = findFixtureTemplate(fixture->templateKey(), nullptr);
            const QString name = found ? found->name : tr("Unknown fixture");
            quint64 address = 0;
            const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, quint32(fixture->fixtureId()));
            if (const auto *record = object.as<Fixture>())
                address = record->nodeAddress;
            entry = menu.addAction(fixtureChoiceText(name, address));
        } else if (const auto *group = dynamic_cast<CanvasGroup *>(item)) {
            ActionManager *actions = ActionManager::instance();
            QAction *groupEntry =
                actions && group->groupId() >= 0 ? actions->groupAction(unsigned(group->groupId())) : nullptr;
            if (groupEntry)
                entry = menu.addAction(groupEntry->icon(), groupEntry->text());
        }
        if (entry)
            indices[entry] = int(i);
    }
    if (indices.empty())
        return -1;
    // The menu lives on the stack, so the pointer holds just while exec runs and has to be cleared
    // afterwards. Dismissing the menu makes exec return null, which is not in the map and so gives
    // -1.
    choiceMenu = &menu;
    QAction *chosen = menu.exec(QCursor::pos());
    choiceMenu = nullptr;
    const auto found = indices.find(chosen);
    return found == indices.end() ? -1 : found->second;
}

// Tells whether the proposals cover all panels still to be associated. With 4 associated and 6
// remaining, a proposalEnd of 10 is enough and 9 is not. The test for a positive remainder comes
// first, as a negative one would turn into a huge unsigned number.
bool CanvasScenePrivate::proposalReachesLastPanel() const
{
    if (!associationTool)
        return false;
    const int remaining = associationTool->remainingPanelCount();
    return remaining > 0 && associationTool->proposalEnd() >= associationTool->associatedCount() + unsigned(remaining);
}

// True means that the move belongs to an array or to a target other than the free ghost;
// handleMouseMove then does not show the ghost.
bool CanvasScenePrivate::painterMouseMove(QGraphicsSceneMouseEvent &event)
{
    if (arrayBeingDrawn()) {
        forwardToArrayTool(event);
        return true;
    }
    const bool leftHeld = event.buttons().testFlag(Qt::LeftButton);
    // An array starts once per press, from a press that did not land on a fixture, and after the
    // drag distance. With Shift held at the press, the proposals are accepted before the array
    // starts. If startArray fails, arrayRequested stays false and the next move tries again.
    if (!associationClickHit && leftHeld && !arrayRequested &&
        canvasInputDistance(event.screenPos(), event.buttonDownScreenPos(Qt::LeftButton)) >=
            QApplication::startDragDistance()) {
        if (state == AssociatingFixtures && shiftAtPress && associationTool)
            associationTool->acceptProposals();
        if (fixturePainter && fixturePainter->startArray()) {
            arrayRequested = true;
            event.accept();
            return true;
        }
    }
    // The array tool may be gone, for instance after Escape, while the button is still held. The
    // remaining moves of that drag are swallowed so that hovering does not resume in the middle of
    // it.
    if (arrayRequested)
        return true;
    bool handled = false;
    if (state == AssociatingFixtures && associationTool && fixturePainter) {
        AssociationCanvasItem *target = fixturePainter->ghostItem();
        const Hit hit = itemAt(event.scenePos(), HitFixtures);
        auto *fixture = hit.kind == HitFixture ? static_cast<CanvasFixture *>(hit.item) : nullptr;
        if (fixture &&
            ((fixture->state() & AssociationCanvasItem::Proposed) || associationTool->canAssociate(fixture))) {
            target = fixture;
            handled = true;
        }
        // With Shift held and the proposals reaching the last panel, a click off the proposals
        // commits them all in associateClick. The target therefore goes back to the ghost, but
        // handled keeps the ghost from being shown.
        if (proposalReachesLastPanel() && event.modifiers().testFlag(Qt::ShiftModifier) &&
            !(target && (target->state() & AssociationCanvasItem::Proposed))) {
            target = fixturePainter->ghostItem();
            handled = true;
        }
        associationTool->setHoveredFixture(target);
        if (target == fixturePainter->ghostItem())
            setViewCursor(addFixtureCursor);
        else
            unsetViewCursor();
    }
    return handled;
}

void CanvasScenePrivate::handleMouseMove(QGraphicsSceneMouseEvent &event)
{
    const QPointF pos = event.scenePos();
    lastMouseScenePos = pos;
    switch (state) {
    case Idle:
        // A drag still marked as running with the left button up means that its release was not
        // handled here; the tool is reset instead of turning the selection with no button held.
        if (rotateToolDragging() && !event.buttons().testFlag(Qt::LeftButton)) {
            rotateTool.reset();
            scene->update();
        } else if (rotateTool.mouseMove(pos, event.modifiers(), viewScale())) {
            scene->update();
        }
        hoverActiveArea(event);
        return;
    case SelectingRect:
    case ZoomingRect:
        updateBand(pos);
        return;
    case AddingOfflineFixtures:
    case AssociatingFixtures: {
        const bool handled = painterMouseMove(event);
        // While the left button is down the placement item stays where it was, so the fixture made
        // at the release lands at the pressed position even if the hand shook a little.
        if (fixturePainter && !event.buttons().testFlag(Qt::LeftButton))
            fixturePainter->moveBy(snapPlacementItem(pos, event.modifiers()));
        if (fixturePainter && !handled)
            fixturePainter->setGhostShown(true);
        return;
    }
    case MovingSelection:
    case CopyingSelection:
        moveDrag(pos, event.screenPos(), event.modifiers());
        return;
    case MovingGroupAnchor:
        if (pressedAnchor) {
            const QPointF target = pos - anchorOffset;
            // setPos expects coordinates of the parent item, so the scene position is mapped first
            // when the anchor has a parent.
            QGraphicsItem *parent = pressedAnchor->parentItem();
            pressedAnchor->setPos(parent ? parent->mapFromScene(target) : target);
        }
        return;
    case PressedWithoutDrag:
        setViewCursor(QCursor(Qt::ForbiddenCursor));
        // Dropping the pending selection here keeps the release, which applies whatever is
        // pending, from changing the selection after an attempted drag.
        clearPendingSelections();
        return;
    case EditingTopology:
        if (topologyTool)
            topologyTool->mouseMove(&event);
        return;
    case EditingActiveArea:
        dragActiveArea(pos, event.modifiers().testFlag(Qt::AltModifier));
        return;
    default:
        return;
    }
}

// Ends the gesture begun by handleMousePress. Between lock and unlock every case has to leave
// through break: an early return would keep the selection locked and skip the resets and the
// pending selection at the end.
bool CanvasScenePrivate::handleMouseRelease(QGraphicsSceneMouseEvent &event)
{
    if (event.button() != pressedButton)
        return false;
    pressedButton = Qt::NoButton;
    const QPointF pos = event.scenePos();
    ZentavoSelectionManager *selection = canvasInputSelection();
    // Every selection change of this release is announced once.
    if (selection)
        selection->lock();
    switch (state) {
    case Idle:
        if (rotateToolDragging())
            rotateTool.mouseRelease(pos, event.button(), viewScale());
        break;
    case SelectingRect: {
        // The band is brought up to the release position before it is applied, since the selection
        // call is given no rectangle. The mode is worked out from the origin and the release point
        // because the normalized band no longer tells the drag direction.
        updateBand(pos);
        applyRubberBandSelection(event.modifiers().testFlag(Qt::ControlModifier),
                                 event.modifiers().testFlag(Qt::ShiftModifier),
                                 selectionModeForRect(selectionMode, dragOrigin, pos));
        setState(Idle);
        scene->invalidate(rubberBand.adjusted(-1, -1, 1, 1));
        break;
    }
    case ZoomingRect: {
        updateBand(pos);
        // The band is copied so that the redraw and the zoom use the rectangle as drawn, whatever
        // the state change does to the member. A middle click without a drag has no area and does
        // not zoom.
        const QRectF band = rubberBand;
        setState(Idle);
        scene->invalidate(band.adjusted(-1, -1, 1, 1));
        if (auto *canvasView = qobject_cast<CanvasView *>(view.data())) {
            if (band.width() > 0 && band.height() > 0)
                canvasView->zoomToSceneRect(band);
        }
        break;
    }
    case AddingOfflineFixtures:
        if (arrayBeingDrawn())
            forwardToArrayTool(event);
        else if (!arrayRequested && fixturePainter)
            fixturePainter->createFixtureAtGhost();
        arrayRequested = false;
        break;
    case AssociatingFixtures:
        if (arrayBeingDrawn())
            forwardToArrayTool(event);
        else if (!arrayRequested)
            associateClick(pos, event.modifiers());
        arrayRequested = false;
        break;
    case MovingSelection:
    case CopyingSelection:
        releaseDrag();
        break;
    case MovingGroupAnchor:
        // The moves so far changed just the canvas item; the group's new position is committed
        // once, here, in the coordinates of the anchor's parent.
        if (auto *anchor = dynamic_cast<CanvasGroupAnchor *>(pressedAnchor)) {
            if (anchor->groupId() >= 0)
                commitGroupAnchorMove(quint32(anchor->groupId()), anchor->pos());
        }
        pressedAnchor = nullptr;
        anchorOffset = QPointF();
        setState(Idle);
        break;
    case PressedWithoutDrag:
        unsetViewCursor();
        setState(Idle);
        break;
    case EditingTopology:
        if (topologyTool)
            topologyTool->mouseRelease(&event);
        break;
    case EditingActiveArea:
        endActiveAreaEdit();
        break;
    default:
        break;
    }
    shiftAtPress = false;
    associationClickHit = false;
    applyPendingSelections();
    if (selection)
        selection->unlock();
    return true;
}

void CanvasScenePrivate::associateClick(const QPointF &scenePos, Qt::KeyboardModifiers modifiers)
{
    if (!associationTool || !fixturePainter || associationTool->remainingPanelCount() == 0)
        return;
    const Hit hit = itemAt(scenePos, HitFixtures);
    auto *fixture = hit.kind == HitFixture ? static_cast<CanvasFixture *>(hit.item) : nullptr;
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool makeNew = !(fixture && associationTool->canAssociate(fixture));
    // Shift-clicking away from the proposed fixtures, when they already cover the remaining
    // panels, commits everything at once instead of adding another fixture.
    if (!(fixture && (fixture->state() & AssociationCanvasItem::Proposed)) && shift && proposalReachesLastPanel()) {
        associationTool->commit();
        return;
    }
    if (makeNew) {
        QGraphicsItem *ghost = fixturePainter->ghost();
        auto *canvas = dynamic_cast<CanvasScene *>(scene);
        AssociationCanvasItem *item =
            canvas ? canvas->createFixtureItem(fixturePainter->activeTemplateKey(), currentLayerItem) : nullptr;
        if (!item)
            return;
        QGraphicsItem *graphics = item->graphicsItem();
        // The new item takes the ghost's position rather than the pointer's, since the ghost may
        // have been snapped. The pointer serves when there is no ghost.
        const QPointF at = ghost ? ghost->scenePos() : scenePos;
        QGraphicsItem *parent = graphics->parentItem();
        graphics->setPos(parent ? parent->mapFromScene(at) : at);
        graphics->setRotation(fixturePainter->rotation());
        graphics->setZValue(1000000000);
        // If the association fails, the item has no further use. removeItem hands its ownership
        // back to the caller, so it must also be deleted.
        if (!fixturePainter->associateItem(item, false)) {
            scene->removeItem(graphics);
            delete graphics;
        }
        return;
    }
    fixturePainter->associateItem(fixture, false);
    if (associationTool->remainingPanelCount() > 0) {
        associationTool->setHoveredFixture(fixturePainter->ghostItem());
        setViewCursor(addFixtureCursor);
        if (!(shift && proposalReachesLastPanel()))
            fixturePainter->setGhostShown(true);
    }
}

// Returns whether the key was used; CanvasScene::keyPressEvent passes unused keys to the base
// class. Escape ends the innermost activity first: the array, then a band, the rotate tool and the
// association. After Escape during a band the later mouse release finds the idle state and selects
// nothing.
bool CanvasScenePrivate::handleKeyPress(QKeyEvent &event)
{
    bool accepted = false;
    const int key = event.key();
    switch (key) {
    case Qt::Key_Escape:
        if (arrayBeingDrawn()) {
            fixturePainter->discardArrayTool();
            accepted = true;
        } else if (state == SelectingRect || state == ZoomingRect) {
            setState(Idle);
            scene->invalidate(rubberBand.adjusted(-1, -1, 1, 1));
            accepted = true;
        } else if (rotateTool.isVisible()) {
            if (ActionManager *actions = ActionManager::instance()) {
                // Unchecking the action ends rotation by the same route as the user's own toggle,
                // so button and tool stay in step.
                if (QAction *rotate = actions->action(ActionManager::RotateSelection))
                    rotate->setChecked(false);
            }
            accepted = true;
        } else if (state == AssociatingFixtures && associationTool) {
            associationTool->cancel();
            accepted = true;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (arrayBeingDrawn()) {
            fixturePainter->commitArrayTool();
            accepted = true;
        } else if (state == AddingOfflineFixtures || state == AddingOnlineFixtures) {
            // postEvent takes ownership of the event, so it has to be allocated on the heap and
            // must not be deleted here.
            if (stateMachine)
                stateMachine->postEvent(new QEvent(QEvent::Type(StateMachine::cancelTaskEvent)));
            accepted = true;
        } else if (state == AssociatingFixtures && associationTool) {
            associationTool->commit();
            accepted = true;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (handleArrowKey(key, event.modifiers())) {
            if (selectionContainsLocked())
                setViewCursor(QCursor(Qt::ForbiddenCursor));
            accepted = true;
        }
        break;
    case Qt::Key_Shift:
        // Shift acts while it is held, and handleKeyRelease undoes it. accepted stays false, so
        // the key also reaches the base class.
        if (state == AddingOfflineFixtures && fixturePainter && fixturePainter->joinAction()) {
            fixturePainter->joinAction()->setChecked(true);
        } else if (state == AssociatingFixtures && associationTool) {
            associationTool->setLookAhead(true);
            if (proposalReachesLastPanel() && fixturePainter)
                fixturePainter->setGhostShown(false);
        }
        break;
    case Qt::Key_Control:
        // Holding Ctrl frees the aspect ratio while the area is being edited. No mouse move comes
        // with the key, so the area is resized at once from the last known pointer position and
        // then committed.
        if (state == EditingActiveArea && activeArea && activeArea->presetEditor() &&
            activeArea->presetEditor()->aspectRatioLock() == AspectRatioLock::KeepReference) {
            activeArea->presetEditor()->setAspectRatioLock(AspectRatioLock::Free);
            ratioLocked = false;
            resizeActiveArea(lastMouseScenePos, event.modifiers().testFlag(Qt::AltModifier));
            commitActiveAreaToPresetEditor(activeAreaHandle);
            accepted = true;
        }
        break;
    default:
        break;
    }
    if (!accepted && state == EditingTopology && topologyTool) {
        // The flag is cleared first so that isAccepted afterwards gives the topology tool's own
        // answer. The tool sees just the keys that nothing above has used.
        event.setAccepted(false);
        topologyTool->keyPress(&event);
        accepted = event.isAccepted();
    }
    return accepted;
}

void CanvasScenePrivate::handleKeyRelease(QKeyEvent &event)
{
    if (event.key() == Qt::Key_Shift) {
        if (state == AddingOfflineFixtures && fixturePainter && fixturePainter->joinAction()) {
            fixturePainter->joinAction()->setChecked(false);
        } else if (state == AssociatingFixtures && associationTool) {
            associationTool->setLookAhead(false);
            // The ghost returns only if it is the hovered target, and then only with the pointer
            // over the canvas; over a real fixture it stays hidden.
            if (fixturePainter && associationTool->hoveredFixture() == fixturePainter->ghostItem())
                fixturePainter->setGhostShown(mouseInside);
        }
    } else if (event.key() == Qt::Key_Control && state == EditingActiveArea && activeArea &&
               activeArea->presetEditor() && activeArea->presetEditor()->aspectRatioLock() == AspectRatioLock::Free) {
        activeArea->presetEditor()->setAspectRatioLock(AspectRatioLock::KeepReference);
    }
}

bool CanvasScenePrivate::contextMenuWanted(QGraphicsSceneContextMenuEvent &event)
{
    // rightPressOnSelected suppresses one menu and is cleared at once, so the next right click in
    // idle opens the menu again.
    if (rightPressOnSelected || state != Idle || rotateToolDragging()) {
        rightPressOnSelected = false;
        event.accept();
        return false;
    }
    return true;
}

// Moves a single selected fixture along the main links. In a chain 3 to 5 to 8 with 5 selected,
// forward gives 8 and backward gives 3. A fixture fed from a port has no predecessor here. False,
// as at the end of the chain, leaves the key to the base class.
bool CanvasScenePrivate::walkSelection(bool forward)
{
    ZentavoSelectionManager *selection = canvasInputSelection();
    const FixtureTopology *topology = fixtureTopology;
    if (!selection || !topology || selection->currentKind() != ZentavoSelectionManager::Fixtures)
        return false;
    const Bitvector selected = selection->selection(ZentavoSelectionManager::Fixtures);
    if (selected.count() != 1)
        return false;
    const quint32 id = *selected.begin();
    quint32 next = FixtureTopology::NoFixture;
    if (forward) {
        next = topology->downstreamFixture(id, FixtureTopology::MainLink);
    } else {
        const FixtureTopology::LinkPoint feeding = topology->upstreamLink(id);
        if (feeding.second == FixtureTopology::MainLink)
            next = feeding.first;
    }
    if (next == FixtureTopology::NoFixture || next >= FixtureSlots || next == id)
        return false;
    selection->selectFixture(next, canvasInputReplace);
    return true;
}

// Sees events before the base class turns them into calls such as keyPressEvent. True ends the
// event there, and false lets the normal handling go on, which for keys leads to handleKeyPress.
bool CanvasScenePrivate::handleSceneEvent(QEvent &event)
{
    const QEvent::Type type = event.type();
    if (type == QEvent::KeyPress) {
        auto &key = static_cast<QKeyEvent &>(event);
        if (canvasInputIsUndo(key)) {
            if (arrayBeingDrawn()) {
                fixturePainter->discardArrayTool();
                return true;
            }
            // During an association, undo takes back a step of the tool rather than of the
            // project. Redo is swallowed in that state so that it cannot reach the project either.
            if (state == AssociatingFixtures && associationTool) {
                associationTool->unwind();
                return true;
            }
        } else if (canvasInputIsRedo(key)) {
            if (arrayBeingDrawn()) {
                fixturePainter->discardArrayTool();
                return true;
            }
            if (state == AssociatingFixtures)
                return true;
        }
        // Shift+Tab may arrive as Backtab or as Tab with Shift, and both count as backwards. tab
        // excludes the two, so walkSelection(tab) gets false for them.
        const bool backtab =
            key.key() == Qt::Key_Backtab || (key.key() == Qt::Key_Tab && key.modifiers() == Qt::ShiftModifier);
        const bool tab = !backtab && key.key() == Qt::Key_Tab;
        if (tab || backtab) {
            if (state == AddingOfflineFixtures) {
                if (fixturePainter && (tab ? fixturePainter->selectNextPort() : fixturePainter->selectPreviousPort())) {
                    invalidateGhostLink();
                    return true;
                }
                return false;
            }
            return walkSelection(tab);
        }
        return false;
    }
    if (type == QEvent::ShortcutOverride) {
        auto &key = static_cast<QKeyEvent &>(event);
        // Accepting the override makes Qt deliver the key as an ordinary press instead of
        // triggering a shortcut. The undo and redo conditions have to match the key press branch
        // above, or the application's own shortcut would take the key first.
        const bool taken = (key.key() == Qt::Key_Escape && arrayBeingDrawn()) ||
            ((canvasInputIsUndo(key) || canvasInputIsRedo(key)) && (arrayBeingDrawn() || state == AssociatingFixtures));
        if (taken) {
            event.accept();
            return true;
        }
        return false;
    }
    if (type == QEvent::Enter || type == QEvent::Leave) {
        // handleKeyRelease reads mouseInside to decide on the ghost. The result is false, so the
        // base class gets the event as well.
        mouseInside = type == QEvent::Enter;
        if (fixturePainter)
            fixturePainter->setCursorOnCanvas(mouseInside);
        if (!mouseInside && state == AssociatingFixtures)
            unsetViewCursor();
        return false;
    }
    if (type == ViewAutoScrollEvent::eventType()) {
        // When the view scrolls by itself the pointer may stand still and send no mouse move, so
        // the placement item is shifted by the scrolled amount here.
        if (fixturePainter)
            fixturePainter->moveBy(static_cast<ViewAutoScrollEvent &>(event).delta);
        return true;
    }
    if (type == GraphicsSceneEnterEvent::eventType()) {
        QGraphicsView *entered = static_cast<GraphicsSceneEnterEvent &>(event).view;
        auto *canvasView = qobject_cast<CanvasView *>(entered);
        setView(canvasView);
        // The range test depends on the order of the State values: a state inserted between these
        // two would also take the focus, which the view needs to receive the keys for placing.
        if (canvasView && state >= AddingOfflineFixtures && state <= AssociatingFixtures)
            canvasView->setFocus();
        return true;
    }
    if (type == GraphicsSceneLeaveEvent::eventType()) {
        if (arrayBeingDrawn())
            scene->update();
        setView(nullptr);
        return true;
    }
    return false;
}

// The scene's overrides hand everything to the record.

void CanvasScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The press is counted first because the next line reads the result. The base class is not
    // called, so items on the canvas get no mouse press from Qt and everything goes through the
    // hit test.
    d->trackClick(*event);
    d->handleMousePress(*event, unsigned(d->clickCounter.count));
}

void CanvasScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    d->handleDoubleClick(*event);
}

void CanvasScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    d->handleMouseMove(*event);
}

void CanvasScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    d->handleMouseRelease(*event);
}

void CanvasScene::keyPressEvent(QKeyEvent *event)
{
    // The event starts out ignored, so a key used by neither the canvas nor the base class can
    // travel on to the parent widgets.
    event->ignore();
    if (d->handleKeyPress(*event)) {
        event->accept();
        return;
    }
    QGraphicsScene::keyPressEvent(event);
}

void CanvasScene::keyReleaseEvent(QKeyEvent *event)
{
    d->handleKeyRelease(*event);
    QGraphicsScene::keyReleaseEvent(event);
}

void CanvasScene::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    if (!d->contextMenuWanted(*event))
        return;
    // The items get the event first through the base class. The flag is cleared beforehand, so if
    // it is still unset afterwards no item has answered, and the menu of the canvas itself opens.
    event->ignore();
    QGraphicsScene::contextMenuEvent(event);
    if (!event->isAccepted())
        openCanvasContextMenu(MISC_ARRAY_ID, canvasPropertiesRef.objectId, event);
}

bool CanvasScene::event(QEvent *event)
{
    if (d->handleSceneEvent(*event)) {
        event->accept();
        return true;
    }
    return QGraphicsScene::event(event);
}
