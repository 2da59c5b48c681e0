/*
 * Streams an active area preset field by field, taking the later fields only from streams new
 * enough to hold them and writing the full current layout.
 */
#include "zentavo_objects/ActiveAreaPreset.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

namespace {

constexpr uint16_t FirstVersionWithFlag = 254;
constexpr uint16_t FirstVersionWithSecondMode = 444;

} // namespace

InStream &operator>>(InStream &in, ActiveAreaPreset &preset)
{
    in >> preset.area >> preset.modeByte;
    // A field the stream lacks keeps the value the preset already had, so the defaults apply only
    // to a fresh object.
    if (in.version() >= FirstVersionWithFlag)
        in >> preset.flag;
    if (in.version() >= FirstVersionWithSecondMode)
        in >> preset.secondModeByte;
    return in;
}

OutStream &operator<<(OutStream &out, const ActiveAreaPreset &preset)
{
    return out << preset.area << preset.modeByte << preset.flag << preset.secondModeByte;
}
