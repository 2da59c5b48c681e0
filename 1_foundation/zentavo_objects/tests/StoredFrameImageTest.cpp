/*
 * Tests the decoding of stored frames and the detection of image formats. The helpers build small
 * image files in memory and compress them into the form in which a project keeps them.
 * decodeStoredFrame must inflate the data, judge the size stated in the image header and only then
 * decode, and the refused cases pin a separate fault for each of these stages. A refused frame
 * yields a null image and exactly one log line.
 */
#include "zentavo_objects/StoredFrameImage.h"
#include "zentavo_objects/FrameImageData.h"

#include "testing/Bytes.h"
#include "testing/LogCapture.h"

#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

using testing_support::LogCapture;

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 128));
    return testing_support::encodedImage(image, "png");
}

// Records the length of the uncompressed file beside the compressed bytes. The decoder compares
// the two, which the tests use by altering originalSize afterwards. The compression result is
// dereferenced unchecked, so it has to succeed.
FrameImageData stored(const QByteArray &file)
{
    FrameImageData data;
    data.originalSize = qint32(file.size());
    data.compressedImageData = *compressFrameImage(file);
    return data;
}

// A PNG whose header states the size; its CRC is fixed so that the reader takes the header.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray file = png(4, 4);
    // Signature (8), chunk length (4), "IHDR" (4), then width and height.
    qToBigEndian(width, file.data() + 16);
    qToBigEndian(height, file.data() + 20);
    // The CRC of a PNG chunk covers its type and data but not its length field: 4 + 13 = 17 bytes
    // from offset 12, so the CRC itself is stored at 12 + 17 = 29.
    const quint32 crc = quint32(::crc32(0, reinterpret_cast<const Bytef *>(file.constData() + 12), 17));
    qToBigEndian(crc, file.data() + 29);
    return file;
}

TEST(StoredFrameImageTest, DecodesStoredFramesWithinTheCaps)
{
    const QByteArray file = png(64, 36);
    const DecodedFrame decoded = decodeStoredFrame(stored(file));
    EXPECT_EQ(decoded.fault, StoredFrameFault::None);
    EXPECT_EQ(decoded.format, QByteArray("png"));
    EXPECT_EQ(decoded.image.size(), QSize(64, 36));
    EXPECT_EQ(imageFormatOfData(file), QByteArray("png"));
    EXPECT_EQ(frameImageFileSize(file), QSize(64, 36));
}

TEST(StoredFrameImageTest, DetectsTheFormatFromTheContentAlone)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(40, 80, 120));
    const QByteArray jpeg = testing_support::encodedImage(image, "jpeg");
    // The signature lengths differ: two bytes are enough for a JPEG, while five of the eight PNG
    // bytes are not.
    const struct
    {
        const char *name;
        QByteArray bytes;
        QByteArray format;
    } cases[] = {
        {"png", png(4, 4), "png"},
        {"jpeg", jpeg, "jpeg"},
        {"bmp", testing_support::encodedImage(image, "bmp"), "bmp"},
        // The signature alone names the format; less of it names none.
        {"png signature only", png(4, 4).left(8), "png"},
        {"truncated png signature", png(4, 4).left(5), ""},
        {"jpeg start of image only", jpeg.left(2), "jpeg"},
        {"truncated jpeg", jpeg.left(1), ""},
        {"empty", QByteArray(), ""},
        {"text", QByteArray("not an image at all"), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(imageFormatOfData(c.bytes), c.format) << c.name;
}

TEST(StoredFrameImageTest, RefusesFramesOverTheCapsBeforeAllocating)
{
    struct Case
    {
        const char *name;
        FrameImageData data;
        StoredFrameFault fault;
    };
    FrameImageData overLength = stored(png(8, 8));
    overLength.originalSize = qint32(MaxStoredFrameFileBytes + 1);
    FrameImageData negative = stored(png(8, 8));
    negative.originalSize = -5;
    FrameImageData wrongLength = stored(png(8, 8));
    // The compressed bytes are intact but inflate to one byte less than recorded; even that
    // difference is refused.
    wrongLength.originalSize += 1;
    // An image of 100000 x 100000 pixels at 4 bytes each would take 40 GB, so it must be refused
    // from the header alone. A side of 0 counts as TooLarge too. The PNG cut to 70 bytes still has
    // its whole header, which ends at byte 33, so it passes the size check and fails only in
    // decoding.
    const Case cases[] = {
        {"recorded length over the cap", overLength, StoredFrameFault::NotInflated},
        {"negative length", negative, StoredFrameFault::NotInflated},
        {"bytes that inflate to another length", wrongLength, StoredFrameFault::NotInflated},
        {"header of 100000 x 100000 pixels", stored(pngClaiming(100000, 100000)), StoredFrameFault::TooLarge},
        {"header of 0 x 10 pixels", stored(pngClaiming(0, 10)), StoredFrameFault::TooLarge},
        {"not an image", stored(QByteArray("just some text")), StoredFrameFault::NoImage},
        {"truncated image", stored(png(64, 64).left(70)), StoredFrameFault::NotDecoded},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so that the count of one line below covers this decode only.
        LogCapture log;
        const DecodedFrame decoded = decodeStoredFrame(c.data);
        EXPECT_EQ(decoded.fault, c.fault);
        EXPECT_TRUE(decoded.image.isNull());
        EXPECT_EQ(log.lines().size(), 1u) << log.text();
    }
}

} // namespace
