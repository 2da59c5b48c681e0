/*
 * Asks for a file to save to and settles the overwrite question before returning a path.
 * getSaveFileName passes the chosen path through cleanedSavePath, remembers the folder in the
 * settings and then checks the cleaned path. An empty result means that nothing should be written.
 */
#include "widgets/dialogs/FileDialogs.h"

#include "os/files/FileSystem.h"
#include "widgets/dialogs/ZentavoMessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace FileDialogs {

QString cleanedSavePath(const QString &chosenPath, const QString &extension)
{
    const QFileInfo chosen(chosenPath);
    // Only the file name is cleaned; the folder is kept as chosen. The suffix is compared after
    // cleaning, ignoring case: with csv, Plan.CSV stays and plan.v2 becomes plan.v2.csv.
    QString name = chosen.fileName();
    sanitiseFileName(name);
    if (QFileInfo(name).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        name += QLatin1Char('.') + extension;
    return QDir(chosen.path()).filePath(name);
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &fileType, const QString &extension,
                        const QString &proposedName, const QString &settingsKey)
{
    QSettings settings;
    const QString folder = settings.value(settingsKey, QDir::homePath()).toString();
    const QString filter = QCoreApplication::translate("FileDialogs", "%1 (*.%2)").arg(fileType, extension);
    // The system dialog's own overwrite question is off because it would ask about the typed name,
    // while the cleaned path can be another file.
    const QString chosen = QFileDialog::getSaveFileName(parent, caption, QDir(folder).filePath(proposedName), filter,
                                                        nullptr, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return QString();
    const QString path = cleanedSavePath(chosen, extension);
    // Stored before the overwrite question, so the folder is remembered even when the user then
    // skips.
    settings.setValue(settingsKey, QFileInfo(path).path());
    if (!QFileInfo::exists(path))
        return path;
    ZentavoMessageBox box(parent);
    box.setWindowTitle(QCoreApplication::translate("FileDialogs", "Overwrite Confirmation"));
    box.setText(QCoreApplication::translate("FileDialogs", "%1 already exists.").arg(QFileInfo(path).fileName()));
    box.setInformativeText(QCoreApplication::translate("FileDialogs", "Do you want to overwrite it?"));
    box.addButton(QCoreApplication::translate("FileDialogs", "Overwrite"), QDialogButtonBox::AcceptRole);
    box.addButton(QCoreApplication::translate("FileDialogs", "Skip"), QDialogButtonBox::RejectRole);
    // Overwrite was added first and answers 0. Skip answers 1 and Escape the Cancel code, so both
    // end here.
    if (box.exec() != 0)
        return QString();
    if (!QFile::remove(path)) {
        ZentavoMessageBox::critical(parent, QCoreApplication::translate("FileDialogs", "Error"),
                                    QCoreApplication::translate("FileDialogs", "Failed to remove %1").arg(path));
        return QString();
    }
    return path;
}

} // namespace FileDialogs
