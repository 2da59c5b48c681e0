/*
 * Keeps a cached copy of the scaler's state and answers reads from it. News arrives on two paths,
 * the archive's change handlers and the preset editor's changed signal, and is compared with the
 * cached members before anything is emitted. Edits go the other way: setValue checks them, stores
 * them in the cache and passes them to the editor, while the scaling switch runs a command.
 * isScalerBlocked gates values, edits, flags and actions alike, so a change of the low-latency
 * state, the preset's switch or the input signal has to be followed by updateActions.
 */
#include "property_models/ScalerPropertyModel.h"

#include "appengine/actions/ContextMenuActions.h"
#include "appengine/tools/PresetEditor.h"
#include "appengine/tools/PresetTool.h"
#include "commands/CommandExecutor.h"
#include "platform_definitions/PlatformDefinition.h"
#include "vortan_widgets/ToggleControlAction.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <QAction>

#include <limits>

namespace {

// The low-latency restriction that takes the scaler away.
constexpr quint64 ScalerRestriction = PlatformFeature::SourceScaling;
// The highest stored viewport coordinate and size (16 bits each).
constexpr int ViewportLimit = 0xFFFF;
// setValue takes the codes 0 and 1 and refuses anything above.
constexpr quint32 LastInterpolationMode = 1;

void registerScalerTypes()
{
    // The local static runs the registration on the first call only, however many models are
    // created.
    static const bool registered = [] {
        qRegisterMetaType<ScalingInterpolationMode>("ScalingInterpolationMode");
        return true;
    }();
    Q_UNUSED(registered);
}

// The value as an int; false for another type or a fraction.
bool readInt(const QVariant &value, int &number)
{
    bool ok = false;
    // number is written even when the conversion fails, so callers test the result before they use
    // it.
    number = value.toInt(&ok);
    return ok;
}

// Reads through a signed 64-bit integer so that a negative value is recognised and refused instead
// of wrapping: -1 gives false, not 4294967295. number is written only on success.
bool readUnsigned(const QVariant &value, quint32 highest, quint32 &number)
{
    bool ok = false;
    const qlonglong read = value.toLongLong(&ok);
    if (!ok || read < 0 || read > qlonglong(highest))
        return false;
    number = quint32(read);
    return true;
}

} // namespace

ScalerPropertyModel::ScalerPropertyModel(const PlatformDefinition *definition, PresetEditor *editor, QObject *parent)
    : ScalerModelRole(parent),
      m_toggle(new ToggleControlAction(ToggleControlAction::SlideSwitch, this)),
      m_editor(editor)
{
    registerScalerTypes();
    // Without a definition the members keep their false defaults. m_scalerPresent is set nowhere
    // else, so such a model can never become blocked.
    if (definition) {
        m_viewportSupported = (definition->features & PlatformFeature::ViewportEditing) != 0;
        m_scalerPresent = (definition->features & PlatformFeature::SourceScaling) != 0;
        m_scalerDisabledByLowLatency = (definition->lowLatencyRestrictions & ScalerRestriction) != 0;
        m_interpolationSupported = (definition->features & PlatformFeature::InterpolationMode) != 0;
        m_lowLatencyMessage = definition->message(PlatformMessage::ScalerLowLatency);
    }
    m_toggle->setObjectName(QStringLiteral("scalingToggle"));
    // QAction emits toggled for setChecked in code as well as for a click, so state that is merely
    // being followed has to be set with the signals blocked, as updateActions does.
    connect(m_toggle, &QAction::toggled, this, &ScalerPropertyModel::onToggled);
    retranslate();
    // This action is obtained from PresetTool, not created here, and its visibility is set on the
    // action itself, so it shows wherever the action is used.
    if (QAction *reset = PresetTool::resetViewportAction())
        reset->setVisible(m_viewportSupported);
    if (QAction *snap = PresetTool::snapToInputAction())
        snap->setVisible(true);
    resetInput();
}

ScalerPropertyModel::~ScalerPropertyModel() = default;

QString ScalerPropertyModel::title() const
{
    return tr("Scaler");
}

