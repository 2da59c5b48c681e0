/*
 * Presents one video input, chosen by its key, as numbered properties. The cache behind them is
 * fed by committed archive objects for signal, timing and colour targets, and by the PresetEditor
 * for the edited settings. reload fills it and connects to the editor; afterwards the change
 * handlers and readEditorSettings compare, store and announce differences. Edits leave through the
 * editor or, for colour targets, as archive commands. Many properties are derived from shared
 * state, such as the signal and deinterlacer state behind hasProblem, so one change often
 * announces several. Two notifications follow unstable timing and HDR that panels cannot show.
 */
#include "property_models/VideoInputPropertyModel.h"

#include "appengine/notifications/NotificationController.h"
#include "appengine/tools/PresetEditor.h"
#include "commands/CommandExecutor.h"
#include "commands/InputColourSpaceCommands.h"
#include "platform_definitions/PlatformDefinition.h"
#include "vortan_core/Log.h"
#include "vortan_widgets/ToggleControlAction.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/HdrFormat.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/PanelOutputState.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/StandardColourSpaces.h"
#include "zentavo_objects/VideoInputPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <QAction>

#include <bitset>
#include <limits>

namespace {

constexpr quint32 DviKind = VideoInputKey::Dvi;
constexpr quint32 SdiKind = VideoInputKey::Sdi;
constexpr quint32 HdmiKind = VideoInputKey::Hdmi;
// The highest property number. It sizes the bitsets in Mark and bounds the default case of flags,
// so it has to move along if a property is added after SummaryText.
constexpr int LastProperty = VideoInputPropertyModel::SummaryText;
const QPointF D65(0.3127, 0.329);

void registerVideoInputTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<HdmiColourFormat>("HdmiColourFormat");
        qRegisterMetaType<HdmiQuantisationRange>("HdmiQuantisationRange");
        qRegisterMetaType<VideoInputKey>("VideoInputKey");
        qRegisterMetaType<Spectrel::RgbTargets>("Spectrel::RgbTargets");
        qRegisterMetaType<std::shared_ptr<const HistogramData>>("SharedHistogramDataPtr");
        return true;
    }();
    Q_UNUSED(registered);
}

// The whole number of a variant; false for another type, a fraction or outside [low, high].
bool readInteger(const QVariant &value, qint64 low, qint64 high, qint64 &number)
{
    if (!value.isValid() || value.userType() == QMetaType::QString)
        return false;
    bool ok = false;
    const double read = value.toDouble(&ok);
    if (!ok || read != double(qint64(read)) || read < double(low) || read > double(high))
        return false;
    number = qint64(read);
    return true;
}

bool readBool(const QVariant &value, bool &flag)
{
    if (value.userType() != QMetaType::Bool && !value.canConvert<int>())
        return false;
    // A string passes the test above, since QString converts to int, so it needs its own refusal.
    // For numbers toBool makes 0 false and other values true.
    if (value.userType() == QMetaType::QString)
        return false;
    flag = value.toBool();
    return true;
}

// A byte-sized enumeration handed as itself or as its code, within [0, last].
template<class Enum> bool readCode(const QVariant &value, quint8 last, quint8 &code)
{
    // The enumeration's own type is range-checked too. On that path code is written even when the
    // result is false, so callers may use it only after true.
    if (value.userType() == qMetaTypeId<Enum>()) {
        code = quint8(value.value<Enum>());
        return code <= last;
    }
    qint64 number = 0;
    if (!readInteger(value, 0, last, number))
        return false;
    code = quint8(number);
    return true;
}

// Reason codes without a text of their own, 0 among them, read as "No signal". tr is called
// through the class so that these free functions share its translation context.
QString noSignalText(quint32 reason)
{
    switch (reason) {
    case 2:
        return VideoInputPropertyModel::tr("Missing other dual link channel");
    case 3:
        return VideoInputPropertyModel::tr("Duplicated dual link channel");
    case 4:
        return VideoInputPropertyModel::tr("Dual link");
    default:
        return VideoInputPropertyModel::tr("No signal");
    }
}

} // namespace

// The properties and flags an entry point found changed, announced together at its end.
struct VideoInputPropertyModel::Mark
{
    // Bits are indexed directly by property number. std::bitset::set throws when the position is
    // past the end, so a property above LastProperty cannot be marked.
    std::bitset<LastProperty + 1> values;
    std::bitset<LastProperty + 1> flags;
};

// Takes fixed capabilities from the platform definition, which may be null, and leaves live state
// to reload. HDR status is offered for SDI and HDMI inputs on HDR platforms, the detailed metadata
// for HDMI alone. The two notification ids are created per model, so several inputs can each have
// their own notification posted at the same time.
VideoInputPropertyModel::VideoInputPropertyModel(const PlatformDefinition *definition, bool variant,
                                                 const VideoInputKey &key, PresetEditor *editor, QObject *parent)
    : VideoInputModelRole(StackGroup::Input, parent),
      m_key(key),
      m_editor(editor),
      m_variantFlag(variant),
      m_unstableNotificationId(NotificationController::createId()),
      m_hdrNotificationId(NotificationController::createId()),
      m_selectAction(new ToggleControlAction(ToggleControlAction::TileButton, this)),
      m_resetAction(new QAction(this))
{
    registerVideoInputTypes();
    if (definition) {
        m_platformModelNumber = int(definition->platformType());
        const bool hdr = (definition->features & PlatformFeature::Hdr) != 0;
        m_hdrStatusAvailable = hdr && (key.kind == SdiKind || key.kind == HdmiKind);
        m_hdrDetailsAvailable = hdr && key.kind == HdmiKind;
        m_targetsAvailable = (definition->features & PlatformFeature::SpectrelSupport) != 0;
        m_hasDeinterlacer = (definition->features & PlatformFeature::InterlacedSources) != 0;
        m_deinterlacerLatencyBound = (definition->lowLatencyRestrictions & PlatformFeature::InterlacedSources) != 0;
        m_minFrameRate = definition->minimumFrameRate();
        m_maxFrameRate = definition->maximumFrameRate();
    }
    // These are placeholders until the editor and the preset are read: -1 for each picture
    // setting, and Rec2020 as the gamut until activePresetChanged finds a differing target for
    // this input.
    m_procAmp.fill(-1);
    m_inputTarget.setGamut(Spectrel::RgbTargets::Rec2020);
    m_selectAction->setObjectName(QStringLiteral("selectVideoInputAction"));
    m_resetAction->setIcon(iconFromFiles({QStringLiteral(":/icons/reset_to_defaults_16x16.png")}));
    connect(m_selectAction, &QAction::toggled, this, &VideoInputPropertyModel::selectInput);
    connect(m_resetAction, &QAction::triggered, this, &VideoInputPropertyModel::resetToDefaults);
    // Has to come after the platform model number is set, because the Select tool tip contains
    // title(), which depends on it.
    retranslate();
    updateUnstableSourceNotification();
    updateHdrBlackoutNotification();
}

