/*
 * Runs the panel that manages the library's packs: a list of packs above a stacked details area,
 * and a set of actions built from a table. An action asks the user what it needs, calls the
 * library with the current progress handler and then moves the selection. Selection changes and
 * library signals arrive queued at updatePackView or resetSelection, which read the library afresh
 * and set the details page, the placeholder text and the enabled actions. Two ideas of "selected"
 * are in use: removal works on the selected rows, while moving and exporting work on the current
 * index, so the code keeps the two aligned.
 */
#include "widgets/settings/FixturePacksWidget.h"

#include "fixture_library/FixtureLibrary.h"
#include "fixture_library/FixtureLibraryRoles.h"
#include "fixture_library/FixturePackHeadersModel.h"
#include "widgets/dialogs/ErrorBoxMessageHandler.h"
#include "widgets/dialogs/ZentavoMessageBox.h"
#include "widgets/progress/ZentavoProgressWidget.h"
#include "zentavo_objects/FileType.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QMetaType>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

namespace {

// Translations are looked up under this context, so it has to match the context in the translation
// files exactly.
const char *const packsContext = "FixturePacksWidget";

// One row of the action table. The strings are literals read as Latin-1 when the actions are made.
struct PacksActionEntry
{
    const char *objectName;
    const char *iconFile;
    // Takes no argument; the connection drops the checked flag that QAction::triggered carries.
    void (FixturePacksWidget::*handler)();
    // True only for actions that need no selection. The others start disabled until updatePackView
    // finds a row they can work on.
    bool initiallyEnabled;
};

// The rows must stand in the order of ActionIndex, because createActions uses a row's position as
// its index in m_actions. A surplus row fails to compile, but a forgotten one would be filled with
// null pointers.
const PacksActionEntry packsActionEntries[FixturePacksWidget::ActionCount] = {
    {"addPackAction", ":/icons/fixture_pack_add_22x22.png", &FixturePacksWidget::addPackFromFile, true},
    {"removePackAction", ":/icons/fixture_pack_remove_22x22.png", &FixturePacksWidget::removeSelectedPacks, false},
    {"exportPackAction", ":/icons/fixture_pack_export_22x22.png", &FixturePacksWidget::exportSelectedPack, false},
    {"movePackUpAction", ":/icons/fixture_pack_move_up_22x22.png", &FixturePacksWidget::movePackUp, false},
    {"movePackDownAction", ":/icons/fixture_pack_move_down_22x22.png", &FixturePacksWidget::movePackDown, false},
    {"restoreDefaultPacksAction", ":/icons/fixture_pack_restore_defaults_22x22.png",
     &FixturePacksWidget::restoreDefaultPacks, true},
};

// A count in n lets the translation choose a singular or plural form; the default -1 asks for no
// plural handling.
QString packsText(const char *source, int n = -1)
{
    return QCoreApplication::translate(packsContext, source, nullptr, n);
}

} // namespace

void Ui::FixturePacksWidget::setupUi(QWidget *form)
{
    // A name already given by the host is kept, so lookups and style rules that use it still work.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("FixturePacksWidget"));
    form->resize(847, 637);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    splitter = new QSplitter(Qt::Vertical, form);
    splitter->setObjectName(QStringLiteral("splitter"));

    addedPacksView = new QTreeView(splitter);
    addedPacksView->setObjectName(QStringLiteral("addedPacksView"));
    addedPacksView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addedPacksView->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    addedPacksView->setDragEnabled(true);
    // Limits drags to rows of this same list. The resulting drop comes back as the header model's
    // reorder request, handled in onReorderPacksRequest.
    addedPacksView->setDragDropMode(QAbstractItemView::InternalMove);
    addedPacksView->setDefaultDropAction(Qt::MoveAction);
    // A stretched last section ignores the resize mode, so stretching is off to let the
    // constructor's ResizeToContents reach the last column too.
    addedPacksView->header()->setStretchLastSection(false);
    splitter->addWidget(addedPacksView);

    stackedWidget = new QStackedWidget(splitter);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // Created without a parent; the stacked widget takes ownership when the page is added to it.
    packPage = new QWidget;
    packPage->setObjectName(QStringLiteral("packPage"));
    verticalLayout_2 = new QVBoxLayout(packPage);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    singlePackView = new QTreeView(packPage);
    singlePackView->setObjectName(QStringLiteral("singlePackView"));
    singlePackView->header()->setStretchLastSection(false);
    verticalLayout_2->addWidget(singlePackView);
    stackedWidget->addWidget(packPage);

    emptyPage = new QWidget;
    emptyPage->setObjectName(QStringLiteral("emptyPage"));
    gridLayout_2 = new QGridLayout(emptyPage);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    noPackLabel = new QLabel(emptyPage);
    noPackLabel->setObjectName(QStringLiteral("noPackLabel"));
    noPackLabel->setAlignment(Qt::AlignCenter);
    gridLayout_2->addWidget(noPackLabel, 0, 0);
    stackedWidget->addWidget(emptyPage);
    splitter->addWidget(stackedWidget);

    gridLayout->addWidget(splitter, 0, 0);
    // Index 1 is emptyPage, the second page added, so the placeholder shows until a pack is
    // selected.
    stackedWidget->setCurrentIndex(1);
    retranslateUi(form);
}

