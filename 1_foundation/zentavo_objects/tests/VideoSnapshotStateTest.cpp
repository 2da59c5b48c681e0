/*
 * Pins down how a video snapshot record takes requests and completions, how it encodes its image,
 * and which byte layouts it reads. The images come from a synthetic 10-bit gradient; the records
 * are either written by the state itself or put together field by field for a chosen stream
 * version. The reading tests pass such bytes through readObject and compare a one-line text of the
 * state, so a change in one field shows up beside the others. The size tests also alter image
 * headers, to check that an oversized image is refused while the rest of its record is still read.
 */
#include "ObjectTestSupport.h"

#include "zentavo_objects/VideoSnapshotState.h"

#include "os/util/Crc32.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

using object_test::BytesInStream;
using object_test::cloneOf;
using object_test::readObject;
using object_test::roundTrip;
using object_test::streamOf;

// Puts the state on one line for comparison. An unset optional prints as "-", which keeps it apart
// from a stored 0. The image appears by its size only, so tests that care about pixels compare
// them separately.
std::string describe(const VideoSnapshotState &s)
{
    const auto rect = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    return QStringLiteral("request %1 completed %2 areas %3 / %4 image %5x%6 format %7 value %8 target %9")
               .arg(s.request)
               .arg(s.completedRequest)
               .arg(rect(s.firstArea), rect(s.secondArea))
               .arg(s.image.width())
               .arg(s.image.height())
               .arg(s.format)
               .arg(s.value)
               .arg(s.targetByte ? QString::number(*s.targetByte) : QStringLiteral("-"))
               .toStdString() +
        " number " + (s.targetValue ? std::to_string(*s.targetValue) : "-");
}

// A 10-bit capture as the engine makes it: RGB30 with a gradient whose low bits matter.
QImage capture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB30);
    // A step of 64 in a 16-bit channel is one step of a 10-bit channel: x = 15 gives 961, and 961
    // >> 6 is 15 again. Eight-bit steps are 256 wide and could not keep neighbouring pixels apart.
    // From x = 1024 on, the cast to quint16 wraps and the gradient repeats.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor::fromRgba64(quint16(x * 64 + 1), quint16(y * 64 + 3), 0x8040, 0xFFFF));
    return image;
}

QByteArray png(const QImage &image)
{
    // The buffer writes into this array, so the array has to be declared first and outlive it. A
    // failed save is recorded without ending the function; callers then get whatever was written,
    // possibly nothing.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "png"));
    return bytes;
}

TEST(VideoSnapshotStateTest, RequestsAndCompletion)
{
    VideoSnapshotState state;
    // Nothing pending: completing stores nothing.
    state.complete(capture(4, 4), 1);
    EXPECT_EQ(describe(state),
              "request 0 completed 0 areas 0,0 0x0 / 0,0 0x0 image 0x0 format 0 value 0 target - number -");

    // The expected texts show the request codes: 1 for two areas, 2 for an area with a target, 3
    // for a single area. Codes 2 and 3 store their one rectangle as both areas.
    state.requestTwoAreas(QRect(1, 2, 3, 4), QRect(5, 6, 7, 8));
    // A second request while one is pending changes nothing.
    state.requestArea(QRect(9, 9, 9, 9));
    state.requestAreaWithTarget(QRect(9, 9, 9, 9), 4, 5);
    EXPECT_EQ(describe(state),
              "request 1 completed 0 areas 1,2 3x4 / 5,6 7x8 image 0x0 format 0 value 0 target - number -");
    // Completing copies the pending code into completedRequest and leaves request at 1. The second
    // argument becomes the stored format.
    state.complete(capture(4, 3), 1);
    EXPECT_EQ(describe(state),
              "request 1 completed 1 areas 1,2 3x4 / 5,6 7x8 image 4x3 format 1 value 0 target - number -");

    // Reset clears both codes and the image, which makes room for the next request, but the areas
    // and the format keep their last values.
    state.reset();
    EXPECT_EQ(describe(state),
              "request 0 completed 0 areas 1,2 3x4 / 5,6 7x8 image 0x0 format 1 value 0 target - number -");
    state.requestAreaWithTarget(QRect(0, 0, 10, 20), 7, std::nullopt);
    EXPECT_EQ(describe(state),
              "request 2 completed 0 areas 0,0 10x20 / 0,0 10x20 image 0x0 format 1 value 0 target 7 number -");
    state.reset();
    state.requestAreaWithTarget(QRect(0, 0, 10, 20), 7, -3);
    EXPECT_EQ(describe(state),
              "request 2 completed 0 areas 0,0 10x20 / 0,0 10x20 image 0x0 format 1 value 0 target 7 number -3");
    state.reset();
    // Nothing is left over from the targeted request before it: both optionals print as "-" again.
    state.requestArea(QRect(2, 2, 2, 2));
    EXPECT_EQ(describe(state),
              "request 3 completed 0 areas 2,2 2x2 / 2,2 2x2 image 0x0 format 1 value 0 target - number -");
}

