/*
 * Supplies the constant colour records of kinds 1 to 4 and turns kinds, gammas and colour
 * temperatures into fixed-point numbers. The kind drives both lookups: `colourSpacePreset` picks a
 * whole record, which `applyPreset` copies over the object, while `sourceCurve` picks the transfer
 * curve that `gammaCurveParameters` relates to a target gamma. The stream reader also uses the
 * daylight calculation, to give a record a new white point when it lowers an old temperature.
 */
#include "zentavo_objects/ColourSpace.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// `flag` isn't set here, so a preset carries its default, false.
constexpr ColourSpace preset(quint32 kind, quint16 redX, quint16 redY, quint16 greenX, quint16 greenY, quint16 blueX,
                             quint16 blueY, quint16 whiteX, quint16 whiteY, quint16 gamma)
{
    ColourSpace space;
    space.kind = kind;
    space.redX = redX;
    space.redY = redY;
    space.greenX = greenX;
    space.greenY = greenY;
    space.blueX = blueX;
    space.blueY = blueY;
    space.whiteX = whiteX;
    space.whiteY = whiteY;
    space.temperature = 6504;
    space.gamma = gamma;
    return space;
}

// Kinds 1 to 4.
constexpr ColourSpace presets[] = {
    preset(ColourSpaceKind::Bt601Of625Lines, 0xA3D7, 0x547A, 0x4A3D, 0x9999, 0x2666, 0x0F5C, 0x5020, 0x5439, 0x2400),
    preset(ColourSpaceKind::Bt601Of525Lines, 0xA147, 0x570A, 0x4F5C, 0x9851, 0x27AE, 0x11EB, 0x500D, 0x5439, 0x2800),
    preset(ColourSpaceKind::Bt709, 0xA3D7, 0x547A, 0x4CCC, 0x9999, 0x2666, 0x0F5C, 0x500D, 0x5439, 0x2599),
    preset(ColourSpaceKind::Srgb, 0xA3D7, 0x547A, 0x4CCC, 0x9999, 0x2666, 0x0F5C, 0x500D, 0x5439, 0x2333),
};

// `gamma` is kept as a double beside the 4.12 parameters so that the ratio isn't taken against a
// truncated value: 0x2599 is 9625 / 4096, slightly less than 2.35.
struct SourceCurve
{
    std::array<qint16, 4> parameters;
    double gamma;
};

SourceCurve sourceCurve(quint32 kind)
{
    switch (kind) {
    case ColourSpaceKind::Bt601Of625Lines:
        return {{0, 0, 0, 0x2400}, 2.25};
    case ColourSpaceKind::Bt601Of525Lines:
        return {{0, 0, 0, 0x2800}, 2.5};
    case ColourSpaceKind::Bt709:
        return {{0, 0, 0, 0x2599}, 2.35};
    case ColourSpaceKind::Srgb:
        // IEC 61966-2-1: slope 1/12.92 (4.12), threshold 0.04045 and offset 0.055 (16-bit
        // fractions), exponent 2.4 (4.12); the ratio is still taken against 2.2.
        return {{0x13D, 0xA5A, 0xE14, 0x2666}, 2.2};
    default:
        return {{0, 0, 0, 0x2333}, 2.2};
    }
}

} // namespace

void ColourSpace::applyPreset()
{
    if (const std::optional<ColourSpace> replacement = colourSpacePreset(kind))
        *this = *replacement;
}

bool ColourSpace::operator==(const ColourSpace &other) const
{
    const auto fields = [](const ColourSpace &s) {
        return std::tie(s.kind, s.flag, s.redX, s.redY, s.greenX, s.greenY, s.blueX, s.blueY, s.whiteX, s.whiteY,
                        s.temperature, s.gamma);
    };
    return fields(*this) == fields(other);
}

std::optional<ColourSpace> colourSpacePreset(quint32 kind)
{
    if (kind < ColourSpaceKind::Bt601Of625Lines || kind > ColourSpaceKind::Srgb)
        return std::nullopt;
    // The table must stay in kind order. The range check comes first because kind 0 would wrap
    // around in the unsigned subtraction.
    return presets[kind - 1];
}

FixedDaylightXy colourTemperatureToFixedXy(quint16 temperatureK)
{
    const double t = std::max(temperatureK, LowestDaylightTemperatureK);
    // CIE daylight locus: two cubic fits in 1/T, split at 7000 K.
    const bool warm = t <= 7000.0;
    const double c0 = warm ? 0.244063 : 0.23704;
    const double c1 = warm ? 0.09911 : 0.24748;
    const double c2 = warm ? 2.9678 : 1.9018;
    const double c3 = warm ? -4.607 : -2.0064;
    const double x = c0 + c1 * 1000.0 / t + c2 * 1000000.0 / (t * t) + c3 * 1000000000.0 / (t * t * t);
    const double y = -3.0 * x * x + 2.87 * x - 0.275;
    // Between 2000 K and 65535 K both stay inside 0.23 to 0.46, so the conversions cannot overflow.
    return {quint16(y * 65536.0), quint16(x * 65536.0)};
}

std::array<qint16, 5> gammaCurveParameters(quint32 kind, quint16 targetGamma)
{
    const SourceCurve source = sourceCurve(kind);
    // Kind 2 with target 0x2800 gives 2.5 / 2.5, so 4096 (1.0); kind 4 with 0x2333 gives 9011 /
    // 2.2 = 4095.9, truncated to 4095. Even target 65535 against the smallest source gamma, 2.2,
    // gives 29788, which fits the signed 16-bit result.
    const double ratio = (targetGamma / 4096.0) / source.gamma * 4096.0;
    return {source.parameters[0], source.parameters[1], source.parameters[2], source.parameters[3], qint16(ratio)};
}

InStream &operator>>(InStream &in, ColourSpace &space)
{
    quint8 kind = 0;
    in >> kind >> space.flag >> space.redX >> space.redY >> space.greenX >> space.greenY >> space.blueX >>
        space.blueY >> space.whiteX >> space.whiteY >> space.temperature >> space.gamma;
    space.kind = kind;
    // The stored white point belonged to the higher temperature, so it is replaced together with
    // it, by about x 0.2737, y 0.2858 for 11000 K. Exactly 11000 K passes unchanged, and the
    // primaries and gamma are kept in either case.
    if (in.version() <= ColourSpace::LastVersionWithUnboundedTemperature &&
        space.temperature > ColourSpace::HighestStoredTemperatureK) {
        space.temperature = ColourSpace::HighestStoredTemperatureK;
        const FixedDaylightXy white = colourTemperatureToFixedXy(space.temperature);
        space.whiteX = white.x;
        space.whiteY = white.y;
    }
    return in;
}

OutStream &operator<<(OutStream &out, const ColourSpace &space)
{
    out << quint8(space.kind) << space.flag << space.redX << space.redY << space.greenX << space.greenY << space.blueX
        << space.blueY << space.whiteX << space.whiteY;
    return out << space.temperature << space.gamma;
}
