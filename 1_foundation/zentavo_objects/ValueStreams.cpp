/*
 * Reads and writes colours one component at a time, choosing the component's form by stream
 * version on reading, and normalises stored rotations.
 */
#include "zentavo_objects/ValueStreams.h"

#include <QRgba64>

#include <cmath>

quint16 readColourComponent(InStream &in)
{
    quint16 component = 0;
    if (in.version() > ValueStreams::LastTwelveBitColourVersion) {
        in >> component;
        return component;
    }
    in.beginType(ValueStreams::TwelveBitComponentCode);
    in >> component;
    in.endType(ValueStreams::TwelveBitComponentCode);
    // For example, 0xABC becomes 0xABC0 with 0xA below it, 0xABCA.
    return widenTwelveBitComponent(component);
}

void writeColourComponent(OutStream &out, quint16 component)
{
    out << component;
}

QColor readColour16(InStream &in)
{
    // Separate statements fix the reading order; calls placed in the argument list could run in
    // any order.
    const quint16 red = readColourComponent(in);
    const quint16 green = readColourComponent(in);
    const quint16 blue = readColourComponent(in);
    const quint16 alpha = readColourComponent(in);
    return QColor::fromRgba64(red, green, blue, alpha);
}

void writeColour16(OutStream &out, const QColor &colour)
{
    const QRgba64 components = colour.rgba64();
    writeColourComponent(out, components.red());
    writeColourComponent(out, components.green());
    writeColourComponent(out, components.blue());
    writeColourComponent(out, components.alpha());
}

double rotationWithinHalfTurn(double rotation)
{
    // The negated test also returns a NaN unchanged.
    if (!(rotation > 180.0))
        return rotation;
    if (std::isinf(rotation))
        return 0.0;
    const double aboveHalfTurn = std::fmod(rotation - 180.0, 360.0);
    // 190 leaves 10 and gives -170; 540 leaves 0 and must give 180, not -180.
    return aboveHalfTurn == 0.0 ? 180.0 : aboveHalfTurn - 180.0;
}
