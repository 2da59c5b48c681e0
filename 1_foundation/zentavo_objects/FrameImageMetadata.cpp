/*
 * Turns a frame's description into stream form and back, and derives the names it is shown and
 * saved under. Reading follows the stream's field order and lets the stream version decide which
 * fields are present, while writing always emits one layout with every current field. Streams that
 * carry no bit depth flag get it by loading the image which the record's legacy data names; that
 * path is first confined to the project folder passed in through the stream context.
 */
#include "zentavo_objects/FrameImageMetadata.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/ValueStreams.h"

#include "vortan_core/Log.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace {

// These numbers are stored in streams and must equal the order of the alternatives in
// FrameImageMetadata::Name, because writeName stores name.index(). Reordering either side would
// make existing records decode as another kind of name.
enum NameAlternative : quint32 { UserName = 0, CaptureNumber = 1, CustomTestPattern = 2 };

void readName(InStream &in, FrameImageMetadata::Name &name)
{
    in.beginType(Archive::TypeCode::VariantBlock);
    quint32 alternative = 0;
    in >> alternative;
    if (alternative == UserName) {
        QString text;
        in >> text;
        name = text;
    } else if (alternative == CaptureNumber) {
        quint32 number = 0;
        in >> number;
        name = number;
    } else if (alternative == CustomTestPattern) {
        name = std::monostate();
    }
    in.endType(Archive::TypeCode::VariantBlock);
}

void writeName(OutStream &out, const FrameImageMetadata::Name &name)
{
    // The index alone tells readName which payload follows; for the custom test pattern neither
    // branch below applies, and the block holds just the index 2.
    out.beginType(Archive::TypeCode::VariantBlock, true);
    out << quint32(name.index());
    if (const QString *text = std::get_if<QString>(&name))
        out << *text;
    else if (const quint32 *number = std::get_if<quint32>(&name))
        out << *number;
    out.endType(Archive::TypeCode::VariantBlock);
}

// The image file that old records name, when it is a regular file inside the project's folder;
// an empty string otherwise (logged). A project file must not make the unit open files or devices
// elsewhere.
QString confinedImagePath(const QByteArray &legacyData, const QString &projectFolder)
{
    // Without a zero byte indexOf gives -1 and the whole array is taken as the path.
    const int end = legacyData.indexOf('\0');
    const QString stored = QFile::decodeName(end < 0 ? legacyData : legacyData.left(end));
    if (stored.isEmpty())
        return QString();
    const QString folder = projectFolder.isEmpty() ? QString() : QFileInfo(projectFolder).canonicalFilePath();
    if (folder.isEmpty()) {
        logMessage(LogPriorities::Warning, "A frame names its image file, but the project has no folder; ignored");
        return QString();
    }
    // absoluteFilePath joins a relative path to the folder but returns an absolute one unchanged,
    // so the test below has to judge both kinds.
    const QFileInfo file(QDir(folder).absoluteFilePath(stored));
    const QString canonical = file.canonicalFilePath();
    // The canonical path has links and ".." resolved and is empty for a missing file. The added
    // slash keeps sibling folders out: with the folder /p/show, the stored ../show2/a.png becomes
    // /p/show2/a.png, which starts with /p/show but not with /p/show/.
    if (canonical.isEmpty() || !canonical.startsWith(folder + QLatin1Char('/')) || !QFileInfo(canonical).isFile()) {
        logMessage(LogPriorities::Warning, "A frame's image file is not a file inside the project folder; ignored: %s",
                   qPrintable(stored));
        return QString();
    }
    return canonical;
}

} // namespace

bool isHighBitDepthFormat(int imageFormat)
{
    // Relies on QImage numbering the formats of each range without gaps. Format 0, the invalid
    // format of an image that failed to load, gives false.
    return (imageFormat >= QImage::Format_BGR30 && imageFormat <= QImage::Format_A2RGB30_Premultiplied) ||
        (imageFormat >= QImage::Format_RGBX64 && imageFormat <= QImage::Format_RGBA64_Premultiplied);
}

QString frameDisplayName(const FrameImageMetadata::Name &name)
{
    if (const QString *text = std::get_if<QString>(&name))
        return *text;
    if (const quint32 *number = std::get_if<quint32>(&name))
        return QCoreApplication::translate("FrameImageMetadata", "Capture %1").arg(*number);
    return QCoreApplication::translate("FrameImageMetadata", "Custom Test Pattern");
}

QString frameFileBaseName(const FrameImageMetadata &metadata)
{
    // Control characters (a zero one would cut the path short where the file is opened) go.
    // (A character loop: a regular expression matches nothing in a name that is not valid UTF-16.)
    const QString shown = frameDisplayName(metadata.name);
    QString name;
    name.reserve(shown.size());
    for (const QChar c : shown) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            name.append(c);
    }
    // Drops everything up to the last slash and from the last dot on: "a/shot.v2.png" gives
    // "shot.v2". The result can be empty, as for ".png".
    return QFileInfo(name).completeBaseName();
}

void FrameImageMetadata::read(InStream &in)
{
    const uint16_t version = in.version();
    readName(in, name);
    if (version >= FirstVersionWithImageFormat)
        in >> imageFormat;
    else
        imageFormat = QByteArray();
    if (version <= LastVersionWithLegacyImage) {
        QByteArray data;
        in >> data;
        legacyImageData = data;
    }
    in >> imageSize >> imageFlag;
    if (version >= FirstVersionWithHighBitDepthFlag) {
        in >> highBitDepth;
    } else {
        // The dereference holds because a stream without the flag is older than 433, hence also at
        // most 441, so legacyImageData was filled above.
        const QString path = confinedImagePath(*legacyImageData, in.context(ProjectFolderStreamContext).toString());
        highBitDepth = !path.isEmpty() && isHighBitDepthFormat(QImage(path).format());
    }
    // Streams up to 434 end here, and the remaining members keep the values they had, which in a
    // new object are the defaults. Version 435 has the format settings but not yet the colour
    // targets.
    if (version <= LastVersionWithoutFormatSettings)
        return;
    if (version >= FirstVersionWithColourTargets)
        readValueBlock(in, colourTargets);
    quint8 storedFormat = 0;
    in >> storedFormat >> formatFlag >> scalingMode >> pqMaxCllOverride >> pqMaxCll;
    format = storedFormat;
    readValueBlock(in, nativeColourTargets);
    if (version >= FirstVersionWithLastFlag)
        in >> nativeFlag;
}

void FrameImageMetadata::write(OutStream &out) const
{
    writeName(out, name);
    // The order must mirror read. legacyImageData is left out, as read expects it only up to
    // version 441.
    out << imageFormat << imageSize << imageFlag << highBitDepth;
    writeValueBlock(out, colourTargets);
    // One byte is stored, so format has to stay within 0 to 255; 257 would come back as 1.
    out << quint8(format) << formatFlag << scalingMode << pqMaxCllOverride << pqMaxCll;
    writeValueBlock(out, nativeColourTargets);
    out << nativeFlag;
}

std::unique_ptr<Archive::ObjectBase> FrameImageMetadata::clone() const
{
    return copyWithoutId(*this);
}
