// The Online page over an in-memory project: the panel table, its filter and the application's
// panel selection as a platform configuration builds them. The class-wide actions and their
// registry entries for the widget's life, the column layout on first start, across restarts and
// from an older version's settings (all in a temporary settings store), the All/Used/Unused
// filters while devices come and go, and the receive-error resets recorded by stand-in panel
// operations.
#include "widgets/devices/OnlinePanelsWidget.h"

#include "SettingsStore.h"
#include "appengine/actions/ContextMenuActions.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/settings/VersionedSettings.h"
#include "models/PanelFilterModel.h"
#include "models/PanelModel.h"
#include "models/PanelSelectionModel.h"
#include "models/tests/PanelProjectTesting.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "property_models/PanelOperations.h"
#include "testing/Grabs.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/IconFiles.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QHeaderView>
#include <QSettings>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace online_panels_widget_test {

using ItemModels::PanelFilterModel;
using ItemModels::PanelModel;
using models_testing::PanelProject;

// The suite uses one key throughout: the constructor clears it, saved() reads it, and the
// older-version test writes it again below olderGroup.
const QString layoutKey = QStringLiteral("Geometry/OnlinePanels");
// An older version's group; its layout shows "Name" and hides "Type".
const QString olderGroup = QStringLiteral("0.0.1");

// Turns each call into text: one line per node, then a line holding "|". A test can therefore
// check the values, their order and how many calls they came in.
class RecordedWrites : public PanelOperations
{
public:
    // Four zero bytes for parameter 0xa500, instance 0, on node 0x50000 become "50000:
    // a500/0=00000000". Node and parameter ids are hexadecimal without padding, the instance is
    // decimal.
    void writePanelParameters(const ParameterWriteList &writes, bool onlyKnown) override
    {
        for (const auto &[node, list] : writes) {
            QString text = QString::number(node.value, 16) + QLatin1Char(':');
            for (const auto &[pid, value] : list)
                text += QStringLiteral(" %1/%2=%3")
                            .arg(pid.id, 0, 16)
                            .arg(pid.instance)
                            .arg(QString::fromLatin1(value.toHex()));
            // The mark appears when onlyKnown is false, so an expected text without "(all)" also
            // checks that the caller passed true.
            calls << text + (onlyKnown ? QString() : QStringLiteral(" (all)"));
        }
        // Added even for an empty write list. An empty calls list therefore proves that no call
        // was made, not merely that nothing was in it.
        calls << QStringLiteral("|");
    }
    QStringList calls;
};

// The header texts of the shown columns in visual order.
QString shownColumns(const QHeaderView &header)
{
    QStringList texts;
    // Walks visual positions, because the user can move columns. The hidden flag and the header
    // text belong to the logical column, so each position is translated first.
    for (int visual = 0; visual < header.count(); ++visual) {
        const int column = header.logicalIndex(visual);
        if (!header.isSectionHidden(column))
            texts << header.model()->headerData(column, Qt::Horizontal).toString();
    }
    return texts.join(QLatin1Char(','));
}

// A point is 1/72 inch. At 96 dpi, 45 points give 45 * 96 / 72 = 60 pixels; at 100 dpi they give
// 62.5, which is cut to 62 rather than rounded.
int pixelsForPoints(double points)
{
    return int(std::trunc(logicalDpi() * points / 72.0));
}

