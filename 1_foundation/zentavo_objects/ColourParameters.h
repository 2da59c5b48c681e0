#pragma once
// The luminance and colour-space settings of a colour preset, globally or per group.
//
// `luminance` (nits) is what the user set; absent means the common achievable luminance of the
// fixtures applies. `overdrive` doubles the available maximum. The brightness limit only caps what
// the colour property model shows. A new record carries the colour space of its kind's preset
// (kind 0: the ColourSpace defaults). A plain value; its holder frames it in a block of its code
// (124).

#include "zentavo_objects/ColourSpace.h"

#include <QtGlobal>

#include <cstdint>
#include <optional>

class InStream;
class OutStream;

struct ColourParameters
{
    static constexpr uint32_t staticTypeId() { return 124; }
    uint32_t typeId() const { return staticTypeId(); }

    ColourParameters() { reset(); }

    // The defaults, and the preset of the colour space's kind applied.
    void reset();

    // The luminance the panels are set to: the user's luminance (else `common`), at most `maximum`
    // (doubled with overdrive, saturating at 0xFFFF). Both in nits; the panel processor passes the
    // lowest and highest achievable luminance of the fixtures.
    quint16 applyLimitOverride(quint16 common, quint16 maximum) const;

    bool operator==(const ColourParameters &other) const;
    bool operator!=(const ColourParameters &other) const { return !(*this == other); }

    std::optional<quint16> luminance;
    bool overdrive = false;
    bool brightnessLimitEnabled = false;
    quint16 brightnessLimit = 10000;
    ColourSpace colourSpace;
    quint16 lowEndBoost = 0;
    bool umbrelEnabled = true;
    bool extendedBitDepthEnabled = true;
    bool calvioEnabled = true;
};

// Block 123 with the colour space; the luminance in an optional block (tag 37: bool presence, the
// uint16 when present); uint16 low end boost; bool Umbrel, overdrive, Calvio, brightness limit
// enabled; uint16 brightness limit; bool extended bit depth. Older streams are read by their
// version (a field an older stream lacks keeps the record's value).
InStream &operator>>(InStream &in, ColourParameters &parameters);
OutStream &operator<<(OutStream &out, const ColourParameters &parameters);
