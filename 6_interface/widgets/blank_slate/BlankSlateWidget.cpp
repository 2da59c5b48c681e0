/*
 * Builds the page once in the constructor and afterwards keeps it in step with three sources: the
 * list's selection, the platform and the processor's properties. A selection change runs
 * updateActions(), which decides what Open, Export and Delete may do; a platform change enters
 * through setPlatformParts(), which refreshes the logo, the labels and the actions in turn.
 * Project actions read the selection at the moment they are triggered and hand file names to the
 * delegate. Texts of actions and sort segments are set only in retranslate(), so a new one has to
 * be added there as well.
 */
#include "widgets/blank_slate/BlankSlateWidget.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "appengine/project_loading/ProjectManagementDelegate.h"
#include "appengine/settings/ApplicationVersion.h"
#include "appengine/settings/ZentavoPreferences.h"
#include "hardware/HardwareTexts.h"
#include "platform_definitions/PlatformDefinition.h"
#include "processor_status/ProcessorStatus.h"
#include "property_model_core/AbstractPropertyModel.h"
#include "vortan_core/SoftwareVersion.h"
#include "vortan_widgets/SearchField.h"
#include "vortan_widgets/SegmentedControl.h"
#include "widgets/base/EnumCombo.h"
#include "widgets/base/StyledFrame.h"
#include "widgets/delegates/ProjectFileDelegate.h"
#include "widgets/dialogs/ZentavoMessageBox.h"
#include "widgets/labels/BetaWarningLabel.h"
#include "widgets/labels/DeviceRenderLabel.h"
#include "widgets/language/LanguagePicker.h"
#include "widgets/language/LogView.h"
#include "widgets/menu/MenuWidget.h"
#include "widgets/notifications/NotificationToolBar.h"
#include "widgets/project/CreateProjectWidget.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_session_data/ProcessorProperties.h"
#include "zentavo_session_data/ProjectLibrary.h"
#include "zentavo_session_data/ProjectLibraryFilterModel.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// Besides reading names and dates from the library, the two roles are stored as the item data of
// the sort segments, so that a segment's data can be passed straight to the filter model as its
// sort role.
constexpr int NameRole = Qt::UserRole + 1;
constexpr int DateRole = Qt::UserRole + 2;

// The page declares no meta-object of its own, so its texts name their context.
QString text(const char *source)
{
    // The lookup happens at each call and gives the text in the language then installed; a string
    // kept from an earlier call does not follow a language change.
    return QCoreApplication::translate("BlankSlateWidget", source);
}

// The processor model whose logo, render and form the page shows while there is no platform.
constexpr int NoPlatformModel = 7;

// The status model's properties that the labels show.
constexpr int VersionProperty = 0;
constexpr int RevisionProperty = 1;
constexpr int SerialNumberProperty = 10;
constexpr int BootSourceProperty = 17;

