/*
 * Converts thumbnails and histograms to and from their payloads, each led by the video input key.
 * Images travel as JPEG behind a byte count, histograms as two raw blocks whose absence is shown
 * by the payload ending after the key.
 */
#include "processor_comms/VideoPackets.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QBuffer>
#include <QByteArray>

bool VideoThumbnailPacket::read(InStream &in)
{
    quint32 length = 0;
    in >> key >> length;
    // The announced length is checked before it is used to allocate the buffer.
    in.checkCount(length, 1);
    QByteArray jpeg(int(length), Qt::Uninitialized);
    if (length)
        in.readRaw(jpeg.data(), length);
    image = length ? QImage::fromData(jpeg, "JPG") : QImage();
    return true;
}

bool VideoThumbnailPacket::write(OutStream &out) const
{
    QByteArray jpeg;
    if (!image.isNull()) {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        const QImage source = image.depth() == 32 ? image : image.convertToFormat(QImage::Format_RGB32);
        // A failed save may leave partial bytes; clearing them sends length 0, which the reader
        // turns into a null image.
        if (!source.save(&buffer, "JPG"))
            jpeg.clear();
    }
    out << key << quint32(jpeg.size());
    out.writeRaw(jpeg.constData(), uint32_t(jpeg.size()));
    return true;
}

bool HistogramDataPacket::read(InStream &in)
{
    in >> key;
    histogram = std::make_shared<HistogramData>();
    if (in.bytesLeft() == 0)
        return true;
    in.checkCount(HistogramData::Size, 1);
    in.readRaw(reinterpret_cast<char *>(histogram->bins()), HistogramData::BinBytes);
    in.readRaw(reinterpret_cast<char *>(histogram->trailer()), HistogramData::TrailerBytes);
    return true;
}

bool HistogramDataPacket::write(OutStream &out) const
{
    out << key;
    if (!histogram)
        return true;
    // The blocks are copied as they lie in memory, bins first, so the reader must use the same
    // order and layout.
    out.writeRaw(reinterpret_cast<const char *>(histogram->bins()), HistogramData::BinBytes);
    out.writeRaw(reinterpret_cast<const char *>(histogram->trailer()), HistogramData::TrailerBytes);
    return true;
}
