#pragma once
// The output gains of a colour preset: red, green, blue and overall, each an unsigned 16-bit
// factor with 0xFFFF as full scale (the default). A plain value; its holder frames it in a block
// of its code (127) around the four uint16 in field order.

#include <QtGlobal>

#include <cstdint>

class InStream;
class OutStream;

struct ColourGains
{
    static constexpr uint32_t staticTypeId() { return 127; }
    uint32_t typeId() const { return staticTypeId(); }

    quint16 red = 0xFFFF;
    quint16 green = 0xFFFF;
    quint16 blue = 0xFFFF;
    quint16 intensity = 0xFFFF;

    void reset() { *this = ColourGains(); }

    bool operator==(const ColourGains &other) const
    {
        return red == other.red && green == other.green && blue == other.blue && intensity == other.intensity;
    }
    bool operator!=(const ColourGains &other) const { return !(*this == other); }
};

InStream &operator>>(InStream &in, ColourGains &gains);
OutStream &operator<<(OutStream &out, const ColourGains &gains);