VideoInputPropertyModel::~VideoInputPropertyModel() = default;

QString VideoInputPropertyModel::title() const
{
    return videoInputKeyDisplayName(m_key, m_platformModelNumber != int(PlatformType::Casko));
}

// Separates a fault from a merely idle input. No signal with reason 0 is not a problem; reason 2,
// a missing dual link channel, is. With the signal problem ruled out, an interlaced scan type is a
// problem if there is no deinterlacer, or if low latency switches it off on a platform where the
// two exclude each other.
bool VideoInputPropertyModel::hasProblem() const
{
    if (!m_signalPresent && m_noSignalReason != 0)
        return true;
    if (m_scanType != VideoInputState::Interlaced)
        return false;
    return !m_hasDeinterlacer || (m_deinterlacerLatencyBound && m_deinterlacerOff);
}

// Tests the same conditions as hasProblem in the same order, so that the text names the problem
// reported there. A change to one needs the matching change in the other.
QString VideoInputPropertyModel::statusText() const
{
    if (!m_signalPresent)
        return noSignalText(m_noSignalReason);
    if (m_scanType != VideoInputState::Interlaced)
        return tr("Signal locked");
    if (!m_hasDeinterlacer)
        return tr("No deinterlacer");
    return m_deinterlacerLatencyBound && m_deinterlacerOff ? tr("Deinterlacer disabled") : tr("Signal locked");
}

QString VideoInputPropertyModel::summaryText() const
{
    QString text = title() + QStringLiteral(" - ");
    // The problem test comes first so that a missing signal with a known reason shows that reason;
    // the plain "No signal" below is left for reason 0. For a working input, a rate of 59.94 adds
    // " 59.94Hz" after the format, and -1, an unknown rate, adds nothing.
    if (hasProblem())
        return text + statusText();
    if (!m_signalPresent)
        return text + tr("No signal");
    text += m_formatText;
    if (m_inputFrameRate != -1.0)
        text += QLatin1Char(' ') + QString::number(m_inputFrameRate, 'f', 2) + QStringLiteral("Hz");
    return text;
}

bool VideoInputPropertyModel::frameRateOutOfRange() const
{
    if (m_inputFrameRate == -1.0)
        return false;
    // The half hertz of tolerance applies to the upper end only. With a maximum of 60, an input at
    // 60.5 is still in range and one at 60.6 is not, while anything under the minimum is out.
    return m_inputFrameRate < m_minFrameRate || m_inputFrameRate > m_maxFrameRate + 0.5;
}

int VideoInputPropertyModel::hdmiBitDepth() const
{
    // Sampling code 1 fixes the depth at 12 whatever the depth code says. The result therefore
    // depends on two fields, and applyInputState marks HdmiBitDepth when either of them changes.
    if (m_hdmiSampling == 1)
        return 12;
    return VideoInputState::bitsPerComponentOfColourDepthCode(m_hdmiColourDepthCode);
}

// Without the override the preset's gamut counts. With it, the colour space recognised from the
// signal's metadata does, and one without a counterpart here is reported as Custom. A new metadata
// colour space therefore has to announce TargetsType as well.
Spectrel::RgbTargets VideoInputPropertyModel::targetsType() const
{
    if (!m_infoFramesOverride)
        return m_inputTarget.gamut;
    switch (StandardColourSpace(m_metadataColourSpace)) {
    case StandardColourSpace::Bt709:
        return Spectrel::RgbTargets::Rec709;
    case StandardColourSpace::Bt2020:
        return Spectrel::RgbTargets::Rec2020;
    case StandardColourSpace::DciP3:
        return Spectrel::RgbTargets::DciP3;
    case StandardColourSpace::AcesAp1:
        return Spectrel::RgbTargets::AcesCg;
    default:
        return Spectrel::RgbTargets::Custom;
    }
}

