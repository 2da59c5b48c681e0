/*
 * Gives typed access to a remapping entry and streams it as an alternative byte followed by its
 * payload. The accessors never fail on the other kind of entry but fall back to a neutral value.
 */
#include "zentavo_objects/FrameRemappingSettings.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

QPoint FrameRemappingSettings::videoOffset() const
{
    const QPoint *offset = std::get_if<QPoint>(&entry);
    return offset ? *offset : QPoint();
}

QColor FrameRemappingSettings::colour() const
{
    const QRgb *argb = std::get_if<QRgb>(&entry);
    // fromRgba keeps the alpha byte, which constructing a QColor directly from a QRgb would
    // ignore.
    return argb ? QColor::fromRgba(*argb) : QColor(Qt::black);
}

InStream &operator>>(InStream &in, FrameRemappingSettings &settings)
{
    quint8 alternative = 0;
    in >> alternative;
    if (alternative == FrameRemappingSettings::Video) {
        QPoint offset;
        in >> offset;
        settings.entry = offset;
    } else if (alternative == FrameRemappingSettings::Colour) {
        quint32 argb = 0;
        in >> argb;
        settings.entry = QRgb(argb);
    } else {
        settings.entry = QPoint(0, 0);
    }
    return in;
}

OutStream &operator<<(OutStream &out, const FrameRemappingSettings &settings)
{
    if (const QRgb *argb = std::get_if<QRgb>(&settings.entry))
        return out << quint8(FrameRemappingSettings::Colour) << quint32(*argb);
    // With the colour case handled above, the variant can only hold a QPoint, so std::get finds
    // its type.
    return out << quint8(FrameRemappingSettings::Video) << std::get<QPoint>(settings.entry);
}
