/*
 * Serves reads and writes of the edit preset's default colour values and of two flags in the
 * Spectrel state. Both entry points refuse without a project, take the committed preset once per
 * request and pass each id to a per-endpoint function through fetchSettings or applySettings.
 * Reads look the id up in a table; writes go through a switch that converts the value, compares it
 * with the stored one and makes a command only when they differ. The highlight flags branch off
 * ahead of both paths because they live in another object. The preset is borrowed through a raw
 * pointer, so the holder beside it must stay in scope for the whole request.
 */
#include "remote_api/endpoints/EndPointHandlers.h"

#include "remote_api/endpoints/ColourEndPointValues.h"
#include "remote_api/endpoints/HandlerServices.h"

#include "commands/ColourParameterCommands.h"
#include "commands/VeridelCommands.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <memory>
#include <optional>

// The colour settings of the whole output (output/global-colour): the default colour parameters,
// gains and spectral light settings of the edit preset, changed through the colour commands on
// the current preset, and the two Spectrel highlight switches, which are run-time state written
// in one edit transaction without an undo step.

namespace RemoteApi {
namespace {

namespace Id {
// The two limit ids have an entry in globalColourValues but no case in setEndPoint. A new id needs
// both to be readable and writable.
constexpr EndPointId BrightnessLimitValue = 5;
constexpr EndPointId BrightnessLimitEnabled = 6;
constexpr EndPointId Umbrel = 80;
constexpr EndPointId ExtendedBitDepth = 112;
constexpr EndPointId HighlightOutOfGamut = 205;
constexpr EndPointId HighlightOverbright = 206;
constexpr EndPointId Brightness = 233;
constexpr EndPointId ColourTemperature = 234;
constexpr EndPointId Gamma = 246;
constexpr EndPointId BlueGain = 247;
constexpr EndPointId GreenGain = 248;
constexpr EndPointId IntensityGain = 249;
constexpr EndPointId RedGain = 250;
constexpr EndPointId Overdrive = 251;
constexpr EndPointId Calvio = 260;
constexpr EndPointId BalanceEnabled = 316;
constexpr EndPointId BlueBalance = 317;
constexpr EndPointId GreenBalance = 318;
constexpr EndPointId RedBalance = 319;
constexpr EndPointId Boost = 320;
constexpr EndPointId Preference = 321;
constexpr EndPointId Veridel = 366;
} // namespace Id

const QString &spectrelFeature()
{
    // Built once on the first call, so the getter and the setter name the same feature when they
    // refuse.
    static const QString name = QStringLiteral("Spectrel");
    return name;
}

using HighlightFlag = bool SpectrelState::*;

// The Spectrel highlight switch of the id, or none for another id.
HighlightFlag highlightOf(EndPointId id)
{
    // The answer is a pointer to member, which lets one getter and one setter serve both flags. A
    // null one tests as false, and callers use that to fall through to the colour values.
    if (id == Id::HighlightOutOfGamut)
        return &SpectrelState::highlightOutOfGamut;
    if (id == Id::HighlightOverbright)
        return &SpectrelState::highlightOverbright;
    return nullptr;
}

EndPointResult getHighlight(HighlightFlag flag)
{
    // The platform is checked before the state is looked up, so an unsupported platform gives the
    // same answer whether or not a state exists.
    if (!hasPlatformFeature(PlatformFeature::SpectrelSupport))
        return notSupportedOnPlatform(spectrelFeature());
    const std::shared_ptr<const SpectrelState> state = committedAs<SpectrelState>(spectrelStateRef);
    if (!state)
        return statusResult(Code::NoProjectLoaded);
    // The state is dereferenced first because shared_ptr has no ->* operator.
    return valueResult((*state).*flag);
}

EndPointResult setHighlight(HighlightFlag flag, const QVariant &value)
{
    // Refusals come in a fixed order: platform, then value type, then missing state. A wrongly
    // typed value on an unsupported platform is therefore answered with the platform refusal.
    if (!hasPlatformFeature(PlatformFeature::SpectrelSupport))
        return notSupportedOnPlatform(spectrelFeature());
    const std::optional<bool> enabled = booleanOf(value);
    if (!enabled)
        return statusResult(Code::BadParameterType);
    const std::shared_ptr<const SpectrelState> state = committedAs<SpectrelState>(spectrelStateRef);
    if (!state)
        return statusResult(Code::NoProjectLoaded);
    // An unchanged flag ends here, before any edit is opened.
    if ((*state).*flag == *enabled)
        return statusResult(Code::Ok);
    // The committed state above serves only for the comparison. The write goes to the object
    // opened by editObject inside the callback, and false tells stateEditResult that this object
    // was not a SpectrelState.
    return stateEditResult([flag, enabled] {
        Archive::ObjectPtr holder = Archive::editObject(spectrelStateRef);
        auto *edited = holder.as<SpectrelState>();
        if (!edited)
            return false;
        (*edited).*flag = *enabled;
        return true;
    });
}

const ColourValueTable &globalColourValues()
{
    // The highlight ids are absent because getEndPoint answers them before this lookup.
    static const ColourValueTable table = {
        {Id::BrightnessLimitValue, ColourValue::BrightnessLimitValue},
        {Id::BrightnessLimitEnabled, ColourValue::BrightnessLimitEnabled},
        {Id::Umbrel, ColourValue::Umbrel},
        {Id::ExtendedBitDepth, ColourValue::ExtendedBitDepth},
        {Id::Brightness, ColourValue::Brightness},
        {Id::ColourTemperature, ColourValue::ColourTemperature},
        {Id::Gamma, ColourValue::Gamma},
        {Id::BlueGain, ColourValue::BlueGain},
        {Id::GreenGain, ColourValue::GreenGain},
        {Id::IntensityGain, ColourValue::IntensityGain},
        {Id::RedGain, ColourValue::RedGain},
        {Id::Overdrive, ColourValue::Overdrive},
        {Id::Calvio, ColourValue::Calvio},
        {Id::BalanceEnabled, ColourValue::SpectralBalanceEnabled},
        {Id::BlueBalance, ColourValue::BlueBalance},
        {Id::GreenBalance, ColourValue::GreenBalance},
        {Id::RedBalance, ColourValue::RedBalance},
        {Id::Boost, ColourValue::SpectralBoost},
        {Id::Preference, ColourValue::SpectralPreference},
        {Id::Veridel, ColourValue::VeridelEnabled},
    };
    return table;
}

EndPointResult getEndPoint(const ColourPreset &colour, ZentavoEndPointId zentavoId)
{
    const EndPointId id = EndPointId(zentavoId);
    if (const HighlightFlag flag = highlightOf(id))
        return getHighlight(flag);
    // These are the preset's own default blocks; the group handlers pass the blocks resolved for a
    // group to the same function.
    return colourValueResult(globalColourValues(), id, colour.parameters, colour.gains, colour.veridel);
}

// A switch: unchanged answers 3, else the command made of the new state.
template<class MakeCommand> EndPointResult setSwitch(bool stored, const QVariant &value, const MakeCommand &makeCommand)
{
    // The value is converted before it is compared, so a value that is no boolean is refused even
    // where nothing would change. With true stored, a request for true answers Ok and makeCommand
    // is not called.
    const std::optional<bool> enabled = booleanOf(value);
    if (!enabled)
        return statusResult(Code::BadParameterType);
    if (*enabled == stored)
        return statusResult(Code::Ok);
    return commandResult(makeCommand(*enabled));
}

// A spectral light switch through its factory.
EndPointResult setVeridelSwitch(bool stored, const QVariant &value, bool (*factory)(bool, unsigned int))
{
    const std::optional<bool> enabled = booleanOf(value);
    if (!enabled)
        return statusResult(Code::BadParameterType);
    if (*enabled == stored)
        return statusResult(Code::Ok);
    // The Veridel factories return a bool instead of a command object, so their outcome goes
    // through pushedResult where setSwitch uses commandResult.
    return pushedResult(factory(*enabled, remoteMergeKey()));
}

// A spectral light number through its factory, compared exactly.
EndPointResult setVeridelValue(double stored, const QVariant &value, bool (*factory)(double, unsigned int))
{
    // doubleOf fills in the refusal when it yields no number, and that answer is passed on as it
    // is.
    EndPointResult refusal;
    const std::optional<double> number = doubleOf(value, refusal);
    if (!number)
        return refusal;
    // No tolerance is applied: with 0.3 stored, a request for 0.30000001 counts as a change and
    // reaches the factory.
    if (*number == stored)
        return statusResult(Code::Ok);
    return pushedResult(factory(*number, remoteMergeKey()));
}

EndPointResult setBrightness(const ColourParameters &parameters, const QVariant &value)
{
    bool ok = false;
    // Read as a signed 64-bit number first, because a negative value is a valid request here and
    // means no fixed brightness. With 800 stored, -1 makes a command carrying nullopt; with
    // nothing stored, -1 answers Ok. Zero is not negative and goes on as an ordinary level.
    const qlonglong signedValue = value.toLongLong(&ok);
    if (!ok)
        return statusResult(Code::BadParameterType);
    if (signedValue < 0) {
        // Back to the common maximum of the panel types.
        if (!parameters.luminance)
            return statusResult(Code::Ok);
        return commandResult(std::make_unique<SetLuminanceCommand>(std::nullopt, remoteMergeKey()));
    }
    EndPointResult refusal;
    const std::optional<quint16> brightness = unsigned16Of(value, refusal);
    if (!brightness)
        return refusal;
    // This compares optionals, and brightness holds a number by now. An unset luminance therefore
    // differs from any number, so a request for 0 still makes a command.
    if (parameters.luminance == brightness)
        return statusResult(Code::Ok);
    return commandResult(std::make_unique<SetLuminanceCommand>(brightness, remoteMergeKey()));
}

EndPointResult setColourTemperature(const ColourParameters &parameters, const QVariant &value)
{
    EndPointResult refusal;
    const std::optional<quint16> kelvin = unsigned16Of(value, refusal);
    if (!kelvin)
        return refusal;
    // Stored and requested values are both plain 16-bit numbers, so 6500 over a stored 6500
    // answers Ok and 5600 makes a command.
    if (*kelvin == parameters.colourSpace.temperature)
        return statusResult(Code::Ok);
    return commandResult(std::make_unique<SetColourSpaceTemperatureCommand>(*kelvin, remoteMergeKey()));
}

EndPointResult setGamma(const ColourParameters &parameters, const QVariant &value)
{
    EndPointResult refusal;
    const std::optional<quint16> fixed = gammaLevelOf(value, refusal);
    if (!fixed)
        return refusal;
    // Compared after conversion to the stored 16-bit form, so two inputs that gammaLevelOf maps to
    // the same level count as unchanged.
    if (*fixed == parameters.colourSpace.gamma)
        return statusResult(Code::Ok);
    return commandResult(std::make_unique<SetColourSpaceGammaCommand>(*fixed, remoteMergeKey()));
}

// The template argument picks the channel's command while stored comes from the caller, so each
// call must pair the command with the gain of the same channel.
template<class Command> EndPointResult setGain(quint16 stored, const QVariant &value)
{
    EndPointResult refusal;
    const std::optional<quint16> level = gainLevelOf(value, refusal);
    if (!level)
        return refusal;
    if (*level == stored)
        return statusResult(Code::Ok);
    return commandResult(std::make_unique<Command>(*level, remoteMergeKey()));
}

// Calvio is compared with the edit preset as it is now, so that an Umbrel switch earlier in the
// same request counts.
EndPointResult setCalvio(const QVariant &value)
{
    // This holder keeps the fresh preset alive until the return and leaves the one held by
    // setGlobalColourSettings alone.
    Archive::ConstObjectPtr holder;
    const ColourPreset *fresh = committedColour(holder);
    if (!fresh)
        return statusResult(Code::NoProjectLoaded);
    // Checked before the value is looked at, so with Umbrel off even a request to switch Calvio
    // off is refused. With Umbrel off at the start, a request that applies 80 = true and then 260
    // = true passes, because fresh already shows the new Umbrel state.
    if (!fresh->parameters.umbrelEnabled)
        return statusResult(Code::BadOperation, QStringLiteral("Calvio cannot be set while Umbrel is disabled"));
    return setSwitch(fresh->parameters.calvioEnabled, value,
                     [](bool enabled) { return std::make_unique<SetCalvioEnabledCommand>(enabled, remoteMergeKey()); });
}

EndPointResult setEndPoint(const ColourPreset &colour, ZentavoEndPointId zentavoId, const QVariant &value)
{
    const ColourParameters &parameters = colour.parameters;
    const VeridelParameters &veridel = colour.veridel;
    const EndPointId id = EndPointId(zentavoId);
    // Must come before the switch, which has no cases for the highlight ids and would give them
    // the empty default result.
    if (const HighlightFlag flag = highlightOf(id))
        return setHighlight(flag, value);
    // Each case pairs a stored field with the command that changes that same field. A mismatched
    // pair would drop real changes as unchanged or run commands for nothing.
    switch (id) {
    case Id::Umbrel:
        return setSwitch(parameters.umbrelEnabled, value, [](bool enabled) {
            return std::make_unique<SetUmbrelEnabledCommand>(enabled, remoteMergeKey());
        });
    case Id::ExtendedBitDepth:
        return setSwitch(parameters.extendedBitDepthEnabled, value, [](bool enabled) {
            return std::make_unique<SetExtendedBitDepthEnabledCommand>(enabled, remoteMergeKey());
        });
    case Id::Overdrive:
        // The only command here made without a merge key.
        return setSwitch(parameters.overdrive, value,
                         [](bool enabled) { return std::make_unique<SetOverdriveEnabledCommand>(enabled); });
    case Id::Brightness:
        return setBrightness(parameters, value);
    case Id::ColourTemperature:
        return setColourTemperature(parameters, value);
    case Id::Gamma:
        return setGamma(parameters, value);
    case Id::BlueGain:
        return setGain<SetBlueGainCommand>(colour.gains.blue, value);
    case Id::GreenGain:
        return setGain<SetGreenGainCommand>(colour.gains.green, value);
    case Id::IntensityGain:
        return setGain<SetIntensityGainCommand>(colour.gains.intensity, value);
    case Id::RedGain:
        return setGain<SetRedGainCommand>(colour.gains.red, value);
    case Id::Calvio:
        return setCalvio(value);
    case Id::Veridel:
        return setVeridelSwitch(veridel.enabled, value, Veridel::Command::setEnabled);
    case Id::BalanceEnabled:
        return setVeridelSwitch(veridel.spectralBalanceEnabled, value, Veridel::Command::setSpectralBalanceEnabled);
    case Id::BlueBalance:
        return setVeridelValue(veridel.blueBalance, value, Veridel::Command::setBlueSpectralBalance);
    case Id::GreenBalance:
        return setVeridelValue(veridel.greenBalance, value, Veridel::Command::setGreenSpectralBalance);
    case Id::RedBalance:
        return setVeridelValue(veridel.redBalance, value, Veridel::Command::setRedSpectralBalance);
    case Id::Boost:
        return setVeridelValue(veridel.spectralBoost, value, Veridel::Command::setSpectralBoost);
    case Id::Preference:
        return setVeridelValue(veridel.spectralPreference, value, Veridel::Command::setSpectralPreference);
    default:
        // The brightness limit is read-only, and no other id belongs here.
        return EndPointResult();
    }
}

} // namespace

TransactionResult getGlobalColourSettings(const QVariant & /*key*/, const EndPointIdSet &ids)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    // Declared ahead of the lambda, which captures only the raw pointer; the holder keeps the
    // preset alive while fetchSettings runs.
    Archive::ConstObjectPtr holder;
    const ColourPreset *colour = committedColour(holder);
    if (!colour)
        return TransactionResult(Code::NoProjectLoaded);
    return fetchSettings(ids, [colour](ZentavoEndPointId id) { return getEndPoint(*colour, id); });
}

TransactionResult setGlobalColourSettings(const QVariant & /*key*/, const EndPointValueMap &values)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    // Every endpoint but Calvio compares with the preset as the request found it.
    Archive::ConstObjectPtr holder;
    const ColourPreset *colour = committedColour(holder);
    // A loaded project can still lack a colour part to edit, and this gets the same code as having
    // no project.
    if (!colour)
        return TransactionResult(Code::NoProjectLoaded);
    // Since colour stays fixed for the whole request, a value written by one endpoint does not
    // alter what the others compare with.
    return applySettings(
        values, [colour](ZentavoEndPointId id, const QVariant &value) { return setEndPoint(*colour, id, value); });
}

} // namespace RemoteApi