QVariant VideoInputPropertyModel::value(int property) const
{
    const bool kindSdiStatus = m_key.kind == SdiKind &&
        (m_platformModelNumber == int(PlatformType::Varro) || m_platformModelNumber == int(PlatformType::Orlen));
    const bool hdmi = m_key.kind == HdmiKind;
    // Turns a value that does not apply into an invalid variant, so that views can tell "unknown"
    // from zero. Both arguments are evaluated before the call, so the expressions passed in must
    // also work when the condition is false.
    const auto when = [](bool valid, const QVariant &value) { return valid ? value : QVariant(); };
    switch (property) {
    case VariantFlag:
        return m_variantFlag;
    case InputStateId:
        return uint(m_inputStateId);
    case InputKey:
        return QVariant::fromValue(m_key);
    case SignalPresent:
        return m_signalPresent;
    case Resolution:
        return when(m_signalPresent, m_inputSize);
    case FormatText:
        return when(m_signalPresent, m_formatText);
    case InputFrameRate:
        return when(m_signalPresent && m_inputFrameRate != -1.0, m_inputFrameRate);
    case FrameRateOutOfRange:
        return frameRateOutOfRange();
    case SdiStandard:
        return when(m_signalPresent && kindSdiStatus, int(m_sdiStandard));
    case HdmiSampling:
        return when(m_signalPresent && hdmi, int(m_hdmiSampling));
    case HdmiBitDepth:
        return when(m_signalPresent && hdmi, hdmiBitDepth());
    case HdmiRange:
        return when(m_signalPresent && hdmi, int(m_hdmiRange));
    case ScanType:
        return int(m_scanType);
    case NoSignalReason:
        return int(m_noSignalReason);
    case StatusText:
        return statusText();
    case HdrStatusSection:
    // The two sections carry no value; flags alone decides whether they are shown.
    case HdrDetailsSection:
        return QVariant();
    case HdrStatusText:
        return when(m_signalPresent, m_hdrStatusText);
    case MetadataTransfer:
        return when(m_metadataTransfer != 0, int(m_metadataTransfer));
    case MetadataColourSpace:
        return when(m_metadataColourSpace != 0, int(m_metadataColourSpace));
    case MinMasteringLuminance:
        return when(m_minMasteringLuminance != 0.0, m_minMasteringLuminance);
    case MaxMasteringLuminance:
        return when(m_maxMasteringLuminance != 0, int(m_maxMasteringLuminance));
    case MaxContentLightLevel:
        return when(m_maxContentLightLevel != 0, int(m_maxContentLightLevel));
    case MaxFrameAverageLightLevel:
        return when(m_maxFrameAverageLightLevel != 0, int(m_maxFrameAverageLightLevel));
    case RedPrimary:
    case GreenPrimary:
    case BluePrimary:
    case WhitePoint: {
        // Relies on the four points being numbered in a row as red, green, blue and white, the
        // order in which applyInputState fills m_primaries. A point at (0, 0) counts as not
        // reported.
        const QPointF &point = m_primaries[size_t(property - RedPrimary)];
        return when(point.x() != 0.0 || point.y() != 0.0, point);
    }
    case HdmiColourFormatSetting:
        return when(m_hdmiColourFormatKnown, QVariant::fromValue(m_hdmiColourFormat));
    case HdmiRangeSetting:
        return when(m_hdmiRangeKnown, QVariant::fromValue(m_hdmiQuantisationRange));
    case DviColourSpace:
        return m_dviColourSpace;
    case TargetsType:
        return QVariant::fromValue(targetsType());
    case InfoFramesOverride:
        return m_infoFramesOverride;
    case HdrFormatSetting:
        return int(m_hdrFormat);
    case MaxCllOverrideEnabled:
        return m_maxCllOverrideEnabled;
    case MaxCllOverride:
        return int(m_maxCllOverride);
    case PqGain:
        return m_pqGain;
    case PqAutoBrighten:
        return m_pqAutoBrighten;
    case InputLevel1:
        // The level is a 16-bit count scaled to 0 to 1, so 13107 gives 0.2. Both end values, 0 and
        // 65535, are reported as no level.
        return when(m_inputLevel1 >= 1 && m_inputLevel1 <= 65534, m_inputLevel1 / 65535.0);
    case InputLevel2:
        return when(m_inputLevel2 >= 1 && m_inputLevel2 <= 65534, m_inputLevel2 / 65535.0);
    case Thumbnail:
        // The stored picture is kept while the signal is missing or has a problem and is merely
        // withheld here. Changes to those conditions therefore announce Thumbnail although the
        // image itself is the same.
        return when(m_signalPresent && !hasProblem(), m_thumbnail);
    case Histogram:
        return when(!hasProblem(), QVariant::fromValue(m_histogram));
    case SummaryText:
        return summaryText();
    default:
        // The ten picture settings run in a row from BlackLevel to BlueHighlight and index
        // m_procAmp by their distance from BlackLevel.
        if (property >= BlackLevel && property <= BlueHighlight)
            return m_procAmp[size_t(property - BlackLevel)];
        return StackingPropertyModel::value(property);
    }
}

AbstractPropertyModel::Flags VideoInputPropertyModel::flags(int property) const
{
    const Flags normal(Enabled | Visible);
    const Flags enabledOnly(Enabled);
    switch (property) {
    case Resolution: {
        Flags flags = normal;
        if (!m_signalPresent)
            return flags;
        // One side larger than the canvas is enough for the first indicator: 4096 × 1080 on a 3840
        // × 2160 canvas is marked. The second is independent of it, so both can be set.
        if (m_inputSize.width() > m_canvasWidth || m_inputSize.height() > m_canvasHeight)
            flags |= Indicator1;
        if (m_key.kind == HdmiKind && m_timingUnstable)
            flags |= Indicator2;
        return flags;
    }
    case SdiStandard:
        return m_key.kind == SdiKind &&
                (m_platformModelNumber == int(PlatformType::Varro) || m_platformModelNumber == int(PlatformType::Orlen))
            ? normal
            : enabledOnly;
    case HdmiSampling:
    case HdmiBitDepth:
        return m_key.kind == HdmiKind ? normal : enabledOnly;
    case StatusText:
        return hasProblem() ? normal | Indicator3 : normal;
    case HdrStatusSection:
        return m_hdrStatusAvailable ? normal : enabledOnly;
    case HdrDetailsSection:
        return m_hdrDetailsAvailable ? normal : enabledOnly;
    case TargetsType: {
        // While the info frames override the targets, the type comes from the signal, so it stays
        // visible but cannot be edited. Without platform support it is hidden as well.
        Flags flags;
        if (m_targetsAvailable)
            flags |= Visible;
        if (!m_infoFramesOverride)
            flags |= Enabled;
        return flags;
    }
    case InfoFramesOverride:
        return m_hdrDetailsAvailable && m_targetsAvailable ? normal : enabledOnly;
    default:
        if (property >= FirstOwnProperty && property <= LastProperty)
            return normal;
        return StackingPropertyModel::flags(property);
    }
}

