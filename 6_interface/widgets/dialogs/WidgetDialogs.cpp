/*
 * Each question put to the user runs a dialog on the stack modally, reads its answer after exec
 * and turns it into the value the caller expects. The path choosers share one route: windowOf
 * picks the window to open over, FileDialogs asks for the path and fills a local guard, and
 * keepMedium moves that guard into m_heldMedium when a path came back. An empty path or list
 * therefore means a cancelled choice and leaves m_heldMedium as it was. The background, root-node
 * and fixture-type dialogs do not touch m_heldMedium.
 */
#include "widgets/dialogs/WidgetDialogs.h"
#include "widgets/devices/RootNodeConfigurationWidget.h"

#include "os/mounts/MountGuard.h"
#include "widgets/dialogs/ErrorDialog.h"
#include "widgets/dialogs/FileDialogs.h"
#include "widgets/dialogs/FileNameClashDialog.h"
#include "widgets/dialogs/ScaleBackgroundDialog.h"
#include "widgets/dialogs/ZentavoMessageBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>

namespace {

// The choosers open over the whole window of the widget that asks.
QWidget *windowOf(QWidget *parent)
{
    // Without an active window this is null too, and the dialog then opens with no parent.
    return parent ? parent->window() : QApplication::activeWindow();
}

// Keeps the medium of a choice made; a cancelled dialog keeps the earlier one.
template<typename Choice>
Choice keepMedium(boost::shared_ptr<MountGuard> &held, const FileDialogs::MountGuardHold &guard, Choice choice)
{
    // The callers pass the chooser's call as the last argument, next to the guard it fills. That
    // works in whatever order the arguments are evaluated, because guard is a reference and is
    // read here, after the chooser has returned. Taking guard by value could copy it before it was
    // filled.
    if (!choice.isEmpty())
        held = guard;
    return choice;
}

} // namespace

// Asks with one button per answer and maps the box's result code back to an OverwriteAnswer. The
// order of the addButton calls matters: Overwrite is added first and answers 0, Skip second and
// answers 1.
Dialogs::OverwriteAnswer WidgetDialogs::confirmOverwrite(const QString &fileName, bool offerSkip, QWidget *parent)
{
    ZentavoMessageBox box(parent);
    box.setWindowTitle(QCoreApplication::translate("Dialogs", "Overwrite Confirmation"));
    box.setText(QCoreApplication::translate("Dialogs", "%1 already exists.").arg(fileName));
    box.setInformativeText(QCoreApplication::translate("Dialogs", "Do you want to overwrite it?"));
    box.addButton(QCoreApplication::translate("Dialogs", "Overwrite"), QDialogButtonBox::AcceptRole);
    if (offerSkip)
        box.addButton(QCoreApplication::translate("Dialogs", "Skip"), QDialogButtonBox::ActionRole);
    box.addStandardButton(QDialogButtonBox::Cancel);
    // The added buttons answer their index; Cancel, Escape and a rejection answer the Cancel code.
    switch (box.exec()) {
    case 0:
        return OverwriteAnswer::Overwrite;
    case 1:
        // Without the Skip button no button stands for 1, so a 1 counts as Cancel and the caller
        // never gets a Skip it did not offer.
        return offerSkip ? OverwriteAnswer::Skip : OverwriteAnswer::Cancel;
    default:
        return OverwriteAnswer::Cancel;
    }
}

// The result of exec is not used: the answer is what the dialog holds once it has closed. The
// choice is converted by its number, so the dialog's choices and ClashChoice must keep the same
// numeric values.
Dialogs::ClashAnswer WidgetDialogs::fileNameClash(const QString &fileName, QWidget *)
{
    FileNameClashDialog dialog(fileName);
    dialog.exec();
    ClashAnswer answer;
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
    // A result other than Yes counts as no, so the fixtures are deleted only on an explicit Yes.
    return box.exec() == QDialogButtonBox::Yes;
}

QStringList WidgetDialogs::getOpenLiveControlProfileFiles(const QString &caption, QWidget *parent)
{
    FileDialogs::MountGuardHold guard;
    return keepMedium(m_heldMedium, guard,
                      FileDialogs::getOpenFileNames(windowOf(parent), caption, QStringLiteral("*.xml"),
                                                    QStringLiteral("File/LastLiveControlProfileTemplate"), &guard));
}

