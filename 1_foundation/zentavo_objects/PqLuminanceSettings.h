#pragma once
// How a PQ-encoded input's luminance is handled: an override of the signal's maximum content
// light level (nits), a gain, and whether the result is capped to the content. On a stream it is
// its four fields in declared order with no block of its own.

#include <QtGlobal>

#include <cstdint>

class InStream;
class OutStream;

struct PqLuminanceSettings
{
    // Streams up to this version hold only the scale and the cap flag.
    static constexpr uint16_t LastVersionWithoutOverride = 320;

    bool overrideMaxCll = false;
    quint16 maxCll = 1000;
    double scale = 1.0;
    bool capToContent = true;

    bool operator==(const PqLuminanceSettings &other) const
    {
        return overrideMaxCll == other.overrideMaxCll && maxCll == other.maxCll && scale == other.scale &&
            capToContent == other.capToContent;
    }
    bool operator!=(const PqLuminanceSettings &other) const { return !(*this == other); }
};

// Streams up to version 320 leave overrideMaxCll and maxCll as they were.
InStream &operator>>(InStream &in, PqLuminanceSettings &settings);
OutStream &operator<<(OutStream &out, const PqLuminanceSettings &settings);

// The older form held by input presets: a format byte (handed back to the caller), then the
// settings as above.
void readPqLuminanceSettingsWithFormat(InStream &in, quint8 &format, PqLuminanceSettings &settings);
void writePqLuminanceSettingsWithFormat(OutStream &out, quint8 format, const PqLuminanceSettings &settings);
