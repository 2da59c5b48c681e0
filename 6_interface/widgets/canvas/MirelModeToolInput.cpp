// The Mirel mode's adjustment input: held adjustment types, nudges, resets, the four switches as
// commands, the panel colours and the coalesced redraw requests of the adjustment image.

#include "widgets/canvas/MirelModeTool.h"

#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasScenePrivate.h"
#include "widgets/canvas/MirelToolHooks.h"

#include "appengine/settings/ZentavoPreferences.h"
#include "archive/Archive.h"
#include "commands/ArchiveCommand.h"
#include "commands/CommandExecutor.h"
#include "commands/MirelModeCommands.h"
#include "vortan_widgets/DominantWheelDelta.h"
#include "zentavo_objects/AdjustmentKeyTable.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/MirelModeData.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QAction>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QTimerEvent>
#include <QWheelEvent>

#include <memory>

namespace {

// The lookup yields null when the mode data object is absent, and that counts as not hiding. The
// callers use the answer to decide whether holding an adjustment must interrupt the Mirel output.
bool mirelHidesAdjustments()
{
    const auto *data = Archive::getObject(mirelModeDataRef).as<MirelModeData>();
    return data && data->hideAdjustments;
}

// Separates the types sent without a colour from those sent with one, which is what
// nudgeAdjustment and resetAdjustment branch on.
bool isSeamAdjustment(Zentavo::MirelAdjustmentType type)
{
    return type == Zentavo::MirelAdjustmentType::SeamLuminance ||
        type == Zentavo::MirelAdjustmentType::SeamStartLuminance ||
        type == Zentavo::MirelAdjustmentType::SeamEndLuminance;
}

// A missing action counts as switched off, so the correction paths below simply do nothing.
bool actionChecked(const QAction *action)
{
    return action && action->isChecked();
}

void toggleAction(QAction *action)
{
    if (action)
        action->toggle();
}

} // namespace

// Records one type as held or released. The range test must come first, because testBit may not be
// given an index past the array. An unchanged state returns before the signal, so pressing a type
// that is already held has no second effect.
void MirelModeTool::updateAdjustmentMask(unsigned int type, bool held)
{
    if (type >= unsigned(AdjustmentTypes) || adjustmentMask.testBit(int(type)) == held)
        return;
    adjustmentMask.setBit(int(type), held);
    emit adjustmentMaskChanged();
    // The flag pairs one push of the prompt with one pop. Without it, a second type pressed while
    // the first is down would stack another tip.
    if (held && !adjustmentPromptShown) {
        if (canvas)
            canvas->pushStatusTip(&MirelModeTool::adjustmentPrompt);
        adjustmentPromptShown = true;
    } else if (!held && adjustmentPromptShown) {
        if (canvas)
            canvas->popStatusTip();
        adjustmentPromptShown = false;
    }
    // Holding a type passes false and releasing it passes true, but only while adjustments are
    // hidden; otherwise the output is left alone.
    if (mirelHidesAdjustments())
        MirelToolHooks::instance().interruptMirel(!held);
}

// Releases everything at once, with one signal instead of one per type. It returns early when
// nothing is held, so callers may use it without checking first.
void MirelModeTool::clearAdjustmentMask()
{
    if (adjustmentMask.count(true) == 0)
        return;
    adjustmentMask.fill(false);
    emit adjustmentMaskChanged();
    if (adjustmentPromptShown) {
        if (canvas)
            canvas->popStatusTip();
        adjustmentPromptShown = false;
    }
    if (mirelHidesAdjustments())
        MirelToolHooks::instance().interruptMirel(true);
}

// Returns true when the release belonged to Tab or to an adjustment key. Other releases return
// false, although they may still have undone the Ctrl toggle on the way.
bool MirelModeTool::handleKeyRelease(QKeyEvent *event)
{
    // A key held down can deliver repeated release events. Taking them as real would drop the held
    // type while the finger is still on the key.
    if (event->isAutoRepeat())
        return false;
    // Counterpart of the Tab press in handleKeyPress, which switches the video off.
    if (event->key() == Qt::Key_Tab) {
        MirelToolHooks::instance().setMirelVideoEnabled(true);
        return true;
    }
    // Fine controls flipped by Ctrl are flipped back once. While Ctrl is still reported and
    // ctrlHeld is set, releasing some other key leaves them flipped. The flag is cleared before
    // the toggle, so a second release cannot flip them again.
    if (event->modifiers() & Qt::ControlModifier) {
        if (fineToggledByCtrl && !ctrlHeld) {
            fineToggledByCtrl = false;
            toggleAction(fineControlsAction);
        }
    } else {
        ctrlHeld = false;
        if (fineToggledByCtrl) {
            fineToggledByCtrl = false;
            toggleAction(fineControlsAction);
        }
    }
    // The key is translated again from the present mode, switches and colour. If these changed
    // while the key was down, it could resolve to another type and leave the old bit set;
    // setCurrentColour clears the mask for that reason.
    const bool seams = (selectionMode & SeamBits) && actionChecked(seamCorrectionAction);
    const bool modules = (selectionMode & (Modules | Panels)) && actionChecked(moduleCorrectionAction);
    const quint32 type = adjustmentForKey(quint32(event->key()), seams, modules, currentColour == 0);
    if (type == NoAdjustment)
        return false;
    updateAdjustmentMask(type, false);
    return true;
}