// Writes one picture setting to the cache and to the editor. The index is not checked here;
// setValue passes only properties from BlackLevel to BlueHighlight. An unchanged value returns
// false without reaching the editor.
bool VideoInputPropertyModel::setProcAmp(int index, const QVariant &value)
{
    qint64 number = 0;
    if (!m_editor ||
        !readInteger(value, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), number))
        return false;
    if (number == m_procAmp[size_t(index)])
        return false;
    // Stored before the editor is called, so that a readEditorSettings run set off by this edit
    // finds the value equal and does not announce it again.
    m_procAmp[size_t(index)] = int(number);
    const qint16 setting = qint16(number);
    using Setter = void (PresetEditor::*)(const VideoInputKey &, qint16);
    // The order must match the property numbers from BlackLevel on, since the index picks both the
    // cached value and the setter. A swapped pair would compile and edit the wrong setting.
    static constexpr Setter setters[ProcAmpCount] = {
        &PresetEditor::setInputBlackLevel,
        &PresetEditor::setInputContrast,
        &PresetEditor::setInputHue,
        &PresetEditor::setInputSaturation,
        &PresetEditor::setInputShadowRed,
        &PresetEditor::setInputShadowGreen,
        &PresetEditor::setInputShadowBlue,
        &PresetEditor::setInputHighlightRed,
        &PresetEditor::setInputHighlightGreen,
        &PresetEditor::setInputHighlightBlue,
    };
    (m_editor->*setters[index])(m_key, setting);
    return true;
}

// Properties that do not need the editor come first, so pictures, histograms and colour targets
// can be set without one. From the null test on, an absent editor leaves the stacking base to
// answer. Setters that go through the editor return false for a value equal to the cached one.
bool VideoInputPropertyModel::setValue(int property, const QVariant &value)
{
    qint64 number = 0;
    quint8 code = 0;
    bool flag = false;
    if (property >= BlackLevel && property <= BlueHighlight)
        return setProcAmp(property - BlackLevel, value);
    if (property == Thumbnail) {
        if (value.userType() != QMetaType::QImage)
            return false;
        setThumbnail(value.value<QImage>());
        return true;
    }
    if (property == Histogram) {
        if (value.userType() != qMetaTypeId<std::shared_ptr<const HistogramData>>())
            return false;
        setHistogram(value.value<std::shared_ptr<const HistogramData>>());
        return true;
    }
    if (property == TargetsType || property == InfoFramesOverride) {
        std::unique_ptr<ArchiveCommand> command;
        if (property == TargetsType) {
            // The model's own target is not changed here; activePresetChanged takes the new type
            // or override from the preset and announces it.
            if (!readCode<Spectrel::RgbTargets>(value, quint8(Spectrel::RgbTargets::AcesAp1), code))
                return false;
            command = std::make_unique<SetInputColourSpaceTargetsTypeCommand>(VideoInputKeys{m_key},
                                                                              Spectrel::RgbTargets(code));
        } else {
            if (!readBool(value, flag))
                return false;
            command = std::make_unique<SetInputOverridesTargetsCommand>(VideoInputKeys{m_key}, flag);
        }
        return executeCommand(command);
    }
    if (!m_editor)
        return StackingPropertyModel::setValue(property, value);
    switch (property) {
    case HdmiColourFormatSetting:
        if (m_key.kind != HdmiKind || !readCode<HdmiColourFormat>(value, quint8(HdmiColourFormat::YCbCr), code))
            return false;
        // The known flag lets the first edit through even if its code equals the member's initial
        // value, which has not been confirmed by the editor yet.
        if (m_hdmiColourFormatKnown && code == quint8(m_hdmiColourFormat))
            return false;
        m_hdmiColourFormat = HdmiColourFormat(code);
        m_hdmiColourFormatKnown = true;
        m_editor->setInputHdmiColourFormat(m_key, code);
        return true;
    case HdmiRangeSetting:
        if (m_key.kind != HdmiKind ||
            !readCode<HdmiQuantisationRange>(value, quint8(HdmiQuantisationRange::Limited), code))
            return false;
        if (m_hdmiRangeKnown && code == quint8(m_hdmiQuantisationRange))
            return false;
        m_hdmiQuantisationRange = HdmiQuantisationRange(code);
        m_hdmiRangeKnown = true;
        m_editor->setInputQuantisationRange(m_key, code);
        return true;
    case DviColourSpace:
        if (!readInteger(value, 0, 255, number) || number == m_dviColourSpace)
            return false;
        m_dviColourSpace = int(number);
        m_editor->setInputDviColourFormat(m_key, quint8(number));
        return true;
    case HdrFormatSetting:
        // 1 from input, 2 SDR, 3 PQ, 4 HLG.
        if (!readInteger(value, 1, 4, number) || number == m_hdrFormat)
            return false;
        // Unlike the HDMI settings above, the member is left alone. readEditorSettings has to see
        // the difference itself, because that is where the change is announced and the HDR
        // notification is worked out again. The MaxCLL and auto-brighten settings also wait for
        // that pass.
        m_editor->setInputHdrFormat(m_key, quint8(number));
        return true;
    case MaxCllOverrideEnabled:
        if (!readBool(value, flag) || flag == m_maxCllOverrideEnabled)
            return false;
        m_editor->setInputMaxCllOverrideEnabled(m_key, flag);
        return true;
    case MaxCllOverride:
        if (!readInteger(value, 0, 0xFFFF, number) || number == m_maxCllOverride)
            return false;
        m_editor->setInputMaxCll(m_key, quint16(number));
        return true;
    case PqGain: {
        bool ok = false;
        const double gain = value.toDouble(&ok);
        // Infinity, NaN and negative gains are refused before the comparison; 0 is allowed. There
        // is no upper bound here.
        if (!ok || value.userType() == QMetaType::QString || !std::isfinite(gain) || gain < 0.0 || gain == m_pqGain)
            return false;
        m_pqGain = gain;
        m_editor->setInputPqGain(m_key, gain);
        return true;
    }
    case PqAutoBrighten:
        if (!readBool(value, flag) || flag == m_pqAutoBrighten)
            return false;
        m_editor->setInputPqAutoBrighten(m_key, flag);
        return true;
    default:
        return StackingPropertyModel::setValue(property, value);
    }
}

