/*
 * Holds the editable copy of the open preset's colour, active-area and per-input values and turns
 * each edit into an undoable command. A setter names its target as a 32-bit key, stores the value
 * in a member and asks the gate to commit now or after an interval; commitChanges() then decodes
 * the key and reads the value back from that member. A refused command makes reloadRefused()
 * restore the members from the project. In the other direction readEditPreset() and refresh() copy
 * the committed preset into the members. loadInputs() must have filled the input map before
 * per-input setters have an effect.
 */
#include "appengine/tools/PresetEditor.h"

#include "appengine/notifications/Notification.h"
#include "appengine/notifications/NotificationController.h"

#include "commands/ActiveAreaCommands.h"
#include "commands/ColourLutCommands.h"
#include "commands/ColourOverrideCommands.h"
#include "commands/ColourParameterCommands.h"
#include "commands/ColourReplaceCommands.h"
#include "commands/ColourResetCommands.h"
#include "commands/CommandExecutor.h"
#include "commands/PresetCommands.h"
#include "commands/VeridelCommands.h"
#include "commands/VideoInputCommands.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/ActiveAreaPreset.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ConstArrayIterator.h"

#include <QCoreApplication>

#include <array>
#include <utility>

namespace {

// The low 16 bits of a change key hold the kind, and the high 16 bits hold a qualifier that tells
// apart inputs or list entries of the same kind.
constexpr quint32 KindMask = 0xFFFF;
constexpr int ReplaceIntervalMs = 100;
constexpr int GainIntervalMs = 250;
constexpr int LowEndBoostIntervalMs = 500;
constexpr int AreaIntervalMs = 250;

// By handle 1 to 12: the active-area kind and the viewport kind of that drag.
constexpr std::array<quint32, 12> ActiveAreaKinds{290, 289, 287, 286, 284, 291, 291, 285, 291, 283, 291, 288};
// Indexed by handle - 1: handle 8 reads element 7, which is 285 for the active area and 277 for
// the viewport. Several handles share a kind, for example 5, 6 and 7 here.
constexpr std::array<quint32, 12> ViewportKinds{276, 275, 279, 278, 281, 281, 281, 277, 281, 281, 281, 280};

// Names a command class for the builders of the commit.
template<class T> struct Tag
{
    using type = T;
};

// Gives a list entry its own bit above the kind: index 0 gives 0x20000 and index 3 gives 0x100000.
// The remainder keeps the shift below 32, since a wider one is undefined for a 32-bit value.
quint32 correctionQualifier(int index)
{
    return 0x20000u << (unsigned(index) % 32u);
}

// Returns an empty holder both when no project is open and when the object is not an EditPreset,
// so callers have one case to test.
Archive::ConstObjectPtr committedEditPreset()
{
    try {
        Archive::ConstObjectPtr object = Archive::getObject(editPresetRef);
        if (object.as<EditPreset>())
            return object;
    } catch (const Archive::archive_exception &) {
        // No project open.
    }
    return {};
}

} // namespace

PresetEditor::PresetEditor(QObject *parent, int holdOffMs, WaitClock &clock)
    : CurrentInputLockSource(parent), m_gate(*this, holdOffMs, clock)
{
    // The gate is a member and also a QObject child of the editor.
    m_gate.setParent(this);
}

PresetEditor::~PresetEditor()
{
    // Detached before the members are destroyed, so the gate's lifetime ends as a member and it
    // can't be deleted through the parent link.
    m_gate.setParent(nullptr);
}

namespace {
// Drawn during static initialisation, before main: one value for the whole run.
const NotificationId presetGroupNotificationId = NotificationController::createId();
} // namespace

// One id serves every editor object, so posting and removing address the same notification.
const QUuid &PresetEditor::notificationId()
{
    return presetGroupNotificationId;
}

// ---- setters -------------------------------------------------------------------------------

template<class Store> void PresetEditor::colourSetter(quint32 kind, bool override, int intervalMs, Store store)
{
    // Default and selection forms store into the same member, and only the shifted kind tells them
    // apart at commit. The value must be stored before the gate is asked to commit, because
    // commitChanges() takes no value and reads the member.
    setTarget(override ? kind + OverrideOffset : kind);
    store();
    if (intervalMs > 0)
        m_gate.scheduleCommit(intervalMs);
    else
        m_gate.commitNow();
}

// An input that loadInputs() has not entered is ignored. Otherwise the value goes straight into
// the entry's settings, so inputProperties() shows it before it is committed.
template<class Store>
void PresetEditor::inputSetter(const VideoInputKey &key, quint32 kind, int intervalMs, Store store)
{
    InputEntry *entry = findEntry(key);
    if (!entry)
        return;
    // For the second input loaded the key is 0x20000 | kind, so the same property of two inputs
    // makes two different targets.
    setTarget(entry->qualifier | kind);
    store(*entry->settings);
    if (intervalMs > 0)
        m_gate.scheduleCommit(intervalMs);
    else
        m_gate.commitNow();
}

template<class Store> void PresetEditor::correctionSetter(quint32 kind, int index, int count, Store store)
{
    // Reached from remote-control endpoints: an index outside the list is ignored.
    if (index < 0 || index >= count)
        return;
    // Entry 2 of the list gives 0x80000 | kind. Moving to another entry therefore changes the
    // target even though the kind stays the same.
    setTarget(correctionQualifier(index) | kind);
    store(size_t(index));
    m_gate.scheduleCommit(ReplaceIntervalMs);
}

// The flag is itself the value being set, so the override argument is false and the kind is not
// shifted. The commit still applies it to the selected ids. The Veridel and gains switches below
// work the same way.
void PresetEditor::setColourOverridden(bool overridden)
{
    colourSetter(ColourOverridden, false, 0, [&] { m_colourOverridden = overridden; });
}

void PresetEditor::setVeridelOverrideEnabled(bool enabled)
{
    colourSetter(VeridelOverride, false, 0, [&] { m_veridelOverrideEnabled = enabled; });
}

void PresetEditor::setColourGainsOverridden(bool overridden)
{
    colourSetter(ColourGainsOverridden, false, 0, [&] { m_colourGainsOverridden = overridden; });
}

// With override true, here and in the setters down to setIntensityGain(), the commit builds the
// form that takes the selection; with false it changes the default.
void PresetEditor::setColourTemperature(quint16 value, bool override)
{
    colourSetter(ColourTemperature, override, 0, [&] { m_parameters.colourSpace.temperature = value; });
}