// The label starts without text or picture; the update methods fill it. The parent given here is
// only the first one, since adding the label to the layout of another widget moves it there.
QLabel *makeLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The action is made with an empty text because retranslate() sets text and tool tip. The parent
// owns it.
QAction *makeAction(QObject *parent, const char *name, const QString &iconPath)
{
    auto *action = new QAction(iconFromFiles({iconPath}), QString(), parent);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

// Passes an Application with null actions and an empty function: the page then shows only its own
// actions, and setPlatformParts() takes the hardware as initialised.
BlankSlateWidget::BlankSlateWidget(QAbstractItemModel *logModel, ProjectManagementDelegate *delegate, QWidget *parent)
    : BlankSlateWidget(logModel, delegate, parent, Application())
{ }

// The order of the steps matters: the actions exist before the main page lists them, the pages
// before the menu widget takes them, and the labels, list and sort control before the closing
// calls to updateActions(), updateProcessorLabels() and retranslate(), which use them without a
// null check.
BlankSlateWidget::BlankSlateWidget(QAbstractItemModel *logModel, ProjectManagementDelegate *delegate, QWidget *parent,
                                   const Application &application)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent),
      m_delegate(delegate),
      m_hardwareInitialised(application.hardwareInitialised)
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

    // These lambdas capture only this and read m_menuWidget, m_createForm and m_logPage when the
    // action is triggered. They can therefore be connected before those members are set, as long
    // as no action is triggered until the constructor has finished.
    connect(m_newAction, &QAction::triggered, this, [this] { m_menuWidget->pushPage(m_createForm); });
    connect(m_openAction, &QAction::triggered, this, [this] {
        if (m_delegate)
            m_delegate->openProjectFile(selectedProjectName());
    });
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

    auto *notificationBar = new NotificationToolBar(this);
    m_renderLabel = new DeviceRenderLabel(this);
    m_renderLabel->setObjectName(QStringLiteral("renderLabel"));
    m_platformLogoLabel = makeLabel(this, "platformLogoLabel");
    m_versionLabel = makeLabel(this, "versionLabel");
    m_processorNameLabel = makeLabel(this, "processorNameLabel");
    m_bootSourceLabel = makeLabel(this, "bootSourceLabel");
    m_makerLogoLabel = makeLabel(this, "makerLogoLabel");
    m_makerLogoLabel->setPixmap(filePixmap(QStringLiteral(":/logos/mavrel_logo.png")));

    // The menu widget shows the page's actions as its buttons, in this order.
    m_mainPage = new QWidget(this);
    m_mainPage->setObjectName(QStringLiteral("mainPage"));
    // Only the application's actions can be null here; they are skipped, and the others keep their
    // relative order.
    for (QAction *action :
         {m_newAction, m_openAction, m_importAction, m_exportAction, m_deleteAction, application.settingsAction,
          m_logAction, application.shutdownAction, application.rebootAction})
        if (action)
            m_mainPage->addAction(action);

    // Sorting by column 0 is switched on once. After that a change of the sort role alone is
    // enough to reorder the rows, which is what the sort control relies on.
    m_filterModel = new ProjectLibraryFilterModel(this);
    m_filterModel->setSourceModel(ProjectLibrary::instance());
    m_filterModel->setSortRole(DateRole);
    m_filterModel->sort(0, Qt::AscendingOrder);
    m_listView = new QListView(this);
    m_listView->setObjectName(QStringLiteral("projectList"));
    m_listView->setModel(m_filterModel);
    m_listView->setItemDelegate(new ProjectFileDelegate(m_listView));
    m_listView->setAttribute(Qt::WA_MouseTracking);
    m_listView->viewport()->setAttribute(Qt::WA_Hover);
    // Several rows may be selected for the sake of Delete; Open and Export need exactly one, which
    // updateActions() enforces.
    m_listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(m_listView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (m_delegate)
            m_delegate->openProjectFile(index.data(NameRole).toString());
    });
    // setModel() gives the view a new selection model, so this connection has to come after it.
    // Setting another model later would leave the connection on the former selection model.
    connect(m_listView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateActions(); });

    m_searchField = new SearchField(this);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    // The typed text is matched literally, so characters such as * or . have no special meaning.
    connect(m_searchField, &QLineEdit::textChanged, m_filterModel, &QSortFilterProxyModel::setFilterFixedString);

    m_sortControl = new SegmentedControl(this);
    m_sortControl->setObjectName(QStringLiteral("sortControl"));
    // The sort pictures are drawn for 22 pixels; the size is scaled so that they keep their
    // proportion to the rest on screens of another density.
    const int iconSize = static_cast<int>(dpiScaled(22));
    m_sortControl->setIconSize(QSize(iconSize, iconSize));
    m_sortControl->addItem(iconFromFiles({QStringLiteral(":/icons/sort_alphabetically_22x22.png")}), NameRole);
    m_sortControl->addItem(iconFromFiles({QStringLiteral(":/icons/sort_time_22x22.png")}), DateRole);
    // The segment's data is the role itself, so a further segment needs only an addItem() with its
    // role here and a text in retranslate().
    connect(m_sortControl, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { m_filterModel->setSortRole(m_sortControl->itemData(index).toInt()); });
    // Index 1 is the date segment, matching the DateRole given to the filter model above. If the
    // segments are reordered, this index has to change with them.
    m_sortControl->setCurrentIndex(1);

    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->addWidget(m_searchField);
    barLayout->addWidget(m_sortControl);
    barLayout->addStretch(1);

    m_createForm = new CreateProjectWidget(delegate, this);
    // Has to run before the pages are handed to the menu widget, which takes the returned page
    // below.
    m_logPage = createLogPage(logModel, application.saveLogAction);

    m_menuWidget = new MenuWidget(this);
    QMargins margins = m_menuWidget->layout()->contentsMargins();
    margins.setBottom(0);
    m_menuWidget->layout()->setContentsMargins(margins);
    m_menuWidget->addPage(m_mainPage);
    m_menuWidget->addPage(m_createForm);
    m_menuWidget->addPage(m_logPage);
    // Both ways out of the new-project form pop it from the menu widget, so a cancelled form and a
    // finished one leave the page stack alike.
    connect(m_createForm, &CreateProjectWidget::accepted, m_menuWidget, &MenuWidget::popPage);
    connect(m_createForm, &CreateProjectWidget::rejected, m_menuWidget, &MenuWidget::popPage);

    auto *languagePicker = new LanguagePicker(this);
    languagePicker->setObjectName(QStringLiteral("languagePicker"));
    languagePicker->setShowText(false);
    languagePicker->setFlat(true);
    // Without a focus policy the picker does not take the keyboard focus when it is clicked, and
    // the widget that had it keeps receiving the keys.
    languagePicker->setFocusPolicy(Qt::NoFocus);
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setAutoFillBackground(true);
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->addPermanentWidget(languagePicker, 0);
    ZentavoPreferences *preferences = ZentavoPreferences::instance();
    // The preference is read once for the start; the connection below follows later changes. The
    // signal carries the id of whichever preference changed, hence the test in the lambda.
    m_statusBar->setVisible(preferences->value(ZentavoPreferences::ShowStatusBar).toBool());
    connect(preferences, &Preferences::valueChanged, this, [this](uint id, const QVariant &value) {
        if (id == ZentavoPreferences::ShowStatusBar)
            m_statusBar->setVisible(value.toBool());
    });

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("header"));
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);
    headerLayout->addWidget(notificationBar);
    // create() may return null; then the separating line is left out too, and the header holds the
    // notification bar alone.
    if (BetaWarningLabel *beta = BetaWarningLabel::create()) {
        beta->setParent(header);
        beta->setContentsMargins(int(dpiScaled(5)), int(dpiScaled(3)), int(dpiScaled(5)), int(dpiScaled(3)));
        headerLayout->addWidget(new StyledFrame(QFrame::VLine));
        headerLayout->addWidget(beta);
    }

    auto *listColumn = new QVBoxLayout;
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->addWidget(bar);
    // The stretch of 1 gives the list the column's spare height, while the bar above keeps its
    // own.
    listColumn->addWidget(m_listView, 1);
    auto *informationColumn = new QVBoxLayout;
    informationColumn->setContentsMargins(0, 0, 0, 0);
    for (QLabel *label : {m_platformLogoLabel, m_versionLabel, m_processorNameLabel, m_bootSourceLabel})
        informationColumn->addWidget(label);
    informationColumn->addStretch(1);
    informationColumn->addWidget(m_makerLogoLabel);
    // Setting the layouts on m_mainPage makes the list, the bar and the information labels
    // children of that page, although they were created with this widget as parent. They are
    // shown, hidden and destroyed with the page from here on.
    auto *pageLayout = new QHBoxLayout(m_mainPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addLayout(listColumn, 1);
    pageLayout->addWidget(new StyledFrame(QFrame::VLine));
    pageLayout->addLayout(informationColumn);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(new StyledFrame(QFrame::HLine));
    layout->addWidget(m_renderLabel, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    layout->addWidget(new StyledFrame(QFrame::HLine));
    // The only row with a stretch: the menu widget takes the height that the header, the render
    // and the status bar leave over.
    layout->addWidget(m_menuWidget, 1);
    layout->addWidget(m_statusBar);

    // Open and Export act on the selection, so they follow it from the start.
    updateActions();
    // No platform has been set yet, so this shows the application's own version and hides the
    // processor name and boot source until setPlatformParts() brings a definition.
    updateProcessorLabels();
    if (ProcessorProperties *properties = ProcessorProperties::instance())
        connect(properties, &ProcessorProperties::changed, this, [this] { updateProcessorLabels(); });
    // The base class calls retranslate() on polish and language change only. This call gives the
    // actions and segments their texts before the first polish.
    retranslate();
}

BlankSlateWidget::~BlankSlateWidget()
{
    // The pages go first: an action deleted while its page still shows it would make the menu
    // widget refill its buttons in the middle of the destruction.
    delete m_menuWidget;
}

// Returns the finished log page with its layout; the caller adds it to the menu widget. It also
// sets m_logLevelCombo, which selectLogLevel() needs, and so it must run only once.
QWidget *BlankSlateWidget::createLogPage(QAbstractItemModel *logModel, QAction *saveLogAction)
{
    auto *logView = new LogView(logModel, this);
    logView->setObjectName(QStringLiteral("logView"));
    m_logLevelCombo = new QComboBox(this);
    m_logLevelCombo->setObjectName(QStringLiteral("logLevelCombo"));
    // The levels 130 to 135 fit into quint8, so the casts here and in the slot below lose nothing.
    // The object goes into enumCombos, through which the base class retranslates it and finally
    // deletes it.
    enumCombos.push_back(new EnumCombo<int>(m_logLevelCombo, {130, 131, 132, 133, 134, 135}, [](int level) {
        return ProcessorProperties::logLevelName(quint8(level));
    }));
    // The combo box must hold its entries by now, because the level is found by searching their
    // item data.
    selectLogLevel();
    // activated is emitted when the user picks an entry, not when the index is set by code, so
    // only a choice made on the page is written to the processor properties.
    connect(m_logLevelCombo, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        if (ProcessorProperties *properties = ProcessorProperties::instance())
            properties->setLogLevel(quint8(m_logLevelCombo->itemData(index).toInt()));
    });
    // A level set from anywhere moves the combo box without writing it back.
    if (ProcessorProperties *properties = ProcessorProperties::instance())
        connect(properties, &ProcessorProperties::changed, this, [this] { selectLogLevel(); });

    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("logPage"));
    if (saveLogAction)
        page->addAction(saveLogAction);
    auto *layout = new QVBoxLayout(page);
    auto *comboRow = new QHBoxLayout;
    comboRow->addWidget(m_logLevelCombo);
    comboRow->addStretch(1);
    layout->addLayout(comboRow);
    layout->addWidget(logView);
    return page;
}

