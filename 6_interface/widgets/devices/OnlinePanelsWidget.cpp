/*
 * Shows the online panels in a table over a filter model supplied from outside, and lends its
 * actions to the rest of the program through class-wide pointers and the context menu registry.
 * Models arrive through attachConfiguration or setPanelModels, and both end in attach, which sets
 * the model first and restores the saved columns after it. The restoringColumns flag tells such
 * header changes from the user's own, which are saved as they happen. The two error resets differ
 * only in where their node addresses come from, the selection or the project's fixtures, and share
 * one function that sends the writes as a batch.
 */
#include "widgets/devices/OnlinePanelsWidget.h"

#include "widgets/devices/DiscoveredDevicesExport.h"

#include "appengine/actions/ContextMenuActions.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/settings/VersionedSettings.h"
#include "archive/ArchiveException.h"
#include "archive/ConstArrayIterator.h"
#include "archive/ObjectIterator.h"
#include "models/PanelDelegate.h"
#include "models/PanelFilterModel.h"
#include "models/PanelModel.h"
#include "models/PanelSelectionModel.h"
#include "property_models/PanelOperations.h"
#include "vortan_core/Log.h"
#include "vortan_widgets/HeaderColumnMenu.h"
#include "zentavo_objects/BaseFixture.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/ParameterWriteList.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QAction>
#include <QActionGroup>
#include <QDateTime>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

// The pointers belong to the class, and a newly constructed widget overwrites them with its own
// actions. As QPointers they turn null by themselves when an action is deleted.
QPointer<QAction> OnlinePanelsWidget::allAction;
QPointer<QAction> OnlinePanelsWidget::usedAction;
QPointer<QAction> OnlinePanelsWidget::unusedAction;
QPointer<QAction> OnlinePanelsWidget::exportAction;
QPointer<QAction> OnlinePanelsWidget::reloadFirmwareAction;
QPointer<QAction> OnlinePanelsWidget::configureRootNodeAction;
QPointer<QAction> OnlinePanelsWidget::copyRootNodeConfigAction;
QPointer<QAction> OnlinePanelsWidget::pasteRootNodeConfigAction;
QPointer<QAction> OnlinePanelsWidget::provenanceAction;

namespace {

const QString onlinePanelsLayoutKey = QStringLiteral("Geometry/OnlinePanels");

// Widths are kept in points, so the same table serves screens of different density; resetColumns
// converts them to pixels.
struct OnlinePanelsColumnLayout
{
    double widthPoints;
    bool shown;
};

// Per model column, in model order: the default width in points and whether the column shows.
constexpr OnlinePanelsColumnLayout onlinePanelsDefaultLayout[] = {
    {45, true}, // Port
    {97.5, false}, // Address
    {90, true}, // Type
    {112.5, true}, // Serial Number
    {112.5, false}, // Name
    {75, true}, // Firmware
    {75, true}, // Panel Config
    {135, true}, // Progress
    {90, true}, // Port 1 Status
    {90, true}, // Port 2 Status
    {90, false}, // Port 1 Segment ID
    {90, false}, // Port 2 Segment ID
    {52.5, true}, // Temperature
    {52.5, false}, // Voltage
    {52.5, true}, // Orientation
    {112.5, true}, // Status
    {135, false}, // Author
    {135, false}, // Timestamp
    {30, false}, // Golden
    {112.5, false}, // Device ID
    {90, false}, // Panel Card Type
    {90, false}, // Factory Firmware
};
// A panel column added without an entry stops the build here. Only the count is checked, so a new
// entry must be put at the index that its column has in the model.
static_assert(std::size(onlinePanelsDefaultLayout) == ItemModels::PanelModel::ColumnCount,
              "one default layout entry per panel table column");

// The registry entries the widget's actions serve; the canvas menu's "Configure" is the root-node
// configure action.
struct OnlinePanelsRegistration
{
    ContextMenuActions::Entry entry;
    QPointer<QAction> *action;
};

// Each entry holds the address of a shared pointer, not an action, because the table is built
// before a widget exists. The constructor and the destructor walk the same table, so what is
// registered is also withdrawn.
const OnlinePanelsRegistration onlinePanelsRegistrations[] = {
    {ContextMenuActions::ReloadIncorrectFirmware, &OnlinePanelsWidget::reloadFirmwareAction},
    {ContextMenuActions::Configure, &OnlinePanelsWidget::configureRootNodeAction},
    {ContextMenuActions::ConfigureRootNode, &OnlinePanelsWidget::configureRootNodeAction},
    {ContextMenuActions::CopyRootNodeConfiguration, &OnlinePanelsWidget::copyRootNodeConfigAction},
    {ContextMenuActions::PasteRootNodeConfiguration, &OnlinePanelsWidget::pasteRootNodeConfigAction},
    {ContextMenuActions::GetProvenance, &OnlinePanelsWidget::provenanceAction},
};

// An action that is gone is skipped. An empty status tip leaves the present one as it is instead
// of clearing it, which is what happens for the three filter actions.
void onlinePanelsSetTexts(QAction *action, const QString &text, const QString &toolTip,
                          const QString &statusTip = QString())
{
    if (!action)
        return;
    action->setText(text);
    action->setToolTip(toolTip);
    if (!statusTip.isEmpty())
        action->setStatusTip(statusTip);
}

void onlinePanelsWriteResets(const std::set<quint64> &nodes)
{
    const OnlinePanelsWidget::ParameterList resets = OnlinePanelsWidget::receiveErrorResetList();
    ParameterWriteList writes;
    for (const quint64 node : nodes) {
        // Address 0 is left out, so the set {0, 5, 9} gives two entries with the same parameter
        // list. If no other address remains, no write is sent.
        if (node != 0)
            writes[NodeAddress(node)] = resets;
    }
    if (!writes.empty())
        PanelOperations::current().writePanelParameters(writes, true);
}

} // namespace

