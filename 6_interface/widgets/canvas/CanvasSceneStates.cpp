// The canvas states that follow the modes of the interface state machine: a child state under each
// mode state, and the entry and exit work of every mode (state, selection, display mode, cursor,
// status tip). Every tip pushed on entry is popped on exit.
#include "widgets/canvas/CanvasScenePrivate.h"
#include "widgets/canvas/CircleArrayTool.h"
#include "widgets/canvas/GridArrayTool.h"
#include "widgets/canvas/RadialArrayTool.h"

#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasLayer.h"
#include "widgets/canvas/CanvasToolTip.h"
#include "widgets/canvas/CanvasView.h"
#include "widgets/canvas/EditTopologyTool.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/ArrayToolPropertyModel.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "appengine/tools/FixturePainter.h"
#include "appengine/tools/PresetEditor.h"

#include <QAction>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QState>

namespace {

// Does nothing when there is no selection manager, so the entry methods can call it without a
// check of their own.
void canvasStatesClearSelection()
{
    if (ZentavoSelectionManager *selection = ZentavoSelectionManager::instance())
        selection->clearSelection(-1);
}

} // namespace

// Gives every mode state the machine offers one child state, whose entered and exited signals run
// the pair of methods listed in the table. The rest of this file is reached mostly through these
// connections, so a method added for a new mode has no effect until it has a row here.
void CanvasScenePrivate::buildModeStates(StateMachine &machine)
{
    using Entered = void (CanvasScenePrivate::*)();
    struct Mode
    {
        QState *parent;
        Entered entered;
        Entered exited;
    };
    // The three array shapes have their own entry methods but share exitedArrayState, so whatever
    // an array entry sets up has to be undone there.
    const Mode modes[] = {
        {machine.addOfflineFixtureState(), &CanvasScenePrivate::enteredAddOfflineFixtureState,
         &CanvasScenePrivate::exitedAddOfflineFixtureState},
        {machine.addOnlineFixtureState(), &CanvasScenePrivate::enteredAddOnlineFixtureState,
         &CanvasScenePrivate::exitedAddOnlineFixtureState},
        {machine.associateFixtureState(), &CanvasScenePrivate::enteredAssociateFixtureState,
         &CanvasScenePrivate::exitedAssociateFixtureState},
        {machine.gridArrayState(), &CanvasScenePrivate::enteredGridArrayState, &CanvasScenePrivate::exitedArrayState},
        {machine.circleArrayState(), &CanvasScenePrivate::enteredCircleArrayState,
         &CanvasScenePrivate::exitedArrayState},
        {machine.radialArrayState(), &CanvasScenePrivate::enteredRadialArrayState,
         &CanvasScenePrivate::exitedArrayState},
        {machine.editTopologyState(), &CanvasScenePrivate::enteredEditTopologyState,
         &CanvasScenePrivate::exitedEditTopologyState},
        {machine.mirelModeState(), &CanvasScenePrivate::enteredMirelModeState,
         &CanvasScenePrivate::exitedMirelModeState},
        {machine.recordPresetState(), &CanvasScenePrivate::enteredRecordPresetState,
         &CanvasScenePrivate::exitedRecordPresetState},
        {machine.colourPickerState(), &CanvasScenePrivate::enteredColourPickerState,
         &CanvasScenePrivate::exitedColourPickerState},
    };
    for (const Mode &mode : modes) {
        // A mode the machine does not offer gets no child and no entry in childStates.
        if (!mode.parent)
            continue;
        // The mode state is the child's QObject parent and deletes it.
        auto *child = new QState(QState::ExclusiveStates, mode.parent);
        child->setObjectName(mode.parent->objectName());
        connect(child, &QState::entered, this, mode.entered);
        connect(child, &QState::exited, this, mode.exited);
        // The key is the mode's object name, so the names must differ: a repeated name would
        // replace the child stored before.
        childStates[mode.parent->objectName()] = child;
    }
}

// Keeps the choice in onlineStateVisible and passes it to the fixture items that exist now. Null
// entries in the list are skipped.
void CanvasScenePrivate::setOnlineStateVisible(bool visible)
{
    onlineStateVisible = visible;
    for (CanvasFixture *item : fixtureItems) {
        if (!item)
            continue;
        if (visible)
            item->setState(CanvasFixture::ShowOnlineState);
        else
            item->clearState(CanvasFixture::ShowOnlineState);
    }
}

