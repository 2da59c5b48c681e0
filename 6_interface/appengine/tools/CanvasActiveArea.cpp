/*
 * Works out the active area, the rectangle of the canvas that the video input is scaled into, and
 * snaps it to the selection, the input or the canvas. Change handlers and reload copy archive
 * state into members, and updateGeometry then derives three forms of the rectangle: whole pixels,
 * scene units (pixels times the canvas scale) and fractions of the canvas. geometryChanged goes
 * out from there when the scene rectangle really differs. Snapping runs the other way: it hands a
 * pixel rectangle to the preset editor, and the preset's change comes back through applyPreset.
 * snapAllowed gathers the conditions that the enabled state of the snap-to-selection action
 * depends on.
 */
#include "appengine/tools/CanvasActiveArea.h"

#include "appengine/actions/ContextMenuActions.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/tools/PresetEditor.h"
#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ArrayChange.h"
#include "archive/ArrayChangeSignal.h"
#include "archive/ConstArrayIterator.h"
#include "archive/ObjectChangeSignal.h"
#include "command_helpers/GeometryCache.h"
#include "live_control/LiveControlTracker.h"
#include "os/util/Bitvector.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoPipelineState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QAction>
#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// Back the static accessors, so that callers can reach the actions without an instance. The
// instance constructed last owns them.
QAction *activeAreaSnapToSelection = nullptr;
QAction *activeAreaSnap = nullptr;

// Bit 0x4 of the first feature word: the platform scales its input into an active area; of the
// second (the low-latency restrictions): low latency takes the active area away.
constexpr quint64 activeAreaFeature = PlatformFeature::SourceScaling;
constexpr quint64 activeAreaLowLatencyRestriction = 0x4;

// Relative comparison to about twelve digits. Because the tolerance scales with the smaller value,
// zero equals nothing but zero: 0 against 0.001 differs, while 0 against 0 holds as 0 <= 0.
bool activeAreaFuzzyEqual(double a, double b)
{
    return std::abs(a - b) * 1000000000000.0 <= std::min(std::abs(a), std::abs(b));
}

bool activeAreaSameRect(const QRectF &a, const QRectF &b)
{
    return activeAreaFuzzyEqual(a.x(), b.x()) && activeAreaFuzzyEqual(a.y(), b.y()) &&
        activeAreaFuzzyEqual(a.width(), b.width()) && activeAreaFuzzyEqual(a.height(), b.height());
}

// Turns an archive exception into an empty pointer, so callers need a single test for both an
// unreadable object and one of another type. In reload a failed read mostly leaves the member as
// it was.
Archive::ConstObjectPtr activeAreaCommitted(const Archive::ObjectRef &ref)
{
    try {
        return Archive::getObject(ref);
    } catch (const Archive::archive_exception &) {
        return Archive::ConstObjectPtr();
    }
}

// A preset without an active area gives the null QRect, whose right edge is -1, so the width
// arithmetic in updateGeometry comes out as 0.
QRect activeAreaOfPreset(const Preset &preset)
{
    return preset.activeAreaPreset ? preset.activeAreaPreset->area : QRect();
}

} // namespace

CanvasActiveArea::CanvasActiveArea(PresetEditor *presetEditor, QObject *parent)
    : QObject(parent), m_presetEditor(presetEditor)
{
    m_snapToSelection = new QAction(this);
    m_snapToSelection->setIcon(iconFromFiles({QStringLiteral(":/icons/scaler_reset_to_fixtures_16x16.png")}));
    connect(m_snapToSelection, &QAction::triggered, this, &CanvasActiveArea::snapToSelection);
    m_snap = new QAction(this);
    m_snap->setIcon(iconFromFiles({QStringLiteral(":/icons/scaler_snap_active_area_16x16.png")}));
    m_snap->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    m_snap->setShortcutContext(Qt::WindowShortcut);
    connect(m_snap, &QAction::triggered, this, &CanvasActiveArea::snapIntelligently);
    activeAreaSnapToSelection = m_snapToSelection;
    activeAreaSnap = m_snap;
    // The canvas's context menus list both; the canvas view and the scaler's panel take them
    // from there.
    ContextMenuActions::registerAction(ContextMenuActions::SnapActiveArea, m_snap);
    ContextMenuActions::registerAction(ContextMenuActions::SnapActiveAreaToSelection, m_snapToSelection);
    retranslate();
    updateSnapActionEnabled();
}