// Builds the chain topology, PanelModel, PanelFilterModel and PanelSelectionModel anew for each
// test, but no widget. A test calls start() when it wants one, so it can prepare devices or
// settings first.
class OnlinePage : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Has to come before the first QSettings access, so that everything the suite writes lands
        // in the temporary stores.
        appengine_testing::useTemporarySettingsStores();
        // The older group must be in the store before the application's settings scan it.
        QSettings().setValue(olderGroup + QStringLiteral("/Written"), true);
        // Exactly one older version must be found, the group written just above. The inheritance
        // test depends on it.
        ASSERT_EQ(VersionedSettings::instance()->olderVersions().size(), 1u) << "the program's version is above 0.0.1";
    }

    // A header state in which "Type" is hidden and "Name" is shown.
    static QByteArray olderLayout()
    {
        // Uses a model and view of its own, apart from the fixture's, so no OnlinePanelsWidget is
        // involved in producing the state. The view is declared last and so goes before its model.
        PanelProject project;
        PanelTopology topology;
        ItemModels::PanelModelSources sources;
        sources.definition = std::make_shared<CaskoPlatformDefinition>();
        PanelModel model(sources, &topology);
        QTableView view;
        view.setModel(&model);
        // Hides everything except "Name"; the line after the loop shows "Port" again. The saved
        // state thus has two shown columns, which differs clearly from the default layout.
        for (int column = 0; column < model.columnCount(); ++column)
            view.horizontalHeader()->setSectionHidden(column, column != PanelModel::NameColumn);
        view.horizontalHeader()->setSectionHidden(PanelModel::PortColumn, false);
        return view.horizontalHeader()->saveState();
    }

    OnlinePage()
    {
        // The store outlives a single test. Without this, a layout saved by an earlier test would
        // turn a first start into a restart.
        VersionedSettings::instance()->remove(layoutKey, true);
        // The recorder is a member of the fixture and only lent here, so the destructor uninstalls
        // it before the member goes away.
        PanelOperations::install(&writes);
        ItemModels::PanelModelSources sources;
        sources.definition = std::make_shared<CaskoPlatformDefinition>();
        model = std::make_unique<PanelModel>(sources, &topology);
        filter = std::make_unique<PanelFilterModel>(model.get());
        // Checks the filter's rows, indexes and signals at each change during the test, so an
        // inconsistent update is reported even where the test compares only the visible result.
        modelTester = std::make_unique<QAbstractItemModelTester>(
            filter.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The source model gets its own tester, so a fault there can be told from one made by the
        // filter.
        sourceTester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        manager = ZentavoSelectionManager::createInstance(nullptr, &topology);
        selection = std::make_unique<ItemModels::PanelSelectionModel>(filter.get());
        // Passes the application's selection changes on to the table's selection model, which the
        // fixture has to wire up itself. The connection has no context object and lasts as long as
        // the manager.
        QObject::connect(manager, &SelectionManager::selectionChanged,
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             selection->selectionChanged(deselected, selected);
                         });
    }
    ~OnlinePage() override
    {
        // Users go before what they use: the widget refers to the selection model and the filter,
        // the selection model to the filter. The manager goes while the topology it was given
        // still exists, as members are destroyed after this body.
        widget.reset();
        selection.reset();
        ZentavoSelectionManager::destroyInstance();
        PanelOperations::install(nullptr);
    }

    void apply(const std::vector<Panel> &panels, const std::vector<quint32> &removed = {})
    {
        // The commit yields the change description, which is handed straight to the model. The
        // removed list holds panel ids, so apply({}, {3}) takes panel 3 away.
        model->onPanelArrayChange(project.commit(panels, removed));
    }
    // A widget attached to the models, shown at a size where the default columns fit.
    OnlinePanelsWidget &start()
    {
        // The new widget is constructed before the assignment destroys an old one. A test that
        // restarts therefore calls widget.reset() first, or two widgets would exist at once and
        // compete for the class-wide actions.
        widget = std::make_unique<OnlinePanelsWidget>();
        widget->resize(1800, 400);
        widget->setPanelModels(filter.get(), selection.get());
        widget->show();
        return *widget;
    }
    // Found by object name and dereferenced unchecked, so this and header() may be called only
    // after start().
    QTableView &table() { return *widget->findChild<QTableView *>(QStringLiteral("onlinePanelsTable")); }
    QHeaderView &header() { return *table().horizontalHeader(); }
    // Gives null for an unknown name, and the callers trigger the result directly; the names must
    // match the object names set in the widget.
    QAction *tableAction(const char *name) { return widget->findChild<QAction *>(QLatin1String(name)); }
    // Panel ids in the table's row order.
    std::string rows()
    {
        std::string text;
        // Reads the filter rather than the view, so the text shows the order after filtering and
        // sorting. The separator precedes each row but the first, giving "1 2 3" with no trailing
        // space.
        for (int row = 0; row < filter->rowCount(); ++row)
            text += (row ? " " : "") + filter->index(row, 0).data(PanelModel::PanelIdRole).toString().toStdString();
        return text;
    }
    // The invalid default keeps "nothing stored" apart from a stored value, which the first-start
    // test relies on.
    QVariant saved() { return VersionedSettings::instance()->value(layoutKey, QVariant(), false); }

    // Members are destroyed from the bottom up: the testers before the models they watch, the
    // filter before its source model, and that before the topology.
    PanelProject project;
    PanelTopology topology;
    RecordedWrites writes;
    std::unique_ptr<PanelModel> model;
    std::unique_ptr<PanelFilterModel> filter;
    std::unique_ptr<QAbstractItemModelTester> modelTester;
    std::unique_ptr<QAbstractItemModelTester> sourceTester;
    // Not owned through this pointer; destroyInstance() in the destructor ends its life.
    ZentavoSelectionManager *manager = nullptr;
    std::unique_ptr<ItemModels::PanelSelectionModel> selection;
    std::unique_ptr<OnlinePanelsWidget> widget;
};