OnlinePanelsWidget::OnlinePanelsWidget(QWidget *parent) : TranslatableWidget(parent)
{
    setObjectName(QStringLiteral("OnlinePanelsWidget"));
    // The actions come first: retranslate gives them their texts, and the table further down takes
    // three of them for its context menu.
    createActions();
    retranslate();

    table = new QTableView;
    table->setObjectName(QStringLiteral("onlinePanelsTable"));
    table->setItemDelegate(new ItemModels::PanelDelegate(this));
    QPalette palette = table->palette();
    // The colours are set for all three groups, so the table stays dark when its window loses the
    // focus or the table is disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, QColor(18, 18, 18));
        palette.setColor(group, QPalette::Text, Qt::white);
    }
    table->setPalette(palette);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSortingEnabled(true);
    // Sorted by address even though that column is hidden by default. This happens before
    // sortIndicatorChanged is connected, so it is not saved as a choice of the user's.
    table->sortByColumn(ItemModels::PanelModel::AddressColumn, Qt::AscendingOrder);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView *header = table->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Each of these three signals saves the whole header state. Code that changes the header
    // without the user has to raise restoringColumns first, or it overwrites the saved layout.
    connect(header, &QHeaderView::sectionMoved, this, [this] { saveColumns(); });
    connect(header, &QHeaderView::sectionResized, this, [this] { saveColumns(); });
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this] { saveColumns(); });
    new HeaderColumnMenu(header);

    table->verticalHeader()->hide();
    // With this policy Qt builds the context menu from the actions added to the table, in the
    // order given.
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    table->addActions({resetColumnsAction, resetSelectedErrorsAction, resetAllErrorsAction});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table);
}

OnlinePanelsWidget::~OnlinePanelsWidget()
{
    // Leave the registry and the class-wide pointers before the actions go, so that the menus and
    // models that look them up at shutdown find none.
    for (const OnlinePanelsRegistration &registration : onlinePanelsRegistrations) {
        // An entry is cleared only while it still holds the shared action, so an action registered
        // there by other code stays.
        if (ContextMenuActions::action(registration.entry) == registration.action->data())
            ContextMenuActions::registerAction(registration.entry, nullptr);
    }
    for (QPointer<QAction> *shared :
         {&allAction, &usedAction, &unusedAction, &exportAction, &reloadFirmwareAction, &configureRootNodeAction,
          &copyRootNodeConfigAction, &pasteRootNodeConfigAction, &provenanceAction}) {
        // The parent check spares a pointer that another widget of this class has taken over in
        // the meantime.
        if (*shared && (*shared)->parent() == this)
            *shared = nullptr;
    }
}