TEST(VideoSnapshotStateTest, EncodesJpegAndSixteenBitTiff)
{
    VideoSnapshotState state;
    // Without an image the result is an optional that holds an empty array. A nullopt would fail
    // this comparison, so the two outcomes stay distinct.
    EXPECT_EQ(state.encodedImage(), QByteArray());
    state.requestArea(QRect(0, 0, 16, 8));
    state.complete(capture(16, 8), 0);

    const std::optional<QByteArray> tiff = state.encodedImage();
    ASSERT_TRUE(tiff && !tiff->isEmpty()) << "the TIFF image plugin is missing";
    // II and MM mark the two byte orders of TIFF. The MM check stops after two characters because
    // the next signature byte is a zero, which would end the C string.
    EXPECT_TRUE(tiff->startsWith("II*") || tiff->startsWith("MM")) << "not a TIFF file";
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(*tiff));
    // 64 bits per pixel means 16 per channel, room enough for the capture's ten. An 8-bit file
    // would decode to 32 bits or fewer.
    EXPECT_EQ(decoded.depth(), 64) << "the TIFF lost its 16-bit depth: format " << decoded.format();
    // The 10-bit values survive (the capture's own precision).
    for (const QPoint &p : {QPoint(0, 0), QPoint(15, 7), QPoint(7, 3)}) {
        // The shift by 6 keeps the top ten of 16 bits, so it does not matter how the encoder or
        // decoder fills the lower six.
        EXPECT_EQ(decoded.pixelColor(p).rgba64().red() >> 6, state.image.pixelColor(p).rgba64().red() >> 6);
        EXPECT_EQ(decoded.pixelColor(p).rgba64().green() >> 6, state.image.pixelColor(p).rgba64().green() >> 6);
    }

    // encodedImage goes by the current format, not by the one that was passed to complete, so
    // assigning the field is enough to switch the encoder.
    state.format = VideoSnapshotState::JpegFormat;
    const std::optional<QByteArray> jpeg = state.encodedImage();
    ASSERT_TRUE(jpeg && !jpeg->isEmpty()) << "the JPEG image plugin is missing";
    EXPECT_TRUE(jpeg->startsWith("\xFF\xD8")) << "not a JPEG file";
    // JPEG is lossy, so only the size is compared, not the pixels.
    EXPECT_EQ(QImage::fromData(*jpeg).size(), QSize(16, 8));
    EXPECT_STREQ(snapshotFormatName(1), "jpeg");
    EXPECT_STREQ(snapshotFormatName(0), "tiff");
    // A code without a format of its own falls back to the TIFF name.
    EXPECT_STREQ(snapshotFormatName(2), "tiff");
}

// A current snapshot record around the encoded image: a OneArea request answered, value 5.
QByteArray recordAround(const QByteArray &encoded)
{
    return streamOf([&](OutStream &out) {
        // The order is request code, first area, second area, completed code, image bytes, value.
        // The format byte at the end of the record stays 0 even around JPEG or PNG bytes, and
        // those still have to load: decoding goes by the content, not by that byte.
        out << quint8(3) << QRect(1, 1, 2, 2) << QRect(1, 1, 2, 2) << quint8(3) << encoded << quint32(5);
        // An optional is a block of type 37 with a presence flag, followed by the value only if
        // the flag is true. The number comes first, then the target; both are empty here.
        out.beginType(37, true);
        out << false;
        out.endType(37);
        out.beginType(37, true);
        out << false;
        out.endType(37);
        out << quint8(0);
    });
}