void PresetEditor::setGamma(quint16 value, bool override)
{
    colourSetter(Gamma, override, 0, [&] { m_parameters.colourSpace.gamma = value; });
}

void PresetEditor::setLuminance(quint16 value, bool override)
{
    colourSetter(Luminance, override, 0, [&] { m_parameters.luminance = value; });
}

void PresetEditor::setOverdriveEnabled(bool enabled, bool override)
{
    colourSetter(Overdrive, override, 0, [&] { m_parameters.overdrive = enabled; });
}

void PresetEditor::setBrightnessLimitEnabled(bool enabled, bool override)
{
    colourSetter(BrightnessLimitEnabled, override, 0, [&] { m_parameters.brightnessLimitEnabled = enabled; });
}

void PresetEditor::setBrightnessLimit(quint16 value, bool override)
{
    colourSetter(BrightnessLimit, override, 0, [&] { m_parameters.brightnessLimit = value; });
}

void PresetEditor::setVeridelEnabled(bool enabled, bool override)
{
    colourSetter(VeridelEnabled, override, 0, [&] { m_veridel.enabled = enabled; });
}

void PresetEditor::setSpectralPreference(double value, bool override)
{
    colourSetter(SpectralPreference, override, 0, [&] { m_veridel.spectralPreference = value; });
}

void PresetEditor::setSpectralBoost(double value, bool override)
{
    colourSetter(SpectralBoost, override, 0, [&] { m_veridel.spectralBoost = value; });
}

void PresetEditor::setSpectralBalanceEnabled(bool enabled, bool override)
{
    colourSetter(SpectralBalanceEnabled, override, 0, [&] { m_veridel.spectralBalanceEnabled = enabled; });
}

void PresetEditor::setRedSpectralBalance(double value, bool override)
{
    colourSetter(RedSpectralBalance, override, 0, [&] { m_veridel.redBalance = value; });
}

void PresetEditor::setGreenSpectralBalance(double value, bool override)
{
    colourSetter(GreenSpectralBalance, override, 0, [&] { m_veridel.greenBalance = value; });
}

void PresetEditor::setBlueSpectralBalance(double value, bool override)
{
    colourSetter(BlueSpectralBalance, override, 0, [&] { m_veridel.blueBalance = value; });
}

// Waits 500 ms, the longest interval in use here; the neighbouring switches commit at once.
void PresetEditor::setLowEndBoost(quint16 value, bool override)
{
    colourSetter(LowEndBoost, override, LowEndBoostIntervalMs, [&] { m_parameters.lowEndBoost = value; });
}

void PresetEditor::setUmbrelEnabled(bool enabled, bool override)
{
    colourSetter(UmbrelEnabled, override, 0, [&] { m_parameters.umbrelEnabled = enabled; });
}

void PresetEditor::setExtendedBitDepthEnabled(bool enabled, bool override)
{
    colourSetter(ExtendedBitDepthEnabled, override, 0, [&] { m_parameters.extendedBitDepthEnabled = enabled; });
}

void PresetEditor::setCalvioEnabled(bool enabled, bool override)
{
    colourSetter(CalvioEnabled, override, 0, [&] { m_parameters.calvioEnabled = enabled; });
}

// The four gains wait 250 ms before committing, so a series of quick changes need not become one
// command each.
void PresetEditor::setRedGain(quint16 value, bool override)
{
    colourSetter(RedGain, override, GainIntervalMs, [&] { m_gains.red = value; });
}

void PresetEditor::setGreenGain(quint16 value, bool override)
{
    colourSetter(GreenGain, override, GainIntervalMs, [&] { m_gains.green = value; });
}

void PresetEditor::setBlueGain(quint16 value, bool override)
{
    colourSetter(BlueGain, override, GainIntervalMs, [&] { m_gains.blue = value; });
}

void PresetEditor::setIntensityGain(quint16 value, bool override)
{
    colourSetter(IntensityGain, override, GainIntervalMs, [&] { m_gains.intensity = value; });
}

// Colour replace has no selection form, so override is false throughout. Tolerances, softness,
// strength and the two colours wait 100 ms; the switches and the mode commit at once.
void PresetEditor::setColourReplaceColourTolerance(qint16 value)
{
    colourSetter(ColourReplaceColourTolerance, false, ReplaceIntervalMs, [&] { m_replace.colourTolerance = value; });
}

void PresetEditor::setColourReplaceBrightnessTolerance(qint16 value)
{
    colourSetter(ColourReplaceBrightnessTolerance, false, ReplaceIntervalMs,
                 [&] { m_replace.brightnessTolerance = value; });
}

void PresetEditor::setColourReplaceSoftness(qint16 value)
{
    colourSetter(ColourReplaceSoftness, false, ReplaceIntervalMs, [&] { m_replace.softness = value; });
}

void PresetEditor::setColourReplaceStrength(qint16 value)
{
    colourSetter(ColourReplaceStrength, false, ReplaceIntervalMs, [&] { m_replace.strength = value; });
}

void PresetEditor::setColourReplaceSource(const QColor &colour)
{
    colourSetter(ColourReplaceSource, false, ReplaceIntervalMs, [&] { m_replace.source = colour; });
}

void PresetEditor::setColourReplaceTarget(const QColor &colour)
{
    colourSetter(ColourReplaceTarget, false, ReplaceIntervalMs, [&] { m_replace.target = colour; });
}

void PresetEditor::setColourReplaceHueEnabled(bool enabled)
{
    colourSetter(ColourReplaceHueEnabled, false, 0, [&] { m_replace.applyToHue = enabled; });
}

void PresetEditor::setColourReplaceSaturationEnabled(bool enabled)
{
    colourSetter(ColourReplaceSaturationEnabled, false, 0, [&] { m_replace.applyToSaturation = enabled; });
}

void PresetEditor::setColourReplaceBrightnessEnabled(bool enabled)
{
    colourSetter(ColourReplaceBrightnessEnabled, false, 0, [&] { m_replace.applyToBrightness = enabled; });
}

void PresetEditor::setColourReplaceViewMatte(bool enabled)
{
    colourSetter(ColourReplaceViewMatte, false, 0, [&] { m_replace.viewMatte = enabled; });
}

void PresetEditor::setColourReplaceMode(qint16 mode)
{
    colourSetter(ColourReplaceMode, false, 0, [&] { m_replace.method = mode; });
}

