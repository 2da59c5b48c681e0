/*
 * These tests fix the contract of the two zlib-format buffer calls and of the size bound that
 * callers allocate by. Both calls return the number of bytes written, or -1 on failure, and never
 * a partial count. Streams are made in a buffer of the bound's size, then read back either by
 * zlib's own helper or by uncompressBuffer. The remaining cases shrink the buffers, damage the
 * streams or pass bad levels to show that each of these ends in -1.
 */
#include "vortan_core/Compression.h"

#include "testing/Bytes.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <vector>

namespace {

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on every
// platform and a failure can be repeated.
QByteArray randomBytes(int size, uint32_t seed)
{
    std::mt19937 rng(seed);
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(rng());
    return data;
}

// Compresses into a buffer of the bound; an empty result on failure.
QByteArray compressed(const QByteArray &data, int level = -1)
{
    QByteArray out(compressedSizeBound(data.size()), Qt::Uninitialized);
    const int n = compressBuffer(data.constData(), uint32_t(data.size()), out.data(), uint32_t(out.size()), level);
    // An empty array is a clear sign of failure, because even empty input compresses to 8 bytes.
    if (n < 0)
        return QByteArray();
    out.truncate(n);
    return out;
}

// Inflates with zlib's own one-call helper, independently of uncompressBuffer.
QByteArray zlibUncompress(const QByteArray &stream, int originalSize)
{
    QByteArray out(originalSize, Qt::Uninitialized);
    // Holds the capacity on entry and the number of bytes written on return.
    uLongf length = uLongf(originalSize);
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &length, reinterpret_cast<const Bytef *>(stream.constData()),
                   uLong(stream.size())) != Z_OK)
        return QByteArray();
    out.truncate(int(length));
    return out;
}

TEST(CompressionTest, SizeBound)
{
    // The bound is n plus 5 bytes for each started block of 16384 plus 6 for the zlib header and
    // checksum. For 100000 that is 7 blocks: 100000 + 35 + 6 = 100041. A negative size, or a sum
    // that no longer fits an int, gives -1.
    struct Case
    {
        int n;
        int bound;
    } cases[] = {
        {0, 6},         {1, 12},          {16383, 16394},        {16384, 16395},
        {16385, 16401}, {100000, 100041}, {INT_MAX - 40000, -1}, {-1, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(compressedSizeBound(c.n), c.bound) << c.n;
    // Here the overhead is 131030 * 5 + 6 = 655156, less than the 700000 left below INT_MAX, so
    // the bound still fits.
    EXPECT_GT(compressedSizeBound(INT_MAX - 700000), 0);
}

// Incompressible data is stored; the bound must hold for it at every level and length, and for
// data that is partly compressible.
TEST(CompressionTest, BoundHoldsForIncompressibleData)
{
    std::vector<QByteArray> inputs;
    // The sizes straddle the bound's 16384-byte step and 65535, the longest stored block deflate
    // allows.
    for (int size : {1, 2, 100, 16383, 16384, 16385, 65535, 65536, 100000, 1 << 20})
        inputs.push_back(randomBytes(size, uint32_t(size)));
    QByteArray mixed;
    // Random stretches alternate with runs of one byte, so the compressor has to deal with both
    // kinds of data within one stream.
    for (int i = 0; i < 40; ++i)
        mixed += (i % 2) ? randomBytes(7000 + i * 13, uint32_t(i)) : QByteArray(9000 + i, char(i));
    inputs.push_back(mixed);

    for (const QByteArray &data : inputs)
        for (int level : {-1, 0, 1, 6, 9}) {
            const QByteArray stream = compressed(data, level);
            ASSERT_FALSE(stream.isEmpty()) << data.size() << " bytes at level " << level;
            EXPECT_LE(stream.size(), compressedSizeBound(data.size()));
            EXPECT_BYTES(zlibUncompress(stream, data.size()), data);
        }
}

TEST(CompressionTest, RoundTrip)
{
    // A horizontal ramp with a different slope per channel: pixel 100, channel 1 is 100 * 2 / 8 =
    // 25. Every row is the same 7680 bytes, well inside deflate's 32 KB window, so a tenth of the
    // size is easily reached.
    QByteArray image(1920 * 1080 * 4, Qt::Uninitialized);
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i / 4) % 1920 * (i % 4 + 1) / 8);
    const QByteArray stream = compressed(image);
    ASSERT_FALSE(stream.isEmpty());
    EXPECT_LT(stream.size(), image.size() / 10);
    // zlib format: the header of the default window and level.
    EXPECT_EQ(uint8_t(stream[0]), 0x78);

    QByteArray back(image.size(), Qt::Uninitialized);
    EXPECT_EQ(uncompressBuffer(stream.constData(), uint32_t(stream.size()), back.data(), uint32_t(back.size())),
              image.size());
    EXPECT_BYTES(back, image);
}

