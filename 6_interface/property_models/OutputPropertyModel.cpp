/*
 * Keeps a cached copy of the committed video, timing, camera, network and project state and serves
 * it to a property interface by numeric id. Reads go through value and flags, which split an id
 * into a family, a camera setting or a plain property. Writes go the other way: setValue and
 * stepValue check the input and run a command without touching the cache. The cache changes when a
 * committed object reaches one of the apply methods, which store the new value first and then
 * announce the properties derived from it. The same updates drive the actions, the notifications
 * and the redundancy events.
 */
#include "property_models/OutputPropertyModel.h"

#include "property_models/CommittedObject.h"
#include "property_models/PropertyValues.h"

#include "appengine/notifications/NotificationController.h"
#include "commands/CommandExecutor.h"
#include "commands/OutputVideoCommands.h"
#include "commands/ProjectPropertyCommands.h"
#include "commands/QuentCommands.h"
#include "commands/VideoResetCommands.h"
#include "models/PanelErrorModel.h"
#include "models/RedundancyErrorMonitor.h"
#include "notifications_system/AbstractCableRedundantLoopErrorEventPayload.h"
#include "notifications_system/NotificationEvent.h"
#include "topology/NetworkLoadCalculator.h"
#include "zentavo_objects/CameraState.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/PanelOutputState.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/RedundantLoop.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <limits>

namespace output_model {

using Ms = QuentSettings::MsAsDouble;

// The panel error of an exposure time the panels cannot achieve.
constexpr quint16 ExposureError = 2370;
// Above this id a property is a family bit plus an index.
constexpr int LastPlainId = 255;
// Searched in order by value, flags and setValue; the first entry whose bit is set in the id
// decides the branch, and the low 8 bits are passed on as the index. A new family has to be added
// here as well as in the switches, or its ids end in the fallback: an empty value, the default
// flags and a refused write.
constexpr int Families[] = {
    OutputPropertyModel::GenlockSourceRateFamily,    OutputPropertyModel::FrameRemappingTypeFamily,
    OutputPropertyModel::FrameRemappingOffsetFamily, OutputPropertyModel::FrameRemappingColourFamily,
    OutputPropertyModel::OutputInUseFamily,          OutputPropertyModel::OutputLoadFamily,
    OutputPropertyModel::RedundantLoopEnabledFamily, OutputPropertyModel::RedundantLoopStateFamily,
    OutputPropertyModel::TrunkLinkUpFamily,          OutputPropertyModel::TrunkDistributionFamily,
};
// The genlock key that stands for the active input.
constexpr VideoInputKey ActiveInputSource{VideoInputKey::Internal, VideoInputKey::ActiveInput};

// Registers the value types under their names so that they can travel in a QVariant. The
// constructor calls this for each model, but the work sits in the initialiser of a static local,
// so it runs once per process however many models are created.
void registerOutputTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<FrameRate>("FrameRate");
        qRegisterMetaType<VideoInputKey>("VideoInputKey");
        qRegisterMetaType<PhaseOffsetType>("PhaseOffsetType");
        qRegisterMetaType<QuentViewer>("QuentViewer");
        qRegisterMetaType<QuentMode>("QuentMode");
        qRegisterMetaType<CameraSensorType>("CameraSensorType");
        qRegisterMetaType<DarkTimeMode>("DarkTimeMode");
        qRegisterMetaType<Ms>("QuentSettings::MsAsDouble");
        qRegisterMetaType<std::optional<Ms>>("std::optional<QuentSettings::MsAsDouble>");
        qRegisterMetaType<LoopCableRedundancyState>("LoopCableRedundancyState");
        return true;
    }();
    Q_UNUSED(registered);
}

using PropertyModels::committedObject;

// An enumeration stored in a variant (its own type or a number) up to its highest value; 0 when
// the value is neither.
template<class Enum> std::optional<Enum> readEnum(const QVariant &value, int highest)
{
    // A value above highest gives no result, which the setters turn into a refused write. With
    // highest 2, the number 3 and the number -1 are both refused and 2 is accepted. Something that
    // cannot be read as a number, such as a word, is not refused: it becomes the enumerator with
    // value 0 and the command is run with that.
    if (value.userType() == qMetaTypeId<Enum>())
        return int(value.value<Enum>()) <= highest ? std::optional<Enum>(value.value<Enum>()) : std::nullopt;
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok)
        return Enum(0);
    if (number < 0 || number > highest)
        return std::nullopt;
    return Enum(number);
}

// Accepts a duration in its own type or a plain number of milliseconds. Each path returns a value,
// so text that is not a number comes back as 0 ms instead of as an empty optional.
std::optional<Ms> readMs(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<Ms>())
        return value.value<Ms>();
    bool ok = false;
    const double number = value.toDouble(&ok);
    return Ms(ok ? number : 0.0);
}

// Fifteen significant digits without trailing zeros: 60.0 becomes "60" and 59.94 stays "59.94",
// with no binary rounding noise at the end.
QString rateText(double rate)
{
    return QString::number(rate, 'g', 15);
}

// Stores a fresh value that differs from the cached one; true when it did.
template<class Cached, class Fresh> bool take(Cached &cached, const Fresh &fresh)
{
    // The fresh value is converted to the cached type before the comparison, so a difference that
    // the cached type cannot hold does not count as a change. Without that, such a value would be
    // announced again on each update. Callers emit after this returns true, when the cache already
    // holds the new value and a listener that reads back at once sees it.
    if (cached == Cached(fresh))
        return false;
    cached = Cached(fresh);
    return true;
}

} // namespace output_model

using namespace output_model;

// The definition, the load calculator and the two error sources may each be null; the code below
// and the methods that use them test for it. The actions are children of this object, so Qt
// deletes them together with it.
OutputPropertyModel::OutputPropertyModel(bool configurationVariant,
                                         std::shared_ptr<const PlatformDefinition> definition,
                                         NetworkLoadCalculator *loadCalculator, RedundancyErrorMonitor *errorMonitor,
                                         ErrorModels::PanelErrorModel *panelErrors, QObject *parent)
    : OutputModelRole(StackGroup::Camera, parent),
      m_variant(configurationVariant),
      m_definition(std::move(definition)),
      m_loads(loadCalculator),
      m_errorMonitor(errorMonitor),
      m_panelErrors(panelErrors),
      m_lowLatencyAction(new QAction(this)),
      m_hiddenMarkerAction(new QAction(this)),
      m_resetNetworkAction(new QAction(this)),
      m_resetCameraAction(new QAction(this)),
      m_resetRemappingAction(new QAction(this))
{
    // Types are registered before anything else, because the property values handed out later are
    // wrapped by type.
    registerOutputTypes();
    m_quent.cameraPassword = QString();
    if (m_definition) {
        const quint64 features = m_definition->features;
        const quint64 restricted = m_definition->lowLatencyRestrictions;
        // At least one trunk is assumed even when the definition reports 0, so trunk index 0 is a
        // valid index in familyValue.
        m_trunkCount = std::max<quint32>(1, m_definition->trunkCount());
        m_lowLatencySupported = features & PlatformFeature::LowLatency;
        m_genlockChoosable = features & PlatformFeature::Genlock;
        // The restriction bits name features that low latency takes away. They are kept apart from
        // the feature bits, since a platform may have a feature in normal operation and lose it
        // when low latency is on; isPhaseOffsetAvailable and shownGenlockSource combine the two.
        m_lowLatencyForcesActiveInput = restricted & PlatformFeature::Genlock;
        m_phaseOffsetCapability = features & PlatformFeature::FrameRateControl;
        m_lowLatencyDisablesPhaseOffset = restricted & PlatformFeature::FrameRateControl;
        m_frameRemappingCapability = features & PlatformFeature::FrameRemapping;
        m_minimumFrameRate = m_definition->minimumFrameRate();
        m_definitionMaximumFrameRate = m_definition->maximumFrameRate();
        // The definition's maximum holds until applyCanvas replaces it with the limit of the
        // canvas. The definition's own figure stays in its separate field, because the output
        // frame rate is judged against that one.
        m_maximumFrameRate = m_definitionMaximumFrameRate;
        for (const VideoInputKey &key : m_definition->genlockSources())
            m_genlockSources.push_back({key, -1.0});
        // One remapping slot per output frame of the highest multiplication.
        m_remapping.resize(m_definition->maximumFrameRateMultiplier());
    }
    if (m_loads)
        connect(m_loads, &NetworkLoadCalculator::loadsChanged, this, &OutputPropertyModel::onLoadsChanged);
    if (m_errorMonitor)
        connect(m_errorMonitor, &RedundancyErrorMonitor::badRedundancyConnectionsChanged, this,
                &OutputPropertyModel::updateRedundancyErrorNotification);
    if (m_panelErrors)
        connect(m_panelErrors, &ErrorModels::PanelErrorModel::errorsChanged, this,
                &OutputPropertyModel::onPanelErrorsChanged);

    m_lowLatencyAction->setCheckable(true);
    m_lowLatencyAction->setVisible(false);
    connect(m_lowLatencyAction, &QAction::toggled, this, [this](bool checked) {
        // toggled also fires when code changes the check mark, not just on a click. Comparing with
        // the current state means a command is run when the user asks for something different, and
        // not when the action merely catches up with the model.
        if (checked != isLowLatency())
            runCommand(std::make_unique<SetLowLatencyEnabled>(checked));
    });
    QIcon lockIcon;
    lockIcon.addFile(QStringLiteral(":/icons/locked_16x16.png"), QSize(), QIcon::Normal, QIcon::Off);
    lockIcon.addFile(QStringLiteral(":/icons/unlocked_20x16.png"), QSize(), QIcon::Normal, QIcon::On);
    m_hiddenMarkerAction->setCheckable(true);
    m_hiddenMarkerAction->setIcon(lockIcon);
    connect(m_hiddenMarkerAction, &QAction::toggled, this, [this](bool checked) {
        // Same guard as for the low latency action: a toggle that agrees with the cached lock
        // state runs no command.
        if (checked != m_hiddenMarkerLock)
            runCommand(std::make_unique<SetHiddenMarkerLockEnabled>(checked));
    });
    const QIcon resetIcon(QStringLiteral(":/icons/reset_to_defaults_16x16.png"));
    m_resetNetworkAction->setObjectName(QStringLiteral("resetNetworkPropertiesToDefaults"));
    m_resetCameraAction->setObjectName(QStringLiteral("resetCameraPropertiesToDefaults"));
    for (QAction *reset : {m_resetNetworkAction, m_resetCameraAction, m_resetRemappingAction})
        reset->setIcon(resetIcon);
    m_resetRemappingAction->setVisible(false);
    connect(m_resetNetworkAction, &QAction::triggered, this, [this] {
        // The command is given confirmRedundancyChange as a callback, because resetting the
        // network settings can change the redundancy mask and the user has to be asked first. The
        // callback captures this model, so it must not be called after the model is gone.
        runCommand(std::make_unique<ResetNetworkPropertiesCommand>(
            [this](unsigned int from, unsigned int to, const QString &title) {
                return confirmRedundancyChange(from, to, title);
            }));
    });
    connect(m_resetCameraAction, &QAction::triggered, this,
            [this] { runCommand(std::make_unique<ResetCameraPropertiesCommand>()); });
    connect(m_resetRemappingAction, &QAction::triggered, this,
            [this] { runCommand(std::make_unique<ResetFrameRemappingCommand>()); });
    // The actions get their texts here, not at creation, so that the first setup and a later
    // change of language share one path.
    retranslate();
}

