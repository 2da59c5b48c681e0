#pragma once
// Stream helpers shared by the holders of value types:
//  - value blocks: a registered value type T travels inside its holder's stream as a type block
//    of T::staticTypeId() around T's own stream operators;
//  - 16-bit colour components, read from the 12-bit form of streams up to version 421;
//  - rotations brought back within a half turn;
//  - one-byte enumerations;
//  - the fixed-size array blocks of old streams.

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QColor>
#include <QtGlobal>

#include <cstdint>
#include <type_traits>

namespace ValueStreams {

// Streams up to this version hold each colour component as a 12-bit value in a block of code 282.
constexpr uint16_t LastTwelveBitColourVersion = 421;
constexpr uint32_t TwelveBitComponentCode = 282;

// Streams before version 404 held fixed-size arrays in a block of this code, without a count.
constexpr uint32_t OldFixedArrayCode = 33;

} // namespace ValueStreams

template<class T> void writeValueBlock(OutStream &out, const T &value)
{
    out.beginType(T::staticTypeId(), true);
    out << value;
    out.endType(T::staticTypeId());
}

// Fails with the stream's tag mismatch when the next block is not T's.
template<class T> void readValueBlock(InStream &in, T &value)
{
    in.beginType(T::staticTypeId());
    in >> value;
    in.endType(T::staticTypeId());
}

// A 12-bit value v of old streams becomes v × 16 with its top four bits repeated below them, so
// 0x000 → 0x0000 and 0xFFF → 0xFFFF.
constexpr quint16 widenTwelveBitComponent(quint16 stored)
{
    return quint16(((stored & 0x0FFF) << 4) | ((stored >> 8) & 0x000F));
}

quint16 readColourComponent(InStream &in);
// Always the plain 16-bit form, whatever the stream's version.
void writeColourComponent(OutStream &out, quint16 component);

// A colour as four components: red, green, blue, alpha (QColor::rgba64).
QColor readColour16(InStream &in);
void writeColour16(OutStream &out, const QColor &colour);

// A stored rotation in degrees above 180 brought back by whole turns until it is at most 180, as
// subtracting 360 one turn at a time does, but without a loop that a huge value would keep going
// for ever. An infinite rotation cannot be brought back and becomes 0; other values stay as read.
double rotationWithinHalfTurn(double rotation);

template<class Enum> Enum readEnum8(InStream &in)
{
    static_assert(std::is_enum_v<Enum>);
    quint8 value = 0;
    in >> value;
    return Enum(value);
}

template<class Enum> void writeEnum8(OutStream &out, Enum value)
{
    static_assert(std::is_enum_v<Enum>);
    out << quint8(value);
}

// The snake orders of the fixture-array topology: the values 9 to 16.
constexpr bool isSnakeTopology(int topology)
{
    return topology >= 9 && topology <= 16;
}
