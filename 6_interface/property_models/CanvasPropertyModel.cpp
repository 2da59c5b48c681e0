/*
 * Mirrors the committed canvas, background image and video properties into a cache that views
 * read, and turns edits into commands on the project. Committed objects arrive through the change
 * handlers or are read in projectOpened; the mirror methods compare them with the cache and
 * announce what differs. setValue checks type and range before it builds a command, and the cache
 * follows with the commit; background visibility alone is written straight to the cache. The
 * actions run commands, open dialogs or request a video snapshot, and their enabled state follows
 * the same mirrored data.
 */
#include "property_models/CanvasPropertyModel.h"

#include "property_models/CanvasBackgroundImage.h"
#include "property_models/MainWindow.h"

#include "appengine/actions/ContextMenuActions.h"
#include "appengine/dialogs/Dialogs.h"
#include "appengine/dialogs/MessageBoxes.h"
#include "appengine/tools/PresetEditor.h"
#include "commands/CanvasPropertyCommands.h"
#include "commands/CommandExecutor.h"
#include "models/CommittedObjects.h"
#include "platform_definitions/PlatformDefinition.h"
#include "vortan_widgets/PositionUnitMapper.h"
#include "zentavo_objects/ArchiveImageData.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoInputPreset.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoSnapshotState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "vortan_core/EventLoopTask.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalBlocker>

#include <cmath>

namespace {

// A number from a value of a numeric type only (a text that reads as a number is refused), finite.
bool finiteNumber(const QVariant &value, double &number)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        number = value.toDouble();
        // NaN and infinity are refused after number has been written, so a caller may use number
        // only when the result is true.
        return std::isfinite(number);
    default:
        return false;
    }
}

// Accepts a bool or an int, where any non-zero int counts as true; a text such as "true" is
// refused and flag stays untouched.
bool boolean(const QVariant &value, bool &flag)
{
    if (value.userType() != QMetaType::Bool && value.userType() != QMetaType::Int)
        return false;
    flag = value.toBool();
    return true;
}

// Equal within a relative 1e-12.
bool nearlyEqual(double a, double b)
{
    // For 1.0 and 1.1 the left side is about 1e11 against 1, so they differ. When one side is 0
    // the bound is 0 too, and only an exact 0 counts as equal.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

// Exact comparison for the mirror. A NaN on either side counts as a difference, so a cached NaN
// cannot hide an incoming value.
bool differs(double a, double b)
{
    return a != b || std::isnan(a) || std::isnan(b);
}

// Gives the command a named owner for the length of the call, so callers can pass a make_unique
// result directly. The answer is the executor's.
bool run(std::unique_ptr<ArchiveCommand> command)
{
    return executeCommand(command);
}

// The returned pointer refers to the object in holder, so the caller must keep holder alive and
// unchanged while using it. Null when no canvas properties are committed.
const CanvasProperties *committedCanvas(Archive::ConstObjectPtr &holder)
{
    holder = ItemModels::committedObject(canvasPropertiesRef);
    return holder.as<CanvasProperties>();
}

void registerTypes()
{
    // The static array makes the registrations run once per process, however many models are
    // created. setValue later compares a variant's type with the id of CanvasCapacity.
    static const int ids[] = {qRegisterMetaType<CanvasCapacity>("CanvasCapacity"),
                              qRegisterMetaType<std::set<double>>("std::set<double>")};
    Q_UNUSED(ids)
}

} // namespace