void Ui::FixturePacksWidget::retranslateUi(QWidget *)
{
    // A starting text only; updatePackView replaces it with one that fits the selection and the
    // number of packs.
    noPackLabel->setText(packsText("No pack selected"));
}

FixturePacksWidget::FixturePacksWidget(FixtureLibrary *library, QWidget *parent)
    : TranslatableWidget(parent), m_library(library)
{
    // Has to come first: resetSelection and retranslate below both reach into m_actions, which
    // holds null pointers until now.
    createActions();
    FixturePackHeadersModel *headers = m_library->packHeadersModel();
    // Setting the model gives the view a new selection model, so the connection to
    // selectionChanged must be made after this.
    addedPacksView->setModel(headers);
    addedPacksView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Several rows may be selected for removal; updatePackView treats none, one and more than one
    // as separate cases.
    addedPacksView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    addedPacksView->setColumnHidden(FixturePackHeadersModel::CommentColumn, true);
    singlePackView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // A queued connection copies the signal's arguments, even those the slot leaves out, so their
    // type must be known to the meta-type system.
    qRegisterMetaType<QItemSelection>();
    connect(addedPacksView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FixturePacksWidget::updatePackView, Qt::QueuedConnection);
    // A change of fixtures keeps the selection and only refreshes what depends on it, while
    // loading or cleaning the library starts again from the first row.
    connect(m_library, &FixtureLibrary::endChangeFixtures, this, &FixturePacksWidget::updatePackView,
            Qt::QueuedConnection);
    connect(m_library, &FixtureLibrary::libraryLoaded, this, &FixturePacksWidget::resetSelection, Qt::QueuedConnection);
    connect(m_library, &FixtureLibrary::libraryCleaned, this, &FixturePacksWidget::resetSelection,
            Qt::QueuedConnection);
    // The queued drop request carries the new order and the dropped pack.
    registerFixtureLibraryMetaTypes();
    const int orderType = qMetaTypeId<FixturePackIdVec>();
    const int iterableType = qMetaTypeId<QtMetaTypePrivate::QSequentialIterableImpl>();
    // Registering the same converter twice makes Qt warn, which a second panel in the process
    // would cause without this check. The converter lets a variant holding the order be walked as
    // a sequence.
    if (!QMetaType::hasRegisteredConverterFunction(orderType, iterableType))
        QMetaType::registerConverter<FixturePackIdVec, QtMetaTypePrivate::QSequentialIterableImpl>(
            QtMetaTypePrivate::QSequentialIterableConvertFunctor<FixturePackIdVec>());
    connect(headers, &FixturePackHeadersModel::reorderPacksRequest, this, &FixturePacksWidget::onReorderPacksRequest,
            Qt::QueuedConnection);

    // Sets the page and the buttons directly, so they are right before the event loop delivers the
    // first queued update.
    resetSelection();
    retranslate();
}

FixturePacksWidget::~FixturePacksWidget() = default;

