#pragma once
// The camera's side of the camera control protocol for the camera client's tests.

#include "appengine/camera/ArriPacket.h"

#include <initializer_list>

namespace arri_test {

// A camera's message: the header with the kind and command, then the values.
inline QByteArray fromCamera(uint8_t kind, uint16_t command, const arri::ArriPacket &values)
{
    QByteArray bytes = values.bytes();
    bytes[4] = char(kind);
    bytes[6] = char(command >> 8);
    bytes[7] = char(command);
    return bytes;
}

// Tag-4 values.
inline arri::ArriPacket words(std::initializer_list<uint16_t> values)
{
    arri::ArriPacket packet(arri::None);
    for (uint16_t value : values)
        packet.appendWord(value);
    return packet;
}

} // namespace arri_test
