// The "Import..." flow of the live-control model: template files chosen by the user, each name
// the library folder holds already confirmed (overwrite, skip or cancel the whole import), copied
// into the library, and one box listing every problem.

#include "property_models/ConcatenatingMessageHandler.h"
#include "property_models/LiveControlProfilePropertyModel.h"

#include "appengine/dialogs/Dialogs.h"
#include "appengine/dialogs/MessageBoxes.h"
#include "live_control_templates/LiveControlLibrary.h"

#include <QApplication>
#include <QFileInfo>

void LiveControlProfilePropertyModel::importTemplates()
{
    QWidget *const parent = QApplication::activeWindow();
    Dialogs &dialogs = Dialogs::current();
    QStringList paths = dialogs.getOpenLiveControlProfileFiles(tr("Import live control profile"), parent);
    if (paths.isEmpty())
        return;
    LiveControlLibrary *const library = LiveControlLibrary::instance();
    if (!library)
        return;
    ConcatenatingMessageHandler messages;
    for (auto path = paths.begin(); path != paths.end();) {
        const QString fileName = QFileInfo(*path).fileName();
        if (!library->hasTemplateFile(fileName)) {
            ++path;
            continue;
        }
        switch (dialogs.confirmOverwrite(fileName, true, parent)) {
        case Dialogs::OverwriteAnswer::Overwrite:
            ++path;
            break;
        case Dialogs::OverwriteAnswer::Skip:
            path = paths.erase(path);
            break;
        default:
            return;
        }
    }
    library->importTemplates(paths, &messages);
    if (!messages.isEmpty())
        MessageBoxes::current().information(parent, tr("Import Control Profiles"), messages.join(QLatin1Char('\n')));
}