CanvasPropertyModel::CanvasPropertyModel(bool configurationFlag, PresetEditor *presetEditor, QObject *parent)
    : CanvasModelRole(parent),
      m_configurationFlag(configurationFlag),
      m_show(new QAction(this)),
      m_browse(new QAction(this)),
      m_snapshot(new QAction(this)),
      m_clear(new QAction(this)),
      m_edit(new QAction(this)),
      m_editsEnabled(new QAction(this)),
      m_presetEditor(presetEditor)
{
    registerTypes();
    m_show->setCheckable(true);
    // Show, Clear and Edit need an image to act on, so they stay disabled until mirrorBackground
    // finds image data.
    m_show->setEnabled(false);
    m_clear->setEnabled(false);
    m_edit->setEnabled(false);
    m_editsEnabled->setCheckable(true);
    // Every toggled signal of this action becomes a command, including one caused by setChecked in
    // code. Code that only mirrors committed state must therefore block the action's signals, as
    // mirrorCanvas does; the same holds for m_editsEnabled.
    connect(m_show, &QAction::toggled, this,
            [](bool checked) { run(std::make_unique<SetCanvasBackgroundVisibleCommand>(checked)); });
    connect(m_browse, &QAction::triggered, this, &CanvasPropertyModel::browseBackground);
    connect(m_snapshot, &QAction::triggered, this, &CanvasPropertyModel::captureVideoSnapshotForBackground);
    connect(m_clear, &QAction::triggered, this, [] { run(std::make_unique<ClearCanvasBackgroundCommand>()); });
    connect(m_edit, &QAction::triggered, this, &CanvasPropertyModel::editBackgroundScale);
    connect(m_editsEnabled, &QAction::toggled, this,
            [](bool checked) { run(std::make_unique<SetCanvasEditsEnabledCommand>(checked)); });
    // The canvas menus list it; the registry forgets it when the model goes.
    ContextMenuActions::registerAction(ContextMenuActions::CanvasEditsEnabled, m_editsEnabled);
    // Comes after all the actions exist, because it writes their texts and, through
    // updateSnapshotAction, the snapshot action's state.
    retranslate();
}

CanvasPropertyModel::~CanvasPropertyModel()
{
    // Cuts the preset editor off before the members go away. Disconnecting a connection that was
    // never made does nothing.
    disconnect(m_inputLockConnection);
}

QString CanvasPropertyModel::title() const
{
    return tr("Canvas Properties");
}

QVariant CanvasPropertyModel::value(int property) const
{
    switch (property) {
    case ConfigurationFlag:
        return m_configurationFlag;
    case Capacity:
        return QVariant::fromValue(m_capacity);
    case CanvasSizeWarning:
        // The warning is a callable that projectOpened replaces; the text is fetched from the
        // platform definition at each read instead of being cached.
        return m_canvasSizeWarning();
    case PitchesInUse:
        return QVariant::fromValue(m_pitchesInUse);
    case PixelPitch:
        return m_pixelPitch;
    case Interpolated:
        return m_interpolated;
    case Unit:
        // mirrorCanvas announces a change of Interpolated before it updates m_unit. Testing
        // m_interpolated here gives a view that reads the unit in between pixels at once when
        // interpolation goes off.
        return m_interpolated ? m_unit : PositionUnitMapper::Pixels;
    case HdrEnabled:
        return m_hdrEnabled;
    case BackgroundVisible:
        return m_backgroundVisible;
    case BackgroundScale:
        return m_backgroundScale;
    case BackgroundX:
        return m_backgroundX;
    case BackgroundY:
        return m_backgroundY;
    case GridColour:
        return m_gridColour;
    case GridSpacing:
        return m_gridSpacing;
    default:
        return QVariant();
    }
}

