#pragma once
// A request for a still image of the incoming video and, once the video engine has captured it,
// the image (misc_state array 9, object 9). A requester files a request by changing the object in a
// transaction; the engine sees it, captures, and stores the image with complete(); the requester
// then reads the image.
//
// Edit it only as the copy of an open transaction.

#include "archive/ObjectBase.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QtGlobal>

#include <optional>

// The image format name of a snapshot format: "jpeg" for 1, "tiff" for any other value.
const char *snapshotFormatName(quint32 format);

class VideoSnapshotState : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 176; }

    enum Request : quint8 { NoRequest = 0, TwoAreas = 1, AreaWithTarget = 2, OneArea = 3 };
    static constexpr quint32 JpegFormat = 1;

    // Streams up to these versions lack the fields that later versions added.
    static constexpr uint16_t LastVersionWithoutValue = 424;
    static constexpr uint16_t LastVersionWithoutOptionalValue = 444;
    static constexpr uint16_t LastVersionWithoutTargetByte = 449;
    static constexpr uint16_t LastVersionWithoutFormat = 450;

    VideoSnapshotState() = default;
    VideoSnapshotState(const VideoSnapshotState &) = default;
    VideoSnapshotState &operator=(const VideoSnapshotState &) = default;

    // The largest image read back: twice the width and height of the largest frame an input
    // delivers (4096 × 2160). The decoders size their image by the header before any pixel is
    // read, so a header naming more is refused before anything is allocated.
    static constexpr int MaxImageWidth = 8192;
    static constexpr int MaxImageHeight = 4320;

    // The image travels encoded (encodedImage) and is decoded on reading, its format detected from
    // the bytes; bytes that do not decode, and an image whose header names no size or one larger
    // than MaxImageWidth × MaxImageHeight, read as a null image (logged).
    void read(InStream &in) override;
    // An image that cannot be encoded is logged as an error and written as no image.
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // Each files its request kind and data, unless a request is pending already.
    void requestTwoAreas(const QRect &first, const QRect &second);
    void requestArea(const QRect &area);
    void requestAreaWithTarget(const QRect &area, quint8 target, std::optional<qint32> value);
    // With a request pending: stores the image and its format and marks the request answered.
    void complete(const QImage &capture, quint32 captureFormat);
    // No request, none answered, no optionals, no image.
    void reset();

    // The image as JPEG (format 1) or as 16-bit-per-channel TIFF (any other format, so that 10-bit
    // captures keep their depth). Empty for a null image; nothing when the encoder failed (a
    // missing image-format plugin, for one).
    std::optional<QByteArray> encodedImage() const;

    quint8 request = NoRequest;
    // The request kind the stored image answers; NoRequest while none.
    quint8 completedRequest = NoRequest;
    // Given with an AreaWithTarget request.
    std::optional<quint8> targetByte;
    QRect firstArea;
    // Equal to the first for AreaWithTarget and OneArea requests.
    QRect secondArea;
    QImage image;
    // JpegFormat, or TIFF for any other value; stored as one byte.
    quint32 format = 0;
    quint32 value = 0;
    // Given with an AreaWithTarget request.
    std::optional<qint32> targetValue;
};