// Shows the current level, or the default one while there are no processor properties. A level
// outside the list, for example 129, makes findData() return -1, and the combo box then shows no
// entry. The blocker keeps listeners of the combo box from taking this for a new choice.
void BlankSlateWidget::selectLogLevel()
{
    const ProcessorProperties *properties = ProcessorProperties::instance();
    const int level = properties ? properties->data().logLevel : ProcessorProperties::DefaultLogLevel;
    const QSignalBlocker blocker(m_logLevelCombo);
    m_logLevelCombo->setCurrentIndex(m_logLevelCombo->findData(level));
}

// The single entry for every platform change, including the change to none. m_platformModel is set
// before updatePlatformLogo() reads it, and m_platform and m_statusModel before
// updateProcessorLabels() does; moving those calls up would show the previous platform.
void BlankSlateWidget::setPlatformParts(const Platform &platform)
{
    m_platformModel = platform.definition ? int(platform.definition->platformType()) : NoPlatformModel;
    // Asked anew at each platform change and kept until the next one. An empty function counts as
    // success.
    m_canCreateProjects = !m_hardwareInitialised || m_hardwareInitialised();
    m_newAction->setEnabled(m_canCreateProjects);
    m_importAction->setEnabled(m_canCreateProjects);
    m_renderLabel->setPlatform(platform.definition, platform.variant);
    m_createForm->setPlatform(platform.definition, platform.variant);
    updatePlatformLogo();
    m_menuWidget->pushPage(m_mainPage);

    // Drops the former status model first; otherwise it would go on refreshing the labels for as
    // long as it lives. On the first call the connection is empty and this does nothing.
    disconnect(m_statusConnection);
    // The copy holds the new configuration and releases the page's share of the former one. The
    // status model is kept in a QPointer besides, which turns null should the model be destroyed
    // earlier.
    m_platform = platform;
    m_statusModel = platform.statusModel;
    if (m_statusModel)
        m_statusConnection = connect(m_statusModel.data(), &AbstractPropertyModel::valueChanged, this,
                                     [this] { updateProcessorLabels(); });
    updateProcessorLabels();
    // Open depends on m_canCreateProjects, which may have changed although the selection has not.
    updateActions();
}