// Answers from the cached members alone and asks neither the editor nor the archive. An id without
// a case gives an invalid QVariant.
QVariant ScalerPropertyModel::value(int property) const
{
    switch (property) {
    case CanvasSize:
        return m_canvasSize;
    case InputResolution:
        // m_inputResolution may still hold a size while the signal is gone, so the signal decides
        // whether it is handed out.
        return m_inputHasSignal ? QVariant(m_inputResolution) : QVariant();
    case InputResolutionText:
        return m_inputResolutionText;
    case ScalingEnabled:
        // Blocking only masks the preset's setting. With scaling on in the preset this reads false
        // while blocked and true again afterwards, without the preset having changed.
        return m_presetScalingEnabled && !isScalerBlocked();
    case Viewport:
        return m_viewport;
    case ViewportX:
        return m_viewport.left();
    case ViewportY:
        return m_viewport.top();
    case ViewportWidth:
        return m_viewport.width();
    case ViewportHeight:
        return m_viewport.height();
    case ZoomMode:
        return uint(m_zoomMode);
    case ActiveArea:
        return m_activeArea;
    case ActiveAreaX:
        return m_activeArea.left();
    case ActiveAreaY:
        return m_activeArea.top();
    case ActiveAreaWidth:
        return m_activeArea.width();
    case ActiveAreaHeight:
        return m_activeArea.height();
    case ActiveAreaAspectRatio:
        return uint(m_aspectRatioLock);
    case LowLatencyMessage:
        return m_lowLatencyMessage;
    case InterpolationMode:
        return QVariant::fromValue<ScalingInterpolationMode>(m_interpolationMode);
    default:
        return QVariant();
    }
}

bool ScalerPropertyModel::setValue(int property, const QVariant &value)
{
    // The editable ids hand their value to the editor; the others, and every edit while the scaler
    // is blocked or without an editor, are refused.
    if (!m_editor || isScalerBlocked())
        return false;
    int number = 0;
    quint32 code = 0;
    switch (property) {
    case ViewportX:
    case ViewportY:
        if (!readInt(value, number) || number < 0 || number > ViewportLimit)
            return false;
        return setViewportEdge(property, number);
    case ViewportWidth:
    case ViewportHeight:
        // A size starts at 1 where a coordinate may be 0: with left 100, a width of 0 would put
        // the right edge at 99, before the left one.
        if (!readInt(value, number) || number < 1 || number > ViewportLimit)
            return false;
        return setViewportEdge(property, number);
    case ZoomMode:
        if (!readUnsigned(value, LastZoomMode, code))
            return false;
        // The member is set before the editor is called, so value already answers with the new
        // code while that call runs.
        m_zoomMode = code;
        m_editor->setInputViewportMode(code);
        return true;
    case ActiveArea:
        // The type must match exactly. The area is edited only as a whole rectangle; its X, Y,
        // width and height ids end in the default branch and are refused.
        if (value.userType() != QMetaType::QRect)
            return false;
        return setActiveArea(value.toRect());
    case ActiveAreaAspectRatio:
        if (!readUnsigned(value, LastAspectRatioLock, code))
            return false;
        m_aspectRatioLock = code;
        m_editor->setAspectRatioLock(AspectRatioLock(code));
        return true;
    case InterpolationMode:
        if (!readUnsigned(value, LastInterpolationMode, code))
            return false;
        m_interpolationMode = code;
        m_editor->setScalerMode(code);
        return true;
    default:
        return false;
    }
}

// Moves one edge of the cached viewport and passes the whole rectangle on with the mask of that
// edge. property must be one of the four ids setValue sends here, since any other would be treated
// as the height.
bool ScalerPropertyModel::setViewportEdge(int property, int number)
{
    int edge = 0;
    switch (property) {
    case ViewportX:
        // setLeft leaves the right edge where it is, so the width changes too: from left 0 and
        // right 1919, an X of 100 gives a width of 1820. setTop does the same with the height.
        m_viewport.setLeft(number);
        edge = LeftEdge;
        break;
    case ViewportY:
        m_viewport.setTop(number);
        edge = TopEdge;
        break;
    case ViewportWidth:
        // QRect counts the right edge as part of the rectangle, hence the -1: left 100 and width
        // 1920 give right 2019.
        m_viewport.setRight(m_viewport.left() + number - 1);
        edge = RightEdge;
        break;
    default:
        m_viewport.setBottom(m_viewport.top() + number - 1);
        edge = BottomEdge;
        break;
    }
    // The new values come back through the editor's changed signal.
    m_editor->setInputViewport(m_viewport, unsigned(edge));
    return true;
}