CanvasActiveArea::~CanvasActiveArea()
{
    // The callbacks registered in setControlled capture this, so they must be gone before the
    // object is.
    LiveControlTracker::instance().unsubscribe(this);
    // Cleared only while they still point at this instance's actions; a newer instance may have
    // replaced them, and its pointers must survive.
    if (activeAreaSnapToSelection == m_snapToSelection)
        activeAreaSnapToSelection = nullptr;
    if (activeAreaSnap == m_snap)
        activeAreaSnap = nullptr;
}

QAction *CanvasActiveArea::snapToSelectionAction()
{
    return activeAreaSnapToSelection;
}

QAction *CanvasActiveArea::snapAction()
{
    return activeAreaSnap;
}

void CanvasActiveArea::retranslate()
{
    m_snapToSelection->setText(tr("Snap Active Area To Selection"));
    m_snapToSelection->setIconText(tr("Snap To Selection"));
    m_snapToSelection->setToolTip(tr("Snap active area to selection"));
    m_snapToSelection->setStatusTip(tr("Snap the active area to the selected fixtures or groups"));
    m_snap->setText(tr("Snap Active Area"));
    m_snap->setToolTip(tr("Snap active area intelligently"));
}

// A null definition leaves both flags false, which makes snapAllowed false. The allowed state is
// taken before and after the change so that the action is refreshed only when it flips, a pattern
// the other setters repeat.
void CanvasActiveArea::setPlatform(const std::shared_ptr<const PlatformDefinition> &definition, bool)
{
    const bool allowedBefore = snapAllowed();
    m_platformHasActiveArea = definition && (definition->features & activeAreaFeature) != 0;
    m_platformNoActiveAreaInLowLatency =
        definition && (definition->lowLatencyRestrictions & activeAreaLowLatencyRestriction) != 0;
    if (allowedBefore != snapAllowed())
        updateSnapActionEnabled();
}

// Kept as a plain QObject; snapToSelection casts it to ActiveAreaSceneConstrainer and does nothing
// when the cast fails.
void CanvasActiveArea::setConstrainer(QObject *constrainer)
{
    m_constrainer = constrainer;
}

// Rebuilds the state from the committed archive. Some steps recompute the geometry on their own
// while later members still hold old values, so geometryChanged can be emitted on the way; the
// updateGeometry call at the end settles the result for all of them.
void CanvasActiveArea::reload()
{
    if (const auto *canvas = activeAreaCommitted(canvasPropertiesRef).as<CanvasProperties>())
        applyCanvasProperties(*canvas);
    if (const auto *video = activeAreaCommitted(videoPropertiesRef).as<VideoProperties>())
        m_lowLatency = video->lowLatencyEnabled || video->lowLatencyRequired;
    if (const auto *mode = activeAreaCommitted(videoModeStateRef).as<VideoModeState>())
        m_fullCanvasMode = mode->overridePriority() != 0;
    if (const auto *preset = activeAreaCommitted(editPresetRef).as<Preset>()) {
        // Set before the rectangle, because setPresetRect may recompute the geometry at once and
        // that looks the input size up by this key.
        m_inputKey = preset->videoInput;
        setPresetRect(activeAreaOfPreset(*preset));
    }
    // Unlike the objects above, a missing profile does not keep the old state: it counts as live
    // control switched off.
    const auto *profile = activeAreaCommitted(liveControlProfileRef).as<LiveControlProfile>();
    m_liveControlEnabled = profile && profile->enabled;
    m_liveControlsActiveArea = LiveControlTracker::instance().isActiveAreaControlled();
    // The enabled flag has to be set by now, since setControlled stores a starting value only
    // while live control is on. Clearing first drops offsets of a previous project that no value
    // replaces.
    resetLiveValues();
    if (m_liveControlsActiveArea) {
        try {
            for (auto values = Archive::ConstArrayIterator::committed(LIVE_CONTROL_ARRAY_ID); values.next();) {
                if (const auto *value = values.object().as<LiveControlValue>())
                    setControlledValue(*value, values.id());
            }
        } catch (const Archive::archive_exception &) { }
    }
    try {
        // Whether a size changed is ignored here, as the geometry is recomputed below in any case.
        for (auto inputs = Archive::ConstArrayIterator::committed(VIDEO_INPUT_ARRAY_ID); inputs.next();) {
            if (const auto *input = inputs.object().as<VideoInputState>())
                updateInputSize(*input);
        }
    } catch (const Archive::archive_exception &) { }
    if (const auto *pipeline = activeAreaCommitted(videoPipelineStateRef).as<VideoPipelineState>())
        applyPipelineRect(pipeline->area);
    updateGeometry();
    updateSnapActionEnabled();
}