// Turns steps into a signed amount and sends it. Hue and saturation count 5 per step and the other
// types 50, so 3 steps give 15 or 150. Seam types need seam correction and carry no colour; the
// others need module correction and a chosen colour.
void MirelModeTool::nudgeAdjustment(Zentavo::MirelAdjustmentType type, int steps)
{
    const bool fineType = type == Zentavo::MirelAdjustmentType::Hue || type == Zentavo::MirelAdjustmentType::Saturation;
    const qint32 value = steps * (fineType ? 5 : 50);
    if (isSeamAdjustment(type)) {
        if (actionChecked(seamCorrectionAction))
            MirelToolHooks::instance().requestSeamAdjustment(value, qint32(type));
        return;
    }
    // The index test matters because a negative value cast to size_t would read far outside the
    // table.
    if (actionChecked(moduleCorrectionAction) && currentColour >= 0) {
        const QColor &colour = colourTable[size_t(currentColour)];
        MirelToolHooks::instance().requestModuleAdjustment(value, qint32(type), colour.red(), colour.green(),
                                                           colour.blue());
    }
}

// With neither correction on, nothing is sent. A seam type under seam correction is reset without
// a colour; under module correction alone it falls through to the reset for the current colour. A
// type that is not a seam type needs module correction.
void MirelModeTool::resetAdjustment(Zentavo::MirelAdjustmentType type)
{
    const bool seamCorrection = actionChecked(seamCorrectionAction);
    const bool moduleCorrection = actionChecked(moduleCorrectionAction) && currentColour >= 0;
    if (isSeamAdjustment(type) && (seamCorrection || moduleCorrection)) {
        // A seam type is reset only after the question, also when only module correction is on.
        if (!MirelToolHooks::instance().askReset(
                tr("Reset Selected Seams?"),
                tr("This will reset adjustments on all selected seams. Do you want to proceed?"))) {
            return;
        }
        // This path returns before the colour table is read, so it also works while no colour
        // index is set.
        if (seamCorrection) {
            MirelToolHooks::instance().requestAdjustmentReset(qint32(type), 0, 0, 0);
            return;
        }
    } else if (!moduleCorrection) {
        return;
    }
    // Every path that gets here has module correction on, which includes currentColour being at
    // least 0.
    const QColor &colour = colourTable[size_t(currentColour)];
    MirelToolHooks::instance().requestAdjustmentReset(qint32(type), colour.red(), colour.green(), colour.blue());
}

// Each held seam type goes through resetAdjustment on its own, so several of them bring several
// questions.
void MirelModeTool::resetHeldAdjustments()
{
    for (int type = 0; type < AdjustmentTypes; ++type) {
        if (adjustmentMask.testBit(type))
            resetAdjustment(Zentavo::MirelAdjustmentType(type));
    }
}

// Sends the same amount to every held type; with none held, no signal goes out.
void MirelModeTool::nudgeHeldThumbWheels(int value)
{
    for (int type = 0; type < AdjustmentTypes; ++type) {
        if (adjustmentMask.testBit(type))
            emit nudgeThumbWheel(Zentavo::MirelAdjustmentType(type), value);
    }
}

void MirelModeTool::handleWheelDelta(QWheelEvent *event)
{
    const int delta = dominantWheelDelta(event).first;
    // A delta of 120 gives 1 step with fine controls and 15 without. Integer division turns small
    // deltas into 0, such as 60 / 120, so the next lines raise them to one step in the direction
    // of the turn.
    int steps = delta / (actionChecked(fineControlsAction) ? 120 : 8);
    if (steps == 0)
        steps = delta < 0 ? -1 : 1;
    nudgeHeldThumbWheels(steps);
}

// The argument tells seams (true) from modules (false). Unlike resetAdjustment, neither of these
// two methods asks a question itself.
void MirelModeTool::resetSeams()
{
    MirelToolHooks::instance().requestMirelReset(true);
}

