/*
 * Runs the modal file dialogs and keeps hold of the medium behind the last choice. Each chooser
 * passes a local guard into the dialog and stores it in one static hold only when something was
 * chosen. The outcome of a save dialog is turned into the status numbers of SaveChoice.
 */
#include "widgets/file_browser/WindowFileDialogs.h"

#include "os/mounts/MountGuard.h"
#include "widgets/dialogs/FileDialogs.h"

namespace WindowFileDialogs {

namespace {

FileDialogs::MountGuardHold &heldMedium()
{
    static FileDialogs::MountGuardHold guard;
    return guard;
}

// Keeps the new choice's medium; a cancelled dialog keeps the earlier one.
void keep(const FileDialogs::MountGuardHold &guard)
{
    // The assignment gives up the earlier hold, also when the new guard is empty.
    heldMedium() = guard;
}

} // namespace

QString chooseOpenFileName(QWidget *window, const QString &caption, const QString &filter, const QString &settingsKey)
{
    FileDialogs::MountGuardHold guard;
    const QString path = FileDialogs::getOpenFileName(window, caption, filter, settingsKey, &guard);
    if (!path.isNull())
        keep(guard);
    return path;
}

QStringList chooseOpenFileNames(QWidget *window, const QString &caption, const QString &filter,
                                const QString &settingsKey)
{
    FileDialogs::MountGuardHold guard;
    const QStringList paths = FileDialogs::getOpenFileNames(window, caption, filter, settingsKey, &guard);
    if (!paths.isEmpty())
        keep(guard);
    return paths;
}

SaveChoice getSaveFileName(QWidget *window, const QString &caption, const QString &filterDescription,
                           const QString &extension, const QString &proposedName, const QString &settingsKey)
{
    FileDialogs::MountGuardHold guard;
    // Starts as cancelled, so a status left unset reads as no choice.
    FileDialogs::SaveStatus status = FileDialogs::Cancelled;
    const QString path = FileDialogs::getSaveFileName(window, caption, filterDescription, extension, proposedName,
                                                      settingsKey, &guard, &status);
    switch (status) {
    case FileDialogs::Accepted:
        keep(guard);
        return {path, 0};
    case FileDialogs::Cancelled:
        return {QString(), 1};
    case FileDialogs::OverwriteDeclined:
        return {QString(), 2};
    case FileDialogs::RemoveFailed:
        return {QString(), 3};
    }
    // Reached only by a status outside the cases above, which then counts as cancelled.
    return {QString(), 1};
}

int confirmOverwrite(QWidget *window, const QString &name)
{
    // An answer other than Overwrite becomes 2, so callers see just 0 or 2.
    return FileDialogs::confirmOverwrite(window, name, false) == FileDialogs::Overwrite ? 0 : 2;
}

int confirmOverwriteOrSkip(QWidget *window, const QString &name)
{
    // The enum's own numbers go out, so they must stay 0 overwrite, 1 skip, 2 cancelled.
    return int(FileDialogs::confirmOverwrite(window, name, true));
}

void releaseHeldMedium()
{
    heldMedium().reset();
}

bool holdsMedium()
{
    return bool(heldMedium());
}

} // namespace WindowFileDialogs
