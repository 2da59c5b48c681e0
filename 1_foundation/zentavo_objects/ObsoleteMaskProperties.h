#pragma once
// The base part of the masking sub-preset of old projects (streams 300 to 500), which presets
// read and drop. It occurs only nested, in a type block of its code (201) inside the sub-preset's
// block, and has no factory. Its stream order differs from the record's: uint8 first byte, bool
// flag, QRect, QUuid, uint8 second byte, the two int32 values, the uint32 value. What the fields
// meant is not used any more. A plain value; any thread.

#include <QRect>
#include <QUuid>
#include <QtGlobal>

#include <cstdint>
#include <tuple>

class InStream;
class OutStream;

struct ObsoleteMaskProperties
{
    static constexpr uint32_t staticTypeId() { return 201; }
    uint32_t typeId() const { return staticTypeId(); }

    bool operator==(const ObsoleteMaskProperties &other) const
    {
        return std::tie(flag, firstByte, uuid, rect, secondByte, firstSigned, secondSigned, unsignedValue) ==
            std::tie(other.flag, other.firstByte, other.uuid, other.rect, other.secondByte, other.firstSigned,
                     other.secondSigned, other.unsignedValue);
    }
    bool operator!=(const ObsoleteMaskProperties &other) const { return !(*this == other); }

    bool flag = false;
    quint8 firstByte = 0;
    QUuid uuid;
    QRect rect;
    quint8 secondByte = 0;
    qint32 firstSigned = 0;
    qint32 secondSigned = 0;
    quint32 unsignedValue = 0;
};

InStream &operator>>(InStream &in, ObsoleteMaskProperties &properties);
OutStream &operator<<(OutStream &out, const ObsoleteMaskProperties &properties);