OutputPropertyModel::~OutputPropertyModel() = default;

QString OutputPropertyModel::title() const
{
    return tr("Output");
}

// Needs the platform capability, and needs low latency to be off if low latency takes that
// capability away. The phase offset getters, the multiplication factor and their flags all ask
// this method. The cached offset is left alone, so the stored value shows again once low latency
// is switched off.
bool OutputPropertyModel::isPhaseOffsetAvailable() const
{
    return m_phaseOffsetCapability && !(m_lowLatencyDisablesPhaseOffset && isLowLatency());
}

// Resolves the active input setting to the real input of the current preset. Use this one to look
// up a signal, as the source size code does; shownGenlockSource may return the unresolved key.
VideoInputKey OutputPropertyModel::effectiveGenlockSource() const
{
    return m_genlockSourceKey == ActiveInputSource ? m_activeInputKey : m_genlockSourceKey;
}

// What the interface displays. When the platform offers no choice, or low latency forces the
// active input, that input is shown even though a different source is still stored. Otherwise the
// stored key is returned as it is, including the one that means the active input.
VideoInputKey OutputPropertyModel::shownGenlockSource() const
{
    if (!m_genlockChoosable || (isLowLatency() && m_lowLatencyForcesActiveInput))
        return m_activeInputKey;
    return m_genlockSourceKey;
}

std::pair<int, int> OutputPropertyModel::phaseOffsetLinesAndPixels(int width, int height, double fraction)
{
    if (width <= 0 || height <= 0 || !std::isfinite(fraction))
        return {0, 0};
    const double product = double(width) * double(height) * fraction;
    // Half a pixel is added in the direction of the sign before truncating, so positive and
    // negative offsets round alike. Both parts below keep that sign: -0.001 on a 1920 by 1080
    // frame gives -1 line and -154 pixels, which phaseOffsetFraction can add up again.
    const double rounded = std::trunc(product + std::copysign(0.5, fraction));
    const int lines = int(std::trunc(rounded / width));
    const int pixels = int(std::fmod(rounded, double(width)));
    return {lines, pixels};
}

// The reverse of phaseOffsetLinesAndPixels: 270 lines and 0 pixels on a 1920 by 1080 frame are
// 518400 of 2073600 pixels, or 0.25. Pixels may exceed the width or be negative, since the parts
// are simply added up. Without a frame size there is no result, and setFraction then refuses the
// write.
std::optional<double> OutputPropertyModel::phaseOffsetFraction(int width, int height, int lines, int pixels)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return (double(pixels) + double(lines) * width) / (double(width) * height);
}

// The limit lies 1 Hz above the rate of the canvas, so a source running slightly fast is not
// flagged: a canvas of 60 whole frames gives 61. A fractional rate is scaled by the fractional
// factor before the margin is added.
double OutputPropertyModel::maximumRateOfCanvas(const FrameRate &canvasRate)
{
    return (canvasRate.fractional ? canvasRate.rate * FrameRate::FractionalFactor : canvasRate.rate) + 1.0;
}

// Splits the cached fraction with the current source size. Because the lines and pixels are not
// stored, they change with the size of the genlock source even when the fraction stays the same.
std::pair<int, int> OutputPropertyModel::linesAndPixels() const
{
    if (!isPhaseOffsetAvailable())
        return {0, 0};
    return phaseOffsetLinesAndPixels(m_genlockSourceSize.width(), m_genlockSourceSize.height(), m_phaseOffsetFraction);
}

// Ids above the plain range are resolved first, then the contiguous range of camera settings, then
// the plain ids; what is left goes to the base class. The camera test relies on the enumeration
// keeping its camera entries together between CameraSyncViewer and DarkFrameTimePercent.
QVariant OutputPropertyModel::value(int property) const
{
    if (property > LastPlainId) {
        for (int family : Families) {
            if (property & family)
                return familyValue(family, property & 0xFF);
        }
        return QVariant();
    }
    if (property >= CameraSyncViewer && property <= DarkFrameTimePercent)
        return cameraValue(property);
    switch (property) {
    case ConfigurationVariant:
        return quint32(m_variant);
    case OutputCount:
        return m_outputCount;
    case TrunkCount:
        return m_trunkCount;
    case OutputBitDepth:
        return m_outputBitDepth;
    case FrameDelay:
        return m_frameDelay;
    case GenlockFrameRate:
        return QVariant::fromValue(m_genlockFrameRate);
    case MinimumFrameRate:
        return m_minimumFrameRate;
    case MaximumFrameRate:
        return m_maximumFrameRate;
    case GenlockSource:
        return QVariant::fromValue(shownGenlockSource());
    case OutputFrameRate:
        return m_outputFrameRate;
    case LowLatency:
        return isLowLatency();
    case LowLatencyDescription:
        return m_lowLatencyDescription;
    case UltraLowLatency:
        return m_ultraLowLatency;
    case GenlockPhaseOffsetType:
        // While the phase offset is unavailable, this group reports neutral values (no offset, 0
        // degrees, a factor of 1) instead of the cached ones. applyVideoProperties therefore has
        // to announce the whole group when low latency changes, although none of the stored values
        // did.
        return QVariant::fromValue(isPhaseOffsetAvailable() ? m_phaseOffsetType : PhaseOffsetType::None);
    case GenlockPhaseOffsetDegrees:
        return isPhaseOffsetAvailable() ? m_phaseOffsetFraction * 360.0 : 0.0;
    case GenlockPhaseOffsetPercent:
        return isPhaseOffsetAvailable() ? m_phaseOffsetFraction * 100.0 : 0.0;
    case GenlockPhaseOffsetLines:
        return linesAndPixels().first;
    case GenlockPhaseOffsetPixels:
        return linesAndPixels().second;
    case GenlockSourceSize:
        // An empty value, not a size of 0 by 0, tells the reader that there is no usable source
        // size.
        return isPhaseOffsetAvailable() && hasPositiveSourceSize() ? QVariant(m_genlockSourceSize) : QVariant();
    case FrameRateMultiplicationFactor:
        return isPhaseOffsetAvailable() ? m_multiplication : 1u;
    case FrameRemappingEnabled:
        return m_frameRemappingEnabled;
    case RedundantLoopCount:
        return m_redundantLoopCount;
    case RedundantNetworkLoops:
        return m_redundantLoopMask;
    case EnabledRedundantLoopCount:
        // Counts the set bits of the loop mask: binary 1011 has three loops enabled.
        return quint32(std::bitset<32>(m_redundantLoopMask).count());
    case TotalNetworkLoad:
        // Capped at 1.0, so a load of 1.3 reads as full. That the network is overloaded is told by
        // the flags of this property, not by its value.
        return m_loads ? std::min(1.0, m_loads->totalLoadFraction()) : 0.0;
    case HiddenMarkerLock:
        return m_hiddenMarkerLock;
    default:
        return StackingPropertyModel::value(property);
    }
}

