#pragma once
// The colour space and white of the output as the panels take them: primaries and white point as
// unsigned 16-bit fractions (value / 65536), the white's colour temperature in kelvin and the
// target gamma as 4.12 fixed point (value / 4096). `kind` names one of four presets (below); 0, or
// any other value, means none and counts as a plain 2.2 power curve. `flag` is carried, compared
// and streamed, and not used by any operation.
//
// A plain value; it travels inside ColourParameters in a block of its code (123).

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <optional>

class InStream;
class OutStream;

// The preset kinds of ColourSpace::kind.
namespace ColourSpaceKind {
constexpr quint32 None = 0;
// ITU-R BT.601 625-line primaries, white 0.3130, 0.3290, gamma 2.25.
constexpr quint32 Bt601Of625Lines = 1;
// ITU-R BT.601 525-line primaries, D65, gamma 2.5.
constexpr quint32 Bt601Of525Lines = 2;
// ITU-R BT.709 primaries, D65, gamma 2.35.
constexpr quint32 Bt709 = 3;
// BT.709 primaries, D65, the piecewise sRGB curve (its gamma 2.2).
constexpr quint32 Srgb = 4;
} // namespace ColourSpaceKind

struct ColourSpace
{
    static constexpr uint32_t staticTypeId() { return 123; }
    uint32_t typeId() const { return staticTypeId(); }

    // Streams up to this version may hold temperatures above the highest the unit supports.
    static constexpr uint16_t LastVersionWithUnboundedTemperature = 38;
    static constexpr quint16 HighestStoredTemperatureK = 11000;

    // Replaces the whole record by the preset of its kind (so `flag` becomes false); a kind
    // without a preset changes nothing.
    void applyPreset();

    bool operator==(const ColourSpace &other) const;
    bool operator!=(const ColourSpace &other) const { return !(*this == other); }

    // Written as a single byte: the kinds in use are 0 to 4.
    quint32 kind = ColourSpaceKind::None;
    bool flag = false;
    quint16 redX = 0;
    quint16 redY = 0;
    quint16 greenX = 0;
    quint16 greenY = 0;
    quint16 blueX = 0;
    quint16 blueY = 0;
    quint16 whiteX = 0;
    quint16 whiteY = 0;
    quint16 temperature = 0xFFFF;
    quint16 gamma = 0x1000;
};

// The constant preset record of kinds 1 to 4; nothing for any other kind.
std::optional<ColourSpace> colourSpacePreset(quint32 kind);

// A point of the daylight locus as the panels take it: 16-bit fractions, y first.
struct FixedDaylightXy
{
    quint16 y = 0;
    quint16 x = 0;

    bool operator==(const FixedDaylightXy &other) const { return y == other.y && x == other.x; }
};

// The lowest temperature of the daylight locus used: below it the polynomial leaves the locus (x
// turns back and becomes negative near 1200 K, and 0 K would divide by zero).
constexpr quint16 LowestDaylightTemperatureK = 2000;

// The CIE daylight-locus chromaticity of a colour temperature (kelvin; raised to
// LowestDaylightTemperatureK when below), each coordinate × 65536 truncated.
FixedDaylightXy colourTemperatureToFixedXy(quint16 temperatureK);

// The transfer-curve parameters that panels take for a kind and a target gamma (4.12): p0 to p3
// describe the source curve (a pure power curve in p3 for every kind but 4, the piecewise sRGB
// curve for kind 4) and the fifth value is target / source gamma in 4.12, truncated.
std::array<qint16, 5> gammaCurveParameters(quint32 kind, quint16 targetGamma);

// uint8 kind, bool flag, then the ten uint16 in field order. Streams up to version 38 with a
// temperature above 11000 come back with 11000 K and its daylight white point.
InStream &operator>>(InStream &in, ColourSpace &space);
OutStream &operator<<(OutStream &out, const ColourSpace &space);