QAction *VideoInputPropertyModel::action(int number)
{
    switch (number) {
    case SelectAction:
        return m_selectAction;
    case ResetAction:
        return m_resetAction;
    default:
        return nullptr;
    }
}

void VideoInputPropertyModel::retranslate()
{
    m_selectAction->setText(tr("Select"));
    m_selectAction->setToolTip(tr("Select %1").arg(title()));
    m_resetAction->setText(tr("Reset To Defaults"));
}

void VideoInputPropertyModel::selectInput(bool on)
{
    // Switching the action off sends nothing, because an input is left by selecting another. The
    // m_selected test drops a request for the input that is already current.
    if (on && m_editor && !m_selected)
        m_editor->setInputSource(m_key);
}

void VideoInputPropertyModel::resetToDefaults()
{
    if (m_editor)
        m_editor->resetInputToDefaults(m_key);
}

// Rebuilds the cache from the committed objects and the editor. Canvas and preset go through their
// change handlers with made-up signals, which works because those handlers read only newObject.
// The array of input states is searched for this key and the first match is taken; without one the
// signal state stays as it was.
void VideoInputPropertyModel::reload()
{
    StackingPropertyModel::reload();
    canvasPropertiesChanged(Archive::ObjectChangeSignal(0, 0, 0, Archive::getObject(canvasPropertiesRef), {}));
    activePresetChanged(Archive::ObjectChangeSignal(0, 0, 0, Archive::getObject(editPresetRef), {}));
    applyVideoProperties(Archive::getObject(videoPropertiesRef).as<VideoProperties>());
    Archive::ConstArrayIterator states = Archive::ConstArrayIterator::committed(VIDEO_INPUT_ARRAY_ID);
    while (states.next()) {
        const auto *state = states.object().as<VideoInputState>();
        if (state && state->key == m_key) {
            m_inputStateId = states.id();
            applyInputState(*state);
            break;
        }
    }
    const Archive::ConstObjectPtr timing = Archive::getObject(videoTimingStateRef);
    // The handler treats a missing object as an unknown rate, so this test keeps the cached rate
    // when there is no timing object to read.
    if (timing.as<VideoTimingState>())
        videoTimingStateChanged(Archive::ObjectChangeSignal(0, 0, 0, timing, {}));
    readEditorSettings();
    // reload can run more than once. The stored connection stops a second one from being added,
    // which would run readEditorSettings twice for each change.
    if (m_editor && !m_editorConnection)
        m_editorConnection = connect(m_editor, &PresetEditor::changed, this, [this](PresetEditor::ChangeFlags flags) {
            if (flags & 0x1)
                readEditorSettings();
        });
}

// Clearing the connection lets a later reload connect again. The thumbnail is dropped and
// announced so that views stop showing a picture from before.
void VideoInputPropertyModel::detach()
{
    disconnect(m_editorConnection);
    m_editorConnection = {};
    if (!m_thumbnail.isNull()) {
        m_thumbnail = QImage();
        emitValueChanged(Thumbnail);
    }
}

// A change signal can cover several inputs, so the entry with this model's key is looked for and
// the rest are ignored. An entry whose new object is not an input state is skipped.
void VideoInputPropertyModel::videoInputsChanged(const Archive::ArrayChangeSignal &change)
{
    if (!change.changes)
        return;
    for (const Archive::ArrayObjectChange &object : *change.changes) {
        const auto *state = object.newObject.as<VideoInputState>();
        if (state && state->key == m_key) {
            applyInputState(*state);
            return;
        }
    }
}

