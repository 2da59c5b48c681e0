#pragma once
// The Online page: every device discovered on the panel network, one row of the configuration's
// panel filter model each, in a sortable table whose column order, widths and visibility are kept
// under "Geometry/OnlinePanels" in the versioned settings (the header's own state format). The
// table's context menu resets the column layout and the receive-error counters of the selected or
// of all devices; the filter actions show all, only used or only unused devices; the export action
// saves the table as shown to a CSV file (DiscoveredDevicesExport).
//
// The widget also creates the application-wide device actions that other parts place and drive
// (the filters, the export, the firmware reload, the three root-node actions and the provenance
// request) and registers the shared ones in ContextMenuActions. There is one instance; its static
// action pointers read null before it is built and again once it is destroyed, when it also takes
// its actions out of the registry, so that nothing reaches a destroyed action at shutdown.
//
// Main thread only.

#include "widgets/base/TranslatableWidget.h"

#include "zentavo_objects/PID.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <set>
#include <utility>
#include <vector>

class PanelFilterModel;
class PanelSelectionModel;
class QAction;
class QItemSelectionModel;
class QTableView;

namespace ItemModels {
class PanelFilterModel;
} // namespace ItemModels

class OnlinePanelsWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_DECLARE_TR_FUNCTIONS(OnlinePanelsWidget)

public:
    using ParameterList = std::vector<std::pair<PID, QByteArray>>;

    explicit OnlinePanelsWidget(QWidget *parent = nullptr);
    ~OnlinePanelsWidget() override;

    // Shows the configuration's panel filter model with its panel selection model and applies the
    // saved column layout; null empties the table. The export action is visible while a
    // configuration is attached. Any configuration type with panelFilter() and panelSelection()
    // (its role interfaces of the panel filter and selection).
    template<class Configuration> void setPlatformConfiguration(const std::shared_ptr<Configuration> &configuration)
    {
        if (configuration)
            attachConfiguration(configuration->panelFilter(), configuration->panelSelection());
        else
            setPanelModels(nullptr, nullptr);
    }
    // The same with the models themselves (the configuration's, or a test's): a filter attaches
    // like a configuration, null detaches. Not owned; a filter destroyed while attached reads as
    // none.
    void setPanelModels(ItemModels::PanelFilterModel *filter, QItemSelectionModel *selection);

    // Enable or disable the export action (a project opened, closed).
    void enableExportAction();
    void disableExportAction();

    void retranslate() override;

    // The two writes that clear the "Network RX Error" counters of ports 1 and 2 (PIDs 0xA500 and
    // 0xA501, instance 0, four zero bytes).
    static ParameterList receiveErrorResetList();
    // The node addresses of the committed fixtures of the current project, address 0 (a fixture
    // without a device) left out; empty when no project database is open.
    static std::set<quint64> projectNodeAddresses();

    static QPointer<QAction> allAction;
    static QPointer<QAction> usedAction;
    static QPointer<QAction> unusedAction;
    static QPointer<QAction> exportAction;
    static QPointer<QAction> reloadFirmwareAction;
    static QPointer<QAction> configureRootNodeAction;
    static QPointer<QAction> copyRootNodeConfigAction;
    static QPointer<QAction> pasteRootNodeConfigAction;
    static QPointer<QAction> provenanceAction;

private:
    void createActions();
    void attachConfiguration(::PanelFilterModel *filterRole, ::PanelSelectionModel *selectionRole);
    void attach(ItemModels::PanelFilterModel *filter, QItemSelectionModel *selection, bool attached);
    void resetColumns();
    void saveColumns();
    void restoreColumns();
    void applyFilter(QAction *triggered);
    void resetReceiveErrorsForSelected();
    void resetReceiveErrorsForAll();
    void exportDiscoveredDevices();

    QTableView *table = nullptr;
    QPointer<ItemModels::PanelFilterModel> model;
    QAction *resetColumnsAction = nullptr;
    QAction *resetSelectedErrorsAction = nullptr;
    QAction *resetAllErrorsAction = nullptr;
    bool restoringColumns = false;
};
