#pragma once
// The fixture pack manager: the installed packs in their priority order above the panel types of
// the one selected pack, and six actions, in this order: add a pack from a bundle file, remove the
// selected packs, export the selected pack, move it up, move it down, restore the shipped packs.
// Rows are also reordered by dragging. Every change goes through the library, whose signals reach
// the panel queued, so it always reads the library after a change has finished; the panel keeps no
// pack data of its own. The host shows the actions (the panel only adds them to itself).
//
// Add, remove and restore collect the library's errors in one error box per operation. Export
// shows a window-modal progress cover whose Cancel sets the cancel flag of the progress handler:
// the wait for the copy ends at once and the copy cleans up after itself (the cover takes input
// while the handler processes events, as the application's does). Main thread only.

#include "fixture_library/FixturePack.h"
#include "fixture_library/FixturePackOrderStreamer.h"
#include "widgets/base/TranslatableWidget.h"
#include "widgets/dialogs/FileDialogs.h"

#include "vortan_core/ProgressReporter.h"

#include <QWidget>

class FixtureLibrary;
class QAction;
class QGridLayout;
class QLabel;
class QSplitter;
class QStackedWidget;
class QTreeView;
class QVBoxLayout;

namespace Ui {
// The pack list above the stacked details: the selected pack's types or the placeholder label.
struct FixturePacksWidget
{
    QGridLayout *gridLayout = nullptr;
    QSplitter *splitter = nullptr;
    QTreeView *addedPacksView = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QWidget *packPage = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QTreeView *singlePackView = nullptr;
    QWidget *emptyPage = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QLabel *noPackLabel = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class FixturePacksWidget : public TranslatableWidget<QWidget, Ui::FixturePacksWidget>
{
    Q_OBJECT

public:
    enum ActionIndex {
        AddAction,
        RemoveAction,
        ExportAction,
        MoveUpAction,
        MoveDownAction,
        RestoreAction,
        ActionCount
    };

    // The library is not owned and must outlive the panel.
    FixturePacksWidget(FixtureLibrary *library, QWidget *parent = nullptr);
    ~FixturePacksWidget() override;

    // The handler of the library operations (not owned; the giver keeps it alive); null: the
    // panel's own, which reports nothing.
    void setProgressHandler(ProgressReporter *handler);
    ProgressReporter *progressHandler() const { return m_progress; }

    // A row of the pack list: shows the details page and selects the row.
    Q_INVOKABLE void afterPackAdded(uint packId);

    void retranslate() override;

    QAction *action(ActionIndex index) const { return m_actions[index]; }
    const Ui::FixturePacksWidget &form() const { return *this; }

    void addPackFromFile();
    void removeSelectedPacks();
    void exportSelectedPack();
    void movePackUp();
    void movePackDown();
    void restoreDefaultPacks();

protected:
    // The file questions; the window's file dialogs unless replaced. The guard keeps a chosen USB
    // medium mounted while the caller reads or writes the file.
    virtual QString chooseBundleFile(FileDialogs::MountGuardHold *guard);
    virtual QString chooseExportFile(const QString &typeName, const QString &extension, const QString &defaultName,
                                     FileDialogs::MountGuardHold *guard, FileDialogs::SaveStatus *status);

private:
    void createActions();
    void selectPackRow(const QModelIndex &index);
    void updatePackView();
    void resetSelection();
    void movePack(int from, int to);
    void onReorderPacksRequest(const FixturePackIdVec &newOrder, const FixturePack::Id &droppedPack);
    // The export with its progress cover; true when the copy is complete at the path.
    bool exportWithProgress(const FixturePack::Id &id, const QString &path);

    FixtureLibrary *m_library;
    ProgressReporter m_ownProgress;
    ProgressReporter *m_progress = &m_ownProgress;
    QAction *m_actions[ActionCount] = {};
};
