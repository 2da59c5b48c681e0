#pragma once
// The box and dialog part of the engine's dialog seam as the application's own boxes and dialogs:
// the overwrite confirmation and the layer question as message boxes, the file-name clash as its
// dialog and the per-file errors as the error table; the file and folder choosers are those of
// FileDialogs over the window of the parent given (the active window when none is given). A file
// chosen on a USB medium stays readable after the dialog closed: the medium of the last choice is
// held until a later choice replaces it or these dialogs go. The change-type, background scaling
// and root-node configuration dialogs are the application's own too; the other dialogs stay the
// headless ones of the seam until they are built. The program installs one with Dialogs::install. Main thread.

#include "appengine/dialogs/Dialogs.h"

#include "widgets/devices/ChangeFixtureTypesDialog.h"

#include <boost/shared_ptr.hpp>

#include <functional>

class MountGuard;

class WidgetDialogs : public Dialogs
{
public:
    // The engine's objects that the change-type dialog's list reads, asked for each time it opens
    // (the engine's tools may be made again); none until the program gives them.
    using FixtureTypeSources = std::function<ChangeFixtureTypesDialog::Sources()>;
    void setFixtureTypeSources(FixtureTypeSources sources) { m_fixtureTypeSources = std::move(sources); }

    FixTemplateKey chooseFixtureType(const FixTemplateKey &current, const SelectionSummary<FixtureClass> &classes,
                                     FixtureLibrary *library, QWidget *parent) override;
    OverwriteAnswer confirmOverwrite(const QString &fileName, bool offerSkip, QWidget *parent) override;
    ClashAnswer fileNameClash(const QString &fileName, QWidget *parent) override;
    void showFileErrors(const std::vector<FileError> &errors, QWidget *parent) override;
    bool confirmDeletingLayerFixtures(QWidget *parent) override;

    QStringList getOpenLiveControlProfileFiles(const QString &caption, QWidget *parent) override;
    QString getOpenBackgroundImageFileName(const QString &caption, const QString &filter, QWidget *parent) override;
    QString getOpenImageFileName(QWidget *parent) override;
    QStringList getOpenImageFileNames(QWidget *parent) override;
    QString getExistingDirectory(const QString &caption, const QString &settingsKey, QWidget *parent) override;
    QString getSaveFileName(const QString &caption, const QString &filterName, const QString &extension,
                            const QString &proposedName, const QString &settingsKey, QWidget *parent) override;
    QString getLutFileName(QWidget *parent) override;
    void scaleBackground(QWidget *parent) override;
    int configureRootNode(RootNodeConfigurationEdit &edit, QWidget *parent) override;

private:
    // The medium of the last choice, empty when it lay on none.
    boost::shared_ptr<MountGuard> m_heldMedium;
    FixtureTypeSources m_fixtureTypeSources;
};
