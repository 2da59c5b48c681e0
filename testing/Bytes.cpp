/*
 * Builds byte arrays for tests from number lists, annotated hex text or images, and compares them.
 * The comparison finds the first differing offset and uses the hex dump to show both sides from
 * there.
 */
#include "testing/Bytes.h"

#include <QBuffer>
#include <QImage>

#include <unistd.h>

#include <cctype>

#include <cstdio>

namespace testing_support {

QByteArray encodedImage(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    result.reserve(int(values.size()));
    // Only the low 8 bits of a value are kept, so -1 becomes ff.
    for (int v : values)
        result.append(char(uint8_t(v)));
    return result;
}

QByteArray hexBytes(const char *text)
{
    // Digits are collected first and paired afterwards, so spacing does not matter: "2 305 # 7"
    // gives the bytes 23 05.
    QByteArray digits;
    bool comment = false;
    for (const char *c = text; *c; ++c) {
        if (*c == '#')
            comment = true;
        else if (*c == '\n')
            comment = false;
        else if (!comment && std::isxdigit(static_cast<unsigned char>(*c)))
            digits.append(*c);
    }
    return QByteArray::fromHex(digits);
}

std::string hex(const QByteArray &data)
{
    std::string out;
    // Room for a space, two digits and the terminating null.
    char buffer[4];
    for (int i = 0; i < data.size(); ++i) {
        // Going through uint8_t stops a negative char from being sign-extended to eight digits.
        std::snprintf(buffer, sizeof buffer, i ? " %02x" : "%02x", unsigned(uint8_t(data[i])));
        out += buffer;
    }
    return out;
}

::testing::AssertionResult sameBytes(const char *actualExpr, const char *expectedExpr, const QByteArray &actual,
                                     const QByteArray &expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    // If one array is the start of the other, the offset stops at the shorter size and that side's
    // window is empty.
    int offset = 0;
    while (offset < actual.size() && offset < expected.size() && actual[offset] == expected[offset])
        ++offset;
    auto window = [offset](const QByteArray &data) { return hex(data.mid(offset, 16)); };
    return ::testing::AssertionFailure() << actualExpr << " and " << expectedExpr << " differ first at offset "
                                         << offset << " (sizes " << actual.size() << " and " << expected.size()
                                         << ")\n  actual   from there: " << window(actual)
                                         << "\n  expected from there: " << window(expected);
}

bool isRoot()
{
    return geteuid() == 0;
}

} // namespace testing_support