void MirelModeTool::resetModules()
{
    MirelToolHooks::instance().requestMirelReset(false);
}

// The switch is changed through an archive command, not by writing to the action or the archive
// here. The three methods that follow work the same way.
void MirelModeTool::enableSeamCorrection(bool enable)
{
    std::unique_ptr<ArchiveCommand> command = std::make_unique<EnableSeamCorrectionCommand>(enable);
    executeCommand(command);
}

void MirelModeTool::enableModuleCMS(bool enable)
{
    std::unique_ptr<ArchiveCommand> command = std::make_unique<EnableModuleCMSCommand>(enable);
    executeCommand(command);
}

void MirelModeTool::enableHideAdjustments(bool enable)
{
    std::unique_ptr<ArchiveCommand> command = std::make_unique<HideAdjustmentsCommand>(enable);
    executeCommand(command);
}

void MirelModeTool::toggleMirelFineControls(bool enable)
{
    std::unique_ptr<ArchiveCommand> command = std::make_unique<MirelFineControlsCommand>(enable);
    executeCommand(command);
}

// Keeps a local copy of the selection mode preference; other ids are ignored.
void MirelModeTool::handlePreferenceValueChange(uint id, QVariant value)
{
    if (id == ZentavoPreferences::CanvasSelectionMode)
        canvasSelectionMode = value.toInt();
}

// Once the application is inactive, key releases go elsewhere. Held types and the Ctrl toggle are
// therefore undone here, or they would still be in force on return.
void MirelModeTool::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationInactive)
        return;
    clearAdjustmentMask();
    ctrlHeld = false;
    if (fineToggledByCtrl) {
        fineToggledByCtrl = false;
        toggleAction(fineControlsAction);
    }
}

void MirelModeTool::suspendForRemoteClient()
{
    removeApplicationFilter();
    active = false;
    suspendedForRemote = true;
}

// Rejects the present index and any index outside the table, so the table reads elsewhere need
// only test for a negative value.
void MirelModeTool::setCurrentColour(int index)
{
    if (index == currentColour || index < 0 || size_t(index) >= colourTable.size())
        return;
    // Key translation depends on whether the colour is index 0. Going from 0 to 1 clears held
    // types, since their release might resolve differently; going from 1 to 2 keeps them.
    if (selectionMode == Modules && ((currentColour == 0) != (index == 0)))
        clearAdjustmentMask();
    currentColour = index;
    const QColor &colour = colourTable[size_t(index)];
    MirelRedrawRequest request;
    // The point (-1, -1) stands for no cursor position.
    request.cursorPoint = QPointF(-1.0, -1.0);
    request.red = colour.red();
    request.green = colour.green();
    request.blue = colour.blue();
    request.bandActive = leftButtonDown;
    request.cursorHidden = false;
    MirelToolHooks::instance().requestMirelRedraw(request);
    emit currentColourChanged(index);
}

// The seven setters share the table order white 0, red 1, green 2, blue 3, cyan 4, magenta 5,
// yellow 6. The Space key in handleKeyPress steps through its actions in the same order, so the
// two must change together.
void MirelModeTool::setWhite()
{
    setCurrentColour(0);
}

void MirelModeTool::setRed()
{
    setCurrentColour(1);
}

void MirelModeTool::setGreen()
{
    setCurrentColour(2);
}

void MirelModeTool::setBlue()
{
    setCurrentColour(3);
}

void MirelModeTool::setCyan()
{
    setCurrentColour(4);
}

void MirelModeTool::setMagenta()
{
    setCurrentColour(5);
}

void MirelModeTool::setYellow()
{
    setCurrentColour(6);
}