// The bound is the current length of the list, so an empty list ignores each index. One entry
// changes here, but the commit sends the whole list, including uncommitted values of its other
// entries.
void PresetEditor::setColourCorrectionHue(int index, qint16 value)
{
    correctionSetter(ColourCorrectionHue, index, int(m_correction.colours.size()),
                     [&](size_t i) { m_correction.colours[i].hue = value; });
}

void PresetEditor::setColourCorrectionSaturation(int index, qint16 value)
{
    correctionSetter(ColourCorrectionSaturation, index, int(m_correction.colours.size()),
                     [&](size_t i) { m_correction.colours[i].saturation = value; });
}

void PresetEditor::setColourCorrectionValue(int index, qint16 value)
{
    correctionSetter(ColourCorrectionValue, index, int(m_correction.colours.size()),
                     [&](size_t i) { m_correction.colours[i].brightness = value; });
}

// The three offset setters index rgbOffsets, whose length may differ from that of the colours, so
// each takes its own count.
void PresetEditor::setRgbOffsetRed(int index, qint16 value)
{
    correctionSetter(RgbOffsetRed, index, int(m_correction.rgbOffsets.size()),
                     [&](size_t i) { m_correction.rgbOffsets[i].red = value; });
}

void PresetEditor::setRgbOffsetGreen(int index, qint16 value)
{
    correctionSetter(RgbOffsetGreen, index, int(m_correction.rgbOffsets.size()),
                     [&](size_t i) { m_correction.rgbOffsets[i].green = value; });
}

void PresetEditor::setRgbOffsetBlue(int index, qint16 value)
{
    correctionSetter(RgbOffsetBlue, index, int(m_correction.rgbOffsets.size()),
                     [&](size_t i) { m_correction.rgbOffsets[i].blue = value; });
}

void PresetEditor::setColourLutStrength(quint16 value)
{
    colourSetter(ColourLutStrength, false, ReplaceIntervalMs, [&] { m_lut.strength = value; });
}

// ---- active area and scaler ---------------------------------------------------------------

void PresetEditor::setActiveArea(const QRect &rect, unsigned int handle)
{
    if (rect == m_activeArea) {
        // The same rectangle: a drag moved nothing; a direct set ends the drag.
        if (handle == 0)
            setTarget(0);
        return;
    }
    // Handle 0 and handles above 12 count as a direct set. Testing the range first keeps handle -
    // 1 from wrapping around for 0.
    const quint32 kind = handle >= 1 && handle <= 12 ? ActiveAreaKinds[handle - 1] : quint32(ActiveAreaImmediate);
    setTarget(kind);
    m_activeArea = rect;
    // The kind decides, not the handle: a direct set commits at once, while a drag waits 250 ms so
    // that its intermediate rectangles can be skipped.
    if (kind == ActiveAreaImmediate)
        m_gate.commitNow();
    else
        m_gate.scheduleCommit(AreaIntervalMs);
}

void PresetEditor::setActiveAreaAndLock(AspectRatioLock lock, const QRect &rect, unsigned int handle)
{
    // The lock is stored before the area because SetActiveAreaCommand carries both, so a direct
    // set commits the new lock with its rectangle. The signal is sent even when the lock stays the
    // same.
    m_aspectRatioLock = lock;
    emit aspectRatioLockChanged();
    setActiveArea(rect, handle);
}

// Keeps the lock when the rectangle fits it and otherwise frees it, so the rectangle is taken
// exactly as given. With a 4:3 lock, 1920 x 1080 has the ratio 1.778, outside 1.323 to 1.343, and
// the lock becomes Free.
void PresetEditor::fitActiveArea(const QRect &rect)
{
    if (matchesAspectRatioLock(rect))
        setActiveArea(rect, 0);
    else
        setActiveAreaAndLock(AspectRatioLock::Free, rect, 0);
}

void PresetEditor::setAspectRatioLock(AspectRatioLock lock)
{
    // Choosing the lock already in force makes no command and sends no signal.
    if (lock == m_aspectRatioLock)
        return;
    setTarget(AspectRatio);
    m_aspectRatioLock = lock;
    emit aspectRatioLockChanged();
    m_gate.commitNow();
}

void PresetEditor::setScalerMode(ScalingInterpolationMode mode)
{
    setTarget(ScalerMode);
    m_scalerMode = mode;
    m_gate.commitNow();
}

void PresetEditor::snapActiveAreaToCanvas()
{
    // Without an entry for the current input the area is left alone.
    if (!currentEntry())
        return;
    // Used when the object read is not a CanvasProperties. A failed read leaves the area unchanged
    // instead.
    QSize size(1920, 1080);
    try {
        const Archive::ConstObjectPtr holder = Archive::getObject(canvasPropertiesRef);
        if (const auto *canvas = holder.as<CanvasProperties>())
            size = canvas->capacity.resolution;
    } catch (const Archive::archive_exception &) {
        return;
    }
    fitActiveArea(QRect(0, 0, size.width(), size.height()));
}

void PresetEditor::snapActiveAreaToInput()
{
    // The size comes from the last reported signal state, so it is used only while the signal is
    // locked.
    const InputEntry *entry = currentEntry();
    if (!entry || !entry->signalLocked)
        return;
    fitActiveArea(QRect(0, 0, entry->width, entry->height));
}

bool PresetEditor::matchesAspectRatioLock(const QRect &rect) const
{
    // QRect::right() is left + width - 1, so the + 1 restores the width: 1920 x 1080 at the origin
    // has right 1919 and gives 1920 / 1080 = 1.7778. The division is in floating point, so a zero
    // height gives infinity or NaN, which fails both fixed ranges instead of trapping.
    const double ratio = double(rect.right() - rect.left() + 1) / double(rect.bottom() - rect.top() + 1);
    switch (m_aspectRatioLock) {
    case AspectRatioLock::Free:
    case AspectRatioLock::KeepReference:
        return true;
    case AspectRatioLock::FourByThree:
        // 4 / 3 with 0.01 allowed on either side, since whole pixels often miss the exact ratio.
        // The next case does the same for 16 / 9: 1366 x 768 gives 1.7786 and passes.
        return ratio >= 1.3233333333333333 && ratio <= 1.3433333333333333;
    case AspectRatioLock::SixteenByNine:
        return ratio >= 1.7677777777777777 && ratio <= 1.7877777777777777;
    }
    // Reached for a value outside the four names, which is possible because refresh() casts the
    // lock from a stored byte.
    return false;
}

// ---- per-input settings -------------------------------------------------------------------

