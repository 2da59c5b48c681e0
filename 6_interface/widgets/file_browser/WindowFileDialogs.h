#pragma once
// The file dialogs as the main window offers them to the application object: the calls take the
// window as parent and answer in the window interface's terms. A file chosen on a USB medium must
// stay readable after the dialog closed, so the medium's hold of the last choice is kept until
// the next choice of these calls replaces it, or releaseHeldMedium ends it.
//
// Main thread; each call blocks in a modal dialog.

#include <QString>
#include <QStringList>

class QWidget;

namespace WindowFileDialogs {

// A save choice: status 0 with the path, else 1 cancelled, 2 overwrite refused, 3 the existing
// file cannot be replaced.
struct SaveChoice
{
    QString path;
    int status = 1;
};

// The chosen path, or a null string.
QString chooseOpenFileName(QWidget *window, const QString &caption, const QString &filter, const QString &settingsKey);
// The chosen paths, or an empty list.
QStringList chooseOpenFileNames(QWidget *window, const QString &caption, const QString &filter,
                                const QString &settingsKey);
// filterDescription is the type name of "<description> (*.<extension>)".
SaveChoice getSaveFileName(QWidget *window, const QString &caption, const QString &filterDescription,
                           const QString &extension, const QString &proposedName, const QString &settingsKey);
// 0 overwrite, 2 cancelled.
int confirmOverwrite(QWidget *window, const QString &name);
// 0 overwrite, 1 skip, 2 cancelled.
int confirmOverwriteOrSkip(QWidget *window, const QString &name);

// Lets the medium of the last choice go (it is unmounted unless another holder keeps it).
void releaseHeldMedium();
// Whether a medium of the last choice is held.
bool holdsMedium();

} // namespace WindowFileDialogs