// Works in two phases: copy and mark, then announce. The state's own fields are copied before the
// first signal goes out, so a listener that reads several properties in reply does not see a mix
// of old and new signal data. The colour space and HDR text derived from them follow further down.
void VideoInputPropertyModel::applyInputState(const VideoInputState &state)
{
    Mark mark;
    auto values = [&mark](std::initializer_list<int> properties) {
        for (int property : properties)
            mark.values.set(size_t(property));
    };
    bool unstableDue = false;
    bool hdrDue = false;
    if (state.locked != m_signalPresent) {
        m_signalPresent = state.locked;
        // These values are withheld or worded differently without a signal, so they change with
        // the lock even if their own fields stay the same.
        values({SignalPresent, Resolution, FormatText, InputFrameRate, SdiStandard, HdmiSampling, HdmiBitDepth,
                HdmiRange, StatusText, HdrStatusText, Thumbnail, Histogram});
        mark.flags.set(Resolution);
        mark.flags.set(StatusText);
        unstableDue = true;
    }
    if (state.resolution != m_inputSize || state.scanType != m_scanType) {
        if (state.resolution != m_inputSize) {
            values({Resolution, FormatText});
            mark.flags.set(Resolution);
        }
        if (state.scanType != m_scanType) {
            values({ScanType, StatusText, Thumbnail, Histogram});
            mark.flags.set(StatusText);
        }
        m_inputSize = state.resolution;
        m_scanType = state.scanType;
        // The text depends on both resolution and scan type, so it is rebuilt when either changes,
        // after both have been stored.
        m_formatText = state.resolutionText();
        mark.values.set(FormatText);
    }
    if (state.signalValue != m_noSignalReason) {
        m_noSignalReason = state.signalValue;
        values({NoSignalReason, StatusText, Thumbnail, Histogram});
        mark.flags.set(StatusText);
    }
    if (state.formatCode != m_sdiStandard) {
        m_sdiStandard = state.formatCode;
        values({SdiStandard});
    }
    if (state.signalFormat.bytes[0] != m_hdmiSampling) {
        m_hdmiSampling = state.signalFormat.bytes[0];
        values({HdmiSampling, HdmiBitDepth});
    }
    if (state.timingUnstable != m_timingUnstable) {
        m_timingUnstable = state.timingUnstable;
        // Unstable timing shows as an indicator on Resolution, so the flags change here and no
        // value does.
        mark.flags.set(Resolution);
        unstableDue = true;
    }
    if (state.signalFormat.bytes[1] != m_hdmiColourDepthCode) {
        m_hdmiColourDepthCode = state.signalFormat.bytes[1];
        values({HdmiBitDepth});
    }
    if (state.signalFormat.bytes[2] != m_hdmiRange) {
        m_hdmiRange = state.signalFormat.bytes[2];
        values({HdmiRange});
    }
    const HdrStatus &hdr = state.hdrStatus;
    if (hdr.format != m_metadataTransfer) {
        m_metadataTransfer = hdr.format;
        values({MetadataTransfer});
        hdrDue = true;
    }
    if (hdr.minMasteringLuminance != m_minMasteringLuminance) {
        m_minMasteringLuminance = hdr.minMasteringLuminance;
        values({MinMasteringLuminance});
    }
    if (hdr.maxMasteringLuminance != m_maxMasteringLuminance) {
        m_maxMasteringLuminance = hdr.maxMasteringLuminance;
        values({MaxMasteringLuminance});
    }
    if (hdr.maxContentLightLevel != m_maxContentLightLevel) {
        m_maxContentLightLevel = hdr.maxContentLightLevel;
        values({MaxContentLightLevel});
    }
    if (hdr.maxFrameAverageLightLevel != m_maxFrameAverageLightLevel) {
        m_maxFrameAverageLightLevel = hdr.maxFrameAverageLightLevel;
        values({MaxFrameAverageLightLevel});
    }
    const std::array<QPointF, 4> points{{hdr.red, hdr.green, hdr.blue, hdr.white}};
    bool pointsChanged = false;
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i] != m_primaries[i]) {
            m_primaries[i] = points[i];
            // The loop index doubles as the offset from RedPrimary, so the order of the points
            // above must match the property numbers.
            mark.values.set(RedPrimary + i);
            pointsChanged = true;
        }
    }
    if (state.counters[0] != m_inputLevel1) {
        m_inputLevel1 = state.counters[0];
        values({InputLevel1});
    }
    if (state.counters[1] != m_inputLevel2) {
        m_inputLevel2 = state.counters[1];
        values({InputLevel2});
    }
    if (unstableDue)
        updateUnstableSourceNotification();
    if (hdrDue)
        updateHdrBlackoutNotification();

    // Status text, its flags and the histogram go out ahead of the rest and are therefore missing
    // from the list below. A new property marked in this method has to be added to that list, or
    // it will not be announced.
    if (mark.values[StatusText])
        emitValueChanged(StatusText);
    if (mark.flags[StatusText])
        emitFlagsChanged(StatusText);
    if (mark.values[Histogram])
        emitValueChanged(Histogram);
    if (pointsChanged) {
        quint8 space = quint8(StandardColourSpace::Custom);
        // The primaries are compared with standard spaces only for a D65 white point; QPointF's
        // equality allows for rounding error. A white of (0.314, 0.351) leaves the space at Custom
        // whatever the primaries are.
        if (hdr.white == D65) {
            Chromaticities chromaticities;
            chromaticities.setRed(hdr.red);
            chromaticities.setGreen(hdr.green);
            chromaticities.setBlue(hdr.blue);
            chromaticities.setWhitePoint(hdr.white);
            space = quint8(chromaticities.standardColourSpace());
        }
        if (space != m_metadataColourSpace) {
            m_metadataColourSpace = space;
            values({MetadataColourSpace, TargetsType});
        }
    }
    // The text is built from these three fields. rebuildHdrStatusText announces it itself, so the
    // mark is cleared to avoid a second signal from the loop below when the lock has changed too.
    if (mark.values[MetadataTransfer] || mark.values[MetadataColourSpace] || mark.values[MaxContentLightLevel]) {
        rebuildHdrStatusText();
        mark.values.reset(HdrStatusText);
    }
    for (int property : {SignalPresent,
                         Resolution,
                         FormatText,
                         InputFrameRate,
                         ScanType,
                         NoSignalReason,
                         HdmiSampling,
                         HdmiBitDepth,
                         HdmiRange,
                         SdiStandard,
                         HdrStatusText,
                         MetadataTransfer,
                         MetadataColourSpace,
                         MinMasteringLuminance,
                         MaxMasteringLuminance,
                         MaxContentLightLevel,
                         MaxFrameAverageLightLevel,
                         RedPrimary,
                         GreenPrimary,
                         BluePrimary,
                         WhitePoint,
                         TargetsType,
                         InputLevel1,
                         InputLevel2,
                         Thumbnail}) {
        if (mark.values[size_t(property)])
            emitValueChanged(property);
    }
    if (mark.flags[Resolution])
        emitFlagsChanged(Resolution);
    // The summary is announced after any value change without a check of whether its text differs.
    // A change that touches flags alone, such as unstable timing, does not announce it.
    if (mark.values.any())
        emitValueChanged(SummaryText);
}

