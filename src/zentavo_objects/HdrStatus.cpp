/*
 * Compares HDR descriptions in two ways and streams them as a bare run of fields. Reading and
 * writing must keep the same field order, since nothing in the stream marks the individual fields.
 */
#include "zentavo_objects/HdrStatus.h"

#include "zentavo_objects/FuzzyEqual.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

bool HdrStatus::operator==(const HdrStatus &other) const
{
    return format == other.format && minMasteringLuminance == other.minMasteringLuminance &&
        maxMasteringLuminance == other.maxMasteringLuminance && maxContentLightLevel == other.maxContentLightLevel &&
        maxFrameAverageLightLevel == other.maxFrameAverageLightLevel && red == other.red && green == other.green &&
        blue == other.blue && white == other.white;
}

// Tolerant only for red, green, blue and white; the format, the luminances and the light levels
// must still match exactly. Two records whose colour values differ by a rounding error can thus be
// the same here and yet differ under operator==.
bool sameHdrStatus(const HdrStatus &a, const HdrStatus &b)
{
    return a.format == b.format && a.minMasteringLuminance == b.minMasteringLuminance &&
        a.maxMasteringLuminance == b.maxMasteringLuminance && a.maxContentLightLevel == b.maxContentLightLevel &&
        a.maxFrameAverageLightLevel == b.maxFrameAverageLightLevel && fuzzyEqual(a.red, b.red) &&
        fuzzyEqual(a.green, b.green) && fuzzyEqual(a.blue, b.blue) && fuzzyEqual(a.white, b.white);
}

InStream &operator>>(InStream &in, HdrStatus &status)
{
    return in >> status.format >> status.minMasteringLuminance >> status.maxMasteringLuminance >>
        status.maxContentLightLevel >> status.maxFrameAverageLightLevel >> status.red >> status.green >> status.blue >>
        status.white;
}

OutStream &operator<<(OutStream &out, const HdrStatus &status)
{
    return out << status.format << status.minMasteringLuminance << status.maxMasteringLuminance
               << status.maxContentLightLevel << status.maxFrameAverageLightLevel << status.red << status.green
               << status.blue << status.white;
}
