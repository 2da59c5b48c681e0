/*
 * Builds the page around a menu widget that switches between the main page, the new-project form
 * and the log page. The library model reaches the list through a filter model, which the search
 * field and the sort control steer. A selection change runs updateActions(), which enables the
 * actions that need a selection; a triggered action then reads the selected file names and hands
 * them to the delegate, or pushes another page. The actions and the sort items are made without
 * text, so retranslate() has to run once they exist and again for each language change.
 */
#include "widgets/blank_slate/BlankSlateWidget.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "appengine/project_loading/ProjectManagementDelegate.h"
#include "vortan_widgets/SearchField.h"
#include "vortan_widgets/SegmentedControl.h"
#include "widgets/base/StyledFrame.h"
#include "widgets/delegates/ProjectFileDelegate.h"
#include "widgets/dialogs/ZentavoMessageBox.h"
#include "widgets/language/LogView.h"
#include "widgets/menu/MenuWidget.h"
#include "widgets/project/CreateProjectWidget.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_session_data/ProjectLibrary.h"
#include "zentavo_session_data/ProjectLibraryFilterModel.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QListView>
#include <QVBoxLayout>

namespace {

// These roles serve twice: to read a row's file name or date from the model, and as the item data
// of the sort control, whose value goes straight to setSortRole().
constexpr int NameRole = Qt::UserRole + 1;
constexpr int DateRole = Qt::UserRole + 2;

// The page declares no meta-object of its own, so its texts name their context.
QString text(const char *source)
{
    return QCoreApplication::translate("BlankSlateWidget", source);
}

// The text stays empty here because retranslate() sets it. The parent owns the action.
QAction *makeAction(QObject *parent, const char *name, const QString &iconPath)
{
    auto *action = new QAction(iconFromFiles({iconPath}), QString(), parent);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

BlankSlateWidget::BlankSlateWidget(QAbstractItemModel *logModel, ProjectManagementDelegate *delegate, QWidget *parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), m_delegate(delegate)
{
    m_newAction = makeAction(this, "newAction", QStringLiteral(":/icons/project_new_32x32.png"));
    m_newAction->setShortcut(QKeySequence::New);
    m_openAction = makeAction(this, "openAction", QStringLiteral(":/icons/project_open_32x32.png"));
    m_importAction = makeAction(this, "importAction", QStringLiteral(":/icons/project_import_32x32.png"));
    m_exportAction = makeAction(this, "exportAction", QStringLiteral(":/icons/project_export_32x32.png"));
    m_exportAction->setEnabled(false);
    m_deleteAction = makeAction(this, "deleteAction", QStringLiteral(":/icons/project_delete_32x32.png"));
    m_deleteAction->setEnabled(false);
    m_logAction = makeAction(this, "logAction", QStringLiteral(":/icons/log_22x22.png"));

    // The lambdas read m_menuWidget, m_createForm and m_logPage when the action fires, not now, so
    // they can be connected before those members are assigned. None of them may fire before the
    // constructor has finished.
    connect(m_newAction, &QAction::triggered, this, [this] { m_menuWidget->pushPage(m_createForm); });
    connect(m_openAction, &QAction::triggered, this, [this] {
        // Without a delegate the action does nothing.
        if (m_delegate)
            m_delegate->openProjectFile(selectedProjectName());
    });
    // Import needs no selected row, so updateActions() leaves it alone and it stays enabled.
    connect(m_importAction, &QAction::triggered, this, [this] {
        if (m_delegate)
            m_delegate->importProjectFile();
    });
    connect(m_exportAction, &QAction::triggered, this, [this] {
        if (m_delegate)
            m_delegate->exportProjectFile(selectedProjectName());
    });
    connect(m_deleteAction, &QAction::triggered, this, [this] { deleteSelectedProjects(); });
    connect(m_logAction, &QAction::triggered, this, [this] { m_menuWidget->pushPage(m_logPage); });

    auto *mainPage = new QWidget(this);
    mainPage->setObjectName(QStringLiteral("mainPage"));
    // Besides offering the actions to the menu widget, adding them to a widget is what makes a
    // shortcut work: a QAction with no widget never receives its key sequence, so New would answer
    // only to its button.
    for (QAction *action : {m_newAction, m_openAction, m_importAction, m_exportAction, m_deleteAction, m_logAction})
        mainPage->addAction(action);

    m_filterModel = new ProjectLibraryFilterModel(this);
    m_filterModel->setSourceModel(ProjectLibrary::instance());
    m_filterModel->setSortRole(DateRole);
    // This call gives the proxy its sort column. Later the sort control changes only the role,
    // which reorders the rows because column 0 is already set.
    m_filterModel->sort(0, Qt::AscendingOrder);
    m_listView = new QListView(this);
    m_listView->setObjectName(QStringLiteral("projectList"));
    m_listView->setModel(m_filterModel);
    m_listView->setItemDelegate(new ProjectFileDelegate(m_listView));
    m_listView->setAttribute(Qt::WA_MouseTracking);
    m_listView->viewport()->setAttribute(Qt::WA_Hover);
    // Several rows can be selected so that they can be deleted together; Open and Export still
    // require exactly one.
    m_listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The name comes from the row that was clicked, not from the selection, so this path does not
    // depend on updateActions() or selectedProjectName().
    connect(m_listView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (m_delegate)
            m_delegate->openProjectFile(index.data(NameRole).toString());
    });
    // This has to follow setModel(), which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(m_listView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateActions(); });

    m_searchField = new SearchField(this);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    // The typed text is taken literally, so a "." or "*" in a project name needs no escaping.
    // Clearing the field sets an empty filter.
    connect(m_searchField, &QLineEdit::textChanged, m_filterModel, &QSortFilterProxyModel::setFilterFixedString);

    m_sortControl = new SegmentedControl(this);
    m_sortControl->setObjectName(QStringLiteral("sortControl"));
    // The cast drops any fraction, so a scaled size of 27.5 becomes 27 pixels.
    const int iconSize = static_cast<int>(dpiScaled(22));
    m_sortControl->setIconSize(QSize(iconSize, iconSize));
    m_sortControl->addItem(iconFromFiles({QStringLiteral(":/icons/sort_alphabetically_22x22.png")}), NameRole);
    m_sortControl->addItem(iconFromFiles({QStringLiteral(":/icons/sort_time_22x22.png")}), DateRole);
    connect(m_sortControl, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { m_filterModel->setSortRole(m_sortControl->itemData(index).toInt()); });
    // Index 1 is the Date item, the second one added above, which agrees with the DateRole the
    // filter model started with. Reordering the items means changing this index too.
    m_sortControl->setCurrentIndex(1);

    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->addWidget(m_searchField);
    barLayout->addWidget(m_sortControl);
    barLayout->addStretch(1);

    m_createForm = new CreateProjectWidget(delegate, this);
    m_logPage = createLogPage(logModel);

    m_menuWidget = new MenuWidget(this);
    // Only the bottom margin is removed; the other three keep the values the menu widget chose.
    QMargins margins = m_menuWidget->layout()->contentsMargins();
    margins.setBottom(0);
    m_menuWidget->layout()->setContentsMargins(margins);
    m_menuWidget->addPage(mainPage);
    m_menuWidget->addPage(m_createForm);
    m_menuWidget->addPage(m_logPage);
    // The form ends in either signal, and both lead back to the page from which it was pushed.
    connect(m_createForm, &CreateProjectWidget::accepted, m_menuWidget, &MenuWidget::popPage);
    connect(m_createForm, &CreateProjectWidget::rejected, m_menuWidget, &MenuWidget::popPage);

    auto *listColumn = new QVBoxLayout;
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->addWidget(bar);
    listColumn->addWidget(m_listView, 1);
    auto *pageLayout = new QHBoxLayout(mainPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addLayout(listColumn, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The frame needs no parent here, as the layout gives it to this widget.
    layout->addWidget(new StyledFrame(QFrame::HLine));
    layout->addWidget(m_menuWidget, 1);

    // Open and Export act on the selection, so they follow it from the start.
    updateActions();
    // Comes last because it walks the actions and the sort items, which must all exist by now.
    retranslate();
}

BlankSlateWidget::~BlankSlateWidget()
{
    // The pages go first: an action deleted while its page still shows it would make the menu
    // widget refill its buttons in the middle of the destruction.
    delete m_menuWidget;
}

QWidget *BlankSlateWidget::createLogPage(QAbstractItemModel *logModel)
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("logPage"));
    auto *layout = new QVBoxLayout(page);
    // The layout moves the log view from this widget to the page, so it is destroyed together with
    // the page.
    layout->addWidget(new LogView(logModel, this));
    return page;
}

void BlankSlateWidget::keyPressEvent(QKeyEvent *event)
{
    // Escape clears the search; every other key stops here.
    if (event->key() == Qt::Key_Escape)
        m_searchField->clear();
}

// Each showing starts with an empty search and nothing selected. Both calls work through the
// signals connected in the constructor: the filter is reset, and a selection that goes away makes
// updateActions() disable Open, Export and Delete.
void BlankSlateWidget::showEvent(QShowEvent *)
{
    m_searchField->clear();
    m_listView->clearSelection();
}

void BlankSlateWidget::retranslate()
{
    struct Texts
    {
        QAction *action;
        QString text;
        QString toolTip;
    };
    const Texts texts[] = {
        {m_newAction, text("New..."), text("Create a new project")},
        {m_openAction, text("Open"), text("Open the selected project")},
        {m_importAction, text("Import Projects..."), text("Import projects from removable media")},
        {m_exportAction, text("Export Project..."), text("Export project to removable media")},
        {m_deleteAction, text("Delete Projects"), text("Delete projects from the processor")},
        {m_logAction, text("Log"), text("Log")},
    };
    for (const Texts &entry : texts) {
        entry.action->setText(entry.text);
        entry.action->setToolTip(entry.toolTip);
    }
    // Items are recognised by their role rather than their position, so their order can change
    // without mixing up the labels.
    for (int i = 0; i < m_sortControl->count(); ++i) {
        const int role = m_sortControl->itemData(i).toInt();
        if (role == NameRole)
            m_sortControl->setItemText(i, text("Name"));
        else if (role == DateRole)
            m_sortControl->setItemText(i, text("Date"));
    }
}

// With no row selected, Open, Export and Delete are all off; with one row all three can be on;
// with three rows only Delete is, since the other two take a single file name.
void BlankSlateWidget::updateActions()
{
    const QModelIndexList selected = m_listView->selectionModel()->selectedIndexes();
    if (selected.size() == 1) {
        const bool valid = selected.front().isValid();
        m_openAction->setEnabled(valid && m_canCreateProjects);
        m_exportAction->setEnabled(valid);
        m_deleteAction->setEnabled(true);
    } else {
        m_openAction->setEnabled(false);
        m_exportAction->setEnabled(false);
        m_deleteAction->setEnabled(!selected.isEmpty());
    }
}

QString BlankSlateWidget::selectedProjectName() const
{
    // Zero rows and several rows both give an empty name, so a caller cannot tell the two apart.
    const QModelIndexList selected = m_listView->selectionModel()->selectedIndexes();
    if (selected.size() != 1 || !selected.front().isValid())
        return QString();
    return selected.front().data(NameRole).toString();
}

void BlankSlateWidget::deleteSelectedProjects()
{
    // The names are copied before the dialog opens. exec() runs an event loop in which the library
    // may change, and each deletion may change it too, so model indexes kept until then could
    // point to other rows or to none.
    std::list<QString> names;
    for (const QModelIndex &index : m_listView->selectionModel()->selectedIndexes()) {
        const QString name = index.data(NameRole).toString();
        if (!name.isEmpty())
            names.push_back(name);
    }
    // Rows without a name were left out above; if nothing remains, or there is no delegate, the
    // user is not asked at all.
    if (names.empty() || !m_delegate)
        return;

    ZentavoMessageBox box(this);
    box.setWindowTitle(text("Delete Projects"));
    box.setIconPixmap(pixmapFromFile(QStringLiteral(":/icons/project_delete_32x32.png"), 32));
    // The wording follows the collected names, not the selected rows: two rows of which one has no
    // name give the singular text.
    box.setText(names.size() == 1 ? text("The selected project will be permanently deleted.")
                                  : text("The selected projects will be permanently deleted."));
    box.setInformativeText(text("Are you sure?"));
    box.addButton(text("Delete"), QDialogButtonBox::AcceptRole);
    box.addStandardButton(QDialogButtonBox::Cancel);
    if (box.exec() == QDialogButtonBox::Cancel)
        return;
    for (const QString &name : names)
        m_delegate->deleteProjectFile(name);
}
