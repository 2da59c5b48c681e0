/*
 * Turns image bytes into a picture and its scene rectangle through a chain of checks that runs
 * from cheap to costly and leaves at the first failure. The image and rectangle are filled in only
 * after the last check, so a caller can branch on the outcome alone.
 */
#include "widgets/canvas/CanvasBackgroundDecode.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>
#include <limits>

namespace CanvasBackgroundDecode {
namespace {

// A coordinate truncated toward zero, when it fits in int.
bool canvasBackgroundToInt(double value, int &result)
{
    // NaN would slip through both range comparisons below and reach the cast, which is undefined
    // for it.
    if (!std::isfinite(value))
        return false;
    const double truncated = std::trunc(value);
    if (truncated < double(std::numeric_limits<int>::min()) || truncated > double(std::numeric_limits<int>::max()))
        return false;
    result = int(truncated);
    return true;
}

} // namespace

Result decode(const QByteArray &data, const QPointF &position, double scale)
{
    Result result;
    if (data.isEmpty())
        return result;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize declared = reader.size();
    if (!declared.isValid()) {
        result.outcome = Outcome::Invalid;
        return result;
    }
    if (declared.width() > MaxSide || declared.height() > MaxSide) {
        result.outcome = Outcome::TooLarge;
        return result;
    }
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // Worked out from the declared size first, so that an unusable scale or position costs no
    // decoding. A width of 333 at scale 0.5 gives 166.
    if (!canvasBackgroundToInt(position.x(), x) || !canvasBackgroundToInt(position.y(), y) ||
        !canvasBackgroundToInt(declared.width() * scale, width) ||
        !canvasBackgroundToInt(declared.height() * scale, height)) {
        result.outcome = Outcome::BadGeometry;
        return result;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull() || image.width() > MaxSide || image.height() > MaxSide) {
        result.outcome = Outcome::Invalid;
        return result;
    }
    // The decoded size is the one that counts, should it differ from the header's.
    if (image.size() != declared &&
        (!canvasBackgroundToInt(image.width() * scale, width) ||
         !canvasBackgroundToInt(image.height() * scale, height))) {
        result.outcome = Outcome::BadGeometry;
        return result;
    }
    // QRect keeps its right and bottom edges in int as well.
    int right = 0;
    int bottom = 0;
    // The sums are made in double because two values that fit may not fit together: x = 2147483000
    // plus a width of 1000 passes the largest int.
    if (!canvasBackgroundToInt(double(x) + width, right) || !canvasBackgroundToInt(double(y) + height, bottom)) {
        result.outcome = Outcome::BadGeometry;
        return result;
    }
    result.outcome = Outcome::Decoded;
    result.image = std::move(image);
    result.rect = QRect(x, y, width, height);
    return result;
}

} // namespace CanvasBackgroundDecode