#define CORVANE_PROC_AMP_SETTER(Name, Index)                                                                           \
    void PresetEditor::Name(const VideoInputKey &key, qint16 value)                                                    \
    {                                                                                                                  \
        inputSetter(key, InputBlackLevel + Index, GainIntervalMs,                                                      \
                    [&](VideoInputPreset &s) { s.procAmp[Index] = value; });                                           \
    }
// Index serves twice, as the offset from InputBlackLevel and as the position in procAmp: hue is
// kind InputBlackLevel + 2 and procAmp[2]. The ten kinds must therefore stay consecutive and in
// the order of the array.
CORVANE_PROC_AMP_SETTER(setInputBlackLevel, 0)
CORVANE_PROC_AMP_SETTER(setInputContrast, 1)
CORVANE_PROC_AMP_SETTER(setInputHue, 2)
CORVANE_PROC_AMP_SETTER(setInputSaturation, 3)
CORVANE_PROC_AMP_SETTER(setInputShadowRed, 4)
CORVANE_PROC_AMP_SETTER(setInputShadowGreen, 5)
CORVANE_PROC_AMP_SETTER(setInputShadowBlue, 6)
CORVANE_PROC_AMP_SETTER(setInputHighlightRed, 7)
CORVANE_PROC_AMP_SETTER(setInputHighlightGreen, 8)
CORVANE_PROC_AMP_SETTER(setInputHighlightBlue, 9)
#undef CORVANE_PROC_AMP_SETTER

void PresetEditor::setInputDviColourFormat(const VideoInputKey &key, quint8 value)
{
    // Writes the same field as setInputHdmiColourFormat(); the two differ only in the kind of
    // their change key.
    inputSetter(key, InputDviColourFormat, 0, [&](VideoInputPreset &s) { s.hdmiColourFormat = value; });
}

void PresetEditor::setInputHdmiColourFormat(const VideoInputKey &key, quint8 value)
{
    inputSetter(key, InputHdmiColourFormat, 0, [&](VideoInputPreset &s) { s.hdmiColourFormat = value; });
}

void PresetEditor::setInputQuantisationRange(const VideoInputKey &key, quint8 value)
{
    inputSetter(key, InputQuantisationRange, 0, [&](VideoInputPreset &s) { s.quantisationRange = value; });
}

void PresetEditor::setInputHdrFormat(const VideoInputKey &key, quint8 value)
{
    inputSetter(key, InputHdrFormat, 0, [&](VideoInputPreset &s) { s.hdrFormat = value; });
}

void PresetEditor::setInputMaxCllOverrideEnabled(const VideoInputKey &key, bool enabled)
{
    inputSetter(key, InputMaxCllOverride, 0, [&](VideoInputPreset &s) { s.pq.overrideMaxCll = enabled; });
}

void PresetEditor::setInputMaxCll(const VideoInputKey &key, quint16 value)
{
    inputSetter(key, InputMaxCll, 0, [&](VideoInputPreset &s) { s.pq.maxCll = value; });
}

void PresetEditor::setInputPqGain(const VideoInputKey &key, double value)
{
    inputSetter(key, InputPqGain, 0, [&](VideoInputPreset &s) { s.pq.scale = value; });
}

void PresetEditor::setInputPqAutoBrighten(const VideoInputKey &key, bool enabled)
{
    inputSetter(key, InputPqAutoBrighten, 0, [&](VideoInputPreset &s) { s.pq.capToContent = enabled; });
}

void PresetEditor::setInputViewport(const QRect &rect, unsigned int handle)
{
    // Unlike the active area, a direct set (handle 0 or above 12) also waits 250 ms here. The kind
    // still separates it from the handles with other kinds.
    const quint32 kind = handle >= 1 && handle <= 12 ? ViewportKinds[handle - 1] : quint32(InputViewportDirect);
    inputSetter(m_currentInput, kind, AreaIntervalMs, [&](VideoInputPreset &s) {
        s.window = {qint16(rect.left()), qint16(rect.top()), qint16(rect.width()), qint16(rect.height())};
    });
}

void PresetEditor::resetViewport()
{
    // The full window is the size of the signal, so nothing happens without an entry or a locked
    // signal.
    InputEntry *entry = findEntry(m_currentInput);
    if (!entry || !entry->signalLocked)
        return;
    setTarget(entry->qualifier | InputViewportDirect);
    const std::array<qint16, 4> full{0, 0, qint16(entry->width), qint16(entry->height)};
    // The target is already set at this point; a window that is already full only skips the
    // command.
    if (entry->settings->window == full)
        return;
    entry->settings->window = full;
    m_gate.commitNow();
}

void PresetEditor::setInputViewportMode(quint32 mode)
{
    // The viewport mode is the preset's 32-bit mode field of the input.
    inputSetter(m_currentInput, InputViewportMode, 0, [&](VideoInputPreset &s) { s.colourSpace = mode; });
}

// ---- direct operations --------------------------------------------------------------------

bool PresetEditor::runCommand(std::unique_ptr<ArchiveCommand> command)
{
    // A command that was not pushed stays in the pointer and is deleted here.
    return executeCommand(command);
}

void PresetEditor::setInputSource(const VideoInputKey &key)
{
    // m_currentInput is not changed here. It follows in refresh(), once the committed preset names
    // the new input.
    if (key == m_currentInput)
        return;
    // Leaves the value being edited before the source changes, so later edits start with a target
    // of their own.
    setTarget(0);
    runCommand(std::make_unique<SetInputSourceCommand>(key));
}

void PresetEditor::resetInputToDefaults(const VideoInputKey &key)
{
    runCommand(std::make_unique<ResetVideoInputPropertiesToDefaultsCommand>(key));
    m_gate.commitNow();
}

// The selection form uses the type and ids from the last setSelection(); the other form takes no
// arguments and concerns the defaults.
void PresetEditor::resetColourParameters(bool forSelection)
{
    if (forSelection)
        runCommand(std::make_unique<ResetColourParametersCommand>(Archive::ArrayId(m_selectionType), m_selectionIds));
    else
        runCommand(std::make_unique<ResetColourParametersCommand>());
}

// This and the following resets run their command directly, past the gate. They leave the members
// alone; refresh() copies the colour correction, replace and LUT values back from the committed
// preset.
void PresetEditor::resetColourCorrectionColour(int colour)
{
    runCommand(std::make_unique<ResetColourCorrectionColourCommand>(colour));
}

void PresetEditor::resetColourCorrectionRgbOffsets(int component)
{
    runCommand(std::make_unique<ResetColourCorrectionRgbOffsetsCommand>(component));
}

