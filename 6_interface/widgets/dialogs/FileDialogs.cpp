/*
 * Sends file questions along one path: read what was remembered under a settings key, open the
 * native or the built-in chooser there, and write the key back once something was chosen. The
 * choosers for fixed file kinds only supply a caption, filter and key to the general ones. Saving
 * adds further steps whose order matters, since the name must be cleaned and given its extension
 * before anyone asks whether it exists. No function here writes or deletes the target; the caller
 * receives a path and does that itself.
 */
#include "widgets/dialogs/FileDialogs.h"

#include "os/files/FileSystem.h"
#include "os/mounts/DiskNotification.h"
#include "os/mounts/MountGuard.h"
#include "widgets/dialogs/ZentavoMessageBox.h"
#include "widgets/file_browser/FileBrowserDialog.h"
#include "widgets/file_browser/FileBrowserPaths.h"
#include "zentavo_objects/FileType.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>

#include <unistd.h>

namespace FileDialogs {

// The choosers read this on each call. The six-argument getSaveFileName ignores it and uses
// QFileDialog in either case.
bool useNativeFileDialogs = false;

QString lastPath(const QString &settingsKey)
{
    if (settingsKey.isEmpty())
        return QString();
    return QSettings().value(settingsKey, QString()).toString();
}

QStringList nameFiltersFromFilter(const QString &filter)
{
    return FileBrowserPaths::nameFiltersFromFilter(filter);
}

QString imageFilter()
{
    // The patterns stay outside tr(), so a translation can change the label but not which files
    // match.
    return QObject::tr("Images ") + QStringLiteral("(*.bmp *.gif *.jpg *.jpeg *.png *.tif *.tiff)");
}

namespace {

// An empty key remembers nothing.
void remember(const QString &settingsKey, const QString &path)
{
    if (!settingsKey.isEmpty())
        QSettings().setValue(settingsKey, path);
}

// The native dialogs take the filter text as it is, while the built-in browser wants a list of
// patterns; an empty filter becomes an empty list.
QStringList browserPatterns(const QString &filter)
{
    return filter.isEmpty() ? QStringList() : nameFiltersFromFilter(filter);
}

} // namespace

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &filter, const QString &settingsKey,
                        MountGuardHold *guard)
{
    const QString start = lastPath(settingsKey);
    const QString result = useNativeFileDialogs
        ? QFileDialog::getOpenFileName(parent, caption, start, filter)
        : FileBrowserDialog::getOpenFileName(parent, caption, start, browserPatterns(filter), guard);
    // Cancelling yields a null string, and the key then keeps its earlier path.
    if (!result.isNull())
        remember(settingsKey, result);
    return result;
}

QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &filter, const QString &settingsKey,
                             MountGuardHold *guard)
{
    const QString start = lastPath(settingsKey);
    const QStringList result = useNativeFileDialogs
        ? QFileDialog::getOpenFileNames(parent, caption, start, filter)
        : FileBrowserDialog::getOpenFileNames(parent, caption, start, browserPatterns(filter), guard);
    // One key holds one path, so the first file stands for the whole selection: choosing /a/1.png
    // and /a/2.png remembers /a/1.png.
    if (!result.isEmpty())
        remember(settingsKey, result.first());
    return result;
}

QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &settingsKey, MountGuardHold *guard)
{
    const QString start = lastPath(settingsKey);
    const QString result = useNativeFileDialogs
        ? QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly)
        : FileBrowserDialog::getExistingDirectory(parent, caption, start, guard);
    // The folder itself is remembered, not its parent, so the next call starts inside it.
    if (!result.isNull())
        remember(settingsKey, result);
    return result;
}

