/*
 * Builds icons from the image files that exist, pairing each with its "@2x" neighbour.
 */
#include "zentavo_objects/IconFiles.h"

#include <QFileInfo>

QString hiDpiFilePath(const QString &path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // Cuts the suffix and its dot: "icons/save.png" has 14 characters, and 14 - 3 - 1 = 10 leaves
    // "icons/save".
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return suffix.isEmpty() ? base + QLatin1String("@2x") : base + QLatin1String("@2x.") + suffix;
}

QIcon iconFromFiles(const QStringList &paths)
{
    QIcon icon;
    for (const QString &path : paths) {
        if (!QFileInfo::exists(path))
            continue;
        icon.addFile(path);
        const QString hiDpi = hiDpiFilePath(path);
        if (hiDpi != path && QFileInfo::exists(hiDpi))
            icon.addFile(hiDpi);
    }
    return icon;
}
