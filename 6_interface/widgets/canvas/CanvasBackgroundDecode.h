#pragma once
// Decoding of the project's background image bytes for the canvas: the size the image's header
// names is read first, and an image wider or taller than the largest canvas of any platform is
// refused before a pixel is decoded, so a small file declaring a huge picture costs neither
// seconds nor gigabytes on the GUI thread. The scene rectangle of the background is the image's
// size times the background scale at the background position, each truncated toward zero; a
// rectangle that does not fit in int coordinates is refused too. Reentrant; no state.

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRect>

namespace CanvasBackgroundDecode {

// The largest canvas side the platforms allow, in pixels.
constexpr int MaxSide = 16384;

enum class Outcome {
    Decoded,
    Empty, // no bytes: there is no background
    TooLarge, // the header names a side beyond MaxSide
    BadGeometry, // the scale or position gives no rectangle in int coordinates
    Invalid, // not an image that decodes
};

struct Result
{
    Outcome outcome = Outcome::Empty;
    QImage image; // null unless Decoded
    QRect rect; // scene rectangle, null unless Decoded
};

Result decode(const QByteArray &data, const QPointF &position, double scale);

} // namespace CanvasBackgroundDecode