// Tells the editor which edges differ from the cached area. Shifting an area from left 0, right
// 1919 to left 100, right 2019 at the same height changes two edges, so the mask is 2 | 8 = 10.
bool ScalerPropertyModel::setActiveArea(const QRect &area)
{
    // Refuses a rectangle whose right or bottom edge lies before its left or top one, which
    // includes a default QRect.
    if (!area.isValid())
        return false;
    int mask = 0;
    if (area.left() != m_activeArea.left())
        mask |= LeftEdge;
    if (area.top() != m_activeArea.top())
        mask |= TopEdge;
    if (area.right() != m_activeArea.right())
        mask |= RightEdge;
    if (area.bottom() != m_activeArea.bottom())
        mask |= BottomEdge;
    // The mask has to be complete before this assignment. Afterwards every edge would compare
    // equal, the mask would be 0 and each edit would free the aspect ratio.
    m_activeArea = area;
    m_editor->setActiveArea(area, unsigned(mask));
    // Setting the same rectangle again is the user's way of freeing its aspect ratio.
    if (mask == 0)
        m_editor->setAspectRatioLock(AspectRatioLock::Free);
    emitValueChanged(ActiveArea);
    return true;
}

// Blocking takes Enabled away but leaves Visible, so most properties stay on show greyed out. The
// cases below are those that depart from this.
AbstractPropertyModel::Flags ScalerPropertyModel::flags(int property) const
{
    const bool blocked = isScalerBlocked();
    const Flags normal = blocked ? Flags(Visible) : Flags(Enabled | Visible);
    switch (property) {
    case Viewport:
        if (m_viewportSupported)
            return normal;
        // Without platform support the viewport is never visible: it has Enabled alone, or no flag
        // at all while blocked. InterpolationMode follows the same pattern.
        return blocked ? Flags() : Flags(Enabled);
    case LowLatencyMessage:
        // The reverse of the other properties: the message becomes visible exactly when the scaler
        // is blocked, to explain why.
        return blocked ? Flags(Visible) : Flags(Enabled);
    case InterpolationMode:
        if (m_interpolationSupported)
            return normal;
        return blocked ? Flags() : Flags(Enabled);
    default:
        return normal;
    }
}

// Only the scaling switch belongs to this model. The other actions are looked up on each call, and
// an unknown number gives null.
QAction *ScalerPropertyModel::action(int number)
{
    switch (number) {
    case ScalingToggle:
        return m_toggle;
    case ResetViewport:
        return PresetTool::resetViewportAction();
    case SnapToSelection:
        return ContextMenuActions::action(ContextMenuActions::SnapActiveAreaToSelection);
    case SnapToCanvas:
        return PresetTool::snapToCanvasAction();
    case SnapToInput:
        return PresetTool::snapToInputAction();
    default:
        return nullptr;
    }
}

void ScalerPropertyModel::retranslate()
{
    // The text is stored already translated, so it has to be replaced when the language changes.
    // With a signal it holds the input's resolution text and is left alone.
    if (!m_inputHasSignal)
        m_inputResolutionText = tr("No signal");
    m_toggle->setText(tr("Enable"));
    m_toggle->setToolTip(tr("Enable Scaling"));
}

