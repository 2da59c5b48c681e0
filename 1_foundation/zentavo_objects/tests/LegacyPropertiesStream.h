#pragma once
// The old project properties record (array 0, object 6) in the layout of each stream version, for
// the tests of its reader and of its conversion when a project is opened.

#include "zentavo_objects/tests/ObjectTestSupport.h"

#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <QByteArray>

namespace object_test {

// One colour component in the form of the stream's version.
inline void writeComponent(OutStream &out, uint16_t version, quint16 twelveBit, quint16 sixteenBit)
{
    if (version <= 421) {
        out.beginType(282, true);
        out << twelveBit;
    } else {
        out << sixteenBit;
    }
}

// A colour in the form of the stream's version: three 12-bit components 0xFFF, 0x800, 0 (four
// with alpha 0x7FF from version 421), or four 16-bit components from 422.
inline void writeLegacyColour(OutStream &out, uint16_t version, int count = 3)
{
    const quint16 twelveBit[] = {0xFFF, 0x800, 0x000, 0x7FF};
    const quint16 sixteenBit[] = {0xFFFF, 0x8008, 0x0000, 0x7FF7};
    if (version >= 421) {
        for (int i = 0; i < 4; ++i)
            writeComponent(out, version, twelveBit[i], sixteenBit[i]);
        return;
    }
    if (version >= 404) {
        out.beginType(Archive::TypeCode::Array, true);
        out << quint32(count);
    } else {
        out.beginType(33, true);
    }
    for (int i = 0; i < count; ++i)
        writeComponent(out, version, twelveBit[i % 3], 0);
}

// The legacy fields in the layout of the stream's version, all away from their defaults.
inline QByteArray legacyStream(uint16_t version, int oldColourCount = 3)
{
    return streamOf(
        [&](OutStream &out) {
            if (version < 404)
                baseBlock(out);
            if (version >= 252)
                out << quint8(4);
            out << false << quint8(3);
            if (version < 181)
                return;
            out << quint32(0x11);
            if (version < 320)
                return;
            out << quint8(6) << quint8(3) << false;
            if (version < 384)
                return;
            writeLegacyColour(out, version, oldColourCount);
            if (version < 402)
                return;
            writeLegacyColour(out, version, oldColourCount);
            writeLegacyColour(out, version, oldColourCount);
            out << quint8(2);
        },
        version);
}

} // namespace object_test
