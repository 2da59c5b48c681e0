/*
 * Streams the luminance settings field by field, alone or behind a format byte; writing has one
 * layout, while reading adapts to the stream's version.
 */
#include "zentavo_objects/PqLuminanceSettings.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

InStream &operator>>(InStream &in, PqLuminanceSettings &settings)
{
    // At version 320 the scale comes next, so reading the override there would misplace the fields
    // that follow.
    if (in.version() > PqLuminanceSettings::LastVersionWithoutOverride)
        in >> settings.overrideMaxCll >> settings.maxCll;
    return in >> settings.scale >> settings.capToContent;
}

OutStream &operator<<(OutStream &out, const PqLuminanceSettings &settings)
{
    return out << settings.overrideMaxCll << settings.maxCll << settings.scale << settings.capToContent;
}

void readPqLuminanceSettingsWithFormat(InStream &in, quint8 &format, PqLuminanceSettings &settings)
{
    in >> format >> settings;
}

void writePqLuminanceSettingsWithFormat(OutStream &out, quint8 format, const PqLuminanceSettings &settings)
{
    out << format << settings;
}
