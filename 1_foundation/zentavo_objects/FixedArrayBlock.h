#pragma once
// A fixed-size array of numbers in an array block (tag 34): a uint32 count and the values. The
// count is read from the stream and must be the array's size; any other count means a damaged or
// foreign stream and fails the read with a std::runtime_error, as the stream's own errors do.

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

// Throws unless count is expected; `what` names the values in the message.
inline void checkFixedCount(quint32 count, quint32 expected, const char *what)
{
    if (count != expected)
        throw std::runtime_error("Expected " + std::to_string(expected) + " " + what + ", the stream holds " +
                                 std::to_string(count));
}

template<class T, size_t N> void readFixedArrayBlock(InStream &in, std::array<T, N> &values, const char *what)
{
    Archive::readCountedBlock(
        in, Archive::TypeCode::Array, Archive::minimumBytes<T>(), [&](uint32_t index) { in >> values[index]; },
        [&](uint32_t count) { checkFixedCount(count, quint32(N), what); });
}

template<class T, size_t N> void writeFixedArrayBlock(OutStream &out, const std::array<T, N> &values)
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Array, values, [&](const T &value) { out << value; });
}