bool CanvasPropertyModel::setValue(int property, const QVariant &value)
{
    double number = 0.0;
    bool flag = false;
    switch (property) {
    case Capacity: {
        // The variant must hold exactly a CanvasCapacity; nothing is converted.
        if (value.userType() != qMetaTypeId<CanvasCapacity>())
            return false;
        const auto capacity = value.value<CanvasCapacity>();
        // The finite test is needed beside the comparison, since NaN <= 0.0 is false and would
        // pass as a frame rate.
        if (capacity.resolution.width() <= 0 || capacity.resolution.height() <= 0 ||
            !std::isfinite(capacity.frameRate.rate) || capacity.frameRate.rate <= 0.0)
            return false;
        return run(std::make_unique<SetCanvasCapacityCommand>(capacity));
    }
    case PixelPitch:
        if (!finiteNumber(value, number) || number <= 0.0)
            return false;
        return run(std::make_unique<SetCanvasPixelPitchCommand>(number));
    case Interpolated:
        if (!boolean(value, flag))
            return false;
        return run(std::make_unique<SetCanvasInterpolatedCommand>(flag));
    case Unit: {
        // Only whole numbers from Millimetres to Pixels pass: 2.5 differs from its floor and is
        // refused. The checks run on the double, before the cast to the enumeration.
        if (!finiteNumber(value, number) || number != std::floor(number) || number < PositionUnitMapper::Millimetres ||
            number > PositionUnitMapper::Pixels)
            return false;
        return run(std::make_unique<SetCanvasUnitCommand>(CanvasUnit(int(number))));
    }
    case HdrEnabled:
        if (!boolean(value, flag))
            return false;
        return run(std::make_unique<SetHdrEnabledCommand>(flag));
    case BackgroundVisible:
        // Asking for the state already cached returns false. A real change sets the cached flag
        // here without a command; the stored flag is written by the command of the Show action.
        if (!boolean(value, flag) || flag == m_backgroundVisible)
            return false;
        m_backgroundVisible = flag;
        for (int id : {BackgroundScale, BackgroundX, BackgroundY})
            emitFlagsChanged(id);
        return true;
    case BackgroundScale: {
        if (!finiteNumber(value, number) || number < MinimumScale || number > MaximumScale) {
            // Announces the unchanged cached value after a refusal, so that an editor still
            // showing the rejected input can return to the valid one.
            emitValueChanged(BackgroundScale);
            return false;
        }
        Archive::ConstObjectPtr holder;
        const CanvasProperties *canvas = committedCanvas(holder);
        // A scale equal to the committed one up to rounding builds no command, and the result is
        // false although the value itself was valid.
        if (canvas && nearlyEqual(number, canvas->backgroundScale))
            return false;
        return run(std::make_unique<SetCanvasBackgroundScaleCommand>(number));
    }
    case BackgroundX:
    case BackgroundY: {
        // The pairs come from updateRanges and are in stored position units, so they move with the
        // canvas size and the pixel pitch.
        const auto range = property == BackgroundX ? m_xRange : m_yRange;
        if (!finiteNumber(value, number) || number < range.first || number > range.second) {
            emitValueChanged(property);
            return false;
        }
        Archive::ConstObjectPtr holder;
        const CanvasProperties *canvas = committedCanvas(holder);
        if (!canvas)
            return false;
        // The command takes both coordinates, so the position starts as a copy of the committed
        // one and only the edited coordinate is replaced. Without a committed canvas there is no
        // other coordinate to keep, hence the refusal above.
        QPointF position = canvas->backgroundPosition;
        (property == BackgroundX ? position.rx() : position.ry()) = number;
        return run(std::make_unique<SetCanvasBackgroundPositionCommand>(position));
    }
    case GridColour: {
        if (value.userType() != QMetaType::QColor)
            return false;
        return run(std::make_unique<SetCanvasGridColourCommand>(value.value<QColor>()));
    }
    case GridSpacing:
        // Checked as a double because converting one beyond 65535 to quint16 has no defined
        // result. 1 and 65535 pass; 0 and 10.5 are refused.
        if (!finiteNumber(value, number) || number != std::floor(number) || number <= 0.0 || number > 65535.0)
            return false;
        return run(std::make_unique<SetCanvasGridSpacingCommand>(quint16(number)));
    default:
        return false;
    }
}