// Reads the cached camera settings and the last camera state. The connection and summary texts are
// composed at each call, so they do not need to be stored or rebuilt when the language changes.
QVariant OutputPropertyModel::cameraValue(int property) const
{
    switch (property) {
    case CameraSyncViewer:
        return QVariant::fromValue(m_quent.viewer);
    case CameraSyncMode:
        return QVariant::fromValue(m_quent.mode);
    case PrioritiseRefreshRate:
        return m_quent.prioritiseRefreshRate;
    case ShutterSpeed:
        // Speed and time are two views of one stored value in milliseconds: a time of 20 gives a
        // speed of 50. Setting the speed divides the same way round, so both directions agree.
        return 1000.0 / m_quent.time;
    case ShutterTime:
        return m_quent.time;
    case ShutterAngle:
        return m_quent.angle;
    case UsingCustomFrameRate:
        return m_quent.usingCustomFrameRate;
    case CameraFrameRate:
        // The custom rate wins when it is in use. Otherwise the output rate is divided by the
        // multiplication: 120 Hz with a factor of 2 is 60 Hz for the camera. A factor of 0 leaves
        // the rate undivided.
        if (m_quent.usingCustomFrameRate)
            return m_quent.customFrameRate;
        return m_multiplication == 0 ? m_outputFrameRate : m_outputFrameRate / m_multiplication;
    case CameraAddress:
        return m_quent.cameraAddress;
    case CameraPassword:
        return m_quent.cameraPassword;
    case CameraConnectionState: {
        // A temporary state object is filled so that its own text function can be used, which
        // keeps the wording in one place. It carries just the fields that the text needs.
        CameraState state;
        state.connection = m_cameraStatus;
        return state.connectionText();
    }
    case CameraReport: {
        CameraState state;
        state.connection = m_cameraStatus;
        state.shutterAngle = m_cameraAngle;
        state.frameRate = m_cameraRate;
        return state.summaryText();
    }
    case CameraSensor:
        return QVariant::fromValue(m_quent.sensorType);
    case SensorReadoutTime:
        // For sensors other than rolling shutter the time reads as 0 while the cached one is kept,
        // so a change of sensor type changes this value too and has to announce it.
        return QVariant::fromValue(m_quent.sensorType == CameraSensorType::RollingShutter ? m_quent.sensorReadoutTime
                                                                                          : Ms(0.0));
    case SensorReadoutTimeWarning:
        return m_readoutTimeWarning;
    case PanelsAchieveRequestedPerformance:
        // Two independent sources are joined here. applyPanelOutputState and onPanelErrorsChanged
        // each own one half and announce the result only if the other half is true, since it is
        // false either way otherwise.
        return m_noExposureErrors && m_outputsAchieve;
    case InsertDarkTime:
        return m_quent.insertDarkTime;
    case DarkFrameTimeMode:
        return QVariant::fromValue(m_quent.darkTimeMode);
    case DarkFrameTimeMs:
        return QVariant::fromValue(m_quent.darkTime);
    case LightTime:
        return QVariant::fromValue(m_lightTime);
    case DarkFrameTimePercent:
        return m_quent.darkTimePercent;
    default:
        return QVariant();
    }
}

// Reads one element of an indexed group. The index comes straight from the low 8 bits of the id,
// so each branch checks it against its own list or mask, and an index without an element gives an
// empty value.
QVariant OutputPropertyModel::familyValue(int family, int index) const
{
    const auto slot = size_t(index);
    switch (family) {
    case GenlockSourceRateFamily:
        if (slot >= m_genlockSources.size() || m_genlockSources[slot].rate == -1.0)
            return QVariant();
        return m_genlockSources[slot].rate;
    case FrameRemappingTypeFamily:
        return slot < m_remapping.size() ? QVariant(m_remapping[slot].type) : QVariant();
    case FrameRemappingOffsetFamily:
        return slot < m_remapping.size() ? QVariant(m_remapping[slot].offset) : QVariant();
    case FrameRemappingColourFamily:
        return slot < m_remapping.size() ? QVariant(m_remapping[slot].colour) : QVariant();
    case OutputInUseFamily:
        // Outputs are looked up by number in the port list, because the numbers need not be
        // contiguous.
        if (!isOutputListed(quint32(index)))
            return QVariant();
        // An output counts as in use when a link is up or when load is assigned to it. Either
        // source can change the answer, which is why both applyNetworkState and onLoadsChanged
        // announce this family.
        return (slot < m_outputInUse.size() && m_outputInUse[slot]) || outputLoad(quint32(index)) > 0;
    case OutputLoadFamily:
        return std::min(1.0, outputLoad(quint32(index)));
    case RedundantLoopEnabledFamily:
        // The mask holds 32 loops and the index can reach 255; shifting by 32 or more would be
        // undefined.
        if (index >= 32)
            return QVariant();
        return quint32((m_redundantLoopMask >> index) & 1);
    case RedundantLoopStateFamily:
        return slot < m_loopStates.size() ? QVariant::fromValue(m_loopStates[slot]) : QVariant();
    case TrunkLinkUpFamily:
        return quint32(index) < m_trunkCount ? QVariant(int((m_trunkLinkUp >> index) & 1)) : QVariant();
    case TrunkDistributionFamily:
        return quint32(index) < m_trunkCount ? QVariant(int((m_trunkDistribution >> index) & 1)) : QVariant();
    default:
        return QVariant();
    }
}

bool OutputPropertyModel::isOutputListed(quint32 output) const
{
    return std::find(m_outputList.begin(), m_outputList.end(), output) != m_outputList.end();
}

// Without a calculator, or for an output that is not in the port list, the load is 0 instead of an
// error. Values above 1.0 are passed through, and the callers cap them where needed.
double OutputPropertyModel::outputLoad(quint32 output) const
{
    return m_loads && isOutputListed(output) ? m_loads->outputLoadFraction(output) : 0.0;
}

bool OutputPropertyModel::isOutputOverloaded(quint32 output) const
{
    return m_loads && m_loads->isOutputOverloaded(output);
}

// Tells whether a property is visible, enabled or marked. It depends on cached fields, so whoever
// changes one of those fields must also call emitFlagsChanged for the properties that test it
// here.
AbstractPropertyModel::Flags OutputPropertyModel::flags(int property) const
{
    const Flags both(Enabled | Visible);
    Flags extra;
    // The overload marks are worked out ahead of the family lookup and then merged into whichever
    // result is returned, so the family code does not have to know about them. The low 8 bits name
    // the output here and the trunk in the next test.
    if (property & OutputLoadFamily && isOutputOverloaded(quint32(property & 0xFF)))
        extra |= Indicator2;
    if (property & TrunkOverloadBit && m_loads && m_loads->isTrunkOverloaded(quint32(property & 0xFF)))
        extra |= Indicator2;
    if (property > LastPlainId) {
        for (int family : Families) {
            if (property & family)
                return familyFlags(family, property & 0xFF) | extra;
        }
        return both | extra;
    }
    if (property >= CameraSyncViewer && property <= DarkFrameTimePercent)
        return cameraFlags(property) | extra;
    switch (property) {
    case GenlockSource: {
        if (!m_genlockChoosable)
            return Flags();
        // On a platform whose restrictions force the active input but which has no low latency
        // mode, the property stays enabled and is not visible.
        Flags flags = !m_lowLatencySupported && m_lowLatencyForcesActiveInput ? Flags(Enabled) : both;
        // Under forced active input or ultra low latency the source can be seen but not changed.
        if ((isLowLatency() && m_lowLatencyForcesActiveInput) || m_ultraLowLatency)
            flags &= ~Flags(Enabled);
        return flags | extra;
    }
    case OutputFrameRate:
        // An unknown rate of -1.0 is not shown and not marked as out of range.
        if (m_outputFrameRate == -1.0)
            return Flags(Enabled) | extra;
        // Judged against the platform's maximum, not against the canvas limit that applies to the
        // genlock sources. updateFrameRateOutOfRangeNotification reads the mark set below, so
        // changing this range changes the notification as well.
        if (m_minimumFrameRate <= m_outputFrameRate && m_outputFrameRate <= m_definitionMaximumFrameRate)
            return both | extra;
        return both | Indicator1 | extra;
    case LowLatency: {
        Flags flags;
        if (m_lowLatencySupported)
            flags |= Visible;
        // When the video properties require low latency, the setting stays visible but the user
        // cannot turn it off.
        if (!m_lowLatencyEnforced)
            flags |= Enabled;
        return flags | extra;
    }
    case GenlockPhaseOffsetType:
    case FrameRateMultiplicationFactor: {
        Flags flags;
        // Visibility follows the platform and the enabled state follows the moment: with low
        // latency on, the property is greyed out and does not disappear.
        if (m_phaseOffsetCapability)
            flags |= Visible;
        if (isPhaseOffsetAvailable())
            flags |= Enabled;
        return flags | extra;
    }
    case GenlockPhaseOffsetLines:
    case GenlockPhaseOffsetPixels:
        // Lines and pixels also need a source size, since without one they cannot be converted to
        // a fraction. Degrees and percent do not, and so are not part of this case.
        return Flags(Visible) | (isPhaseOffsetAvailable() && hasPositiveSourceSize() ? Flags(Enabled) : Flags()) |
            extra;
    case OutputCapacityExceeded:
        return both | (m_loads && m_loads->isAnyOutputOverloaded() ? Flags(Indicator2) : Flags()) | extra;
    case TotalNetworkLoad:
        // With one output or none, a total would add nothing to the load of that output, so the
        // property gets neither visible nor enabled.
        if (m_outputCount <= 1)
            return extra;
        return both | (m_overCapacity ? Flags(Indicator2) : Flags()) | extra;
    case FrameRemappingAvailable:
        return (m_frameRemappingCapability ? both : Flags(Enabled)) | extra;
    case FrameRemappingActive:
        // With a factor of 1 there is a single frame and nothing to remap. A change of the factor
        // therefore has to announce the flags of this property.
        if (m_multiplication == 1)
            return Flags(Enabled) | extra;
        return (m_frameRemappingCapability ? both : Flags(Enabled)) | extra;
    default:
        return both | extra;
    }
}

// The camera rate can be edited only when a custom rate is in use, because otherwise it is derived
// from the output rate. Likewise the readout time can be edited only for a rolling shutter.
// applyCameraSettings announces these flags when the deciding setting changes.
AbstractPropertyModel::Flags OutputPropertyModel::cameraFlags(int property) const
{
    const Flags both(Enabled | Visible);
    const bool rolling = m_quent.sensorType == CameraSensorType::RollingShutter;
    switch (property) {
    case CameraFrameRate:
        return m_quent.usingCustomFrameRate ? both : Flags(Visible);
    case CameraConnectionState:
        return m_cameraStatus == CameraState::Connected ? both : both | Indicator3;
    case SensorReadoutTime:
        return rolling ? both : Flags(Visible);
    case SensorReadoutTimeWarning:
        // The warning is visible when a rolling shutter has a readout time of exactly 0, which is
        // treated as not filled in.
        return rolling && m_quent.sensorReadoutTime.count() == 0.0 ? both : Flags(Enabled);
    default:
        return both;
    }
}

