// The canvas background file check: the size bound before decoding, the canvas comparison and
// the rescale with its re-encoding.
#include "FuzzTarget.h"

#include "property_models/CanvasBackgroundImage.h"
#include "widgets/canvas/CanvasBackgroundDecode.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>

namespace fuzz {
namespace {

namespace Background = CanvasBackgroundImage;

// Bytes 0 and 1: the canvas width and height less one (so at most 256 × 256); the rest: the file.
void runBackgroundImage(const uint8_t *data, size_t size)
{
    if (size < 2)
        return;
    const QSize canvas(int(data[0]) + 1, int(data[1]) + 1);
    const QByteArray bytes = bytesOf(data + 2, size - 2);
    const Background::Inspection inspection = Background::inspect(bytes, canvas);
    if (inspection.status == Background::Status::Invalid || inspection.status == Background::Status::TooLarge) {
        if (!inspection.image.isNull())
            fail("a refused image was decoded");
        return;
    }
    if (inspection.image.isNull() || inspection.size.width() > Background::MaxImageWidth ||
        inspection.size.height() > Background::MaxImageHeight)
        fail("an accepted image is null or beyond the size bound");
    const bool larger = inspection.size.width() > canvas.width() || inspection.size.height() > canvas.height();
    if (larger != (inspection.status == Background::Status::NeedsScaling))
        fail("the canvas comparison and the status disagree");
    if (!larger)
        return;
    const QByteArray scaled = Background::scaledToCanvas(inspection, canvas);
    if (scaled.isEmpty())
        return;
    QBuffer buffer;
    buffer.setData(scaled);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (reader.size() != canvas)
        fail("a rescaled background does not have the canvas size");
}

QByteArray withCanvas(int width, int height, const QByteArray &file)
{
    QByteArray bytes;
    bytes.append(char(width - 1));
    bytes.append(char(height - 1));
    return bytes + file;
}

QByteArray encodedImage(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

std::vector<NamedInput> backgroundSeeds()
{
    QImage image(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 10, y * 15, 128));
    std::vector<NamedInput> seeds;
    for (const char *format : {"png", "jpeg", "bmp", "ppm"}) {
        const QByteArray file = encodedImage(image, format);
        seeds.push_back({QStringLiteral("fits-") + QLatin1String(format), withCanvas(24, 16, file)});
        seeds.push_back({QStringLiteral("wider-") + QLatin1String(format), withCanvas(23, 16, file)});
    }
    // A header that names a size beyond the bound.
    seeds.push_back(
        {QStringLiteral("huge-png"), withCanvas(16, 16, encodedImage(QImage(8193, 1, QImage::Format_Mono), "png"))});
    return seeds;
}

// A WBMP rescaled to 256 × 16 and written as WBMP was read back as another format and size: it
// is stored as PNG now.
std::vector<NamedInput> backgroundRegressions()
{
    return {{QStringLiteral("wbmp-not-read-back"),
             QByteArray::fromBase64("/w8AABEREREREREREREREREREREREREREREREREREREREREREREREREREREREREAeQAAAAIAAACA")}};
}

// Byte 0: the background scale in sixteenths less one (1/16 to 16); bytes 1 and 2: the position's
// x and y as signed bytes; the rest: the project's image bytes.
void runCanvasBackground(const uint8_t *data, size_t size)
{
    if (size < 3)
        return;
    const double scale = (int(data[0]) + 1) / 16.0;
    const QPointF position{double(qint8(data[1])), double(qint8(data[2]))};
    const QByteArray bytes = bytesOf(data + 3, size - 3);
    const CanvasBackgroundDecode::Result result = CanvasBackgroundDecode::decode(bytes, position, scale);
    if (result.outcome != CanvasBackgroundDecode::Outcome::Decoded) {
        if (!result.image.isNull() || !result.rect.isNull())
            fail("a refused background has an image or a rectangle");
        return;
    }
    const QImage &image = result.image;
    if (image.isNull() || image.width() > CanvasBackgroundDecode::MaxSide ||
        image.height() > CanvasBackgroundDecode::MaxSide)
        fail("a decoded background is null or beyond the size bound");
    if (result.rect !=
        QRect(int(position.x()), int(position.y()), int(std::trunc(image.width() * scale)),
              int(std::trunc(image.height() * scale))))
        fail("the background rectangle is not the scaled image at its position");
}

QByteArray withPlacement(int scaleSixteenths, int x, int y, const QByteArray &file)
{
    QByteArray bytes;
    bytes.append(char(scaleSixteenths - 1));
    bytes.append(char(qint8(x)));
    bytes.append(char(qint8(y)));
    return bytes + file;
}

std::vector<NamedInput> canvasBackgroundSeeds()
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(qRgb(40, 80, 120));
    std::vector<NamedInput> seeds;
    for (const char *format : {"png", "jpeg", "bmp", "gif"}) {
        const QByteArray file = encodedImage(image, format);
        if (!file.isEmpty())
            seeds.push_back({QStringLiteral("half-") + QLatin1String(format), withPlacement(8, 10, -20, file)});
    }
    seeds.push_back({QStringLiteral("beyond-bound"),
                     withPlacement(16, 0, 0, encodedImage(QImage(16385, 1, QImage::Format_Mono), "png"))});
    return seeds;
}

// A small PNG declaring 20000 x 20000 pixels was decoded whole on the GUI thread: it is refused
// from its header now.
std::vector<NamedInput> canvasBackgroundRegressions()
{
    return {
        {QStringLiteral("declares-20000-square"),
         QByteArray::fromBase64("DwAAiVBORw0KGgoAAAANSUhEUgAATiAAAE4gCAIAAABsEtFuAAAADElEQVR4nGNgYGAAAAAEAAH2FzhVAAAAAE"
                                "lFTkSuQmCC")}};
}

} // namespace

std::vector<Target> backgroundTargets()
{
    return {{"background-image", runBackgroundImage, backgroundSeeds, backgroundRegressions},
            {"canvas-background", runCanvasBackground, canvasBackgroundSeeds, canvasBackgroundRegressions}};
}

} // namespace fuzz
