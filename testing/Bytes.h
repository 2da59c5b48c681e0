#pragma once
// Byte-array assertions that name the first offset where two buffers differ.

#include <QByteArray>

class QImage;

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace testing_support {

// Builds a byte array from a list of byte values: bytes({0x23, 0x05, 0x25, 0x11}).
QByteArray bytes(std::initializer_list<int> values);

// The image as a file of the format would hold it ("PNG", "JPG", ...).
QByteArray encodedImage(const QImage &image, const char *format = "PNG");

// "23 05 25 11 ..." to bytes: hex digits anywhere, other characters ignored, and text after '#'
// up to the end of the line a comment.
QByteArray hexBytes(const char *text);

// Hex dump of a byte array, space separated ("23 05 25 11").
std::string hex(const QByteArray &data);

::testing::AssertionResult sameBytes(const char *actualExpr, const char *expectedExpr, const QByteArray &actual,
                                     const QByteArray &expected);

// True when the process runs as root: tests that need privileges skip otherwise, with a reason.
bool isRoot();

} // namespace testing_support

#define EXPECT_BYTES(actual, expected) EXPECT_PRED_FORMAT2(::testing_support::sameBytes, actual, expected)
#define ASSERT_BYTES(actual, expected) ASSERT_PRED_FORMAT2(::testing_support::sameBytes, actual, expected)

// Skips the current test with a reason unless the process runs as root.
#define SKIP_UNLESS_ROOT(what)                                                                                         \
    do {                                                                                                               \
        if (!::testing_support::isRoot())                                                                              \
            GTEST_SKIP() << "needs root to " << (what);                                                                \
    } while (false)
