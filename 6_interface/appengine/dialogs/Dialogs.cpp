/*
 * Answers each dialog request without opening a window, by logging it and returning the value that
 * stands for cancel or No. Callers reach a dialog through current(), which gives the installed
 * object or, when there is none, the plain Dialogs object kept here. An implementation overrides
 * the virtual methods; any it leaves out keep the behaviour below.
 */
#include "appengine/dialogs/Dialogs.h"

#include "vortan_core/Log.h"

#include <QCoreApplication>

namespace {

Dialogs headlessDialogs;
// Not owned: whoever installs an object must uninstall it before destroying it.
Dialogs *installedDialogs = nullptr;

} // namespace

Dialogs::~Dialogs() = default;

FixTemplateKey Dialogs::chooseFixtureType(const FixTemplateKey &, const SelectionSummary<FixtureClass> &,
                                          FixtureLibrary *, QWidget *)
{
    logMessage(LogPriorities::Notice, "%s", "No dialog to change the fixture type; taken as cancelled");
    return FixTemplateKey();
}

QStringList Dialogs::getOpenLiveControlProfileFiles(const QString &, QWidget *)
{
    logMessage(LogPriorities::Notice, "%s", "No dialog to choose live-control templates; taken as cancelled");
    return QStringList();
}

// Cancel is returned even when Skip is offered, so a headless run never agrees to overwrite.
Dialogs::OverwriteAnswer Dialogs::confirmOverwrite(const QString &fileName, bool, QWidget *)
{
    logMessage(LogPriorities::Notice, "No dialog to confirm overwriting %s; taken as cancelled",
               qUtf8Printable(fileName));
    return OverwriteAnswer::Cancel;
}

QString Dialogs::getOpenBackgroundImageFileName(const QString &, const QString &, QWidget *)
{
    logMessage(LogPriorities::Notice, "%s", "No dialog to choose a background image; taken as cancelled");
    return QString();
}

void Dialogs::scaleBackground(QWidget *)
{
    logMessage(LogPriorities::Notice, "%s", "No dialog to scale the background; taken as cancelled");
}

QString Dialogs::getOpenImageFileName(QWidget *)
{
    logMessage(LogPriorities::Notice, "%s", "No dialog to choose an image file; taken as cancelled");
    return QString();
}

QStringList Dialogs::getOpenImageFileNames(QWidget *)
{
    logMessage(LogPriorities::Notice, "%s", "No dialog to choose image files; taken as cancelled");
    return QStringList();
}

// The caption is logged because it tells which request for a folder this was.
QString Dialogs::getExistingDirectory(const QString &caption, const QString &, QWidget *)
{
    logMessage(LogPriorities::Notice, "No dialog to choose a folder (%s); taken as cancelled", qUtf8Printable(caption));
    return QString();
}

Dialogs::ClashAnswer Dialogs::fileNameClash(const QString &fileName, QWidget *)
{
    logMessage(LogPriorities::Notice, "No dialog for the existing file %s; taken as cancelled",
               qUtf8Printable(fileName));
    // Cancel and no "apply to all" come from the member defaults of ClashAnswer; changing those
    // changes this answer too.
    return ClashAnswer();
}

// There is nothing to answer, so the errors themselves go to the log, one line for each file; an
// empty list logs nothing.
void Dialogs::showFileErrors(const std::vector<FileError> &errors, QWidget *)
{
    for (const FileError &error : errors)
        logMessage(LogPriorities::Error, "%s: %s", qUtf8Printable(error.first), qUtf8Printable(error.second));
}

QString Dialogs::getSaveFileName(const QString &caption, const QString &, const QString &, const QString &,
                                 const QString &, QWidget *)
{
    logMessage(LogPriorities::Notice, "No dialog to choose a file for \"%s\"; taken as cancelled",
               qUtf8Printable(caption));
    return QString();
}

bool Dialogs::confirmDeletingLayerFixtures(QWidget *)
{
    logMessage(LogPriorities::Notice, "No dialog to ask \"%s\"; taken as No", qUtf8Printable(layerFixturesQuestion()));
    // False counts as No, so the caller is told not to delete.
    return false;
}

QString Dialogs::layerFixturesTitle()
{
    // Translations are looked up by the context "QObject" and the exact English text. Changing
    // either loses the existing translation, and the English text is then shown.
    return QCoreApplication::translate("QObject", "Layer contains fixtures");
}

QString Dialogs::layerFixturesQuestion()
{
    return QCoreApplication::translate("QObject", "Deleting this layer will delete fixtures on this layer. Proceed?");
}

// The edit is left untouched, so its name and configuration hold whatever the caller put there;
// only the result tells that nothing was accepted.
int Dialogs::configureRootNode(RootNodeConfigurationEdit &, QWidget *)
{
    logMessage(LogPriorities::Notice, "%s", "No dialog to configure the root node; taken as cancelled");
    return RootNodeRejected;
}

QString Dialogs::getLutFileName(QWidget *)
{
    logMessage(LogPriorities::Notice, "%s", "No dialog to choose a LUT file; taken as cancelled");
    return QString();
}

// Looked up at each call, so a reference kept by a caller does not follow a later install().
Dialogs &Dialogs::current()
{
    return installedDialogs ? *installedDialogs : headlessDialogs;
}

// The previous object is not remembered; code that replaces one for a while must put it back
// itself.
void Dialogs::install(Dialogs *dialogs)
{
    installedDialogs = dialogs;
}
