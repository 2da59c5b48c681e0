// The SID of the Nerin panel processor: the adjustment image from the Eco buffer, still images
// prepared from encoded image bytes into the Non Eco buffer, and the mode switches between them.

#include "video_engine/NerinPanelProcessor.h"

#include "hardware/WholePages.h"
#include "mirel/MirelVideoInterface.h"
#include "os/threads/Clock.h"
#include "vortan_core/Log.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

// The working format of an image before it is scaled or framed: premultiplied alpha when alpha is
// kept, 16 bits per colour for the deep formats, else 8.
void normaliseImageFormat(QImage &image, bool alpha)
{
    QImage::Format target = QImage::Format_RGB32;
    // Alpha goes before depth: a 16-bit image whose alpha is kept becomes 8-bit, which loses
    // nothing in the end because showStillImage finishes such images as ARGB32. Premultiplied
    // colour keeps smooth scaling from bleeding the colour of transparent pixels into visible
    // edges.
    if (alpha && image.hasAlphaChannel()) {
        target = QImage::Format_ARGB32_Premultiplied;
    } else {
        // Sources with more than 8 bits per colour stay at 16 through scaling and framing, so the
        // final RGB30 image still has real values in its two low bits.
        switch (image.format()) {
        case QImage::Format_BGR30:
        case QImage::Format_A2BGR30_Premultiplied:
        case QImage::Format_RGB30:
        case QImage::Format_A2RGB30_Premultiplied:
        case QImage::Format_RGBX64:
        case QImage::Format_RGBA64:
        case QImage::Format_RGBA64_Premultiplied:
        case QImage::Format_Grayscale16:
            target = QImage::Format_RGBX64;
            break;
        default:
            break;
        }
    }
    if (image.format() != target)
        image = image.convertToFormat(target);
}

// Decodes encoded image bytes; a null image for undecodable data or an image larger than the
// bound on either side, which is refused from its encoded size before anything is decoded (a
// format that cannot tell its size up front is checked once decoded).
QImage decodeStill(const QByteArray &data)
{
    if (data.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A size that is not known yet is -1 x -1 and passes this test, which is why it runs again on
    // the decoded image.
    const auto refused = [](const QSize &size) {
        if (size.width() <= NerinPanelProcessor::EncodedStillMaxSide &&
            size.height() <= NerinPanelProcessor::EncodedStillMaxSide)
            return false;
        logMessage(LogPriorities::Error, "NerinPanelProcessor: still image of %d x %d refused (more than %d on a side)",
                   size.width(), size.height(), NerinPanelProcessor::EncodedStillMaxSide);
        return true;
    };
    if (refused(reader.size()))
        return QImage();
    QImage image = reader.read();
    return refused(image.size()) ? QImage() : image;
}

} // namespace

void packRgb30ForSid(quint32 *pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // Full red, 0x3FF00000, has 3 as its low bits and 0xFF as its high bits, so it becomes
        // 0x30FF0000. Running this twice over the same pixels would scramble them.
        const quint32 word = qFromLittleEndian(pixels[i]);
        const quint32 red = word >> 20 & 0x3FF;
        const quint32 green = word >> 10 & 0x3FF;
        const quint32 blue = word & 0x3FF;
        const quint32 packed =
            (red & 3) << 28 | (green & 3) << 26 | (blue & 3) << 24 | (red >> 2) << 16 | (green >> 2) << 8 | (blue >> 2);
        pixels[i] = qToLittleEndian(packed);
    }
}

void NerinPanelProcessor::transferMirelImage()
{
    // Only mode 1 shows the adjustment image; in the other modes the SID belongs to the still
    // image or to none, and a transfer here would overwrite its buffer.
    if (sidMode.load() != 1)
        return;
    const uchar *header = mirelImage();
    if (!header || !sidOpen)
        return;
    const quint32 width = qFromLittleEndian<quint16>(header);
    const quint32 height = qFromLittleEndian<quint16>(header + 2);
    // The image has one byte per pixel after its header. Two 16-bit sizes plus the header cannot
    // overflow 32 bits, and the limit to the buffer size keeps a header with oversized dimensions
    // from reading past the Eco buffer.
    const quint32 bytes = std::min(Hardware::wholePages(AdjustmentHeaderBytes + width * height), ecoBuffer.size());
    const quint32 address = Hardware::FpgaNetwork::sidBufferAddress(sidController);
    {
        // The engine thread may be clearing the image or changing its regions meanwhile.
        const auto image = MirelVideoInterface::instance().lockImage();
        ecoBuffer.writeToDevice(bytes, 0, SidDeviceBase + address);
    }
    Hardware::FpgaNetwork::sidBufferDone(sidController);
}