void OnlinePanelsWidget::createActions()
{
    resetColumnsAction = new QAction(this);
    resetColumnsAction->setObjectName(QStringLiteral("resetColumnsAction"));
    connect(resetColumnsAction, &QAction::triggered, this, [this] { resetColumns(); });
    resetSelectedErrorsAction = new QAction(this);
    resetSelectedErrorsAction->setObjectName(QStringLiteral("resetSelectedErrorsAction"));
    connect(resetSelectedErrorsAction, &QAction::triggered, this, [this] { resetReceiveErrorsForSelected(); });
    resetAllErrorsAction = new QAction(this);
    resetAllErrorsAction->setObjectName(QStringLiteral("resetAllErrorsAction"));
    connect(resetAllErrorsAction, &QAction::triggered, this, [this] { resetReceiveErrorsForAll(); });

    auto *filters = new QActionGroup(this);
    filters->setExclusive(true);
    const std::pair<QPointer<QAction> *, const char *> filterActions[] = {
        {&allAction, "allAction"}, {&usedAction, "usedAction"}, {&unusedAction, "unusedAction"}};
    // The mode counts up in the order of the array: 0 for all, 1 for used, 2 for unused. It is
    // stored as the action's data, and applyFilter passes it to the model unchanged, so reordering
    // the array changes what the filters do. Mode 0 starts checked.
    int mode = 0;
    for (const auto &[pointer, name] : filterActions) {
        auto *filter = new QAction(this);
        filter->setObjectName(QLatin1String(name));
        filter->setCheckable(true);
        filter->setChecked(mode == 0);
        filter->setData(mode++);
        filters->addAction(filter);
        *pointer = filter;
    }
    // Listening for triggered means that the initial setChecked filters nothing, and that one
    // choice gives one call rather than one for each action whose check state changes.
    connect(filters, &QActionGroup::triggered, this, [this](QAction *triggered) { applyFilter(triggered); });

    exportAction = new QAction(this);
    exportAction->setObjectName(QStringLiteral("exportAction"));
    onlinePanelsSetTexts(exportAction, tr("Export Discovered Devices"), tr("Export Discovered Devices as CSV"),
                         tr("Export Discovered Devices as CSV"));
    // Visibility and enabling are separate: attach shows the action, while enableExportAction and
    // disableExportAction decide whether it can be used.
    exportAction->setVisible(false);
    exportAction->setEnabled(false);
    connect(exportAction, &QAction::triggered, this, [this] { exportDiscoveredDevices(); });

    reloadFirmwareAction = new QAction(this);
    reloadFirmwareAction->setObjectName(QStringLiteral("reloadFirmwareAction"));
    // Each name serves twice: "root_node_copy" gives the object name "root_node_copyAction" and
    // the icon ":/icons/root_node_copy_22x22.png". Renaming one therefore needs an icon resource
    // of the new name.
    const std::pair<QPointer<QAction> *, const char *> iconActions[] = {
        {&configureRootNodeAction, "root_node_configure"},
        {&copyRootNodeConfigAction, "root_node_copy"},
        {&pasteRootNodeConfigAction, "root_node_paste"},
        {&provenanceAction, "get_panel_provenance"}};
    for (const auto &[pointer, icon] : iconActions) {
        auto *action = new QAction(this);
        action->setObjectName(QLatin1String(icon) + QStringLiteral("Action"));
        action->setIcon(iconFromFiles({QStringLiteral(":/icons/%1_22x22.png").arg(QLatin1String(icon))}));
        *pointer = action;
    }

    // Registered last, because the registry is handed the value that each pointer has at this
    // moment, which before the code above is not yet the new action.
    for (const OnlinePanelsRegistration &registration : onlinePanelsRegistrations)
        ContextMenuActions::registerAction(registration.entry, *registration.action);
}

