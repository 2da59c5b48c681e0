#pragma once
// The fourteen-way colour correction of a colour preset: twelve hue anchors (entry k belongs to the
// nominal hue 30·k degrees: Red, Orange, Yellow, Lime, Green, Turquoise, Cyan, Cobalt, Blue, Violet,
// Magenta, Crimson) and a white and a black entry.
//
// Hue shifts are in tenths of a degree; saturation, brightness and the RGB entries in thousandths
// (the white entry is a gain change of 1 + value/1000, the black entry an offset of value/1000).
// `colours` always holds twelve entries and `rgbOffsets` two (white, black); nothing changes their
// lengths. A plain value; its holder frames it in a block of its code (141).

#include <QtGlobal>

#include <cstdint>
#include <vector>

class InStream;
class OutStream;

struct ColourCorrection
{
    static constexpr uint32_t staticTypeId() { return 141; }
    uint32_t typeId() const { return staticTypeId(); }

    static constexpr int HueCount = 12;
    static constexpr int WhiteOffsets = 0;
    static constexpr int BlackOffsets = 1;

    struct ColourData
    {
        qint16 hue = 0;
        qint16 saturation = 0;
        qint16 brightness = 0;

        bool operator==(const ColourData &other) const
        {
            return hue == other.hue && saturation == other.saturation && brightness == other.brightness;
        }
    };

    struct RgbOffsets
    {
        qint16 red = 0;
        qint16 green = 0;
        qint16 blue = 0;

        bool operator==(const RgbOffsets &other) const
        {
            return red == other.red && green == other.green && blue == other.blue;
        }
    };

    ColourCorrection() { reset(); }

    // Twelve hue entries and two offset entries, all zero; the stage off.
    void reset();

    bool operator==(const ColourCorrection &other) const
    {
        return colours == other.colours && rgbOffsets == other.rgbOffsets && enabled == other.enabled;
    }
    bool differs(const ColourCorrection &other) const { return !(*this == other); }

    std::vector<ColourData> colours;
    std::vector<RgbOffsets> rgbOffsets;
    bool enabled = false;
};

// uint16 hue count (12), per hue int16 hue, saturation, brightness; int16 red, green, blue of the
// white and then the black entry; bool enabled. A stream with fewer hues leaves the others as they
// were; hues beyond the twelfth are read and dropped.
InStream &operator>>(InStream &in, ColourCorrection &correction);
OutStream &operator<<(OutStream &out, const ColourCorrection &correction);
