/*
 * Picks an icon for a kind of entry or for a given file from pictures loaded once in the
 * constructor. Both overloads leave what they do not match to QFileIconProvider.
 */
#include "widgets/file_browser/ZentavoFileIconProvider.h"

#include "zentavo_objects/FileType.h"
#include "zentavo_objects/IconFiles.h"

#include <QFileInfo>

ZentavoFileIconProvider::ZentavoFileIconProvider()
    : firmwareIcon(iconFromFiles({QStringLiteral(":/file_icons/firmware_file_32x32.png")})),
      fixturePackIcon(iconFromFiles({QStringLiteral(":/file_icons/fixture_pack_file_32x32.png")})),
      folderIcon(iconFromFiles({QStringLiteral(":/file_icons/folder_closed_32x32.png")})),
      projectIcon(iconFromFiles({QStringLiteral(":/file_icons/project_file_32x32.png")})),
      driveIcon(iconFromFiles({QStringLiteral(":/file_icons/usb_drive_32x32.png")}))
{ }

ZentavoFileIconProvider::~ZentavoFileIconProvider() = default;

QIcon ZentavoFileIconProvider::icon(IconType type) const
{
    switch (type) {
    case Drive:
        return driveIcon;
    case Folder:
        return folderIcon;
    default:
        return QFileIconProvider::icon(type);
    }
}

QIcon ZentavoFileIconProvider::icon(const QFileInfo &info) const
{
    // A root is a folder too, so it must be tested first or it would get the folder picture.
    if (info.isRoot())
        return driveIcon;
    // Tested before the suffix, so a folder named "Show.zvb" keeps the folder picture.
    if (info.isDir())
        return folderIcon;
    // The suffix is the part after the last dot: "a.b.zvb" gives "zvb".
    const QString suffix = info.suffix();
    if (suffix == fileTypeExtension(FileType::Project))
        return projectIcon;
    if (suffix == fileTypeExtension(FileType::ProcessorFirmware))
        return firmwareIcon;
    if (suffix == fileTypeExtension(FileType::FixturePack) ||
        suffix == fileTypeExtension(FileType::CompressedFixturePack))
        return fixturePackIcon;
    return QFileIconProvider::icon(info);
}
