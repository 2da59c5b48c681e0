/*
 * Turns imported picture files into frames ready to store, and stored frames back into files on
 * disk. On import, the file's content is compressed and paired with metadata taken from the
 * content and the decoded picture. On export, a caller can build a name from the numbering and
 * extension helpers, then hand it with the image data to the writer, which checks the name again
 * itself. The functions share no changing state, and failures come back as return values.
 */
#include "models/FrameTransfer.h"

#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/StoredFrameImage.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

namespace FrameTransfer {

namespace {

// The first frame's id is assigned by the command.
constexpr quint32 UnassignedId = 0xFFFFFFFF;
// HdrFormat 2: SDR.
constexpr quint32 SdrFormat = 2;
// Vortan::ScaleMode 0: one to one.
constexpr quint8 OneToOneScaling = 0;

} // namespace

std::optional<FrameImage> createFrameImage(const QFileInfo &file, const QByteArray &content, const QImage &image)
{
    // Compressing comes first, so content that fails leaves before either half of the frame is
    // made.
    std::optional<QByteArray> bytes = compressFrameImage(content);
    if (!bytes)
        return std::nullopt;

    auto data = std::make_unique<FrameImageData>();
    // Both halves carry the same placeholder id until the command assigns the real one.
    data->setId(UnassignedId);
    data->originalSize = qint32(content.size());
    data->compressedImageData = std::move(*bytes);

    auto metadata = std::make_unique<FrameImageMetadata>();
    metadata->setId(UnassignedId);
    metadata->name = file.fileName();
    metadata->imageFormat = imageFormatOfData(content);
    metadata->imageSize = image.size();
    metadata->imageFlag = image.hasAlphaChannel();
    metadata->highBitDepth = isHighBitDepthFormat(image.format());
    metadata->colourTargets = Spectrel::Targets();
    metadata->nativeColourTargets = Spectrel::Targets();
    metadata->scalingMode = OneToOneScaling;
    metadata->formatFlag = image.hasAlphaChannel();
    metadata->format = SdrFormat;
    metadata->pqMaxCllOverride = false;
    metadata->pqMaxCll = 1000;
    metadata->nativeFlag = true;
    return FrameImage(std::move(metadata), std::move(data));
}

QString numberedFrameBaseName(quint32 n, const QString &base, quint32 capacity)
{
    const int digits = QString::number(capacity).size();
    // The width is a minimum, so a number above the capacity keeps all its digits: 100 with
    // capacity 12 gives "100-". The base is filled in last, so a "%1" inside it stays as text.
    return QStringLiteral("%1-%2").arg(n, digits, 10, QLatin1Char('0')).arg(base);
}

QString appendExtension(const QString &name, const QString &extension)
{
    return name + QLatin1Char('.') + extension;
}

bool isSafeExtension(const QString &extension)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9]{1,8}$"));
    return pattern.match(extension).hasMatch();
}

QString frameFileExtension(const QByteArray &storedFormat, const QByteArray &imageBytes)
{
    // Cuts zero padding: "png" followed by zero bytes gives "png". A leading zero byte gives an
    // empty string, which fails the check and leads to detection.
    const int end = storedFormat.indexOf('\0');
    const QString stored = QString::fromLatin1(end < 0 ? storedFormat : storedFormat.left(end));
    if (isSafeExtension(stored))
        return stored;
    const QString detected = QString::fromLatin1(imageFormatOfData(imageBytes));
    return isSafeExtension(detected) ? detected : QString();
}

std::optional<ExportError> writeFrameFile(const QString &folder, const ExportItem &item)
{
    const QString &name = item.fileName;
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String("..") || name.contains(QLatin1Char('\0')))
        return ExportError{name, QCoreApplication::translate("FrameStoreModel", "Not a valid file name")};
    // An object of another type and bytes that do not unpack end in the same error.
    const auto *data = item.data.as<FrameImageData>();
    const std::optional<QByteArray> bytes = data ? data->uncompressedImage() : std::nullopt;
    if (!bytes)
        return ExportError{name, QCoreApplication::translate("FrameStoreModel", "The stored image is damaged")};
    QSaveFile file(folder + QLatin1Char('/') + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(*bytes);
    // One check covers both a failed open and a failed write, since the write is skipped when the
    // open fails.
    if (file.error() != QFileDevice::NoError) {
        // The text is copied before cancelling, so that it describes the original failure.
        const QString error = file.errorString();
        file.cancelWriting();
        return ExportError{name, error};
    }
    // Only the commit puts the file under its final name, replacing an existing file of that name.
    if (!file.commit())
        return ExportError{name, file.errorString()};
    return std::nullopt;
}

} // namespace FrameTransfer