// Forgets the project's rectangles and input sizes without emitting anything; m_geometry keeps its
// last value until updateGeometry next runs.
void CanvasActiveArea::projectClosed()
{
    m_inputSizes.clear();
    m_presetRect = QRect();
    m_effectiveRect = QRect();
}

void CanvasActiveArea::onCanvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    if (const auto *canvas = change.newObject.as<CanvasProperties>())
        applyCanvasProperties(*canvas);
}

void CanvasActiveArea::onVideoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    if (const auto *video = change.newObject.as<VideoProperties>())
        applyVideoProperties(*video);
}

void CanvasActiveArea::onVideoModeStateChanged(const Archive::ObjectChangeSignal &change)
{
    if (const auto *mode = change.newObject.as<VideoModeState>())
        applyVideoModeState(*mode);
}

void CanvasActiveArea::onCurrentPresetChanged(const Archive::ObjectChangeSignal &change)
{
    if (const auto *preset = change.newObject.as<Preset>())
        applyPreset(change.oldObject.as<Preset>(), *preset);
}

void CanvasActiveArea::onVideoInputStatesChanged(const Archive::ArrayChangeSignal &change)
{
    if (!change.changes)
        return;
    std::vector<const VideoInputState *> states;
    // Entries whose new object is no VideoInputState are passed over, so the size last known for
    // such an input stays in the map.
    for (const Archive::ArrayObjectChange &entry : *change.changes) {
        if (const auto *state = entry.newObject.as<VideoInputState>())
            states.push_back(state);
    }
    onVideoInputStatesChanged(states);
}

void CanvasActiveArea::onVideoInputStatesChanged(const std::vector<const VideoInputState *> &states)
{
    bool current = false;
    for (const VideoInputState *state : states) {
        // updateInputSize must come before the key test: sizes of inputs not in use are recorded
        // too, so that a later switch to one of them in applyPreset finds its size. Only a changed
        // size of the current input calls for new geometry.
        if (state && updateInputSize(*state) && state->key == m_inputKey)
            current = true;
    }
    if (current)
        updateGeometry();
}

void CanvasActiveArea::onVideoPipelineStateChanged(const Archive::ObjectChangeSignal &change)
{
    if (const auto *pipeline = change.newObject.as<VideoPipelineState>())
        applyPipelineRect(pipeline->area);
}

// The signal carries the profile alone, so the control values are read from the archive here to
// give the offsets their starting values. If reading fails midway, the values gathered so far are
// still applied.
void CanvasActiveArea::onLiveControlProfileChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *profile = change.newObject.as<LiveControlProfile>();
    if (!profile)
        return;
    std::vector<std::pair<quint32, const LiveControlValue *>> values;
    // Keeps the object handles until the call below returns, because values holds bare pointers to
    // what they refer to.
    std::vector<Archive::ConstObjectPtr> holders;
    try {
        for (auto committed = Archive::ConstArrayIterator::committed(LIVE_CONTROL_ARRAY_ID); committed.next();) {
            holders.push_back(committed.object());
            if (const auto *value = holders.back().as<LiveControlValue>())
                values.emplace_back(committed.id(), value);
        }
    } catch (const Archive::archive_exception &) { }
    applyLiveControlProfile(profile->enabled, values);
}