void NerinPanelProcessor::writeSidMode(quint32 mode)
{
    // The requested mode is recorded even when the SID is closed, since transferMirelImage and
    // waitForModeSwitch go by this value and not by what was written to the register.
    sidMode.store(mode);
    if (sidOpen)
        Hardware::FpgaNetwork::setSidMode(sidController, mode);
}

void NerinPanelProcessor::setMirelMode(bool on)
{
    // The order matters in both directions. Switching on withdraws the still image first, because
    // that withdrawal itself writes mode 0 and would undo a mode 1 written earlier. Switching off
    // writes 0 first, so that the still image's mode 2 or 3 is the last one set.
    if (on) {
        if (storedFrameActive)
            setStillImageActive(false);
        writeSidMode(1);
    } else {
        writeSidMode(0);
        if (storedFrameActive)
            setStillImageActive(true);
    }
}

bool NerinPanelProcessor::setImageRequest(quint32 bits, bool on)
{
    // A mask counts as on only when all its bits are set; an empty mask counts as on only while
    // nothing is requested. The result tells the caller whether anything changed, so a repeated
    // request costs no new transfer.
    const bool current = (imageRequests & bits) == bits && (bits != 0 || imageRequests == 0);
    if (current == on)
        return false;
    if (on)
        imageRequests |= bits;
    else
        imageRequests &= ~bits;
    return true;
}

void NerinPanelProcessor::requestStillImage(bool on)
{
    if (setImageRequest(StillRequest, on))
        refreshStillImage();
}

void NerinPanelProcessor::setStillImageActive(bool active)
{
    // Without a prepared image the request is treated as off, which keeps refreshStillImage from
    // sending a header of 0 x 0.
    requestStillImage(active && !stillImage.isNull());
}

void NerinPanelProcessor::refreshStillImage()
{
    if (imageRequests == 0) {
        writeSidMode(0);
        waitForModeSwitch();
        return;
    }
    if (!stillImageHeader)
        return;
    const QImage image = stillImage;
    const quint32 width = quint32(image.width());
    const quint32 height = quint32(image.height());
    qToLittleEndian<quint16>(quint16(width), stillImageHeader);
    qToLittleEndian<quint16>(quint16(height), stillImageHeader + 2);
    const quint32 mode = stillImageAlpha ? 3 : 2;
    // The product is taken in 64 bits before it is limited. The largest still, 4096 x 2160 at 4
    // bytes, fills the pixel area exactly.
    const quint32 pixelBytes = quint32(std::min<quint64>(quint64(width) * height * 4, StillPixelBytes));
    uchar *pixels = stillImageHeader + StillHeaderBytes;
    const quint32 rowBytes = width * 4;
    quint32 copied = 0;
    // Rows are laid end to end whatever the image's own line stride, and the last one is cut if
    // the area runs out. Reading through constScanLine avoids a deep copy of the shared image.
    for (quint32 y = 0; y < height && copied < pixelBytes; ++y) {
        const quint32 part = std::min(rowBytes, pixelBytes - copied);
        std::memcpy(pixels + copied, image.constScanLine(int(y)), part);
        copied += part;
    }
    // The repacking is done in the buffer, not in stillImage, so a later refresh starts again from
    // plain RGB30. Mode 3 sends its ARGB32 pixels as they are.
    if (mode == 2)
        packRgb30ForSid(reinterpret_cast<quint32 *>(pixels), pixelBytes / 4);
    // Storing the mode first makes later adjustment transfers return early. The register follows
    // in transferStillImage, once the pixels have been sent.
    sidMode.store(mode);
    transferStillImage(pixelBytes);
}