bool CanvasPropertyModel::stepValue(int property, const QVariant &stepsValue)
{
    bool converted = false;
    const int steps = stepsValue.toInt(&converted);
    if (!converted)
        return false;
    switch (property) {
    case BackgroundScale:
        // A step is 0.1: from 1.0, three steps ask for 1.3. Bounding first makes a step past the
        // end land on the limit instead of being refused; once the limit is the committed scale,
        // further steps return false.
        return setValue(BackgroundScale, qBound(MinimumScale, m_backgroundScale + steps * 0.1, MaximumScale));
    case BackgroundX:
        // A step moves by one pixel in stored units: with interpolation and a pitch of 2.5, two
        // steps add 5.0; without interpolation they add 2.0.
        return setValue(BackgroundX, qBound(m_xRange.first, m_backgroundX + steps * positionUnit(), m_xRange.second));
    case BackgroundY:
        return setValue(BackgroundY, qBound(m_yRange.first, m_backgroundY + steps * positionUnit(), m_yRange.second));
    default:
        return false;
    }
}

AbstractPropertyModel::Flags CanvasPropertyModel::flags(int property) const
{
    const Flags shown = Flags(Enabled | Visible);
    switch (property) {
    case CanvasSizeWarning:
        // Without a warning text the property is hidden.
        return m_canvasSizeWarning().isEmpty() ? Flags(Enabled) : shown;
    case PixelPitch:
        return Flags();
    case Interpolated:
        // Interpolation is offered only when the platform supports it and at least two different
        // pitches are in use, which is why readPitchesInUse announces these flags again.
        return m_interpolationSupported && m_pitchesInUse.size() >= 2 ? shown : Flags(Enabled);
    case Unit: {
        // The two flags are independent: support decides whether the unit is shown, and
        // interpolation whether it can be edited. A supporting platform with interpolation off
        // shows it disabled.
        Flags flags;
        if (m_interpolationSupported)
            flags |= Visible;
        if (m_interpolated)
            flags |= Enabled;
        return flags;
    }
    case HdrEnabled:
        return m_hdrSupported ? shown : Flags(Enabled);
    case BackgroundScale:
    case BackgroundX:
    case BackgroundY:
        // Without an image the scale and position stay in view but cannot be edited.
        return m_hasBackgroundImage ? shown : Flags(Visible);
    default:
        return shown;
    }
}

QAction *CanvasPropertyModel::action(int property)
{
    switch (property) {
    case ShowAction:
        return m_show;
    case BrowseAction:
        return m_browse;
    case SnapshotAction:
        return m_snapshot;
    case ClearAction:
        return m_clear;
    case EditAction:
        return m_edit;
    case EditsAction:
        return m_editsEnabled;
    default:
        return nullptr;
    }
}

void CanvasPropertyModel::retranslate()
{
    m_show->setText(tr("Show"));
    m_browse->setText(tr("Browse"));
    m_snapshot->setText(tr("Video Snapshot"));
    m_clear->setText(tr("Clear"));
    m_edit->setText(tr("Edit"));
    m_editsEnabled->setText(tr("Canvas Edits Enabled"));
    m_editsEnabled->setToolTip(tr("Canvas Edits Enabled"));
    m_editsEnabled->setStatusTip(tr("Toggle editing of items on the canvas"));
    // The snapshot's tool tip depends on the low latency state, so it is rebuilt there in the new
    // language rather than set here.
    updateSnapshotAction();
}

