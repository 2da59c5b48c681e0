#include "zentavo_objects/VideoSnapshotState.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "vortan_core/Log.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <QBuffer>
#include <QImageReader>

namespace {

template<class T> void writeOptional(OutStream &out, const std::optional<T> &value)
{
    out.beginType(Archive::TypeCode::Optional, true);
    out << value.has_value();
    if (value)
        out << *value;
    out.endType(Archive::TypeCode::Optional);
}

template<class T> std::optional<T> readOptional(InStream &in)
{
    in.beginType(Archive::TypeCode::Optional);
    bool present = false;
    in >> present;
    std::optional<T> value;
    if (present) {
        T read{};
        in >> read;
        value = read;
    }
    in.endType(Archive::TypeCode::Optional);
    return value;
}

QImage decodedImage(const QByteArray &encoded)
{
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image;
    if (!reader.canRead()) {
        logMessage(LogPriorities::Warning, "A video snapshot of %d bytes could not be decoded", int(encoded.size()));
        return image;
    }
    // Its size from the header, before the decoder allocates the image.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > VideoSnapshotState::MaxImageWidth ||
        size.height() > VideoSnapshotState::MaxImageHeight) {
        logMessage(LogPriorities::Warning, "A video snapshot of %dx%d pixels is not one a capture makes; dropped",
                   size.width(), size.height());
        return image;
    }
    if (!reader.read(&image))
        logMessage(LogPriorities::Warning, "A video snapshot of %d bytes could not be decoded", int(encoded.size()));
    return image;
}

} // namespace

const char *snapshotFormatName(quint32 format)
{
    return format == VideoSnapshotState::JpegFormat ? "jpeg" : "tiff";
}

void VideoSnapshotState::read(InStream &in)
{
    const uint16_t version = in.version();
    in >> request >> firstArea >> secondArea >> completedRequest;
    QByteArray encoded;
    in >> encoded;
    image = encoded.isEmpty() ? QImage() : decodedImage(encoded);
    if (version > LastVersionWithoutValue)
        in >> value;
    if (version > LastVersionWithoutOptionalValue)
        targetValue = readOptional<qint32>(in);
    if (version > LastVersionWithoutTargetByte)
        targetByte = readOptional<quint8>(in);
    if (version > LastVersionWithoutFormat) {
        quint8 storedFormat = 0;
        in >> storedFormat;
        format = storedFormat;
    }
}

void VideoSnapshotState::write(OutStream &out) const
{
    out << request << firstArea << secondArea << completedRequest;
    const std::optional<QByteArray> encoded = encodedImage();
    if (!encoded)
        logMessage(LogPriorities::Error, "The %dx%d video snapshot could not be encoded as %s; it is not stored",
                   image.width(), image.height(), snapshotFormatName(format));
    out << encoded.value_or(QByteArray());
    out << value;
    writeOptional(out, targetValue);
    writeOptional(out, targetByte);
    out << quint8(format);
}

std::unique_ptr<Archive::ObjectBase> VideoSnapshotState::clone() const
{
    return copyWithoutId(*this);
}

void VideoSnapshotState::requestTwoAreas(const QRect &first, const QRect &second)
{
    if (request != NoRequest)
        return;
    request = TwoAreas;
    firstArea = first;
    secondArea = second;
}

void VideoSnapshotState::requestArea(const QRect &area)
{
    if (request != NoRequest)
        return;
    request = OneArea;
    firstArea = secondArea = area;
}

void VideoSnapshotState::requestAreaWithTarget(const QRect &area, quint8 target, std::optional<qint32> targetNumber)
{
    if (request != NoRequest)
        return;
    request = AreaWithTarget;
    firstArea = secondArea = area;
    targetByte = target;
    targetValue = targetNumber;
}

void VideoSnapshotState::complete(const QImage &capture, quint32 captureFormat)
{
    if (request == NoRequest)
        return;
    image = capture;
    format = captureFormat;
    completedRequest = request;
}

void VideoSnapshotState::reset()
{
    request = NoRequest;
    completedRequest = NoRequest;
    targetByte.reset();
    targetValue.reset();
    image = QImage();
}

std::optional<QByteArray> VideoSnapshotState::encodedImage() const
{
    QByteArray encoded;
    if (image.isNull())
        return encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    const bool saved = format == JpegFormat
        ? image.save(&buffer, snapshotFormatName(format))
        : image.convertToFormat(QImage::Format_RGBX64).save(&buffer, snapshotFormatName(format));
    if (!saved)
        return std::nullopt;
    return encoded;
}
