#pragma once
// Hidden-marker parameter sets written field by field in the layouts of old stream versions.

#include "ObjectTestSupport.h"

#include "os/util/Bitvector.h"

namespace hidden_marker_streams {

using object_test::streamOf;

// A control block as streams of the version hold it.
inline void writeControls(OutStream &out, uint16_t version, bool enabled, double distance, qint32 size, qint32 gain,
                          quint16 seed)
{
    out.beginType(281, true);
    out << enabled << distance;
    if (version > 381)
        out << size;
    out << gain << seed;
    out.endType(281);
}

// A parameter set with every field away from its default, in the layout of the version.
inline QByteArray oldParameters(uint16_t version)
{
    return streamOf(
        [&](OutStream &out) {
            out << true << makeBitvector(3, 2) << qint32(80);
            if (version > 382)
                out << false;
            if (version > 403) {
                out.beginType(34, true);
                out << quint32(3);
            } else {
                out.beginType(33, true);
            }
            for (int i = 0; i < 3; ++i)
                writeControls(out, version, true, 1.5 + i, 50 + i, 60 + i, quint16(7 + i));
            out.endType(version > 403 ? 34 : 33);
            if (version <= 420)
                return;
            out << quint8(3) << quint8(2) << QStringLiteral("marks.png") << QByteArray("\x89PNG", 4);
            out.beginType(34, true);
            out << quint32(3);
            for (qint32 gain : {10, 20, 30}) {
                out.beginType(320, true);
                out << gain;
                out.endType(320);
            }
            out.endType(34);
            if (version < 432)
                return;
            writeControls(out, version, true, 9.25, 70, 71, 72);
            if (version >= 446)
                out << false;
        },
        version);
}

} // namespace hidden_marker_streams
