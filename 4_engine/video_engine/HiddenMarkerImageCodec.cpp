// The hidden-marker images' own steps, apart from the project: decoding the bytes a project or a
// client supplies within the size bound, fitting the image to the active area and packing a
// fixture's part into 4-bit codes.
#include "video_engine/HiddenMarkerImageCache.h"

#include "vortan_core/Log.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>

#include <algorithm>
#include <limits>

namespace {

// The 4-bit code of a pixel: the top bit of alpha, red, green and blue.
quint8 nibbleOf(QRgb pixel)
{
    return quint8(((qAlpha(pixel) >> 4) & 0x8) | ((qRed(pixel) >> 5) & 0x4) | ((qGreen(pixel) >> 6) & 0x2) |
                  (qBlue(pixel) >> 7));
}

} // namespace

QImage HiddenMarkerImageCache::decodeMarkerImage(const QByteArray &data, const QString &fileName)
{
    if (data.isEmpty() || fileName.isEmpty())
        return QImage();
    QByteArray bytes = data; // shared, not copied
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QFileInfo(fileName).suffix().toLatin1());
    // Project files and remote clients supply these bytes: read the size before decoding so a
    // small file cannot make the main thread allocate and fill gigabytes.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaximumImageSide || size.height() > MaximumImageSide ||
        qint64(size.width()) * size.height() > MaximumImagePixels) {
        logMessage(LogPriorities::Warning, "Hidden marker image %s refused: its size (%dx%d) is unknown or too large",
                   qPrintable(fileName), size.width(), size.height());
        return QImage();
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        logMessage(LogPriorities::Warning, "Hidden marker image %s cannot be decoded", qPrintable(fileName));
        return QImage();
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage HiddenMarkerImageCache::prepareImage(const QImage &image, Vortan::ScaleMode scaleMode, double rotation,
                                            const QSize &activeArea)
{
    QImage prepared = image;
    if ((scaleMode == Vortan::ScaleMode::None || scaleMode == Vortan::ScaleMode::Fill) &&
        (image.width() > activeArea.width() || image.height() > activeArea.height()))
        prepared = image.copy(0, 0, std::min(image.width(), activeArea.width()),
                              std::min(image.height(), activeArea.height()));
    if (rotation != 0)
        prepared = prepared.transformed(QTransform().rotate(rotation), Qt::FastTransformation);
    if (scaleMode != Vortan::ScaleMode::None) {
        Qt::AspectRatioMode aspect = Qt::IgnoreAspectRatio;
        if (scaleMode == Vortan::ScaleMode::FitInside)
            aspect = Qt::KeepAspectRatio;
        else if (scaleMode == Vortan::ScaleMode::Fill)
            aspect = Qt::KeepAspectRatioByExpanding;
        prepared = prepared.scaled(activeArea, aspect, Qt::FastTransformation);
    }
    return prepared.convertToFormat(QImage::Format_ARGB32);
}

QByteArray HiddenMarkerImageCache::packNibbles(const QImage &image, int firstColumn, int firstRow, int width,
                                               int height)
{
    if (width <= 0 || height <= 0)
        return QByteArray();
    const qint64 expected = qint64(width) * height / 2;
    if (expected > std::numeric_limits<int>::max())
        return QByteArray();
    // Written in place: rows outside the image keep the zeros the buffer starts with.
    QByteArray packed(int(expected), '\0');
    char *const out = packed.data();
    qint64 written = 0;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    const int imageWidth = pixels.width();
    const int imageHeight = pixels.height();
    bool high = true; // runs on across rows
    for (int row = firstRow; row < firstRow + height && written < expected; row++) {
        if (row < 0 || row >= imageHeight) {
            written += std::min<qint64>(width / 2, expected - written);
            continue;
        }
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(row));
        quint8 pending = 0; // a row's last high nibble is dropped
        for (int column = firstColumn; column < firstColumn + width && written < expected; column++) {
            const quint8 code = column >= 0 && column < imageWidth ? nibbleOf(line[column]) : 0;
            if (high) {
                pending = quint8(code << 4);
            } else {
                out[written++] = char(pending | code);
                pending = 0;
            }
            high = !high;
        }
    }
    return written == expected ? packed : QByteArray();
}