TEST_F(OnlinePage, CreatesTheClassWideActionsAndGivesThemBackWhenDestroyed)
{
    // No widget exists yet, so the class-wide pointers must be null, also when another test has
    // had a widget before.
    EXPECT_EQ(OnlinePanelsWidget::allAction.data(), nullptr);
    // Made directly instead of through start(), because the checks below need the state before any
    // models are attached.
    auto page = std::make_unique<OnlinePanelsWidget>();
    const struct
    {
        QAction *action;
        const char *text, *toolTip, *statusTip;
    } texts[] = {
        {OnlinePanelsWidget::allAction, "All", "Show all online panels", ""},
        {OnlinePanelsWidget::usedAction, "Used", "Show all used panels", ""},
        {OnlinePanelsWidget::unusedAction, "Unused", "Show all unused panels", ""},
        {OnlinePanelsWidget::exportAction, "Export Discovered Devices", "Export Discovered Devices as CSV",
         "Export Discovered Devices as CSV"},
        {OnlinePanelsWidget::reloadFirmwareAction, "Reload Firmware For Devices On Incorrect Version",
         "Reload Firmware For Devices Running Incorrect Version",
         "Reload the firmware on all devices that do not have the correct firmware version"},
        {OnlinePanelsWidget::configureRootNodeAction, "Configure", "Configure Root Node",
         "Specify the sub-fixtures on each port"},
        {OnlinePanelsWidget::copyRootNodeConfigAction, "Copy Configuration", "Copy Root Node Configuration",
         "Copy the configuration for the selected root node"},
        {OnlinePanelsWidget::pasteRootNodeConfigAction, "Paste Configuration", "Paste Root Node Configuration",
         "Paste the copied configuration for the selected root node"},
        {OnlinePanelsWidget::provenanceAction, "Get Provenance", "Get Provenance Information for Selected Panels",
         "Get Provenance Information for Selected Panels"},
    };
    for (const auto &expected : texts) {
        SCOPED_TRACE(expected.text);
        // Stops the test here, since the following lines dereference the action.
        ASSERT_NE(expected.action, nullptr);
        EXPECT_EQ(expected.action->text(), QLatin1String(expected.text));
        EXPECT_EQ(expected.action->toolTip(), QLatin1String(expected.toolTip));
        EXPECT_EQ(expected.action->statusTip(), QLatin1String(expected.statusTip));
        // The parent owns the action, which is why destroying the page later takes all of them
        // with it.
        EXPECT_EQ(expected.action->parent(), page.get());
    }
    for (QAction *withIcon :
         {OnlinePanelsWidget::configureRootNodeAction.data(), OnlinePanelsWidget::copyRootNodeConfigAction.data(),
          OnlinePanelsWidget::pasteRootNodeConfigAction.data(), OnlinePanelsWidget::provenanceAction.data()})
        EXPECT_FALSE(withIcon->icon().isNull()) << withIcon->text().toStdString();
    EXPECT_TRUE(OnlinePanelsWidget::reloadFirmwareAction->icon().isNull());
    // Counts the filter modes along the loop: All carries 0, Used 1 and Unused 2. Only mode 0 is
    // checked at the start.
    int mode = 0;
    for (QAction *filterAction :
         {OnlinePanelsWidget::allAction, OnlinePanelsWidget::usedAction, OnlinePanelsWidget::unusedAction}) {
        EXPECT_TRUE(filterAction->isCheckable());
        EXPECT_EQ(filterAction->isChecked(), mode == 0);
        // The increment belongs after the isChecked() comparison above, which still needs the
        // current mode.
        EXPECT_EQ(filterAction->data(), QVariant(mode++));
        ASSERT_NE(filterAction->actionGroup(), nullptr);
        EXPECT_TRUE(filterAction->actionGroup()->isExclusive());
    }
    // Visible while models are attached, enabled while a project is open, in either order.
    EXPECT_FALSE(OnlinePanelsWidget::exportAction->isVisible());
    EXPECT_FALSE(OnlinePanelsWidget::exportAction->isEnabled());
    // The project opens first and the models follow; both conditions then hold although the action
    // was invisible when it was enabled.
    page->enableExportAction();
    page->setPanelModels(filter.get(), selection.get());
    EXPECT_TRUE(OnlinePanelsWidget::exportAction->isVisible());
    EXPECT_TRUE(OnlinePanelsWidget::exportAction->isEnabled());
    page->disableExportAction();
    EXPECT_FALSE(OnlinePanelsWidget::exportAction->isEnabled());
    // The other order: the project opens while models are attached, and stays open while they are
    // detached. Attaching them again must bring the action back enabled without another
    // enableExportAction().
    page->enableExportAction();
    page->setPanelModels(nullptr, nullptr);
    EXPECT_FALSE(OnlinePanelsWidget::exportAction->isVisible());
    page->setPanelModels(filter.get(), selection.get());
    EXPECT_TRUE(OnlinePanelsWidget::exportAction->isEnabled());

    // The table's own menu, in order.
    QStringList menu;
    for (QAction *entry : page->findChild<QTableView *>(QStringLiteral("onlinePanelsTable"))->actions())
        menu << entry->text() + QLatin1Char('/') + entry->toolTip();
    EXPECT_EQ(menu.join(QLatin1String(" | ")),
              QStringLiteral("Reset Columns/Reset Column Order and Sizes | Reset Receive Errors for Selected "
                             "Devices/Reset Receive Errors for Selected Devices | Reset Receive Errors for All "
                             "Devices/Reset Receive Errors for All Devices"));

    // Configure and ConfigureRootNode are two registry entries for the same action, so both have
    // to be cleared when the widget goes.
    const std::pair<ContextMenuActions::Entry, QAction *> registered[] = {
        {ContextMenuActions::ReloadIncorrectFirmware, OnlinePanelsWidget::reloadFirmwareAction},
        {ContextMenuActions::Configure, OnlinePanelsWidget::configureRootNodeAction},
        {ContextMenuActions::ConfigureRootNode, OnlinePanelsWidget::configureRootNodeAction},
        {ContextMenuActions::CopyRootNodeConfiguration, OnlinePanelsWidget::copyRootNodeConfigAction},
        {ContextMenuActions::PasteRootNodeConfiguration, OnlinePanelsWidget::pasteRootNodeConfigAction},
        {ContextMenuActions::GetProvenance, OnlinePanelsWidget::provenanceAction},
    };
    for (const auto &[entry, action] : registered)
        EXPECT_EQ(ContextMenuActions::action(entry), action) << ContextMenuActions::entryText(entry).toStdString();

    // At shutdown nothing may reach a destroyed action through the class or the registry.
    page.reset();
    // Reads the class members afresh. The pointers kept in the texts and registered arrays still
    // hold the old addresses and must not be dereferenced from here on.
    for (QAction *gone :
         {OnlinePanelsWidget::allAction.data(), OnlinePanelsWidget::usedAction.data(),
          OnlinePanelsWidget::unusedAction.data(), OnlinePanelsWidget::exportAction.data(),
          OnlinePanelsWidget::reloadFirmwareAction.data(), OnlinePanelsWidget::configureRootNodeAction.data(),
          OnlinePanelsWidget::copyRootNodeConfigAction.data(), OnlinePanelsWidget::pasteRootNodeConfigAction.data(),
          OnlinePanelsWidget::provenanceAction.data()})
        EXPECT_EQ(gone, nullptr);
    // Uses just the entry of each pair and asks the registry again; the action stored beside it no
    // longer exists.
    for (const auto &[entry, action] : registered)
        EXPECT_EQ(ContextMenuActions::action(entry), nullptr) << ContextMenuActions::entryText(entry).toStdString();
}