void CanvasActiveArea::onSelectionChanged()
{
    updateSnapActionEnabled();
}

void CanvasActiveArea::applyCanvasProperties(const CanvasProperties &canvas)
{
    // Scene units per canvas pixel. Without interpolation one pixel is one unit.
    const double scale = canvas.interpolated ? canvas.pixelPitch : 1.0;
    const QSize size = canvas.capacity.resolution;
    if (scale == m_canvasScale && size == m_canvasSize)
        return;
    m_canvasScale = scale;
    m_canvasSize = size;
    // An empty rectangle marks the fractions as stale. The scene rectangle may stay the same while
    // the canvas grows: an area 960 wide is 0.5 of a 1920 canvas but 0.25 of a 3840 one.
    // updateGeometry sees the mark and recomputes the fractions even when it has nothing to emit.
    m_normalised = QRectF(0, 0, 0, 0);
    // Comes before updateGeometry so that listeners of geometryChanged already find the pipeline
    // rectangle in the new scale.
    updatePipelineGeometry();
    updateGeometry();
}

void CanvasActiveArea::applyVideoProperties(const VideoProperties &properties)
{
    const bool lowLatency = properties.lowLatencyEnabled || properties.lowLatencyRequired;
    if (lowLatency == m_lowLatency)
        return;
    const bool allowedBefore = snapAllowed();
    m_lowLatency = lowLatency;
    updateGeometry();
    if (allowedBefore != snapAllowed())
        updateSnapActionEnabled();
}

void CanvasActiveArea::applyVideoModeState(const VideoModeState &state)
{
    // A non-zero priority counts as full canvas. It affects the result only where the active area
    // is unavailable, since updateGeometry tests that first.
    const bool fullCanvas = state.overridePriority() != 0;
    if (fullCanvas == m_fullCanvasMode)
        return;
    m_fullCanvasMode = fullCanvas;
    updateGeometry();
}

// The preset rectangle and the input key feed different branches of updateGeometry, so each is
// compared and recomputed separately. With no previous preset, the rectangle is handed on and
// setPresetRect decides whether it changed.
void CanvasActiveArea::applyPreset(const Preset *previous, const Preset &preset)
{
    const QRect rect = activeAreaOfPreset(preset);
    if (!previous || activeAreaOfPreset(*previous) != rect)
        setPresetRect(rect);
    if (!(preset.videoInput == m_inputKey)) {
        m_inputKey = preset.videoInput;
        updateGeometry();
    }
}

void CanvasActiveArea::applyPipelineRect(const QRect &rect)
{
    if (rect == m_pipelineRect)
        return;
    m_pipelineRect = rect;
    updatePipelineGeometry();
}

void CanvasActiveArea::updatePipelineGeometry()
{
    const double s = m_canvasScale;
    const QRect &rect = m_pipelineRect;
    // QRect's right and bottom are inclusive, hence the + 1: left 10 and right 109 at scale 2 give
    // x 20 and width 200. Converting to double before subtracting avoids integer overflow at
    // extreme coordinates.
    m_pipelineGeometry = QRectF(rect.left() * s, rect.top() * s, (double(rect.right()) - rect.left() + 1) * s,
                                (double(rect.bottom()) - rect.top() + 1) * s);
}

void CanvasActiveArea::applyLiveControlProfile(bool enabled,
                                               const std::vector<std::pair<quint32, const LiveControlValue *>> &values)
{
    const bool allowedBefore = snapAllowed();
    // Must be set before the loop, because setControlled writes a starting value only while live
    // control is enabled.
    m_liveControlEnabled = enabled;
    m_liveControlsActiveArea = LiveControlTracker::instance().isActiveAreaControlled();
    if (m_liveControlsActiveArea) {
        for (const auto &[slot, value] : values) {
            if (value)
                setControlledValue(*value, slot);
        }
    } else {
        // With the active area no longer controlled, old offsets must not keep shifting the preset
        // rectangle.
        resetLiveValues();
    }
    updateGeometry();
    if (allowedBefore != snapAllowed())
        updateSnapActionEnabled();
}