// The permissions of the file itself play no part: a read-only file in a writable folder counts as
// replaceable, because renaming changes the folder and not the file. Creating an entry needs both
// write and search permission there, hence the two flags.
bool canReplaceFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return false;
    // The new file is written beside the old one and renamed over it, so the folder must take
    // new entries; access() also sees a folder on a read-only mount.
    return ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK | X_OK) == 0;
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &typeName, const QString &extension,
                        const QString &defaultName, const QString &settingsKey, MountGuardHold *guard,
                        SaveStatus *status)
{
    // Each return below goes through this helper, so the status and the returned text cannot get
    // out of step.
    const auto finish = [status](SaveStatus value, const QString &result) {
        if (status)
            *status = value;
        return result;
    };
    const QString remembered = lastPath(settingsKey);
    QString start;
    // With "/media/a/old.x" remembered and "new.x" proposed, the dialog starts at
    // "/media/a/new.x". A remembered folder is used directly, but one that no longer exists is not
    // seen as a folder, so its parent is taken instead.
    if (!defaultName.isEmpty() && !remembered.isEmpty()) {
        const QFileInfo rememberedInfo(remembered);
        const QString folder = rememberedInfo.isDir() ? remembered : rememberedInfo.absolutePath();
        start = QDir(folder).filePath(defaultName);
    } else if (!defaultName.isEmpty()) {
        start = defaultName;
    } else {
        start = remembered;
    }

    QString result;
    // The native dialog's own overwrite question is switched off because the name may still change
    // below; the question is asked later about the final path.
    if (useNativeFileDialogs)
        result =
            QFileDialog::getSaveFileName(parent, caption, start, QStringLiteral("%1 (*.%2)").arg(typeName, extension),
                                         nullptr, QFileDialog::DontConfirmOverwrite);
    else
        result =
            FileBrowserDialog::getSaveFileName(parent, caption, start, {QStringLiteral("*.%1").arg(extension)}, guard);
    if (result.isNull())
        return finish(Cancelled, QString());

    // Without a slash lastIndexOf() gives -1, and adding 1 makes mid() start at 0 and keep the
    // whole text.
    const QString typed = result.mid(result.lastIndexOf(QLatin1Char('/')) + 1);
    QString cleaned = typed;
    sanitiseFileName(cleaned);
    // A name that cleans to nothing, "." or ".." names no file of the folder.
    if (!isPlainFileName(cleaned))
        return finish(Cancelled, QString());
    // The path is rebuilt only when cleaning changed the name; otherwise it stays exactly as the
    // chooser returned it.
    if (cleaned != typed)
        result = QDir(QFileInfo(result).absolutePath()).absoluteFilePath(cleaned);
    // The comparison is case-sensitive and looks only behind the last point. For the extension
    // "png", "plan.PNG" becomes "plan.PNG.png" and "plan.v2" becomes "plan.v2.png".
    if (QFileInfo(cleaned).suffix() != extension)
        result += QLatin1Char('.') + extension;
    // The path is stored before the overwrite question, so a user who declines still finds the
    // dialog at this place next time.
    remember(settingsKey, result);

    const QFileInfo target(result);
    // exists() follows links and is false for a link whose target is gone. The second test catches
    // such a link, so it is confirmed like any existing file.
    if (!target.exists() && !target.isSymLink())
        return finish(Accepted, result);
    if (confirmOverwrite(parent, result, false) != Overwrite)
        return finish(OverwriteDeclined, QString());
    // A folder of the chosen name also gets this far, since exists() is true for it, and is turned
    // away here.
    if (!canReplaceFile(result)) {
        ZentavoMessageBox::critical(parent, QObject::tr("Error"), QObject::tr("Failed to remove %1").arg(result));
        return finish(RemoveFailed, QString());
    }
    return finish(Accepted, result);
}