void NerinPanelProcessor::transferStillImage(quint32 pixelBytes)
{
    if (!sidOpen)
        return;
    // The address is asked for anew on each transfer. Pixels go first, then the mode, then the
    // buffer is reported done; setting the mode earlier could show the old contents in the new
    // pixel format.
    const quint32 address = Hardware::FpgaNetwork::sidBufferAddress(sidController);
    const quint32 bytes = std::min(Hardware::wholePages(pixelBytes + StillHeaderBytes), nonEcoBuffer.size());
    nonEcoBuffer.writeToDevice(bytes, 0, SidDeviceBase + address);
    Hardware::FpgaNetwork::setSidMode(sidController, sidMode.load());
    Hardware::FpgaNetwork::sidBufferDone(sidController);
    waitForModeSwitch();
}

void NerinPanelProcessor::waitForModeSwitch()
{
    if (!sidOpen)
        return;
    const quint32 wanted = sidMode.load();
    const auto began = std::chrono::steady_clock::now();
    const qint64 start = qint64(elapsedMs());
    // The wait is bounded: after more than 43 ms it gives up and the engine thread carries on with
    // the mode still requested. The time spent is added to the totals in either case.
    while (Hardware::FpgaNetwork::sidMode(sidController) != wanted) {
        if (qint64(elapsedMs()) - start > SidModeWaitMs) {
            debugPrintf("Timed out waiting for SID to switch mode\n");
            break;
        }
        std::this_thread::yield();
    }
    waits.sidMode += std::chrono::steady_clock::now() - began;
}

void NerinPanelProcessor::showStillImage(const QByteArray &data, const QSize &requested, quint32 scaleMode,
                                         quint8 alpha)
{
    stillImage = decodeStill(data);
    stillImageAlpha = alpha != 0;
    // An undecodable or refused image also drops the request, so the previous still does not stay
    // on the output.
    if (stillImage.isNull()) {
        setImageRequest(StillRequest, false);
        refreshStillImage();
        return;
    }
    // The Non Eco buffer holds 4096 x 2160 pixels: a larger target would cut the pixels while the
    // header kept the larger size.
    const QSize size(std::clamp(requested.width(), 1, StillMaxWidth),
                     std::clamp(requested.height(), 1, StillMaxHeight));
    if (scaleMode > 3) {
        logMessage(LogPriorities::Error, "NerinPanelProcessor: unknown still image scale mode %u, shown 1:1",
                   scaleMode);
        scaleMode = 0;
    }
    if (stillImage.size() != size) {
        if (scaleMode == 0) {
            // At 1:1 the top left corner is kept. The copy has the full target size even if the
            // source is smaller along one side, the rest being zero, so the framing below is then
            // skipped.
            if (stillImage.width() > size.width() || stillImage.height() > size.height())
                stillImage = stillImage.copy(0, 0, size.width(), size.height());
            normaliseImageFormat(stillImage, stillImageAlpha);
        } else {
            normaliseImageFormat(stillImage, stillImageAlpha);
            // For a 2000 x 1000 source and a 1000 x 1000 target, mode 1 gives 1000 x 500, framed
            // at (0, 250); mode 2 gives 2000 x 1000, drawn at (-500, 0) so both sides are cut
            // equally; mode 3 stretches to the target.
            const Qt::AspectRatioMode aspect = scaleMode == 1 ? Qt::KeepAspectRatio
                : scaleMode == 2                              ? Qt::KeepAspectRatioByExpanding
                                                              : Qt::IgnoreAspectRatio;
            stillImage = stillImage.scaled(size, aspect, Qt::SmoothTransformation);
        }
        if (stillImage.size() != size) {
            QImage framed(size, stillImage.format());
            framed.fill(Qt::transparent);
            QPainter painter(&framed);
            const QPoint at = scaleMode == 0
                ? QPoint(0, 0)
                : QPoint((size.width() - stillImage.width()) / 2, (size.height() - stillImage.height()) / 2);
            // Source mode copies alpha along with colour instead of blending with the transparent
            // background.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(at, stillImage);
            painter.end();
            stillImage = framed;
        }
    }
    // This must agree with refreshStillImage, which picks mode 3 or 2 from the same flag and
    // repacks only RGB30.
    const QImage::Format final = stillImageAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB30;
    if (stillImage.format() != final)
        stillImage = stillImage.convertToFormat(final);
    // The refresh is unconditional, unlike in requestStillImage: a new image shown while the
    // request is already on changes no bit but still has to be sent.
    setImageRequest(StillRequest, storedFrameActive != 0);
    refreshStillImage();
}
