/*
 * Answers questions to the user through a replaceable object. The base class versions here log a
 * notice and report a cancelled dialog, so the engine can run without an interface.
 */
#include "appengine/engine/Dialogs.h"

#include "vortan_core/Log.h"

namespace {

Dialogs headlessDialogs;
Dialogs *installedDialogs = nullptr;

} // namespace

Dialogs::~Dialogs() = default;

FixTemplateKey Dialogs::chooseFixtureType(const FixTemplateKey &, const SelectionSummary<FixtureClass> &,
                                          FixtureLibrary *, QWidget *)
{
    logMessage(LogPriorities::Notice, "%s", "No dialog to change the fixture type; taken as cancelled");
    // A default-constructed key is how a cancelled choice is reported.
    return FixTemplateKey();
}

QStringList Dialogs::getOpenLiveControlProfileFiles(const QString &, QWidget *)
{
    logMessage(LogPriorities::Notice, "%s", "No dialog to choose live-control templates; taken as cancelled");
    return QStringList();
}

Dialogs::OverwriteAnswer Dialogs::confirmOverwrite(const QString &fileName, bool, QWidget *)
{
    logMessage(LogPriorities::Notice, "No dialog to confirm overwriting %s; taken as cancelled",
               qUtf8Printable(fileName));
    return OverwriteAnswer::Cancel;
}

Dialogs &Dialogs::current()
{
    // With nothing installed the headless object answers, so callers need no null check.
    return installedDialogs ? *installedDialogs : headlessDialogs;
}

void Dialogs::install(Dialogs *dialogs)
{
    // Only the pointer is kept and nothing here deletes it, so the object must stay alive until it
    // is replaced; null brings back the headless answers.
    installedDialogs = dialogs;
}
