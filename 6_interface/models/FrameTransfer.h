#pragma once
// The pieces of the frame store's import and export: one image file made into a frame to store,
// the numbered names of exported files and the writing of one exported file. Any thread (the
// import makes its frames on a worker).

#include "commands/FrameStoreCommands.h"

#include "archive/ObjectHandle.h"

#include <QFileInfo>
#include <QImage>
#include <QString>

#include <optional>
#include <utility>

class FrameImageData;
class FrameImageMetadata;

namespace FrameTransfer {

// An exported file: its name (without folder) and the committed image data it gets.
struct ExportItem
{
    QString fileName;
    Archive::ConstObjectPtr data;
};
// A file that could not be written: its name and the error text.
using ExportError = std::pair<QString, QString>;

// The frame for an image file: its content compressed, the format detected in the content and the
// decoded image's size, alpha channel and bit depth, with the display settings of a new frame.
// Nothing when the content does not compress.
std::optional<FrameImage> createFrameImage(const QFileInfo &file, const QByteArray &content, const QImage &image);

// n padded with zeros to as many digits as capacity has, "-", base: (1, "logo", 12) gives
// "01-logo".
QString numberedFrameBaseName(quint32 n, const QString &base, quint32 capacity);
// name + "." + extension.
QString appendExtension(const QString &name, const QString &extension);

// The extension an exported frame gets: the stored format up to its first zero byte when it is 1
// to 8 of a-z and 0-9, else the format detected in the image bytes when that is; empty when
// neither is (the frame is then not exported). The stored format comes from the project file and
// must not be able to name a path.
QString frameFileExtension(const QByteArray &storedFormat, const QByteArray &imageBytes);
bool isSafeExtension(const QString &extension);

// Writes the frame's image bytes to folder/fileName through a QSaveFile, so a failed write leaves
// no partial file; the error when it failed. A file name that is not a plain name in the folder is
// refused without writing.
std::optional<ExportError> writeFrameFile(const QString &folder, const ExportItem &item);

} // namespace FrameTransfer