void PresetEditor::resetColourCorrection()
{
    runCommand(std::make_unique<ResetColourCorrectionCommand>());
}

void PresetEditor::resetColourReplace()
{
    runCommand(std::make_unique<SetColourReplaceResetCommand>());
}

void PresetEditor::resetColourLut()
{
    runCommand(std::make_unique<ResetColourLutCommand>());
}

// Hands over the kinds and recorded groups as they stand at this call.
void PresetEditor::recordPreset(double presetNumber)
{
    runCommand(std::make_unique<RecordPresetCommand>(presetNumber, m_kinds, m_recordedGroups));
}

// ---- the commit ---------------------------------------------------------------------------

int PresetEditor::commitChanges(quint32 changeKey, quint32 sequence)
{
    // Reverses the composition done by the setters: 0x20000 | kind splits into the kind and the
    // qualifier 0x20000.
    const quint32 kind = changeKey & KindMask;
    // Shifted kinds form one block from ColourTemperature to IntensityGain, each moved by
    // OverrideOffset. A new kind with a selection form must lie between those two, and no plain
    // kind may fall into the shifted block.
    const bool override = kind >= ColourTemperature + OverrideOffset && kind <= IntensityGain + OverrideOffset;
    const quint32 plain = override ? kind - OverrideOffset : kind;
    // The selection is read at commit time, not when the setter was called. That is why
    // setSelection() can leave the current target before it replaces the ids.
    const auto array = Archive::ArrayId(m_selectionType);
    const Bitvector &ids = m_selectionIds;
    // Commands built with this number receive the gate's sequence; switches and modes are mostly
    // built without it.
    const unsigned int merge = sequence;

    // Builds the default or the selection form of a colour command.
    auto colour = [&](auto tag, auto value) -> std::unique_ptr<ArchiveCommand> {
        using Command = typename decltype(tag)::type;
        // Both constructors end with the value and the merge number; the selection form puts the
        // array and the ids in front. The tag argument lets the lambda deduce the command class.
        if (override)
            return std::make_unique<Command>(array, ids, value, merge);
        return std::make_unique<Command>(value, merge);
    };
    auto unmerged = [&](auto tag, auto value) -> std::unique_ptr<ArchiveCommand> {
        using Command = typename decltype(tag)::type;
        if (override)
            return std::make_unique<Command>(array, ids, value);
        return std::make_unique<Command>(value);
    };
    // Takes the default function and the selection function as a pair. The chosen one runs its
    // command itself and returns whether it was pushed, so there is no command left to execute
    // afterwards. The selection form needs only the ids, not the array.
    auto veridel = [&](auto set, auto overrideSet, auto value) {
        return override ? overrideSet(ids, value, merge) : set(value, merge);
    };
    // release() hands ownership to the new pointer, so exactly one pointer owns the command when
    // it is passed on.
    auto disposed = [](std::unique_ptr<ArchiveCommand> command) {
        return executeCommandAndDispose(std::unique_ptr<QUndoCommand>(command.release()));
    };
    // Starts as true so that only an actual refusal leads to reloadRefused().
    bool pushed = true;
    // Stays 1 even after a refusal, except for ColourOverridden and ColourGainsOverridden, which
    // report 0.
    int result = 1;
    std::unique_ptr<ArchiveCommand> command;

    if (kind >= InputBlackLevel && kind <= InputViewportMode) {
        const VideoInputKey key = inputKeyForQualifier(changeKey & ~KindMask);
        // A key for an internal input, or a qualifier no input has, leaves nothing to commit. That
        // ends here with the normal result 1.
        const InputEntry *entry = key.kind == VideoInputKey::Internal ? nullptr : findEntry(key);
        if (!entry)
            return 1;
        // Every per-input kind ends in this one command with the whole settings of the input. The
        // kind matters only for the target, not for what is sent.
        command = std::make_unique<SetInputPropertiesCommand>(*entry->settings, merge);
    } else if (kind >= ActiveAreaFirst && kind <= ActiveAreaImmediate) {
        // The handles' kinds share one command too, which carries the complete rectangle and the
        // lock.
        command = std::make_unique<SetActiveAreaCommand>(m_activeArea, m_aspectRatioLock, merge);
    } else {
        // Switching on the unshifted kind lets a default and its selection form share a case; the
        // builders above look at override again.
        switch (plain) {
        case AspectRatio:
            command = std::make_unique<SetActiveAreaAspectRatioCommand>(m_aspectRatioLock);
            break;
        case ScalerMode:
            command = std::make_unique<SetScalerModeCommand>(m_scalerMode);
            break;
        case ColourTemperature:
            command = colour(Tag<SetColourSpaceTemperatureCommand>(), m_parameters.colourSpace.temperature);
            break;
        case Gamma:
            command = colour(Tag<SetColourSpaceGammaCommand>(), m_parameters.colourSpace.gamma);
            break;
        case Luminance:
            command = colour(Tag<SetLuminanceCommand>(), m_parameters.luminance);
            break;
        case Overdrive:
            command = unmerged(Tag<SetOverdriveEnabledCommand>(), m_parameters.overdrive);
            break;
        case BrightnessLimitEnabled:
            // Already executed inside disposed(), so command stays empty and the common execution
            // below the switch is skipped.
            pushed = disposed(unmerged(Tag<SetBrightnessLimitEnabledCommand>(), m_parameters.brightnessLimitEnabled));
            break;
        case BrightnessLimit:
            pushed = disposed(unmerged(Tag<SetBrightnessLimitValueCommand>(), m_parameters.brightnessLimit));
            break;
        case VeridelEnabled:
            pushed = veridel(Veridel::Command::setEnabled, Veridel::Command::overrideEnabled, m_veridel.enabled);
            break;
        case SpectralPreference:
            pushed = veridel(Veridel::Command::setSpectralPreference, Veridel::Command::overrideSpectralPreference,
                             m_veridel.spectralPreference);
            break;
        case SpectralBoost:
            pushed = veridel(Veridel::Command::setSpectralBoost, Veridel::Command::overrideSpectralBoost,
                             m_veridel.spectralBoost);
            break;
        case SpectralBalanceEnabled:
            pushed = veridel(Veridel::Command::setSpectralBalanceEnabled,
                             Veridel::Command::overrideSpectralBalanceEnabled, m_veridel.spectralBalanceEnabled);
            break;
        case RedSpectralBalance:
            pushed = veridel(Veridel::Command::setRedSpectralBalance, Veridel::Command::overrideRedSpectralBalance,
                             m_veridel.redBalance);
            break;
        case GreenSpectralBalance:
            pushed = veridel(Veridel::Command::setGreenSpectralBalance, Veridel::Command::overrideGreenSpectralBalance,
                             m_veridel.greenBalance);
            break;
        case BlueSpectralBalance:
            pushed = veridel(Veridel::Command::setBlueSpectralBalance, Veridel::Command::overrideBlueSpectralBalance,
                             m_veridel.blueBalance);
            break;
        case LowEndBoost:
            command = colour(Tag<SetLowEndBoostCommand>(), m_parameters.lowEndBoost);
            break;
        case UmbrelEnabled:
            command = colour(Tag<SetUmbrelEnabledCommand>(), m_parameters.umbrelEnabled);
            break;
        case ExtendedBitDepthEnabled:
            command = colour(Tag<SetExtendedBitDepthEnabledCommand>(), m_parameters.extendedBitDepthEnabled);
            break;
        case CalvioEnabled:
            command = colour(Tag<SetCalvioEnabledCommand>(), m_parameters.calvioEnabled);
            break;
        case RedGain:
            command = colour(Tag<SetRedGainCommand>(), m_gains.red);
            break;
        case GreenGain:
            command = colour(Tag<SetGreenGainCommand>(), m_gains.green);
            break;
        case BlueGain:
            command = colour(Tag<SetBlueGainCommand>(), m_gains.blue);
            break;
        case IntensityGain:
            command = colour(Tag<SetIntensityGainCommand>(), m_gains.intensity);
            break;
        // Executed here rather than below the switch because its refusal must also change the
        // result. It has no default form and needs the selection whatever override says.
        case ColourOverridden: {
            std::unique_ptr<ArchiveCommand> c =
                std::make_unique<SetColourOverriddenCommand>(array, ids, m_colourOverridden);
            pushed = executeCommand(c);
            result = pushed ? 1 : 0;
            break;
        }
        case VeridelOverride:
            pushed = Veridel::Command::enableOverride(ids, m_veridelOverrideEnabled);
            break;
        case ColourGainsOverridden: {
            std::unique_ptr<ArchiveCommand> c =
                std::make_unique<SetColourGainsOverriddenCommand>(array, ids, m_colourGainsOverridden);
            pushed = executeCommand(c);
            result = pushed ? 1 : 0;
            break;
        }
        case ColourReplaceColourTolerance:
            command = std::make_unique<SetColourReplaceColourToleranceCommand>(m_replace.colourTolerance, merge);
            break;
        case ColourReplaceBrightnessTolerance:
            command = std::make_unique<SetColourReplaceBrightnessCommand>(m_replace.brightnessTolerance, merge);
            break;
        case ColourReplaceSoftness:
            command = std::make_unique<SetColourReplaceSoftnessCommand>(m_replace.softness, merge);
            break;
        case ColourReplaceStrength:
            command = std::make_unique<SetColourReplaceStrengthCommand>(m_replace.strength, merge);
            break;
        case ColourReplaceSource:
            command = std::make_unique<SetColourReplaceSourceCommand>(m_replace.source, merge);
            break;
        case ColourReplaceTarget:
            command = std::make_unique<SetColourReplaceTargetCommand>(m_replace.target, merge);
            break;
        case ColourReplaceHueEnabled:
            command = std::make_unique<SetColourReplaceEnableHueChangeCommand>(m_replace.applyToHue);
            break;
        case ColourReplaceSaturationEnabled:
            command = std::make_unique<SetColourReplaceEnableSaturationChangeCommand>(m_replace.applyToSaturation);
            break;
        case ColourReplaceBrightnessEnabled:
            command = std::make_unique<SetColourReplaceEnableBrightnessChangeCommand>(m_replace.applyToBrightness);
            break;
        case ColourReplaceViewMatte:
            command = std::make_unique<SetColourReplaceViewMatteCommand>(m_replace.viewMatte);
            break;
        case ColourReplaceMode:
            command = std::make_unique<SetColourReplaceModeCommand>(m_replace.method);
            break;
        // Hue, saturation and value are separate targets but share one list, so each commits all
        // three components of every entry.
        case ColourCorrectionHue:
        case ColourCorrectionSaturation:
        case ColourCorrectionValue:
            command = std::make_unique<SetColourCorrectionSpectrumCommand>(m_correction.colours, merge);
            break;
        case RgbOffsetRed:
        case RgbOffsetGreen:
        case RgbOffsetBlue:
            command = std::make_unique<SetColourCorrectionRgbCommand>(m_correction.rgbOffsets, merge);
            break;
        case ColourLutStrength:
            command = std::make_unique<SetColourLutStrengthCommand>(m_lut.strength, merge);
            break;
        // A kind without a case runs nothing and is reported as done.
        default:
            return 1;
        }
    }
    // Empty for the cases that have already executed their command.
    if (command)
        pushed = executeCommand(command);
    // Runs after the refusal, while the key still tells which input or which group of values to
    // restore.
    if (!pushed)
        reloadRefused(changeKey);
    return result;
}

