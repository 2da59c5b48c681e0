// Targets of the stored-frame reader and of the image format detection of project images.
//
// The stored-frame reader: a frame's image data as the project file holds it (the
// recorded length and the compressed image file), read as a project load reads it, then inflated
// under the cap, its image header checked and decoded as the frame store's thumbnails are. A
// picture handed on must be within the cap; a frame that gives none must say why.

#include "FuzzStreams.h"
#include "FuzzTarget.h"

#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/StoredFrameImage.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <stdexcept>

namespace fuzz {
namespace {

// ---- stored-frame: a mode byte, then either (0) a FrameImageData record in the project's binary
// stream, or (1) the image file that such a record holds, stored here as the project's writer
// stores it: mutations of the compressed record rarely inflate, those of the file reach the image
// header check and the decoders.

enum Mode : uint8_t { Record = 0, ImageFile = 1 };

void runStoredFrame(const uint8_t *data, size_t size)
{
    if (size == 0)
        return;
    const QByteArray rest = bytesOf(data + 1, size - 1);
    FrameImageData frame;
    if (data[0] % 2 == Record) {
        BytesInStream in(rest, ProjectStreamVersion);
        try {
            frame.read(in.stream());
        } catch (const std::runtime_error &) {
            return;
        }
    } else {
        frame.originalSize = qint32(rest.size());
        frame.compressedImageData = compressFrameImage(rest).value_or(QByteArray());
    }
    const DecodedFrame decoded = decodeStoredFrame(frame);
    if ((decoded.fault == StoredFrameFault::None) == decoded.image.isNull())
        fail("a picture without success, or success without a picture");
    if (!decoded.image.isNull() && qint64(decoded.image.width()) * decoded.image.height() > MaxStoredFramePixels)
        fail("a picture over the pixel cap");
}

QByteArray storedFrame(const QByteArray &file)
{
    FrameImageData frame;
    frame.originalSize = qint32(file.size());
    frame.compressedImageData = compressFrameImage(file).value_or(QByteArray());
    return char(Record) + writtenBytes([&](OutStream &out) { frame.write(out); });
}

QByteArray storedFile(const QByteArray &file)
{
    return char(ImageFile) + file;
}

QByteArray imageFile(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage gradient(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x * 16 % 256, y * 16 % 256, 128, 200));
    return image;
}

std::vector<NamedInput> storedFrameSeeds()
{
    return {
        {QStringLiteral("png"), storedFrame(imageFile(gradient(16, 9, QImage::Format_ARGB32), "png"))},
        {QStringLiteral("png-16-bit"), storedFrame(imageFile(gradient(8, 8, QImage::Format_RGBA64), "png"))},
        {QStringLiteral("jpeg"), storedFrame(imageFile(gradient(16, 16, QImage::Format_RGB32), "jpeg"))},
        {QStringLiteral("bmp"), storedFrame(imageFile(gradient(4, 4, QImage::Format_RGB32), "bmp"))},
        {QStringLiteral("tiff"), storedFrame(imageFile(gradient(4, 4, QImage::Format_RGB32), "tiff"))},
        {QStringLiteral("empty"), storedFrame(QByteArray())},
        {QStringLiteral("file-png"), storedFile(imageFile(gradient(16, 9, QImage::Format_ARGB32), "png"))},
        {QStringLiteral("file-jpeg"), storedFile(imageFile(gradient(16, 16, QImage::Format_RGB32), "jpeg"))},
        {QStringLiteral("file-bmp"), storedFile(imageFile(gradient(4, 4, QImage::Format_RGB32), "bmp"))},
        {QStringLiteral("file-tiff"), storedFile(imageFile(gradient(4, 4, QImage::Format_RGB32), "tiff"))},
    };
}

// ---- image-format: arbitrary bytes of a project image or an import, whose format the image
// reader detects from the content alone. The answer is empty or a format the reader knows.

void runImageFormat(const uint8_t *data, size_t size)
{
    const QByteArray format = imageFormatOfData(bytesOf(data, size));
    if (!format.isEmpty() && !QImageReader::supportedImageFormats().contains(format))
        fail("a format the image reader does not know");
}

// The smallest GIF: one transparent pixel.
QByteArray smallGif()
{
    return QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
}

std::vector<NamedInput> imageFormatSeeds()
{
    const QByteArray png = imageFile(gradient(16, 9, QImage::Format_ARGB32), "png");
    const QByteArray jpeg = imageFile(gradient(16, 16, QImage::Format_RGB32), "jpeg");
    return {
        {QStringLiteral("png"), png},
        {QStringLiteral("jpeg"), jpeg},
        {QStringLiteral("bmp"), imageFile(gradient(4, 4, QImage::Format_RGB32), "bmp")},
        {QStringLiteral("tiff"), imageFile(gradient(4, 4, QImage::Format_RGB32), "tiff")},
        {QStringLiteral("gif"), smallGif()},
        {QStringLiteral("truncated-png"), png.left(12)},
        {QStringLiteral("truncated-jpeg"), jpeg.left(3)},
        {QStringLiteral("empty"), QByteArray()},
    };
}

} // namespace

std::vector<Target> frameTargets()
{
    return {
        {"stored-frame", runStoredFrame, storedFrameSeeds, nullptr},
        {"image-format", runImageFormat, imageFormatSeeds, nullptr},
    };
}

} // namespace fuzz
