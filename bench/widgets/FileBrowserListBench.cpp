// The file browser's list of a folder of 10,000 files and 100 folders (goal: under 200 ms), beside
// the folder's directory listing alone, which every listing starts with.

#include "widgets/file_browser/FileBrowserModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int Files = 10000;
constexpr int Folders = 100;

// Both benchmarks share this one folder: the first call fills it, later calls return the same
// path, and the static QTemporaryDir removes it at program exit.
const QString &folder()
{
    static QTemporaryDir dir;
    static const bool filled = [] {
        QDir target(dir.path());
        for (int i = 0; i < Folders; ++i)
            target.mkdir(QStringLiteral("folder %1").arg(i));
        const char *suffixes[] = {"zvb", "ldx", "fw", "txt", "png"};
        for (int i = 0; i < Files; ++i) {
            // The suffixes take turns, 2,000 files each: i = 7 gives 7 % 5 = 2, so "file 7.fw".
            QFile file(target.filePath(QStringLiteral("file %1.%2").arg(i).arg(QLatin1String(suffixes[i % 5]))));
            // Opening for writing is enough to create the file, which stays empty; a failure ends
            // the program rather than time a shorter list.
            if (!file.open(QIODevice::WriteOnly))
                std::abort();
        }
        return true;
    }();
    static const QString path = filled ? dir.path() : QString();
    return path;
}

void fileBrowserListFolder(benchmark::State &state)
{
    FileBrowserModel model;
    // Fetched before the loop, so that filling the folder on a first call is not timed.
    const QString path = folder();
    for (auto _ : state) {
        model.setDirectory(path);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["entries"] = model.rowCount();
}
BENCHMARK(fileBrowserListFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

void directoryListingAlone(benchmark::State &state)
{
    const QString path = folder();
    for (auto _ : state) {
        // NoDotAndDotDot keeps "." and ".." out of the 10,100 entries; the sort is part of the
        // time measured.
        const QFileInfoList found = QDir(path).entryInfoList({}, QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot,
                                                             QDir::Name | QDir::DirsFirst | QDir::IgnoreCase);
        benchmark::DoNotOptimize(found.size());
    }
}
BENCHMARK(directoryListingAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
