/*
 * Converts test bytes between ByteVector, QByteArray and std::string; the hex form goes through
 * QByteArray, which the shared helper takes.
 */
#pragma once
// Helpers of the firmware container tests.

#include "firmware/ImageInfoV2.h"

#include "testing/Bytes.h"

#include <QByteArray>

#include <string>

namespace firmware_test {

using Firmware::ImageInfoV2::ByteVector;

inline QByteArray toQByteArray(const ByteVector &bytes)
{
    // The explicit length keeps embedded zero bytes, and the constructor copies, so the result may
    // outlive the vector.
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

inline ByteVector toVector(const QByteArray &bytes)
{
    return ByteVector(bytes.begin(), bytes.end());
}

inline ByteVector vectorOf(const std::string &text)
{
    return ByteVector(text.begin(), text.end());
}

inline std::string hexOf(const ByteVector &bytes)
{
    return testing_support::hex(toQByteArray(bytes));
}

} // namespace firmware_test
