#pragma once
// The file dialogs of the application. Main thread.

#include <QString>

class QWidget;

namespace FileDialogs {

// Lets the user choose a file to write, starting in the folder remembered under settingsKey (of
// the application's QSettings) with the proposed name filled in and the filter "%1 (*.%2)"
// (description, extension). The chosen name is cleaned as sanitiseFileName does and gets a point
// and the extension when its suffix differs; the chosen folder is remembered. An existing file is
// confirmed first ("Overwrite Confirmation", Overwrite or Skip); Overwrite removes it, and a file
// that cannot be removed shows "Failed to remove %1" and gives an empty text, as Skip and Cancel do.
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &fileType, const QString &extension,
                        const QString &proposedName, const QString &settingsKey);

// The chosen path as getSaveFileName returns it before the overwrite check: the name cleaned and
// given the extension.
QString cleanedSavePath(const QString &chosenPath, const QString &extension);

} // namespace FileDialogs
