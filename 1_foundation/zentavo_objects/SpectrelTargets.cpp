/*
 * Keeps the modes of a colour-space target in step with the coordinates they stand for. The public
 * setters end in two private steps, applyPrimaryMode and applyWhiteMode, which store a mode and,
 * where it names a fixed point, that point. Match Input covers a whole target, so a single-colour
 * setter that enters or leaves it goes through setGamut instead. setPoint and the stream operators
 * store values as given, without adjusting anything else. The free functions at the end convert
 * between temperature and chromaticity and name the choices for display.
 */
#include "zentavo_objects/SpectrelTargets.h"

#include "zentavo_objects/FuzzyEqual.h"
#include "zentavo_objects/ValueStreams.h"

#include "vortan_core/ColourScience.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QCoreApplication>

#include <algorithm>

namespace Spectrel {

namespace {

constexpr quint16 FallbackTemperatureK = 6500;

// The primaries of the standard gamuts; nothing for Custom, Achievable and Match Input.
const RgbPrimaries *gamutPrimaries(RgbTargets gamut)
{
    switch (gamut) {
    case RgbTargets::Rec709:
        return &StandardPrimaries::Bt709;
    case RgbTargets::Rec2020:
        return &StandardPrimaries::Bt2020;
    case RgbTargets::DciP3:
        return &StandardPrimaries::DciP3;
    case RgbTargets::AcesCg:
    case RgbTargets::AcesAp1:
        return &StandardPrimaries::AcesAp1;
    default:
        return nullptr;
    }
}

} // namespace

void Targets::applyPrimaryMode(TargetColour colour, RgbTargets newMode)
{
    // Anything but red or green lands on blue here, so callers must pass one of the three
    // primaries; setGamut loops over just those and setPrimaryMode turns others away first.
    RgbTargets &mode = colour == TargetColour::Red ? redMode : colour == TargetColour::Green ? greenMode : blueMode;
    if (mode == newMode)
        return;
    mode = newMode;
    // Custom, Achievable and Match Input have no fixed primaries, so the point keeps its last
    // coordinates and only the mode changes.
    if (const RgbPrimaries *primaries = gamutPrimaries(newMode)) {
        QPointF &point = colour == TargetColour::Red ? red : colour == TargetColour::Green ? green : blue;
        point = colour == TargetColour::Red ? primaries->red
            : colour == TargetColour::Green ? primaries->green
                                            : primaries->blue;
    }
}

void Targets::applyWhiteMode(WhiteTargets mode)
{
    if (mode == whiteMode)
        return;
    whiteMode = mode;
    switch (mode) {
    case WhiteTargets::ColourTemperature: {
        // The temperature is fitted to the old white before setColourTemperature replaces that
        // point, so the white moves to a nearby place on the locus rather than jumping to a fixed
        // one.
        const PlanckianTemperature near = nearPlanckianTemperature(white);
        setColourTemperature(near.found ? near.temperatureK : FallbackTemperatureK);
        break;
    }
    case WhiteTargets::Aces:
        white = StandardWhites::Aces;
        break;
    case WhiteTargets::D65:
        white = StandardWhites::D65;
        break;
    // Custom and Match Input keep the white coordinates already stored.
    default:
        break;
    }
}

void Targets::setGamut(RgbTargets newGamut)
{
    if (newGamut == gamut)
        return;
    // Must be taken before the gamut is overwritten, as the test below depends on the old value.
    const bool leavingMatchInput = gamut == RgbTargets::MatchInput;
    gamut = newGamut;
    // From Rec2020 to Custom only the gamut changes and redMode stays Rec2020. From Match Input to
    // Custom the steps below run: the three primaries become Custom at their present points and
    // the white becomes D65, so no part is left following the input.
    if (!leavingMatchInput && newGamut == RgbTargets::Custom)
        return;
    for (TargetColour colour : {TargetColour::Red, TargetColour::Green, TargetColour::Blue})
        applyPrimaryMode(colour, newGamut);
    if (newGamut == RgbTargets::MatchInput)
        applyWhiteMode(WhiteTargets::MatchInput);
    else if (newGamut == RgbTargets::AcesCg || newGamut == RgbTargets::AcesAp1)
        applyWhiteMode(WhiteTargets::Aces);
    else
        applyWhiteMode(WhiteTargets::D65);
}

void Targets::setPrimaryMode(TargetColour colour, RgbTargets mode)
{
    // Without this guard White would reach the next test, where primaryMode answers Match Input
    // for it, and so change the whole target.
    if (colour != TargetColour::Red && colour != TargetColour::Green && colour != TargetColour::Blue)
        return;
    // With a target on Match Input, asking for Rec709 on red alone sets all three primaries to
    // Rec709, the white to D65 and the gamut to Rec709, not Custom.
    if (primaryMode(colour) == RgbTargets::MatchInput || mode == RgbTargets::MatchInput) {
        setGamut(mode);
        return;
    }
    applyPrimaryMode(colour, mode);
    gamut = RgbTargets::Custom;
}

void Targets::setWhitePointMode(WhiteTargets mode)
{
    if (mode == WhiteTargets::MatchInput) {
        setGamut(RgbTargets::MatchInput);
        return;
    }
    // The asked mode is not applied in this call; once the white is D65, a second call with the
    // same mode takes the normal path below.
    if (whiteMode == WhiteTargets::MatchInput) {
        setGamut(RgbTargets::Custom);
        return;
    }
    applyWhiteMode(mode);
    gamut = RgbTargets::Custom;
}

// The temperature is stored as given even where planckianXy raises it: 800 keeps 800 in the field
// but places the white at the 1000 K point.
void Targets::setColourTemperature(quint16 temperatureK)
{
    temperature = temperatureK;
    white = planckianXy(temperatureK);
}

RgbTargets Targets::primaryMode(TargetColour colour) const
{
    switch (colour) {
    case TargetColour::Red:
        return redMode;
    case TargetColour::Green:
        return greenMode;
    case TargetColour::Blue:
        return blueMode;
    default:
        return RgbTargets::MatchInput;
    }
}

QPointF Targets::primary(TargetColour colour) const
{
    switch (colour) {
    case TargetColour::Red:
        return red;
    case TargetColour::Green:
        return green;
    case TargetColour::Blue:
        return blue;
    default:
        return white;
    }
}

void Targets::setPoint(TargetColour colour, const QPointF &point)
{
    switch (colour) {
    case TargetColour::Red:
        red = point;
        break;
    case TargetColour::Green:
        green = point;
        break;
    case TargetColour::Blue:
        blue = point;
        break;
    case TargetColour::White:
        white = point;
        break;
    }
}

// The temperature counts even when the white mode does not use it, so two D65 targets with
// different stored temperatures are unequal. The equality of input and output targets, and through
// them of presets, rests on this.
bool Targets::fuzzyEquals(const Targets &other) const
{
    return gamut == other.gamut && redMode == other.redMode && greenMode == other.greenMode &&
        blueMode == other.blueMode && whiteMode == other.whiteMode && fuzzyEqual(red, other.red) &&
        fuzzyEqual(green, other.green) && fuzzyEqual(blue, other.blue) && fuzzyEqual(white, other.white) &&
        temperature == other.temperature;
}

const InputTargets &defaultInputTargets()
{
    static const InputTargets targets;
    return targets;
}

// The constructor has already chosen Match Input, so all modes follow the input while the
// coordinates still hold the BT.2020 primaries and D65.
const OutputTargets &defaultOutputTargets()
{
    static const OutputTargets targets;
    return targets;
}

InStream &operator>>(InStream &in, Targets &targets)
{
    // Fields are assigned directly rather than through the setters, which would overwrite stored
    // custom points and reset the gamut.
    targets.gamut = readEnum8<RgbTargets>(in);
    targets.redMode = readEnum8<RgbTargets>(in);
    targets.greenMode = readEnum8<RgbTargets>(in);
    targets.blueMode = readEnum8<RgbTargets>(in);
    targets.whiteMode = readEnum8<WhiteTargets>(in);
    return in >> targets.red >> targets.green >> targets.blue >> targets.white >> targets.temperature;
}

OutStream &operator<<(OutStream &out, const Targets &targets)
{
    writeEnum8(out, targets.gamut);
    writeEnum8(out, targets.redMode);
    writeEnum8(out, targets.greenMode);
    writeEnum8(out, targets.blueMode);
    writeEnum8(out, targets.whiteMode);
    return out << targets.red << targets.green << targets.blue << targets.white << targets.temperature;
}

InStream &operator>>(InStream &in, InputTargets &targets)
{
    // The explicit base type selects the shared part and its own block; deduction would pick
    // InputTargets, whose reader is this very operator.
    readValueBlock<Targets>(in, targets);
    return in >> targets.overridesTargets;
}

OutStream &operator<<(OutStream &out, const InputTargets &targets)
{
    writeValueBlock<Targets>(out, targets);
    return out << targets.overridesTargets;
}

InStream &operator>>(InStream &in, OutputTargets &targets)
{
    // As for the input targets, the base type is named so that the shared part is read and not the
    // whole output target again.
    readValueBlock<Targets>(in, targets);
    return in >> targets.lumaOnlyFraction;
}

OutStream &operator<<(OutStream &out, const OutputTargets &targets)
{
    writeValueBlock<Targets>(out, targets);
    return out << targets.lumaOnlyFraction;
}

} // namespace Spectrel

