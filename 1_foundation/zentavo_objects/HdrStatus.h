#pragma once
// The HDR status of a video signal as its static metadata reports it: the transfer format, the
// mastering display's luminance range, the content light levels (nits, 0 when unknown) and the
// mastering display's primaries and white point. All zero by default. On a stream it is its
// fields in declared order with no block of its own.

#include <QPointF>
#include <QtGlobal>

class InStream;
class OutStream;

struct HdrStatus
{
    quint8 format = 0;
    double minMasteringLuminance = 0.0;
    quint16 maxMasteringLuminance = 0;
    quint16 maxContentLightLevel = 0;
    quint16 maxFrameAverageLightLevel = 0;
    QPointF red;
    QPointF green;
    QPointF blue;
    QPointF white;

    bool operator==(const HdrStatus &other) const;
    bool operator!=(const HdrStatus &other) const { return !(*this == other); }
    // The format and the light levels equal, the luminance and the points fuzzy-equal: how the
    // setters of the input state and the colorimetry tell a new status from the stored one.
    bool fuzzyEquals(const HdrStatus &other) const;
};

InStream &operator>>(InStream &in, HdrStatus &status);
OutStream &operator<<(OutStream &out, const HdrStatus &status);