// Looks the model up in the table: model 2 finds the third entry and shows its picture, while 5,
// or 7 for no platform, finds none and clears the label, so that no logo of an earlier platform
// remains.
void BlankSlateWidget::updatePlatformLogo()
{
    struct Logo
    {
        int model;
        const char *path;
    };
    // Model 4 (PC) names a picture the resources do not hold, so its label shows none.
    static const Logo logos[] = {
        {0, ":/logos/corvane_casko_logo.png"}, {1, ":/logos/corvane_dunlo_logo.png"},
        {2, ":/logos/corvane_ferro_logo.png"}, {3, ":/logos/corvane_varro_logo.png"},
        {4, ":/logos/corvane_pc_logo.png"},    {6, ":/logos/corvane_orlen_logo.png"},
    };
    for (const Logo &logo : logos)
        if (logo.model == m_platformModel) {
            m_platformLogoLabel->setPixmap(filePixmap(QLatin1String(logo.path)));
            return;
        }
    m_platformLogoLabel->clear();
}

// Has two forms. Without a platform definition the version label shows this application's version
// and build revision, and the other two labels are hidden. With one, the values come from the
// status model and the processor properties.
void BlankSlateWidget::updateProcessorLabels()
{
    // Both places are filled by one arg() call, so a percent sign inside the version is not taken
    // for a place. The strings 3.2 and 41 give "3.2 (Revision 41)".
    const QString format = text("%1 (Revision %2)");
    if (!m_platform.definition) {
        m_versionLabel->setText(
            format.arg(applicationSoftwareVersion().toString(false), QString::fromLatin1(buildRevision())));
        m_processorNameLabel->hide();
        m_bootSourceLabel->hide();
        return;
    }
    // Without a status model every property reads as an invalid QVariant, which converts to an
    // empty string or to 0, so the lines below need no check of their own.
    const auto value = [this](int property) { return m_statusModel ? m_statusModel->value(property) : QVariant(); };
    // A value of another type converts; one that does not reads as version 0.0.
    const SoftwareVersion version = value(VersionProperty).value<SoftwareVersion>();
    m_versionLabel->setText(format.arg(version.toString(false), value(RevisionProperty).toString()));
    const ProcessorProperties *properties = ProcessorProperties::instance();
    m_processorNameLabel->setText(formatProcessorName(properties ? properties->data().userName : QString(),
                                                      value(SerialNumberProperty).toString()));
    m_bootSourceLabel->setText(Hardware::bootSourceText(int(value(BootSourceProperty).toUInt())));
    // Undoes the hiding done while there was no platform.
    m_processorNameLabel->show();
    m_bootSourceLabel->show();
}