void CanvasPropertyModel::projectOpened(const PlatformDefinition &definition)
{
    // The callable below keeps this pointer, and projectClosed does not drop it. The definition
    // must therefore outlive every read of the warning until another projectOpened replaces the
    // callable.
    const PlatformDefinition *platform = &definition;
    m_canvasSizeWarning = [platform] { return platform->message(PlatformMessage::CanvasSizeLowLatency); };
    emit valueChanged(CanvasSizeWarning, m_canvasSizeWarning());
    emitFlagsChanged(CanvasSizeWarning);

    const bool interpolation = (definition.features & InterpolationFeature) != 0;
    if (interpolation != m_interpolationSupported) {
        m_interpolationSupported = interpolation;
        for (int id : {PixelPitch, Interpolated, Unit})
            emitFlagsChanged(id);
    }
    const bool hdr = (definition.features & HdrFeature) != 0;
    if (hdr != m_hdrSupported) {
        m_hdrSupported = hdr;
        emitFlagsChanged(HdrEnabled);
    }
    // Neither snapshot flag announces itself; updateSnapshotAction further down puts them into
    // effect.
    m_snapshotSupported = (definition.features & SnapshotFeature) != 0;
    m_snapshotAllowedInLowLatency = (definition.lowLatencyRestrictions & SnapshotLowLatencyRestriction) == 0;

    readPitchesInUse();
    Archive::ConstObjectPtr holder;
    if (const CanvasProperties *canvas = committedCanvas(holder))
        mirrorCanvas(*canvas);
    mirrorBackground(ItemModels::committedObject(archiveImageDataRef));
    mirrorVideoProperties(ItemModels::committedObject(videoPropertiesRef));

    setCurrentInputLocked(m_presetEditor && m_presetEditor->isCurrentInputLocked());
    // Called regardless of the line above, because setCurrentInputLocked returns early when the
    // lock state is unchanged while the snapshot support may have changed.
    updateSnapshotAction();
    // Drops the connection of an earlier opening first; otherwise opening twice without closing
    // would call the slot twice for each lock change.
    disconnect(m_inputLockConnection);
    if (m_presetEditor) {
        m_inputLockConnection = connect(m_presetEditor, &PresetEditor::currentInputLockChanged, this,
                                        &CanvasPropertyModel::setCurrentInputLocked);
    }
}

void CanvasPropertyModel::projectClosed()
{
    disconnect(m_inputLockConnection);
    // The empty connection makes a later disconnect, in projectOpened or the destructor, do
    // nothing.
    m_inputLockConnection = QMetaObject::Connection();
    m_currentInputLocked = false;
}

void CanvasPropertyModel::fixtureTemplatesChanged(const Archive::ArrayChangeSignal &)
{
    // The change itself is not examined: the pitches come from the usage tracker, which is read
    // again in full.
    readPitchesInUse();
}

void CanvasPropertyModel::readPitchesInUse()
{
    // Stays empty when no tracker is committed, so pitches cached earlier are then cleared and
    // announced.
    std::set<double> pitches;
    const Archive::ConstObjectPtr tracker = ItemModels::committedObject(fixtureUsageTrackerRef);
    if (const auto *usage = tracker.as<FixtureUsageTracker>())
        pitches = usage->pitches;
    if (pitches == m_pitchesInUse)
        return;
    m_pitchesInUse = std::move(pitches);
    emit valueChanged(PitchesInUse, QVariant::fromValue(m_pitchesInUse));
    emitFlagsChanged(PixelPitch);
    // The number of pitches decides whether interpolation is shown: going from {2.5} to {2.5, 3.9}
    // makes it visible.
    emitFlagsChanged(Interpolated);
}

void CanvasPropertyModel::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    // Keeps its own handle on the object while mirrorCanvas emits signals. A removed object leaves
    // the cache at its last values.
    const Archive::ConstObjectPtr held = change.newObject;
    if (const auto *canvas = held.as<CanvasProperties>())
        mirrorCanvas(*canvas);
}