TEST(CompressionTest, DestinationTooSmallGivesNoPartialCount)
{
    const QByteArray data = randomBytes(5000, 7) + QByteArray(5000, 'x');
    const QByteArray stream = compressed(data);
    ASSERT_FALSE(stream.isEmpty());

    // Exactly the stream's length: this must succeed, while one byte less must fail.
    QByteArray out(stream.size(), Qt::Uninitialized);
    EXPECT_EQ(compressBuffer(data.constData(), uint32_t(data.size()), out.data(), uint32_t(out.size()), -1),
              stream.size());
    EXPECT_EQ(compressBuffer(data.constData(), uint32_t(data.size()), out.data(), uint32_t(out.size() - 1), -1), -1);
    EXPECT_EQ(compressBuffer(data.constData(), uint32_t(data.size()), out.data(), 0, -1), -1);

    QByteArray back(data.size(), Qt::Uninitialized);
    EXPECT_EQ(uncompressBuffer(stream.constData(), uint32_t(stream.size()), back.data(), uint32_t(back.size())),
              data.size());
    EXPECT_EQ(uncompressBuffer(stream.constData(), uint32_t(stream.size()), back.data(), uint32_t(back.size() - 1)),
              -1);
    // A larger destination is fine: the count is the data's length.
    QByteArray roomy(data.size() + 100, Qt::Uninitialized);
    EXPECT_EQ(uncompressBuffer(stream.constData(), uint32_t(stream.size()), roomy.data(), uint32_t(roomy.size())),
              data.size());
}

TEST(CompressionTest, DamagedStreamsFail)
{
    const QByteArray data = QByteArray("frame ").repeated(2000);
    const QByteArray stream = compressed(data);
    // With at least 11 bytes the middle one lies behind the 2-byte header and before the 4-byte
    // checksum, so badBody really damages the deflate data.
    ASSERT_GT(stream.size(), 10);
    QByteArray out(data.size(), Qt::Uninitialized);
    auto inflateInto = [&out](const QByteArray &s) {
        return uncompressBuffer(s.constData(), uint32_t(s.size()), out.data(), uint32_t(out.size()));
    };

    QByteArray badChecksum = stream;
    // The last byte belongs to the checksum. The data itself still inflates in full, so the output
    // may already be written when the call returns -1.
    badChecksum[badChecksum.size() - 1] = char(badChecksum[badChecksum.size() - 1] ^ 0x01);
    QByteArray badHeader = stream;
    badHeader[0] = 0x00;
    QByteArray badBody = stream;
    badBody[stream.size() / 2] = char(badBody[stream.size() / 2] ^ 0xFF);

    EXPECT_EQ(inflateInto(stream.left(stream.size() - 1)), -1) << "truncated trailer";
    EXPECT_EQ(inflateInto(stream.left(stream.size() / 2)), -1) << "truncated body";
    EXPECT_EQ(inflateInto(QByteArray()), -1) << "empty";
    EXPECT_EQ(inflateInto(badChecksum), -1) << "checksum";
    EXPECT_EQ(inflateInto(badHeader), -1) << "header";
    EXPECT_EQ(inflateInto(badBody), -1) << "body";
    EXPECT_EQ(inflateInto(randomBytes(300, 3)), -1) << "noise";
}

// An empty stream is 2 header bytes, 2 for an empty block and 4 of checksum, while the bound for 0
// is 6. Callers that size the buffer by the bound get -1 for empty input. On the way back, 0 means
// success with no data, so failure has to be tested as negative, not as zero.
TEST(CompressionTest, EmptyInput)
{
    // The bound of an empty input is smaller than the 8 bytes of an empty stream.
    char out[8];
    const char *nothing = "";
    EXPECT_EQ(compressBuffer(nothing, 0, out, uint32_t(compressedSizeBound(0)), -1), -1);
    EXPECT_EQ(compressBuffer(nothing, 0, out, sizeof out, -1), 8);

    char back[1];
    EXPECT_EQ(uncompressBuffer(out, 8, back, sizeof back), 0);
}

// Valid levels run from -1, the default, to 9; -2 and 10 are the nearest values outside. The
// buffer has the full bound, so only the level can cause the failure.
TEST(CompressionTest, InvalidLevelFails)
{
    const QByteArray data(100, 'a');
    QByteArray out(compressedSizeBound(data.size()), Qt::Uninitialized);
    for (int level : {-2, 10, 100})
        EXPECT_EQ(compressBuffer(data.constData(), uint32_t(data.size()), out.data(), uint32_t(out.size()), level), -1)
            << level;
}

} // namespace