void CanvasActiveArea::setControlledValue(const LiveControlValue &value, quint32 slot)
{
    constexpr quint8 globalTarget = 0;
    // Takes values for target 0 whose code is one of the active area's properties. The range test
    // needs LiveTop and LiveHeight to be the lowest and highest of the four codes.
    if (value.target == globalTarget && value.code >= LiveTop && value.code <= LiveHeight)
        setControlled(value.code, value.value, slot);
}

void CanvasActiveArea::setControlled(int property, double value, unsigned valueSlot)
{
    // Subscribes even while live control is off, so later values still reach setLiveValue. The
    // starting value is stored directly, without new geometry; both callers recompute once after
    // their loop.
    LiveControlTracker::instance().subscribe(this, valueSlot,
                                             [this, property](double v) { setLiveValue(property, v); });
    if (m_liveControlEnabled && value != NoLiveValue) {
        if (double *field = liveField(property))
            *field = value;
    }
}

void CanvasActiveArea::setLiveValue(int property, double value)
{
    double *field = liveField(property);
    if (!field)
        return;
    *field = value;
    // The value is stored even while live control is off, but it has no effect on the geometry
    // until the profile is enabled.
    if (m_liveControlEnabled)
        updateGeometry();
}

double *CanvasActiveArea::liveField(int property)
{
    switch (property) {
    case LiveTop:
        return &m_liveTop;
    case LiveLeft:
        return &m_liveLeft;
    case LiveWidth:
        return &m_liveWidth;
    case LiveHeight:
        return &m_liveHeight;
    default:
        return nullptr;
    }
}

// NoLiveValue means "no offset", which differs from an offset of 0 only in that updateGeometry
// skips the field.
void CanvasActiveArea::resetLiveValues()
{
    m_liveTop = m_liveLeft = m_liveWidth = m_liveHeight = NoLiveValue;
}

void CanvasActiveArea::setPresetRect(const QRect &rect)
{
    if (rect == m_presetRect)
        return;
    m_presetRect = rect;
    updateGeometry();
}

// Returns true when the size is new or different, which is what tells the caller whether geometry
// may be out of date.
bool CanvasActiveArea::updateInputSize(const VideoInputState &state)
{
    const auto found = m_inputSizes.find(state.key);
    if (found != m_inputSizes.end() && found->second == state.resolution)
        return false;
    m_inputSizes[state.key] = state.resolution;
    return true;
}

// Live control blocks snapping only when it is both enabled and mapped to the active area, and low
// latency only on platforms whose restriction bit is set.
bool CanvasActiveArea::snapAllowed() const
{
    return m_platformHasActiveArea && !(m_liveControlEnabled && m_liveControlsActiveArea) &&
        !(m_lowLatency && m_platformNoActiveAreaInLowLatency);
}

