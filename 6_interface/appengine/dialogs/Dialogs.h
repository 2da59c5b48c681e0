#pragma once
// The modal dialogs that models and tools open to ask the user for a choice, as one seam beside
// the message boxes (MessageBoxes.h): the interface's own dialogs implement it and install
// themselves; until then the headless dialogs log the request and answer as a user who cancels,
// so that nothing waits for a window. Tests install dialogs that record and answer as scripted.
// Main thread only.

#include "appengine/selection/SelectionSummary.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/FixtureTemplateNames.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <utility>
#include <vector>

class FixtureLibrary;
class FixtureTemplate;
class QWidget;

class Dialogs
{
public:
    // The answer of an overwrite confirmation.
    enum class OverwriteAnswer { Overwrite, Skip, Cancel };
    // The choice of the file-name clash dialog, in its button order, and its "Apply to all" box.
    enum class ClashChoice { Replace = 0, KeepBoth = 1, Skip = 2, Cancel = 3 };
    struct ClashAnswer
    {
        ClashChoice choice = ClashChoice::Cancel;
        bool applyToAll = false;
    };
    // A file name and the error met with it.
    using FileError = std::pair<QString, QString>;
    // What the root-node configuration dialog edits: the root node's template (its ports and the
    // sub-devices it supports), its current and default names (no default: the name cannot be
    // edited) and the template key of the device on each sub-slot 1 to 255 (all bits set: none),
    // which the dialog edits in place. On return name is the dialog's name (the default when the
    // field was left empty).
    struct RootNodeConfigurationEdit
    {
        std::shared_ptr<const FixtureTemplate> rootTemplate;
        QString currentName;
        QString defaultName;
        std::array<FixTemplateKey, 255> configuration;
        QString name;
    };
    // How the root-node configuration dialog was closed.
    enum RootNodeConfigurationResult : int { RootNodeRejected = 0, RootNodeAccepted = 1, RootNodeReset = 100 };

    virtual ~Dialogs();

    // The change-type dialog: the type to give the selected fixtures, starting from the current
    // type (all bits set: none) for a selection whose template classes the summary gives; the
    // key with all bits set when the user cancels.
    virtual FixTemplateKey chooseFixtureType(const FixTemplateKey &current,
                                             const SelectionSummary<FixtureClass> &classes, FixtureLibrary *library,
                                             QWidget *parent);

    // The file dialog of the live-control template import: several "*.xml" files, starting in the
    // folder remembered under the settings key "File/LastLiveControlProfileTemplate", which then
    // keeps the first chosen path; empty when the user cancels.
    virtual QStringList getOpenLiveControlProfileFiles(const QString &caption, QWidget *parent);

    // "Overwrite Confirmation": "<file name> already exists." "Do you want to overwrite it?" with
    // the buttons Overwrite, Skip (when offered) and Cancel; a box closed any other way answers
    // Cancel.
    virtual OverwriteAnswer confirmOverwrite(const QString &fileName, bool offerSkip, QWidget *parent);

    // The image-file dialog of the canvas background: one file, with the caption and the filter
    // given, starting in the folder remembered under the settings key "File/LastBackgroundFile",
    // which then keeps the chosen path; empty when the user cancels.
    virtual QString getOpenBackgroundImageFileName(const QString &caption, const QString &filter, QWidget *parent);

    // The background scaling dialog ("Set Background Scaling"), run modally: the user draws a line
    // on the background and gives its length in canvas units; on OK the dialog sets the scale
    // through its own command.
    virtual void scaleBackground(QWidget *parent);

    // The image file of the custom hidden markers: one file, starting in the folder remembered
    // under the settings key "File/LastImage", which then keeps the chosen path; empty when the
    // user cancels.
    virtual QString getOpenImageFileName(QWidget *parent);

    // The image files to import into the frame store: "Select images", starting in the folder
    // remembered under "File/LastImage", filter "Images (*.bmp *.gif *.jpg *.jpeg *.png *.tif
    // *.tiff)"; empty when the user cancels.
    virtual QStringList getOpenImageFileNames(QWidget *parent);

    // A folder, remembered under the settings key unless it is empty; empty when the user cancels.
    virtual QString getExistingDirectory(const QString &caption, const QString &settingsKey, QWidget *parent);

    // "File name conflict": the file of that name already exists in the chosen folder; a dialog
    // closed any other way answers Cancel.
    virtual ClashAnswer fileNameClash(const QString &fileName, QWidget *parent);

    // "Errors": a table of the file names and their errors with a "Dismiss" button; returns when
    // it is closed.
    virtual void showFileErrors(const std::vector<FileError> &errors, QWidget *parent);

    // A save-file dialog: starts in the folder remembered under the settings key, offers the
    // filter of the description and extension (no dot), adds the extension, asks before
    // overwriting and remembers the chosen folder; the chosen path, empty when the user cancels.
    virtual QString getSaveFileName(const QString &caption, const QString &filterName, const QString &extension,
                                    const QString &proposedName, const QString &settingsKey, QWidget *parent);

    // "Layer contains fixtures": deleting the layer deletes the fixtures on it (the question and
    // its title below, with the buttons Yes and No and no default); true only when the user
    // answers Yes (a headless run keeps them).
    virtual bool confirmDeletingLayerFixtures(QWidget *parent);
    static QString layerFixturesTitle();
    static QString layerFixturesQuestion();

    // "Configure Root Node", run modally over the edit; RootNodeRejected when the user cancels.
    virtual int configureRootNode(RootNodeConfigurationEdit &edit, QWidget *parent);
    // The look-up-table file to import: one file, titled "Select an LUT", filter "LUTs (*.cube)",
    // starting in the folder remembered under the settings key "File/LastLutFile", which then
    // keeps the chosen path; empty when the user cancels.
    virtual QString getLutFileName(QWidget *parent);

    // The installed dialogs, the headless ones when none is installed.
    static Dialogs &current();
    // Null returns to the headless dialogs; not owned.
    static void install(Dialogs *dialogs);
};
