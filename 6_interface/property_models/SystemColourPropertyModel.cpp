/*
 * Shows the global colour settings as properties, drawn from the preset editor and two spectral
 * preview objects. refreshFromEditor is the centre: it keeps the old state, reads the new one,
 * announces the differences and then updates the Calvio support. value answers from the members
 * stored there, or from the base class. Edits and resets are passed on instead of being written to
 * those members here. The model also works without a preset editor or support tracker, and then
 * skips the steps that need them.
 */
#include "property_models/SystemColourPropertyModel.h"

#include "appengine/tools/PresetEditor.h"
#include "zentavo_objects/SpectralPreviewOutput.h"
#include "zentavo_objects/SpectralPreviewUiParams.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

SystemColourPropertyModel::SystemColourPropertyModel(PresetEditor *presetEditor, Calvio::SupportTracker *supportTracker,
                                                     QObject *parent)
    : ColourPropertyModel(presetEditor, supportTracker, StackGroup::GlobalColour, parent)
{ }

QString SystemColourPropertyModel::title() const
{
    return tr("Global Colour");
}

QVariant SystemColourPropertyModel::value(int property) const
{
    const ColourParameters &p = m_parameters;
    switch (property) {
    case Brightness:
        // Luminance is optional: while none is set, the common achievable luminance is shown in
        // its place.
        return p.luminance ? quint32(*p.luminance) : commonAchievableLuminance();
    case MaxBrightness:
        // The maximum is derived rather than stored, so refreshFromEditor has to announce it
        // whenever overdrive, the limit switch or the limit value changes.
        return maxBrightness(maxAchievableLuminance(), p.overdrive, p.brightnessLimitEnabled,
                             quint32(p.brightnessLimit));
    case OverdriveEnabled:
        return p.overdrive;
    case BrightnessLimitEnabled:
        return p.brightnessLimitEnabled;
    case BrightnessLimitValue:
        return int(p.brightnessLimit);
    case VeridelEnabled:
        return m_veridel.enabled;
    case SpectralPreference:
        return m_veridel.spectralPreference;
    case SpectralBoost:
        return m_veridel.spectralBoost;
    case SpectralBalanceEnabled:
        return m_veridel.spectralBalanceEnabled;
    case RedSpectralBalance:
        return m_veridel.redBalance;
    case GreenSpectralBalance:
        return m_veridel.greenBalance;
    case BlueSpectralBalance:
        return m_veridel.blueBalance;
    case SpectralPreviewTemperature:
        return m_previewTemperature;
    case SpectralPreviewType:
        return m_previewType;
    case IntensityGain:
        return int(m_gains.intensity);
    case RedGain:
        return int(m_gains.red);
    case GreenGain:
        return int(m_gains.green);
    case BlueGain:
        return int(m_gains.blue);
    case ColourTemperature:
        return int(p.colourSpace.temperature);
    case Gamma:
        return int(p.colourSpace.gamma);
    case LowEndBoost:
        return int(p.lowEndBoost);
    case UmbrelEnabled:
        return p.umbrelEnabled;
    case ExtendedBitDepthEnabled:
        return p.extendedBitDepthEnabled;
    case CalvioEnabled:
        // The stored switch counts only while Umbrel is on: with calvioEnabled true and
        // umbrelEnabled false this gives false, and the stored choice shows again when Umbrel
        // returns.
        return p.umbrelEnabled && p.calvioEnabled;
    case SpectralPreviewGains:
        return QVariant::fromValue(m_previewGains);
    default:
        return ColourPropertyModel::value(property);
    }
}

bool SystemColourPropertyModel::setValue(int property, const QVariant &value)
{
    // The stacking ids 0 to 3 go straight to the stacking base; the rest are treated as colour
    // values.
    if (property < FirstOwnProperty)
        return StackingPropertyModel::setValue(property, value);
    return setColourValue(property, value, false);
}

AbstractPropertyModel::Flags SystemColourPropertyModel::flags(int property) const
{
    Flags result = ColourPropertyModel::flags(property);
    // Only the Enabled bit is removed, so visibility stays as the base class decided it. This
    // depends on umbrelEnabled, which is why a change of that switch must also emit a flags
    // change.
    if (property == CalvioEnabled && !m_parameters.umbrelEnabled)
        result &= ~Flags(Enabled);
    return result;
}

void SystemColourPropertyModel::calvioSupportChanged(const Calvio::SupportTracker::ScopeIds &scopeIds)
{
    // Changes that concern other scopes alone are ignored, because this model shows the support of
    // the global scope.
    if (scopeIds.count(Calvio::SupportTracker::GlobalScope))
        updateCalvioSupport();
}

void SystemColourPropertyModel::updateCalvioSupport()
{
    if (supportTracker())
        setCalvioSupport(supportData(supportTracker()->scopeSupport(Calvio::SupportTracker::GlobalScope)));
}

