#pragma once
// The binary stream encoding: every value in Qt data-stream form (data-stream version 19 of
// Qt 5.15, big-endian, floats widened to 8-byte doubles), type blocks as their int16 code.
//
// A binary stream file starts with a header:
//   offset 0   8 bytes  magic 5C 5C FF 33 5C 5C 33 FF
//   offset 8   2 bytes  stream version
//   offset 10  4 bytes  user data length, FF FF FF FF for none
//   offset 14  n bytes  user data
// Files of the older layout start with magic 5C 5C FF 33 5C 5C 33 01, then the user data (length
// and bytes), then the version. Readers accept both; writers write only the first.

#include <QDataStream>

#include <cstdint>

namespace BinaryStreamFormat {

constexpr quint64 Magic = 0x5C5CFF335C5C33FFull;
constexpr quint64 OldMagic = 0x5C5CFF335C5C3301ull;
constexpr int DataStreamVersion = QDataStream::Qt_5_15;

// Puts a data stream into the encoding's settings and clears its status.
inline void resetDataStream(QDataStream &data)
{
    data.setVersion(DataStreamVersion);
    data.setByteOrder(QDataStream::BigEndian);
    data.setFloatingPointPrecision(QDataStream::DoublePrecision);
    data.resetStatus();
}

} // namespace BinaryStreamFormat
