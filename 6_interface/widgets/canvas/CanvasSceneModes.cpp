// The display modes of the canvas scene (what fixtures, groups and video show, the rear view, the
// heat-map repaint), the marks of the association and preset-recording modes, the wheel and
// auto-scroll rules of the canvas states and the Mirel mode glue.
#include "widgets/canvas/CanvasScene.h"

#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasScenePrivate.h"
#include "widgets/canvas/CanvasToolTip.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/tools/AssociationTool.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "appengine/tools/FixturePainter.h"
#include "appengine/tools/PresetEditor.h"
#include "video_engine/VideoEngine.h"

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsSceneWheelEvent>
#include <QTimerEvent>

namespace {

constexpr int canvasModesHeatMapPeriodMs = 5000;

// Whether the fixture item shows in the display mode, by its fixture class.
bool canvasModesFixtureVisible(int fixtureClass, int mode, bool rootNodesVisible)
{
    // Class 1 shows in modes 0 and 1 only, and then only with root nodes on; class 2 is hidden in
    // modes 2 and 6, any other class in mode 2 alone. In mode 6 an item of class 3 therefore stays
    // visible.
    if (fixtureClass == 1)
        return mode < 2 && rootNodesVisible;
    if (fixtureClass == 2)
        return mode != 2 && mode != 6;
    return mode != 2;
}

} // namespace

int CanvasScenePrivate::setDisplayMode(int mode)
{
    const int previous = displayMode;
    if (mode == previous)
        return previous;
    displayMode = mode;
    // Any real change ends a temporary mode, so a later restoreDisplayMode will not override it.
    // enterTemporaryDisplayMode sets the flag again after its call for this reason.
    temporaryDisplayMode = false;

    // Without fixtures drawn nothing may be or become selected.
    const bool noFixtures = mode == 2 || mode == 6;
    if (noFixtures) {
        if (ZentavoSelectionManager *selection = ZentavoSelectionManager::instance())
            selection->clearSelection(-1);
    }
    if (selectAllAction)
        selectAllAction->setEnabled(!noFixtures);

    // The table is indexed by fixture id and has empty slots.
    for (CanvasFixture *item : fixtureItems) {
        if (!item)
            continue;
        item->setDisplayMode(mode);
        item->setVisible(canvasModesFixtureVisible(item->fixtureClass(), mode, rootNodesVisible));
    }

    const bool rear = mode == 1;
    // Tip corner and painter are touched only when the side changes, which happens on entering or
    // leaving mode 1.
    if (rear != rearView) {
        rearView = rear;
        // The view mirrors the scene: the position tip grows to the other side in scene terms.
        dragToolTip->setCorner(rear ? 1 : 0);
        if (fixturePainter)
            fixturePainter->setRearView(rear);
    }

    updateGroupVisibility();
    updateLinkVisibility();
    // Of the modes 0 to 7 this turns the preview on in 2, 3, 4, 5 and 7.
    setVideoPreviewEnabled(mode > 1 && mode != 6);
    updateRotateSelectionAction();

    // The timer is started on the scene, so its events reach CanvasScene::timerEvent and not this
    // object's own handler. The value -1 means not running, and the tests on it prevent a second
    // start or a stray kill.
    if (mode == 5 && previous != 5 && heatMapTimer == -1)
        heatMapTimer = scene->startTimer(canvasModesHeatMapPeriodMs, Qt::CoarseTimer);
    if (previous == 5 && mode != 5 && heatMapTimer != -1) {
        scene->killTimer(heatMapTimer);
        heatMapTimer = -1;
    }

    // The whole scene is repainted when the change crosses between modes 0 to 1 and the higher
    // ones, or involves mode 7. Going from 1 to 3 repaints everything, going from 3 to 4 just the
    // active area.
    const bool editCrossed = (previous <= 1) != (mode <= 1);
    const bool pickerCrossed = previous == 7 || mode == 7;
    scene->invalidate(editCrossed || pickerCrossed ? scene->sceneRect() : activeAreaRect, QGraphicsScene::AllLayers);
    return previous;
}

void CanvasScenePrivate::enterTemporaryDisplayMode(int mode)
{
    // The mode before is the return value; if the mode is already set, that is the same mode and
    // the later restore changes nothing.
    savedDisplayMode = setDisplayMode(mode);
    temporaryDisplayMode = true;
}

void CanvasScenePrivate::restoreDisplayMode()
{
    if (temporaryDisplayMode)
        setDisplayMode(savedDisplayMode);
    // Needed for the case where the saved mode equals the current one: setDisplayMode then returns
    // early and leaves the flag standing.
    temporaryDisplayMode = false;
}

void CanvasScenePrivate::heatMapTick()
{
    scene->invalidate(scene->sceneRect(), QGraphicsScene::AllLayers);
}

