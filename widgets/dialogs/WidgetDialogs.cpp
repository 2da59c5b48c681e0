/*
 * Answers the engine's dialog requests with modal boxes and dialogs. Each method builds its dialog
 * on the stack, blocks in exec() and translates the outcome into the answer type of Dialogs, so no
 * state is kept between calls.
 */
#include "widgets/dialogs/WidgetDialogs.h"

#include "widgets/dialogs/ErrorDialog.h"
#include "widgets/dialogs/FileNameClashDialog.h"
#include "widgets/dialogs/ZentavoMessageBox.h"

#include <QCoreApplication>
#include <QPushButton>

Dialogs::OverwriteAnswer WidgetDialogs::confirmOverwrite(const QString &fileName, bool offerSkip, QWidget *parent)
{
    ZentavoMessageBox box(parent);
    box.setWindowTitle(QCoreApplication::translate("Dialogs", "Overwrite Confirmation"));
    box.setText(QCoreApplication::translate("Dialogs", "%1 already exists.").arg(fileName));
    box.setInformativeText(QCoreApplication::translate("Dialogs", "Do you want to overwrite it?"));
    // The order of adding matters: the switch below relies on Overwrite being index 0 and Skip
    // index 1. Cancel is a standard button and takes no index.
    box.addButton(QCoreApplication::translate("Dialogs", "Overwrite"), QDialogButtonBox::AcceptRole);
    if (offerSkip)
        box.addButton(QCoreApplication::translate("Dialogs", "Skip"), QDialogButtonBox::ActionRole);
    box.addStandardButton(QDialogButtonBox::Cancel);
    // The added buttons answer their index; Cancel, Escape and a rejection answer the Cancel code.
    switch (box.exec()) {
    case 0:
        return OverwriteAnswer::Overwrite;
    case 1:
        return offerSkip ? OverwriteAnswer::Skip : OverwriteAnswer::Cancel;
    default:
        return OverwriteAnswer::Cancel;
    }
}

Dialogs::ClashAnswer WidgetDialogs::fileNameClash(const QString &fileName, QWidget *)
{
    FileNameClashDialog dialog(fileName);
    dialog.exec();
    ClashAnswer answer;
    // The dialog's choice is converted by its number, so its values and those of ClashChoice have
    // to stay in step. The parent argument isn't used.
    answer.choice = ClashChoice(dialog.choice());
    answer.applyToAll = dialog.applyToAll();
    return answer;
}

void WidgetDialogs::showFileErrors(const std::vector<FileError> &errors, QWidget *)
{
    ErrorDialog dialog(errors);
    dialog.exec();
}

bool WidgetDialogs::confirmDeletingLayerFixtures(QWidget *parent)
{
    ZentavoMessageBox box(parent);
    box.setWindowTitle(layerFixturesTitle());
    box.setText(layerFixturesQuestion());
    box.addStandardButton(QDialogButtonBox::Yes);
    box.addStandardButton(QDialogButtonBox::No);
    // No answers its own code and Escape the Cancel code, so both count as a refusal.
    return box.exec() == QDialogButtonBox::Yes;
}