QString WidgetDialogs::getOpenBackgroundImageFileName(const QString &caption, const QString &filter, QWidget *parent)
{
    FileDialogs::MountGuardHold guard;
    return keepMedium(m_heldMedium, guard,
                      FileDialogs::getOpenFileName(windowOf(parent), caption, filter,
                                                   QStringLiteral("File/LastBackgroundFile"), &guard));
}

QString WidgetDialogs::getOpenImageFileName(QWidget *parent)
{
    FileDialogs::MountGuardHold guard;
    return keepMedium(
        m_heldMedium, guard,
        FileDialogs::getOpenFileName(windowOf(parent), QCoreApplication::translate("QObject", "Select an image"),
                                     FileDialogs::imageFilter(), QStringLiteral("File/LastImage"), &guard));
}

QStringList WidgetDialogs::getOpenImageFileNames(QWidget *parent)
{
    FileDialogs::MountGuardHold guard;
    return keepMedium(m_heldMedium, guard, FileDialogs::getImageFileNames(windowOf(parent), &guard));
}

QString WidgetDialogs::getExistingDirectory(const QString &caption, const QString &settingsKey, QWidget *parent)
{
    FileDialogs::MountGuardHold guard;
    return keepMedium(m_heldMedium, guard,
                      FileDialogs::getExistingDirectory(windowOf(parent), caption, settingsKey, &guard));
}

// The chooser reports its outcome through status as well as through the path. A path that comes
// with a status other than Accepted is replaced by an empty one, so the caller sees a cancelled
// choice and keepMedium leaves the held medium alone.
QString WidgetDialogs::getSaveFileName(const QString &caption, const QString &filterName, const QString &extension,
                                       const QString &proposedName, const QString &settingsKey, QWidget *parent)
{
    FileDialogs::MountGuardHold guard;
    // Starts as Cancelled, so a chooser that returns without setting it counts as cancelled.
    FileDialogs::SaveStatus status = FileDialogs::Cancelled;
    const QString path = FileDialogs::getSaveFileName(windowOf(parent), caption, filterName, extension, proposedName,
                                                      settingsKey, &guard, &status);
    return keepMedium(m_heldMedium, guard, status == FileDialogs::Accepted ? path : QString());
}

QString WidgetDialogs::getLutFileName(QWidget *parent)
{
    FileDialogs::MountGuardHold guard;
    return keepMedium(m_heldMedium, guard, FileDialogs::getLutFileName(windowOf(parent), &guard));
}

// There is no result to pass on, since the dialog's own accept applies the new scale.
void WidgetDialogs::scaleBackground(QWidget *parent)
{
    ScaleBackgroundDialog dialog(windowOf(parent));
    dialog.exec();
}

// Fills the dialog from edit, runs it and writes the name and configuration back. The dialog's
// result code goes to the caller unchanged, so it can tell the accepting results apart.
int WidgetDialogs::configureRootNode(RootNodeConfigurationEdit &edit, QWidget *parent)
{
    RootNodeConfigurationWidget dialog(windowOf(parent));
    // The template is optional; a null one is not handed to the dialog.
    if (edit.rootTemplate)
        dialog.setRootNodeTemplate(*edit.rootTemplate);
    dialog.setName(edit.currentName, edit.defaultName);
    // The dialog writes into its own copy; the edit takes it only when the user did not cancel.
    RootNodeConfigurationWidget::Slots slotKeys = edit.configuration;
    dialog.setConfiguration(slotKeys);
    const int result = dialog.exec();
    // Every code but RootNodeRejected takes the changes over, so a new result code of the dialog
    // would count as accepted here.
    if (result != RootNodeRejected) {
        edit.configuration = slotKeys;
        edit.name = dialog.name();
    }
    return result;
}

// The dialog takes the library by reference, so a null library has to be caught first; the base
// class answers that case.
FixTemplateKey WidgetDialogs::chooseFixtureType(const FixTemplateKey &current,
                                                const SelectionSummary<FixtureClass> &classes, FixtureLibrary *library,
                                                QWidget *parent)
{
    if (!library)
        return Dialogs::chooseFixtureType(current, classes, library, parent);
    // Calling an empty std::function throws, so default Sources are used until
    // setFixtureTypeSources has been given a function.
    const ChangeFixtureTypesDialog::Sources sources =
        m_fixtureTypeSources ? m_fixtureTypeSources() : ChangeFixtureTypesDialog::Sources();
    return ChangeFixtureTypesDialog::chooseFixtureType(current, classes, *library, windowOf(parent), sources);
}