// Fills m_actions from the table. The texts stay empty here because retranslate sets them, both at
// the start and on a later language change.
void FixturePacksWidget::createActions()
{
    for (int index = 0; index < ActionCount; ++index) {
        const PacksActionEntry &entry = packsActionEntries[index];
        auto *action = new QAction(iconFromFiles({QLatin1String(entry.iconFile)}), QString(), this);
        action->setObjectName(QLatin1String(entry.objectName));
        action->setEnabled(entry.initiallyEnabled);
        connect(action, &QAction::triggered, this, entry.handler);
        m_actions[index] = action;
        // Adding the action to the widget makes its shortcut work and lets the host find it
        // through actions().
        addAction(action);
    }
}

// This is the only place that changes m_progress after its initialisation, and it never stores
// null, so the operations dereference it unchecked.
void FixturePacksWidget::setProgressHandler(ProgressReporter *handler)
{
    m_progress = handler ? handler : &m_ownProgress;
}

void FixturePacksWidget::retranslate()
{
    m_actions[AddAction]->setText(packsText("Add"));
    // The key sequence goes through translation as well, so a language can use other keys.
    m_actions[AddAction]->setShortcut(QKeySequence(packsText("Ctrl+Shift+A")));
    m_actions[RemoveAction]->setText(packsText("Remove"));
    m_actions[ExportAction]->setText(packsText("Export"));
    m_actions[MoveUpAction]->setText(packsText("Move Up"));
    m_actions[MoveDownAction]->setText(packsText("Move Down"));
    m_actions[RestoreAction]->setText(packsText("Restore Defaults"));
}

// Called by name through invokeMethod, so a change of the name or of the uint parameter still
// compiles but breaks the call at run time. The value is a row number, not a FixturePack::Id.
void FixturePacksWidget::afterPackAdded(uint packId)
{
    stackedWidget->setCurrentWidget(packPage);
    addedPacksView->resize(addedPacksView->sizeHint());
    selectPackRow(addedPacksView->model()->index(int(packId), 0));
}

// Makes one row both the current index and the whole selection. Setting only one of them would let
// export and move act on another pack than the one shown as selected.
void FixturePacksWidget::selectPackRow(const QModelIndex &index)
{
    addedPacksView->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current | QItemSelectionModel::Rows);
}

// Works out the page, the placeholder text and the enabled actions from the selected rows and the
// pack count alone, so it can run at any time and repeatedly.
void FixturePacksWidget::updatePackView()
{
    QItemSelectionModel *selection = addedPacksView->selectionModel();
    const QModelIndexList rows = selection->selectedRows(0);
    const int packCount = int(m_library->loadedPackIds().size());
    if (rows.size() == 1) {
        const QModelIndex row = rows.front();
        const auto id = row.data(PackHeaderIdRole).value<FixturePack::Id>();
        QAbstractItemModel *content = m_library->packContentModel(id);
        // The current index can differ from the one selected row: with two rows selected, a
        // Ctrl+click that deselects one makes that one current. Move and export read the current
        // index, so it is brought back to the selected row.
        selection->setCurrentIndex(row, QItemSelectionModel::Current);
        singlePackView->setModel(content);
        singlePackView->setRootIndex(QModelIndex());
        // A newly set model starts with its branches collapsed, so expanding has to follow
        // setModel.
        singlePackView->expandAll();
        if (content)
            singlePackView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        // With 3 packs, row 0 can only move down, row 1 both ways, and row 2 only up, since 2 + 1
        // < 3 is false.
        m_actions[MoveUpAction]->setEnabled(row.row() > 0);
        m_actions[MoveDownAction]->setEnabled(row.row() + 1 < packCount);
        m_actions[ExportAction]->setEnabled(true);
        // A pack without a content model counts as one without types, and the null test also keeps
        // rowCount from being called on nothing.
        const bool hasTypes = content && content->rowCount() > 0;
        stackedWidget->setCurrentWidget(hasTypes ? packPage : emptyPage);
        // Set in either case; it is seen only when the empty page is in front.
        noPackLabel->setText(packsText("This processor does not support any fixtures contained in this pack"));
    } else {
        // Lets go of the last pack's content model, so the hidden view does not hang on to a pack
        // that is no longer selected.
        singlePackView->setModel(nullptr);
        if (rows.size() >= 2)
            noPackLabel->setText(packsText("Multiple Fixture Packs selected"));
        else if (packCount > 0)
            noPackLabel->setText(packsText("No Fixture Pack selected"));
        else
            noPackLabel->setText(
                packsText("No imported fixtures found. Please add a Fixture Pack (*.ldx or *.ldxz file)"));
        m_actions[MoveUpAction]->setEnabled(false);
        m_actions[MoveDownAction]->setEnabled(false);
        m_actions[ExportAction]->setEnabled(false);
        stackedWidget->setCurrentWidget(emptyPage);
    }
    // Removal takes any number of rows, so one is enough here, unlike the actions above that need
    // exactly one.
    m_actions[RemoveAction]->setEnabled(!rows.isEmpty());
}