AbstractPropertyModel::Flags OutputPropertyModel::familyFlags(int family, int index) const
{
    const Flags both(Enabled | Visible);
    switch (family) {
    case GenlockSourceRateFamily: {
        const auto slot = size_t(index);
        if (slot < m_genlockSources.size()) {
            const double rate = m_genlockSources[slot].rate;
            // Marks a source whose rate the canvas cannot follow. With a range of 24 to 61, a
            // source at 75 Hz is marked, one at 60 Hz is not, and an unknown rate of -1.0 is left
            // unmarked.
            if (rate != -1.0 && (rate < m_minimumFrameRate || rate > m_maximumFrameRate))
                return both | Indicator1;
        }
        return both;
    }
    case FrameRemappingTypeFamily: {
        Flags flags;
        // The remapping type needs at least two output frames for each input frame to be shown;
        // updateFrameRemappingAction applies the same condition to the reset action.
        if (m_frameRemappingCapability && m_multiplication >= 2)
            flags |= Visible;
        if (isPhaseOffsetAvailable())
            flags |= Enabled;
        return flags;
    }
    default:
        return both;
    }
}

bool OutputPropertyModel::runCommand(std::unique_ptr<ArchiveCommand> command)
{
    return executeCommand(command);
}

// Common end of the phase offset setters. An empty or non-finite fraction is refused, so a missing
// source size or a NaN does not reach the archive. The fraction is not limited to a range: 450
// degrees is passed on as 1.25.
bool OutputPropertyModel::setFraction(std::optional<double> fraction)
{
    if (!fraction || !std::isfinite(*fraction))
        return false;
    return runCommand(std::make_unique<SetGenlockPhaseOffsetFraction>(*fraction));
}

// The return value says whether a command was run successfully, not whether the cache has changed.
// The cached fields are not written here, so a caller must not expect value to follow before the
// committed object has come back through an apply method.
bool OutputPropertyModel::setValue(int property, const QVariant &value)
{
    if (property > LastPlainId) {
        for (int family : Families) {
            if (property & family)
                return setFamilyValue(family, property & 0xFF, value);
        }
        return false;
    }
    if (property >= CameraSyncViewer && property <= DarkFrameTimePercent)
        return setCameraValue(property, value);
    quint32 number = 0;
    double real = 0.0;
    bool flag = false;
    switch (property) {
    case OutputBitDepth:
        return PropertyValues::readNumber(value, 0, 0xFF, number) &&
            runCommand(std::make_unique<SetOutputBitDepth>(int(number)));
    case FrameDelay:
        return PropertyValues::readNumber(value, 0, 0xFF, number) &&
            runCommand(std::make_unique<SetFrameDelay>(quint8(number)));
    case GenlockFrameRate: {
        FrameRate rate;
        // A rate in its own type keeps its fractional mark. A plain number must be above 0 and is
        // taken as a rate that is not fractional.
        if (value.userType() == qMetaTypeId<FrameRate>())
            rate = value.value<FrameRate>();
        else if (PropertyValues::readDouble(value, real) && real > 0)
            rate = FrameRate(real, false);
        else
            return false;
        return runCommand(std::make_unique<SetGenlockFrameRate>(rate));
    }
    case GenlockSource:
        if (value.userType() != qMetaTypeId<VideoInputKey>())
            return false;
        return runCommand(std::make_unique<SetGenlockSource>(value.value<VideoInputKey>()));
    case GenlockPhaseOffsetType: {
        const auto type = readEnum<PhaseOffsetType>(value, int(PhaseOffsetType::Absolute));
        return type && runCommand(std::make_unique<SetGenlockPhaseOffsetMode>(*type));
    }
    case GenlockPhaseOffsetDegrees:
        // The stored value is a fraction of a frame, so 90 degrees and 25 percent both become
        // 0.25. This is the reverse of the factors used in value.
        return PropertyValues::readDouble(value, real) && setFraction(real / 360.0);
    case GenlockPhaseOffsetPercent:
        return PropertyValues::readDouble(value, real) && setFraction(real / 100.0);
    case GenlockPhaseOffsetLines:
    case GenlockPhaseOffsetPixels: {
        bool ok = false;
        const int read = value.toInt(&ok);
        if (!ok || !isPhaseOffsetAvailable())
            return false;
        // The stored fraction is split, one part is replaced and both are joined again, so the
        // part that is not being edited survives. With 1 line and 154 pixels on a 1920 by 1080
        // source, setting 3 lines stores 5914 of 2073600 pixels. If the source size is unknown,
        // the join gives no result and the write is refused.
        auto [lines, pixels] = linesAndPixels();
        (property == GenlockPhaseOffsetLines ? lines : pixels) = read;
        return setFraction(
            phaseOffsetFraction(m_genlockSourceSize.width(), m_genlockSourceSize.height(), lines, pixels));
    }
    case FrameRateMultiplicationFactor:
        // The range test alone would let 0 through; the extra test makes 1, meaning no
        // multiplication, the lowest factor that can be set.
        return PropertyValues::readNumber(value, 0, 0xFF, number) && number >= 1 &&
            runCommand(std::make_unique<SetFrameRateMultiplicationFactor>(quint8(number)));
    case FrameRemappingEnabled:
        return PropertyValues::readBool(value, flag) && runCommand(std::make_unique<SetFrameRemappingEnabled>(flag));
    case RedundantNetworkLoops:
        // An unchanged mask is refused here, before the command exists, so the user is not asked
        // to confirm a change that does nothing.
        if (!PropertyValues::readNumber(value, 0, 0xFFFFFFFFu, number) || number == m_redundantLoopMask)
            return false;
        return runCommand(std::make_unique<SetRedundantNetworkLoopsCommand>(
            number, [this](unsigned int from, unsigned int to, const QString &title) {
                return confirmRedundancyChange(from, to, title);
            }));
    default:
        return StackingPropertyModel::setValue(property, value);
    }
}

// Counterpart of cameraValue. Readout time, report and the other derived entries have no case
// unless they can be stored, so writing a purely derived one returns false.
bool OutputPropertyModel::setCameraValue(int property, const QVariant &value)
{
    using namespace QuentCommands;
    // The viewer and dark time settings are carried out through this helper, the other camera
    // settings through runCommand. Keep a setting on its route when changing its case.
    const auto dispose = [](std::unique_ptr<QUndoCommand> command) {
        return executeCommandAndDispose(std::move(command));
    };
    double real = 0.0;
    bool flag = false;
    quint32 number = 0;
    switch (property) {
    case CameraSyncViewer: {
        const auto viewer = readEnum<QuentViewer>(value, int(QuentViewer::Camera));
        return viewer && dispose(std::make_unique<SetViewer>(*viewer));
    }
    case CameraSyncMode: {
        const auto mode = readEnum<QuentMode>(value, int(QuentMode::FollowCamera));
        return mode && runCommand(std::make_unique<SetMode>(*mode));
    }
    case PrioritiseRefreshRate:
        return PropertyValues::readBool(value, flag) && runCommand(std::make_unique<SetPrioritiseRefreshRate>(flag));
    case ShutterSpeed:
        // A speed of 0 would store an infinite time.
        return PropertyValues::readDouble(value, real) && real != 0.0 &&
            runCommand(std::make_unique<SetTime>(1000.0 / real));
    case ShutterTime:
        return PropertyValues::readDouble(value, real) && runCommand(std::make_unique<SetTime>(real));
    case ShutterAngle:
        return PropertyValues::readDouble(value, real) && runCommand(std::make_unique<SetAngle>(real));
    case UsingCustomFrameRate:
        return PropertyValues::readBool(value, flag) && runCommand(std::make_unique<SetUsingCustomFrameRate>(flag));
    case CameraFrameRate:
        return PropertyValues::readDouble(value, real) && runCommand(std::make_unique<SetCustomFrameRate>(real));
    case CameraAddress:
        return PropertyValues::readNumber(value, 0, 0xFFFFFFFFu, number) &&
            runCommand(std::make_unique<SetArriIpAddress>(number));
    case CameraPassword:
        if (!value.canConvert<QString>() || !value.isValid())
            return false;
        return runCommand(std::make_unique<SetArriPassword>(value.toString()));
    case CameraSensor: {
        const auto type = readEnum<CameraSensorType>(value, int(CameraSensorType::RollingShutter));
        return type && runCommand(std::make_unique<SetSensorType>(*type));
    }
    case SensorReadoutTime: {
        const auto time = readMs(value);
        return time && runCommand(std::make_unique<SetSensorReadoutTime>(*time));
    }
    case InsertDarkTime:
        return PropertyValues::readBool(value, flag) && dispose(std::make_unique<SetInsertDarkTime>(flag));
    case DarkFrameTimeMode: {
        const auto mode = readEnum<DarkTimeMode>(value, int(DarkTimeMode::Percentage));
        if (!mode)
            return false;
        // A rate at or below 0 is unknown: no frame period to convert with.
        std::optional<double> rate;
        // The rate lets the command convert the dark time between milliseconds and a share of the
        // frame. In the configuration variant no rate is passed either, and the command then gets
        // the mode alone.
        if (!m_variant && m_outputFrameRate > 0)
            rate = m_outputFrameRate;
        return dispose(std::make_unique<SetDarkFrameTimeMode>(*mode, rate));
    }
    case DarkFrameTimeMs: {
        const auto time = readMs(value);
        return time && dispose(std::make_unique<SetDarkFrameTimeMs>(*time));
    }
    case DarkFrameTimePercent:
        return PropertyValues::readDouble(value, real) && dispose(std::make_unique<SetDarkFrameTimePercent>(real));
    default:
        return false;
    }
}

