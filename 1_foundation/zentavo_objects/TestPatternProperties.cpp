/*
 * Streams the test-pattern settings, skipping values that only some versions hold and replacing a
 * gradient direction it does not know. Writing produces the layout without those values.
 */
#include "zentavo_objects/TestPatternProperties.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/ValueStreams.h"

#include "vortan_core/Log.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void TestPatternProperties::read(InStream &in)
{
    quint8 storedPattern = 0;
    in >> storedPattern >> format >> coloursRestricted;
    testPattern = storedPattern;
    // Both ends are inclusive: 428 and 434 take this branch, 427 and 435 do not. The five values
    // are read only to move the stream on to the colours; their order and types must stay as they
    // are.
    if (in.version() >= FirstVersionWithDroppedValues && in.version() <= LastVersionWithDroppedValues) {
        quint8 byte = 0;
        bool flag = false;
        qint32 number = 0;
        in >> byte >> flag >> flag >> number >> byte;
    }
    customColour = readColour16(in);
    foregroundColour = readColour16(in);
    backgroundColour = readColour16(in);
    quint8 orientation = 0;
    in >> orientation;
    gradientOrientation = orientationFromStored(orientation);
}

Qt::Orientation TestPatternProperties::orientationFromStored(quint32 stored)
{
    // Checked before the cast, so that a stored 0 or 3 never becomes an orientation.
    if (stored == Qt::Horizontal || stored == Qt::Vertical)
        return Qt::Orientation(stored);
    logMessage(LogPriorities::Warning, "Unknown test-pattern gradient direction %u; horizontal is taken",
               unsigned(stored));
    return Qt::Horizontal;
}

void TestPatternProperties::write(OutStream &out) const
{
    // The pattern has 32 bits in memory but one byte here, so only values up to 255 survive a
    // round trip.
    out << quint8(testPattern) << format << coloursRestricted;
    writeColour16(out, customColour);
    writeColour16(out, foregroundColour);
    writeColour16(out, backgroundColour);
    out << quint8(gradientOrientation);
}

std::unique_ptr<Archive::ObjectBase> TestPatternProperties::clone() const
{
    return copyWithoutId(*this);
}