// Returns to the first pack, or to no selection when the library is empty.
void FixturePacksWidget::resetSelection()
{
    if (!m_library->loadedPackIds().empty())
        selectPackRow(addedPacksView->model()->index(0, 0));
    else
        addedPacksView->selectionModel()->clear();
    // Called directly because selectionChanged is queued, and is not sent at all when the
    // selection stays as it was, although the library behind it may have changed.
    updatePackView();
}

QString FixturePacksWidget::chooseBundleFile(FileDialogs::MountGuardHold *guard)
{
    return FileDialogs::getFixturePackFileName(this, guard);
}

QString FixturePacksWidget::chooseExportFile(const QString &typeName, const QString &extension,
                                             const QString &defaultName, FileDialogs::MountGuardHold *guard,
                                             FileDialogs::SaveStatus *status)
{
    return FileDialogs::getSaveFileName(this, packsText("Export Pack To"), typeName, extension, defaultName, QString(),
                                        guard, status);
}

// Reads the bundle's id from its header, settles with the user what happens to issues already
// loaded, and only then hands the path to the library. Each early return leaves the library
// untouched.
void FixturePacksWidget::addPackFromFile()
{
    // Held until the pack is in the library, so that a chosen USB medium stays mounted.
    FileDialogs::MountGuardHold medium;
    const QString path = chooseBundleFile(&medium);
    if (path.isEmpty())
        return;
    ErrorBoxMessageHandler errors(this, packsText("Add Pack Error"));

    FixturePack::Id packId;
    {
        // The enclosing block closes the file before the question is shown and before addPack,
        // which gets only the path.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            errors.report(QObject::tr("Cannot open %1").arg(path));
            return;
        }
        // Only the header is needed here, since its id is enough to look for loaded issues of the
        // same pack.
        const FixturePack::BundleHeader header = FixturePack::readBundleHeader(&file);
        if (!header.valid) {
            errors.report(QObject::tr("%1 does not contain a valid fixture pack").arg(path));
            return;
        }
        packId = header.id();
    }

    bool removeExistingIssues = false;
    std::set<quint8> issues = m_library->loadedIssues(packId);
    if (!issues.empty()) {
        QString message;
        // Takes the file's own issue out, so what remains are the other issues. For issue 3,
        // loaded {3} leaves nothing and gives the plain question; loaded {1, 3} leaves {1} and
        // gives both sentences; loaded {1} gives only the one about other issues.
        if (issues.erase(packId.issue) != 0)
            message = QObject::tr("An identical pack already exists in the library which will be overwritten.\n");
        QDialogButtonBox::StandardButton answer;
        if (issues.empty()) {
            message += packsText("Do you wish to continue?");
            answer = ZentavoMessageBox::question(this, packsText("Pack already exists"), message,
                                                 QDialogButtonBox::Yes | QDialogButtonBox::Cancel,
                                                 QDialogButtonBox::NoButton);
        } else {
            message += packsText("Other issues of this pack also exist in the library. Do you wish to remove them on "
                                 "import?");
            answer = ZentavoMessageBox::question(
                this, packsText("Pack already exists"), message,
                QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel, QDialogButtonBox::NoButton);
        }
        // No means "import, but keep the other issues". Cancel, or closing the box without an
        // answer, ends the import.
        if (answer != QDialogButtonBox::Yes && answer != QDialogButtonBox::No)
            return;
        // In the two-button question Yes means only "continue", so an empty set must not turn into
        // a request to remove issues.
        removeExistingIssues = answer == QDialogButtonBox::Yes && !issues.empty();
    }

    // The stick may have been pulled out while the question was open: its file is gone.
    if (FileDialogs::mediumRemoved(medium)) {
        errors.report(FileDialogs::mediumRemovedText());
        return;
    }
    if (m_library->addPack(path, packId, removeExistingIssues, *m_progress, &errors)) {
        // Posted behind the signals that addPack has already queued for this panel, so a
        // resetSelection among them runs first and does not take the selection away from the new
        // pack.
        QMetaObject::invokeMethod(this, "afterPackAdded", Qt::QueuedConnection,
                                  Q_ARG(uint, uint(m_library->indexOfPack(packId))));
    } else {
        errors.report(packsText("Fixture Library failed to add archive %1 ").arg(path));
        resetSelection();
    }
}

