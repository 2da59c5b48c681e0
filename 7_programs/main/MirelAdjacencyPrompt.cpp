#include "main/MirelAdjacencyPrompt.h"

#include "main/ManagementApp.h"
#include "widgets/dialogs/MirelAdjacencyProgressDialog.h"

#include <QDialog>
#include <QPointer>

MirelAdjacencyPrompt::Runner &MirelAdjacencyPrompt::runner()
{
    static Runner current;
    return current;
}

bool MirelAdjacencyPrompt::exec(QWidget *parent)
{
    const Runner &current = runner();
    return current ? current(parent) : runDialog(parent);
}

void MirelAdjacencyPrompt::setRunner(Runner runner)
{
    MirelAdjacencyPrompt::runner() = std::move(runner);
}

bool MirelAdjacencyPrompt::runDialog(QWidget *parent)
{
    if (!parent)
        return true;
    // Guarded: the window (and with it the dialog) may go while the dialog runs.
    QPointer<MirelAdjacencyProgressDialog> dialog = new MirelAdjacencyProgressDialog(parent);
    if (ManagementApp *app = ManagementApp::instance()) {
        QObject::connect(app, &ManagementApp::mirelAdjacentFixturesChange, dialog,
                         &MirelAdjacencyProgressDialog::onMirelAdjacentFixturesChange);
    }
    dialog->start();
    const bool accepted = dialog->exec() == QDialog::Accepted;
    delete dialog.data();
    return accepted;
}