TEST_F(OnlinePage, FirstStartShowsTheDefaultColumnsSortedByTheHiddenAddress)
{
    // Committed out of order on purpose, so that "1 2 3" further down can come only from sorting.
    apply({PanelProject::panel(3), PanelProject::panel(1), PanelProject::panel(2)});
    model->load();
    start();
    EXPECT_EQ(shownColumns(header()),
              QStringLiteral("Port,Type,Serial Number,Firmware,Panel Config,Progress,Port 1 Status,Port 2 Status,"
                             "Temperature,Orientation,Status"));
    EXPECT_EQ(header().sectionSize(PanelModel::PortColumn), pixelsForPoints(45));
    EXPECT_EQ(header().sectionSize(PanelModel::ProgressColumn), pixelsForPoints(135));
    // Plain pixel numbers for the common resolution, 45 * 96 / 72 = 60 and 135 * 96 / 72 = 180, so
    // the check does not rest on the helper's formula alone.
    if (logicalDpi() == 96) {
        EXPECT_EQ(header().sectionSize(PanelModel::PortColumn), 60);
        EXPECT_EQ(header().sectionSize(PanelModel::ProgressColumn), 180);
    }
    EXPECT_TRUE(header().isSectionHidden(PanelModel::AddressColumn));
    EXPECT_EQ(header().sortIndicatorSection(), int(PanelModel::AddressColumn));
    EXPECT_EQ(header().sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(rows(), "1 2 3");
    // The default layout applied on restore is not written back.
    EXPECT_FALSE(saved().isValid());

    // The dark table: Base RGB(18, 18, 18) below the last row.
    QWidget *viewport = table().viewport();
    // Three rows do not reach the bottom of a table this high, so a point 5 pixels above the lower
    // edge shows the bare background.
    const QImage image = Grabs::image(viewport->grab());
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(viewport->width() / 2, viewport->height() - 5), QColor(18, 18, 18),
                               QStringLiteral("online_panels_base")));
    // The inactive group has its own colours; the text must stay white on the dark base when the
    // window is not the active one.
    EXPECT_EQ(table().palette().color(QPalette::Inactive, QPalette::Text), QColor(Qt::white));
}

