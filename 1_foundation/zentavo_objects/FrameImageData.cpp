#include "zentavo_objects/FrameImageData.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "vortan_core/Compression.h"
#include "vortan_core/Log.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <algorithm>

namespace {

// Deflate cannot expand data more than this (a 258-byte match in each 2-bit code), plus the
// header and trailer bytes of a zlib stream.
constexpr qint64 MaxDeflateRatio = 1032;
constexpr qint64 ZlibOverheadBytes = 64;
// An empty input still needs a zlib header, an empty final block and the trailer.
constexpr int MinimumCompressCapacity = 16;
// Deflate output above this share of the input (per cent) is not worth its inflating.
constexpr qint64 StoredBlocksAbovePercent = 99;

} // namespace

std::optional<QByteArray> compressFrameImage(const QByteArray &bytes)
{
    const int bound = compressedSizeBound(bytes.size());
    if (bound < 0)
        return std::nullopt;
    QByteArray compressed(std::max(bound, MinimumCompressCapacity), Qt::Uninitialized);
    int length =
        compressBuffer(bytes.constData(), uint32_t(bytes.size()), compressed.data(), uint32_t(compressed.size()), -1);
    if (length < 0)
        return std::nullopt;
    // A picture compressed already (PNG, JPEG) gains next to nothing from deflate, and inflating
    // its Huffman codes again on every export and load costs more than copying the file: such
    // bytes are kept in stored blocks, the same zlib format, which inflate at copy speed.
    if (qint64(length) * 100 > qint64(bytes.size()) * StoredBlocksAbovePercent) {
        length = compressBuffer(bytes.constData(), uint32_t(bytes.size()), compressed.data(),
                                uint32_t(compressed.size()), 0);
        if (length < 0)
            return std::nullopt;
    }
    compressed.truncate(length);
    return compressed;
}

std::optional<QByteArray> decompressFrameImage(qint64 originalSize, const QByteArray &compressed)
{
    if (originalSize < 0 || originalSize > MaxFrameImageBytes ||
        originalSize > qint64(compressed.size()) * MaxDeflateRatio + ZlibOverheadBytes)
        return std::nullopt;
    // One spare byte tells a stream that holds more than stated from one that holds exactly that.
    QByteArray bytes(int(originalSize + 1), Qt::Uninitialized);
    const int length =
        uncompressBuffer(compressed.constData(), uint32_t(compressed.size()), bytes.data(), uint32_t(bytes.size()));
    if (length != originalSize)
        return std::nullopt;
    bytes.truncate(length);
    return bytes;
}

void FrameImageData::read(InStream &in)
{
    in >> originalSize >> compressedImageData;
    if (decompressFrameImage(originalSize, compressedImageData))
        return;
    logMessage(LogPriorities::Error,
               "Frame image %u: %d compressed bytes do not inflate to its %d bytes; the frame is left empty",
               unsigned(id()), int(compressedImageData.size()), int(originalSize));
    originalSize = 0;
    compressedImageData = QByteArray();
}

void FrameImageData::write(OutStream &out) const
{
    if (!compressedImageData.isNull()) {
        out << originalSize << compressedImageData;
        return;
    }
    logMessage(LogPriorities::Error, "Frame image %u has no image bytes; it is saved as an empty image",
               unsigned(id()));
    out << qint32(0) << compressFrameImage(QByteArray()).value_or(QByteArray());
}

std::unique_ptr<Archive::ObjectBase> FrameImageData::clone() const
{
    return copyWithoutId(*this);
}

std::optional<QByteArray> FrameImageData::uncompressedImage() const
{
    return decompressFrameImage(originalSize, compressedImageData);
}