void PresetEditor::reloadRefused(quint32 changeKey)
{
    // A refused value must not ride along with the next command of the same object (which
    // carries the whole entry list or input preset): back to what the project holds.
    const Archive::ConstObjectPtr holder = committedEditPreset();
    // The holder stays in scope for the whole method because the pointer refers to the object it
    // holds. Without a project the pointer is null and defaults are used below.
    const auto *preset = holder.as<EditPreset>();
    const quint32 kind = changeKey & KindMask;
    if (kind >= InputBlackLevel && kind <= InputViewportMode) {
        const VideoInputKey key = inputKeyForQualifier(changeKey & ~KindMask);
        // Overwrites the settings in place, so a pointer obtained earlier from inputProperties()
        // sees the restored values. An input the preset does not know goes back to the defaults
        // for its key.
        if (InputEntry *entry = findEntry(key)) {
            const VideoInputPreset *committed = preset ? preset->videoInputPreset(key) : nullptr;
            *entry->settings = committed ? *committed : VideoInputPreset(key);
        }
        // Only the one input is restored; colour and active-area values had no part in the
        // command.
        return;
    }
    // A refusal of any other kind restores all the colour groups, not just the refused value.
    // Edits in them that were still waiting are lost as well.
    const ColourPreset committedColour = preset && preset->colourPreset ? *preset->colourPreset : ColourPreset();
    m_parameters = committedColour.parameters;
    m_veridel = committedColour.veridel;
    m_gains = committedColour.gains;
    m_replace = committedColour.replace;
    m_correction = committedColour.correction;
    m_lut = committedColour.lut;
    if (preset && preset->activeAreaPreset) {
        m_activeArea = preset->activeAreaPreset->area;
        m_scalerMode = preset->activeAreaPreset->secondModeByte;
        const auto lock = AspectRatioLock(preset->activeAreaPreset->modeByte);
        // KeepReference is kept as the editor's own state and not replaced by the stored lock.
        // Otherwise the signal goes out only if the lock really changes.
        if (m_aspectRatioLock != lock && m_aspectRatioLock != AspectRatioLock::KeepReference) {
            m_aspectRatioLock = lock;
            emit aspectRatioLockChanged();
        }
    }
}

