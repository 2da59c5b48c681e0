#pragma once
// Reading a stored frame back into a picture: its bytes inflated under a cap, the image header
// checked, then decoded. A project file is outside input, so a frame may claim any length and any
// picture size; the caps keep a hostile one from making the unit allocate more than the largest
// frame it keeps. Any thread; no state.

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

class FrameImageData;

// The largest picture the frame store keeps: room for an 8K (7680 x 4320) image and for the
// largest canvas of every platform.
constexpr qint64 MaxStoredFramePixels = qint64(8192) * 8192;
// The largest stored image file that is inflated to be decoded: 4 bytes a pixel of the largest
// picture.
constexpr qint64 MaxStoredFrameFileBytes = 4 * MaxStoredFramePixels;

// Why a stored frame does not give a picture; None when it does.
enum class StoredFrameFault { None, NotInflated, TooLarge, NoImage, NotDecoded };

struct DecodedFrame
{
    QImage image; // null unless fault is None
    QByteArray format; // the format the reader detected; empty when none
    StoredFrameFault fault = StoredFrameFault::None;
};

// The image file's bytes of a stored frame, inflated only when its recorded length is within
// MaxStoredFrameFileBytes; nothing otherwise or when the bytes do not inflate to it.
std::optional<QByteArray> cappedFrameFileBytes(const FrameImageData &data);

// Decodes an image file: the format is detected from the content, the size the header states is
// checked against MaxStoredFramePixels before any pixel is decoded.
DecodedFrame decodeFrameImageFile(const QByteArray &file);

// Both of the above; a fault is logged once, with the frame's id.
DecodedFrame decodeStoredFrame(const FrameImageData &data);

// The name of the image format that the image reader detects in an image file's content ("png",
// "jpeg" ...); empty when unknown.
QByteArray imageFormatOfData(const QByteArray &file);

// The size the image file's header states, without decoding it; invalid when none is readable.
QSize frameImageFileSize(const QByteArray &file);