// Passes the current objects through the same handlers that later changes use, so loading and
// following share one path. Those handlers read only newObject, which is why the other arguments
// can be plain zeros.
void ScalerPropertyModel::attach()
{
    const Archive::ConstObjectPtr canvas = Archive::getObject(canvasPropertiesRef);
    canvasPropertiesChanged(Archive::ObjectChangeSignal(0, 0, 0, canvas, {}));
    const Archive::ConstObjectPtr preset = Archive::getObject(editPresetRef);
    activePresetChanged(Archive::ObjectChangeSignal(0, 0, 0, preset, {}));
    const Archive::ConstObjectPtr video = Archive::getObject(videoPropertiesRef);
    videoPropertiesChanged(Archive::ObjectChangeSignal(0, 0, 0, video, {}));
    refreshFromEditor();
    // refresh also calls attach, so this may run repeatedly. Without the check each run would add
    // a connection, and one change would then refresh several times.
    if (m_editor && !m_editorConnection)
        m_editorConnection = connect(m_editor, &PresetEditor::changed, this, [this](PresetEditor::ChangeFlags flags) {
            // A change is followed only if it carries one of the two lowest flag bits: flags of 4
            // are ignored, flags of 5 are not.
            if (flags & 0x3)
                refreshFromEditor();
        });
}

void ScalerPropertyModel::detach()
{
    disconnect(m_editorConnection);
    m_editorConnection = {};
    resetInput();
}

// A missing object or an unchanged resolution is ignored, and the last known canvas size stays.
void ScalerPropertyModel::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *canvas = change.newObject.as<CanvasProperties>();
    if (canvas && canvas->capacity.resolution != m_canvasSize) {
        m_canvasSize = canvas->capacity.resolution;
        emitValueChanged(CanvasSize);
    }
}

void ScalerPropertyModel::activePresetChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *preset = change.newObject.as<Preset>();
    if (!preset)
        return;
    // A preset without an active area part counts as scaling switched off.
    const bool enabled = preset->activeAreaPreset && preset->activeAreaPreset->flag;
    if (enabled != m_presetScalingEnabled) {
        m_presetScalingEnabled = enabled;
        updateActions();
        emitValueChanged(ScalingEnabled);
    }
}

void ScalerPropertyModel::videoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *video = change.newObject.as<VideoProperties>();
    if (!video)
        return;
    const bool lowLatency = video->lowLatencyEnabled || video->lowLatencyRequired;
    if (lowLatency == m_lowLatency)
        return;
    // Stored before the calls below because updateActions, and listeners that ask for values or
    // flags in response, reach m_lowLatency through isScalerBlocked.
    m_lowLatency = lowLatency;
    updateActions();
    emitValueChanged(ScalingEnabled);
    for (int property : {Viewport, ZoomMode, ActiveAreaAspectRatio, ActiveArea, LowLatencyMessage})
        emitFlagsChanged(property);
}

// Only the input the editor is on matters here. A switch to another input is noticed in
// refreshFromEditor, which then looks up that input's state itself.
void ScalerPropertyModel::videoInputsChanged(const Archive::ArrayChangeSignal &change)
{
    if (!change.changes)
        return;
    for (const Archive::ArrayObjectChange &object : *change.changes) {
        const auto *state = object.newObject.as<VideoInputState>();
        if (state && state->key == m_currentInput) {
            applyInputState(*state);
            return;
        }
    }
}

// Leaves m_presetScalingEnabled alone; that member is written only by activePresetChanged, so it
// follows the stored preset and not the click.
void ScalerPropertyModel::onToggled(bool checked)
{
    std::unique_ptr<ArchiveCommand> command = std::make_unique<SetScalerEnabledCommand>(checked);
    executeCommand(command);
}