// The writable families are those of the frame remapping, so the index is checked against the
// remapping slots before the family is looked at. Writes to the other families end in the default
// case or fail this check.
bool OutputPropertyModel::setFamilyValue(int family, int index, const QVariant &value)
{
    const auto slot = size_t(index);
    if (slot >= m_remapping.size())
        return false;
    switch (family) {
    case FrameRemappingTypeFamily: {
        bool ok = false;
        int type = value.toInt(&ok);
        if (!ok)
            type = 0;
        // The kind of remapping follows from the type of the second argument: a point means a
        // video offset, a colour means a solid colour. Changing the type sends the value cached
        // for that kind, so switching to colour and back restores the earlier offset. A value that
        // is not a number counts as type 0, and numbers other than 0 and 1 are refused.
        if (type == 0)
            return runCommand(std::make_unique<SetFrameRemappingSettings>(unsigned(index), m_remapping[slot].offset));
        if (type == 1)
            return runCommand(std::make_unique<SetFrameRemappingSettings>(unsigned(index), m_remapping[slot].colour));
        return false;
    }
    case FrameRemappingOffsetFamily:
        if (value.userType() != QMetaType::QPoint)
            return false;
        return runCommand(std::make_unique<SetFrameRemappingSettings>(unsigned(index), value.toPoint()));
    case FrameRemappingColourFamily: {
        // A variant that holds no colour converts to an invalid QColor, which is how a wrong type
        // is caught here.
        const QColor colour = value.value<QColor>();
        if (!colour.isValid())
            return false;
        return runCommand(std::make_unique<SetFrameRemappingSettings>(unsigned(index), colour));
    }
    default:
        return false;
    }
}

// Moves the phase offset by a number of lines or pixels, which may be negative. The sum is not
// wrapped by hand: one step from 0 lines and 1919 pixels on a 1920 wide source gives 1920 pixels,
// and the fraction made from it is read back as 1 line and 0 pixels.
bool OutputPropertyModel::stepValue(int property, const QVariant &steps)
{
    if (property != GenlockPhaseOffsetLines && property != GenlockPhaseOffsetPixels)
        return false;
    bool ok = false;
    const int count = steps.toInt(&ok);
    if (!ok || !isPhaseOffsetAvailable())
        return false;
    auto [lines, pixels] = linesAndPixels();
    (property == GenlockPhaseOffsetLines ? lines : pixels) += count;
    return setFraction(phaseOffsetFraction(m_genlockSourceSize.width(), m_genlockSourceSize.height(), lines, pixels));
}

// The actions stay owned by this model, so callers must not delete them. An unknown number gives a
// null pointer.
QAction *OutputPropertyModel::action(int number)
{
    switch (number) {
    case LowLatencyAction:
        return m_lowLatencyAction;
    case HiddenMarkerLockAction:
        return m_hiddenMarkerAction;
    case ResetNetworkAction:
        return m_resetNetworkAction;
    case ResetCameraAction:
        return m_resetCameraAction;
    case ResetFrameRemappingAction:
        return m_resetRemappingAction;
    default:
        return nullptr;
    }
}

// Called at construction and again when the language changes. Texts that are cached as properties
// are compared with the old ones, so that listeners are told only if the translation really
// differs.
void OutputPropertyModel::retranslate()
{
    m_lowLatencyAction->setText(tr("Low Latency"));
    const QString reset = tr("Reset To Defaults");
    const std::pair<QAction *, QString> resets[] = {
        {m_resetNetworkAction, tr("Reset the network settings to defaults")},
        {m_resetCameraAction, tr("Reset the camera settings to defaults")},
        {m_resetRemappingAction, tr("Reset the frame remapping to defaults")},
    };
    for (const auto &[action, tip] : resets) {
        action->setText(reset);
        action->setToolTip(tip);
        action->setStatusTip(tip);
    }
    const QString warning = tr("Invalid sensor readout time");
    // The warning is stored because cameraValue returns it as a property; its visibility is
    // decided separately in cameraFlags.
    if (take(m_readoutTimeWarning, warning)) {
        emitValueChanged(SensorReadoutTimeWarning);
    }
    buildLowLatencyDescription();
    for (size_t entry = 0; entry < m_genlockSources.size(); ++entry)
        emitValueChanged(GenlockSourceRateFamily | int(entry));
}

// Builds a heading followed by one line for each consequence that applies to this platform.
// Without a definition the general lines remain. The result is cached, and listeners are told only
// when it differs.
void OutputPropertyModel::buildLowLatencyDescription()
{
    QStringList lines;
    //: Newlines between all the following
    lines << tr("When enabling Low Latency:") << tr("Latency will be reduced by one frame")
          << tr("Front end video processing will be disabled");
    if (m_definition) {
        const quint64 features = m_definition->features;
        const quint64 restricted = m_definition->lowLatencyRestrictions;
        // A consequence is worth listing when the platform has the feature and low latency takes
        // it away. A restriction on a feature that the platform lacks would be no loss to the
        // user.
        const auto removed = [&](quint64 bit) { return (features & bit) && (restricted & bit); };
        if (removed(PlatformFeature::InterlacedSources))
            lines << tr("Interlaced sources are not supported");
        if (removed(PlatformFeature::SourceScaling))
            lines << (removed(PlatformFeature::CrossFade) ? tr("Source scaling and cross fade will not be available")
                                                          : tr("Source scaling will not be available"));
        if (removed(PlatformFeature::FrameCapture)) {
            if (features & 0x60000)
                lines << tr("Prismel eye dropper will be disabled");
            lines << tr("Video on the canvas and snapshotting will be disabled");
        }
        if (removed(PlatformFeature::Genlock))
            lines << tr("The active video input will be used as the genlock source");
        if (removed(PlatformFeature::FrameRateControl))
            lines << tr("Genlock phase offset and frame rate multiplication will be disabled");
    }
    // The separator carries the indent, so each line but the heading is set in by two spaces.
    const QString description = lines.join(QStringLiteral("\n  "));
    if (take(m_lowLatencyDescription, description)) {
        emitValueChanged(LowLatencyDescription);
    }
}

// Brings the whole cache up to date from the committed objects. The lists sized by the definition
// have to come first, because applyNetworkState walks the output list and the loop states. The
// apply methods ignore an object that is absent or of another type, so the cached values then stay
// as they were.
void OutputPropertyModel::reload()
{
    StackingPropertyModel::reload();
    m_outputCount = m_definition ? m_definition->outputCount() : 0;
    m_outputList = m_definition ? m_definition->ports() : std::vector<quint32>();
    const quint32 highest = m_outputList.empty() ? 0 : *std::max_element(m_outputList.begin(), m_outputList.end());
    // Indexed by output number and not by position, hence one more than the highest number: ports
    // 0 and 3 need four entries. An empty port list gives an empty vector.
    m_outputInUse.assign(m_outputList.empty() ? 0 : highest + 1, false);
    emitValueChanged(OutputCount);
    emitFlagsChanged(TotalNetworkLoad);
    m_redundantLoopCount = m_definition ? m_definition->redundantLoopCount() : 0;
    m_loopStates.assign(m_redundantLoopCount, LoopCableRedundancyState());
    emitValueChanged(RedundantLoopCount);
    emitFlagsChanged(FrameRemappingAvailable);
    setGenlockSourceSize(QSize(0, 0));

    applyNetworkState(committedObject(panelNetworkStateRef).get());
    if (const auto *video = committedObject(videoPropertiesRef).as<VideoProperties>())
        applyVideoProperties(*video);
    applyCanvas(committedObject(canvasPropertiesRef).get());
    // The preset goes before the timing state, because applyTiming looks up the rate of the active
    // input by the key taken from the preset.
    applyActivePreset(committedObject(editPresetRef).get());
    applyTiming(committedObject(videoTimingStateRef).get());
    applyProjectProperties(committedObject(projectPropertiesRef).get());
    applyCameraState(committedObject(cameraStateRef).get());
    applyPanelOutputState(committedObject(panelOutputStateRef).get());
    applyConfiguredFixtures(committedObject(configuredFixturesRef).get());
    onPanelErrorsChanged();
    // Brought in line here even when nothing changed above, since the apply methods update these
    // actions only on a difference.
    updateLowLatencyAction();
    updateHiddenMarkerAction();
}

// Takes back the notifications that this model may have posted and empties what belongs to the
// loaded project. The lists stay empty until reload fills them again. The known redundancy errors
// are dropped without cleared events, so a later update treats any error it finds as new.
void OutputPropertyModel::detach()
{
    for (const NotificationId &id :
         {frameRateOutOfRangeNotificationId, panelFrameRateNotificationId, capacityOverloadNotificationId,
          redundancyErrorNotificationId, secondRedundancyErrorNotificationId})
        NotificationController::remove(id);
    for (size_t slot = 0; slot < m_remapping.size(); ++slot) {
        m_remapping[slot] = RemappingSlot();
        emitValueChanged(FrameRemappingOffsetFamily | int(slot));
        emitValueChanged(FrameRemappingColourFamily | int(slot));
    }
    m_loopMap.clear();
    m_outputList.clear();
    m_outputInUse.clear();
    m_loopStates.clear();
    m_badConnections.clear();
    m_outputCount = 0;
    m_overCapacity = false;
    m_redundantLoopCount = 0;
    emitFlagsChanged(TotalNetworkLoad);
}

// Copies the state of the LowLatency property to the action. The blocker keeps setChecked from
// emitting toggled, so bringing the action up to date is not taken for a click by the user.
void OutputPropertyModel::updateLowLatencyAction()
{
    const QSignalBlocker blocker(m_lowLatencyAction);
    const Flags flags = this->flags(LowLatency);
    m_lowLatencyAction->setChecked(isLowLatency());
    m_lowLatencyAction->setVisible(flags & Visible);
    m_lowLatencyAction->setEnabled(flags & Enabled);
}

void OutputPropertyModel::updateHiddenMarkerAction()
{
    const QSignalBlocker blocker(m_hiddenMarkerAction);
    m_hiddenMarkerAction->setChecked(m_hiddenMarkerLock);
}

// Has to run after each change of the multiplication, since the action is hidden at a factor of 1.
void OutputPropertyModel::updateFrameRemappingAction()
{
    m_resetRemappingAction->setVisible(m_multiplication >= 2 && m_frameRemappingCapability);
}