OverwriteChoice confirmOverwrite(QWidget *parent, const QString &path, bool allowSkip)
{
    ZentavoMessageBox box(parent);
    box.setWindowTitle(QObject::tr("Overwrite Confirmation"));
    box.setText(QObject::tr("%1 already exists.").arg(path));
    box.setInformativeText(QObject::tr("Do you want to overwrite it?"));
    QPushButton *overwrite = box.addStandardButton(QDialogButtonBox::Ok);
    overwrite->setText(QObject::tr("Overwrite"));
    QPushButton *skip = allowSkip ? box.addButton(QObject::tr("Skip"), QDialogButtonBox::NoRole) : nullptr;
    box.addStandardButton(QDialogButtonBox::Cancel);
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    // The null checks matter: skip is null when skipping is not allowed, so a null clicked button
    // would otherwise compare equal to it and return Skip. As written, closing without a button
    // falls through to Cancel.
    if (clicked && clicked == overwrite)
        return Overwrite;
    if (clicked && clicked == skip)
        return Skip;
    return Cancel;
}

// The key comes from the caller here, unlike in the fixed choosers below, so different project
// dialogs can each remember a path of their own.
QString getOpenProjectFileName(QWidget *parent, const QString &caption, const QString &settingsKey,
                               MountGuardHold *guard)
{
    return getOpenFileName(parent, caption, QStringLiteral("*.%1").arg(fileTypeExtension(FileType::Project)),
                           settingsKey, guard);
}

QStringList getOpenProjectFileNames(QWidget *parent, const QString &caption, const QString &settingsKey,
                                    MountGuardHold *guard)
{
    return getOpenFileNames(parent, caption, QStringLiteral("*.%1").arg(fileTypeExtension(FileType::Project)),
                            settingsKey, guard);
}

// The key literals in this and the following choosers are persistent names: changing one forgets
// the path users had stored under it. Separate keys also keep a choice of one file kind from
// moving the start of another.
QString getMirelSettingsFileName(QWidget *parent, MountGuardHold *guard)
{
    return getOpenFileName(parent, QObject::tr("Select MIREL settings to import"),
                           fileTypeFilter(FileType::MirelSettings), QStringLiteral("File/LastMirelSettings"), guard);
}

QString getFixturePackFileName(QWidget *parent, MountGuardHold *guard)
{
    return getOpenFileName(parent, QObject::tr("Select fixture pack"), fileTypeFilter(FileType::FixturePack),
                           QStringLiteral("File/LastFixturePack"), guard);
}

QString getProcessorFirmwareFileName(QWidget *parent, MountGuardHold *guard)
{
    return getOpenFileName(parent, QObject::tr("Select processor firmware"),
                           fileTypeFilter(FileType::ProcessorFirmware), QStringLiteral("File/LastProcessorFirmware"),
                           guard);
}

QString getBackgroundImageFileName(QWidget *parent, MountGuardHold *guard)
{
    return getOpenFileName(parent, QObject::tr("Select an image"), imageFilter(),
                           QStringLiteral("File/LastBackgroundFile"), guard);
}

QString getLutFileName(QWidget *parent, MountGuardHold *guard)
{
    return getOpenFileName(parent, QObject::tr("Select an LUT"), QObject::tr("LUTs (*.cube)"),
                           QStringLiteral("File/LastLutFile"), guard);
}

// Same caption and filter as the background image chooser, but a separate key, so masks and
// backgrounds keep their own last path.
QString getMaskImageFileName(QWidget *parent, MountGuardHold *guard)
{
    return getOpenFileName(parent, QObject::tr("Select an image"), imageFilter(), QStringLiteral("File/LastMaskFile"),
                           guard);
}

QString getCalvioProfileFileName(QWidget *parent, MountGuardHold *guard)
{
    return getOpenFileName(parent, QObject::tr("Select a Calvio profile"), QObject::tr("Calvio profile (*.kvp)"),
                           QStringLiteral("File/LastCalvioFile"), guard);
}

QString getConnectionListFileName(QWidget *parent, MountGuardHold *guard)
{
    return getOpenFileName(parent, QObject::tr("Import Connection List"), QObject::tr("JSON file(*.json)"),
                           QStringLiteral("File/LastDirectConnectConfig"), guard);
}

QString getNotificationSettingsFileName(QWidget *parent, MountGuardHold *guard)
{
    return getOpenFileName(parent, QObject::tr("Import notifications settings file"), QStringLiteral("*.xml"),
                           QStringLiteral("File/LastNotificationsSettingsFile"), guard);
}

