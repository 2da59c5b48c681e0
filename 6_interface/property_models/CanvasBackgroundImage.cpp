#include "property_models/CanvasBackgroundImage.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace CanvasBackgroundImage {

FileRead readFile(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileRead::CannotOpen;
    if (file.size() > MaxFileBytes)
        return FileRead::TooLarge;
    QByteArray read = file.read(MaxFileBytes + 1);
    if (read.size() > MaxFileBytes)
        return FileRead::TooLarge;
    bytes = std::move(read);
    return FileRead::Read;
}

namespace {

bool withinBound(const QSize &size)
{
    return size.isValid() && !size.isEmpty() && size.width() <= MaxImageWidth && size.height() <= MaxImageHeight;
}

// Decodes the first image of the bytes when its header names a size within the bound.
QImage decode(const QByteArray &bytes, QByteArray &format, Status &status)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    format = reader.format();
    if (format.isEmpty()) {
        status = Status::Invalid;
        return QImage();
    }
    const QSize size = reader.size();
    if (!size.isValid()) {
        status = Status::Invalid;
        return QImage();
    }
    if (!withinBound(size)) {
        status = Status::TooLarge;
        return QImage();
    }
    QImage image;
    if (!reader.read(&image) || image.isNull() || image.size() != size) {
        status = Status::Invalid;
        return QImage();
    }
    status = Status::Ready;
    return image;
}

QByteArray encode(const QImage &image, const QByteArray &format)
{
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        return QByteArray();
    return encoded;
}

// The size that the readers find in the bytes, as when the background is shown.
QSize readSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return reader.size();
}

} // namespace

Inspection inspect(const QByteArray &bytes, const QSize &canvas)
{
    Inspection result;
    if (bytes.size() > MaxFileBytes) {
        result.status = Status::TooLarge;
        return result;
    }
    result.image = decode(bytes, result.format, result.status);
    if (result.status != Status::Ready)
        return result;
    result.size = result.image.size();
    if (result.size.width() > canvas.width() || result.size.height() > canvas.height())
        result.status = Status::NeedsScaling;
    return result;
}

QByteArray scaledToCanvas(const Inspection &inspection, const QSize &canvas)
{
    if (!withinBound(canvas) || inspection.image.isNull())
        return QByteArray();
    const QByteArray &format = inspection.format;
    const QImage scaled = inspection.image.scaled(canvas, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (scaled.isNull())
        return QByteArray();
    // Formats that Qt reads but cannot write (GIF, or TIFF without its plugin) are stored as PNG;
    // so are those whose encoding would not be read back at the canvas size (a format that the
    // readers do not recognise from its content, as WBMP).
    if (QImageWriter::supportedImageFormats().contains(format)) {
        const QByteArray own = encode(scaled, format);
        if (!own.isEmpty() && readSize(own) == canvas)
            return own;
    }
    const QByteArray png = encode(scaled, QByteArrayLiteral("png"));
    return readSize(png) == canvas ? png : QByteArray();
}

} // namespace CanvasBackgroundImage