TEST_F(OnlinePage, TheLayoutSurvivesARestartAndResetColumnsRestoresTheDefaults)
{
    start();
    // moveSection() takes visual positions, whereas resizing and hiding take the logical column,
    // hence the visualIndex() call here.
    header().moveSection(header().visualIndex(PanelModel::StatusColumn), 0);
    header().resizeSection(PanelModel::TypeColumn, 77);
    header().setSectionHidden(PanelModel::NameColumn, false);
    // The widget is still alive, so the layout is stored as the header changes and not first when
    // the widget closes.
    ASSERT_TRUE(saved().isValid());
    const QString arranged = shownColumns(header());
    EXPECT_TRUE(arranged.startsWith(QStringLiteral("Status,Port,Type,Serial Number,Name,"))) << arranged.toStdString();

    // A restart applies the saved layout and writes nothing while it does.
    const QByteArray before = saved().toByteArray();
    widget.reset();
    start();
    EXPECT_EQ(shownColumns(header()), arranged);
    EXPECT_EQ(header().sectionSize(PanelModel::TypeColumn), 77);
    EXPECT_EQ(saved().toByteArray(), before);

    tableAction("resetColumnsAction")->trigger();
    EXPECT_EQ(shownColumns(header()),
              QStringLiteral("Port,Type,Serial Number,Firmware,Panel Config,Progress,Port 1 Status,Port 2 Status,"
                             "Temperature,Orientation,Status"));
    // Includes the hidden columns: each must be back at its own index, or it would appear in the
    // wrong place once shown.
    for (int column = 0; column < PanelModel::ColumnCount; ++column)
        EXPECT_EQ(header().visualIndex(column), column);
    EXPECT_EQ(header().sectionSize(PanelModel::TypeColumn), pixelsForPoints(90));

    // A second restart shows that the reset lasts: the earlier arrangement, with its 77 pixels and
    // "Status" in front, must not come back.
    widget.reset();
    start();
    EXPECT_EQ(header().sectionSize(PanelModel::TypeColumn), pixelsForPoints(90));
    EXPECT_EQ(header().visualIndex(PanelModel::StatusColumn), int(PanelModel::StatusColumn));
    EXPECT_TRUE(header().isSectionHidden(PanelModel::NameColumn));
}

