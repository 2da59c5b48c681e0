// The device layout export of 2,200 fixtures in 200 groups with all thirteen columns chosen, as
// the dialog's Export runs it: the rows built on the interface thread, the file chosen (its dialog
// turns the event loop), then the file written on another thread under the waiting page while the
// event loop turns;
// beside writing the same rows to the same file alone. The counter "longest_gap_ms" is the
// interface thread's longest gap between two passes of its event loop meanwhile (goal: within
// one 16 ms frame, so that the 100 ms watchdog tick never meets a blocked thread).

#include "../EventLoopGaps.h"
#include "GroupedWall.h"
#include "SettingsStore.h"
#include "widgets/devices/DeviceLayoutExport.h"
#include "widgets/devices/ExportFixturesWidget.h"

#include "topology/FixtureTopology.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// The grouped wall of the canvas benchmarks, every fixture on one layer with a node address.
struct LayoutWall
{
    object_test::ProjectTestDatabase database{{{LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 100},
                                               {PANEL_ARRAY_ID, 0x80000000u, QStringLiteral("panel"), 2048}}};
    PanelTopology panels;
    FixtureTopology topology{&panels};
    QTemporaryDir folder;

    LayoutWall()
    {
        appengine_testing::useTemporarySettingsStores();
        database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
        auto type = std::make_unique<FixtureTemplate>();
        type->name = QStringLiteral("Tile, 16");
        type->setDimensions(64, 32, 500, 250);
        const quint32 templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(type));
        auto layer = std::make_unique<Layer>();
        layer->name = QStringLiteral("Front");
        const quint32 layerId = database.add(LAYER_ARRAY_ID, std::move(layer));
        grouped_wall::addGroupedFixtures(database, templateId, [layerId](quint32 f, Fixture &fixture) {
            fixture.layerId = layerId;
            fixture.nodeAddress = 0x001a2b0100000000ull + (quint64(f) << 16);
        });
        topology.rebuild();
    }
    QString target() const { return folder.filePath(QStringLiteral("layout.csv")); }
};

LayoutWall &wall()
{
    static LayoutWall *made = new LayoutWall;
    return *made;
}

std::unique_ptr<ExportFixturesWidget> allColumnsDialog(LayoutWall &w)
{
    auto dialog = std::make_unique<ExportFixturesWidget>(w.panels, w.topology, QStringLiteral("/projects/Wall.zvb"));
    dialog->listAll->selectAll();
    dialog->selectRows();
    dialog->resize(1280, 800);
    dialog->show();
    return dialog;
}

void deviceLayoutExport(benchmark::State &state)
{
    LayoutWall &w = wall();
    const std::unique_ptr<ExportFixturesWidget> dialog = allColumnsDialog(w);
    qint64 longestGapMs = 0;
    size_t rowCount = 0;
    for (auto _ : state) {
        EventLoopGaps gaps;
        const DeviceLayoutExport::Rows rows = dialog->layoutRows();
        // In the dialog the file dialog's own event loop runs between the two.
        QCoreApplication::processEvents();
        if (!dialog->saveRows(w.target(), rows))
            state.SkipWithError("the layout was not written");
        longestGapMs = std::max(longestGapMs, gaps.longestMs());
        rowCount = rows.size();
    }
    state.counters["rows"] = double(rowCount);
    state.counters["longest_gap_ms"] = double(longestGapMs);
}
BENCHMARK(deviceLayoutExport)->Unit(benchmark::kMillisecond)->UseRealTime();

void sameFileWrittenAlone(benchmark::State &state)
{
    LayoutWall &w = wall();
    const DeviceLayoutExport::Rows rows = allColumnsDialog(w)->layoutRows();
    for (auto _ : state) {
        if (!DeviceLayoutExport::saveLayoutCsv(w.target(), rows))
            state.SkipWithError("the layout was not written");
    }
}
BENCHMARK(sameFileWrittenAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rows alone, which stay on the interface thread (they read the project).
void layoutRowsAlone(benchmark::State &state)
{
    LayoutWall &w = wall();
    const std::unique_ptr<ExportFixturesWidget> dialog = allColumnsDialog(w);
    for (auto _ : state)
        benchmark::DoNotOptimize(dialog->layoutRows());
}
BENCHMARK(layoutRowsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