// ---- recording context ----------------------------------------------------------------------

void PresetEditor::setKinds(Kinds kinds)
{
    // Stops repeated calls from sending the signal again.
    if (kinds == m_kinds)
        return;
    m_kinds = kinds;
    emit kindMaskChanged(m_kinds);
    // The warning depends on whether Position is among the kinds, so it is re-evaluated with each
    // change.
    updateGroupNotification();
}

void PresetEditor::enterSpectrelMode()
{
    // There is one saved value, so entering and leaving must be paired: entering twice would save
    // the Spectrel kinds over the real ones, and leaving without entering would set no kinds.
    m_savedKinds = m_kinds;
    setKinds(Kinds(Preset::SpectrelColourSpace));
}

void PresetEditor::exitSpectrelMode()
{
    // Restored through setKinds(), so listeners and the warning follow.
    setKinds(m_savedKinds);
    m_savedKinds = Kinds();
}

void PresetEditor::startRecording()
{
    m_recording = true;
    updateGroupNotification();
}

void PresetEditor::stopRecording()
{
    m_recording = false;
    updateGroupNotification();
}

// Repeating a call with the same values leaves the groups as they are; the warning is re-evaluated
// each time.
void PresetEditor::setGroupRecorded(unsigned int groupId, bool recorded)
{
    if (recorded)
        m_recordedGroups.insert(groupId);
    else
        m_recordedGroups.erase(groupId);
    updateGroupNotification();
}

void PresetEditor::removeDeletedGroups(const Archive::ArrayChangeSet &changes)
{
    for (const Archive::ArrayObjectChange &change : changes) {
        // A change without a new object is a deletion. Created and edited groups are skipped, so
        // their recorded state stays.
        if (!change.newObject) {
            m_recordedGroups.erase(change.objectId);
            updateGroupNotification();
        }
    }
}

void PresetEditor::setSelection(int selectionType, const Bitvector &ids)
{
    // Tests the type of the old selection, so it must come before the two assignments: the target
    // belongs to the ids about to be replaced.
    if (m_selectionType == 2 || m_selectionType == 3)
        setTarget(0);
    m_selectionType = selectionType;
    m_selectionIds = ids;
}

void PresetEditor::updateGroupNotification()
{
    // The warning stands only while all three hold: recording, Position among the kinds and no
    // group recorded. Each method that changes one of them calls this again, and as soon as one
    // fails the notification is removed.
    if (m_recording && m_kinds.testFlag(Preset::Position) && m_recordedGroups.empty()) {
        Notification notification;
        // The text is a function rather than a string, so the translation is looked up when the
        // text is asked for, not when the notification is built.
        notification.text = [] {
            return QCoreApplication::translate("PresetEditor",
                                               "A Position preset needs at least one group to be selected.");
        };
        notification.level = 2;
        notification.flags = 0x12;
        NotificationController::post(notification, notificationId());
    } else {
        NotificationController::remove(notificationId());
    }
}

// ---- refresh and state --------------------------------------------------------------------

void PresetEditor::setPlatformDefinition(std::shared_ptr<const PlatformDefinition> definition)
{
    m_platform = std::move(definition);
    // No definition counts as a platform without Spectrel.
    const bool spectrel = m_platform && (m_platform->features & SpectrelFeature) != 0;
    // Assigned directly, not through setKinds(): it replaces the kinds chosen before, sends no
    // signal and does not re-evaluate the warning.
    m_kinds = Kinds(spectrel ? AllKinds : KindsWithoutSpectrel);
}

bool PresetEditor::readEditPreset()
{
    Archive::ConstObjectPtr object = committedEditPreset();
    // On failure the last preset read and the members stay as they are.
    if (!object)
        return false;
    const auto *next = object.as<EditPreset>();
    const auto *previous = m_editPreset.as<EditPreset>();
    // Must be computed before the move below, since previous points into the object that
    // m_editPreset still holds. The first preset read has no previous one and does not count as a
    // change.
    const bool activeChanged = previous && previous->activePresetId != next->activePresetId;
    m_editPreset = std::move(object);
    m_editPresetRef = editPresetRef;
    // Refreshed before the signal, so a receiver that queries the editor finds the values of the
    // new preset.
    refresh();
    if (activeChanged)
        emit activePresetChanged();
    return true;
}

void PresetEditor::refresh()
{
    const auto *preset = m_editPreset.as<EditPreset>();
    if (!preset)
        return;
    if (preset->videoInput != m_currentInput) {
        // Read with the old input, because the answer depends on m_currentInput. Switching between
        // two locked inputs therefore sends no signal.
        const bool wasLocked = isCurrentInputLocked();
        m_currentInput = preset->videoInput;
        if (isCurrentInputLocked() != wasLocked)
            emit currentInputLockChanged(isCurrentInputLocked());
    }
    for (auto &[key, entry] : m_inputs) {
        const VideoInputPreset *committed = preset->videoInputPreset(key);
        // An input without a committed preset keeps its current settings, whereas reloadRefused()
        // sets it to defaults.
        if (committed && *committed != *entry.settings)
            *entry.settings = *committed;
    }
    if (const ActiveAreaPreset *area = preset->activeAreaPreset.get()) {
        m_activeArea = area->area;
        m_scalerMode = area->secondModeByte;
        const auto lock = AspectRatioLock(area->modeByte);
        // The same rule as in reloadRefused(): KeepReference outlasts a refresh.
        if (m_aspectRatioLock != AspectRatioLock::KeepReference && m_aspectRatioLock != lock) {
            m_aspectRatioLock = lock;
            emit aspectRatioLockChanged();
        }
    }
    // Copies only replace, correction and LUT. Parameters, Veridel values and gains keep what was
    // last stored, which may be a value meant for a selection.
    if (const ColourPreset *colour = preset->colourPreset.get()) {
        m_replace = colour->replace;
        m_correction = colour->correction;
        m_lut = colour->lut;
    }
}