// Copies what differs into the cache and announces it field by field. Capacity, pitch and
// interpolation come first because the position ranges depend on them; the ranges are then renewed
// once, before any scale or position is announced.
void CanvasPropertyModel::mirrorCanvas(const CanvasProperties &canvas)
{
    bool rangesChanged = false;
    if (canvas.capacity != m_capacity) {
        const bool sizeChanged = canvas.capacity.resolution != m_capacity.resolution;
        m_capacity = canvas.capacity;
        emitValueChanged(Capacity);
        // The ranges follow the canvas size as well as the pitch.
        rangesChanged = sizeChanged;
    }
    if (differs(canvas.pixelPitch, m_pixelPitch)) {
        m_pixelPitch = canvas.pixelPitch;
        emitValueChanged(PixelPitch);
        rangesChanged = true;
    }
    if (canvas.interpolated != m_interpolated) {
        m_interpolated = canvas.interpolated;
        emitValueChanged(Interpolated);
        // The unit's Enabled flag depends on m_interpolated, so the flags go out with the value,
        // after the cache has changed.
        emitFlagsChanged(PixelPitch);
        emitFlagsChanged(Unit);
        rangesChanged = true;
    }
    if (rangesChanged)
        updateRanges();
    // Without interpolation the stored unit is ignored and pixels are used; when interpolation
    // comes back, the stored unit is taken up again here.
    const int unit = canvas.interpolated ? int(canvas.unit) : PositionUnitMapper::Pixels;
    if (unit != m_unit) {
        m_unit = unit;
        emitValueChanged(Unit);
        PositionUnitMapper::horizontal().setUnit(unit);
        PositionUnitMapper::vertical().setUnit(unit);
    }
    if (canvas.hdrEnabled != m_hdrEnabled) {
        m_hdrEnabled = canvas.hdrEnabled;
        emitValueChanged(HdrEnabled);
    }
    if (canvas.backgroundVisible != m_backgroundVisible) {
        m_backgroundVisible = canvas.backgroundVisible;
        // setChecked would otherwise emit toggled and send back a command for a change that has
        // just been committed. Only the action's signals are blocked, so the model's own
        // valueChanged below still goes out.
        const QSignalBlocker blocker(m_show);
        m_show->setChecked(m_backgroundVisible);
        emitValueChanged(BackgroundVisible);
    }
    if (differs(canvas.backgroundScale, m_backgroundScale)) {
        m_backgroundScale = canvas.backgroundScale;
        emitValueChanged(BackgroundScale);
    }
    if (differs(canvas.backgroundPosition.x(), m_backgroundX)) {
        m_backgroundX = canvas.backgroundPosition.x();
        emitValueChanged(BackgroundX);
    }
    if (differs(canvas.backgroundPosition.y(), m_backgroundY)) {
        m_backgroundY = canvas.backgroundPosition.y();
        emitValueChanged(BackgroundY);
    }
    if (canvas.gridColour != m_gridColour) {
        m_gridColour = canvas.gridColour;
        emitValueChanged(GridColour);
    }
    if (int(canvas.gridSpacing) != m_gridSpacing) {
        m_gridSpacing = canvas.gridSpacing;
        emitValueChanged(GridSpacing);
    }
    // The action's check mark serves as the cache for this flag, so the comparison is made with
    // the action itself.
    if (m_editsEnabled->isChecked() != canvas.editsEnabled) {
        const QSignalBlocker blocker(m_editsEnabled);
        m_editsEnabled->setChecked(canvas.editsEnabled);
    }
}

double CanvasPropertyModel::positionUnit() const
{
    // The size of one pixel in stored position units: the pitch with interpolation, otherwise 1.
    return m_interpolated ? m_pixelPitch : 1.0;
}

void CanvasPropertyModel::updateRanges()
{
    const double v = positionUnit();
    const double width = m_capacity.resolution.width();
    const double height = m_capacity.resolution.height();
    // Positions may run from one canvas width before the origin to three widths after it. For 1920
    // pixels without interpolation that is -1920 to 5760; with a pitch of 2.5 it is -4800 to
    // 14400.
    m_xRange = {-width * v, 3.0 * width * v};
    m_yRange = {-height * v, 3.0 * height * v};
    // The mappers get the same factor as the ranges, which is 1.0 without interpolation and not
    // the cached pitch.
    PositionUnitMapper::horizontal().setPixelPitch(v);
    PositionUnitMapper::vertical().setPixelPitch(v);
}

void CanvasPropertyModel::canvasBackgroundChanged(const Archive::ObjectChangeSignal &change)
{
    mirrorBackground(change.newObject);
}