// Chooses one of three sources: the preset rectangle with live offsets where the platform offers
// an active area, else the full canvas, else the current input's size at the origin. x, y, w and h
// keep fractions of a pixel for the scene rectangle, while pixels holds the whole-pixel result.
void CanvasActiveArea::updateGeometry()
{
    const double canvasWidth = m_canvasSize.width();
    const double canvasHeight = m_canvasSize.height();
    const double s = m_canvasScale;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    QRect pixels;
    if (m_platformHasActiveArea && !(m_lowLatency && m_platformNoActiveAreaInLowLatency)) {
        int x1 = m_presetRect.left();
        int y1 = m_presetRect.top();
        x = x1;
        y = y1;
        // Widened to 64 bits because right minus left plus one can exceed int for extreme
        // rectangles.
        qint64 width = qint64(m_presetRect.right()) - m_presetRect.left() + 1;
        qint64 height = qint64(m_presetRect.bottom()) - m_presetRect.top() + 1;
        w = double(width);
        h = double(height);
        if (m_liveControlEnabled) {
            // Live values are offsets added to the preset, not absolute positions. Preset left 100
            // with a live left of 10.5 gives x = 110.5 for the scene and x1 = 110 for the pixels.
            // The position is not clamped, so the area may reach past the canvas.
            if (m_liveLeft != NoLiveValue) {
                x += m_liveLeft;
                x1 = int(x);
            }
            if (m_liveTop != NoLiveValue) {
                y += m_liveTop;
                y1 = int(y);
            }
            if (m_liveWidth != NoLiveValue)
                w += m_liveWidth;
            if (m_liveHeight != NoLiveValue)
                h += m_liveHeight;
            // A controlled size stays between one pixel and the canvas.
            w = std::min(canvasWidth, w);
            h = std::min(canvasHeight, h);
            // The lower bound comes after the upper one, so the size is 1 even while the canvas
            // size is still 0. For example, a width of 800 plus a live 1500 is 2300, cut to 1920
            // on a 1920 canvas; with x1 = 110 the pixels then run from 110 to 2029.
            if (!(w > 1))
                w = 1;
            if (!(h > 1))
                h = 1;
            width = qint64(w);
            height = qint64(h);
        }
        pixels.setCoords(x1, y1, int(x1 + width - 1), int(y1 + height - 1));
    } else if (m_fullCanvasMode) {
        w = canvasWidth;
        h = canvasHeight;
        pixels.setCoords(0, 0, m_canvasSize.width() - 1, m_canvasSize.height() - 1);
    } else {
        // An unknown input or an empty size leaves the scene rectangle at zero and pixels as the
        // null QRect.
        const auto found = m_inputSizes.find(m_inputKey);
        if (found != m_inputSizes.end() && found->second.width() > 0 && found->second.height() > 0) {
            w = found->second.width();
            h = found->second.height();
            pixels.setCoords(0, 0, found->second.width() - 1, found->second.height() - 1);
        }
    }
    // Assigned before the early return, because projectClosed empties this rectangle while
    // m_geometry stays, and an unchanged scene rectangle must still restore it.
    m_effectiveRect = pixels;
    const QRectF previous = m_geometry;
    const QRectF next(x * s, y * s, w * s, h * s);
    if (activeAreaSameRect(previous, next)) {
        // Zero fractions are the mark left by applyCanvasProperties, or the result of an earlier
        // pass without a canvas size.
        if (m_normalised.width() == 0 && m_normalised.height() == 0)
            updateNormalised();
        return;
    }
    m_geometry = next;
    // Updated before the signal, so that listeners read fractions that match the new rectangle.
    updateNormalised();
    emit geometryChanged(previous, next);
}

// Both sides are in scene units, so the scale cancels out: at scale 2 an area starting at pixel
// 480 of 1920 gives 960 / 3840 = 0.25.
void CanvasActiveArea::updateNormalised()
{
    const double width = m_canvasSize.width() * m_canvasScale;
    const double height = m_canvasSize.height() * m_canvasScale;
    // Without a canvas size there are no fractions to give.
    if (!(width > 0) || !(height > 0)) {
        m_normalised = QRectF(0, 0, 0, 0);
        return;
    }
    m_normalised = QRectF(m_geometry.x() / width, m_geometry.y() / height, m_geometry.width() / width,
                          m_geometry.height() / height);
}

void CanvasActiveArea::updateSnapActionEnabled()
{
    const ZentavoSelectionManager *selection = ZentavoSelectionManager::instance();
    // Without a selection manager the kind is NoKind, which disables snapping to the selection.
    const qint32 kind = selection ? selection->currentKind() : ZentavoSelectionManager::NoKind;
    const bool selectionFits = kind == qint32(ZentavoSelectionManager::Fixtures) ||
        kind == qint32(ZentavoSelectionManager::Groups) || kind == qint32(ZentavoSelectionManager::Panels);
    m_snapToSelection->setEnabled(snapAllowed() && selectionFits);
    // Stays enabled without a selection, because snapIntelligently can fall back to the input or
    // the canvas.
    m_snap->setEnabled(true);
}