// Without the action the online state counts as checked, so leaving a mode shows it again.
bool CanvasScenePrivate::onlineStateChecked() const
{
    return !showOnlineStateAction || showOnlineStateAction->isChecked();
}

// Shared first half of the two fixture adding modes. exitPlacing() is its counterpart and has to
// run on the way out of each.
void CanvasScenePrivate::enterPlacing(State placing)
{
    setState(placing);
    canvasStatesClearSelection();
    // Display modes 0 and 1 are kept; a higher one gives way to mode 0 while fixtures are placed.
    // exitPlacing() calls restoreDisplayMode() whether or not this branch ran.
    if (displayMode > 1)
        enterTemporaryDisplayMode(0);
    updateLayerItemVisibility(currentLayerItem);
}

void CanvasScenePrivate::exitPlacing()
{
    setState(Idle);
    // Back to a 1 by 1 array, so the size dragged in this placing does not carry over into the
    // next one.
    if (arrayModel) {
        arrayModel->setValue(ArrayToolPropertyModel::Width, 1);
        arrayModel->setValue(ArrayToolPropertyModel::Height, 1);
    }
    restoreDisplayMode();
    updateLayerItemVisibility(currentLayerItem);
    // Follows the action as it stands now, not a value saved on entry, so a change of the action
    // during the mode takes effect here.
    setOnlineStateVisible(onlineStateChecked());
}

void CanvasScenePrivate::enteredAddOfflineFixtureState()
{
    enterPlacing(AddingOfflineFixtures);
    setOnlineStateVisible(false);
    setViewCursor(addFixtureCursor);
    // The tip is handed over as a function, so its text is looked up when the function is called
    // instead of being fixed on entry.
    pushStatusTip([] {
        return tr("Click to add fixture, Shift+click to start new string, Click+drag to create array, Alt+wheel to "
                  "rotate, Alt+Shift+wheel to fine rotate, Escape to finish");
    });
}

void CanvasScenePrivate::exitedAddOfflineFixtureState()
{
    exitPlacing();
    unsetViewCursor();
    popStatusTip();
}

// Sets no cursor and pushes no tip, unlike the offline mode, which is why its exit pops nothing.
void CanvasScenePrivate::enteredAddOnlineFixtureState()
{
    enterPlacing(AddingOnlineFixtures);
    setOnlineStateVisible(true);
}

void CanvasScenePrivate::exitedAddOnlineFixtureState()
{
    exitPlacing();
}

