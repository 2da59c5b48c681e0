#pragma once

#include "testing/Bytes.h"

#include <QByteArray>

// A coprocessor packet as the link frames it: the 9-byte header (magic, little-endian length and
// command, sequence number) and the payload.
inline QByteArray coprocessorPacket(int command, int sequence, const QByteArray &payload = QByteArray())
{
    const int length = 9 + payload.size();
    return testing_support::bytes(
               {0x72, 0x7C, 0x9A, 0x1F, length & 0xFF, length >> 8, command & 0xFF, command >> 8, sequence}) +
        payload;
}