QStringList getLiveControlProfileFileNames(QWidget *parent, MountGuardHold *guard)
{
    return getOpenFileNames(parent, QObject::tr("Import live control profile"), QStringLiteral("*.xml"),
                            QStringLiteral("File/LastLiveControlProfileTemplate"), guard);
}

QStringList getImageFileNames(QWidget *parent, MountGuardHold *guard)
{
    return getOpenFileNames(parent, QObject::tr("Select images"), imageFilter(), QStringLiteral("File/LastImage"),
                            guard);
}

// Works on the name alone and puts the chosen folder back at the end; sanitiseFileName changes
// name in place, so the lines after it see the cleaned form.
QString cleanedSavePath(const QString &chosenPath, const QString &extension)
{
    const QFileInfo chosen(chosenPath);
    QString name = chosen.fileName();
    // A name of dots alone cleans to nothing and names no file.
    if (sanitiseFileName(name).isEmpty())
        return QString();
    // Case is ignored here: for "txt", "report.TXT" stays as it is, while "report.log" becomes
    // "report.log.txt".
    if (QFileInfo(name).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        name += QLatin1Char('.') + extension;
    return QDir(chosen.path()).filePath(name);
}

// This form stores a folder under its key, whereas the eight-argument form stores the full file
// path, so the two should not share a key. The user's home folder is the start when nothing is
// stored.
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &fileType, const QString &extension,
                        const QString &proposedName, const QString &settingsKey)
{
    QSettings settings;
    const QString folder = settings.value(settingsKey, QDir::homePath()).toString();
    const QString filter = QCoreApplication::translate("FileDialogs", "%1 (*.%2)").arg(fileType, extension);
    const QString chosen = QFileDialog::getSaveFileName(parent, caption, QDir(folder).filePath(proposedName), filter,
                                                        nullptr, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return QString();
    const QString path = cleanedSavePath(chosen, extension);
    if (path.isEmpty())
        return QString();
    // The folder is kept before the overwrite question, so it is remembered even when the user
    // then skips.
    settings.setValue(settingsKey, QFileInfo(path).path());
    if (!QFileInfo::exists(path))
        return path;
    ZentavoMessageBox box(parent);
    box.setWindowTitle(QCoreApplication::translate("FileDialogs", "Overwrite Confirmation"));
    box.setText(QCoreApplication::translate("FileDialogs", "%1 already exists.").arg(QFileInfo(path).fileName()));
    box.setInformativeText(QCoreApplication::translate("FileDialogs", "Do you want to overwrite it?"));
    box.addButton(QCoreApplication::translate("FileDialogs", "Overwrite"), QDialogButtonBox::AcceptRole);
    box.addButton(QCoreApplication::translate("FileDialogs", "Skip"), QDialogButtonBox::RejectRole);
    // Only a result of 0 goes on towards replacing the file; any other value returns an empty
    // text.
    if (box.exec() != 0)
        return QString();
    // The old file stays whole until the new one is written and renamed over it.
    if (!canReplaceFile(path)) {
        ZentavoMessageBox::critical(parent, QCoreApplication::translate("FileDialogs", "Error"),
                                    QCoreApplication::translate("FileDialogs", "Failed to remove %1").arg(path));
        return QString();
    }
    return path;
}

bool mediumRemoved(const MountGuardHold &guard)
{
    // The tests run from left to right, so an empty hold gives false before it is dereferenced.
    // The watcher is asked by bare device name: "/dev/sdb1" is looked up as "sdb1".
    return guard && guard->isMounted() && !DiskNotification::isPresent(QFileInfo(guard->devicePath()).fileName());
}

QString mediumRemovedText()
{
    // The text is looked up under the browser's translation context, so both places share one
    // translation.
    return QCoreApplication::translate("FileBrowserDialog", "Media was removed improperly.");
}

} // namespace FileDialogs