TEST_F(OnlinePage, ALayoutOfAnOlderVersionIsInheritedAndABrokenOneGivesTheDefaults)
{
    // Written with plain QSettings under the full path "0.0.1/Geometry/OnlinePanels", as a program
    // of that version would have left it.
    QSettings().setValue(olderGroup + QLatin1Char('/') + layoutKey, olderLayout());
    start();
    EXPECT_EQ(shownColumns(header()), QStringLiteral("Port,Name"));

    widget.reset();
    // A stored value that is not a header state. The older group still holds its layout, yet the
    // result must be the defaults and not "Port,Name": the present value, though unreadable, hides
    // the inherited one.
    VersionedSettings::instance()->setValue(layoutKey, QByteArray("no header state"));
    start();
    EXPECT_EQ(shownColumns(header()),
              QStringLiteral("Port,Type,Serial Number,Firmware,Panel Config,Progress,Port 1 Status,Port 2 Status,"
                             "Temperature,Orientation,Status"));
    // Kept until the user changes the header.
    EXPECT_EQ(saved().toByteArray(), QByteArray("no header state"));
}

TEST_F(OnlinePage, FiltersShowAllUsedOrUnusedDevicesWhileDevicesComeAndGo)
{
    apply({PanelProject::panel(1), PanelProject::panel(2), PanelProject::panel(3)});
    model->load();
    start();
    // Makes panel 2 the one used device; the other panels stay unused.
    model->onAssociationsChanged(project.associate(20, PanelProject::panel(2)).fixturesAdded, {});

    // Counts the signals by which the filter could show a renewed evaluation: a reset, a layout
    // change or removed rows.
    int refilters = 0;
    QObject::connect(filter.get(), &QAbstractItemModel::modelReset, [&] { ++refilters; });
    QObject::connect(filter.get(), &QAbstractItemModel::layoutChanged, [&] { ++refilters; });
    QObject::connect(filter.get(), &QAbstractItemModel::rowsRemoved, [&] { ++refilters; });
    OnlinePanelsWidget::usedAction->trigger();
    EXPECT_EQ(rows(), "2");
    // Panel 4 arrives without an association, so it must stay out of the Used view and turn up
    // under Unused.
    apply({PanelProject::panel(4)});
    EXPECT_EQ(rows(), "2");
    OnlinePanelsWidget::unusedAction->trigger();
    EXPECT_EQ(rows(), "1 3 4");
    apply({}, {3});
    EXPECT_EQ(rows(), "1 4");

    // The active filter again changes nothing.
    const int refiltersBefore = refilters;
    // Triggering the checked action of an exclusive group still emits triggered(), so the widget
    // or the filter has to notice that the mode is unchanged.
    OnlinePanelsWidget::unusedAction->trigger();
    EXPECT_EQ(refilters, refiltersBefore);

    OnlinePanelsWidget::allAction->trigger();
    EXPECT_EQ(rows(), "1 2 4");
    EXPECT_TRUE(OnlinePanelsWidget::allAction->isChecked());
    EXPECT_FALSE(OnlinePanelsWidget::unusedAction->isChecked());

    // Without models a filter choice does nothing.
    widget->setPanelModels(nullptr, nullptr);
    EXPECT_EQ(table().model(), nullptr);
    EXPECT_FALSE(OnlinePanelsWidget::exportAction->isVisible());
    OnlinePanelsWidget::usedAction->trigger();
    // 0 is the mode set by the All action above; had the Used choice reached the detached filter,
    // it would be 1.
    EXPECT_EQ(filter->associationFilter(), 0);
}

