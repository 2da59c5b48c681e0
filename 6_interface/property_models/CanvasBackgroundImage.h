#pragma once
// Checks and prepares the bytes of an image file that is to become the canvas background: the
// file must hold at most MaxFileBytes; the image's header must name a size of at most
// MaxImageWidth × MaxImageHeight before any pixel is decoded; an image larger than the canvas
// (in either direction) is, once the user agrees, scaled to exactly the canvas size (aspect ratio
// not kept) and encoded again in the file's own format, or as PNG when that format has no
// encoder. Reentrant; no state.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace CanvasBackgroundImage {

constexpr qint64 MaxFileBytes = 8294538;
// The largest image decoded: twice the width and height of the largest canvas.
constexpr int MaxImageWidth = 8192;
constexpr int MaxImageHeight = 8192;

enum class Status {
    Ready, // the bytes are the background as they are
    NeedsScaling, // larger than the canvas: ask, then rescale
    TooLarge, // the image's size is beyond the decoding bound
    Invalid, // not an image that decodes
};

struct Inspection
{
    Status status = Status::Invalid;
    QSize size;
    // The format the reader detected ("png", "jpeg", ...).
    QByteArray format;
    // The decoded image, for Ready and NeedsScaling.
    QImage image;
};

// The outcome of reading an image file.
enum class FileRead {
    Read,
    CannotOpen,
    TooLarge, // more than MaxFileBytes, also a file that grew to more while it was read
};

// Reads the file's bytes: its size is checked before it is read, and no more than one byte beyond
// MaxFileBytes is ever read. The bytes are set only when the file was read.
FileRead readFile(const QString &path, QByteArray &bytes);

// Reads the header, and decodes the image to prove it complete; nothing is decoded when the
// header names no size or one beyond the bound.
Inspection inspect(const QByteArray &bytes, const QSize &canvas);

// The inspected image scaled to the canvas size and encoded in its own format (PNG when the
// format has no encoder); empty without an image, for a canvas beyond the bound or when encoding
// fails.
QByteArray scaledToCanvas(const Inspection &inspection, const QSize &canvas);

} // namespace CanvasBackgroundImage