void OutputPropertyModel::videoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    if (const auto *video = change.newObject.as<VideoProperties>())
        applyVideoProperties(*video);
}

// Compares the committed properties with the cache field by field and announces just what differs,
// along with the values derived from it. For each field the cache is written before the signals go
// out, so a listener that calls value at once gets the new state.
void OutputPropertyModel::applyVideoProperties(const VideoProperties &video)
{
    if (video.lowLatencyEnabled != m_lowLatencyEnabled || video.lowLatencyRequired != m_lowLatencyEnforced) {
        const VideoInputKey oldSource = effectiveGenlockSource();
        m_lowLatencyEnabled = video.lowLatencyEnabled;
        m_lowLatencyEnforced = video.lowLatencyRequired;
        updateLowLatencyAction();
        // Low latency decides whether the phase offset and the multiplication are available and
        // which genlock source is shown. Their visible values can change although their stored
        // values did not, so they are announced together, and the flags that depend on it follow
        // below.
        for (int property :
             {LowLatency, GenlockSource, GenlockPhaseOffsetType, GenlockPhaseOffsetDegrees, GenlockPhaseOffsetPercent,
              GenlockPhaseOffsetLines, GenlockPhaseOffsetPixels, GenlockSourceSize, FrameRateMultiplicationFactor})
            emitValueChanged(property);
        for (int property : {LowLatency, GenlockSource, GenlockPhaseOffsetType, GenlockPhaseOffsetLines,
                             GenlockPhaseOffsetPixels, FrameRateMultiplicationFactor, FrameRemappingActive})
            emitFlagsChanged(property);
        if (effectiveGenlockSource() != oldSource)
            takeGenlockSourceSize();
    }
    if (take(m_outputBitDepth, video.outputBitDepth)) {
        emitValueChanged(OutputBitDepth);
    }
    if (take(m_frameDelay, video.frameDelay)) {
        emitValueChanged(FrameDelay);
    }
    if (video.genlockSource != m_genlockSourceKey) {
        // The source is noted before the key is overwritten. Switching between the active input
        // setting and that same input by name changes the key but not the signal, and then the
        // source size need not be read again.
        const VideoInputKey oldSource = effectiveGenlockSource();
        m_genlockSourceKey = video.genlockSource;
        emitValueChanged(GenlockSource);
        if (effectiveGenlockSource() != oldSource)
            takeGenlockSourceSize();
    }
    if (video.genlockFrameRate.rate != m_genlockFrameRate.rate ||
        video.genlockFrameRate.fractional != m_genlockFrameRate.fractional) {
        m_genlockFrameRate = video.genlockFrameRate;
        emitValueChanged(GenlockFrameRate);
    }
    if (take(m_phaseOffsetType, video.phaseOffsetType)) {
        emitValueChanged(GenlockPhaseOffsetType);
    }
    if (take(m_phaseOffsetFraction, video.phaseOffsetFraction)) {
        // The four properties are the same fraction in different units, so they change together.
        for (int property :
             {GenlockPhaseOffsetDegrees, GenlockPhaseOffsetPercent, GenlockPhaseOffsetLines, GenlockPhaseOffsetPixels})
            emitValueChanged(property);
    }
    for (size_t slot = 0; slot < m_remapping.size(); ++slot) {
        const FrameRemappingSettings settings = video.frameRemappingSettings(slot);
        RemappingSlot &cached = m_remapping[slot];
        const int type = settings.isColour() ? 1 : 0;
        if (take(cached.type, type)) {
            emitValueChanged(FrameRemappingTypeFamily | int(slot));
        }
        // Only the value that fits the current type is taken over. The other one keeps its last
        // content, which setFamilyValue uses when the user switches the type back.
        if (type == 0 && settings.videoOffset() != cached.offset) {
            cached.offset = settings.videoOffset();
            emitValueChanged(FrameRemappingOffsetFamily | int(slot));
        } else if (type == 1 && settings.colour() != cached.colour) {
            cached.colour = settings.colour();
            emitValueChanged(FrameRemappingColourFamily | int(slot));
        }
    }
    // The camera settings are applied before the multiplication, because the test below needs to
    // know whether a custom camera rate is now in use.
    applyCameraSettings(video.quentSettings);
    if (take(m_frameRemappingEnabled, video.frameRemappingEnabled)) {
        emitValueChanged(FrameRemappingEnabled);
    }
    if (take(m_multiplication, video.frameRateMultiplicationFactor)) {
        emitValueChanged(FrameRateMultiplicationFactor);
        emitFlagsChanged(FrameRemappingTypeFamily);
        emitFlagsChanged(FrameRemappingActive);
        updateFrameRemappingAction();
        // The camera rate is the output rate divided by the multiplication, unless a custom rate
        // replaces it.
        if (!m_quent.usingCustomFrameRate)
            emitValueChanged(CameraFrameRate);
    }
    if (take(m_hiddenMarkerLock, video.hiddenMarkerLockEnabled)) {
        updateHiddenMarkerAction();
        emitValueChanged(HiddenMarkerLock);
    }
}

// Updates the cached camera settings one by one. They are not assigned as a whole, because the
// derived properties and flags differ from field to field and the readout time follows a rule of
// its own.
void OutputPropertyModel::applyCameraSettings(const QuentSettings &settings)
{
    QuentSettings &q = m_quent;
    if (take(q.viewer, settings.viewer)) {
        emitValueChanged(CameraSyncViewer);
    }
    if (take(q.mode, settings.mode)) {
        emitValueChanged(CameraSyncMode);
    }
    if (take(q.prioritiseRefreshRate, settings.prioritiseRefreshRate)) {
        emitValueChanged(PrioritiseRefreshRate);
    }
    // One stored time feeds two properties, so both the time and the speed are announced.
    if (take(q.time, settings.time)) {
        emitValueChanged(ShutterTime);
        emitValueChanged(ShutterSpeed);
    }
    if (take(q.angle, settings.angle)) {
        emitValueChanged(ShutterAngle);
    }
    if (take(q.usingCustomFrameRate, settings.usingCustomFrameRate)) {
        emitValueChanged(UsingCustomFrameRate);
        emitValueChanged(CameraFrameRate);
        emitFlagsChanged(CameraFrameRate);
    }
    if (take(q.customFrameRate, settings.customFrameRate)) {
        emitValueChanged(CameraFrameRate);
    }
    if (take(q.cameraAddress, settings.cameraAddress)) {
        emitValueChanged(CameraAddress);
    }
    if (take(q.cameraPassword, settings.cameraPassword)) {
        emitValueChanged(CameraPassword);
    }
    // The sensor type must be taken before the readout time below, which is accepted only for a
    // rolling shutter. Settings that switch to a rolling shutter and bring a new time are then
    // applied in one pass.
    if (take(q.sensorType, settings.sensorType)) {
        emitValueChanged(CameraSensor);
        emitValueChanged(SensorReadoutTime);
        emitFlagsChanged(SensorReadoutTime);
        emitFlagsChanged(SensorReadoutTimeWarning);
    }
    if (take(q.insertDarkTime, settings.insertDarkTime)) {
        emitValueChanged(InsertDarkTime);
    }
    if (take(q.darkTimeMode, settings.darkTimeMode)) {
        emitValueChanged(DarkFrameTimeMode);
    }
    if (take(q.darkTime, settings.darkTime)) {
        emitValueChanged(DarkFrameTimeMs);
        // The light time is what the dark time leaves of the frame, so it is recomputed here and
        // also when the output rate changes in applyTiming.
        computeLightTime();
    }
    if (take(q.darkTimePercent, settings.darkTimePercent)) {
        emitValueChanged(DarkFrameTimePercent);
    }
    // For other sensor types the stored time is left out of the cache and the property reads 0.
    // Once the sensor is a rolling shutter, the comparison runs again and picks up the time from
    // the settings.
    if (q.sensorType == CameraSensorType::RollingShutter && settings.sensorReadoutTime != q.sensorReadoutTime) {
        q.sensorReadoutTime = settings.sensorReadoutTime;
        emitValueChanged(SensorReadoutTime);
        emitFlagsChanged(SensorReadoutTimeWarning);
    }
}

// Light time is the frame period less the dark time: at 50 Hz with 5 ms dark, 20 - 5 leaves 15 ms.
// A dark time longer than the period gives 0, not a negative time. In the configuration variant,
// or without a usable rate, the result is empty. The change is announced without a comparison.
void OutputPropertyModel::computeLightTime()
{
    // Every rate at or below 0 is unknown (the timing state reports -1).
    if (m_variant || !(m_outputFrameRate > 0) || !std::isfinite(m_outputFrameRate))
        m_lightTime.reset();
    else
        m_lightTime = Ms(std::max(0.0, 1000.0 / m_outputFrameRate - m_quent.darkTime.count()));
    emitValueChanged(LightTime);
}

void OutputPropertyModel::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    applyCanvas(change.newObject.get());
}

// Takes the latency mode and the rate limit from the canvas. A new limit changes no genlock rate,
// but it can change which sources count as out of range, so the flags of each source are
// announced.
void OutputPropertyModel::applyCanvas(const Archive::ObjectBase *object)
{
    const auto *canvas = dynamic_cast<const CanvasProperties *>(object);
    if (!canvas)
        return;
    if (take(m_ultraLowLatency, canvas->capacity.ultraLowLatency)) {
        emitValueChanged(UltraLowLatency);
        emitFlagsChanged(GenlockSource);
    }
    const double maximum = maximumRateOfCanvas(canvas->capacity.frameRate);
    if (take(m_maximumFrameRate, maximum)) {
        emitValueChanged(MaximumFrameRate);
        for (size_t entry = 0; entry < m_genlockSources.size(); ++entry)
            emitFlagsChanged(GenlockSourceRateFamily | int(entry));
    }
}

void OutputPropertyModel::activePresetChanged(const Archive::ObjectChangeSignal &change)
{
    applyActivePreset(change.newObject.get());
}