TEST_F(OnlinePage, ResetsTheReceiveErrorsOfTheSelectedDevices)
{
    apply({PanelProject::panel(1), PanelProject::panel(2), PanelProject::panel(3)});
    model->load();
    start();

    tableAction("resetSelectedErrorsAction")->trigger();
    // Not even an empty call may be made, as that would have left a "|" in the list.
    EXPECT_EQ(writes.calls, QStringList()) << "nothing selected, nothing written";

    // Rows 1 and 3 as a user selects them: a click, then a Ctrl click.
    const auto clickRow = [this](int row, Qt::KeyboardModifiers modifiers) {
        // The index must come from the filter, which is the table's model, and the column must be
        // a shown one, or the rectangle would be empty. The rectangle is in viewport coordinates,
        // so the click goes to the viewport.
        const QRect cell = table().visualRect(filter->index(row, PanelModel::TypeColumn));
        QTest::mouseClick(table().viewport(), Qt::LeftButton, modifiers, cell.center());
    };
    clickRow(0, Qt::NoModifier);
    clickRow(2, Qt::ControlModifier);
    tableAction("resetSelectedErrorsAction")->trigger();
    // Rows 0 and 2 hold panels 1 and 3 after sorting. The single "|" at the end shows that both
    // devices were written in one call.
    EXPECT_EQ(writes.calls.join(QLatin1Char('\n')),
              QStringLiteral("1a2b0000010000: a500/0=00000000 a501/0=00000000\n"
                             "1a2b0000030000: a500/0=00000000 a501/0=00000000\n|"));
}

TEST_F(OnlinePage, ResetsTheReceiveErrorsOfEveryAssociatedDeviceOnce)
{
    start();
    {
        Archive::EditTransaction transaction;
        // Fixtures 10 and 13 share node 0x50000, which must be written once. Fixture 11 has
        // address 0, meaning no device, and is left out. Two nodes remain from four fixtures.
        const std::pair<Archive::ObjectId, quint64> fixtures[] = {
            {10, 0x0000000000050000}, {11, 0}, {12, 0x0000000000070000}, {13, 0x0000000000050000}};
        for (const auto &[id, node] : fixtures) {
            auto fixture = std::make_unique<Fixture>();
            fixture->nodeAddress = node;
            Archive::ObjectId objectId = id;
            Archive::addObject(FIXTURE_ARRAY_ID, objectId, Archive::ObjectPtr(std::move(fixture)));
        }
        // The fixtures must be committed before the action is triggered. No panels are added, so
        // the node addresses can come only from the fixtures and not from rows of the table.
        transaction.commit();
    }
    tableAction("resetAllErrorsAction")->trigger();
    EXPECT_EQ(writes.calls.join(QLatin1Char('\n')),
              QStringLiteral("50000: a500/0=00000000 a501/0=00000000\n"
                             "70000: a500/0=00000000 a501/0=00000000\n|"));
}

} // namespace online_panels_widget_test