// The encoded image with the size its header names changed, the pixel data left as it is.
QByteArray withHeaderSize(QByteArray encoded, quint32 width, quint32 height)
{
    // Overwrites bytes in place, so the array keeps its length. For 20000 (0x4E20) in two bytes,
    // big-endian gives 4E 20 and little-endian gives 20 4E.
    const auto put = [&encoded](int at, quint32 value, int bytes, bool bigEndian) {
        for (int i = 0; i < bytes; ++i)
            encoded[at + i] = char(value >> (8 * (bigEndian ? bytes - 1 - i : i)));
    };
    // The three branches cover little-endian TIFF, PNG and baseline JPEG; input that matches
    // neither of the first two signatures is handled as JPEG.
    if (encoded.startsWith("II*")) {
        // Little-endian TIFF: the width (256) and height (257) entries of the first directory.
        const auto word = [&encoded](int at, int bytes) {
            // Goes from the highest address down, so the byte at the lowest address ends up in the
            // low bits.
            quint32 value = 0;
            for (int i = bytes - 1; i >= 0; --i)
                value = value << 8 | quint8(encoded[at + i]);
            return value;
        };
        // Bytes 4 to 7 of the header hold the offset of the first directory, which starts with a
        // two-byte entry count.
        const int directory = int(word(4, 4));
        for (quint32 entry = 0; entry < word(directory, 2); ++entry) {
            // Entries are 12 bytes long: tag at 0, type at 2, count at 4, value at 8. Type 3 is a
            // 16-bit value and fills only two of the four value bytes; the other types are written
            // here as 32 bits.
            const int at = directory + 2 + 12 * int(entry);
            const quint32 tag = word(at, 2);
            if (tag == 256 || tag == 257)
                put(at + 8, tag == 256 ? width : height, word(at + 2, 2) == 3 ? 2 : 4, false);
        }
    } else if (encoded.startsWith("\x89PNG")) {
        // IHDR, with its CRC over the chunk type and data.
        put(16, width, 4, true);
        put(20, height, 4, true);
        // The checksum has to come after both size changes, or a decoder would reject the chunk
        // for its CRC and never get to the size. It covers 17 bytes from offset 12: four of chunk
        // type and 13 of data.
        put(29, crc32UpdateReflected(encoded.constData() + 12, 17, 0), 4, true);
    } else {
        // JPEG: the height and width of the first start-of-frame segment.
        const int frame = encoded.indexOf("\xFF\xC0");
        // After the two marker bytes come a two-byte length and one byte of precision, so height
        // is at 5 and width at 7, height first.
        put(frame + 5, height, 2, true);
        put(frame + 7, width, 2, true);
    }
    return encoded;
}

TEST(VideoSnapshotStateTest, AnImageLargerThanAnyCaptureIsDroppedBeforeItIsDecoded)
{
    const auto encoded = [](const char *format, const QImage &image) -> QByteArray {
        if (std::string(format) == "png")
            return png(image);
        // The state itself writes only TIFF and JPEG. A missing plugin turns into an empty array
        // here, which the assertion in the loop below reports.
        VideoSnapshotState state;
        state.requestArea(QRect(0, 0, 1, 1));
        state.complete(image, std::string(format) == "jpeg" ? VideoSnapshotState::JpegFormat : 0);
        return state.encodedImage().value_or(QByteArray());
    };
    const int maxWidth = VideoSnapshotState::MaxImageWidth;
    const int maxHeight = VideoSnapshotState::MaxImageHeight;
    const struct
    {
        int width;
        int height;
        // Whether the image survives reading. Each limit is tried on its own axis, exactly at the
        // maximum and one pixel beyond it.
        bool kept;
    } sizes[] = {
        {16, 8, true}, {maxWidth, 1, true}, {1, maxHeight, true}, {maxWidth + 1, 1, false}, {1, maxHeight + 1, false},
    };
    for (const char *format : {"tiff", "jpeg", "png"}) {
        for (const auto &size : sizes) {
            const QByteArray bytes = encoded(format, capture(size.width, size.height));
            ASSERT_FALSE(bytes.isEmpty()) << format;
            const std::unique_ptr<VideoSnapshotState> read =
                readObject<VideoSnapshotState>(recordAround(bytes), ProjectStreamVersion);
            ASSERT_TRUE(read) << format;
            EXPECT_EQ(read->image.size(), size.kept ? QSize(size.width, size.height) : QSize(0, 0))
                << format << " " << size.width << "x" << size.height;
            // Dropping the image must not disturb the stream position: the value follows the image
            // bytes and still has to be read as 5.
            EXPECT_EQ(read->value, 5u) << "the rest of the record is read";
        }
        // A peer or a file names the size in a few bytes; the decoder would allocate it (20000 ×
        // 20000 at 64 bits is 3.2 GB) before it finds that the pixels are missing.
        const QByteArray huge = withHeaderSize(encoded(format, capture(16, 8)), 20000, 20000);
        const std::unique_ptr<VideoSnapshotState> read =
            readObject<VideoSnapshotState>(recordAround(huge), ProjectStreamVersion);
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->image.isNull()) << format;
    }
}