// Collects the ids before asking, words the question by how many of them are built in, and deletes
// them in one library call.
void FixturePacksWidget::removeSelectedPacks()
{
    std::vector<FixturePack::Id> ids;
    for (const QModelIndex &row : addedPacksView->selectionModel()->selectedRows(0)) {
        const auto id = row.data(PackHeaderIdRole).value<FixturePack::Id>();
        // Rows whose pack the library does not know are passed over; if none is left, the user
        // gets a message instead of a question.
        if (m_library->hasPack(id))
            ids.push_back(id);
    }
    if (ids.empty()) {
        ZentavoMessageBox::critical(this, packsText("Remove Pack Error"), packsText("No pack selected"));
        return;
    }
    const int n = int(ids.size());
    const int builtIn = int(std::count_if(ids.begin(), ids.end(),
                                          [this](const FixturePack::Id &id) { return m_library->isBuiltInPack(id); }));
    QString text;
    // Of 3 packs with 2 built in, the permanent-loss text is used with count 3 and the built-in
    // note is added with count 2. Only when all are built in does the milder text stand alone.
    if (builtIn == n) {
        text = packsText("This operation will remove the chosen pack and make its contents unavailable unless it is "
                         "restored with 'Restore Defaults'.",
                         builtIn);
    } else {
        text = packsText("This operation will remove the chosen pack and make its contents permanently unavailable "
                         "unless re-added.",
                         n);
        if (builtIn > 0)
            text +=
                packsText("\n\nThis includes a built-in pack which can be restored with 'Restore Defaults'.", builtIn);
    }
    text += packsText("\n\nContinue?");
    if (ZentavoMessageBox::question(this, packsText("Remove Fixture Pack", n), text,
                                    QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                    QDialogButtonBox::NoButton) != QDialogButtonBox::Ok)
        return;
    ErrorBoxMessageHandler errors(this, packsText("Remove Pack Error"));
    m_library->deletePacks(ids, *m_progress, &errors);
    // The rows below a removed pack move up, so the old selection no longer means the same packs.
    resetSelection();
}

// Reads everything it needs from the current index first and checks it afterwards; an invalid
// index yields empty variants, so reading early does no harm.
void FixturePacksWidget::exportSelectedPack()
{
    const QModelIndex current = addedPacksView->currentIndex();
    const auto id = current.data(PackHeaderIdRole).value<FixturePack::Id>();
    const QVariant nameData = current.sibling(current.row(), 0).data();
    const QString displayName = nameData.type() == QVariant::String ? nameData.toString() : QString();
    const std::optional<quint8> format = m_library->packBundleFormat(id);
    const std::optional<QString> fileName = m_library->packFileName(id);
    // Both optionals are dereferenced below, so a missing value has to end the export here.
    if (!current.isValid() || !m_library->hasPack(id) || !format || !fileName) {
        ZentavoMessageBox::critical(this, packsText("Export Pack Error"), packsText("The pack was not found"));
        return;
    }
    // The bundle is copied in the format it has, so the format decides the file type and extension
    // offered in the dialog.
    const FileType type =
        *format == FixturePack::CompressedBundle ? FileType::CompressedFixturePack : FileType::FixturePack;
    // The guard keeps a chosen USB medium mounted until the copy is done.
    FileDialogs::MountGuardHold guard;
    FileDialogs::SaveStatus status = FileDialogs::Cancelled;
    const QString path =
        chooseExportFile(fileTypeDisplayName(type), fileTypeExtension(type), *fileName, &guard, &status);
    if (status != FileDialogs::Accepted || path.isEmpty())
        return;
    if (exportWithProgress(id, path))
        ZentavoMessageBox::information(this, packsText("Fixture Pack Exported"),
                                       packsText("Pack '%1' was exported successfully").arg(displayName));
    else
        ZentavoMessageBox::critical(this, packsText("Pack Export Error"),
                                    packsText("Pack '%1' could not be copied to '%2'").arg(displayName, path));
}

