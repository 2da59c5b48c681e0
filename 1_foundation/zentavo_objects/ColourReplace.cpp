/*
 * Compares and streams the settings of the colour replacement stage. Both colours pass through a
 * pair of helpers that hold them as three integers, and the two stream operators must keep the
 * same field order, with the method last.
 */
#include "zentavo_objects/ColourReplace.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

namespace {

// Components are clamped one by one, so a stored 300, -5, 40 becomes 255, 0, 40.
QColor readRgb(InStream &in)
{
    qint32 red = 0;
    qint32 green = 0;
    qint32 blue = 0;
    in >> red >> green >> blue;
    // QColor refuses components outside 0 to 255 (and then stays invalid); a damaged stream gives
    // the nearest colour instead.
    return QColor(qBound(0, red, 255), qBound(0, green, 255), qBound(0, blue, 255));
}

void writeRgb(OutStream &out, const QColor &colour)
{
    // Alpha is not written, so a colour that was not opaque compares unequal to itself after a
    // round trip.
    out << qint32(colour.red()) << qint32(colour.green()) << qint32(colour.blue());
}

} // namespace

bool ColourReplace::operator==(const ColourReplace &other) const
{
    return source == other.source && target == other.target && colourTolerance == other.colourTolerance &&
        brightnessTolerance == other.brightnessTolerance && softness == other.softness && strength == other.strength &&
        method == other.method && enabled == other.enabled && applyToHue == other.applyToHue &&
        applyToSaturation == other.applyToSaturation && applyToBrightness == other.applyToBrightness &&
        viewMatte == other.viewMatte;
}

InStream &operator>>(InStream &in, ColourReplace &replace)
{
    // Up to version 163 two int16 values are skipped and the tolerance keeps the record's value;
    // from 164 a single int16 is read. The remaining fields are the same for both.
    if (in.version() <= ColourReplace::LastVersionWithoutColourTolerance) {
        qint16 dropped = 0;
        in >> dropped >> dropped;
    } else {
        in >> replace.colourTolerance;
    }
    in >> replace.brightnessTolerance >> replace.softness >> replace.strength;
    replace.source = readRgb(in);
    replace.target = readRgb(in);
    return in >> replace.enabled >> replace.applyToHue >> replace.applyToSaturation >> replace.applyToBrightness >>
        replace.viewMatte >> replace.method;
}

OutStream &operator<<(OutStream &out, const ColourReplace &replace)
{
    out << replace.colourTolerance << replace.brightnessTolerance << replace.softness << replace.strength;
    writeRgb(out, replace.source);
    writeRgb(out, replace.target);
    return out << replace.enabled << replace.applyToHue << replace.applyToSaturation << replace.applyToBrightness
               << replace.viewMatte << replace.method;
}
