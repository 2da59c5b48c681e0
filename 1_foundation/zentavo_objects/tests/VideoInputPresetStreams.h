#pragma once
// The body of an input preset block in the layout of a stream version, as the tests of the input
// presets and of the presets build it: processing values 1 to 10 (shadows and highlights only
// from version 17), window 11 to 14, colour space 7, the optional colour format 2 and range 1,
// and from version 320 the transfer function 3 with default PQ settings.

#include "ObjectTestSupport.h"

#include "zentavo_objects/ColourSpace.h"
#include "zentavo_objects/PqLuminanceSettings.h"
#include "zentavo_objects/ValueStreams.h"
#include "zentavo_objects/VideoInputKey.h"

namespace object_test {

inline QByteArray oldInputPresetBody(uint16_t v, const VideoInputKey &key, bool withFormat)
{
    return streamOf(
        [&](OutStream &out) {
            if (v > 5)
                out << quint8(key.kind) << key.index;
            if (v <= 319)
                writeValueBlock(out, ColourSpace());
            out << qint16(1) << qint16(2) << qint16(3) << qint16(4);
            if (v <= 16)
                out << qint16(-1) << qint16(-1) << qint16(-1);
            else
                for (qint16 i = 5; i <= 10; ++i)
                    out << i;
            for (qint16 i = 11; i <= 14; ++i)
                out << i;
            out << quint8(7);
            if (withFormat)
                out << quint8(2) << quint8(1);
            if (v > 319) {
                out << quint8(3); // PQ
                if (v > PqLuminanceSettings::LastVersionWithoutOverride)
                    out << false << quint16(1000);
                out << 1.0 << true;
            }
        },
        v);
}

} // namespace object_test
