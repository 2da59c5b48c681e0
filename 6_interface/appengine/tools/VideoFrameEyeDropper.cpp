/*
 * Turns a click on the canvas into a colour for the preset editor by way of the state machine.
 * Checking an action sets m_mode and posts the start event; entering the picker state fixes the
 * active area's rectangle and requests a snapshot; the image that arrives becomes m_frame; pick
 * maps the click into that frame and hands the colour over. Leaving the picker state resets
 * m_mode, the frame, the snapshot, the cursor and both actions, whatever ended the picking.
 * Clicks, filtered events and snapshots are ignored while m_mode is NotPicking.
 */
#include "appengine/tools/VideoFrameEyeDropper.h"

#include "appengine/state/StateMachine.h"
#include "appengine/tools/PresetEditor.h"

#include "appengine/tools/CanvasActiveArea.h"
#include "command_helpers/VideoSnapshotReset.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoSnapshotState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ObjectChangeSignal.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QState>

#include <cmath>

namespace {

// The action belongs to the dropper, its parent; the QPointer turns null by itself when the
// dropper deletes it, so no destructor code has to reset it.
QPointer<QAction> &heldSource()
{
    static QPointer<QAction> action;
    return action;
}

QPointer<QAction> &heldTarget()
{
    static QPointer<QAction> action;
    return action;
}

QString dropperText(const char *text)
{
    return QCoreApplication::translate("VideoFrameEyeDropper", text);
}

// Halves round upward, as the canvas rounds the pointer.
QPointF rounded(const QPointF &point)
{
    // Adding 0.5 before floor sends halves upward for negative values too: -2.5 gives -2, where
    // rounding away from zero would give -3.
    return QPointF(std::floor(point.x() + 0.5), std::floor(point.y() + 0.5));
}

} // namespace

VideoFrameEyeDropper::VideoFrameEyeDropper(StateMachine *stateMachine, PresetEditor *presetEditor,
                                           CanvasActiveArea *activeArea, QObject *parent)
    : QObject(parent), m_stateMachine(stateMachine), m_presetEditor(presetEditor), m_activeArea(activeArea)
{
    const QIcon icon = iconFromFiles({QStringLiteral(":/icons/dropper_16x16.png")});
    for (QPointer<QAction> *held : {&heldSource(), &heldTarget()}) {
        auto *action = new QAction(icon, QString(), this);
        action->setCheckable(true);
        action->setEnabled(false);
        *held = action;
    }
    connect(heldSource(), &QAction::toggled, this, [this](bool checked) { actionToggled(PickingSource, checked); });
    connect(heldTarget(), &QAction::toggled, this, [this](bool checked) { actionToggled(PickingTarget, checked); });
    if (m_stateMachine) {
        if (QState *picker = m_stateMachine->colourPickerState()) {
            // The observer is a child state owned by the picker state, and its entered and exited
            // signals drive the snapshot request and the cleanup.
            auto *observer = new QState(picker);
            connect(observer, &QState::entered, this, &VideoFrameEyeDropper::enteredColourPickerState);
            connect(observer, &QState::exited, this, &VideoFrameEyeDropper::exitedColourPickerState);
        }
    }
    // Has to follow the creation of both actions, since updateActions uses them without a null
    // check.
    retranslate();
    if (m_presetEditor)
        connect(m_presetEditor, &PresetEditor::currentInputLockChanged, this, &VideoFrameEyeDropper::setInputLocked);
}

VideoFrameEyeDropper::~VideoFrameEyeDropper()
{
    // Override cursors form a stack in Qt, so a dropper destroyed in the middle of picking has to
    // take its own one off.
    if (m_cursorSet)
        QGuiApplication::restoreOverrideCursor();
}

QAction *VideoFrameEyeDropper::sourceAction()
{
    return heldSource().data();
}

QAction *VideoFrameEyeDropper::targetAction()
{
    return heldTarget().data();
}

void VideoFrameEyeDropper::setInputLocked(bool locked)
{
    m_inputLocked = locked;
    updateActions();
}