void CanvasPropertyModel::mirrorBackground(const Archive::ConstObjectPtr &image)
{
    const auto *data = image.as<ArchiveImageData>();
    // A missing object, one of another class and empty data all count as no image. Only presence
    // matters here, so replacing one image by another returns early.
    const bool hasImage = data && !data->data.isEmpty();
    if (hasImage == m_hasBackgroundImage)
        return;
    m_hasBackgroundImage = hasImage;
    m_clear->setEnabled(hasImage);
    m_edit->setEnabled(hasImage);
    m_show->setEnabled(hasImage);
    for (int id : {BackgroundScale, BackgroundX, BackgroundY})
        emitFlagsChanged(id);
}

void CanvasPropertyModel::videoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    mirrorVideoProperties(change.newObject);
}

void CanvasPropertyModel::mirrorVideoProperties(const Archive::ConstObjectPtr &properties)
{
    const auto *video = properties.as<VideoProperties>();
    if (!video)
        return;
    // Low latency counts as active when it is switched on or when it is required. Without video
    // properties the last state is kept.
    const bool lowLatency = video->lowLatencyEnabled || video->lowLatencyRequired;
    if (lowLatency == m_lowLatencyActive)
        return;
    m_lowLatencyActive = lowLatency;
    updateSnapshotAction();
}

void CanvasPropertyModel::setCurrentInputLocked(bool locked)
{
    if (locked == m_currentInputLocked)
        return;
    m_currentInputLocked = locked;
    updateSnapshotAction();
}

void CanvasPropertyModel::updateSnapshotAction()
{
    // Visibility depends only on the configuration and the platform; low latency and the input
    // lock merely disable the action.
    m_snapshot->setVisible(!m_configurationFlag && m_snapshotSupported);
    QString tip;
    // This restriction comes before the input lock: with low latency active on a platform that
    // forbids snapshots, the action stays disabled even for a locked input, and the tip says why.
    if (m_lowLatencyActive && !m_snapshotAllowedInLowLatency) {
        m_snapshot->setEnabled(false);
        tip = tr("Disabled when Low Latency is enabled");
    } else {
        m_snapshot->setEnabled(m_snapshotSupported && m_currentInputLocked);
        tip = tr("Capture a video frame as the canvas background");
    }
    m_snapshot->setToolTip(tip);
    m_snapshot->setStatusTip(tip);
}

void CanvasPropertyModel::captureVideoSnapshotForBackground()
{
    // The area to capture is the window of the input that the edited preset currently uses. If the
    // preset or its input is missing, nothing is requested.
    const Archive::ConstObjectPtr presetObject = ItemModels::committedObject(editPresetRef);
    const auto *preset = presetObject.as<Preset>();
    if (!preset)
        return;
    const VideoInputPreset *input = preset->videoInputPreset(preset->videoInput);
    if (!input)
        return;
    const Archive::ConstObjectPtr stateObject = ItemModels::committedObject(videoSnapshotStateRef);
    const auto *state = stateObject.as<VideoSnapshotState>();
    // A request still pending is left alone; testing here avoids opening a transaction for
    // nothing.
    if (!state || state->request != VideoSnapshotState::NoRequest)
        return;
    // The window is x, y, width and height as 16-bit values.
    const int x = input->window[0];
    const int y = input->window[1];
    // Width and height are read as unsigned: a stored -25536 means 40000.
    const int width = quint16(input->window[2]);
    const int height = quint16(input->window[3]);
    // This QRect constructor takes the bottom right corner as part of the area, hence the -1: x
    // 100 with width 1920 ends at 2019.
    const QRect area(QPoint(x, y), QPoint(x + width - 1, y + height - 1));
    Archive::runEditTransaction([&] {
        auto *editable = Archive::editObject(videoSnapshotStateRef).as<VideoSnapshotState>();
        // Tested again on the editable object, which is the one about to be changed, so a request
        // that appeared since the first test is not overwritten.
        if (!editable || editable->request != VideoSnapshotState::NoRequest)
            return false;
        editable->requestArea(area);
        return true;
    });
}

void CanvasPropertyModel::showLoadError(const QString &text) const
{
    MessageBoxes::current().critical(QApplication::activeWindow(), tr("Load error"), text);
}