// Works out what the image should show for a pointer position and leaves it in pendingRedraw for
// the timer. Negative coordinates mean the pointer is off the canvas.
void MirelModeTool::updateCursor(bool force, double x, double y)
{
    bool noCursor = false;
    // Taken before the clamping, which loses the sign: (-5, 30) becomes (0, 30).
    const bool offCanvas = x < 0 || y < 0;
    if (offCanvas) {
        x = std::max(x, 0.0);
        y = std::max(y, 0.0);
        noCursor = true;
    }
    const QPointF pointer(x, y);
    const auto *properties = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
    const bool interpolated = properties && properties->interpolated;
    const double scale = interpolated ? properties->pixelPitch : 1.0;
    // Stays at (-1, -1) when there is nothing to redraw. Real pointers were clamped to 0 or more,
    // so they cannot be mistaken for it.
    QPointF position(-1.0, -1.0);
    double penScale = -1.0;
    if (!offCanvas) {
        CanvasFixture *over = nullptr;
        if (canvas && canvas->scene) {
            // The search covers the cursor's area, not just its tip, and grows with the pixel
            // pitch on an interpolated canvas. With a pitch of 2 it is 24 by 42.
            const QRectF area(pointer, QSizeF(12.0 * scale, 21.0 * scale));
            const QList<QGraphicsView *> views = canvas->scene->views();
            const QTransform transform = views.isEmpty() ? QTransform() : views.first()->viewportTransform();
            // Descending order puts the topmost item first, so the search can stop at the first
            // associated fixture.
            for (QGraphicsItem *candidate :
                 canvas->scene->items(area, Qt::IntersectsItemShape, Qt::DescendingOrder, transform)) {
                if (candidate->type() != CanvasFixture::Type)
                    continue;
                auto *item = static_cast<CanvasFixture *>(candidate);
                if (item->state() & qint32(AssociatedState)) {
                    over = item;
                    break;
                }
            }
        }
        if (over) {
            cursorOverFixture = true;
            position = pointer;
            // The area can touch a fixture while the pointer itself is still outside; the pitch
            // then stays at -1.
            if (over->sceneBoundingRect().contains(pointer)) {
                const auto *fixture = Archive::getObject(FIXTURE_ARRAY_ID, quint32(over->fixtureId())).as<Fixture>();
                const auto *fixtureTemplate = fixture
                    ? Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId).as<FixtureTemplate>()
                    : nullptr;
                if (fixtureTemplate)
                    penScale = interpolated ? fixtureTemplate->horizontalPitch() : 1.0;
            }
        } else if (cursorOverFixture) {
            // The first move off a fixture sends one more redraw with the cursor hidden. Later
            // moves over empty canvas send nothing, as the flag is now down.
            cursorOverFixture = false;
            position = pointer;
            noCursor = true;
        }
    } else if (cursorOverFixture) {
        cursorOverFixture = false;
        position = pointer;
    } else if (leftButtonDown) {
        position = pointer;
    }
    // During a drag each move needs a redraw so that the band follows, whatever lies under the
    // pointer.
    if (leftButtonDown)
        position = pointer;
    if (position == QPointF(-1.0, -1.0))
        return;
    // Overwrites a request that is still waiting, so a burst of moves sends just the latest one.
    pendingRedraw = MirelRedrawRequest();
    pendingRedraw.cursorPoint = position;
    pendingRedraw.bandActive = leftButtonDown;
    pendingRedraw.cursorHidden = noCursor;
    pendingRedraw.cursorPitch = penScale;
    startRedrawTimer(force);
}

// With restart the delay begins anew. Without it a running timer is left alone, so steady movement
// cannot keep putting the redraw off.
void MirelModeTool::startRedrawTimer(bool restart)
{
    if (redrawTimerId && restart) {
        killTimer(redrawTimerId);
        redrawTimerId = 0;
    }
    if (!redrawTimerId)
        redrawTimerId = startTimer(RedrawDelayMs, Qt::CoarseTimer);
}

void MirelModeTool::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != redrawTimerId || !redrawTimerId) {
        QObject::timerEvent(event);
        return;
    }
    // Object timers repeat until killed, so this makes it a single shot. Clearing the id lets the
    // next move start a new one.
    killTimer(redrawTimerId);
    redrawTimerId = 0;
    requestRedraw();
    pendingRedraw = MirelRedrawRequest();
    pendingRedraw.cursorPoint = QPointF(-1.0, -1.0);
    pendingRedraw.cursorHidden = true;
}

void MirelModeTool::requestRedraw()
{
    MirelToolHooks::instance().requestMirelRedraw(pendingRedraw);
}

// Sends at once instead of waiting. Replacing pendingRedraw also matters for a timer still
// running, which would otherwise bring the cursor back at its old position.
void MirelModeTool::cursorLeft()
{
    if (!cursorOverFixture)
        return;
    cursorOverFixture = false;
    pendingRedraw = MirelRedrawRequest();
    pendingRedraw.cursorPoint = QPointF(-1.0, -1.0);
    pendingRedraw.bandActive = leftButtonDown;
    pendingRedraw.cursorHidden = true;
    requestRedraw();
}

// Uses a request of its own, so one waiting in pendingRedraw is not disturbed.
void MirelModeTool::sendIdleRedraw(bool noCursor)
{
    MirelRedrawRequest request;
    request.cursorPoint = QPointF(-1.0, -1.0);
    request.cursorHidden = noCursor;
    MirelToolHooks::instance().requestMirelRedraw(request);
}
