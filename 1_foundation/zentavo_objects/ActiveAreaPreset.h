#pragma once
// The active area that a preset recalls: the rectangle, two mode bytes and a flag whose meaning
// the video processor and the interface settle. Registered as "ActiveAreaPreset" (170); the
// preset frames it in a block of that code (or NULL when it has none).

#include <QMetaType>
#include <QRect>
#include <QtGlobal>

#include <cstdint>

class InStream;
class OutStream;

struct ActiveAreaPreset
{
    static constexpr uint32_t staticTypeId() { return 170; }
    uint32_t typeId() const { return staticTypeId(); }

    // Any field differs.
    bool differs(const ActiveAreaPreset &other) const
    {
        return modeByte != other.modeByte || differsIgnoringMode(other);
    }
    // The flag, the rectangle or the second mode byte differ.
    bool differsIgnoringMode(const ActiveAreaPreset &other) const
    {
        return flag != other.flag || area != other.area || secondModeByte != other.secondModeByte;
    }

    QRect area;
    quint8 modeByte = 0;
    quint8 secondModeByte = 0; // in streams from version 444
    bool flag = true; // in streams from version 254
};

// The active area an old input preset stream fills through the stream's context value 1.
Q_DECLARE_METATYPE(ActiveAreaPreset *)

// QRect area; uint8 mode byte; bool flag; uint8 second mode byte.
InStream &operator>>(InStream &in, ActiveAreaPreset &preset);
OutStream &operator<<(OutStream &out, const ActiveAreaPreset &preset);
