#pragma once
// The colour-space targets of the Spectrel feature: which gamut and white point a video input
// carries or a fixture type should reproduce, as a choice (a standard space, a custom point, what
// the panels can reach, or whatever the input signals) with the coordinates it resolves to.
//
// Targets (216), InputTargets (217) and OutputTargets (210) are plain values registered under the
// name "Spectrel". The setters act only on a change; targets compare with fuzzyEqual.

#include "zentavo_objects/StandardColourSpaces.h"

#include <QMetaType>
#include <QPointF>
#include <QString>
#include <QtGlobal>

#include <cstdint>

class InStream;
class OutStream;

namespace Spectrel {

enum class RgbTargets : quint8 {
    Custom = 0,
    Achievable = 1, // whatever the panels can reach (coordinates from the Spectrel state)
    Rec709 = 2,
    Rec2020 = 3,
    DciP3 = 4,
    MatchInput = 5, // follow what the input signals
    AcesCg = 6,
    AcesAp1 = 7,
};

enum class WhiteTargets : quint8 { Custom = 0, D65 = 1, ColourTemperature = 2, MatchInput = 3, Aces = 4 };

enum class TargetColour { Red = 0, Green = 1, Blue = 2, White = 3 };

struct Targets
{
    static constexpr uint32_t staticTypeId() { return 216; }
    uint32_t typeId() const { return staticTypeId(); }

    // Chooses a gamut for the whole target: the primaries that differ take the gamut's mode and
    // (for a standard gamut) its points, and the white follows (Match Input for Match Input, ACES
    // for the ACES gamuts, else D65). Choosing Custom only changes the byte, unless it leaves
    // Match Input.
    void setGamut(RgbTargets gamut);
    // Sets one primary's mode (and for a standard gamut its point) and makes the gamut Custom.
    // Entering or leaving Match Input applies to the whole target (setGamut). Other colours
    // change nothing.
    void setPrimaryMode(TargetColour colour, RgbTargets mode);
    // Sets the white mode and makes the gamut Custom. Match Input is setGamut(MatchInput);
    // leaving Match Input is setGamut(Custom), which sets the white to D65 whatever was asked.
    // Colour Temperature starts from the temperature of the current white when it is near the
    // Planckian locus, else 6500 K.
    void setWhitePointMode(WhiteTargets mode);
    // Stores the temperature and moves the white onto the Planckian locus; the mode stays.
    void setColourTemperature(quint16 temperatureK);

    // The mode of red, green or blue; Match Input for any other colour.
    RgbTargets primaryMode(TargetColour colour) const;
    // The point of red, green or blue; the white for any other colour.
    QPointF primary(TargetColour colour) const;
    // Stores the point of red, green, blue or white; modes stay. Any other colour does nothing.
    void setPoint(TargetColour colour, const QPointF &point);

    // Modes and temperature equal, the eight coordinates fuzzy-equal.
    bool fuzzyEquals(const Targets &other) const;

    RgbTargets gamut = RgbTargets::Rec2020;
    RgbTargets redMode = RgbTargets::Rec2020;
    RgbTargets greenMode = RgbTargets::Rec2020;
    RgbTargets blueMode = RgbTargets::Rec2020;
    WhiteTargets whiteMode = WhiteTargets::D65;
    QPointF red = StandardPrimaries::Bt2020.red;
    QPointF green = StandardPrimaries::Bt2020.green;
    QPointF blue = StandardPrimaries::Bt2020.blue;
    QPointF white = StandardWhites::D65;
    quint16 temperature = 6500;

private:
    // The primary step: red, green or blue takes the mode and, for a standard gamut, its point.
    void applyPrimaryMode(TargetColour colour, RgbTargets newMode);
    void applyWhiteMode(WhiteTargets mode);
};

// The target of one video input: whether the colour space signalled by an HDMI input's
// InfoFrames overrides it.
struct InputTargets : Targets
{
    static constexpr uint32_t staticTypeId() { return 217; }
    uint32_t typeId() const { return staticTypeId(); }

    bool operator==(const InputTargets &other) const
    {
        return fuzzyEquals(other) && overridesTargets == other.overridesTargets;
    }
    bool operator!=(const InputTargets &other) const { return !(*this == other); }

    bool overridesTargets = false;
};

// The target of one fixture type, with its luma-only fraction. By default it matches the input.
struct OutputTargets : Targets
{
    static constexpr uint32_t staticTypeId() { return 210; }
    uint32_t typeId() const { return staticTypeId(); }

    OutputTargets() { setGamut(RgbTargets::MatchInput); }

    bool operator==(const OutputTargets &other) const
    {
        return fuzzyEquals(other) && lumaOnlyFraction == other.lumaOnlyFraction;
    }
    bool operator!=(const OutputTargets &other) const { return !(*this == other); }

    quint8 lumaOnlyFraction = 0;
};

// The targets of an input, or a fixture type, that nothing has set; built once.
const InputTargets &defaultInputTargets();
const OutputTargets &defaultOutputTargets();

// uint8 gamut, red, green and blue modes and white mode; QPointF red, green, blue, white; uint16
// temperature.
InStream &operator>>(InStream &in, Targets &targets);
OutStream &operator<<(OutStream &out, const Targets &targets);
// A block of 216 with the targets, then bool overridesTargets.
InStream &operator>>(InStream &in, InputTargets &targets);
OutStream &operator<<(OutStream &out, const InputTargets &targets);
// A block of 216 with the targets, then uint8 lumaOnlyFraction.
InStream &operator>>(InStream &in, OutputTargets &targets);
OutStream &operator<<(OutStream &out, const OutputTargets &targets);

} // namespace Spectrel

Q_DECLARE_METATYPE(Spectrel::RgbTargets)
Q_DECLARE_METATYPE(Spectrel::WhiteTargets)

// The chromaticity of the black body at a temperature (raised to 1000 K when below: colder bodies
// give no light in the visible samples).
QPointF planckianXy(quint16 temperatureK);

struct PlanckianTemperature
{
    bool found = false;
    // The fitted temperature, also when it is too far off the locus; 6500 K when none fits.
    quint16 temperatureK = 6500;
};
// The black-body temperature of a chromaticity (Robertson's method, 2000 ... 11000 K), found when
// the point lies within a squared distance of 0.02 of the Planckian locus at that temperature.
PlanckianTemperature nearPlanckianTemperature(const QPointF &point);

// Translated where they are words: "Custom", "Achievable", "Match Input"; the standard gamuts by
// colourSpaceName; "ACES (AP1)" untranslated; anything else an empty text.
QString colourSpaceTargetName(Spectrel::RgbTargets target);
// "Custom", "Colour Temperature", "Match Input" translated; D65 and ACES by whitePointName;
// anything else an empty text.
QString whiteTargetName(Spectrel::WhiteTargets target);