void CanvasScenePrivate::markAssociationCandidates(bool on)
{
    // The type the association tool expects next; all ones when it has nothing to associate.
    const FixTemplateKey expected = associationTool ? associationTool->templateKeyAt(0) : FixTemplateKey();
    for (quint32 fixtureId = 0; fixtureId < FixtureSlots; ++fixtureId) {
        CanvasFixture *item = fixtureItems[fixtureId];
        if (!item)
            continue;
        // A fixture that already has a link entering it is no candidate, even if its type matches.
        // The marks are a snapshot, so call this again when the expected type or the links change.
        if (on && item->templateKey() == expected && !links.linkTo(fixtureId))
            item->setState(CanvasFixture::AssociationCandidate);
        else
            item->clearState(CanvasFixture::AssociationCandidate);
    }
}

PresetEditor *CanvasScenePrivate::maskPresetEditor() const
{
    return activeArea ? activeArea->presetEditor() : nullptr;
}

void CanvasScenePrivate::markRecordPresetGroups(bool on)
{
    // May be null without an active area or editor; the items then get the recording bit but no
    // group mark.
    const PresetEditor *editor = maskPresetEditor();
    for (CanvasFixture *item : fixtureItems) {
        if (!item)
            continue;
        if (!on) {
            item->clearState(CanvasFixture::RecordingPreset | CanvasFixture::GroupInPreset);
            continue;
        }
        item->setState(CanvasFixture::RecordingPreset);
        const int groupId = item->groupId();
        // A negative group id means no group and is ruled out before the conversion, which would
        // turn -1 into 4294967295.
        if (editor && groupId >= 0 && editor->recordedGroups().count(unsigned(groupId)))
            item->setState(CanvasFixture::GroupInPreset);
        else
            item->clearState(CanvasFixture::GroupInPreset);
    }
}

void CanvasScenePrivate::togglePresetMaskGroup(quint32 groupId)
{
    PresetEditor *editor = maskPresetEditor();
    if (!editor)
        return;
    // Read before the editor is changed, because the loop below marks by the old membership. If
    // group 4 was in the mask, it is taken out and its fixtures lose the mark.
    const bool inMask = editor->recordedGroups().count(groupId) != 0;
    editor->setGroupRecorded(groupId, !inMask);
    for (CanvasFixture *item : fixtureItems) {
        if (!item || item->groupId() < 0 || quint32(item->groupId()) != groupId)
            continue;
        if (inMask)
            item->clearState(CanvasFixture::GroupInPreset);
        else
            item->setState(CanvasFixture::GroupInPreset);
    }
}

bool CanvasScenePrivate::handleWheel(double delta, Qt::KeyboardModifiers modifiers)
{
    if (state != AddingOfflineFixtures && state != AssociatingFixtures)
        return false;
    // Without a painter the result is false and the view gets the wheel.
    return fixturePainter && fixturePainter->wheelRotate(delta, modifiers);
}

// Depends on the numeric order of State, so a new value must be placed with care. States 6 to 14
// scroll except 9 and 11, states 3 to 5 scroll only while the painter has an array tool, 1 and 2
// scroll, and 0 does not.
bool CanvasScenePrivate::wantsAutoScroll() const
{
    const RotateTool::State rotation = rotateTool.state();
    // A rotation gesture rules scrolling out before the canvas state is looked at.
    if (rotation == RotateTool::MovingAnchor || rotation == RotateTool::Rotating)
        return false;
    if (state > AssociatingFixtures)
        return state != PressedWithoutDrag && state != MirelMode;
    if (state >= AddingOfflineFixtures)
        return fixturePainter && fixturePainter->arrayTool() != nullptr;
    return state != Idle;
}

int CanvasScene::setDisplayMode(int mode)
{
    return d->setDisplayMode(mode);
}

void CanvasScene::setSelectAllAction(QAction *action)
{
    d->selectAllAction = action;
}

bool CanvasScene::wantsAutoScroll() const
{
    return d->wantsAutoScroll();
}

void CanvasScene::notifyMirelModeChange(unsigned mode)
{
    emit d->mirelTool.emitMirelModeChange(int(mode));
}

QObject *CanvasScene::mirelModeTool()
{
    // The tool is a member of the private record, so the caller must not delete it.
    return &d->mirelTool;
}

void CanvasScene::onRemoteClientChanged(bool connected)
{
    // A client taking over suspends a running mode; its leaving ends the suspended one.
    if (connected) {
        // Only an active mode is suspended; without a suspended one, the client's leaving does
        // nothing.
        if (d->mirelTool.isActive())
            d->mirelTool.suspendForRemoteClient();
    } else if (d->mirelTool.isSuspendedForRemote()) {
        d->mirelTool.leaveMode();
    }
}

void CanvasScene::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == d->heatMapTimer && d->heatMapTimer != -1) {
        d->heatMapTick();
        return;
    }
    // Timers other than the heat map's are left to the base class.
    QGraphicsScene::timerEvent(event);
}

void CanvasScene::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    // Ignored, and not passed to the items, so the view's zoom applies.
    event->setAccepted(d->handleWheel(event->delta(), event->modifiers()));
}
