/*
 * Resets the colour correction and streams it. The hue entries carry a count, but the white and
 * black offsets do not, so reader and writer both rely on rgbOffsets holding exactly two entries.
 */
#include "zentavo_objects/ColourCorrection.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"

namespace {

// Hue, saturation and brightness of one of the fourteen colours.
constexpr uint64_t HueEntryBytes = Archive::minimumBytes<qint16, qint16, qint16>();

} // namespace

void ColourCorrection::reset()
{
    colours.assign(HueCount, ColourData());
    rgbOffsets.assign(2, RgbOffsets());
    enabled = false;
}

InStream &operator>>(InStream &in, ColourCorrection &correction)
{
    quint16 count = 0;
    in >> count;
    // The count comes from the stream, so it is checked at 6 bytes per entry before the loop:
    // twelve hues need 72 bytes.
    in.checkCount(count, HueEntryBytes);
    for (quint16 i = 0; i < count; ++i) {
        ColourCorrection::ColourData entry;
        in >> entry.hue >> entry.saturation >> entry.brightness;
        // Surplus entries are still read above, because the offsets follow directly after the last
        // one.
        if (i < correction.colours.size())
            correction.colours[i] = entry;
    }
    for (ColourCorrection::RgbOffsets &offsets : correction.rgbOffsets)
        in >> offsets.red >> offsets.green >> offsets.blue;
    return in >> correction.enabled;
}

OutStream &operator<<(OutStream &out, const ColourCorrection &correction)
{
    out << quint16(correction.colours.size());
    for (const ColourCorrection::ColourData &entry : correction.colours)
        out << entry.hue << entry.saturation << entry.brightness;
    for (const ColourCorrection::RgbOffsets &offsets : correction.rgbOffsets)
        out << offsets.red << offsets.green << offsets.blue;
    return out << correction.enabled;
}