// Follows the input of the active preset. The size is read again only if the genlock really
// follows that input; with a fixed source the effective key is the same before and after.
void OutputPropertyModel::applyActivePreset(const Archive::ObjectBase *object)
{
    const auto *preset = dynamic_cast<const Preset *>(object);
    if (!preset || preset->videoInput == m_activeInputKey)
        return;
    const VideoInputKey oldSource = effectiveGenlockSource();
    m_activeInputKey = preset->videoInput;
    emitValueChanged(GenlockSource);
    if (effectiveGenlockSource() != oldSource)
        takeGenlockSourceSize();
}

// Looks through the committed input states for the effective genlock source. The size stays 0 by 0
// if the input is missing or not locked, or if reading the archive throws. That means no usable
// size, and lines and pixels are then disabled.
void OutputPropertyModel::takeGenlockSourceSize()
{
    const VideoInputKey source = effectiveGenlockSource();
    QSize size(0, 0);
    try {
        Archive::ConstArrayIterator states = Archive::ConstArrayIterator::committed(VIDEO_INPUT_ARRAY_ID);
        while (states.next()) {
            const auto *state = states.object().as<VideoInputState>();
            if (state && state->key == source) {
                if (state->locked)
                    size = state->resolution;
                break;
            }
        }
    } catch (const Archive::archive_exception &) { }
    setGenlockSourceSize(size);
}

// The single place where the source size changes. Lines and pixels are computed from the size, so
// their values and flags are announced with it.
void OutputPropertyModel::setGenlockSourceSize(const QSize &size)
{
    if (size == m_genlockSourceSize)
        return;
    m_genlockSourceSize = size;
    emitValueChanged(GenlockSourceSize);
    emitValueChanged(GenlockPhaseOffsetLines);
    emitValueChanged(GenlockPhaseOffsetPixels);
    emitFlagsChanged(GenlockPhaseOffsetLines);
    emitFlagsChanged(GenlockPhaseOffsetPixels);
}

// Handles changed inputs from the signal itself, without reading the archive. A source that loses
// its lock drops to 0 by 0, the same rule as in takeGenlockSourceSize; changes to other inputs are
// ignored.
void OutputPropertyModel::videoInputsChanged(const Archive::ArrayChangeSignal &change)
{
    if (!change.changes)
        return;
    const VideoInputKey source = effectiveGenlockSource();
    for (const Archive::ArrayObjectChange &object : *change.changes) {
        const auto *state = object.newObject.as<VideoInputState>();
        if (state && state->key == source)
            setGenlockSourceSize(state->locked ? state->resolution : QSize(0, 0));
    }
}

void OutputPropertyModel::videoTimingStateChanged(const Archive::ObjectChangeSignal &change)
{
    applyTiming(change.newObject.get());
}

// Takes the output rate first and then the rate of each genlock source. Notifications and light
// time depend on the output rate alone, so they are updated only when it differs.
void OutputPropertyModel::applyTiming(const Archive::ObjectBase *object)
{
    const auto *timing = dynamic_cast<const VideoTimingState *>(object);
    if (!timing)
        return;
    if (take(m_outputFrameRate, timing->outputFrameRate)) {
        emitValueChanged(OutputFrameRate);
        emitFlagsChanged(OutputFrameRate);
        if (!m_quent.usingCustomFrameRate)
            emitValueChanged(CameraFrameRate);
        updateFrameRateOutOfRangeNotification();
        updatePanelFrameRateNotification();
        computeLightTime();
    }
    for (size_t entry = 0; entry < m_genlockSources.size(); ++entry) {
        GenlockEntry &source = m_genlockSources[entry];
        // The list entry for the active input is resolved to the real input, because the rates are
        // looked up by real key. An input without an entry gets -1.0, the mark for an unknown
        // rate.
        const VideoInputKey key = source.key == ActiveInputSource ? m_activeInputKey : source.key;
        const auto found = timing->inputFrameRates.find(key);
        const double rate = found == timing->inputFrameRates.end() ? -1.0 : found->second;
        if (take(source.rate, rate)) {
            emitValueChanged(GenlockSourceRateFamily | int(entry));
            emitFlagsChanged(GenlockSourceRateFamily | int(entry));
        }
    }
}

void OutputPropertyModel::projectPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    applyProjectProperties(change.newObject.get());
}

void OutputPropertyModel::applyProjectProperties(const Archive::ObjectBase *object)
{
    const auto *project = dynamic_cast<const ProjectProperties *>(object);
    if (!project || project->redundantNetworkLoops == m_redundantLoopMask)
        return;
    // The exclusive or leaves the bits that differ: going from binary 0101 to 0110 gives 0011, so
    // loops 0 and 1 are announced and loop 2 is not. It must be worked out before the cached mask
    // is overwritten.
    const quint32 changed = project->redundantNetworkLoops ^ m_redundantLoopMask;
    m_redundantLoopMask = project->redundantNetworkLoops;
    emitValueChanged(RedundantNetworkLoops);
    emitValueChanged(EnabledRedundantLoopCount);
    for (int bit = 0; bit < 32; ++bit) {
        if ((changed >> bit) & 1)
            emitValueChanged(RedundantLoopEnabledFamily | bit);
    }
}

void OutputPropertyModel::panelNetworkStateChanged(const Archive::ObjectChangeSignal &change)
{
    applyNetworkState(change.newObject.get());
}

// Derives link states, loop states and trunk states from one network object and announces just the
// entries that changed. It needs the output list and the loop states to be sized already, which
// reload does beforehand.
void OutputPropertyModel::applyNetworkState(const Archive::ObjectBase *object)
{
    const auto *network = dynamic_cast<const PanelNetworkState *>(object);
    if (!network)
        return;
    for (quint32 output : m_outputList) {
        const bool inUse = network->anyPortLinkUp(qint32(output));
        if (output < m_outputInUse.size() && m_outputInUse[output] != inUse) {
            m_outputInUse[output] = inUse;
            emitValueChanged(OutputInUseFamily | int(output));
        }
    }
    const OutputPortMap &ports = network->channelLoops.loops;
    // The loop states depend on the port map, so they are worked out again only if the map
    // differs. The map is also kept for confirmRedundancyChange, which looks for closed loops at
    // the moment of the question.
    if (take(m_loopMap, ports)) {
        bool any = false;
        for (quint32 loop = 0; loop < m_loopStates.size(); ++loop) {
            const LoopCableRedundancyState state =
                m_definition ? m_definition->redundantLoopState(loop, m_loopMap) : LoopCableRedundancyState();
            if (state != m_loopStates[loop]) {
                m_loopStates[loop] = state;
                any = true;
            }
        }
        if (any)
            emitValueChanged(RedundantLoopStatesChanged);
    }
    // The trunk states are handled as bits of a 64-bit value, so the loop stops at 64 to keep the
    // shift defined.
    for (quint32 trunk = 0; trunk < m_trunkCount && trunk < 64; ++trunk) {
        const quint64 bit = quint64(1) << trunk;
        const bool up = network->trunkLinkUp(trunk);
        if (up != bool(m_trunkLinkUp & bit)) {
            // The bit is known to differ at this point, so flipping it gives the new state.
            m_trunkLinkUp ^= bit;
            emitValueChanged(TrunkLinkUpFamily | int(trunk));
        }
        const std::optional<quint32> mode = network->trunkDistributionMode(trunk);
        // The bit is set for mode 1 only. A trunk without a known mode is treated like one with
        // another mode.
        const bool tarvo = mode && *mode == 1;
        if (tarvo != bool(m_trunkDistribution & bit)) {
            m_trunkDistribution ^= bit;
            emitValueChanged(TrunkDistributionFamily | int(trunk));
        }
    }
}

void OutputPropertyModel::panelOutputStateChanged(const Archive::ObjectChangeSignal &change)
{
    applyPanelOutputState(change.newObject.get());
}

void OutputPropertyModel::applyPanelOutputState(const Archive::ObjectBase *object)
{
    const auto *state = dynamic_cast<const PanelOutputState *>(object);
    if (!state)
        return;
    // A single panel counted here is enough to make the requested performance count as not
    // achieved.
    const bool achieve = state->oldFirmwarePanelCount == 0;
    if (take(m_outputsAchieve, achieve)) {
        if (m_noExposureErrors)
            emitValueChanged(PanelsAchieveRequestedPerformance);
    }
}

void OutputPropertyModel::onPanelErrorsChanged()
{
    // Without an error model the panels count as free of exposure errors, so the result then rests
    // on the panel output state alone.
    const bool none = !m_panelErrors || !m_panelErrors->containsError(ExposureError);
    if (take(m_noExposureErrors, none)) {
        if (m_outputsAchieve)
            emitValueChanged(PanelsAchieveRequestedPerformance);
    }
}

void OutputPropertyModel::configuredFixturesChanged(const Archive::ObjectChangeSignal &change)
{
    applyConfiguredFixtures(change.newObject.get());
}

// The limits of the connected panels do not depend on the output rate, so the notification has to
// be checked here as well as in applyTiming.
void OutputPropertyModel::applyConfiguredFixtures(const Archive::ObjectBase *object)
{
    const auto *fixtures = dynamic_cast<const ConfiguredFixtures *>(object);
    if (!fixtures)
        return;
    const double highest = fixtures->maxFrameRate();
    const double lowest = fixtures->minFrameRate();
    if (highest == m_highestPanelRate && lowest == m_lowestPanelRate)
        return;
    m_highestPanelRate = highest;
    m_lowestPanelRate = lowest;
    for (size_t entry = 0; entry < m_genlockSources.size(); ++entry)
        emitFlagsChanged(GenlockSourceRateFamily | int(entry));
    updatePanelFrameRateNotification();
}

void OutputPropertyModel::cameraStateChanged(const Archive::ObjectChangeSignal &change)
{
    applyCameraState(change.newObject.get());
}

