#include "remote_api/endpoints/EndPointHandlers.h"

#include "remote_api/controller/ValueChecks.h"
#include "remote_api/endpoints/EnumConversions.h"
#include "remote_api/endpoints/HandlerServices.h"
#include "remote_api/registry/Enumerations.h"

#include "commands/OutputColourSpaceCommands.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QPointF>

#include <cmath>
#include <memory>
#include <optional>

// The output colour-space target of each panel type (output/spectrel/{panel-type}): the gamut
// mode, the mode and point of each primary and the luminance-only fraction, as the current preset
// holds them. Each change runs one output target command for that one panel type, so it is undone
// like the same change made on screen.

namespace RemoteApi {
namespace {

namespace SpectrelPanelId {
constexpr EndPointId BlueMode = 235;
constexpr EndPointId BlueX = 236;
constexpr EndPointId BlueY = 237;
constexpr EndPointId GreenMode = 238;
constexpr EndPointId GreenX = 239;
constexpr EndPointId GreenY = 240;
constexpr EndPointId LumaOnlyFraction = 241;
constexpr EndPointId Mode = 242;
constexpr EndPointId RedMode = 243;
constexpr EndPointId RedX = 244;
constexpr EndPointId RedY = 245;
} // namespace SpectrelPanelId

constexpr quint8 spectrelLargestFraction = 100;

// What one endpoint of a primary addresses.
enum class SpectrelPrimaryField { Mode, X, Y };

struct SpectrelPrimaryEndPoint
{
    Spectrel::TargetColour colour;
    SpectrelPrimaryField field;
};

std::optional<SpectrelPrimaryEndPoint> spectrelPrimaryOf(EndPointId id)
{
    using Spectrel::TargetColour;
    switch (id) {
    case SpectrelPanelId::RedMode:
        return SpectrelPrimaryEndPoint{TargetColour::Red, SpectrelPrimaryField::Mode};
    case SpectrelPanelId::RedX:
        return SpectrelPrimaryEndPoint{TargetColour::Red, SpectrelPrimaryField::X};
    case SpectrelPanelId::RedY:
        return SpectrelPrimaryEndPoint{TargetColour::Red, SpectrelPrimaryField::Y};
    case SpectrelPanelId::GreenMode:
        return SpectrelPrimaryEndPoint{TargetColour::Green, SpectrelPrimaryField::Mode};
    case SpectrelPanelId::GreenX:
        return SpectrelPrimaryEndPoint{TargetColour::Green, SpectrelPrimaryField::X};
    case SpectrelPanelId::GreenY:
        return SpectrelPrimaryEndPoint{TargetColour::Green, SpectrelPrimaryField::Y};
    case SpectrelPanelId::BlueMode:
        return SpectrelPrimaryEndPoint{TargetColour::Blue, SpectrelPrimaryField::Mode};
    case SpectrelPanelId::BlueX:
        return SpectrelPrimaryEndPoint{TargetColour::Blue, SpectrelPrimaryField::X};
    case SpectrelPanelId::BlueY:
        return SpectrelPrimaryEndPoint{TargetColour::Blue, SpectrelPrimaryField::Y};
    default:
        return std::nullopt;
    }
}

const QString &spectrelUnrecognisedText()
{
    static const QString text = QStringLiteral("Unrecognised colour space");
    return text;
}

// What the group reads: the panel type's key, its output target (the default one when the preset
// holds none), and what the effective primaries come from.
struct SpectrelPanelContext
{
    FixTemplateKey templateKey;
    Spectrel::OutputTargets target;
    std::shared_ptr<const SpectrelState> state;
    std::optional<Spectrel::InputTargets> inputTarget;
};

// Code 6 without a project, 5 "Device not found" for a key that names no panel type; else the
// context.
std::optional<SpectrelPanelContext> spectrelPanelContext(const QVariant &key, TransactionResult &refusal)
{
    if (!isProjectLoaded()) {
        refusal = TransactionResult(Code::NoProjectLoaded);
        return std::nullopt;
    }
    const TransactionResult notFound(Code::ObjectNotFound, QStringLiteral("Device not found"));
    bool isNumber = false;
    const uint objectId = key.isValid() ? key.toUInt(&isNumber) : 0u;
    if (!isNumber) {
        refusal = notFound;
        return std::nullopt;
    }
    const std::shared_ptr<const FixtureTemplate> panelType = committedAs<FixtureTemplate>(
        Archive::ObjectRef(Archive::CURRENT_DATABASE, FIXTURE_TEMPLATE_ARRAY_ID, Archive::ObjectId(objectId)));
    if (!panelType) {
        refusal = notFound;
        return std::nullopt;
    }
    const std::shared_ptr<const EditPreset> preset = committedAs<EditPreset>(editPresetRef);
    if (!preset) {
        refusal = TransactionResult(Code::NoProjectLoaded);
        return std::nullopt;
    }
    SpectrelPanelContext context{panelType->key, Spectrel::defaultOutputTargets(),
                                 committedAs<SpectrelState>(spectrelStateRef), std::nullopt};
    if (preset->spectrelPreset) {
        if (const Spectrel::OutputTargets *stored = preset->spectrelPreset->findOutput(panelType->key))
            context.target = *stored;
        if (const Spectrel::InputTargets *input = preset->spectrelPreset->findInput(preset->videoInput))
            context.inputTarget = *input;
    }
    return context;
}

// The point the panels aim at for the primary: the achievable one, the input's, or the stored one.
QPointF spectrelEffectivePrimary(const SpectrelPanelContext &context, Spectrel::TargetColour colour)
{
    switch (context.target.primaryMode(colour)) {
    case Spectrel::RgbTargets::Achievable:
        return context.state ? context.state->primaryOrDefault(colour) : SpectrelState().primaryOrDefault(colour);
    case Spectrel::RgbTargets::MatchInput:
        // Without a target of its own the input carries the default input target.
        return context.inputTarget ? context.inputTarget->primary(colour)
                                   : Spectrel::defaultInputTargets().primary(colour);
    default:
        return context.target.primary(colour);
    }
}

EndPointResult getSpectrelPanelSetting(const SpectrelPanelContext &context, EndPointId id)
{
    if (id == SpectrelPanelId::Mode)
        return valueResult(EnumNames<SpectrelOutputMode>::toString(toApiSpectrelOutputMode(context.target.gamut)));
    if (id == SpectrelPanelId::LumaOnlyFraction)
        return valueResult(uint(context.target.lumaOnlyFraction));
    const std::optional<SpectrelPrimaryEndPoint> primary = spectrelPrimaryOf(id);
    if (!primary)
        return EndPointResult();
    if (primary->field == SpectrelPrimaryField::Mode)
        return valueResult(EnumNames<SpectrelOutputRgbMode>::toString(
            toApiSpectrelOutputRgbMode(context.target.primaryMode(primary->colour))));
    const QPointF point = spectrelEffectivePrimary(context, primary->colour);
    return valueResult(primary->field == SpectrelPrimaryField::X ? point.x() : point.y());
}

std::unique_ptr<ArchiveCommand> spectrelPrimaryModeCommand(const FixTemplateKeys &keys, Spectrel::TargetColour colour,
                                                           Spectrel::RgbTargets mode)
{
    switch (colour) {
    case Spectrel::TargetColour::Red:
        return std::make_unique<SetOutputColourSpaceRedTargetTypeCommand>(keys, mode);
    case Spectrel::TargetColour::Green:
        return std::make_unique<SetOutputColourSpaceGreenTargetTypeCommand>(keys, mode);
    default:
        return std::make_unique<SetOutputColourSpaceBlueTargetTypeCommand>(keys, mode);
    }
}

std::unique_ptr<ArchiveCommand> spectrelCoordinateCommand(const FixTemplateKeys &keys,
                                                          const SpectrelPrimaryEndPoint &primary, double value)
{
    const bool isX = primary.field == SpectrelPrimaryField::X;
    switch (primary.colour) {
    case Spectrel::TargetColour::Red:
        if (isX)
            return std::make_unique<SetOutputColourSpaceRedTargetXCommand>(keys, value);
        return std::make_unique<SetOutputColourSpaceRedTargetYCommand>(keys, value);
    case Spectrel::TargetColour::Green:
        if (isX)
            return std::make_unique<SetOutputColourSpaceGreenTargetXCommand>(keys, value);
        return std::make_unique<SetOutputColourSpaceGreenTargetYCommand>(keys, value);
    default:
        if (isX)
            return std::make_unique<SetOutputColourSpaceBlueTargetXCommand>(keys, value);
        return std::make_unique<SetOutputColourSpaceBlueTargetYCommand>(keys, value);
    }
}

EndPointResult setSpectrelPanelSetting(const SpectrelPanelContext &context, EndPointId id, const QVariant &value)
{
    const FixTemplateKeys keys{context.templateKey};
    const Spectrel::OutputTargets &target = context.target;
    if (id == SpectrelPanelId::Mode) {
        const int api = EnumNames<SpectrelOutputMode>::fromString(value.toString());
        const std::optional<Spectrel::RgbTargets> gamut =
            api < 0 ? std::nullopt : fromApiSpectrelOutputMode(quint8(api));
        if (!gamut)
            return statusResult(Code::BadParameterValue, spectrelUnrecognisedText());
        if (*gamut == target.gamut)
            return statusResult(Code::Ok);
        return commandResult(std::make_unique<SetOutputColourSpaceTargetsTypeCommand>(keys, *gamut));
    }
    if (id == SpectrelPanelId::LumaOnlyFraction) {
        // Only a whole percentage counts: 50.5 or 300 is refused, never cut to a byte.
        const std::optional<double> number = numberOf(value);
        if (!number)
            return statusResult(Code::BadParameterType);
        if (*number < 0.0 || *number > spectrelLargestFraction || std::floor(*number) != *number)
            return statusResult(Code::BadParameterValue);
        const quint8 fraction = quint8(*number);
        if (fraction == target.lumaOnlyFraction)
            return statusResult(Code::Ok);
        return commandResult(std::make_unique<SetSpectrelLumaOnlyFractionCommand>(keys, fraction));
    }
    const std::optional<SpectrelPrimaryEndPoint> primary = spectrelPrimaryOf(id);
    if (!primary)
        return EndPointResult();
    if (primary->field == SpectrelPrimaryField::Mode) {
        const int api = EnumNames<SpectrelOutputRgbMode>::fromString(value.toString());
        const std::optional<Spectrel::RgbTargets> mode =
            api < 0 ? std::nullopt : fromApiSpectrelOutputRgbMode(quint8(api));
        if (!mode)
            return statusResult(Code::BadParameterValue, spectrelUnrecognisedText());
        if (*mode == target.primaryMode(primary->colour))
            return statusResult(Code::Ok);
        return commandResult(spectrelPrimaryModeCommand(keys, primary->colour, *mode));
    }
    // A value that is no number, not finite or 0 is no chromaticity.
    const std::optional<double> number = numberOf(value);
    if (!number || !std::isfinite(*number) || *number == 0.0)
        return statusResult(Code::BadParameterValue, spectrelUnrecognisedText());
    // Against the stored point, not the effective one: a custom point under an achievable mode
    // still changes.
    const QPointF stored = target.primary(primary->colour);
    const double storedCoordinate = primary->field == SpectrelPrimaryField::X ? stored.x() : stored.y();
    if (*number == storedCoordinate)
        return statusResult(Code::Ok);
    return commandResult(spectrelCoordinateCommand(keys, *primary, *number));
}

} // namespace

TransactionResult getPanelTypeSpectrelSettings(const QVariant &key, const EndPointIdSet &ids)
{
    TransactionResult refusal;
    const std::optional<SpectrelPanelContext> context = spectrelPanelContext(key, refusal);
    if (!context)
        return refusal;
    return fetchSettings(
        ids, [&context](ZentavoEndPointId id) { return getSpectrelPanelSetting(*context, EndPointId(id)); });
}

TransactionResult setPanelTypeSpectrelSettings(const QVariant &key, const EndPointValueMap &values)
{
    TransactionResult refusal;
    const std::optional<SpectrelPanelContext> context = spectrelPanelContext(key, refusal);
    if (!context)
        return refusal;
    return applySettings(values, [&context](ZentavoEndPointId id, const QVariant &value) {
        return setSpectrelPanelSetting(*context, EndPointId(id), value);
    });
}

} // namespace RemoteApi
