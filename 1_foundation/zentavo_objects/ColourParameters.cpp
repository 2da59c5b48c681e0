/*
 * Reads, writes, compares and resets the luminance and colour-space settings, and works out the
 * luminance a panel is set to. Reading branches on the stream's version wherever a field was added
 * later, while writing produces the newest layout alone. Both operators walk the fields in the
 * same order, so a new field needs a version constant, the same place in both operators and an
 * entry in the comparison.
 */
#include "zentavo_objects/ColourParameters.h"

#include "zentavo_objects/ValueStreams.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <algorithm>
#include <tuple>

namespace {

// Stream versions at which the record changed.
// Up to this version four further uint16 values end the record.
constexpr uint16_t LastVersionWithTrailingValues = 4;
constexpr uint16_t FirstLowEndBoostVersion = 180;
// From here the luminance has a presence flag, and overdrive and Calvio are stored.
constexpr uint16_t FirstOptionalLuminanceVersion = 320;
constexpr uint16_t FirstExtendedBitDepthVersion = 403;
// From here the optional luminance is framed in an optional block.
constexpr uint16_t FirstOptionalBlockVersion = 404;
constexpr uint16_t FirstBrightnessLimitVersion = 423;

std::optional<quint16> readPresentLuminance(InStream &in)
{
    bool present = false;
    in >> present;
    if (!present)
        return std::nullopt;
    quint16 value = 0;
    in >> value;
    return value;
}

} // namespace

void ColourParameters::reset()
{
    luminance.reset();
    overdrive = false;
    brightnessLimitEnabled = false;
    brightnessLimit = 10000;
    umbrelEnabled = true;
    extendedBitDepthEnabled = true;
    calvioEnabled = true;
    colourSpace.applyPreset();
}

// The common luminance is capped as well as the user's. With no user luminance, a common value of
// 1000 and a maximum of 600 give 600; with overdrive 1200 is available and the result is 1000. A
// maximum of 40000 would double to 80000 and becomes 65535.
quint16 ColourParameters::applyLimitOverride(quint16 common, quint16 maximum) const
{
    const quint16 wanted = luminance.value_or(common);
    // Doubling a maximum of 32768 nits or more would lose its top bit in 16 bits; it saturates.
    const quint16 available = overdrive ? quint16(std::min(2 * uint32_t(maximum), uint32_t(0xFFFF))) : maximum;
    return std::min(wanted, available);
}

bool ColourParameters::operator==(const ColourParameters &other) const
{
    // The tuples hold references, so nothing is copied; a field left out of this list would let
    // differing records compare equal.
    const auto fields = [](const ColourParameters &p) {
        return std::tie(p.luminance, p.overdrive, p.brightnessLimitEnabled, p.brightnessLimit, p.colourSpace,
                        p.lowEndBoost, p.umbrelEnabled, p.extendedBitDepthEnabled, p.calvioEnabled);
    };
    return fields(*this) == fields(other);
}

InStream &operator>>(InStream &in, ColourParameters &parameters)
{
    const uint16_t version = in.version();
    readValueBlock(in, parameters.colourSpace);

    if (version >= FirstOptionalBlockVersion) {
        in.beginType(Archive::TypeCode::Optional);
        parameters.luminance = readPresentLuminance(in);
        in.endType(Archive::TypeCode::Optional);
    } else if (version >= FirstOptionalLuminanceVersion) {
        parameters.luminance = readPresentLuminance(in);
    } else {
        quint16 value = 0;
        in >> value;
        // Streams before version 320 cannot say "absent": the value read, 0 included, becomes a
        // set luminance, and applyLimitOverride then ignores `common`.
        parameters.luminance = value;
    }

    if (version >= FirstLowEndBoostVersion)
        in >> parameters.lowEndBoost >> parameters.umbrelEnabled;
    // Calvio is switched off explicitly for older streams, since a freshly reset record has it on;
    // overdrive keeps the value it had.
    if (version >= FirstOptionalLuminanceVersion)
        in >> parameters.overdrive >> parameters.calvioEnabled;
    else
        parameters.calvioEnabled = false;
    if (version >= FirstBrightnessLimitVersion)
        in >> parameters.brightnessLimitEnabled >> parameters.brightnessLimit;
    // Versions 403 to 422 hold this flag but no brightness limit, so these tests follow the order
    // of the stream's fields and not that of the version numbers.
    if (version >= FirstExtendedBitDepthVersion)
        in >> parameters.extendedBitDepthEnabled;

    if (version <= LastVersionWithTrailingValues) {
        quint16 dropped = 0;
        in >> dropped >> dropped >> dropped >> dropped;
    }
    return in;
}

OutStream &operator<<(OutStream &out, const ColourParameters &parameters)
{
    writeValueBlock(out, parameters.colourSpace);
    out.beginType(Archive::TypeCode::Optional, true);
    out << parameters.luminance.has_value();
    if (parameters.luminance)
        out << *parameters.luminance;
    out.endType(Archive::TypeCode::Optional);
    out << parameters.lowEndBoost << parameters.umbrelEnabled << parameters.overdrive << parameters.calvioEnabled
        << parameters.brightnessLimitEnabled << parameters.brightnessLimit;
    return out << parameters.extendedBitDepthEnabled;
}