// Only texts are replaced here, so this can run repeatedly without touching check states,
// visibility or connections.
void OnlinePanelsWidget::retranslate()
{
    onlinePanelsSetTexts(resetColumnsAction, tr("Reset Columns"),
                         //: The main view of this widget is a table
                         tr("Reset Column Order and Sizes"),
                         //: The main view of this widget is a table
                         tr("Reset Column Order and Sizes"));
    onlinePanelsSetTexts(resetSelectedErrorsAction, tr("Reset Receive Errors for Selected Devices"),
                         tr("Reset Receive Errors for Selected Devices"));
    onlinePanelsSetTexts(resetAllErrorsAction, tr("Reset Receive Errors for All Devices"),
                         tr("Reset Receive Errors for All Devices"));
    onlinePanelsSetTexts(allAction, tr("All"), tr("Show all online panels"));
    onlinePanelsSetTexts(usedAction, tr("Used"), tr("Show all used panels"));
    onlinePanelsSetTexts(unusedAction, tr("Unused"), tr("Show all unused panels"));
    onlinePanelsSetTexts(exportAction, tr("Export Discovered Devices"), tr("Export Discovered Devices as CSV"),
                         tr("Export Discovered Devices as CSV"));
    onlinePanelsSetTexts(reloadFirmwareAction, tr("Reload Firmware For Devices On Incorrect Version"),
                         tr("Reload Firmware For Devices Running Incorrect Version"),
                         tr("Reload the firmware on all devices that do not have the correct firmware version"));
    onlinePanelsSetTexts(configureRootNodeAction, tr("Configure"), tr("Configure Root Node"),
                         tr("Specify the sub-fixtures on each port"));
    onlinePanelsSetTexts(copyRootNodeConfigAction, tr("Copy Configuration"), tr("Copy Root Node Configuration"),
                         tr("Copy the configuration for the selected root node"));
    onlinePanelsSetTexts(pasteRootNodeConfigAction, tr("Paste Configuration"), tr("Paste Root Node Configuration"),
                         tr("Paste the copied configuration for the selected root node"));
    onlinePanelsSetTexts(provenanceAction, tr("Get Provenance"), tr("Get Provenance Information for Selected Panels"),
                         tr("Get Provenance Information for Selected Panels"));
}

void OnlinePanelsWidget::attachConfiguration(::PanelFilterModel *filterRole, ::PanelSelectionModel *selectionRole)
{
    // The configuration hands out role interfaces; only the application's own panel filter and
    // selection are shown (a configuration of another kind leaves the table empty). The filter is
    // the selection's model, checked to be the configuration's filter.
    auto *selection = dynamic_cast<ItemModels::PanelSelectionModel *>(selectionRole);
    // The filter is taken from the selection, so that the two are sure to belong together; without
    // an accepted selection there is no filter either.
    auto *filter = selection ? dynamic_cast<ItemModels::PanelFilterModel *>(selection->model()) : nullptr;
    if (filter && static_cast<::PanelFilterModel *>(filter) != filterRole)
        filter = nullptr;
    // The last argument is true even when no filter was accepted. The export action is then
    // visible over an empty table, and exportDiscoveredDevices returns early because there is no
    // model.
    attach(filter, filter ? selection : nullptr, true);
}

void OnlinePanelsWidget::setPanelModels(ItemModels::PanelFilterModel *filter, QItemSelectionModel *selection)
{
    // A null filter detaches here: the table is emptied, the export action is hidden and the
    // column layout is not restored.
    attach(filter, selection, filter != nullptr);
}

void OnlinePanelsWidget::attach(ItemModels::PanelFilterModel *filter, QItemSelectionModel *selection, bool attached)
{
    model = filter;
    {
        // Attaching a model lays the header out anew; that is no change of the user's to save.
        const bool wasRestoring = std::exchange(restoringColumns, true);
        // Setting the model gives the table a new selection model of its own, so the shared
        // selection can only be installed afterwards. Qt refuses a selection model that works on
        // another model, hence the comparison.
        table->setModel(filter);
        if (filter && selection && selection->model() == filter)
            table->setSelectionModel(selection);
        // The earlier value is put back rather than false, so that a call from within a restore
        // does not lift the outer guard.
        restoringColumns = wasRestoring;
    }
    exportAction->setVisible(attached);
    // The header has sections only once a model is set, so the saved layout is applied last.
    if (attached)
        restoreColumns();
}

void OnlinePanelsWidget::enableExportAction()
{
    exportAction->setEnabled(true);
}

void OnlinePanelsWidget::disableExportAction()
{
    exportAction->setEnabled(false);
}