// Does not go through enterPlacing(): selection, display mode and online state stay as the online
// mode left them.
void CanvasScenePrivate::enteredAssociateFixtureState()
{
    setState(AssociatingFixtures);
    markAssociationCandidates(true);
    // Enter, Escape, undo and Shift of the association are the canvas's keys: the canvas takes the
    // focus, as it does when the pointer enters it in this mode, from the string code that was
    // typed to choose the string.
    for (QGraphicsView *shown : scene->views()) {
        // Only the first visible canvas view takes the focus; the loop ends there.
        auto *canvasView = qobject_cast<CanvasView *>(shown);
        if (canvasView && canvasView->isVisible()) {
            canvasView->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    pushStatusTip([] {
        return tr("Click fixtures to associate, Shift+click fixtures to accept proposed topology, Alt+wheel to "
                  "rotate, Enter to commit, Escape to discard");
    });
}

// Tests the state before changing it: once exitPlacing() has set Idle, the canvas stays Idle
// instead of falling back to AddingOnlineFixtures.
void CanvasScenePrivate::exitedAssociateFixtureState()
{
    // Back to choosing a string, unless the whole online mode was left first.
    if (state == AssociatingFixtures)
        setState(AddingOnlineFixtures);
    markAssociationCandidates(false);
    unsetViewCursor();
    popStatusTip();
}

// Pushes the tip and leaves the canvas state alone, so the placing state that was in force
// continues under the array shape.
void CanvasScenePrivate::enterArrayShape()
{
    pushStatusTip([] { return tr("Enter to commit, Escape to discard"); });
}

// Uses fixturePainter unchecked, so callers test it first. The tool is initialised and given its
// tip side before the painter receives it.
void CanvasScenePrivate::startArrayTool(CanvasArrayTool *tool)
{
    tool->initialise();
    tool->setSizeTipFlipped(sizeTipFlipped);
    // The painter owns the tool from here on.
    fixturePainter->setArrayTool(tool);
}

// The tip is pushed even when a missing model or painter means that no tool is started.
// exitedArrayState() pops a tip in either case, so the two stay paired.
void CanvasScenePrivate::enteredGridArrayState()
{
    enterArrayShape();
    if (arrayModel && fixturePainter)
        startArrayTool(new GridArrayTool(arrayModel, this));
}

void CanvasScenePrivate::enteredCircleArrayState()
{
    enterArrayShape();
    if (arrayModel && fixturePainter)
        startArrayTool(new CircleArrayTool(arrayModel, this));
}

void CanvasScenePrivate::enteredRadialArrayState()
{
    enterArrayShape();
    if (arrayModel && fixturePainter)
        startArrayTool(new RadialArrayTool(arrayModel, this));
}

// Ends any of the three array shapes. The shape is set while the painter still holds the tool;
// only then is the tool dropped.
void CanvasScenePrivate::exitedArrayState()
{
    if (arrayModel)
        arrayModel->setShape(3);
    // The painter deletes the array tool it holds.
    if (fixturePainter && fixturePainter->arrayTool())
        fixturePainter->setArrayTool(nullptr);
    unsetViewCursor();
    popStatusTip();
}

// Shows the plain canvas for link editing: no selection, a display mode of at most 1 and no online
// state. The exit takes these back except for the selection, which stays cleared.
void CanvasScenePrivate::enteredEditTopologyState()
{
    setState(EditingTopology);
    canvasStatesClearSelection();
    if (displayMode > 1)
        enterTemporaryDisplayMode(0);
    setOnlineStateVisible(false);
    if (topologyTool) {
        // Runs before the connection is made, so a topologyChanged sent from inside begin() does
        // not reach invalidateSceneRect. The invalidateAll() at the end covers the entry.
        topologyTool->begin(this);
        connect(topologyTool, &EditTopologyTool::topologyChanged, this, &CanvasScenePrivate::invalidateSceneRect);
    }
    unsetViewCursor();
    pushStatusTip([] {
        return tr("Click and drag to create links, Double click or Shift+click to select a string, Delete to remove, "
                  "Escape to finish");
    });
    invalidateAll();
}

void CanvasScenePrivate::exitedEditTopologyState()
{
    setState(Idle);
    if (topologyTool) {
        topologyTool->end();
        // Without this, each new entry would add another connection and a single change would run
        // invalidateSceneRect several times.
        disconnect(topologyTool, nullptr, this, nullptr);
    }
    // Marks left on links by the editing are reset before the repaint that follows, so none stays
    // visible after the mode.
    for (const CanvasLink &link : links.links())
        link.state = CanvasLink::Normal;
    invalidateAll();
    restoreDisplayMode();
    setOnlineStateVisible(onlineStateChecked());
    popStatusTip();
}

// Enters display mode 6 whatever mode was active, where placing and topology editing switch only
// from modes above 1.
void CanvasScenePrivate::enteredMirelModeState()
{
    setState(MirelMode);
    mirelTool.enterMode();
    canvasStatesClearSelection();
    // Read before the topology is switched off, so the exit can bring back what was shown earlier.
    // With the two lines swapped, the hidden state could be saved instead.
    savedTopologyVisible = topologyVisible;
    setTopologyVisible(false);
    enterTemporaryDisplayMode(6);
    pushStatusTip([] { return tr("Move mouse cursor to select items. Hold Ctrl to select multiple items."); });
}

void CanvasScenePrivate::exitedMirelModeState()
{
    setState(Idle);
    mirelTool.leaveMode();
    setTopologyVisible(savedTopologyVisible);
    restoreDisplayMode();
    popStatusTip();
}

void CanvasScenePrivate::enteredRecordPresetState()
{
    setState(RecordingPreset);
    markRecordPresetGroups(true);
    pushStatusTip([] { return tr("Click groups to edit group mask, Escape to cancel"); });
}

// Returns to stateBeforePreset and not to Idle, so recording can be opened on top of another
// canvas state. That member has to hold the right state by the time the mode is left.
void CanvasScenePrivate::exitedRecordPresetState()
{
    setState(stateBeforePreset);
    markRecordPresetGroups(false);
    popStatusTip();
}

// Pushes no tip, so the exit pops none; an added tip needs its pop there.
void CanvasScenePrivate::enteredColourPickerState()
{
    setState(PickingColour);
    enterTemporaryDisplayMode(7);
}

void CanvasScenePrivate::exitedColourPickerState()
{
    setState(Idle);
    restoreDisplayMode();
}

// Settles handle, ratio and lock once at the press, then enters EditingActiveArea. What it raises
// or pushes is recorded in aspectLockRaised and aspectTipPushed, which endActiveAreaEdit() reads
// to undo just that. Without an active area or editor the lock counts as Free, and without an area
// the rectangle comes from activeAreaRect.
void CanvasScenePrivate::startActiveAreaEdit(bool ctrlHeld)
{
    PresetEditor *editor = activeArea ? activeArea->presetEditor() : nullptr;
    const AspectRatioLock lock = editor ? editor->aspectRatioLock() : AspectRatioLock::Free;
    int handle = activeAreaHandle;
    bool aspectTip = false;
    editedActiveArea = activeArea ? activeArea->activeSceneRect() : activeAreaRect;
    if (lock == AspectRatioLock::FourByThree || lock == AspectRatioLock::SixteenByNine) {
        // Edges become corners, so the fixed ratio can be kept.
        if (handle == 1)
            handle = 9;
        else if (handle == 2)
            handle = 6;
        else if (handle == 4 || handle == 8)
            handle = 12;
        aspectTip = handle != 3;
        // The ratio comes from the lock and not from the present rectangle: a press on edge 1
        // under the 16:9 lock drags corner 9 at about 1.78.
        aspectRatio = lock == AspectRatioLock::SixteenByNine ? 16.0 / 9.0 : 4.0 / 3.0;
    } else {
        aspectTip = handle == 6 || handle == 9 || handle == 12;
        // Corner drags keep the current ratio unless Ctrl is held at the press.
        if (aspectTip && lock == AspectRatioLock::Free && !ctrlHeld && editor) {
            editor->setAspectRatioLock(AspectRatioLock::KeepReference);
            // Tells endActiveAreaEdit() that this lock belongs to the drag and has to go back to
            // Free.
            aspectLockRaised = true;
        }
        // An area of 1920 by 1080 gives about 1.78. Zero height falls back to 1.0, which avoids
        // the division.
        aspectRatio = editedActiveArea.height() > 0 ? editedActiveArea.width() / editedActiveArea.height() : 1.0;
    }
    // The replaced handle is stored, so the rest of the drag works with the corner and not with
    // the edge that was pressed.
    activeAreaHandle = handle;
    // Corner drags keep the ratio while the editor holds a lock (raised above or the user's).
    const AspectRatioLock held = editor ? editor->aspectRatioLock() : AspectRatioLock::Free;
    // With an editor and a Free lock, handle 6 pressed without Ctrl has just raised KeepReference,
    // so this is true; with Ctrl held the lock is still Free and this is false.
    ratioLocked = (handle == 6 || handle == 9 || handle == 12) && held != AspectRatioLock::Free;
    setState(EditingActiveArea);
    updateActiveAreaToolTips(AllEdges);
    dragToolTip->show();
    sizeToolTip->show();
    if (handle == 3)
        setViewCursor(QCursor(Qt::ClosedHandCursor));
    // A 4:3 or 16:9 lock gets no tip.
    if (aspectTip && (held == AspectRatioLock::Free || held == AspectRatioLock::KeepReference)) {
        pushStatusTip([] { return tr("Hold Ctrl to change aspect ratio"); });
        aspectTipPushed = true;
    }
}

// Commits while a raised lock is still in place, then gives the lock back, so the final rectangle
// is stored under the same lock as the drag.
void CanvasScenePrivate::endActiveAreaEdit()
{
    dragToolTip->hide();
    sizeToolTip->hide();
    PresetEditor *editor = activeArea ? activeArea->presetEditor() : nullptr;
    // The last step's rectangle, rounded as every step was, committed at once.
    commitActiveAreaToPresetEditor(0);
    if (editor) {
        // Only a lock the edit raised goes back: a lock the user chose stays.
        if (aspectLockRaised)
            editor->setAspectRatioLock(AspectRatioLock::Free);
    }
    aspectLockRaised = false;
    ratioLocked = false;
    // Pops only if this edit pushed; an unpaired pop could remove a tip that belongs to something
    // else.
    if (aspectTipPushed)
        popStatusTip();
    aspectTipPushed = false;
    setState(Idle);
    if (activeAreaHandle == 3)
        setViewCursor(QCursor(Qt::OpenHandCursor));
    // Taken before the copy is refreshed, so the repaint covers both the rectangle drawn during
    // the drag and the one that is stored now.
    const QRectF edited = editedActiveArea;
    setActiveAreaCopy(activeArea ? activeArea->activeSceneRect() : activeAreaRect);
    scene->invalidate(edited.united(activeAreaRect));
}