// Shows the cover as a local object, so it goes away on return, before the caller shows the result
// message.
bool FixturePacksWidget::exportWithProgress(const FixturePack::Id &id, const QString &path)
{
    ZentavoProgressWidget cover(m_progress, this);
    cover.setObjectName(QStringLiteral("exportProgress"));
    cover.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    cover.setWindowModality(Qt::WindowModal);
    cover.setHeading(packsText("Export"));
    cover.setText(packsText("Exporting Pack"));
    cover.setProgress(0, 0);
    cover.setCancelVisible(true);
    if (QWidget *top = window())
        cover.setGeometry(top->geometry());
    cover.show();

    // The handler is shared with other operations; a cancel flag left from one of them could
    // otherwise stop this copy at its start.
    m_progress->resetCancel();
    bool exported = false;
    if (!QFileInfo::exists(path)) {
        exported = m_library->exportPack(id, QFileInfo(path), *m_progress);
    } else {
        // The user chose to overwrite: the copy is made beside the file and replaces it only
        // once complete, so a failed or cancelled export keeps the old file.
        QTemporaryDir beside(QFileInfo(path).absolutePath() + QStringLiteral("/.export-XXXXXX"));
        // The temporary directory lies next to the target because a rename needs both paths on one
        // file system. It deletes itself with any partial copy at the end of the block; if it
        // could not be created, the export fails with the old file untouched.
        const QString fresh = beside.isValid() ? beside.filePath(QFileInfo(path).fileName()) : QString();
        exported = !fresh.isEmpty() && m_library->exportPack(id, QFileInfo(fresh), *m_progress) &&
            std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0;
    }
    // Clears a Cancel pressed during this export, so that it does not reach the next operation.
    m_progress->resetCancel();
    return exported;
}

void FixturePacksWidget::movePackUp()
{
    const int row = addedPacksView->currentIndex().row();
    movePack(row, row - 1);
}

void FixturePacksWidget::movePackDown()
{
    const int row = addedPacksView->currentIndex().row();
    // The lower end is kept by updatePackView, which turns Move Down off on the last row.
    movePack(row, row + 1);
}

void FixturePacksWidget::movePack(int from, int to)
{
    // Without a current index the row is -1: moving down gives -1 to 0, caught by the first test.
    // Moving up from row 0 gives 0 to -1, caught by the second.
    if (from < 0 || to < 0)
        return;
    m_library->movePacks(uint(from), uint(to), 1, *m_progress, nullptr);
    // The selection follows the pack, so pressing the action again moves the same pack further.
    selectPackRow(addedPacksView->model()->index(to, 0));
}

void FixturePacksWidget::onReorderPacksRequest(const FixturePackIdVec &newOrder, const FixturePack::Id &droppedPack)
{
    const auto found = std::find(newOrder.begin(), newOrder.end(), droppedPack);
    // The place in the new order is also the pack's row once the order is set, so the row is
    // selected only after setPackOrder.
    const int position = found == newOrder.end() ? -1 : int(found - newOrder.begin());
    m_library->setPackOrder(newOrder, *m_progress, nullptr);
    selectPackRow(addedPacksView->model()->index(position, 0));
}

void FixturePacksWidget::restoreDefaultPacks()
{
    ErrorBoxMessageHandler errors(this, packsText("Restore Defaults Error"));
    if (ZentavoMessageBox::question(this, packsText("Restore Default Fixture Packs"),
                                    packsText("This operation will reset the library to the shipped defaults, removing "
                                              "ALL user packs and making their contents permanently unavailable unless "
                                              "re-added.\n\nContinue?"),
                                    QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                    QDialogButtonBox::NoButton) != QDialogButtonBox::Ok)
        return;
    // As after adding a pack, the selection is posted behind the library's queued signals; here it
    // goes to the first row.
    if (m_library->restoreDefaults(true, *m_progress, &errors))
        QMetaObject::invokeMethod(this, "afterPackAdded", Qt::QueuedConnection, Q_ARG(uint, 0u));
}