void OnlinePanelsWidget::saveColumns()
{
    if (restoringColumns)
        return;
    // The header state is a single byte array with the order, widths, hidden columns and sort
    // indicator, so a change to one of them rewrites them all.
    VersionedSettings::instance()->setValue(onlinePanelsLayoutKey, table->horizontalHeader()->saveState());
}

void OnlinePanelsWidget::restoreColumns()
{
    // Both restoreState and resetColumns move and resize sections. Without the flag, half-restored
    // layouts would be written over the saved one.
    restoringColumns = true;
    const QByteArray state =
        VersionedSettings::instance()->value(onlinePanelsLayoutKey, QVariant(), true).toByteArray();
    // With nothing saved, or with a state that the header rejects, the default layout is used.
    if (state.isEmpty() || !table->horizontalHeader()->restoreState(state))
        resetColumns();
    restoringColumns = false;
}

void OnlinePanelsWidget::resetColumns()
{
    QHeaderView *header = table->horizontalHeader();
    // Without a model the header has no sections, so the loop does nothing.
    const int columns = std::min<int>(header->count(), int(std::size(onlinePanelsDefaultLayout)));
    const int dpi = logicalDpi();
    for (int column = 0; column < columns; ++column) {
        const OnlinePanelsColumnLayout &entry = onlinePanelsDefaultLayout[column];
        // Columns are placed from the left, and a move shifts only the positions between its two
        // ends, so those already placed stay. From the visual order 2, 0, 1 the first step gives
        // 0, 2, 1 and the second 0, 1, 2. When the user triggers the reset, these moves are saved
        // through the header's signals; when restoreColumns calls it, they are not.
        header->moveSection(header->visualIndex(column), column);
        // A point is 1/72 inch: 90 points at 96 dpi give 120 pixels. Fractions are cut off, so
        // 97.5 points at 120 dpi give 162 and not 162.5.
        header->resizeSection(column, int(std::trunc(dpi * entry.widthPoints / 72.0)));
        // A hidden section remembers the width it was given, so a column the user shows later
        // appears at its default width.
        header->setSectionHidden(column, !entry.shown);
    }
}

void OnlinePanelsWidget::applyFilter(QAction *triggered)
{
    if (!triggered || !model)
        return;
    model->setAssociationFilter(int(triggered->data().toUInt()));
}

OnlinePanelsWidget::ParameterList OnlinePanelsWidget::receiveErrorResetList()
{
    // Both parameters are overwritten with four zero bytes. The selected and the all-devices reset
    // write this same list, so a parameter added here is reset by both.
    const QByteArray zero(4, '\0');
    return {{PID(0xA500, 0), zero}, {PID(0xA501, 0), zero}};
}

std::set<quint64> OnlinePanelsWidget::projectNodeAddresses()
{
    std::set<quint64> nodes;
    // A database error must not escape into the event loop from a menu action. It ends the walk
    // and is logged, and the addresses gathered so far are still returned.
    try {
        Archive::ObjectIterator<BaseFixture> fixtures(Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID));
        while (fixtures.next()) {
            // Fixtures without an address are skipped, and the set merges those that share one:
            // the addresses 7, 0, 7, 9 give {7, 9}.
            if (const quint64 node = fixtures.object()->nodeAddress)
                nodes.insert(node);
        }
    } catch (const Archive::archive_exception &error) {
        logMessage(LogPriorities::Warning, "Online panels: cannot read the fixtures: %s", error.what());
    }
    return nodes;
}

void OnlinePanelsWidget::resetReceiveErrorsForSelected()
{
    // The addresses come from the application-wide selection, not from the table's selection
    // model. Without a selection manager nothing is reset.
    if (ZentavoSelectionManager *manager = ZentavoSelectionManager::instance())
        onlinePanelsWriteResets(manager->selectedNodeAddresses());
}

void OnlinePanelsWidget::resetReceiveErrorsForAll()
{
    // All devices here means the addresses of the project's fixtures, whatever rows the table
    // shows. A listed panel that no fixture refers to gets no reset.
    onlinePanelsWriteResets(projectNodeAddresses());
}

void OnlinePanelsWidget::exportDiscoveredDevices()
{
    if (!model)
        return;
    DiscoveredDevicesExport::exportDiscoveredDevices(this, *table->horizontalHeader(), *model,
                                                     QDateTime::currentDateTime());
}
