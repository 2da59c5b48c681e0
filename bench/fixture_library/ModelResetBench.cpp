// One reset of the fixture library's models over 20 packs of 300 panel types (6,000 sources of
// 10 manufacturers): the tree, the library view and the 20 pack content models over it, and the
// list of winning templates, as the library runs it at the beginning and at the end of every
// change on the interface thread. The anchor in the same run is a sorted QSortFilterProxyModel
// over a QStandardItemModel of the same rows, invalidated and walked. Goal: under 100 ms.
#include "LibraryBenchPacks.h"

#include "fixture_library/FixtureLibraryModels.h"

#include "vortan_core/ProgressReporter.h"

#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

namespace library_bench {

namespace {

DiskFixtureLibrary &loadedLibrary()
{
    static std::unique_ptr<DiskFixtureLibrary> library = [] {
        std::unique_ptr<DiskFixtureLibrary> made = installed().library();
        ProgressReporter silent;
        made->loadLibrary(silent, nullptr);
        return made;
    }();
    return *library;
}

int walk(const QAbstractItemModel &model)
{
    int rows = 0;
    for (int row = 0; row < model.rowCount(); ++row)
        rows += model.rowCount(model.index(row, 0));
    return rows;
}

} // namespace

void resetLibraryModels(benchmark::State &state)
{
    DiskFixtureLibrary &library = loadedLibrary();
    FixtureLibraryModels models(library);
    models.rebuildPackContentModels(library.packOrder());
    for (auto _ : state) {
        models.resetModels();
        benchmark::DoNotOptimize(models.fixtureListModel().rowCount());
    }
    const int shown = walk(models.fixtureLibraryModel());
    if (shown != 3000 || models.fixtureListModel().rowCount() != 3000)
        state.SkipWithError("the models do not show every winner");
    state.counters["sources"] = double(walk(models.allFixPacksModel()));
}

void resetStandardProxy(benchmark::State &state)
{
    const DiskFixtureLibrary &library = loadedLibrary();
    QStandardItemModel source;
    for (const ManusContainer::ManuEntry &manufacturer : library.manufacturers().manufacturers()) {
        auto *row = new QStandardItem(manufacturer.name);
        for (const ManusContainer::SourceEntry &entry : manufacturer.sources)
            row->appendRow(new QStandardItem(entry.entry.name));
        source.appendRow(row);
    }
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.sort(0);
    for (auto _ : state) {
        proxy.invalidate();
        benchmark::DoNotOptimize(walk(proxy));
    }
    state.counters["sources"] = double(walk(proxy));
}

BENCHMARK(resetStandardProxy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(resetLibraryModels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace library_bench