void CanvasPropertyModel::browseBackground()
{
    // The decoding waits with the events running: a second Browse meanwhile is ignored.
    if (m_loadingBackground)
        return;
    m_loadingBackground = true;
    // The model can be deleted while events run during the loading. The guard and the checks after
    // each wait look at this pointer before they touch a member.
    const QPointer<CanvasPropertyModel> alive(this);
    const auto done = qScopeGuard([&] {
        if (alive)
            m_loadingBackground = false;
    });
    const QString path = Dialogs::current().getOpenBackgroundImageFileName(
        tr("Select an image"), tr("Images ") + QStringLiteral("(*.bmp *.gif *.jpg *.jpeg *.png *.tif *.tiff)"),
        QApplication::activeWindow());
    if (path.isEmpty())
        return;
    if (!QFile::exists(path)) {
        showLoadError(tr("The image does not exist at location \"%1\"").arg(path));
        return;
    }
    QByteArray bytes;
    switch (CanvasBackgroundImage::readFile(path, bytes)) {
    case CanvasBackgroundImage::FileRead::CannotOpen:
        showLoadError(tr("Can't open image at location \"%1\"").arg(path));
        return;
    case CanvasBackgroundImage::FileRead::TooLarge:
        showLoadError(tr("The file is too large to be used as a background.\nThe file size must not exceed "
                         "8,294,538 bytes."));
        return;
    case CanvasBackgroundImage::FileRead::Read:
        break;
    }
    // A copy, so that the inspection and the scaling work with the same size even if the canvas
    // changes while events run.
    const QSize canvas = m_capacity.resolution;
    // Decoding and rescaling a large image takes longer than the main thread may stop.
    const CanvasBackgroundImage::Inspection inspection =
        runWhileEventsTurn([&bytes, canvas] { return CanvasBackgroundImage::inspect(bytes, canvas); });
    // Must come before the switch, whose error branches use the model.
    if (!alive)
        return;
    switch (inspection.status) {
    case CanvasBackgroundImage::Status::Invalid:
        showLoadError(tr("Invalid image data at location \"%1\"").arg(path));
        return;
    case CanvasBackgroundImage::Status::TooLarge:
        showLoadError(tr("The image at location \"%1\" is larger than %2 x %3 pixels and cannot be used as a "
                         "background.")
                          .arg(path)
                          .arg(CanvasBackgroundImage::MaxImageWidth)
                          .arg(CanvasBackgroundImage::MaxImageHeight));
        return;
    case CanvasBackgroundImage::Status::NeedsScaling: {
        const QMessageBox::StandardButton answer = MessageBoxes::current().question(
            PropertyModels::mainWindow(), tr("Image size warning"),
            tr("Image %1 is larger than the current canvas size. If you proceed, the image will be scaled down to "
               "match the canvas size. Would you like the image to be scaled down?")
                .arg(path),
            QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No), QMessageBox::NoButton);
        // Any answer but Yes, including a closed message box, leaves the present background in
        // place.
        if (answer != QMessageBox::Yes)
            return;
        // Replaces the file's bytes with the scaled encoding, so the command at the end takes
        // bytes the same way for both outcomes. An empty result means that scaling or encoding
        // failed.
        bytes = runWhileEventsTurn(
            [&inspection, canvas] { return CanvasBackgroundImage::scaledToCanvas(inspection, canvas); });
        if (!alive)
            return;
        if (bytes.isEmpty()) {
            showLoadError(tr("The image at location \"%1\" could not be scaled to the canvas size.").arg(path));
            return;
        }
        break;
    }
    case CanvasBackgroundImage::Status::Ready:
        break;
    }
    // For a Ready image these are the file's own bytes, not encoded again.
    run(std::make_unique<SetCanvasBackgroundCommand>(bytes));
}

void CanvasPropertyModel::editBackgroundScale()
{
    // Only opens the dialog; no result is read and no cached value changes here.
    Dialogs::current().scaleBackground(QApplication::activeWindow());
}
