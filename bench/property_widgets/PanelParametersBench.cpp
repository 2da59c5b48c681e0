// The panel properties panel after a selection change: the model's values re-read, the parameter
// table reset to 50, 200 and 500 rows with an editor opened on every editable value, and the panel
// painted (goal: under 100 ms), beside the same change with no parameter rows.
#include "property_widgets/PanelPropertiesWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "appengine/tests/SettingsStore.h"
#include "appengine/wall/PanelOsdController.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/NodeAddress.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace panel_parameters_bench {

// Parameter rows replaced with a reset, as the panel's parameter model does on a new selection;
// the value column is editable on every other row.
class ParameterRows : public QStandardItemModel
{
public:
    void reset(int rows, int selection)
    {
        beginResetModel();
        blockSignals(true);
        clear();
        setColumnCount(2);
        for (int row = 0; row < rows; ++row) {
            auto *name = new QStandardItem(QStringLiteral("Parameter %1").arg(row));
            name->setEditable(false);
            auto *value = new QStandardItem(QString::number(row + selection));
            value->setEditable(row % 2 == 0);
            appendRow({name, value});
        }
        blockSignals(false);
        endResetModel();
    }
};

struct PanelView
{
    panel_testing::PanelRig rig{5, QStringLiteral("Device")};
    PanelOsdController osd{nullptr};
    std::unique_ptr<PanelPropertiesWidget> panel;
    ParameterRows rows;
    bool exposed = false;

    PanelView()
    {
        rig.model.values = {{0, 7u},
                            {1, QVariant::fromValue(FixTemplateKey(5, 5, 0x032C))},
                            {2, QVariant::fromValue(NodeAddress(0x001a2b3c4d5e0000ull))},
                            {3, QStringLiteral("SN-1")},
                            {6, QStringLiteral("Left wall")},
                            {12, true},
                            {14, true}};
        panel = std::make_unique<PanelPropertiesWidget>(rig.configuration, nullptr,
                                                        PanelPropertiesWidget::Services{&osd, nullptr});
        panel->resize(520, 900);
        // The panel sizes the first column when the model is set: the table has its columns first.
        rows.reset(1, 0);
        panel->setParameterModel(&rows);
        panel->show();
        exposed = QTest::qWaitForWindowExposed(panel.get());
        QApplication::processEvents();
    }
    // Another panel selected: new values announced, the rows replaced, the panel painted.
    void select(int rowCount, int selection)
    {
        rig.model.values[3] = QStringLiteral("SN-%1").arg(selection);
        rig.model.values[6] = QStringLiteral("Wall %1").arg(selection);
        panel->refreshProperties();
        rows.reset(rowCount, selection);
        panel->repaint();
        QApplication::processEvents();
    }
};

void selectionChangePainted(benchmark::State &state)
{
    appengine_testing::useTemporarySettingsStores();
    PanelView view;
    if (!view.exposed) {
        state.SkipWithError("the panel was not shown");
        return;
    }
    const int rowCount = int(state.range(0));
    view.select(rowCount, 0);
    int selection = 0;
    for (auto _ : state)
        view.select(rowCount, ++selection);
    QTableView *table = view.panel->parameterTable();
    int editors = 0;
    for (int row = 0; row < view.rows.rowCount(); ++row)
        editors += table->isPersistentEditorOpen(view.rows.index(row, 1)) ? 1 : 0;
    if (editors != (rowCount + 1) / 2)
        state.SkipWithError("the editable rows have no editors");
    state.counters["editors"] = editors;
}
BENCHMARK(selectionChangePainted)->Arg(0)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace panel_parameters_bench