// The base class is not called, since QWidget would ignore the event and pass it on to the parent;
// left accepted, it ends here. Clearing the field emits textChanged, which resets the filter too.
void BlankSlateWidget::keyPressEvent(QKeyEvent *event)
{
    // Escape clears the search; every other key stops here.
    if (event->key() == Qt::Key_Escape)
        m_searchField->clear();
}

// Each showing starts with an empty search and nothing selected. Both calls work through the
// signals connected in the constructor, so the filter and the state of the actions follow by
// themselves.
void BlankSlateWidget::showEvent(QShowEvent *)
{
    m_searchField->clear();
    m_listView->clearSelection();
}

// Runs from the constructor and from the base class on polish and language change, so it may do
// nothing that must happen only once.
void BlankSlateWidget::retranslate()
{
    struct Texts
    {
        QAction *action;
        QString text;
        QString toolTip;
    };
    // Built at each call and not static, because text() has to look the strings up in the current
    // language.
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
    // A segment is recognised by the role in its data and not by its position, so reordering the
    // segments does not swap their texts.
    for (int i = 0; i < m_sortControl->count(); ++i) {
        const int role = m_sortControl->itemData(i).toInt();
        if (role == NameRole)
            m_sortControl->setItemText(i, text("Name"));
        else if (role == DateRole)
            m_sortControl->setItemText(i, text("Date"));
    }
}

// One selected row allows Delete and Export, and Open as well if projects can be created; three
// rows allow Delete only; none allows nothing. It reads the selection afresh, so it can be called
// at any time after the list has its model.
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
    const QModelIndexList selected = m_listView->selectionModel()->selectedIndexes();
    // The size is tested first, so front() is never called on an empty list. Several selected rows
    // give an empty name, not the first one's.
    if (selected.size() != 1 || !selected.front().isValid())
        return QString();
    return selected.front().data(NameRole).toString();
}

// Works on names copied before the box opens. The indexes are not persistent, and both the box's
// event loop and each deletion can change the rows they point to.
void BlankSlateWidget::deleteSelectedProjects()
{
    std::list<QString> names;
    for (const QModelIndex &index : m_listView->selectionModel()->selectedIndexes()) {
        const QString name = index.data(NameRole).toString();
        if (!name.isEmpty())
            names.push_back(name);
    }
    // With nothing to delete, or nobody to do it, no question is asked.
    if (names.empty() || !m_delegate)
        return;

    ZentavoMessageBox box(this);
    box.setWindowTitle(text("Delete Projects"));
    box.setIconPixmap(pixmapFromFile(QStringLiteral(":/icons/project_delete_32x32.png"), 32));
    // Counts the collected names and not the rows: two selected rows of which one has no name give
    // the singular text.
    box.setText(names.size() == 1 ? text("The selected project will be permanently deleted.")
                                  : text("The selected projects will be permanently deleted."));
    box.setInformativeText(text("Are you sure?"));
    box.addButton(text("Delete"), QDialogButtonBox::AcceptRole);
    box.addStandardButton(QDialogButtonBox::Cancel);
    // Nothing has been touched up to here, so Cancel leaves the library and the selection as they
    // were.
    if (box.exec() == QDialogButtonBox::Cancel)
        return;
    // The delegate is called once for each name, in the order in which the selection listed them.
    for (const QString &name : names)
        m_delegate->deleteProjectFile(name);
}