// For HDR the parts are joined with commas: the transfer function in brackets, the colour space
// and, if reported, the content light level, so 1000 adds "1000 Nits" and 0 adds nothing. The
// colour space has to be up to date before the call.
void VideoInputPropertyModel::rebuildHdrStatusText()
{
    if (m_metadataTransfer == 0) {
        m_hdrStatusText = tr("Unknown");
    } else if (m_metadataTransfer == 2) {
        m_hdrStatusText = tr("Standard Dynamic Range");
    } else {
        QStringList items;
        items << tr("HDR") + QStringLiteral(" (") + transferFunctionName(HdrFormat(m_metadataTransfer)) +
                QLatin1Char(')');
        items << colourSpaceName(StandardColourSpace(m_metadataColourSpace));
        if (m_maxContentLightLevel != 0)
            items << QString::number(m_maxContentLightLevel) + QStringLiteral(" Nits");
        m_hdrStatusText = items.join(QStringLiteral(", "));
    }
    emitValueChanged(HdrStatusText);
}

// The canvas supplies the upper frame rate and replaces the one taken from the platform
// definition, while the lower limit stays the platform's. The input's own size has not changed, so
// the resolution is announced through its flags only.
void VideoInputPropertyModel::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *canvas = change.newObject.as<CanvasProperties>();
    if (!canvas)
        return;
    const QSize size = canvas->capacity.resolution;
    if (size.width() != m_canvasWidth || size.height() != m_canvasHeight) {
        m_canvasWidth = size.width();
        m_canvasHeight = size.height();
        emitFlagsChanged(Resolution);
    }
    const double rate = canvas->capacity.frameRate.actualRate();
    if (rate != m_maxFrameRate) {
        m_maxFrameRate = rate;
        emitValueChanged(FrameRateOutOfRange);
    }
}

void VideoInputPropertyModel::activePresetChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *preset = change.newObject.as<Preset>();
    if (!preset || !preset->spectrelPreset)
        return;
    const Spectrel::InputTargets *target = preset->spectrelPreset->findInput(m_key);
    if (!target)
        return;
    // The fuzzy comparison keeps rounding differences from being announced. The cast assigns just
    // the Targets part, so the override flag is left for the next test to compare and announce.
    if (!target->fuzzyEquals(m_inputTarget)) {
        static_cast<Spectrel::Targets &>(m_inputTarget) = *target;
        emitValueChanged(TargetsType);
    }
    if (target->overridesTargets != m_infoFramesOverride) {
        m_infoFramesOverride = target->overridesTargets;
        m_inputTarget.overridesTargets = m_infoFramesOverride;
        // The override switches the source of the target type and also whether it can be edited,
        // so both its value and its flags go out with the new setting.
        emitValueChanged(InfoFramesOverride);
        emitFlagsChanged(TargetsType);
        emitValueChanged(TargetsType);
    }
}

void VideoInputPropertyModel::videoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    if (const auto *video = change.newObject.as<VideoProperties>())
        applyVideoProperties(video);
}

void VideoInputPropertyModel::applyVideoProperties(const VideoProperties *video)
{
    if (!video)
        return;
    // Either flag turns the deinterlacer off, so going from enabled to required changes nothing
    // here. What is announced below is what depends on hasProblem.
    const bool off = video->lowLatencyEnabled || video->lowLatencyRequired;
    if (off == m_deinterlacerOff)
        return;
    m_deinterlacerOff = off;
    emitValueChanged(StatusText);
    emitFlagsChanged(StatusText);
    emitValueChanged(Thumbnail);
    emitValueChanged(Histogram);
    emitValueChanged(SummaryText);
}

void VideoInputPropertyModel::videoTimingStateChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *timing = change.newObject.as<VideoTimingState>();
    // Without a timing object the rate falls back to unknown, so that a stale one is not shown.
    const double rate = timing ? timing->inputFrameRate(m_key) : VideoTimingState::UnknownRate;
    if (rate == m_inputFrameRate)
        return;
    m_inputFrameRate = rate;
    emitValueChanged(InputFrameRate);
    emitValueChanged(FrameRateOutOfRange);
    emitValueChanged(SummaryText);
}

void VideoInputPropertyModel::panelOutputStateChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *before = change.oldObject.as<PanelOutputState>();
    const auto *after = change.newObject.as<PanelOutputState>();
    // The notification depends on whether there are such panels and not on how many, so 3 to 5 is
    // ignored while 5 to 0 or 0 to 1 works it out again.
    const bool wasZero = !before || before->oldFirmwarePanelCount == 0;
    const bool isZero = !after || after->oldFirmwarePanelCount == 0;
    if (wasZero != isZero)
        updateHdrBlackoutNotification();
}