void VideoFrameEyeDropper::setLowLatency(bool lowLatency)
{
    if (lowLatency == m_lowLatency)
        return;
    m_lowLatency = lowLatency;
    updateActions();
    // m_mode stays set until the picker state is left, so it still tells here whether picking is
    // under way; the exit handler then does the cleanup.
    if (blocksPicking() && m_mode != NotPicking && m_stateMachine)
        m_stateMachine->post(StateMachine::finishColourPickerEvent);
}

void VideoFrameEyeDropper::readVideoProperties()
{
    try {
        const Archive::ConstObjectPtr holder = Archive::getObject(videoPropertiesRef);
        if (const auto *video = holder.as<VideoProperties>())
            setLowLatency(video->lowLatencyEnabled || video->lowLatencyRequired);
    } catch (const Archive::archive_exception &) {
        // No project open.
    }
}

void VideoFrameEyeDropper::onVideoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    if (const auto *video = change.newObject.as<VideoProperties>())
        setLowLatency(video->lowLatencyEnabled || video->lowLatencyRequired);
}

void VideoFrameEyeDropper::setPlatform(const std::shared_ptr<const PlatformDefinition> &definition, bool variant)
{
    // Without a definition the exemption is false, so low latency then blocks picking.
    m_lowLatencyExempt = definition && (definition->lowLatencyRestrictions & PlatformFeature::FrameCapture) == 0;
    heldSource()->setVisible(!variant);
    heldTarget()->setVisible(!variant);
    updateActions();
}

void VideoFrameEyeDropper::retranslate()
{
    updateActions();
}

void VideoFrameEyeDropper::updateActions()
{
    const bool blocked = blocksPicking();
    // Both conditions have to hold: the input is locked and low latency does not block. The
    // tooltips name the low latency case only.
    for (QAction *action : {sourceAction(), targetAction()})
        action->setEnabled(!blocked && m_inputLocked);
    const QString unavailable = dropperText("The eyedropper is unavailable in Low Latency mode");
    const QString source = blocked ? unavailable : dropperText("Pick source colour from video");
    const QString target = blocked ? unavailable : dropperText("Pick target colour from video");
    sourceAction()->setToolTip(source);
    sourceAction()->setStatusTip(source);
    targetAction()->setToolTip(target);
    targetAction()->setStatusTip(target);
}

// Switching from one action to the other has to keep the picker going. When source is checked
// while target is, m_mode becomes PickingSource before target is unchecked, so the nested call for
// target finds a different mode and posts no finish event. Unchecking the action of the current
// mode does post it.
void VideoFrameEyeDropper::actionToggled(int mode, bool checked)
{
    QAction *other = mode == PickingSource ? targetAction() : sourceAction();
    if (checked) {
        m_mode = mode;
        if (m_stateMachine)
            m_stateMachine->post(StateMachine::startColourPickerEvent);
        other->setChecked(false);
    } else if (m_mode == mode && m_stateMachine) {
        m_stateMachine->post(StateMachine::finishColourPickerEvent);
    }
}

void VideoFrameEyeDropper::enteredColourPickerState()
{
    // pick maps clicks against this rectangle as it was on entry. Without an active area it stays
    // empty and contains no point, so a click then counts as outside.
    m_activeAreaRect = m_activeArea ? m_activeArea->activeSceneRect() : QRectF();
    const QRect canvasRect = m_activeArea ? m_activeArea->activeCanvasRect() : QRect();
    const bool requested = Archive::runEditTransaction([&] {
        const Archive::ObjectPtr edited = Archive::editObject(videoSnapshotStateRef);
        auto *state = edited.as<VideoSnapshotState>();
        if (!state)
            return false;
        // A pending request of someone else stays as it is.
        state->requestTwoAreas(canvasRect, canvasRect);
        return true;
    });
    // No snapshot will arrive for this attempt, so the state is left again; the cursor has not
    // been changed yet.
    if (!requested) {
        if (m_stateMachine)
            m_stateMachine->post(StateMachine::finishColourPickerEvent);
        return;
    }
    // The flag keeps it to one pushed cursor per restore, even if the state is entered again
    // without an exit.
    if (!m_cursorSet) {
        QGuiApplication::setOverrideCursor(QCursor(QPixmap(QStringLiteral(":/icons/dropper_16x16.png")), 0, 15));
        m_cursorSet = true;
    }
    QCoreApplication::processEvents();
}