TEST(VideoSnapshotStateTest, ReadsEveryLayout)
{
    const QImage image = capture(5, 3);
    const QByteArray encoded = png(image);
    // The versions come in pairs around each change: the value appears in 425, the number in 445,
    // the target in 450 and the format in 451. Fields that a layout lacks stay at 0 or "-".
    const struct
    {
        uint16_t version;
        std::string read;
    } cases[] = {
        {1, "request 2 completed 3 areas 1,1 2x2 / 3,3 4x4 image 5x3 format 0 value 0 target - number -"},
        {424, "request 2 completed 3 areas 1,1 2x2 / 3,3 4x4 image 5x3 format 0 value 0 target - number -"},
        // The value, but neither optional nor the format.
        {425, "request 2 completed 3 areas 1,1 2x2 / 3,3 4x4 image 5x3 format 0 value 77 target - number -"},
        {444, "request 2 completed 3 areas 1,1 2x2 / 3,3 4x4 image 5x3 format 0 value 77 target - number -"},
        {445, "request 2 completed 3 areas 1,1 2x2 / 3,3 4x4 image 5x3 format 0 value 77 target - number -12"},
        {449, "request 2 completed 3 areas 1,1 2x2 / 3,3 4x4 image 5x3 format 0 value 77 target - number -12"},
        {450, "request 2 completed 3 areas 1,1 2x2 / 3,3 4x4 image 5x3 format 0 value 77 target 9 number -12"},
        {451, "request 2 completed 3 areas 1,1 2x2 / 3,3 4x4 image 5x3 format 1 value 77 target 9 number -12"},
        {ProjectStreamVersion,
         "request 2 completed 3 areas 1,1 2x2 / 3,3 4x4 image 5x3 format 1 value 77 target 9 number -12"},
    };
    for (const auto &c : cases) {
        const QByteArray data = streamOf(
            [&](OutStream &out) {
                out << quint8(2) << QRect(1, 1, 2, 2) << QRect(3, 3, 4, 4) << quint8(3) << encoded;
                if (c.version > 424)
                    out << quint32(77);
                // The number was added before the target, so it also stands before it in the
                // stream. Swapping the two blocks would make the reader take one for the other.
                if (c.version > 444) {
                    out.beginType(37, true);
                    out << true << qint32(-12);
                    out.endType(37);
                }
                if (c.version > 449) {
                    out.beginType(37, true);
                    out << true << quint8(9);
                    out.endType(37);
                }
                if (c.version > 450)
                    out << quint8(1);
            },
            c.version);
        const std::unique_ptr<VideoSnapshotState> read = readObject<VideoSnapshotState>(data, c.version);
        ASSERT_TRUE(read);
        EXPECT_EQ(describe(*read), c.read) << c.version;
        // The bottom right pixel of the 5x3 image. pixel() returns eight bits per channel, so this
        // compares at that precision.
        EXPECT_EQ(read->image.pixel(4, 2), image.pixel(4, 2)) << c.version;
    }
}

TEST(VideoSnapshotStateTest, WritesAndReadsBack)
{
    // A null image encodes to an empty array, which reads back as a null image.
    VideoSnapshotState empty;
    const std::unique_ptr<VideoSnapshotState> emptyRead = roundTrip(empty);
    EXPECT_TRUE(emptyRead->image.isNull());
    EXPECT_EQ(describe(*emptyRead), describe(empty));

    VideoSnapshotState state;
    state.requestAreaWithTarget(QRect(0, 0, 6, 4), 3, 1000);
    state.complete(capture(6, 4), 0);
    state.value = 12;
    const std::unique_ptr<VideoSnapshotState> read = roundTrip(state);
    EXPECT_EQ(describe(*read), describe(state));
    // The capture went through TIFF and came back with 16 bits per channel, so the images are not
    // equal as a whole and only the top ten bits are compared.
    EXPECT_EQ(read->image.depth(), 64);
    EXPECT_EQ(read->image.pixelColor(5, 3).rgba64().red() >> 6, state.image.pixelColor(5, 3).rgba64().red() >> 6);

    const std::unique_ptr<VideoSnapshotState> copy = cloneOf(state);
    EXPECT_EQ(describe(*copy), describe(state));
    // QImage equality includes the pixel format, so a clone has to keep RGB30, unlike the copy
    // read back from a stream.
    EXPECT_EQ(copy->image, state.image);

    // Bytes that are not an image read as no image; the rest of the record is kept.
    const QByteArray garbage = recordAround(QByteArray("not an image"));
    const std::unique_ptr<VideoSnapshotState> damaged = readObject<VideoSnapshotState>(garbage, ProjectStreamVersion);
    ASSERT_TRUE(damaged);
    EXPECT_TRUE(damaged->image.isNull());
    EXPECT_EQ(damaged->value, 5u);
}

} // namespace