QPointF planckianXy(quint16 temperatureK)
{
    constexpr quint16 ColdestK = 1000;
    Spectrum spectrum;
    // Only x and y of the result are returned, so the brightness of the spectrum does not matter.
    fillBlackBodySpectrum(spectrum, std::max(temperatureK, ColdestK));
    const CieYxy yxy = xyzToYxy(spectrumToXyz(spectrum));
    return {yxy.x, yxy.y};
}

PlanckianTemperature nearPlanckianTemperature(const QPointF &point)
{
    constexpr double NearSquaredDistance = 0.02;
    Spectrum fitted;
    // Only the fitted temperature is used; the spectrum filled in alongside is dropped.
    const BlackBodyFit fit = fitBlackBodySpectrum(fitted, yxyToXyz({1.0, point.x(), point.y()}));
    PlanckianTemperature result;
    if (!fit.found)
        return result;
    result.temperatureK = quint16(fit.temperatureK);
    const QPointF locus = planckianXy(result.temperatureK);
    const QPointF d = point - locus;
    // Compares squared distances, so the limit is about 0.14 in xy. An offset of (0.1, 0.05) gives
    // 0.0125 and is found; (0.15, 0) gives 0.0225 and is not, though the temperature is still
    // returned.
    result.found = d.x() * d.x() + d.y() * d.y() < NearSquaredDistance;
    return result;
}

