/*
 * Converts between colour settings and endpoint values, in both directions. For reading,
 * colourValueResult looks up which ColourValue an endpoint id stands for and picks it from the
 * parameters, gains and Veridel settings its caller supplies. For writing, the functions ending in
 * Of turn an incoming variant into the stored form. Except for booleanOf, they return nothing on
 * failure and put the reason into refusal: BadParameterType when the value does not convert,
 * BadParameterValue when it converts but is out of range.
 */
#include "remote_api/endpoints/ColourEndPointValues.h"

#include "remote_api/endpoints/HandlerServices.h"

#include "commands/ColourParameterCommands.h"
#include "zentavo_objects/ColourParameters.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/OutputColorimetryState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/ArchiveException.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace RemoteApi {

// An archive that throws is reported as a null pointer, so the result must be tested before use.
const ColourPreset *committedColour(Archive::ConstObjectPtr &holder)
{
    try {
        return ColourCommands::committedColourPreset(holder);
    } catch (const Archive::archive_exception &) {
        return nullptr;
    }
}

quint16 effectiveBrightness(const ColourParameters &parameters)
{
    // Without a colorimetry state both luminances are UnknownLuminance, and the steps below run on
    // with that value.
    const std::shared_ptr<const OutputColorimetryState> colorimetry =
        committedAs<OutputColorimetryState>(outputColorimetryStateRef);
    const quint16 lowest =
        colorimetry ? colorimetry->lowestFixtureLuminance() : OutputColorimetryState::UnknownLuminance;
    const quint16 highest =
        colorimetry ? colorimetry->highestFixtureLuminance() : OutputColorimetryState::UnknownLuminance;
    // Without a set luminance the lowest fixture luminance is the answer, and neither cap below
    // applies to it.
    if (!parameters.luminance)
        return lowest;
    quint16 brightness = *parameters.luminance;
    // Two caps follow each other, and overdrive lifts only the first. With luminance 1500, highest
    // 1200 and an enabled limit of 1000 the result is 1000; with the limit off it is 1200, and
    // with overdrive on as well it is 1500.
    if (!parameters.overdrive)
        brightness = std::min(brightness, highest);
    if (parameters.brightnessLimitEnabled)
        brightness = std::min(brightness, parameters.brightnessLimit);
    return brightness;
}

EndPointResult percentResult(quint16 level)
{
    return valueResult(double(levelToPercent(level)));
}

EndPointResult colourValueResult(const ColourValueTable &table, EndPointId id, const ColourParameters &parameters,
                                 const ColourGains &gains, const VeridelParameters &veridel)
{
    // Each caller's table decides which ids it serves. An id outside it gets a default-constructed
    // result.
    const auto found = table.find(id);
    if (found == table.end())
        return EndPointResult();
    // The switch has no default label, so a compiler can warn when a new ColourValue lacks its
    // case.
    switch (found->second) {
    case ColourValue::Brightness:
        return valueResult(int(effectiveBrightness(parameters)));
    case ColourValue::BrightnessLimitValue:
        return valueResult(int(parameters.brightnessLimit));
    case ColourValue::BrightnessLimitEnabled:
        return valueResult(parameters.brightnessLimitEnabled);
    case ColourValue::ColourTemperature:
        return valueResult(int(parameters.colourSpace.temperature));
    case ColourValue::Gamma:
        return valueResult(double(fixed12ToFloat(parameters.colourSpace.gamma)));
    case ColourValue::Umbrel:
        return valueResult(parameters.umbrelEnabled);
    case ColourValue::ExtendedBitDepth:
        return valueResult(parameters.extendedBitDepthEnabled);
    case ColourValue::Overdrive:
        return valueResult(parameters.overdrive);
    case ColourValue::Calvio:
        // Calvio works only through Umbrel.
        return valueResult(parameters.umbrelEnabled && parameters.calvioEnabled);
    case ColourValue::RedGain:
        return percentResult(gains.red);
    case ColourValue::GreenGain:
        return percentResult(gains.green);
    case ColourValue::BlueGain:
        return percentResult(gains.blue);
    case ColourValue::IntensityGain:
        return percentResult(gains.intensity);
    case ColourValue::VeridelEnabled:
        return valueResult(veridel.enabled);
    case ColourValue::SpectralPreference:
        return valueResult(veridel.spectralPreference);
    case ColourValue::SpectralBoost:
        return valueResult(veridel.spectralBoost);
    case ColourValue::SpectralBalanceEnabled:
        return valueResult(veridel.spectralBalanceEnabled);
    case ColourValue::RedBalance:
        return valueResult(veridel.redBalance);
    case ColourValue::GreenBalance:
        return valueResult(veridel.greenBalance);
    case ColourValue::BlueBalance:
        return valueResult(veridel.blueBalance);
    }
    return EndPointResult();
}

// Conversion follows QVariant: an empty text, "0" and "false" in any case are false, and every
// other text is true. A stricter choice of spellings has to be made before this call. There is no
// refusal parameter, so the caller picks the code when nothing is returned.
std::optional<bool> booleanOf(const QVariant &value)
{
    if (!value.isValid() || !value.canConvert<bool>())
        return std::nullopt;
    return value.toBool();
}

std::optional<quint16> unsigned16Of(const QVariant &value, EndPointResult &refusal)
{
    bool ok = false;
    // Reading 64 bits first lets 70000 reach the range test below; a direct cast to 16 bits would
    // turn it into 4464. An int of -1 becomes a huge unsigned number and is refused there too.
    const qulonglong number = value.toULongLong(&ok);
    if (!ok) {
        refusal = statusResult(Code::BadParameterType);
        return std::nullopt;
    }
    if (number > std::numeric_limits<quint16>::max()) {
        refusal = statusResult(Code::BadParameterValue);
        return std::nullopt;
    }
    return quint16(number);
}

// refusal is written only on failure, so it means something only when no level is returned.
std::optional<quint16> gainLevelOf(const QVariant &value, EndPointResult &refusal)
{
    bool ok = false;
    const float percent = value.toFloat(&ok);
    if (!ok) {
        refusal = statusResult(Code::BadParameterType);
        return std::nullopt;
    }
    // percentToGainLevel sets the allowed range: whatever it gives no level for is refused as a
    // bad value, not a bad type.
    const std::optional<quint16> level = percentToGainLevel(percent);
    if (!level)
        refusal = statusResult(Code::BadParameterValue);
    return level;
}

// Works like gainLevelOf, with gammaToFixed12 deciding which gammas can be stored. The result is
// the fixed-point form that colourValueResult turns back with fixed12ToFloat.
std::optional<quint16> gammaLevelOf(const QVariant &value, EndPointResult &refusal)
{
    bool ok = false;
    const float gamma = value.toFloat(&ok);
    if (!ok) {
        refusal = statusResult(Code::BadParameterType);
        return std::nullopt;
    }
    const std::optional<quint16> fixed = gammaToFixed12(gamma);
    if (!fixed)
        refusal = statusResult(Code::BadParameterValue);
    return fixed;
}

// Only the conversion is checked here. A limit on the number has to come from the caller or from
// an earlier range check.
std::optional<double> doubleOf(const QVariant &value, EndPointResult &refusal)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok) {
        refusal = statusResult(Code::BadParameterType);
        return std::nullopt;
    }
    return number;
}

} // namespace RemoteApi
