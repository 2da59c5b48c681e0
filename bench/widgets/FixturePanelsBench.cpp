// The fixture library view and the pack manager's export. Select-all in the library tree over
// 5,000 panel types of 20 packs with the unused types hidden (every type used, so all are shown):
// the selection, the source-pack refresh over every selected cell and the repaint, beside one
// 16 ms frame and beside the refresh alone. A pack export whose source delivers 8 MB at about 16 MB/s (a pipe fed by a
// throttled writer, as a slow medium would): MB/s and the longest gap of the event loop while it
// runs, beside a plain file copy of the same size.

#include "widgets/settings/FixtureLibraryWidget.h"

#include "bench/fixture_library/LibraryBenchPacks.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <thread>

namespace {

constexpr qint64 ExportBytes = 8 << 20;
constexpr qint64 ChunkBytes = 64 << 10;
constexpr int ChunkMicroseconds = 4000; // 64 KB every 4 ms: about 16 MB/s

// 5,000 panel types of 20 packs, every type used by the project, shown with the unused types
// hidden.
struct LibraryScene
{
    LibraryScene()
    {
        shape.templatesPerPack = 250;
        shape.paired = false;
        packs = std::make_unique<library_bench::InstalledPacks>(shape);
        library = packs->library();
        ProgressReporter silent;
        library->loadLibrary(silent, nullptr);
        auto tracker = std::make_unique<FixtureUsageTracker>();
        for (const FixturePack &pack : packs->packs) {
            for (const auto &entry : pack.fixtures)
                tracker->templateUsage[entry.first].templateObjectId = 1;
        }
        database.add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), fixtureUsageTrackerRef.objectId);
        view = std::make_unique<FixtureLibraryWidget>(library.get(), nullptr, nullptr);
        view->setUnusedTypesHidden(true);
        view->resize(1200, 800);
        view->show();
        QApplication::processEvents();
    }
    QTreeView *tree() const { return view->form().fixtureTree; }
    int types() const
    {
        int count = 0;
        for (int maker = 0; maker < tree()->model()->rowCount(); ++maker)
            count += tree()->model()->rowCount(tree()->model()->index(maker, 0));
        return count;
    }

    library_bench::PackSetShape shape;
    std::unique_ptr<library_bench::InstalledPacks> packs;
    std::unique_ptr<DiskFixtureLibrary> library;
    object_test::ProjectTestDatabase database;
    std::unique_ptr<FixtureLibraryWidget> view;
};

void libraryTreeSelectAll(benchmark::State &state)
{
    LibraryScene scene;
    for (auto _ : state) {
        scene.tree()->selectAll();
        scene.tree()->viewport()->repaint();
        state.PauseTiming();
        benchmark::DoNotOptimize(scene.view->selectedKeys().size());
        scene.tree()->clearSelection();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["types"] = scene.types();
}
BENCHMARK(libraryTreeSelectAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// The source-pack refresh over the whole selection alone.
void libraryRefreshAlone(benchmark::State &state)
{
    LibraryScene scene;
    scene.tree()->selectAll();
    for (auto _ : state) {
        scene.view->refreshFirmwareList();
        benchmark::DoNotOptimize(scene.view->selectedKeys().size());
    }
    state.counters["types"] = double(scene.view->selectedKeys().size());
}
BENCHMARK(libraryRefreshAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// The longest interval between turns of the event loop while it runs, in ms.
class StallProbe
{
public:
    StallProbe()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_clock.restart()); });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    qint64 stop()
    {
        m_timer.stop();
        return std::max(m_longest, m_clock.elapsed());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

void feedThrottled(const QString &path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return;
    const QByteArray chunk(int(ChunkBytes), 'p');
    for (qint64 written = 0; written < ExportBytes; written += ChunkBytes) {
        out.write(chunk);
        out.flush();
        std::this_thread::sleep_for(std::chrono::microseconds(ChunkMicroseconds));
    }
}

void packExportSlowSource(benchmark::State &state)
{
    library_bench::PackSetShape shape;
    shape.packCount = 1;
    shape.templatesPerPack = 1;
    shape.paired = false;
    library_bench::InstalledPacks packs(shape);
    std::unique_ptr<DiskFixtureLibrary> library = packs.library();
    ProgressReporter silent;
    library->loadLibrary(silent, nullptr);
    const FixturePack::Id id = packs.packs.front().id;
    const QString bundle = library->packManager().bundleFilePath(id, false);
    const QString target = packs.dir.filePath(QStringLiteral("exported.ldx"));
    StallProbe probe;
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(bundle);
        QFile::remove(target);
        ::mkfifo(QFile::encodeName(bundle).constData(), 0600);
        state.ResumeTiming();
        std::thread feeder(feedThrottled, bundle);
        probe.start();
        const bool exported = library->exportPack(id, QFileInfo(target), silent);
        longest = std::max(longest, probe.stop());
        feeder.join();
        if (!exported || QFileInfo(target).size() != ExportBytes)
            state.SkipWithError("the export failed");
    }
    state.SetBytesProcessed(state.iterations() * ExportBytes);
    state.counters["longestStallMs"] = double(longest);
}
BENCHMARK(packExportSlowSource)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void fileCopyAlone(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.ldx"));
    const QString target = dir.filePath(QStringLiteral("copy.ldx"));
    {
        QFile out(source);
        out.open(QIODevice::WriteOnly);
        out.write(QByteArray(int(ExportBytes), 'p'));
    }
    for (auto _ : state) {
        QFile::remove(target);
        benchmark::DoNotOptimize(QFile::copy(source, target));
    }
    state.SetBytesProcessed(state.iterations() * ExportBytes);
}
BENCHMARK(fileCopyAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