void PresetEditor::loadInputs()
{
    try {
        for (auto inputs = Archive::ConstArrayIterator::committed(VIDEO_INPUT_ARRAY_ID); inputs.next();) {
            const auto *state = inputs.object().as<VideoInputState>();
            // A known input keeps its entry, so a second load changes neither its qualifier nor
            // its edited settings.
            if (!state || m_inputs.count(state->key))
                continue;
            InputEntry entry;
            // The first input gets 0x10000 and the second 0x20000. Starting at 1 keeps 0 free, and
            // the low 16 bits stay clear for the kind. Entries leave the map only together, in
            // reset(), so the size never repeats a qualifier in use.
            entry.qualifier = quint32(m_inputs.size() + 1) << 16;
            entry.settings = std::make_shared<VideoInputPreset>(state->key);
            entry.signalLocked = state->locked;
            entry.width = state->resolution.width();
            entry.height = state->resolution.height();
            m_inputs.emplace(state->key, std::move(entry));
        }
    } catch (const Archive::archive_exception &) {
        // Inputs entered before the failure stay, but the preset is not read.
        return;
    }
    // Comes after the loop because refresh() copies committed settings only into entries that
    // already exist.
    readEditPreset();
}

void PresetEditor::onEditPresetChanged()
{
    // Nothing is announced when no edit preset could be read.
    if (readEditPreset())
        emit changed(AllChanged);
}

void PresetEditor::updateInputStates(const Archive::ArrayChangeSet &changes)
{
    for (const Archive::ArrayObjectChange &change : changes) {
        const auto *state = change.newObject.as<VideoInputState>();
        if (!state)
            continue;
        // Only updates inputs already known; new ones enter through loadInputs().
        InputEntry *entry = findEntry(state->key);
        if (!entry)
            continue;
        // Compared before the entry is overwritten, while the signal waits until the size is
        // stored too, so a receiver can already use the new size.
        const bool lockChanged = entry->signalLocked != state->locked;
        entry->signalLocked = state->locked;
        entry->width = state->resolution.width();
        entry->height = state->resolution.height();
        if (lockChanged && state->key == m_currentInput)
            emit currentInputLockChanged(state->locked);
    }
}

void PresetEditor::reset()
{
    // The target is left first, while the input entries it may refer to still exist.
    setTarget(0);
    // Sent without checking whether the input was locked.
    emit currentInputLockChanged(false);
    m_inputs.clear();
    m_recordedGroups.clear();
    m_editPreset = {};
    m_editPresetRef = Archive::ObjectRef();
    m_currentInput = VideoInputKey();
    m_colourOverridden = false;
    m_colourGainsOverridden = false;
    m_lockWithoutEntry = false;
    // Removed directly because updateGroupNotification() could post it again: the recorded groups
    // are now empty, while the recording flag and the kinds are not reset here.
    NotificationController::remove(notificationId());
}

// ---- queries ------------------------------------------------------------------------------

PresetEditor::InputEntry *PresetEditor::findEntry(const VideoInputKey &key)
{
    // The pointer refers into the map and must not be kept beyond reset(), which clears it.
    const auto found = m_inputs.find(key);
    return found == m_inputs.end() ? nullptr : &found->second;
}

const PresetEditor::InputEntry *PresetEditor::inputEntry(const VideoInputKey &key) const
{
    const auto found = m_inputs.find(key);
    return found == m_inputs.end() ? nullptr : &found->second;
}

const PresetEditor::InputEntry *PresetEditor::currentEntry() const
{
    return inputEntry(m_currentInput);
}

// Gives the live settings, including edits not yet committed, or null for an unknown input.
const VideoInputPreset *PresetEditor::inputProperties(const VideoInputKey &key) const
{
    const InputEntry *entry = inputEntry(key);
    return entry ? entry->settings.get() : nullptr;
}

// The reverse of the numbering in loadInputs(), found by a search through the entries. Returns a
// default key when no entry has the qualifier.
VideoInputKey PresetEditor::inputKeyForQualifier(quint32 qualifier) const
{
    for (const auto &[key, entry] : m_inputs) {
        if (entry.qualifier == qualifier)
            return key;
    }
    return VideoInputKey();
}

QRect PresetEditor::currentInputViewport() const
{
    const InputEntry *entry = currentEntry();
    if (!entry)
        return QRect();
    // Stored as left, top, width and height, the order in which setInputViewport() writes them.
    const auto &w = entry->settings->window;
    return QRect(w[0], w[1], w[2], w[3]);
}

quint32 PresetEditor::currentInputViewportMode() const
{
    const InputEntry *entry = currentEntry();
    // Returns 3 when the current input has no entry.
    return entry ? entry->settings->colourSpace : 3;
}

bool PresetEditor::isCurrentInputLocked() const
{
    const InputEntry *entry = currentEntry();
    // Until the current input has an entry, its lock state is kept in a separate flag.
    return entry ? entry->signalLocked : m_lockWithoutEntry;
}

void PresetEditor::setCurrentInputLocked(bool locked)
{
    if (locked == isCurrentInputLocked())
        return;
    // Writes to the same place that isCurrentInputLocked() reads, so the next query agrees with
    // the signal below.
    if (InputEntry *entry = findEntry(m_currentInput))
        entry->signalLocked = locked;
    else
        m_lockWithoutEntry = locked;
    emit currentInputLockChanged(locked);
}

ColourPreset PresetEditor::colourSettings() const
{
    // Reads the project rather than the members, so edits that are still waiting do not show. The
    // preset is returned as a copy and does not depend on the holder.
    try {
        const Archive::ConstObjectPtr holder = Archive::getObject(editPresetRef);
        if (const auto *preset = holder.as<Preset>(); preset && preset->colourPreset)
            return *preset->colourPreset;
    } catch (const Archive::archive_exception &) {
        // No project: the defaults.
    }
    return ColourPreset();
}

bool PresetEditor::isActivePreset(int presetId) const
{
    const auto *preset = m_editPreset.as<EditPreset>();
    // The stored id is unsigned, so a negative argument is converted first: -1 becomes 0xFFFFFFFF.
    // Without a loaded preset the answer is false.
    return preset && preset->activePresetId == quint32(presetId);
}