void SystemColourPropertyModel::refreshFromEditor()
{
    // These copies must be taken before anything is read, since the reads below overwrite the
    // members they are compared with.
    const ColourParameters oldParameters = m_parameters;
    const VeridelParameters oldVeridel = m_veridel;
    const ColourGains oldGains = m_gains;
    const qint32 oldTemperature = m_previewTemperature;
    const quint32 oldType = m_previewType;
    const Veridel::Gains oldPreviewGains = m_previewGains;

    // Without an editor the three members keep their values, so only the preview values can show a
    // difference below.
    if (presetEditor()) {
        // Parameters, Veridel settings and gains are taken from one returned preset, so they
        // belong to the same state.
        const ColourPreset colour = presetEditor()->colourSettings();
        m_parameters = colour.parameters;
        m_veridel = colour.veridel;
        m_gains = colour.gains;
    }
    // A project without the preview objects keeps the values last read.
    const Archive::ConstObjectPtr ui = Archive::getObject(spectralPreviewUiParamsRef);
    if (const auto *params = ui.as<SpectralPreviewUiParams>()) {
        m_previewTemperature = params->temperature;
        m_previewType = params->selectedBatchHash;
    }
    const Archive::ConstObjectPtr output = Archive::getObject(spectralPreviewOutputRef);
    if (const auto *drives = output.as<SpectralPreviewOutput>())
        m_previewGains = drives->global;

    // Here o is the saved copy and n refers to the member already updated. All new values are in
    // place before the first signal, so a listener that reads another property in response does
    // not meet a mixture of old and new.
    const ColourParameters &o = oldParameters;
    const ColourParameters &n = m_parameters;
    // Doubles count as changed unless equal, so a NaN always announces itself.
    const auto differs = [](double a, double b) { return !(a == b); };
    // Going from unset to a set luminance counts as a change, even if the number shown happens to
    // stay the same.
    if (o.luminance != n.luminance)
        emitValueChanged(Brightness);
    // Brightness is announced here even when the stored luminance is unchanged. If both changed,
    // it is announced twice, so listeners have to tolerate repeats.
    if (o.overdrive != n.overdrive) {
        emitValueChanged(OverdriveEnabled);
        emitValueChanged(MaxBrightness);
        emitValueChanged(Brightness);
    }
    if (o.brightnessLimitEnabled != n.brightnessLimitEnabled) {
        emitValueChanged(BrightnessLimitEnabled);
        emitValueChanged(MaxBrightness);
    }
    // When the limit and its switch change together, MaxBrightness is announced by both blocks.
    if (o.brightnessLimit != n.brightnessLimit) {
        emitValueChanged(BrightnessLimitValue);
        emitValueChanged(MaxBrightness);
    }
    if (oldVeridel.enabled != m_veridel.enabled)
        emitValueChanged(VeridelEnabled);
    if (differs(oldVeridel.spectralPreference, m_veridel.spectralPreference))
        emitValueChanged(SpectralPreference);
    if (differs(oldVeridel.spectralBoost, m_veridel.spectralBoost))
        emitValueChanged(SpectralBoost);
    if (oldVeridel.spectralBalanceEnabled != m_veridel.spectralBalanceEnabled)
        emitValueChanged(SpectralBalanceEnabled);
    if (differs(oldVeridel.redBalance, m_veridel.redBalance))
        emitValueChanged(RedSpectralBalance);
    if (differs(oldVeridel.greenBalance, m_veridel.greenBalance))
        emitValueChanged(GreenSpectralBalance);
    if (differs(oldVeridel.blueBalance, m_veridel.blueBalance))
        emitValueChanged(BlueSpectralBalance);
    if (oldGains.intensity != m_gains.intensity)
        emitValueChanged(IntensityGain);
    if (oldGains.red != m_gains.red)
        emitValueChanged(RedGain);
    if (oldGains.green != m_gains.green)
        emitValueChanged(GreenGain);
    if (oldGains.blue != m_gains.blue)
        emitValueChanged(BlueGain);
    if (o.colourSpace.temperature != n.colourSpace.temperature)
        emitValueChanged(ColourTemperature);
    if (o.colourSpace.gamma != n.colourSpace.gamma)
        emitValueChanged(Gamma);
    if (o.lowEndBoost != n.lowEndBoost)
        emitValueChanged(LowEndBoost);
    // Both the shown value and the Enabled flag of CalvioEnabled depend on this switch, so a view
    // needs both signals to redraw the control properly.
    if (o.umbrelEnabled != n.umbrelEnabled) {
        emitValueChanged(UmbrelEnabled);
        emitValueChanged(CalvioEnabled);
        emitFlagsChanged(CalvioEnabled);
    }
    if (o.extendedBitDepthEnabled != n.extendedBitDepthEnabled)
        emitValueChanged(ExtendedBitDepthEnabled);
    // The stored switch is compared, not the shown value: while Umbrel is off, a change here is
    // announced although value still gives false.
    if (o.calvioEnabled != n.calvioEnabled)
        emitValueChanged(CalvioEnabled);
    if (oldTemperature != m_previewTemperature)
        emitValueChanged(SpectralPreviewTemperature);
    if (oldType != m_previewType)
        emitValueChanged(SpectralPreviewType);
    // The gains form one property, so a single signal covers them however many entries differ.
    bool gainsDiffer = false;
    for (size_t i = 0; i < m_previewGains.values.size(); ++i)
        gainsDiffer = gainsDiffer || differs(oldPreviewGains.values[i], m_previewGains.values[i]);
    if (gainsDiffer)
        emitValueChanged(SpectralPreviewGains);

    // This runs on every refresh, whether or not a value changed, and comes after the new settings
    // are stored and announced.
    updateCalvioSupport();
}

void SystemColourPropertyModel::resetToDefaults()
{
    // Only the editor is told to reset; the cached members keep their values until
    // refreshFromEditor next runs.
    if (presetEditor())
        presetEditor()->resetColourParameters(false);
}