// Takes over the editor's view of this input. Selection comes first because it does not need a
// settings record; without a record the method stops there and the cached settings stay. Values
// stored earlier by setValue compare equal here and are not announced again.
void VideoInputPropertyModel::readEditorSettings()
{
    if (!m_editor)
        return;
    const bool selected = m_editor->currentInput() == m_key;
    if (selected != m_selected) {
        m_selected = selected;
        {
            // Following the preset must not select the input again.
            const QSignalBlocker blocker(m_selectAction);
            m_selectAction->setChecked(selected);
        }
        // m_selected is one of the conditions for the HDR notification, so it must be stored
        // before this call. Selecting another input withdraws the notification.
        updateHdrBlackoutNotification();
    }
    const VideoInputPreset *record = m_editor->inputProperties(m_key);
    if (!record)
        return;
    for (int i = 0; i < ProcAmpCount; ++i) {
        if (record->procAmp[size_t(i)] != m_procAmp[size_t(i)]) {
            m_procAmp[size_t(i)] = record->procAmp[size_t(i)];
            emitValueChanged(BlackLevel + i);
        }
    }
    // The colour settings are read only for the connector they belong to, so other kinds keep
    // their initial values and HDMI settings stay unknown.
    if (m_key.kind == DviKind && int(record->colourSpace) != m_dviColourSpace) {
        m_dviColourSpace = int(record->colourSpace);
        emitValueChanged(DviColourSpace);
    }
    if (m_key.kind == HdmiKind) {
        if (!m_hdmiColourFormatKnown || record->hdmiColourFormat != quint8(m_hdmiColourFormat)) {
            m_hdmiColourFormatKnown = true;
            m_hdmiColourFormat = HdmiColourFormat(record->hdmiColourFormat);
            emitValueChanged(HdmiColourFormatSetting);
        }
        if (!m_hdmiRangeKnown || record->quantisationRange != quint8(m_hdmiQuantisationRange)) {
            m_hdmiRangeKnown = true;
            m_hdmiQuantisationRange = HdmiQuantisationRange(record->quantisationRange);
            emitValueChanged(HdmiRangeSetting);
        }
    }
    if (record->hdrFormat != m_hdrFormat) {
        m_hdrFormat = record->hdrFormat;
        emitValueChanged(HdrFormatSetting);
        updateHdrBlackoutNotification();
    }
    if (record->pq.overrideMaxCll != m_maxCllOverrideEnabled) {
        m_maxCllOverrideEnabled = record->pq.overrideMaxCll;
        emitValueChanged(MaxCllOverrideEnabled);
    }
    if (record->pq.maxCll != m_maxCllOverride) {
        m_maxCllOverride = record->pq.maxCll;
        emitValueChanged(MaxCllOverride);
    }
    if (record->pq.scale != m_pqGain) {
        m_pqGain = record->pq.scale;
        emitValueChanged(PqGain);
    }
    if (record->pq.capToContent != m_pqAutoBrighten) {
        m_pqAutoBrighten = record->pq.capToContent;
        emitValueChanged(PqAutoBrighten);
    }
}

// Images are not compared, so each call announces, even for the same picture. value still
// withholds it while there is no signal or a problem.
void VideoInputPropertyModel::setThumbnail(const QImage &image)
{
    m_thumbnail = image;
    emitValueChanged(Thumbnail);
}

void VideoInputPropertyModel::setHistogram(const std::shared_ptr<const HistogramData> &histogram)
{
    m_histogram = histogram;
    emitValueChanged(Histogram);
}

void VideoInputPropertyModel::updateUnstableSourceNotification()
{
    if (m_timingUnstable) {
        Notification notification;
        notification.level = Notification::Error;
        notification.text = [] { return tr("HDMI source timing is unstable"); };
        notification.toolTip = [] {
            // One arg call is enough for the three lines below, because QString::arg replaces each
            // occurrence of the same marker. The first line gets its indent from the
            // concatenation.
            const QString indent(45, QLatin1Char(' '));
            return indent +
                tr("All video signals should have the same number of pixels on each line to produce\n"
                   "%1a rectangular frame of video, but the current video source is sometimes transmitting\n"
                   "%1the wrong number of pixels on one or more lines. Please reconfigure the source or\n"
                   "%1use a different source to ensure the video timing is stable.")
                    .arg(indent);
        };
        NotificationController::post(notification, m_unstableNotificationId);
        logQString(LogPriorities::Warning, tr("HDMI source timing is unstable"));
        return;
    }
    // Removing alone would leave the hidden state set for this id; clearing it lets the next
    // notification of this kind appear.
    NotificationController::remove(m_unstableNotificationId);
    NotificationController::setHidden(m_unstableNotificationId, false);
}

// Works out from the current members and the committed panel state whether this input's HDR video
// would stay dark. It runs when the selection, HDR setting, metadata transfer or presence of such
// panels changes, and the members must be stored before the call.
void VideoInputPropertyModel::updateHdrBlackoutNotification()
{
    Archive::ConstObjectPtr held;
    try {
        held = Archive::getObject(panelOutputStateRef);
    } catch (const Archive::archive_exception &) {
        // No project yet (the model is made with its configuration): nothing to tell.
        return;
    }
    const auto *panels = held.as<PanelOutputState>();
    if (!panels)
        return;
    const bool hdrSetting = m_hdrFormat == quint8(HdrFormat::Pq) || m_hdrFormat == quint8(HdrFormat::Hlg);
    // The source's metadata counts only when the setting follows the input. A PQ source with the
    // setting on SDR does not raise the notification, and a setting of PQ raises it whatever the
    // source reports, provided that the input is selected and there are such panels.
    const bool hdrSource = m_hdrFormat == quint8(HdrFormat::FromInput) &&
        (m_metadataTransfer == quint8(HdrFormat::Pq) || m_metadataTransfer == quint8(HdrFormat::Hlg));
    const bool due = (hdrSetting || hdrSource) && panels->oldFirmwarePanelCount != 0 && m_selected;
    if (due) {
        Notification notification;
        notification.level = Notification::Error;
        notification.text = [] {
            return tr("Some online panels do not support HDR video. Video will not be displayed.");
        };
        notification.toolTip = [] {
            return tr("HDR video is only supported on panels running firmware version 3.0 that have Spectrel");
        };
        NotificationController::post(notification, m_hdrNotificationId);
        logQString(LogPriorities::Warning,
                   tr("Some online panels do not support HDR video. Video will not be displayed."));
        return;
    }
    NotificationController::remove(m_hdrNotificationId);
    NotificationController::setHidden(m_hdrNotificationId, false);
}
