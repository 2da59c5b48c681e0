#pragma once
// The colour replacement stage of a colour preset: pixels near `source` (within the colour and
// brightness tolerances, in tenths, with a soft edge of `softness` thousandths) are replaced by
// `target` (method 0) or shifted by target - source (method 1), by `strength` thousandths. The
// apply flags choose which of hue, saturation and brightness change; `viewMatte` shows the
// selection instead of the picture. A plain value; its holder frames it in a block of its code
// (140).

#include <QColor>
#include <QtGlobal>

#include <cstdint>

class InStream;
class OutStream;

struct ColourReplace
{
    static constexpr uint32_t staticTypeId() { return 140; }
    uint32_t typeId() const { return staticTypeId(); }

    // Streams up to this version hold two values, since dropped, where the colour tolerance is now.
    static constexpr uint16_t LastVersionWithoutColourTolerance = 163;

    void reset() { *this = ColourReplace(); }

    // Every field; the colours compare as QColor values (colour model and every component).
    bool operator==(const ColourReplace &other) const;
    bool operator!=(const ColourReplace &other) const { return !(*this == other); }

    QColor source = QColor(0, 0, 0);
    QColor target = QColor(0, 0, 0);
    qint16 colourTolerance = 200;
    qint16 brightnessTolerance = 500;
    qint16 softness = 100;
    qint16 strength = 1000;
    qint16 method = 0;
    bool enabled = false;
    bool applyToHue = true;
    bool applyToSaturation = false;
    bool applyToBrightness = false;
    bool viewMatte = false;
};

// int16 colour tolerance, brightness tolerance, softness, strength; int32 red, green, blue of the
// source and then of the target (0 to 255); bool enabled and the four flags; int16 method. The
// colours come back opaque.
InStream &operator>>(InStream &in, ColourReplace &replace);
OutStream &operator<<(OutStream &out, const ColourReplace &replace);
