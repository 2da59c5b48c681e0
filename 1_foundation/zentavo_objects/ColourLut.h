#pragma once
// The look-up-table stage of a colour preset: which table of the "colour_lut_data" array (16) it
// uses, how strongly (thousandths: 1000 is the table output alone, 0 the input unchanged) and
// whether it is on. A plain value; its holder frames it in a block of its code (261).

#include <QtGlobal>

#include <cstdint>

class InStream;
class OutStream;

struct ColourLut
{
    static constexpr uint32_t staticTypeId() { return 261; }
    uint32_t typeId() const { return staticTypeId(); }

    // Streams up to this version hold a table id that no longer names the table: it reads as 0.
    static constexpr uint16_t LastVersionWithStaleDataId = 362;

    bool operator==(const ColourLut &other) const
    {
        return strength == other.strength && dataId == other.dataId && enabled == other.enabled;
    }
    bool operator!=(const ColourLut &other) const { return !(*this == other); }

    quint16 strength = 1000;
    quint32 dataId = 0;
    bool enabled = false;
};

// uint16 strength, uint32 table id, bool enabled.
InStream &operator>>(InStream &in, ColourLut &lut);
OutStream &operator<<(OutStream &out, const ColourLut &lut);
