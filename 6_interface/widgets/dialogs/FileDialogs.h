#pragma once
// The one place where the interface asks for a file or a folder. On the unit's own screen the
// built-in file browser chooses (USB media and the folders under the start path); with
// useNativeFileDialogs the stock QFileDialog functions do. Each chooser remembers the path chosen
// last under its QSettings key of the "File/" group and starts there next time; the key is
// written only when the user chose.
//
// A mount guard pointer, when given and the built-in browser was confirmed, receives the
// browser's hold on the entered USB medium (empty when none was entered); a caller that uses the
// chosen file on a medium keeps it until done. The native dialogs never fill it.
//
// Main thread; every function blocks in a modal dialog.

#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

class MountGuard;
class QWidget;

namespace FileDialogs {

enum OverwriteChoice { Overwrite = 0, Skip = 1, Cancel = 2 };
// Accepted: a name is returned; RemoveFailed: the existing file cannot be replaced; Cancelled:
// nothing was chosen; OverwriteDeclined: the user kept the existing file.
enum SaveStatus { Accepted = 0, RemoveFailed = 1, Cancelled = 2, OverwriteDeclined = 3 };

using MountGuardHold = boost::shared_ptr<MountGuard>;

// Set once at start-up from the command-line option "use_native_file_dialogs".
extern bool useNativeFileDialogs;

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &filter, const QString &settingsKey,
                        MountGuardHold *guard);
QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &filter, const QString &settingsKey,
                             MountGuardHold *guard);
QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &settingsKey,
                             MountGuardHold *guard);
// A file to write, "%1 (*.%2)" with the type name and extension (the native dialog only). The name
// is cleaned as sanitiseFileName does and gets "." and the extension unless its suffix is exactly
// the extension; the result is remembered. An existing file is confirmed first (Overwrite or
// Cancel) and stays where it is: the caller replaces it whole (QSaveFile), so a failed write
// keeps the old file. A file that cannot be replaced (in a folder that cannot be written, or a
// folder of that name) shows "Failed to remove %1". Null unless accepted; status may be null.
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &typeName, const QString &extension,
                        const QString &defaultName, const QString &settingsKey, MountGuardHold *guard,
                        SaveStatus *status);
// "Overwrite Confirmation": Overwrite, Skip when allowed, Cancel (also Escape).
OverwriteChoice confirmOverwrite(QWidget *parent, const QString &path, bool allowSkip);
// The remembered path, or an empty string (always for an empty key, which remembers nothing).
QString lastPath(const QString &settingsKey);
// The built-in browser's name patterns of a QFileDialog-style filter (its first ";;" part).
QStringList nameFiltersFromFilter(const QString &filter);
// "Images (*.bmp *.gif *.jpg *.jpeg *.png *.tif *.tiff)", the first word translated.
QString imageFilter();
// True when an existing file at the path can be replaced by a new one written beside it and
// renamed over it: it is no folder and its folder can be written.
bool canReplaceFile(const QString &path);

// True when the hold is on a USB medium that has been pulled out since (the drive watcher no
// longer lists it): what the caller would read or write there is gone.
bool mediumRemoved(const MountGuardHold &guard);
// "Media was removed improperly.", as the browser says it.
QString mediumRemovedText();

// The choosers of fixed file kinds, each with its caption, filter and key.
QString getOpenProjectFileName(QWidget *parent, const QString &caption, const QString &settingsKey,
                               MountGuardHold *guard);
QStringList getOpenProjectFileNames(QWidget *parent, const QString &caption, const QString &settingsKey,
                                    MountGuardHold *guard);
QString getMirelSettingsFileName(QWidget *parent, MountGuardHold *guard);
QString getFixturePackFileName(QWidget *parent, MountGuardHold *guard);
QString getProcessorFirmwareFileName(QWidget *parent, MountGuardHold *guard);
QString getBackgroundImageFileName(QWidget *parent, MountGuardHold *guard);
QString getLutFileName(QWidget *parent, MountGuardHold *guard);
QString getMaskImageFileName(QWidget *parent, MountGuardHold *guard);
QString getCalvioProfileFileName(QWidget *parent, MountGuardHold *guard);
QString getConnectionListFileName(QWidget *parent, MountGuardHold *guard);
QString getNotificationSettingsFileName(QWidget *parent, MountGuardHold *guard);
QStringList getLiveControlProfileFileNames(QWidget *parent, MountGuardHold *guard);
QStringList getImageFileNames(QWidget *parent, MountGuardHold *guard);

// The crash reporter's save dialog: the stock dialog on the folder remembered under settingsKey
// with the proposed name and the filter "%1 (*.%2)" (description, extension). The chosen name is
// cleaned as sanitiseFileName does and gets a point and the extension when its suffix differs;
// the chosen folder is remembered. An existing file is confirmed first ("Overwrite
// Confirmation", Overwrite or Skip); Overwrite removes it, and a file that cannot be removed
// shows "Failed to remove %1" and gives an empty text, as Skip and Cancel do.
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &fileType, const QString &extension,
                        const QString &proposedName, const QString &settingsKey);

// The chosen path as the crash reporter's getSaveFileName returns it before the overwrite check:
// the name cleaned and given the extension; empty for a name that cleans to nothing.
QString cleanedSavePath(const QString &chosenPath, const QString &extension);

} // namespace FileDialogs
