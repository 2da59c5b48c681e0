// The import of a .cube file into the 3D LUT, as the Browse action runs it: the file read on a
// worker thread while the main thread keeps its timers (stall_ms: the longest gap between the
// ticks of a 1 ms timer on the main thread, against the watchdog's 100 ms tick and a 16 ms frame),
// beside the same read done on the main thread; peak_MiB is the process's peak resident size.

#include "../EventLoopGaps.h"
#include "property_models/ColourLutPropertyModel.h"

#include "commands/ColourLutCommands.h"
#include "commands/CommandExecutor.h"
#include "zentavo_objects/ColourLutData.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <map>

namespace {

// The file of an edge as the writer lays it out (red fastest, six decimals), made once a run.
QString cubeFile(int edge)
{
    static QTemporaryDir dir;
    static std::map<int, QString> files;
    if (const auto found = files.find(edge); found != files.end())
        return found->second;
    const QString path = dir.filePath(QStringLiteral("bench%1.cube").arg(edge));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    std::vector<QByteArray> levels;
    for (int i = 0; i < edge; ++i)
        levels.push_back(QByteArray::number(double(i) / (edge - 1), 'f', 6));
    file.write("TITLE \"Bench\"\nLUT_3D_SIZE " + QByteArray::number(edge) + "\n");
    QByteArray block;
    for (int b = 0; b < edge; ++b)
        for (int g = 0; g < edge; ++g) {
            block.clear();
            for (int r = 0; r < edge; ++r)
                block += levels[size_t(r)] + ' ' + levels[size_t(g)] + ' ' + levels[size_t(b)] + '\n';
            file.write(block);
        }
    files[edge] = path;
    return path;
}

double peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A project with its empty table 0 and an executor over an undo stack.
struct LutProject
{
    LutProject()
    {
        Archive::EditTransaction transaction;
        Archive::ObjectId id = ColourLutData::TableObjectId;
        Archive::addObject(ColourLutData::TableArrayId, id, Archive::ObjectPtr(std::make_unique<ColourLutData>()));
        transaction.commit();
        CommandExecutor::setInstance(&executor);
    }
    ~LutProject() { CommandExecutor::setInstance(nullptr); }

    object_test::ProjectTestDatabase project;
    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
};

void BM_LutImportOffMainThread(benchmark::State &state)
{
    const QString path = cubeFile(int(state.range(0)));
    LutProject project;
    ColourLutPropertyModel model(nullptr, nullptr);
    qint64 stall = 0;
    for (auto _ : state) {
        // The gaps between the ticks of a 1 ms timer.
        EventLoopGaps meter(1);
        QEventLoop loop;
        QObject::connect(&model, &ColourLutPropertyModel::importFinished, &loop, &QEventLoop::quit);
        if (!model.importFile(path)) {
            state.SkipWithError("import refused");
            break;
        }
        loop.exec();
        stall = std::max(stall, meter.longestMs());
        project.stack.clear();
    }
    state.counters["stall_ms"] = double(stall);
    state.counters["peak_MiB"] = peakResidentMiB();
}

// The anchor: the same read and replace with the main thread waiting for it.
void BM_LutImportOnMainThread(benchmark::State &state)
{
    const QString path = cubeFile(int(state.range(0)));
    LutProject project;
    qint64 stall = 0;
    for (auto _ : state) {
        QElapsedTimer elapsed;
        elapsed.start();
        const LutFileRead read = ColourLutPropertyModel::readLutFile(path);
        std::unique_ptr<ArchiveCommand> command = std::make_unique<ReplaceColourLutDataCommand>(
            ColourLutData::TableObjectId, Archive::ConstObjectPtr(std::shared_ptr<const ColourLutData>(read.table)));
        benchmark::DoNotOptimize(executeCommand(command));
        stall = std::max(stall, elapsed.elapsed());
        project.stack.clear();
    }
    state.counters["stall_ms"] = double(stall);
    state.counters["peak_MiB"] = peakResidentMiB();
}

BENCHMARK(BM_LutImportOffMainThread)->Arg(33)->Arg(65)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LutImportOnMainThread)->Arg(33)->Arg(65)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