void VideoFrameEyeDropper::exitedColourPickerState()
{
    // Comes first because the steps below can call back into this object: unchecking the actions
    // runs actionToggled, which would post another finish event if the mode still matched, and
    // snapshot changes are ignored from here on.
    m_mode = NotPicking;
    m_frame = QImage();
    m_framePixmap = QPixmap();
    Archive::runEditTransaction([] { return ZentavoOperations::resetVideoSnapshot(false); });
    if (m_cursorSet) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    sourceAction()->setChecked(false);
    targetAction()->setChecked(false);
}

void VideoFrameEyeDropper::onVideoSnapshotChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *state = change.newObject.as<VideoSnapshotState>();
    if (m_mode == NotPicking || !state || state->image.isNull())
        return;
    // A deep copy, so the frame keeps its own pixels whatever becomes of the image in the state
    // object.
    m_frame = state->image.copy();
    m_framePixmap = QPixmap::fromImage(m_frame);
    emit videoFrameChanged();
}

bool VideoFrameEyeDropper::insideActiveArea(const QPointF &scenePosition) const
{
    return m_activeAreaRect.contains(rounded(scenePosition));
}

void VideoFrameEyeDropper::pick(const QPointF &scenePosition)
{
    if (m_mode == NotPicking || m_frame.isNull())
        return;
    // The test uses the rounded position while the mapping below uses the exact one, so the two
    // can disagree by up to half a unit at the edges.
    if (!insideActiveArea(scenePosition)) {
        if (m_stateMachine)
            m_stateMachine->post(StateMachine::cancelTaskEvent);
        return;
    }
    const double u = (scenePosition.x() - m_activeAreaRect.x()) / m_activeAreaRect.width();
    const double v = (scenePosition.y() - m_activeAreaRect.y()) / m_activeAreaRect.height();
    // Keeps the pixel index within the frame. With the area starting at x = 0, a click at -0.4
    // rounds to 0 and passes the test above, but u is negative; such a click is dropped and
    // picking goes on. The negated form also rejects NaN.
    if (!(u >= 0.0 && u < 1.0 && v >= 0.0 && v < 1.0))
        return;
    // A click halfway across a frame 1920 pixels wide gives u = 0.5 and x = 960; u below 1 keeps x
    // at 1919 or less.
    const int x = int(m_frame.width() * u);
    const int y = int(m_frame.height() * v);
    // Forces the alpha byte to 255, whatever the frame's format stores there.
    const QColor colour = QColor::fromRgb(m_frame.pixel(x, y) | 0xFF000000u);
    if (m_presetEditor) {
        if (m_mode == PickingSource)
            m_presetEditor->setColourReplaceSource(colour);
        else
            m_presetEditor->setColourReplaceTarget(colour);
    }
    if (m_stateMachine)
        m_stateMachine->post(StateMachine::cancelTaskEvent);
}

bool VideoFrameEyeDropper::filterEvent(QObject *, QEvent *event)
{
    if (m_mode == NotPicking || !event)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Modifier keys alone pass through and leave the picking running; any other key press ends
        // it and is consumed.
        if (key == Qt::Key_Shift || key == Qt::Key_Control)
            return false;
        if (m_stateMachine)
            m_stateMachine->post(StateMachine::cancelTaskEvent);
        return true;
    }
    if (event->type() == QEvent::GraphicsSceneMousePress) {
        // A press inside goes on to its receiver, so that pick can read the pixel; one outside is
        // consumed here and cancels.
        if (insideActiveArea(static_cast<QGraphicsSceneMouseEvent *>(event)->scenePos()))
            return false;
        if (m_stateMachine)
            m_stateMachine->post(StateMachine::cancelTaskEvent);
        return true;
    }
    return false;
}
