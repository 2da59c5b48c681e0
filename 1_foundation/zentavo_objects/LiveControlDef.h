#pragma once
// One parameter of a live-control profile template: which operation (LiveControlParameter code,
// 31 none) it drives on which target (LiveControlTarget, 255 none), how many bits it takes in the
// DMX frame (8: one channel, 16: two), the byte order of a 16-bit value (0 big-endian: the first
// channel is the high byte; 1 little-endian), the values at raw 0 and at full scale, and which
// instance of a repeated target subset it belongs to (255 none). A plain value; its holder frames
// it in a block of its code (121).

#include <QtGlobal>

#include <cstdint>

class InStream;
class OutStream;

struct LiveControlDef
{
    static constexpr uint32_t staticTypeId() { return 121; }
    uint32_t typeId() const { return staticTypeId(); }

    // Streams before these versions lack the byte order (read as little-endian) and the target.
    static constexpr uint16_t FirstVersionWithByteOrder = 40;
    static constexpr uint16_t FirstVersionWithTarget = 34;

    // The channels the parameter occupies: 2 for a 16-bit parameter, 1 for any other width.
    int channelCount() const { return width == 16 ? 2 : 1; }

    quint8 code = 31;
    quint8 width = 8;
    quint8 byteOrder = 0;
    qint16 minimum = -32768;
    qint16 maximum = 32767;
    quint8 instance = 255;
    quint8 target = 255;
};

InStream &operator>>(InStream &in, LiveControlDef &parameter);
OutStream &operator<<(OutStream &out, const LiveControlDef &parameter);
