/*
 * Compares HDR statuses in two strengths and streams them field by field. Reader and writer name
 * the same nine fields in the same order and consult no version, so a field added to one needs the
 * same place in the other.
 */
#include "zentavo_objects/HdrStatus.h"

#include "zentavo_objects/FuzzyEqual.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

// The minimum luminance must match exactly here, while the four points go through QPointF's own
// equality, which Qt defines with a small tolerance.
bool HdrStatus::operator==(const HdrStatus &other) const
{
    return format == other.format && minMasteringLuminance == other.minMasteringLuminance &&
        maxMasteringLuminance == other.maxMasteringLuminance && maxContentLightLevel == other.maxContentLightLevel &&
        maxFrameAverageLightLevel == other.maxFrameAverageLightLevel && red == other.red && green == other.green &&
        blue == other.blue && white == other.white;
}

// The integer fields stay exact: a maximum of 1000 against 1001 is a new status.
bool HdrStatus::fuzzyEquals(const HdrStatus &other) const
{
    return format == other.format && fuzzyEqual(minMasteringLuminance, other.minMasteringLuminance) &&
        maxMasteringLuminance == other.maxMasteringLuminance && maxContentLightLevel == other.maxContentLightLevel &&
        maxFrameAverageLightLevel == other.maxFrameAverageLightLevel && fuzzyEqual(red, other.red) &&
        fuzzyEqual(green, other.green) && fuzzyEqual(blue, other.blue) && fuzzyEqual(white, other.white);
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
