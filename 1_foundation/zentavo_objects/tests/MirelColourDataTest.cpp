/*
 * Checks the binary form of MIREL colour data: a version, a count, and for each value its
 * parameter id, instance and raw bytes. What the writer produces is taken apart by a separate
 * decoder in this test, so that a mistake made alike in writer and reader cannot cancel out, and
 * is then read back with the real reader. The reader reports through an error string, which it
 * sets on refusal and leaves alone on success; the tests rely on that by filling it with a known
 * text first.
 */
#include "TranslationTestSupport.h"

#include "zentavo_objects/MirelColourData.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

namespace {

using testing_support::bytes;
using translation_test::marked;
using translation_test::MarkingTranslator;

// Put into the error string before a call; finding it unchanged afterwards proves that the reader
// did not write to it.
const QString Untouched = QStringLiteral("untouched");

// The blob read field by field, big-endian, without a data stream: (id, instance, raw) per pair.
struct DecodedBlob
{
    qint32 version = 0;
    std::vector<std::tuple<quint16, quint16, QByteArray>> pairs;
    // True only if the counted pairs were all read and no byte is left over. On an early return it
    // stays false and the pairs read so far are kept.
    bool complete = false;
};

DecodedBlob decode(const QByteArray &blob)
{
    DecodedBlob result;
    int offset = 0;
    // Moves the offset only when four bytes are left, so a cut blob ends the decoding instead of
    // being read past its end.
    const auto take32 = [&](quint32 &value) {
        if (offset + 4 > blob.size())
            return false;
        const auto *p = reinterpret_cast<const uchar *>(blob.constData()) + offset;
        value = quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
        offset += 4;
        return true;
    };
    quint32 version = 0;
    quint32 count = 0;
    if (!take32(version) || !take32(count))
        return result;
    result.version = qint32(version);
    for (quint32 index = 0; index < count; ++index) {
        quint32 key = 0;
        quint32 length = 0;
        if (!take32(key) || !take32(length))
            return result;
        // Qt's form of a null byte array: the length all ones, no bytes.
        if (length == 0xFFFFFFFFu)
            length = 0;
        // The sum is made in 64 bits, because a damaged length near 4 GiB would overflow a 32-bit
        // int.
        if (offset + qint64(length) > blob.size())
            return result;
        // The upper half of the key is the id and the lower half the instance: 0x02080000 is
        // 520:0.
        result.pairs.emplace_back(quint16(key >> 16), quint16(key), blob.mid(offset, int(length)));
        offset += int(length);
    }
    result.complete = offset == blob.size();
    return result;
}

TEST(MirelColourDataTest, WritesVersionCountAndPairs)
{
    // The values include the largest id, the largest instance, and both a null and an empty byte
    // array, which compare equal in Qt.
    const MirelColourValues values = {
        {PID(520, 0), bytes({0x12, 0x34})},
        {PID(0xA305, 7), bytes({0xFF})},
        {PID(545, 0xFFFF), QByteArray()},
        {PID(0xFFFF, 1), QByteArray("", 0)},
    };
    const QByteArray blob = writeMirelColourData(values);
    const DecodedBlob decoded = decode(blob);
    ASSERT_TRUE(decoded.complete);
    EXPECT_EQ(decoded.version, 1);
    ASSERT_EQ(decoded.pairs.size(), values.size());
    for (size_t index = 0; index < values.size(); ++index) {
        EXPECT_EQ(std::get<0>(decoded.pairs[index]), values[index].first.id) << index;
        EXPECT_EQ(std::get<1>(decoded.pairs[index]), values[index].first.instance) << index;
        EXPECT_EQ(std::get<2>(decoded.pairs[index]), values[index].second) << index;
    }
    EXPECT_BYTES(blob.left(20),
                 bytes({
                     0x00, 0x00, 0x00, 0x01, // format version
                     0x00, 0x00, 0x00, 0x04, // pairs
                     0x02, 0x08, 0x00, 0x00, // PID 520:0
                     0x00, 0x00, 0x00, 0x02, // raw length
                     0x12, 0x34, 0xA3, 0x05, // raw, then PID 0xA305:7
                 }));

    QString error = Untouched;
    const MirelColourValues read = readMirelColourData(blob, error);
    EXPECT_EQ(error, Untouched);
    EXPECT_EQ(read.size(), values.size());
    for (size_t index = 0; index < std::min(read.size(), values.size()); ++index) {
        EXPECT_EQ(read[index].first, values[index].first) << index;
        // An empty raw value comes back empty.
        EXPECT_EQ(read[index].second, values[index].second) << index;
    }
}

TEST(MirelColourDataTest, ReadsEmptyListsOfBothOldVersions)
{
    for (int version : {0, 1}) {
        QString error = Untouched;
        // Eight bytes are the shortest accepted blob: the version and a count of zero.
        const QByteArray blob = bytes({0x00, 0x00, 0x00, version, 0x00, 0x00, 0x00, 0x00});
        EXPECT_TRUE(readMirelColourData(blob, error).empty()) << version;
        EXPECT_EQ(error, Untouched) << version;
    }
}

TEST(MirelColourDataTest, RefusesNewerFormatsAndDamagedBlobs)
{
    const QString newer = QStringLiteral("This MIREL colour data file can not be read as it is in a format only "
                                         "supported by newer versions of processor firmware.\nPlease update the "
                                         "processor firmware to the latest version and try again.");
    const QString invalid = QStringLiteral("This is not a valid MIREL colour data file.");
    const QByteArray whole = writeMirelColourData({{PID(521), bytes({0x01, 0x02, 0x03})}, {PID(522), bytes({0x04})}});
    // The version is judged before the count is needed, so four bytes holding version 2 already
    // give the "newer" message. A version with the top bit set counts as newer too, not as a
    // negative number below 1. Huge and negative counts must end in an error and an empty list.
    const struct
    {
        const char *what;
        QByteArray blob;
        QString error;
    } cases[] = {
        {"version 2", bytes({0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00}), newer},
        {"version 2 alone", bytes({0x00, 0x00, 0x00, 0x02}), newer},
        {"a version with the top bit set", bytes({0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}), newer},
        {"cut in a pair's raw value", whole.left(whole.size() - 3), invalid},
        {"cut in a pair's key", whole.left(10), invalid},
        {"cut before the count", whole.left(6), invalid},
        {"empty", QByteArray(), invalid},
        {"a count far beyond the data", bytes({0x00, 0x00, 0x00, 0x01, 0x7F, 0xFF, 0xFF, 0xFF}), invalid},
        {"a negative count", bytes({0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}), invalid},
    };
    for (const auto &c : cases) {
        QString error = Untouched;
        EXPECT_TRUE(readMirelColourData(c.blob, error).empty()) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }

    // The message must come back in the translator's marked form for the context "QObject", which
    // shows that it is looked up when the error occurs.
    const MarkingTranslator translator;
    QString error;
    readMirelColourData(QByteArray(), error);
    EXPECT_EQ(error, marked("QObject", invalid));
}

} // namespace