QString colourSpaceTargetName(Spectrel::RgbTargets target)
{
    using Spectrel::RgbTargets;
    switch (target) {
    case RgbTargets::Custom:
        return QCoreApplication::translate("QObject", "Custom");
    case RgbTargets::Achievable:
        return QCoreApplication::translate("QObject", "Achievable");
    case RgbTargets::Rec709:
        return colourSpaceName(StandardColourSpace::Bt709);
    case RgbTargets::Rec2020:
        return colourSpaceName(StandardColourSpace::Bt2020);
    case RgbTargets::DciP3:
        return colourSpaceName(StandardColourSpace::DciP3);
    case RgbTargets::MatchInput:
        return QCoreApplication::translate("QObject", "Match Input");
    // AcesCg and AcesAp1 share the same primaries in gamutPrimaries, so the name is what tells the
    // two choices apart for the user.
    case RgbTargets::AcesCg:
        return colourSpaceName(StandardColourSpace::AcesAp1);
    case RgbTargets::AcesAp1:
        return QStringLiteral("ACES (AP1)");
    default:
        return QString();
    }
}

QString whiteTargetName(Spectrel::WhiteTargets target)
{
    using Spectrel::WhiteTargets;
    switch (target) {
    case WhiteTargets::Custom:
        return QCoreApplication::translate("QObject", "Custom");
    case WhiteTargets::D65:
        // The flag of whitePointName picks the white: false for D65 here, true for ACES below.
        return whitePointName(false);
    case WhiteTargets::ColourTemperature:
        return QCoreApplication::translate("QObject", "Colour Temperature");
    case WhiteTargets::MatchInput:
        return QCoreApplication::translate("QObject", "Match Input");
    case WhiteTargets::Aces:
        return whitePointName(true);
    default:
        return QString();
    }
}