// Stores the camera's report as it comes and announces it without a comparison. The connection
// flags are announced too, because cameraFlags marks the property whenever the camera is not
// connected.
void OutputPropertyModel::applyCameraState(const Archive::ObjectBase *object)
{
    const auto *camera = dynamic_cast<const CameraState *>(object);
    if (!camera)
        return;
    m_cameraAngle = camera->shutterAngle;
    m_cameraReserved = camera->reserved;
    m_cameraRate = camera->frameRate;
    m_cameraStatus = camera->connection;
    emitValueChanged(CameraConnectionState);
    emitValueChanged(CameraReport);
    emitFlagsChanged(CameraConnectionState);
}

// The bit vector marks the outputs whose load changed. Use is announced along with the load,
// because an output with load counts as in use even without a link. The total and the notification
// are refreshed even if none of the listed outputs is marked.
void OutputPropertyModel::onLoadsChanged(const Bitvector &outputs)
{
    for (quint32 output : m_outputList) {
        if (!outputs.test(output))
            continue;
        emitValueChanged(OutputLoadFamily | int(output));
        emitFlagsChanged(OutputLoadFamily | int(output));
        emitValueChanged(OutputInUseFamily | int(output));
    }
    emitFlagsChanged(OutputCapacityExceeded);
    emitValueChanged(TotalNetworkLoad);
    const bool over = m_loads && m_loads->isTotalOverloaded();
    if (take(m_overCapacity, over)) {
        emitFlagsChanged(TotalNetworkLoad);
    }
    updateCapacityOverloadNotification();
}

namespace output_model {

// Severity 3 with the flags given; the text is translated when shown.
Notification errorNotification(const char *text, uint flags)
{
    Notification notification;
    notification.level = Notification::Error;
    notification.flags = flags;
    // Translating inside the closure lets a notification that is already posted follow a change of
    // language. Only the pointer is captured, so the text must live as long as the notification;
    // the callers pass string literals.
    notification.text = [text] { return QCoreApplication::translate("OutputPropertyModel", text); };
    return notification;
}

constexpr uint ImmediateFlags = Notification::NoDismiss | Notification::TickerImmediate;

void postOnce(const NotificationId &id, const char *text, uint flags)
{
    // The updates run again and again while a problem lasts. The test keeps a notification that is
    // already there from being posted a second time.
    if (!NotificationController::contains(id))
        NotificationController::post(errorNotification(text, flags), id);
}

} // namespace output_model

void OutputPropertyModel::updateFrameRateOutOfRangeNotification()
{
    // Uses the mark from flags instead of comparing the rates again, so the property and the
    // notification cannot disagree. An unknown rate carries no mark and so removes the
    // notification.
    if (flags(OutputFrameRate) & Indicator1)
        postOnce(frameRateOutOfRangeNotificationId, QT_TR_NOOP("Output frame rate is out of range."), ImmediateFlags);
    else
        NotificationController::remove(frameRateOutOfRangeNotificationId);
}

// Compares the output rate with the fastest and the slowest panel limit, where 0 means that there
// is no limit to test. With limits of 120 and 60, a rate of 100 Hz gives the message about some
// panels and 144 Hz the one about none. The stronger message is tested first, because both
// conditions hold at 144 Hz.
void OutputPropertyModel::updatePanelFrameRateNotification()
{
    const double rate = m_outputFrameRate;
    QString text;
    if (m_highestPanelRate != 0 && m_highestPanelRate < rate)
        text = tr("None of the connected panels support frame rates of %1Hz or greater. Please reduce the frame "
                  "rate.");
    else if (m_lowestPanelRate != 0 && rate > m_lowestPanelRate)
        text = tr("Some connected panels do not support frame rates %1Hz or greater. Please reduce the frame rate");
    if (text.isEmpty()) {
        NotificationController::remove(panelFrameRateNotificationId);
        return;
    }
    Notification notification;
    notification.level = Notification::Error;
    notification.flags = ImmediateFlags;
    // The text above only decides whether there is something to report. The closure keeps the
    // choice and the rate as values, and builds the message in the language in use when it is
    // shown. Its literals have to match the ones above.
    const bool none = m_highestPanelRate != 0 && m_highestPanelRate < rate;
    notification.text = [none, rate] {
        const QString form = none
            ? QCoreApplication::translate("OutputPropertyModel",
                                          "None of the connected panels support frame rates of %1Hz or greater. "
                                          "Please reduce the frame rate.")
            : QCoreApplication::translate(
                  "OutputPropertyModel",
                  "Some connected panels do not support frame rates %1Hz or greater. Please reduce the frame rate");
        return form.arg(rateText(rate));
    };
    // Posted without the test that postOnce makes, because the message contains the rate and may
    // have to change while the problem lasts.
    NotificationController::post(notification, panelFrameRateNotificationId);
}

void OutputPropertyModel::updateCapacityOverloadNotification()
{
    // An overloaded total is enough on its own. The single outputs are searched only if the total
    // is within its limit, and the search ends at the first overloaded one.
    bool over = m_overCapacity;
    for (quint32 output = 0; !over && output < m_outputCount; ++output)
        over = isOutputOverloaded(output);
    if (over)
        postOnce(capacityOverloadNotificationId, QT_TR_NOOP("Panel network capacity has been exceeded."),
                 ImmediateFlags);
    else
        NotificationController::remove(capacityOverloadNotificationId);
}

// Turns the monitor's current errors into two lasting notifications and a series of events. The
// notifications describe the state as a whole and may both be present. The events describe the
// difference from the previous call, held in m_badConnections. The configuration variant reports
// nothing.
void OutputPropertyModel::updateRedundancyErrorNotification()
{
    if (m_variant || !m_errorMonitor)
        return;
    const RedundancyErrorMonitor::Errors &errors = m_errorMonitor->errors();
    bool tarvo = false;
    for (const auto &[key, error] : errors) {
        Q_UNUSED(error);
        if (m_definition && m_definition->portKind(key) == OutputPortKind::TrunkDirectPort)
            tarvo = true;
    }
    if (tarvo)
        postOnce(redundancyErrorNotificationId, QT_TR_NOOP("Tarvo panels currently do not support cable redundancy."),
                 Notification::NoDismiss);
    else
        NotificationController::remove(redundancyErrorNotificationId);
    if (errors.empty())
        NotificationController::remove(secondRedundancyErrorNotificationId);
    else
        postOnce(secondRedundancyErrorNotificationId, QT_TR_NOOP("Errors in the network topology were detected."),
                 Notification::NoDismiss);

    const auto outputName = [this](quint32 output) {
        // Without a definition the number is shown counting from one, so output 0 reads "1".
        return m_definition ? m_definition->portName(output) : QString::number(output + 1);
    };
    const auto texts = [&](const OutputPortKey &key, const CableRedundancyError &error) {
        // The error is put into the form of a loop entry so that the shared text functions can
        // describe it. Both loops below use this, so an error and its later clearing are worded
        // alike.
        RedundantLoopEntry entry{RedundantLoopState(quint8(error.state)), {}};
        for (const OutputPortKey &connected : error.connections)
            entry.outputs.insert(quint32(connected.output));
        return std::array<QString, 3>{QString(panelLoopStatusText(entry.state)), outputName(quint32(key.output)),
                                      panelConnectionListText(entry, outputName)};
    };
    for (const auto &[key, error] : errors) {
        const auto old = m_badConnections.find(key);
        // An error that is still present and unchanged was reported before. One whose details
        // changed is posted again under the same key, without a cleared event in between.
        if (old != m_badConnections.end() && old->second == error)
            continue;
        const auto [status, output, connections] = texts(key, error);
        postNotificationEvent(CableRedundantLoopErrorEventPayload(status, output, connections));
    }
    for (const auto &[key, error] : m_badConnections) {
        // What remains are errors that were known before and are gone now. Their texts have to
        // come from the remembered copy, as the monitor no longer holds them.
        if (errors.count(key))
            continue;
        const auto [status, output, connections] = texts(key, error);
        postNotificationEvent(CableRedundantLoopErrorEventClearedPayload(status, output, connections));
    }
    // Must come last: both loops compare against the previous set, and assigning earlier would
    // hide each difference.
    m_badConnections = errors;
}

// Asks the user before the redundancy mask changes and returns true to go ahead. The configuration
// variant agrees without asking. It is handed as a callback to the commands that change the mask.
bool OutputPropertyModel::confirmRedundancyChange(unsigned int oldMask, unsigned int newMask,
                                                  const QString &title) const
{
    if (m_variant)
        return true;
    QString text = tr("Switching redundancy mode will temporarily disrupt video on all connected panels on all ports.");
    QString informative;
    // Keeps the loops that are on now and would be off afterwards: from binary 0011 to 0001 leaves
    // 0010, so loop 1 is examined. Loops being switched on need no check for a closed cable.
    const unsigned int switchedOff = oldMask & ~newMask;
    for (quint32 loop = 0; loop < 32 && m_definition; ++loop) {
        if (!((switchedOff >> loop) & 1))
            continue;
        const LoopCableRedundancyState state = m_definition->redundantLoopState(loop, m_loopMap);
        // One closed loop among those being switched off is enough for the stronger warning, so
        // the search stops there. The general text about the interruption is kept and follows
        // below it.
        if (state && *state == CableLoopState::LoopFound) {
            text = tr("To avoid network instability, please disconnect cable loops before disabling cable "
                      "redundancy.") +
                QStringLiteral("\n\n") + text;
            informative = tr("Redundant cable loops detected.");
            break;
        }
    }
    // If a question function is set, it answers in place of the message box and gets the same
    // title and texts.
    if (m_question)
        return m_question(title, text, informative);
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setIconPixmap(QIcon(QStringLiteral(":/icons/warning_32x32.png")).pixmap(32, 32));
    box.setText(text);
    box.setInformativeText(informative);
    box.addButton(tr("Continue"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    box.exec();
    // Closing the box with Escape also counts as cancelling, since Qt uses the Cancel button as
    // the escape button.
    return box.clickedButton() != cancel;
}
