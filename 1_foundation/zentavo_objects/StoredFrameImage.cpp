/*
 * Turns a stored frame into a picture in stages: inflate under a byte cap, detect the format,
 * check the stated size, decode, check the real size. Each stage that fails sets its own fault and
 * ends the work. The two query functions only ask the image reader about the content and decode no
 * pixels.
 */
#include "zentavo_objects/StoredFrameImage.h"

#include "zentavo_objects/FrameImageData.h"

#include "vortan_core/Log.h"

#include <QBuffer>
#include <QImageReader>

namespace {

bool withinPixelCap(const QSize &size)
{
    // Widened before multiplying, as 65536 x 65536 would overflow an int. 8192 x 8192 just passes;
    // an invalid QSize of -1 x -1 fails the sign tests.
    return size.width() > 0 && size.height() > 0 && qint64(size.width()) * size.height() <= MaxStoredFramePixels;
}

const char *faultText(StoredFrameFault fault)
{
    switch (fault) {
    case StoredFrameFault::NotInflated:
        return "its bytes are larger than a stored frame may be or do not inflate";
    case StoredFrameFault::TooLarge:
        return "its picture is larger than a stored frame may be";
    case StoredFrameFault::NoImage:
        return "it is not an image the unit reads";
    case StoredFrameFault::NotDecoded:
        return "its image does not decode";
    case StoredFrameFault::None:
        break;
    }
    return "";
}

} // namespace

std::optional<QByteArray> cappedFrameFileBytes(const FrameImageData &data)
{
    // Checked before inflating, because the recorded length comes from the file. The limit is 4 x
    // 67108864 = 268435456 bytes, inclusive.
    if (data.originalSize < 0 || data.originalSize > MaxStoredFrameFileBytes)
        return std::nullopt;
    return decompressFrameImage(data.originalSize, data.compressedImageData);
}

QByteArray imageFormatOfData(const QByteArray &file)
{
    QBuffer buffer;
    buffer.setData(file);
    if (!buffer.open(QIODevice::ReadOnly))
        return QByteArray();
    return QImageReader(&buffer).format();
}

QSize frameImageFileSize(const QByteArray &file)
{
    QBuffer buffer;
    buffer.setData(file);
    if (!buffer.open(QIODevice::ReadOnly))
        return QSize();
    QImageReader reader(&buffer);
    return reader.size();
}

DecodedFrame decodeFrameImageFile(const QByteArray &file)
{
    DecodedFrame result;
    QBuffer buffer;
    buffer.setData(file);
    if (!buffer.open(QIODevice::ReadOnly)) {
        result.fault = StoredFrameFault::NoImage;
        return result;
    }
    QImageReader reader(&buffer);
    result.format = reader.format();
    // An empty format means that no image handler recognised the content.
    if (result.format.isEmpty()) {
        result.fault = StoredFrameFault::NoImage;
        return result;
    }
    // Every reader the unit has states its size in the header; one that does not is not decoded,
    // as its size could be anything.
    if (!withinPixelCap(reader.size())) {
        // Also the fault when the header yields no valid size, since the cap check rejects that as
        // well.
        result.fault = StoredFrameFault::TooLarge;
        return result;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        result.fault = StoredFrameFault::NotDecoded;
        return result;
    }
    // A multi-image or lying header must not hand on a picture over the cap either.
    if (!withinPixelCap(image.size())) {
        result.fault = StoredFrameFault::TooLarge;
        return result;
    }
    // Handed over only after both size checks, so the image stays null with every fault.
    result.image = std::move(image);
    return result;
}

DecodedFrame decodeStoredFrame(const FrameImageData &data)
{
    DecodedFrame result;
    if (const std::optional<QByteArray> file = cappedFrameFileBytes(data))
        result = decodeFrameImageFile(*file);
    else
        result.fault = StoredFrameFault::NotInflated;
    // The decoding function only records the fault; logging here covers the inflating stage too
    // and has the frame's id.
    if (result.fault != StoredFrameFault::None)
        logMessage(LogPriorities::Warning, "Stored frame %u shows no picture: %s", unsigned(data.id()),
                   faultText(result.fault));
    return result;
}