// Compares each of the editor's settings with its cached member and stores the new one before
// emitting, so a listener that calls value in response gets the new state.
void ScalerPropertyModel::refreshFromEditor()
{
    if (!m_editor)
        return;
    if (m_editor->currentInput() != m_currentInput) {
        m_currentInput = m_editor->currentInput();
        // An input without a state has no signal: the previous input's resolution must not stay.
        VideoInputState found;
        found.key = m_currentInput;
        // The stored states are searched only when the current input changes; later changes of the
        // same input arrive through videoInputsChanged.
        Archive::ConstArrayIterator states = Archive::ConstArrayIterator::committed(VIDEO_INPUT_ARRAY_ID);
        while (states.next()) {
            const auto *state = states.object().as<VideoInputState>();
            if (state && state->key == m_currentInput) {
                found = *state;
                break;
            }
        }
        applyInputState(found);
    }
    const QRect viewport = m_editor->currentInputViewport();
    if (viewport != m_viewport) {
        m_viewport = viewport;
        // The four numbers are derived from the one rectangle, so all are reported together even
        // if a single edge moved.
        for (int property : {Viewport, ViewportX, ViewportY, ViewportWidth, ViewportHeight})
            emitValueChanged(property);
    }
    const quint32 zoomMode = m_editor->currentInputViewportMode();
    // m_zoomMode and m_aspectRatioLock start at 0xFFFFFFFF, outside their range of 0 to 3, so the
    // first refresh reports even a mode or lock of 0.
    if (zoomMode != m_zoomMode) {
        m_zoomMode = zoomMode;
        emitValueChanged(ZoomMode);
    }
    const quint32 lock = quint32(m_editor->aspectRatioLock());
    if (lock != m_aspectRatioLock) {
        m_aspectRatioLock = lock;
        emitValueChanged(ActiveAreaAspectRatio);
    }
    const QRect area = m_editor->activeArea();
    if (area != m_activeArea) {
        m_activeArea = area;
        for (int property : {ActiveArea, ActiveAreaX, ActiveAreaY, ActiveAreaWidth, ActiveAreaHeight})
            emitValueChanged(property);
    }
    const ScalingInterpolationMode mode = m_editor->scalerMode();
    if (mode != m_interpolationMode) {
        m_interpolationMode = mode;
        emitValueChanged(InterpolationMode);
    }
}

// Takes over signal and resolution and reports both properties if either changed. If an input at
// 1920x1080 loses its lock and keeps that size, the signal alone differs, which is enough to turn
// the text into "No signal".
void ScalerPropertyModel::applyInputState(const VideoInputState &state)
{
    bool changed = false;
    const bool signal = state.locked;
    if (signal != m_inputHasSignal) {
        // Set before updateActions, which reads it to enable the reset and snap-to-input actions.
        m_inputHasSignal = signal;
        updateActions();
        changed = true;
    }
    if (state.resolution != m_inputResolution) {
        m_inputResolution = state.resolution;
        changed = true;
    }
    if (!changed)
        return;
    // The text follows the signal too: a signal that returns at the resolution it had shows it.
    m_inputResolutionText = m_inputHasSignal ? state.resolutionText() : tr("No signal");
    emitValueChanged(InputResolution);
    emitValueChanged(InputResolutionText);
}

// Emits nothing and leaves the actions as they are. With the key back at its default, an editor
// that is on another input makes the next refreshFromEditor read that input's state afresh.
void ScalerPropertyModel::resetInput()
{
    m_currentInput = VideoInputKey();
    m_inputResolution = QSize(-1, -1);
    m_inputHasSignal = false;
    m_inputResolutionText = tr("No signal");
}

void ScalerPropertyModel::setSharedEnabled(QAction *action, bool enabled)
{
    if (action)
        action->setEnabled(enabled);
}

// Brings the switch and the shared actions in line with the cached state. It reads the members
// directly, so callers store their change first.
void ScalerPropertyModel::updateActions()
{
    const bool blocked = isScalerBlocked();
    {
        // Following the stored state must not run the switch's command.
        const QSignalBlocker blocker(m_toggle);
        m_toggle->setChecked(m_presetScalingEnabled && !blocked);
        m_toggle->setEnabled(!blocked);
    }
    const bool areaEditable = (flags(ActiveArea) & Enabled) != 0;
    setSharedEnabled(PresetTool::resetViewportAction(), m_inputHasSignal);
    setSharedEnabled(PresetTool::snapToCanvasAction(), areaEditable);
    // Snapping to the input needs a signal as well as an editable area, while snapping to the
    // canvas needs only the editable area.
    setSharedEnabled(PresetTool::snapToInputAction(), areaEditable && m_inputHasSignal);
}