// Takes the bounding rectangle of the selection in scene units, lets the constrainer adjust it,
// centres it on the selection again and passes it to the preset editor in pixels. m_presetRect is
// not written here; it follows through applyPreset.
void CanvasActiveArea::snapToSelection()
{
    const ZentavoSelectionManager *selection = ZentavoSelectionManager::instance();
    auto *constrainer = dynamic_cast<ActiveAreaSceneConstrainer *>(m_constrainer.data());
    if (!selection || !constrainer || !m_presetEditor)
        return;
    const qint32 kind = selection->currentKind();
    QRectF rect;
    if (kind == qint32(ZentavoSelectionManager::Groups)) {
        for (const quint32 id : selection->selection(ZentavoSelectionManager::Groups)) {
            const Archive::ConstObjectPtr held = activeAreaCommitted(
                Archive::ObjectRef(Archive::CURRENT_DATABASE, GROUP_ARRAY_ID, Archive::ObjectId(id)));
            // The union starts from a null rectangle, which QRectF leaves out of the result, so
            // the origin is not pulled in. A group that cannot be read is skipped.
            if (const auto *group = held.as<Group>())
                rect |= GeometryCache::instance().fixturesBoundingRect(group->fixtureBitset(), true);
        }
    } else if (kind == qint32(ZentavoSelectionManager::Fixtures) || kind == qint32(ZentavoSelectionManager::Panels)) {
        // A panel selection is also measured through the manager's list of selected fixtures.
        rect = GeometryCache::instance().fixturesBoundingRect(selection->selection(ZentavoSelectionManager::Fixtures),
                                                              true);
    } else {
        return;
    }
    // Ends here for an empty selection, and for one without width or height, which would leave the
    // ratio below without meaning.
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return;
    double ratio = 1.0;
    if (m_presetEditor->aspectRatioLock() == AspectRatioLock::FourByThree)
        ratio = 4.0 / 3.0;
    else if (m_presetEditor->aspectRatioLock() == AspectRatioLock::SixteenByNine)
        ratio = 16.0 / 9.0;
    QRectF constrained = rect;
    const double s = m_canvasScale;
    constrainer->setSceneScale(s);
    // The edge depends on how the selection compares with the locked ratio, or with 1.0 when
    // neither ratio is locked. Under a 16:9 lock a 400 by 200 selection has ratio 2, above 1.78,
    // and passes RightEdge; a 300 by 300 one passes BottomEdge. The scale has to be set
    // beforehand, as the rectangle is in scene units.
    constrainer->constrainScene(constrained,
                                rect.width() / rect.height() > ratio ? Vortan::RightEdge : Vortan::BottomEdge);
    // Constraining may change the size from one side, so the result is moved back over the middle
    // of the selection.
    constrained.moveCenter(rect.center());
    const double x = constrained.x();
    const double y = constrained.y();
    QRect pixels;
    // Adding half a unit of scale before the cut to int rounds to the nearest pixel for
    // coordinates from zero up. The far edge is rounded as an exclusive edge and then reduced by
    // one, because setCoords takes inclusive ones. At scale 2, x 21 and width 100 give 11 to 60,
    // which is 50 pixels.
    pixels.setCoords(int((x + s / 2) / s), int((y + s / 2) / s), int((x + constrained.width() + s / 2) / s) - 1,
                     int((y + constrained.height() + s / 2) / s) - 1);
    m_presetEditor->setActiveArea(pixels, 0);
}

// The order sets the priority: a locked input wins over a selection, and the canvas is the
// fallback when no fixture or group is selected.
void CanvasActiveArea::snapIntelligently()
{
    if (!m_presetEditor)
        return;
    const ZentavoSelectionManager *selection = ZentavoSelectionManager::instance();
    if (m_presetEditor->isCurrentInputLocked()) {
        m_presetEditor->snapActiveAreaToInput();
    } else if (selection &&
               (selection->isSelected(ZentavoSelectionManager::Fixtures, SelectionManager::AnyObject) ||
                selection->isSelected(ZentavoSelectionManager::Groups, SelectionManager::AnyObject))) {
        snapToSelection();
    } else {
        m_presetEditor->snapActiveAreaToCanvas();
    }
}

void CanvasActiveArea::setFractionRect(const QRectF &rect)
{
    if (rect == m_normalised)
        return;
    const QRectF old = m_normalised;
    // Replaces the fractions alone. The scene and pixel rectangles stay as they are, and the next
    // run of updateNormalised overwrites what is set here.
    m_normalised = rect;
    emit geometryChanged(old, rect);
}
