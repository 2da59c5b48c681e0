#pragma once
// The zlib-compressed image bytes of one stored frame (frame_store_data array 19); its
// FrameImageMetadata in array 18 describes it.
//
// Edit it only as the copy of an open transaction.

#include "archive/ObjectBase.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// The largest uncompressed frame image accepted: a 16-bit RGBA picture of 128 megapixels.
constexpr qint64 MaxFrameImageBytes = qint64(1) << 30;

// The bytes compressed in the zlib format at the default level, or in stored blocks (level 0) when
// that saves less than 1 %; nothing when compression failed.
std::optional<QByteArray> compressFrameImage(const QByteArray &bytes);

// The bytes inflated from the compressed form, which must give exactly originalSize bytes. The
// size is checked before anything is allocated: it must be between 0 and MaxFrameImageBytes and
// within what deflate can produce from the compressed length. Nothing for a size out of bounds, a
// corrupt or truncated stream, or another length than stated.
std::optional<QByteArray> decompressFrameImage(qint64 originalSize, const QByteArray &compressed);

class FrameImageData : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 326; }

    FrameImageData() = default;
    FrameImageData(const FrameImageData &) = default;
    FrameImageData &operator=(const FrameImageData &) = default;

    // int32 original size, QByteArray compressed bytes. Reading inflates the bytes once to check
    // them: a frame that does not inflate to its size is logged and read as an empty frame (size 0,
    // no bytes), so one damaged frame does not stop the project from loading.
    void read(InStream &in) override;
    // A frame without compressed bytes is logged and written as an empty image (size 0 and the
    // compressed form of no bytes), which every reader accepts.
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    // The compressed bytes are shared with the copy, not duplicated.
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // The inflated image bytes; nothing when the stored bytes do not inflate to originalSize.
    std::optional<QByteArray> uncompressedImage() const;

    // Length of the uncompressed image bytes.
    qint32 originalSize = 0;
    QByteArray compressedImageData;
};
